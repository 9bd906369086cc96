// End to end with the n-up tool: a step recorded from its window replays over
// five files two at a time, with a variable in a value and the outputs of one
// step handed to the next.
#include "app/all_tools.h"
#include "imposition/nup/ups_window.h"
#include "script/script_window.h"
#include "start/main_menu.h"
#include "script_fixture.h"

namespace {

using script::script_window;

class NupScript : public script_fixture {
protected:
    void SetUp() override
    {
        script_fixture::SetUp();
        register_all_tools();
        script_test::tag_tool::register_word();
        core::pref_unit = "mm";
    }
    QStringList pdfs(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& name : names) {
            QFile f(file(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(core::start_pdf_bytes());
            paths << file(name);
        }
        return paths;
    }
};

TEST_F(NupScript, ARecordedNupStepReplaysOverFiveFilesTwoAtATimeWithAVariable)
{
    auto* w = open<script_window>();
    w->new_script()->set_text("sheets");
    w->add_button()->push();
    w->record_button()->push();
    ASSERT_EQ(core::script_mode, "n");

    const QStringList sample = pdfs({"sample.pdf"});
    auto* tag = open<script_test::tag_tool>();
    tag->text_field("tag")->set_text("r");
    answers.open_answers.push_back(sample);
    tag->action_button()->push();
    tag->close();
    auto* ups = ui::instance<imposition::ups>();
    keep(ups);
    ups->job_desc()->set_text("{x}");
    answers.open_answers.push_back({file("sample_r.pdf")});
    ups->action_button()->push();
    ups->close();
    core::script_mode.clear();
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    ASSERT_EQ(answers.messages().size(), 2) << answers.messages().join('\n').toStdString();
    const QString recorded = read_text(script::script_path("sheets"));
    EXPECT_TRUE(recorded.contains("add_text\r\ntag~r\r\nups\r\n")) << recorded.toStdString();
    EXPECT_TRUE(recorded.contains("|job_desc~{x}|")) << recorded.toStdString();

    auto* again = open<script_window>();
    again->scripts()->set_list_index(int(again->script_array.indexOf("sheets")) + 1);
    ASSERT_EQ(again->var_list()->row_count(), 1);
    again->var_list()->set_cell(0, 1, "JOB 7");
    again->file_list_DropObject(pdfs({"f1.pdf", "f2.pdf", "f3.pdf", "f4.pdf", "f5.pdf"}));
    again->no_files()->set_text("2");
    // Each replayed n-up window closes with a length field holding the focus:
    // the window gives it up as it closes, so its deletion sends no late focus-out.
    const auto result = again->do_script();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.runs, 3);
    QStringList expected;
    for (int i = 1; i <= 5; ++i)
        expected << file(QString("f%1_r_ups.pdf").arg(i));
    EXPECT_EQ(result.outputs, expected);
    for (const QString& out : expected) {
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", out.toStdString()}).exit_code, 0) << out.toStdString();
        EXPECT_NE(vexa_test::run_command({"pdftotext", out.toStdString(), "-"}).output.find("JOB 7"),
                  std::string::npos);
    }
    EXPECT_EQ(answers.messages().size(), 2) << "the replay showed no message";
}

} // namespace

namespace {

// Starting a recording from the SCRIPTS window turns the open start window's
// SCRIPT button into a red "STOP SCRIPT" and shows the recorder buttons.
TEST_F(NupScript, RecordingTurnsTheStartWindowsScriptButtonIntoStop)
{
    start::main_menu* menu = start::main_menu_instance();
    keep(menu);
    ASSERT_TRUE(wait_until([menu] { return menu->engine_ready(); }));
    auto* w = open<script_window>();
    w->new_script()->set_text("rec");
    w->add_button()->push();
    w->record_button()->push();
    ASSERT_EQ(core::script_mode, "n");
    EXPECT_EQ(menu->menu(199)->text(), "STOP SCRIPT");
    EXPECT_EQ(menu->menu(199)->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    menu->menu(199)->push(); // ends the recording
    EXPECT_TRUE(core::script_mode.isEmpty());
    EXPECT_EQ(menu->menu(199)->text(), "SCRIPT");
    answers.yes_no_answers.push_back(false); // "Save Preferences ?" when the start window closes
}

} // namespace

// The BLANK PDF tool: the page size and count read from the window in every unit, the
// refusals that write nothing, the save dialog, the message, the script step recorded
// with its unit and replayed under another.
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "common/screenshots.h"
#include "common/test_support.h"
#include "core/program_state.h"
#include "pagetools/blank_pdf/blank_pdf_window.h"
#include "page_tool_fixtures.h"

namespace {

using pagetools::blank_pdf;

class BlankPdf : public pagetools_test::page_tool_test {};

TEST_F(BlankPdf, MakesPagesOfTheTypedSizeOrRefusesBeforeAskingWhere)
{
    struct row {
        const char* unit;
        const char* width;
        const char* height;
        const char* count;
        double w, h;
        int pages; // 0: refused
    };
    const row rows[] = {
        {"mm", "320.00", "475.00", "1", 907.09, 1346.46, 1},
        {"in", "12.60", "18.70", "1", 907.2, 1346.4, 1},
        {"mm", "-100", "100", "1", 283.46, 283.46, 1},
        {"mm", "100", "100", "2.9", 283.46, 283.46, 2},
        {"mm", "100", "100", "0", 0, 0, 0},
        {"mm", "100", "100", "-3", 0, 0, 0},
        {"mm", "100", "100", "", 0, 0, 0},
        {"mm", "100", "100", "x", 0, 0, 0},
        {"mm", "100", "100", "10001", 0, 0, 0},
        {"mm", "0", "100", "1", 0, 0, 0},
        {"in", "201", "10", "1", 0, 0, 0},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.unit) + " " + r.width + " x " + r.height + " x " + r.count);
        core::pref_unit = r.unit;
        auto* w = open<blank_pdf>();
        w->page_width()->set_text(r.width);
        w->page_height()->set_text(r.height);
        w->page_nos()->set_text(r.count);
        const QString out = path(QString("out%1.pdf").arg(++n));
        if (r.pages > 0)
            answers.save_answers.push_back(out);
        const qsizetype told = answers.messages().size();
        w->action_button()->push();
        if (r.pages == 0) {
            EXPECT_FALSE(QFileInfo::exists(out));
            ASSERT_EQ(answers.messages().size(), told + 1);
            EXPECT_TRUE(answers.messages().last().startsWith("Enter ")) << answers.messages().last().toStdString();
            EXPECT_TRUE(answers.calls().back().kind == "message") << "refused before the save dialog";
        } else {
            EXPECT_EQ(answers.messages().last(), QString("PDF out%1.pdf file created.").arg(n));
            const auto pages = pagetools_test::read_pages(out);
            ASSERT_EQ(int(pages.size()), r.pages);
            EXPECT_NEAR(pages[0].media_width, r.w, 0.01);
            EXPECT_NEAR(pages[0].media_height, r.h, 0.01);
            EXPECT_TRUE(pagetools_test::qpdf_clean(out));
        }
        w->close();
        flush();
    }
}

TEST_F(BlankPdf, OpensWithTheDefaultSizeInThePreferredUnit)
{
    core::pref_unit = "in";
    auto* w = open<blank_pdf>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "BLANK PDF");
    EXPECT_EQ(w->page_width()->text(), "12.60");
    EXPECT_EQ(w->page_height()->text(), "18.70");
    EXPECT_EQ(w->page_nos()->text(), "1");
    EXPECT_EQ(w->label("Label16")->text(), "in");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_FALSE(w->pdf_file()->isEnabled());
    vexa_test::save_screenshot(w->frame(), "blank_pdf_window");

    // A cancelled save dialog: nothing written, nothing said, the input list emptied.
    core::input_files = {path("x.pdf")};
    answers.save_answers.push_back({});
    w->action_button()->push();
    EXPECT_TRUE(core::input_files.isEmpty());
    EXPECT_TRUE(answers.messages().isEmpty());
    ASSERT_EQ(answers.calls().size(), 1u);
    EXPECT_EQ(answers.calls()[0].request.default_name, "Untitled.pdf");
    EXPECT_TRUE(answers.calls()[0].request.own_folder) << "the dialog's starting folder is not set";
    EXPECT_EQ(answers.calls()[0].request.title, "") << "the dialog has no title of its own";
    EXPECT_EQ(pagetools_test::help_title(w, "help_blank_pdf"), "BLANK PDF - Help");
}

// A name typed without ".pdf" is saved with it; one typed with it, in any case, as it is.
// A file already there under the full name is asked about, and kept on "No".
TEST_F(BlankPdf, ANameTypedWithoutItsExtensionIsSavedWithIt)
{
    struct name_case {
        const char* typed;
        const char* saved;
        bool asked; // the file was there: "Replace it?" answered No
    };
    const name_case cases[] = {
        {"plain", "plain.pdf", false},
        {"upper.PDF", "upper.PDF", false},
        {"two.parts", "two.parts.pdf", false},
        {"plain", "plain.pdf", true},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.typed);
        core::pref_unit = "mm";
        auto* w = open<blank_pdf>();
        w->page_width()->set_text("100");
        w->page_height()->set_text("100");
        w->page_nos()->set_text("1");
        const QString saved = path(c.saved);
        QFile::remove(path(c.typed));
        if (c.asked) {
            QFile f(saved);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's own file");
        }
        answers.save_answers.push_back(path(c.typed));
        if (c.asked)
            answers.yes_no_answers.push_back(false);
        const qsizetype told = answers.messages().size();
        w->action_button()->push();
        if (c.asked) {
            EXPECT_EQ(answers.texts("yes_no").join('|').toStdString(),
                      std::string(c.saved) + " already exists.\nDo you want to replace it?");
            QFile f(saved);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "the user's own file");
            EXPECT_EQ(answers.messages().size(), told);
        } else {
            EXPECT_EQ(answers.messages().mid(told).join('\n').toStdString(),
                      "PDF " + std::string(c.saved) + " file created.");
            EXPECT_TRUE(pagetools_test::qpdf_clean(saved));
        }
        if (QString(c.typed) != c.saved)
            EXPECT_FALSE(QFileInfo::exists(path(c.typed)));
        w->close();
        flush();
    }
}

TEST_F(BlankPdf, TheStepKeepsItsUnitAndReplaysToTheSamePage)
{
    core::pref_unit = "mm";
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    {
        auto* w = open<blank_pdf>();
        w->page_nos()->set_text("2");
        answers.save_answers.push_back(path("a.pdf"));
        w->action_button()->push();
        EXPECT_EQ(answers.messages(), QStringList{"PDF a.pdf file created."});
        EXPECT_EQ(core::input_files, QStringList{path("a.pdf")});
        w->close();
        flush();
    }
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    const std::string recorded = vexa_test::read_file(path("rec.sts").toStdString());
    EXPECT_EQ(recorded, "blank_pdf\r\npage_width~320.00mm|page_height~475.00mm|page_nos~2\r\n");

    // Under inches, the recorded millimetres give the same page; the dialog is still
    // shown, no message, and the new file is the next step's input. An old line without
    // units reads its numbers in the unit of the day, and one without "page_nos" keeps 1.
    core::pref_unit = "in";
    replay(QString::fromStdString(recorded.substr(recorded.find("\r\n") + 2)).trimmed());
    core::input_files.clear();
    answers.save_answers.push_back(path("b.pdf"));
    ui::timer::time_scale = 0.1;
    QPointer<blank_pdf> w = open<blank_pdf>();
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("b.pdf")});
    EXPECT_EQ(answers.messages().size(), 1);
    const auto pages = pagetools_test::read_pages(path("b.pdf"));
    ASSERT_EQ(pages.size(), 2u);
    // The fields show the recorded millimetres in inches with two decimals (12.60 x
    // 18.70), as every length field does: within a hundredth of an inch.
    EXPECT_EQ(answers.calls().back().kind, "save");
    EXPECT_NEAR(pages[0].media_width, 907.09, 0.72);
    EXPECT_NEAR(pages[0].media_height, 1346.46, 0.72);

    replay("page_width~10|page_height~5");
    answers.save_answers.push_back(path("c.pdf"));
    w = open<blank_pdf>();
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    const auto old_line = pagetools_test::read_pages(path("c.pdf"));
    ASSERT_EQ(old_line.size(), 1u);
    EXPECT_NEAR(old_line[0].media_width, 720, 0.01);
    EXPECT_NEAR(old_line[0].media_height, 360, 0.01);
}

// A refused step of a replay is told and reported to the script runner as failed, so the
// run does not go on as if a file had been made; refused by hand, the run counts as failed
// as well.
TEST_F(BlankPdf, ARefusedRunIsReportedAsFailed)
{
    core::pref_unit = "mm";
    toolkit::last_step_failure() = {};
    replay("page_width~100mm|page_height~100mm|page_nos~0");
    ui::timer::time_scale = 0.1;
    QPointer<blank_pdf> w = open<blank_pdf>();
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_TRUE(toolkit::last_step_failure().failed);
    EXPECT_EQ(toolkit::last_step_failure().word, "blank_pdf");
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].startsWith("Enter a number of pages")) << answers.messages()[0].toStdString();
    EXPECT_TRUE(core::input_files.isEmpty());
    flush();

    core::script_mode.clear();
    toolkit::last_step_failure() = {};
    w = open<blank_pdf>();
    w->page_nos()->set_text("0");
    w->action_button()->push();
    EXPECT_TRUE(w->last_run_failed());
    w->page_nos()->set_text("1");
    answers.save_answers.push_back(path("made.pdf"));
    w->action_button()->push();
    EXPECT_FALSE(w->last_run_failed());
    EXPECT_TRUE(QFileInfo::exists(path("made.pdf")));
}

// A paused replay: OK only relabels the button; a cancelled save dialog leaves the window
// waiting, the next press makes the file, hands it on, and closes the window.
TEST_F(BlankPdf, APausedReplayWaitsThroughACancelledDialog)
{
    core::pref_unit = "mm";
    replay("page_width~100mm|page_height~50mm|page_nos~1|");
    core::wait_flag = true;
    QPointer<blank_pdf> w = open<blank_pdf>();
    w->script_button_Action();
    EXPECT_EQ(w->action_button()->text(), "RESUME");
    EXPECT_TRUE(answers.calls().empty()) << "nothing runs until the button is pressed";
    answers.save_answers.push_back({});
    w->action_button()->push();
    ASSERT_FALSE(w.isNull());
    EXPECT_FALSE(w->is_closed());
    EXPECT_TRUE(core::wait_flag);
    EXPECT_EQ(w->action_button()->text(), "RESUME");
    answers.save_answers.push_back(path("paused.pdf"));
    w->action_button()->push();
    EXPECT_FALSE(core::wait_flag);
    EXPECT_TRUE(w.isNull() || w->is_closed());
    EXPECT_EQ(core::input_files, QStringList{path("paused.pdf")});
    EXPECT_TRUE(answers.messages().isEmpty());
    const auto pages = pagetools_test::read_pages(path("paused.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].media_width, 283.46, 0.01);
    EXPECT_NEAR(pages[0].media_height, 141.73, 0.01);
}

// Every control of the form is reached through a member of its own name.
TEST_F(BlankPdf, EveryControlHasAMemberOfItsName)
{
    auto* w = open<blank_pdf>();
    const std::vector<std::pair<const char*, QWidget*>> controls = {{"help_button", w->help_button()},
                                                                    {"copyright_label", w->copyright_label()},
                                                                    {"script_button", w->script_button()},
                                                                    {"TabPanel1", w->TabPanel1()},
                                                                    {"pdf_file", w->pdf_file()},
                                                                    {"Label1", w->Label1()},
                                                                    {"Label13", w->Label13()},
                                                                    {"page_width", w->page_width()},
                                                                    {"Label14", w->Label14()},
                                                                    {"page_height", w->page_height()},
                                                                    {"Label15", w->Label15()},
                                                                    {"page_nos", w->page_nos()},
                                                                    {"Label16", w->Label16()},
                                                                    {"Label17", w->Label17()},
                                                                    {"action_button", w->action_button()},
                                                                    {"progress", w->progress()}};
    pagetools_test::expect_members_named(controls);
    EXPECT_NE(w->Timer1(), nullptr);
    EXPECT_EQ(w->Label1()->text(), "PDF Filename");
    EXPECT_EQ(w->Label15()->text(), "Pages");
    EXPECT_EQ(w->TabPanel1()->page_count(), 1);
}

TEST_F(BlankPdf, TheStartButtonAndTheScriptWordOpenIt)
{
    expect_start_button_and_script_word_open<blank_pdf>(pagetools::register_blank_pdf_tool, "blank_pdf");
}

} // namespace

// The Join Pages window: its opening state, the option handlers, a run from the window,
// its script step recorded and replayed, HELP and the start button.
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

#include "common/screenshots.h"
#include "core/color_pickers.h"
#include "core/program_state.h"
#include "page_tool_fixtures.h"
#include "pagetools/join/join_window.h"
#include "pagetools/opa_marks/opa_marks_window.h"
#include "pagetools/resize/resize_window.h"
#include "pagetools/scale/scale_window.h"

namespace {

using namespace pagetools_test;

// A written file's bytes with its file identifier blanked: every writing gets a new one.
QByteArray without_file_id(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll())
        .replace(QRegularExpression("/ID ?\\[<[0-9a-fA-F]*><[0-9a-fA-F]*>\\]"), "/ID []")
        .toLatin1();
}

class JoinWindow : public page_tool_test {};

TEST_F(JoinWindow, OpensSideBySideWithNoMarksAndTheOptionsHidden)
{
    auto* w = open<pagetools::join>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Join Pages");
    EXPECT_TRUE(w->hor_ver(0)->value());
    EXPECT_EQ(w->sindex, 0);
    EXPECT_EQ(w->stroke_col()->text(), "None");
    EXPECT_EQ(w->fill_col()->text(), "None");
    EXPECT_EQ(w->action_button()->text(), "Join Pages");
    for (ui::control* hidden : std::initializer_list<ui::control*>{
             w->hor_ver(2), w->constant_start(), w->constant_end(), w->template_bg(), w->template_f(), w->template_oe(),
             w->template_oe_f(), w->mpages(), w->stroke_col(), w->fill_col(), w->progress()})
        EXPECT_FALSE(hidden->widget()->isVisible()) << hidden->widget()->objectName().toStdString();
    EXPECT_EQ(w->unit_label(2)->text(), core::pref_unit);
    vexa_test::save_screenshot(w->frame(), "join_window");
    EXPECT_EQ(help_title(w, "help_join"), "JOIN - Help");
    answers.open_answers.push_back({});
    w->action_button()->push();
    EXPECT_EQ(answers.texts("open"), QStringList{"Select PDF files to be Joined"});
}

// The rows of the tab from top to bottom, the hidden option boxes each on a row of its
// own between "Facing Pages" and the chosen-pages field.
TEST_F(JoinWindow, ItsRowsStandFromTopToBottom)
{
    auto* w = open<pagetools::join>();
    const std::vector<std::pair<const char*, int>> rows = {
        {"hor_ver", 0},         {"jpages", ui::no_index},      {"Label21", ui::no_index},
        {"Label22", ui::no_index}, {"facing", ui::no_index},   {"constant_start", ui::no_index},
        {"constant_end", ui::no_index}, {"template_oe", ui::no_index}, {"template", ui::no_index},
        {"mpages", ui::no_index}, {"Label26", ui::no_index},   {"g_x", ui::no_index},
        {"fill_color_picker", ui::no_index}, {"pdf_file", ui::no_index}, {"action_button", ui::no_index},
        {"Label11", ui::no_index}};
    int bottom = 0;
    for (const auto& [name, index] : rows) {
        ui::control* c = w->find(name, index);
        ASSERT_NE(c, nullptr) << name;
        const QRect r(c->widget()->mapTo(w->frame(), QPoint(0, 0)), c->widget()->size());
        EXPECT_GE(r.top(), bottom) << name << " stands below the row before it";
        bottom = r.top() + r.height();
    }
    for (const char* beside : {"template_oe_f", "template_f", "cover"})
        EXPECT_NE(w->find(beside), nullptr);
    EXPECT_EQ(w->find("template_oe_f")->widget()->y(), w->find("template_oe")->widget()->y());
    EXPECT_EQ(w->find("template_f")->widget()->y(), w->find("template")->widget()->y());
    // The two hidden colour fields stand at the right edge, past both colour pickers.
    const int pickers_end = std::max(w->stroke_color_picker()->geometry().right(),
                                     w->fill_color_picker()->geometry().right());
    for (ui::text_field* hidden : {w->stroke_col(), w->fill_col()})
        EXPECT_GT(hidden->geometry().left(), pickers_end) << hidden->objectName().toStdString();
}

// The controls are made in the order of the form's table (their order of accessors).
TEST_F(JoinWindow, ItsControlsAreMadeInTheTablesOrder)
{
    auto* w = open<pagetools::join>();
    const QStringList table = {
        "TabPanel1", "action_button", "progress", "pdf_file", "Label1", "Label11", "jpages", "Label20", "hor_ver",
        "hor_ver", "Label21", "g_x", "Label23", "constant_start", "constant_end", "facing", "cover", "right_left",
        "left_right", "bleed", "Label27", "unit_label", "unit_label", "bleed_len", "Label28", "unit_label",
        "stroke_color_picker", "Label29", "stroke_col", "Label22", "hor_ver", "Label26", "Label25", "mpages", "Label24",
        "template_f", "template", "template_oe_f", "template_oe", "fill_color_picker", "Label30", "fill_col", "g_y",
        "help_button", "copyright_label", "script_button", "Timer1"};
    EXPECT_EQ(made_in_order(*w), table.join(' ').toStdString());
}

TEST_F(JoinWindow, OptionHandlersKeepTheChoicesConsistent)
{
    auto* w = open<pagetools::join>();
    w->jpages()->set_text("2");
    EXPECT_TRUE(w->left_right()->isEnabled());
    w->left_right()->set_value(true);
    w->right_left()->set_value(true);
    EXPECT_FALSE(w->left_right()->value()) << "the order boxes exclude each other";
    w->jpages()->set_text("3");
    EXPECT_FALSE(w->left_right()->isEnabled());
    EXPECT_FALSE(w->right_left()->value());

    w->hor_ver(1)->set_value(true);
    EXPECT_EQ(w->sindex, 1);
    EXPECT_EQ(w->left_right()->text(), "Top && Bottom");

    w->facing()->set_value(true);
    EXPECT_EQ(w->jpages()->text(), "");
    EXPECT_FALSE(w->jpages()->isEnabled());
    EXPECT_TRUE(w->cover()->isEnabled());
    EXPECT_TRUE(w->hor_ver(0)->value());
    w->facing()->set_value(false);
    EXPECT_TRUE(w->jpages()->isEnabled());
    EXPECT_FALSE(w->cover()->isEnabled());

    w->template_bg()->set_value(true);
    EXPECT_TRUE(w->hor_ver(2)->value());
    EXPECT_EQ(w->jpages()->text(), "1");
    EXPECT_TRUE(w->mpages()->isVisible());
    w->template_oe()->set_value(true);
    EXPECT_FALSE(w->template_bg()->value());
    EXPECT_FALSE(w->mpages()->isVisible());
    w->constant_start()->set_value(true);
    EXPECT_FALSE(w->template_oe()->value());
    EXPECT_TRUE(w->hor_ver(0)->value());
}

// The hidden option boxes reach the window's handlers of their names: ticking a box runs
// its handler, and each handler, called by name, does its box's part.
TEST_F(JoinWindow, TheHiddenOptionBoxesAnswerThroughTheirNamedHandlers)
{
    auto* w = open<pagetools::join>();
    struct row {
        ui::check_box* box;
        void (pagetools::join::*handler)();
        int direction;     // the hor_ver button selected when the box is ticked
        bool chosen_pages; // the mpages group shown
    };
    const row rows[] = {{w->constant_start(), &pagetools::join::constant_start_Action, 0, false},
                        {w->constant_end(), &pagetools::join::constant_end_Action, 0, false},
                        {w->template_bg(), &pagetools::join::template_Action, 2, true},
                        {w->template_f(), &pagetools::join::template_f_Action, 2, true},
                        {w->template_oe(), &pagetools::join::template_oe_Action, 2, false},
                        {w->template_oe_f(), &pagetools::join::template_oe_f_Action, 2, false}};
    for (const row& r : rows) {
        const std::string name = r.box->name().toStdString();
        w->facing()->set_value(true);
        w->hor_ver(1)->set_value(true);
        r.box->set_value(true); // through the box's own wiring
        EXPECT_FALSE(w->facing()->value()) << name;
        EXPECT_TRUE(w->hor_ver(r.direction)->value()) << name;
        EXPECT_EQ(w->mpages()->isVisible(), r.chosen_pages) << name;

        r.box->on_action = nullptr; // the handler alone, called by name
        r.box->set_value(false);
        w->facing()->set_value(true);
        w->hor_ver(1)->set_value(true);
        r.box->set_value(true);
        EXPECT_TRUE(w->facing()->value()) << name;
        (w->*r.handler)();
        EXPECT_FALSE(w->facing()->value()) << name;
        EXPECT_TRUE(w->hor_ver(r.direction)->value()) << name;
        EXPECT_EQ(w->mpages()->isVisible(), r.chosen_pages) << name;
        EXPECT_EQ(w->jpages()->text(), r.direction == 2 ? "1" : "") << name;
        r.box->set_value(false);
        (w->*r.handler)();
        EXPECT_FALSE(w->mpages()->isVisible()) << name;
    }
}

TEST_F(JoinWindow, RunsFromTheWindowAndRefusesAPageTheFileLacks)
{
    const QString a = make_pdf(path("a.pdf"), 4);
    auto* w = open<pagetools::join>();
    w->jpages()->set_text("1,2;3,4");
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"Joined file a_joined.pdf created."});
    const std::vector<page_info> pages = read_pages(path("a_joined.pdf"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(pages[0].media_width, 400, 0.01);
    EXPECT_NEAR(pages[0].media_height, 300, 0.01);
    EXPECT_TRUE(is_red(colour_at(render(path("a_joined.pdf"), 2), 0.55, 0.9))) << "page 4's mark, right half";

    QFile::remove(path("a_joined.pdf"));
    w->jpages()->set_text("1,5");
    w->action_button_DropObject({a});
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages()[1], "Join pages: page 5 is named, but the file has 4 pages.");
    EXPECT_FALSE(QFile::exists(path("a_joined.pdf")));
}

// The window's write_pdf joins the input being processed with the window's choices.
TEST_F(JoinWindow, WritePdfJoinsTheInputBeingProcessed)
{
    const QString a = make_pdf(path("a.pdf"), 4);
    auto* w = open<pagetools::join>();
    w->jpages()->set_text("1,2;3,4");
    w->pdf_in = a;
    toolkit::reporter report;
    const toolkit::write_result r = w->write_pdf(report, {a});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("a_joined.pdf"));
    EXPECT_EQ(read_pages(r.output).size(), 2u);
}

// The writer is handed the button acted on last, which lays the pages out while no button
// is selected.
TEST_F(JoinWindow, TheWriterTakesTheButtonActedOnLast)
{
    auto* w = open<pagetools::join>();
    EXPECT_EQ(w->settings().sindex, pagetools::join_layout::horizontal);
    w->hor_ver(1)->set_value(true);
    EXPECT_EQ(w->sindex, 1);
    w->hor_ver(1)->set_value(false);
    EXPECT_EQ(w->settings().hor_ver, pagetools::join_layout::none);
    EXPECT_EQ(w->settings().sindex, pagetools::join_layout::vertical);
}

// The summary follows a run whose last file joined (counting the files written); a run
// whose last file failed ends on that file's message alone.
TEST_F(JoinWindow, TellsTheSummaryOnlyWhenTheLastFileJoined)
{
    const QString four = make_pdf(path("four.pdf"), 4);
    const QString two = make_pdf(path("two.pdf"), 2);
    const QString failed = "Join pages: page 3 is named, but the file has 2 pages.";
    const struct {
        QStringList files;
        QStringList messages;
    } cases[] = {
        {{four, four, two}, {failed}},
        {{four, two, four}, {failed, "2 files joined"}},
        {{two, four}, {failed, "Joined file four_joined.pdf created."}},
    };
    for (const auto& c : cases) {
        auto* w = open<pagetools::join>();
        w->jpages()->set_text("1,2;3,4");
        const qsizetype told_before = answers.messages().size();
        w->action_button_DropObject(c.files);
        EXPECT_EQ(answers.messages().mid(told_before), c.messages) << c.files.join(' ').toStdString();
        w->close();
        flush();
    }
}

// What the action button reads while a file is joined: "Reading PDF" as the run takes it
// up, the writer's stages, and the tool's caption again after the file.
TEST_F(JoinWindow, TheActionButtonShowsTheStagesOfTheRun)
{
    const QString a = make_pdf(path("a.pdf"), 2);
    auto* w = open<pagetools::join>();
    caption_log log(w->action_button());
    w->action_button_DropObject({a});
    EXPECT_EQ(log.captions(), "Reading PDF | Reading PDF page sizes | Joining PDF pages | Join Pages");
    EXPECT_EQ(answers.messages(), QStringList{"Joined file a_joined.pdf created."});
}

// The step a recording writes for a run, and the window set from it again.
TEST_F(JoinWindow, RecordsItsStepAndReplaysIt)
{
    const QString a = make_pdf(path("a.pdf"), 4);
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<pagetools::join>();
    w->jpages()->set_text("1,2;3,4");
    w->g_x()->set_text("2");
    w->bleed_len()->set_text("5");
    core::color_picker::of(w->stroke_color_picker())->set_color("Black");
    // The gutter fill is recorded too (after the original items), so a replay fills it.
    core::color_picker::of(w->fill_color_picker())->set_color("Black");
    w->action_button_DropObject({a});
    EXPECT_EQ(core::input_files, QStringList{path("a_joined.pdf")});
    // After the recorded run, too, the button reads its caption and the bar is hidden.
    EXPECT_EQ(w->action_button()->text(), "Join Pages");
    EXPECT_TRUE(w->progress()->isHidden());
    ASSERT_TRUE(core::script_file_out->close());
    const std::string line = "jpages~1,2;3,4|left_right~0|right_left~0|facing~0|cover~0|constant_start~0|"
                             "constant_end~0|template_oe~0|template_oe_f~0|template~0|template_f~0|mpages~|"
                             "hor_ver~1,0,0|g_x~2|g_y~0|bleed~0|cut_marks~5|stroke_color_picker~1|"
                             "stroke_col~0 0 0 1|fill_color_picker~1|fill_col~0 0 0 1";
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()), "join\r\n" + line + "\r\n");
    const QByteArray recorded = without_file_id(path("a_joined.pdf"));
    ASSERT_FALSE(recorded.isEmpty());
    w->close();
    flush();
    QFile::rename(path("a_joined.pdf"), path("recorded.pdf"));

    core::script_mode = "";
    replay(QString::fromStdString(line));
    core::input_files = {a};
    ui::timer::time_scale = 0.1;
    QPointer<pagetools::join> r = open<pagetools::join>();
    EXPECT_EQ(r->jpages()->text(), "1,2;3,4");
    EXPECT_EQ(r->stroke_col()->text(), "0 0 0 1");
    EXPECT_EQ(r->fill_col()->text(), "0 0 0 1");
    ASSERT_TRUE(wait_until([&] { return r.isNull() || r->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("a_joined.pdf")});
    EXPECT_TRUE(without_file_id(path("a_joined.pdf")) == recorded) << "the replayed step writes the same file";
}

// Only the value "1" ticks an option box of a replayed step, and only the flag "1"
// selects an arrangement button; "1.0", "01" or any other text unticks or clears, as
// "0" does.
TEST_F(JoinWindow, AReplayedStepTicksAnOptionBoxOnlyWithTheValueOne)
{
    replay("jpages~1,2|left_right~1|right_left~1.0|cover~01|facing~ 1|hor_ver~0,1.0,0");
    core::input_files.clear(); // nothing to run: the window stays
    auto* w = open<pagetools::join>();
    EXPECT_TRUE(w->left_right()->value());
    EXPECT_FALSE(w->right_left()->value());
    EXPECT_FALSE(w->cover()->value());
    EXPECT_FALSE(w->facing()->value());
    EXPECT_FALSE(w->hor_ver(1)->value());
    EXPECT_EQ(w->sindex, 0);
}

TEST_F(JoinWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    expect_start_button_and_script_word_open<pagetools::join>(pagetools::register_join_tool, "join");
}

// A "Custom" colour that is cancelled (or replayed, which asks nothing) leaves the colour
// chosen before, in every picker of these windows.
TEST_F(JoinWindow, ACancelledCustomColourKeepsTheColourBefore)
{
    using picked = std::pair<ui::popup_menu*, ui::text_field*>;
    struct row {
        const char* window;
        std::function<picked()> open_picker;
    };
    const row rows[] = {
        {"join cut marks",
         [this] {
             auto* w = open<pagetools::join>();
             return picked{w->stroke_color_picker(), w->stroke_col()};
         }},
        {"join fill",
         [this] {
             auto* w = open<pagetools::join>();
             return picked{w->fill_color_picker(), w->fill_col()};
         }},
        {"resize fill",
         [this] {
             auto* w = open<pagetools::resize>();
             return picked{w->fill_color_picker(), w->fill_col()};
         }},
        {"scale fill",
         [this] {
             auto* w = open<pagetools::scale>();
             return picked{w->fill_color_picker(), w->fill_col()};
         }},
        {"CNC mark colour",
         [this] {
             auto* w = open<pagetools::opa_marks>();
             return picked{w->cnc_color(), w->opa_value()};
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.window);
        const auto [picker, colour] = r.open_picker();
        core::color_picker::of(picker)->set_color("Cyan");
        EXPECT_EQ(colour->text(), "1 0 0 0");
        core::script_mode = "r";
        core::color_picker::of(picker)->set_color("Custom");
        core::script_mode.clear();
        EXPECT_EQ(colour->text(), "1 0 0 0");
    }
}

} // namespace

// The scale window: its opening state, the size fields and fitting options, the run,
// the script step and the split tool's hand-over.
#include <array>

#include <QFile>
#include <QPointer>

#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/split/split_window.h"
#include "page_tool_fixtures.h"
#include "split_fixtures.h"
#include "start/tool_grid.h"

namespace {

using pagetools::scale;

class ScaleWindow : public pagetools_test::page_tool_test {
protected:
    void SetUp() override
    {
        page_tool_test::SetUp();
        core::pref_unit = "mm";
    }
};

TEST_F(ScaleWindow, OpensInValueModeWithASoundLayout)
{
    auto* w = open<scale>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Scale Pages");
    EXPECT_TRUE(w->push_button("script_button")->isVisible());
    EXPECT_EQ(w->push_button("script_button")->text(), "SCRIPT");
    // SCRIPT and HELP share the strip above the panel: SCRIPT at its left edge, its top at 10.
    EXPECT_EQ(w->push_button("script_button")->geometry(), QRect(50, 10, 80, 20));
    EXPECT_TRUE(w->values()->value());
    EXPECT_FALSE(w->Percentage()->value());
    EXPECT_FALSE(w->p_width()->isVisible());
    EXPECT_TRUE(w->s_width()->isVisible());
    EXPECT_EQ(w->Label16()->text(), "mm");
    EXPECT_EQ(w->fill_col()->text(), "0 0 0 0");
    EXPECT_EQ(w->fill_color_picker()->text(), "White");
    EXPECT_TRUE(w->sides(0)->value());
    EXPECT_EQ(w->pg_no()->text(), "All");
    EXPECT_FALSE(w->exact_size()->isVisible());
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_FALSE(w->scale_load()->isEnabled()) << "the split tool has left nothing";
    vexa_test::save_screenshot(w->frame(), "scale_window");
}

TEST_F(ScaleWindow, SizeFieldsOfferTheFittingOptionsThatFit)
{
    core::pref_unit = "in";
    auto* w = open<scale>();
    w->s_width()->set_text("210mm");
    EXPECT_EQ(w->s_width()->text(), "8.27");
    EXPECT_TRUE(w->repeat_size()->isVisible());
    EXPECT_FALSE(w->exact_size()->isVisible());
    w->s_height()->set_text("12pt");
    EXPECT_EQ(w->s_height()->text(), "12pt");
    EXPECT_TRUE(w->exact_size()->isVisible());
    EXPECT_TRUE(w->exact_size()->value());
    EXPECT_TRUE(w->fill_color_picker()->isVisible());
    EXPECT_FALSE(w->repeat_size()->isVisible());
    w->crop_size()->set_value(true);
    EXPECT_FALSE(w->exact_size()->value());
    EXPECT_FALSE(w->fill_color_picker()->isVisible());
    w->s_height()->set_text("");
    EXPECT_TRUE(w->crop_size()->value()) << "emptying the height keeps the crop tick";
    w->s_width()->set_text("");
    EXPECT_FALSE(w->crop_size()->value());
    EXPECT_FALSE(w->stretch_side()->isVisible());

    w->max()->set_value(true);
    EXPECT_FALSE(w->s_width()->isEnabled());
    EXPECT_TRUE(w->exact_size()->value());
    w->min()->set_value(true);
    EXPECT_FALSE(w->max()->value());

    w->Percentage()->set_value(true);
    EXPECT_FALSE(w->values()->value());
    EXPECT_FALSE(w->min()->value());
    EXPECT_FALSE(w->max()->isEnabled());
    EXPECT_TRUE(w->p_width()->isVisible());
    EXPECT_EQ(w->Label14()->text(), "%");
    w->values()->set_value(true);
    EXPECT_FALSE(w->Percentage()->value());
    EXPECT_TRUE(w->max()->isEnabled());
    EXPECT_EQ(w->Label14()->text(), "in");

    w->stretch_side()->set_value(true);
    w->exact_size()->set_value(true);
    EXPECT_TRUE(w->stretch_side()->value());
    w->repeat_size()->set_value(true);
    EXPECT_FALSE(w->stretch_side()->value());
    EXPECT_FALSE(w->exact_size()->value());

    w->sides(3)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "1");
    EXPECT_TRUE(w->pg_no()->isEnabled());
    w->sides(2)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "Odd");
}

// Each size and percentage field's change reaches the window's handler of its name: with
// one field of its pair empty the one-side options show, with both empty they hide.
TEST_F(ScaleWindow, TheSizeFieldsAnswerThroughTheirNamedHandlers)
{
    auto* w = open<scale>();
    const struct {
        ui::text_field *field, *partner;
        void (scale::*handler)();
    } cases[] = {{w->s_width(), w->s_height(), &scale::s_width_TextChange},
                 {w->s_height(), w->s_width(), &scale::s_height_TextChange},
                 {w->p_width(), w->p_height(), &scale::p_width_TextChange},
                 {w->p_height(), w->p_width(), &scale::p_height_TextChange}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->name().toStdString());
        c.partner->set_text("");
        c.field->set_text("50"); // the field's own event
        EXPECT_TRUE(w->repeat_size()->isVisibleTo(w->frame()));
        c.field->on_text_change = nullptr; // the handler alone, called by name
        c.field->set_text("");
        EXPECT_TRUE(w->repeat_size()->isVisibleTo(w->frame()));
        (w->*c.handler)();
        EXPECT_FALSE(w->repeat_size()->isVisibleTo(w->frame()));
    }
}

TEST_F(ScaleWindow, ARunWritesTheSizeAskedAndTellsOnce)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{595.28, 841.89}});
    auto* w = open<scale>();
    w->s_width()->set_text("105");
    answers.open_answers.push_back({path("a.pdf")});
    w->action_button()->push();
    EXPECT_EQ(answers.calls()[0].request.title, "Select PDF files to scale");
    EXPECT_EQ(answers.messages(), QStringList{"Scaled a_scaled.pdf file created."});
    const auto sizes = split_test::page_sizes(path("a_scaled.pdf"));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].width, 297.64, 0.02);
    EXPECT_EQ(w->action_button()->text(), "Scale Pages");
    EXPECT_FALSE(w->progress()->isVisible());
}

// The window's write_pdf scales the input being processed; with Maximum ticked the
// largest page's size is kept in max_wd / max_ht and shown in the size fields.
TEST_F(ScaleWindow, WritePdfScalesTheInputBeingProcessed)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{595.28, 841.89}, {300, 400}});
    auto* w = open<scale>();
    w->max()->set_value(true);
    const toolkit::write_result r = pagetools_test::written_for(w, path("a.pdf"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("a_scaled.pdf"));
    EXPECT_NEAR(w->max_wd, 595.28, 0.01);
    EXPECT_NEAR(w->max_ht, 841.89, 0.01);
    EXPECT_NEAR(w->min_wd, 300, 0.01);
    EXPECT_NEAR(w->min_ht, 400, 0.01);
    EXPECT_EQ(split_test::page_sizes(r.output).size(), 2u);
}

// Every control of the form is reached through a member of its own name.
TEST_F(ScaleWindow, EveryControlHasAMemberOfItsName)
{
    auto* w = open<scale>();
    pagetools_test::expect_members_named({{"TabPanel1", w->TabPanel1()},
                                          {"Label1", w->Label1()},
                                          {"Label11", w->Label11()},
                                          {"Label14", w->Label14()},
                                          {"Label15", w->Label15()},
                                          {"Label16", w->Label16()},
                                          {"Label17", w->Label17()},
                                          {"pg_no", w->pg_no()},
                                          {"pg_label", w->pg_label()},
                                          {"fill_label", w->fill_label()}});
    EXPECT_EQ(w->Label15()->text(), "Page Height");
    EXPECT_EQ(w->Label17()->text(), "Page Width");
    EXPECT_EQ(w->pg_label()->text(), "e.g. 1,5-10,12");
}

// SCRIPT pressed by hand: nothing with no input files; with the files of an earlier run it
// scales them again and closes the window.
TEST_F(ScaleWindow, ScriptPressedByHandRunsOnTheInputFilesAndCloses)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{595.28, 841.89}});
    QPointer<scale> w = open<scale>();
    w->s_width()->set_text("105");
    core::input_files.clear();
    w->push_button("script_button")->push();
    EXPECT_FALSE(w->is_closed());
    EXPECT_TRUE(answers.messages().isEmpty());
    core::input_files = {path("a.pdf")};
    w->push_button("script_button")->push();
    EXPECT_EQ(answers.messages(), QStringList{"Scaled a_scaled.pdf file created."});
    EXPECT_TRUE(w.isNull() || w->is_closed());
}

TEST_F(ScaleWindow, NoSizeToScaleToIsRefusedAndWritesNothing)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{595.28, 841.89}});
    auto* w = open<scale>();
    for (bool percentage : {false, true}) {
        (percentage ? w->Percentage() : w->values())->set_value(true);
        w->s_width()->set_text("");
        w->s_height()->set_text("");
        w->p_width()->set_text("");
        w->p_height()->set_text("");
        answers.open_answers.push_back({path("a.pdf")});
        const qsizetype told = answers.messages().size();
        w->action_button()->push();
        EXPECT_EQ(answers.messages().mid(told),
                  QStringList{"There is no size to scale to: enter a width or a height, or choose Maximum or Minimum."})
            << percentage;
        EXPECT_FALSE(QFile::exists(path("a_scaled.pdf"))) << percentage;
        answers.open_answers.clear();
    }
}

TEST_F(ScaleWindow, ASizeThatIsNoNumberIsRefusedByItsField)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{595.28, 841.89}});
    auto* w = open<scale>();
    struct typed {
        bool percentage;
        const char* width;
        const char* height;
        const char* told;
    };
    const typed cases[] = {
        {false, "abc", "", "Page Width reads \"abc\", which is not a number: type the size, or leave the field empty."},
        {false, "100", "x5",
         "Page Height reads \"x5\", which is not a number: type the size, or leave the field empty."},
        {true, "half", "",
         "Page Width reads \"half\", which is not a number: type the percentage, or leave the field "
         "empty."},
    };
    for (const typed& c : cases) {
        (c.percentage ? w->Percentage() : w->values())->set_value(true);
        (c.percentage ? w->p_width() : w->s_width())->set_text(c.width);
        (c.percentage ? w->p_height() : w->s_height())->set_text(c.height);
        answers.open_answers.push_back({path("a.pdf")});
        const qsizetype told = answers.messages().size();
        w->action_button()->push();
        EXPECT_EQ(answers.messages().mid(told), QStringList{c.told});
        EXPECT_FALSE(QFile::exists(path("a_scaled.pdf"))) << c.told;
        answers.open_answers.clear();
    }
}

TEST_F(ScaleWindow, TheStepIsRecordedAndReplaysIntoTheSameControls)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{595.28, 841.89}});
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    {
        auto* w = open<scale>();
        w->s_width()->set_text("210");
        w->s_height()->set_text("297");
        w->stretch_size()->set_value(true);
        answers.open_answers.push_back({path("a.pdf")});
        w->action_button()->push();
        EXPECT_EQ(core::input_files, QStringList{path("a_scaled.pdf")});
        w->close();
        flush();
    }
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    const std::string recorded = vexa_test::read_file(path("rec.sts").toStdString());
    EXPECT_EQ(recorded, "scale\r\nmax~0|min~0|values~1|Percentage~0|s_width~210mm|s_height~297mm|p_width~|p_height~|"
                        "exact_size~0|crop_size~0|stretch_size~1|fill_color_picker~2|fill_col~0 0 0 0|"
                        "repeat_size~0|stretch_side~0|sides~1,0,0,0|pg_no~All\r\n");

    // Replay the recorded line on a second file.
    QFile line(path("step.sts"));
    ASSERT_TRUE(line.open(QIODevice::WriteOnly));
    line.write(QByteArray::fromStdString(recorded.substr(recorded.find("\r\n") + 2)));
    line.close();
    split_test::make_quarters_pdf(path("b.pdf"), {{792, 1224}});
    core::fin = core::text_file_stream::open_read(path("step.sts"));
    core::script_mode = "r";
    core::input_files = {path("b.pdf")};
    ui::timer::time_scale = 0.1;
    QPointer<scale> w = open<scale>();
    EXPECT_EQ(w->s_width()->text(), "210.00");
    EXPECT_EQ(w->s_height()->text(), "297.00");
    EXPECT_TRUE(w->stretch_size()->value());
    EXPECT_FALSE(w->exact_size()->value());
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("b_scaled.pdf")});
    const auto sizes = split_test::page_sizes(path("b_scaled.pdf"));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].width, 595.28, 0.02);
    EXPECT_NEAR(sizes[0].height, 841.89, 0.02);
}

TEST_F(ScaleWindow, AReplayGivesEveryBoxItsRecordedValue)
{
    // "Stretch to size" ticked after "Stretch Side" leaves both ticked; replaying the line
    // unticks the first on the way, and then ticks it again.
    replay("max~0|min~0|values~1|Percentage~0|s_width~210mm|s_height~297mm|p_width~|p_height~|exact_size~0|"
           "crop_size~0|stretch_size~1|fill_color_picker~2|fill_col~0 0 0 0|repeat_size~0|stretch_side~1|"
           "sides~1,0,0,0|pg_no~All");
    core::input_files.clear();
    auto* w = open<scale>();
    EXPECT_TRUE(w->stretch_size()->value());
    EXPECT_TRUE(w->stretch_side()->value());
    EXPECT_EQ(w->s_width()->text(), "210.00");
    EXPECT_EQ(w->s_height()->text(), "297.00");
    w->close();
    flush();
}

TEST_F(ScaleWindow, AReplayedPageFlagSetsOrClearsItsButton)
{
    // Each flag of "sides" selects or clears its button; with none left selected the page
    // field chooses the pages.
    const struct {
        QString line;
        std::array<bool, 4> selected;
    } cases[] = {
        {"sides~0,0,0,0|pg_no~2", {false, false, false, false}},
        {"sides~0,0,1,0|pg_no~Odd", {false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        replay(c.line);
        core::input_files.clear();
        auto* w = open<scale>();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(w->sides(i)->value(), c.selected[size_t(i)]) << i;
        w->close();
        flush();
    }
}

TEST_F(ScaleWindow, ASplitStepThenAScaleStepWorkOnEachOthersOutputs)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{792, 1224}});
    QFile steps(path("two.sts"));
    ASSERT_TRUE(steps.open(QIODevice::WriteOnly));
    steps.write("hor_ver~1,0|val_type_button~1,0,0|parts~1,1\r\n"
                "max~0|min~0|values~0|Percentage~1|p_width~50|p_height~50|sides~1,0,0,0|pg_no~All\r\n");
    steps.close();
    core::fin = core::text_file_stream::open_read(path("two.sts"));
    core::script_mode = "r";
    core::input_files = {path("a.pdf")};
    ui::timer::time_scale = 0.1;
    QPointer<pagetools::split> cut = open<pagetools::split>();
    ASSERT_TRUE(wait_until([&] { return cut.isNull() || cut->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("a_split.pdf")});
    QPointer<scale> w = open<scale>();
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("a_split_scaled.pdf")});
    EXPECT_TRUE(answers.messages().isEmpty());
    const auto sizes = split_test::page_sizes(path("a_split_scaled.pdf"));
    ASSERT_EQ(sizes.size(), 2u);
    for (const auto& b : sizes) {
        EXPECT_NEAR(b.width, 198, 0.05);
        EXPECT_NEAR(b.height, 612, 0.05);
    }
}

TEST_F(ScaleWindow, MemoryPicksUpWhatTheSplitToolLeft)
{
    core::measured_parts_1 = {100, -40, 100, -40};
    {
        auto* s = open<pagetools::split>();
        s->total_size()->set_text("270");
        answers.yes_no_answers.clear();
        s->split_load()->push();
        ASSERT_EQ(answers.messages(), QStringList{"Please scale pages 2,4 horizontally by 87.5% after splitting"});
        s->close();
        flush();
    }
    auto* w = open<scale>();
    ASSERT_TRUE(w->scale_load()->isEnabled());
    w->scale_load()->push();
    EXPECT_TRUE(w->Percentage()->value());
    EXPECT_EQ(w->p_width()->text(), "87.50");
    EXPECT_EQ(w->p_height()->text(), "100.00");
    EXPECT_TRUE(w->stretch_size()->value());
    EXPECT_FALSE(w->exact_size()->value());
    EXPECT_FALSE(w->fill_color_picker()->isVisible());
    EXPECT_TRUE(w->sides(3)->value());
    EXPECT_TRUE(w->pg_no()->isEnabled());
    EXPECT_EQ(w->pg_no()->text(), "2,4");
    vexa_test::save_screenshot(w->frame(), "scale_window_after_memory");

    // The split parts 2 and 4 are then scaled to 87.5 % of their width.
    split_test::make_quarters_pdf(path("parts.pdf"), {{100, 200}, {40, 200}, {100, 200}, {40, 200}});
    answers.open_answers.push_back({path("parts.pdf")});
    w->action_button()->push();
    const auto sizes = split_test::page_sizes(path("parts_scaled.pdf"));
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_DOUBLE_EQ(sizes[0].width, 100);
    EXPECT_NEAR(sizes[1].width, 35, 0.02);
    EXPECT_NEAR(sizes[1].height, 200, 0.02);
    EXPECT_NEAR(sizes[3].width, 35, 0.02);
}

TEST_F(ScaleWindow, OpeningTheSplitWindowWithdrawsTheHandOver)
{
    core::split_scale_h = 87.5;
    core::split_scale_v = 100;
    {
        auto* s = open<pagetools::split>();
        s->close();
        flush();
    }
    auto* w = open<scale>();
    EXPECT_FALSE(w->scale_load()->isEnabled());
}

TEST_F(ScaleWindow, MemoryWithTheHandOverWithdrawnSaysSoAndFillsNothing)
{
    core::split_scale_h = 87.5;
    core::split_scale_v = 100;
    core::split_scale_pages = "2,4";
    auto* w = open<scale>();
    ASSERT_TRUE(w->scale_load()->isEnabled());
    core::split_scale_h = 0; // the split window opened meanwhile
    core::split_scale_v = 0;
    const QString width = w->p_width()->text(), pages = w->pg_no()->text();
    w->scale_load()->push();
    EXPECT_EQ(answers.messages(), QStringList{"Data not available"});
    EXPECT_EQ(w->p_width()->text(), width);
    EXPECT_EQ(w->pg_no()->text(), pages);
}

} // namespace

namespace {

class PageToolWords : public window_test {};

TEST_F(PageToolWords, SplitAndScaleOpenByTheirScriptWordsAndStartButtons)
{
    core::reset_program_state();
    toolkit::clear_tools();
    pagetools::register_split_tool();
    pagetools::register_scale_tool();
    EXPECT_TRUE(start::has_tool_button("split"));
    EXPECT_TRUE(start::has_tool_button("scale"));
    for (const char* word : {"SPLIT", "scale"}) {
        QPointer<toolkit::tool_window> w = toolkit::open_tool_window(word);
        ASSERT_TRUE(w) << word;
        keep(w);
        EXPECT_TRUE(w->is_open());
        EXPECT_EQ(w->tool().word, QString(word).toLower());
    }
    toolkit::clear_tools();
    core::reset_program_state();
}

} // namespace

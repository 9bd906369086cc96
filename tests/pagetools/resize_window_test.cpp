// The resize window: its opening state, the modes and what they put into the margins,
// the page field's words, the run and its message, the viewer's precondition, the script
// step recorded and replayed, HELP, and the start button and script word.
#include <QFile>
#include <QFontInfo>
#include <QPointer>
#include <QTest>

#include "common/screenshots.h"
#include "common/shown_text.h"
#include "common/widened_controls.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "pagetools/resize/resize_window.h"
#include "page_tool_fixtures.h"
#include "split_fixtures.h"
#include "start/tool_grid.h"

namespace {

using pagetools::resize;

class ResizeWindow : public pagetools_test::page_tool_test {
protected:
    void SetUp() override
    {
        page_tool_test::SetUp();
        core::pref_unit = "mm";
    }
    static QStringList margins(resize* w)
    {
        return {w->topm()->text(), w->bottomm()->text(), w->leftm()->text(), w->rightm()->text()};
    }
};

TEST_F(ResizeWindow, OpensInMarginModeWithASoundLayout)
{
    auto* w = open<resize>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Resize Pages");
    EXPECT_TRUE(w->sides(2)->value());
    EXPECT_TRUE(w->pg_no()->isVisible()) << "R or B typed here exchanges margins on even pages";
    EXPECT_EQ(w->pg_no()->text(), "");
    EXPECT_EQ(w->anchor_index, 4);
    EXPECT_TRUE(w->anchor(4)->value());
    EXPECT_TRUE(w->anchor_box()->isVisible()) << "as the form draws it, until Set Size ends";
    EXPECT_FALSE(w->mixed_alignments()->isVisible());
    EXPECT_TRUE(w->common()->isVisible()) << "as the form draws it, until the JPEG bleed ends";
    EXPECT_FALSE(w->crop_page()->isVisible()) << "the viewer holds no file";
    EXPECT_EQ(w->fill_col()->text(), "0 0 0 0");
    EXPECT_EQ(w->font_size()->text(), "10");
    EXPECT_EQ(w->label("Label13")->text(), "mm");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_TRUE(w->set_size_label()->isVisible()) << "the form shows the Set Size hint until a mode hides it";
    EXPECT_EQ(w->set_size_label()->text(), "Value, Blank for same size, max or min");
    // The hint lies across the Bottom margin field, which still takes the click at its middle.
    QWidget* page = w->bottomm()->parentWidget();
    EXPECT_EQ(page->childAt(w->bottomm()->geometry().center()), w->bottomm());
    // The markers beside the text field read in the size of the text around them.
    EXPECT_EQ(QFontInfo(w->label("Label16")->font()).pixelSize(), QFontInfo(w->label("Label14")->font()).pixelSize());
    vexa_test::save_screenshot(w->frame(), "resize_window");
}

// The bold mode caption and the marker list stand wider than the form's size, each by
// just what its text needs at the form's fonts: one pixel narrower, it would be cut.
TEST_F(ResizeWindow, WidensOnlyTheCaptionsThatNeedItAndByNoMore)
{
    auto* w = open<resize>();
    vexa_test::expect_widened_by_no_more(*w, {
                                                 {"as_bleed_pdf", ui::no_index, {253, 66, 162, 20}, nullptr},
                                                 {"Label16", ui::no_index, {678, 269, 152, 20}, nullptr},
                                             });
}

// The mark length field is as wide as a length of two whole digits needs on screen, and
// no wider: 5 mm in points, as a replayed "5mm" or a typed one shows under points.
TEST_F(ResizeWindow, TheMarkLengthFieldShowsTwoWholeDigitsAndIsNoWider)
{
    core::pref_unit = "pt";
    auto* w = open<resize>();
    ui::text_field* field = w->cut_mark_length();
    field->set_text("5mm");
    ASSERT_EQ(field->text(), "14.17");
    EXPECT_EQ(field->record().width, 39);
    EXPECT_TRUE(vexa_test::shows_text_whole(*field));
    const QRect at = field->geometry();
    field->setGeometry(at.adjusted(0, 0, -1, 0));
    EXPECT_FALSE(vexa_test::shows_text_whole(*field)) << "one pixel narrower the text is cut";
    field->setGeometry(at);
}

TEST_F(ResizeWindow, ModesFillTheMarginsAndShowTheirControls)
{
    auto* w = open<resize>();
    w->common()->set_value(true); // ticked while it stands in the margin mode
    w->as_bleed_pdf()->set_value(true);
    EXPECT_EQ(margins(w), QStringList(4, "2.00"));
    EXPECT_FALSE(w->fill_color_picker()->isVisible());

    w->as_bleed_jpeg()->set_value(true);
    EXPECT_FALSE(w->as_bleed_pdf()->value());
    EXPECT_EQ(margins(w), QStringList(4, "2.00"));
    EXPECT_TRUE(w->common()->isVisible());
    EXPECT_FALSE(w->common()->value()) << "the JPEG bleed starts without a common bleed";

    w->as_bleed_jpeg()->set_value(false);
    EXPECT_EQ(margins(w), QStringList(4, ""));
    EXPECT_FALSE(w->common()->isVisible());
    EXPECT_TRUE(w->fill_color_picker()->isVisible());
    EXPECT_EQ(w->fill_col()->text(), "0 0 0 0");

    w->sides(0)->set_value(true);
    w->set_size()->set_value(true);
    EXPECT_EQ(w->label_left()->text(), "Width");
    EXPECT_EQ(w->label_right()->text(), "Height");
    EXPECT_FALSE(w->topm()->isVisible());
    EXPECT_TRUE(w->anchor_box()->isVisible());
    EXPECT_TRUE(w->sides(2)->value());
    w->anchor(8)->set_value(true);
    EXPECT_EQ(w->anchor_index, 8);
    EXPECT_EQ(w->settings().anchor_index, 8);

    w->crop_page()->set_value(true);
    EXPECT_FALSE(w->set_size()->value());
    EXPECT_EQ(w->label_left()->text(), "Left");
    EXPECT_EQ(margins(w), QStringList(4, "M"));
    w->rotate_page()->set_value(true);
    EXPECT_FALSE(w->crop_page()->value());
    EXPECT_EQ(margins(w), QStringList(4, "R"));
}

TEST_F(ResizeWindow, PageFieldWordsReturnInAMarginAndTheFontSize)
{
    auto* w = open<resize>();
    w->sides(3)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "1");
    w->pg_no()->set_text("l");
    EXPECT_EQ(w->pg_no()->text(), "Right,Left");
    w->pg_no()->set_text("T");
    EXPECT_EQ(w->pg_no()->text(), "Bottom,Top");

    w->leftm()->set_text("-3");
    w->margin_KeyDown(w->leftm(), "\r");
    EXPECT_EQ(w->topm()->text(), w->leftm()->text());
    EXPECT_EQ(w->rightm()->text(), w->leftm()->text());
    w->topm()->set_text("5");
    w->margin_KeyDown(w->topm(), "5");
    EXPECT_EQ(w->bottomm()->text(), w->leftm()->text()) << "only Return copies";

    w->desc()->set_text("[filename]");
    w->font_size()->set_text("");
    EXPECT_EQ(w->desc()->text(), "");
}

// "Selected" puts the caret after its "1" in the page field, so that what the user types
// goes on from it; "Odd Pages" then hides the field and its example again.
TEST_F(ResizeWindow, SelectedPutsTheCaretIntoThePageField)
{
    auto* w = open<resize>();
    w->sides(3)->set_value(true);
    EXPECT_EQ(w->frame()->focusWidget(), w->pg_no());
    EXPECT_FALSE(w->pg_no()->hasSelectedText());
    EXPECT_EQ(w->pg_no()->cursorPosition(), 1);
    EXPECT_TRUE(w->pg_no()->isVisibleTo(w->frame()));
    EXPECT_TRUE(w->pg_label()->isVisibleTo(w->frame()));
    w->sides(0)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "Odd");
    EXPECT_FALSE(w->pg_no()->isVisibleTo(w->frame()));
    EXPECT_FALSE(w->pg_label()->isVisibleTo(w->frame()));
}

// Each margin field's keys reach the window's handler of its name: Return copies the
// field's text into the other three, and the key still goes on to the field.
TEST_F(ResizeWindow, TheMarginFieldsAnswerThroughTheirNamedHandlers)
{
    auto* w = open<resize>();
    const struct {
        ui::text_field* field;
        bool (resize::*handler)(const QString&);
    } cases[] = {{w->topm(), &resize::topm_KeyDown},
                 {w->bottomm(), &resize::bottomm_KeyDown},
                 {w->leftm(), &resize::leftm_KeyDown},
                 {w->rightm(), &resize::rightm_KeyDown}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->name().toStdString());
        const QString pressed = QString::number(++n), called = QString::number(++n);
        c.field->set_text(pressed);
        EXPECT_FALSE(c.field->on_key_down("\r")); // the field's own event
        EXPECT_EQ(margins(w), QStringList(4, pressed));
        c.field->on_key_down = nullptr; // the handler alone, called by name
        c.field->set_text(called);
        EXPECT_FALSE((w->*c.handler)("\r"));
        EXPECT_EQ(margins(w), QStringList(4, called));
    }
}

// Only Return (character 13) copies a margin into the other three.
TEST_F(ResizeWindow, OnlyReturnCopiesAMargin)
{
    auto* w = open<resize>();
    for (const char* key : {"\n", "\t", "5", "M"}) {
        w->topm()->set_text("7");
        w->bottomm()->set_text("");
        EXPECT_FALSE(w->margin_KeyDown(w->topm(), key));
        EXPECT_EQ(w->bottomm()->text(), "") << int(key[0]);
    }
    for (const QString& text : {QString("M"), QString(""), QString("-3.00")}) {
        w->topm()->set_text(text);
        EXPECT_FALSE(w->margin_KeyDown(w->topm(), "\r"));
        EXPECT_EQ(margins(w), QStringList(4, text));
    }
    w->leftm()->set_text("4");
    QTest::keyClick(w->leftm(), Qt::Key_Return);
    EXPECT_EQ(margins(w), QStringList(4, "4")) << "the Return key itself";
}

TEST_F(ResizeWindow, ARunWritesTheResizedFileAndTellsOnce)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{200, 300}});
    auto* w = open<resize>();
    w->topm()->set_text("10");
    answers.open_answers.push_back({path("a.pdf")});
    w->action_button()->push();
    EXPECT_EQ(answers.calls()[0].request.title, "Select PDF files to resize");
    EXPECT_EQ(answers.messages(), QStringList{"Resized a_resized.pdf file created."});
    const auto sizes = split_test::page_sizes(path("a_resized.pdf"));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].height, 328.35, 0.02);
    EXPECT_EQ(w->action_button()->text(), "Resize Pages");
}

// Each mode's writer of the window writes the input being processed, by name, whichever
// mode box is ticked; the slug text's own handler changes nothing.
TEST_F(ResizeWindow, EachModesWriterWritesTheInputBeingProcessed)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{200, 300}});
    auto* w = open<resize>();
    w->topm()->set_text("10");
    w->leftm()->set_text("300pt");
    w->pdf_in = path("a.pdf");
    toolkit::reporter report;
    const struct {
        toolkit::write_result (resize::*writer)(const toolkit::reporter&, const QStringList&) const;
        const char* output;
        double width;
    } cases[] = {{&resize::write_pdf, "a_resized.pdf", 500},
                 {&resize::write_pdf_set, "a_resized.pdf", 300},
                 {&resize::write_pdf_bleed_pdf, "a_bleed.pdf", 200 + 2 * 5.67},
                 {&resize::write_pdf_bleed_jpeg, "a_bleed.pdf", 200 + 2 * 5.67}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        if (c.writer == &resize::write_pdf_bleed_pdf)
            for (ui::text_field* f : {w->topm(), w->bottomm(), w->leftm(), w->rightm()})
                f->set_text("2");
        const toolkit::write_result r = (w->*c.writer)(report, {path("a.pdf")});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.output, path(c.output));
        const auto sizes = split_test::page_sizes(r.output);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_NEAR(sizes[0].width, c.width, 0.02);
    }
    w->desc()->set_text("[page]");
    w->desc_TextChange();
    EXPECT_EQ(w->desc()->text(), "[page]");
}

// With more than one mode box ticked (as a record may leave them) each ticked box's
// writer writes the file in turn; the last one's output is the one told.
TEST_F(ResizeWindow, EveryTickedModeWritesTheFileInTurn)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{200, 300}});
    auto* w = open<resize>();
    w->set_size()->set_value(true);
    w->as_bleed_pdf()->on_action = nullptr; // ticked beside it, as a record leaves it
    w->as_bleed_pdf()->set_value(true);
    for (ui::text_field* f : {w->topm(), w->bottomm(), w->leftm(), w->rightm()})
        f->set_text("2");
    ASSERT_TRUE(w->set_size()->value() && w->as_bleed_pdf()->value());
    w->action_button_DropObject({path("a.pdf")});
    EXPECT_EQ(answers.messages(), QStringList{"Resized a_bleed.pdf file created."});
    ASSERT_TRUE(QFile::exists(path("a_resized.pdf")));
    EXPECT_NEAR(split_test::page_sizes(path("a_resized.pdf"))[0].width, 5.67, 0.02);
    ASSERT_TRUE(QFile::exists(path("a_bleed.pdf")));
    EXPECT_NEAR(split_test::page_sizes(path("a_bleed.pdf"))[0].width, 200 + 2 * 5.67, 0.02);
}

// What the action button reads while a file is worked on: "Reading PDF" as the run takes
// it up, then the stages of the mode's writer; the margin writer shows none, the bleed
// writers build their pages under "Reading PDF" and show their own caption only while the
// file is written.
TEST_F(ResizeWindow, TheActionButtonShowsTheStagesOfTheRun)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{200, 300}});
    struct mode_case {
        const char* mode; // the mode box ticked, none for the margins
        const char* stages;
    };
    const mode_case cases[] = {
        {nullptr, "Reading PDF | Resize Pages"},
        {"as_bleed_pdf", "Reading PDF | Writing PDF with Bleed | Resize Pages"},
    };
    for (const mode_case& c : cases) {
        auto* w = open<resize>();
        if (c.mode != nullptr)
            w->check_box(c.mode)->set_value(true);
        else
            w->topm()->set_text("10");
        caption_log log(w->action_button());
        answers.open_answers.push_back({path("a.pdf")});
        w->action_button()->push();
        EXPECT_EQ(log.captions(), c.stages) << (c.mode ? c.mode : "margins");
        w->close();
        flush();
    }
}

// No writer of the tool touches the progress bar: it stays hidden through a run.
TEST_F(ResizeWindow, TheProgressBarStaysHiddenThroughARun)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{200, 300}, {200, 300}});
    for (const char* mode : {static_cast<const char*>(nullptr), "as_bleed_pdf", "as_bleed_jpeg"}) {
        auto* w = open<resize>();
        if (mode != nullptr)
            w->check_box(mode)->set_value(true);
        else
            w->topm()->set_text("10");
        pagetools_test::show_counter count;
        w->progress()->installEventFilter(&count);
        answers.open_answers.push_back({path("a.pdf")});
        w->action_button()->push();
        EXPECT_EQ(count.shown, 0) << (mode ? mode : "margins");
        w->progress()->removeEventFilter(&count);
        w->close();
        flush();
    }
}

TEST_F(ResizeWindow, ViewerMarginsNeedTheViewerToHoldTheInput)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{200, 300}});
    split_test::make_quarters_pdf(path("b.pdf"), {{200, 300}});
    auto* w = open<resize>();
    w->topm()->set_text("M");
    answers.open_answers.push_back({path("a.pdf")});
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"Details not available"});
    EXPECT_FALSE(QFile::exists(path("a_resized.pdf")));
    // The refusal comes before the file is taken up: the file field stays empty.
    EXPECT_EQ(w->text_field("pdf_file")->text(), "");

    core::view_file = path("b.pdf");
    answers.open_answers.push_back({path("a.pdf")});
    w->action_button()->push();
    EXPECT_EQ(answers.messages().last(), path("a.pdf") + "\r\r" + path("b.pdf") + "\r\rInvalid details");
    EXPECT_EQ(w->text_field("pdf_file")->text(), "");

    // The viewer holds the input: its measured top margin of 40 is cut off.
    core::view_file = path("a.pdf");
    core::view_margins_1 = {0};
    core::view_margins_2 = {0};
    core::view_margins_3 = {40};
    core::view_margins_4 = {0};
    core::view_page_align = {"CENTRE CENTRE"};
    core::view_page_value = {0};
    w->leftm()->set_text("");
    answers.open_answers.push_back({path("a.pdf")});
    w->action_button()->push();
    const auto sizes = split_test::page_sizes(path("a_resized.pdf"));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].height, 260, 0.02);
}

TEST_F(ResizeWindow, TheStepIsRecordedAndReplaysIntoTheSameControls)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{595.28, 841.89}, {419.53, 595.28}});
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    {
        auto* w = open<resize>();
        w->set_size()->set_value(true);
        w->leftm()->set_text("max");
        w->rightm()->set_text("300");
        answers.open_answers.push_back({path("a.pdf")});
        w->action_button()->push();
        EXPECT_EQ(core::input_files, QStringList{path("a_resized.pdf")});
        w->close();
        flush();
    }
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    const std::string recorded = vexa_test::read_file(path("rec.sts").toStdString());
    EXPECT_EQ(recorded, "resize\r\nas_bleed_pdf~0|as_bleed_jpeg~0|common~0|set_size~1|crop_page~0|topm~mm|"
                        "leftm~max|rightm~300mm|bottomm~mm|cut_mark_length~mm|fill_color_picker~2|fill_col~0 0 0 0|"
                        "font_size~10|desc~|anchor~0,0,0,0,1,0,0,0,0|sides~0,0,1,0|pg_no~All\r\n");

    // Replayed under inches: "max" is kept, and the 300 mm are read as recorded and shown
    // in inches with two decimals (11.81 in), as every length field shows a length.
    core::pref_unit = "in";
    QFile line(path("step.sts"));
    ASSERT_TRUE(line.open(QIODevice::WriteOnly));
    line.write(QByteArray::fromStdString(recorded.substr(recorded.find("\r\n") + 2)));
    line.close();
    split_test::make_quarters_pdf(path("b.pdf"), {{595.28, 841.89}, {419.53, 595.28}});
    core::fin = core::text_file_stream::open_read(path("step.sts"));
    core::script_mode = "r";
    core::input_files = {path("b.pdf")};
    ui::timer::time_scale = 0.1;
    QPointer<resize> w = open<resize>();
    EXPECT_TRUE(w->set_size()->value());
    EXPECT_EQ(w->leftm()->text(), "max");
    EXPECT_EQ(w->rightm()->text(), "11.811023622047") << "the recorded 300 mm itself";
    // The lengths recorded as the unit alone come back empty.
    EXPECT_EQ(w->topm()->text(), "");
    EXPECT_EQ(w->bottomm()->text(), "");
    EXPECT_EQ(w->cut_mark_length()->text(), "");
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("b_resized.pdf")});
    const std::pair<QString, double> outputs[] = {{path("a_resized.pdf"), 850.39}, {path("b_resized.pdf"), 850.39}};
    for (const auto& [file, height] : outputs) {
        const auto sizes = split_test::page_sizes(file);
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_NEAR(sizes[1].width, 595.28, 0.02) << file.toStdString();
        EXPECT_NEAR(sizes[1].height, height, 0.02) << file.toStdString();
    }
}

// Tab leads through the entry fields from the bottom margin round the cross and on to
// the page choice, the cut-mark length, the font size and the text.
TEST_F(ResizeWindow, TabLeadsThroughTheEntryFieldsInTheirOrder)
{
    auto* w = open<resize>();
    pagetools_test::expect_focus_order({w->bottomm(), w->rightm(), w->leftm(), w->topm(), w->pg_no(), w->cut_mark_length(),
                        w->font_size(), w->desc()});
}

TEST_F(ResizeWindow, HelpShowsTheResizeHelp)
{
    auto* w = open<resize>();
    EXPECT_EQ(pagetools_test::help_title(w, "help_resize"), "RESIZE - Help");
}

TEST_F(ResizeWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    expect_start_button_and_script_word_open<resize>(pagetools::register_resize_tool, "resize");
}

TEST_F(ResizeWindow, ControlsReadTheSameThroughARecord)
{
    auto* w = open<resize>();
    w->as_bleed_jpeg()->set_value(true);
    w->common()->set_value(true);
    w->leftm()->set_text("W+3");
    w->cut_mark_length()->set_text("3");
    w->desc()->set_text("[filename] p[page]");
    w->sides(3)->set_value(true);
    w->pg_no()->set_text("2,4");
    const pagetools::resize_settings direct = w->settings();
    const toolkit::script_record record = toolkit::record_from_controls(*w, pagetools::resize_table(), "mm");
    pagetools::resize_settings through = direct;
    pagetools::resize_settings replayed;
    toolkit::settings_from_record(pagetools::resize_table(), record, replayed, core::pref_unit);
    // The margins as typed: a record adds the unit to a number ("2.00mm"); the letter
    // code comes back as it was.
    EXPECT_EQ(replayed.leftm_text, through.leftm_text);
    EXPECT_EQ(replayed.topm_text, through.topm_text + "mm");
    for (auto* s : {&through, &replayed}) {
        s->topm_text = s->bottomm_text = s->rightm_text = {};
        s->pdf_in.clear();
        s->unit.clear();
        s->default_font.clear();
        s->date.clear();
        s->anchor_index = 4;
        s->mixed_alignments = false;
    }
    EXPECT_TRUE(through == replayed);
    EXPECT_EQ(replayed.leftm_text, "W+3");
    EXPECT_NEAR(replayed.cut_mark_length.value_or(0), 8.5, 0.01);
    EXPECT_EQ(replayed.sides, pagetools::resize_pages::selected);

    // A length recorded empty stands as the unit alone and empties its field again.
    toolkit::script_record empty;
    empty.add("topm", QStringLiteral("mm"));
    empty.add("cut_mark_length", QStringLiteral("mm"));
    toolkit::apply_to_controls(*w, pagetools::resize_table(), empty);
    EXPECT_EQ(w->topm()->text(), "");
    EXPECT_EQ(w->cut_mark_length()->text(), "");
}

} // namespace

// The PRINT LAYOUT page: the grid arithmetic headless, then the page offscreen: LAYOUT,
// presets, "<>", "Switch", "Maximum" with "Auto Rotate" and "Variable Height", the
// registration-mark defaults in the preferred unit, Back, Cut && Stack, the Template
// button on its own engine object, and what "Variable Height" and centring do to a run.
#include "variable_data_window/print_layout.h"

#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "engine/render.h"
#include "mm_window_test.h"
#include "run_fixtures.h"
#include "variable_data/settings_job.h"
#include "variable_data_window/variable_data_window.h"
#include "window_fixture.h"

#include <QFile>

namespace {

TEST(print_layout_grid, FitCountsEndAndCountAnExactFit)
{
    struct fit_case {
        double length, size, gap;
        long long count;
    };
    const fit_case cases[] = {
        {280, 90, 5, 3},     // an exact fit counts
        {279, 90, 5, 2},     //
        {286 - 6, 90, 5, 3}, // the registration allowance of 2.2 / 1.1 taken off
        {80, 90, 5, 0},      // a card longer than the length
        {100, 0, 0, 0},      // no card size and no gutter: nothing to count, and it ends
        {100, 90, -90, 0},   //
        {1e9, 0.001, 0, vd::max_fit_count},
    };
    for (const fit_case& c : cases)
        EXPECT_EQ(vd::fit_count(c.length, c.size, c.gap), c.count) << c.length << "/" << c.size << "/" << c.gap;
    EXPECT_EQ(vd::registration_allowance(2.2, 1.1), 6);
    EXPECT_EQ(vd::registration_allowance(0.2, 0.2), 0);
    EXPECT_EQ(vd::registration_allowance(0, 0), 0);
}

TEST(print_layout_grid, MaximumOnAFixedSheetCentresOnTheSheetAndHintsAgainstThePrintArea)
{
    vd::grid_values g;
    g.sheetx = 320, g.sheety = 450, g.printx = 310, g.printy = 440;
    g.cardx = 90, g.cardy = 55, g.gutterx = 5, g.guttery = 5;
    const vd::maximum_grid_result r = vd::fixed_sheet_maximum(g);
    EXPECT_EQ(r.cols, 3);
    EXPECT_EQ(r.rows, 7);
    EXPECT_EQ(r.texts.marginl, "20.00");
    EXPECT_EQ(r.texts.marginb, "17.50");
    EXPECT_EQ(r.texts.max_x, "20.00");
    EXPECT_EQ(r.texts.max_y, "9.17");
}

TEST(print_layout_grid, AutoRotateTurnsOnlyForStrictlyMoreCards)
{
    vd::grid_values g;
    g.printx = 300, g.printy = 200, g.cardx = 90, g.cardy = 55;
    EXPECT_TRUE(vd::turned_holds_more(g)); // 3 x 3 now, 5 x 2 turned
    g.printx = 200;
    g.printy = 200;
    g.cardx = g.cardy = 50;
    EXPECT_FALSE(vd::turned_holds_more(g)); // a tie
}

TEST(print_layout_grid, VariableHeightCutsTheSheetToTheGrid)
{
    vd::grid_values g;
    g.sheetx = 320, g.sheety = 450, g.cardx = 90, g.cardy = 55, g.gutterx = 3, g.guttery = 3;
    const vd::variable_height_result r = vd::variable_height_maximum(g, -0.5);
    EXPECT_EQ(r.cols, 3);
    EXPECT_EQ(r.rows, 7);
    EXPECT_EQ(r.marginl, "22.00");
    EXPECT_EQ(r.marginb, "1.00");
    EXPECT_EQ(r.sheety, "405.00");
}

TEST(print_layout_grid, CentringTakesTheCountsAsTheyStand)
{
    struct centre_case {
        double sheetx, cols, cardx, gutterx, printx;
        const char* marginl;
        const char* max_x;
    };
    const centre_case cases[] = {
        {320, 3, 90, 5, 300, "20.00", "15.00"},
        {100, 2, 60, 0, 100, "-10.00", "-20.00"},
        {320, 1, 0, 0, 320, "160.00", "0.00"},
        {320, 2.5, 100, 0, 320, "35.00", "46.67"}, // counts need not be whole
    };
    for (const centre_case& c : cases) {
        vd::grid_values g;
        g.sheetx = c.sheetx, g.cols = c.cols, g.cardx = c.cardx, g.gutterx = c.gutterx, g.printx = c.printx;
        const vd::centring r = vd::centre_grid(g);
        EXPECT_EQ(r.marginl, c.marginl) << c.sheetx << "/" << c.cols;
        EXPECT_EQ(r.max_x, c.max_x) << c.sheetx << "/" << c.cols;
    }
}

TEST(print_layout_grid, ATemplateSizesTheSheetAroundTheGrid)
{
    vd::grid_values g;
    g.cols = 3, g.rows = 2, g.gutterx = 2, g.guttery = 3, g.marginl = 5, g.marginb = 4;
    vd::sheet_around_grid s = vd::sheet_around(g, 144, 72, "mm");
    EXPECT_EQ(s.marginl, "");
    EXPECT_EQ(s.marginb, "");
    EXPECT_EQ(s.sheetx, "166.40");
    EXPECT_EQ(s.sheety, "61.80");
    g.rm_width = 6, g.rm_offset = 4;
    s = vd::sheet_around(g, 144, 72, "mm");
    EXPECT_EQ(s.marginl, "7.00");
    EXPECT_EQ(s.sheetx, "170.40");
    EXPECT_EQ(s.marginb, ""); // 4 + 0 / 2 is not above the margin of 4
}

class print_layout_window_test : public mm_window_test {
protected:
    void SetUp() override
    {
        mm_window_test::SetUp();
        saved_names_ = core::sheet_names;
        saved_settings_ = core::sheet_settings;
    }
    void TearDown() override
    {
        mm_window_test::TearDown();
        core::sheet_names = saved_names_;
        core::sheet_settings = saved_settings_;
    }
    vd::variable_data_window* open_window()
    {
        vd::variable_data_window* w = open<vd::variable_data_window>();
        w->tab_panel("TabPanel1")->set_value(3);
        return w;
    }
    static QString text(vd::variable_data_window* w, const char* name) { return w->text_field(name)->text(); }

private:
    QStringList saved_names_, saved_settings_;
};

TEST_F(print_layout_window_test, APresetSetsTheSheetInTheWindowsUnit)
{
    core::sheet_names = {"SRA3", "Half", "Only"};
    core::sheet_settings = {"SRA3:pref_unit:mm\nSRA3:sh_wd:320\nSRA3:sh_ht:450\nSRA3:prt_wd:310\nSRA3:prt_ht:440",
                            "Half:pref_unit:in\nHalf:sh_wd:10\nHalf:sh_ht:5\nHalf:prt_wd:9\nHalf:prt_ht:4",
                            "Only:sh_wd:100\r\nOnly:sh_ht:200"};
    vd::variable_data_window* w = open_window();
    ui::popup_menu* names = w->popup("set_names");
    ASSERT_EQ(names->row_count(), 4);
    EXPECT_EQ(names->row(0), "Custom");
    EXPECT_EQ(names->text(), "SRA3"); // the first preset is loaded
    EXPECT_EQ(text(w, "sheetx"), "320.00");
    EXPECT_EQ(text(w, "printy"), "440.00");
    w->check_box("layout")->set_value(true);
    w->text_field("cols")->set_text("3");
    names->set_list_index(2);
    EXPECT_EQ(text(w, "sheetx"), "254.00");
    EXPECT_EQ(text(w, "sheety"), "127.00");
    EXPECT_EQ(text(w, "printx"), "228.60");
    EXPECT_EQ(text(w, "printy"), "101.60");
    EXPECT_EQ(text(w, "cols"), "1");
    // A preset that names only the sheet keeps the print area; lengths without a unit are
    // in the window's unit.
    names->set_list_index(3);
    EXPECT_EQ(text(w, "sheetx"), "100.00");
    EXPECT_EQ(text(w, "sheety"), "200.00");
    EXPECT_EQ(text(w, "printx"), "228.60");
    names->set_list_index(0);
    for (const char* name : {"sheetx", "sheety", "printx", "printy"})
        EXPECT_EQ(text(w, name), "") << name;
    // The preset is applied by name; a name no preset has changes nothing.
    w->print_layout().load_defaults("half");
    EXPECT_EQ(text(w, "sheetx"), "254.00");
    w->text_field("cols")->set_text("2");
    w->print_layout().load_defaults("Gone");
    EXPECT_EQ(text(w, "sheetx"), "254.00");
    EXPECT_EQ(text(w, "cols"), "2");
    w->print_layout().load_defaults("CUSTOM");
    EXPECT_EQ(text(w, "sheetx"), "");
    EXPECT_EQ(text(w, "cols"), "1");

    // Lengths typed with a unit word arrive in the window's unit.
    core::pref_unit = "in";
    w->text_field("cardx")->set_text("25.4mm");
    EXPECT_EQ(text(w, "cardx"), "1.00");
    w->popup("reg_mark")->set_list_index(1); // "Outer Cut"
    EXPECT_EQ(text(w, "rm_width"), "0.08");
    EXPECT_EQ(text(w, "rm_height"), "0.08");
    EXPECT_EQ(text(w, "rm_offset"), "0.04");
    core::pref_unit = "mm";
    w->popup("reg_mark")->set_list_index(4); // "Circle"
    EXPECT_EQ(text(w, "rm_width"), "4.00");
    EXPECT_EQ(text(w, "rm_offset"), "2.00");
    EXPECT_TRUE(answers.calls().empty());
}

TEST_F(print_layout_window_test, APresetAfterSettingsInAnotherUnitArrivesInThatUnit)
{
    core::sheet_names = {"SRA3"};
    core::sheet_settings = {"SRA3:pref_unit:mm\nSRA3:sh_wd:320\nSRA3:sh_ht:450\nSRA3:prt_wd:310\nSRA3:prt_ht:440"};
    vd::variable_data_window* w = open_window();
    w->apply_settings("pref_unit~in|");
    ASSERT_EQ(w->label("lunits1")->text(), "in");
    w->popup("set_names")->set_list_index(0);
    w->popup("set_names")->set_list_index(1);
    EXPECT_EQ(text(w, "sheetx"), "12.60");
    EXPECT_EQ(text(w, "printy"), "17.32");
    // A length typed with a unit word arrives in that unit too.
    w->text_field("sheetx")->set_text("25.4mm");
    w->text_field("rm_offset")->set_text("50.8mm");
    EXPECT_EQ(text(w, "sheetx"), "1.00");
    EXPECT_EQ(text(w, "rm_offset"), "2.00");
}

TEST_F(print_layout_window_test, LayoutTickedAndUntickedResetTheGrid)
{
    vd::variable_data_window* w = open_window();
    w->text_field("sheetx")->set_text("320");
    w->text_field("bleed")->set_text("3.00");
    w->check_box("layout")->set_value(true);
    EXPECT_EQ(text(w, "cols"), "1");
    EXPECT_EQ(text(w, "cardx"), "");
    for (const char* name : {"gutterx", "guttery", "marginl", "marginb"})
        EXPECT_EQ(text(w, name), "0.00") << name;
    EXPECT_EQ(w->label("max_x")->text(), "0.00");
    EXPECT_EQ(text(w, "sheetx"), "320");
    EXPECT_EQ(text(w, "bleed"), "3.00");
    EXPECT_FALSE(w->text_field("pg_set")->isEnabled());
    EXPECT_TRUE(w->popup("start")->isEnabled());
    EXPECT_TRUE(w->bevel_button("template_button")->isEnabled());

    w->popup("start")->set_list_index(3);
    w->popup("reg_mark")->set_list_index(2);
    w->text_field("cols")->set_text("3");
    w->text_field("rows")->set_text("2");
    w->push_button("orient_button")->push();
    EXPECT_EQ(w->list_box("orientation")->row_count(), 6);
    EXPECT_EQ(w->list_box("orientation")->cell(5, 0), "6");
    EXPECT_EQ(w->list_box("orientation")->cell(5, 1), "0");
    w->check_box("layout")->set_value(false);
    EXPECT_EQ(w->popup("start")->text(), "TL");
    EXPECT_EQ(w->popup("reg_mark")->text(), "None");
    EXPECT_EQ(text(w, "rm_width"), "");
    EXPECT_EQ(w->list_box("orientation")->row_count(), 0);
    EXPECT_EQ(text(w, "gutterx"), "");
    EXPECT_EQ(w->label("max_x")->text(), "");
    EXPECT_TRUE(w->check_box("cut_stack")->isEnabled());
    EXPECT_FALSE(w->bevel_button("template_button")->isEnabled());
    // Cut && Stack needs LAYOUT.
    w->check_box("cut_stack")->set_value(true);
    EXPECT_FALSE(w->check_box("cut_stack")->value());
    EXPECT_FALSE(w->text_field("pg_set")->isEnabled());
    // With LAYOUT it opens "Pages / Set", which takes the focus with its text selected.
    w->check_box("layout")->set_value(true);
    w->check_box("cut_stack")->set_value(true);
    ui::text_field* pg_set = w->text_field("pg_set");
    EXPECT_TRUE(pg_set->isEnabled());
    pg_set->set_text("12");
    pg_set->deselect();
    ASSERT_TRUE(pg_set->on_got_focus);
    pg_set->on_got_focus();
    EXPECT_EQ(pg_set->selectedText(), "12");
}

TEST_F(print_layout_window_test, TheMarksStrokeIsALengthFieldNoLayoutHandlerTouches)
{
    vd::variable_data_window* w = open_window();
    ui::text_field* stroke = w->text_field("rm_stroke");
    EXPECT_EQ(stroke->text(), "1");
    EXPECT_EQ(w->label("Label59")->text(), "Stroke");
    EXPECT_EQ(w->label("Label60")->text(), "Pts.");
    ASSERT_NE(core::measure::of(stroke), nullptr);
    stroke->set_text("0.5");
    core::measure::of(stroke)->Event_LostFocus();
    EXPECT_EQ(stroke->text(), "0.50");
    w->check_box("layout")->set_value(true);
    w->popup("reg_mark")->set_list_index(1); // "Outer Cut"
    w->popup("reg_mark")->set_list_index(0); // "None"
    w->check_box("layout")->set_value(false);
    EXPECT_EQ(stroke->text(), "0.50");
}

TEST_F(print_layout_window_test, BackMirrorsTheStartCornerAndSwitchTurnsTheSheet)
{
    vd::variable_data_window* w = open_window();
    w->check_box("layout")->set_value(true);
    w->popup("start")->set_list_index(3); // "BR"
    w->check_box("reverse")->set_value(true);
    EXPECT_EQ(w->popup("start")->text(), "BL");
    EXPECT_FALSE(w->popup("start")->isEnabled());
    w->check_box("reverse")->set_value(false);
    EXPECT_EQ(w->popup("start")->text(), "BR");
    EXPECT_TRUE(w->popup("start")->isEnabled());

    w->text_field("sheetx")->set_text("320");
    w->text_field("sheety")->set_text("450");
    w->text_field("printx")->set_text("310");
    w->text_field("printy")->set_text("440");
    w->push_button("switch_button")->push();
    EXPECT_EQ(text(w, "sheetx"), "450");
    EXPECT_EQ(text(w, "printy"), "310");
    w->push_button("switch_button")->push();
    EXPECT_EQ(text(w, "sheetx"), "320");
    EXPECT_EQ(text(w, "printy"), "440");
}

TEST_F(print_layout_window_test, MaximumTurnsTheSheetAndVariableHeightGrowsTheMarginOnEveryPress)
{
    vd::variable_data_window* w = open_window();
    w->check_box("layout")->set_value(true);
    // Auto Rotate: 3 x 3 cards the present way, 5 x 2 turned.
    w->text_field("sheetx")->set_text("310");
    w->text_field("sheety")->set_text("210");
    w->text_field("printx")->set_text("300");
    w->text_field("printy")->set_text("200");
    w->text_field("cardx")->set_text("90");
    w->text_field("cardy")->set_text("55");
    w->check_box("auto_rotate")->set_value(true);
    w->push_button("max_button")->push();
    EXPECT_EQ(text(w, "sheetx"), "210");
    EXPECT_EQ(text(w, "printx"), "200");
    EXPECT_EQ(text(w, "cols"), "2");
    EXPECT_EQ(text(w, "rows"), "5");
    w->check_box("auto_rotate")->set_value(false);

    // Variable Height on a 320 x 450 sheet.
    w->text_field("sheetx")->set_text("320");
    w->text_field("sheety")->set_text("450");
    w->check_box("variable_height")->set_value(true);
    EXPECT_EQ(text(w, "printx"), "320");
    EXPECT_EQ(text(w, "printy"), "450");
    EXPECT_EQ(text(w, "gutterx"), "3.00");
    EXPECT_EQ(text(w, "marginb"), "-0.50");
    // Each press grows the bottom margin by half the gutter (no bleed) from what the field
    // holds, and the sheet with it.
    const char* margins[] = {"1.00", "2.50", "4.00"};
    const char* heights[] = {"405.00", "408.00", "411.00"};
    for (int press = 0; press < 3; ++press) {
        w->push_button("max_button")->push();
        EXPECT_EQ(text(w, "cols"), "3") << press;
        EXPECT_EQ(text(w, "rows"), "7") << press;
        EXPECT_EQ(text(w, "marginl"), "22.00") << press;
        EXPECT_EQ(text(w, "marginb"), margins[press]) << press;
        EXPECT_EQ(text(w, "sheety"), heights[press]) << press;
        EXPECT_EQ(text(w, "printy"), heights[press]) << press;
    }
    // A margin typed afresh is grown from, with the bleed.
    w->text_field("marginb")->set_text("2.00");
    w->text_field("bleed")->set_text("1");
    w->push_button("max_button")->push();
    EXPECT_EQ(text(w, "marginb"), "4.50");
    // Unticking keeps what ticking set.
    w->check_box("variable_height")->set_value(false);
    EXPECT_EQ(text(w, "gutterx"), "3.00");
    EXPECT_TRUE(answers.calls().empty());
}

TEST_F(print_layout_window_test, TheTemplateButtonMeasuresOnItsOwnEngineObject)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    // The template view shows a document: the Template button must not free it.
    const QString shown = vd_test::make_card_pdf(dir / "shown.pdf", 200, 300, 2);
    ASSERT_EQ(w->open_template(shown), "");
    ASSERT_TRUE(vd_window::shown(*w));

    w->check_box("layout")->set_value(true);
    w->text_field("cols")->set_text("3");
    w->text_field("rows")->set_text("2");
    w->text_field("gutterx")->set_text("2");
    w->text_field("guttery")->set_text("3");
    w->text_field("marginl")->set_text("5");
    w->text_field("marginb")->set_text("4");
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 144, 72);
    w->bevel_button("template_button")->on_drop_object({card});
    EXPECT_EQ(text(w, "cardx"), "50.80");
    EXPECT_EQ(text(w, "cardy"), "25.40");
    EXPECT_EQ(text(w, "sheetx"), "166.40");
    EXPECT_EQ(text(w, "sheety"), "61.80");
    EXPECT_EQ(text(w, "printx"), "166.40");
    EXPECT_EQ(text(w, "printy"), "61.80");

    // With the sheet given and a single card, a drop presses Maximum.
    w->text_field("cols")->set_text("1");
    w->text_field("rows")->set_text("1");
    w->text_field("sheetx")->set_text("320");
    w->text_field("sheety")->set_text("450");
    w->text_field("printx")->set_text("310");
    w->text_field("printy")->set_text("440");
    w->bevel_button("template_button")->on_drop_object({card});
    EXPECT_EQ(text(w, "cols"), "5");  // 5 x 50.80 + 4 x 2 <= 310
    EXPECT_EQ(text(w, "rows"), "15"); // 15 x 25.40 + 14 x 3 <= 440

    // A click chooses the file in a dialog and presses Maximum.
    answers.open_answers.push_back({vd_test::make_card_pdf(dir / "big.pdf", 283.46, 141.73)});
    w->bevel_button("template_button")->push();
    EXPECT_EQ(text(w, "cardx"), "100.00");
    EXPECT_EQ(text(w, "cols"), "3");
    // The dialog, without a prompt, offers one file of the program's PDF type.
    const ui::file_request& asked = answers.calls().back().request;
    EXPECT_EQ(asked.title, "");
    EXPECT_FALSE(asked.multiple);
    ASSERT_EQ(asked.types.size(), 1u);
    EXPECT_EQ(asked.types[0].name, core::pdf_file_type().name);
    EXPECT_EQ(asked.types[0].extensions, QStringList{"pdf"});

    // A file that is not a PDF changes nothing.
    w->bevel_button("template_button")->on_drop_object({QString::fromStdString((dir / "a.txt").string())});
    EXPECT_EQ(text(w, "cardx"), "100.00");
    EXPECT_TRUE(answers.messages().isEmpty());
    // A file that is not a PDF, dragged and let go, leaves the caption red and the card
    // as it was; of two files dropped together only the first counts, though the second
    // is a PDF.
    const QString text_file = QString::fromStdString((dir / "a.txt").string());
    for (const QStringList& files : {QStringList{text_file}, QStringList{text_file, card}}) {
        SCOPED_TRACE(files.join(u' ').toStdString());
        ui::bevel_button* b = w->bevel_button("template_button");
        vd_window::drop_files(b, files);
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
        EXPECT_EQ(text(w, "cardx"), "100.00");
    }

    // A damaged PDF keeps the card's size and is told, dropped or chosen.
    const QString damaged = QString::fromStdString((dir / "damaged.pdf").string());
    {
        QFile bad(damaged);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("%PDF-1.4\nno objects here\n");
    }
    ui::bevel_button* button = w->bevel_button("template_button");
    button->on_drag_enter({damaged});
    button->on_drop_object({damaged});
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(Qt::black));
    answers.open_answers.push_back({damaged});
    w->bevel_button("template_button")->push();
    EXPECT_EQ(text(w, "cardx"), "100.00");
    EXPECT_EQ(answers.messages(), QStringList(2, "Unable to open damaged.pdf: it is not a readable PDF file."));
    // One protected by a password is told as such.
    const QString locked = QString::fromStdString((dir / "locked.pdf").string());
    const auto encrypted = vexa_test::run_command({"qpdf", "--encrypt", "user", "owner", "256", "--", card.toStdString(),
                                                   locked.toStdString()});
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.output;
    w->bevel_button("template_button")->on_drop_object({locked});
    EXPECT_EQ(text(w, "cardx"), "100.00");
    EXPECT_EQ(answers.messages().mid(2), QStringList{"Unable to open locked.pdf: it is protected by a password."});

    // The view still pages through its own document.
    w->push_button("next_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->text_field("page_field")->text(), "2");
    EXPECT_FALSE(w->page_picture().isNull());
    vexa_test::save_screenshot(w->frame(), "variable_data-print_layout");
}

TEST_F(print_layout_window_test, LoadedSettingsKeepTheirOrderOverTheHandlers)
{
    vexa_test::temp_dir dir;
    // Saved with LAYOUT off, Back ticked (Start mirrored to "TR"), a mark and its sizes.
    vd::variable_data_window* first = open_window();
    first->check_box("reverse")->set_value(true);
    first->text_field("sheetx")->set_text("320.00");
    first->popup("reg_mark")->set_list_index(3);
    first->text_field("rm_width")->set_text("6.00");
    const QString one = QString::fromStdString((dir / "one.txt").string());
    ASSERT_EQ(first->write_script(one), "");

    // Loaded into a window whose print layout says otherwise: every stored value holds,
    // whatever the handlers of the items before it set.
    vd::variable_data_window* second = open_window();
    second->check_box("layout")->set_value(true);
    second->popup("start")->set_list_index(2);
    second->text_field("cols")->set_text("3");
    second->check_box("cut_stack")->set_value(true);
    second->text_field("pg_set")->set_text("4");
    ASSERT_EQ(second->load_settings_file(one), "");
    EXPECT_EQ(second->popup("start")->text(), "TR");
    EXPECT_FALSE(second->check_box("layout")->value());
    EXPECT_EQ(text(second, "rm_width"), "6.00");
    EXPECT_EQ(text(second, "cols"), "1");
    const QString two = QString::fromStdString((dir / "two.txt").string());
    ASSERT_EQ(second->write_script(two), "");
    QFile a(one), b(two);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // The fill picker is not read back (the fill is "text_col"): it shows "None".
    QByteArray expected = a.readAll();
    ASSERT_TRUE(expected.contains("|text_color_picker~1|"));
    expected.replace("|text_color_picker~1|", "|text_color_picker~0|");
    EXPECT_EQ(expected, b.readAll());
    EXPECT_TRUE(answers.calls().empty());
}

TEST_F(print_layout_window_test, LoadedLayoutResetsWhatTheLineDoesNotHold)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* first = open_window();
    first->check_box("layout")->set_value(true);
    const QString ticked = QString::fromStdString((dir / "ticked.txt").string());
    ASSERT_EQ(first->write_script(ticked), "");
    first->check_box("layout")->set_value(false);
    const QString unticked = QString::fromStdString((dir / "unticked.txt").string());
    ASSERT_EQ(first->write_script(unticked), "");

    // Variable Height and the gutter hints are not stored: the LAYOUT handler resets them.
    vd::variable_data_window* second = open_window();
    second->check_box("layout")->set_value(true);
    for (const auto& [name, value] : {std::pair{"sheetx", "320"}, {"printx", "300"}, {"cols", "3"}, {"cardx", "90"},
                                      {"gutterx", "5"}})
        second->text_field(name)->set_text(value);
    second->push_button("centrebutton")->push();
    ASSERT_EQ(second->label("max_x")->text(), "15.00");
    second->check_box("variable_height")->set_value(true);
    ASSERT_EQ(second->load_settings_file(unticked), "");
    EXPECT_FALSE(second->check_box("variable_height")->value());
    EXPECT_EQ(second->label("max_x")->text(), "");

    second->check_box("variable_height")->set_value(true);
    second->label("max_y")->set_text("7.00");
    ASSERT_EQ(second->load_settings_file(ticked), "");
    EXPECT_TRUE(second->check_box("layout")->value());
    EXPECT_FALSE(second->check_box("variable_height")->value());
    EXPECT_EQ(second->label("max_x")->text(), "0.00");
    EXPECT_EQ(second->label("max_y")->text(), "0.00");
    EXPECT_TRUE(answers.calls().empty());
}

/// Runs the window's settings headless on `card` with `records` numbered cards; the
/// output's first page size and the centre of the first word "C1".
struct run_probe {
    double page_w = 0, page_h = 0;
    double word_x = 0, word_y = 0;
};

run_probe run_layout(vd::variable_data_window* w, const QString& card, int records)
{
    vd::job_inputs inputs = w->inputs();
    inputs.template_pdf = card;
    inputs.pg_qty = QString::number(records);
    vd_test::run_result result;
    const QString out = vd_test::run_checked(vd::job_from_settings(w->current_settings(), inputs), result);
    run_probe probe;
    if (out.isEmpty())
        return probe;
    engine::page_renderer r;
    EXPECT_TRUE(r.open(out.toStdString()));
    if (const auto size = r.page_size(1)) {
        probe.page_w = size->width;
        probe.page_h = size->height;
    }
    for (const vd_test::word_box& b : vd_test::words(out))
        if (b.word == "C1") {
            probe.word_x = b.left;
            probe.word_y = b.bottom;
        }
    return probe;
}

TEST_F(print_layout_window_test, VariableHeightAndCentringChangeTheRunsSheets)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    // Cards of 90 x 55 mm, each carrying "C<n>" 5 mm in from its lower-left corner.
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 90 * 72 / 25.4, 55 * 72 / 25.4);
    w->list_box("variable_box")
        ->add_row(
            vd_test::row({"Text", "5", "5", "", "0", "", "", "C[$number]", "DejaVu Sans*Normal", "10", "0 0 0 1", ""}));
    w->check_box("layout")->set_value(true);
    w->text_field("sheetx")->set_text("320");
    w->text_field("sheety")->set_text("450");
    w->text_field("cardx")->set_text("90");
    w->text_field("cardy")->set_text("55");
    w->text_field("cols")->set_text("3");
    w->text_field("rows")->set_text("7");

    // The grid at the sheet's corner: the first card's text 5 mm from the sheet's edge.
    const double mm = 72 / 25.4;
    run_probe corner = run_layout(w, card, 21);
    EXPECT_NEAR(corner.page_w, 320 * mm, 0.01);
    EXPECT_NEAR(corner.page_h, 450 * mm, 0.01);
    // "<>" centres it: the same text 20 mm further in (3 x 90 on 320, 7 x 55 on 450).
    w->push_button("centrebutton")->push();
    EXPECT_EQ(text(w, "marginl"), "25.00");
    EXPECT_EQ(text(w, "marginb"), "32.50");
    run_probe centred = run_layout(w, card, 21);
    EXPECT_NEAR(centred.word_x - corner.word_x, 25 * mm, 0.5);
    EXPECT_NEAR(centred.word_y - corner.word_y, 32.5 * mm, 0.5);

    // Variable Height cuts the sheet to the grid: 405 mm high, the grid 1 mm up.
    w->check_box("variable_height")->set_value(true);
    w->push_button("max_button")->push();
    ASSERT_EQ(text(w, "sheety"), "405.00");
    run_probe cut = run_layout(w, card, 21);
    EXPECT_NEAR(cut.page_w, 320 * mm, 0.01);
    EXPECT_NEAR(cut.page_h, 405 * mm, 0.01);
    EXPECT_NEAR(cut.word_x - corner.word_x, 22 * mm, 0.5);
}

} // namespace

TEST_F(print_layout_window_test, AClickOnAnAngleOpensItForTypingAndANumberDoesNot)
{
    vd::variable_data_window* w = open_window();
    w->check_box("layout")->set_value(true);
    w->text_field("cols")->set_text("2");
    w->text_field("rows")->set_text("2");
    w->push_button("orient_button")->push();
    ui::list_box* o = w->list_box("orientation");
    ASSERT_EQ(o->row_count(), 4);
    vd_window::click_list_cell(o, 2, 0);
    EXPECT_FALSE(vd_window::editing(o));
    vd_window::click_list_cell(o, 2, 1);
    EXPECT_TRUE(vd_window::editing(o));
    EXPECT_EQ(o->list_index(), 2);
}

namespace {

// The registration mark's four fields stand one pixel wider than the form's 40, just what
// "99.99" needs at the form's font: one pixel narrower, it would be cut.
TEST_F(print_layout_window_test, TheMarkFieldsAreWidenedOnlyByWhatTheirLengthsNeed)
{
    vd::variable_data_window* w = open_window();
    struct widened {
        const char* name;
        QRect rect;
    };
    const widened table[] = {
        {"rm_width", {440, 442, 41, 22}},
        {"rm_height", {491, 442, 41, 22}},
        {"rm_offset", {635, 442, 41, 22}},
        {"rm_stroke", {440, 474, 41, 22}},
    };
    for (const widened& row : table) {
        ui::text_field* field = w->text_field(row.name);
        const ui::control_record& r = field->record();
        EXPECT_EQ(QRect(r.left, r.top, r.width, r.height), row.rect) << row.name;
        const int needed = field->fontMetrics().horizontalAdvance("99.99");
        const QRect at = field->geometry();
        EXPECT_GE(field->text_room(), needed) << row.name;
        field->resize(at.width() - 1, at.height());
        EXPECT_LT(field->text_room(), needed) << row.name;
        field->setGeometry(at);
    }
}

} // namespace

// The field editor of the VARIABLE DATA window offscreen: "+" for every kind (cells and
// the controls each kind shows), the colour, opacity and gradient controls against the
// current row, the insert menus, "++", the konstants buttons and "Read text from file",
// and fields edited in the window run headless from the saved settings.
#include "core/file_types.h"
#include "variable_data_window/field_editor.h"

#include <QImage>
#include <QPainter>

#include "common/cell_hairlines.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/cmyk_values.h"
#include "core/program_state.h"
#include "engine/render.h"
#include "run_fixtures.h"
#include "window_fixture.h"
#include "variable_data/settings_job.h"
#include "variable_data_window/insert_menus.h"
#include "variable_data_window/print_layout.h"
#include "variable_data_window/template_viewer.h"
#include "variable_data_window/variable_data_window.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>

namespace {

using vd_window::in;
using vd_window::write_bytes;

class field_editor_test : public vd_window::fixture {
protected:
    /// "+" for a type, with the alignment menus on Left and Bottom first.
    static void add(vd::variable_data_window& w, const QString& type)
    {
        // With no row current "+" puts the new row last.
        w.crow = -1;
        w.popup("mtext_align")->setCurrentText("Left");
        w.popup("vtext_align")->setCurrentText("Bottom");
        w.popup("htext_align")->setCurrentText("Left");
        w.popup("variable_type")->setCurrentText(type);
        ASSERT_EQ(w.popup("variable_type")->text(), type);
        w.push_button("PushButton1")->push();
    }

    /// A rectangle whose Color cell is the gradient `items` followed by the stroke and
    /// overprint items, added last to the field list; its Color cell.
    static QString add_gradient_rectangle(ui::list_box& box, const char* items)
    {
        const QString cell = QString(items) +
                             "%text_col@Gradient%stroke_col@None%stroke_width@.25%fill_opacity@100%"
                             "stroke_opacity@100%over_print@0,None,.25,100,100,0";
        box.add_row(vd_test::row({"Rectangle", "", "", "", "", "", "", "", "", "", qPrintable(cell), ""}));
        return cell;
    }

    /// A click in a cell of the field list, as the mouse gives it.
    static void click_cell(vd::variable_data_window& w, int row, int column)
    {
        vd_window::click_list_cell(w.list_box("variable_box"), row, column);
    }

    /// The field list, filled with one text field for each text.
    static ui::list_box* text_rows(vd::variable_data_window& w, std::initializer_list<const char*> texts)
    {
        ui::list_box* box = w.list_box("variable_box");
        for (const char* t : texts)
            box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", t}));
        return box;
    }
};

using vd_window::editing;

// ---- "+" ------------------------------------------------------------------------------

struct kind_case {
    const char* type;
    char second;       // the alignment menu shown: 'v', 'h' or '-'
    bool gap_hint;     // "S - Font Size, B - Border, G - Gap"
    bool width_shown;  // stroke_width
    const char* align; // cell 3
    const char* c5;
    const char* c6;
    const char* c9;
    const char* colour; // cell 10's first two items
};

const kind_case kinds[] = {
    {"Next Page", '-', false, true, "", "", "", "10", "0 0 0 1,None"},
    {"Add Pages", '-', false, true, "", "", "", "10", "0 0 0 1,None"},
    {"Variable", '-', false, true, "", "", "", "10", "0 0 0 1,None"},
    {"Text", 'v', false, true, "LT", "", "", "10", "0 0 0 1,None"},
    {"Text Kern", 'h', false, true, "LL", "5.00", "4.00", "10", "0 0 0 1,None"},
    {"Text Fit", '-', false, true, "L", "5.00", "4.00", "10", "0 0 0 1,None"},
    {"Text Circle", '-', false, true, "L", "", "C,0", "10", "0 0 0 1,None"},
    {"Text Vertical", 'v', false, true, "LB", "5.00", "4.00", "10", "0 0 0 1,None"},
    {"Text Split", '-', false, true, "L", "", "4.00", "10", "0 0 0 1,None"},
    {"Text Swing", '-', false, true, "L", "", "5,2", "10", "0 0 0 1,None"},
    {"Text Random", 'v', false, true, "LB", "30.00", "20.00", "10", "0 0 0 1,None"},
    {"Text Para", 'v', false, true, "LT", "30.00", "4.00", "10,L", "0 0 0 1,None"},
    {"Text Transform", '-', false, true, "L", "", "0,0,-1", "10", "0 0 0 1,None"},
    {"Text Repeat", 'v', false, true, "LB", "20", "1", "10", "0 0 0 1,None"},
    {"Text Fill", 'v', false, true, "LB", "20", "20", "10", "0 0 0 1,None"},
    {"Text Clip", '-', false, true, "L", "30.00", "5.00", "10", "None,None"},
    {"Start Clip", 'v', false, true, "", "", "", "", ""},
    {"Clip", 'v', false, true, "LB", "30.00", "30.00", "C", "None,None"},
    {"Set Clip", 'v', false, true, "", "", "", "", ""},
    {"End Clip", 'v', false, true, "", "", "", "", ""},
    {"Image", 'v', false, true, "LB", "35.00", "45.00", "0", "None,None"},
    {"PDF", 'v', false, true, "LB", "148.00", "210.00", "0", "None,None"},
    {"PDF Function", 'v', false, true, "LB", "148.00", "210.00", "0", "None,None"},
    {"Code 128", 'v', true, false, "LB", "30.00", "10.00", "10,2.00,0", "None,0 0 0 1"},
    {"EAN 13", 'v', true, false, "LB", "30.00", "10.00", "8,2.00,0", "None,0 0 0 1"},
    {"UPC A", 'v', true, false, "LB", "30.00", "10.00", "8,2.00,0", "None,0 0 0 1"},
    {"Code 39", 'v', true, false, "LB", "30.00", "10.00", "10,2.00,0", "None,0 0 0 1"},
    {"Code i25", 'v', true, false, "LB", "30.00", "10.00", "10,2.00,0", "None,0 0 0 1"},
    {"QR Code", 'v', true, true, "LB", "30.00", "1", "0,0,0", "None,0 0 0 1"},
    {"Data Matrix", 'v', true, true, "LB", "30.00", "30.00", "0,0,0", "None,0 0 0 1"},
    // "+" shows no second menu for a Line and writes one letter, which the line writer
    // reads as "LB" (see LineAlignCodesOfOneAndTwoLettersDrawAlike).
    {"Line", '-', false, true, "L", "30.00", "", "10", "None,0 0 0 1"},
    {"Rectangle", 'v', false, true, "LB", "30.00", "30.00", "10,0", "None,0 0 0 1"},
    {"Circle", 'v', false, true, "LB", "30.00", "30.00", "10", "0 0 0 1,None"},
    {"Tick", 'v', false, true, "LB", "30.00", "30.00", "10,0", "None,0 0 0 1"},
    {"PDF 417", 'v', true, false, "LB", "30.00", "", "0,0,0", "None,0 0 0 1"},
    {"VERTEX", 'v', false, true, "", "3.00", "2.00", "R", "0 0 0 1,0 0 0 0"},
    {"OPA", 'v', false, true, "", "4.00", "2.00", "0", "0 0 0 1,None"},
    {"L MARK", 'v', false, true, "", "20.00", "0.09", "0", "0 0 0 1,None"},
    {"TOYO", 'v', false, true, "", "20.00", "1.00", "0", "0 0 0 1,None"},
};

// The heading of the colour column after "+" for the kinds that are no code.
QString heading_10(const char* type)
{
    static const QStringList color = {"Next Page", "Add Pages", "Variable", "Text", "Text Kern", "Text Fit",
                                      "Text Circle", "Text Vertical", "Text Split", "Text Swing", "Text Random",
                                      "Text Transform", "Text Repeat", "Text Fill"};
    if (color.contains(type))
        return QStringLiteral("Color");
    static const QStringList blank = {"Start Clip", "Set Clip", "End Clip"};
    return blank.contains(type) ? QStringLiteral(" ") : QStringLiteral("Outline");
}

TEST_F(field_editor_test, PlusGivesEveryKindItsCellsAndItsControls)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    ASSERT_EQ(std::size(kinds), std::size_t(w->popup("variable_type")->row_count()));
    for (const kind_case& k : kinds) {
        SCOPED_TRACE(k.type);
        const int before = box->row_count();
        add(*w, k.type);
        ASSERT_EQ(box->row_count(), before + 1);
        const int r = w->crow;
        ASSERT_EQ(r, before);
        // A new VERTEX field leaves the fill picker with no row chosen ("Vertex" names
        // none) and its marks black.
        if (k.type == std::string("VERTEX")) {
            EXPECT_EQ(w->popup("text_color_picker")->list_index(), -1);
            EXPECT_EQ(w->popup("stroke_color_picker")->text(), "White");
        }
        EXPECT_EQ(box->cell(r, 0), k.type);
        EXPECT_EQ(box->cell(r, 3), k.align);
        EXPECT_EQ(box->cell(r, 5), k.c5);
        EXPECT_EQ(box->cell(r, 6), k.c6);
        EXPECT_EQ(box->cell(r, 9), k.c9);
        EXPECT_EQ(box->cell(r, 10).section(',', 0, 1), k.colour);
        if (*k.colour) {
            EXPECT_EQ(box->cell(r, 10).section(',', 2), ".25,100,100,0");
        }
        EXPECT_EQ(!w->popup("vtext_align")->isHidden(), k.second == 'v');
        EXPECT_EQ(!w->popup("htext_align")->isHidden(), k.second == 'h');
        EXPECT_EQ(!w->label("Label40")->isHidden(), k.gap_hint);
        EXPECT_EQ(!w->text_field("stroke_width")->isHidden(), k.width_shown);
        const bool barcode = k.gap_hint;
        EXPECT_EQ(w->label("Label12")->text(), barcode ? "Background" : "Text Color");
        EXPECT_EQ(w->label("stroke_label")->text(), barcode ? "Barcode Color" : "Stroke Color");
        // The codes' colour column is headed "Color" when they are added ("Bar Code
        // Color" once a row of theirs is clicked).
        EXPECT_EQ(box->horizontalHeaderItem(10)->text(), barcode ? "Color" : heading_10(k.type));
        // A click on the new row shows the controls its kind shows when clicked: the
        // vertical menu for a Line, none for the clip markers and the marks.
        static const QStringList none_on_click = {"Start Clip", "Set Clip", "End Clip", "VERTEX",
                                                  "OPA",        "L MARK",   "TOYO"};
        const char clicked = k.type == std::string("Line") ? 'v' : none_on_click.contains(k.type) ? '-' : k.second;
        w->select_field_row(r);
        EXPECT_EQ(!w->popup("vtext_align")->isHidden(), clicked == 'v');
        EXPECT_EQ(!w->popup("htext_align")->isHidden(), clicked == 'h');
        if (barcode && k.type != std::string("QR Code") && k.type != std::string("Data Matrix")) {
            EXPECT_EQ(box->horizontalHeaderItem(10)->text(), "Bar Code Color");
        }
    }
    // Cells no column of the table holds.
    const QList<vd::field_row> rows = w->field_rows();
    EXPECT_EQ(rows[0][7], "2");
    EXPECT_EQ(rows[1][7], "3");
    EXPECT_EQ(rows[2][1], "var1");
    EXPECT_EQ(rows[10][4], "0,2x3,R");
    EXPECT_EQ(rows[15][4], ""); // Text Clip
    EXPECT_EQ(rows[17][4], "2.00");
    EXPECT_EQ(rows[17][7], "0,360");
    EXPECT_EQ(rows[20][8], "Y");
    EXPECT_FALSE(rows[23][8].contains('*')); // a code's font is the family alone
    EXPECT_EQ(rows[35][7], "2x2");
    EXPECT_EQ(rows[36][1], "5");
    EXPECT_EQ(rows[36][2], "12.50");
    EXPECT_EQ(rows[16], (vd::field_row{"Start Clip", "", "", "", "", "", "", "", "", "", "", ""}));
}

TEST_F(field_editor_test, PlusWritesLengthsInThePreferredUnit)
{
    struct unit_case {
        const char* unit;
        const char* type;
        int column;
        const char* value;
    };
    const unit_case cases[] = {
        {"in", "Text Kern", 5, "0.20"},    {"in", "Text Kern", 6, "0.16"},  {"in", "Text Repeat", 5, "20"},
        {"pt", "Text Para", 5, "85.04"},   {"pt", "Text Para", 6, "11.34"}, {"pt", "EAN 13", 9, "8,5.67,0"},
        {"pt", "Code 39", 9, "10,5.67,0"}, {"in", "PDF", 5, "5.83"},        {"in", "PDF", 6, "8.27"},
        {"in", "L MARK", 6, "0.00"},       {"in", "OPA", 1, "5"},           {"in", "OPA", 5, "0.16"},
        {"in", "OPA", 6, "0.08"},          {"cm", "Text Kern", 5, "0.50"},
    };
    for (const unit_case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.type);
        core::pref_unit = c.unit;
        vd::variable_data_window* w = open_window();
        add(*w, c.type);
        EXPECT_EQ(w->list_box("variable_box")->cell(0, c.column), c.value);
        w->close();
    }
    core::pref_unit = "in";
    vd::variable_data_window* w = open_window();
    add(*w, "Text Split");
    EXPECT_EQ(w->list_box("variable_box")->horizontalHeaderItem(1)->text(), "Bleed (in)");
}

TEST_F(field_editor_test, PageFieldsCountOnAndNewStartsAgain)
{
    vd::variable_data_window* w = open_window();
    add(*w, "Next Page");
    add(*w, "Next Page");
    add(*w, "Add Pages");
    ui::list_box* box = w->list_box("variable_box");
    EXPECT_EQ(box->cell(0, 7), "2");
    EXPECT_EQ(box->cell(1, 7), "3");
    EXPECT_EQ(box->cell(2, 7), "4");
    EXPECT_EQ(w->next_page, 5);
    w->push_button("PushButton3")->push();
    EXPECT_EQ(w->next_page, 2);
    add(*w, "Add Pages");
    EXPECT_EQ(box->cell(0, 7), "2");
}

TEST_F(field_editor_test, NewPutsBackTheStrokeCaptionOnlyAndLeavesTheTextColourCaption)
{
    vd::variable_data_window* w = open_window();
    add(*w, "QR Code");
    w->select_field_row(0);
    ASSERT_EQ(w->label("stroke_label")->text(), "Barcode Color");
    ASSERT_EQ(w->label("Label12")->text(), "Background");
    w->push_button("PushButton3")->push();
    EXPECT_EQ(w->label("stroke_label")->text(), "Stroke Color");
    EXPECT_EQ(w->label("Label12")->text(), "Background");
}

TEST_F(field_editor_test, PlusPutsTheMeasuringToolBackToOnePointForTheNewRow)
{
    vd::variable_data_window* w = open_window();
    add(*w, "Text");
    for (const int mode_before : {2, 0}) {
        w->popup("measure_mode")->set_list_index(mode_before);
        w->check_box("enter_x")->set_value(false);
        add(*w, "Rectangle");
        EXPECT_EQ(w->popup("measure_mode")->text(), "1 Point") << mode_before;
        EXPECT_TRUE(w->check_box("enter_x")->value()) << "armed for the new row, mode " << mode_before;
        EXPECT_TRUE(w->check_box("enter_x")->isEnabled());
        EXPECT_FALSE(w->check_box("enter_y")->value());
    }
}

TEST_F(field_editor_test, PlusKeepsThePreviousRowAndStoresNoOverprintWhateverTheBoxShows)
{
    vd::variable_data_window* w = open_window();
    add(*w, "Text");
    ui::list_box* box = w->list_box("variable_box");
    w->popup("text_color_picker")->setCurrentText("Red");
    w->check_box("over_print")->set_value(true);
    w->popup("font_type")->setCurrentText("Bold");
    const vd::field_row first = w->field_rows()[0];
    EXPECT_EQ(first[10], "0 1 1 0,None,.25,100,100,1");
    EXPECT_TRUE(first[8].endsWith("*Bold"));
    add(*w, "QR Code");
    EXPECT_EQ(w->field_rows()[0], first);
    // "+" leaves the box as it is and writes no overprint into the new field.
    EXPECT_TRUE(w->check_box("over_print")->value());
    EXPECT_TRUE(box->cell(1, 10).endsWith(",0"));
    // The next change of the box stores what it shows.
    w->check_box("over_print")->set_value(false);
    EXPECT_TRUE(box->cell(1, 10).endsWith(",0"));
    w->check_box("over_print")->set_value(true);
    EXPECT_TRUE(box->cell(1, 10).endsWith(",1"));
    EXPECT_EQ(w->field_rows()[0], first);
}

TEST_F(field_editor_test, AHeaderFieldIsSelectedWithNoCellOpen)
{
    vd::variable_data_window* w = open_window();
    ASSERT_EQ(w->popup("variable_header")->text(), "Variable");
    w->popup("variable_header")->setCurrentText("Header");
    add(*w, "Text");
    ui::list_box* box = w->list_box("variable_box");
    EXPECT_EQ(box->cell(0, 0), "H_Text");
    EXPECT_EQ(box->list_index(), 0);
    EXPECT_FALSE(editing(box));
    w->popup("variable_header")->setCurrentText("Variable");
    add(*w, "Text");
    EXPECT_EQ(box->cell(1, 0), "Text");
    EXPECT_TRUE(editing(box)); // its X cell is open
    EXPECT_EQ(box->currentColumn(), 1);
    // A click on a row shows whether it is a header field.
    box->on_cell_click(0, 0, 0, 0);
    EXPECT_EQ(w->popup("variable_header")->text(), "Header");
    box->on_cell_click(1, 0, 0, 0);
    EXPECT_EQ(w->popup("variable_header")->text(), "Variable");
}

// ---- colours --------------------------------------------------------------------------

TEST_F(field_editor_test, ColourControlsWriteOnlyTheCurrentRowAndSwitchingRowsWritesNone)
{
    vd::variable_data_window* w = open_window();
    add(*w, "Text");
    add(*w, "Text");
    w->select_field_row(0);
    w->popup("text_color_picker")->setCurrentText("Red");
    w->text_field("fill_opacity")->set_text("35");
    w->check_box("over_print")->set_value(true);
    EXPECT_EQ(w->field_rows()[0][10], "0 1 1 0,None,.25,35,100,1");
    EXPECT_EQ(w->slider("fill_opacity_slider")->value(), 35);
    EXPECT_EQ(w->field_rows()[1][10], "0 0 0 1,None,.25,100,100,0");

    const QList<vd::field_row> before = w->field_rows();
    for (int r : {1, 0, 1, 0})
        w->select_field_row(r);
    EXPECT_EQ(w->field_rows(), before);
    // The editor shows the row it was switched to.
    EXPECT_EQ(w->popup("text_color_picker")->text(), "Red");
    EXPECT_EQ(w->text_field("fill_opacity")->text(), "35");
    EXPECT_TRUE(w->check_box("over_print")->value());
    w->select_field_row(1);
    EXPECT_EQ(w->popup("text_color_picker")->text(), "Black");
    EXPECT_EQ(w->text_field("fill_opacity")->text(), "100");
    EXPECT_FALSE(w->check_box("over_print")->value());

    // With no current row the controls change and nothing is stored.
    w->list_box("variable_box")->selectionModel()->clearSelection();
    w->crow = -1;
    w->popup("text_color_picker")->setCurrentText("Blue");
    EXPECT_EQ(w->field_rows(), before);
    EXPECT_TRUE(answers.calls().empty());
}

TEST_F(field_editor_test, ShowingAColourPicksItsRowOrCustomWithNoDialog)
{
    struct shown {
        const char* cell;
        const char* fill_row;
        const char* stroke_row;
        const char* width;
        const char* fill_opacity;
        bool over_print;
    };
    const shown cases[] = {
        {"0 0 0 0,None,.25,100,100,1", "White", "None", ".25", "100", true},
        {"0.2 0.4 0 0,0 0 0 1,.5,40,100,0", "Custom", "Black", ".5", "40", false},
        {"Random,1 0 0 0,1,100,50", "Random", "Cyan", "1", "100", false},
        // Items are shown as they stand: an empty one stays empty, a blank is kept.
        {"0 0 0 1,None,,,100,0", "Black", "None", "", "", false},
        {"0 0 0 1 ,None,.25,100,100, 1", "Custom", "None", ".25", "100", false},
        {",,.25,100,100,0", "Custom", "Custom", ".25", "100", false},
        {"0 0 0 1", "Black", "None", ".25", "100", false},
    };
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    for (const shown& c : cases) {
        SCOPED_TRACE(c.cell);
        w->check_box("over_print")->set_value(!c.over_print);
        box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", "x", "", "10", c.cell, ""}));
        w->select_field_row(box->row_count() - 1);
        EXPECT_EQ(w->popup("text_color_picker")->text(), c.fill_row);
        EXPECT_EQ(w->popup("stroke_color_picker")->text(), c.stroke_row);
        EXPECT_EQ(w->text_field("stroke_width")->text(), c.width);
        EXPECT_EQ(w->text_field("fill_opacity")->text(), c.fill_opacity);
        EXPECT_EQ(w->check_box("over_print")->value(), c.over_print);
        EXPECT_EQ(box->cell(box->row_count() - 1, 10), c.cell); // showing never writes
    }
    EXPECT_EQ(w->text_field("text_col")->text(), "0 0 0 1");
    EXPECT_TRUE(answers.calls().empty());
    // An empty cell keeps what is shown.
    box->add_row(vd_test::row({"Text"}));
    w->select_field_row(box->row_count() - 1);
    EXPECT_EQ(w->popup("text_color_picker")->text(), "Black");
}

TEST_F(field_editor_test, CustomAsksForTheColourWhenTheUserChoosesIt)
{
    vd::variable_data_window* w = open_window();
    add(*w, "Text");
    answers.modal_actions.push_back([](ui::window& dialog) {
        auto& cmyk = dynamic_cast<core::cmyk_values&>(dialog);
        cmyk.enter_values()->set_value(true);
        cmyk.cyan()->set_text("10");
        cmyk.magenta()->set_text("20");
        cmyk.yellow()->set_text("30");
        cmyk.black()->set_text("0");
        cmyk.PushButton2()->push(); // OK
    });
    w->popup("stroke_color_picker")->setCurrentText("Custom");
    EXPECT_EQ(answers.texts("modal").size(), 1);
    EXPECT_FALSE(core::cmyk_text.isEmpty());
    EXPECT_EQ(w->field_rows()[0][10], "0 0 0 1," + core::cmyk_text + ",.25,100,100,0");
    EXPECT_EQ(w->text_field("stroke_col")->text(), core::cmyk_text);
}

TEST_F(field_editor_test, CustomChosenByCodeWhileQuietOnlyHandsOverTheColour)
{
    vd::variable_data_window* w = open_window();
    add(*w, "Text");
    const QString cell = w->field_rows()[0][10];
    w->text_field("stroke_col")->set_text("0.1 0.2 0.3 0");
    core::cmyk_text.clear();
    w->no_disp = true;
    w->popup("stroke_color_picker")->setCurrentText("Custom");
    w->no_disp = false;
    EXPECT_TRUE(answers.calls().empty()) << "no dialog";
    EXPECT_EQ(core::cmyk_text, "0.1 0.2 0.3 0");
    EXPECT_EQ(w->text_field("stroke_col")->text(), "0.1 0.2 0.3 0");
    EXPECT_EQ(w->field_rows()[0][10], cell);
}

TEST_F(field_editor_test, OpacityFieldAndSliderFollowEachOther)
{
    vd::variable_data_window* w = open_window();
    add(*w, "Text");
    ui::text_field* t = w->text_field("fill_opacity");
    ui::slider* s = w->slider("fill_opacity_slider");
    t->set_text("50.7"); // pasted: the slider moves and writes its whole number back
    EXPECT_EQ(s->value(), 50);
    EXPECT_EQ(t->text(), "50");
    for (const char* typed : {"5", "50", "50.", "50.7"})
        t->set_text(typed);
    EXPECT_EQ(t->text(), "50.7");
    EXPECT_EQ(w->field_rows()[0][10], "0 0 0 1,None,.25,50.7,100,0");
    t->set_text("abc");
    EXPECT_EQ(s->value(), 0);
    // A typed text is read by the number it begins with.
    struct typed_case {
        const char* typed;
        int slider;
        const char* stored;
    };
    for (const typed_case& c : {typed_case{"50%", 50, "50"}, typed_case{" 25 pc", 25, "25"}, typed_case{"1e2", 1, "1"},
                                typed_case{"x40", 0, "0"}}) {
        t->set_text(c.typed);
        EXPECT_EQ(s->value(), c.slider) << c.typed;
        EXPECT_EQ(w->field_rows()[0][10], QString("0 0 0 1,None,.25,") + c.stored + ",100,0") << c.typed;
    }
    s->set_value(80);
    EXPECT_EQ(t->text(), "80");
    w->slider("stroke_opacity_slider")->set_value(20);
    EXPECT_EQ(w->field_rows()[0][10], "0 0 0 1,None,.25,80,20,0");
    // A decimal comma cannot shift the cell's items.
    w->text_field("stroke_width")->set_text("0,5");
    EXPECT_EQ(w->field_rows()[0][10], "0 0 0 1,None,0.5,80,20,0");
}

TEST_F(field_editor_test, LoadedAndShownColoursKeepTheirDecimalsAndSaveAsTheyWere)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    add(*w, "Text");
    for (const char* typed : {"5", "50", "50.", "50.7"})
        w->text_field("fill_opacity")->set_text(typed);
    w->popup("stroke_color_picker")->setCurrentText("Gray 50");
    add(*w, "Text");
    w->select_field_row(0);
    EXPECT_EQ(w->text_field("fill_opacity")->text(), "50.7");
    const QString one = in(dir, "one.txt"), two = in(dir, "two.txt");
    ASSERT_EQ(w->write_script(one), "");
    vd::variable_data_window* second = open_window();
    ASSERT_EQ(second->load_settings_file(one), "");
    EXPECT_EQ(second->text_field("fill_opacity")->text(), "50.7");
    ASSERT_EQ(second->write_script(two), "");
    // The fill picker is not read back (the fill is "text_col"): it shows "None".
    std::string expected = vexa_test::read_file(one.toStdString());
    const std::string fill_picker = "|text_color_picker~1|";
    ASSERT_NE(expected.find(fill_picker), std::string::npos);
    expected.replace(expected.find(fill_picker), fill_picker.size(), "|text_color_picker~0|");
    EXPECT_EQ(expected, vexa_test::read_file(two.toStdString()));
    EXPECT_TRUE(answers.calls().empty());
}

TEST_F(field_editor_test, ShowingAGradientCellTicksEnablesAndFillsItsControls)
{
    struct shown {
        const char* items; // the gradient items before the stroke ones
        bool linear, radial, boxes_enabled;
        const char* angle_menu;
        const char* ang_rad;
    };
    const shown cases[] = {
        // A linear gradient with no stops: ticked, so both boxes can be changed.
        {"linear@1%radial@0%ang_menu@2%ang_rad@45%gradient_box@", true, false, true, "180", "45"},
        // The stored radius, a script variable, is what the field shows; the stored angle
        // entry is kept under it.
        {"linear@0%radial@1%ang_menu@2%ang_rad@{radius}%gradient_box@0 0 0 1*0.00", false, true, true, "180", "0.8"},
        {"Linear@1abc%radial@0%ang_menu@1%ang_rad@90%gradient_box@", true, false, true, "90", "90"},
        {"linear@0%radial@0%ang_menu@0%ang_rad@%gradient_box@", false, false, false, "0", ""},
    };
    core::script_var_names = {"radius"};
    core::script_var_values = {"0.8"};
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    box->add_row(vd_test::row({"Rectangle", "", "", "", "", "", "", "", "", "", "0 0 0 1,None,.25,100,100,0", ""}));
    for (const shown& c : cases) {
        SCOPED_TRACE(c.items);
        const QString cell = add_gradient_rectangle(*box, c.items);
        w->select_field_row(0); // a plain row first: the gradient editor emptied
        w->select_field_row(box->row_count() - 1);
        EXPECT_EQ(w->check_box("linear")->value(), c.linear);
        EXPECT_EQ(w->check_box("Radial")->value(), c.radial);
        EXPECT_EQ(w->check_box("linear")->isEnabled(), c.boxes_enabled);
        EXPECT_EQ(w->check_box("Radial")->isEnabled(), c.boxes_enabled);
        EXPECT_EQ(w->popup("ang_menu")->text(), c.angle_menu);
        EXPECT_EQ(w->text_field("ang_rad")->text(), c.ang_rad);
        EXPECT_EQ(box->cell(box->row_count() - 1, 10), cell); // showing never writes
    }
    core::script_var_names.clear();
    core::script_var_values.clear();
    // A custom fill is handed to the CMYK dialog's colour without opening it.
    core::cmyk_text.clear();
    box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", "x", "", "10", "0.2 0.4 0 0,None,.25,100,100,0", ""}));
    w->select_field_row(box->row_count() - 1);
    EXPECT_EQ(w->popup("text_color_picker")->text(), "Custom");
    EXPECT_EQ(core::cmyk_text, "0.2 0.4 0 0");
    EXPECT_TRUE(answers.calls().empty());
}

TEST_F(field_editor_test, ShowingAGradientCellEnablesOnlyTheControlsOfItsForm)
{
    struct shown {
        const char* items; // the gradient items before the stroke ones
        bool angle_menu_enabled, ang_rad_enabled, ang_rad_visible;
    };
    const shown cases[] = {
        // Two stops and no form ticked: only the two boxes.
        {"linear@0%radial@0%ang_menu@0%ang_rad@%gradient_box@0 0 0 1*0.00$1 0 0 0*1", false, false, false},
        // Linear: the boxes and the angle menu.
        {"linear@1%radial@0%ang_menu@1%ang_rad@90%gradient_box@0 0 0 1*0.00$1 0 0 0*1", true, false, false},
        {"linear@1%radial@0%ang_menu@2%ang_rad@180%gradient_box@", true, false, false},
        // Radial: the boxes and the radius field, shown.
        {"linear@0%radial@1%ang_menu@0%ang_rad@2%gradient_box@0 0 0 1*0.00$1 0 0 0*1", false, true, true},
    };
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    for (const shown& c : cases) {
        SCOPED_TRACE(c.items);
        add_gradient_rectangle(*box, c.items);
        // As the window opens them: the reset leaves their enabled state alone.
        w->popup("ang_menu")->setEnabled(false);
        w->text_field("ang_rad")->setEnabled(false);
        w->select_field_row(box->row_count() - 1);
        EXPECT_TRUE(w->check_box("linear")->isEnabled());
        EXPECT_TRUE(w->check_box("Radial")->isEnabled());
        EXPECT_EQ(w->popup("ang_menu")->isEnabled(), c.angle_menu_enabled);
        EXPECT_EQ(w->text_field("ang_rad")->isEnabled(), c.ang_rad_enabled);
        EXPECT_EQ(w->text_field("ang_rad")->isVisibleTo(w->frame()), c.ang_rad_visible);
    }
}

TEST_F(field_editor_test, GradientEditorSpreadsStopsAndStoresTheItemList)
{
    vd::variable_data_window* w = open_window();
    add(*w, "Rectangle");
    add(*w, "Rectangle");
    w->select_field_row(0);
    ui::list_box* g = w->list_box("gradient_box");
    auto locs = [g] {
        QStringList l;
        for (int r = 0; r < g->row_count(); ++r)
            l << g->cell(r, 1);
        return l;
    };
    w->text_field("text_col")->set_text("0 0 0 0");
    w->push_button("gr_add")->push();
    EXPECT_EQ(locs(), QStringList{""});
    EXPECT_FALSE(w->check_box("linear")->isEnabled());
    w->text_field("text_col")->set_text("1 0 0 0");
    w->push_button("gr_add")->push();
    EXPECT_EQ(locs(), (QStringList{"0.00", "1"}));
    EXPECT_TRUE(w->check_box("linear")->value());
    EXPECT_FALSE(w->popup("ang_menu")->isHidden());
    EXPECT_TRUE(w->text_field("ang_rad")->isHidden());
    w->text_field("text_col")->set_text("0 1 0 0");
    w->push_button("gr_add")->push();
    EXPECT_EQ(locs(), (QStringList{"0.00", "0.50", "1"}));
    w->popup("ang_menu")->setCurrentText("90");
    EXPECT_EQ(w->text_field("ang_rad")->text(), "90");
    w->popup("text_color_picker")->setCurrentText("Gradient");
    const QString gradient = "linear@1%radial@0%ang_menu@1%ang_rad@90%gradient_box@0 0 0 0*0.00$1 0 0 0*0.50$"
                             "0 1 0 0*1%text_col@Gradient%stroke_col@0 0 0 1%stroke_width@.25%"
                             "fill_opacity@100%stroke_opacity@100%over_print@0";
    EXPECT_EQ(w->field_rows()[0][10], gradient);
    // The next colour change writes the whole cell.
    w->text_field("stroke_width")->set_text("1");
    const QString full = w->field_rows()[0][10];
    EXPECT_TRUE(full.startsWith("linear@1%")) << full.toStdString();
    EXPECT_TRUE(full.endsWith(",0 0 0 1,1,100,100,0")) << full.toStdString();
    // A "Jpeg" row, in any letters, is stored in the plain form while "Gradient" is shown.
    for (const char* jpeg : {"Jpeg", "JPEG"}) {
        w->list_box("variable_box")->set_cell(0, 0, jpeg);
        w->text_field("stroke_width")->set_text(".5");
        EXPECT_EQ(w->field_rows()[0][10], w->text_field("text_col")->text() + ",0 0 0 1,.5,100,100,0") << jpeg;
        w->text_field("stroke_width")->set_text("1");
    }
    w->list_box("variable_box")->set_cell(0, 0, "Rectangle");
    w->text_field("stroke_width")->set_text("1.5");
    w->text_field("stroke_width")->set_text("1");
    ASSERT_EQ(w->field_rows()[0][10], full);

    // Away and back: both rows as they were, the editor showing the gradient again.
    const QList<vd::field_row> before = w->field_rows();
    w->select_field_row(1);
    EXPECT_EQ(g->row_count(), 0);
    w->select_field_row(0);
    EXPECT_EQ(w->field_rows(), before);
    EXPECT_EQ(locs(), (QStringList{"0.00", "0.50", "1"}));
    EXPECT_EQ(w->popup("text_color_picker")->text(), "Gradient");
    EXPECT_EQ(w->popup("ang_menu")->text(), "90");

    // Deleting the second of four spreads the rest; Radial takes the radius field.
    w->push_button("gr_add")->push();
    g->set_list_index(1);
    w->push_button("gr_del")->push();
    EXPECT_EQ(locs(), (QStringList{"0.00", "0.50", "1.00"}));
    w->check_box("Radial")->set_value(true);
    EXPECT_FALSE(w->check_box("linear")->value());
    EXPECT_EQ(w->text_field("ang_rad")->text(), "1.02");
    EXPECT_EQ(w->label("ang_rad_label")->text(), "Radius");
    EXPECT_TRUE(w->popup("ang_menu")->isHidden());
    // The caption, made after the radius field, lies over the field's left edge.
    QWidget* radius = w->text_field("ang_rad");
    const QPoint edge(radius->geometry().left(), radius->geometry().center().y());
    ASSERT_EQ(radius->parentWidget(), w->label("ang_rad_label")->parentWidget());
    ASSERT_TRUE(w->label("ang_rad_label")->geometry().contains(edge));
    EXPECT_EQ(radius->parentWidget()->childAt(edge), w->label("ang_rad_label"));
    w->push_button("PushButton7")->push();
    EXPECT_EQ(g->row_count(), 0);
    vexa_test::save_screenshot(w->frame(), "variable_data_field_editor_gradient");
}

TEST_F(field_editor_test, GradientTextReadsBackAsItWasWritten)
{
    vd::gradient_editor_state g;
    g.linear = true;
    g.ang_menu = 2;
    g.ang_rad = "180";
    g.stops = {{"0 0 0 1", "0.00"}, {"1 0 0 0", "1"}};
    g.stroke_col = "None";
    g.stroke_width = ".5";
    g.fill_opacity = "80";
    g.stroke_opacity = "100";
    g.over_print = true;
    const QString text = vd::gradient_text(g);
    EXPECT_EQ(text.count('%'), 10);
    const vd::gradient_editor_state back = vd::read_gradient_text(text + ",None,.5,80,100,1");
    EXPECT_EQ(vd::gradient_text(back), text);
    EXPECT_EQ(vd::spread_locations(4, false), (QStringList{"0.00", "0.33", "0.67", "1"}));
    EXPECT_EQ(vd::spread_locations(1, true), QStringList{""});
    // The locations add up step by step: with 25 stops the 22nd lies at 0.8749999… (0.87).
    EXPECT_EQ(vd::spread_locations(25, false).value(21), "0.87");
    EXPECT_EQ(vd::spread_locations(41, true).value(3), "0.08");
    EXPECT_EQ(vd::cell_safe_number("1,5%"), "1.5");
}

// ---- insert menus, Align cells, If ----------------------------------------------------

TEST_F(field_editor_test, ATextCellClickInsertsWhatTheMenusChoose)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    const QString data = in(dir, "data.txt");
    write_bytes(data, "Name\tCity\r\nAnn\tPune\r\n");
    EXPECT_FALSE(w->popup("field_names")->isEnabled());
    answers.yes_no_answers.push_back(true);
    ASSERT_EQ(w->select_data(data), "");
    ui::popup_menu* names = w->popup("field_names");
    EXPECT_TRUE(names->isEnabled());
    EXPECT_EQ(names->row(0), "Select Field");
    add(*w, "Text");
    ui::list_box* box = w->list_box("variable_box");
    box->set_cell(0, 7, "Hi ");

    // A field and a function chosen: nothing goes in while the row is only selected; a
    // click on its Text cell puts the field alone in, and the function waits.
    w->select_field_row(0);
    names->setCurrentText("City");
    w->popup("function_names")->setCurrentText("@@upper{x}");
    EXPECT_EQ(box->cell(0, 7), "Hi ");
    click_cell(*w, 0, 7);
    EXPECT_EQ(box->cell(0, 7), "Hi [City]");
    EXPECT_EQ(names->list_index(), 0);
    EXPECT_EQ(w->popup("function_names")->text(), "@@upper{x}");
    // Then the function and a system variable, in that order, both menus reset.
    w->popup("system_variables")->setCurrentText("[$page]");
    click_cell(*w, 0, 7);
    EXPECT_EQ(box->cell(0, 7), "Hi [City]@@upper{x}[$page]");
    EXPECT_EQ(w->popup("function_names")->list_index(), 0);
    EXPECT_EQ(w->popup("system_variables")->list_index(), 0);
    // With other markers the field goes in between them, and the hint names them.
    w->text_field("var_start")->set_text("{");
    EXPECT_EQ(w->label("text_label")->text(), "ABC {Var. Field}");
    names->setCurrentText("Name");
    click_cell(*w, 0, 7);
    EXPECT_TRUE(box->cell(0, 7).endsWith("{Name}"));

    // Nothing chosen: up to 20 characters open in place, a longer text in "User Text".
    box->set_cell(0, 7, QString(20, 'a'));
    click_cell(*w, 0, 7);
    EXPECT_TRUE(editing(box));
    EXPECT_EQ(box->currentColumn(), 7);
    box->set_cell(0, 7, QString(21, 'a'));
    answers.modal_actions.push_back([](ui::window& dialog) {
        EXPECT_EQ(dialog.title(), "User Text");
        dialog.text_area("input_string")->set_text("long text typed in the dialog");
        dialog.push_button("PushButton1")->push();
    });
    click_cell(*w, 0, 7);
    EXPECT_EQ(box->cell(0, 7), "long text typed in the dialog");
    // The If cell always opens the dialog.
    answers.modal_actions.push_back([](ui::window& dialog) {
        dialog.text_area("input_string")->set_text("[City]=Pune");
        dialog.push_button("PushButton1")->push();
    });
    click_cell(*w, 0, 11);
    EXPECT_EQ(box->cell(0, 11), "[City]=Pune");
    EXPECT_EQ(answers.unexpected, QStringList{});
}

// One click on a Text cell with the insert menus in each combination: a chosen data field
// goes in alone and the other two menus keep their choice; without one, the function and
// then the system variable go in together and both menus return to their titles.
TEST_F(field_editor_test, OneTextCellClickInsertsEachCombinationOfTheMenus)
{
    struct insert_case {
        const char* field;    // the chosen item of each menu; "" the title item
        const char* function;
        const char* system;
        const char* cell;     // the Text cell after one click
        const char* field_after; // what each menu shows after it
        const char* function_after;
        const char* system_after;
        const char* second;   // the cell after a second click; nullptr: no second click
    };
    const insert_case cases[] = {
        {"", "@@trim{x}", "[$page]", "Hi @@trim{x}[$page]", "Select Field", "Select Function", "Sys. Variables",
         nullptr},
        {"", "@@trim{x}", "", "Hi @@trim{x}", "Select Field", "Select Function", "Sys. Variables", nullptr},
        {"", "", "[$page]", "Hi [$page]", "Select Field", "Select Function", "Sys. Variables", nullptr},
        {"City", "@@trim{x}", "[$page]", "Hi [City]", "Select Field", "@@trim{x}", "[$page]",
         "Hi [City]@@trim{x}[$page]"},
        {"City", "@@trim{x}", "", "Hi [City]", "Select Field", "@@trim{x}", "Sys. Variables", "Hi [City]@@trim{x}"},
        {"City", "", "[$row]", "Hi [City]", "Select Field", "Select Function", "[$row]", "Hi [City][$row]"},
        {"Name", "", "", "Hi [Name]", "Select Field", "Select Function", "Sys. Variables", nullptr},
    };
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    const QString data = in(dir, "data.txt");
    write_bytes(data, "Name\tCity\r\nAnn\tPune\r\n");
    answers.yes_no_answers.push_back(true);
    ASSERT_EQ(w->select_data(data), "");
    add(*w, "Text");
    ui::list_box* box = w->list_box("variable_box");
    ui::popup_menu* menus[] = {w->popup("field_names"), w->popup("function_names"), w->popup("system_variables")};
    for (const insert_case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "|" + c.function + "|" + c.system);
        box->set_cell(0, 7, "Hi ");
        const char* chosen[] = {c.field, c.function, c.system};
        for (int m = 0; m < 3; ++m) {
            menus[m]->set_list_index(0);
            if (*chosen[m] != 0)
                menus[m]->setCurrentText(chosen[m]);
            ASSERT_EQ(menus[m]->text(), *chosen[m] != 0 ? QString(chosen[m]) : menus[m]->row(0));
        }
        click_cell(*w, 0, 7);
        EXPECT_EQ(box->cell(0, 7).toStdString(), c.cell);
        EXPECT_EQ(menus[0]->text().toStdString(), c.field_after);
        EXPECT_EQ(menus[1]->text().toStdString(), c.function_after);
        EXPECT_EQ(menus[2]->text().toStdString(), c.system_after);
        EXPECT_FALSE(editing(box)) << "a click that inserts opens nothing";
        if (c.second != nullptr) {
            click_cell(*w, 0, 7);
            EXPECT_EQ(box->cell(0, 7).toStdString(), c.second);
            for (ui::popup_menu* menu : menus)
                EXPECT_EQ(menu->list_index(), 0);
        }
    }
    EXPECT_EQ(answers.unexpected, QStringList{});
}

TEST_F(field_editor_test, AnAlignClickComposesTheCodeFromTheMenusTheKindShows)
{
    struct align_case {
        const char* type;
        const char* m;
        const char* second; // the item of the menu the kind shows
        const char* code;
    };
    const align_case cases[] = {
        {"Text", "Centre", "Top", "CT"},           {"Text Kern", "Right", "Centre", "RC"},
        {"Text Circle", "Centre", "Top", "C"},     {"Text Swing", "Right", "Top", "R"},
        {"Text Random", "Left", "Centre", "LC"},   {"Text Para", "Right", "Bottom", "RB"},
        {"Rectangle", "Centre", "Centre", "CC"},   {"Line", "Right", "Top", "RT"},
        {"Text Transform", "Decimal", "Top", "D"},
    };
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    for (const align_case& c : cases) {
        SCOPED_TRACE(c.type);
        box->add_row(vd_test::row({c.type, "1", "1", "", "0"}));
        const int r = box->row_count() - 1;
        w->select_field_row(r);
        w->popup("mtext_align")->setCurrentText(c.m);
        w->popup("vtext_align")->setCurrentText(c.second);
        w->popup("htext_align")->setCurrentText(c.second);
        EXPECT_EQ(box->cell(r, 3), ""); // the menus alone write nothing
        click_cell(*w, r, 3);
        EXPECT_EQ(box->cell(r, 3), c.code);
    }
}

TEST_F(field_editor_test, LineAlignCodesOfOneAndTwoLettersDrawAlike)
{
    // "+" writes a Line's Align as one letter; a click writes two. The line writer reads
    // the first letter only, so a stored file means the same either way.
    vexa_test::temp_dir dir;
    std::string pages[2];
    for (int k = 0; k < 2; ++k) {
        std::filesystem::create_directories(dir / (k ? "b" : "a"));
        vd::run_job job = vd_test::single_card_job(dir / (k ? "b" : "a"));
        vd_test::run_result r;
        const char* code = k ? "RB" : "R";
        const QString out = vd_test::run_checked(
            job, {vd_test::row({"Line", "200", "100", code, "30", "80", "", "", "", "2", "None,0 0 0 1,2,100,100,0"})},
            r);
        pages[k] = vexa_test::read_pdf_without_id(out.toStdString());
    }
    EXPECT_EQ(pages[0], pages[1]);
}

// ---- "++" -----------------------------------------------------------------------------

TEST_F(field_editor_test, DuplicateRowFollowsTheStepText)
{
    struct dup_case {
        const char* step;
        vd::field_row source;
        int column;
        const char* copied;
        const char* step_after;
    };
    const dup_case cases[] = {
        {"0,0", vd_test::row({"Next Page", "", "", "", "", "", "", "3"}), 7, "4", "0,0"},
        {"0,0", vd_test::row({"Next Page"}), 7, "1", "0,0"},
        {"0,0", vd_test::row({"next page", "", "", "", "", "", "", "3"}), 7, "4", "0,0"},
        {"0,0", vd_test::row({"H_Next Page", "", "", "", "", "", "", "3"}), 7, "3", "0,0"},
        {"0,10,1", vd_test::row({"Text", "1", "5", "", "", "", "", "Name [1]", "", "", "", "[1]=x"}), 2, "15",
         "0,10,2"},
        {"0,10,1", vd_test::row({"Text", "1", "5", "", "", "", "", "Name [1]", "", "", "", "[1]=x"}), 7, "Name [2]",
         "0,10,2"},
        {"0,10,1", vd_test::row({"Text", "1", "5", "", "", "", "", "Name [1]", "", "", "", "[1]=x"}), 11, "[2]=x",
         "0,10,2"},
        {"0,0,1", vd_test::row({"Text", "", "", "", "", "", "", "Total (1) [1]"}), 7, "Total (2) [1]", "0,0,2"},
        {"5,0,1,7", vd_test::row({"Text", "", "", "", "", "", "", "[1]-[1] [10]"}), 7, "[7]-[7] [10]", "5,0,1,7"},
        {"0,0,0", vd_test::row({"Text", "", "", "", "", "", "", "[0]"}), 7, "[1]", "0,0,0"},
        {"0.25,0", vd_test::row({"Text", "10"}), 1, "10.25", "0.25,0"},
        {"2.5,0", vd_test::row({"Text", "12.5"}), 1, "15", "2.5,0"},
        {"5,0", vd_test::row({"Text", "-20"}), 1, "-15", "5,0"},
        {"5,0", vd_test::row({"Text", "max"}), 1, "5", "5,0"},
        {"5,0", vd_test::row({"Text", "10mm"}), 1, "15", "5,0"},
        {"0,0", vd_test::row({"Text", "max"}), 1, "max", "0,0"},
    };
    for (const dup_case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + c.source.value(c.column).toStdString());
        EXPECT_EQ(vd::duplicate_row(c.source, c.step, "[", "]").value(c.column), c.copied);
        EXPECT_EQ(vd::advanced_step(c.step), c.step_after);
    }
    // The data markers in use are the brackets renumbered.
    EXPECT_EQ(vd::duplicate_row(vd_test::row({"Text", "", "", "", "", "", "", "{1} [1]"}), "0,0,1", "{", "}")[7],
              "{2} [1]");
}

TEST_F(field_editor_test, DuplicatingSelectedRowsCopiesThemOnceAndSelectsOnlyTheCopies)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    for (const char* text : {"A [1]", "B [1]", "C [1]"})
        box->add_row(
            vd_test::row({"Text", "10", "10", "L", "0", "", "", text, "", "10", "0 0 0 1,None,.25,100,100,0"}));
    w->text_field("xy_step")->set_text("0,5,1");
    for (int r = 0; r < 3; ++r)
        box->selectionModel()->select(box->model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QList<vd::field_row> before = w->field_rows();
    w->push_button("PushButton4")->push(); // "++"
    ASSERT_EQ(box->row_count(), 6);
    EXPECT_EQ(w->field_rows().mid(0, 3), before); // the sources as they were
    EXPECT_EQ(box->cell(3, 7), "A [2]");
    EXPECT_EQ(box->cell(5, 7), "C [2]");
    EXPECT_EQ(box->cell(4, 2), "15");
    EXPECT_EQ(w->text_field("xy_step")->text(), "0,5,2");
    EXPECT_EQ(box->selectionModel()->selectedRows().size(), 3);
    EXPECT_EQ(w->crow, 5);
    for (const QModelIndex& i : box->selectionModel()->selectedRows())
        EXPECT_GE(i.row(), 3);
}

// "+" and "++" put their rows last in the list, whichever row is current; "++" with no
// row selected copies none (the step still goes on).
TEST_F(field_editor_test, PlusAndDuplicatePutTheirRowsLast)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    for (const char* text : {"A [1]", "B [1]", "C [1]"})
        box->add_row(
            vd_test::row({"Text", "10", "10", "L", "0", "", "", text, "", "10", "0 0 0 1,None,.25,100,100,0"}));
    w->select_field_row(0);
    ASSERT_EQ(w->crow, 0);
    w->popup("variable_type")->setCurrentText("Line");
    w->push_button("PushButton1")->push();
    ASSERT_EQ(box->row_count(), 4);
    EXPECT_EQ(box->cell(1, 7), "B [1]");
    EXPECT_EQ(box->cell(3, 0), "Line");
    EXPECT_EQ(w->crow, 3);

    box->clearSelection();
    box->selectionModel()->select(box->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->text_field("xy_step")->set_text("0,0,1");
    w->push_button("PushButton4")->push();
    ASSERT_EQ(box->row_count(), 5);
    EXPECT_EQ(box->cell(1, 7), "B [1]");
    EXPECT_EQ(box->cell(4, 7), "A [2]");
    EXPECT_EQ(w->crow, 4);

    box->clearSelection();
    w->push_button("PushButton4")->push();
    EXPECT_EQ(box->row_count(), 5);
    EXPECT_EQ(w->text_field("xy_step")->text(), "0,0,3");
}

// "+" chooses the new row, but for the start and the setting of a clip, which leave the
// rows chosen before as they were; an End Clip is chosen and opened at its first cell.
TEST_F(field_editor_test, PlusLeavesTheChoiceAsItWasForAClipsStartAndSetting)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    box->add_row(vd_test::row({"Text", "10", "10", "L", "0", "", "", "A", "", "10", "0 0 0 1,None"}));
    for (const char* type : {"Start Clip", "Set Clip", "End Clip"}) {
        SCOPED_TRACE(type);
        w->select_field_row(0);
        w->popup("variable_type")->setCurrentText(type);
        w->push_button("PushButton1")->push();
        const int added = box->row_count() - 1;
        EXPECT_EQ(w->crow, added);
        QList<int> chosen;
        for (const QModelIndex& i : box->selectionModel()->selectedRows())
            chosen << i.row();
        const bool end = type == std::string("End Clip");
        EXPECT_EQ(chosen, QList<int>{end ? added : 0});
        EXPECT_EQ(editing(box), end);
        if (editing(box))
            QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Escape);
    }
}

// "++" shows the current row in the editor, whichever rows it copies, and keeps showing
// "++" with no row selected copies nothing and leaves no row selected, the last row the
// current one; showing the current row leaves the field kind menu as the user set it.
TEST_F(field_editor_test, DuplicateWithNoSelectionSelectsNothingAndKeepsTheKindMenu)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    box->add_row(vd_test::row({"H_Text", "10", "10", "L", "0", "", "", "A [1]", "", "10", "0 0 0 1,None"}));
    box->add_row(vd_test::row({"Text", "10", "20", "L", "0", "", "", "B [1]", "", "10", "0 0 0 1,None"}));
    w->select_field_row(0);
    ASSERT_EQ(w->popup("variable_header")->text(), "Header");
    w->popup("variable_header")->setCurrentText("Variable");
    box->clearSelection();
    w->text_field("xy_step")->set_text("0,0,1");
    w->push_button("PushButton4")->push();
    EXPECT_EQ(box->row_count(), 2);
    EXPECT_TRUE(box->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(w->crow, 1);
    EXPECT_EQ(w->text_field("xy_step")->text(), "0,0,2");
    EXPECT_EQ(w->popup("variable_header")->text(), "Variable");
    // With a row selected the copy is made and the menu still keeps its choice.
    click_cell(*w, 0, 0);
    ASSERT_EQ(w->crow, 0); // chosen by a click, which shows "Header"
    w->popup("variable_header")->setCurrentText("Variable");
    w->push_button("PushButton4")->push();
    ASSERT_EQ(box->row_count(), 3);
    EXPECT_EQ(box->cell(2, 0), "H_Text");
    EXPECT_EQ(w->popup("variable_header")->text(), "Variable");
}

// it; for a kind set letter by letter along a line it offers the horizontal alignment.
TEST_F(field_editor_test, DuplicateShowsTheCurrentRowInTheEditor)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    box->add_row(vd_test::row({"QR Code", "20", "20", "LB", "0", "30", "1", "B", "", "0,0,0", "0 0 0 0,0 0 0 1"}));
    box->add_row(vd_test::row({"Text Circle", "10", "10", "C", "0", "", "C,0", "A", "", "10", "0 0 0 1,None"}));
    // Both rows chosen, the first one clicked last: it is the current one.
    click_cell(*w, 1, 0);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      box->visualRect(box->model()->index(0, 0)).center());
    ASSERT_EQ(box->selectionModel()->selectedRows().size(), 2);
    ASSERT_EQ(w->crow, 0);
    w->push_button("PushButton4")->push();
    ASSERT_EQ(box->row_count(), 4);
    EXPECT_EQ(box->cell(3, 0), "Text Circle");
    EXPECT_EQ(w->crow, 3);
    // The editor shows the QR Code that was current, not the last copy.
    EXPECT_EQ(w->label("Label12")->text(), "Background");
    EXPECT_TRUE(w->label("Label40")->isVisibleTo(w->frame()));
    EXPECT_EQ(box->horizontalHeaderItem(5)->text(), "Wd./Ht.");

    w->select_field_row(1);
    EXPECT_FALSE(w->popup("htext_align")->isVisibleTo(w->frame())) << "a click offers no second menu";
    w->push_button("PushButton4")->push();
    EXPECT_TRUE(w->popup("htext_align")->isVisibleTo(w->frame()));
    EXPECT_EQ(w->label("Label12")->text(), "Text Color");

    // A type read from a settings file in other letters is the same type: a header QR Code.
    box->add_row(vd_test::row({"h_qr code", "20", "20", "LB", "0", "30", "1", "B", "", "0,0,0", "0 0 0 0,0 0 0 1"}));
    box->clearSelection();
    w->crow = box->row_count() - 1;
    w->push_button("PushButton4")->push();
    EXPECT_EQ(w->label("stroke_label")->text(), "Barcode Color");
    EXPECT_EQ(w->label("Label12")->text(), "Background");
    EXPECT_TRUE(w->label("Label40")->isVisibleTo(w->frame()));
    EXPECT_EQ(box->horizontalHeaderItem(5)->text(), "Wd./Ht.");
}

// ---- konstants, Read text from file, row buttons ---------------------------------------

TEST_F(field_editor_test, KonstantsButtonsAddRemoveAndClear)
{
    vd::variable_data_window* w = open_window();
    w->tab_panel("TabPanel1")->set_value(2);
    ui::list_box* k = w->list_box("konstants");
    auto names = [k] {
        QStringList n;
        for (int r = 0; r < k->row_count(); ++r)
            n << k->cell(r, 0);
        return n;
    };
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        w->push_button("PushButton9")->push();
        k->set_cell(k->row_count() - 1, 0, name);
    }
    // With no row clicked yet, "-" removes the first row, whatever row Qt has current.
    k->setCurrentCell(3, 1);
    w->push_button("PushButton10")->push();
    EXPECT_EQ(names(), (QStringList{"B", "C", "D", "E"}));
    // A click names the row: "-" removes it, then the row that moved up into its place.
    k->on_cell_click(2, 0, 0, 0);
    EXPECT_EQ(w->ccrow, 2);
    k->setCurrentCell(0, 0);
    w->push_button("PushButton10")->push();
    EXPECT_EQ(names(), (QStringList{"B", "C", "E"}));
    w->push_button("PushButton10")->push();
    EXPECT_EQ(names(), (QStringList{"B", "C"}));
    w->push_button("PushButton10")->push(); // no row left at that place: nothing
    EXPECT_EQ(names(), (QStringList{"B", "C"}));
    w->push_button("PushButton11")->push();
    EXPECT_EQ(k->row_count(), 0);
    w->push_button("PushButton10")->push(); // nothing left to remove
    EXPECT_EQ(k->row_count(), 0);
    w->push_button("PushButton9")->push();
    w->push_button("PushButton3")->push(); // "New" starts with no konstants
    EXPECT_EQ(k->row_count(), 0);
    // The buttons and the list reach the window's handlers of the same names.
    w->PushButton9_Action();
    w->PushButton9_Action();
    EXPECT_EQ(k->row_count(), 2);
    EXPECT_FALSE(w->konstants_CellClick(1, 1)); // the list's own click handling goes on
    EXPECT_EQ(w->ccrow, 1);
    // A click of the mouse itself: the list takes the click too and the cell stays open.
    vd_window::click_list_cell(k, 0, 1);
    EXPECT_TRUE(editing(k));
    EXPECT_EQ(w->ccrow, 0);
    EXPECT_EQ(k->list_index(), 0);
    EXPECT_EQ(k->currentColumn(), 1);
    EXPECT_FALSE(k->on_cell_click(1, 0, 0, 0)); // the list is handed the click on
    w->PushButton10_Action();
    EXPECT_EQ(k->row_count(), 1);
    w->PushButton11_Action();
    EXPECT_EQ(k->row_count(), 0);
}

TEST_F(field_editor_test, ReadTextFromFileWritesTheFieldListsCurrentRowOnly)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    const QString text = in(dir, "text.txt");
    write_bytes(text, "\xEF\xBB\xBF"
                      "First line\r\nSecond\r\n");
    answers.open_answers.push_back({text});
    w->push_button("reat_text")->push();
    EXPECT_EQ(answers.messages(), QStringList{"Please select a field."});

    ui::list_box* box = w->list_box("variable_box");
    for (const char* t : {"zero", "one", "two"})
        box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", t}));
    w->select_field_row(0);
    // A record picked in the data grid does not move the field list's current row.
    const QString data = in(dir, "data.txt");
    write_bytes(data, "Name\r\nA\r\nB\r\nC\r\n");
    answers.yes_no_answers.push_back(true);
    ASSERT_EQ(w->select_data(data), "");
    w->view_data_button_Action();
    w->list_box("data_list")->on_cell_click(2, 0, 0, 0);
    answers.open_answers.push_back({text});
    w->push_button("reat_text")->push();
    EXPECT_EQ(box->cell(0, 7), "First line");
    EXPECT_EQ(box->cell(2, 7), "two");
    answers.open_answers.push_back({});
    w->push_button("reat_text")->push(); // cancelled: nothing
    EXPECT_EQ(box->cell(0, 7), "First line");
    // The dialog offers text files.
    for (const ui::scripted_services::call& c : answers.calls())
        if (c.kind == QLatin1String("open")) {
            ASSERT_EQ(c.request.types.size(), 1u);
            EXPECT_EQ(c.request.types[0].extensions, core::dialog_types(core::text_file_type().name)[0].extensions);
            EXPECT_TRUE(c.request.title.isEmpty()) << c.request.title.toStdString(); // the platform's own dialog
        }
}

// A cell of the field list is corrected at each character typed into it, while it is
// still open: the alignment menus follow X and Y, an EAN 13's digit size its width.
TEST_F(field_editor_test, TypingInAFieldCellCorrectsAtEachCharacter)
{
    vd::variable_data_window* w = open_window();
    w->frame()->show();
    ui::list_box* box = w->list_box("variable_box");
    box->add_row(vd_test::row({"Rectangle", "10", "10", "LB", "0", "30", "30"}));
    box->add_row(vd_test::row({"EAN 13", "", "", "LB", "0", "30", "10", "123", "", "8,2.00,0"}));
    const auto open_line = [&](int row, int column) -> QLineEdit* {
        box->edit_cell(row, column);
        QApplication::processEvents();
        for (QLineEdit* e : box->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    };
    struct typing {
        int row, column;
        const char* keys;
        const char* menu;
        const char* shows; // the menu's choice, or the cell of `menu` is a cell number
    };
    const typing cases[] = {
        {0, 1, "-", "mtext_align", "Right"},
        {0, 1, "", "mtext_align", "Centre"},
        {0, 1, " 5", "mtext_align", "Left"},
        {0, 2, "-", "vtext_align", "Top"},
        {0, 2, "", "vtext_align", "Centre"},
        {1, 5, "4", "9", "1,2.00,0"},
        {1, 5, "40", "9", "11,2.00,0"},
    };
    for (const typing& t : cases) {
        SCOPED_TRACE(std::string(t.menu) + " after \"" + t.keys + "\"");
        QLineEdit* line = open_line(t.row, t.column);
        ASSERT_NE(line, nullptr);
        line->selectAll();
        if (*t.keys == 0)
            QTest::keyClick(line, Qt::Key_Backspace);
        else
            QTest::keyClicks(line, t.keys);
        ASSERT_TRUE(line->isVisible()) << "the cell is still open";
        if (QString(t.menu).front().isDigit())
            EXPECT_EQ(box->cell(t.row, QString(t.menu).toInt()), t.shows);
        else
            EXPECT_EQ(w->popup(t.menu)->text(), t.shows);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
    }
}

TEST_F(field_editor_test, ArrowsMoveTheCurrentRowAndMinusRemovesTheSelection)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = text_rows(*w, {"a", "b", "c"});
    w->select_field_row(0);
    w->up_down("UpDownArrows1")->on_down();
    EXPECT_EQ(box->cell(1, 7), "a");
    EXPECT_EQ(w->crow, 1);
    w->up_down("UpDownArrows1")->on_up();
    w->up_down("UpDownArrows1")->on_up(); // at the top: nothing
    EXPECT_EQ(box->cell(0, 7), "a");
    EXPECT_EQ(w->crow, 0);
    box->selectionModel()->select(box->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->push_button("PushButton2")->push(); // "-"
    ASSERT_EQ(box->row_count(), 1);
    EXPECT_EQ(box->cell(0, 7), "b");
    EXPECT_EQ(w->crow, -1);
}

// "New" empties the list and leaves the current row index as it was: the arrows and the
// font menus, finding no such row, do nothing.
TEST_F(field_editor_test, NewLeavesTheCurrentRowIndexAndItsRowIsGone)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = text_rows(*w, {"a", "b", "c"});
    w->select_field_row(1);
    ASSERT_EQ(w->crow, 1);
    w->push_button("PushButton3")->push(); // "New"
    EXPECT_EQ(box->row_count(), 0);
    EXPECT_EQ(w->crow, 1);
    w->up_down("UpDownArrows1")->on_down();
    w->up_down("UpDownArrows1")->on_up();
    ui::popup_menu* styles = w->popup("font_type");
    styles->set_list_index(styles->list_index() == 1 ? 2 : 1);
    EXPECT_EQ(box->row_count(), 0);
    EXPECT_EQ(w->crow, 1);
}

// A move exchanges the rows' texts and nothing else: the editor keeps showing what it
// showed, the field kind chosen for the next "+" included.
TEST_F(field_editor_test, AMoveLeavesTheEditorAsItIs)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    for (const char* t : {"a", "b"})
        box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", t}));
    w->select_field_row(0);
    w->popup("variable_header")->setCurrentText("Header");
    w->up_down("UpDownArrows1")->on_down();
    EXPECT_EQ(box->cell(1, 7), "a");
    EXPECT_EQ(w->crow, 1);
    EXPECT_EQ(box->list_index(), 1);
    EXPECT_EQ(w->popup("variable_header")->text(), "Header");
}

TEST_F(field_editor_test, MinusPutsTheMeasuringToolBackToOnePoint)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    for (const char* t : {"a", "b"})
        box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", t}));
    w->popup("measure_mode")->set_list_index(2);
    box->selectionModel()->select(box->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->push_button("PushButton2")->push(); // "-"
    ASSERT_EQ(box->row_count(), 1);
    EXPECT_EQ(w->popup("measure_mode")->text(), "1 Point");
}

// A Ctrl or Shift click adds its row to the selection and is a click like any other: its
// row becomes the current one, the editor follows it and its cell acts by column. The
// selection changing by itself (from code, or by keys) only highlights.
TEST_F(field_editor_test, AControlClickAddsItsRowAndActsOnItsCell)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", "a"}));
    box->add_row(vd_test::row({"Rectangle", "", "", "L", "0", "", "", "b"}));
    click_cell(*w, 0, 0);
    ASSERT_EQ(w->crow, 0);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      box->visualRect(box->model()->index(1, 1)).center());
    EXPECT_EQ(w->crow, 1);
    EXPECT_EQ(box->selectionModel()->selectedRows().size(), 2) << "the click adds its row";
    EXPECT_EQ(box->horizontalHeaderItem(9)->text(), "S,Rad") << "the Rectangle's headings";
    EXPECT_TRUE(editing(box)) << "the X cell opens in place";
    EXPECT_EQ(box->currentRow(), 1);
    EXPECT_EQ(box->currentColumn(), 1);
    box->set_list_index(0);
    EXPECT_EQ(w->crow, 1) << "a selection made by code moves no current row";
}

// A click on a clip marker's row writes no cell and opens none, whatever column it hits;
// the same click on a header row of that type, or on an "End Clip" row, is an ordinary one.
TEST_F(field_editor_test, AClickOnAClipMarkerRowWritesAndOpensNoCell)
{
    for (const char* type : {"Start Clip", "Set Clip", "Start Text Clip", "End Text Clip", "H_Start Clip", "End Clip"}) {
        SCOPED_TRACE(type);
        const bool marker = QString(type) != "H_Start Clip" && QString(type) != "End Clip";
        vd::variable_data_window* w = open_window();
        ui::list_box* box = w->list_box("variable_box");
        box->add_row(vd_test::row({type, "", "", "", "0", "", "", "", "", "", "", ""}));
        w->popup("mtext_align")->setCurrentText("Centre");
        click_cell(*w, 0, 3);
        EXPECT_EQ(w->crow, 0);
        EXPECT_EQ(box->cell(0, 3).isEmpty(), marker) << "the Align cell";
        click_cell(*w, 0, 7);
        EXPECT_EQ(editing(box), !marker) << "the Text cell";
        w->close();
    }
}

// The font menus show the Font cell's family and style, or nothing where the cell names
// one that is not in the list (or none).
TEST_F(field_editor_test, ARowsFontThatIsNotInTheListLeavesTheMenuWithoutAChoice)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", "a", "DejaVu Sans*Bold", "10", "0 0 0 1,None", ""}));
    box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", "b", "No Such Family*Bold", "10", "0 0 0 1,None", ""}));
    box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", "c", "DejaVu Sans", "10", "0 0 0 1,None", ""}));
    box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", "d", "DejaVu Sans*Bold*x", "10", "0 0 0 1,None", ""}));
    ui::popup_menu* family = w->popup("font_name");
    ui::popup_menu* style = w->popup("font_type");
    w->select_field_row(0);
    ASSERT_EQ(family->text(), "DejaVu Sans");
    ASSERT_EQ(style->text(), "Bold");
    w->select_field_row(1);
    EXPECT_EQ(family->list_index(), -1);
    EXPECT_EQ(style->text(), "Bold");
    w->select_field_row(2);
    EXPECT_EQ(family->text(), "DejaVu Sans");
    EXPECT_EQ(style->list_index(), -1);
    EXPECT_EQ(box->cell(1, 8), "No Such Family*Bold") << "the cell keeps its text";
    // A click takes the style as all that follows the first "*"; "++" shows the text up to
    // the second one.
    w->select_field_row(0);
    w->select_field_row(3);
    EXPECT_EQ(family->text(), "DejaVu Sans");
    EXPECT_EQ(style->list_index(), -1) << "\"Bold*x\" is no style";
    box->clearSelection();
    w->push_button("PushButton4")->push();
    EXPECT_EQ(family->text(), "DejaVu Sans");
    EXPECT_EQ(style->text(), "Bold");
    EXPECT_EQ(box->cell(3, 8), "DejaVu Sans*Bold*x") << "the cell keeps its text";
    // A style chosen while the family menu has no choice: the cell keeps the family it
    // names and takes the style; with no family, it reads "*" and the style.
    w->select_field_row(1);
    style->setCurrentText("Italic");
    EXPECT_EQ(box->cell(1, 8), "No Such Family*Italic");
    box->set_cell(2, 8, "*Normal");
    w->select_field_row(2);
    ASSERT_EQ(family->list_index(), -1);
    style->setCurrentText("Bold");
    EXPECT_EQ(box->cell(2, 8), "*Bold");
    family->setCurrentText("DejaVu Sans");
    EXPECT_EQ(box->cell(2, 8), "DejaVu Sans*Bold");
}

// "Old" ticked: a file of the older layout sets the window up as a current one would (its
// rows replacing the list's, its konstants and other settings read); what the older
// layout cannot hold keeps its value.
TEST_F(field_editor_test, AnOlderFileLoadedWithOldSetsTheWindowUpFromTheFile)
{
    vexa_test::temp_dir dir;
    const QString file = in(dir, "old.txt");
    write_bytes(file, "variable_data\r\n"
                      "variable_box~Text^10^20^L^0^*^*^Hi && there $$1^DejaVu Sans*Bold^12^0 0 0 1,None^*#"
                      "Rectangle^5^5^LB^0^30^20^*^*^*^0 1 0 0,None^*|konstants~SHOP^Smith `1`|digits~5|"
                      "prefix_text~No. |sheetx~320|sheety~450|stroke_opacity~40|layout~1|qty_per_file~9|\r\n");
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    for (const char* t : {"x", "y", "z"})
        box->add_row(vd_test::row({"Text", "", "", "L", "0", "", "", t}));
    w->text_field("qty_per_file")->set_text("4");
    w->check_box("old_script")->set_value(true);
    ASSERT_EQ(w->load_settings_file(file), "");
    ASSERT_EQ(box->row_count(), 2);
    EXPECT_EQ(box->cell(0, 7), "Hi | there ~1");
    EXPECT_EQ(box->cell(0, 5), "");
    EXPECT_EQ(box->cell(1, 0), "Rectangle");
    ui::list_box* konstants = w->list_box("konstants");
    ASSERT_EQ(konstants->row_count(), 1);
    EXPECT_EQ(konstants->cell(0, 0), "SHOP");
    EXPECT_EQ(konstants->cell(0, 1), "Smith ~1~");
    EXPECT_EQ(w->text_field("digits")->text(), "5");
    EXPECT_EQ(w->text_field("prefix_text")->text(), "No. ");
    EXPECT_EQ(w->text_field("sheetx")->text(), "320");
    EXPECT_EQ(w->text_field("sheety")->text(), "450");
    EXPECT_EQ(w->text_field("stroke_opacity")->text(), "40");
    EXPECT_TRUE(w->check_box("layout")->value());
    EXPECT_EQ(w->text_field("qty_per_file")->text(), "4") << "a key the older layout does not have";
    EXPECT_EQ(w->crow, 0);
}

// ---- fields edited in the window, run headless ----------------------------------------

TEST_F(field_editor_test, FieldsEditedInTheWindowRunHeadlessFromTheSavedSettings)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    const QString data = in(dir, "people.txt");
    write_bytes(data, "Name\tCity\r\nAnn\tPune\r\n");
    vd::variable_data_window* w = open_window();
    answers.yes_no_answers.push_back(true);
    ASSERT_EQ(w->select_data(data), "");
    ui::list_box* box = w->list_box("variable_box");

    // A red rectangle, 30 mm square, its left bottom corner at 10, 10 mm.
    add(*w, "Rectangle");
    box->set_cell(0, 1, "10");
    box->set_cell(0, 2, "10");
    w->popup("text_color_picker")->setCurrentText("Red");
    w->popup("stroke_color_picker")->setCurrentText("None");
    // A text whose content comes from the insert menu, in cyan, 60 % opaque.
    add(*w, "Text");
    box->set_cell(1, 1, "60");
    box->set_cell(1, 2, "40");
    w->popup("field_names")->setCurrentText("City");
    click_cell(*w, 1, 7);
    EXPECT_EQ(box->cell(1, 7), "[City]");
    w->popup("text_color_picker")->setCurrentText("Cyan");
    w->text_field("fill_opacity")->set_text("60");
    // A rectangle filled with a white-to-cyan ramp built in the gradient editor, from
    // 45, 5 mm (127.6, 14.2 pt), 30 mm square.
    add(*w, "Rectangle");
    box->set_cell(2, 1, "45");
    box->set_cell(2, 2, "5");
    w->popup("stroke_color_picker")->setCurrentText("None");
    for (const char* stop : {"White", "Cyan"}) {
        w->popup("text_color_picker")->setCurrentText(stop);
        w->push_button("gr_add")->push();
    }
    EXPECT_TRUE(w->check_box("linear")->value());
    w->popup("text_color_picker")->setCurrentText("Gradient");
    EXPECT_EQ(box->cell(0, 10), "0 1 1 0,None,.25,100,100,0");
    EXPECT_EQ(box->cell(1, 10), "1 0 0 0,None,.25,60,100,0");
    EXPECT_TRUE(box->cell(2, 10).startsWith("linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 0*0.00$"
                                            "1 0 0 0*1%"))
        << box->cell(2, 10).toStdString();
    vexa_test::save_screenshot(w->frame(), "variable_data_field_editor_rows");

    vd_test::run_result r;
    ASSERT_NO_FATAL_FAILURE(vd_window::run_saved_settings(*w, in(dir, "settings.txt"), card, r));
    const QString out = r.outcome.outputs.first();
    EXPECT_NE(vd_test::pdf_text(out).find("Pune"), std::string::npos);
    EXPECT_NE(vd_test::page_content(out).find("/ca 0.6"), std::string::npos);

    engine::page_renderer renderer;
    ASSERT_TRUE(renderer.open(out.toStdString()));
    renderer.set_colour_management(false);
    const auto size = renderer.page_size(1);
    ASSERT_TRUE(size);
    auto pic = renderer.render(1, 72, engine::pixel_format::cmyk);
    ASSERT_TRUE(pic);
    auto ink = [&](double x, double y, int i) { return pic->at(int(x), int(size->height - y))[i]; };
    // 10 mm = 28.35 pt, 40 mm = 113.4 pt: the middle of the square is magenta and yellow.
    EXPECT_EQ(ink(70, 70, 1), 255);
    EXPECT_EQ(ink(70, 70, 2), 255);
    EXPECT_EQ(ink(70, 70, 0), 0);
    EXPECT_EQ(ink(120, 20, 1), 0); // right of it
    // The ramp: nearly white at its left edge, nearly full cyan at its right edge.
    EXPECT_LT(ink(130, 50, 0), 40);
    EXPECT_GT(ink(210, 50, 0), 215);
    EXPECT_GT(ink(170, 50, 0), 90);
    EXPECT_LT(ink(170, 50, 0), 165);
}

} // namespace


// Every list of the window draws the thin black grid: each cell's left and top edge,
// under the list's own background (the handler reports the cell as not painted). These
// lines are the lists' only grid: none draws a grid of its own.
TEST_F(field_editor_test, EveryListDrawsTheThinGrid)
{
    vd::variable_data_window* w = open_window();
    for (const char* name : {"variable_box", "gradient_box", "orientation", "data_list", "konstants"}) {
        SCOPED_TRACE(name);
        ui::list_box* box = w->list_box(QLatin1String(name));
        ASSERT_TRUE(bool(box->on_cell_background_paint));
        vexa_test::expect_cell_hairlines(box->on_cell_background_paint);
        EXPECT_FALSE(box->showGrid()) << "the cells' own lines are the list's only grid";
        for (int r = 0; r < 3; ++r)
            box->add_row({QString::number(r + 1), "0"});
        vexa_test::expect_hairlines_on_every_row(box, -1);
        box->delete_all_rows();
    }
}

// The editor's, the field list's buttons', the numbering fields', the replay timer's, the
// record list's, the konstants', the angle list's, the measuring panel's, "Copy Color"'s
// and the Template button's events reach the window's handlers of their names: each control
// is wired, and the handler, called by name with the wiring taken off, does the work.
TEST_F(field_editor_test, TheControlsAnswerThroughTheirNamedHandlers)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    vd::print_layout& layout = w->print_layout();
    add(*w, "Text");
    add(*w, "Text");
    w->select_field_row(0);
    ui::list_box* fields = w->list_box("variable_box");
    ui::list_box* stops = w->list_box("gradient_box");
    ui::list_box* angles = w->list_box("orientation");
    ui::bevel_button* templ = w->bevel_button("template_button");
    const auto caption = [&] { return templ->palette().color(QPalette::ButtonText); };
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 144, 72);
    const QString notes = in(dir, "notes.txt");
    write_bytes(notes, "x");

    const struct {
        const char* handler;
        bool wired;
        std::function<void()> before, call;
        std::function<bool()> done;
    } steps[] = {
        {"stroke_width_TextChange", bool(w->text_field("stroke_width")->on_text_change),
         [&] {
             w->text_field("stroke_width")->on_text_change = nullptr;
             w->text_field("stroke_width")->set_text("1.5");
         },
         [&] { w->stroke_width_TextChange(); }, [&] { return fields->cell(0, 10) == "0 0 0 1,None,1.5,100,100,0"; }},
        {"over_print_Action", bool(w->check_box("over_print")->on_action),
         [&] {
             w->check_box("over_print")->on_action = nullptr;
             w->check_box("over_print")->set_value(true);
         },
         [&] { w->over_print_Action(); }, [&] { return fields->cell(0, 10) == "0 0 0 1,None,1.5,100,100,1"; }},
        {"variable_box_CellClick", bool(fields->on_cell_click), [&] { fields->on_cell_click = nullptr; },
         [&] { EXPECT_FALSE(w->variable_box_CellClick(1, 0)) << "the list goes on with the click"; },
         [&] { return w->crow == 1 && !w->check_box("over_print")->value(); }},
        {"font_type_Change", bool(w->popup("font_type")->on_change),
         [&] {
             w->popup("font_type")->on_change = nullptr;
             w->popup("font_type")->set_list_index(1);
         },
         [&] { w->font_type_Change(); }, [&] { return fields->cell(1, 8).endsWith("*Bold"); }},
        {"gr_add_Action", bool(w->push_button("gr_add")->on_action),
         [&] { w->push_button("gr_add")->on_action = nullptr; },
         [&] {
             w->gr_add_Action();
             w->gr_add_Action();
         },
         [&] { return stops->row_count() == 2 && stops->cell(1, 1) == "1"; }},
        {"gr_del_Action", bool(w->push_button("gr_del")->on_action),
         [&] {
             w->push_button("gr_del")->on_action = nullptr;
             stops->set_list_index(0);
         },
         [&] { w->gr_del_Action(); }, [&] { return stops->row_count() == 1 && stops->list_index() == 0; }},
        {"orientation_CellClick", bool(angles->on_cell_click),
         [&] {
             angles->on_cell_click = nullptr;
             w->tab_panel("TabPanel1")->set_value(3); // the print layout's tab
             angles->add_row(QStringList{"1", "0"});
             EXPECT_FALSE(layout.orientation_CellClick(0, 0));
             EXPECT_FALSE(vd_window::editing(angles)) << "a card number is not typed over";
         },
         [&] { EXPECT_FALSE(layout.orientation_CellClick(0, 1)); }, [&] { return vd_window::editing(angles); }},
        {"copy_color_Action", bool(w->check_box("copy_color")->on_action),
         [&] {
             w->check_box("copy_color")->on_action = nullptr;
             w->check_box("copy_color")->set_value(true);
         },
         [&] { w->viewer().copy_color_Action(); },
         [&] {
             return !w->check_box("enter_x")->value() && !w->check_box("enter_y")->isEnabled() &&
                    !w->popup("measure_mode")->isEnabled();
         }},
        {"template_button_DragExit", bool(templ->on_drag_exit),
         [&] {
             templ->on_drag_exit = nullptr;
             w->check_box("layout")->set_value(true);
             templ->set_text_color(QColor(255, 0, 0));
         },
         [&] { layout.template_button_DragExit(); }, [&] { return caption() == QColor(Qt::black); }},
        {"template_button_DropObject", bool(templ->on_drop_object),
         [&] {
             templ->on_drop_object = nullptr;
             for (const char* name : {"sheetx", "sheety", "printx", "printy"})
                 w->text_field(QLatin1String(name))->set_text("");
             layout.template_button_DropObject({notes});
             EXPECT_EQ(w->text_field("cardx")->text(), "") << "a file that is not a PDF is passed over";
         },
         [&] { layout.template_button_DropObject({card}); },
         [&] { return w->text_field("cardx")->text() == "50.80" && w->text_field("cardy")->text() == "25.40"; }},
        {"template_button_DragOver", bool(templ->on_drag_enter), [&] { templ->on_drag_enter = nullptr; },
         [&] { EXPECT_FALSE(layout.template_button_DragOver({card})); },
         [&] { return caption() == QColor(0, 255, 0); }},
        {"variable_box_CellTextChange", bool(fields->on_cell_text_change),
         [&] {
             fields->on_cell_text_change = nullptr;
             w->popup("mtext_align")->set_list_index(0);
             fields->set_cell(0, 1, "");
         },
         [&] { w->variable_box_CellTextChange(0, 1); },
         [&] { return w->popup("mtext_align")->text() == "Centre"; }},
        {"gradient_box_CellClick", bool(stops->on_cell_click),
         [&] {
             stops->on_cell_click = nullptr;
             w->tab_panel("TabPanel1")->set_value(0);
         },
         [&] { EXPECT_FALSE(w->gradient_box_CellClick(0, 1)); }, [&] { return vd_window::editing(stops); }},
        {"PushButton7_Action", bool(w->push_button("PushButton7")->on_action),
         [&] { w->push_button("PushButton7")->on_action = nullptr; }, [&] { w->PushButton7_Action(); },
         [&] { return stops->row_count() == 0; }},
        {"fill_opacity_TextChange", bool(w->text_field("fill_opacity")->on_text_change),
         [&] {
             w->text_field("fill_opacity")->on_text_change = nullptr;
             w->text_field("fill_opacity")->set_text("40");
         },
         [&] { w->fill_opacity_TextChange(); }, [&] { return w->slider("fill_opacity_slider")->value() == 40; }},
        {"stroke_opacity_slider_ValueChanged", bool(w->slider("stroke_opacity_slider")->on_value_changed),
         [&] {
             w->slider("stroke_opacity_slider")->on_value_changed = nullptr;
             w->slider("stroke_opacity_slider")->set_value(30);
         },
         [&] { w->stroke_opacity_slider_ValueChanged(); },
         [&] { return w->text_field("stroke_opacity")->text() == "30"; }},
        {"Radial_Action", bool(w->check_box("Radial")->on_action),
         [&] {
             w->check_box("Radial")->on_action = nullptr;
             w->check_box("Radial")->set_value(true);
         },
         [&] { w->Radial_Action(); }, [&] { return w->text_field("ang_rad")->text() == "1.02"; }},
        {"linear_Action", bool(w->check_box("linear")->on_action),
         [&] {
             w->check_box("linear")->on_action = nullptr;
             w->check_box("linear")->set_value(true);
         },
         [&] { w->linear_Action(); },
         [&] { return !w->check_box("Radial")->value() && !w->popup("ang_menu")->isHidden(); }},
        {"ang_menu_Change", bool(w->popup("ang_menu")->on_change),
         [&] {
             w->popup("ang_menu")->on_change = nullptr;
             w->popup("ang_menu")->set_list_index(1);
         },
         [&] { w->ang_menu_Change(); },
         [&] { return w->text_field("ang_rad")->text() == w->popup("ang_menu")->text(); }},
        {"font_name_Change", bool(w->popup("font_name")->on_change),
         [&] {
             w->popup("font_name")->on_change = nullptr;
             w->popup("font_name")->set_list_index(0);
         },
         [&] { w->font_name_Change(); },
         [&] { return fields->cell(1, 8).startsWith(w->popup("font_name")->text() + "*"); }},
        {"UpDownArrows1_Up", bool(w->up_down("UpDownArrows1")->on_up),
         [&] { w->up_down("UpDownArrows1")->on_up = nullptr; }, [&] { w->UpDownArrows1_Up(); },
         [&] { return w->crow == 0; }},
        {"UpDownArrows1_Down", bool(w->up_down("UpDownArrows1")->on_down),
         [&] { w->up_down("UpDownArrows1")->on_down = nullptr; }, [&] { w->UpDownArrows1_Down(); },
         [&] { return w->crow == 1; }},
        {"PushButton1_Action", bool(w->push_button("PushButton1")->on_action),
         [&] { w->push_button("PushButton1")->on_action = nullptr; }, [&] { w->PushButton1_Action(); },
         [&] { return fields->row_count() == 3; }},
        {"PushButton4_Action", bool(w->push_button("PushButton4")->on_action),
         [&] {
             w->push_button("PushButton4")->on_action = nullptr;
             fields->set_list_index(0);
         },
         [&] { w->PushButton4_Action(); }, [&] { return fields->row_count() == 4; }},
        {"PushButton2_Action", bool(w->push_button("PushButton2")->on_action),
         [&] {
             w->push_button("PushButton2")->on_action = nullptr;
             fields->set_list_index(0);
         },
         [&] { w->PushButton2_Action(); }, [&] { return fields->row_count() == 3 && w->crow == -1; }},
        {"PushButton3_Action", bool(w->push_button("PushButton3")->on_action),
         [&] { w->push_button("PushButton3")->on_action = nullptr; }, [&] { w->PushButton3_Action(); },
         [&] { return fields->row_count() == 0; }},
        {"num_start_TextChange", bool(w->text_field("num_start")->on_text_change),
         [&] {
             w->text_field("num_start")->on_text_change = nullptr;
             w->text_field("digits")->set_text("1");
             w->text_field("num_start")->set_text("12345");
         },
         [&] { w->num_start_TextChange(); }, [&] { return w->text_field("digits")->text() == "5"; }},
        {"pg_no_TextChange", bool(w->text_field("pg_no")->on_text_change),
         [&] {
             w->text_field("pg_no")->on_text_change = nullptr;
             w->text_field("pg_no")->set_text("O");
         },
         [&] { w->pg_no_TextChange(); }, [&] { return w->text_field("pg_no")->text() == "Odd"; }},
        {"Timer1_Action", bool(w->timer("Timer1")->on_action),
         [&] {
             core::script_mode = QStringLiteral("r");
             w->push_button("script_button")->on_action = [&] { core::script_mode = QStringLiteral("pressed"); };
         },
         [&] { w->Timer1_Action(); }, [&] { return core::script_mode == "pressed"; }},
        {"anchor_Change", bool(w->popup("anchor")->on_change), [&] { w->popup("anchor")->on_change = nullptr; },
         [&] { w->viewer().anchor_Change(); }, [&] { return w->viewer().c_point == 1; }},
        {"p2_label_MouseDown", bool(w->label("p2_label")->on_mouse_down),
         [&] { w->popup("measure_mode")->set_list_index(1); },
         [&] { EXPECT_FALSE(w->viewer().p2_label_MouseDown(0, 0)); }, [&] { return w->viewer().c_point == 2; }},
        {"p1_label_MouseDown", bool(w->label("p1_label")->on_mouse_down), [] {},
         [&] { EXPECT_FALSE(w->viewer().p1_label_MouseDown(0, 0)); },
         [&] { return w->viewer().c_point == 1 && w->text_field("px_1")->text() == "0"; }},
        {"clear_button_Action", bool(w->push_button("clear_button")->on_action),
         [&] { w->push_button("clear_button")->on_action = nullptr; }, [&] { w->viewer().clear_button_Action(); },
         [&] { return w->text_field("px_1")->text().isEmpty(); }},
        {"live_Action", bool(w->check_box("live")->on_action),
         [&] {
             w->check_box("live")->on_action = nullptr;
             w->check_box("live")->set_value(false);
         },
         [&] { w->viewer().live_Action(); }, [&] { return !w->slider("zoom")->hasTracking(); }},
        {"copied_color_MouseDown", true, [] { core::copied_color = Qt::red; },
         [&] { EXPECT_FALSE(w->viewer().copied_color_MouseDown(0, 0)); },
         [&] { return core::copied_color == QColor(Qt::white); }},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(s.wired) << s.handler;
        s.before();
        s.call();
        EXPECT_TRUE(s.done()) << s.handler;
    }
    // The fields that select their whole text as they take the focus.
    const std::pair<const char*, std::function<void()>> focus_handlers[] = {
        {"prefix_text", [&] { w->prefix_text_GotFocus(); }},
        {"num_start", [&] { w->num_start_GotFocus(); }},
        {"pg_qty", [&] { w->pg_qty_GotFocus(); }},
        {"digits", [&] { w->digits_GotFocus(); }},
        {"qty_field_name", [&] { w->qty_field_name_GotFocus(); }},
        {"multiples", [&] { w->multiples_GotFocus(); }},
        {"qty_per_file", [&] { w->qty_per_file_GotFocus(); }},
    };
    for (const auto& [name, got_focus] : focus_handlers) {
        ui::text_field* f = w->text_field(QLatin1String(name));
        EXPECT_TRUE(f->on_got_focus) << name;
        f->setText("12");
        f->deselect();
        got_focus();
        EXPECT_EQ(f->selectedText(), "12") << name;
    }
    // The angle or radius typed, the measuring boxes and the data-field menu have
    // handlers that change nothing.
    EXPECT_TRUE(w->text_field("ang_rad")->on_text_change && w->check_box("enter_y")->on_action &&
                w->check_box("enter_a")->on_action && w->popup("field_names")->on_change);
    const QList<vd::field_row> rows = w->field_rows();
    w->ang_rad_TextChange();
    w->enter_y_Action();
    w->enter_a_Action();
    w->field_names_Change();
    EXPECT_EQ(w->field_rows(), rows);

    // The four lists draw their grid through their own painters, which leave the
    // background to the list.
    using painter = std::function<bool(QPainter&, const QRect&)>;
    const std::pair<const char*, painter> painters[] = {
        {"gradient_box_CellBackgroundPaint",
         [&](QPainter& g, const QRect& r) { return w->gradient_box_CellBackgroundPaint(g, 0, 0, r); }},
        {"variable_box_CellBackgroundPaint",
         [&](QPainter& g, const QRect& r) { return w->variable_box_CellBackgroundPaint(g, 0, 0, r); }},
        {"data_list_CellBackgroundPaint",
         [&](QPainter& g, const QRect& r) { return w->data_list_CellBackgroundPaint(g, 0, 0, r); }},
        {"konstants_CellBackgroundPaint",
         [&](QPainter& g, const QRect& r) { return w->konstants_CellBackgroundPaint(g, 0, 0, r); }},
        {"orientation_CellBackgroundPaint",
         [&](QPainter& g, const QRect& r) { return layout.orientation_CellBackgroundPaint(g, 0, 0, r); }},
    };
    for (const auto& [name, paint] : painters) {
        SCOPED_TRACE(name);
        vexa_test::expect_paints_hairlines(paint);
    }
}

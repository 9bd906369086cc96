// The Add Shapes window: how it opens, how the shape kind relabels it, and its script
// step read back into the same settings, headless and replayed.
#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <map>

#include "common/cell_hairlines.h"
#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/shown_text.h"
#include "common/widened_controls.h"
#include "page_tool_fixtures.h"
#include "record_round_trip.h"
#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "pagetools/shapes/shapes_window.h"
#include "pagetools/shapes/shapes_writer.h"
#include "ui/check_layout.h"
#include "ui/controls.h"

namespace {

using namespace pagetools_test;

class probe : public pagetools::shapes {
public:
    using shapes::read_record;
    using shapes::write_record;
};

class ShapesWindow : public page_tool_test {};

// Every control is reached through the member named after it.
TEST_F(ShapesWindow, EachControlHasItsMember)
{
    auto* w = open<probe>();
    const std::pair<QWidget*, const char*> members[] = {
        {w->help_button(), "help_button"},
        {w->copyright_label(), "copyright_label"},
        {w->TabPanel1(), "TabPanel1"},
        {w->action_button(), "action_button"},
        {w->progress(), "progress"},
        {w->pdf_file(), "pdf_file"},
        {w->Label1(), "Label1"},
        {w->Label11(), "Label11"},
        {w->script_button(), "script_button"},
        {w->Placard1(), "Placard1"},
        {w->anchor(), "anchor"},
        {w->Label32(), "Label32"},
        {w->p_a(), "p_a"},
        {w->type_def7(), "type_def7"},
        {w->p_x1(), "p_x1"},
        {w->Label18(), "Label18"},
        {w->p_y1(), "p_y1"},
        {w->Label17(), "Label17"},
        {w->Label21(), "Label21"},
        {w->p_x2(), "p_x2"},
        {w->type_def1(), "type_def1"},
        {w->p_y2(), "p_y2"},
        {w->type_def2(), "type_def2"},
        {w->Label22(), "Label22"},
        {w->p_r(), "p_r"},
        {w->type_def4(), "type_def4"},
        {w->Label30(), "Label30"},
        {w->p_t(), "p_t"},
        {w->type_def3(), "type_def3"},
        {w->Label23(), "Label23"},
        {w->r_n(), "r_n"},
        {w->type_def5(), "type_def5"},
        {w->type_def6(), "type_def6"},
        {w->r_x(), "r_x"},
        {w->r_y(), "r_y"},
        {w->rx_label(), "rx_label"},
        {w->ry_label(), "ry_label"},
        {w->fill_color_picker(), "fill_color_picker"},
        {w->Label12(), "Label12"},
        {w->fill_col(), "fill_col"},
        {w->stroke_color_picker(), "stroke_color_picker"},
        {w->Label13(), "Label13"},
        {w->stroke_col(), "stroke_col"},
        {w->Label27(), "Label27"},
        {w->fill_opacity(), "fill_opacity"},
        {w->fill_opacity_slider(), "fill_opacity_slider"},
        {w->Label29(), "Label29"},
        {w->stroke_opacity(), "stroke_opacity"},
        {w->stroke_opacity_slider(), "stroke_opacity_slider"},
        {w->dash(), "dash"},
        {w->dash_string(), "dash_string"},
        {w->gradient_box(), "gradient_box"},
        {w->PushButton1(), "PushButton1"},
        {w->PushButton2(), "PushButton2"},
        {w->Label31(), "Label31"},
        {w->PushButton3(), "PushButton3"},
        {w->linear(), "linear"},
        {w->Radial(), "Radial"},
        {w->ang_rad_label(), "ang_rad_label"},
        {w->ang_rad(), "ang_rad"},
        {w->ang_menu(), "ang_menu"},
        {w->pg_no(), "pg_no"},
        {w->pg_label(), "pg_label"}};
    for (const auto& [control, name] : members)
        EXPECT_EQ(control->objectName().toStdString(), name);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(w->line_box(i), w->radio_button("line_box", i));
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(w->odd_even(i), w->radio_button("odd_even", i));
    EXPECT_EQ(w->Timer1(), w->timer("Timer1"));
}

TEST_F(ShapesWindow, OpensOnABlackLineInMillimetres)
{
    core::pref_unit = "in";
    auto* w = open<probe>();
    EXPECT_EQ(w->frame()->windowTitle(), "Add Shapes");
    EXPECT_EQ(w->action_button()->text(), "Add Lines, Boxes or Circles");
    ASSERT_NE(w->check_box("Radial"), nullptr) << "the radial gradient's box";
    EXPECT_EQ(w->check_box("Radial"), w->gradient().radial());
    EXPECT_TRUE(w->line_box(0)->value());
    EXPECT_EQ(w->stroke_col()->text(), "0 0 0 1");
    EXPECT_EQ(w->fill_col()->text(), "None");
    EXPECT_FALSE(w->anchor()->isEnabled()) << "a line's anchor waits for an angle";
    EXPECT_TRUE(w->gradient().list()->isVisible());
    EXPECT_EQ(help_title(w, "help_shapes"), "SHAPES - Help");
    // Lengths are millimetres here, and the program's unit stays as it was.
    w->text_field("p_x1")->set_text("10");
    EXPECT_NEAR(*w->settings().p_x1, 28.35, 0.01);
    EXPECT_EQ(core::pref_unit, "in");
}

// The opening chooses the Line (its handler runs), then lists the nine anchor codes; "All
// Pages" is the form's own choice, so the page field stays as laid out. The reset leaves
// a shape and a page choice that stand already as they are, their colours included.
TEST_F(ShapesWindow, OpeningListsTheAnchorCodesAndTheResetKeepsAStandingLine)
{
    auto* w = open<probe>();
    QStringList rows;
    for (int i = 0; i < w->anchor()->count(); ++i)
        rows << w->anchor()->itemText(i);
    EXPECT_EQ(rows, QStringList({"LB", "CB", "RB", "LC", "CC", "RC", "LT", "CT", "RT"}));
    EXPECT_EQ(w->anchor()->list_index(), 0);
    EXPECT_EQ(w->ali, "LB");
    EXPECT_FALSE(w->anchor()->isEnabled());
    EXPECT_TRUE(w->odd_even(2)->value());
    EXPECT_EQ(w->pg_no()->text(), "");
    core::color_picker::of(w->fill_color_picker())->set_color("Cyan");
    w->blank();
    EXPECT_EQ(w->fill_col()->text(), "1 0 0 0");
    EXPECT_EQ(w->anchor()->count(), 9);
}

// The line width takes the focus with its whole text selected, by a click as by Tab.
TEST_F(ShapesWindow, TheLineWidthSelectsItsTextOnFocus)
{
    auto* w = open<probe>();
    vexa_test::expect_focus_selects_all(w->frame(), {w->text_field("p_t")});
}

// The place and size fields are length fields in the window's millimetres, whatever the
// program's unit: a typed unit converts into millimetres, leaving a field shows two
// decimals; the corner radius keeps a 0 as typed, the others show 0.00 for no number.
// The line width's focus and the opacity fields and sliders reach the window's handlers
// of their names: each opacity field and its slider follow each other.
TEST_F(ShapesWindow, TheWidthAndOpacityControlsAnswerThroughTheirNamedHandlers)
{
    auto* w = open<probe>();
    ui::text_field* width = w->text_field("p_t");
    width->on_got_focus = nullptr; // the handler alone, called by name
    width->set_text("0.50");
    width->deselect();
    w->p_t_GotFocus();
    EXPECT_EQ(width->selectedText(), "0.50");
    const struct {
        ui::text_field* field;
        ui::slider* slider;
        void (pagetools::shapes::*text_change)();
        void (pagetools::shapes::*value_changed)();
    } pairs[] = {{w->fill_opacity(), w->fill_opacity_slider(), &pagetools::shapes::fill_opacity_TextChange,
                  &pagetools::shapes::fill_opacity_slider_ValueChanged},
                 {w->stroke_opacity(), w->stroke_opacity_slider(), &pagetools::shapes::stroke_opacity_TextChange,
                  &pagetools::shapes::stroke_opacity_slider_ValueChanged}};
    for (const auto& p : pairs) {
        p.field->on_text_change = nullptr;
        p.slider->on_value_changed = nullptr;
        p.field->set_text("42.9");
        (w->*p.text_change)();
        EXPECT_EQ(p.slider->value(), 42) << p.field->name().toStdString();
        p.slider->set_value(70);
        (w->*p.value_changed)();
        EXPECT_EQ(p.field->text(), "70") << p.field->name().toStdString();
    }
}

// The gradient editor's controls reach the window's handlers of their names: "+" adds a
// stop, "-" removes the selected one, "C" clears them, the angle menu writes its angle,
// the boxes choose the kind and a click in a stop's "Loc" opens it for typing.
TEST_F(ShapesWindow, TheGradientControlsAnswerThroughTheirNamedHandlers)
{
    auto* w = open<probe>();
    for (const char* name : {"PushButton1", "PushButton2", "PushButton3"})
        w->push_button(name)->on_action = nullptr; // the handlers alone, called by name
    w->gradient().linear()->on_action = nullptr;
    w->gradient().radial()->on_action = nullptr;
    w->gradient().ang_menu()->on_change = nullptr;
    w->gradient().list()->on_cell_click = nullptr;
    ui::list_box* stops = w->gradient().list();
    w->PushButton1_Action();
    w->PushButton1_Action();
    EXPECT_EQ(stops->row_count(), 2);
    stops->set_list_index(1);
    w->PushButton2_Action();
    EXPECT_EQ(stops->row_count(), 1);
    w->PushButton3_Action();
    EXPECT_EQ(stops->row_count(), 0);
    w->gradient().ang_menu()->set_list_index(2);
    w->ang_menu_Change();
    EXPECT_EQ(w->gradient().ang_rad()->text(), "180");
    w->gradient().linear()->setEnabled(true);
    w->gradient().linear()->set_value(true);
    w->linear_Action();
    EXPECT_EQ(w->label("ang_rad_label")->text(), "Angle");
    w->gradient().radial()->setEnabled(true);
    w->gradient().radial()->set_value(true);
    w->Radial_Action();
    EXPECT_EQ(w->label("ang_rad_label")->text(), "Radius");
    w->PushButton1_Action();
    vexa_test::expect_paints_hairlines(
        [&](QPainter& g, const QRect& cell) { return w->gradient_box_CellBackgroundPaint(g, 0, 0, cell); });
    EXPECT_FALSE(w->gradient_box_CellClick(0, 1)) << "the click goes on to select the row";
    EXPECT_FALSE(stops->viewport()->findChildren<QLineEdit*>().isEmpty()) << "the Loc cell opens for typing";
}

TEST_F(ShapesWindow, ThePlaceAndSizeFieldsAreLengthsInMillimetres)
{
    core::pref_unit = "in";
    auto* w = open<probe>();
    w->line_box(1)->set_value(true); // a box: every field shown
    struct length_case {
        const char* field;
        const char* typed;
        const char* shown; // after the field lost the focus
    };
    const length_case cases[] = {
        {"p_x1", "1in", "25.40"}, {"p_y1", "10", "10.00"}, {"p_x2", "abc", "0.00"},
        {"p_y2", "-", "-0.00"},   {"p_x1", "", ""},        {"p_r", "2cm", "20.00"},
        {"p_r", "0", "0"},
    };
    for (const length_case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        ui::text_field* f = w->text_field(c.field);
        ASSERT_NE(core::measure::of(f), nullptr);
        f->set_text(c.typed);
        core::measure::of(f)->Event_LostFocus();
        EXPECT_EQ(f->text().toStdString(), c.shown);
    }
    EXPECT_EQ(core::pref_unit, "in");
}

// Where the typed places put a box on an A4 page: a text beginning with "-" counts from
// the right (top) edge, a blank before the sign does not, nothing typed is the middle, and
// a text that is no number is the near edge.
TEST_F(ShapesWindow, APlaceCountsFromTheFarEdgeOnlyWhenItsTextBeginsWithMinus)
{
    constexpr double page_w = 595.28, page_h = 841.89, mm = 72 / 25.4;
    const struct {
        const char *x, *y;
        double want_x, want_y;
    } cases[] = {
        {"-0.00", "-20", page_w, page_h - 20 * mm},
        {" -20", "10", -20 * mm, 10 * mm},
        {"", "", page_w / 2, page_h / 2},
        {"abc", "-abc", 0, page_h},
    };
    auto* w = open<probe>();
    w->line_box(1)->set_value(true);
    for (const auto& c : cases) {
        w->text_field("p_x1")->set_text(c.x);
        w->text_field("p_y1")->set_text(c.y);
        const pagetools::shape_frame f = pagetools::shape_geometry(w->settings(), page_w, page_h);
        EXPECT_NEAR(f.x, c.want_x, 0.01) << "'" << c.x << "'";
        EXPECT_NEAR(f.y, c.want_y, 0.01) << "'" << c.y << "'";
    }
    // A box's corner radius is read in millimetres with its sign.
    w->text_field("p_r")->set_text("-5");
    EXPECT_NEAR(pagetools::shape_geometry(w->settings(), page_w, page_h).r, -14.17, 0.001);
    // Any text in the angle field gives a line its angle, even one that is no number.
    w->line_box(0)->set_value(true);
    w->text_field("p_x2")->set_text("10");
    w->text_field("p_y2")->set_text("");
    w->text_field("p_a")->set_text("x");
    const pagetools::shape_frame f = pagetools::shape_geometry(w->settings(), page_w, page_h);
    EXPECT_NEAR(f.w, 10 * mm, 0.01) << "the end point's offset, not a place on the page";
    EXPECT_EQ(f.angle, 0);
}

// The angle row stands as laid out (the menu over its field) until a gradient kind is
// ticked; unticking the one ticked box hides the whole row.
TEST_F(ShapesWindow, TheAngleRowStandsAsLaidOutUntilAKindIsUnticked)
{
    auto* w = open<probe>();
    const auto shown = [w] {
        QStringList out;
        for (const char* name : {"ang_rad_label", "ang_rad", "ang_menu"})
            if (w->find<QWidget>(name)->isVisible())
                out << name;
        return out.join(' ');
    };
    EXPECT_EQ(shown(), "ang_rad_label ang_rad ang_menu");
    EXPECT_EQ(w->label("ang_rad_label")->text(), "Angle");
    w->gradient().linear()->setEnabled(true);
    w->gradient().linear()->set_value(true);
    EXPECT_EQ(shown(), "ang_rad_label ang_menu");
    w->gradient().linear()->set_value(false);
    EXPECT_EQ(shown(), "");
}

TEST_F(ShapesWindow, TheRepeatStepsShowTheirCaptionsOnlyWithTheirFields)
{
    auto* w = open<probe>();
    const auto shown = [w] {
        QStringList out;
        for (const char* name : {"rx_label", "r_x", "ry_label", "r_y"})
            if (w->find<QWidget>(name)->isVisible())
                out << name;
        return out.join(' ');
    };
    // The opening sets the count to the "0" it holds, which runs no handler: the steps
    // stand as laid out until the count changes.
    EXPECT_EQ(shown(), "rx_label r_x ry_label r_y");
    w->text_field("r_n")->set_text("2");
    EXPECT_EQ(shown(), "rx_label r_x ry_label r_y");
    w->text_field("r_n")->set_text("0");
    EXPECT_EQ(shown(), "") << "a count of 0: no step and no caption of one";
}

// The pattern field follows the Dash box only when its tick changes: it opens empty and
// open for typing, and unticking sets it back to "0" and closes it.
TEST_F(ShapesWindow, TheDashPatternFollowsOnlyAChangedTick)
{
    auto* w = open<probe>();
    ui::text_field* pattern = w->text_field("dash_string");
    EXPECT_EQ(pattern->text(), "");
    EXPECT_TRUE(pattern->isEnabled());
    w->dash()->set_value(true);
    EXPECT_EQ(pattern->text(), "1 1,0");
    EXPECT_TRUE(pattern->isEnabled());
    w->dash()->set_value(false);
    EXPECT_EQ(pattern->text(), "0");
    EXPECT_FALSE(pattern->isEnabled());
}

// "Circle" shows whole at the form's width; the second label of the end point shows the
// circle's "mm" whole only once it is wider than the form's, and is no wider than that.
TEST_F(ShapesWindow, OnlyTheLabelThatShowsTheCircleUnitStandsWider)
{
    auto* w = open<probe>();
    w->line_box(2)->set_value(true);
    ASSERT_EQ(w->label("type_def2")->text(), "mm");
    EXPECT_TRUE(vexa_test::shows_caption_whole(*w->line_box(2)));
    vexa_test::expect_widened_by_no_more(*w, {{"type_def2", ui::no_index, {443, 163, 23, 20}, nullptr}});
}

TEST(ShapesLayout, EveryControlHasItsCaptionAndPlace)
{
    const int none = ui::no_index;
    const std::vector<placed> table = {
        {"help_button", none, "HELP", 785, 19, 50, 20},
        {"copyright_label", none, nullptr, 705, 560, 141, 20},
        {"TabPanel1", none, nullptr, 46, 23, 800, 525},
        {"script_button", none, "SCRIPT", 50, 10, 80, 20},
        {"action_button", none, "Add Lines, Boxes or Circles", 252, 434, 396, 78},
        {"progress", none, nullptr, 263, 487, 374, 20},
        {"Label1", none, "PDF Filename", 234, 406, 100, 20},
        {"pdf_file", none, "", 345, 406, 299, 22},
        {"Placard1", none, nullptr, 254, 93, 391, 27},
        {"line_box", 0, "Line", 267, 97, 70, 20},
        {"line_box", 1, "Box", 342, 97, 52, 20},
        {"line_box", 2, "Circle", 413, 97, 55, 20},
        {"line_box", 3, "Oval", 495, 97, 55, 20},
        {"line_box", 4, "Triangle", 562, 97, 76, 20},
        {"Label32", none, "Anchor", 54, 132, 47, 20},
        {"anchor", none, nullptr, 105, 132, 131, 20},
        {"Label18", none, "Origin X", 259, 133, 127, 20},
        {"p_x1", none, "", 391, 132, 50, 22},
        {"Label17", none, "Y", 443, 133, 20, 20},
        {"p_y1", none, "", 470, 133, 50, 22},
        {"Label21", none, "mm", 525, 133, 28, 20},
        {"type_def1", none, "End Point X", 287, 163, 100, 20},
        {"p_x2", none, "", 391, 162, 50, 22},
        {"type_def2", none, "Y", 443, 163, 23, 20}, // wider by what the circle's "mm" needs
        {"p_y2", none, "", 470, 162, 50, 22},
        {"Label22", none, "mm", 525, 163, 28, 20},
        {"Label30", none, "Leave fields blank for centre of page, negative values for distances from right or top", 233,
         196, 434, 20},
        {"type_def7", none, "Angle", 559, 134, 40, 20},
        {"p_a", none, "", 606, 133, 41, 22},
        {"type_def4", none, "Rad", 559, 163, 40, 20},
        {"p_r", none, "0", 606, 162, 41, 22},
        {"type_def5", none, "Repeat", 682, 133, 49, 20},
        {"r_n", none, "0", 740, 133, 41, 22},
        {"type_def6", none, "Times", 787, 134, 41, 20},
        {"rx_label", none, "X mm", 727, 157, 41, 20},
        {"r_x", none, "0", 724, 181, 41, 22},
        {"ry_label", none, "Y mm", 777, 157, 41, 20},
        {"r_y", none, "0", 781, 181, 41, 22},
        {"Label12", none, "Fill Colour", 279, 238, 78, 20},
        {"fill_color_picker", none, nullptr, 369, 237, 97, 20},
        {"Label27", none, "Opacity", 464, 238, 55, 20},
        {"fill_opacity", none, "100", 528, 238, 38, 22},
        {"fill_opacity_slider", none, nullptr, 571, 240, 81, 23},
        {"fill_col", none, "0 0 0 1", 695, 237, 80, 22},
        {"Label13", none, "Stroke Colour", 257, 270, 100, 20},
        {"stroke_color_picker", none, nullptr, 369, 269, 97, 20},
        {"Label29", none, "Opacity", 464, 267, 55, 20},
        {"stroke_opacity", none, "100", 528, 267, 38, 22},
        {"stroke_opacity_slider", none, nullptr, 571, 269, 81, 23},
        {"stroke_col", none, "0 0 0 1", 695, 288, 80, 22},
        {"type_def3", none, "Thick", 654, 265, 43, 20},
        {"p_t", none, "0.25", 703, 264, 50, 22},
        {"Label23", none, "pt", 756, 264, 28, 20},
        {"dash", none, "Dash", 781, 265, 54, 20},
        {"dash_string", none, "", 779, 288, 59, 22},
        {"Label31", none, "Gradient", 57, 195, 58, 20},
        {"PushButton3", none, "C", 123, 195, 30, 20},
        {"PushButton1", none, "+", 165, 195, 30, 20},
        {"PushButton2", none, "-", 207, 195, 30, 20},
        {"gradient_box", none, "Color\tLoc", 57, 220, 183, 93},
        {"linear", none, "Linear", 57, 315, 70, 20},
        {"Radial", none, "Radial", 127, 315, 70, 20},
        {"ang_rad_label", none, "Angle", 57, 342, 43, 20},
        {"ang_rad", none, "0", 101, 341, 43, 22},
        {"ang_menu", none, nullptr, 101, 341, 52, 20},
        {"odd_even", 2, "All Pages", 260, 315, 85, 20},
        {"odd_even", 0, "Odd Pages", 352, 315, 94, 20},
        {"odd_even", 1, "Even Pages", 452, 315, 100, 20},
        {"odd_even", 3, "Selected", 557, 315, 84, 20},
        {"pg_no", none, "", 270, 341, 345, 22},
        {"pg_label", none, "e.g. 1,5-7,10", 605, 341, 100, 20},
    };
    expect_placed(pagetools::shapes::layout(), table);
    std::map<std::pair<QString, int>, const ui::control_record*> records;
    for (const ui::control_record& r : pagetools::shapes::layout())
        records.emplace(std::pair{r.name, r.index}, &r);
    // The shape buttons are one group in their placard, the page buttons another.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(records.at({"line_box", i})->parent, "Placard1");
    EXPECT_EQ(records.at({"odd_even", 2})->parent, "TabPanel1");
    // The colour menus hold their form's eight colours, on the first, until they open.
    for (const char* name : {"fill_color_picker", "stroke_color_picker"}) {
        EXPECT_EQ(records.at({name, none})->rows,
                  (QStringList{"Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"}))
            << name;
        EXPECT_EQ(records.at({name, none})->value, 0) << name;
    }
}

// The controls are made in the form's order, the shape buttons 1, 2, 0, 3, 4 (the stop
// list's record text, which no user sees, right after the list).
TEST_F(ShapesWindow, ItsControlsAreMadeInTheFormsOrder)
{
    auto* w = open<probe>();
    const QStringList table = {
        "help_button", "copyright_label", "TabPanel1", "action_button", "progress", "pdf_file", "Label1", "Label11",
        "fill_color_picker", "Label12", "p_y1", "Label17", "p_x1", "Label18", "odd_even", "odd_even", "odd_even",
        "Label21", "pg_no", "odd_even", "fill_col", "Placard1", "line_box", "line_box", "line_box", "line_box",
        "line_box", "p_y2", "type_def2",
        // the second group
        "p_x2", "type_def1", "Label22", "stroke_color_picker", "Label13", "stroke_col", "p_t", "type_def3", "Label23",
        "pg_label", "Label27", "fill_opacity", "fill_opacity_slider", "Label29", "stroke_opacity",
        "stroke_opacity_slider", "Label30", "p_r", "type_def4", "r_n", "type_def5", "r_x", "r_y", "type_def6",
        "rx_label", "ry_label", "gradient_box", "gradient_stops", "PushButton1", "PushButton2", "Label31",
        // the third group
        "PushButton3", "linear", "Radial", "ang_rad_label", "ang_rad", "ang_menu", "p_a", "type_def7", "anchor", "dash",
        "Label32", "dash_string", "script_button", "Timer1"};
    EXPECT_EQ(made_in_order(*w), table.join(' ').toStdString());
    QList<int> shape_buttons;
    for (const ui::control_record& r : pagetools::shapes::layout())
        if (r.name == "line_box")
            shape_buttons << r.index;
    EXPECT_EQ(shape_buttons, QList<int>({1, 2, 0, 3, 4}));
}

TEST_F(ShapesWindow, TheKindShowsItsFieldsAndALineItsLengthWithAnAngle)
{
    auto* w = open<probe>();
    // A circle's second field is its radius: no height and no unit after it.
    w->line_box(2)->set_value(true);
    EXPECT_FALSE(w->text_field("p_y2")->isVisible());
    EXPECT_FALSE(w->label("Label22")->isVisible());
    EXPECT_EQ(w->label("Label18")->text(), "Circle Centre X");
    w->line_box(3)->set_value(true);
    EXPECT_TRUE(w->text_field("p_y2")->isVisible());
    EXPECT_TRUE(w->text_field("p_y2")->isEnabled());
    EXPECT_TRUE(w->label("Label22")->isVisible());
    EXPECT_EQ(w->label("type_def2")->text(), "Ht.");
    // A line at an angle takes its length and no end Y, and may be anchored.
    w->line_box(0)->set_value(true);
    w->text_field("p_a")->set_text("30");
    EXPECT_EQ(w->label("type_def1")->text(), "Length");
    EXPECT_FALSE(w->text_field("p_y2")->isEnabled());
    EXPECT_TRUE(w->anchor()->isEnabled());
    w->anchor()->set_list_index(2);
    EXPECT_EQ(w->ali, "RB");
    w->text_field("p_a")->set_text("");
    EXPECT_EQ(w->label("type_def1")->text(), "End Point X");
    EXPECT_TRUE(w->text_field("p_y2")->isEnabled());
    EXPECT_EQ(w->anchor()->list_index(), 0);
    EXPECT_EQ(w->ali, "LB");
    EXPECT_FALSE(w->anchor()->isEnabled());
    // Choosing the line takes its anchor away, an angle typed before or not; a new angle
    // gives it back.
    w->line_box(1)->set_value(true);
    w->text_field("p_a")->set_text("45");
    w->line_box(0)->set_value(true);
    EXPECT_FALSE(w->anchor()->isEnabled());
    w->text_field("p_a")->set_text("30");
    EXPECT_TRUE(w->anchor()->isEnabled());
}

// Tab leads through the tab's controls by their tab numbers (the shape buttons in their
// placard's place, in their own order), then to HELP and the hidden SCRIPT; the controls
// hidden or disabled at the time are passed over.
TEST_F(ShapesWindow, TabLeadsThroughTheFormByItsTabNumbers)
{
    auto* w = open<probe>();
    struct stop {
        int tab;
        const char* name;
        int index = ui::no_index;
    };
    std::vector<stop> page = {
        {13, "pdf_file"},         {69, "p_x1"},          {67, "p_y1"},
        {105, "p_x2"},            {103, "p_y2"},         {148, "p_a"},
        {123, "p_r"},             {125, "r_n"},          {128, "r_x"},
        {129, "r_y"},             {58, "fill_color_picker"}, {117, "fill_opacity"},
        {118, "fill_opacity_slider"}, {98, "fill_col"},  {108, "stroke_color_picker"},
        {120, "stroke_opacity"},  {121, "stroke_opacity_slider"}, {110, "stroke_col"},
        {111, "p_t"},             {152, "dash"},         {154, "dash_string"},
        {137, "PushButton3"},     {134, "PushButton1"},  {135, "PushButton2"},
        {133, "gradient_box"},   {139, "linear"},       {140, "Radial"},
        {142, "ang_rad"},         {143, "ang_menu"},     {86, "odd_even", 2},
        {84, "odd_even", 0},      {85, "odd_even", 1},   {97, "odd_even", 3},
        {96, "pg_no"},            {151, "anchor"},
    };
    for (int i = 0; i <= 4; ++i) // the placard's tab number, 102
        page.push_back({102, "line_box", i});
    std::stable_sort(page.begin(), page.end(), [](const stop& a, const stop& b) { return a.tab < b.tab; });
    std::vector<QWidget*> order;
    for (const stop& s : page)
        order.push_back(w->find<QWidget>(s.name, s.index));
    order.push_back(w->find<QWidget>("help_button"));
    order.push_back(w->find<QWidget>("script_button"));
    expect_focus_order(order);
}

TEST_F(ShapesWindow, TheStartButtonAndTheScriptWordOpenIt)
{
    expect_start_button_and_script_word_open<pagetools::shapes>(pagetools::register_shapes_tool, "shapes");
}

// Before it opens the window holds no shape, anchor or page choice of its own; then
// each follows the button pressed last.
TEST_F(ShapesWindow, ItsOwnChoicesStartEmptyAndFollowTheButtons)
{
    auto* w = new probe;
    keep(w);
    EXPECT_EQ(w->lbc, 0);
    EXPECT_EQ(w->sindex, 0);
    EXPECT_EQ(w->ali, "");
    w->open();
    EXPECT_EQ(w->ali, "LB");
    w->odd_even(3)->set_value(true);
    EXPECT_EQ(w->sindex, 3);
    w->odd_even(1)->set_value(true);
    EXPECT_EQ(w->sindex, 1);
}

// Typing a page list changes nothing else on the form: the page choice and the field stay.
TEST_F(ShapesWindow, APageListTypedChangesNothingElse)
{
    auto* w = open<probe>();
    w->odd_even(3)->set_value(true); // "Selected"
    w->pg_no()->set_text("2-3");
    w->pg_no_TextChange();
    EXPECT_EQ(w->pg_no()->text(), "2-3");
    EXPECT_TRUE(w->pg_no()->isEnabled());
    EXPECT_TRUE(w->odd_even(3)->value());
    EXPECT_EQ(w->sindex, 3);
}

TEST_F(ShapesWindow, TheKindRelabelsTheFieldsAndChoosesItsAnchor)
{
    auto* w = open<probe>();
    w->line_box(2)->set_value(true);
    EXPECT_EQ(w->label("type_def1")->text(), "Circle Radius");
    EXPECT_FALSE(w->text_field("p_y2")->isVisible());
    EXPECT_EQ(w->anchor()->text(), "Centre Centre");
    EXPECT_EQ(w->ali, "CC");
    w->line_box(1)->set_value(true);
    EXPECT_EQ(w->anchor()->text(), "Left Bottom");
    EXPECT_TRUE(w->text_field("p_r")->isVisible());
    w->text_field("p_x2")->set_text("20");
    w->text_field("r_n")->set_text("3");
    EXPECT_EQ(w->text_field("r_x")->text(), "20");
    EXPECT_EQ(w->text_field("r_y")->text(), "0");
    w->dash()->set_value(true);
    EXPECT_EQ(w->text_field("dash_string")->text(), "1 1,0");
}

TEST_F(ShapesWindow, OpacitySlidersFollowTheirFieldsAndTheColours)
{
    auto* w = open<probe>();
    EXPECT_EQ(ui::check_layout(*w).join('\n').toStdString(), "");
    // A line opens with no fill and a black stroke.
    EXPECT_EQ(w->fill_opacity()->text(), "0");
    EXPECT_FALSE(w->fill_opacity_slider()->isEnabled());
    EXPECT_EQ(w->stroke_opacity()->text(), "100");
    EXPECT_EQ(w->stroke_opacity_slider()->value(), 100);

    core::color_picker::of(w->fill_color_picker())->set_color("Red");
    EXPECT_EQ(w->fill_col()->text(), "0 1 1 0");
    EXPECT_EQ(w->fill_opacity()->text(), "100");
    EXPECT_TRUE(w->fill_opacity_slider()->isEnabled());
    w->fill_opacity()->set_text("40");
    EXPECT_EQ(w->fill_opacity_slider()->value(), 40);
    core::color_picker::of(w->fill_color_picker())->set_color("Blue");
    EXPECT_EQ(w->fill_opacity()->text(), "40");
    w->fill_opacity_slider()->set_value(37);
    EXPECT_EQ(w->fill_opacity()->text(), "37");
    EXPECT_EQ(w->settings().fill_opacity, 37.0);

    struct stroke_case {
        int kind;
        const char* colour;
        const char* thickness, *opacity;
        bool enabled;
    };
    const stroke_case cases[] = {
        {0, "None", ".25", "0", false},
        {1, "None", "0", "0", false},
        {2, "Blue", "0.25", "100", true},
    };
    for (const stroke_case& c : cases) {
        SCOPED_TRACE(c.colour);
        w->line_box(c.kind)->set_value(true);
        w->text_field("p_t")->set_text("2");
        core::color_picker::of(w->stroke_color_picker())->set_color(c.colour);
        EXPECT_EQ(w->text_field("p_t")->text(), c.thickness);
        EXPECT_EQ(w->stroke_opacity()->text(), c.opacity);
        EXPECT_EQ(w->stroke_opacity_slider()->isEnabled(), c.enabled);
        EXPECT_EQ(w->stroke_opacity_slider()->value(), c.enabled ? 100 : 0);
    }
    // A custom colour that gives no colour (a cancelled dialog, or a replay) keeps the
    // colour before, and the row is not "None": opacity back on, the thickness reset.
    w->line_box(1)->set_value(true);
    core::color_picker::of(w->stroke_color_picker())->set_color("None");
    expect_custom_without_colour(w->stroke_color_picker(), w->stroke_col(), "None", w->stroke_opacity(),
                                 w->stroke_opacity_slider(), w->text_field("p_t"));
    w->stroke_opacity()->set_text("abc");
    EXPECT_EQ(w->stroke_opacity()->text(), "0");
    EXPECT_EQ(w->stroke_opacity_slider()->value(), 0);
    vexa_test::save_screenshot(w->frame(), "shapes_window");
}

TEST_F(ShapesWindow, TheGradientSettingsTextHoldsTheControlsAsTheyStand)
{
    auto* w = open<probe>();
    EXPECT_EQ(w->get_gradient().toStdString(), "linear@0%radial@0%ang_menu@0%ang_rad@0%gradient_box@%text_col@Gradient%"
                                               "stroke_col@0 0 0 1%stroke_width@0.25%fill_opacity@0%stroke_opacity@100");
    w->line_box(1)->set_value(true);
    core::color_picker::of(w->fill_color_picker())->set_color("Black");
    w->gradient().add_stop();
    EXPECT_EQ(w->get_gradient().section(u'%', 4, 4), "gradient_box@0 0 0 1*") << "one stop has no place yet";
    for (QWidget* c : std::initializer_list<QWidget*>{w->gradient().linear(), w->gradient().radial(),
                                                      w->gradient().ang_menu(), w->gradient().ang_rad()})
        EXPECT_FALSE(c->isEnabled()) << "one stop makes no gradient";
    core::color_picker::of(w->fill_color_picker())->set_color("Red");
    w->gradient().add_stop();
    w->gradient().ang_menu()->set_list_index(1);
    w->text_field("p_t")->set_text("1");
    w->fill_opacity()->set_text("100");
    EXPECT_EQ(w->get_gradient(), "linear@1%radial@0%ang_menu@1%ang_rad@90%gradient_box@0 0 0 1*0.00$0 1 1 0*1%"
                                 "text_col@Gradient%stroke_col@0 0 0 1%stroke_width@1%fill_opacity@100%"
                                 "stroke_opacity@100");
    EXPECT_EQ(w->get_gradient(), w->get_gradient()) << "reading changes nothing";
    core::color_picker::of(w->fill_color_picker())->set_color("Cyan");
    w->gradient().list()->set_list_index(0);
    w->gradient().add_stop();
    EXPECT_EQ(w->gradient().list()->list_index(), 0) << "a stop is added at the end, the selection left where it was";
    w->gradient().ang_rad()->setEnabled(false);
    w->gradient().radial()->set_value(true);
    EXPECT_TRUE(w->gradient().ang_rad()->isEnabled()) << "the radius is there to be typed";
    const QStringList items = w->get_gradient().split(u'%');
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[1], "radial@1");
    EXPECT_EQ(items[2], "ang_menu@0");
    EXPECT_EQ(items[3], "ang_rad@1.02");
    EXPECT_EQ(items[4], "gradient_box@0 0 0 1*0.00$0 1 1 0*0.50$1 0 0 0*1");
    EXPECT_TRUE(w->gradient().linear()->isEnabled());
    // A click on a location opens it for typing, a click on a colour only selects; the
    // click goes on to select its row either way.
    ui::list_box* stops = w->gradient().list();
    EXPECT_FALSE(stops->on_cell_click(1, 1, 2, 2));
    EXPECT_NE(stops->indexWidget(stops->model()->index(1, 1)), nullptr) << "the location is open for typing";
    EXPECT_EQ(stops->list_index(), 1);
    EXPECT_FALSE(stops->on_cell_click(2, 0, 2, 2));
    EXPECT_EQ(stops->indexWidget(stops->model()->index(2, 0)), nullptr);
    // "-" needs a selected stop; it then selects the last one left.
    w->gradient().list()->set_list_index(-1);
    w->gradient().remove_stop();
    EXPECT_EQ(w->gradient().stops().size(), 3u);
    w->gradient().list()->set_list_index(0);
    w->gradient().remove_stop();
    EXPECT_EQ(w->get_gradient().split(u'%')[4], "gradient_box@0 1 1 0*0.00$1 0 0 0*1.00");
    EXPECT_EQ(w->gradient().list()->list_index(), 1);
    EXPECT_TRUE(w->gradient().radial()->value()) << "two stops keep the radial gradient";
    w->gradient().remove_stop();
    EXPECT_FALSE(w->gradient().radial()->value());
    EXPECT_FALSE(w->gradient().radial()->isEnabled());
}

// Each stop's cell has a thin black line along its left and top edge, under the list's
// own drawing; the list has its vertical scroll bar and keeps its columns.
TEST_F(ShapesWindow, TheStopsListDrawsTheThinGridAndKeepsItsColumns)
{
    auto* w = open<probe>();
    ui::list_box* box = w->gradient().list();
    // The user does not resize the columns: "Color" stays 110 pixels, "Loc" the rest.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(box->horizontalHeader()->sectionResizeMode(c), QHeaderView::Fixed) << c;
    EXPECT_EQ(box->columnWidth(0), 110);
    // Its scroll bar stands at the right also while every stop shows.
    EXPECT_TRUE(box->verticalScrollBar()->isVisible());
    ASSERT_TRUE(bool(box->on_cell_background_paint));
    QImage cell(20, 10, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter p(&cell);
    EXPECT_FALSE(box->on_cell_background_paint(p, 0, 1, cell.rect()));
    p.end();
    EXPECT_LT(cell.pixelColor(0, 5).lightness(), 200) << "the left edge";
    EXPECT_LT(cell.pixelColor(10, 0).lightness(), 200) << "the top edge";
    EXPECT_EQ(cell.pixelColor(10, 5), QColor(Qt::white)) << "nothing inside";
}

TEST_F(ShapesWindow, RecordingWritesTheStepThenResetsTheFields)
{
    const QString a = make_pdf(path("a.pdf"), 1);
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<probe>();
    w->line_box(1)->set_value(true);
    for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
             {"p_x1", "20"}, {"p_y1", "20"}, {"p_x2", "100"}, {"p_y2", "50"}, {"r_n", "2"}})
        w->text_field(name)->set_text(text);
    core::color_picker::of(w->fill_color_picker())->set_color("Cyan");
    w->gradient().add_stop();
    w->gradient().add_stop();
    w->dash()->set_value(true);
    w->odd_even(3)->set_value(true);
    w->pg_no()->set_text("1");
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"a_shapes.pdf file created."});
    ASSERT_TRUE(core::script_file_out->close());
    const std::string recorded = vexa_test::read_file(path("rec.sts").toStdString());
    EXPECT_NE(recorded.find("line_box~0,1,0,0,0|"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("|p_x2~100"), std::string::npos) << recorded;

    // The fields are back at their defaults for the next step.
    EXPECT_TRUE(w->line_box(0)->value());
    for (const char* name : {"p_x1", "p_y1", "p_x2", "p_y2", "p_a", "p_r"})
        EXPECT_EQ(w->text_field(name)->text(), "") << name;
    EXPECT_EQ(w->text_field("p_t")->text(), "0.25");
    EXPECT_EQ(w->text_field("r_n")->text(), "0");
    EXPECT_FALSE(w->dash()->value());
    EXPECT_EQ(w->gradient().list()->row_count(), 0);
    EXPECT_FALSE(w->gradient().linear()->isEnabled());
    EXPECT_EQ(w->gradient().ang_rad()->text(), "0");
    EXPECT_TRUE(w->odd_even(2)->value());
    EXPECT_EQ(w->pg_no()->text(), "All");
    EXPECT_EQ(w->action_button()->text(), "Add Lines, Boxes or Circles");
}

TEST_F(ShapesWindow, ALineAtAnAngleRunsBackFromItsOriginForANegativeEndX)
{
    // A white A4 page; a thick black line from 100 mm, 100 mm at 0 degrees, End X -40 mm.
    const QString a = make_pdf(path("a.pdf"), 1, {.width = 595, .height = 842, .content = [](auto&, double, double) {}});
    auto* w = open<probe>();
    for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
             {"p_x1", "100"}, {"p_y1", "100"}, {"p_a", "0"}, {"p_x2", "-40"}, {"p_t", "10"}})
        w->text_field(name)->set_text(text);
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"a_shapes.pdf file created."});
    // 10 dpi: a pixel is 2.54 mm; y is measured up from the page's foot (297 mm high).
    const QImage page = render(path("a_shapes.pdf"), 1, 10);
    const auto at_mm = [&](double x, double y_from_bottom) {
        return page.pixelColor(int(x / 2.54), int((297 - y_from_bottom) / 2.54));
    };
    EXPECT_FALSE(is_white(at_mm(80, 100))) << "drawn to the left of the origin";
    EXPECT_TRUE(is_white(at_mm(120, 100))) << "nothing to the right";
}

// A new shape kind selects "None" and "Black" in the pickers; a picker that holds its
// colour already raises nothing, so a thickness typed under a black stroke stays.
TEST_F(ShapesWindow, AShapeKindLeavesAPickerThatHoldsItsColourAlone)
{
    auto* w = open<probe>();
    EXPECT_EQ(w->fill_col()->text(), "None");
    EXPECT_EQ(w->stroke_col()->text(), "0 0 0 1");
    EXPECT_EQ(w->text_field("p_t")->text(), "0.25");
    w->text_field("p_t")->set_text("2");
    w->line_box(1)->set_value(true);
    EXPECT_EQ(w->text_field("p_t")->text(), "2") << "the stroke stayed Black";
    core::color_picker::of(w->stroke_color_picker())->set_color("Blue");
    w->text_field("p_t")->set_text("3");
    w->line_box(2)->set_value(true);
    EXPECT_EQ(w->stroke_col()->text(), "0 0 0 1");
    EXPECT_EQ(w->text_field("p_t")->text(), "0.25") << "Blue to Black resets the thickness";
}

// What the action button shows while a run works: the caption each time it is painted,
// and whether the progress bar inside it ever came into view.
class run_watch : public QObject {
public:
    run_watch(ui::bevel_button* button, QWidget* bar) : button_(button)
    {
        button->installEventFilter(this);
        bar->installEventFilter(this);
    }
    QStringList captions;
    bool bar_shown = false;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (target == button_ && event->type() == QEvent::Paint && (captions.isEmpty() || captions.back() != button_->text()))
            captions << button_->text();
        if (target != button_ && event->type() == QEvent::Show)
            bar_shown = true;
        return false;
    }

private:
    ui::bevel_button* button_;
};

TEST_F(ShapesWindow, ARunShowsReadingPdfAndNoProgressBar)
{
    const QString a = make_pdf(path("a.pdf"), 3);
    auto* w = open<probe>();
    run_watch watch(w->action_button(), w->find<QWidget>("progress"));
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"a_shapes.pdf file created."});
    EXPECT_FALSE(watch.bar_shown);
    const QString resting = "Add Lines, Boxes or Circles";
    if (!watch.captions.isEmpty() && watch.captions.front() == resting)
        watch.captions.removeFirst(); // painted before the drop
    EXPECT_EQ(watch.captions, (QStringList{"Reading PDF", resting}));
}

// The window's write_pdf adds its shapes to the input being processed, beside it.
TEST_F(ShapesWindow, WritePdfAddsTheShapesToTheInputBeingProcessed)
{
    const QString a = make_pdf(path("a.pdf"), 3);
    auto* w = open<probe>();
    w->pdf_in = a;
    toolkit::reporter report;
    const toolkit::write_result r = w->write_pdf(report, {a});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("a_shapes.pdf"));
    EXPECT_EQ(read_pages(r.output).size(), 3u);
}

TEST_F(ShapesWindow, NoSummaryFollowsALastFileThatFailed)
{
    const QString a = make_pdf(path("a.pdf"), 1), b = make_pdf(path("b.pdf"), 1);
    const QString broken = make_broken(path("broken.pdf"));
    struct run_case {
        const char* name;
        QStringList files;
        bool summary;
    };
    const run_case cases[] = {
        {"the middle file fails", {a, broken, b}, true},
        {"the last file fails", {a, b, broken}, false},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = open<probe>();
        const qsizetype before = answers.messages().size();
        w->action_button_DropObject(c.files);
        const QStringList told = answers.messages().mid(before);
        // The summary counts the files written.
        EXPECT_EQ(told.contains("Shapes added to 2 files."), c.summary) << told.join(" | ").toStdString();
        EXPECT_EQ(told.size(), c.summary ? 2 : 1) << told.join(" | ").toStdString();
        w->close();
        flush();
    }
}

// The window's lengths are millimetres whatever the program's unit: the record says so,
// and a replay under inches puts the same millimetres back.
TEST_F(ShapesWindow, ItsRecordedLengthsAreMillimetresUnderAnyUnit)
{
    core::pref_unit = "in";
    auto* w = open<probe>();
    w->line_box(1)->set_value(true);
    w->text_field("p_x1")->set_text("20");
    w->text_field("p_r")->set_text("3");
    toolkit::script_record record;
    w->write_record(record);
    EXPECT_EQ(record.value("p_x1").value_or("?"), "20mm");
    w->close();
    flush();
    auto* replayed = open<probe>();
    replayed->read_record(record);
    EXPECT_EQ(replayed->text_field("p_x1")->text(), "20.00");
    EXPECT_EQ(replayed->text_field("p_r")->text(), "3.00");
    EXPECT_EQ(core::pref_unit, "in");
}

// The repeat steps are plain fields beside their "X mm" and "Y mm" captions: a replay
// puts back the number that was typed, not the recorded length with its unit.
TEST_F(ShapesWindow, ReplayedRepeatStepsShowTheNumberThatWasTyped)
{
    auto* w = open<probe>();
    w->line_box(1)->set_value(true);
    w->text_field("r_n")->set_text("2");
    w->text_field("r_x")->set_text("5");
    w->text_field("r_y")->set_text("-7.5");
    toolkit::script_record record;
    w->write_record(record);
    w->close();
    flush();
    struct step_case {
        const char* name;
        QString line;
        QString r_x, r_y;
    };
    const std::vector<step_case> cases = {
        {"as recorded", record.line(), "5", "-7.5"},
        {"written without units", "r_n~2|r_x~5|r_y~0", "5", "0"},
        {"in another unit", "r_n~2|r_x~1in|r_y~0.5cm", "25.4", "5"},
        {"not a number", "r_n~2|r_x~abc|r_y~", "abc", ""},
    };
    for (const step_case& c : cases) {
        auto* replayed = open<probe>();
        replayed->read_record(toolkit::script_record::parse(c.line));
        EXPECT_EQ(replayed->r_x()->text(), c.r_x) << c.name;
        EXPECT_EQ(replayed->r_y()->text(), c.r_y) << c.name;
        toolkit::script_record again;
        replayed->write_record(again);
        EXPECT_EQ(again.value("r_x").value_or("?"), c.r_x.isEmpty() || c.r_x == "abc" ? c.r_x : c.r_x + "mm") << c.name;
        replayed->close();
        flush();
    }
}

class ShapesWindowRecord : public record_round_trip_test {};

TEST_F(ShapesWindowRecord, TheRecordGivesBackTheSettings)
{
    const std::vector<controls_case<probe>> cases =
        {
            {"as it opens", [](probe&) {}},
            {"repeated red circles on page 2",
             [](probe& w) {
        w.line_box(2)->set_value(true);
        w.text_field("p_x1")->set_text("30");
        w.text_field("p_y1")->set_text("-30");
        w.text_field("p_x2")->set_text("10");
        w.text_field("r_n")->set_text("2");
        w.text_field("r_x")->set_text("25");
        core::color_picker::of(w.fill_color_picker())->set_color("Red");
        w.text_field("fill_opacity")->set_text("50");
        w.odd_even(3)->set_value(true);
        w.pg_no()->set_text("2");
             }},
            {"gradient box",
             [](probe& w) {
        w.line_box(1)->set_value(true);
        w.text_field("p_x1")->set_text("20");
        w.text_field("p_y1")->set_text("20");
        w.text_field("p_x2")->set_text("100");
        w.text_field("p_y2")->set_text("50");
        core::color_picker::of(w.fill_color_picker())->set_color("Cyan");
        w.gradient().add_stop();
        core::color_picker::of(w.fill_color_picker())->set_color("Yellow");
        w.gradient().add_stop();
        core::color_picker::of(w.fill_color_picker())->set_color("Gradient");
        core::color_picker::of(w.stroke_color_picker())->set_color("None");
        w.dash()->set_value(true);
             }},
                                            };
    // A place's text counts only by whether it is empty or begins with "-": "30", the
    // recorded "30mm" and the replayed "30.00" are the same place.
    const auto same = [](pagetools::shapes_settings a, pagetools::shapes_settings b) {
        for (pagetools::shapes_settings* s : {&a, &b})
            for (QString* t : {&s->p_x1_text, &s->p_y1_text, &s->p_x2_text, &s->p_y2_text})
                *t = t->isEmpty() ? QString() : t->startsWith(u'-') ? QStringLiteral("-") : QStringLiteral("+");
        return a == b;
    };
    check_round_trip<probe, pagetools::shapes_settings>(
        cases,
        [](const toolkit::script_record& r) {
        pagetools::shapes_settings s;
        toolkit::settings_from_record(pagetools::shapes_table(), r, s, pagetools::shapes_unit);
        return s;
        },
        same);
}

} // namespace

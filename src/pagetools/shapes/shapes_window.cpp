/*
 * Builds the Add Shapes form and keeps its fields consistent as the user or a script changes them.
 * layout() lists the controls by name, wire() ties their events to the handlers, and open_tool()
 * puts the form in its starting state, relying on wire() having made gradient_. Handlers write
 * into other controls, which can run further handlers; lbc, set by line_box_Action, tells several
 * of them which shape is chosen. settings() reads the controls back through the shared table when
 * a run needs the values.
 */
#include "pagetools/shapes/shapes_window.h"


#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "pagetools/common/stamp_form.h"
#include "ui/focus_order.h"
#include "ui/list_columns.h"

namespace pagetools {

namespace {
using stamp_form::caption_label;
using stamp_form::field_row;
using stamp_form::number_row;
using stamp_form::plain_label;
using stamp_form::tab;

// Rows run left to right from the bottom up and must match anchor_array row by row, because
// anchor_Change turns a row of either list into a code by its number.
const QStringList anchor_name = {"Left Bottom",  "Centre Bottom", "Right Bottom", "Left Centre", "Centre Centre",
                                 "Right Centre", "Left Top",      "Centre Top",   "Right Top"};
const QStringList anchor_array = {"LB", "CB", "RB", "LC", "CC", "RC", "LT", "CT", "RT"};

const gradient_editor::placement& gradient_place()
{
    // ang_rad and ang_menu share the place 101, 341, so when both are visible, as open_tool leaves
    // them, one covers the other.
    static const gradient_editor::placement p = {
        .caption_name = "Label31",
        .add_name = "PushButton1",
        .del_name = "PushButton2",
        .caption = {57, 195, 58, 20},
        .clear = {123, 195, 30, 20},
        .add = {165, 195, 30, 20},
        .del = {207, 195, 30, 20},
        .list = {57, 220, 183, 93},
        .linear = {57, 315, 70, 20},
        .radial = {127, 315, 70, 20},
        .ang_label = {57, 342, 43, 20},
        .ang_rad = {101, 341, 43, 22},
        .ang_menu = {101, 341, 52, 20},
    };
    return p;
}

} // namespace

shapes::shapes()
    : page_tool_window({.word = "shapes",
                        .open_dialog_title = "Select PDF files to add shapes",
                        .current_file = "pdf_file"})
{
    build({.title = "Add Shapes", .width = 900, .height = 600}, layout());
}

shapes::~shapes() = default;

// The names are the link to the rest of the tool: wire(), the handlers and shapes_table() refer to
// controls by them, so a renamed row has to be renamed there as well. The radio buttons of a group
// share one name and are told apart by member, whose number is the index the handlers get.
const std::vector<ui::control_record>& shapes::layout()
{
    using ui::kind;
    using ui::record;
    // Built on the first call and kept, so the reference returned stays valid for later windows.
    static const std::vector<ui::control_record> rows = [] {
        // The gradient editor's rows, taken by name where the form makes them.
        const std::vector<ui::control_record> editor = gradient_editor::rows(gradient_place(), tab);
        const auto g = [&editor](const char* name) { return gradient_editor::row(editor, name); };
        return std::vector<ui::control_record>{
            help_row(),
            copyright_row(),
            record(kind::tab_panel, tab, 46, 23, 800, 525).items({"ADD SHAPES"}),
            record(kind::bevel_button, "action_button", 252, 434, 396, 78)
                .caption("Add Lines, Boxes or Circles")
                .no_focus()
                .inside(tab),
            record(kind::progress_bar, "progress", 263, 487, 374, 20).range(0, 100, 0).inside("action_button"),
            field_row("pdf_file", 345, 406, 299).disabled(),
            caption_label("Label1", 234, 406, 100, "PDF Filename"),
            drop_note_row(252, 515, tab),
            stamp_form::colour_menu("fill_color_picker", 369, 237),
            caption_label("Label12", 279, 238, 78, "Fill Colour"),
            number_row("p_y1", 470, 133, 50),
            caption_label("Label17", 443, 133, 20, "Y"),
            number_row("p_x1", 391, 132, 50),
            caption_label("Label18", 259, 133, 127, "Origin X"),
            record(kind::radio_button, "odd_even", 352, 315, 94, 20).member(0).caption("Odd Pages").inside(tab),
            record(kind::radio_button, "odd_even", 452, 315, 100, 20).member(1).caption("Even Pages").inside(tab),
            record(kind::radio_button, "odd_even", 260, 315, 85, 20).member(2).caption("All Pages").selected(1).inside(tab),
            plain_label("Label21", 525, 133, 28, "mm"),
            field_row("pg_no", 270, 341, 345),
            record(kind::radio_button, "odd_even", 557, 315, 84, 20).member(3).caption("Selected").inside(tab),
            field_row("fill_col", 695, 237, 80, "0 0 0 1").hidden(),
            // The shape's kind: its own group in the placard.
            record(kind::placard, "Placard1", 254, 93, 391, 27).inside(tab),
            record(kind::radio_button, "line_box", 342, 97, 52, 20).member(1).caption("Box").inside("Placard1"),
            record(kind::radio_button, "line_box", 413, 97, 55, 20).member(2).caption("Circle").inside("Placard1"),
            record(kind::radio_button, "line_box", 267, 97, 70, 20).member(0).caption("Line").inside("Placard1"),
            record(kind::radio_button, "line_box", 495, 97, 55, 20).member(3).caption("Oval").inside("Placard1"),
            record(kind::radio_button, "line_box", 562, 97, 76, 20).member(4).caption("Triangle").inside("Placard1"),
            number_row("p_y2", 470, 162, 50),
            caption_label("type_def2", 443, 163, 23, "Y"), // wider by what the circle's "mm" needs
            number_row("p_x2", 391, 162, 50),
            caption_label("type_def1", 287, 163, 100, "End Point X"),
            plain_label("Label22", 525, 163, 28, "mm"),
            stamp_form::colour_menu("stroke_color_picker", 369, 269),
            caption_label("Label13", 257, 270, 100, "Stroke Colour"),
            field_row("stroke_col", 695, 288, 80, "0 0 0 1").hidden(),
            number_row("p_t", 703, 264, 50, "0.25"),
            caption_label("type_def3", 654, 265, 43, "Thick"),
            plain_label("Label23", 756, 264, 28, "pt"),
            stamp_form::hint_label("pg_label", 605, 341, 100, "e.g. 1,5-7,10"),
            caption_label("Label27", 464, 238, 55, "Opacity"),
            number_row("fill_opacity", 528, 238, 38, "100"),
            stamp_form::slider_row("fill_opacity_slider", 571, 240, 81),
            caption_label("Label29", 464, 267, 55, "Opacity"),
            number_row("stroke_opacity", 528, 267, 38, "100"),
            stamp_form::slider_row("stroke_opacity_slider", 571, 269, 81),
            stamp_form::hint_label("Label30", 233, 196, 434,
                                   "Leave fields blank for centre of page, negative values for distances from right or top"),
            number_row("p_r", 606, 162, 41, "0"),
            caption_label("type_def4", 559, 163, 40, "Rad"),
            number_row("r_n", 740, 133, 41, "0"),
            caption_label("type_def5", 682, 133, 49, "Repeat"),
            number_row("r_x", 724, 181, 41, "0"),
            number_row("r_y", 781, 181, 41, "0"),
            plain_label("type_def6", 787, 134, 41, "Times", ui::align::centre),
            // Shown as laid out: the count's handler hides them once a count of 0 is typed.
            plain_label("rx_label", 727, 157, 41, "X mm", ui::align::centre),
            plain_label("ry_label", 777, 157, 41, "Y mm", ui::align::centre),
            g("gradient_box"),
            g("gradient_stops"),
            g("PushButton1"),
            g("PushButton2"),
            g("Label31"),
            g("PushButton3"),
            g("linear"),
            g("Radial"),
            g("ang_rad_label"),
            g("ang_rad"),
            g("ang_menu"),
            number_row("p_a", 606, 133, 41),
            caption_label("type_def7", 559, 134, 40, "Angle"),
            record(kind::popup_menu, "anchor", 105, 132, 131, 20).items(anchor_name).selected(0).inside(tab),
            record(kind::check_box, "dash", 781, 265, 54, 20).caption("Dash").inside(tab),
            caption_label("Label32", 54, 132, 47, "Anchor"),
            field_row("dash_string", 779, 288, 59),
            record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
            timer_row(),
        };
    }();
    return rows;
}

void shapes::wire()
{
    tool_window::wire();
    core::page_list::attach(pg_no());
    pg_no()->on_text_change = [this] { pg_no_TextChange(); };
    // The place and size fields are lengths in the window's millimetres.
    for (const char* name : {"p_x1", "p_y1", "p_x2", "p_y2"})
        core::measure_n::attach(text_field(name), shapes_unit);
    core::measure::attach(p_r(), shapes_unit);
    p_t()->on_got_focus = [this] { p_t_GotFocus(); };
    fill_opacity()->on_text_change = [this] { fill_opacity_TextChange(); };
    fill_opacity_slider()->on_value_changed = [this] { fill_opacity_slider_ValueChanged(); };
    stroke_opacity()->on_text_change = [this] { stroke_opacity_TextChange(); };
    stroke_opacity_slider()->on_value_changed = [this] { stroke_opacity_slider_ValueChanged(); };
    core::color_picker::attach(fill_color_picker());
    core::color_picker::attach(stroke_color_picker());
    // Made before the lines below that use gradient_. The separators equal those in
    // parse_shape_stops, so the stops text can be read back, and the lambda fetches the fill
    // colour at the moment it is asked for rather than now.
    gradient_ = std::make_unique<gradient_editor>(*this, gradient_editor::style{u'$', u'^', QStringLiteral("1.02")}, gradient_place(),
                                                  [this] { return fill_col()->text(); });
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton2()->on_action = [this] { PushButton2_Action(); };
    gradient_->answer_through(*this);
    gradient_->list()->on_cell_background_paint = [this](QPainter& g, int row, int column, const QRect& cell) {
        return gradient_box_CellBackgroundPaint(g, row, column, cell);
    };
    for (int i = 0; i <= 4; ++i)
        line_box(i)->on_action = [this, i] { line_box_Action(i); };
    for (int i = 0; i <= 3; ++i)
        odd_even(i)->on_action = [this, i] { odd_even_Action(i); };
    anchor()->on_change = [this] { anchor_Change(); };
    r_n()->on_text_change = [this] { r_n_TextChange(); };
    p_a()->on_text_change = [this] { p_a_TextChange(); };
    dash()->on_action = [this] { dash_Action(); };
    fill_color_picker()->on_change = [this] { fill_color_picker_Change(); };
    stroke_color_picker()->on_change = [this] { stroke_color_picker_Change(); };
    // Tab leads through the tab's controls, then to HELP.
    const auto at = [this](const char* name) { return find<QWidget>(name); };
    ui::set_focus_order({at("pdf_file"), fill_color_picker(), at("p_y1"), at("p_x1"), odd_even(0), odd_even(1),
                         odd_even(2), pg_no(), odd_even(3), fill_col(), line_box(0), line_box(1), line_box(2),
                         line_box(3), line_box(4), at("p_y2"), at("p_x2"), stroke_color_picker(), stroke_col(),
                         at("p_t"), fill_opacity(), fill_opacity_slider(), stroke_opacity(), stroke_opacity_slider(),
                         at("p_r"), at("r_n"), at("r_x"), at("r_y"), gradient_->list(), at("PushButton1"),
                         at("PushButton2"), at("PushButton3"), gradient_->linear(), gradient_->radial(),
                         gradient_->ang_rad(), gradient_->ang_menu(), at("p_a"), anchor(), dash(), at("dash_string"),
                         at("help_button")});
}

bool shapes::gradient_box_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(g, cell);
}

// The field and its slider write each other, this way here and back in
// fill_opacity_slider_ValueChanged, so a typed opacity and a dragged one end in the same state.
// The stroke pair works alike.
void shapes::fill_opacity_TextChange()
{
    stamp_form::opacity_to_slider(fill_opacity(), fill_opacity_slider());
}

void shapes::stroke_opacity_TextChange()
{
    stamp_form::opacity_to_slider(stroke_opacity(), stroke_opacity_slider());
}

void shapes::fill_opacity_slider_ValueChanged()
{
    stamp_form::slider_to_opacity(fill_opacity_slider(), fill_opacity());
}

void shapes::stroke_opacity_slider_ValueChanged()
{
    stamp_form::slider_to_opacity(stroke_opacity_slider(), stroke_opacity());
}

// The order matters: the Line's handler fills the anchor menu and the colours, then the nine codes
// replace its three rows. blank() comes last and leaves the Line button alone because it is
// already chosen, which lets those codes stand.
void shapes::open_tool()
{
    page_tool_window::open_tool();
    // The shapes window works in millimetres; the program's unit is left as it is.
    gradient_->show(true);
    // The angle row stands as laid out, the menu over its field, until a gradient kind
    // is ticked or unticked.
    ang_rad_label()->setVisible(true);
    gradient_->ang_menu()->setVisible(true);
    gradient_->ang_rad()->setVisible(true);
    // The pickers open on their first row, "None": the colour fields follow it.
    fill_color_picker_Change();
    stroke_color_picker_Change();
    anchor()->set_list_index(0);
    // The form chooses no shape, so the Line's handler runs here; "All Pages" is the
    // form's own choice already.
    line_box(0)->set_value(true);
    gradient_->linear()->set_value(false);
    gradient_->radial()->set_value(false);
    gradient_->linear()->setEnabled(false);
    gradient_->radial()->setEnabled(false);
    dash()->set_value(false);
    // The anchor menu opens on the nine codes, after the Line's handler has run.
    anchor()->delete_all_rows();
    for (const QString& code : anchor_array)
        anchor()->add_row(code);
    // Row 0 is now "LB" where the Line's handler had "Left"; anchor_Change reads both as the same
    // code.
    anchor()->set_list_index(0);
    blank();
}

// Choices that stand already run no handler again.
void shapes::blank()
{
    // The Line is chosen before the fields are emptied, so that lbc is already 0 when clearing the
    // angle runs p_a_TextChange, which then restores "End Point X" and disables the anchor. If the
    // Line stands already, its handler is skipped and the anchor rows stay as they are.
    if (!line_box(0)->value())
        line_box(0)->set_value(true);
    for (const char* name : {"p_x1", "p_y1", "p_x2", "p_y2", "p_a", "p_r"})
        text_field(name)->set_text("");
    p_t()->set_text("0.25");
    r_n()->set_text("0");
    dash()->set_value(false); // its pattern changes only when the tick does
    gradient_->clear();
    // The gradient kinds are disabled together with the emptied list of stops.
    gradient_->linear()->setEnabled(false);
    gradient_->radial()->setEnabled(false);
    gradient_->ang_rad()->set_text("0");
    gradient_->ang_menu()->set_list_index(0);
    if (!odd_even(2)->value())
        odd_even(2)->set_value(true);
}

void shapes::run_finished(const QString& message, const QString& output_to_view)
{
    // The base class handles the finished run before any field is reset. Outside recording this
    // override leaves the fields as they are for another run.
    page_tool_window::run_finished(message, output_to_view);
    // A recorded step is written; the button and the bar rest again and the next step
    // starts from the defaults.
    if (recording()) {
        file_done();
        blank();
    }
}

// Refits one set of fields to the chosen shape: the same two fields hold an end point, a width and
// height, a radius or a base, while labels, visibility, anchors and colours change around them.
// The index is 0 to 4 as wired, and the rows of labels must stand in the order of shape_kind.
void shapes::line_box_Action(int index)
{
    // Stored first, as the colour changes below can run stroke_color_picker_Change, which picks
    // the thickness by lbc.
    lbc = index;
    static const char* labels[5][3] = {{"Origin X", "End Point X", "Y"},
                                       {"Origin X", "Width", "Ht"},
                                       {"Circle Centre X", "Circle Radius", "mm"},
                                       {"Oval Centre X", "Oval Wd.", "Ht."},
                                       {"Triangle Centre X", "Triangle Base", "Ht."}};
    p_y2()->setVisible(true);
    Label22()->setVisible(true);
    // Reset for every shape, so a corner radius typed for a box is not left in the field while it
    // is hidden.
    p_r()->set_text("0");
    p_r()->setVisible(index == 1);
    type_def4()->setVisible(index == 1);
    Label18()->set_text(labels[index][0]);
    type_def1()->set_text(labels[index][1]);
    type_def2()->set_text(labels[index][2]);
    // A circle has no height: its second field is the radius.
    p_y2()->setVisible(index != 2);
    // p_a_TextChange may have disabled this field for a line at an angle, so it is set again for
    // the new shape.
    p_y2()->setEnabled(index != 2);
    // The circle's "mm" is shown by type_def2, right after the radius field, so the label behind
    // the hidden field goes too.
    Label22()->setVisible(index != 2);
    anchor()->delete_all_rows();
    if (index == 0) {
        for (const char* row : {"Left", "Centre", "Right"})
            anchor()->add_row(row);
        anchor()->set_list_index(0);
        // A line is anchored only once an angle is typed (p_a_TextChange).
        anchor()->setEnabled(false);
    } else {
        for (const QString& row : index <= 2 ? anchor_name : anchor_array)
            anchor()->add_row(row);
        // A box starts from its left bottom corner; circle, oval and triangle start from row 4,
        // the centre, in line with their "Centre X" labels.
        anchor()->set_list_index(index == 1 ? 0 : 4);
        anchor()->setEnabled(true);
    }
    // A picker that holds the colour already raises nothing.
    core::color_picker::of(fill_color_picker())->set_color("None");
    // If this changes the picker, its handler rewrites the stroke colour, opacity and thickness,
    // so values set for the shape before are lost.
    core::color_picker::of(stroke_color_picker())->set_color("Black");
    fill_color_picker()->setEnabled(true);
    stroke_color_picker()->setEnabled(true);
    p_x1()->setFocus();
}

void shapes::odd_even_Action(int index)
{
    // The index is the member number from the layout: 0 odd, 1 even, 2 all, 3 selected.
    // choose_pages then brings the page list field in line with it.
    sindex = index;
    stamp_form::choose_pages(pg_no(), index);
}

void shapes::anchor_Change()
{
    // With no row chosen the index is negative and ali keeps the last code. A line's rows 0 to 2
    // give LB, CB and RB, as its three names are looked up in the same list of codes.
    const int row = anchor()->list_index();
    if (row >= 0 && row < anchor_array.size())
        ali = anchor_array[row];
}

void shapes::r_n_TextChange()
{
    // A count that reads as 0 means no copies, so the steps and their captions are hidden and both
    // steps are set to 0 below.
    const bool none = core::number_value(r_n()->text()) == 0;
    for (const char* name : {"r_x", "r_y"})
        text_field(name)->setVisible(!none);
    for (const char* name : {"rx_label", "ry_label"})
        label(name)->setVisible(!none);
    // The step across starts as the text of p_x2: for a box with a width of 20 and a count of 2
    // the copies begin 20 mm apart, edge to edge. If that text reads as 0 the step is 5. Each
    // change of the count writes both steps again, so the steps have to be set after it.
    const QString step = p_x2()->text();
    r_x()->set_text(none ? "0" : core::number_value(step) == 0 ? "5" : step);
    r_y()->set_text("0");
}

void shapes::p_a_TextChange()
{
    // For other shapes type_def1 holds labels such as "Width" or "Circle Radius" and the anchor is
    // open, so an angle must not touch them.
    if (lbc != 0)
        return;
    // A line at an angle is given by its length, and may then be anchored.
    const bool angled = !p_a()->text().isEmpty();
    // Any text counts as an angle, even "0". Length and angle fix the end of the line, so its
    // second coordinate is disabled; emptying the angle brings the end point back.
    type_def1()->set_text(angled ? "Length" : "End Point X");
    p_y2()->setEnabled(!angled);
    if (!angled)
        anchor()->set_list_index(0);
    anchor()->setEnabled(angled);
}

void shapes::dash_Action()
{
    const bool on = dash()->value();
    // parse_dash reads the first text as a 1 mm dash, a 1 mm gap and a phase of 0. Ticking
    // replaces a pattern typed before, so a replay has to set dash ahead of dash_string.
    dash_string()->set_text(on ? "1 1,0" : "0");
    dash_string()->setEnabled(on);
}

void shapes::fill_color_picker_Change()
{
    // The picker answers a row number with a colour text, which the hidden field fill_col then
    // holds for the gradient editor and settings().
    const QString value = core::color_picker::of(fill_color_picker())->color_value(fill_color_picker()->list_index());
    if (!value.isEmpty()) // a cancelled custom colour keeps the colour before
        fill_col()->set_text(value);
    stamp_form::colour_opacity(fill_opacity(), fill_opacity_slider(), fill_color_picker()->text() == "None");
}

void shapes::stroke_color_picker_Change()
{
    const QString value =
        core::color_picker::of(stroke_color_picker())->color_value(stroke_color_picker()->list_index());
    if (!value.isEmpty()) // a cancelled custom colour keeps the colour before
        stroke_col()->set_text(value);
    const bool none = stroke_color_picker()->text() == "None";
    stamp_form::colour_opacity(stroke_opacity(), stroke_opacity_slider(), none);
    // A colour gives 0.25, overwriting a thickness typed before. With "None" a line keeps .25
    // while the other shapes go to 0, so lbc must hold the current shape when this runs.
    p_t()->set_text(none ? (lbc == 0 ? ".25" : "0") : "0.25");
    p_t()->setEnabled(true);
}

/// The gradient settings text: ten "key@value" items joined by "%", the values as the
/// controls hold them.
QString shapes::get_gradient() const
{
    using core::one_zero;
    // The two cells of a row are joined by "*" and the rows by "$", unlike the "^" inside a row of
    // the script record. Nothing is escaped, so the values must not contain the separators.
    QStringList stops;
    for (int row = 0; row < gradient_->list()->row_count(); ++row)
        stops << gradient_->list()->cell(row, 0) + u'*' + gradient_->list()->cell(row, 1);
    return QStringList{"linear@" + one_zero(gradient_->linear()->value()),
                       "radial@" + one_zero(gradient_->radial()->value()),
                       "ang_menu@" + QString::number(gradient_->ang_menu()->list_index()),
                       "ang_rad@" + gradient_->ang_rad()->text(),
                       "gradient_box@" + stops.join(u'$'),
                       QStringLiteral("text_col@Gradient"),
                       "stroke_col@" + stroke_col()->text(),
                       "stroke_width@" + p_t()->text(),
                       "fill_opacity@" + fill_opacity()->text(),
                       "stroke_opacity@" + stroke_opacity()->text()}
        .join(u'%');
}

shapes_settings shapes::settings() const
{
    // Starts from the defaults and lets the table rows overwrite their fields. shapes_unit is
    // passed so that lengths are read in millimetres whatever the program's unit is.
    shapes_settings s;
    toolkit::read_controls(*this, shapes_table(), s, shapes_unit);
    return s;
}

void shapes::help_button_Action()
{
    show_help_window(dialogs::help_shapes_instance());
}

} // namespace pagetools

#include "variable_data_window/field_editor.h"

#include "core/cmyk_values.h"
#include "core/color_pickers.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "dialogs/input_dialogs.h"
#include "ui/list_columns.h"
#include "variable_data/data_file.h"
#include "variable_data_window/insert_menus.h"
#include "variable_data_window/template_viewer.h"
#include "variable_data_window/variable_data_window.h"

#include "variable_data/text_number.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace vd {

using ui::kind;
using ui::record;

namespace {

const QStringList& barcode_kinds()
{
    static const QStringList kinds = {"Code 128", "EAN 13",  "UPC A",       "Code 39",
                                      "Code i25", "QR Code", "Data Matrix", "PDF 417"};
    return kinds;
}

bool is_page_kind(const QString& type)
{
    return type == QLatin1String("Next Page") || type == QLatin1String("Add Pages");
}

bool is_clip_marker(const QString& type)
{
    return type == QLatin1String("Start Clip") || type == QLatin1String("Set Clip") ||
           type == QLatin1String("End Clip");
}

QString two_decimals(double v)
{
    return QString::number(v, 'f', 2);
}

QString first_letter(const QString& s)
{
    return s.left(1);
}

const QString panel = QStringLiteral("TabPanel1");

} // namespace

// ---- what "+" does for each kind -----------------------------------------------------

QString mm_in_unit(double mm, const QString& unit)
{
    // Through the points text to the nearest hundredth, then into the unit, as every
    // length default is stored: 5 mm reads 5.00 mm, 0.20 in, 14.17 pt.
    const double points = core::mm_to_points_text(mm).toDouble();
    const double v = core::to_pref_unit(points, unit);
    return two_decimals(v == 0 ? 0 : v);
}

new_field_editor editor_for_new_field(const QString& type, const QString& unit, const QString& v_start,
                                      const QString& v_end)
{
    new_field_editor e;
    e.barcode = barcode_kinds().contains(type);
    static const QStringList no_fill = {"Text Clip", "Start Clip",   "Set Clip", "End Clip",  "Clip", "Image",
                                        "PDF",       "PDF Function", "Line",     "Rectangle", "Tick"};
    e.text_color = e.barcode || no_fill.contains(type) ? QStringLiteral("None") : QStringLiteral("Black");
    static const QStringList black_stroke = {"Line", "Rectangle", "Tick"};
    e.stroke_color = e.barcode || black_stroke.contains(type) ? QStringLiteral("Black") : QStringLiteral("None");
    if (type == QLatin1String("VERTEX")) {
        // "Vertex" names no row of the fill picker, which is left with none chosen. The
        // marks' colour is still a fixed black, not whatever the previous field left in
        // the editor; the white item is the stroke.
        e.text_color = QStringLiteral("Vertex");
        e.fill_value = QStringLiteral("0 0 0 1");
        e.stroke_color = QStringLiteral("White");
    }
    // The linear codes and PDF 417 have no stroke width.
    e.stroke_width_shown = !(e.barcode && type != QLatin1String("QR Code") && type != QLatin1String("Data Matrix"));
    if (type == QLatin1String("Text"))
        e.second_menu_item = QStringLiteral("Top");

    const std::optional<type_headings> h = headings_for(type, unit, v_start, v_end);
    if (h) {
        e.headings = h->headings;
        e.alignment = h->alignment;
        e.gap_hint = h->barcode_hint;
        e.text_hint = h->text_hint;
    }
    // "+" names a few headings of its own.
    if (e.headings.size() < field_columns)
        e.headings.clear();
    if (type == QLatin1String("Line") && !e.headings.isEmpty())
        e.headings[5] = QStringLiteral("Length");
    else if (type == QLatin1String("Text Swing") && !e.headings.isEmpty())
        e.headings[6] = QStringLiteral("Ang,Ver");
    else if (is_clip_marker(type))
        e.headings = QStringList{"Type", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", "If"};
    else if (type == QLatin1String("L MARK") || type == QLatin1String("TOYO"))
        e.headings = QStringList{"Type",  "Side", "Top",  " ",    " ",       "Length",
                                 "Thick", "Text", "Font", "Size", "Outline", "If"};
    // The codes' colour column is headed "Color" when they are added.
    if (e.barcode && !e.headings.isEmpty())
        e.headings[10] = QStringLiteral("Color");
    // The alignment menu "+" shows: none for a Line (its Align cell takes one letter), the
    // vertical one for the clip markers and the marks.
    static const QStringList vertical_on_add = {"Start Clip", "Set Clip", "End Clip", "VERTEX",
                                                "OPA",        "L MARK",   "TOYO"};
    if (type == QLatin1String("Line"))
        e.alignment = second_alignment::none;
    else if (vertical_on_add.contains(type))
        e.alignment = second_alignment::vertical;
    return e;
}

QString digits_for_start(const QString& start, const QString& digits)
{
    if (start.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0)
        return digits;
    // "R", "r" and an empty text count as no digits.
    if (start.size() > core::number_value(digits))
        return QString::number(start.size());
    return start.isEmpty() ? QString() : digits;
}

QString expanded_page_choice(const QString& text)
{
    for (const char* word : {"All", "Odd", "Even"})
        if (text.compare(QLatin1String(word).left(1), Qt::CaseInsensitive) == 0)
            return QLatin1String(word);
    return text;
}

field_row new_field_row(const new_field_inputs& in)
{
    const QString type = field_kind(in.type_cell);
    const QString mm = in.m, mv = in.m + in.v, mh = in.m + in.h;
    auto len = [&](double n) { return mm_in_unit(n, in.unit); };
    // Cells 1 to 11 of each kind; the font, the size and the colour follow below.
    struct defaults {
        QStringList cells; // 1..7
        QString font;      // cell 8
        QString size;      // cell 9
    };
    const QString f = in.font;
    defaults d;
    if (is_page_kind(type))
        d = {{"", "", "", "", "", "", QString::number(in.next_page)}, f, "10"};
    else if (type == QLatin1String("Variable"))
        d = {{"var1", "", "", "", "", "", ""}, f, "10"};
    else if (type == QLatin1String("Text"))
        d = {{"", "", mv, "0", "", "", ""}, f, "10"};
    else if (type == QLatin1String("Text Kern"))
        d = {{"", "", mh, "0", len(5), len(4), ""}, f, "10"};
    else if (type == QLatin1String("Text Fit"))
        d = {{"", "", mm, "0", len(5), len(4), ""}, f, "10"};
    else if (type == QLatin1String("Text Circle"))
        d = {{"", "", mm, "0", "", "C,0", ""}, f, "10"};
    else if (type == QLatin1String("Text Vertical"))
        d = {{"", "", mv, "", len(5), len(4), ""}, f, "10"};
    else if (type == QLatin1String("Text Split"))
        d = {{"0", "", mm, "0", "", len(4), ""}, f, "10"};
    else if (type == QLatin1String("Text Swing"))
        d = {{"", "", mm, "0", "", "5,2", ""}, f, "10"};
    else if (type == QLatin1String("Text Random"))
        d = {{"0", "0", mv, "0,2x3,R", len(30), len(20), ""}, f, "10"};
    else if (type == QLatin1String("Text Para"))
        d = {{"", "", "LT", "0", len(30), len(4), ""}, f, "10,L"};
    else if (type == QLatin1String("Text Transform"))
        d = {{"", "", mm, "0", "", "0,0,-1", ""}, f, "10"};
    else if (type == QLatin1String("Text Repeat"))
        d = {{"", "", mv, "0", "20", "1", ""}, f, "10"};
    else if (type == QLatin1String("Text Fill"))
        d = {{"", "", mv, "0", "20", "20", ""}, f, "10"};
    else if (type == QLatin1String("Text Clip"))
        d = {{"", "", mm, "", len(30), len(5), ""}, f, "10"};
    else if (is_clip_marker(type))
        return field_row{in.type_cell, "", "", "", "", "", "", "", "", "", "", ""};
    else if (type == QLatin1String("Clip"))
        d = {{"", "", mv, len(2), len(30), len(30), "0,360"}, "", "C"};
    else if (type == QLatin1String("Image"))
        d = {{"", "", mv, "0", len(35), len(45), ""}, "Y", "0"};
    else if (type == QLatin1String("PDF") || type == QLatin1String("PDF Function"))
        d = {{"", "", mv, "0", len(148), len(210), ""}, "Y", "0"};
    else if (type == QLatin1String("QR Code"))
        d = {{"", "", mv, "0", len(30), "1", ""}, f, "0,0,0"};
    else if (type == QLatin1String("Data Matrix"))
        d = {{"", "", mv, "0", len(30), len(30), ""}, f, "0,0,0"};
    else if (type == QLatin1String("PDF 417"))
        d = {{"", "", mv, "0", len(30), "", ""}, in.family, "0,0,0"};
    else if (barcode_kinds().contains(type)) {
        // The digits of EAN 13 and UPC A follow the symbol's 30 mm width: 85.04 pt / 95
        // modules * 7 * 1.35 -> 8.
        QString size = QStringLiteral("10");
        if (type == QLatin1String("EAN 13") || type == QLatin1String("UPC A"))
            size = QString::number(std::llround(core::mm_to_points_text(30).toDouble() / 95 * 7 * 1.35));
        d = {{"", "", mv, "0", len(30), len(10), ""}, in.family, size + u',' + len(2) + QStringLiteral(",0")};
    } else if (type == QLatin1String("Line"))
        d = {{"", "", mm, "0", len(30), "", ""}, f, "10"};
    else if (type == QLatin1String("Rectangle") || type == QLatin1String("Tick"))
        d = {{"", "", mv, "0", len(30), len(30), ""}, f, "10,0"};
    else if (type == QLatin1String("Circle"))
        d = {{"", "", mv, "0", len(30), len(30), ""}, f, "10"};
    else if (type == QLatin1String("VERTEX"))
        d = {{"", "", "", "", len(3), len(2), "2x2"}, f, "R"};
    else if (type == QLatin1String("OPA"))
        d = {{"5", "12.50", "", "", len(4), len(2), ""}, f, "0"};
    else if (type == QLatin1String("L MARK"))
        d = {{"5", "12.50", "", "", len(20), len(0.09), ""}, f, "0"};
    else if (type == QLatin1String("TOYO"))
        d = {{"5", "12.50", "", "", len(20), len(1), ""}, f, "0"};
    else
        return {};
    field_row row{in.type_cell};
    row << d.cells << d.font << d.size << in.spec << QString();
    return row;
}

// ---- "++" ----------------------------------------------------------------------------

field_row duplicate_row(const field_row& source, const QString& step, const QString& v_start, const QString& v_end)
{
    field_row copy = source;
    while (copy.size() < field_columns)
        copy << QString();
    const QStringList items = step.split(u',');
    auto moved = [](const QString& cell, const QString& by_text) {
        const double by = number_value(by_text);
        if (by == 0)
            return cell;
        QString text = format_number(number_value(cell) + by, QStringLiteral("-0.00"));
        // "12.00" is written 12; "12.50" keeps its decimals.
        if (text.section(u'.', 1).toDouble() == 0)
            text = text.section(u'.', 0, 0);
        return text;
    };
    copy[1] = moved(copy[1], items.value(0));
    copy[2] = moved(copy[2], items.value(1));
    const QString current = items.value(2);
    if (!current.isEmpty()) {
        QString next = items.value(3);
        if (next.isEmpty())
            next = number_text(number_value(current) + 1);
        // The Text decides the brackets for both cells.
        const bool round = copy[7].contains(u'(');
        const QString open = round ? QStringLiteral("(") : v_start, close = round ? QStringLiteral(")") : v_end;
        for (const int k : {7, 11})
            copy[k].replace(open + current + close, open + next + close);
    }
    // The whole type cell, in any letters: a header "H_Next Page" is not raised.
    if (copy[0].compare(QLatin1String("Next Page"), Qt::CaseInsensitive) == 0)
        copy[7] = number_text(number_value(source.value(7)) + 1);
    return copy;
}

QString advanced_step(const QString& step)
{
    const QStringList items = step.split(u',');
    if (number_value(items.value(2)) > 0 && items.value(3).isEmpty())
        return items.value(0) + u',' + items.value(1) + u',' + number_text(number_value(items.value(2)) + 1);
    return step;
}

// ---- the colour cell -----------------------------------------------------------------

bool is_gradient_text(const QString& fill)
{
    return fill.left(6).compare(QLatin1String("Linear"), Qt::CaseInsensitive) == 0;
}

QString gradient_text(const gradient_editor_state& g)
{
    QStringList stops;
    for (const QStringList& s : g.stops)
        stops << s.value(0) + u'*' + s.value(1);
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringList{QStringLiteral("linear@") + flag(g.linear),
                       QStringLiteral("radial@") + flag(g.radial),
                       QStringLiteral("ang_menu@") + QString::number(g.ang_menu),
                       QStringLiteral("ang_rad@") + g.ang_rad,
                       QStringLiteral("gradient_box@") + stops.join(u'$'),
                       QStringLiteral("text_col@Gradient"),
                       QStringLiteral("stroke_col@") + g.stroke_col,
                       QStringLiteral("stroke_width@") + g.stroke_width,
                       QStringLiteral("fill_opacity@") + g.fill_opacity,
                       QStringLiteral("stroke_opacity@") + g.stroke_opacity,
                       QStringLiteral("over_print@") + flag(g.over_print)}
        .join(u'%');
}

gradient_editor_state read_gradient_text(const QString& text)
{
    gradient_editor_state g;
    g.stroke_col = QStringLiteral("None");
    g.stroke_width = QStringLiteral(".25");
    g.fill_opacity = g.stroke_opacity = QStringLiteral("100");
    // The first item of the colour cell; a gradient never holds a ",".
    for (const QString& item : text.section(u',', 0, 0).split(u'%')) {
        const QString key = item.section(u'@', 0, 0).toLower();
        // A value may name a script variable in curly braces.
        const QString value = core::decode_desc(item.section(u'@', 1, 1));
        if (key == QLatin1String("linear"))
            g.linear = core::true_false(value);
        else if (key == QLatin1String("radial"))
            g.radial = core::true_false(value);
        else if (key == QLatin1String("ang_menu"))
            g.ang_menu = std::clamp(int(number_value(value)), 0, 3);
        else if (key == QLatin1String("ang_rad"))
            g.ang_rad = value;
        else if (key == QLatin1String("gradient_box")) {
            for (const QString& stop : value.split(u'$', Qt::SkipEmptyParts))
                g.stops << QStringList{stop.section(u'*', 0, 0), stop.section(u'*', 1)};
        } else if (key == QLatin1String("stroke_col"))
            g.stroke_col = value;
        else if (key == QLatin1String("stroke_width"))
            g.stroke_width = value;
        else if (key == QLatin1String("fill_opacity"))
            g.fill_opacity = value;
        else if (key == QLatin1String("stroke_opacity"))
            g.stroke_opacity = value;
        else if (key == QLatin1String("over_print"))
            g.over_print = value == QLatin1String("1");
    }
    return g;
}

QString color_cell(const QString& fill, const QString& stroke, const QString& width, const QString& fill_opacity,
                   const QString& stroke_opacity, bool over_print)
{
    return QStringList{fill,
                       stroke,
                       cell_safe_number(width),
                       cell_safe_number(fill_opacity),
                       cell_safe_number(stroke_opacity),
                       over_print ? QStringLiteral("1") : QStringLiteral("0")}
        .join(u',');
}

QString cell_safe_number(const QString& typed)
{
    QString s = typed;
    s.replace(u',', u'.');
    for (const QChar c : {u'%', u'@', u'$', u'*', u'|', u'~', u'\t'})
        s.remove(c);
    return s;
}

int opacity_slider_value(const QString& typed)
{
    // "50%" reads 50: the number the text begins with.
    const double v = core::number_value(typed);
    return std::isfinite(v) ? int(std::clamp(std::trunc(v), -1e9, 1e9)) : 0;
}

QStringList spread_locations(int n, bool last_two_decimals)
{
    QStringList out;
    for (int k = 0; k < n; ++k)
        out << QString();
    if (n < 2)
        return out;
    // Each location is the one before plus the step, as the stops are walked.
    const double step = 1.0 / (n - 1);
    double loc = 0;
    for (int k = 0; k < n - 1; ++k, loc += step)
        out[k] = two_decimals(loc);
    out[n - 1] = last_two_decimals ? QStringLiteral("1.00") : QStringLiteral("1");
    return out;
}

// ---- the window side -----------------------------------------------------------------

const std::vector<ui::control_record>& field_editor_controls()
{
    auto on = [](ui::control_record r, int page) { return r.inside(panel, page); };
    static const std::vector<ui::control_record> rows = {
        // Row buttons and hints of the field list.
        on(record(kind::up_down_arrows, "UpDownArrows1", 225, 161, 13, 23).no_focus(), 1),
        on(record(kind::popup_menu, "text_styles", 698, 137, 141, 20).items(text_style_menu_items()).selected(0), 1),
        on(record(kind::label, "Label44", 629, 162, 69, 20).caption("Functions"), 1),
        on(record(kind::popup_menu, "function_names", 698, 160, 141, 20).items(function_menu_items()).selected(0), 1),
        on(record(kind::label, "Label35", 139, 291, 261, 16)
               .caption("Blank-centre, Negative-distance from right/top")
               .form_font(10),
           1),
        // Reaching 60 pixels further to the left and 106 wider: the example "+" writes there
        // ("e.g. ABC ~$fnTimes~$fs12~$ftBold~[Var. Field]") needs 241 pixels at 10 points,
        // and ends before the codes' hint beside it.
        on(record(kind::label, "text_label", 401, 291, 241, 16).caption("e.g. a.pdf or a.pdf(page)").form_font(10), 1),
        on(record(kind::label, "Label40", 644, 291, 173, 16)
               .caption("S - Font Size, B - Border, G - Gap")
               .form_font(10),
           1),
        // Opacity. A label shows "&" as written (a check box caption doubles it).
        on(record(kind::label, "Label27", 698, 335, 142, 20).caption("Text & Stroke Opacity").align(ui::align::centre),
           1),
        on(record(kind::slider, "fill_opacity_slider", 714, 359, 81, 23).range(0, 100, 100).steps(1, 20), 1),
        on(record(kind::slider, "stroke_opacity_slider", 714, 385, 81, 23).range(0, 100, 100).steps(1, 20), 1),
        // The gradient editor.
        on(record(kind::label, "Label36", 58, 367, 58, 20).caption("Gradient"), 1),
        on(record(kind::push_button, "PushButton7", 121, 367, 30, 20).caption("C"), 1),
        on(record(kind::push_button, "gr_add", 164, 367, 30, 20).caption("+"), 1),
        on(record(kind::push_button, "gr_del", 206, 367, 30, 20).caption("-"), 1),
        on(record(kind::list_box, "gradient_box", 56, 392, 183, 90).caption("Color\tLoc").columns(2, "110"), 1),
        on(record(kind::check_box, "linear", 72, 485, 70, 20).caption("Linear").disabled(), 1),
        on(record(kind::check_box, "Radial", 142, 485, 70, 20).caption("Radial").disabled(), 1),
        on(record(kind::text_field, "ang_rad", 116, 506, 53, 22).caption("0").disabled().align(ui::align::right), 1),
        on(record(kind::popup_menu, "ang_menu", 116, 506, 52, 20)
               .items({"0", "90", "180", "270"})
               .selected(0)
               .disabled(),
           1),
        // Made after the field and the menu: the caption lies over their left edge.
        on(record(kind::label, "ang_rad_label", 75, 506, 43, 20).caption("Angle"), 1),
        // The konstants buttons and "Read text from file".
        on(record(kind::push_button, "PushButton9", 532, 415, 40, 20).caption("+"), 3),
        on(record(kind::push_button, "PushButton10", 532, 447, 40, 20).caption("-"), 3),
        on(record(kind::push_button, "PushButton11", 532, 479, 40, 20).caption("C"), 3),
        on(record(kind::push_button, "reat_text", 71, 514, 135, 20).caption("Read text from file"), 3),
        on(record(kind::popup_menu, "read_file_encoding", 213, 514, 120, 20).items(encoding_names()).selected(0), 3),
    };
    return rows;
}

namespace {

bool has_current_row(const variable_data_window& w)
{
    return w.crow >= 0 && w.crow < w.variable_box()->row_count();
}

core::color_picker* picker(const variable_data_window& w, const char* name)
{
    return core::color_picker::of(w.popup(QLatin1String(name)));
}

// The stroke and fill pickers' handler: the chosen row's colour into the hidden field,
// then the colour cell. "Custom" asks for the colour unless a colour is only being shown.
void picker_changed(variable_data_window& w, const char* picker_name, const char* field_name)
{
    ui::popup_menu* menu = w.popup(QLatin1String(picker_name));
    const int row = menu->list_index();
    core::color_picker* p = picker(w, picker_name);
    if (row < 0 || p == nullptr)
        return; // a colour no row names leaves the field as it is
    ui::text_field* field = w.text_field(QLatin1String(field_name));
    if (p->cname.value(row) == QLatin1String("Custom")) {
        // The field's colour is what the CMYK dialog opens on; while a colour is only
        // being shown no dialog opens and nothing else changes.
        core::cmyk_text = field->text();
        if (w.no_disp)
            return;
        const QString chosen = p->color_value(row);
        if (chosen.isEmpty())
            return;
        field->set_text(chosen);
    } else {
        field->set_text(p->color_value(row));
    }
    set_color(w);
}

void write_gradient_cell(variable_data_window& w)
{
    if (w.var_add || !has_current_row(w))
        return;
    w.variable_box()->set_cell(w.crow, 10, get_gradient(w));
}

bool gradient_chosen(const variable_data_window& w)
{
    return w.text_color_picker()->text().compare(QLatin1String("Gradient"), Qt::CaseInsensitive) == 0;
}

void show_angle_controls(variable_data_window& w)
{
    const bool lin = w.linear()->value(), rad = w.Radial()->value();
    if (!lin && !rad) {
        w.ang_rad_label()->setVisible(false);
        w.ang_rad()->setVisible(false);
        w.ang_menu()->setVisible(false);
    }
}

// After "+" or "-" in the gradient editor: the kind boxes follow the number of stops.
void gradient_stops_changed(variable_data_window& w, bool angle_controls_too)
{
    ui::list_box* box = w.gradient_box();
    ui::check_box* lin = w.linear();
    ui::check_box* rad = w.Radial();
    const bool enough = box->row_count() >= 2;
    if (enough) {
        if (!lin->isEnabled() && !rad->isEnabled())
            lin->set_value(true);
        lin->setEnabled(true);
        rad->setEnabled(true);
    } else {
        lin->set_value(false);
        rad->set_value(false);
        lin->setEnabled(false);
        rad->setEnabled(false);
    }
    if (angle_controls_too) {
        w.ang_menu()->setEnabled(enough);
        w.ang_rad()->setEnabled(enough);
    }
}

void spread(ui::list_box* box, bool last_two_decimals)
{
    const QStringList locs = spread_locations(box->row_count(), last_two_decimals);
    for (int r = 0; r < box->row_count(); ++r)
        box->set_cell(r, 1, locs[r]);
}

void open_user_text(variable_data_window& w, int row, int column)
{
    ui::list_box* box = w.variable_box();
    core::user_text = box->cell(row, column);
    dialogs::get_user_input dialog;
    ui::run_modal(dialog);
    if (row < box->row_count())
        box->set_cell(row, column, core::user_text);
}

// A click in the field list: the row becomes current and is shown; then the column acts.
bool field_cell_click(variable_data_window& w, int row, int column)
{
    ui::list_box* box = w.variable_box();
    if (row < 0 || row >= box->row_count())
        return false;
    // A Ctrl or Shift click adds its row to the selection ("-" and "++" act on them all),
    // which the list makes after this handler; otherwise the row alone is selected.
    const bool adding = box->press_modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    w.select_field_row(row, !adding);
    // The clip markers (not their header rows) have no cell to write or edit.
    const QString type_cell = box->cell(row, 0);
    if (type_cell == QLatin1String("Start Clip") || type_cell == QLatin1String("Set Clip") ||
        type_cell == QLatin1String("Start Text Clip") || type_cell == QLatin1String("End Text Clip"))
        return false;
    switch (column) {
    case 0: break;
    case 3: {
        const QString type = field_kind(box->cell(row, 0));
        QString second;
        second_alignment shown = second_alignment::none;
        if (!w.htext_align()->isHidden()) {
            shown = second_alignment::horizontal;
            second = w.htext_align()->text();
        } else if (!w.vtext_align()->isHidden()) {
            shown = second_alignment::vertical;
            second = w.vtext_align()->text();
        }
        const QString code = shown == second_alignment::none && type == QLatin1String("Text Para")
                                 ? QStringLiteral("LT")
                                 : alignment_code(w.mtext_align()->text(), second, shown);
        box->set_cell(row, 3, code);
        break;
    }
    case 7: {
        if (insert_from_menus(w, row)) {
            // The chosen items went into the text.
        } else if (box->cell(row, 7).size() <= 20) {
            w.var_add = true;
            box->edit_cell(row, 7);
            w.var_add = false;
        } else {
            open_user_text(w, row, 7);
        }
        break;
    }
    case 11: open_user_text(w, row, 11); break;
    default:
        w.var_add = true;
        box->edit_cell(row, column);
        w.var_add = false;
        break;
    }
    return false;
}

void move_row(variable_data_window& w, int by)
{
    ui::list_box* box = w.variable_box();
    const int from = w.crow, to = w.crow + by;
    if (!has_current_row(w) || to < 0 || to >= box->row_count())
        return;
    w.var_add = true;
    for (int k = 0; k < field_columns; ++k) {
        const QString a = box->cell(from, k);
        box->set_cell(from, k, box->cell(to, k));
        box->set_cell(to, k, a);
    }
    // The highlight and the current row follow the field; the editor goes on showing it
    // as it is (the field kind menu as the user set it included).
    box->set_list_index(to);
    w.var_add = false;
    w.crow = to;
}

} // namespace

void clear_gradient(variable_data_window& w)
{
    w.gradient_box()->delete_all_rows();
    for (ui::check_box* b : {w.linear(), w.Radial()}) {
        b->set_value(false);
        b->setEnabled(false);
    }
    w.ang_menu()->set_list_index(0);
    w.ang_menu()->setVisible(false);
    w.ang_rad()->set_text(QString());
    w.ang_rad()->setVisible(false);
    w.ang_rad_label()->setVisible(false);
}

QString get_gradient(const variable_data_window& w)
{
    gradient_editor_state g;
    g.linear = w.linear()->value();
    g.radial = w.Radial()->value();
    g.ang_menu = std::max(0, w.ang_menu()->list_index());
    g.ang_rad = cell_safe_number(w.ang_rad()->text());
    const ui::list_box* box = w.gradient_box();
    for (int r = 0; r < box->row_count(); ++r)
        g.stops << QStringList{box->cell(r, 0), cell_safe_number(box->cell(r, 1))};
    g.stroke_col = w.stroke_col()->text();
    g.stroke_width = cell_safe_number(w.stroke_width()->text());
    g.fill_opacity = cell_safe_number(w.fill_opacity()->text());
    g.stroke_opacity = cell_safe_number(w.stroke_opacity()->text());
    g.over_print = w.over_print()->value();
    return gradient_text(g);
}

void set_color(variable_data_window& w)
{
    if (w.var_add || !has_current_row(w))
        return;
    ui::list_box* box = w.variable_box();
    const bool gradient = gradient_chosen(w) &&
                          box->cell(w.crow, 0).compare(QLatin1String("Jpeg"), Qt::CaseInsensitive) != 0;
    const QString fill = gradient ? get_gradient(w) : w.text_col()->text();
    box->set_cell(w.crow, 10,
                  color_cell(fill, w.stroke_col()->text(), w.stroke_width()->text(), w.fill_opacity()->text(),
                             w.stroke_opacity()->text(), w.over_print()->value()));
}

void disp_color(variable_data_window& w, const QString& spec)
{
    if (spec.isEmpty())
        return;
    // Showing a colour writes no row (var_add) and opens no dialog (no_disp).
    const bool was_adding = w.var_add, was_quiet = w.no_disp;
    w.var_add = true;
    w.no_disp = true;
    clear_gradient(w);
    auto select = [&](const char* name, const QString& value) {
        core::color_picker* p = picker(w, name);
        if (p == nullptr)
            return;
        // A value no entry holds, the empty one too, is shown under "Custom".
        qsizetype row = p->cvalue.indexOf(value);
        if (row < 0 || p->cname.value(row) == QLatin1String("Custom")) {
            row = p->cname.indexOf(QStringLiteral("Custom"));
            core::cmyk_text = value; // what the CMYK dialog opens with next
        }
        w.popup(QLatin1String(name))->set_list_index(int(row));
    };
    const QStringList items = spec.split(u',');
    if (is_gradient_text(items.value(0))) {
        const gradient_editor_state g = read_gradient_text(spec);
        ui::list_box* box = w.gradient_box();
        for (const QStringList& s : g.stops)
            box->add_row(s);
        // Each form enables only its own controls: Linear its angle menu, Radial its
        // radius field (its box handler shows and enables it); two stops only the boxes.
        w.linear()->set_value(g.linear);
        if (g.linear) {
            w.linear()->setEnabled(true);
            w.Radial()->setEnabled(true);
            w.ang_menu()->setEnabled(true);
        }
        w.Radial()->set_value(g.radial);
        if (g.radial) {
            w.linear()->setEnabled(true);
            w.Radial()->setEnabled(true);
            w.ang_rad()->setVisible(true);
            w.ang_rad()->setEnabled(true);
        }
        if (g.stops.size() > 1) {
            w.linear()->setEnabled(true);
            w.Radial()->setEnabled(true);
        }
        w.ang_menu()->set_list_index(g.ang_menu);
        w.ang_rad()->set_text(g.ang_rad);
        w.text_col()->set_text(QStringLiteral("Gradient"));
        picker(w, "text_color_picker")->set_color(QStringLiteral("Gradient"));
        w.stroke_col()->set_text(g.stroke_col);
        select("stroke_color_picker", g.stroke_col);
        w.stroke_width()->set_text(g.stroke_width);
        w.fill_opacity()->set_text(g.fill_opacity);
        w.stroke_opacity()->set_text(g.stroke_opacity);
        w.over_print()->set_value(g.over_print);
    } else {
        // Each item is shown as it stands; only items left out of a short cell read as
        // the defaults the writers take for them.
        auto item = [&](int i, const char* fallback) {
            return i < items.size() ? items[i] : QString::fromLatin1(fallback);
        };
        w.text_col()->set_text(items.value(0));
        select("text_color_picker", items.value(0));
        w.stroke_col()->set_text(item(1, "None"));
        select("stroke_color_picker", item(1, "None"));
        w.stroke_width()->set_text(item(2, ".25"));
        w.fill_opacity()->set_text(item(3, "100"));
        w.stroke_opacity()->set_text(item(4, "100"));
        w.over_print()->set_value(items.value(5) == QLatin1String("1"));
    }
    w.no_disp = was_quiet;
    w.var_add = was_adding;
}

void show_kind_controls(variable_data_window& w, const field_selection& s)
{
    const second_alignment a = s.headings ? s.headings->alignment : second_alignment::none;
    w.vtext_align()->setVisible(a == second_alignment::vertical);
    w.htext_align()->setVisible(a == second_alignment::horizontal);
    w.Label40()->setVisible(s.headings && s.headings->barcode_hint);
    w.text_label()->set_text(s.text_hint);
    w.Label12()->set_text(s.fill_label);
    w.stroke_label()->set_text(s.stroke_label);
}

void add_field_row(variable_data_window& w, bool header, int& next_page)
{
    const QString type = w.variable_type()->text();
    if (type.isEmpty())
        return;
    const QString unit = w.unit();
    const QString v_start = w.v_start, v_end = w.v_end;
    const new_field_editor e = editor_for_new_field(type, unit, v_start, v_end);
    if (e.headings.isEmpty())
        return;
    ui::list_box* box = w.variable_box();

    // The editor is reset to the kind's defaults while var_add keeps every row as it is:
    // the row current before "+" keeps its font and colour cells.
    w.var_add = true;
    w.text_label()->set_text(QStringLiteral("e.g. ABC ~$fnTimes~$fs12~$ftBold~") + v_start +
                             QStringLiteral("Var. Field") + v_end);
    w.Label12()->set_text(e.barcode ? QStringLiteral("Background") : QStringLiteral("Text Color"));
    w.stroke_label()->set_text(e.barcode ? QStringLiteral("Barcode Color") : QStringLiteral("Stroke Color"));
    // A new field is in the default font (no family chosen when the menu lacks it), in
    // the first style.
    ui::popup_menu* fonts = w.font_name();
    fonts->set_list_index(fonts->findText(core::default_font));
    w.font_type()->set_list_index(w.font_type()->row_count() > 0 ? 0 : -1);
    clear_gradient(w);
    head_field_list(w, e.headings);
    picker(w, "text_color_picker")->set_color(e.text_color);
    if (!e.fill_value.isEmpty())
        w.text_col()->set_text(e.fill_value);
    picker(w, "stroke_color_picker")->set_color(e.stroke_color);
    w.stroke_width()->set_text(QStringLiteral(".25"));
    w.fill_opacity()->set_text(QStringLiteral("100"));
    w.stroke_opacity()->set_text(QStringLiteral("100"));
    w.stroke_width()->setVisible(e.stroke_width_shown);
    w.vtext_align()->setVisible(e.alignment == second_alignment::vertical);
    w.htext_align()->setVisible(e.alignment == second_alignment::horizontal);
    w.Label40()->setVisible(e.gap_hint);
    if (!e.second_menu_item.isEmpty())
        w.vtext_align()->setCurrentText(e.second_menu_item);

    new_field_inputs in;
    in.type_cell = (header ? QStringLiteral("H_") : QString()) + type;
    in.unit = unit;
    in.m = first_letter(w.mtext_align()->text());
    in.v = first_letter(w.vtext_align()->text());
    in.h = first_letter(w.htext_align()->text());
    in.family = fonts->list_index() >= 0 ? fonts->text() : QString();
    in.font = in.family + u'*' + w.font_type()->text();
    in.spec = color_cell(w.text_col()->text(), w.stroke_col()->text(), QStringLiteral(".25"), QStringLiteral("100"),
                         QStringLiteral("100"), false);
    in.next_page = next_page;
    const field_row row = new_field_row(in);
    if (is_page_kind(type))
        ++next_page;
    // The new field goes last in the list.
    const int at = box->row_count();
    box->insert_row(at, row);
    if (!e.text_hint.isEmpty())
        w.text_label()->set_text(e.text_hint);
    w.crow = at;
    // The start or the setting of a clip is added without being chosen or opened: the
    // rows chosen before stay chosen.
    const bool clip_opening = type == QLatin1String("Start Clip") || type == QLatin1String("Set Clip");
    if (!clip_opening)
        box->set_list_index(at);
    // The measuring tool goes back to "1 Point", armed for the new row (it reads crow).
    if (ui::popup_menu* mode = w.measure_mode(); mode->list_index() != 0)
        mode->set_list_index(0);
    else
        w.viewer().measure_mode_Change();
    // The new row's first cell to type in.
    if (is_page_kind(type))
        box->edit_cell(at, 7);
    else if (!header && !clip_opening)
        box->edit_cell(at, 1);
    w.var_add = false;
}

void duplicate_field_rows(variable_data_window& w)
{
    ui::list_box* box = w.variable_box();
    QList<int> selected;
    for (const QModelIndex& i : box->selectionModel()->selectedRows())
        selected << i.row();
    std::sort(selected.begin(), selected.end());
    // First the editor shows the current row, as a click on it would, and keeps showing
    // it; "++" also offers the horizontal alignment menu for the kinds drawn letter by
    // letter along a line.
    if (has_current_row(w)) {
        const QString kind = field_kind(box->cell(w.crow, 0));
        // The field kind menu stays as the user set it: the next "+" adds what it shows.
        ui::popup_menu* header = w.variable_header();
        const int header_choice = header->list_index();
        w.select_field_row(w.crow);
        header->set_list_index(header_choice);
        // "++" takes the style from between the Font cell's first and second "*".
        const QString style = box->cell(w.crow, 8).section(u'*', 1, 1);
        w.var_add = true;
        w.font_type()->set_list_index(style.isEmpty() ? -1 : w.font_type()->findText(style));
        w.var_add = false;
        static const QStringList along_a_line = {"Text Circle", "Text Split", "Text Swing", "Text Random"};
        if (along_a_line.contains(kind, Qt::CaseInsensitive))
            w.htext_align()->setVisible(true);
    }
    ui::text_field* step = w.xy_step();
    if (!selected.isEmpty()) {
        const QList<field_row> rows = w.field_rows();
        const QString v_start = w.v_start, v_end = w.v_end;
        // The copies go last in the list, in the order of their rows.
        int at = box->row_count();
        QList<int> copies;
        w.var_add = true;
        for (const int r : selected) {
            box->insert_row(at, duplicate_row(rows[r], step->text(), v_start, v_end));
            copies << at++;
        }
        // The last copy is the current row; only the copies stay selected.
        w.crow = copies.last();
        box->set_list_index(copies.last());
        box->clearSelection();
        for (const int r : copies)
            box->selectionModel()->select(box->model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.var_add = false;
    } else {
        // Nothing to copy: no row stays selected, and the last row is the current one.
        w.crow = box->row_count() - 1;
        box->clearSelection();
    }
    step->set_text(advanced_step(step->text()));
}

void reset_field_editor(variable_data_window& w)
{
    w.stroke_label()->set_text(QStringLiteral("Stroke Color"));
    clear_gradient(w);
    picker(w, "text_color_picker")->set_color(QStringLiteral("Black"));
    picker(w, "stroke_color_picker")->set_color(QStringLiteral("None"));
    w.over_print()->set_value(false);
    w.stroke_width()->set_text(QStringLiteral(".25"));
    w.stroke_width()->setVisible(true);
    w.fill_opacity()->set_text(QStringLiteral("100"));
    w.stroke_opacity()->set_text(QStringLiteral("100"));
    w.konstants()->delete_all_rows();
}

void head_field_list(variable_data_window& w, const QStringList& headings)
{
    w.variable_box()->set_headings(headings.join(u'\t'));
    fit_field_list_columns(*w.variable_box());
}

int type_cell_width(const ui::list_box& box, const QString& type_cell)
{
    // The cell's text between the margins the list keeps on either side of it.
    const int margin = box.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &box) + 1;
    // The list lays its text out at fractional widths: a text a fraction of a pixel wider
    // than its room is shortened.
    return int(std::ceil(QFontMetricsF(box.font()).horizontalAdvance(type_cell))) + 2 * margin;
}

void fit_field_list_columns(ui::list_box& field_list)
{
    ui::list_box* box = &field_list;
    QStringList widths = box->record().column_widths.split(u',');
    // The type column as laid out, or as wide as the longest type in the list needs
    // ("Text Transform", a header field's "H_" and its type).
    int type_width = widths.value(0).toInt();
    for (int r = 0; r < box->row_count(); ++r)
        type_width = std::max(type_width, type_cell_width(*box, box->cell(r, 0)));
    widths[0] = QString::number(type_width);
    ui::fit_columns_to_headings(*box, widths.join(u','));
    // The condition column keeps room for its heading beside the vertical scroll bar: the
    // Text column, the widest, gives up what it lacks.
    QHeaderView* header = box->horizontalHeader();
    const int last = box->columnCount() - 1;
    const QTableWidgetItem* condition = box->horizontalHeaderItem(last);
    if (last < 7 || condition == nullptr)
        return;
    int used = 0;
    for (int c = 0; c < last; ++c)
        used += header->sectionSize(c);
    const int room = box->maximumViewportSize().width() -
                     box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box->verticalScrollBar());
    const int lacking = ui::heading_width_needed(*header, condition->text()) - (room - used);
    if (lacking > 0) {
        header->resizeSection(7, header->sectionSize(7) - lacking);
        box->last_column_takes_the_rest();
    }
}

void open_field_editor(variable_data_window& w)
{
    // The function and system-variable menus come with their items; the field-name menu
    // waits for a data file.
    fill_field_names(w, {});
    clear_gradient(w);
    // The horizontal alignment menu shows in the place the two share.
    w.vtext_align()->setVisible(false);
    w.text_label()->set_text(QStringLiteral("e.g. ABC ") + w.v_start + QStringLiteral("Var. Field") + w.v_end);
    w.variable_box()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A cell being typed in is corrected at each character (the alignment menus follow X
    // and Y while they are typed).
    w.variable_box()->report_typing = true;
    // Positions, alignment, angle and the two parameters read as numbers: to the right.
    for (int column = 1; column <= 6; ++column)
        ui::align_list_column(*w.variable_box(), column, Qt::AlignRight, -2);
    // The condition column is as wide as the list leaves it.
    w.variable_box()->last_column_takes_the_rest();
    // The user does not resize the columns of these lists (the data list's are the user's to size).
    for (ui::list_box* box : {w.variable_box(), w.gradient_box(), w.konstants()})
        box->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The cells draw their own lines, the lists' only grid.
    for (ui::list_box* box : {w.variable_box(), w.gradient_box(), w.data_list(), w.konstants()})
        box->setShowGrid(false);
}

void wire_field_editor(variable_data_window& w)
{
    w.text_color_picker()->on_change = [&w] { w.text_color_picker_Change(); };
    w.stroke_color_picker()->on_change = [&w] { w.stroke_color_picker_Change(); };
    w.stroke_width()->on_text_change = [&w] { w.stroke_width_TextChange(); };
    w.fill_opacity()->on_text_change = [&w] { w.fill_opacity_TextChange(); };
    w.stroke_opacity()->on_text_change = [&w] { w.stroke_opacity_TextChange(); };
    w.fill_opacity_slider()->on_value_changed = [&w] { w.fill_opacity_slider_ValueChanged(); };
    w.stroke_opacity_slider()->on_value_changed = [&w] { w.stroke_opacity_slider_ValueChanged(); };
    w.over_print()->on_action = [&w] { w.over_print_Action(); };
    w.ang_menu()->on_change = [&w] { w.ang_menu_Change(); };
    w.Radial()->on_action = [&w] { w.Radial_Action(); };
    w.linear()->on_action = [&w] { w.linear_Action(); };
    w.PushButton7()->on_action = [&w] { w.PushButton7_Action(); };
    w.gr_add()->on_action = [&w] { w.gr_add_Action(); };
    w.gr_del()->on_action = [&w] { w.gr_del_Action(); };
    w.gradient_box()->on_cell_click = [&w](int row, int column, int, int) {
        return w.gradient_box_CellClick(row, column);
    };
    w.gradient_box()->on_cell_background_paint = [&w](QPainter& g, int row, int column, const QRect& cell) {
        return w.gradient_box_CellBackgroundPaint(g, row, column, cell);
    };

    // The type column follows the types the list holds, however its rows come and go (not
    // while the list itself goes).
    QPointer<ui::list_box> box = w.variable_box();
    QAbstractItemModel* rows = box->model();
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, box, [box] {
        if (box)
            fit_field_list_columns(*box);
    });
    // A type cell written widens the column only when it needs more (a list read from a
    // settings file is not measured again row by row).
    QObject::connect(rows, &QAbstractItemModel::dataChanged, box, [box](const QModelIndex& from, const QModelIndex& to) {
        if (!box || from.column() != 0)
            return;
        for (int r = from.row(); r <= to.row(); ++r)
            if (type_cell_width(*box, box->cell(r, 0)) > box->columnWidth(0)) {
                fit_field_list_columns(*box);
                return;
            }
    });
    w.variable_box()->on_cell_click = [&w](int row, int column, int, int) {
        return w.variable_box_CellClick(row, column);
    };
    w.variable_box()->on_cell_background_paint = [&w](QPainter& g, int row, int column, const QRect& cell) {
        return w.variable_box_CellBackgroundPaint(g, row, column, cell);
    };
    w.data_list()->on_cell_background_paint = [&w](QPainter& g, int row, int column, const QRect& cell) {
        return w.data_list_CellBackgroundPaint(g, row, column, cell);
    };
    w.konstants()->on_cell_background_paint = [&w](QPainter& g, int row, int column, const QRect& cell) {
        return w.konstants_CellBackgroundPaint(g, row, column, cell);
    };
    w.PushButton2()->on_action = [&w] { w.PushButton2_Action(); };
    w.UpDownArrows1()->on_up = [&w] { w.UpDownArrows1_Up(); };
    w.UpDownArrows1()->on_down = [&w] { w.UpDownArrows1_Down(); };
    wire_insert_menus(w);
}

void variable_data_window::text_color_picker_Change()
{
    if (gradient_chosen(*this)) {
        write_gradient_cell(*this);
        return;
    }
    picker_changed(*this, "text_color_picker", "text_col");
}

void variable_data_window::stroke_color_picker_Change()
{
    picker_changed(*this, "stroke_color_picker", "stroke_col");
}

// An opacity typed: its slider follows, and the current row takes the colour.
static void opacity_typed(variable_data_window& w, ui::text_field* field, ui::slider* slider)
{
    slider->set_value(opacity_slider_value(field->text()));
    set_color(w);
}

// A slider moved: its field shows the value, and the current row takes the colour. A
// shown or loaded opacity keeps its decimals.
static void opacity_slid(variable_data_window& w, ui::text_field* field, ui::slider* slider)
{
    if (w.no_disp)
        return;
    field->set_text(QString::number(slider->value()));
    set_color(w);
}

void variable_data_window::fill_opacity_TextChange()
{
    opacity_typed(*this, fill_opacity(), fill_opacity_slider());
}

void variable_data_window::stroke_opacity_TextChange()
{
    opacity_typed(*this, stroke_opacity(), stroke_opacity_slider());
}

void variable_data_window::fill_opacity_slider_ValueChanged()
{
    opacity_slid(*this, fill_opacity(), fill_opacity_slider());
}

void variable_data_window::stroke_opacity_slider_ValueChanged()
{
    opacity_slid(*this, stroke_opacity(), stroke_opacity_slider());
}

void variable_data_window::ang_menu_Change()
{
    ang_rad()->set_text(ang_menu()->text());
}

void variable_data_window::Radial_Action()
{
    if (Radial()->value()) {
        linear()->set_value(false);
        ang_menu()->setVisible(false);
        ang_menu()->set_list_index(0);
        ang_rad_label()->set_text(QStringLiteral("Radius"));
        ang_rad_label()->setVisible(true);
        ang_rad()->set_text(QStringLiteral("1.02"));
        ang_rad()->setVisible(true);
        ang_rad()->setEnabled(true);
    }
    show_angle_controls(*this);
}

void variable_data_window::linear_Action()
{
    if (linear()->value()) {
        Radial()->set_value(false);
        ang_rad_label()->set_text(QStringLiteral("Angle"));
        ang_rad_label()->setVisible(true);
        ang_rad()->setVisible(false);
        ang_menu()->setVisible(true);
        ang_menu()->set_list_index(0);
        // The angle is stored also when the menu already showed "0": a linear
        // gradient with an empty angle would draw nothing.
        ang_rad()->set_text(ang_menu()->text());
    }
    show_angle_controls(*this);
}

void variable_data_window::PushButton7_Action()
{
    gradient_box()->delete_all_rows();
}

bool variable_data_window::gradient_box_CellClick(int row, int column)
{
    return ui::location_cell_click(*gradient_box(), row, column);
}

bool variable_data_window::gradient_box_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    return variable_box_CellBackgroundPaint(g, row, column, cell);
}

void variable_data_window::PushButton2_Action()
{
    ui::list_box* box = variable_box();
    QList<int> rows;
    for (const QModelIndex& i : box->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    var_add = true;
    for (int r : rows)
        box->remove_row(r);
    var_add = false;
    crow = -1;
    // The measuring tool goes back to "1 Point" (its handler takes the change).
    measure_mode()->set_list_index(0);
}

void variable_data_window::UpDownArrows1_Up()
{
    move_row(*this, -1);
}

void variable_data_window::UpDownArrows1_Down()
{
    move_row(*this, 1);
}

bool variable_data_window::variable_box_CellClick(int row, int column)
{
    return field_cell_click(*this, row, column);
}

bool variable_data_window::variable_box_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(g, cell);
}

bool variable_data_window::data_list_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    return variable_box_CellBackgroundPaint(g, row, column, cell);
}

bool variable_data_window::konstants_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell)
{
    return variable_box_CellBackgroundPaint(g, row, column, cell);
}

void variable_data_window::stroke_width_TextChange()
{
    set_color(*this);
}

void variable_data_window::over_print_Action()
{
    if (gradient_chosen(*this))
        write_gradient_cell(*this);
    else
        set_color(*this);
}

void variable_data_window::gr_add_Action()
{
    ui::list_box* box = gradient_box();
    box->add_row(QStringList{text_col()->text(), QString()});
    gradient_stops_changed(*this, true);
    spread(box, false);
}

void variable_data_window::gr_del_Action()
{
    ui::list_box* box = gradient_box();
    const int r = box->list_index();
    if (r < 0)
        return;
    box->remove_row(r);
    gradient_stops_changed(*this, false);
    spread(box, true);
    if (box->row_count() > 0)
        box->set_list_index(box->row_count() - 1);
}

} // namespace vd

#include "variable_data_window/variable_data_window.h"

#include "core/color_pickers.h"
#include "core/file_types.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/saved_file.h"
#include "core/text_helpers.h"
#include "core/script_values.h"
#include "core/units.h"
#include "dialogs/help_window.h"
#include "pdftools/sql_export/sql_window.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"
#include "variable_data/data_check.h"
#include "variable_data/data_file.h"
#include "variable_data/field_model.h"
#include "variable_data/run_start.h"
#include "variable_data_window/run_relay.h"
#include "variable_data_window/field_editor.h"
#include "variable_data_window/insert_menus.h"
#include "variable_data_window/print_layout.h"
#include "variable_data_window/record_rows.h"
#include "variable_data_window/template_viewer.h"
#include "ui/end_signals.h"
#include "ui/focus_order.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace vd {

namespace {

// The items a reader takes (`reads`, given the key in small letters) whose value a second
// "~" ended, so that the rest of the item was not read; empty when there is none.
QString cut_part(const QString& line, bool (*reads)(const QString& key))
{
    QStringList cut;
    for (const settings_item& item : parse_parameter_line(line))
        if (item.cut && reads(item.key.toLower()))
            cut << u'"' + item.key + u'"';
    if (cut.isEmpty())
        return {};
    if (cut.size() == 1)
        return QStringLiteral("the value of ") + cut.first() +
               QStringLiteral(" ends at its second \"~\" and what follows it was not read");
    return QStringLiteral("the values of ") + cut.join(QStringLiteral(", ")) +
           QStringLiteral(" end at their second \"~\" and what follows them was not read");
}

bool is_field_list_key(const QString& key)
{
    return key == QLatin1String("variable_box");
}

// The items of a settings line that are no setting: "\"x\" is no setting", or the
// plural; empty when every item is one.
QString no_settings_part(const QString& line)
{
    QStringList unread;
    for (const settings_item& item : parse_parameter_line(line))
        if (!is_settings_key(item.key.toLower()))
            unread << u'"' + item.key + u'"';
    if (unread.isEmpty())
        return {};
    return unread.join(QStringLiteral(", ")) + (unread.size() == 1 ? " is no setting" : " are no settings");
}

// What of a step's settings line the window passes over, for the message of a step that
// could not run on it: "the line is empty", the items that are no setting, and the values
// cut short; empty when every item is read whole.
QString unread_part(const QString& line)
{
    if (line.trimmed().isEmpty())
        return QStringLiteral("the line is empty");
    QStringList parts;
    if (const QString unread = no_settings_part(line); !unread.isEmpty())
        parts << unread;
    if (const QString cut = cut_part(line, is_settings_key); !cut.isEmpty())
        parts << cut;
    return parts.join(QStringLiteral("; "));
}

// A settings line that holds items, none of them a setting: no line "Save" writes, but
// one damaged, or the text of another kind of file after a first line "variable_data".
bool holds_no_setting(const QString& line)
{
    const QList<settings_item> items = parse_parameter_line(line);
    return !items.isEmpty() && std::ranges::none_of(items, [](const settings_item& item) {
        return is_settings_key(item.key.toLower());
    });
}

// A stored menu row: the number the value begins with, its fraction cut off (0 when none).
int stored_row(const QString& value)
{
    return int(std::clamp(std::trunc(core::number_value(value)), -1.0, 1e6));
}

} // namespace

using ui::kind;
using ui::record;

namespace {

const QString panel = QStringLiteral("TabPanel1");

// The field types the type menu is made with; the opening adds the rest.
constexpr qsizetype made_field_types = 34;

double number(const QString& text)
{
    return text.trimmed().toDouble();
}

} // namespace

static const std::vector<ui::control_record>& shell_records()
{
    const auto right = ui::align::right;
    auto on = [](ui::control_record r, int page) { return r.inside(panel, page); };
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "help_button", 785, 20, 50, 19).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(right),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        record(kind::tab_panel, "TabPanel1", 50, 29, 800, 519)
            .items({"VARIABLE SETTING", "VIEW TEMPLATE", "SELECT / VIEW DATA", "PRINT LAYOUT"}),

        // ---- VARIABLE SETTING ----------------------------------------------------
        // Made before "Old" and "Load", which they reach under: those two lie above them and
        // take every click on their own area.
        on(record(kind::label, "Label23", 238, 74, 68, 20).caption("Start").align(right), 1),
        on(record(kind::label, "Label20", 206, 100, 100, 20).caption("Prefix Text").align(right), 1),
        on(record(kind::label, "Label21", 56, 67, 163, 20).caption("Settings").align(ui::align::centre), 1),
        on(record(kind::check_box, "old_script", 173, 67, 100, 20).caption("Old"), 1),
        on(record(kind::push_button, "PushButton3", 59, 87, 50, 20).caption("New"), 1),
        on(record(kind::push_button, "save_settings", 119, 87, 50, 20).caption("Save"), 1),
        on(record(kind::push_button, "load_settings", 173, 87, 50, 20).caption("Load"), 1),
        on(record(kind::popup_menu, "variable_header", 56, 136, 119, 20).items({"Variable", "Header"}).selected(0), 1),
        on(record(kind::push_button, "PushButton4", 187, 137, 37, 20).caption("++"), 1),
        on(record(kind::text_field, "xy_step", 225, 136, 53, 20).caption("0,0").align(right), 1),
        on(record(kind::popup_menu, "variable_type", 56, 161, 119, 20).items(field_type_names().mid(0, made_field_types)).selected(0), 1),
        on(record(kind::push_button, "PushButton1", 187, 162, 37, 20).caption("+"), 1),
        on(record(kind::push_button, "PushButton2", 241, 162, 37, 20).caption("-"), 1),
        on(record(kind::popup_menu, "mtext_align", 285, 162, 80, 20).items({"Left", "Centre", "Right", "Decimal"}).selected(0), 1),
        on(record(kind::popup_menu, "vtext_align", 370, 162, 80, 20).items({"Bottom", "Centre", "Top"}).selected(0), 1),
        on(record(kind::popup_menu, "htext_align", 370, 162, 80, 20).items({"Left", "Centre", "Right"}).selected(0),
           1),
        on(record(kind::popup_menu, "field_names", 461, 162, 154, 20).items({"Select Fields"}).selected(0), 1),
        on(record(kind::popup_menu, "system_variables", 698, 114, 141, 20)
               .items(system_variable_menu_items())
               .selected(0),
           1),
        on(record(kind::list_box, "variable_box", 50, 185, 799, 107)
               .reaches_panel_edge()
               .caption("Type\tX (mm)\tY (mm)\tAlign\tAngle\tKern\tLeading\tText\tFont\tsize\tColor\tIf")
               .columns(12, "80,60,60,40,55,55,55,180,35,50,65"),
           1),
        on(record(kind::label, "Label12", 56, 311, 76, 20).caption("Text Color").align(right), 1),
        // The pickers' stored rows; attaching the colour pickers replaces them by the
        // pickers' own.
        on(record(kind::popup_menu, "text_color_picker", 137, 311, 97, 20)
               .items({"Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Gradient", "Random"})
               .selected(0),
           1),
        on(record(kind::label, "stroke_label", 238, 311, 95, 20).caption("Stroke Color").align(right), 1),
        on(record(kind::popup_menu, "stroke_color_picker", 339, 311, 97, 20)
               .items({"Black", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"})
               .selected(0),
           1),
        on(record(kind::text_field, "stroke_width", 439, 311, 43, 22).caption(".25").align(right), 1),
        on(record(kind::label, "Label14", 491, 311, 32, 20).caption("Font").align(right), 1),
        on(record(kind::popup_menu, "font_name", 528, 311, 173, 20), 1),
        on(record(kind::popup_menu, "font_type", 714, 310, 101, 20), 1),
        on(record(kind::check_box, "over_print", 71, 339, 100, 20).caption("Over Print"), 1),
        on(record(kind::text_field, "fill_opacity", 802, 359, 38, 22).caption("100").align(right), 1),
        on(record(kind::text_field, "stroke_opacity", 802, 385, 38, 22).caption("100").align(right), 1),
        on(record(kind::text_field, "stroke_col", 660, 415, 80, 22).caption("0 0 0 1").hidden(), 1),
        on(record(kind::text_field, "text_col", 752, 415, 80, 22).caption("0 0 0 1").hidden(), 1),
        on(record(kind::text_field, "num_start", 313, 73, 100, 22).caption("1").align(right), 1),
        on(record(kind::label, "Label22", 413, 74, 70, 20).caption("Min. Digits").align(right), 1),
        on(record(kind::text_field, "digits", 485, 72, 40, 22).caption("1").align(right), 1),
        on(record(kind::label, "Label37", 533, 73, 32, 20).caption("Skip").align(right), 1),
        on(record(kind::text_field, "skip", 570, 73, 36, 22).caption("1").align(right), 1),
        on(record(kind::check_box, "of_pages", 619, 74, 77, 20).caption("of pages"), 1),
        on(record(kind::text_field, "prefix_text", 313, 99, 100, 22), 1),
        on(record(kind::label, "Label19", 413, 99, 70, 20).caption("Suffix Text").align(right), 1),
        on(record(kind::text_field, "suffix_text", 485, 99, 100, 22), 1),
        on(record(kind::check_box, "number_selected", 313, 125, 209, 20).caption("Number only selected pages"), 1),
        on(record(kind::check_box, "save_number", 526, 125, 109, 20).caption("Save Number"), 1),
        on(record(kind::check_box, "use_as_template", 288, 347, 218, 20).caption("Use selected page as Template"), 1),
        on(record(kind::check_box, "place_template", 504, 347, 118, 20).caption("Place Template").ticked(), 1),
        on(record(kind::label, "Label15", 249, 371, 43, 20).caption("Pages").align(right), 1),
        on(record(kind::text_field, "pg_no", 297, 371, 325, 22), 1),
        on(record(kind::label, "Label1", 247, 420, 100, 20).caption("Data Filter").align(right), 1),
        on(record(kind::text_field, "filter", 349, 420, 237, 22), 1),
        on(record(kind::label, "qty_label", 650, 450, 70, 20).caption("Qty").align(right), 1),
        on(record(kind::text_field, "pg_qty", 730, 450, 70, 22).caption("1").align(right), 1),
        on(record(kind::label, "qty_label1", 650, 480, 70, 20).caption("Qty / File").align(right), 1),
        on(record(kind::text_field, "qty_per_file", 730, 480, 70, 22).align(right), 1),
        on(record(kind::check_box, "reverse", 730, 510, 60, 20).caption("Back"), 1),
        // Every file is taken: the drop itself refuses a template that is not a PDF.
        on(record(kind::bevel_button, "action_button", 252, 449, 396, 78)
               .caption("Variable Data")
               .accepts({"*"})
               .no_focus(),
           1),
        record(kind::progress_bar, "progress", 263, 502, 374, 20).inside("action_button"),
        // Out to the tab panel's foot: its lowest pixels, below the caption, are cut off.
        // Two pixels wider than the button on either side: what the sentence needs at 11 points.
        on(record(kind::label, "Label11", 250, 530, 400, 20)
                  .caption("Drop pdf files into the above button or Click the button to select pdf files")
                  .align(ui::align::centre)
                  .form_font(11)
                  .reaches_panel_edge(), 1),
        // An empty, transparent square of the window's own, in its top-right corner clear
        // of every other control: it has no handler and draws nothing.
        record(kind::canvas, "Canvas1", 850, 0, 50, 50).no_focus(),

        // ---- SELECT / VIEW DATA --------------------------------------------------
        on(record(kind::label, "encoding_label", 70, 67, 62, 20).caption("Encoding").align(right), 3),
        on(record(kind::popup_menu, "in_file_encoding", 140, 67, 120, 20).items(encoding_names()).selected(0), 3),
        on(record(kind::label, "Label56", 282, 67, 105, 20).caption("Field Separator").align(right), 3),
        on(record(kind::text_field, "field_sep", 397, 67, 50, 22).align(right), 3),
        on(record(kind::label, "Label62", 449, 68, 105, 20).caption("Text Separator").align(right), 3),
        on(record(kind::text_field, "text_sep", 564, 68, 50, 22).disabled().align(right), 3),
        on(record(kind::text_field, "sort_fields", 656, 67, 80, 22), 3),
        on(record(kind::push_button, "sort_button", 748, 68, 80, 20).caption("Sort"), 3),
        on(record(kind::push_button, "PushButton12", 70, 92, 65, 20).caption("SQL"), 3),
        on(record(kind::push_button, "data_button", 140, 92, 120, 20).caption("Select Data File"), 3),
        on(record(kind::label, "Label41", 282, 91, 105, 20).caption("Group by").align(right), 3),
        on(record(kind::text_field, "group", 397, 91, 50, 22).caption("1").align(right), 3),
        on(record(kind::label, "Label57", 476, 92, 75, 20).caption("Data Rows").align(right), 3),
        on(record(kind::text_field, "view_rows", 563, 92, 173, 22), 3),
        on(record(kind::push_button, "view_data_button", 748, 92, 80, 20).caption("View Data"), 3),
        on(record(kind::label, "datafile", 70, 117, 62, 20).caption("Data File"), 3),
        on(record(kind::text_field, "datafile_name", 140, 117, 307, 22).caption("None").locked(), 3),
        on(record(kind::list_box, "data_list", 70, 141, 760, 202).caption(" "), 3),
        on(record(kind::label, "Label61", 65, 355, 91, 20).caption("Row Number : ").align(right), 3),
        on(record(kind::text_field, "row_number", 160, 355, 80, 22).align(right), 3),
        on(record(kind::bevel_button, "edit_button", 260, 355, 60, 22).caption("EDIT"), 3),
        on(record(kind::bevel_button, "BevelButton1", 330, 355, 60, 22).caption("UPDATE"), 3),
        on(record(kind::bevel_button, "save_button", 400, 355, 60, 22).caption("SAVE"), 3),
        on(record(kind::label, "field_label", 508, 355, 59, 20).caption("Qty Field").align(right), 3),
        on(record(kind::text_field, "qty_field_name", 579, 355, 105, 22), 3),
        on(record(kind::label, "multiples_label", 693, 355, 74, 20).caption("Multiples of"), 3),
        on(record(kind::text_field, "multiples", 776, 355, 54, 22), 3),
        on(record(kind::label, "Label48", 70, 377, 100, 20).caption("konstants"), 3),
        on(record(kind::list_box, "konstants", 70, 399, 455, 107).caption("Name\tValue").columns(2, "80"), 3),
        on(record(kind::label, "Label53", 608, 405, 103, 20).caption("Variable Marker").align(right), 3),
        on(record(kind::text_field, "var_start", 714, 405, 40, 22).caption("[").align(right), 3),
        on(record(kind::label, "Label54", 759, 405, 24, 20).caption("End").align(right), 3),
        on(record(kind::text_field, "var_end", 790, 405, 40, 22).caption("]").align(right), 3),
        on(record(kind::check_box, "ignore_linebreak", 615, 447, 144, 20).caption("Ignore Line Breaks"), 3),
        on(record(kind::label, "Label55", 606, 484, 103, 20).caption("Missing Glyph").align(right), 3),
        on(record(kind::text_field, "missing_glyph", 719, 484, 28, 22).caption("?").align(right), 3),

        record(kind::timer, "thread_timer").runs(ui::timer_mode::repeating, 1000),
    };
    return rows;
}

const std::vector<ui::control_record>& variable_data_window::layout_table()
{
    // The field editor, the template view and the print layout keep their own controls.
    static const std::vector<ui::control_record> rows = [] {
        std::vector<ui::control_record> v = shell_records();
        for (const auto* page : {&field_editor_controls(), &template_view_records(), &print_layout_records()})
            v.insert(v.end(), page->begin(), page->end());
        return v;
    }();
    return rows;
}

variable_data_window::variable_data_window()
{
    build({"Variable Data", 900, 600}, layout_table());
}

variable_data_window::~variable_data_window() = default;

QString variable_data_window::unit() const
{
    if (!unit_.isEmpty())
        return unit_;
    return core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
}

void variable_data_window::set_unit(const QString& unit)
{
    unit_ = unit;
    if (layout_)
        layout_->set_unit(unit_);
    unit_label()->set_text(QStringLiteral("Units : ") + this->unit());
    for (ui::label* l : {lunits1(), lunits2(), lunits3()})
        l->set_text(this->unit());
    // The list keeps the headings it shows; the unit of its positions follows.
    ui::list_box* box = variable_box();
    QStringList headings;
    for (int c = 0; c < box->columnCount(); ++c) {
        const QTableWidgetItem* item = box->horizontalHeaderItem(c);
        QString heading = item != nullptr ? item->text() : QString();
        for (const char* name : {"X", "Y", "Bleed"}) {
            const QString start = QLatin1String(name) + QStringLiteral(" (");
            if (heading.startsWith(start) && heading.endsWith(u')'))
                heading = start + this->unit() + u')';
        }
        headings << heading;
    }
    head_field_list(*this, headings);
}

namespace {

/// The presses, drags and releases on the window itself (not on a control) go to its
/// mouse handlers; a drag and a release only after a press the window took.
class window_mouse : public QObject {
public:
    window_mouse(variable_data_window& w) : QObject(w.frame()), w_(w) { w.frame()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != w_.frame())
            return false;
        const auto at = [e] { return static_cast<QMouseEvent*>(e)->position().toPoint(); };
        switch (e->type()) {
        case QEvent::MouseButtonPress: pressed_ = w_.Event_MouseDown(at().x(), at().y()); return pressed_;
        case QEvent::MouseMove:
            if (pressed_)
                w_.Event_MouseDrag(at().x(), at().y());
            return pressed_;
        case QEvent::MouseButtonRelease:
            if (!pressed_)
                return false;
            pressed_ = false;
            w_.Event_MouseUp(at().x(), at().y());
            return true;
        default: return false;
        }
    }

private:
    variable_data_window& w_;
    bool pressed_ = false;
};

} // namespace

bool variable_data_window::Event_MouseDown(int x, int y)
{
    const QRect page(pdf_canvas()->mapTo(frame(), QPoint()), pdf_canvas()->size());
    if (measure_mode()->list_index() != 5 || !page.contains(x, y))
        return false;
    o_x = prev_x = x;
    o_y = prev_y = y;
    drect_width = drect_height = 0;
    draw_box();
    for (int i = 0; i <= 3; ++i)
        box_line(i)->setVisible(true);
    return true;
}

void variable_data_window::Event_MouseDrag(int x, int y)
{
    drect_width += x - prev_x;
    drect_height += y - prev_y;
    prev_x = x;
    prev_y = y;
    draw_box();
}

void variable_data_window::Event_MouseUp(int, int)
{
    for (int i = 0; i <= 3; ++i)
        box_line(i)->setVisible(false);
}

void variable_data_window::draw_box()
{
    const int x = o_x, y = o_y;
    const int r = x + drect_width, b = y + drect_height;
    box_line(0)->set_points(x, y, r, y); // top
    box_line(1)->set_points(r, y, r, b); // right
    box_line(2)->set_points(x, b, r, b); // bottom
    box_line(3)->set_points(x, y, x, b); // left
}

// "New": an empty job with the defaults of every page. The current row index stays
// as it was: with the list empty it names no row, and whatever next fills the list
// sets it.
void variable_data_window::PushButton3_Action()
{
    variable_box()->delete_all_rows();
    next_page = 2;
    reset_field_editor(*this);
    v_start = var_start()->text();
    v_end = var_end()->text();
    set_unit(unit_); // the unit in force; the job keeps it
    head_field_list(*this, new_headings(unit()));
    variable_type()->setCurrentText(QStringLiteral("Text"));
    qty_per_file()->set_text(QString());
    use_as_template()->set_value(true);
    for (ui::text_field* f : {qty_field_name(), sort_fields()})
        f->set_text(QString());
    for (ui::text_field* f : {multiples(), group()})
        f->set_text(QStringLiteral("1"));
    if (layout()->value())
        layout()->set_value(false);
    cut_stack()->set_value(false);
    for (ui::text_field* f : {sheetx(), sheety(), printx(), printy(), rows(), cols(), cardx(), cardy(),
                              gutterx(), guttery(), pg_set(), bleed(), rm_width(), rm_height(), rm_offset()})
        f->set_text(QString());
    max_x()->set_text(QString());
    max_y()->set_text(QString());
    reg_mark()->set_list_index(0);
    rm_align()->set_list_index(0);
}

void variable_data_window::help_button_Action()
{
    dialogs::show_help(QStringLiteral("variable_data"));
}

void variable_data_window::Timer1_Action()
{
    if (core::script_mode == QLatin1String("r"))
        script_button()->push();
}

void variable_data_window::PushButton1_Action()
{
    // A header field when the kind menu does not show "Variable".
    add_field(variable_header()->text() != QLatin1String("Variable"));
}

void variable_data_window::PushButton4_Action()
{
    duplicate_fields();
}

void variable_data_window::font_name_Change()
{
    editor_to_row();
}

void variable_data_window::num_start_TextChange()
{
    // The least digit count follows the start number.
    ui::text_field* d = digits();
    const QString digits = digits_for_start(num_start()->text(), d->text());
    if (digits != d->text())
        d->set_text(digits);
}

void variable_data_window::pg_no_TextChange()
{
    // A one-letter page choice is written out.
    ui::text_field* pages = pg_no();
    const QString expanded = expanded_page_choice(pages->text());
    if (expanded != pages->text())
        pages->set_text(expanded);
}

void variable_data_window::prefix_text_GotFocus()
{
    prefix_text()->selectAll();
}

void variable_data_window::num_start_GotFocus()
{
    num_start()->selectAll();
}

void variable_data_window::pg_qty_GotFocus()
{
    pg_qty()->selectAll();
}

void variable_data_window::digits_GotFocus()
{
    digits()->selectAll();
}

void variable_data_window::variable_box_CellTextChange(int row, int column)
{
    if (var_add || row < 0)
        return;
    field_row cells = field_rows().value(row);
    const cell_correction c = correct_cell(cells, column, unit());
    var_add = true;
    for (int k = 0; k < field_columns; ++k)
        if (variable_box()->cell(row, k) != cells.value(k))
            variable_box()->set_cell(row, k, cells.value(k));
    if (c.mtext_align)
        mtext_align()->set_list_index(*c.mtext_align);
    if (c.vtext_align)
        vtext_align()->set_list_index(*c.vtext_align);
    var_add = false;
}

void variable_data_window::wire()
{
    new window_mouse(*this);
    core::color_picker::attach(text_color_picker());
    core::color_picker::attach(stroke_color_picker());
    wire_field_editor(*this);

    help_button()->on_action = [this] { help_button_Action(); };
    save_settings()->on_action = [this] { save_settings_Action(); };
    load_settings()->on_action = [this] { load_settings_Action(); };
    PushButton3()->on_action = [this] { PushButton3_Action(); };
    PushButton1()->on_action = [this] { PushButton1_Action(); };
    PushButton4()->on_action = [this] { PushButton4_Action(); };
    variable_box()->on_cell_text_change = [this](int row, int column) { variable_box_CellTextChange(row, column); };
    // The align menus take effect when an Align cell is clicked; the font menus write the
    // current row at once.
    font_name()->on_change = [this] { font_name_Change(); };
    font_type()->on_change = [this] { font_type_Change(); };
    ang_rad()->on_text_change = [this] { ang_rad_TextChange(); };
    enter_y()->on_action = [this] { enter_y_Action(); };
    enter_a()->on_action = [this] { enter_a_Action(); };
    field_names()->on_change = [this] { field_names_Change(); };

    action_button()->on_action = [this] { action_button_Action(); };
    // The start number takes digits only, at most 13 of them, as typed (code may still
    // put "Data" there from a settings line).
    num_start()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,13}")), num_start()));
    num_start()->on_text_change = [this] { num_start_TextChange(); };
    pg_no()->on_text_change = [this] { pg_no_TextChange(); };
    num_start()->on_got_focus = [this] { num_start_GotFocus(); };
    digits()->on_got_focus = [this] { digits_GotFocus(); };
    prefix_text()->on_got_focus = [this] { prefix_text_GotFocus(); };
    pg_qty()->on_got_focus = [this] { pg_qty_GotFocus(); };
    qty_field_name()->on_got_focus = [this] { qty_field_name_GotFocus(); };
    multiples()->on_got_focus = [this] { multiples_GotFocus(); };
    qty_per_file()->on_got_focus = [this] { qty_per_file_GotFocus(); };
    action_button()->on_drag_enter = [this](const QStringList& files) { return action_button_DragEnter(files); };
    action_button()->on_drag_exit = [this] { action_button_DragExit(); };
    action_button()->on_drop_object = [this](const QStringList& files) { action_button_DropObject(files); };
    view_ = std::make_unique<template_viewer>(*this);
    view_->wire();

    // The data button chooses a data file, or clears the one chosen. The group text "1"
    // reads one line per record; any other groups lines, once it is known to be valid.
    data_button()->on_action = [this] { data_button_Action(); };
    // Another encoding reads the data file again with the plain reader, whatever the
    // group text (asking for a file when none is chosen), and shows all its records.
    in_file_encoding()->on_change = [this] { in_file_encoding_Change(); };
    field_sep()->on_text_change = [this] { field_sep_TextChange(); };
    qty_field_name()->on_text_change = [this] { qty_field_name_TextChange(); };
    datafile()->on_mouse_down = [this](int x, int y) { return datafile_MouseDown(x, y); };
    core::page_list::attach(view_rows());
    sort_fields()->setToolTip(QStringLiteral("1;2"));
    group()->setToolTip(QStringLiteral("3*1"));
    view_data_button()->on_action = [this] { view_data_button_Action(); };
    sort_button()->on_action = [this] { sort_button_Action(); };
    // EDIT switches edit mode, shown by its caption's colour: red is on.
    edit_button()->on_action = [this] { edit_button_Action(); };
    BevelButton1()->on_action = [this] { BevelButton1_Action(); };
    save_button()->on_action = [this] { save_button_Action(); };
    // The data list's 100-pixel columns, one a field, run past its width: it scrolls
    // across to them.
    data_list()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click makes the row the one UPDATE writes back and names its record; the clicked
    // row ends selected.
    data_list()->on_cell_click = [this](int row, int column, int, int) { return data_list_CellClick(row, column); };
    // A typed record number selects the first row that shows it; the clicked row stays
    // the one UPDATE writes back.
    row_number()->on_text_change = [this] { row_number_TextChange(); };
    PushButton12()->on_action = [this] { PushButton12_Action(); };
    // The end marker follows the start marker on every change of the start field, and
    // each time the field is entered; the hint shows the markers in use.
    var_start()->on_text_change = [this] { var_start_SelChange(); };
    var_start()->on_got_focus = [this] {
        var_start()->selectAll();
        var_start_SelChange();
    };
    var_end()->on_got_focus = [this] { var_end()->selectAll(); };
    missing_glyph()->on_got_focus = [this] { missing_glyph()->selectAll(); };
    var_end()->on_text_change = [this] { var_end_SelChange(); };

    layout_ = std::make_unique<vd::print_layout>(*this);
    layout_->wire();
    thread_timer()->on_action = [this] { thread_timer_Action(); };
    // The tick shows progress; the run's end is taken as soon as the worker returns.
    run_.on_end = [this] { thread_timer_Action(); };
    Timer1()->on_action = [this] { Timer1_Action(); };
    script_button()->on_action = [this] { script_button_Action(); };

    // Tab leads through the data page from the data list to the data file's name, EDIT,
    // UPDATE and SAVE under the list among them.
    for (ui::bevel_button* b : {edit_button(), BevelButton1(), save_button()})
        b->setFocusPolicy(Qt::TabFocus);
    ui::set_focus_order(
        {data_list(),   view_data_button(), view_rows(),    data_button(),      in_file_encoding(),   group(),
         field_sep(),   PushButton11(),     PushButton10(), PushButton9(),      read_file_encoding(), reat_text(),
         konstants(),   var_start(),        var_end(),      ignore_linebreak(), missing_glyph(),      row_number(),
         text_sep(),    edit_button(),      BevelButton1(), save_button(),      qty_field_name(),     multiples(),
         sort_button(), sort_fields(),      PushButton12(), datafile_name()});
}

void variable_data_window::Event_Open()
{
    old_pref_unit = core::pref_unit;
    copyright_label()->set_text(core::copyright_text);
    // The program's font families, the default font chosen; a default the list does not
    // hold leaves no family chosen.
    ui::popup_menu* fonts = font_name();
    for (const QString& family : core::font_names)
        fonts->add_row(family);
    fonts->set_list_index(fonts->findText(core::default_font));
    // The styles the writers and the inline "$ft" code know by name.
    for (const QString& style : core::style_names)
        font_type()->add_row(style);
    font_type()->set_list_index(font_type()->row_count() > 0 ? 0 : -1);
    // The type menu offers "Text" first, and the marks and "PDF 417" after the kinds it was
    // made with.
    ui::popup_menu* kinds = variable_type();
    kinds->set_list_index(3);
    for (const QString& kind : field_type_names().mid(made_field_types))
        kinds->add_row(kind);
    open_field_editor(*this);
    set_unit(QString());
    // The list opens headed for a Text field, the type it offers first ("New" heads it
    // with "Kern").
    if (const auto text = headings_for(QStringLiteral("Text"), unit(), QStringLiteral("["), QStringLiteral("]")))
        head_field_list(*this, text->headings);
    layout_->init_defaults();
    // LAYOUT opens unticked as laid out: the page keeps its controls as they were made.
    view_->opened();
    core::color_picker::of(text_color_picker())->set_color(QStringLiteral("Black"));
    core::color_picker::of(stroke_color_picker())->set_color(QStringLiteral("None"));
    stroke_col()->set_text(QStringLiteral("None"));
    use_as_template()->set_value(true);
    // The run's bar shows only while a run goes.
    progress()->setVisible(false);
    num_start()->focus_and_select();
    // The quantity field is empty and each record comes once.
    qty_field_name()->set_text(QString());
    multiples()->set_text(QStringLiteral("1"));
    if (core::script_mode == QLatin1String("r")) {
        if (core::fin) {
            step_line_ = core::fin->read_line();
            load_script(step_line_);
        }
        // A replayed step starts as soon as the window is ready: the timer presses OK on
        // the event loop's first pass after the opening instead of after its period.
        Timer1()->fire_when_open();
    }
    if (!core::open_windows.contains(QStringLiteral("variable_data")))
        core::open_windows << QStringLiteral("variable_data");
}

void variable_data_window::Event_Close()
{
    run_.stop_and_wait();
    core::pref_unit = old_pref_unit; // also when none was set at opening
    // A viewed template is released and its page navigation stops.
    view_->close_template();
    core::open_windows.removeOne(QStringLiteral("variable_data"));
    dialogs::close_help(QStringLiteral("variable_data"));
}

// ---- settings ----------------------------------------------------------------------

void variable_data_window::set_check(const QString& name, bool ticked)
{
    check_box(name)->set_value(ticked);
}

settings_data variable_data_window::current_settings() const
{
    settings_data s;
    s.variable_box = field_rows();
    for (const QString& key : settings_keys()) {
        if (key == QLatin1String("variable_box") || key == QLatin1String("orientation") ||
            key == QLatin1String("konstants"))
            continue;
        if (key == QLatin1String("pref_unit")) {
            s.set(key, unit());
            continue;
        }
        ui::control* c = find(key);
        if (auto* t = dynamic_cast<ui::text_field*>(c))
            s.set(key, t->text());
        else if (auto* b = dynamic_cast<ui::check_box*>(c))
            s.set(key, b->value() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (auto* m = dynamic_cast<ui::popup_menu*>(c))
            s.set(key, QString::number(m->list_index()));
        else
            s.set(key, QString());
    }
    const ui::list_box* o = orientation();
    for (int r = 0; r < o->row_count(); ++r)
        s.orientation << o->cell(r, 1);
    const ui::list_box* k = konstants();
    for (int r = 0; r < k->row_count(); ++r)
        s.konstants.append({k->cell(r, 0), k->cell(r, 1)});
    return s;
}

void variable_data_window::apply_settings(const QString& line, bool old_layout)
{
    // Every control is set as the user would set it, so that its handler keeps the
    // window consistent; no handler but the colour pickers' may open a dialog meanwhile.
    var_add = true;
    no_disp = true;
    // A picker row is taken as the user's choice: its colour into the colour text, "Custom"
    // asking for it (not in a replay); a colour text item later in the line has the last word.
    const auto choose_row = [this](const std::function<void()>& select) {
        no_disp = false;
        select();
        no_disp = true;
    };
    QString qty_per_file;
    bool has_qty_per_file = false;
    const QList<settings_item> items = parse_parameter_line(line);
    // The lengths are in the unit the job was written in: the window takes it first, so
    // that every handler below works in it.
    for (const settings_item& item : items)
        if (!old_layout && item.key.compare(QLatin1String("pref_unit"), Qt::CaseInsensitive) == 0 &&
            core::is_unit_word(item.value.trimmed()))
            set_unit(item.value.trimmed().toLower());
    for (const settings_item& item : items) {
        const QString key = item.key.toLower();
        if (old_layout ? !is_old_settings_key(key) : !is_settings_key(key))
            continue;
        if (key == QLatin1String("variable_box")) {
            ui::list_box* box = variable_box();
            box->delete_all_rows();
            for (const QStringList& row : old_layout ? decode_old_field_rows(item.value) : decode_field_rows(item.value))
                box->add_row(row);
        } else if (key == QLatin1String("text_color_picker")) {
            // The stored fill picker row is not read: the picker takes "None".
            choose_row([&] { core::color_picker::of(popup(key))->set_color(QStringLiteral("None")); });
        } else if (key == QLatin1String("konstants")) {
            ui::list_box* box = konstants();
            box->delete_all_rows();
            for (const konstant_row& k : decode_konstants(item.value))
                box->add_row(QStringList{k.name, k.value});
        } else if (key == QLatin1String("orientation")) {
            ui::list_box* box = orientation();
            box->delete_all_rows();
            const QStringList angles = decode_orientation(item.value);
            for (qsizetype j = 0; j < angles.size(); ++j)
                box->add_row(QStringList{QString::number(j + 1), angles[j]});
        } else if (key == QLatin1String("pref_unit")) {
            continue; // taken above
        } else if (key == QLatin1String("qty_per_file")) {
            qty_per_file = item.value;
            has_qty_per_file = true;
            text_field(key)->set_text(item.value);
        } else if (key == QLatin1String("stroke_color_picker") &&
                   item.value.left(6).compare(QLatin1String("Linear"), Qt::CaseInsensitive) == 0) {
            choose_row([&] { core::color_picker::of(popup(key))->set_color(QStringLiteral("Gradient")); });
        } else if (key == QLatin1String("stroke_color_picker")) {
            choose_row([&] { popup(key)->set_list_index(stored_row(item.value)); });
        } else if (ui::control* c = find(key)) {
            // Menus take the row number the value begins with (0 when none).
            if (auto* t = dynamic_cast<ui::text_field*>(c))
                t->set_text(item.value);
            else if (auto* b = dynamic_cast<ui::check_box*>(c))
                b->set_value(core::true_false(item.value));
            else if (auto* m = dynamic_cast<ui::popup_menu*>(c))
                m->set_list_index(stored_row(item.value));
        }
    }
    // The pages-per-set handler rewrites the quantity per file; the stored one holds.
    if (has_qty_per_file)
        this->qty_per_file()->set_text(qty_per_file);
    no_disp = false;
    var_add = false;
    // The last row is highlighted only: the current row stays as it was.
    const int last = variable_box()->row_count() - 1;
    var_add = true;
    variable_box()->set_list_index(last);
    var_add = false;
}

// The save dialog for a text file, proposing `name`; empty when cancelled.
static QString text_file_to_save(const QString& name)
{
    return ui::save_file({.types = core::dialog_types(core::text_file_type().name), .default_name = name});
}

void variable_data_window::save_settings_Action()
{
    const QString path = text_file_to_save(QStringLiteral("variable_data.txt"));
    if (path.isEmpty())
        return;
    const QString error = write_script(path);
    if (!error.isEmpty())
        ui::message(error);
}

void variable_data_window::load_settings_Action()
{
    const QStringList files = ui::open_files({.types = core::dialog_types(core::text_file_type().name)});
    if (files.isEmpty())
        return;
    const QString error = load_settings_file(files.first());
    if (!error.isEmpty())
        ui::message(error);
}

QString variable_data_window::write_script(const QString& path)
{
    return write_settings_file(path, current_settings());
}

void variable_data_window::append_script(const QString& parameter_line)
{
    ui::list_box* box = variable_box();
    for (const QStringList& row : appended_field_rows(parameter_line))
        box->add_row(row);
}

QString variable_data_window::load_settings_file(const QString& path)
{
    const settings_file_text file = read_settings_file(path);
    if (!file.error.isEmpty())
        return file.error;
    if (holds_no_setting(file.parameter_line))
        return QStringLiteral("The settings file ") + QFileInfo(path).fileName() +
               QStringLiteral(" is damaged: its second line holds no setting. Nothing was changed.");
    ui::list_box* box = variable_box();
    QString cut;
    if (old_script()->value()) {
        // An older file sets the window up whatever the list held: its rows replace the list's.
        cut = cut_part(file.parameter_line, is_old_settings_key);
        load_script_old(file.parameter_line);
    } else if (box->row_count() > 0) {
        cut = cut_part(file.parameter_line, is_field_list_key);
        append_script(file.parameter_line);
    } else {
        cut = cut_part(file.parameter_line, is_settings_key);
        load_script(file.parameter_line);
    }
    // The first row is highlighted only: filling the editor from it would move the font
    // menus away from the settings just loaded.
    if (box->row_count() > 0) {
        var_add = true;
        box->set_list_index(0);
        var_add = false;
        crow = 0;
    }
    // Items that are no setting are passed over by every reader, which the user is told
    // with the values cut short.
    QStringList unread;
    if (const QString none = no_settings_part(file.parameter_line); !none.isEmpty())
        unread << none;
    if (!cut.isEmpty())
        unread << cut;
    if (!unread.isEmpty())
        return QStringLiteral("The settings file could not be read whole: ") + unread.join(QStringLiteral("; ")) + u'.';
    return {};
}

// ---- the run -----------------------------------------------------------------------

job_inputs variable_data_window::inputs() const
{
    job_inputs in;
    in.template_pdf = core::input_files.value(0);
    in.data_file = data_path_;
    in.records = std::make_shared<record_store>(head_, filedata_);
    in.pg_qty = pg_qty()->text();
    in.filter = filter()->text();
    in.number_selected = number_selected()->value();
    in.save_number = save_number()->value();
    in.pref_unit = unit();
    return in;
}

void variable_data_window::action_button_Action()
{
    // A click asks for the template; while a replay waits for the user ("RESUME") it
    // runs on the step's files.
    if (run_.running())
        return;
    if (core::script_mode == QLatin1String("r") && core::wait_flag && !step_inputs_.isEmpty()) {
        // Each press runs on the step's files, not on what an earlier press handed on.
        const QStringList handed_on = core::input_files;
        core::input_files = step_inputs_;
        resumed_ = do_action(false, true);
        if (!resumed_) {
            // Refused or declined: the step fails, as a step refused by itself does.
            core::input_files = handed_on;
            toolkit::last_step_failure() = {true, QStringLiteral("variable_data"), run_template_};
        }
        return;
    }
    take_template(choose_template());
}

bool variable_data_window::action_button_DragEnter(const QStringList& files)
{
    // While a file is dragged over the button its caption tells whether the text after the
    // path's first dot is "pdf"; a drop is taken either way.
    if (!files.isEmpty())
        action_button()->set_text_color(drag_shows_pdf(files.first()) ? QColor(0, 255, 0) : QColor(255, 0, 0));
    return false;
}

void variable_data_window::action_button_DragExit()
{
    action_button()->set_text_color(Qt::black);
}

void variable_data_window::action_button_DropObject(const QStringList& files)
{
    action_button()->set_text_color(Qt::black);
    drop_template(files);
}

void variable_data_window::drop_template(const QStringList& files)
{
    const QString refusal = check_dropped_files(files);
    if (!refusal.isEmpty()) {
        ui::message(refusal);
        return;
    }
    if (run_.running())
        return;
    take_template(files);
}

bool variable_data_window::take_template(const QStringList& files)
{
    if (files.isEmpty())
        return false;
    // The chosen or dropped files, in their order, are the run's input files; the first
    // is its template.
    core::input_files = files;
    return do_action(false);
}

bool variable_data_window::start_run()
{
    if (run_.running())
        return false;
    if (core::input_files.isEmpty())
        return take_template(choose_template());
    return do_action(false);
}

QStringList variable_data_window::choose_template()
{
    return ui::open_files({.title = QStringLiteral("Select Template PDF file"),
                           .types = {{core::pdf_file_type().name, {QStringLiteral("pdf")}}},
                           .multiple = true});
}

run_job variable_data_window::load_memory() const
{
    run_job job = job_from_settings(current_settings(), inputs());
    // The run takes the quantity exactly as typed: with a page as the template an empty
    // one is refused, not replaced by the record count.
    job.m_pg_qty = pg_qty()->text();
    // The gradient editor: its angle, radius, kind and stops.
    job.m_ang_menu = ang_menu()->text();
    job.m_ang_rad = ang_rad()->text();
    job.m_linear = linear()->value();
    job.m_radial = Radial()->value();
    job.m_gbox.clear();
    const ui::list_box* stops = gradient_box();
    for (int r = 0; r < stops->row_count(); ++r)
        job.m_gbox.append(QStringList{stops->cell(r, 0), stops->cell(r, 1)});
    return job;
}

bool variable_data_window::do_action(bool replay, bool resumed)
{
    run_template_ = core::input_files.value(0);
    const QString check = start_check(layout()->value(), orientation()->row_count(), cols()->text(),
                                      rows()->text(), qty_per_file()->text(), pg_set()->text());
    // What of a replayed step's line was not read is told, whether the step runs by itself
    // or the user runs it with RESUME: before the reason when the step cannot run, else as
    // the step's warning.
    const QString unread = replay || resumed ? unread_part(step_line_) : QString();
    const QString unread_note =
        unread.isEmpty() ? QString() : QStringLiteral("The step's settings line could not be read: ") + unread + u'.';
    const auto refuse = [&](const QString& why) {
        if (!unread_note.isEmpty())
            ui::message(unread_note);
        ui::message(why);
        return false;
    };
    if (!check.isEmpty())
        return refuse(check);
    run_job job = load_memory();
    // The viewed template is let go once the settings are taken, before the data
    // question: a declined run leaves it closed too.
    view_->close_template();
    // The run's check of the field texts works with the markers it took.
    v_start = job.m_var_start;
    v_end = job.m_var_end;
    // A replayed step asks what a run by hand asks; a No fails the step.
    if (!confirm_data(job, ui::current_services()))
        return false;
    if (!unread_note.isEmpty()) {
        // A paused step pressed again tells it once.
        QList<toolkit::step_warning>& warnings = toolkit::step_warnings();
        const bool told = std::any_of(warnings.begin(), warnings.end(), [&](const toolkit::step_warning& w) {
            return w.word == QLatin1String("variable_data") && w.text == unread_note;
        });
        if (!told)
            warnings.append({QStringLiteral("variable_data"), run_template_, unread_note});
    }
    files_ = run_file_names(job);
    outcome_ = std::make_shared<run_outcome>();
    if (!start_variable_run(run_, std::move(job), outcome_))
        return false;
    replay_ = replay;
    ui::progress_bar* bar = progress();
    // The bar counts to the quantity as typed (its whole part; 0 when there is none).
    const double quantity = std::trunc(number(pg_qty()->text()));
    bar->set_maximum(int(std::clamp(quantity, 0.0, double(std::numeric_limits<int>::max()))));
    bar->set_value(0);
    bar->setVisible(true);
    thread_timer()->set_mode(ui::timer_mode::repeating);
    return true;
}

void variable_data_window::script_button_Action()
{
    // The step's template is its first input file. The step names no data file: a job
    // that prints records is paused ("RESUME") and given its data file on the data tab.
    if (core::input_files.isEmpty())
        return;
    if (core::wait_flag) {
        step_inputs_ = core::input_files;
        action_button()->set_caption(QStringLiteral("RESUME"));
        return;
    }
    if (!do_action(true))
        replay_failed();
}

void variable_data_window::replay_failed()
{
    toolkit::last_step_failure() = {true, QStringLiteral("variable_data"), run_template_};
    close();
}

void variable_data_window::thread_timer_Action()
{
    // A message shown here runs a nested event loop: neither the next tick nor the run's
    // end may come in meanwhile and report the same end again.
    if (relaying_)
        return;
    relaying_ = true;
    relay_channel();
    relaying_ = false;
}

void variable_data_window::relay_channel()
{
    ui::run_channel& channel = run_.channel();
    if (channel.answer_pending())
        return;
    if (channel.status().empty())
        return;
    // The message names the first file the run wrote.
    if (channel.status() == "END" && outcome_ && !outcome_->outputs.isEmpty())
        files_.first_output = outcome_->outputs.first();
    const relay_step step = relay_status(channel, files_, outcome_.get());
    ui::progress_bar* bar = progress();
    // At the end the bar shows the final count before the message is shown.
    if (step.running || channel.status() == "END")
        bar->set_value(int(std::min<long long>(step.progress, bar->maximum())));
    // A replayed step shows nothing: its window closes at END or ERROR.
    if (!replay_)
        relay_show(step, files_, ui::current_services());
    if (!step.finished)
        return;
    // The message is closed: the bar goes back to 0 and hides until the next run.
    bar->set_value(0);
    bar->setVisible(false);
    thread_timer()->set_mode(ui::timer_mode::off);
    // The run has told its end; its worker only returns now. Waited for, a press right
    // after this finds no run going on.
    run_.wait_for_worker();
    const bool ended = channel.status() == "END";
    channel.restart();
    channel.set_status(std::string());
    if (resumed_) {
        // A run started with RESUME hands on as a replayed step does, the window staying
        // open: what the run wrote, or, when it failed, nothing (the step fails).
        resumed_ = false;
        toolkit::last_step_failure() = {};
        if (ended)
            core::input_files = outcome_ ? outcome_->outputs : QStringList();
        else
            toolkit::last_step_failure() = {true, QStringLiteral("variable_data"), run_template_};
        return;
    }
    if (!replay_)
        return;
    replay_ = false;
    if (!ended) {
        // The step fails with the reason, as every tool's step does.
        if (!step.message.isEmpty())
            ui::message(step.message);
        replay_failed();
        return;
    }
    // What the outputs could not keep of the template, then what could not be drawn (in
    // error.txt): the runner tells them as the step's warnings.
    for (const QString& warning : step.warnings)
        toolkit::step_warnings().append({QStringLiteral("variable_data"), run_template_, warning});
    if (step.delete_log)
        QFile::remove(files_.error_log);
    else if (!step.message.isEmpty())
        toolkit::step_warnings().append({QStringLiteral("variable_data"), run_template_, step.message});
    // The files this run wrote, and only those, are the next step's inputs.
    core::input_files = outcome_ ? outcome_->outputs : QStringList();
    close();
}

// ---- field list ----------------------------------------------------------------------

QList<field_row> variable_data_window::field_rows() const
{
    QList<field_row> rows;
    const ui::list_box* box = variable_box();
    for (int r = 0; r < box->row_count(); ++r) {
        field_row row;
        for (int k = 0; k < field_columns; ++k)
            row << box->cell(r, k);
        rows << row;
    }
    return rows;
}

void variable_data_window::select_field_row(int row, bool highlight)
{
    ui::list_box* box = variable_box();
    if (row < 0 || row >= box->row_count()) {
        crow = -1;
        return;
    }
    crow = row;
    const field_selection s = select_field(field_rows()[row], unit(), v_start, v_end);
    var_add = true;
    if (highlight && box->list_index() != row)
        box->set_list_index(row);
    if (s.headings)
        head_field_list(*this, s.headings->headings);
    show_kind_controls(*this, s);
    variable_header()->set_list_index(s.header ? 1 : 0);
    disp_color(*this, box->cell(row, 10));
    // A family or style that is not in its menu (none given too) leaves that menu with no
    // entry chosen.
    font_name()->set_list_index(s.font_family.isEmpty() ? -1 : font_name()->findText(s.font_family));
    font_type()->set_list_index(s.font_style.isEmpty() ? -1 : font_type()->findText(s.font_style));
    var_add = false;
}

void variable_data_window::editor_to_row()
{
    // Programmatic changes raise the handlers at once: while the editor is being filled
    // from a row (var_add) nothing is written back, so switching rows never overwrites one.
    if (var_add || no_disp || crow < 0 || crow >= variable_box()->row_count())
        return;
    // A family the menu does not list (a font not installed here) stays in the cell, which
    // takes the style chosen; with no family at all the cell reads "*" and the style.
    ui::list_box* box = variable_box();
    const QString family =
        font_name()->list_index() >= 0 ? font_name()->text() : box->cell(crow, 8).section(u'*', 0, 0);
    box->set_cell(crow, 8, family + u'*' + font_type()->text());
}

void variable_data_window::add_field(bool header)
{
    add_field_row(*this, header, next_page);
}

void variable_data_window::duplicate_fields()
{
    duplicate_field_rows(*this);
}

// ---- template view -------------------------------------------------------------------

QString variable_data_window::open_template(const QString& path)
{
    return view_->open(path);
}

QPointF variable_data_window::canvas_to_page(int x, int y) const
{
    return view_->page_point(x, y);
}

double variable_data_window::view_scale() const
{
    return view_->display_scale();
}

const QImage& variable_data_window::page_picture() const
{
    return view_->picture();
}

// ---- data tab ------------------------------------------------------------------------

bool variable_data_window::select_datafile()
{
    return read_chosen_data(true);
}

bool variable_data_window::group_datafile()
{
    return read_chosen_data(false);
}

bool variable_data_window::read_chosen_data(bool plain)
{
    // Every read starts from no records; a cancelled dialog leaves none.
    filedata_.clear();
    head_.clear();
    if (data_path_.isEmpty()) {
        const QStringList files = ui::open_files(
            {.types = core::dialog_types(core::text_file_type().name)});
        if (files.isEmpty()) {
            fill_field_names(*this, {});
            num_start()->focus_and_select();
            return false;
        }
        data_path_ = files.first();
    }
    const QString error = select_data(data_path_, plain);
    if (!error.isEmpty()) {
        ui::message(error);
        return false;
    }
    return true;
}

QString variable_data_window::select_data(const QString& path, bool plain)
{
    data_read_options o;
    o.encoding = in_file_encoding()->text();
    m_field_sep = field_sep()->text();
    o.field_sep = m_field_sep;
    o.text_sep = text_sep()->text();
    o.group = group()->text();
    // The program asked to end (logout, kill -TERM) stops a long read, so that it ends.
    o.stop = [] { return ui::end_signals::arrived(); };
    if (!plain) {
        const QString group_error = check_group_text(o.group);
        if (!group_error.isEmpty())
            return group_error;
    }
    // The name is shown before the first line is put to the user as a heading.
    datafile_name()->set_text(QFileInfo(path).fileName());
    const auto question = [](const QString& text) { return ui::ask_yes_no(text); };
    const data_read_result r = plain ? read_data_file(path, o, question) : read_records(path, o, question);
    if (r.stopped) {
        datafile_name()->set_text({});
        fill_field_names(*this, {});
        return {};
    }
    if (!r.error.isEmpty()) {
        // A field name the heading lacks: the file stays chosen, so that the next press
        // reads it again once the group text is corrected.
        if (r.error == QLatin1String("Invalid field name")) {
            data_path_ = path;
            filedata_.clear();
            head_.clear();
        }
        return r.error;
    }
    if (!r.message.isEmpty())
        ui::message(r.message);
    data_path_ = path;
    head_ = r.head;
    filedata_ = r.filedata;
    data_button()->set_caption(QStringLiteral("Clear Data File"));
    // The quantity follows the records only for a job that uses a page as its template,
    // and only when the file held any.
    if (use_as_template()->value() && !filedata_.isEmpty())
        pg_qty()->set_text(QString::number(filedata_.size()));
    if (!filedata_.isEmpty())
        view_rows()->set_text(all_records_text(int(filedata_.size())));
    fill_field_names(*this, head_, true);
    return {};
}

void variable_data_window::data_button_Action()
{
    if (data_button()->text() != QLatin1String("Select Data File")) {
        clear_data();
        return;
    }
    const QString group = this->group()->text();
    const bool plain = group == QLatin1String("1");
    if (!plain) {
        const QString group_error = check_group_text(group);
        if (!group_error.isEmpty()) {
            ui::message(group_error);
            return;
        }
    }
    if (plain)
        select_datafile();
    else
        group_datafile();
}

void variable_data_window::in_file_encoding_Change()
{
    if (no_disp)
        return;
    select_datafile();
    view_rows()->set_text(QStringLiteral("1-") + QString::number(filedata_.size()));
    view_data_button()->push();
}

void variable_data_window::field_sep_TextChange()
{
    const bool csv = field_sep()->text() == QLatin1String(",");
    text_sep()->set_text(csv ? QStringLiteral("\"") : QString());
    text_sep()->setEnabled(csv);
}

void variable_data_window::qty_field_name_GotFocus()
{
    qty_field_name()->selectAll();
}

void variable_data_window::multiples_GotFocus()
{
    multiples()->selectAll();
}

void variable_data_window::qty_per_file_GotFocus()
{
    qty_per_file()->selectAll();
}

void variable_data_window::ang_rad_TextChange() {}

void variable_data_window::enter_y_Action() {}

void variable_data_window::enter_a_Action() {}

void variable_data_window::field_names_Change() {}

void variable_data_window::font_type_Change()
{
    font_name_Change();
}

void variable_data_window::qty_field_name_TextChange()
{
    multiples()->set_text(QStringLiteral("1"));
}

bool variable_data_window::datafile_MouseDown(int, int)
{
    if (!data_path_.isEmpty())
        ui::message(QStringLiteral("Data File Path :\r") + data_path_);
    return false;
}

void variable_data_window::edit_button_Action()
{
    edit_mode_ = !edit_mode_;
    edit_button()->set_text_color(edit_mode_ ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

void variable_data_window::save_button_Action()
{
    const QString path = text_file_to_save(QStringLiteral("Untitled.txt"));
    if (path.isEmpty())
        return;
    const QString error = save_data(path);
    ui::message(error.isEmpty() ? QFileInfo(path).fileName() + QStringLiteral(" created.") : error);
}

bool variable_data_window::data_list_CellClick(int row, int column)
{
    ui::list_box* grid = data_list();
    if (row < 0 || row >= int(drow.size()))
        return false;
    data_row_ = row;
    row_number()->set_text(QString::number(drow[row]));
    grid->set_list_index(row);
    // Edited cells stay in the grid until UPDATE.
    if (edit_mode_)
        grid->edit_cell(row, column);
    // The list goes on with the click as usual.
    return false;
}

void variable_data_window::row_number_TextChange()
{
    const int n = int(std::trunc(number(row_number()->text())));
    ui::list_box* grid = data_list();
    const auto it = std::find(drow.begin(), drow.end(), n);
    if (it == drow.end())
        grid->clearSelection();
    else
        grid->set_list_index(int(it - drow.begin()));
}

void variable_data_window::PushButton12_Action()
{
    ui::run_modal(*pdftools::get_sql_instance());
}

void variable_data_window::view_data_button_Action()
{
    ui::list_box* grid = data_list();
    if (filedata_.isEmpty()) {
        view_rows()->set_text(QString());
        return;
    }
    grid->delete_all_rows();
    drow.clear();
    data_row_ = -1;
    row_number()->set_text(QString());
    grid->horizontalHeader()->setVisible(true);
    // A column for each field the field-name menu lists (not the keys a sort appended
    // since), at most 256; a record keeps its fields beyond them.
    const int columns = std::max(1, std::min<int>(256, field_names()->row_count() - 1));
    grid->setColumnCount(columns);
    grid->set_column_widths(QStringList(columns, QStringLiteral("100")).join(u','));
    grid->set_headings(head_.mid(0, columns).join(u'\t'));
    // The records the "Data Rows" field selects, in its order.
    for (const int n : selected_records(view_rows()->text(), int(filedata_.size()))) {
        // The fields as the record holds them ("((" and "))" for the brackets).
        grid->add_row(filedata_[n - 1].split(u'\t').mid(0, columns));
        drow.push_back(n);
    }
}

void variable_data_window::sort_button_Action()
{
    sort_records(head_, filedata_, sort_fields()->text());
    view_rows()->set_text(all_records_text(int(filedata_.size())));
    view_data_button_Action();
}

void variable_data_window::BevelButton1_Action()
{
    // The grid row last clicked goes back into the record that "Row Number" names;
    // nothing happens unless both exist.
    ui::list_box* grid = data_list();
    const int row = data_row_;
    const QString number_text = row_number()->text();
    const int record = int(std::trunc(number(number_text))) - 1;
    if (row < 0 || row >= grid->row_count() || record < 0 || record >= int(filedata_.size()))
        return;
    if (!ui::ask_yes_no(QStringLiteral("Update Row ") + number_text + QStringLiteral(" ?")))
        return;
    // Every column of the grid is written back, so a shorter record gains empty fields;
    // the grid shows at most 256 fields, and the fields beyond it stay as they were.
    QStringList fields = filedata_[record].split(u'\t');
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString cell = escape_brackets(grid->cell(row, c));
        if (c < fields.size())
            fields[c] = cell;
        else
            fields << cell;
    }
    filedata_.set(record, fields.join(u'\t'));
}

QString variable_data_window::save_data(const QString& path)
{
    // The records written as held ("((" and "))" for the data file's brackets, which read
    // back the same), through a temporary file renamed over the target when complete.
    QStringList lines;
    lines << head_.join(u'\t');
    for (const QString& r : filedata_)
        lines << r;
    QSaveFile file(path);
    const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !core::commit_saved(file))
        return QStringLiteral("Unable to write ") + QFileInfo(path).fileName() + core::unsaved_suffix(file);
    return {};
}

void variable_data_window::clear_data()
{
    // The field names read last stay until another file is read.
    fill_field_names(*this, {});
    pg_qty()->set_text(QStringLiteral("1"));
    data_button()->set_caption(QStringLiteral("Select Data File"));
    datafile_name()->set_text(QStringLiteral("None"));
    data_path_.clear();
    filedata_.clear();
    group()->set_text(QStringLiteral("1"));
    view_rows()->set_text(QString());
    ui::list_box* grid = data_list();
    grid->delete_all_rows();
    data_row_ = -1;
    grid->horizontalHeader()->setVisible(false);
    // The column count stays; the first column runs across the whole list.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, c == 0 ? grid->viewport()->width() : 0);
    for (ui::text_field* f : {field_sep(), text_sep(), row_number(), sort_fields()})
        f->set_text(QString());
}

// ---- print layout --------------------------------------------------------------------

void variable_data_window::var_start_SelChange()
{
    const QString mirror = mirror_marker(var_start()->text());
    var_end()->set_text(mirror);
    v_start = var_start()->text();
    v_end = mirror;
    show_marker_hint();
}

void variable_data_window::var_end_SelChange()
{
    v_end = var_end()->text();
    show_marker_hint();
}

void variable_data_window::show_marker_hint()
{
    text_label()->set_text(QStringLiteral("ABC ") + v_start + QStringLiteral("Var. Field") + v_end);
}

void variable_data_window::maximum_grid()
{
    layout_->max_button_Action();
}

} // namespace vd

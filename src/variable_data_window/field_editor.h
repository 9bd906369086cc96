#pragma once
// The field editor of the VARIABLE DATA window: what "+" writes for each field kind and
// which editor controls it shows, the colour cell (plain and gradient) as the colour,
// opacity and gradient controls compose and show it, and the handlers that tie those
// controls to the current row of the field list.
//
// The handlers rely on the desktop layer's rule that a change made by code raises its
// handler at once. Two window flags keep rows safe: `var_add` is set while code fills the
// editor from a row or builds a new one (nothing is written back), and `no_disp` is set
// while a colour is shown or settings are applied (the "Custom" row opens no dialog).
#include "variable_data/field_model.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ui {
struct control_record;
class list_box;
}

namespace vd {

class variable_data_window;

// ---- what "+" does for each kind -----------------------------------------------------

/// The editor a new field of `type` (without "H_") starts from.
struct new_field_editor {
    QString text_color;   // the row handed to the fill picker ("Black", "None", ...)
    QString fill_value;   // the fill colour when text_color names no row of the picker
    QString stroke_color; // the row handed to the stroke picker
    bool stroke_width_shown = true;
    /// The second alignment menu shown: the field model's table decides it, for a new
    /// row as for a clicked one, since the menus shown decide the Align code's form.
    second_alignment alignment = second_alignment::none;
    bool gap_hint = false;    // "S - Font Size, B - Border, G - Gap"
    bool barcode = false;     // the pickers read "Background" and "Barcode Color"
    QString text_hint;        // the hint under the list once the row is added
    QStringList headings;     // 12; empty for a type "+" does not know
    QString second_menu_item; // an item the second menu takes first ("Top" for Text)
};
new_field_editor editor_for_new_field(const QString& type, const QString& unit, const QString& v_start,
                                      const QString& v_end);

/// What the new row's cells are made from.
struct new_field_inputs {
    QString type_cell; // the prefix ("" or "H_") and the type
    QString unit;
    QString m, v, h;   // the first letters of the three alignment menus' choices
    QString font;      // "family*style"
    QString family;    // the family alone
    QString spec;      // the colour cell
    int next_page = 2; // for "Next Page" and "Add Pages"
};
/// The new row; an unknown type gives an empty row.
field_row new_field_row(const new_field_inputs& in);

/// Heads the field list with `headings`. A column stands at its laid-out width, or wider
/// while its heading would be cut there: just as wide as that heading needs.
void head_field_list(variable_data_window& w, const QStringList& headings);
/// The field list's columns for its headings and rows: as laid out, the type column wide
/// enough for the longest type the list holds, a column whose heading its width would cut
/// just as wide as that heading needs, the condition column taking the rest.
void fit_field_list_columns(ui::list_box& field_list);
/// The width the type column needs to show `type_cell` whole.
int type_cell_width(const ui::list_box& box, const QString& type_cell);

/// A length of `mm` millimetres as "+" stores it: in the unit, two decimals.
QString mm_in_unit(double mm, const QString& unit);

/// The least digit count after the start number became `start` with `digits` shown:
/// raised to the start's length, emptied with an empty start, else unchanged ("Data"
/// leaves it alone).
QString digits_for_start(const QString& start, const QString& digits);
/// A one-letter page choice written out: "a" -> "All", "o" -> "Odd", "e" -> "Even"; any
/// other text as it is.
QString expanded_page_choice(const QString& text);

// ---- "++" ----------------------------------------------------------------------------

/// A copy of a row by the step text "X step,Y step,current number,next number": X and Y
/// moved by non-zero steps, the current number inside "(" ")" (when the Text holds a
/// "(") or else inside the data markers of Text and If replaced by the next one (the
/// current plus one when none is given); a "Next Page" copy names the next page.
field_row duplicate_row(const field_row& source, const QString& step, const QString& v_start, const QString& v_end);
/// The step text after a press: its current number advanced by one when it is above 0
/// and no next number is given.
QString advanced_step(const QString& step);

// ---- the colour cell -----------------------------------------------------------------

/// A gradient as the gradient editor holds it.
struct gradient_editor_state {
    bool linear = false, radial = false;
    int ang_menu = 0;
    QString ang_rad;
    QList<QStringList> stops; // {colour, location}
    QString stroke_col, stroke_width, fill_opacity, stroke_opacity;
    bool over_print = false;
};

/// The gradient item list: eleven "key@value" items joined by "%", always all of them,
/// in the order the writers read them by position.
QString gradient_text(const gradient_editor_state& g);
/// The items read back by key, script variables in curly braces replaced by their
/// values; missing items keep their defaults.
gradient_editor_state read_gradient_text(const QString& text);
bool is_gradient_text(const QString& fill);

/// The plain colour cell: fill, stroke, width, opacities and overprint joined by ",".
QString color_cell(const QString& fill, const QString& stroke, const QString& width, const QString& fill_opacity,
                   const QString& stroke_opacity, bool over_print);

/// A typed width or opacity as it goes into the colour cell: a decimal comma becomes a
/// point, and the separators of the cell and of the gradient items are dropped, so a
/// typed value can never shift the cell's items.
QString cell_safe_number(const QString& typed);

/// The slider position of a typed opacity: its whole-number part ("50.7" -> 50,
/// letters -> 0).
int opacity_slider_value(const QString& typed);

/// The Loc texts of n stops spread evenly: "0.00", ..., and the last "1" ("1.00" when
/// `last_two_decimals`); all empty for fewer than two stops.
QStringList spread_locations(int n, bool last_two_decimals);

// ---- the window side -----------------------------------------------------------------

/// The editor's controls that the window table does not list: the gradient editor, the
/// opacity sliders, the hints, the insert menus, the row buttons and the konstants
/// buttons.
const std::vector<ui::control_record>& field_editor_controls();

/// "++": copies of the selected rows (the current row when none is selected) after the
/// last of them; only the copies stay selected and the last copy becomes current.
void duplicate_field_rows(variable_data_window& w);

/// Wires the editor's handlers to the window's controls.
void wire_field_editor(variable_data_window& w);
/// Fills the menus and the editor as a new window shows them.
void open_field_editor(variable_data_window& w);

/// "New": the colour controls back to black text with no stroke, no gradient, and no
/// konstants.
void reset_field_editor(variable_data_window& w);
/// Resets the gradient editor: no stops, Linear and Radial unticked and disabled, the
/// angle controls hidden.
void clear_gradient(variable_data_window& w);
/// The gradient item list of the gradient editor and the colour controls.
QString get_gradient(const variable_data_window& w);
/// Writes the colour cell of the current row from the colour controls (nothing while
/// `var_add` is set or with no current row).
void set_color(variable_data_window& w);
/// Shows a colour cell in the colour controls without writing to any row.
void disp_color(variable_data_window& w, const QString& spec);

/// Shows the kind-dependent controls for a selection: the second alignment menu, the
/// gap hint, the text hint, the picker captions.
void show_kind_controls(variable_data_window& w, const field_selection& s);

/// "+": a new row of the type the type menu shows (as a header field when `header`),
/// put after the current row, the editor reset to the kind's defaults. A page field takes
/// `next_page`, which then grows by one.
void add_field_row(variable_data_window& w, bool header, int& next_page);

} // namespace vd

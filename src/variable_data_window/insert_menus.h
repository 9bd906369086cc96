#pragma once
// The VARIABLE DATA window's insert menus (data fields, template functions, system
// variables), the style examples, the konstants buttons and "Read text from file".
//
// A menu counts as chosen while it shows an item other than its title item. A click on a
// field's Text cell inserts what is chosen and puts the menus used back on their titles.
#include <QString>
#include <QStringList>

namespace vd {

class variable_data_window;

/// The menus' items, their title items first.
const QStringList& function_menu_items();
const QStringList& system_variable_menu_items();
const QStringList& text_style_menu_items();

/// What one click on a Text cell inserts. `field` is a chosen data field name (empty:
/// none chosen), `function` and `system_variable` chosen items (empty: none).
struct text_insert {
    QString text;
    bool field_used = false;
    bool function_used = false;
    bool system_variable_used = false;
    bool inserted() const { return field_used || function_used || system_variable_used; }
};
/// A chosen data field goes in alone, between the markers in use, and the function and
/// system variable menus keep their choice for a later click; otherwise the chosen
/// function and then the chosen system variable go in together, as the menus show them.
/// Nothing is blank-separated.
text_insert insert_into_text(const QString& cell, const QString& field, const QString& function,
                             const QString& system_variable, const QString& v_start, const QString& v_end);

/// The data fields of a data file in the field names menu after "Select Field", enabled;
/// with no names and not after a read, the menu as at opening.
void fill_field_names(variable_data_window& w, const QStringList& heading, bool after_read = false);
/// Inserts the chosen menu items into row `row`'s Text cell; false when none is chosen.
bool insert_from_menus(variable_data_window& w, int row);

/// "Read text from file": the file's first line (no byte-order mark) in the chosen
/// encoding into the Text cell of the field list's current row; the error text, or empty.
/// The field list keeps its own current row, so a click in the data grid never decides
/// which field is written.
QString read_text_into_field(variable_data_window& w, const QString& path);

/// The konstants buttons and "Read text from file".
void wire_insert_menus(variable_data_window& w);

} // namespace vd

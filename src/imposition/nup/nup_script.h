#pragma once
// The n-up tool's script record: the tool word "ups" and one line of 65 items,
// one per setting of the window, in a fixed order. Order matters on replay: the
// preset menus come before the fields they fill, each colour menu before its
// colour text, the mark-type boxes before the four mark values.
//
// Values: a menu or colour menu its row index ("-1" for no row), a check box
// "1" or "0", a text field its text, a length field its text with the window's
// unit after a number ("320.00mm", which every length field reads back in any
// unit; "Auto" and an empty field stay as they are). The record codec escapes
// "|", "~" and line breaks, so a description never breaks the line apart.
#include <QString>
#include <vector>

namespace imposition {

enum class nup_item_kind { menu, check, length, text };

struct nup_item {
    const char* key; // the name of the control it carries
    nup_item_kind kind;
};

/// The 65 items in the order they are written.
const std::vector<nup_item>& nup_record_items();

/// The item of that key (letter case ignored), or nullptr.
const nup_item* find_nup_item(const QString& key);

/// A length as the record holds it: a plain number followed by `unit`
/// ("320.00" in "mm" -> "320.00mm"); any other text unchanged.
QString recorded_length(const QString& text, const QString& unit);

/// A menu item's row: the number the value begins with, its fraction dropped
/// toward zero; 0 when it does not begin with a number.
int recorded_row(const QString& value);

} // namespace imposition

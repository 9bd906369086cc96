#pragma once
// Sheet and plate presets of the n-up window, read from the program-wide preset
// lists that start-up fills from "defaults.txt" (core::sheet_names with
// core::sheet_settings, core::plate_names with core::plate_settings).
//
// A setting text holds one item per line (CR, LF or CR LF), each
// "name:key:value"; a missing field reads as empty, and a value ends at the next
// ":". Only items whose name equals the preset's name (letter case ignored) are
// used. A "pref_unit" item gives the unit of the lengths that follow it; a
// length before any "pref_unit" item is taken in the window's unit.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ui {
class window;
}

namespace imposition {

struct preset_item {
    QString key;
    QString value;
};

/// The setting text of the first preset named `name` (letter case ignored unless `cs`
/// says otherwise), or nothing when the lists hold no such preset.
std::optional<QString> find_preset(const QStringList& names, const QStringList& settings, const QString& name,
                                   Qt::CaseSensitivity cs = Qt::CaseInsensitive);

/// The items of a setting that belong to `name`, in their order; `cs` applies to the
/// name and to the keys that callers compare.
QList<preset_item> preset_items(const QString& setting, const QString& name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

/// What a sheet preset puts into the window, in the order of its items: the
/// length fields' texts converted into the window's unit (`into`, or `pref_unit` when
/// it is empty), an empty margin as an empty text, and "cut_mark_color" as the
/// colour's name. Keys the n-up window does not use are left out. With
/// `Qt::CaseSensitive` the name and the keys must match exactly.
QList<preset_item> sheet_preset_values(const QString& setting, const QString& name, const QString& into = {},
                                       Qt::CaseSensitivity cs = Qt::CaseInsensitive);

/// How wide the built-in sheet "Custom" prints: 310 mm in the n-up window, 315 mm in the
/// other imposition windows.
enum class custom_print { nup, wide };

/// The built-in sheet "Custom": the texts of its ten controls, in order.
QList<preset_item> custom_sheet_values(custom_print print = custom_print::nup);

/// What the sheet preset `name` of the program's lists puts into a window ("Custom":
/// the built-in sheet); nothing when the lists hold no such preset. `cs` applies to the
/// name, "Custom" and the keys.
std::optional<QList<preset_item>> sheet_values(const QString& name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

/// Puts the sheet preset `name` into the window's fields named by its keys, its cut-mark
/// colour into the colour menu "cut_color_picker"; a key the window has no field for is
/// passed over. False (nothing changed) when the lists hold no such preset.
bool apply_sheet_preset(ui::window& window, const QString& name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

/// Puts sheet preset values (as sheet_values gives them) into the window's fields in the
/// same way.
void apply_sheet_values(ui::window& window, const QList<preset_item>& values);

/// What a plate preset gives: its four lengths in the window's unit at the time
/// it is applied, and the caption "<width>x<height>".
struct plate_values {
    double pl_x = 0, pl_y = 0, pl_o = 0, pl_g = 0;
    QString caption;
};

/// Applies the items of a plate preset's setting that belong to `name` onto `plate`, in
/// order: "pref_unit" gives the unit of the lengths after it, "pl_wd", "pl_ht", "pl_o" and
/// "pl_g" set their length in the window's unit, and "pl_ht" sets the caption (the width
/// read before it, "x" and the height). What no item names keeps its value.
struct plate_items_applied {
    bool lengths = false; // a length item was applied
    bool caption = false; // the caption was set
};
/// With `Qt::CaseSensitive` the name and the keys must match exactly.
plate_items_applied apply_plate_items(plate_values& plate, const QString& setting, const QString& name,
                                      Qt::CaseSensitivity cs = Qt::CaseInsensitive);

} // namespace imposition

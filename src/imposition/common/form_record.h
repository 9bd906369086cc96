#pragma once
// The script record of an imposition form, through its settings table: the controls'
// items in the table's order, and a record put back into the controls.
#include <QString>
#include <QStringList>

#include "core/program_state.h"
#include "imposition/common/chosen_plate.h"
#include "toolkit/settings_table.h"
#include "toolkit/script_record.h"
#include "ui/ui.h"

#include <functional>

namespace imposition::form {

/// The window's controls read through the table, in the program's unit and default
/// font, with the chosen plate in today's unit (`S` has the members unit, default_font
/// and pl_x, pl_y, pl_o, pl_g).
template <class S>
S read_form(const ui::window& window, const toolkit::settings_table<S>& table, const chosen_plate& plate)
{
    S s;
    s.unit = core::pref_unit;
    if (!core::default_font.isEmpty())
        s.default_font = core::default_font;
    toolkit::read_controls(window, table, s, s.unit);
    // The plate was read in the unit of its moment; the writer reads it in today's.
    const plate_values now = plate.now();
    s.pl_x = now.pl_x;
    s.pl_y = now.pl_y;
    s.pl_o = now.pl_o;
    s.pl_g = now.pl_g;
    return s;
}

/// Adds the window's controls to `record` as the table lists them (lengths with `unit`).
template <class S>
void add_control_items(const ui::window& window, const toolkit::settings_table<S>& table,
                       toolkit::script_record& record, const QString& unit)
{
    const toolkit::script_record items = toolkit::record_from_controls(window, table, unit);
    for (const toolkit::record_item& item : items.items())
        record.add(item.key, item.value);
}

/// The window's controls as the table lists them (lengths with `unit`); with "Rectangle"
/// ("rect") ticked the side and top fields ("s_margin", "t_margin") hold numbers of marks
/// and go in as they stand, without a unit a replay in another unit would convert.
template <class S>
toolkit::script_record record_with_mark_counts(const ui::window& window, const toolkit::settings_table<S>& table,
                                               const QString& unit)
{
    const toolkit::script_record lengths = toolkit::record_from_controls(window, table, unit);
    const ui::check_box* rect = window.find<ui::check_box>("rect");
    if (rect == nullptr || !rect->value())
        return lengths;
    toolkit::script_record record;
    for (const toolkit::record_item& item : lengths.items()) {
        const bool count = item.key == QLatin1String("s_margin") || item.key == QLatin1String("t_margin");
        record.add(item.key, count ? window.find<ui::text_field>(item.key)->text() : item.value);
    }
    return record;
}

/// Applies the record's items in the line's order, each running its control's handlers
/// as a user's change would (a preset fills the sheet fields, a plate ticks its marks),
/// then the line again so that what a later handler changed gets its recorded value
/// back. The unit menu ("unit") is a command: it is applied once, as is every item
/// named in `once`. `between` runs after the first pass.
template <class S>
void apply_record_twice(ui::window& window, const toolkit::settings_table<S>& table,
                        const toolkit::script_record& record, const QStringList& once = {},
                        const std::function<void()>& between = {})
{
    toolkit::script_record again;
    for (const toolkit::record_item& item : record.items())
        if (item.key.compare("unit", Qt::CaseInsensitive) != 0 && !once.contains(item.key, Qt::CaseInsensitive))
            again.add(item.key, item.value);
    toolkit::apply_to_controls(window, table, record);
    if (between)
        between();
    toolkit::apply_to_controls(window, table, again);
}

} // namespace imposition::form

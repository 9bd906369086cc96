// The script step of the Add Shapes tool: "shapes" and its items.
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "pagetools/shapes/shapes_window.h"

namespace pagetools {

void shapes::write_record(toolkit::script_record& record) const
{
    // Lengths with the window's own unit ("5.00mm"), whatever the program's unit is, so a
    // replay under any unit reads the same.
    record = toolkit::record_from_controls(*this, shapes_table(), shapes_unit);
}

void shapes::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand, each control's handler running as for a
    // user's change, so a later item overrides what an earlier one's handler wrote
    // (the shape kind resets the colours, which the colour items then set).
    for (toolkit::record_item item : record.items()) {
        // The repeat steps are plain fields in millimetres: they take the recorded
        // length as the number of millimetres it is, without its unit.
        if (item.key.compare(QLatin1String("r_x"), Qt::CaseInsensitive) == 0 ||
            item.key.compare(QLatin1String("r_y"), Qt::CaseInsensitive) == 0) {
            const QString typed = item.value.trimmed();
            if (typed.size() > 2 && core::is_unit_word(typed.right(2)) && core::begins_with_number(typed))
                item.value = QString::number(toolkit::parse_length_in_unit(typed, shapes_unit).value_or(0), 'g', 12);
        }
        toolkit::apply_item(*this, shapes_table(), item);
    }
}

} // namespace pagetools

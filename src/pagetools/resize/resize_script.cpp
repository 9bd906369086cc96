// The script step of the Resize Pages tool: "resize" and its 17 items. Lengths are
// recorded with the unit they were typed in, letter codes ("max", "W+3", "R") as typed.
#include "core/program_state.h"
#include "pagetools/resize/resize_window.h"

namespace pagetools {

void resize::write_record(toolkit::script_record& record) const
{
    // Lengths with the unit they were typed in, so a replay under another unit reads them
    // as recorded.
    // An empty length goes as the unit alone, which a replay reads back as an empty field.
    const toolkit::script_record typed = toolkit::record_from_controls(*this, resize_table(), core::pref_unit);
    for (const toolkit::record_item& item : typed.items()) {
        const toolkit::setting<resize_settings>* row = toolkit::find_setting(resize_table(), item.key);
        const bool empty_length = item.value.isEmpty() && row != nullptr && toolkit::recorded_with_unit(row->kind);
        record.add(item.key, empty_length ? core::pref_unit : item.value);
    }
}

void resize::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand, each control's handler running as for a
    // user's change: the mode boxes come before the margins they fill.
    toolkit::apply_to_controls(*this, resize_table(), record);
}

} // namespace pagetools

// The script step of the centre-pin tool: "centre_pin" and its 25 items.
#include "core/program_state.h"
#include "imposition/centre_pin/centre_pin_window.h"

namespace imposition {

void centre_pin::write_record(toolkit::script_record& record) const
{
    const toolkit::script_record items = toolkit::record_from_controls(*this, centre_pin_table(), core::pref_unit);
    for (const toolkit::record_item& item : items.items())
        record.add(item.key, item.value);
}

// Items apply in the line's order, each running its control's handlers as a user's change
// would. Some handlers set controls that stand earlier in the line (the section fields
// set the marker and "Rotate Last Page"), so the line is applied a second time: then
// every control holds its recorded value.
void centre_pin::read_record(const toolkit::script_record& record)
{
    for (int pass = 0; pass < 2; ++pass)
        toolkit::apply_to_controls(*this, centre_pin_table(), record);
}

} // namespace imposition

// The script step of the Join Pages tool: "join" and its nineteen items.
#include "core/program_state.h"
#include "pagetools/join/join_window.h"

namespace pagetools {

void join::write_record(toolkit::script_record& record) const
{
    // Lengths with their unit ("5.00mm"), so a replay under any unit reads the same.
    record = toolkit::record_from_controls(*this, join_table(), core::pref_unit);
}

void join::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand, each control's handler running as for a
    // user's change, so a later item overrides what an earlier one's handler set.
    for (const toolkit::record_item& item : record.items())
        toolkit::apply_item(*this, join_table(), item);
}

} // namespace pagetools

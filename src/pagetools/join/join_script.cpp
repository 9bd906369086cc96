// The script step of the Join Pages tool: "join" and its nineteen items.
#include "pagetools/join/join_window.h"

namespace pagetools {

void join::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, join_table(), record);
}

void join::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand, each control's handler running as for a
    // user's change, so a later item overrides what an earlier one's handler set.
    for (const toolkit::record_item& item : record.items())
        toolkit::apply_item(*this, join_table(), item);
}

} // namespace pagetools

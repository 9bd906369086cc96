// The script step of the Blank Pages tool: "blank_page" and its seven fields.
#include "pagetools/blank/blank_window.h"

namespace pagetools {

void blank_page::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, blank_table(), record);
}

void blank_page::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand; each sets off its field's handler.
    toolkit::apply_to_controls(*this, blank_table(), record);
}

} // namespace pagetools

// The script step of the Document Pages tool: "page" and its five items.
#include "pagetools/page/page_window.h"

namespace pagetools {

void page::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, page_table(), record);
}

void page::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand: the option's handler first, then the page
    // list, the boxes and the sections it may have changed are put back.
    for (const toolkit::record_item& item : record.items())
        toolkit::apply_item(*this, page_table(), item);
}

} // namespace pagetools

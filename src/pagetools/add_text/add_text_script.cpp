// The script step of the Add Text tool: "add_text" and its items.
#include "core/text_helpers.h"
#include "pagetools/add_text/add_text_window.h"
#include "ui/controls.h"

namespace pagetools {

void add_text::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, add_text_table(), record);
}

void add_text::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand, each control's handler running as for a
    // user's change, so a later item overrides what an earlier one's handler wrote.
    for (const toolkit::record_item& item : record.items()) {
        if (item.key.compare("font_name", Qt::CaseInsensitive) == 0 && !toolkit::parse_number(item.value)) {
            // The family is recorded by its name, so a replay on a machine whose font
            // list differs still finds it; a row number (older steps) is applied as a row.
            const int row = font_name()->findText(item.value, Qt::MatchFixedString);
            if (row >= 0)
                font_name()->set_list_index(row);
            continue;
        }
        toolkit::apply_item(*this, add_text_table(), item);
    }
}

} // namespace pagetools

// The script step of the Rotate or Flip Pages tool: "rotate" and its five items.
#include "core/text_helpers.h"
#include "pagetools/rotate/rotate_window.h"

namespace pagetools {

void rotate::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, rotate_table(), record);
}

void rotate::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand; a selection runs its set's handler. "Landscape"
    // and "Portrait" set the angle to 270, which stands earlier in the line, so what a
    // later item's handler changed is given its recorded value again: then every control
    // holds its recorded value.
    for (int pass = 0; pass < 2; ++pass) {
        toolkit::script_record now;
        write_record(now);
        for (const toolkit::record_item& item : record.items()) {
            if (pass == 1 && now.value(item.key) == item.value)
                continue;
            if (item.key.compare("rot", Qt::CaseInsensitive) == 0) {
                // A row that the menu does not have, "-1" among them, leaves it as it is.
                const int row = static_cast<int>(core::number_value(item.value));
                if (row >= 0 && row < rot()->row_count())
                    rot()->set_list_index(row);
                rot()->repaint();
            } else {
                toolkit::apply_item(*this, rotate_table(), item);
            }
        }
    }
}

} // namespace pagetools

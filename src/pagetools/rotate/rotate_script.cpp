// The script step of the Rotate or Flip Pages tool: "rotate" and its five items.
#include <optional>

#include "core/text_helpers.h"
#include "pagetools/rotate/rotate_window.h"

namespace pagetools {

void rotate::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, rotate_table(), record);
}

void rotate::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand; a selection runs its set's handler, and a later
    // item overrides what an earlier item's handler did. One exception: "Landscape" and
    // "Portrait" set the angle to 270, and the angle stands before them in a recorded line;
    // the recorded angle is given back, so the replay turns the pages by the angle the
    // recorded run turned them by.
    const auto apply_rot = [this](const QString& value) {
        // A row that the menu does not have, "-1" among them, leaves it as it is.
        const int row = static_cast<int>(core::number_value(value));
        if (row >= 0 && row < rot()->row_count())
            rot()->set_list_index(row);
        rot()->repaint();
    };
    std::optional<QString> recorded_rot;
    bool rot_reset = false;
    for (const toolkit::record_item& item : record.items()) {
        if (item.key.compare("rot", Qt::CaseInsensitive) == 0) {
            apply_rot(item.value);
            recorded_rot = item.value;
            rot_reset = false;
            continue;
        }
        const int before = rot()->list_index();
        toolkit::apply_item(*this, rotate_table(), item);
        rot_reset = rot_reset || (recorded_rot && rot()->list_index() != before);
    }
    if (rot_reset)
        apply_rot(*recorded_rot);
}

} // namespace pagetools

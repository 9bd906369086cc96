// The script step of the Rotate or Flip Pages tool: "rotate" and its five items.
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "pagetools/rotate/rotate_window.h"

namespace pagetools {

namespace {

QString flags(const std::vector<ui::radio_button*>& members)
{
    QStringList out;
    for (const ui::radio_button* b : members)
        out << core::one_zero(b->value());
    return out.join(',');
}

// Each flag selects or deselects its member; flags past the last member are passed over.
void set_flags(const std::vector<ui::radio_button*>& members, const QString& value)
{
    const QStringList parts = value.split(',');
    for (qsizetype j = 0; j < parts.size() && j < qsizetype(members.size()); ++j) {
        members[size_t(j)]->set_value(core::true_false(parts[j]));
        members[size_t(j)]->repaint();
    }
}

} // namespace

void rotate::write_record(toolkit::script_record& record) const
{
    record.add("rotate_flip", flags(members<ui::radio_button>("rotate_flip")));
    record.add("hor_ver", flags(members<ui::radio_button>("hor_ver")));
    record.add("rot", rot()->list_index());
    record.add("sides", flags(members<ui::radio_button>("sides")));
    record.add("ex_pages", ex_pages()->text());
}

void rotate::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand; a selection runs its set's handler.
    for (const toolkit::record_item& item : record.items()) {
        const QString key = item.key.toLower();
        if (key == "rotate_flip" || key == "hor_ver" || key == "sides") {
            set_flags(members<ui::radio_button>(key), item.value);
        } else if (key == "rot") {
            const int row = static_cast<int>(core::number_value(item.value));
            if (row >= 0 && row < rot()->row_count())
                rot()->set_list_index(row);
            rot()->repaint();
        } else if (key == "ex_pages") {
            ex_pages()->set_text(item.value);
            ex_pages()->repaint();
        }
    }
}

} // namespace pagetools

// The script step of the Blank Pages tool: "blank_page" and its seven fields.
#include "pagetools/blank/blank_window.h"

namespace pagetools {

namespace {

const QStringList blank_keys = {"fblanks", "lblanks", "ablanks", "pg_after", "vblanks", "vpage", "mblanks"};

} // namespace

void blank_page::write_record(toolkit::script_record& record) const
{
    for (const QString& key : blank_keys)
        record.add(key, text_field(key)->text());
}

void blank_page::read_record(const toolkit::script_record& record)
{
    // Items apply in the order they stand; each sets off its field's handler.
    for (const toolkit::record_item& item : record.items()) {
        for (const QString& key : blank_keys) {
            if (item.key.compare(key, Qt::CaseInsensitive) == 0) {
                text_field(key)->set_text(item.value);
                text_field(key)->repaint();
            }
        }
    }
}

} // namespace pagetools

/*
 * Builds the n-up window's script record through the settings table, and cuts a later part out of
 * such a record.
 */
#include "imposition/nup/nup_script.h"

#include "imposition/common/form_record.h"
#include "imposition/nup/nup_settings.h"

namespace imposition {

toolkit::script_record nup_record(const ui::window& w, const QString& unit)
{
    return form::record_with_mark_counts(w, nup_table(), unit);
}

toolkit::script_record record_tail(const toolkit::script_record& record, qsizetype from)
{
    toolkit::script_record tail;
    const QList<toolkit::record_item>& items = record.items();
    // A start at or past the end gives an empty record; from must not be negative.
    for (qsizetype i = from; i < items.size(); ++i)
        tail.add(items[i].key, items[i].value);
    return tail;
}

} // namespace imposition

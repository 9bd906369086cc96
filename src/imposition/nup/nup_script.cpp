#include "imposition/nup/nup_script.h"

#include "imposition/nup/nup_settings.h"

namespace imposition {

toolkit::script_record nup_record(const ui::window& w, const QString& unit)
{
    const toolkit::script_record lengths = toolkit::record_from_controls(w, nup_table(), unit);
    const ui::check_box* rect = w.find<ui::check_box>("rect");
    if (rect == nullptr || !rect->value())
        return lengths;
    // s_margin and t_margin hold numbers of marks.
    toolkit::script_record record;
    for (const toolkit::record_item& item : lengths.items()) {
        const bool count = item.key == QLatin1String("s_margin") || item.key == QLatin1String("t_margin");
        record.add(item.key, count ? w.find<ui::text_field>(item.key)->text() : item.value);
    }
    return record;
}

toolkit::script_record record_tail(const toolkit::script_record& record, qsizetype from)
{
    toolkit::script_record tail;
    const QList<toolkit::record_item>& items = record.items();
    for (qsizetype i = from; i < items.size(); ++i)
        tail.add(items[i].key, items[i].value);
    return tail;
}

} // namespace imposition

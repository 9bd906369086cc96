/*
 * Expands the text through core's page list and keeps each comma-separated piece that reads as a
 * number in range.
 */
#include "variable_data_window/record_rows.h"

#include "core/page_selection.h"

#include <QStringList>

namespace vd {

std::vector<int> selected_records(const QString& rows, int count)
{
    std::vector<int> records;
    if (count <= 0)
        return records;
    for (const QString& item : core::page_list_pages(rows, count).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        // The fraction is cut before the range check: 2.7 gives 2, while 0.9 gives 0 and is
        // dropped.
        const int n = int(item.trimmed().toDouble(&ok));
        if (ok && n >= 1 && n <= count)
            records.push_back(n);
    }
    return records;
}

QString all_records_text(int count)
{
    return count > 0 ? QStringLiteral("1-") + QString::number(count) : QString();
}

} // namespace vd

/*
 * Cuts the typed text at commas, then each piece at "x", and drops none, so an empty text still
 * gives one item of zeros.
 */
#include "imposition/common/section_list.h"

#include <QStringList>

#include "toolkit/settings_table.h"

namespace imposition {

std::vector<section_item> section_items(const QString& text)
{
    const auto whole = [](const QString& part) { return toolkit::parse_count(part.trimmed()).value_or(0); };
    std::vector<section_item> items;
    for (const QString& item : text.split(',')) {
        const QStringList parts = item.split('x', Qt::KeepEmptyParts, Qt::CaseInsensitive);
        const QString pages = parts.size() > 1 ? parts.value(1).trimmed() : QString();
        // The same page text is read twice, as a whole number and with its fraction.
        items.push_back({whole(parts.value(0)), whole(pages), toolkit::parse_number(pages).value_or(0)});
    }
    return items;
}

} // namespace imposition

/*
 * Ties the record's three members to the window's fields of the same names, and tells whether the
 * values read can make a PDF.
 */
#include "pagetools/blank_pdf/blank_pdf_settings.h"

namespace pagetools {

const toolkit::settings_table<blank_pdf_settings>& blank_pdf_table()
{
    using k = toolkit::setting_kind;
    using s = blank_pdf_settings;
    static const toolkit::settings_table<s> table = {
        {"page_width", "page_width", k::length, &s::page_width},
        {"page_height", "page_height", k::length, &s::page_height},
        {"page_nos", "page_nos", k::count, &s::page_nos},
    };
    return table;
}

QString blank_pdf_refusal(const blank_pdf_settings& s)
{
    // Both limits pass: 3 is accepted, 2.99 is not. A bad width is told before a bad height.
    for (const auto& [side, name] : {std::pair{s.page_width, "width"}, std::pair{s.page_height, "height"}}) {
        if (!side || *side < min_page_side || *side > max_page_side)
            return QStringLiteral("Enter a page %1 between 3 pt and 14400 pt (about 1 mm to 5 m).").arg(name);
    }
    // The upper limit also keeps the writer's cast to int exact.
    if (!s.page_nos || *s.page_nos < 1 || *s.page_nos > max_blank_pages)
        return QStringLiteral("Enter a number of pages from 1 to %1.").arg(max_blank_pages);
    return {};
}

} // namespace pagetools

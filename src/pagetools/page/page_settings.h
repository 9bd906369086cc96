#pragma once
// The Document Pages tool's settings: which page operation, its page list or code, the
// "Include Back" and "Last Page" boxes and the section count, listed once for its
// controls, its writers and its script step "page".
#include <QString>
#include <cstdint>
#include <optional>

#include "toolkit/settings_table.h"

namespace pagetools {

/// The `even_odd` buttons, in their order.
enum class page_operation : int {
    none = -1,
    select,
    even,
    odd,
    reverse,
    interleave,
    delete_pages,
    split,
    calendar,
    black_and_colour
};

/// The window's choices, as the writers read them.
struct page_settings {
    page_operation even_odd = page_operation::select;
    QString ex_pages{};                          // the page list ("1,5-7,10"), or a split form
    bool back = false;                           // "Include Back": whole sheets, front and back
    bool last_page = false;                      // interleave every page with the last one
    std::optional<std::int64_t> inter_pages = 2; // "Sections"

    bool operator==(const page_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<page_settings>& page_table();

} // namespace pagetools

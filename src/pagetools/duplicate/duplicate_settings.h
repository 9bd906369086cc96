#pragma once
// The Duplicate Page tool's settings: the pages to repeat, how often, and in which
// order, listed once for its controls, its writer and its script step "duplicate".
#include <QString>
#include <cstdint>
#include <optional>

#include "toolkit/settings_table.h"

namespace pagetools {

/// The window's choices, as the writer reads them.
struct duplicate_settings {
    QString pg_no{};                       // the pages to repeat; empty for every page
    bool delete_others = false;            // pages not listed are left out (else written once)
    std::optional<std::int64_t> times = 2; // copies of each listed page; no number reads 0
    bool page_wise = false;                // 1 1 2 2 rather than 1 2 1 2

    bool operator==(const duplicate_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<duplicate_settings>& duplicate_table();

} // namespace pagetools

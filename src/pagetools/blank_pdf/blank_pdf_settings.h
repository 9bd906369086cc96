#pragma once
// The BLANK PDF tool's settings: the size of every page and how many pages, listed once
// for the window, the writer and the script step "blank_pdf".
#include <QString>
#include <cstdint>
#include <optional>

#include "toolkit/settings_table.h"

namespace pagetools {

struct blank_pdf_settings {
    std::optional<double> page_width = 907.09;   // points, sign dropped
    std::optional<double> page_height = 1346.46; // points, sign dropped
    std::optional<std::int64_t> page_nos = 1;    // whole pages ("2.9" gives 2)

    bool operator==(const blank_pdf_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<blank_pdf_settings>& blank_pdf_table();

/// Smallest and largest page side a PDF may have, in points, and the most pages the tool
/// makes at once.
inline constexpr double min_page_side = 3;
inline constexpr double max_page_side = 14400;
inline constexpr std::int64_t max_blank_pages = 10000;

/// Why the settings cannot make a file (the message the user is told), or empty.
QString blank_pdf_refusal(const blank_pdf_settings& s);

} // namespace pagetools

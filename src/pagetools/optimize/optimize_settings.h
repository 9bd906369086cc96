#pragma once
// The OPTIMIZE PDF tool's settings: flatten, grey, text to outlines and a lower image
// resolution, listed once for the window, the writer and the script step "optimize_pdf".
#include <optional>

#include "toolkit/settings_table.h"

namespace pagetools {

struct optimize_settings {
    bool flatten = false;                    // annotations and form fields drawn into the pages
    bool convert_gray = false;               // every colour to grey
    bool text_outline = false;               // text drawn as outlines: no fonts left
    bool low_res = false;                    // images brought down to image_res and recompressed
    std::optional<double> image_res = 72;    // dpi, cut to a whole number; 0 leaves images alone
    std::optional<double> jpeg_quality = 90; // percent, cut to a whole number

    bool operator==(const optimize_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<optimize_settings>& optimize_table();

} // namespace pagetools

#pragma once
// The Saddle Stitch to Perfect tool's settings: how the book was bound (one saddle-stitched
// section, or sewn sections listed in `ex_pages`), how each sheet side is cut in two, and
// whether the upper half of the first side is turned back; listed once for the window,
// the writer and the script step "ss_perfect".
#include <QString>

#include "toolkit/settings_table.h"

namespace pagetools {

/// The `ss_or_perfect` buttons.
enum class binding : int { none = -1, saddle_stitch, sewn_sections };
/// The `hor_ver` buttons: the two pages of a side side by side, or one above the other.
enum class sheet_cut : int { none = -1, horizontal, vertical };

struct ss_perfect_settings {
    binding ss_or_perfect = binding::saddle_stitch;
    QString ex_pages{}; // the sections, e.g. "8x16,1x8+4,1x8"
    sheet_cut hor_ver = sheet_cut::horizontal;
    bool last_rotate = false; // "Last Page Rotate": the upper half of the first side turned back

    bool operator==(const ss_perfect_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<ss_perfect_settings>& ss_perfect_table();

} // namespace pagetools

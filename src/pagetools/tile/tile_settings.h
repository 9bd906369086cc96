#pragma once
// The Tile Pages tool's settings: the press sheet, the print area on it, the overlap of
// neighbouring tiles and the strip beside each tile for its caption, listed once for
// its controls, its writer and its script step "tile".
#include <QString>
#include <optional>

#include "toolkit/settings_table.h"

namespace pagetools {

/// The window's choices, as the writer reads them. Lengths are points; an empty field
/// is nullopt (no size for the sheet and print area, 0 for the overlap and info space).
struct tile_settings {
    int set_names = -1;                         // the sheet preset's row; its sizes follow it in the record
    std::optional<double> sh_wd{}, sh_ht{};     // the press sheet
    std::optional<double> prt_wd{}, prt_ht{};   // the print area, centred on the sheet
    std::optional<double> overlap{};            // shared by neighbouring tiles
    std::optional<double> info_space{};         // right of each tile, for its caption
    bool duplex = false;                        // even pages are the backs of the odd ones
    bool auto_rotate = true;                    // turn the sheet when that takes fewer tiles
    QString font = QStringLiteral("Helvetica"); // the program's default font, for the captions

    bool operator==(const tile_settings&) const = default;
};

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<tile_settings>& tile_table();

} // namespace pagetools

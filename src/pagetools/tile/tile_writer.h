#pragma once
// The writer of the Tile Pages tool: every page larger than the print area is cut into
// overlapping tiles, one per press sheet, beside the input as "<name>_tile.pdf". Each
// sheet has the print area centred on it; its left part holds the tile with a frame and
// dashed lines where the next tile overlaps it, its right part (the info space) a
// caption naming page, row and column. With duplex each front sheet is followed by the
// matching part of the next page, placed to back it up when the sheet is turned over
// its vertical axis.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "pagetools/tile/tile_settings.h"
#include "toolkit/write_result.h"
#include "toolkit/writer_frame.h"

namespace pagetools {

inline const QString tile_suffix = QStringLiteral("_tile.pdf");

/// The most sheets one output may have, as for every tool; a larger tiling is refused
/// before anything is written.
inline constexpr std::int64_t max_tile_sheets = toolkit::max_output_pages;

/// How many tiles `tile` long, each sharing `overlap` with the next, cover `length`: the
/// fewest k >= 1 with k * tile - (k - 1) * overlap >= length. Counts above
/// max_tile_sheets, and lengths that tiles no longer than the overlap never cover, come
/// back as one more than it.
std::int64_t tiles_across(double length, double tile, double overlap);

/// Why the settings make no tiling (no sizes, a print area larger than the sheet, an
/// overlap as large as the tile...); empty when they do.
QString tile_settings_problem(const tile_settings& settings);

/// The sheet one page is tiled on.
struct tile_sheet {
    double osx = 0, osy = 0;     // the sheet
    double opx = 0, opy = 0;     // the print area
    double tile_width = 0;       // the print width less the info space
    double plm = 0, pbm = 0;     // the print area's corner on the sheet
    bool turned = false;         // the sheet lies across
    std::int64_t columns = 0, rows = 0;
};

/// The sheet for a page of `width` x `height` points, lying as `turned` says; with
/// auto_rotate it is turned when that takes strictly fewer tiles, counted as the least
/// k for which k * tile + (k - 1) * overlap exceeds the length in each direction, and
/// `turned` keeps the new way for the next page. A turned sheet whose tiles cannot
/// cover the page is never taken. For settings tile_settings_problem accepts.
tile_sheet lay_out_tiles(const tile_settings& settings, double width, double height, bool& turned);

/// The caption of a tile: "PAGE : 3     ROW : 1     COLUMN : 2", with "     FRONT" or
/// "     BACK" after it when `side` is given.
QString tile_caption(int page, std::int64_t row, std::int64_t column, const QString& side = {});

/// The pages of a run as the tiling measured them: for each page from 1 its width and
/// height in points as it shows (exchanged for a quarter-turned page) and its rotation in
/// degrees. Entry 0 of each list is a placeholder, so that page numbers and indexes
/// coincide.
struct tile_page_table {
    std::vector<double> p_w{0.0}, p_h{0.0}, p_r{0.0};
};

struct tile_result : toolkit::write_result {
    // The table as far as the run read it; none when it stopped before reading a page.
    std::optional<tile_page_table> page_table;
};

tile_result write_tiled(const tile_settings& settings, engine::pdf_engine& pdf, const QString& input,
                        const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools

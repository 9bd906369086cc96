#pragma once
// What the writer of the "Manual Imposition" tool needs, typed: the sheet, the side and
// every placement to draw. The window's layout (manual_layout) produces it.
#include <vector>

namespace imposition {

struct manual_placement {
    int page = 0;       // input page, from 1
    double width = 0;   // shown size of the page, millimetres, before scaling
    double height = 0;
    int sheet = 0;      // output page, from 1
    double angle = 0;   // clockwise degrees about the anchor corner
    double x = 0;       // anchor corner: from the sheet's left edge, millimetres
    double y = 0;       // from the sheet's top edge, downwards
    double scale = 1;
    int row = 0;        // its row of the page table, from 1 (0: none)
};

// The smallest and largest sheet side a PDF page can have, in points.
inline constexpr double manual_min_sheet_side = 3;
inline constexpr double manual_max_sheet_side = 14400;

struct manual_write_settings {
    double sheet_width = 0; // millimetres
    double sheet_height = 0;
    bool back_side = false; // write the backs, mirrored left to right
    int sheets = 0;         // output pages, every sheet of the layout
    std::vector<manual_placement> placements; // in drawing order, later on top
    // Rows on a sheet that have no place on it (X or Y empty): not drawn, as the editor
    // shows them, but told.
    std::vector<manual_placement> unplaced;
};

} // namespace imposition

#pragma once
// The four-patch colour bar the imposition writers put below a sheet: C, M, Y and K
// patches 10 mm square side by side, each with its letter in paper white standing on
// the patch's bottom edge. Sheet coordinates, points.
#include "engine/pdf_engine.h"
#include "toolkit/placement_check.h"

#include <QString>

#include <vector>

namespace imposition {

/// The bar centred on `centre_x`, its bottom edge at `y`, letters in `font` at
/// `letter_size`. The fill colour is left at 0 0 0 0.
void draw_colour_bar(engine::pdf_engine& pdf, const QString& font, double letter_size, double centre_x, double y);

/// Without a plate the page is the sheet, and the bar below the sheet's middle (its
/// bottom edge 5 mm under the sheet's foot) stands half on it. True when that half would
/// cover one of `pages` on a sheet `sheet_width` wide: the writers then leave the bar out
/// and tell it (colour_bar_left_out_warning).
bool colour_bar_covers(const std::vector<toolkit::sheet_box>& pages, double sheet_width);

/// "The colour patches are left out where they would cover pages at the sheet's foot: ..."
QString colour_bar_left_out_warning();

} // namespace imposition

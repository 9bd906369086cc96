#pragma once
// The four-patch colour bar the imposition writers put below a sheet: C, M, Y and K
// patches 10 mm square side by side, each with its letter in paper white standing on
// the patch's bottom edge. Sheet coordinates, points.
#include "engine/pdf_engine.h"

#include <QString>

namespace imposition {

/// The bar centred on `centre_x`, its bottom edge at `y`, letters in `font` at
/// `letter_size`. The fill colour is left at 0 0 0 0.
void draw_colour_bar(engine::pdf_engine& pdf, const QString& font, double letter_size, double centre_x, double y);

} // namespace imposition

#include "imposition/nup/nup_fit.h"

#include <algorithm>

#include "core/text_helpers.h"
#include "core/units.h"

namespace imposition {

namespace {

QString size_text(double width, double height, const QString& typed_unit)
{
    const QString unit = typed_unit.isEmpty() ? QStringLiteral("mm") : typed_unit;
    return core::fixed_decimal_text(core::to_pref_unit(width, unit)) + " x " +
           core::fixed_decimal_text(core::to_pref_unit(height, unit)) + " " + unit;
}

} // namespace

QString nup_fit_problem(const nup_grid_place& g, double tolerance, const QString& unit)
{
    // Rounding in the layout arithmetic must not refuse a grid that fits exactly.
    const double slack = std::max(tolerance, 0.0) + 0.01;
    const bool across = g.left >= -slack && g.left + g.width <= g.sheet_width + slack;
    const bool up = g.sheet_height <= 0 || (g.bottom >= -slack && g.bottom + g.height <= g.sheet_height + slack);
    if (across && up)
        return {};
    // A margin typed by hand counts toward the room needed; a centred grid needs its own size.
    const double need_width = std::max(g.left, 0.0) + g.width;
    const double need_height = std::max(g.bottom, 0.0) + g.height;
    const double sheet_height = g.sheet_height > 0 ? g.sheet_height : need_height;
    return "The layout of " + QString::number(g.columns) + (g.columns == 1 ? " column and " : " columns and ") +
           QString::number(g.rows) + (g.rows == 1 ? " row" : " rows") + " does not fit the sheet: it needs " +
           size_text(need_width, need_height, unit) + ", the sheet is " + size_text(g.sheet_width, sheet_height, unit) +
           ". No file was written.";
}

} // namespace imposition

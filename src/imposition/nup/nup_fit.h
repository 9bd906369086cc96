#pragma once
// Whether the copies an n-up sheet was laid out with lie on the sheet. A grid of
// typed rows and columns, or margins typed by hand, can ask for more room than the
// sheet has; such a layout is refused before anything is written.
#include <QString>

#include <cstdint>

namespace imposition {

/// Where the copies of one laid-out sheet lie, in points.
struct nup_grid_place {
    double left = 0, bottom = 0;  // the lower-left corner of the copies
    double width = 0, height = 0; // the copies, a mixed layout's turned ones included
    double sheet_width = 0;
    double sheet_height = 0; // 0: the sheet's height follows the grid
    std::int64_t columns = 0, rows = 0;
};

/// Empty when the copies lie on the sheet, `tolerance` points either way allowed;
/// otherwise the message, with the sheet size the layout needs in `unit`.
QString nup_fit_problem(const nup_grid_place& grid, double tolerance, const QString& unit);

} // namespace imposition

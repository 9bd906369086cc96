#pragma once
// The imposition writers' side of the placement check (toolkit/placement_check.h): the
// sheet against the plate it is mounted on, with the message a refused run gives.
#include "imposition/common/sheet_marks.h"
#include "toolkit/placement_check.h"

#include <QString>

#include <vector>

namespace imposition {

/// "Sheet size is small." when the sheet `sheet_w` x `sheet_h`, centred across `plate`
/// and raised by its offset, runs off the plate's page; empty when it lies on it or no
/// plate is chosen.
QString sheet_on_plate_problem(const plate_spec& plate, double sheet_w, double sheet_h);

/// The boxes the scales of the two side-lay gauges of draw_side_lay cover on a sheet
/// `sheet_width` wide, for a grid whose bottom edge is `grid_bottom`. Each reaches 4 mm
/// inside the sheet's edge.
struct side_lay_boxes {
    toolkit::sheet_box left, right;
};
side_lay_boxes side_lay_extent(double sheet_width, double grid_bottom);

/// The copies the side-lay gauges lie over, counted sheet by sheet over a run, and the
/// warning the run gives of them: every writer that draws the gauges tells it alike.
class side_lay_check {
public:
    /// Counts the `copies` of one sheet `sheet_width` wide whose grid's bottom edge is
    /// `grid_bottom` that the gauges lie over.
    void add_sheet(const std::vector<toolkit::sheet_box>& copies, double sheet_width, double grid_bottom);
    /// "The side-lay marks lie over 2 copies"; empty for none.
    QString warning() const;

private:
    int copies_ = 0;
};

} // namespace imposition

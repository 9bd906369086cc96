#include "imposition/common/placement.h"

#include "imposition/common/text_values.h"

#include <algorithm>

namespace imposition {

void plate_check::add(const toolkit::sheet_box& page, double sheet_width)
{
    if (plate_.width > 0)
        check_.add({page.x + (plate_.width - sheet_width) / 2, page.y + plate_.offset, page.width, page.height},
                   plate_.width, plate_.height);
}

side_lay_boxes side_lay_extent(double sheet_width, double grid_bottom)
{
    // Each gauge's origin lies 4 mm right of its edge (the left edge, then the right one)
    // and 30 mm above the grid; its scale runs 24.09 pt to the left of the origin and its
    // ticks 70.87 pt up and down. Its 5 pt figures, centred on the outer ticks, are not
    // counted: beside a margin of 5 mm they may touch a copy's edge by a fraction of a
    // point, which a page's bleed takes.
    const double origin_x = mm_points(4), origin_y = mm_points(30) + grid_bottom;
    const double reach = 24.09, rise = 70.87;
    const toolkit::sheet_box left{origin_x - reach, origin_y - rise, reach, 2 * rise};
    toolkit::sheet_box right = left;
    right.x += sheet_width;
    return {left, right};
}

void marks_cover_check::add_sheet(const std::vector<toolkit::sheet_box>& copies,
                                  const std::vector<toolkit::sheet_box>& marks)
{
    copies_ += static_cast<int>(std::count_if(copies.begin(), copies.end(), [&](const toolkit::sheet_box& b) {
        return std::any_of(marks.begin(), marks.end(),
                           [&](const toolkit::sheet_box& m) { return toolkit::boxes_overlap(b, m); });
    }));
}

QString marks_cover_check::warning() const
{
    if (copies_ <= 0)
        return {};
    return QStringLiteral("The %1 lie over %2 %3").arg(marks_).arg(copies_).arg(copies_ == 1 ? "copy" : "copies");
}

void side_lay_check::add_sheet(const std::vector<toolkit::sheet_box>& copies, double sheet_width, double grid_bottom)
{
    const side_lay_boxes gauges = side_lay_extent(sheet_width, grid_bottom);
    check_.add_sheet(copies, {gauges.left, gauges.right});
}

void plate_line_check::add(const toolkit::sheet_box& line, double sheet_w, double sheet_h)
{
    if (line.width <= 0 && line.height <= 0)
        return; // no letters: markers that gave no text, or a size of 0
    toolkit::placement where = toolkit::placement::inside;
    if (plate_.width > 0)
        where = toolkit::where_on({line.x + (plate_.width - sheet_w) / 2, line.y + plate_.offset, line.width,
                                   line.height},
                                  plate_.width, plate_.height);
    else
        where = toolkit::where_on(line, sheet_w, sheet_h);
    if (where == toolkit::placement::wholly_outside)
        ++off_;
    else if (where == toolkit::placement::partly_outside)
        ++cut_;
}

QStringList plate_line_check::warnings() const
{
    const auto sheets = [](int n) { return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? "sheet" : "sheets"); };
    QStringList notes;
    if (off_ > 0)
        notes << QStringLiteral("The plate description does not print on %1: it stands below the sheet, off the "
                                "page. Choose a plate with room below the sheet.")
                     .arg(sheets(off_));
    if (cut_ > 0)
        notes << QStringLiteral("The plate description prints cut on %1: it runs off the page. Choose a plate with "
                                "room for it below the sheet.")
                     .arg(sheets(cut_));
    return notes;
}

} // namespace imposition

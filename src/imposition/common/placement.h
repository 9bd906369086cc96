#pragma once
// The imposition writers' side of the placement check (toolkit/placement_check.h): the
// sheet against the plate it is mounted on, and the side-lay gauges and OPA marks over
// the copies.
#include "imposition/common/sheet_marks.h"
#include "toolkit/placement_check.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace imposition {

/// The pages a plate smaller than its sheet cuts, counted over a run. The plate is the
/// output page; the sheet stands centred across it, raised by the plate's offset, and
/// what lies beyond the plate's edges is cut off. Every writer that mounts its sheet on
/// a plate tells it alike.
class plate_check {
public:
    explicit plate_check(const plate_spec& plate) : plate_(plate) {}
    /// Counts `page`, placed on a sheet `sheet_width` wide, against the plate (nothing
    /// when no plate is chosen).
    void add(const toolkit::sheet_box& page, double sheet_width);
    /// "4 pages lie partly outside the plate"; empty when the plate cuts none.
    QString warning() const { return check_.warning(); }

private:
    plate_spec plate_;
    toolkit::placement_check check_{QStringLiteral("page"), QStringLiteral("pages"), QStringLiteral("plate")};
};

/// The boxes the scales of the two side-lay gauges of draw_side_lay cover on a sheet
/// `sheet_width` wide, for a grid whose bottom edge is `grid_bottom`. Each reaches 4 mm
/// inside the sheet's edge.
struct side_lay_boxes {
    toolkit::sheet_box left, right;
};
side_lay_boxes side_lay_extent(double sheet_width, double grid_bottom);

/// The copies a sheet's marks lie over, counted sheet by sheet over a run, and the
/// warning the run gives of them: "The <marks> lie over 2 copies".
class marks_cover_check {
public:
    explicit marks_cover_check(QString marks) : marks_(std::move(marks)) {}
    /// Counts the `copies` of one sheet that any of the `marks` boxes lies over.
    void add_sheet(const std::vector<toolkit::sheet_box>& copies, const std::vector<toolkit::sheet_box>& marks);
    /// Empty for none.
    QString warning() const;

private:
    QString marks_;
    int copies_ = 0;
};

/// The copies the side-lay gauges lie over, counted sheet by sheet over a run, and the
/// warning the run gives of them: every writer that draws the gauges tells it alike.
class side_lay_check {
public:
    /// Counts the `copies` of one sheet `sheet_width` wide whose grid's bottom edge is
    /// `grid_bottom` that the gauges lie over.
    void add_sheet(const std::vector<toolkit::sheet_box>& copies, double sheet_width, double grid_bottom);
    /// "The side-lay marks lie over 2 copies"; empty for none.
    QString warning() const { return check_.warning(); }

private:
    marks_cover_check check_{QStringLiteral("side-lay marks")};
};

/// The copies the OPA marks of `spec`, drawn on every sheet, lie over, counted sheet by
/// sheet over a run.
class opa_cover_check {
public:
    explicit opa_cover_check(const opa_spec& spec) : marks_(opa_extent(spec)) {}
    /// For a run whose sheets differ in size: add_sheet with the marks of each sheet.
    opa_cover_check() = default;
    void add_sheet(const std::vector<toolkit::sheet_box>& copies) { check_.add_sheet(copies, marks_); }
    /// Counts the `copies` of a sheet the marks of `spec`, placed on that sheet, lie over.
    void add_sheet(const std::vector<toolkit::sheet_box>& copies, const opa_spec& spec)
    {
        check_.add_sheet(copies, opa_extent(spec));
    }
    /// "The OPA marks lie over 2 copies"; empty for none.
    QString warning() const { return check_.warning(); }

private:
    std::vector<toolkit::sheet_box> marks_;
    marks_cover_check check_{QStringLiteral("OPA marks")};
};

/// The plate description's line against the output page it is written on, counted sheet
/// by sheet over a run: the plate, the sheet standing centred across it raised by the
/// plate's offset, or without a plate the sheet itself. The line stands below the sheet's
/// foot, so without a plate, or on a plate with too little room below the sheet, it does
/// not print whole, and the run tells it.
class plate_line_check {
public:
    explicit plate_line_check(const plate_spec& plate) : plate_(plate) {}
    /// Counts the `line` (draw_plate_line's box) of one sheet `sheet_w` x `sheet_h`; a
    /// line without letters prints nothing and is not counted.
    void add(const toolkit::sheet_box& line, double sheet_w, double sheet_h);
    /// "The plate description does not print on 2 sheets: ..." and "The plate description
    /// prints cut on 1 sheet: ...", each when it applies; empty when every line prints.
    QStringList warnings() const;

private:
    plate_spec plate_;
    int off_ = 0, cut_ = 0;
};

} // namespace imposition

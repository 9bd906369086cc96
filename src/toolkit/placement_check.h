#pragma once
// The one test every writer that builds sheets makes after planning and before drawing:
// what it will draw (each placed page with its bleed, each mark) against the sheet it goes
// on, and the sheet against the plate it is mounted on. Pure geometry in points, origin
// at the sheet's lower-left corner; nothing is drawn and nothing is shown here.
//
// A writer collects its boxes into a placement_check and then either refuses the run with
// its own message (a layout that must not be printed) or writes it and hands on warning()
// with its result, so that the user learns how much lies off the sheet.
//
//   toolkit::placement_check check(QStringLiteral("copy"), QStringLiteral("copies"));
//   for (const cell& c : cells)
//       check.add({c.x, c.y, c.w, c.h}, sheet_w, sheet_h);
//   if (!check.fits())
//       result.warnings << check.warning(); // "3 copies lie partly outside the sheet"
#include <QString>
#include <QStringList>

namespace toolkit {

/// A rectangle by its lower-left corner; a negative width or height is measured from the
/// other edge.
struct sheet_box {
    double x = 0, y = 0, width = 0, height = 0;
};

enum class placement { inside, partly_outside, wholly_outside };

/// Lengths are rounded to hundredths of a point before they reach a sheet: a box that
/// passes an edge by less than this still lies on it.
inline constexpr double placement_tolerance = 0.01;

/// Where `box` lies on the area from (0, 0) to (width, height). A box of no size lies
/// inside when its point does. An edge on the area's edge lies on it.
placement where_on(const sheet_box& box, double width, double height);

/// True when the two boxes share more than an edge.
bool boxes_overlap(const sheet_box& a, const sheet_box& b);

/// True when a sheet `sheet_w` x `sheet_h`, centred across a plate `plate_w` wide with
/// its bottom edge `offset` above the plate's, lies wholly on the plate `plate_h` high.
/// No plate (width 0): true.
bool sheet_fits_plate(double sheet_w, double sheet_h, double plate_w, double plate_h, double offset);

/// The boxes one run places, each against its own sheet, counted by where they lie.
class placement_check {
public:
    /// `one` and `many` name what is placed in the warning ("copy", "copies"), `area`
    /// what it is placed on ("sheet", or "page" for a page tool's output page).
    placement_check(QString one, QString many, QString area = QStringLiteral("sheet"));

    /// Counts `box` against the sheet `sheet_w` x `sheet_h`; `name` (e.g. "row 3") is
    /// listed by wholly_outside_names() when the box lies wholly off the sheet.
    placement add(const sheet_box& box, double sheet_w, double sheet_h, const QString& name = {});

    bool fits() const { return partly_ + wholly_ == 0; }
    int partly_outside() const { return partly_; }
    int wholly_outside() const { return wholly_; }
    const QStringList& wholly_outside_names() const { return wholly_names_; }

    /// Empty when everything fits; otherwise one sentence per kind:
    /// "3 copies lie partly outside the sheet", "1 copy lies wholly outside the sheet
    /// (row 4)", joined by "; ".
    QString warning() const;

private:
    QString one_, many_, area_;
    int partly_ = 0, wholly_ = 0;
    QStringList wholly_names_;
};

} // namespace toolkit

/*
 * Judges how boxes lie on a sheet and gathers the results into a warning. where_on() takes a box
 * apart into one span per axis and compares each with the sheet's extent; sheet_fits_plate() and
 * placement_check::add() rest on it, while boxes_overlap() compares the spans of two boxes. A
 * placement_check only counts upwards, so its warning covers all boxes added since it was made.
 */
#include "toolkit/placement_check.h"

#include <algorithm>
#include <utility>

namespace toolkit {

namespace {

struct span {
    double low = 0, high = 0;
};

span span_of(double at, double length)
{
    // A negative length runs back from the starting point: 100 with length -30 gives 70 to 100.
    // This keeps low at or below high, which the comparisons below depend on.
    return length < 0 ? span{at + length, at} : span{at, at + length};
}

bool within(const span& s, double extent)
{
    return s.low >= -placement_tolerance && s.high <= extent + placement_tolerance;
}

// True when the span and [0, extent] share more than an edge.
bool overlaps(const span& s, double extent)
{
    // A span without length cannot share more than an edge, so it counts as overlapping when it
    // lies within the extent. Otherwise an upright line at x = 0 that runs off the top of the
    // sheet would be called wholly outside instead of partly.
    if (s.low == s.high)
        return within(s, extent);
    return s.high > placement_tolerance && s.low < extent - placement_tolerance;
}

} // namespace

placement where_on(const sheet_box& box, double width, double height)
{
    const span x = span_of(box.x, box.width), y = span_of(box.y, box.height);
    if (within(x, width) && within(y, height))
        return placement::inside;
    // Missing the sheet on one axis is enough. Leaving the tolerance aside, on a sheet of 100 by
    // 100 a box from 120 to 150 across is wholly outside whatever its height, and one from 90 to
    // 120 is partly outside if it meets the sheet on the other axis.
    if (!overlaps(x, width) || !overlaps(y, height))
        return placement::wholly_outside;
    return placement::partly_outside;
}

bool boxes_overlap(const sheet_box& a, const sheet_box& b)
{
    const span ax = span_of(a.x, a.width), ay = span_of(a.y, a.height);
    const span bx = span_of(b.x, b.width), by = span_of(b.y, b.height);
    const auto meet = [](const span& p, const span& q) {
        // Boxes that merely touch do not meet: for 0 to 50 and 50 to 100, 50 is not greater than
        // 50 plus the tolerance.
        return p.high > q.low + placement_tolerance && q.high > p.low + placement_tolerance;
    };
    return meet(ax, bx) && meet(ay, by);
}

bool sheet_fits_plate(double sheet_w, double sheet_h, double plate_w, double plate_h, double offset)
{
    // Without a plate width there is nothing to check against, so the sheet counts as fitting.
    if (plate_w <= 0)
        return true;
    // The sheet is centred across the plate and starts at the offset on the other axis. A sheet
    // 500 wide on a plate of 700 spans 100 to 600; one of 800 would start at -50 and not fit.
    return where_on({(plate_w - sheet_w) / 2, offset, sheet_w, sheet_h}, plate_w, plate_h) == placement::inside;
}

placement_check::placement_check(QString one, QString many, QString area)
    : one_(std::move(one)), many_(std::move(many)), area_(std::move(area))
{
}

placement placement_check::add(const sheet_box& box, double sheet_w, double sheet_h, const QString& name)
{
    const placement p = where_on(box, sheet_w, sheet_h);
    if (p == placement::partly_outside) {
        ++partly_;
    } else if (p == placement::wholly_outside) {
        ++wholly_;
        // Names are kept once each, but the count rises for each box, so the warning can speak of
        // three boxes and list two names.
        if (!name.isEmpty() && !wholly_names_.contains(name))
            wholly_names_ << name;
    }
    return p;
}

QString placement_check::warning() const
{
    const auto sentence = [&](int count, const QString& where) {
        return QString::number(count) + " " + (count == 1 ? one_ + " lies " : many_ + " lie ") + where +
               " outside the " + area_;
    };
    QStringList parts;
    if (partly_ > 0)
        parts << sentence(partly_, QStringLiteral("partly"));
    if (wholly_ > 0) {
        QString text = sentence(wholly_, QStringLiteral("wholly"));
        if (!wholly_names_.isEmpty())
            text += " (" + wholly_names_.join(QStringLiteral(", ")) + ")";
        parts << text;
    }
    // Empty when no box lay outside. Otherwise the partly outside boxes come first, as in "1 image
    // lies partly outside the sheet; 2 images lie wholly outside the sheet (a, b)".
    return parts.join(QStringLiteral("; "));
}

} // namespace toolkit

#pragma once
// The gradient of a Color cell as the writers paint it: its items and stops, and the
// chains of shadings laid along an axis or in rings about a centre. The points are worked
// out on the page around the field's anchor and carried into the frame the field's
// outline (or its letters) is drawn in before the shadings are made, so that a gradient
// lands on its field whatever the anchor, alignment and angle.
#include "engine/pdf_engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vd {

/// A fill that is a gradient setting rather than a colour (its first word is "Linear").
bool is_gradient(const QString& fill);

/// A gradient setting: "%"-separated items "key@value", read by position: 0 linear,
/// 3 the angle of a linear gradient or the radius factor of a radial one, 4 the stops,
/// 6 the outline colour, 7 its width, 8 and 9 the opacities, 10 overprint.
struct gradient_items {
    QStringList items;
    explicit gradient_items(const QString& fill) : items(fill.split(u'%')) {}
    QString value(int i) const { return items.value(i).section(u'@', 1, 1); }
    bool linear() const { return value(0) == QLatin1String("1"); }
    // An opacity item as written: one left out is fully opaque, one written empty is 0 %.
    double written_opacity(int i) const;
};

struct gradient_stop {
    QString colour; // "c m y k"
    double location = 0;
};

/// The stops "c m y k*location", joined by "$", in the order written. An empty stop (two
/// "$" in a row, or one at the end) is no ink at location 0.
QList<gradient_stop> read_stops(const gradient_items& g);

/// A gradient stop's "c m y k" text as 8-bit components, each clamped to 0..255.
engine::cmyk8 shading_colour(const QString& text);

/// Where a field's frame stands on the page: origin at the anchor, turned by the angle,
/// then shifted along the turned axes.
struct field_frame {
    double x = 0, y = 0, angle = 0, shift_x = 0, shift_y = 0;

    void apply(engine::pdf_engine& pdf) const;
    /// A page point in this frame.
    std::pair<double, double> local(double px, double py) const;
};

struct page_point {
    double x = 0, y = 0;
};

/// The stops a linear gradient walks for its angle text: "0" and "90" in their written
/// order, "180" and "270" from the last to the first with the gaps between them kept.
/// Any other text gives no sequence (the gradient makes no shading).
bool linear_sequence(const QString& angle_text, QList<gradient_stop>& stops);

/// Axial shadings laid end to end from `start` along `axis`: each pair of neighbouring
/// stops covers the difference of their locations times the axis, so the first stop's own
/// location is never used. `start` ends at the end of the chain. Only the first shading
/// may be extended, at both ends.
std::vector<engine::shading_id> axial_chain(engine::pdf_engine& pdf, const QList<gradient_stop>& stops,
                                            page_point& start, page_point axis, const field_frame& frame,
                                            bool extend_first);

/// Rings about `centre`, the first stop on the circle of `radius`, each further stop the
/// difference of the locations times `radius` further in. A ring never turns inside out:
/// its radii stop at the centre. Only the first ring may be extended, beyond both circles.
std::vector<engine::shading_id> radial_chain(engine::pdf_engine& pdf, const QList<gradient_stop>& stops,
                                             page_point centre, double radius, const field_frame& frame,
                                             bool extend_first);

/// One line of gradient-filled text: its anchor, width, font size, the depth of the
/// font's descenders below the baseline (0 or more), the field's angle and the first
/// letter of its alignment.
struct text_line_geometry {
    double x = 0, y = 0, width = 0, size = 0, descent = 0, angle = 0;
    QChar align;
};

/// The shadings of a gradient-filled line, made in the frame the line's letters are
/// written in (origin at the line's start). A linear "0" or "180" runs along the baseline
/// over the line's width, any other angle across it over the font size from the descender
/// line;
/// a radial gradient is rings about the middle of the baseline, half the line's width
/// across, whatever radius the setting holds.
std::vector<engine::shading_id> text_line_shadings(engine::pdf_engine& pdf, const gradient_items& g,
                                                   const text_line_geometry& line);

/// The frame a gradient-filled line's letters are written in.
field_frame text_line_frame(const text_line_geometry& line);

} // namespace vd

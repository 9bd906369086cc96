/*
 * Reads the stops out of a gradient setting and turns them into chains of PDF shadings, one for
 * each pair of neighbouring stops. text_line_shadings ties the steps together for a line of text:
 * it works out the start and axis, or the centre and radius, in page coordinates and hands them to
 * axial_chain or radial_chain. Those carry each point through field_frame::local, so the shadings
 * fit only a drawing made after the same frame's apply.
 */
#include "variable_data/gradient_chain.h"

#include "variable_data/graphic_writers.h"
#include "variable_data/text_number.h"
#include "imposition/common/text_values.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {
constexpr double pi = 3.14159265358979323846;
}

bool is_gradient(const QString& fill)
{
    return fill.left(6).compare(QLatin1String("Linear"), Qt::CaseInsensitive) == 0;
}

double gradient_items::written_opacity(int i) const
{
    // The size check tells an item left out from one written empty, since value() gives an empty
    // string for both. "8@40" at position 8 gives 0.4.
    return i < items.size() ? number_value(value(i)) / 100 : 1.0;
}

QList<gradient_stop> read_stops(const gradient_items& g)
{
    QList<gradient_stop> stops;
    // The split keeps empty parts, so even a missing item 4 yields one stop. The chains need two
    // stops to make a shading.
    for (const QString& s : g.value(4).split(u'$'))
        stops << gradient_stop{s.section(u'*', 0, 0), number_value(s.section(u'*', 1, 1))};
    return stops;
}

engine::cmyk8 shading_colour(const QString& text)
{
    const std::array<double, 4> p = imposition::cmyk_from_text(text);
    auto c = [&](int i) {
        return static_cast<std::uint8_t>(
            std::clamp(whole_number(p[static_cast<std::size_t>(i)] * 255), std::int64_t(0), std::int64_t(255)));
    };
    return {c(0), c(1), c(2), c(3)};
}

void field_frame::apply(engine::pdf_engine& pdf) const
{
    // The order matters: the shift comes after the rotation and so runs along the turned axes.
    // local() undoes these steps in reverse and must change with them.
    pdf.translate(x, y);
    pdf.rotate(angle);
    if (shift_x != 0 || shift_y != 0)
        pdf.translate(shift_x, shift_y);
}

std::pair<double, double> field_frame::local(double px, double py) const
{
    const double c = std::cos(angle * pi / 180), s = std::sin(angle * pi / 180);
    const double qx = px - x, qy = py - y;
    // With the anchor at (10, 20), angle 90 and no shift, the page point (10, 25) becomes (5, 0).
    return {c * qx + s * qy - shift_x, -s * qx + c * qy - shift_y};
}

bool linear_sequence(const QString& angle_text, QList<gradient_stop>& stops)
{
    const bool forward = angle_text == QLatin1String("0") || angle_text == QLatin1String("90");
    const bool backward = angle_text == QLatin1String("180") || angle_text == QLatin1String("270");
    if (!forward && !backward)
        return false;
    if (backward && !stops.isEmpty()) {
        // The last stop's colour at the start, the gaps in reverse order.
        QList<gradient_stop> back;
        // Taken from the last location, 0, 0.3, 1 becomes 0, 0.7, 1 with the colours reversed.
        const double last = stops.last().location;
        for (qsizetype j = stops.size() - 1; j >= 0; --j)
            back << gradient_stop{stops[j].colour, last - stops[j].location};
        stops = back;
    }
    return true;
}

std::vector<engine::shading_id> axial_chain(engine::pdf_engine& pdf, const QList<gradient_stop>& stops,
                                            page_point& start, page_point axis, const field_frame& frame,
                                            bool extend_first)
{
    std::vector<engine::shading_id> shadings;
    for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
        // Locations 0.2 and 0.7 on an axis of (100, 0) cover 50 units from the current start.
        const double d = stops[i + 1].location - stops[i].location;
        const page_point end{start.x + d * axis.x, start.y + d * axis.y};
        const auto [ax, ay] = frame.local(start.x, start.y);
        const auto [bx, by] = frame.local(end.x, end.y);
        const bool extend = extend_first && i == 0;
        shadings.push_back(pdf.create_axial_shading(ax, ay, bx, by, shading_colour(stops[i].colour),
                                                    shading_colour(stops[i + 1].colour), extend, extend));
        // The next shading begins where this one ended; as start is a reference, the caller's
        // point moves too.
        start = end;
    }
    return shadings;
}

std::vector<engine::shading_id> radial_chain(engine::pdf_engine& pdf, const QList<gradient_stop>& stops,
                                             page_point centre, double radius, const field_frame& frame,
                                             bool extend_first)
{
    std::vector<engine::shading_id> shadings;
    const auto [lx, ly] = frame.local(centre.x, centre.y);
    double outer = radius;
    for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
        // Radius 50 with locations 0, 0.4, 1 gives radii 50, 30, 0.
        const double inner = std::max(0.0, outer - (stops[i + 1].location - stops[i].location) * radius);
        const bool extend = extend_first && i == 0;
        // A ring with both radii at zero covers nothing and is left out, unless it is extended.
        if (outer > 0 || inner > 0 || extend)
            shadings.push_back(pdf.create_radial_shading(lx, ly, std::max(outer, 0.0), lx, ly, inner,
                                                         shading_colour(stops[i].colour),
                                                         shading_colour(stops[i + 1].colour), extend, extend));
        outer = inner;
    }
    return shadings;
}

field_frame text_line_frame(const text_line_geometry& line)
{
    const double shift = line.align == u'C' ? -line.width / 2 : line.align == u'R' ? -line.width : 0;
    return {line.x, line.y, line.angle, shift, 0};
}

std::vector<engine::shading_id> text_line_shadings(engine::pdf_engine& pdf, const gradient_items& g,
                                                   const text_line_geometry& line)
{
    const double c = core::cos_degrees(line.angle), s = core::sin_degrees(line.angle);
    const double w = line.width, x = line.x, y = line.y;
    // An alignment that is none of L, C and R is taken as L.
    const double back = line.align == u'C' ? 0.5 : line.align == u'R' ? 1.0 : 0.0;
    const field_frame frame = text_line_frame(line);
    const QList<gradient_stop> stops = read_stops(g);
    if (!g.linear()) {
        const double h = w / 2;
        // A left-aligned line has its middle half a width past the anchor, a centred one at the
        // anchor, a right-aligned one half a width before it.
        const page_point centre{x + (0.5 - back) * 2 * c * h, y + (0.5 - back) * 2 * s * h};
        return radial_chain(pdf, stops, centre, h, frame, false);
    }
    const QString angle_text = g.value(3);
    page_point start, axis;
    if (angle_text == QLatin1String("0") || angle_text == QLatin1String("180")) {
        start = {x - back * c * w, y - back * s * w};
        axis = {c * w, s * w};
    } else {
        // Across the line over the font size, from the descender line up: the letters'
        // feet are inside the axis, not below where it starts.
        start = {x + line.descent * s, y - line.descent * c};
        axis = {-s * line.size, c * line.size};
    }
    // Copied because linear_sequence reorders its list in place.
    QList<gradient_stop> sequence = stops;
    if (!linear_sequence(angle_text, sequence))
        return {};
    return axial_chain(pdf, sequence, start, axis, frame, angle_text == QLatin1String("0"));
}

} // namespace vd

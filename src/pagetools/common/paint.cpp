/*
 * Turns colour and gradient texts into values and paints them through the engine. The places of
 * parsed stops stay text: spread_stops and reversed_stops rewrite them, and paint_axial and
 * paint_radial read them as numbers, drawing one shading per neighbouring pair. Only differences
 * between places count there, so a list starting at 0.2 still begins at the axis start or the
 * outer radius.
 */
#include "pagetools/common/paint.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/text_helpers.h"
#include "engine/pdf_engine.h"

namespace pagetools {

paint_colour parse_colour(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        return {};
    if (t.compare(QLatin1String("Random"), Qt::CaseInsensitive) == 0)
        return {paint_colour::kind::random, {}};
    if (t.compare(QLatin1String("Gradient"), Qt::CaseInsensitive) == 0)
        return {paint_colour::kind::gradient, {}};
    const QStringList p = t.split(u' ', Qt::SkipEmptyParts);
    paint_colour c{paint_colour::kind::cmyk, {}};
    // Exactly four numbers are read: missing ones count as 0, further words are ignored and each
    // is held to 0..1, so "0.2 1.5" gives 0.2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        c.cmyk[static_cast<std::size_t>(i)] = std::clamp(core::number_value(p.value(i)), 0.0, 1.0);
    return c;
}

paint_colour parse_paint_colour(const QString& text)
{
    return text.trimmed().isEmpty() ? paint_colour{paint_colour::kind::cmyk, {0, 0, 0, 0}} : parse_colour(text);
}

QString colour_text(const paint_colour& colour)
{
    switch (colour.what) {
    case paint_colour::kind::none: return QStringLiteral("None");
    case paint_colour::kind::random: return QStringLiteral("Random");
    case paint_colour::kind::gradient: return QStringLiteral("Gradient");
    case paint_colour::kind::cmyk: break;
    }
    QStringList p;
    for (const double v : colour.cmyk)
        p << QString::number(v);
    return p.join(u' ');
}

std::array<double, 4> random_cmyk(std::mt19937& source)
{
    std::uniform_int_distribution<int> tenths(0, 10), dark(0, 3);
    return {tenths(source) / 10.0, tenths(source) / 10.0, tenths(source) / 10.0, dark(source) / 10.0};
}

gradient_stops parse_stops(const QString& text, QChar rows, QChar fields)
{
    gradient_stops stops;
    // A row without the field separator gets an empty place, and empty rows are dropped. Neither
    // separator may occur inside a colour or a place, or the text would split differently when
    // read back.
    for (const QString& row : text.split(rows, Qt::SkipEmptyParts))
        stops.push_back({row.section(fields, 0, 0), row.section(fields, 1, 1)});
    return stops;
}

QString stops_text(const gradient_stops& stops, QChar rows, QChar fields)
{
    QStringList out;
    for (const gradient_stop& s : stops)
        out << s.colour + fields + s.loc;
    return out.join(rows);
}

void spread_stops(gradient_stops& stops, const QString& last)
{
    const std::size_t n = stops.size();
    if (n < 2) {
        for (gradient_stop& s : stops)
            s.loc.clear();
        return;
    }
    // Each place is the one before with the step added, as the list is walked.
    const double step = 1.0 / double(n - 1);
    double place = 0;
    // With four stops the places read 0.00, 0.33 and 0.67: only the text is rounded, not the
    // running sum. The last stop is left out because it takes the caller's text.
    for (std::size_t k = 0; k + 1 < n; ++k, place += step)
        stops[k].loc = QString::number(place, 'f', 2);
    stops.back().loc = last;
}

engine::cmyk8 shading_colour(const QString& colour)
{
    const paint_colour c = parse_colour(colour);
    // parse_colour has held the numbers to 0..1, so the product stays within 0..255 and fits a
    // byte. Kinds without numbers, such as None, come out as four zeros.
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(std::floor(c.cmyk[i] * 255)); };
    return {byte(0), byte(1), byte(2), byte(3)};
}

namespace {
double place(const gradient_stop& s)
{
    return core::number_value(s.loc);
}
} // namespace

void paint_axial(engine::pdf_engine& pdf, const gradient_stops& stops, double sx, double sy, double ex, double ey,
                 bool extend_first)
{
    const double dx = ex - sx, dy = ey - sy;
    double px = sx, py = sy;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        // Places 0, 0.25 and 1 on an axis 200 long give segments of 50 and 150.
        const double share = place(stops[i + 1]) - place(stops[i]);
        const double qx = px + share * dx, qy = py + share * dy;
        const bool extend = extend_first && i == 0;
        const engine::shading_id sh = pdf.create_axial_shading(px, py, qx, qy, shading_colour(stops[i].colour),
                                                               shading_colour(stops[i + 1].colour), extend, extend);
        if (sh >= 0)
            pdf.apply_shading(sh);
        // Moved on even when the shading could not be created, so later segments keep their
        // position.
        px = qx;
        py = qy;
    }
}

gradient_stops reversed_stops(const gradient_stops& stops)
{
    gradient_stops out;
    if (stops.empty())
        return out;
    const double last = place(stops.back());
    // Places 0, 0.25 and 1 become 0, 0.75 and 1. Seventeen significant digits are enough to
    // identify a double exactly.
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
        out.push_back({it->colour, QString::number(last - place(*it), 'g', 17)});
    return out;
}

void paint_radial(engine::pdf_engine& pdf, const gradient_stops& stops, double cx, double cy, double r)
{
    double r0 = r;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        // With r = 100, places 0, 0.25 and 1 give rings from 100 to 75 and from 75 to 0. The floor
        // at 0 keeps places that span more than 1 from giving a negative radius.
        const double r1 = std::max(0.0, r0 - (place(stops[i + 1]) - place(stops[i])) * r);
        // The extended first ring reaches across the whole clip, so it has to be painted before
        // the others or it would cover them.
        const bool extend = i == 0;
        const engine::shading_id sh = pdf.create_radial_shading(cx, cy, r0, cx, cy, r1, shading_colour(stops[i].colour),
                                                                shading_colour(stops[i + 1].colour), extend, extend);
        if (sh >= 0)
            pdf.apply_shading(sh);
        r0 = r1;
    }
}

void set_paint_opacity(engine::pdf_engine& pdf, bool fill, std::optional<double> fill_opacity, bool stroke,
                       std::optional<double> stroke_opacity)
{
    engine::ext_gstate g;
    // Only a present value can be under 100 here, so the dereference has something to read; -5
    // counts as 0, and 50 becomes 0.5.
    if (fill && fill_opacity.value_or(100) < 100)
        g.fill_alpha = std::max(0.0, *fill_opacity) / 100;
    if (stroke && stroke_opacity.value_or(100) < 100)
        g.stroke_alpha = std::max(0.0, *stroke_opacity) / 100;
    if (g.fill_alpha || g.stroke_alpha)
        pdf.set_ext_gstate(pdf.create_ext_gstate(g));
}

} // namespace pagetools

#pragma once
// What the text and shapes tools paint with: a colour chosen in a colour picker (a CMYK
// colour, "None", "Random" or "Gradient") and a gradient made of colour stops, painted
// as axial segments or radial rings through the current clip.
//
// The stops are kept in three texts in the program: the text tool's record ("colour,loc"
// rows joined by "^"), the shapes tool's record ("colour^loc" joined by "$") and the
// shapes drawing's own list ("colour*loc" joined by "$"); one codec with the two
// separators as parameters reads and writes them all.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace engine {
class pdf_engine;
struct cmyk8;
} // namespace engine

namespace pagetools {

/// A colour picker's value.
struct paint_colour {
    enum class kind { none, cmyk, random, gradient };
    kind what = kind::none;
    std::array<double, 4> cmyk{}; // 0..1, for kind::cmyk

    bool operator==(const paint_colour&) const = default;
    bool painted() const { return what != kind::none; }
};

/// "0 0 0 1" -> CMYK; "None", "Random", "Gradient" in any case; an empty text is None.
paint_colour parse_colour(const QString& text);
/// A colour text a stamp or shape is painted in: an empty one holds four missing numbers,
/// each 0, and paints in no ink like any other text of numbers; only "None" paints nothing.
paint_colour parse_paint_colour(const QString& text);
/// The colour as a picker's hidden field holds it.
QString colour_text(const paint_colour& colour);
/// A random CMYK colour for one character or copy: C, M and Y in steps of 0.1, K at
/// most 0.3, so the colour stays readable.
std::array<double, 4> random_cmyk(std::mt19937& source);

/// One stop of a gradient: its colour text ("c m y k") and its place from 0 to 1.
struct gradient_stop {
    QString colour;
    QString loc; // as typed in the editor's "Loc" column

    bool operator==(const gradient_stop&) const = default;
};
using gradient_stops = std::vector<gradient_stop>;

/// Rows joined by `rows`, colour and place joined by `fields`.
gradient_stops parse_stops(const QString& text, QChar rows, QChar fields);
QString stops_text(const gradient_stops& stops, QChar rows, QChar fields);

/// The stops evenly spread, as the editor's "+" and "-" leave them: from 0, each row
/// gets the running sum of the step 1 / (n - 1) as "0.00", the last `last` ("1" after
/// adding, "1.00" after removing); a single stop keeps an empty place.
void spread_stops(gradient_stops& stops, const QString& last);

/// A colour text as the shading's 8-bit CMYK (0.5 -> 127).
engine::cmyk8 shading_colour(const QString& colour);

/// Paints the stops along the axis from (sx, sy) to (ex, ey) in the current user space
/// and clip: one axial shading per pair of neighbouring stops, the pair's share of the
/// axis being the difference of their places. `extend_first` extends the first segment
/// at both ends (the later ones never). Fewer than two stops paint nothing.
void paint_axial(engine::pdf_engine& pdf, const gradient_stops& stops, double sx, double sy, double ex, double ey,
                 bool extend_first);

/// The stops from the last to the first, each placed by its distance back from the last:
/// painted from the axis start, they mirror the list (the last stop at the start).
gradient_stops reversed_stops(const gradient_stops& stops);

/// Paints the stops as rings about (cx, cy): the first stop at radius r, each later one
/// nearer the centre by its place difference times r. The first ring is extended both
/// ways, so the colours fill the clip.
void paint_radial(engine::pdf_engine& pdf, const gradient_stops& stops, double cx, double cy, double r);

/// The opacities of a stamp (percentages; empty counts as 100): an extended graphics state
/// is set only when a part that is painted (its fill, its outline) is to be less than fully
/// opaque, and holds only those parts, so an opaque stamp adds no transparency to its page.
void set_paint_opacity(engine::pdf_engine& pdf, bool fill, std::optional<double> fill_opacity, bool stroke,
                       std::optional<double> stroke_opacity);

} // namespace pagetools

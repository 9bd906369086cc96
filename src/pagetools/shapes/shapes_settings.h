#pragma once
// The Add Shapes tool's settings: a line, box, circle, oval or triangle, its place, size,
// angle and repeats, its outline and fill (a colour or a gradient) and
// the pages it goes on, listed once for its controls, its writer and its script step
// "shapes". The window works in millimetres whatever the program's unit.
#include <QString>
#include <cstdint>
#include <optional>

#include "pagetools/add_text/add_text_settings.h"
#include "pagetools/common/paint.h"
#include "toolkit/settings_table.h"

namespace pagetools {

/// The "line_box" buttons, by member index.
enum class shape_kind : int { none = -1, line, box, circle, oval, triangle };

/// The unit of every length of the shapes window.
inline const QString shapes_unit = QStringLiteral("mm");

/// The dash text "dash gap,phase" in millimetres, the gap "?" for the page's height
/// less twice the dash; read into points.
struct dash_style {
    double dash = 0, gap = 0, phase = 0;
    bool gap_fills_page = false;
    QString typed{};
    bool operator==(const dash_style&) const = default;
};
dash_style parse_dash(const QString& text);
QString dash_text(const dash_style& d);

/// The most copies of a shape a run draws on one page.
inline constexpr std::int64_t max_shape_copies = 10000;

struct shapes_settings {
    shape_kind line_box = shape_kind::line;
    int anchor = 0;                       // a line: 0 Left, 1 Centre, 2 Right; else LB CB RB LC CC RC LT CT RT
    std::optional<double> p_x1{}, p_y1{}; // points, sign kept (-0 = the far edge); nullopt: centre
    std::optional<double> p_x2{}, p_y2{}; // a line's end point, or the size
    std::optional<double> p_a{};          // degrees; a line with an angle takes p_x2 as its length
    // The fields' texts as typed: a place counts from the far edge only when its text
    // begins with "-", and any text in the angle field gives the line its angle. Settings
    // made in code, with no text, go by the values' signs and presence.
    QString p_x1_text{}, p_y1_text{}, p_x2_text{}, p_y2_text{}, p_a_text{};
    std::optional<double> p_r = 0.0;      // a box's corner radius
    std::optional<std::int64_t> r_n = 0;  // extra copies
    std::optional<double> r_count = 0.0;  // the same field as a number: below 0 no copy at all
    std::optional<double> r_x = 0.0, r_y = 0.0;

    int stroke_color_picker = 1;
    std::optional<double> stroke_opacity = 100.0;
    int fill_color_picker = 0;
    std::optional<double> fill_opacity = 0.0;
    paint_colour stroke_col{paint_colour::kind::cmyk, {0, 0, 0, 1}};
    paint_colour fill_col{};
    std::optional<double> p_t = 0.25; // points
    bool dash = false;
    dash_style dash_string{};

    bool linear = false;
    bool radial = false;
    int ang_menu = 0;
    std::optional<double> ang_rad = 0.0; // the radial gradient's radius factor
    QString ang_text = QStringLiteral("0"); // the same field as typed: a linear gradient's angle
    gradient_stops gradient_box{};

    stamp_pages odd_even = stamp_pages::all;
    QString pg_no = QStringLiteral("All");

    bool operator==(const shapes_settings&) const = default;
};

/// The shapes record keeps the stops as "colour^loc" rows joined by "$".
gradient_stops parse_shape_stops(const QString& text);
QString shape_stops_text(const gradient_stops& stops);

/// The tool's settings table, in the order of its record.
const toolkit::settings_table<shapes_settings>& shapes_table();

} // namespace pagetools

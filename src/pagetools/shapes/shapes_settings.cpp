/*
 * Ties each Add Shapes setting to its control in one table, so that the window, the script record
 * and its replay all go through the same rows. The parse and text pairs turn dash and gradient
 * texts into values and back for the rows that use toolkit::converted.
 */
#include "pagetools/shapes/shapes_settings.h"

#include <QStringList>

namespace pagetools {

dash_style parse_dash(const QString& text)
{
    dash_style d;
    d.typed = text;
    // Fields between single blanks: two blanks in a row leave an empty (0) field. Each
    // length is taken without its sign ("-3" dashes as "3").
    const QString lengths = text.section(u',', 0, 0);
    // A missing field reads as an empty text through value(), so "1" alone is a dash with no gap.
    // "5 ?,2" gives a dash of 5 mm (about 14.17 pt), gap_fills_page with a gap of 0, and a phase
    // of 2 mm (about 5.67 pt).
    const QStringList parts = lengths.split(u' ');
    const auto points = [](const QString& t) { return toolkit::parse_length(t, shapes_unit).value_or(0); };
    d.dash = points(parts.value(0));
    d.gap_fills_page = parts.value(1) == QLatin1String("?");
    d.gap = d.gap_fills_page ? 0 : points(parts.value(1));
    d.phase = points(text.section(u',', 1, 1).trimmed());
    return d;
}

QString dash_text(const dash_style& d)
{
    // Gives back the text as typed, so writing a record does not reformat it; a dash_style built
    // without parse_dash keeps an empty text.
    return d.typed;
}

gradient_stops parse_shape_stops(const QString& text)
{
    // These separators are the ones the window gives its gradient editor, and shape_stops_text has
    // to use the same two.
    return parse_stops(text, u'$', u'^');
}

QString shape_stops_text(const gradient_stops& stops)
{
    return stops_text(stops, u'$', u'^');
}

const toolkit::settings_table<shapes_settings>& shapes_table()
{
    using k = toolkit::setting_kind;
    using s = shapes_settings;
    // Replay applies items in order and a control's handler may rewrite other fields, so a row has
    // to follow the controls whose handlers write it: line_box before anchor, p_r and the pickers,
    // r_n before r_x and r_y, each picker before its opacity and colour, dash before dash_string.
    // Rows marked second read a control again, as typed text or as a number beside the first
    // reading.
    static const toolkit::settings_table<s> table = {
        {"line_box", "line_box", k::flags, toolkit::choice<&s::line_box>(), ui::no_index, 5},
        {"anchor", "anchor", k::menu_row, &s::anchor},
        {"p_x1", "p_x1", k::signed_length, &s::p_x1},
        {"p_y1", "p_y1", k::signed_length, &s::p_y1},
        {"p_x2", "p_x2", k::signed_length, &s::p_x2},
        {"p_y2", "p_y2", k::signed_length, &s::p_y2},
        {"p_a", "p_a", k::number, &s::p_a},
        {"p_x1", "p_x1", k::text, &s::p_x1_text, ui::no_index, 0, toolkit::reading::second},
        {"p_y1", "p_y1", k::text, &s::p_y1_text, ui::no_index, 0, toolkit::reading::second},
        {"p_x2", "p_x2", k::text, &s::p_x2_text, ui::no_index, 0, toolkit::reading::second},
        {"p_y2", "p_y2", k::text, &s::p_y2_text, ui::no_index, 0, toolkit::reading::second},
        {"p_a", "p_a", k::text, &s::p_a_text, ui::no_index, 0, toolkit::reading::second},
        {"p_r", "p_r", k::signed_length, &s::p_r},
        {"r_n", "r_n", k::count, &s::r_n},
        {"r_n", "r_n", k::number, &s::r_count, ui::no_index, 0, toolkit::reading::second},
        {"r_x", "r_x", k::signed_length, &s::r_x},
        {"r_y", "r_y", k::signed_length, &s::r_y},
        {"stroke_color_picker", "stroke_color_picker", k::menu_row, &s::stroke_color_picker},
        {"stroke_opacity", "stroke_opacity", k::number, &s::stroke_opacity},
        {"fill_color_picker", "fill_color_picker", k::menu_row, &s::fill_color_picker},
        {"fill_opacity", "fill_opacity", k::number, &s::fill_opacity},
        {"stroke_col", "stroke_col", k::text, toolkit::converted<&s::stroke_col, parse_paint_colour, colour_text>()},
        {"fill_col", "fill_col", k::text, toolkit::converted<&s::fill_col, parse_paint_colour, colour_text>()},
        {"p_t", "p_t", k::number, &s::p_t},
        {"dash", "dash", k::check, &s::dash},
        {"dash_string", "dash_string", k::text, toolkit::converted<&s::dash_string, parse_dash, dash_text>()},
        {"linear", "linear", k::check, &s::linear},
        {"radial", "Radial", k::check, &s::radial},
        {"ang_menu", "ang_menu", k::menu_row, &s::ang_menu},
        {"ang_rad", "ang_rad", k::number, &s::ang_rad},
        {"ang_rad", "ang_rad", k::text, &s::ang_text, ui::no_index, 0, toolkit::reading::second},
        {"gradient_box", "gradient_stops", k::text,
         toolkit::converted<&s::gradient_box, parse_shape_stops, shape_stops_text>()},
        {"odd_even", "odd_even", k::flags, toolkit::choice<&s::odd_even>(), ui::no_index, 4},
        // Kept so that a replayed "Selected" draws on the pages it was recorded for.
        {"pg_no", "pg_no", k::text, &s::pg_no},
    };
    return table;
}

} // namespace pagetools

#include "pagetools/add_text/add_text_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text_helpers.h"

namespace pagetools {

digit_style parse_digits(const QString& text)
{
    digit_style d;
    d.typed = text;
    const QString& t = text;
    if (t.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0) {
        d.what = t.startsWith(u'R') ? digit_style::kind::roman_upper : digit_style::kind::roman_lower;
        return d;
    }
    // An empty or zero count writes the number plainly; a huge one is capped, since the
    // padding is built in memory (too_many_digits_warning tells it).
    d.least = static_cast<int>(std::clamp<std::int64_t>(toolkit::parse_count(t).value_or(1), 1, max_stamp_digits));
    return d;
}

QString too_many_digits_warning(const digit_style& d)
{
    if (d.what != digit_style::kind::digits || toolkit::parse_count(d.typed).value_or(1) <= max_stamp_digits)
        return {};
    return "Min. Digits \"" + d.typed + "\" is more than " + QString::number(max_stamp_digits) +
           " digits: the numbers are written with " + QString::number(max_stamp_digits) + ".";
}

QString digits_text(const digit_style& d)
{
    return d.typed;
}

std::optional<std::int64_t> parse_start(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const double before = std::trunc(core::number_value(text) - 1);
    if (!std::isfinite(before))
        return 0;
    if (before >= 9.0e18)
        return std::numeric_limits<std::int64_t>::max();
    if (before <= -9.0e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(before) + 1;
}

QString start_text(const std::optional<std::int64_t>& start)
{
    return start ? QString::number(*start) : QString();
}

gradient_stops parse_text_stops(const QString& text)
{
    return parse_stops(text, u'^', u',');
}

QString text_stops_text(const gradient_stops& stops)
{
    return stops_text(stops, u'^', u',');
}

const toolkit::settings_table<add_text_settings>& add_text_table()
{
    using k = toolkit::setting_kind;
    using s = add_text_settings;
    static const toolkit::settings_table<s> table = {
        {"field", "field", k::count, &s::field},
        {"d_page", "d_page", k::text, &s::d_page},
        {"num_start", "num_start", k::number_or_zero, toolkit::converted<&s::num_start, parse_start, start_text>()},
        {"of_pages", "of_pages", k::check, &s::of_pages},
        {"digits", "digits", k::text, toolkit::converted<&s::digits, parse_digits, digits_text>()},
        {"only_selected", "only_selected", k::check, &s::only_selected},
        {"prefix_text", "prefix_text", k::text, &s::prefix_text},
        {"suffix_text", "suffix_text", k::text, &s::suffix_text},
        {"p_x", "p_x", k::signed_length_or_zero, &s::p_x},
        {"p_y", "p_y", k::signed_length_or_zero, &s::p_y},
        {"text_align", "text_align", k::menu_row, toolkit::choice<&s::text_align>()},
        {"rot", "rot", k::number, &s::rot},
        {"p_lead", "p_lead", k::length, &s::p_lead},
        {"p_kern", "p_kern", k::typed_length, &s::p_kern},
        {"kern_align", "kern_align", k::menu_row, toolkit::choice<&s::kern_align>()},
        {"font_name", "font_name", k::menu_text, &s::font_name},
        {"text_size", "text_size", k::number, &s::text_size},
        {"increase_by", "increase_by", k::number, &s::increase_by},
        {"text_color_picker", "text_color_picker", k::menu_row, &s::text_color_picker},
        {"text_col", "text_col", k::text, toolkit::converted<&s::text_col, parse_paint_colour, colour_text>()},
        {"fill_opacity", "fill_opacity", k::number, &s::fill_opacity},
        {"stroke_color_picker", "stroke_color_picker", k::menu_row, &s::stroke_color_picker},
        {"stroke_col", "stroke_col", k::text, toolkit::converted<&s::stroke_col, parse_paint_colour, colour_text>()},
        {"stroke_opacity", "stroke_opacity", k::number, &s::stroke_opacity},
        {"stroke_width", "stroke_width", k::number, &s::stroke_width},
        {"linear", "linear", k::check, &s::linear},
        {"radial", "Radial", k::check, &s::radial},
        {"ang_menu", "ang_menu", k::menu_row, &s::ang_menu},
        {"ang_rad", "ang_rad", k::number, &s::ang_rad},
        {"ang_rad", "ang_rad", k::text, &s::ang_word, ui::no_index, 0, toolkit::reading::second},
        {"gradient_box", "gradient_stops", k::text,
         toolkit::converted<&s::gradient_box, parse_text_stops, text_stops_text>()},
        {"odd_even", "odd_even", k::flags, toolkit::choice<&s::odd_even>(), ui::no_index, 4},
        {"first_page", "first_page", k::check, &s::first_page},
        {"pg_no", "pg_no", k::text, &s::pg_no},
        {"pg_qty", "pg_qty", k::number_or_zero, &s::pg_qty},
        // Appended to the older record: the font style.
        {"font_type", "font_type", k::menu_text, &s::font_type},
    };
    return table;
}

} // namespace pagetools

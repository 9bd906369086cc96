/*
 * Turns the percentage and border colour texts of the scale tool into values and back, and lists
 * the tool's settings in one table. The table ties each such field to its pair of functions, so
 * the window's controls and the script record go through the same conversion. Both converted types
 * keep their source text, which makes the way back exact.
 */
#include "pagetools/scale/scale_settings.h"

#include "imposition/common/text_values.h"

namespace pagetools {

percent_field percent_from_text(const QString& text)
{
    if (text.isEmpty())
        return {std::nullopt, text};
    return {toolkit::parse_number(text).value_or(0.0), text};
}

QString percent_text(const percent_field& field)
{
    return field.text;
}

border_colour border_colour_from_text(const QString& text)
{
    border_colour colour;
    colour.text = text;
    colour.random = text.compare("Random", Qt::CaseInsensitive) == 0;
    // For "random" in any letter case the four values stay 0, so `random` has to be looked at
    // before `cmyk`.
    if (!colour.random)
        colour.cmyk = imposition::cmyk_from_text(text);
    return colour;
}

QString border_colour_text(const border_colour& colour)
{
    return colour.text;
}

const toolkit::settings_table<scale_settings>& scale_table()
{
    using k = toolkit::setting_kind;
    using s = scale_settings;
    // The order matters on replay, because handlers overwrite other controls: max, min, values and
    // Percentage empty s_width and s_height and so stand before them, and sides rewrites pg_no and
    // so stands before it. pdf_in and pref_unit have no row; scale::settings() fills them.
    static const toolkit::settings_table<s> table = {
        {"max", "max", k::check, &s::max},
        {"min", "min", k::check, &s::min},
        {"values", "values", k::check, &s::values},
        {"Percentage", "Percentage", k::check, &s::Percentage},
        {"s_width", "s_width", k::signed_length_or_zero, &s::s_width},
        {"s_height", "s_height", k::signed_length_or_zero, &s::s_height},
        {"p_width", "p_width", k::text, toolkit::converted<&s::p_width, percent_from_text, percent_text>()},
        {"p_height", "p_height", k::text, toolkit::converted<&s::p_height, percent_from_text, percent_text>()},
        {"exact_size", "exact_size", k::check, &s::exact_size},
        {"crop_size", "crop_size", k::check, &s::crop_size},
        {"stretch_size", "stretch_size", k::check, &s::stretch_size},
        {"fill_color_picker", "fill_color_picker", k::menu_row, &s::fill_color_picker},
        {"fill_col", "fill_col", k::text,
         toolkit::converted<&s::fill_col, border_colour_from_text, border_colour_text>()},
        {"repeat_size", "repeat_size", k::check, &s::repeat_size},
        {"stretch_side", "stretch_side", k::check, &s::stretch_side},
        {"sides", "sides", k::flags, toolkit::choice<&s::sides>(), ui::no_index, 4},
        {"pg_no", "pg_no", k::text, &s::pg_no},
    };
    return table;
}

} // namespace pagetools

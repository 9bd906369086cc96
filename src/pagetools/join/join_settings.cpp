/*
 * Turns the colour texts of the Join Pages form into values and back, hands the option boxes to
 * the page-group reader, and lists which control fills which field of join_settings. The window
 * reads its settings through join_table(), and a script step is written and replayed with it; its
 * two colour rows use the two converters here. The order of the rows matters, since replaying an
 * item runs its control's handler, which can change other controls.
 */
#include "pagetools/join/join_settings.h"

#include "imposition/common/text_values.h"

namespace pagetools {

// Outer blanks and letter case do not count for the two words: " NONE " gives none, "random" gives
// random. Other text goes to the CMYK reader, so "0 0 0 1" gives kind cmyk; for none and random
// the four values stay 0.
join_colour join_colour_from_text(const QString& text)
{
    join_colour colour;
    // Kept untrimmed, because join_colour_text() gives it back to the record unchanged.
    colour.text = text;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        colour.is = join_colour::kind::none;
    else if (t.compare(QLatin1String("Random"), Qt::CaseInsensitive) == 0)
        colour.is = join_colour::kind::random;
    else {
        colour.is = join_colour::kind::cmyk;
        colour.cmyk = imposition::cmyk_from_text(t);
    }
    return colour;
}

QString join_colour_text(const join_colour& colour)
{
    return colour.text;
}

imposition::page_group_options join_settings::group_options() const
{
    imposition::page_group_options o;
    o.facing = facing;
    o.cover = cover;
    o.left_right = left_right;
    o.right_left = right_left;
    o.last_before = constant_start;
    o.last_after = constant_end;
    o.odd_even_background = template_oe;
    o.odd_even_foreground = template_oe_f;
    o.background = template_bg;
    o.foreground = template_f;
    o.chosen_pages = mpages;
    // Only the Vertical button makes this true; horizontal, merge and none all give false.
    o.vertical = hor_ver == join_layout::vertical;
    return o;
}

const toolkit::settings_table<join_settings>& join_table()
{
    using k = toolkit::setting_kind;
    using s = join_settings;
    // A ticked overlay box selects Merge and a ticked facing box Horizontal; hor_ver comes after
    // them, so the recorded button has the last word. In the same way mpages follows the boxes
    // that can clear it, and each colour text follows its picker.
    static const toolkit::settings_table<s> table = {
        {"jpages", "jpages", k::text, &s::jpages},
        // A record ticks an option box with the value "1" alone; any other text unticks it.
        {"left_right", "left_right", k::check_exact, &s::left_right},
        {"right_left", "right_left", k::check_exact, &s::right_left},
        {"facing", "facing", k::check_exact, &s::facing},
        {"cover", "cover", k::check_exact, &s::cover},
        {"constant_start", "constant_start", k::check_exact, &s::constant_start},
        {"constant_end", "constant_end", k::check_exact, &s::constant_end},
        {"template_oe", "template_oe", k::check_exact, &s::template_oe},
        {"template_oe_f", "template_oe_f", k::check_exact, &s::template_oe_f},
        {"template", "template", k::check_exact, &s::template_bg},
        {"template_f", "template_f", k::check_exact, &s::template_f},
        {"mpages", "mpages", k::text, &s::mpages},
        // Only the flag "1" itself selects its button.
        {"hor_ver", "hor_ver", k::flags_exact, toolkit::choice<&s::hor_ver>(), ui::no_index, 3},
        {"g_x", "g_x", k::signed_length, &s::g_x},
        {"g_y", "g_y", k::signed_length, &s::g_y},
        {"bleed", "bleed", k::length, &s::bleed},
        // The record's key for the mark length field is "cut_marks".
        {"cut_marks", "bleed_len", k::signed_length, &s::bleed_len},
        {"stroke_color_picker", "stroke_color_picker", k::menu_row, &s::stroke_color_picker},
        {"stroke_col", "stroke_col", k::text,
         toolkit::converted<&s::stroke_col, join_colour_from_text, join_colour_text>()},
        // The gutter fill, which the run uses: appended after the original items, so
        // older records still read (the fill then stays as the window opens it).
        {"fill_color_picker", "fill_color_picker", k::menu_row, &s::fill_color_picker},
        {"fill_col", "fill_col", k::text, toolkit::converted<&s::fill_col, join_colour_from_text, join_colour_text>()},
    };
    return table;
}

} // namespace pagetools

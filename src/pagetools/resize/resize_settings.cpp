/*
 * Answers what the writers ask of one set of resize settings and ties each recorded field to its
 * control. A margin is held twice, as typed and in points: text() and points() pick the same side
 * from each, and extra() parses what text() returns. mode() turns the ticked boxes into one
 * writer, and resize_table() is the list through which the window's controls are read into the
 * struct.
 */
#include "pagetools/resize/resize_settings.h"

namespace pagetools {

resize_mode resize_settings::mode() const
{
    // The window keeps at most one of the three boxes ticked; a record could tick more,
    // and then the run writes with each ticked box's writer in turn (the first of them
    // here).
    if (set_size)
        return resize_mode::set_size;
    if (as_bleed_pdf)
        return resize_mode::bleed_pdf;
    if (as_bleed_jpeg)
        return resize_mode::bleed_jpeg;
    // Crop Page needs no mode of its own: it leaves its letter in the margin texts, which the
    // margins writer reads.
    return resize_mode::margins;
}

const QString& resize_settings::text(side s) const
{
    switch (s) {
    case side::left: return leftm_text;
    case side::right: return rightm_text;
    case side::top: return topm_text;
    case side::bottom: break;
    }
    return bottomm_text;
}

// An empty field and a letter code both come out as 0 here, so a caller that must tell "max" or
// "W+3" from a real 0 has to look at text() as well.
double resize_settings::points(side s) const
{
    switch (s) {
    case side::left: return leftm.value_or(0.0);
    case side::right: return rightm.value_or(0.0);
    case side::top: return topm.value_or(0.0);
    case side::bottom: break;
    }
    return bottomm.value_or(0.0);
}

double resize_settings::extra(side s) const
{
    const QString& typed = text(s);
    const qsizetype plus = typed.indexOf('+');
    if (plus < 0)
        return 0;
    // With mm as the unit, "W+5+2" leaves "5+2" after the first plus and "5" after this cut, about
    // 14.17 points.
    const QString after = typed.mid(plus + 1).section('+', 0, 0);
    return toolkit::parse_length(after, unit).value_or(0.0);
}

bool resize_settings::fills() const
{
    return fill_col.text != "None" && fill_col.text != "White";
}

const toolkit::settings_table<resize_settings>& resize_table()
{
    using k = toolkit::setting_kind;
    using s = resize_settings;
    constexpr int none = ui::no_index;
    // The four margins appear twice under one name: the first row reads the number, the second
    // keeps the typed text in a field of its own.
    static const toolkit::settings_table<s> table = {
        {"as_bleed_pdf", "as_bleed_pdf", k::check, &s::as_bleed_pdf},
        {"as_bleed_jpeg", "as_bleed_jpeg", k::check, &s::as_bleed_jpeg},
        {"common", "common", k::check, &s::common},
        {"set_size", "set_size", k::check, &s::set_size},
        {"crop_page", "crop_page", k::check, &s::crop_page},
        // A margin is a signed length, or a letter code ("W+3", "R", "max") that reads as
        // 0 and is kept as typed, in the record too.
        {"topm", "topm", k::signed_length_or_zero, &s::topm},
        {"leftm", "leftm", k::signed_length_or_zero, &s::leftm},
        {"rightm", "rightm", k::signed_length_or_zero, &s::rightm},
        {"bottomm", "bottomm", k::signed_length_or_zero, &s::bottomm},
        {"topm", "topm", k::text, &s::topm_text, none, 0, toolkit::reading::second},
        {"leftm", "leftm", k::text, &s::leftm_text, none, 0, toolkit::reading::second},
        {"rightm", "rightm", k::text, &s::rightm_text, none, 0, toolkit::reading::second},
        {"bottomm", "bottomm", k::text, &s::bottomm_text, none, 0, toolkit::reading::second},
        {"cut_mark_length", "cut_mark_length", k::length, &s::cut_mark_length},
        {"fill_color_picker", "fill_color_picker", k::menu_row, &s::fill_color_picker},
        {"fill_col", "fill_col", k::text,
         toolkit::converted<&s::fill_col, border_colour_from_text, border_colour_text>()},
        {"font_size", "font_size", k::number, &s::font_size},
        {"desc", "desc", k::text, &s::desc},
        {"anchor", "anchor", k::flags, &s::anchor_index, none, 9},
        {"sides", "sides", k::flags, toolkit::choice<&s::sides>(), none, 4},
        {"pg_no", "pg_no", k::text, &s::pg_no},
    };
    return table;
}

} // namespace pagetools

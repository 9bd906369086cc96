/*
 * Ties the window's settings to their controls and script-record keys in one shared table. The
 * same rows serve three paths: settings() reads the window through them, write_record saves the
 * controls by them, and read_record puts a saved line back, so a row added or changed here affects
 * all three.
 */
#include "imposition/centre_pin/centre_pin_settings.h"

namespace imposition {

const toolkit::settings_table<centre_pin_settings>& centre_pin_table()
{
    using k = toolkit::setting_kind;
    using s = centre_pin_settings;
    // Built on the first call and shared from then on. Each colour menu stands before its colour
    // text: replaying the menu can rewrite the text, so the recorded text has to follow it.
    // `bleed` takes two rows for one record item, first as a length, then as the typed number with
    // its sign.
    static const toolkit::settings_table<s> table = {
        {"hor", "hor", k::flags, toolkit::choice<&s::hor>(), ui::no_index, 2},
        {"last_rotate", "last_rotate", k::check, &s::last_rotate},
        {"add_blanks", "add_blanks", k::check, &s::add_blanks},
        {"before_last", "before_last", k::check, &s::before_last},
        {"sec_pages", "sec_pages", k::text, &s::sec_pages},
        {"custom_sec", "custom_sec", k::text, &s::custom_sec},
        {"right_binding", "right_binding", k::check, &s::right_binding},
        {"sec_mark", "sec_mark", k::check, &s::sec_mark},
        {"scut_color_picker", "scut_color_picker", k::menu_row, &s::scut_color_picker},
        {"scut_color", "scut_color", k::text, &s::scut_color},
        {"sm_width", "sm_width", k::length, &s::sm_width},
        {"min_pages", "min_pages", k::text, &s::min_pages},
        {"odd_sec_no", "odd_sec_no", k::text, &s::odd_sec_no},
        {"desc", "desc", k::text, &s::desc},
        {"bleed", "bleed", k::length, &s::bleed},
        {"bleed", "bleed", k::number, &s::bleed_typed, ui::no_index, 0, toolkit::reading::second},
        {"centre_bleed", "centre_bleed", k::check, &s::centre_bleed},
        {"extra", "extra", k::length, &s::extra},
        {"thick", "thick", k::length, &s::thick},
        {"creep_scale", "creep_scale", k::check, &s::creep_scale},
        {"cut_marks", "cut_marks", k::check, &s::cut_marks},
        {"cut_color_picker", "cut_color_picker", k::menu_row, &s::cut_color_picker},
        {"cut_color", "cut_color", k::text, &s::cut_color},
        {"ecut_marks", "ecut_marks", k::check, &s::ecut_marks},
        {"ecut_color_picker", "ecut_color_picker", k::menu_row, &s::ecut_color_picker},
        {"ecut_color", "ecut_color", k::text, &s::ecut_color},
    };
    return table;
}

} // namespace imposition

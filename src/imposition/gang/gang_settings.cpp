/*
 * Lists the gang window's settings once, as rows that pair a control's name and record key with a
 * reading kind and a member of gang_settings. The window passes this list to its form helpers when
 * it wires its fields, reads a run's settings, writes a script record and replays one, so a row
 * added or dropped here changes all four. The order of the rows matters too, because some controls
 * overwrite others when they change.
 */
#include "imposition/gang/gang_settings.h"

namespace imposition {

// Members without a row, such as unit, default_font, today and the pl_ sizes, are not carried by
// this table. The row "unit" fills unit_menu, the menu's row number, and not the text member unit.
const toolkit::settings_table<gang_settings>& gang_table()
{
    using k = toolkit::setting_kind;
    using s = gang_settings;
    // A control that resets others stands before them, so that values applied in this order
    // survive. For example, a plate ticks r_mark and a sheet preset refills sh_wd, so both menus
    // come first; opa puts "2mm" in w_margin and lmark empties it, so w_margin follows both.
    // Moving a row up past such a control can lose its recorded value.
    static const toolkit::settings_table<s> table = {
        {"plate_names", "plate_names", k::menu_row, &s::plate_names},
        {"set_names", "set_names", k::menu_row, &s::set_names},
        {"unit", "unit", k::menu_row, &s::unit_menu},
        {"auto", "auto", k::check, &s::auto_},
        {"sh_wd", "sh_wd", k::length, &s::sh_wd},
        {"sh_ht", "sh_ht", k::length, &s::sh_ht},
        {"prt_wd", "prt_wd", k::length, &s::prt_wd},
        {"prt_ht", "prt_ht", k::length, &s::prt_ht},
        {"bleed", "bleed", k::length, &s::bleed},
        {"fold_h", "fold_h", k::text, &s::fold_h},
        {"fold_v", "fold_v", k::text, &s::fold_v},
        {"bleed_length", "bleed_length", k::length, &s::bleed_length},
        {"bleed_offset", "bleed_offset", k::signed_length, &s::bleed_offset},
        {"cut_color_picker", "cut_color_picker", k::menu_row, &s::cut_color_picker},
        {"cut_mark_color", "cut_mark_color", k::text, &s::cut_mark_color},
        {"job_color_picker", "job_color_picker", k::menu_row, &s::job_color_picker},
        {"job_color", "job_color", k::text, &s::job_color},
        {"rows", "rows", k::text, &s::rows},
        {"columns", "columns", k::text, &s::columns},
        {"fit_page", "fit_page", k::check, &s::fit_page},
        {"fit_to_page", "fit_to_page", k::check, &s::fit_to_page},
        {"no_pg", "no_pg", k::text, &s::no_pg},
        {"centre_page", "centre_page", k::check, &s::centre_page},
        {"equal_margins", "equal_margins", k::check, &s::equal_margins},
        {"scale_x", "scale_x", k::text, &s::scale_x},
        {"scale_y", "scale_y", k::text, &s::scale_y},
        {"percent", "percent", k::check, &s::percent},
        {"xg", "xg", k::length, &s::xg},
        {"yg", "yg", k::length, &s::yg},
        {"left_margin", "left_margin", k::typed_length, &s::left_margin},
        {"bottom_margin", "bottom_margin", k::typed_length, &s::bottom_margin},
        {"r_mark", "r_mark", k::check, &s::r_mark},
        {"r_offset", "r_offset", k::signed_length, &s::r_offset},
        {"top_strip", "top_strip", k::check, &s::top_strip},
        {"plate_desc", "plate_desc", k::text, &s::plate_desc},
        {"plate_desc_size", "plate_desc_size", k::number, &s::plate_desc_size},
        {"job_desc", "job_desc", k::text, &s::job_desc},
        {"job_desc_size", "job_desc_size", k::number, &s::job_desc_size},
        {"repeat", "repeat", k::check, &s::repeat},
        {"height_wise", "height_wise", k::check, &s::height_wise},
        {"width_wise", "width_wise", k::check, &s::width_wise},
        {"reverse", "reverse", k::check, &s::reverse},
        {"back", "back", k::check, &s::back},
        {"auto_rotate", "auto_rotate", k::check, &s::auto_rotate},
        {"duplex", "duplex", k::check, &s::duplex},
        {"cut_marks", "cut_marks", k::check, &s::cut_marks},
        {"inner", "inner", k::check, &s::inner},
        {"opa", "opa", k::check, &s::opa},
        {"lmark", "lmark", k::check, &s::lmark},
        {"s_margin", "s_margin", k::length, &s::s_margin},
        {"t_margin", "t_margin", k::length, &s::t_margin},
        {"w_margin", "w_margin", k::length, &s::w_margin},
        {"side_lay", "side_lay", k::check, &s::side_lay},
        {"sheet_outline", "sheet_outline", k::check, &s::sheet_outline},
        // Used by a run but not among the step's 54 keys: appended so a replay runs with
        // what the recorded run used.
        {"opa_dia", "opa_dia", k::unit_number, &s::opa_dia},
        {"sheet_centre", "sheet_centre", k::check, &s::sheet_centre},
    };
    // The table is built on the first call and lives until the program ends, so callers may keep
    // the reference.
    return table;
}

} // namespace imposition

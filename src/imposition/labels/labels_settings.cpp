/*
 * Ties the window's controls and the script record to the fields of labels_settings through one
 * table, and turns the text of the Repeat and Rotate cells into numbers, 0 standing for unusable
 * text.
 */
#include "imposition/labels/labels_settings.h"

namespace imposition {

const toolkit::settings_table<labels_settings>& labels_table()
{
    using k = toolkit::setting_kind;
    using s = labels_settings;
    // Entry order is the order write_record gives the settings in the script step; the designs and
    // the unit have no entry because settings() fills them in itself.
    static const toolkit::settings_table<s> table = {
        {"sh_wd", "sh_wd", k::unit_number, &s::sh_wd},
        {"sh_ht", "sh_ht", k::unit_number, &s::sh_ht},
        {"xg", "xg", k::unit_number, &s::xg},
        {"yg", "yg", k::unit_number, &s::yg},
        {"bottom_margin", "bottom_margin", k::unit_number, &s::bottom_margin},
        {"bleed", "bleed", k::unit_number, &s::bleed},
        {"row_align", "row_align", k::menu_row, toolkit::choice<&s::row_align>()},
        {"reg_mark", "reg_mark", k::menu_row, toolkit::choice<&s::reg_mark>()},
        {"rm_width", "rm_width", k::unit_number, &s::rm_width},
        {"rm_height", "rm_height", k::unit_number, &s::rm_height},
        {"rm_offset", "rm_offset", k::unit_number, &s::rm_offset},
        {"rm_align", "rm_align", k::menu_row, toolkit::choice<&s::rm_align>()},
    };
    return table;
}

std::int64_t repeat_count(const QString& text)
{
    const std::optional<std::int64_t> n = toolkit::parse_count(text);
    // "-3" gives 0, yet settings() still lists the design.
    return n && *n > 0 ? *n : 0;
}

int rotate_angle(const QString& text)
{
    const std::optional<std::int64_t> n = toolkit::parse_count(text);
    // Compared as it stands, not brought into one full circle: 450 gives 0, not 90.
    if (n && (*n == 90 || *n == 180 || *n == 270))
        return static_cast<int>(*n);
    return 0;
}

} // namespace imposition

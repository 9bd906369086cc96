#include "pagetools/tile/tile_settings.h"

namespace pagetools {

const toolkit::settings_table<tile_settings>& tile_table()
{
    using k = toolkit::setting_kind;
    using s = tile_settings;
    // The preset first: choosing it overwrites the sizes and the overlap, so the recorded
    // ones are applied after it. Lengths are read without their sign, as every plain
    // length field, and are recorded with their unit.
    static const toolkit::settings_table<s> table = {
        {"set_names", "set_names", k::menu_row, &s::set_names},
        {"sh_wd", "sh_wd", k::length, &s::sh_wd},
        {"sh_ht", "sh_ht", k::length, &s::sh_ht},
        {"prt_wd", "prt_wd", k::length, &s::prt_wd},
        {"prt_ht", "prt_ht", k::length, &s::prt_ht},
        {"overlap", "overlap", k::length, &s::overlap},
        {"info_space", "info_space", k::length, &s::info_space},
        {"duplex", "duplex", k::check, &s::duplex},
        {"auto_rotate", "auto_rotate", k::check, &s::auto_rotate},
    };
    return table;
}

} // namespace pagetools

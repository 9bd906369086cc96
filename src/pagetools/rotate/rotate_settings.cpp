/*
 * Turns the chosen angle row into degrees and ties each field of rotate_settings to its control
 * and record key.
 */
#include "pagetools/rotate/rotate_settings.h"

namespace pagetools {

int turn_degrees(turn t)
{
    switch (t) {
    case turn::by_90: return 90;
    case turn::by_180: return 180;
    case turn::by_270: return 270;
    case turn::none: break;
    }
    return 0;
}

const toolkit::settings_table<rotate_settings>& rotate_table()
{
    using k = toolkit::setting_kind;
    using s = rotate_settings;
    // Built on the first call and then shared. Row order is record order: "rot" stands before
    // "sides", whose Landscape and Portrait handler changes the angle.
    static const toolkit::settings_table<s> table = {
        {"rotate_flip", "rotate_flip", k::flags, toolkit::choice<&s::rotate_flip>(), ui::no_index, 2},
        {"hor_ver", "hor_ver", k::flags, toolkit::choice<&s::hor_ver>(), ui::no_index, 2},
        {"rot", "rot", k::menu_row, toolkit::choice<&s::rot>()},
        {"sides", "sides", k::flags, toolkit::choice<&s::sides>(), ui::no_index, 6},
        {"ex_pages", "ex_pages", k::text, &s::ex_pages},
    };
    return table;
}

} // namespace pagetools

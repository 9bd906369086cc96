/*
 * Ties each of the five record items to its control and its opacity_settings member, so
 * settings(), write_record() and read_record() work from one list; sides spans four radio buttons,
 * hence the 4.
 */
#include "pagetools/opacity/opacity_settings.h"

namespace pagetools {

const toolkit::settings_table<opacity_settings>& opacity_table()
{
    using k = toolkit::setting_kind;
    using s = opacity_settings;
    static const toolkit::settings_table<s> table = {
        {"stroke_opacity_value", "stroke_opacity_value", k::number, &s::stroke_opacity_value},
        {"fill_opacity_value", "fill_opacity_value", k::number, &s::fill_opacity_value},
        {"same_value", "same_value", k::check, &s::same_value},
        {"ex_pages", "ex_pages", k::text, &s::ex_pages},
        {"sides", "sides", k::flags, toolkit::choice<&s::sides>(), ui::no_index, 4},
    };
    return table;
}

} // namespace pagetools

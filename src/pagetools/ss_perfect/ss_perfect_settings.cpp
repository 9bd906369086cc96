/*
 * Ties each setting to the control of the same name in one table, built on the first call and then
 * shared by reference; the two button groups go through toolkit::choice because their members are
 * enums.
 */
#include "pagetools/ss_perfect/ss_perfect_settings.h"

namespace pagetools {

const toolkit::settings_table<ss_perfect_settings>& ss_perfect_table()
{
    using k = toolkit::setting_kind;
    using s = ss_perfect_settings;
    static const toolkit::settings_table<s> table = {
        {"ss_or_perfect", "ss_or_perfect", k::flags, toolkit::choice<&s::ss_or_perfect>(), ui::no_index, 2},
        {"ex_pages", "ex_pages", k::text, &s::ex_pages},
        {"hor_ver", "hor_ver", k::flags, toolkit::choice<&s::hor_ver>(), ui::no_index, 2},
        {"last_rotate", "last_rotate", k::check, &s::last_rotate},
    };
    return table;
}

} // namespace pagetools

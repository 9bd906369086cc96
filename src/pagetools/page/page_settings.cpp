#include "pagetools/page/page_settings.h"

namespace pagetools {

const toolkit::settings_table<page_settings>& page_table()
{
    using k = toolkit::setting_kind;
    using s = page_settings;
    // Each recorded flag selects or clears its button; a list holding no "1" leaves no
    // button selected, and the run keeps the operation chosen last (the window's ex_index).
    static const toolkit::settings_table<s> table = {
        {"even_odd", "even_odd", k::flags, toolkit::choice<&s::even_odd>(), ui::no_index, 9},
        {"ex_pages", "ex_pages", k::text, &s::ex_pages},
        {"back", "back", k::check, &s::back},
        {"last_page", "last_page", k::check, &s::last_page},
        {"inter_pages", "inter_pages", k::count, &s::inter_pages},
    };
    return table;
}

} // namespace pagetools

#include "pagetools/blank/blank_settings.h"

namespace pagetools {

const toolkit::settings_table<blank_settings>& blank_table()
{
    using k = toolkit::setting_kind;
    using s = blank_settings;
    static const toolkit::settings_table<s> table = {
        {"fblanks", "fblanks", k::count, &s::fblanks},
        {"lblanks", "lblanks", k::count, &s::lblanks},
        {"ablanks", "ablanks", k::count, &s::ablanks},
        {"pg_after", "pg_after", k::text, &s::pg_after},
        {"vblanks", "vblanks", k::count, &s::vblanks},
        {"vpage", "vpage", k::count, &s::vpage},
        {"mblanks", "mblanks", k::count, &s::mblanks},
    };
    return table;
}

} // namespace pagetools

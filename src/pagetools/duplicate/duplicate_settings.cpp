#include "pagetools/duplicate/duplicate_settings.h"

namespace pagetools {

const toolkit::settings_table<duplicate_settings>& duplicate_table()
{
    using k = toolkit::setting_kind;
    using s = duplicate_settings;
    // "pg_no" before "delete_others": setting the page list unticks the box, so a
    // recorded tick is applied after that.
    static const toolkit::settings_table<s> table = {
        {"pg_no", "pg_no", k::text, &s::pg_no},
        {"delete_others", "delete_others", k::check, &s::delete_others},
        {"times", "times", k::count, &s::times},
        {"page_wise", "page_wise", k::check, &s::page_wise},
    };
    return table;
}

} // namespace pagetools

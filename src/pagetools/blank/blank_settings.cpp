/*
 * Converts the group size between its typed text and its parsed count, and ties each field name to
 * a member of blank_settings, the one list that both the window and the script step go through.
 */
#include "pagetools/blank/blank_settings.h"

namespace pagetools {

group_field group_from_text(const QString& text)
{
    return {toolkit::parse_count(text), text};
}

QString group_text(const group_field& group)
{
    // The typed text goes back out, not the count, so a field that holds no number is still
    // recorded as typed.
    return group.text;
}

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
        {"vpage", "vpage", k::text, toolkit::converted<&s::vpage, group_from_text, group_text>()},
        {"mblanks", "mblanks", k::count, &s::mblanks},
    };
    return table;
}

} // namespace pagetools

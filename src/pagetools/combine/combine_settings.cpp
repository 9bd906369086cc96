#include "pagetools/combine/combine_settings.h"

#include <algorithm>
#include <cmath>

namespace pagetools {

const toolkit::settings_table<combine_settings>& combine_table()
{
    using k = toolkit::setting_kind;
    using s = combine_settings;
    static const toolkit::settings_table<s> table = {
        {"name_sort", "name_sort", k::check, &s::name_sort},
        {"add_blank", "add_blank", k::check, &s::add_blank},
        {"multiples", "multiples", k::number, &s::multiples},
        {"odd_even", "odd_even", k::check, &s::odd_even},
        {"last_pdf", "last_pdf", k::check, &s::last_pdf},
        {"gx", "gx", k::signed_length, &s::gx},
        {"join_hor", "join_hor", k::check, &s::join_hor},
        {"join_ver", "join_ver", k::check, &s::join_ver},
        {"alternate", "alternate", k::check, &s::alternate},
        {"reverse", "reverse", k::check, &s::reverse},
        {"left_side", "left_side", k::check, &s::left_side},
        {"right_side", "right_side", k::check, &s::right_side},
        {"top_side", "top_side", k::check, &s::top_side},
        {"bottom_side", "bottom_side", k::check, &s::bottom_side},
        {"last_insert", "last_insert", k::check, &s::last_insert},
        {"after", "after", k::text, &s::after},
        {"last_replace", "last_replace", k::check, &s::last_replace},
        {"replace_page", "replace_page", k::text, &s::replace_page},
        {"place", "place", k::check, &s::place},
        {"plx", "plx", k::signed_length_or_zero, &s::plx},
        {"ply", "ply", k::signed_length_or_zero, &s::ply},
        {"top_bottom", "top_bottom", k::menu_row, &s::top_bottom},
        {"align", "align", k::menu_row, &s::align},
        {"scale_factor", "scale_factor", k::number, &s::scale_factor},
        {"pages", "pages", k::text, &s::pages},
    };
    return table;
}

int fill_up_blanks(const combine_settings& s, int pages)
{
    if (!s.add_blank || !s.multiples || !(*s.multiples >= 1) || pages < 1)
        return 0;
    // "4.5" fills as 4; a mistyped huge multiple fills no further than the page limit.
    const double whole = std::trunc(std::min(*s.multiples, 1e6));
    const int multiple = static_cast<int>(whole);
    const int rest = pages % multiple;
    return rest > 0 ? multiple - rest : 0;
}

} // namespace pagetools

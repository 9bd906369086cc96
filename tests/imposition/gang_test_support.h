#pragma once
// The gang tests' sheet: settings typed as the window's fields hold them.
#include "imposition/gang/gang_settings.h"
#include "toolkit/settings_table.h"

namespace gang_test {

// Sets a setting as the window's field would hold it: `text` read through the tool's
// settings table, in the settings' unit.
inline void set(imposition::gang_settings& s, const char* key, const QString& text)
{
    toolkit::script_record record;
    record.add(key, text);
    toolkit::settings_from_record(imposition::gang_table(), record, s, s.unit);
}

// Sheet 1000 x 700 pt, print area 900 x 620, gutters 10, no cut marks, duplex.
inline imposition::gang_settings g1_settings()
{
    imposition::gang_settings s;
    s.unit = "pt";
    set(s, "sh_wd", "1000");
    set(s, "sh_ht", "700");
    set(s, "prt_wd", "900");
    set(s, "prt_ht", "620");
    set(s, "xg", "10");
    set(s, "yg", "10");
    s.cut_marks = false;
    s.duplex = true;
    s.height_wise = true;
    return s;
}

} // namespace gang_test

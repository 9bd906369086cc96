/*
 * Binds each optimize setting to its control and record name, so the window reads, records and
 * replays them through one list.
 */
#include "pagetools/optimize/optimize_settings.h"

namespace pagetools {

const toolkit::settings_table<optimize_settings>& optimize_table()
{
    using k = toolkit::setting_kind;
    using s = optimize_settings;
    // Keep low_res above image_res and jpeg_quality: a replay applies rows in order, and ticking
    // low_res resets both fields.
    static const toolkit::settings_table<s> table = {
        {"flatten", "flatten", k::check, &s::flatten},
        {"convert_gray", "convert_gray", k::check, &s::convert_gray},
        {"text_outline", "text_outline", k::check, &s::text_outline},
        {"low_res", "low_res", k::check, &s::low_res},
        {"image_res", "image_res", k::number_or_zero, &s::image_res},
        {"jpeg_quality", "jpeg_quality", k::number_or_zero, &s::jpeg_quality},
    };
    return table;
}

} // namespace pagetools

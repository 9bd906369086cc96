#pragma once
// The label list the label tests share: design A twice and design B once on a sheet of
// 320 x 475 mm, gutters 3 and 5 mm, bottom margin 10 mm, bleed 1 mm.
#include "imposition/labels/labels_settings.h"

namespace labels_test {

inline imposition::labels_settings lbl_settings(const QString& a, const QString& b,
                                                imposition::label_alignment align)
{
    imposition::labels_settings s;
    s.designs = {{a, 2, 0}, {b, 1, 0}};
    s.unit = "mm";
    s.sh_wd = 320;
    s.sh_ht = 475;
    s.xg = 3;
    s.yg = 5;
    s.bottom_margin = 10;
    s.bleed = 1;
    s.row_align = align;
    return s;
}

} // namespace labels_test

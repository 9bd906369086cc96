#pragma once
// Settings for the signature tests: a library template applied as the window applies it.
#include "imposition/signature/signature_settings.h"
#include "imposition/signature/signature_templates.h"

#include <QStringList>

namespace signature_test {

inline constexpr int portrait_8 = 1, landscape_8 = 2, portrait_16 = 5;

// The window's defaults with library template `row` chosen (sheet "None", unit mm).
inline imposition::signature_settings with_template(int row)
{
    imposition::signature_settings s;
    s.signature_type = row;
    const auto t = imposition::library_template(row);
    const QStringList h = t->header.split(u' ');
    s.sides = h[0].toLongLong();
    s.rows = h[1].toLongLong();
    s.columns = h[2].toLongLong();
    s.sec_pages = h[3].toLongLong();
    s.h_gap = h[4].toDouble();
    s.v_gap = h[5].toDouble();
    s.align_gripper = h[6] == QStringLiteral("1");
    s.custom = t->sides.join(u'\n');
    s.bleed = 0;
    s.bleed_length = 2.83;
    s.bleed_offset = 2.83;
    return s;
}

} // namespace signature_test

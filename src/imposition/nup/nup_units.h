#pragma once
// The n-up window's lengths when its unit changes: each field's text is read in
// the old unit and written in the new one (`pref_unit`, already switched), with
// two decimals, so the lengths keep their physical size.
#include <QString>

namespace imposition {

/// A sheet, print-area, bleed, cut-mark or gutter field: its text followed by
/// the old unit, converted ("320.00" from "mm" to "in" gives "12.60"; an empty
/// text stays empty).
QString length_in_new_unit(const QString& text, const QString& old_unit);

/// A field that may hold a word or a count in place of a length (mark sizes,
/// offsets, centre gap, spine): converted only when it is a plain number.
QString number_in_new_unit(const QString& text, const QString& old_unit);

} // namespace imposition

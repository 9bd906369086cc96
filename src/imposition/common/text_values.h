#pragma once
// Values imposition writers share: lengths already read as numbers into points, CMYK
// colour texts and the description markers. (Length fields are read by the tool kit's
// parse_length, where a window or a script record hands them over.)
#include <QString>

#include <array>
#include <cstdint>

namespace imposition {

/// A length already read as a number (in `unit`) into points: two decimals, sign dropped.
double number_points(double value, const QString& unit);
/// Millimetres into points, rounded to two decimals (5 -> 14.17).
double mm_points(double mm);

/// "c m y k" -> four components; fields are separated by runs of blanks, a missing or
/// non-numeric field reads as 0, fields beyond the fourth are ignored.
std::array<double, 4> cmyk_from_text(const QString& text);

/// True for a mark colour in which no mark is drawn: the colour menus' "None", and their
/// "Gradient" and "Random", which name no ink a line could take (letter case and blanks
/// round the word ignored). Read as numbers each would be 0 0 0 0 and stroke white over
/// what lies beneath.
bool draws_no_mark(const QString& colour);

/// Replaces, in this order and without regard to letter case, every "[filename]" by
/// `file_name`, "[date]" by `date`, "[page]" by the page number and "[pageof]" by
/// "<page> of <page_count>". With `replace_pageof` false "[pageof]" stays as typed (a
/// job line that only numbers its side).
QString expand_markers(const QString& text, const QString& file_name, const QString& date, std::int64_t page,
                       std::int64_t page_count, bool replace_pageof = true);

} // namespace imposition

#pragma once
// Reading the values that imposition settings hold as text: lengths in a unit, counts,
// CMYK colour texts, and the description markers.
#include <QString>

#include <array>
#include <cstdint>

namespace imposition {

/// A typed length in `unit` turned into points, rounded to two decimals, sign dropped.
/// A text ending in a unit word ("12pt", "5 mm", "1in") is converted from that unit;
/// a text that does not begin with a number reads as 0.
double length_points(const QString& text, const QString& unit);
/// As length_points with the sign kept.
double signed_length_points(const QString& text, const QString& unit);
/// A length already read as a number (in `unit`) into points: two decimals, sign dropped.
double number_points(double value, const QString& unit);
/// Millimetres into points, rounded to two decimals (5 -> 14.17).
double mm_points(double mm);
/// The number a text begins with (0 when none).
double text_number(const QString& text);
/// The number a text begins with, cut toward zero.
std::int64_t text_count(const QString& text);

/// "c m y k" -> four components; fields are separated by runs of blanks, a missing or
/// non-numeric field reads as 0, fields beyond the fourth are ignored.
std::array<double, 4> cmyk_from_text(const QString& text);

/// Replaces, in this order and without regard to letter case, every "[filename]" by
/// `file_name`, "[date]" by `date`, "[page]" by the page number and "[pageof]" by
/// "<page> of <page_count>".
QString expand_markers(const QString& text, const QString& file_name, const QString& date,
                       std::int64_t page, std::int64_t page_count);

} // namespace imposition

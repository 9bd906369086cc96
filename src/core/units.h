#pragma once
// Lengths: the preferred unit `pref_unit` ("mm", "in", "cm", "pt") against PDF points
// (72 per inch). Every call reads `pref_unit` afresh; nothing is kept between calls.
// A background run must not read the program-wide unit while the user-interface thread
// may change it: it copies the unit before it starts and passes it to the forms that
// take the unit as an argument.
// Conversions run left to right as written: millimetres and centimetres are divided
// first and multiplied second (v / 25.4 * 72), so results match to the last bit.
#include <QString>
#include <cstdint>

namespace core {

/// value * 10^n rounded to a whole number (halves away from zero), divided by 10^n.
double round_to(double value, std::int64_t decimals);

/// Length in the preferred unit -> short number text in points, rounded to 2 decimals,
/// sign dropped. Empty text when `pref_unit` is no unit word.
QString to_points_text(double length);
/// As to_points_text with the sign kept.
QString to_points_signed_text(double length);
QString to_points_text(double length, const QString& unit);
QString to_points_signed_text(double length, const QString& unit);
/// Millimetres -> short number text in points (2 decimals), ignoring `pref_unit`.
QString mm_to_points_text(double mm);
/// Millimetres -> fixed-decimal text "-0.00" in points, not rounded first.
QString mm_to_points_fixed(double mm);
/// Points -> the preferred unit, rounded to 2 decimals; 0 for an unknown unit.
double to_pref_unit(double points);
/// Points -> fixed-decimal text in the preferred unit; empty for an unknown unit.
QString to_pref_unit_text(double points);
double to_pref_unit(double points, const QString& unit);
QString to_pref_unit_text(double points, const QString& unit);

/// Normalises a typed length, first rule that applies:
///  - ends in a digit: fixed-decimal text of its number (already in the preferred unit);
///  - only a unit word (blanks around it allowed): empty text;
///  - `pref_unit` is no unit word: empty text;
///  - the last two characters are a unit word ("mm", "cm", "in", "pt", any case): the
///    number before them converted into the preferred unit, fixed-decimal;
///  - otherwise the literal "0".
/// "5 in" -> "127.00" with mm; "5mm " -> "0"; "10." -> "0"; "" -> "0".
QString convert_measure_text(const QString& text);
/// As convert_measure_text with `decimals` decimals in place of two.
QString convert_measure_text_decimals(const QString& text, std::int64_t decimals);
/// As convert_measure_text_decimals, converting into `unit` instead of `pref_unit`.
QString convert_measure_text_decimals(const QString& text, std::int64_t decimals, const QString& unit);

/// True when the text is one of the four unit words (letter case ignored).
bool is_unit_word(const QString& text);

} // namespace core

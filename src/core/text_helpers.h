#pragma once
// Small text, number and date helpers shared by the tools. All are pure functions of
// their arguments (date_stamp reads the clock), safe on any thread, and never fail.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace core {

// --- Reading and writing numbers -------------------------------------------------

/// The decimal number a text begins with: leading blanks skipped, an optional sign,
/// digits, optionally "." and more digits. Reading stops at the first character that
/// cannot continue the number ("1,5" reads as 1); a text that does not begin with a
/// number reads as 0. No exponent, no grouping.
double number_value(const QString& text);

/// True when the text begins with a number as number_value reads one ("12mm", " -.5");
/// false for "", "abc" or "mm 12", which read as 0.
bool begins_with_number(const QString& text);

/// Plain decimal notation without exponent, grouping or trailing zeros: 72 -> "72",
/// 28.35 -> "28.35", 0.5 -> "0.5". At most `max_decimals` decimals are kept (the value
/// is rounded to them). Valid PDF number syntax; a negative zero is written "0".
QString short_number_text(double value, int max_decimals = 6);

/// The pattern "-0.00" with `decimals` decimals: at least one digit before the point,
/// exactly that many after it, "-" before a negative value. A value that rounds to zero
/// is written without a sign. With zero or fewer decimals: the whole number, no point.
QString fixed_decimal_text(double value, int decimals = 2);

// --- Texts -----------------------------------------------------------------------

/// Trims blanks, tabs, line feeds and carriage returns from both ends, turns tabs, line
/// feeds and carriage returns into blanks and collapses runs of blanks into one.
QString squeeze_spaces(const QString& text);
/// CR LF -> LF, then any remaining CR -> LF.
QString normalize_line_ends(const QString& text);
/// The lines of a text: n line ends give n + 1 lines (an empty text gives one empty line).
QStringList split_lines(const QString& text);
/// The text written `count` times; empty for a count of 0 or below, and for a result
/// longer than repeat_text_limit characters.
QString repeat_text(const QString& text, std::int64_t count);
inline constexpr std::int64_t repeat_text_limit = 100000000;
/// The characters from the last to the first.
QString reverse_text(const QString& text);
/// `value` in base 2, padded with "0" on the left to `width` characters; never cut.
/// A width past repeat_text_limit is not padded.
QString to_binary_text(std::int64_t value, std::int64_t width);

// --- Dates and numbers -----------------------------------------------------------

/// Today's local date as DD-MM-YYYY (the text of the "[date]" marker).
QString date_stamp();
/// Degrees times 3.14159 / 180 (the program's own value of pi).
double degrees_to_radians(double degrees);
/// Sine and cosine of an angle in degrees (pi taken as 3.14159), rounded to 4 decimals.
double sin_degrees(double degrees);
double cos_degrees(double degrees);
/// Least common multiple of two counts; 0 when either is 0 (or negative).
std::int64_t least_common_multiple(std::int64_t a, std::int64_t b);

/// The program's value of pi, 3.14159 (not full precision).
inline constexpr double pi_value = 3.14159;

} // namespace core

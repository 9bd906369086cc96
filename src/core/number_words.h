#pragma once
// Numbers as words and letters for texts printed on pages: amounts in English words
// with Indian grouping (Hundred, Thousand, Lakh, Crore, Billion), numbers spelled digit
// by digit, and roman numerals. Pure functions, safe on any thread.
#include <QString>
#include <cstdint>

namespace core {

/// The amount of a number text in words, rounded to two decimals first. `letter_case`
/// is "Title" (words as written: "One Lakh Twenty Three Thousand"), "Upper" or
/// "Lower", the word read without regard to its letter case ("upper" is "Upper"); any
/// other word gives the empty text. 0 (and anything that rounds to 0.00) gives "Zero";
/// a whole part of 0 with decimals is "Zero Point Five Zero"; a negative amount starts
/// with "Minus". Amounts of a hundred billion and more are
/// written with the billions themselves in words ("One Hundred Twenty Three Billion").
QString number_in_words(const QString& number, const QString& letter_case);

/// The number text spelled character by character: digits "Zero" to "Nine", "." as
/// "Point", "," as "Comma", "-" as "Minus"; other characters (blanks, letters, "+")
/// are not spelled. A text whose number value is 0 gives the single zero word.
QString digits_in_words(const QString& number, const QString& letter_case);

/// The roman numeral of n (1000 "M" ... 1 "I"; 4000 is "MMMM"): capitals when `style`
/// begins with "R", small letters otherwise. "?" for n below 1 and for n above
/// roman_numeral_limit.
QString roman_numeral(std::int64_t n, const QString& style);

/// The largest number written as a roman numeral (a thousand "M" letters).
inline constexpr std::int64_t roman_numeral_limit = 1000000;

/// The warning for numbers past roman_numeral_limit, which roman_numeral writes "?".
QString beyond_roman_message();

} // namespace core

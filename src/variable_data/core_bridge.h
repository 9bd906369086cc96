#pragma once
// Stand-ins for the application core's text and number helpers that variable data
// uses (repeat_text, reverse_text, date_stamp, roman_numeral, number_in_words,
// digits_in_words). Kept in this one file, under the core's names, so that they
// can be replaced by the core's own functions in one place once those land.
#include <QDate>
#include <QString>
#include <cstdint>

namespace vd::core_bridge {

/// The text written count times; empty for a count below 1.
QString repeat_text(const QString& text, int64_t count);

/// The characters (code points) of the text from the last to the first.
QString reverse_text(const QString& text);

/// The date as DD-MM-YYYY.
QString date_stamp(const QDate& date);

/// Roman numeral of n ("?" below 1); capitals when style begins with "R".
QString roman_numeral(int64_t n, const QString& style);

/// An amount in English words with lakh and crore grouping; case is "Title",
/// "Upper" or "Lower" (any other case gives the empty text).
QString number_in_words(const QString& number, const QString& letter_case);

/// A number read out character by character ("One Two Point Five").
QString digits_in_words(const QString& number, const QString& letter_case);

} // namespace vd::core_bridge

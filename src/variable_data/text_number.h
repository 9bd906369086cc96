#pragma once
// Numbers written in texts, as the template language reads and writes them.
#include "core/text_helpers.h"

#include <QString>
#include <cstdint>

namespace vd {

/// The number value of a text is the core's: the number written at its start.
using core::number_value;

/// number_value truncated toward zero to a 64-bit integer; saturates at the limits
/// (not-a-number gives 0).
int64_t whole_number(const QString& text);
int64_t whole_number(double value);

/// The one default text form of a double: whole numbers of ordinary size as their
/// digits, others with up to 15 significant digits; "INF", "-INF", "NaN".
QString number_text(double value);

/// Formats a double by a pattern of an optional leading "-", "0" places for the
/// integer part, optionally "." and "0" places for the decimals: rounded to the
/// decimals, integer digits padded to the integer places, decimals padded with zeros;
/// a minus sign only when the pattern begins with "-" and the rounded value is not 0.
QString format_number(double value, const QString& pattern);

/// n with at least `digits` digits (zeros in front, up to max_count), "-" before a negative.
QString number_with_mask(int64_t n, int64_t digits);

/// Saturating 64-bit arithmetic.
int64_t saturating_add(int64_t a, int64_t b);

/// Counts and lengths that a template may ask for are capped at this.
inline constexpr int64_t max_count = 10000;
/// The most characters the repeating text writers may put on one card (or sheet header).
inline constexpr int64_t max_card_characters = 10000000;

} // namespace vd

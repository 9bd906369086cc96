#pragma once
// Small text routines the structure reader builds on. Every byte is one
// character; no character set is applied anywhere.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf_reader {

/// Trims white space at both ends, turns tab, LF and CR into spaces and
/// reduces every run of spaces to one.
std::string squeeze_spaces(std::string_view text);

/// The whole number formed by the leading decimal digits of the text (after
/// leading blanks, with an optional sign); 0 when there are none. Runs of
/// digits too long for 64 bits saturate instead of overflowing.
int64_t leading_int(std::string_view text);

/// The number at the start of the text (leading blanks skipped), 0 when none.
double leading_double(std::string_view text);

/// Field k (counting from 1) of a text whose fields are separated by single
/// blanks; the empty text past the last field.
std::string_view field(std::string_view text, std::size_t k);

/// Splits at single blanks; an empty text gives no fields.
std::vector<std::string_view> split_blanks(std::string_view text);

/// Replaces every occurrence of `from` (non-empty) by `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// Removes every byte that occurs in `chars`.
std::string remove_chars(std::string_view text, std::string_view chars);

bool equals_ci(std::string_view a, std::string_view b);
/// A file name without its final ".pdf" (in any case), which outputs are named from;
/// a ".pdf" earlier in the name stays ("a.pdf.pdf" gives "a.pdf").
std::string without_pdf_extension(std::string_view name);
bool contains_ci(std::string_view text, std::string_view part);

/// Saturating sum of two non-negative offsets.
int64_t add_sat(int64_t a, int64_t b);

/// Writes a number with a fixed count of decimals ("0.00", "-0.000" patterns).
std::string fixed(double value, int decimals);

/// The shortest text that reads back as the same double.
std::string number_text(double value);

/// The value with leading zeros to `width` digits; wider values keep all digits.
std::string zero_padded(int64_t value, int width);

} // namespace pdf_reader

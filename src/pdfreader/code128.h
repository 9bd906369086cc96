#pragma once
// Code 128 drawn by the program itself: the marks writer draws its barcodes
// module by module, so it needs the symbol patterns and an encoder, not an
// image. Code sets B (printable ASCII) and C (digit pairs) are used; a run of
// digits goes into set C wherever that makes the symbol shorter.
#include <string>
#include <string_view>
#include <vector>

namespace pdf_reader::code128 {

inline constexpr int start_b = 104;
inline constexpr int start_c = 105;
inline constexpr int code_b = 100; // in set C: switch to set B
inline constexpr int code_c = 99;  // in set B: switch to set C

/// The eleven-module pattern ("1" dark, "0" light) of symbol value 0 to 105.
const std::string& pattern(int value);
/// The stop character with its final bar: 13 modules.
inline constexpr std::string_view stop_pattern = "1100011101011";

/// True when every character of the text has a symbol (codes 32 to 127).
bool encodable(std::string_view text);

struct symbol {
    std::vector<int> values; // start character, data and switches, check character; no stop
    std::string modules;     // the whole symbol, start to stop
};

/// The shortest encoding of the text in sets B and C (on equal length the one
/// that stays in set B); an empty symbol when the text is not encodable.
symbol encode(std::string_view text);

} // namespace pdf_reader::code128

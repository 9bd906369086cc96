#pragma once
// Code 128 drawn by the program itself: the marks writer draws its barcodes
// module by module, so it needs the symbol patterns and an encoder, not an
// image. Every character is one symbol of code set B (printable ASCII), digits
// too; the code set never changes.
#include <string>
#include <string_view>
#include <vector>

namespace pdf_reader::code128 {

inline constexpr int start_b = 104;

/// The eleven-module pattern ("1" dark, "0" light) of symbol value 0 to 105.
const std::string& pattern(int value);
/// The stop character with its final bar: 13 modules.
inline constexpr std::string_view stop_pattern = "1100011101011";

/// True when every character of the text has a symbol (codes 32 to 127).
bool encodable(std::string_view text);

struct symbol {
    std::vector<int> values; // start character, data, check character; no stop
    std::string modules;     // the whole symbol, start to stop
};

/// The text in code set B: start B, a symbol per character, the check
/// character; an empty symbol when the text is not encodable.
symbol encode(std::string_view text);

} // namespace pdf_reader::code128

/*
 * Turns text into the bar and space modules of a Code 128 symbol. encode checks the text with
 * encodable, gathers the start value, one value per character and the check value, then joins
 * their patterns and adds the stop pattern. The patterns come from a table of width digits that is
 * expanded into strings once, on first use, and shared by later calls.
 */
#include "pdfreader/code128.h"

#include <array>
#include <cstdint>

namespace pdf_reader::code128 {

namespace {

// Bar and space widths of the symbol characters, by value (bar first).
constexpr std::array<const char*, 106> widths = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};

// The digits alternate between bar and space: "212222" becomes 11 0 11 00 11 00, eleven modules.
// The table is static, so references into it stay valid after the call.
const std::array<std::string, 106>& table()
{
    static const std::array<std::string, 106> c128_code = [] {
        std::array<std::string, 106> out;
        for (std::size_t v = 0; v < widths.size(); ++v)
            for (int k = 0; widths[v][k] != '\0'; ++k)
                out[v].append(static_cast<std::size_t>(widths[v][k] - '0'), k % 2 == 0 ? '1' : '0');
        return out;
    }();
    return c128_code;
}

} // namespace

// A value outside 0 to 105 makes at() throw std::out_of_range; a negative one wraps to a huge
// index and throws as well.
const std::string& pattern(int value) { return table().at(static_cast<std::size_t>(value)); }

bool encodable(std::string_view text)
{
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 127)
            return false;
    }
    return true;
}

symbol encode(std::string_view text)
{
    symbol out;
    if (!encodable(text))
        return out;
    // Start B, one symbol per character, the weighted check character.
    out.values.push_back(start_b);
    // The start value counts once and each character by its position from 1. For "A" the sum is
    // 104 + 1 * 33 = 137, the check value 137 % 103 = 34, and the symbol has 3 * 11 + 13 = 46
    // modules. Empty text still gives start, check and stop.
    int64_t check_value = start_b;
    int64_t weight = 0;
    for (const char c : text) {
        const int value = static_cast<unsigned char>(c) - 32;
        out.values.push_back(value);
        check_value += ++weight * value;
    }
    out.values.push_back(static_cast<int>(check_value % 103));
    for (const int v : out.values)
        out.modules += pattern(v);
    out.modules += stop_pattern;
    return out;
}

} // namespace pdf_reader::code128

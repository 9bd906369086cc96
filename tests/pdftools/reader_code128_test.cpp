// The program's own Code 128: symbol table, set B symbols, check character,
// and the same modules as the barcode library gives for a text it also writes in set B.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/barcode.h"
#include "pdfreader/code128.h"

using namespace pdf_reader;

namespace {

// The library's symbol as a module text: each bar's extent in modules.
std::string library_modules(const std::string& text)
{
    const auto s = engine::barcode::encode(engine::barcode::code128, text);
    if (!s.ok() || s.bars.empty() || s.columns <= 0)
        return "error: " + s.error_text;
    double left = s.bars.front().x, right = 0;
    for (const auto& b : s.bars) {
        left = std::min(left, b.x);
        right = std::max(right, b.x + b.width);
    }
    const double module = (right - left) / s.columns;
    std::string out(static_cast<std::size_t>(s.columns), '0');
    for (const auto& b : s.bars) {
        const auto first = static_cast<std::size_t>(std::lround((b.x - left) / module));
        const auto count = static_cast<std::size_t>(std::lround(b.width / module));
        for (std::size_t k = first; k < first + count && k < out.size(); ++k)
            out[k] = '1';
    }
    return out;
}

} // namespace

TEST(reader_code128, table_holds_the_standard_patterns)
{
    EXPECT_EQ(code128::pattern(0), "11011001100");
    EXPECT_EQ(code128::pattern(code128::start_b), "11010010000");
    EXPECT_EQ(code128::pattern(105), "11010011100"); // Start C
    EXPECT_EQ(code128::pattern(99), "10111011110");  // Code C
    for (int v = 0; v <= 105; ++v) {
        const std::string& p = code128::pattern(v);
        ASSERT_EQ(p.size(), 11u) << v;
        EXPECT_EQ(std::count(p.begin(), p.end(), '1') % 2, 0) << v; // even parity of dark modules
        EXPECT_EQ(p.front(), '1');
        EXPECT_EQ(p.back(), '0');
    }
    for (int a = 0; a <= 105; ++a)
        for (int b = a + 1; b <= 105; ++b)
            ASSERT_NE(code128::pattern(a), code128::pattern(b)) << a << " " << b;
}

// One symbol per character in code set B, digits too: start B, the characters, the
// check character of weights 1, 2, 3 ...; no change of code set.
TEST(reader_code128, every_character_is_one_set_b_symbol)
{
    struct encode_case {
        std::string text;
        std::vector<int> values; // start, data, check
    };
    const encode_case cases[] = {
        {"01-1", {104, 16, 17, 13, 17, 55}},
        {"1", {104, 17, (104 + 17) % 103}},
        {"12", {104, 17, 18, (104 + 17 + 36) % 103}},
        {"1234", {104, 17, 18, 19, 20, (104 + 17 + 36 + 57 + 80) % 103}},
        {"01-123456", {104, 16, 17, 13, 17, 18, 19, 20, 21, 22,
                       (104 + 16 + 34 + 39 + 4 * 17 + 5 * 18 + 6 * 19 + 7 * 20 + 8 * 21 + 9 * 22) % 103}},
        {"A~ ", {104, 33, 94, 0, (104 + 33 + 188 + 0) % 103}},
        {"", {104, 1}},
    };
    for (const auto& c : cases) {
        const auto s = code128::encode(c.text);
        EXPECT_EQ(s.values, c.values) << c.text;
        EXPECT_EQ(s.modules.size(), 11 * s.values.size() + 13) << c.text;
        EXPECT_TRUE(s.modules.starts_with(code128::pattern(code128::start_b))) << c.text;
        EXPECT_TRUE(s.modules.ends_with(code128::stop_pattern));
    }
    EXPECT_EQ(code128::encode("01-1").modules.size(), 79u);
}

TEST(reader_code128, characters_without_a_symbol_are_refused)
{
    for (const std::string& text : {std::string("01-\xc3\xa9"), std::string("a\tb"), std::string("x\n"), std::string(1, '\0')}) {
        EXPECT_FALSE(code128::encodable(text));
        EXPECT_TRUE(code128::encode(text).values.empty());
        EXPECT_TRUE(code128::encode(text).modules.empty());
    }
    EXPECT_TRUE(code128::encodable(" ~\x7f"));
}

TEST(reader_code128, modules_match_the_barcode_library)
{
    // Texts whose shortest symbol is all set B, as the library writes them.
    for (const std::string text : {"01-1", "Job 4", "A1B2C3", "x", "{|}~", "9", "1-2-3"}) {
        const std::string ours = code128::encode(text).modules;
        const std::string theirs = library_modules(text);
        EXPECT_EQ(ours.size(), theirs.size()) << text;
        if (ours.size() == theirs.size() && ours != theirs)
            ADD_FAILURE() << text << "\n ours   " << ours << "\n theirs " << theirs;
    }
}

// Barcodes through Zint: every symbology drawn into a PDF from its rectangles, rendered,
// and read back (zbarimg, dmtxread) or compared module by module with Zint's own matrix.
#include "common/test_support.h"
#include "engine/barcode.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "media_test_fixtures.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cstdio>

namespace bc = engine::barcode;

namespace {

// A render at 144 dpi turns one generator unit into 144 / 72 x 2 = 4 pixels, so a module one unit
// wide still has pixels on both sides of its middle.
constexpr double unit = 2.0;    // points per generator unit in the drawn fixtures
constexpr double margin = 30.0; // quiet zone around the symbol, points

// A page holding the symbol's bars in black on white, drawn with PDF's y upwards.
std::string symbol_pdf(const bc::symbol& s)
{
    // The fill colour is set once and holds for every rectangle that follows.
    std::string content = "0 g\n";
    char line[160];
    for (const auto& b : s.bars) {
        std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f re f\n", margin + b.x * unit, margin + b.y * unit,
                      b.width * unit, b.height * unit);
        content += line;
    }
    // The margin counts twice in each direction, because the bars are shifted by it from the left
    // and bottom edges and need the same space at the right and top.
    return media_test::make_pdf({{s.width * unit + 2 * margin, s.height * unit + 2 * margin, content}});
}

engine::raster render_symbol(const bc::symbol& s, double dpi)
{
    engine::page_renderer renderer;
    EXPECT_TRUE(renderer.open_memory(symbol_pdf(s))) << renderer.last_error();
    auto page = renderer.render(1, dpi, engine::pixel_format::gray);
    EXPECT_TRUE(page) << renderer.last_error();
    return page ? *page : engine::raster{};
}

// Returns what the reader printed, without its line ending. The checks are EXPECT because gtest's
// ASSERT macros need a function that returns void. Any tool name other than "dmtxread" runs
// zbarimg.
std::string read_back(const bc::symbol& s, const std::string& tool)
{
    vexa_test::temp_dir dir;
    engine::picture png;
    EXPECT_TRUE(png.from_raster(render_symbol(s, 144)));
    EXPECT_TRUE(png.write(dir / "symbol.png")) << png.last_error();
    // --raw makes zbarimg print the data without the symbology's name in front, so the output can
    // be compared directly.
    const auto result = tool == "dmtxread" ? vexa_test::run_command({"dmtxread", (dir / "symbol.png").string()})
                                           : vexa_test::run_command(
                                                 {"zbarimg", "--nodbus", "--raw", "-q", (dir / "symbol.png").string()});
    std::string text = result.output;
    // Line breaks are cut at the end only, so one inside the data, as in the two-line QR case,
    // survives the comparison.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Zint's own module matrix of the same data, top row first.
std::vector<std::vector<bool>> zint_matrix(int symbology, const std::string& data, const bc::options& o)
{
    zint_symbol* z = ZBarcode_Create();
    z->symbology = symbology;
    z->input_mode = UNICODE_MODE;
    // Just these two options are passed on. A case that sets another one would be compared with a
    // matrix made without it.
    if (o.option1)
        z->option_1 = *o.option1;
    if (o.option3)
        z->option_3 = *o.option3;
    // Results below ZINT_ERROR are success or warnings, and a warning still leaves a usable
    // matrix.
    EXPECT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())),
              ZINT_ERROR);
    std::vector<std::vector<bool>> grid(z->rows, std::vector<bool>(z->width));
    // Each row is packed eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
    for (int r = 0; r < z->rows; ++r)
        for (int c = 0; c < z->width; ++c)
            grid[r][c] = (z->encoded_data[r][c >> 3] >> (c & 7)) & 1;
    // The grid is a copy, so it outlives Zint's symbol, which is freed here.
    ZBarcode_Delete(z);
    return grid;
}

// Compares the rendered symbol with Zint's matrix, sampling the middle of every module.
int mismatched_modules(const bc::symbol& s, const std::vector<std::vector<bool>>& grid)
{
    // The limits start inside out, so the first bar replaces all four.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const auto& b : s.bars) {
        x0 = std::min(x0, b.x);
        x1 = std::max(x1, b.x + b.width);
        y0 = std::min(y0, b.y);
        y1 = std::max(y1, b.y + b.height);
    }
    const double dpi = 144, px = dpi / 72 * unit; // pixels per generator unit
    const auto page = render_symbol(s, dpi);
    const int rows = static_cast<int>(grid.size()), cols = static_cast<int>(grid[0].size());
    const double page_top = s.height * unit + 2 * margin;
    int wrong = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // The added half puts the sample in the middle of the module: with 21 columns over 42
            // units, column 0 is sampled 1 unit from the left edge.
            const double ux = x0 + (c + 0.5) * (x1 - x0) / cols;
            const double uy = y1 - (r + 0.5) * (y1 - y0) / rows; // row 0 is the top row
            // The margin is 30 / 2 = 15 units, so a module centre at 1 unit lands on pixel (15 +
            // 1) x 4 = 64.
            const int x = static_cast<int>((margin / unit + ux) * px);
            // Raster rows run downwards while bar positions run upwards, so the height is
            // subtracted from the top of the page.
            const int y = static_cast<int>((page_top / unit - margin / unit - uy) * px);
            const bool dark = *page.at(x, y) < 128;
            wrong += dark != grid[r][c];
        }
    return wrong;
}

} // namespace

TEST(MediaBarcode, LinearSymbolsDecodeBack)
{
    struct linear_case {
        int symbology;
        std::string data;
        std::vector<std::string> decoded; // what a reader may report
    };
    // The EAN and UPC data lack their check digit, which the encoder adds: the weighted sum of
    // 400638133393 is 89, so 1 brings it to 90. A reader may report UPC-A as the equal EAN-13
    // number with a leading zero, hence two accepted answers.
    const linear_case cases[] = {
        {bc::code128, "VEXA-12345", {"VEXA-12345"}},
        {bc::ean13, "400638133393", {"4006381333931"}},
        {bc::upca, "03600029145", {"036000291452", "0036000291452"}},
        {bc::code39, "PRESS 42", {"PRESS 42"}},
        {bc::interleaved_2_of_5, "12345678", {"12345678"}},
    };
    for (const auto& c : cases) {
        const auto s = bc::encode(c.symbology, c.data);
        ASSERT_TRUE(s.ok()) << c.data << ": " << s.error_text;
        ASSERT_FALSE(s.bars.empty());
        const auto text = read_back(s, "zbarimg");
        EXPECT_NE(std::find(c.decoded.begin(), c.decoded.end(), text), c.decoded.end())
            << c.symbology << " read back as '" << text << "'";
        // The readable text lies below the bars in PDF's upward y.
        ASSERT_FALSE(s.texts.empty()) << c.symbology;
        // The lowest bar edge counts, so for EAN and UPC the text is measured against the long
        // guard bars too.
        double lowest_bar = 1e9;
        for (const auto& b : s.bars)
            lowest_bar = std::min(lowest_bar, b.y);
        for (const auto& t : s.texts)
            EXPECT_LT(t.y, lowest_bar + 1e-3) << c.symbology << " " << t.utf8;
    }
}

TEST(MediaBarcode, EanGuardBarsReachBelowTheOthers)
{
    const auto s = bc::encode(bc::ean13, "400638133393");
    ASSERT_TRUE(s.ok());
    double shortest = 1e9, tallest = 0, top = -1e9;
    for (const auto& b : s.bars) {
        shortest = std::min(shortest, b.height);
        tallest = std::max(tallest, b.height);
        top = std::max(top, b.y + b.height);
    }
    // As the tops are level, a greater height can only reach further down.
    EXPECT_GT(tallest, shortest);
    for (const auto& b : s.bars) {
        EXPECT_NEAR(b.y + b.height, top, 1e-3); // all bars share the top edge
        EXPECT_GE(b.y, 0);
    }
    // EAN-13 prints its first digit apart, to the left of the bars.
    EXPECT_EQ(s.texts.front().utf8, "4");
    // Guards of 3, 5 and 3 modules and twelve digits of 7 make 11 + 84 = 95.
    EXPECT_EQ(s.columns, 95);
}

TEST(MediaBarcode, MatrixSymbolsMatchZintModuleForModule)
{
    struct matrix_case {
        int symbology;
        std::string data;
        bc::options settings;
        const char* reader; // nullptr: no reader on this machine decodes it
    };
    const matrix_case cases[] = {
        {bc::qr_code, "https://example.com/job/4711?copies=250", {}, "zbarimg"},
        {bc::qr_code, "Line one\nLine two", {2, {}, {}}, "zbarimg"},
        {bc::data_matrix, "VEXA 2026-12-17", {{}, {}, 100}, "dmtxread"},
        {bc::pdf417, "Job 4711, 250 copies, A4 130 g", {}, nullptr},
    };
    for (const auto& c : cases) {
        const auto s = bc::encode(c.symbology, c.data, c.settings);
        ASSERT_TRUE(s.ok()) << c.symbology << ": " << s.error_text;
        ASSERT_FALSE(s.bars.empty());
        // Both sides must get the same data and options, or the two matrices differ for reasons
        // that have nothing to do with drawing.
        EXPECT_EQ(mismatched_modules(s, zint_matrix(c.symbology, c.data, c.settings)), 0)
            << "symbology " << c.symbology;
        // The test for null comes first because a std::string cannot be made from a null pointer.
        if (c.reader) {
            EXPECT_EQ(read_back(s, c.reader), c.data) << c.symbology;
        }
    }
    const auto square = bc::encode(bc::data_matrix, "VEXA 2026-12-17", {{}, {}, 100});
    EXPECT_EQ(square.rows, square.columns);
}

TEST(MediaBarcode, BadDataGivesZintsMessage)
{
    struct bad_case {
        int symbology;
        std::string data;
    };
    // Wrong characters, too many digits, empty data and data beyond the symbology's capacity. In
    // the QR case the 3000 lowercase letters alone exceed the 2953 bytes that the largest symbol
    // holds.
    const bad_case cases[] = {
        {bc::ean13, "40063813339A"},
        {bc::ean13, "12345678901234567"},
        {bc::upca, "ABC"},
        {bc::interleaved_2_of_5, "12-34"},
        {bc::code128, ""},
        {bc::qr_code, std::string(8000, '9') + std::string(3000, 'x')},
        {bc::data_matrix, std::string(4000, 'x')},
    };
    for (const auto& c : cases) {
        const auto s = bc::encode(c.symbology, c.data);
        EXPECT_FALSE(s.ok()) << c.symbology << " " << c.data.substr(0, 20);
        // Zint's errors begin at 5; lower numbers are warnings, which still give a symbol.
        EXPECT_GE(s.error, 5);
        EXPECT_FALSE(s.error_text.empty());
        EXPECT_TRUE(s.bars.empty());
    }
    const auto ean = bc::encode(bc::ean13, "40063813339A");
    // Leaving out the first letter matches both "Invalid" and "invalid".
    EXPECT_NE(ean.error_text.find("nvalid"), std::string::npos) << ean.error_text;
}

TEST(MediaBarcode, HexagonsAndCirclesLieInsideTheBox)
{
    const auto maxicode = bc::encode(57, "VEXA PRESS 4711"); // MaxiCode: hexagons and a bullseye
    ASSERT_TRUE(maxicode.ok()) << maxicode.error_text;
    EXPECT_TRUE(maxicode.bars.empty());
    ASSERT_FALSE(maxicode.hexagons.empty());
    ASSERT_FALSE(maxicode.circles.empty());
    // Each hexagon's reference point is checked, not its full outline.
    for (const auto& h : maxicode.hexagons) {
        EXPECT_GE(h.y, 0);
        EXPECT_LE(h.y, maxicode.height);
        EXPECT_GE(h.x, 0);
        EXPECT_LE(h.x, maxicode.width);
    }
    for (const auto& c : maxicode.circles) { // the bullseye sits in the middle
        // The tolerance is a twentieth of the size: at a width of 60 the centre may lie between 27
        // and 33.
        EXPECT_NEAR(c.x, maxicode.width / 2, maxicode.width * 0.05);
        EXPECT_NEAR(c.y, maxicode.height / 2, maxicode.height * 0.05);
    }
}

TEST(MediaBarcode, ACacheEncodesEachValueOnce)
{
    bc::symbol_cache cache;
    // The counter also includes encodings made elsewhere in the process, so the test compares
    // differences. It is read before the direct call, which therefore counts as one.
    const std::size_t before = bc::encodings();
    const bc::symbol direct = bc::encode(bc::qr_code, "Card 7");
    const bc::symbol& first = cache.encode(bc::qr_code, "Card 7");
    EXPECT_EQ(first.bars.size(), direct.bars.size());
    EXPECT_EQ(first.width, direct.width);
    cache.encode(bc::code128, "Card 7");        // another symbology
    cache.encode(bc::qr_code, "Card 7", {4});   // other options
    cache.encode(bc::qr_code, "Card 8");        // another value
    const bc::symbol& again = cache.encode(bc::qr_code, "Card 7");
    EXPECT_EQ(again.bars.size(), direct.bars.size());
    cache.encode(bc::code128, "Card 7");
    EXPECT_EQ(bc::encodings() - before, 5u); // the direct one and four distinct ones
    // Data a symbology cannot hold is remembered as such too.
    EXPECT_FALSE(cache.encode(bc::ean13, "not digits").ok());
    // The repeated failure comes from the cache, so the count rises by one for the two calls, from
    // 5 to 6.
    EXPECT_FALSE(cache.encode(bc::ean13, "not digits").ok());
    EXPECT_EQ(bc::encodings() - before, 6u);
}

TEST(MediaBarcode, ACacheKeepsToItsBudget)
{
    bc::symbol_cache cache(1); // room for the latest symbol only
    const std::size_t before = bc::encodings();
    // "A" is encoded once for the first two calls, since the latest symbol stays even when it
    // exceeds the budget. "B" makes two encodings and the return to "A" three.
    cache.encode(bc::code128, "A");
    cache.encode(bc::code128, "A");
    cache.encode(bc::code128, "B");
    const bc::symbol& a = cache.encode(bc::code128, "A"); // "A" had to go for "B"
    EXPECT_EQ(bc::encodings() - before, 3u);
    // The direct call here raises the counter as well, so it has to follow the check of the count.
    EXPECT_EQ(a.bars.size(), bc::encode(bc::code128, "A").bars.size());
}

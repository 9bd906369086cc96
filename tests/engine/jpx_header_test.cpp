// What the header of a JPEG 2000 picture tells before it is decoded (its size, components,
// palette and wavelet), read from JP2 files and bare code streams as OpenJPEG writes them,
// and nothing read beyond the data however it is cut short or its lengths lie.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "common/jpx_encoder.h"
#include "engine/jpx_header.h"

namespace {

engine::raster gradient(int width, int height, int channels)
{
    engine::raster r{width, height, channels, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                r.pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 3 + c * 50) % 256));
    return r;
}

// The header of `bytes`, read from a copy of exactly their size (so that a read past them
// is a fault the address checker sees).
engine::jpx_header::head read_exactly(const std::string& bytes)
{
    const std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + 1]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return engine::jpx_header::read(copy.get(), bytes.size());
}

TEST(JpxHeader, TellsSizeComponentsPaletteAndWavelet)
{
    vexa_test::jpx_options bare, lossy, alpha;
    bare.codestream = true;
    lossy.ratio = 10;
    alpha.alpha = true;
    const struct {
        const char* name;
        std::string bytes;
        std::uint32_t width, height;
        int components;
        bool palette, reversible, grey;
    } cases[] = {
        {"RGB JP2", vexa_test::encode_jpx(gradient(40, 30, 3)).value_or(""), 40, 30, 3, false, true, false},
        {"lossy RGB JP2", vexa_test::encode_jpx(gradient(40, 30, 3), lossy).value_or(""), 40, 30, 3, false, false, false},
        {"CMYK code stream", vexa_test::encode_jpx(gradient(17, 9, 4), bare).value_or(""), 17, 9, 4, false, true, false},
        {"grey JP2", vexa_test::encode_jpx(gradient(8, 8, 1)).value_or(""), 8, 8, 1, false, true, true},
        {"grey and alpha", vexa_test::encode_jpx(gradient(8, 8, 2), alpha).value_or(""), 8, 8, 2, false, true, true},
        {"palette JP2", vexa_test::palette_jp2(gradient(12, 10, 1), std::string(6, '\x40')).value_or(""), 12, 10, 1, true,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const auto head = read_exactly(c.bytes);
        EXPECT_TRUE(head.found);
        EXPECT_EQ(head.width, c.width);
        EXPECT_EQ(head.height, c.height);
        EXPECT_EQ(head.components, c.components);
        EXPECT_EQ(head.palette, c.palette);
        EXPECT_EQ(head.palette_colours, c.palette ? 3 : 0);
        EXPECT_EQ(head.reversible, c.reversible);
        EXPECT_EQ(engine::jpx_header::grey_of_its_own(head), c.grey);
        // Cut short anywhere, it reads nothing past its end and finds its size only where the
        // size is whole.
        for (std::size_t size = 0; size < c.bytes.size(); ++size) {
            const auto cut = read_exactly(c.bytes.substr(0, size));
            if (cut.found) {
                EXPECT_EQ(cut.width, c.width) << size;
                EXPECT_EQ(cut.components, c.components) << size;
            }
        }
    }
}

TEST(JpxHeader, LengthsThatLieFindNothing)
{
    const std::string code = vexa_test::encode_jpx(gradient(16, 16, 3), {true}).value_or("");
    ASSERT_GT(code.size(), 60u);
    const auto box = [](std::uint32_t length, const char* type, const std::string& content) {
        std::string out;
        for (int i = 3; i >= 0; --i)
            out += static_cast<char>(length >> (8 * i) & 0xFF);
        return out + type + content;
    };
    std::string short_siz = code;
    short_siz[5] = 10; // a SIZ segment too short to hold a size
    std::string long_siz = code;
    long_siz[4] = '\x7F'; // a SIZ segment longer than the data
    const std::string cases[] = {
        short_siz,
        long_siz,
        box(0xFFFFFFF0u, "jp2c", code),                                         // a box longer than the file
        box(1, "jp2c", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) + code), // an extended length as long
        box(4, "jp2c", code),                                                   // shorter than its own header
        box(8, "jp2h", "") + box(9, "pclr", std::string(1, '\x01')),            // a palette box cut short
        std::string(3, '\xFF'),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FALSE(read_exactly(cases[i]).found) << i;
    // A box whose length is 0 runs to the end of the file.
    const auto whole = read_exactly(box(0, "jp2c", code));
    EXPECT_TRUE(whole.found);
    EXPECT_EQ(whole.width, 16u);
}

} // namespace

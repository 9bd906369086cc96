// Pictures through GraphicsMagick: decoding, properties, operations, encoding, bad data.
#include "common/test_support.h"
#include "engine/picture.h"
#include "media_test_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::image_space;
using engine::picture;
using engine::raster;

namespace {

// 4 x 2 pixels, every one different: top row red, green, blue, white; bottom row black,
// grey, yellow, cyan.
raster sample_rgb()
{
    // The samples lie row by row, three to a pixel, so 4 x 2 x 3 = 24 values. Pixel (1, 1) begins
    // at index (1 * 4 + 1) * 3 = 15, the grey one.
    return raster{
        4, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128, 255, 255, 0, 0, 255, 255}};
}

std::vector<int> rgb_at(const raster& r, int x, int y)
{
    // Reads three samples from the pixel's first one, so the raster must have at least three
    // channels; a grey raster would be read past its pixel.
    const auto* p = r.at(x, y);
    return {p[0], p[1], p[2]};
}

// A JPEG with an EXIF block that records `orientation`.
std::string jpeg_with_orientation(const std::string& jpeg, int orientation)
{
    // The length 36 is given because the block holds zero bytes, at the first of which a plain
    // literal would end. "Exif" starts a new literal since its E would otherwise be read as
    // another digit of the hex escape before it.
    std::string exif("\xff\xe1\x00\x22"
                     "Exif\x00\x00"
                     "MM\x00\x2a\x00\x00\x00\x08"
                     "\x00\x01"
                     "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                     "\x00\x00\x00\x00",
                     36);
    // The value is stored high byte first, and this is its low byte, so the count of bytes before
    // it must not change.
    exif[29] = static_cast<char>(orientation);
    // The block goes right after the two-byte start marker that opens a JPEG.
    return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

picture from(const raster& r)
{
    picture p;
    // An EXPECT, since ASSERT can't be used in a function that returns a value. After a failure
    // the caller still gets the picture and the test goes on.
    EXPECT_TRUE(p.from_raster(r)) << p.last_error();
    return p;
}

} // namespace

TEST(MediaPicture, DecodesJpegPngAndTiff)
{
    struct format_case {
        const char* format;
        raster pixels;
        image_space space;
    };
    // Channel counts 3, 1 and 4 pair with rgb, gray and cmyk. PNG has no CMYK row because the
    // format can't hold that space.
    const format_case cases[] = {
        {"JPEG", sample_rgb(), image_space::rgb},
        {"PNG", sample_rgb(), image_space::rgb},
        {"TIFF", sample_rgb(), image_space::rgb},
        {"JPEG", raster{2, 2, 1, {0, 80, 160, 240}}, image_space::gray},
        {"PNG", raster{2, 2, 1, {0, 80, 160, 240}}, image_space::gray},
        {"JPEG", raster{1, 1, 4, {0, 255, 255, 0}}, image_space::cmyk},
        {"TIFF", raster{1, 1, 4, {0, 255, 255, 0}}, image_space::cmyk},
    };
    for (const auto& c : cases) {
        auto source = from(c.pixels);
        const auto bytes = source.encode(c.format);
        ASSERT_TRUE(bytes) << c.format << ": " << source.last_error();
        picture decoded;
        ASSERT_TRUE(decoded.read_memory(*bytes)) << decoded.last_error();
        // read_memory is given no format name, so this one has to come from the bytes themselves.
        EXPECT_EQ(decoded.format(), c.format);
        EXPECT_EQ(decoded.width(), c.pixels.width);
        EXPECT_EQ(decoded.height(), c.pixels.height);
        EXPECT_EQ(decoded.color_space(), c.space) << c.format << " " << c.pixels.channels;
        const auto back = decoded.pixels();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->channels, c.pixels.channels);
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        if (std::string(c.format) != "JPEG") {
            EXPECT_EQ(back->pixels, c.pixels.pixels) << c.format; // lossless formats
        }
    }
}

TEST(MediaPicture, AlphaOfAPng)
{
    picture p;
    ASSERT_TRUE(p.read_memory(media_test::rgba_png())) << p.last_error();
    EXPECT_EQ(p.width(), 2);
    EXPECT_TRUE(p.has_alpha());
    const auto alpha = p.alpha();
    ASSERT_TRUE(alpha);
    // One sample per pixel, apart from the colours: the second pixel is about half transparent.
    EXPECT_EQ(alpha->pixels, (std::vector<std::uint8_t>{255, 128}));
    const auto colour = p.pixels();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->channels, 3);
    // The blue is still 255 although this pixel's alpha is 128: the colour is not multiplied by
    // the alpha.
    EXPECT_EQ(rgb_at(*colour, 1, 0), (std::vector<int>{0, 0, 255}));

    auto opaque = from(sample_rgb());
    EXPECT_FALSE(opaque.has_alpha());
    // Without an alpha channel there is no value at all, not a plane filled with 255.
    EXPECT_FALSE(opaque.alpha());
}

TEST(MediaPicture, FlipRotateCropScale)
{
    auto flipped = from(sample_rgb());
    flipped.flip(); // top to bottom
    auto px = flipped.pixels();
    ASSERT_TRUE(px);
    // Black tells the direction: a left-to-right mirror would put white here.
    EXPECT_EQ(rgb_at(*px, 0, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb_at(*px, 0, 1), (std::vector<int>{255, 0, 0}));

    auto turned = from(sample_rgb());
    turned.rotate(90); // clockwise: the left column becomes the top row, read right to left
    ASSERT_EQ(turned.width(), 2);
    ASSERT_EQ(turned.height(), 4);
    px = turned.pixels();
    EXPECT_EQ(rgb_at(*px, 0, 0), (std::vector<int>{0, 0, 0}));   // was bottom-left
    EXPECT_EQ(rgb_at(*px, 1, 0), (std::vector<int>{255, 0, 0})); // was top-left

    auto back = from(sample_rgb());
    back.rotate(-90);
    px = back.pixels();
    EXPECT_EQ(rgb_at(*px, 0, 0), (std::vector<int>{255, 255, 255})); // was top-right
    // Turns add up: -90 and then -180 make -270, the same as 90 clockwise, so the corner matches
    // that of `turned`.
    back.rotate(-180);
    px = back.pixels();
    EXPECT_EQ(rgb_at(*px, 0, 0), (std::vector<int>{0, 0, 0})); // was bottom-left

    auto part = from(sample_rgb());
    picture whole = part;               // an independent copy
    // The arguments are width, height, then the x and y of the corner.
    ASSERT_TRUE(part.crop(2, 1, 1, 1)); // from the top-left: grey and yellow
    EXPECT_EQ(part.width(), 2);
    EXPECT_EQ(part.height(), 1);
    px = part.pixels();
    EXPECT_EQ(rgb_at(*px, 0, 0), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(rgb_at(*px, 1, 0), (std::vector<int>{255, 255, 0}));
    EXPECT_EQ(whole.width(), 4);
    EXPECT_EQ(whole.height(), 2);
    // `part` is only 2 x 1 by now, so x = 5 lies outside it.
    EXPECT_FALSE(part.crop(1, 1, 5, 0));

    auto big = from(sample_rgb());
    // The proportions are not kept: the width grows tenfold, the height fivefold.
    ASSERT_TRUE(big.scale(40, 10));
    EXPECT_EQ(big.width(), 40);
    EXPECT_EQ(big.height(), 10);
    EXPECT_FALSE(big.scale(0, 10));
}

TEST(MediaPicture, OrientationFromExif)
{
    auto source = from(raster{4, 2, 3, std::vector<std::uint8_t>(24, 200)});
    const auto jpeg = source.encode("JPEG");
    ASSERT_TRUE(jpeg);
    picture plain;
    ASSERT_TRUE(plain.read_memory(*jpeg));
    // 0 stands for no recorded orientation; EXIF's own values start at 1.
    EXPECT_EQ(plain.orientation(), 0);

    picture camera;
    ASSERT_TRUE(camera.read_memory(jpeg_with_orientation(*jpeg, 6))) << camera.last_error();
    EXPECT_EQ(camera.orientation(), 6);
    // Orientation 6 asks for a quarter turn clockwise. Reading only reports it: had read_memory
    // turned the picture already, this turn would bring it back to 4 x 2.
    camera.rotate(90);
    EXPECT_EQ(camera.width(), 2);
    EXPECT_EQ(camera.height(), 4);
}

TEST(MediaPicture, ResolutionAndQuality)
{
    auto p = from(sample_rgb());
    // The two values differ so that swapped axes would show.
    p.set_resolution(300, 150);
    for (const char* format : {"JPEG", "PNG", "TIFF"}) {
        const auto bytes = p.encode(format);
        ASSERT_TRUE(bytes);
        picture back;
        ASSERT_TRUE(back.read_memory(*bytes));
        // The tolerance is needed for PNG, which stores whole pixels per metre: 300 dpi is
        // 11811.02, kept as 11811.
        EXPECT_NEAR(back.x_resolution(), 300, 0.1) << format;
        EXPECT_NEAR(back.y_resolution(), 150, 0.1) << format;
    }

    // A noisy picture so that the quality shows in the size.
    raster noise{64, 64, 3, {}};
    // The values run 0, 138, 25 and so on, the same in each run and at most 250, so they fit a
    // byte. The largest product, 12287 * 7919, still fits an int.
    for (int i = 0; i < 64 * 64 * 3; ++i)
        noise.pixels.push_back(static_cast<std::uint8_t>((i * 7919) % 251));
    auto photo = from(noise);
    photo.set_quality(20);
    EXPECT_EQ(photo.quality(), 20);
    const auto low = photo.encode("JPEG");
    photo.set_quality(95);
    const auto high = photo.encode("JPEG");
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
}

TEST(MediaPicture, WritesByExtensionAndKeepsItsOwnFormat)
{
    vexa_test::temp_dir dir;
    auto p = from(sample_rgb());
    ASSERT_TRUE(p.encode("PNG"));
    picture png;
    ASSERT_TRUE(png.read_memory(*p.encode("PNG")));
    ASSERT_TRUE(png.write(dir / "Page_12.jpg")) << png.last_error();
    picture jpeg;
    ASSERT_TRUE(jpeg.read(dir / "Page_12.jpg"));
    EXPECT_EQ(jpeg.format(), "JPEG");
    const auto own = png.encode(); // still PNG after writing a JPEG file
    ASSERT_TRUE(own);
    // A PNG starts with one non-text byte before these three letters.
    EXPECT_EQ(own->substr(1, 3), "PNG");
    EXPECT_FALSE(png.write(dir / "no_extension"));
    EXPECT_FALSE(png.write(dir / "missing_folder" / "x.jpg"));
    // The failed write must not create the folder either.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing_folder"));
}

TEST(MediaPicture, BadDataGivesAnError)
{
    vexa_test::temp_dir dir;
    const std::string png = media_test::rgba_png();
    auto p = from(sample_rgb());
    const std::string jpeg = *p.encode("JPEG");
    const std::string bad[] = {
        "",
        "not a picture at all",
        png.substr(0, 20), // header cut short
        jpeg.substr(0, 4),
        std::string("\xff\xd8\xff\xe0", 4) + std::string(200, 'x'),
    };
    for (const auto& bytes : bad) {
        // A new picture for each input, so no error text or state is left from the one before.
        picture broken;
        EXPECT_FALSE(broken.read_memory(bytes)) << bytes.size();
        EXPECT_FALSE(broken.last_error().empty());
        EXPECT_TRUE(broken.empty());
        EXPECT_EQ(broken.width(), 0);
        // flip and rotate return nothing to check; on an empty picture they just have to come back
        // without crashing.
        broken.flip();
        broken.rotate(90);
        EXPECT_FALSE(broken.crop(1, 1, 0, 0));
        EXPECT_FALSE(broken.encode());
        EXPECT_FALSE(broken.pixels());
    }
    picture odd;
    // The 8 samples are the right number for 2 x 2 x 2, so only the channel count can be refused.
    // The next raster has a valid count but 5 samples where 12 are needed.
    EXPECT_FALSE(odd.from_raster(raster{2, 2, 2, std::vector<std::uint8_t>(8, 0)})); // no such space
    EXPECT_FALSE(odd.from_raster(raster{2, 2, 3, std::vector<std::uint8_t>(5, 0)})); // too few samples

    picture missing;
    EXPECT_FALSE(missing.read(dir / "missing.jpg"));
    EXPECT_NE(missing.last_error().find("missing.jpg"), std::string::npos);
    // A file that can't be read gives `unknown`, with no exception for the caller to handle.
    EXPECT_EQ(engine::probe_color_space(dir / "missing.jpg"), image_space::unknown);
}

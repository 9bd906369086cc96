// Photographs prepared for placing: size, orientation, parts, colour space, the quality
// asked for even when nothing else changes, and clear failures for files that are no
// photographs.
#include "common/test_support.h"
#include "engine/awkward_photo_fixtures.h"
#include "engine/jpeg_markers.h"
#include "engine/photo.h"
#include "engine/pdf_engine.h"
#include "engine/photo_fixtures.h"
#include "engine/picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace {

using photo_test::solid;
namespace fs = std::filesystem;

engine::photo_request request(const fs::path& file, int target_w, int target_h, int quality,
                             const fs::path& copy = {},
                             std::function<engine::photo_box(int, int)> part = {})
{
    engine::photo_request r;
    r.file = file;
    r.part = std::move(part);
    r.target_width = target_w;
    r.target_height = target_h;
    r.quality = quality;
    r.copy_to = copy;
    return r;
}

engine::picture decode(const std::string& bytes)
{
    engine::picture p;
    EXPECT_TRUE(p.read_memory(bytes)) << p.last_error();
    return p;
}

// The colour of one pixel (x, y from the top left) of a decoded picture.
std::vector<int> pixel(engine::picture& p, int x, int y)
{
    auto r = p.pixels();
    std::vector<int> out;
    if (!r)
        return out;
    for (int c = 0; c < r->channels; ++c)
        out.push_back(r->pixels[(static_cast<std::size_t>(y) * r->width + x) * r->channels + c]);
    return out;
}

// A JPEG that needs no turn, cut or scaling is encoded at the quality asked for like any
// other: grey, RGB and CMYK files of quality 95, asked for at 40, come out at 40 with their
// size and colours.
TEST(PreparePhoto, UnchangedJpegIsEncodedAtTheQualityAskedFor)
{
    vexa_test::temp_dir dir;
    const struct {
        const char* name;
        std::initializer_list<std::uint8_t> colour;
    } cases[] = {{"grey.jpg", {90}}, {"rgb.jpg", {200, 30, 30}}, {"cmyk.jpg", {0, 255, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pixels = solid(120, 80, c.colour);
        // Fine noise, so the lower quality shows in the size too.
        for (std::size_t i = 0; i < pixels.pixels.size(); ++i)
            pixels.pixels[i] = static_cast<std::uint8_t>(std::clamp(pixels.pixels[i] + static_cast<int>(i * 7919 % 41) - 20, 0, 255));
        const auto bytes = photo_test::jpeg(pixels, 95);
        ASSERT_EQ(photo_test::dc_quantiser(bytes), 2);
        photo_test::write(dir / c.name, bytes);
        const auto photo = engine::prepare_photo(request(dir / c.name, 400, 400, 40));
        ASSERT_TRUE(photo.ok) << photo.error;
        EXPECT_EQ(photo_test::dc_quantiser(photo.jpeg), 20);
        EXPECT_LT(photo.jpeg.size(), bytes.size());
        EXPECT_EQ(photo.width, 120);
        EXPECT_EQ(photo.height, 80);
        auto p = decode(photo.jpeg);
        EXPECT_EQ(p.width(), 120);
        EXPECT_EQ(p.height(), 80);
        const auto got = pixel(p, 60, 40);
        ASSERT_EQ(got.size(), c.colour.size());
        int i = 0;
        for (const int want : c.colour)
            EXPECT_NEAR(got[i++], want, 25);
    }
}

// The check gives a photo's size as stored (its orientation tag not applied: what a PDF
// shows of the file as it is) in grey, RGB and CMYK alike, and refuses the same photo
// cut short as preparing it does.
TEST(CheckPhoto, GivesTheSizeAsStoredAndRefusesAPhotoCutShort)
{
    vexa_test::temp_dir dir;
    const std::initializer_list<std::uint8_t> colours[] = {{90}, {200, 30, 30}, {0, 255, 0, 0}};
    for (const auto& colour : colours) {
        SCOPED_TRACE(colour.size());
        auto pixels = solid(300, 200, colour);
        for (std::size_t i = 0; i < pixels.pixels.size(); ++i)
            pixels.pixels[i] = static_cast<std::uint8_t>(std::clamp(pixels.pixels[i] + static_cast<int>(i * 7919 % 41) - 20, 0, 255));
        const std::string whole = photo_test::with_orientation(photo_test::jpeg(pixels, 90), 6);
        photo_test::write(dir / "turned.jpg", whole);
        photo_test::write(dir / "half.jpg", whole.substr(0, whole.size() / 2));
        const auto checked = engine::check_photo(dir / "turned.jpg");
        ASSERT_TRUE(checked.ok) << checked.error;
        EXPECT_EQ(checked.stored_width, 300);
        EXPECT_EQ(checked.stored_height, 200);
        EXPECT_EQ(checked.source_width, 200);
        EXPECT_TRUE(checked.jpeg.empty());
        const auto cut = engine::check_photo(dir / "half.jpg");
        EXPECT_FALSE(cut.ok);
        EXPECT_EQ(cut.error.rfind("half.jpg: ", 0), 0u) << cut.error;
        EXPECT_EQ(cut.error, engine::prepare_photo(request(dir / "half.jpg", 100, 100, 90)).error);
    }
}

TEST(PreparePhoto, LargeJpegIsBroughtToTheTargetAndNeverEnlarged)
{
    vexa_test::temp_dir dir;
    photo_test::write(dir / "big.jpg", photo_test::jpeg(solid(1600, 1200, {20, 120, 220})));
    const auto photo = engine::prepare_photo(request(dir / "big.jpg", 500, 300, 80));
    ASSERT_TRUE(photo.ok) << photo.error;
    EXPECT_EQ(photo.width, 500);
    EXPECT_EQ(photo.height, 300);
    auto p = decode(photo.jpeg);
    EXPECT_EQ(p.format(), "JPEG");
    EXPECT_EQ(p.width(), 500);
    // A target above the part's pixels keeps the part's pixels.
    const auto small = engine::prepare_photo(request(dir / "big.jpg", 5000, 5000, 80, {}, [](int w, int h) {
        return engine::photo_box{0, 0, w / 2, h};
    }));
    ASSERT_TRUE(small.ok) << small.error;
    EXPECT_EQ(small.width, 800);
    EXPECT_EQ(small.height, 1200);
}

// One worker prepares photo after photo: each is its own picture, whatever the one before
// it left behind (a larger one, another colour, a part), and preparing one again gives the
// same bytes.
TEST(PreparePhoto, EachPhotoOfAWorkerIsItsOwn)
{
    vexa_test::temp_dir dir;
    photo_test::write(dir / "red.jpg", photo_test::jpeg(solid(1200, 800, {230, 20, 20})));
    photo_test::write(dir / "blue.jpg", photo_test::jpeg(solid(600, 900, {20, 20, 230})));
    photo_test::write(dir / "grey.jpg", photo_test::jpeg(solid(900, 600, {128})));
    const auto right_half = [](int w, int h) { return engine::photo_box{w / 2, 0, w - w / 2, h}; };
    const struct {
        const char* file;
        int target_w, target_h;
        std::function<engine::photo_box(int, int)> part;
        int width, height;
        std::vector<int> colour;
    } steps[] = {
        {"red.jpg", 500, 333, {}, 500, 333, {230, 20, 20}},
        {"blue.jpg", 200, 300, {}, 200, 300, {20, 20, 230}},
        {"red.jpg", 200, 400, right_half, 200, 400, {230, 20, 20}},
        {"grey.jpg", 300, 200, {}, 300, 200, {128}},
        {"blue.jpg", 200, 300, {}, 200, 300, {20, 20, 230}},
    };
    std::string first_blue;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.file);
        const auto photo = engine::prepare_photo(request(dir / step.file, step.target_w, step.target_h, 90, {}, step.part));
        ASSERT_TRUE(photo.ok) << photo.error;
        EXPECT_EQ(photo.width, step.width);
        EXPECT_EQ(photo.height, step.height);
        auto p = decode(photo.jpeg);
        for (const auto& [x, y] : {std::pair{0, 0}, {step.width - 1, step.height - 1}, {step.width / 2, step.height / 2}}) {
            const auto got = pixel(p, x, y);
            ASSERT_EQ(got.size(), step.colour.size());
            for (std::size_t c = 0; c < got.size(); ++c)
                EXPECT_NEAR(got[c], step.colour[c], 6) << x << "," << y;
        }
        if (std::string(step.file) == "blue.jpg") {
            if (first_blue.empty())
                first_blue = photo.jpeg;
            else
                EXPECT_EQ(photo.jpeg, first_blue);
        }
    }
}

// A photo brought down to its target: each quarter keeps its colour and place, whether the
// decoder's scale alone reaches the target or the scaler goes the rest of the way.
TEST(PreparePhoto, DownscaledJpegKeepsColoursInPlace)
{
    vexa_test::temp_dir dir;
    auto pixels = solid(1000, 600, {255, 255, 255});
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x) {
            auto* p = &pixels.pixels[(static_cast<std::size_t>(y) * 1000 + x) * 3];
            const bool left = x < 500, top = y < 300;
            if (left && top)
                p[1] = p[2] = 0; // red
            else if (!left && top)
                p[0] = p[2] = 0; // green
            else if (left)
                p[0] = p[1] = 0; // blue
        }
    photo_test::write(dir / "quarters.jpg", photo_test::jpeg(pixels, 95));
    struct row {
        int width, height, quality;
    };
    for (const row r : {row{1000, 600, 90}, row{900, 540, 95}, row{500, 300, 80}, row{430, 258, 90}, row{130, 78, 85}}) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height) + " q" + std::to_string(r.quality));
        const auto photo = engine::prepare_photo(request(dir / "quarters.jpg", r.width, r.height, r.quality, {},
                                                         [](int w, int h) { return engine::photo_box{0, 0, w, h}; }));
        ASSERT_TRUE(photo.ok) << photo.error;
        EXPECT_EQ(photo.width, r.width);
        EXPECT_EQ(photo.height, r.height);
        EXPECT_EQ(photo.source_width, 1000);
        EXPECT_EQ(photo.source_height, 600);
        auto p = decode(photo.jpeg);
        ASSERT_EQ(p.width(), r.width);
        ASSERT_EQ(p.height(), r.height);
        const int qx = r.width / 4, qy = r.height / 4;
        const std::vector<std::pair<std::pair<int, int>, std::vector<int>>> expected = {
            {{qx, qy}, {255, 0, 0}}, {{3 * qx, qy}, {0, 255, 0}}, {{qx, 3 * qy}, {0, 0, 255}}, {{3 * qx, 3 * qy}, {255, 255, 255}}};
        for (const auto& [at, colour] : expected) {
            const auto got = pixel(p, at.first, at.second);
            ASSERT_EQ(got.size(), 3u);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], colour[static_cast<std::size_t>(c)], 24) << at.first << "," << at.second << " channel " << c;
        }
    }
    // The right half, brought down: green above white.
    const auto half = engine::prepare_photo(request(dir / "quarters.jpg", 230, 280, 90, {},
                                                    [](int w, int h) { return engine::photo_box{w / 2, 0, w / 2, h}; }));
    ASSERT_TRUE(half.ok) << half.error;
    EXPECT_EQ(half.width, 230);
    EXPECT_EQ(half.height, 280);
    auto p = decode(half.jpeg);
    EXPECT_LT(pixel(p, 115, 60).at(0), 30);
    EXPECT_GT(pixel(p, 115, 60).at(1), 220);
    EXPECT_GT(pixel(p, 5, 220).at(2), 220); // no blue comes in from the left half
    EXPECT_GT(pixel(p, 5, 220).at(0), 220);
}

// Detail finer than the target's pixels is averaged away, never turned into a pattern: a
// checkerboard of squares smaller than a target pixel comes out an even grey, whether the
// decoder's scale does most of the work (one-pixel squares) or the scaler after it (squares
// of one decoded pixel at the decoder's smallest scale).
TEST(PreparePhoto, DownscaleFiltersDetailFinerThanThePixels)
{
    vexa_test::temp_dir dir;
    struct row {
        int square, target;
    };
    for (const row r : {row{1, 640}, row{1, 430}, row{1, 130}, row{8, 64}, row{8, 50}, row{8, 40}}) {
        SCOPED_TRACE("squares of " + std::to_string(r.square) + " to " + std::to_string(r.target));
        auto board = solid(1024, 1024, {0});
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                board.pixels[static_cast<std::size_t>(y) * 1024 + x] = (x / r.square + y / r.square) % 2 ? 255 : 0;
        const fs::path file = dir / ("board" + std::to_string(r.square) + ".jpg");
        photo_test::write(file, photo_test::jpeg(board, 100));
        const auto photo = engine::prepare_photo(request(file, r.target, r.target, 95));
        ASSERT_TRUE(photo.ok) << photo.error;
        EXPECT_EQ(photo.width, r.target);
        auto p = decode(photo.jpeg);
        EXPECT_EQ(p.color_space(), engine::image_space::gray);
        auto pixels = p.pixels();
        ASSERT_TRUE(pixels);
        ASSERT_EQ(pixels->width, r.target);
        int lowest = 255, highest = 0;
        for (int y = 2; y < r.target - 2; ++y)
            for (int x = 2; x < r.target - 2; ++x) {
                const int v = pixels->pixels[(static_cast<std::size_t>(y) * r.target + x) * pixels->channels];
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
        EXPECT_GE(lowest, 70);
        EXPECT_LE(highest, 185);
    }
}

// Each target pixel is the mean of what it covers: a grey ramp across (or down) comes out as
// the same ramp at the target's pixels, to its last column and row, and a sharp edge stays
// where it was, whatever the factor (the decoder's scale alone, the scaler alone, or both;
// factors that leave ragged ends; one axis only).
TEST(PreparePhoto, DownscaleIsTheMeanOfWhatEachPixelCovers)
{
    vexa_test::temp_dir dir;
    struct row {
        bool down; // the ramp runs down instead of across
        int target_w, target_h;
    };
    const int size = 960;
    for (const row r : {row{false, 480, 480}, row{false, 700, 700}, row{false, 333, 333}, row{true, 333, 333},
                        row{false, 101, 960}, row{true, 960, 77}, row{true, 419, 613}}) {
        SCOPED_TRACE(std::string(r.down ? "down" : "across") + " to " + std::to_string(r.target_w) + " x " +
                     std::to_string(r.target_h));
        auto ramp = solid(size, size, {0});
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int at = r.down ? y : x;
                // A ramp over the first three quarters, then a sharp edge to white.
                ramp.pixels[static_cast<std::size_t>(y) * size + x] =
                    static_cast<std::uint8_t>(at < size * 3 / 4 ? at * 200 / (size * 3 / 4) : 255);
            }
        const fs::path file = dir / "ramp.jpg";
        photo_test::write(file, photo_test::jpeg(ramp, 100));
        const auto photo = engine::prepare_photo(request(file, r.target_w, r.target_h, 100));
        ASSERT_TRUE(photo.ok) << photo.error;
        auto p = decode(photo.jpeg);
        auto pixels = p.pixels();
        ASSERT_TRUE(pixels);
        ASSERT_EQ(pixels->width, r.target_w);
        ASSERT_EQ(pixels->height, r.target_h);
        const int target = r.down ? r.target_h : r.target_w;
        const double step = static_cast<double>(size) / target; // source pixels under a target pixel
        int worst = 0;
        for (int y = 0; y < r.target_h; ++y)
            for (int x = 0; x < r.target_w; ++x) {
                const int k = r.down ? y : x;
                // The mean of the source over [k * step, (k + 1) * step).
                const double from = k * step, to = (k + 1) * step;
                double sum = 0;
                for (int i = static_cast<int>(from); i < size && i < to; ++i) {
                    const double cover = std::min<double>(i + 1, to) - std::max<double>(i, from);
                    sum += cover * (i < size * 3 / 4 ? i * 200 / (size * 3 / 4) : 255);
                }
                const int expected = static_cast<int>(std::lround(sum / (to - from)));
                const int got = pixels->pixels[(static_cast<std::size_t>(y) * r.target_w + x) * pixels->channels];
                worst = std::max(worst, std::abs(got - expected));
                if (worst > 6)
                    FAIL() << "pixel " << x << "," << y << " is " << got << ", the mean it covers " << expected;
            }
        EXPECT_LE(worst, 6);
    }
}

// For each orientation tag, the stored corner that the tag brings to the top left.
struct stored_corner {
    int orientation;
    bool stored_at_right;
    bool stored_at_bottom;
    bool quarter; // width and height swap
};
const stored_corner stored_corners[] = {{1, false, false, false}, {2, true, false, false}, {3, true, true, false},
                                        {4, false, true, false},  {5, false, false, true}, {6, false, true, true},
                                        {7, true, true, true},    {8, true, false, true}};

// Each orientation tag turns the stored picture upright: a red mark stored in the corner
// that the tag brings to the top left must end up there.
TEST(PreparePhoto, OrientationTagTurnsThePictureUprightAndIsReset)
{
    vexa_test::temp_dir dir;
    for (const auto& r : stored_corners) {
        SCOPED_TRACE(r.orientation);
        // 60 x 40 stored, the red mark in the chosen corner.
        auto pixels = solid(60, 40, {255, 255, 255});
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const int px = r.stored_at_right ? 59 - x : x, py = r.stored_at_bottom ? 39 - y : y;
                auto* p = &pixels.pixels[(static_cast<std::size_t>(py) * 60 + px) * 3];
                p[0] = 255, p[1] = 0, p[2] = 0;
            }
        const fs::path file = dir / ("o" + std::to_string(r.orientation) + ".jpg");
        photo_test::write(file, photo_test::with_orientation(photo_test::jpeg(pixels, 95), r.orientation));
        const fs::path copy = dir / ("copy" + std::to_string(r.orientation) + ".jpg");
        const auto photo = engine::prepare_photo(request(file, 0, 0, 95, copy));
        ASSERT_TRUE(photo.ok) << photo.error;
        EXPECT_EQ(photo.width, r.quarter ? 40 : 60);
        auto placed = decode(photo.jpeg);
        const auto corner = pixel(placed, 2, 2);
        ASSERT_EQ(corner.size(), 3u);
        EXPECT_GT(corner[0], 200);
        EXPECT_LT(corner[1], 60);
        // The copy is upright too, and says so: a viewer must not turn it again.
        engine::picture written;
        ASSERT_TRUE(written.read(copy)) << written.last_error();
        EXPECT_LE(written.orientation(), 1);
        EXPECT_GT(pixel(written, 2, 2).at(0), 200);
        EXPECT_LT(pixel(written, 2, 2).at(1), 60);
    }
}

// A photo stored turned is turned upright when it is brought down to its target, and a part
// of it is cut from the upright picture: a red mark that the tag brings to the top left and
// a blue one it brings to the bottom right end up there, in the whole and in the right half.
TEST(PreparePhoto, AScaledPhotoStoredTurnedComesUpright)
{
    vexa_test::temp_dir dir;
    for (const auto& r : stored_corners) {
        SCOPED_TRACE(r.orientation);
        // The red mark in the stored corner the tag brings to the top left, the blue one opposite.
        const int w = 240, h = 160, mark = 40;
        auto pixels = solid(w, h, {255, 255, 255});
        for (int y = 0; y < mark; ++y)
            for (int x = 0; x < mark; ++x) {
                const int rx = r.stored_at_right ? w - 1 - x : x, ry = r.stored_at_bottom ? h - 1 - y : y;
                auto* red = &pixels.pixels[(static_cast<std::size_t>(ry) * w + rx) * 3];
                red[1] = red[2] = 0;
                auto* blue = &pixels.pixels[(static_cast<std::size_t>(h - 1 - ry) * w + (w - 1 - rx)) * 3];
                blue[0] = blue[1] = 0;
            }
        const fs::path file = dir / ("turned" + std::to_string(r.orientation) + ".jpg");
        photo_test::write(file, photo_test::with_orientation(photo_test::jpeg(pixels, 95), r.orientation));
        const int up_w = r.quarter ? h : w, up_h = r.quarter ? w : h;
        const auto is = [](std::vector<int> got, std::vector<int> colour) {
            if (got.size() != colour.size())
                return false;
            for (std::size_t c = 0; c < got.size(); ++c)
                if (std::abs(got[c] - colour[c]) > 40)
                    return false;
            return true;
        };
        const std::vector<int> red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255};

        const auto whole = engine::prepare_photo(request(file, up_w / 2, up_h / 2, 95));
        ASSERT_TRUE(whole.ok) << whole.error;
        EXPECT_EQ(whole.source_width, up_w);
        ASSERT_EQ(whole.width, up_w / 2);
        ASSERT_EQ(whole.height, up_h / 2);
        auto p = decode(whole.jpeg);
        EXPECT_TRUE(is(pixel(p, 3, 3), red));
        EXPECT_TRUE(is(pixel(p, whole.width - 4, whole.height - 4), blue));
        EXPECT_TRUE(is(pixel(p, whole.width - 4, 3), white));
        EXPECT_TRUE(is(pixel(p, 3, whole.height - 4), white));

        const auto half = engine::prepare_photo(request(file, up_w / 4, up_h / 2, 95, {}, [](int pw, int ph) {
            return engine::photo_box{pw / 2, 0, pw / 2, ph};
        }));
        ASSERT_TRUE(half.ok) << half.error;
        ASSERT_EQ(half.width, up_w / 4);
        ASSERT_EQ(half.height, up_h / 2);
        auto q = decode(half.jpeg);
        EXPECT_TRUE(is(pixel(q, 3, 3), white));
        EXPECT_TRUE(is(pixel(q, half.width - 4, half.height - 4), blue));
    }
}

TEST(PreparePhoto, CmykStaysCmykAndGreyStaysGrey)
{
    vexa_test::temp_dir dir;
    photo_test::write(dir / "cmyk.jpg", photo_test::jpeg(solid(400, 400, {255, 0, 0, 0})));
    photo_test::write(dir / "grey.jpg", photo_test::jpeg(solid(400, 400, {90})));
    for (const char* name : {"cmyk.jpg", "grey.jpg"}) {
        SCOPED_TRACE(name);
        const auto photo = engine::prepare_photo(request(dir / name, 100, 100, 90));
        ASSERT_TRUE(photo.ok) << photo.error;
        auto p = decode(photo.jpeg);
        EXPECT_EQ(p.width(), 100);
        if (std::string(name) == "cmyk.jpg") {
            EXPECT_EQ(p.color_space(), engine::image_space::cmyk);
            const auto c = pixel(p, 50, 50);
            ASSERT_EQ(c.size(), 4u);
            EXPECT_GT(c[0], 230); // cyan
            EXPECT_LT(c[1], 25);
            EXPECT_LT(c[3], 25);
        } else {
            EXPECT_EQ(p.color_space(), engine::image_space::gray);
        }
    }
}

TEST(PreparePhoto, TransparencyIsPaintedOnWhite)
{
    vexa_test::temp_dir dir;
    photo_test::write(dir / "hole.png", photo_test::png_with_hole(100, 40, QColor(0, 0, 255)));
    const auto photo = engine::prepare_photo(request(dir / "hole.png", 100, 100, 95));
    ASSERT_TRUE(photo.ok) << photo.error;
    auto p = decode(photo.jpeg);
    EXPECT_EQ(p.format(), "JPEG");
    EXPECT_FALSE(p.has_alpha());
    const auto outside = pixel(p, 5, 5), inside = pixel(p, 50, 50);
    EXPECT_GT(outside.at(0), 240);
    EXPECT_GT(outside.at(2), 240);
    EXPECT_LT(inside.at(0), 40);
    EXPECT_GT(inside.at(2), 200);
}

TEST(PreparePhoto, PartsAreCutFromTheUprightPicture)
{
    vexa_test::temp_dir dir;
    // Left half red, right half blue, 200 x 100.
    auto pixels = solid(200, 100, {0, 0, 255});
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            auto* p = &pixels.pixels[(static_cast<std::size_t>(y) * 200 + x) * 3];
            p[0] = 255, p[2] = 0;
        }
    photo_test::write(dir / "spread.jpg", photo_test::jpeg(pixels, 95));
    const auto right = engine::prepare_photo(request(dir / "spread.jpg", 0, 0, 95, {}, [](int w, int h) {
        return engine::photo_box{w / 2 - 10, 0, w / 2 + 10, h};
    }));
    ASSERT_TRUE(right.ok) << right.error;
    EXPECT_EQ(right.width, 110);
    EXPECT_EQ(right.height, 100);
    auto p = decode(right.jpeg);
    EXPECT_GT(pixel(p, 2, 50).at(0), 200);   // the 10 pixels of extension are red
    EXPECT_GT(pixel(p, 60, 50).at(2), 200);  // then blue
}

// The Y sampling factors of a colour JPEG's frame header ({0, 0} when there is none).
std::pair<int, int> luma_sampling(const std::string& jpeg)
{
    const std::size_t at = awkward::frame_header(jpeg);
    if (at == std::string::npos || at + 12 > jpeg.size() || jpeg[at + 9] != 3)
        return {0, 0};
    const auto factors = static_cast<unsigned char>(jpeg[at + 11]);
    return {factors >> 4, factors & 15};
}

// A camera photo (colour at half resolution each way) brought down by more than that keeps
// its colour detail: stripes of red and blue 5 pixels wide, brought down by 2.5, stay red and
// blue stripes 2 pixels wide instead of running together into purple (at the file's
// subsampling the colour would have one sample for a pair of stripes: red less blue 104 at
// most).
TEST(PreparePhoto, FineColourDetailOfAPhotoBroughtDownSurvives)
{
    vexa_test::temp_dir dir;
    auto pixels = solid(1000, 600, {0, 0, 255});
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x)
            if ((x / 5) % 2 == 0) {
                auto* p = &pixels.pixels[(static_cast<std::size_t>(y) * 1000 + x) * 3];
                p[0] = 255, p[2] = 0;
            }
    awkward::jpeg_options o;
    o.quality = 95;
    o.luma_h = 2;
    o.luma_v = 2;
    photo_test::write(dir / "stripes.jpg", awkward::jpeg(pixels, o));
    const auto photo = engine::prepare_photo(request(dir / "stripes.jpg", 400, 240, 90, {}, nullptr));
    ASSERT_TRUE(photo.ok) << photo.error;
    auto p = decode(photo.jpeg);
    auto got = p.pixels();
    ASSERT_TRUE(got);
    int reddest = 0, bluest = 0;
    for (int x = 8; x < 392; ++x) {
        const std::uint8_t* at = got->at(x, 120);
        reddest = std::max(reddest, at[0] - at[2]);
        bluest = std::max(bluest, at[2] - at[0]);
    }
    EXPECT_GT(reddest, 200);
    EXPECT_GT(bluest, 200);
}

// A colour photo keeps all the colour detail its file has (at high quality: at the target's
// full resolution where the file's colour holds that much, else at the file's subsampling;
// below it at half each way, as before), and every plane is brought down to the same place: a
// smooth gradient of red across and blue down comes out as the same gradient at the target's
// pixels, whatever the file's subsampling, the decoder's scale (1/2, 3/8, 7/8, whole), odd
// sizes and parts.
TEST(PreparePhoto, ColourKeepsTheDetailItsFileHoldsAndItsPlace)
{
    vexa_test::temp_dir dir;
    struct row {
        int luma_h, luma_v;
        int width, height;
        int target_w, target_h;
        int quality;
        engine::photo_box part; // empty: the whole
        std::pair<int, int> sampling;
        int tolerance = 8; // off the gradient at most
    };
    const row rows[] = {
        // Brought down by the file's subsampling or more: the colour at the target's full
        // resolution, which the file's colour still fills (where the decoder's scale keeps
        // it: libjpeg decodes the colour of a 2 x 1 or 1 x 2 file at 1/2 at half Y's size).
        {2, 2, 1000, 600, 480, 288, 90, {}, {1, 1}},
        {2, 2, 997, 601, 390, 235, 92, {}, {1, 1}}, // at 1/2
        {2, 1, 1000, 600, 480, 288, 90, {}, {2, 1}},
        {1, 2, 999, 603, 450, 271, 95, {}, {1, 2}},
        {1, 1, 1000, 600, 480, 288, 90, {}, {1, 1}},
        {1, 1, 1000, 600, 480, 288, 80, {}, {2, 2}},
        {2, 2, 1000, 600, 480, 288, 80, {}, {2, 2}},
        // Brought down by less: the file's own subsampling, along each axis where it is less.
        {2, 2, 1001, 599, 860, 514, 90, {}, {2, 2}},            // decoded at 7/8
        {2, 2, 1000, 600, 700, 300, 90, {}, {2, 1}},            // half the height, 0.7 of the width
        {2, 1, 1000, 600, 350, 210, 90, {}, {2, 1}},            // at 3/8
        {2, 2, 1000, 600, 999, 600, 90, {1, 0, 999, 600}, {2, 2}}, // whole, a column cut
        // A gradient of 10 levels a pixel, whose colour is kept for pairs of rows and columns.
        {2, 2, 61, 37, 29, 17, 90, {}, {1, 1}, 12},
        {2, 2, 1000, 600, 200, 150, 90, {300, 100, 400, 300}, {1, 1}},
        {2, 1, 1000, 600, 123, 301, 90, {501, 0, 250, 600}, {2, 1}},
        {1, 1, 1000, 600, 333, 111, 90, {17, 403, 999 - 17, 197}, {1, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height) + " at " + std::to_string(r.luma_h) +
                     "x" + std::to_string(r.luma_v) + " to " + std::to_string(r.target_w) + " x " +
                     std::to_string(r.target_h) + " q" + std::to_string(r.quality) + " part at " +
                     std::to_string(r.part.x) + "," + std::to_string(r.part.y));
        const engine::photo_box box = r.part.width > 0 ? r.part : engine::photo_box{0, 0, r.width, r.height};
        const auto red = [&](double x) { return 30 + 200 * x / (r.width - 1); };
        const auto blue = [&](double y) { return 220 - 180 * y / (r.height - 1); };
        auto pixels = solid(r.width, r.height, {0, 0, 0});
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                auto* p = &pixels.pixels[(static_cast<std::size_t>(y) * r.width + x) * 3];
                p[0] = static_cast<std::uint8_t>(std::lround(red(x)));
                p[1] = 120;
                p[2] = static_cast<std::uint8_t>(std::lround(blue(y)));
            }
        awkward::jpeg_options o;
        o.quality = 95;
        o.luma_h = r.luma_h;
        o.luma_v = r.luma_v;
        const fs::path file = dir / "gradient.jpg";
        photo_test::write(file, awkward::jpeg(pixels, o));
        const auto photo = engine::prepare_photo(request(file, r.target_w, r.target_h, r.quality, {}, [&](int, int) {
            return box;
        }));
        ASSERT_TRUE(photo.ok) << photo.error;
        EXPECT_EQ(photo.width, r.target_w);
        EXPECT_EQ(photo.height, r.target_h);
        EXPECT_EQ(luma_sampling(photo.jpeg), r.sampling);
        auto p = decode(photo.jpeg);
        auto got = p.pixels();
        ASSERT_TRUE(got);
        ASSERT_EQ(got->width, r.target_w);
        ASSERT_EQ(got->height, r.target_h);
        ASSERT_EQ(got->channels, 3);
        int worst = 0;
        for (int y = 0; y < r.target_h; ++y)
            for (int x = 0; x < r.target_w; ++x) {
                // The middle of the target pixel, in the source's pixels.
                const double sx = box.x + (x + 0.5) * box.width / r.target_w - 0.5;
                const double sy = box.y + (y + 0.5) * box.height / r.target_h - 0.5;
                const std::uint8_t* at = got->at(x, y);
                const int off = std::max({std::abs(at[0] - static_cast<int>(std::lround(red(sx)))),
                                          std::abs(at[1] - 120), std::abs(at[2] - static_cast<int>(std::lround(blue(sy))))});
                worst = std::max(worst, off);
                if (off > r.tolerance)
                    FAIL() << "pixel " << x << "," << y << " is " << int(at[0]) << "," << int(at[1]) << "," << int(at[2])
                           << ", the gradient there " << red(sx) << ",120," << blue(sy);
            }
        EXPECT_LE(worst, r.tolerance);
    }
}

TEST(PreparePhoto, FilesThatAreNoPhotographsFailWithTheirName)
{
    vexa_test::temp_dir dir;
    const auto good = photo_test::jpeg(solid(300, 300, {10, 200, 10}));
    photo_test::write(dir / "empty.jpg", "");
    photo_test::write(dir / "text.jpg", "this is not a picture at all");
    photo_test::write(dir / "cut.jpg", good.substr(0, good.size() / 3));
    std::filesystem::create_directory(dir / "folder.jpg");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"empty.jpg", "the file is empty"},
                 {"text.jpg", ""},
                 {"cut.jpg", ""},
                 {"missing.jpg", "the file does not exist"},
                 {"folder.jpg", "it is a folder, not a file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto photo = engine::prepare_photo(request(dir / c.name, 100, 100, 90));
        EXPECT_FALSE(photo.ok);
        EXPECT_TRUE(photo.jpeg.empty());
        EXPECT_NE(photo.error.find(c.name), std::string::npos) << photo.error;
        EXPECT_NE(photo.error.find(c.reason), std::string::npos) << photo.error;
    }
}

// A CMYK JPEG's inks are what the file means, whether its samples are stored inverted under
// Adobe's marker or as they are without it: placed as it is, scaled down, or cut to a part.
TEST(PreparePhoto, CmykInksAreTheFilesWithOrWithoutTheAdobeMarker)
{
    vexa_test::temp_dir dir;
    const auto cyan = solid(160, 160, {255, 0, 0, 0});
    photo_test::write(dir / "adobe.jpg", awkward::jpeg(cyan, {.adobe = true}));
    photo_test::write(dir / "plain.jpg", awkward::jpeg(cyan, {.adobe = false}));
    const auto left_half = [](int w, int h) { return engine::photo_box{0, 0, w / 2, h}; };
    struct placing {
        const char* what;
        int target;
        std::function<engine::photo_box(int, int)> part;
    };
    const placing placings[] = {{"as it is", 0, {}}, {"scaled down", 40, {}}, {"a part", 0, left_half}};
    for (const char* name : {"adobe.jpg", "plain.jpg"})
        for (const placing& p : placings) {
            SCOPED_TRACE(std::string(name) + ", " + p.what);
            const auto photo = engine::prepare_photo(request(dir / name, p.target, p.target, 95, {}, p.part));
            ASSERT_TRUE(photo.ok) << photo.error;
            const auto inks = awkward::inks_at(photo.jpeg, photo.width / 2, photo.height / 2);
            ASSERT_EQ(inks.size(), 4u);
            EXPECT_GT(inks[0], 230);
            EXPECT_LT(inks[1], 25);
            EXPECT_LT(inks[2], 25);
            EXPECT_LT(inks[3], 25);
        }
    // Decoded as a picture, from its file and from memory.
    for (const char* name : {"adobe.jpg", "plain.jpg"}) {
        SCOPED_TRACE(name);
        engine::picture from_file, from_memory;
        ASSERT_TRUE(from_file.read(dir / name)) << from_file.last_error();
        ASSERT_TRUE(from_memory.read_memory(vexa_test::read_file(dir / name))) << from_memory.last_error();
        for (engine::picture* p : {&from_file, &from_memory}) {
            const auto c = pixel(*p, 80, 80);
            ASSERT_EQ(c.size(), 4u);
            EXPECT_GT(c[0], 230);
            EXPECT_LT(c[3], 25);
        }
    }
}

// A header may claim up to 65535 pixels a side whatever follows it. A picture that would need
// gigabytes where it is placed is refused by its size before anything is decoded.
TEST(PreparePhoto, PicturesTooLargeToDecodeAreRefusedByTheirHeader)
{
    vexa_test::temp_dir dir;
    const auto small_jpeg = awkward::jpeg(solid(64, 64, {200, 30, 30}));
    QImage small_png(64, 64, QImage::Format_RGB32);
    small_png.fill(QColor(200, 30, 30));
    auto tiff = awkward::tiff({awkward::tiff_solid(64, 64, {200, 30, 30}, 8, 2)});
    // The width and height are the first two entries of the directory at offset 8.
    for (const std::size_t at : {std::size_t{8 + 2 + 8}, std::size_t{8 + 2 + 12 + 8}})
        tiff.replace(at, 4, std::string("\x60\xea\0\0", 4)); // 60000
    photo_test::write(dir / "huge.jpg", awkward::claiming(small_jpeg, 60000, 60000));
    photo_test::write(dir / "huge_turned.jpg", photo_test::with_orientation(awkward::claiming(small_jpeg, 60000, 60000), 6));
    photo_test::write(dir / "huge_cmyk.jpg", awkward::claiming(awkward::jpeg(solid(64, 64, {0, 255, 255, 0})), 60000, 60000));
    photo_test::write(dir / "huge.png", awkward::png_claiming(awkward::png(small_png), 60000, 60000));
    photo_test::write(dir / "huge.tif", tiff);
    // Placed at its own size, every pixel of it would be needed, whole or in part.
    const auto left_half = [](int w, int h) { return engine::photo_box{0, 0, w / 2, h}; };
    const std::pair<const char*, std::function<engine::photo_box(int, int)>> cases[] = {
        {"huge.jpg", left_half}, {"huge.jpg", {}},      {"huge_turned.jpg", {}}, {"huge_cmyk.jpg", left_half},
        {"huge.png", {}},        {"huge.tif", {}}};
    for (const auto& [name, part] : cases) {
        SCOPED_TRACE(name);
        const auto photo = engine::prepare_photo(request(dir / name, 0, 0, 90, {}, part));
        EXPECT_FALSE(photo.ok);
        EXPECT_EQ(photo.error, std::string(name) + ": the picture is too large to be placed (60000 x 60000 pixels)");
    }
    // Decoded whole as a picture (a fill or sheet picture, a picture any tool places), from
    // its file or from memory: refused the same way.
    for (const char* name : {"huge.png", "huge.tif", "huge_cmyk.jpg"}) {
        SCOPED_TRACE(name);
        engine::picture from_file, from_memory;
        EXPECT_FALSE(from_file.read(dir / name));
        EXPECT_NE(from_file.last_error().find("it is too large (60000 x 60000 pixels)"), std::string::npos)
            << from_file.last_error();
        EXPECT_FALSE(from_memory.read_memory(vexa_test::read_file(dir / name)));
        EXPECT_NE(from_memory.last_error().find("it is too large (60000 x 60000 pixels)"), std::string::npos)
            << from_memory.last_error();
        if (std::string(name).ends_with(".jpg"))
            continue; // a JPEG is placed as it is, not decoded
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document());
        pdf.append_page();
        EXPECT_LT(pdf.insert_image(0, 0, 100, 100, dir / name), 0);
        EXPECT_NE(pdf.last_error().find("too large"), std::string::npos) << pdf.last_error();
    }
}

// A header oddity the decoder warns about but that leaves every pixel whole (a JFIF revision
// it does not know) is no damage, however the photo is prepared; lost data still is.
TEST(PreparePhoto, HeaderOdditiesAreNoDamage)
{
    vexa_test::temp_dir dir;
    const auto pixels = solid(160, 120, {200, 30, 30}, {30, 200, 30}, 40);
    const std::string odd = awkward::jfif_revision(awkward::jpeg(pixels, {.dpi = 72}), 2);
    ASSERT_EQ(odd[11], 2);
    photo_test::write(dir / "jfif2.jpg", odd);
    photo_test::write(dir / "jfif2_turned.jpg", photo_test::with_orientation(odd, 3));
    photo_test::write(dir / "jfif2_cut.jpg", odd.substr(0, odd.size() * 2 / 3));
    struct preparing {
        const char* name;
        int target;
    };
    const preparing cases[] = {{"jfif2.jpg", 0}, {"jfif2.jpg", 40}, {"jfif2_turned.jpg", 0}};
    for (const preparing& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(c.target));
        const auto photo = engine::prepare_photo(request(dir / c.name, c.target, c.target, 95));
        ASSERT_TRUE(photo.ok) << photo.error;
        auto p = decode(photo.jpeg);
        // Turned half round, the green corner is at the bottom right.
        const bool turned = std::string(c.name).find("turned") != std::string::npos;
        const auto corner = turned ? pixel(p, p.width() - 3, p.height() - 3) : pixel(p, 2, 2);
        const auto middle = pixel(p, p.width() / 2, p.height() / 2);
        ASSERT_EQ(corner.size(), 3u);
        EXPECT_GT(corner[1], 150) << "the green corner";
        EXPECT_GT(middle[0], 150) << "the red rest";
    }
    for (const int target : {0, 40}) {
        const auto photo = engine::prepare_photo(request(dir / "jfif2_cut.jpg", target, target, 95));
        EXPECT_FALSE(photo.ok);
        EXPECT_NE(photo.error.find("jfif2_cut.jpg: the picture is damaged"), std::string::npos) << photo.error;
    }
}

// PDF's DCT filter reads Huffman-coded JPEGs: an arithmetic-coded photo, baseline or
// progressive, comes out Huffman-coded.
TEST(PreparePhoto, ArithmeticCodedJpegsAreCodedAgain)
{
    vexa_test::temp_dir dir;
    const auto pixels = solid(120, 80, {200, 30, 30}, {30, 200, 30}, 20);
    struct coding {
        const char* name;
        awkward::jpeg_options options;
    };
    const coding codings[] = {{"arithmetic.jpg", {.arithmetic = true}},
                              {"progressive.jpg", {.progressive = true}},
                              {"arithmetic_progressive.jpg", {.progressive = true, .arithmetic = true}},
                              {"grey_arithmetic.jpg", {.arithmetic = true}}};
    for (const coding& c : codings) {
        SCOPED_TRACE(c.name);
        const bool grey = std::string(c.name).starts_with("grey");
        const std::string bytes = awkward::jpeg(grey ? solid(120, 80, {90}) : pixels, c.options);
        photo_test::write(dir / c.name, bytes);
        const auto photo = engine::prepare_photo(request(dir / c.name, 0, 0, 95));
        ASSERT_TRUE(photo.ok) << photo.error;
        const auto head = engine::jpeg_markers::scan(photo.jpeg.data(), photo.jpeg.size());
        EXPECT_TRUE(head.frame);
        EXPECT_FALSE(head.arithmetic);
        EXPECT_EQ(photo.width, 120);
        EXPECT_EQ(photo.height, 80);
        auto p = decode(photo.jpeg);
        const auto corner = pixel(p, 5, 5), middle = pixel(p, 60, 40);
        ASSERT_EQ(corner.size(), grey ? 1u : 3u);
        if (!grey) {
            EXPECT_LT(corner[0], 70);
            EXPECT_GT(corner[1], 160);
            EXPECT_GT(middle[0], 160);
            EXPECT_LT(middle[1], 70);
        } else {
            EXPECT_NEAR(middle[0], 90, 6);
        }
    }
}

} // namespace

namespace {

// Spooled images are read back from their temporary file when the document is written: the
// file holds each JPEG as it was given, once, however often it is placed.
TEST(SpooledImages, AreWrittenWholeAndOnce)
{
    vexa_test::temp_dir dir;
    const auto red = photo_test::jpeg(solid(64, 64, {250, 10, 10}));
    const auto cmyk = photo_test::jpeg(solid(64, 64, {0, 0, 255, 0}));
    engine::pdf_engine pdf;
    engine::image_policy policy;
    policy.spool = true;
    pdf.set_image_policy(policy);
    ASSERT_TRUE(pdf.create_document(dir / "spooled.pdf"));
    pdf.append_page();
    pdf.set_page_width(200);
    pdf.set_page_height(100);
    const auto span = [](const std::string& s) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    const int first = pdf.insert_image(0, 0, 100, 100, span(red));
    EXPECT_GE(first, 0);
    EXPECT_EQ(pdf.insert_image(100, 50, 50, 50, span(red)), first);
    EXPECT_GE(pdf.insert_image(100, 0, 100, 50, span(cmyk)), 0);
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    const std::string file = vexa_test::read_file(dir / "spooled.pdf");
    const auto count = [&](const std::string& needle) {
        int n = 0;
        for (auto at = file.find(needle); at != std::string::npos; at = file.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(red), 1);
    EXPECT_EQ(count(cmyk), 1);
    EXPECT_NE(file.find("/Decode [ 1 0 1 0 1 0 1 0 ]"), std::string::npos);
    const auto check = vexa_test::run_command({"qpdf", "--check", (dir / "spooled.pdf").string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
}

} // namespace

namespace {

// A photo's ICC profile describes its colours in the PDF: [/ICCBased profile] with as many
// components as the image, one profile object per document; a profile for another number of
// components is left out. The profile survives the preparation.
TEST(PhotoProfiles, EmbeddedAsIccBased)
{
    const fs::path profiles = "/usr/share/color/icc/ghostscript";
    const std::string rgb = vexa_test::read_file(profiles / "srgb.icc");
    const std::string cmyk = vexa_test::read_file(profiles / "default_cmyk.icc");
    if (rgb.empty() || cmyk.empty())
        GTEST_SKIP() << "no ICC profiles of Ghostscript on this machine";
    vexa_test::temp_dir dir;
    const auto rgb_photo = photo_test::with_icc(photo_test::jpeg(solid(64, 64, {200, 100, 50})), rgb);
    const auto rgb_other = photo_test::with_icc(photo_test::jpeg(solid(64, 64, {20, 100, 250})), rgb);
    const auto cmyk_photo = photo_test::with_icc(photo_test::jpeg(solid(64, 64, {0, 255, 0, 0})), cmyk);
    const auto grey_photo = photo_test::with_icc(photo_test::jpeg(solid(64, 64, {128})), rgb);
    engine::pdf_engine pdf;
    ASSERT_TRUE(pdf.create_document(dir / "icc.pdf"));
    pdf.append_page();
    const auto span = [](const std::string& s) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    for (const auto* photo : {&rgb_photo, &rgb_other, &cmyk_photo, &grey_photo})
        EXPECT_GE(pdf.insert_image(0, 0, 50, 50, span(*photo)), 0) << pdf.last_error();
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    const auto json = vexa_test::run_command({"qpdf", "--json", "--json-key=qpdf", (dir / "icc.pdf").string()}).output;
    const auto count = [&](const std::string& needle) {
        int n = 0;
        for (auto at = json.find(needle); at != std::string::npos; at = json.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\"/ICCBased\""), 3); // the RGB photos and the CMYK one
    EXPECT_EQ(count("\"/Alternate\": \"/DeviceRGB\""), 1); // the two RGB photos share one profile
    EXPECT_EQ(count("\"/Alternate\": \"/DeviceCMYK\""), 1);
    EXPECT_EQ(count("\"/ColorSpace\": \"/DeviceGray\""), 1);
    EXPECT_EQ(count("\"/Decode\""), 1);   // CMYK keeps its inverted Decode
    const auto check = vexa_test::run_command({"qpdf", "--check", (dir / "icc.pdf").string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;

    // Scaled down by the preparation or only encoded again, the photo keeps its profile.
    photo_test::write(dir / "big.jpg", photo_test::with_icc(photo_test::jpeg(solid(800, 600, {200, 100, 50})), rgb));
    photo_test::write(dir / "rgb.jpg", rgb_photo);
    photo_test::write(dir / "cmyk.jpg", cmyk_photo);
    for (const auto& [name, target] : {std::pair{"big.jpg", 200}, {"rgb.jpg", 0}, {"cmyk.jpg", 0}}) {
        SCOPED_TRACE(name);
        const auto prepared = engine::prepare_photo(request(dir / name, target, target * 3 / 4, 85));
        ASSERT_TRUE(prepared.ok) << prepared.error;
        EXPECT_NE(prepared.jpeg.find("ICC_PROFILE"), std::string::npos);
    }
}

} // namespace

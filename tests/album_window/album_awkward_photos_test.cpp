// The album step replayed through the runner over photo files as customers hand them in:
// every colour space and coding, stored turned under each orientation tag, tiny, long,
// claiming more pixels than they hold, broken, or named with spaces, quotes and percent
// signs. A placed photo is checked on its rendered page (its turn shows by its coloured
// corners, its colours by their red, green and blue), a photo left out by what the run says.
#include "album/album_furniture.h"
#include "album_replay.h"
#include "album_window/album_window.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "engine/awkward_photo_fixtures.h"
#include "engine/jpeg_markers.h"
#include "engine/photo_fixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using album_replay::run_replay;
using photo_test::solid;
using vexa_test::run_command;

// ---- the photos

// A photo 240 x 160 pixels as seen, at 72 dpi (240 x 160 points), with its red top-left and
// blue top-right corners, in grey, RGB or CMYK.
enum class space { grey, rgb, cmyk };
engine::raster cornered(int orientation, space s = space::rgb)
{
    const engine::raster rgb = awkward::stored_turned(240, 160, orientation);
    if (s == space::rgb)
        return rgb;
    engine::raster out;
    out.width = rgb.width;
    out.height = rgb.height;
    out.channels = s == space::grey ? 1 : 4;
    for (std::size_t i = 0; i < rgb.pixels.size(); i += 3) {
        const bool red = rgb.pixels[i] > 200, blue = rgb.pixels[i + 2] > 200;
        if (s == space::grey) {
            out.pixels.push_back(red ? 250 : blue ? 0 : 150);
            continue;
        }
        // Inks: red is magenta and yellow, blue cyan and magenta, the rest a light grey.
        const std::array<std::uint8_t, 4> inks = red ? std::array<std::uint8_t, 4>{0, 255, 255, 0}
                                                 : blue ? std::array<std::uint8_t, 4>{255, 255, 0, 0}
                                                        : std::array<std::uint8_t, 4>{0, 0, 0, 100};
        out.pixels.insert(out.pixels.end(), inks.begin(), inks.end());
    }
    return out;
}

std::string jpeg(const engine::raster& pixels, awkward::jpeg_options o = {})
{
    o.dpi = 72;
    return awkward::jpeg(pixels, o);
}

// A QImage of one colour, saved as PNG at 72 dpi.
std::string png(QImage image)
{
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return awkward::png(image);
}

std::string filled_png(QImage::Format format, QColor colour, int width = 240, int height = 160)
{
    QImage image(width, height, format);
    image.fill(colour);
    return png(image);
}

// A PNG transparent but for an opaque block in its middle.
std::string png_with_block(QImage::Format format, QColor colour)
{
    QImage image(240, 160, format);
    image.fill(Qt::transparent);
    for (int y = 40; y < 120; ++y)
        for (int x = 60; x < 180; ++x)
            image.setPixelColor(x, y, colour);
    return png(image);
}

std::string tiff_of(const engine::raster& pixels, int orientation)
{
    awkward::tiff_page page;
    page.width = pixels.width;
    page.height = pixels.height;
    page.samples = pixels.channels;
    page.photometric = pixels.channels == 4 ? 5 : pixels.channels == 1 ? 1 : 2;
    page.orientation = orientation;
    page.dpi = 72;
    page.values.assign(pixels.pixels.begin(), pixels.pixels.end());
    return awkward::tiff({page});
}

awkward::tiff_page tiff_page(std::vector<std::uint16_t> colour, int bits, int photometric, int extra = 0)
{
    auto page = awkward::tiff_solid(240, 160, std::move(colour), bits, photometric, extra);
    page.dpi = 72;
    return page;
}

// ---- what a placed photo looks like

// A spot of the rendered page: where (fractions of the page across and down from its top
// left) and the colour it must show.
struct spot {
    double x, y;
    int r, g, b;
};
const std::vector<spot> corners = {{0.1, 0.1, 230, 20, 20}, {0.9, 0.1, 20, 20, 230}, {0.5, 0.6, 150, 150, 150}};
const std::vector<spot> red_all_over = {{0.1, 0.1, 200, 30, 30}, {0.5, 0.5, 200, 30, 30}, {0.9, 0.9, 200, 30, 30}};
// The same in inks, as MuPDF shows them without a colour profile.
const std::vector<spot> cmyk_corners = {{0.1, 0.1, 240, 15, 15}, {0.9, 0.1, 15, 15, 240}, {0.5, 0.6, 155, 155, 155}};
std::vector<spot> all_over(int r, int g, int b)
{
    return {{0.05, 0.05, r, g, b}, {0.5, 0.5, r, g, b}, {0.95, 0.95, r, g, b}};
}
const std::vector<spot> block_on_white = {{0.05, 0.05, 255, 255, 255}, {0.5, 0.5, 200, 30, 30}, {0.95, 0.95, 255, 255, 255}};

struct placed_case {
    std::string file;
    std::function<std::string()> bytes;
    std::vector<spot> spots;
    double width_pt = 240, height_pt = 160; // the page as seen
};

std::vector<placed_case> placed_cases()
{
    std::vector<placed_case> cases = {
        {"rgb.jpg", [] { return jpeg(cornered(1)); }, corners},
        {"grey.jpg", [] { return jpeg(cornered(1, space::grey)); },
         {{0.1, 0.1, 250, 250, 250}, {0.9, 0.1, 0, 0, 0}, {0.5, 0.6, 150, 150, 150}}},
        {"cmyk_adobe.jpg", [] { return jpeg(cornered(1, space::cmyk), {.adobe = true}); },
         cmyk_corners},
        {"cmyk_without_adobe_marker.jpg", [] { return jpeg(cornered(1, space::cmyk), {.adobe = false}); },
         cmyk_corners},
        {"cmyk_without_adobe_marker_turned.jpg",
         [] { return photo_test::with_orientation(jpeg(cornered(6, space::cmyk), {.adobe = false}), 6); },
         cmyk_corners},
        {"progressive.jpg", [] { return jpeg(cornered(1), {.progressive = true}); }, corners},
        {"arithmetic.jpg", [] { return jpeg(cornered(1), {.arithmetic = true}); }, corners},
        // A broken EXIF block: its first directory lies past the end, or holds more entries
        // than the block has room for. The photo is taken as it is stored.
        {"exif_pointing_nowhere.jpg",
         [] { return photo_test::with_exif(jpeg(cornered(1)), std::string("II*\0\xff\xff\xff\x7f", 8)); }, corners},
        {"exif_cut_short.jpg",
         [] { return photo_test::with_exif(jpeg(cornered(1)), std::string("II*\0\x08\0\0\0\xff\xff\x12\x01\x03\0", 14)); },
         corners},
        // A JFIF revision the decoder does not know: a warning, every pixel whole.
        {"jfif_revision_2.jpg", [] { return awkward::jfif_revision(jpeg(cornered(1)), 2); }, corners},
        {"png_named.jpg", [] { return filled_png(QImage::Format_RGB32, QColor(200, 30, 30)); }, red_all_over},
        {"alpha.png", [] { return png_with_block(QImage::Format_ARGB32, QColor(200, 30, 30)); }, block_on_white},
        {"alpha16.png", [] { return png_with_block(QImage::Format_RGBA64, QColor(200, 30, 30)); }, block_on_white},
        {"deep16.png", [] { return filled_png(QImage::Format_RGBX64, QColor(200, 30, 30)); }, red_all_over},
        {"grey16.png", [] { return filled_png(QImage::Format_Grayscale16, QColor(90, 90, 90)); }, all_over(90, 90, 90)},
        {"palette.png",
         [] {
             QImage image(240, 160, QImage::Format_RGB32);
             image.fill(QColor(200, 30, 30));
             return png(image.convertToFormat(QImage::Format_Indexed8));
         },
         red_all_over},
        // The first page of a TIFF of several is the photo.
        {"pages.tif",
         [] {
             return awkward::tiff({tiff_page({200, 30, 30}, 8, 2), tiff_page({30, 200, 30}, 8, 2),
                                   tiff_page({30, 30, 200}, 8, 2)});
         },
         red_all_over},
        {"cmyk.tif", [] { return awkward::tiff({tiff_page({0, 255, 255, 0}, 8, 5)}); }, all_over(240, 15, 15)},
        {"deep16.tif", [] { return awkward::tiff({tiff_page({51400, 7710, 7710}, 16, 2)}); }, red_all_over},
        {"rgba.tif", [] { return awkward::tiff({tiff_page({200, 30, 30, 255}, 8, 2, 2)}); }, red_all_over},
        {"turned.tif", [] { return tiff_of(cornered(6), 6); }, corners},
        {"one_pixel.jpg", [] { return jpeg(solid(1, 1, {200, 30, 30})); }, red_all_over, 1, 1},
        {"long.jpg", [] { return jpeg(solid(30000, 20, {200, 30, 30})); }, red_all_over, 30000, 20},
    };
    // Every orientation tag: stored turned or mirrored, seen upright.
    for (int o = 1; o <= 8; ++o)
        cases.push_back({"orientation" + std::to_string(o) + ".jpg", [o] { return photo_test::with_orientation(jpeg(cornered(o)), o); }, corners});
    return cases;
}

// ---- the page as rendered

struct rendering {
    int width = 0, height = 0;
    std::string rgb;
    std::array<int, 3> at(double x, double y) const
    {
        const int px = std::clamp(static_cast<int>(x * width), 0, width - 1);
        const int py = std::clamp(static_cast<int>(y * height), 0, height - 1);
        const std::size_t i = (static_cast<std::size_t>(py) * width + px) * 3;
        return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                static_cast<unsigned char>(rgb[i + 2])};
    }
};

// Every page of `pdf` rendered at 20 dpi by MuPDF.
std::vector<rendering> render(const fs::path& pdf, const fs::path& scratch)
{
    fs::create_directories(scratch);
    const auto drawn = run_command({"mutool", "draw", "-q", "-r", "20", "-c", "rgb", "-o",
                                    (scratch / "page%d.ppm").string(), pdf.string()});
    EXPECT_EQ(drawn.exit_code, 0) << drawn.output;
    std::vector<rendering> pages;
    for (int page = 1; fs::exists(scratch / ("page" + std::to_string(page) + ".ppm")); ++page) {
        const std::string ppm = vexa_test::read_file(scratch / ("page" + std::to_string(page) + ".ppm"));
        std::istringstream header(ppm);
        std::string magic;
        int max = 0;
        rendering r;
        header >> magic >> r.width >> r.height >> max;
        const auto start = static_cast<std::size_t>(header.tellg()) + 1;
        EXPECT_EQ(magic, "P6");
        r.rgb = ppm.substr(start);
        EXPECT_EQ(r.rgb.size(), static_cast<std::size_t>(r.width) * r.height * 3);
        pages.push_back(std::move(r));
    }
    return pages;
}

std::string listed_outputs(const std::string& output)
{
    std::string listed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("output: ", 0) == 0)
            listed += line + "\n";
    return listed;
}

void write_script(const fs::path& script, const std::string& line)
{
    photo_test::write(script, "Description~album\r\njpeg_pdf\r\n" + line + "\r\n");
}

// Each photo on a page of its own, sized from it: placed as it is, and brought down to
// 20 dpi (its pixels scaled, and cut from a picture stored turned).
class album_awkward_photos : public ::testing::TestWithParam<const char*> {};

TEST_P(album_awkward_photos, every_photo_is_placed_upright_whole_and_in_its_colours)
{
    vexa_test::temp_dir dir;
    const fs::path in = dir.path() / "in";
    fs::create_directories(in);
    const auto cases = placed_cases();
    std::vector<fs::path> inputs;
    for (const placed_case& c : cases) {
        inputs.push_back(in / c.file);
        photo_test::write(inputs.back(), c.bytes());
    }
    // A duplex album (the album's default) of an odd page count is not made: the first photo
    // comes again at the end to pair the pages off.
    if (inputs.size() % 2 != 0)
        inputs.push_back(inputs.front());
    const fs::path script = dir.path() / "album.sts";
    write_script(script, std::string("combine_jpegs~1|split_jpeg~0") + GetParam());
    const auto run = run_replay(dir.path(), script, inputs);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const fs::path album = in / "rgb_All.pdf";
    EXPECT_EQ(listed_outputs(run.output), "output: " + album.string() + "\n") << run.output;
    // The one warning: a page a sheet leaves its cut marks (ticked by default) off the sheet.
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("warning") != std::string::npos)
            EXPECT_EQ(line, "warning: " + album::cut_marks_off_sheet_note().toStdString()) << run.output;
    EXPECT_EQ(run_command({"qpdf", "--check", album.string()}).exit_code, 0);
    // Every photo is a JPEG of a coding PDF's DCT filter reads: none is arithmetic-coded.
    const std::string bytes = vexa_test::read_file(album);
    int photos = 0;
    for (std::size_t at = bytes.find("\xff\xd8\xff"); at != std::string::npos; at = bytes.find("\xff\xd8\xff", at + 3)) {
        const auto head = engine::jpeg_markers::scan(bytes.data() + at, bytes.size() - at);
        if (!head.frame)
            continue;
        ++photos;
        EXPECT_FALSE(head.arithmetic) << "the JPEG at byte " << at;
    }
    EXPECT_GT(photos, 0) << "the same photo placed twice is kept once";
    const auto pages = render(album, dir.path() / "pages");
    ASSERT_EQ(pages.size(), inputs.size()) << "one page a photo";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const placed_case& c = cases[i];
        SCOPED_TRACE(inputs[i].filename().string());
        const rendering& page = pages[i];
        // The page is the photo's size as seen, at 20 dpi (a pixel at least).
        EXPECT_NEAR(page.width, std::max(1.0, c.width_pt * 20 / 72), 1.01);
        EXPECT_NEAR(page.height, std::max(1.0, c.height_pt * 20 / 72), 1.01);
        for (const spot& s : c.spots) {
            const auto got = page.at(s.x, s.y);
            EXPECT_NEAR(got[0], s.r, 40) << "at " << s.x << ", " << s.y;
            EXPECT_NEAR(got[1], s.g, 40) << "at " << s.x << ", " << s.y;
            EXPECT_NEAR(got[2], s.b, 40) << "at " << s.x << ", " << s.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(sizes, album_awkward_photos, ::testing::Values("", "|max_res~20"),
                         [](const auto& info) { return std::string(info.index == 0 ? "as_they_are" : "scaled_down"); });

// Files a run cannot place, each beside a sound photo, one sheet a photo: the sound one is
// written, each other is named with the reason, and the step fails rather than hand on an
// album with a photo missing. Nothing else is left in the folder.
TEST(album_awkward_photos_refused, each_is_named_with_its_reason_and_the_step_fails)
{
    vexa_test::temp_dir dir;
    const fs::path in = dir.path() / "in";
    fs::create_directories(in);
    const std::string sound = jpeg(cornered(1));
    const auto small = [] { return jpeg(solid(64, 64, {200, 30, 30})); };
    const std::pair<const char*, std::string> files[] = {
        {"a_sound.jpg", sound},
        // Headers claiming 60000 x 60000 pixels over a few bytes: placed at their own size
        // they would need gigabytes, and are refused by their size.
        {"bomb_turned.jpg", photo_test::with_orientation(awkward::claiming(small(), 60000, 60000), 6)},
        {"bomb.png", awkward::png_claiming(filled_png(QImage::Format_RGB32, QColor(200, 30, 30), 64, 64), 60000, 60000)},
        {"bomb.jpg", awkward::claiming(small(), 60000, 60000)},
        // Headers that lie about the size of the data.
        {"taller.jpg", awkward::claiming(sound, 240, 320)},
        {"wider.jpg", awkward::claiming(sound, 480, 160)},
        {"shorter.jpg", awkward::claiming(sound, 240, 80)},
        {"twelve_bits.jpg", awkward::twelve_bits(sound)},
        {"cut.jpg", sound.substr(0, sound.size() / 2)},
        {"empty.jpg", ""},
        {"text.jpg", "a note, not a photo\n"},
    };
    std::vector<fs::path> inputs;
    for (const auto& [name, bytes] : files) {
        inputs.push_back(in / name);
        photo_test::write(inputs.back(), bytes);
    }
    const fs::path script = dir.path() / "album.sts";
    write_script(script, "combine_jpegs~0|split_jpeg~0");
    const auto run = run_replay(dir.path(), script, inputs);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(listed_outputs(run.output), "output: " + (in / "a_sound.pdf").string() + "\n") << run.output;
    const std::string told[] = {
        "bomb_turned.jpg: the picture is too large to be placed (60000 x 60000 pixels)",
        "bomb.png: the picture is too large to be placed (60000 x 60000 pixels)",
        "bomb.jpg: the picture is too large to be placed (60000 x 60000 pixels)",
        "taller.jpg: the picture is damaged",
        "wider.jpg: the picture is damaged",
        "shorter.jpg: the picture is damaged",
        "Unable to read the image twelve_bits.jpg. It is left out.",
        "cut.jpg: the picture is damaged",
        "Unable to read the image empty.jpg. It is left out.",
        "Unable to read the image text.jpg. It is left out.",
        "could not process bomb_turned.jpg",
    };
    for (const std::string& text : told)
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    EXPECT_EQ(run_command({"qpdf", "--check", (in / "a_sound.pdf").string()}).exit_code, 0);
    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(in))
        made.insert(entry.path().filename().string());
    for (const auto& [name, bytes] : files)
        made.erase(name);
    EXPECT_EQ(made, std::set<std::string>{"a_sound.pdf"});
}

// Names with spaces, letters beyond ASCII, percent signs, quotes, brackets and a colon: each
// photo is read and its sheet named after it.
TEST(album_awkward_photos_names, each_sheet_is_named_after_its_photo)
{
    vexa_test::temp_dir dir;
    const fs::path in = dir.path() / "in";
    fs::create_directories(in);
    const std::vector<std::string> names = {"with space", "Grüße ünï", "50% off", "%d", "it's \"quoted\"",
                                            "frame[1]", "jpg:colon"};
    std::vector<fs::path> inputs;
    std::string expected;
    for (const std::string& name : names) {
        inputs.push_back(in / (name + ".jpg"));
        photo_test::write(inputs.back(), jpeg(cornered(1)));
        expected += "output: " + (in / (name + ".pdf")).string() + "\n";
    }
    const fs::path script = dir.path() / "album.sts";
    write_script(script, "combine_jpegs~0|split_jpeg~0");
    const auto run = run_replay(dir.path(), script, inputs);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(listed_outputs(run.output), expected) << run.output;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const fs::path pdf = in / (names[i] + ".pdf");
        EXPECT_EQ(run_command({"qpdf", "--check", pdf.string()}).exit_code, 0);
        const auto pages = render(pdf, dir.path() / ("pages" + std::to_string(i)));
        ASSERT_EQ(pages.size(), 1u);
        for (const spot& s : corners)
            EXPECT_NEAR(pages[0].at(s.x, s.y)[0], s.r, 40);
    }
}

// The window's folder intake: every extension of the program's image types in any case,
// sizes read from the headers as the photos are seen, and a word for each file it leaves out.
class album_awkward_intake : public window_test {};

TEST_F(album_awkward_intake, the_folder_takes_every_image_type_measured_as_seen_and_names_what_it_leaves_out)
{
    vexa_test::temp_dir dir;
    const fs::path in = dir.path() / "in";
    fs::create_directories(in);
    const std::pair<const char*, std::string> files[] = {
        {"a.jfif", jpeg(cornered(1))},
        {"b.JPE", jpeg(cornered(1))},
        {"c_turned.jpeg", photo_test::with_orientation(jpeg(cornered(6)), 6)},
        {"d.jfx", tiff_of(cornered(1), 0)},
        {"e.TIFF", tiff_of(cornered(8), 8)},
        {"f.png", png(QImage(240, 160, QImage::Format_RGB32))},
        {"g_text.jpg", "a note, not a photo\n"},
        {"h_twelve_bits.jpg", awkward::twelve_bits(jpeg(cornered(1)))},
        {"notes.pdf", "%PDF-1.4\n%%EOF\n"},
    };
    for (const auto& [name, bytes] : files)
        photo_test::write(in / name, bytes);
    auto* w = open<album_ui::image_pdf>();
    w->check_box("check_size")->set_value(false);
    answers.folder_answers.push_back(QString::fromStdString(in.string()));
    w->PushButton19_Action();
    QStringList taken;
    for (const QStringList& row : w->image_rows())
        taken << row[0] + " " + row[1] + " x " + row[2];
    // 240 x 160 pixels at 72 dpi as seen: 84.67 x 56.44 mm.
    const QStringList expected = {"a.jfif 84.67 x 56.44", "b.JPE 84.67 x 56.44", "c_turned.jpeg 84.67 x 56.44",
                                  "d.jfx 84.67 x 56.44", "e.TIFF 84.67 x 56.44", "f.png 84.67 x 56.44"};
    EXPECT_EQ(taken.join('|').toStdString(), expected.join('|').toStdString());
    const QString told = answers.messages().join('|');
    EXPECT_TRUE(told.contains("Unable to read the image g_text.jpg. It is left out.")) << told.toStdString();
    EXPECT_TRUE(told.contains("Unable to read the image h_twelve_bits.jpg. It is left out.")) << told.toStdString();
    EXPECT_FALSE(told.contains("notes.pdf")) << "other files are passed over without a word";
}

} // namespace

// A wedding album as a shop makes it from a folder of photos: ten square photos (one in
// CMYK, one stored sideways with its orientation tag, one PNG with transparency) and a 2:1
// panorama laid over two facing pages, on 200 x 200 mm pages bound with a 10 mm margin and
// a 3 mm extension, two pages a 320 x 450 mm sheet. Taken in by hand it warns of nothing;
// replayed as a script step it makes the album of 12 pages on 6 sheets.
#include "album_replay.h"
#include "album_window/album_intake.h"
#include "album_window/album_window.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "engine/awkward_photo_fixtures.h"
#include "engine/photo_fixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;
using vexa_test::run_command;

// The photos as a scanner gives them, at 150 dpi, each a little smaller than its page so
// that every one is enlarged to fit: squares of 1180 pixels (199.81 mm) and a panorama of
// 2360 x 1180 (399.63 x 199.81 mm).
std::vector<fs::path> make_photos(const fs::path& folder)
{
    fs::create_directories(folder);
    constexpr int side = 1180;
    const auto jpeg = [](const engine::raster& pixels) { return awkward::jpeg(pixels, {.dpi = 150}); };
    std::vector<std::pair<std::string, std::string>> photos;
    for (int i = 1; i <= 7; ++i)
        photos.emplace_back("0" + std::to_string(i) + "_square.jpg",
                            jpeg(photo_test::solid(side, side, {static_cast<std::uint8_t>(30 * i), 120, 200})));
    photos.emplace_back("08_cmyk.jpg", jpeg(photo_test::solid(side, side, {0, 255, 255, 0})));
    photos.emplace_back("09_turned.jpg",
                        photo_test::with_orientation(
                            jpeg(photo_test::solid(side, side, {40, 160, 40}, {230, 20, 20}, side / 5)), 6));
    QImage alpha(side, side, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    for (int y = side / 4; y < side * 3 / 4; ++y)
        for (int x = side / 4; x < side * 3 / 4; ++x)
            alpha.setPixelColor(x, y, QColor(200, 30, 30));
    alpha.setDotsPerMeterX(5906); // 150 dpi
    alpha.setDotsPerMeterY(5906);
    photos.emplace_back("10_alpha.png", awkward::png(alpha));
    photos.emplace_back("11_panorama.jpg", jpeg(photo_test::solid(2 * side, side, {200, 170, 60})));
    std::vector<fs::path> files;
    for (const auto& [name, bytes] : photos) {
        files.push_back(folder / name);
        photo_test::write(files.back(), bytes);
    }
    return files;
}

const char* const step_line =
    "sh_wd~320|sh_ht~450|combine_jpegs~1|split_jpeg~1|hor_ver~0|desc_margin~8|"
    "desc~[album]^[pageof]^[customer]^^^^^[order] [sheet]/[sheets]^|bind_margin~10|extend_image~3|desc_loc~0|"
    "alb_wd~200|alb_ht~200|album_name~Smith Wedding|order_no~1234|cust_name~Smith";

class album_scenario : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::input_files.clear();
    }
    vexa_test::temp_dir dir;
};

TEST_F(album_scenario, taken_in_by_hand_the_photos_warn_of_nothing_and_make_twelve_pages)
{
    const fs::path in = dir.path() / "in";
    make_photos(in);
    auto* w = open<album_ui::image_pdf>();
    w->text_field("alb_wd")->set_text("200");
    w->text_field("alb_ht")->set_text("200");
    ASSERT_TRUE(w->check_box("check_size")->value());
    ASSERT_TRUE(w->check_box("split_jpeg")->value());
    answers.folder_answers.push_back(QString::fromStdString(in.string()));
    w->PushButton19_Action();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('|').toStdString();
    EXPECT_EQ(w->label("total")->text(), "12");
    const std::vector<QStringList> rows = w->image_rows();
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[10][album_ui::c_split], "2") << "the panorama lies over two facing pages";
    EXPECT_EQ(rows[10][album_ui::c_width], "400.00");
    for (int r = 0; r < w->list_box("file_list")->row_count(); ++r)
        EXPECT_FALSE(w->list_box("file_list")->item(r, 0)->font().bold()) << "row " << r << " is marked as warned";
}

TEST_F(album_scenario, replayed_as_a_step_the_photos_make_the_album_of_twelve_pages)
{
    const fs::path in = dir.path() / "in";
    const std::vector<fs::path> photos = make_photos(in);
    const fs::path script = dir.path() / "album.sts";
    photo_test::write(script, std::string("Description~album\r\njpeg_pdf\r\n") + step_line + "\r\n");
    const auto run = album_replay::run_replay(dir.path(), script, photos);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const fs::path album = in / "Smith Wedding_All.pdf";
    EXPECT_NE(run.output.find("output: " + album.string() + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
    EXPECT_EQ(run_command({"qpdf", "--check", album.string()}).exit_code, 0);
    // Six sheets of 320 x 450 mm, two album pages each, numbered 1 to 12.
    const auto info = run_command({"mutool", "info", album.string()});
    EXPECT_NE(info.output.find("Pages: 6"), std::string::npos) << info.output;
    const std::string text = run_command({"pdftotext", album.string(), "-"}).output;
    for (int page = 1; page <= 12; ++page)
        EXPECT_NE(text.find(std::to_string(page) + " of 12"), std::string::npos) << page << "\n" << text;
    EXPECT_EQ(text.find("13 of"), std::string::npos) << text;
    const auto sizes = run_command({"pdfinfo", "-f", "1", "-l", "6", album.string()});
    const std::regex sheet(R"(Page +\d+ size: +907\.09 x 1275\.59 pts)");
    const auto found = std::distance(std::sregex_iterator(sizes.output.begin(), sizes.output.end(), sheet),
                                     std::sregex_iterator());
    EXPECT_EQ(found, 6) << sizes.output;
}

// Sizes typed at two decimals cannot show a picture's proportions exactly: a picture whose
// cells agree with its page or spread as closely as two decimals can is in proportion,
// one that is off by more is reported.
TEST(album_proportion, a_picture_is_in_proportion_when_its_two_decimal_sizes_agree_with_its_page)
{
    struct size_case {
        const char* width;
        const char* height;
        bool warned;
    };
    const size_case cases[] = {
        {"399.63", "199.81", false}, // 2360 x 1180 pixels at 150 dpi, enlarged to a 400 x 200 spread
        {"211.67", "105.83", false}, // 600 x 300 pixels at 72 dpi
        {"105.83", "105.83", false}, // a square enlarged to a page
        {"846.67", "423.33", false}, // 2400 x 1200 at 72 dpi, brought down
        {"399.63", "199.50", true},  // a third of a millimetre too short
        {"200.00", "199.90", true},  // the page's width, a tenth too short
        {"150.00", "300.00", true},  // upright on a page that is square
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        std::vector<QStringList> rows = {
            {"photo.jpg", c.width, c.height, "72", "1", "", c.width, c.height, "72", "/photo.jpg", ""}};
        const album_ui::size_warnings w = album_ui::check_sizes(rows, album_ui::page_target(true, 200, 200, 2, true, 0));
        EXPECT_EQ(!w.proportion.isEmpty(), c.warned) << rows[0].join(' ').toStdString();
    }
}

} // namespace

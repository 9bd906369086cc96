// Rendering pages with MuPDF: sizes, colours at known points, spaces, errors, grey test.
#include "engine/picture.h"
#include "engine/render.h"
#include "media_test_fixtures.h"
#include "common/damaged_pdfs.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <cstdlib>

using engine::page_renderer;
using engine::pixel_format;
using engine::raster;

namespace {

std::vector<int> pixel(const raster& r, int x, int y)
{
    const auto* p = r.at(x, y);
    return std::vector<int>(p, p + r.channels);
}

// Each sample within 2 of the expected value (anti-aliasing never reaches the probes).
::testing::AssertionResult near(const raster& r, int x, int y, std::vector<int> expected)
{
    const auto got = pixel(r, x, y);
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i] - expected[i]) > 2) {
            std::string text;
            for (int v : got)
                text += std::to_string(v) + " ";
            return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << text;
        }
    return ::testing::AssertionSuccess();
}

page_renderer open_fixture(const std::vector<media_test::fixture_page>& pages)
{
    page_renderer renderer;
    EXPECT_TRUE(renderer.open_memory(media_test::make_pdf(pages))) << renderer.last_error();
    return renderer;
}

} // namespace

TEST(MediaRender, RgbPageHasTheRightSizeAndColours)
{
    auto renderer = open_fixture({{200, 100, media_test::colour_page_content()}});
    ASSERT_EQ(renderer.page_count(), 1);
    const auto page = renderer.render(1, 72, pixel_format::rgb);
    ASSERT_TRUE(page) << renderer.last_error();
    EXPECT_EQ(page->width, 200);
    EXPECT_EQ(page->height, 100);
    EXPECT_EQ(page->channels, 3);
    EXPECT_TRUE(near(*page, 50, 50, {255, 0, 0}));      // left half red
    EXPECT_TRUE(near(*page, 150, 25, {0, 0, 255}));     // top row first: upper right is blue
    EXPECT_TRUE(near(*page, 150, 75, {255, 255, 255})); // lower right white
}

TEST(MediaRender, SizeFollowsResolutionTruncated)
{
    // A4: 595.28 x 841.89 pt; at 150 dpi Int(150/72 x pt) = 1240 x 1753.
    auto renderer = open_fixture({{595.28, 841.89, "0 g 0 0 10 10 re f"}});
    const auto page = renderer.render(1, 150, pixel_format::gray);
    ASSERT_TRUE(page) << renderer.last_error();
    EXPECT_EQ(page->width, 1240);
    EXPECT_EQ(page->height, 1753);
    EXPECT_EQ(page->channels, 1);
    EXPECT_EQ(page->pixels.size(), 1240u * 1753u);
}

// A crop box under 1 point wide is no page: the page is shown by its media box. A crop
// box of 1 point or more is the page.
TEST(MediaRender, ACropBoxUnderOnePointGivesWayToTheMediaBox)
{
    const struct {
        const char* crop;
        double width, height;
    } cases[] = {{"[0 0 0.5 100]", 200, 100}, {"[10 10 10.2 90]", 200, 100}, {"[0 0 1 100]", 1, 100},
                 {"[20 10 120 60]", 100, 50}};
    for (const auto& c : cases) {
        media_test::fixture_page page{200, 100, "0 g 0 0 200 100 re f"};
        page.crop = c.crop;
        auto renderer = open_fixture({page});
        const auto size = renderer.page_size(1);
        ASSERT_TRUE(size) << renderer.last_error();
        EXPECT_NEAR(size->width, c.width, 0.01) << c.crop;
        EXPECT_NEAR(size->height, c.height, 0.01) << c.crop;
        const auto picture = renderer.render(1, 72, pixel_format::gray);
        ASSERT_TRUE(picture) << c.crop << ": " << renderer.last_error();
        EXPECT_EQ(picture->width, static_cast<int>(c.width)) << c.crop;
    }
}

TEST(MediaRender, APictureOverThePixelLimitIsRenderedAtALowerResolution)
{
    auto renderer = open_fixture({{1000, 500, "0 g 0 0 500 500 re f"}});
    double used = 0;
    // 720 dpi would be 10000 x 5000 pixels; a limit of 2 million gives 144 dpi.
    const auto capped = renderer.render_within(1, 720, 2e6, &used);
    ASSERT_TRUE(capped) << renderer.last_error();
    EXPECT_NEAR(used, 144, 1e-9);
    EXPECT_LE(double(capped->width) * capped->height, 2e6);
    EXPECT_EQ(capped->width, 2000);
    EXPECT_EQ(capped->at(10, 10)[0], 0) << "the left half is black";
    EXPECT_EQ(capped->at(1990, 10)[0], 255) << "the right half is white";
    // Under the limit: the resolution asked for, as render() gives it.
    const auto whole = renderer.render_within(1, 72, 2e6, &used);
    ASSERT_TRUE(whole);
    EXPECT_EQ(used, 72);
    EXPECT_EQ(whole->width, 1000);
    EXPECT_FALSE(renderer.render_within(1, 0, 2e6)) << "no resolution";
}

TEST(MediaRender, GreyAndCmykKeepTheirValues)
{
    // Left half 50 % grey, right half 100 % black (K only); a cyan square top right.
    auto renderer =
        open_fixture({{200, 100, "0.5 g 0 0 100 100 re f 0 0 0 1 k 100 0 100 100 re f 1 0 0 0 k 150 50 50 50 re f"}});
    const auto grey = renderer.render(1, 72, pixel_format::gray);
    ASSERT_TRUE(grey) << renderer.last_error();
    EXPECT_TRUE(near(*grey, 50, 50, {128}));

    const auto cmyk = renderer.render(1, 72, pixel_format::cmyk);
    ASSERT_TRUE(cmyk) << renderer.last_error();
    EXPECT_EQ(cmyk->channels, 4);
    EXPECT_TRUE(near(*cmyk, 120, 75, {0, 0, 0, 255})); // a K-only black stays K only
    EXPECT_TRUE(near(*cmyk, 175, 25, {255, 0, 0, 0})); // pure cyan stays pure
    EXPECT_TRUE(near(*cmyk, 50, 50, {0, 0, 0, 128}));  // grey becomes K

    auto white = open_fixture({{50, 50, ""}});
    const auto blank = white.render(1, 72, pixel_format::cmyk);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(near(*blank, 10, 10, {0, 0, 0, 0})); // paper is no ink
}

TEST(MediaRender, RenderToPixelSizeStretches)
{
    auto renderer = open_fixture({{200, 100, media_test::colour_page_content()}});
    const auto page = renderer.render_size(1, 400, 50, pixel_format::rgb);
    ASSERT_TRUE(page) << renderer.last_error();
    EXPECT_EQ(page->width, 400);
    EXPECT_EQ(page->height, 50);
    EXPECT_TRUE(near(*page, 100, 25, {255, 0, 0}));
    EXPECT_TRUE(near(*page, 300, 10, {0, 0, 255}));
    EXPECT_TRUE(near(*page, 300, 40, {255, 255, 255}));
}

TEST(MediaRender, RotatedPageIsShownTurnedClockwise)
{
    auto renderer = open_fixture({{200, 100, media_test::colour_page_content(), "<< >>", 90}});
    const auto size = renderer.page_size(1);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->width, 100);
    EXPECT_DOUBLE_EQ(size->height, 200);
    const auto page = renderer.render(1, 72, pixel_format::rgb);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->width, 100);
    ASSERT_EQ(page->height, 200);
    EXPECT_TRUE(near(*page, 50, 50, {255, 0, 0})); // the page's left edge is on top
    EXPECT_TRUE(near(*page, 75, 150, {0, 0, 255}));
    EXPECT_TRUE(near(*page, 25, 150, {255, 255, 255}));
}

// The text inside a rectangle of the page as it is shown, measured from its top-left
// corner; a rectangle over no text gives empty text, and a page that is not there no value.
TEST(MediaRender, TextInsideARectangleOfThePage)
{
    const std::string font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
    // "Upper" on the top half (baseline 30 pt under the top edge), "Lower" near the foot.
    const std::string two_lines = "BT /F1 12 Tf 20 70 Td (Upper) Tj ET BT /F1 12 Tf 20 20 Td (Lower) Tj ET";
    auto renderer = open_fixture({{200, 100, two_lines, font}, {200, 100, two_lines, font, 90}});
    struct area_case {
        int page;
        double x0, y0, x1, y1;
        const char* text;
    };
    const area_case cases[] = {
        {1, 0, 0, 200, 50, "Upper"},
        {1, 0, 50, 200, 100, "Lower"},
        {1, 200, 100, 0, 0, "Upper\nLower"}, // corners in either order
        {1, 120, 0, 200, 100, ""},                // right of both words
        // Turned a quarter clockwise: the page's foot is now on the left.
        {2, 0, 0, 50, 200, "Lower"},
        {2, 50, 0, 100, 200, "Upper"},
    };
    for (const area_case& c : cases) {
        const std::optional<std::string> text = renderer.text_in(c.page, c.x0, c.y0, c.x1, c.y1);
        ASSERT_TRUE(text) << renderer.last_error();
        EXPECT_EQ(*text, c.text) << "page " << c.page << " " << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
    EXPECT_FALSE(renderer.text_in(3, 0, 0, 200, 100));
    EXPECT_NE(renderer.last_error().find("does not exist"), std::string::npos);
    page_renderer closed;
    EXPECT_FALSE(closed.text_in(1, 0, 0, 10, 10));
}

TEST(MediaRender, BadInputGivesErrors)
{
    vexa_test::temp_dir dir;
    page_renderer renderer;
    EXPECT_FALSE(renderer.open(dir / "missing.pdf"));
    EXPECT_NE(renderer.last_error().find("missing.pdf"), std::string::npos);
    EXPECT_FALSE(renderer.open_memory("this is not a PDF file at all"));
    EXPECT_FALSE(renderer.last_error().empty());
    EXPECT_FALSE(renderer.render(1, 72));

    std::string truncated = media_test::make_pdf({{100, 100, "0 g 0 0 50 50 re f"}});
    truncated.resize(truncated.size() / 3);
    if (renderer.open_memory(truncated)) { // MuPDF may repair what is left; it must not crash
        (void)renderer.render(1, 72);
    }

    ASSERT_TRUE(renderer.open_memory(media_test::make_pdf({{100, 100, ""}})));
    EXPECT_FALSE(renderer.render(0, 72));
    EXPECT_FALSE(renderer.render(2, 72));
    EXPECT_NE(renderer.last_error().find("does not exist"), std::string::npos);
    EXPECT_FALSE(renderer.render(1, 0));
    EXPECT_FALSE(renderer.render_size(1, 0, 10));
    EXPECT_FALSE(renderer.render_size(1, 1000000, 1000000)); // far past any page

    // A broken content stream still renders what it can.
    ASSERT_TRUE(renderer.open_memory(media_test::make_pdf({{100, 100, "0 g 0 0 50 50 re f ) ] 12 /X Do"}})));
    EXPECT_TRUE(renderer.render(1, 72));
}

// Whether the renderer had to rebuild the table: never for a sound file; at the open for a
// table it cannot use; only once a page is drawn for an object the table gives wrong
// (the font here); and again false for a sound file opened after a repaired one.
TEST(MediaRender, TellsWhetherItReadTheFileByRepairingIt)
{
    const std::string sound = vexa_test::classic_pdf(vexa_test::pages_with_a_font());
    page_renderer renderer;
    EXPECT_FALSE(renderer.repaired()) << "nothing open";
    ASSERT_TRUE(renderer.open_memory(sound));
    ASSERT_TRUE(renderer.render(3, 20));
    EXPECT_FALSE(renderer.repaired());

    ASSERT_TRUE(renderer.open_memory(vexa_test::startxref_to(sound, "99999")));
    EXPECT_TRUE(renderer.repaired()) << "at the open";

    ASSERT_TRUE(renderer.open_memory(vexa_test::entry_moved(sound, 9, 7)));
    EXPECT_FALSE(renderer.repaired()) << "the font is not read at the open";
    ASSERT_TRUE(renderer.render(1, 20));
    EXPECT_TRUE(renderer.repaired()) << "once the font was read";

    ASSERT_TRUE(renderer.open_memory(sound));
    EXPECT_FALSE(renderer.repaired());
}

TEST(MediaRender, OpensFromFile)
{
    vexa_test::temp_dir dir;
    media_test::write_bytes(dir / "two.pdf", media_test::make_pdf({{100, 100, ""}, {300, 200, ""}}));
    page_renderer renderer;
    ASSERT_TRUE(renderer.open(dir / "two.pdf")) << renderer.last_error();
    EXPECT_EQ(renderer.page_count(), 2);
    const auto page = renderer.render(2, 144);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 600);
    EXPECT_EQ(page->height, 400);
}

TEST(MediaRender, GreyTestOfRenderedPages)
{
    struct probe {
        const char* content;
        bool gray;
    };
    const probe cases[] = {
        {"", true},
        {"0.3 g 0 0 50 50 re f 0 0 0 RG 2 w 10 10 m 90 90 l S", true},
        {"0.2 0.2 0.2 rg 0 0 50 50 re f", true},
        {"0 0 0 1 k 0 0 50 50 re f 0 0 0 0.4 k 50 50 50 50 re f", true}, // black ink only
        {"0 0 0 1 K 3 w 10 10 m 90 60 l S", true},
        {"1 0 0 rg 0 0 50 50 re f", false},
        {"0.5 0.5 0.51 rg 0 0 1 1 re f", false}, // one faintly tinted point is colour
    };
    for (const auto& c : cases) {
        auto renderer = open_fixture({{100, 100, c.content}});
        const auto page = renderer.render(1, 72, pixel_format::rgb);
        ASSERT_TRUE(page);
        EXPECT_EQ(engine::is_gray(*page), c.gray) << c.content;
    }
    raster tinted{2, 1, 3, {10, 10, 10, 10, 12, 10}};
    EXPECT_FALSE(engine::is_gray(tinted, 0));
    EXPECT_FALSE(engine::is_gray(tinted, 1));
    EXPECT_TRUE(engine::is_gray(tinted, 2));
    EXPECT_TRUE(engine::is_gray(raster{1, 1, 1, {77}}));
}

TEST(MediaRender, JpegFromAPageOpensAtItsSizeAndSpace)
{
    vexa_test::temp_dir dir;
    auto renderer = open_fixture({{200, 100, media_test::colour_page_content()}});
    struct space_case {
        pixel_format format;
        engine::image_space expected;
    };
    const space_case cases[] = {
        {pixel_format::rgb, engine::image_space::rgb},
        {pixel_format::gray, engine::image_space::gray},
        {pixel_format::cmyk, engine::image_space::cmyk},
    };
    for (const auto& c : cases) {
        const auto page = renderer.render(1, 150, c.format);
        ASSERT_TRUE(page);
        const auto file = dir / ("page" + std::to_string(static_cast<int>(c.format)) + ".jpg");
        std::string error;
        ASSERT_TRUE(engine::write_jpeg(*page, file, 90, &error, 150)) << error;
        engine::picture jpeg;
        ASSERT_TRUE(jpeg.read(file)) << jpeg.last_error();
        EXPECT_EQ(jpeg.format(), "JPEG");
        EXPECT_EQ(jpeg.width(), 416);
        EXPECT_EQ(jpeg.height(), 208);
        EXPECT_EQ(jpeg.color_space(), c.expected);
        EXPECT_EQ(engine::probe_color_space(file), c.expected);
        EXPECT_DOUBLE_EQ(jpeg.x_resolution(), 150);
        const auto back = jpeg.pixels();
        ASSERT_TRUE(back);
        if (c.format == pixel_format::rgb) {
            EXPECT_TRUE(near(*back, 100, 100, {254, 0, 0}) || near(*back, 100, 100, {250, 4, 4}));
        }
        if (c.format == pixel_format::cmyk) {
            // Red is magenta + yellow, read back as written (not inverted).
            const auto* p = back->at(100, 100);
            EXPECT_LT(p[0], 40);
            EXPECT_GT(p[1], 200);
            EXPECT_GT(p[2], 200);
        }
    }
}

TEST(MediaRender, OneRendererPerThreadRendersInParallel)
{
    const std::string pdf =
        media_test::make_pdf({{200, 100, media_test::colour_page_content()}, {100, 100, "0.5 g 0 0 100 100 re f"}});
    page_renderer reference;
    ASSERT_TRUE(reference.open_memory(pdf));
    const auto expected = reference.render(1, 100);
    ASSERT_TRUE(expected);
    std::atomic<int> differences{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            page_renderer own;
            if (!own.open_memory(pdf)) {
                ++differences;
                return;
            }
            for (int round = 0; round < 5; ++round) {
                const auto page = own.render(1, 100);
                std::string ignored;
                if (!page || page->pixels != expected->pixels || !engine::encode_jpeg(*page, 80, &ignored))
                    ++differences;
                if (!own.render(2, 50, pixel_format::cmyk))
                    ++differences;
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(differences, 0);
}

TEST(MediaRender, PagesToJpegInParallel)
{
    vexa_test::temp_dir dir;
    std::vector<media_test::fixture_page> pages;
    for (int p = 0; p < 12; ++p)
        pages.push_back({100.0 + p * 10, 100, "0 0 1 rg 0 0 50 50 re f"});
    media_test::write_bytes(dir / "job.pdf", media_test::make_pdf(pages));

    std::vector<engine::jpeg_page> jobs;
    for (int p = 1; p <= 12; ++p)
        jobs.push_back({p, dir / ("job_" + std::to_string(p) + ".jpg")});
    jobs.push_back({13, dir / "job_13.jpg"}); // no such page
    std::vector<int> done(jobs.size(), 0);
    const auto results = engine::render_pages_to_jpeg(dir / "job.pdf", jobs, 144, pixel_format::gray, 85, 4,
                                                      [&](std::size_t i) { ++done[i]; });
    ASSERT_EQ(results.size(), jobs.size());
    for (int p = 1; p <= 12; ++p) {
        EXPECT_TRUE(results[p - 1].ok) << results[p - 1].error;
        engine::picture jpeg;
        ASSERT_TRUE(jpeg.read(jobs[p - 1].file));
        EXPECT_EQ(jpeg.width(), 2 * (100 + (p - 1) * 10));
        EXPECT_EQ(jpeg.color_space(), engine::image_space::gray);
    }
    EXPECT_FALSE(results[12].ok);
    EXPECT_FALSE(results[12].error.empty());
    EXPECT_FALSE(std::filesystem::exists(jobs[12].file));
    EXPECT_EQ(done, std::vector<int>(jobs.size(), 1));

    const auto missing = engine::render_pages_to_jpeg(dir / "none.pdf", {{1, dir / "x.jpg"}}, 72, pixel_format::rgb,
                                                      85);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_FALSE(missing[0].ok);
    EXPECT_NE(missing[0].error.find("none.pdf"), std::string::npos);
}

// A page tree thousands of levels deep, read as every other part of the program reads it:
// each page as the same page under one node shows it (its crop box, its inherited
// resources), page after page. MuPDF by itself refuses a page under more than a hundred
// nodes. A deep tree that comes back to a node above is still refused.
TEST(MediaRender, APageTreeThousandsOfLevelsDeepIsReadAsTheSamePagesUnderOneNode)
{
    page_renderer flat;
    ASSERT_TRUE(flat.open_memory(vexa_test::deep_page_tree(1))) << flat.last_error();
    for (const int levels : {101, 20000}) {
        page_renderer deep;
        ASSERT_TRUE(deep.open_memory(vexa_test::deep_page_tree(levels))) << levels << ": " << deep.last_error();
        ASSERT_EQ(deep.page_count(), 2) << levels;
        for (const int page : {1, 2}) {
            const auto size = deep.page_size(page);
            ASSERT_TRUE(size) << levels << ": " << deep.last_error();
            EXPECT_NEAR(size->width, 575, 0.01) << levels;
            EXPECT_NEAR(size->height, 822, 0.01) << levels;
            const auto shown = deep.render(page, 36, pixel_format::rgb);
            ASSERT_TRUE(shown) << levels << ", page " << page << ": " << deep.last_error();
            const auto expected = flat.render(page, 36, pixel_format::rgb);
            ASSERT_TRUE(expected) << flat.last_error();
            EXPECT_TRUE(shown->pixels == expected->pixels) << levels << ", page " << page;
        }
    }
    std::string looped = vexa_test::deep_page_tree(20000);
    const std::string kids = "/Kids [20002 0 R 20003 0 R]";
    const std::size_t at = looped.find(kids);
    ASSERT_NE(at, std::string::npos);
    looped.replace(at, kids.size(), "/Kids [20002 0 R 2 0 R    ]");
    page_renderer refused;
    EXPECT_FALSE(refused.open_memory(looped) && refused.render(2, 36, pixel_format::rgb));
}

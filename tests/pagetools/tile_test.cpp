// The Tile Pages tool: tile counts, refusals, and an A2 poster tiled onto A4 whose
// tiles, joined edge to edge less the overlap, give back the page pixel for pixel.
#include <QFile>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <vector>

#include "page_tool_fixtures.h"
#include "common/test_support.h"
#include "core/program_state.h"
#include "pagetools/tile/tile_writer.h"

namespace {

using namespace pagetools_test;

class TileWriter : public page_tool_test {};

// A2 onto A4: sheet 210 x 297 mm, print area 190 x 277, overlap and info space 10 mm.
pagetools::tile_settings a4_sheet()
{
    return {.sh_wd = 595.28,
            .sh_ht = 841.89,
            .prt_wd = 538.58,
            .prt_ht = 785.20,
            .overlap = 28.35,
            .info_space = 28.35,
            .auto_rotate = true};
}

constexpr double a2_width = 1190.55, a2_height = 1683.78;

// Cells 50 points square in colours that change from each cell to the next, so a tile
// placed off by the overlap, or by a fraction of a cell, shows the wrong colours.
void cells(engine::pdf_engine& pdf, double w, double h)
{
    for (int i = 0; 50.0 * i < w; ++i)
        for (int j = 0; 50.0 * j < h; ++j) {
            pdf.set_fill_color({(i * 37 % 5) / 4.0, (j * 53 % 5) / 4.0, ((i + j) % 3) / 2.0});
            pdf.rectangle(50.0 * i, 50.0 * j, 50, 50, engine::paint::fill);
        }
}

int channel_distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

TEST_F(TileWriter, CountsTakeTheOverlapOffEveryTileButTheFirst)
{
    struct count_case {
        double length, tile, overlap;
        std::int64_t tiles;
    };
    const std::vector<count_case> cases = {
        {870, 300, 20, 4}, // 300 + 280 + 280 = 860 < 870: a fourth tile
        {860, 300, 20, 3}, // exactly covered
        {300, 300, 20, 1}, // a page as wide as the tile
        {301, 300, 20, 2},
        {100, 300, 0, 1},
        {1000, 500, 0, 2},
        {1e7, 1, 0.5, pagetools::max_tile_sheets + 1},
        {2e6, 100, 0, 20000}, // the same limit as every other output's
        {20, 20, 20, 1},                               // one tile covers it whatever the overlap
        {500, 20, 20, pagetools::max_tile_sheets + 1}, // tiles that never get further
        {500, -10, 0, pagetools::max_tile_sheets + 1},
    };
    for (const count_case& c : cases)
        EXPECT_EQ(pagetools::tiles_across(c.length, c.tile, c.overlap), c.tiles)
            << c.length << " in tiles of " << c.tile << " sharing " << c.overlap;

    // Auto Rotate turns the sheet only for strictly fewer tiles, and the turn stays.
    pagetools::tile_settings s{.sh_wd = 600, .sh_ht = 900, .prt_wd = 500, .prt_ht = 800, .auto_rotate = true};
    bool turned = false;
    const auto wide = pagetools::lay_out_tiles(s, 1600, 400, turned);
    EXPECT_TRUE(turned);
    EXPECT_EQ(wide.columns * wide.rows, 2);
    EXPECT_DOUBLE_EQ(wide.osx, 900);
    EXPECT_DOUBLE_EQ(wide.opy, 500);
    // The sheet is weighed by tiles that reach beyond the page: upright 3 x 1 (three of
    // 500 only reach 1000), turned 2 x 1, so the sheet turns; two tiles cover the page.
    turned = false;
    const auto exact = pagetools::lay_out_tiles(s, 1000, 400, turned);
    EXPECT_TRUE(turned);
    EXPECT_DOUBLE_EQ(exact.osx, 900);
    EXPECT_DOUBLE_EQ(exact.opx, 800);
    EXPECT_EQ(exact.columns * exact.rows, 2);
    const auto square = pagetools::lay_out_tiles(s, 1000, 1000, turned);
    EXPECT_TRUE(turned) << "a tie leaves the sheet as it lies";
    EXPECT_EQ(square.columns * square.rows, 4);

    // A sheet that, turned, could not hold a tile wider than the overlap is never turned.
    pagetools::tile_settings narrow{.sh_wd = 600,
                                    .sh_ht = 900,
                                    .prt_wd = 500,
                                    .prt_ht = 800,
                                    .overlap = 20,
                                    .info_space = 790,
                                    .auto_rotate = true};
    EXPECT_EQ(pagetools::tile_settings_problem(narrow), "Improper Print area");
    narrow.info_space = 100;
    narrow.prt_ht = 110;
    EXPECT_EQ(pagetools::tile_settings_problem(narrow), "") << "upright tiles are 400 x 110, turned 10 x 500";
    turned = false;
    const auto upright = pagetools::lay_out_tiles(narrow, 1600, 300, turned);
    EXPECT_FALSE(turned);
    EXPECT_EQ(upright.columns, 5);
    EXPECT_EQ(upright.rows, 4);
}

struct refusal_case {
    const char* name;
    pagetools::tile_settings settings;
    const char* message;
};

TEST_F(TileWriter, RefusesSettingsThatMakeNoTilingAndLeavesNothing)
{
    const QString input = make_pdf(path("poster.pdf"), {{.width = a2_width, .height = a2_height}});
    auto with = [](auto change) {
        pagetools::tile_settings s = a4_sheet();
        change(s);
        return s;
    };
    using S = pagetools::tile_settings;
    const std::vector<refusal_case> cases = {
        {"overlap as large as the tile", with([](S& s) { s.overlap = 510.23; }),
         "The overlap must be smaller than the tile (the print area less the info space)."},
        {"overlap larger than the turned tile", with([](S& s) { s.overlap = 600; }),
         "The overlap must be smaller than the tile (the print area less the info space)."},
        {"no print width", with([](S& s) { s.prt_wd.reset(); }), "Please specify Sheet size and Print area"},
        {"zero sheet height", with([](S& s) { s.sh_ht = 0; }), "Please specify Sheet size and Print area"},
        {"negative print height", with([](S& s) { s.prt_ht = -785.2; }),
         "Sizes, overlap and info space cannot be negative."},
        {"negative overlap", with([](S& s) { s.overlap = -5; }), "Sizes, overlap and info space cannot be negative."},
        {"info space as wide as the print area", with([](S& s) { s.info_space = 538.58; }), "Improper Print area"},
        {"too many tiles", with([](S& s) {
             s.overlap = 538.55;
             s.info_space = 0;
             s.auto_rotate = false;
         }),
         "Tiling poster.pdf would take more than 100000 sheets. Please use a larger print area or a smaller overlap."},
        {"duplex on one page", with([](S& s) { s.duplex = true; }), "Page count is not even."},
    };
    for (const refusal_case& c : cases) {
        const auto r = pagetools::write_tiled(c.settings, core::shared_pdf_engine(), input);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, QString(c.message)) << c.name;
        EXPECT_EQ(r.output, path("poster_tile.pdf")) << c.name;
        EXPECT_FALSE(QFile::exists(r.output)) << c.name;
    }

    const QString small = make_pdf(path("small.pdf"), 2);
    const auto fits = pagetools::write_tiled(a4_sheet(), core::shared_pdf_engine(), small);
    EXPECT_FALSE(fits.ok);
    EXPECT_EQ(fits.error, "No page of small.pdf is larger than the print area: there is nothing to tile.");

    const QString mixed = make_pdf(
        path("mixed.pdf"), {{.width = a2_width, .height = a2_height}, {.width = a2_height, .height = a2_width}});
    auto duplex = a4_sheet();
    duplex.duplex = true;
    const auto differ = pagetools::write_tiled(duplex, core::shared_pdf_engine(), mixed);
    EXPECT_EQ(differ.error,
              "Cannot impose pages with different page sizes. Please use Scale of Resize module to set it right.");
    EXPECT_FALSE(QFile::exists(path("mixed_tile.pdf")));
}

// The A2 page of `input` joined from the eight A4 tiles of `output` (the sheet across,
// 2 columns of 4 rows): every pixel of the page looked up on the tile that shows it
// first, at its place in that tile's area, and the strips neighbours share compared.
struct joined_tiles {
    long compared = 0, differing = 0, overlap_compared = 0, overlap_differing = 0;
    std::vector<QImage> tiles;
};

joined_tiles join_a4_tiles(const QString& input, const QString& output)
{
    joined_tiles j;
    const double left = 28.345, bottom = 28.35, tile_w = 756.85, tile_h = 538.58, overlap = 28.35;
    const int columns = 2, rows = 4;
    const double step_x = tile_w - overlap, step_y = tile_h - overlap;

    // Join the tiles: every pixel of the page is looked up on the tile that shows it
    // first, at its place in that tile's area.
    const int dpi = 36;
    const double scale = dpi / 72.0;
    const QImage page = render(input, 1, dpi).convertToFormat(QImage::Format_RGB32);
    for (int k = 1; k <= 8; ++k)
        j.tiles.push_back(render(output, k, dpi).convertToFormat(QImage::Format_RGB32));
    const double sheet_h = 595.28;
    auto on_tile = [&](double x, double y, int column, int row) {
        const QImage& t = j.tiles[size_t(row * columns + column)];
        const int sx = int((left + x - column * step_x) * scale);
        const int sy = int((sheet_h - (bottom + y - row * step_y)) * scale);
        return t.pixel(std::clamp(sx, 0, t.width() - 1), std::clamp(sy, 0, t.height() - 1));
    };
    for (int py = 0; py < page.height(); ++py)
        for (int px = 0; px < page.width(); ++px) {
            const double x = (px + 0.5) / scale, y = a2_height - (py + 0.5) / scale;
            const int column = std::min(columns - 1, int(x / step_x));
            const int row = std::min(rows - 1, int(y / step_y));
            ++j.compared;
            if (channel_distance(page.pixel(px, py), on_tile(x, y, column, row)) > 60)
                ++j.differing;
            // The strip a tile shares with the one to its left shows on both.
            const double into = x - column * step_x;
            if (column > 0 && into > 2 && into < overlap - 2) {
                ++j.overlap_compared;
                if (channel_distance(on_tile(x, y, column, row), on_tile(x, y, column - 1, row)) > 60)
                    ++j.overlap_differing;
            }
        }
    return j;
}

TEST_F(TileWriter, AnA2PosterOnA4TilesJoinBackIntoThePage)
{
    const QString input = make_pdf(path("poster.pdf"), {{.width = a2_width, .height = a2_height, .content = cells},
                                                        {.width = 200, .height = 300}});
    std::vector<QString> warnings;
    toolkit::reporter report;
    report.warning = [&](const QString& w) { warnings.push_back(w); };
    const auto r = pagetools::write_tiled(a4_sheet(), core::shared_pdf_engine(), input, report);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("poster_tile.pdf"));
    EXPECT_TRUE(qpdf_clean(r.output));
    EXPECT_EQ(warnings, std::vector<QString>{"Page 2 does not need tiling."});

    // Upright takes 3 x 3 tiles, across 2 x 4: the sheet turns.
    const auto sheets = read_pages(r.output);
    ASSERT_EQ(sheets.size(), 8u);
    for (const page_info& p : sheets) {
        EXPECT_NEAR(p.media_width, 841.89, 0.01);
        EXPECT_NEAR(p.media_height, 595.28, 0.01);
    }
    const joined_tiles j = join_a4_tiles(input, r.output);
    // The frames and dashed lines cover a few pixels along the joins.
    EXPECT_LT(double(j.differing) / j.compared, 0.03) << j.differing << " of " << j.compared;
    EXPECT_GT(j.overlap_compared, 1000);
    EXPECT_LT(double(j.overlap_differing) / j.overlap_compared, 0.03);

    // Nothing of the page shows outside the tile area: the info strip and margins stay white.
    const double scale = 36 / 72.0, left = 28.345, tile_w = 756.85;
    for (const QImage& t : j.tiles)
        for (double fy : {0.1, 0.5, 0.9}) {
            EXPECT_TRUE(is_white(QColor(t.pixel(int((left + tile_w + 25) * scale), int(fy * t.height())))));
            EXPECT_TRUE(is_white(QColor(t.pixel(int(5 * scale), int(fy * t.height())))));
        }
}

TEST_F(TileWriter, AQuarterTurnedPageIsTiledAsItIsShown)
{
    // Stored across and turned a quarter: shown, and tiled, as the A2 page upright.
    const auto turned_cells = [](engine::pdf_engine& pdf, double w, double h) {
        pdf.save_state();
        pdf.concat({0, -1, 1, 0, 0, h});
        cells(pdf, h, w);
        pdf.restore_state();
    };
    const QString input = make_pdf(path("turned.pdf"),
                                   {{.width = a2_height, .height = a2_width, .rotate = 90, .content = turned_cells}});
    const auto r = pagetools::write_tiled(a4_sheet(), core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(read_pages(r.output).size(), 8u);
    // Measured as shown: width and height exchanged, the quarter turn kept beside them.
    ASSERT_TRUE(r.page_table);
    EXPECT_EQ(r.page_table->p_w, (std::vector<double>{0, a2_width}));
    EXPECT_EQ(r.page_table->p_h, (std::vector<double>{0, a2_height}));
    EXPECT_EQ(r.page_table->p_r, (std::vector<double>{0, 90}));
    const joined_tiles j = join_a4_tiles(input, r.output);
    EXPECT_LT(double(j.differing) / j.compared, 0.03) << j.differing << " of " << j.compared;
}

TEST_F(TileWriter, SheetsCarryCaptionsAndDashedLinesWhereTheNextTileBegins)
{
    const QString input = make_pdf(
        path("plan.pdf"),
        {{.width = a2_width, .height = a2_height, .content = [](engine::pdf_engine&, double, double) {}},
         {.width = a2_width, .height = a2_height, .content = [](engine::pdf_engine&, double, double) {}}});
    auto s = a4_sheet();
    s.duplex = true;
    const auto r = pagetools::write_tiled(s, core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(read_pages(r.output).size(), 16u) << "a back sheet after every front";
    const auto text = [&](int sheet) {
        const auto t = vexa_test::run_command({"pdftotext", "-f", std::to_string(sheet), "-l", std::to_string(sheet),
                                               "-raw", r.output.toStdString(), "-"});
        return QString::fromStdString(t.output).simplified();
    };
    EXPECT_EQ(text(1), "PAGE : 1 ROW : 1 COLUMN : 1 FRONT");
    EXPECT_EQ(text(2), "PAGE : 2 ROW : 1 COLUMN : 1 BACK");
    EXPECT_EQ(text(16), "PAGE : 2 ROW : 4 COLUMN : 2 BACK");
    EXPECT_EQ(pagetools::tile_caption(3, 1, 2), "PAGE : 3     ROW : 1     COLUMN : 2");

    // The caption runs upwards from (796.535, 42.52) in the info strip at the right of the
    // front sheet; on the back it stands in the strip that backs it, now at the left.
    const auto page_word = [&](int sheet) {
        const std::string xml = vexa_test::run_command({"pdftotext", "-bbox", "-f", std::to_string(sheet), "-l",
                                                        std::to_string(sheet), r.output.toStdString(), "-"})
                                    .output;
        const QRegularExpressionMatch m =
            QRegularExpression(R"re(xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="([\d.]+)">PAGE<)re")
                .match(QString::fromStdString(xml));
        EXPECT_TRUE(m.hasMatch()) << xml;
        return std::array<double, 3>{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()};
    };
    const auto front_word = page_word(1), back_word = page_word(2);
    EXPECT_LT(front_word[0], 796.535);
    EXPECT_GT(front_word[1], 796.535);
    EXPECT_NEAR(595.28 - front_word[2], 42.52, 0.05) << "the caption begins 5 mm above the print area";
    EXPECT_GT(front_word[0], 28.345 + 756.85);
    EXPECT_LT(front_word[1], 28.345 + 756.85 + 28.35);
    EXPECT_GT(back_word[0], 28.345);
    EXPECT_LT(back_word[1], 28.345 + 28.35);
    EXPECT_NEAR(595.28 - back_word[2], 42.52, 0.05);

    // At 300 dpi the 0.25-point dashed line at the overlap shows grey on sheet 1 (the
    // tile to its right and the one above follow) and not on sheet 3 (column 2 of 2).
    const double scale = 300 / 72.0, left = 28.345, bottom = 28.35, tile_w = 756.85, overlap = 28.35;
    auto darkest_along = [&](const QImage& img, double x) {
        int darkest = 255;
        for (int y = int((595.28 - bottom - 500) * scale); y < int((595.28 - bottom - 20) * scale); ++y)
            for (int dx = -1; dx <= 1; ++dx)
                darkest = std::min(darkest, qGray(img.pixel(int(x * scale) + dx, y)));
        return darkest;
    };
    const QImage first = render(r.output, 1, 300), third = render(r.output, 3, 300);
    EXPECT_LT(darkest_along(first, left + tile_w - overlap), 230);
    EXPECT_GT(darkest_along(third, left + tile_w - overlap), 250);
}

// The dashed line where the next tile begins runs up as far as the page is high: on a
// page lower than the print area it stops at the page's top.
TEST_F(TileWriter, TheOverlapLineBesideATileRunsUpToThePagesTop)
{
    const QString input = make_pdf(
        path("strip.pdf"), {{.width = 1600, .height = 200, .content = [](engine::pdf_engine&, double, double) {}}});
    auto s = a4_sheet();
    s.auto_rotate = false;
    const auto r = pagetools::write_tiled(s, core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const double scale = 300 / 72.0, left = 28.35, bottom = 28.345, tile_w = 510.23, overlap = 28.35;
    const QImage first = render(r.output, 1, 300);
    auto darkest = [&](double from, double to) {
        int d = 255;
        const int x = int((left + tile_w - overlap) * scale);
        for (int y = int((841.89 - bottom - to) * scale); y < int((841.89 - bottom - from) * scale); ++y)
            for (int dx = -1; dx <= 1; ++dx)
                d = std::min(d, qGray(first.pixel(x + dx, y)));
        return d;
    };
    EXPECT_LT(darkest(20, 180), 230) << "beside the page";
    EXPECT_GT(darkest(250, 700), 250) << "above the page's top";
}

TEST(TileCaption, NamesPageRowAndColumnWithTheSideAfterThem)
{
    struct row {
        int page;
        std::int64_t row, column;
        QString side, caption;
    };
    const std::vector<row> table = {
        {3, 1, 2, {}, "PAGE : 3     ROW : 1     COLUMN : 2"},
        {1, 1, 1, "FRONT", "PAGE : 1     ROW : 1     COLUMN : 1     FRONT"},
        {2, 4, 2, "BACK", "PAGE : 2     ROW : 4     COLUMN : 2     BACK"},
        {1999, 10, 1000, "FRONT", "PAGE : 1999     ROW : 10     COLUMN : 1000     FRONT"},
        {2147483647, 10000, 9999, {}, "PAGE : 2147483647     ROW : 10000     COLUMN : 9999"},
    };
    for (const row& r : table)
        EXPECT_EQ(pagetools::tile_caption(r.page, r.row, r.column, r.side), r.caption);
}

TEST_F(TileWriter, ABackSheetTurnedOverItsSideBacksUpItsFront)
{
    // The back page is the front mirrored left to right, so a mark printed through the
    // paper: turned over its vertical axis every back sheet must show what its front does.
    const auto mirrored = [](engine::pdf_engine& pdf, double w, double h) {
        pdf.save_state();
        pdf.concat({-1, 0, 0, 1, w, 0});
        cells(pdf, w, h);
        pdf.restore_state();
    };
    const QString input = make_pdf(path("duplex.pdf"), {{.width = a2_width, .height = a2_height, .content = cells},
                                                        {.width = a2_width, .height = a2_height, .content = mirrored}});
    auto s = a4_sheet();
    s.duplex = true;
    const auto r = pagetools::write_tiled(s, core::shared_pdf_engine(), input);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(read_pages(r.output).size(), 16u);
    const int dpi = 36;
    const double scale = dpi / 72.0, left = 28.345, bottom = 28.35, tile_w = 756.85, tile_h = 538.58;
    for (int k = 1; k <= 15; k += 2) {
        const QImage front = render(r.output, k, dpi).convertToFormat(QImage::Format_RGB32);
        const QImage back = render(r.output, k + 1, dpi).convertToFormat(QImage::Format_RGB32).mirrored(true, false);
        ASSERT_EQ(front.size(), back.size());
        long compared = 0, differing = 0;
        for (int py = int((595.28 - bottom - tile_h + 2) * scale); py < int((595.28 - bottom - 2) * scale); ++py)
            for (int px = int((left + 2) * scale); px < int((left + tile_w - 2) * scale); ++px) {
                ++compared;
                if (channel_distance(front.pixel(px, py), back.pixel(px, py)) > 60)
                    ++differing;
            }
        EXPECT_LT(double(differing) / compared, 0.03) << "sheet " << k << ": " << differing << " of " << compared;
    }
}

} // namespace

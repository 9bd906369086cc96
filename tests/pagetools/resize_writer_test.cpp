// The resize writers: page sizes and boxes read back, the page placed where its margins or
// anchor put it (rendered and probed), the fill, cut marks and slug, the letter codes of
// the viewer's table, and the mirrored bleed in vector and rendered form, checked pixel by
// pixel across every trim edge.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cmath>
#include <set>

#include "common/test_support.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "pagetools/resize/resize_writer.h"
#include "split_fixtures.h"

namespace {

using split_test::colour;

constexpr double a4_w = 595.28, a4_h = 841.89, a5_w = 419.53;
constexpr double mm2 = 5.67; // the window's 2 mm bleed

// The pattern page's cells: small squares whose colours change along every edge, so a
// strip that is copied instead of mirrored, or mirrored in the wrong edge, shows other
// colours than the page beside it.
constexpr double cell = 3;

/// A page of w x h covered with cells of five colours (in CMYK or RGB).
void make_pattern_pdf(const QString& path, double w, double h, bool cmyk, int rotation = 0)
{
    engine::pdf_engine pdf;
    pdf.create_document(std::filesystem::path(path.toStdString()));
    pdf.append_page();
    const bool side = rotation == 90 || rotation == 270;
    pdf.set_page_width(side ? h : w);
    pdf.set_page_height(side ? w : h);
    if (rotation == 90)
        pdf.concat({0, 1, -1, 0, h, 0});
    static const double rgb[5][3] = {{1, 0, 0}, {0, 0.6, 0}, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}};
    static const double cmyk_of[5][4] = {{0, 1, 1, 0}, {1, 0, 1, 0.3}, {1, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
    for (int ix = 0; ix * cell < w; ++ix)
        for (int iy = 0; iy * cell < h; ++iy) {
            const int c = (ix * 2 + iy * 3) % 5;
            if (cmyk)
                pdf.set_fill_color({cmyk_of[c][0], cmyk_of[c][1], cmyk_of[c][2], cmyk_of[c][3]});
            else
                pdf.set_fill_color({rgb[c][0], rgb[c][1], rgb[c][2]});
            pdf.rectangle(ix * cell, iy * cell, cell, cell, engine::paint::fill);
        }
    if (rotation != 0)
        pdf.set_page_rotation(rotation);
    pdf.close_document();
    pdf.free_document();
}

struct page_boxes {
    engine::rect media;
    std::optional<engine::rect> trim, bleed;
};

/// The boxes of every page of a written file, read back with the engine.
std::vector<page_boxes> read_boxes(const QString& file)
{
    engine::pdf_engine pdf;
    std::vector<page_boxes> boxes;
    if (pdf.open_import_file(file.toStdString()) < 0)
        return boxes;
    for (int n = 1; n <= pdf.in_page_count(); ++n)
        boxes.push_back({pdf.in_box(n, engine::box_kind::media).value_or(engine::rect{}),
                         pdf.in_box(n, engine::box_kind::trim), pdf.in_box(n, engine::box_kind::bleed)});
    pdf.close_import_file();
    return boxes;
}

/// The colour spaces of the pictures of a file, as pdfimages lists them ("cmyk", "rgb").
std::set<std::string> picture_spaces(const QString& file)
{
    QProcess p;
    p.start("pdfimages", {"-list", file});
    p.waitForFinished();
    std::set<std::string> spaces;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(' ');
        if (f.size() > 9)
            spaces.insert((f[5] + "/" + f[8]).toStdString()); // colour / encoding
    }
    return spaces;
}

bool close(const split_test::rgb& a, const split_test::rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class ResizeWriter : public ::testing::Test {
protected:
    void SetUp() override { core::reset_program_state(); }
    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    /// Settings for an input, with the fields given as a window's controls hold them.
    pagetools::resize_settings settings(const QString& input, const std::vector<std::pair<QString, QString>>& fields,
                                        const QString& unit = "mm")
    {
        pagetools::resize_settings s;
        s.pdf_in = path(input);
        s.unit = unit;
        toolkit::script_record record;
        for (const auto& [key, value] : fields)
            record.add(key, value);
        toolkit::settings_from_record(pagetools::resize_table(), record, s, unit);
        return s;
    }

    toolkit::write_result write(const pagetools::resize_settings& s)
    {
        auto result = pagetools::write_resize(s, pdf_, report_);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        return result;
    }

    /// Every strip of a bleed page shows, pixel for pixel, the page mirrored in the trim
    /// edge it touches (in the corners: turned about the trim corner).
    void expect_mirrored_bleed(const QString& output, double w, double h, int tolerance)
    {
        const split_test::rendered_page page(output, 1, 144);
        ASSERT_TRUE(page.ok());
        const double L = mm2, B = mm2;
        int compared = 0;
        std::set<int> inside_colours;
        const auto same = [&](double ox, double oy, double ix, double iy) {
            const auto outside = page.at_points(ox, oy), inside = page.at_points(ix, iy);
            inside_colours.insert(inside.r / 64 * 16 + inside.g / 64 * 4 + inside.b / 64);
            EXPECT_TRUE(close(outside, inside, tolerance))
                << "bleed (" << ox << ", " << oy << ") " << outside.r << "," << outside.g << "," << outside.b
                << " against page (" << ix << ", " << iy << ") " << inside.r << "," << inside.g << "," << inside.b;
            ++compared;
        };
        for (double d : {cell / 2, cell * 1.5}) {
            // Along each edge, at cell centres from the trim corner.
            for (int k = 0; k < 12; ++k) {
                const double p = cell / 2 + k * cell * 5 + (k % 3) * cell;
                same(L - d, B + p, L + d, B + p);         // left
                same(L + w + d, B + p, L + w - d, B + p); // right
                same(L + p, B - d, L + p, B + d);         // bottom
                same(L + p, B + h + d, L + p, B + h - d); // top
            }
            for (double e : {cell / 2, cell * 1.5}) {
                same(L - d, B - e, L + d, B + e); // corners
                same(L + w + d, B - e, L + w - d, B + e);
                same(L - d, B + h + e, L + d, B + h - e);
                same(L + w + d, B + h + e, L + w - d, B + h - e);
            }
        }
        EXPECT_GT(compared, 100);
        EXPECT_GE(inside_colours.size(), 4u) << "the page beside the bleed shows several colours";
    }

    vexa_test::temp_dir dir_;
    engine::pdf_engine pdf_;
    toolkit::reporter report_;
};

// ---- margins -------------------------------------------------------------------------

TEST_F(ResizeWriter, MarginsGrowEachPageAroundItsShownSizeWithBandsMarksAndSlug)
{
    split_test::make_quarters_pdf(path("x.pdf"), {{a4_w, a4_h}, {a4_h, a4_w, 90}});
    auto s = settings("x.pdf", {{"topm", "10"},
                                {"bottomm", "10"},
                                {"leftm", "5"},
                                {"rightm", "5"},
                                {"cut_mark_length", "3"},
                                {"fill_col", "0 0 0 .2"},
                                {"desc", "[filename] p[page]"}});
    const auto result = write(s);
    EXPECT_EQ(result.output, path("x_resized.pdf"));
    const auto boxes = read_boxes(result.output);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].media.width(), 623.62, 0.02);
    EXPECT_NEAR(boxes[0].media.height(), 898.59, 0.02);
    EXPECT_NEAR(boxes[1].media.width(), 870.23, 0.02); // turned page: upright, not squeezed
    EXPECT_NEAR(boxes[1].media.height(), 651.98, 0.02);

    const split_test::rendered_page page(result.output, 1, 72);
    // The page at (14.17, 28.35): red lower-left quarter, black upper-right one.
    EXPECT_COLOUR(page, 20, 35, colour::red);
    EXPECT_COLOUR(page, 14.17 + a4_w - 6, 28.35 + a4_h - 6, colour::black);
    // Grey bands around it (left, right, bottom, top).
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{6, 400}, {617, 400}, {100, 14}, {300, 885}}) {
        const auto c = page.at_points(x, y);
        EXPECT_NEAR(c.r, 204, 20) << x << ", " << y;
        EXPECT_NEAR(c.g, c.r, 4);
    }
    // A cut mark on the bottom trim line, left of the page (2.84 to 11.34).
    const split_test::rendered_page fine(result.output, 1, 288);
    EXPECT_TRUE(fine.has_dark(4, 27.9, 10, 28.8));
    EXPECT_FALSE(fine.has_dark(4, 24, 10, 26));
    // The slug, centred along the bottom edge.
    EXPECT_NE(split_test::page_text(result.output, 1).find("x.pdf p1"), std::string::npos);
    EXPECT_NE(split_test::page_text(result.output, 2).find("x.pdf p2"), std::string::npos);
    EXPECT_TRUE(split_test::qpdf_clean(result.output));
}

// The bands are exactly the margins: a band for each margin above 0, left and right the
// new page's full height, below and above its full width; a margin of 0 gets none, also
// where the page's edge and the new page's edge do not meet exactly in floating point.
TEST_F(ResizeWriter, MarginBandsAreTheMarginsAboveZero)
{
    split_test::make_quarters_pdf(path("x.pdf"), {{841.89, 500}});
    struct row {
        std::vector<std::pair<QString, QString>> margins;
        std::vector<std::array<double, 4>> bands;
    };
    const row rows[] = {
        {{{"leftm", "32.06"}, {"bottomm", "12.07"}, {"rightm", "0"}, {"topm", "0"}},
         {{0, 0, 32.06, 512.07}, {0, 0, 873.95, 12.07}}},
        {{{"leftm", "10"}, {"rightm", "20"}, {"bottomm", "30"}, {"topm", "40"}},
         {{0, 0, 10, 570}, {851.89, 0, 20, 570}, {0, 0, 871.89, 30}, {0, 530, 871.89, 40}}},
        {{{"leftm", "-5"}, {"rightm", "10"}}, {{836.89, 0, 10, 500}}},
    };
    static const QRegularExpression rectangle_ops(
        QStringLiteral("(-?[0-9.]+)\\s+(-?[0-9.]+)\\s+(-?[0-9.]+)\\s+(-?[0-9.]+)\\s+re\\b"));
    for (const row& r : rows) {
        auto fields = r.margins;
        fields.push_back({"fill_col", "0 0 0 .2"});
        const auto result = write(settings("x.pdf", fields, "pt"));
        const auto qdf =
            vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable", result.output.toStdString(), "-"});
        const std::size_t from = qdf.output.find("%% Contents for page 1");
        ASSERT_NE(from, std::string::npos);
        const QString content =
            QString::fromStdString(qdf.output.substr(from, qdf.output.find("endstream", from) - from));
        std::vector<std::array<double, 4>> drawn;
        for (const auto& m : rectangle_ops.globalMatch(content))
            drawn.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble()});
        ASSERT_EQ(drawn.size(), r.bands.size()) << content.toStdString();
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t v = 0; v < 4; ++v)
                EXPECT_NEAR(drawn[i][v], r.bands[i][v], 0.01) << "band " << i;
    }
}

struct margin_case {
    const char* name;
    QString top, left, right, bottom, pg_no;
    bool selected;
    std::vector<pagetools::view_page> view;
    // Expected for page 1 and page 2: size and where the input's lower-left corner lands.
    double w1, h1, x1, y1, w2, h2, x2, y2;
};

class ResizeMargins : public ResizeWriter, public ::testing::WithParamInterface<margin_case> {};

TEST_P(ResizeMargins, ThePageHasTheSizeAndPlaceItsMarginsGive)
{
    const margin_case& c = GetParam();
    split_test::make_quarters_pdf(path("m.pdf"), {{200, 300}, {200, 300}});
    auto s = settings(
        "m.pdf", {{"topm", c.top}, {"leftm", c.left}, {"rightm", c.right}, {"bottomm", c.bottom}, {"pg_no", c.pg_no}},
        "pt");
    if (c.selected)
        s.sides = pagetools::resize_pages::selected;
    s.view_table = c.view;
    const auto result = write(s);
    const auto boxes = read_boxes(result.output);
    ASSERT_EQ(boxes.size(), 2u);
    const double expected[2][4] = {{c.w1, c.h1, c.x1, c.y1}, {c.w2, c.h2, c.x2, c.y2}};
    for (int n = 0; n < 2; ++n) {
        EXPECT_NEAR(boxes[n].media.width(), expected[n][0], 0.02) << "page " << n + 1;
        EXPECT_NEAR(boxes[n].media.height(), expected[n][1], 0.02) << "page " << n + 1;
        // The red quarter begins at the placed page's lower-left corner.
        const split_test::rendered_page page(result.output, n + 1, 72);
        const double x = expected[n][2], y = expected[n][3];
        if (x + 3 > 0 && y + 3 > 0) {
            EXPECT_COLOUR(page, x + 3, y + 3, colour::red);
        }
        if (x - 3 > 0) {
            EXPECT_COLOUR(page, x - 3, y + 50, colour::white);
        }
    }
}

const std::vector<pagetools::view_page> measured = {{20, 30, 40, 10, "TOP CENTRE", 0}, {20, 30, 40, 10, "NONE", 0}};

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfMargin, ResizeMargins,
    ::testing::Values(
        margin_case{"Typed", "10", "20", "5", "15", "", false, {}, 225, 325, 20, 15, 225, 325, 20, 15},
        margin_case{"NegativeCutsThePageBack", "", "-50", "", "", "", false, {}, 150, 300, -50, 0, 150, 300, -50, 0},
        // Even pages take the left and right margins the other way round.
        margin_case{"RightLeftExchange", "", "10", "2", "", "Right,Left", false, {}, 212, 300, 10, 0, 212, 300, 2, 0},
        margin_case{"BottomTopExchange", "8", "", "", "1", "Bottom,Top", false, {}, 200, 309, 0, 1, 200, 309, 0, 8},
        // "W+3": cut back to the measured margins, plus 3 on the sides the alignment
        // names (the top for "TOP CENTRE"); a "NONE" page is copied as it is.
        margin_case{"TableWithExtra", "W+3", "W", "W", "W", "", false, measured, 150, 253, -20, -10, 200, 300, 0, 0},
        margin_case{"OnlyChosenPages", "10", "10", "10", "10", "2", true, {}, 200, 300, 0, 0, 220, 320, 10, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResizeWriter, RotateCodeTurnsRotatePagesAtTheirOwnSize)
{
    split_test::make_quarters_pdf(path("r.pdf"), {{200, 300}, {200, 300}});
    auto s = settings("r.pdf", {{"leftm", "R"}, {"topm", "10"}}, "pt");
    s.view_table = {{0, 0, 0, 0, "ROTATE", 2}, {0, 0, 0, 0, "TOP LEFT", 0}};
    const auto result = write(s);
    const auto boxes = read_boxes(result.output);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].media.width(), 200, 0.01);
    EXPECT_NEAR(boxes[0].media.height(), 300, 0.01);
    EXPECT_NEAR(boxes[1].media.height(), 310, 0.01); // "R" reads as 0 on the other pages
    // Turned 2 degrees anticlockwise about the lower-left corner: the bottom edge rises
    // to 7 points at the right, leaving white below it.
    const split_test::rendered_page page(result.output, 1, 144);
    EXPECT_COLOUR(page, 195, 2, colour::white);
    EXPECT_COLOUR(page, 195, 12, colour::green);
    EXPECT_COLOUR(page, 5, 5, colour::red);
}

// ---- common size ---------------------------------------------------------------------

struct size_case {
    const char* name;
    QString width, height;
    int anchor;
    double w, h, x, y; // the A5 page (page 2): output size and where the input lands
};

class ResizeCommonSize : public ResizeWriter, public ::testing::WithParamInterface<size_case> {};

TEST_P(ResizeCommonSize, EveryChosenPageGetsTheSizeAtTheAnchor)
{
    const size_case& c = GetParam();
    split_test::make_quarters_pdf(path("s.pdf"), {{a4_w, a4_h}, {a5_w, a4_w}});
    auto s = settings("s.pdf", {{"set_size", "1"}, {"leftm", c.width}, {"rightm", c.height}, {"fill_col", "0 0 0 1"}});
    s.anchor_index = c.anchor;
    const auto result = write(s);
    EXPECT_EQ(result.output, path("s_resized.pdf"));
    const auto boxes = read_boxes(result.output);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[1].media.width(), c.w, 0.02);
    EXPECT_NEAR(boxes[1].media.height(), c.h, 0.02);
    const split_test::rendered_page page(result.output, 2, 72);
    if (c.x + 3 > 0 && c.y + 3 > 0) {
        EXPECT_COLOUR(page, c.x + 3, c.y + 3, colour::red);
    }
    if (c.x > 3) {
        EXPECT_COLOUR(page, c.x - 3, c.h / 2, colour::black); // the band left of the page
    }
}

INSTANTIATE_TEST_SUITE_P(
    TypedLargestSmallest, ResizeCommonSize,
    ::testing::Values(size_case{"BothEmptyKeepsTheSize", "", "", 4, a5_w, a4_w, 0, 0},
                      size_case{"MaxWidthCentred", "max", "", 4, a4_w, a4_w, 87.875, 0},
                      size_case{"TypedMillimetresBottomRight", "210", "297", 8, a4_w, a4_h, 175.75, 0},
                      size_case{"SignDropped", "-210", "", 6, a4_w, a4_w, 0, 0},
                      size_case{"TopLeftLeavesTheBandBelow", "", "max", 0, a5_w, a4_h, 0, a4_h - a4_w},
                      size_case{"MinCutsAtTheRightAnchor", "min", "min", 8, a5_w, a4_w, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResizeWriter, MinCutsTheLargerPageAtTheAnchorSide)
{
    split_test::make_quarters_pdf(path("c.pdf"), {{a4_w, a4_h}, {a5_w, a4_w}});
    auto s = settings("c.pdf", {{"set_size", "1"}, {"leftm", "min"}, {"rightm", ""}});
    s.anchor_index = 5; // centre right: the A4 keeps its right part
    const auto result = write(s);
    const auto boxes = read_boxes(result.output);
    EXPECT_NEAR(boxes[0].media.width(), a5_w, 0.02);
    const split_test::rendered_page page(result.output, 1, 72);
    // Its left 175.75 points are cut off: the red quarter ends at 297.64 - 175.75.
    EXPECT_COLOUR(page, 115, 5, colour::red);
    EXPECT_COLOUR(page, 130, 5, colour::green);
    EXPECT_COLOUR(page, a5_w - 5, a4_h - 5, colour::black);
}

TEST_F(ResizeWriter, MixedTakesEachPagesAnchorFromTheViewer)
{
    split_test::make_quarters_pdf(path("x.pdf"), {{200, 300}, {200, 300}, {200, 300}});
    auto s = settings("x.pdf", {{"set_size", "1"}, {"leftm", "300pt"}, {"rightm", "400pt"}});
    s.mixed_alignments = true;
    s.view_table = {{0, 0, 0, 0, "BOTTOM RIGHT", 0}, {0, 0, 0, 0, "NONE", 0}, {0, 0, 0, 0, "ROTATE", 0}};
    const auto result = write(s);
    const auto boxes = read_boxes(result.output);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes[1].media.width(), 200, 0.01); // "NONE": copied
    const split_test::rendered_page first(result.output, 1, 72), third(result.output, 3, 72);
    EXPECT_COLOUR(first, 103, 3, colour::red); // at (100, 0)
    EXPECT_COLOUR(third, 103, 3, colour::red); // another word: the offsets before
    EXPECT_COLOUR(first, 97, 3, colour::white);
}

TEST_F(ResizeWriter, RandomFillGivesEachPageOneColourOfTheAllowedSteps)
{
    split_test::make_quarters_pdf(path("x.pdf"), {{200, 300}, {200, 300}});
    auto s = settings("x.pdf", {{"set_size", "1"}, {"leftm", "300pt"}, {"fill_col", "Random"}});
    s.seed = 7;
    s.anchor_index = 4;
    const auto result = write(s);
    const split_test::rendered_page page(result.output, 1, 72);
    // The left and right bands share the page's colour.
    const auto left = page.at_points(20, 150), right = page.at_points(280, 150);
    EXPECT_TRUE(close(left, right, 2));
}

// ---- bleed ---------------------------------------------------------------------------

struct bleed_case {
    const char* name;
    bool rendered;
    bool cmyk;
    int tolerance;
};

class ResizeBleed : public ResizeWriter, public ::testing::WithParamInterface<bleed_case> {};

TEST_P(ResizeBleed, EveryStripMirrorsThePageInsideTheTrimEdge)
{
    const bleed_case& c = GetParam();
    const double w = 198, h = 297;
    make_pattern_pdf(path("p.pdf"), w, h, c.cmyk);
    auto s = settings("p.pdf", {{c.rendered ? "as_bleed_jpeg" : "as_bleed_pdf", "1"},
                                {"topm", "2"},
                                {"leftm", "2"},
                                {"rightm", "2"},
                                {"bottomm", "2"}});
    const auto result = write(s);
    EXPECT_EQ(result.output, path("p_bleed.pdf"));
    const auto boxes = read_boxes(result.output);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].media.width(), w + 2 * mm2, 0.02);
    EXPECT_NEAR(boxes[0].media.height(), h + 2 * mm2, 0.02);
    ASSERT_TRUE(boxes[0].trim && boxes[0].bleed);
    EXPECT_NEAR(boxes[0].trim->left, mm2, 0.01);
    EXPECT_NEAR(boxes[0].trim->bottom, mm2, 0.01);
    EXPECT_NEAR(boxes[0].trim->right, mm2 + w, 0.01);
    EXPECT_NEAR(boxes[0].trim->top, mm2 + h, 0.01);
    EXPECT_NEAR(boxes[0].bleed->right, w + 2 * mm2, 0.02);
    expect_mirrored_bleed(result.output, w, h, c.tolerance);
    EXPECT_TRUE(split_test::qpdf_clean(result.output));
    const auto spaces = picture_spaces(result.output);
    if (!c.rendered)
        EXPECT_TRUE(spaces.empty()) << "the vector bleed holds no picture";
    else
        EXPECT_EQ(spaces, std::set<std::string>{"cmyk/jpeg"}) << "the strips are CMYK whatever the page's colours";
}

INSTANTIATE_TEST_SUITE_P(VectorAndRendered, ResizeBleed,
                         ::testing::Values(bleed_case{"Vector", false, false, 2},
                                           bleed_case{"VectorCmyk", false, true, 2},
                                           bleed_case{"RenderedRgb", true, false, 48},
                                           bleed_case{"RenderedCmyk", true, true, 48}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResizeWriter, VectorBleedDrawsEveryMirroredCopyWholeAlsoBeyondASideWithoutBleed)
{
    make_pattern_pdf(path("p.pdf"), 60, 90, false);
    // Every side with bleed, and only the left side with it: the page and its eight
    // copies each time, no copy cut to its strip.
    for (const auto& sides :
         {std::vector<std::pair<QString, QString>>{{"topm", "2"}, {"leftm", "2"}, {"rightm", "2"}, {"bottomm", "2"}},
          std::vector<std::pair<QString, QString>>{{"leftm", "2"}}}) {
        auto items = sides;
        items.push_back({"as_bleed_pdf", "1"});
        const auto result = write(settings("p.pdf", items));
        const auto qdf =
            vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable", result.output.toStdString(), "-"});
        const QString text = QString::fromStdString(qdf.output);
        EXPECT_EQ(text.count(QRegularExpression("\\bW\\s+n")), 0) << qdf.output.substr(0, 3000);
        EXPECT_EQ(text.count(QRegularExpression("/\\w+ Do")), 9) << sides.size() << " sides";
    }
}

TEST_F(ResizeWriter, CommonBleedTakesEveryPagesStripsFromPageOne)
{
    // Page 1 red, page 2 blue.
    engine::pdf_engine pdf;
    pdf.create_document(std::filesystem::path(path("two.pdf").toStdString()));
    for (const auto& c : {std::array<double, 3>{1, 0, 0}, std::array<double, 3>{0, 0, 1}}) {
        pdf.append_page();
        pdf.set_page_width(100);
        pdf.set_page_height(100);
        pdf.set_fill_color({c[0], c[1], c[2]});
        pdf.rectangle(0, 0, 100, 100, engine::paint::fill);
    }
    pdf.close_document();
    pdf.free_document();
    for (const bool common : {false, true}) {
        auto s = settings("two.pdf", {{"as_bleed_jpeg", "1"},
                                      {"common", common ? "1" : "0"},
                                      {"topm", "4"},
                                      {"leftm", "4"},
                                      {"rightm", "4"},
                                      {"bottomm", "4"}});
        const auto result = write(s);
        const split_test::rendered_page second(result.output, 2, 72);
        EXPECT_COLOUR(second, 5, 50, common ? colour::red : colour::blue) << "common " << common;
        EXPECT_COLOUR(second, 50, 50, colour::blue);
    }
}

TEST_F(ResizeWriter, RenderedBleedLeavesNoFileBesideTheInput)
{
    make_pattern_pdf(path("p.pdf"), 120, 90, false);
    auto s = settings("p.pdf", {{"as_bleed_jpeg", "1"}, {"leftm", "2"}});
    const auto result = write(s);
    const QStringList left = QDir(QString::fromStdString(dir_.path().string())).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{"p.pdf", "p_bleed.pdf"}));
    // Empty margins still get a one-point strip.
    const auto boxes = read_boxes(result.output);
    EXPECT_NEAR(boxes[0].media.width(), 120 + mm2 + 1, 0.02);
    EXPECT_NEAR(boxes[0].media.height(), 92, 0.02);
}

// A white 120 x 90 page with two 20 x 30 squares on its left edge, each an annotation: a red
// one for the screen only (10..40 up) and a blue one that prints (50..80 up).
void make_marked_edge_pdf(const QString& path)
{
    QPDF pdf;
    pdf.emptyPDF();
    const auto square = [&](int flags, const char* colour, int y) {
        QPDFObjectHandle ap = QPDFObjectHandle::newStream(&pdf, std::string(colour) + " rg 0 0 20 30 re f");
        ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        ap.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 20 30]"));
        QPDFObjectHandle a = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Square >>");
        a.replaceKey("/F", QPDFObjectHandle::newInteger(flags));
        a.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, y, 20, y + 30)));
        a.replaceKey("/AP", QPDFObjectHandle::newDictionary({{"/N", ap}}));
        return pdf.makeIndirectObject(a);
    };
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 120 90] /Resources << >> >>");
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, ""));
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({square(0, "1 0 0", 10), square(4, "0 0 1", 50)}));
    pdf.addPage(pdf.makeIndirectObject(page), false);
    const std::string name = path.toStdString();
    QPDFWriter w(pdf, name.c_str());
    w.write();
}

// `file` as it prints, written to `printed`: without its annotations that do not print.
const QString& printed_only(const QString& file, const QString& printed)
{
    QPDF pdf;
    pdf.processFile(file.toStdString().c_str());
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray())
            continue;
        std::vector<QPDFObjectHandle> kept;
        for (QPDFObjectHandle a : annots.aitems())
            if (a.getKey("/F").isInteger() && (a.getKey("/F").getIntValue() & 4))
                kept.push_back(a);
        page.replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
    }
    const std::string name = printed.toStdString();
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return printed;
}

// The bleed shows what the page prints beside it: not an annotation for the screen only.
TEST_F(ResizeWriter, BleedMirrorsOnlyTheAnnotationsThatPrint)
{
    make_marked_edge_pdf(path("p.pdf"));
    for (const char* how : {"as_bleed_pdf", "as_bleed_jpeg"}) {
        SCOPED_TRACE(how);
        const auto result = write(settings("p.pdf", {{how, "1"}, {"leftm", "2"}}));
        const split_test::rendered_page page(printed_only(result.output, path("printed.pdf")), 1, 144);
        ASSERT_TRUE(page.ok());
        EXPECT_COLOUR(page, mm2 - 2, 65, split_test::colour::blue);
        EXPECT_COLOUR(page, mm2 - 2, 25, split_test::colour::white);
    }
}

TEST_F(ResizeWriter, BleedOfATurnedPageFollowsThePageAsShown)
{
    // Drawn so that it shows upright, 198 x 297, once its /Rotate is applied.
    make_pattern_pdf(path("t.pdf"), 198, 297, false, 90);
    for (const char* mode : {"as_bleed_pdf", "as_bleed_jpeg"}) {
        auto s = settings("t.pdf", {{mode, "1"}, {"topm", "2"}, {"leftm", "2"}, {"rightm", "2"}, {"bottomm", "2"}});
        const auto result = write(s);
        const auto boxes = read_boxes(result.output);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].media.width(), 198 + 2 * mm2, 0.02) << mode;
        expect_mirrored_bleed(result.output, 198, 297, std::string(mode) == "as_bleed_pdf" ? 2 : 48);
    }
}

TEST_F(ResizeWriter, BleedExchangesSidesOnlyWhileSelectedAndCopiesPagesNotChosen)
{
    split_test::make_quarters_pdf(path("b.pdf"), {{200, 300}, {200, 300}, {200, 300}});
    auto s = settings(
        "b.pdf",
        {{"as_bleed_pdf", "1"}, {"leftm", "10pt"}, {"rightm", "2pt"}, {"sides", "0,0,0,1"}, {"pg_no", "Right,Left"}});
    auto result = write(s);
    const split_test::rendered_page even(result.output, 2, 72);
    EXPECT_COLOUR(even, 2 + 3, 3 + 0, colour::red); // page 2 at x = 2
    const split_test::rendered_page odd(result.output, 1, 72);
    EXPECT_COLOUR(odd, 10 + 3, 3, colour::red);

    s = settings("b.pdf", {{"as_bleed_pdf", "1"}, {"leftm", "10pt"}, {"sides", "0,0,0,1"}, {"pg_no", "2"}});
    result = write(s);
    const auto boxes = read_boxes(result.output);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NEAR(boxes[0].media.width(), 200, 0.01);
    EXPECT_FALSE(boxes[0].bleed.has_value());
    EXPECT_NEAR(boxes[1].media.width(), 210, 0.01);
}

TEST_F(ResizeWriter, NameDropsOnlyAFinalPdfAndBadInputWritesNothing)
{
    split_test::make_quarters_pdf(path("a.pdf.pdf"), {{200, 300}});
    QFile other(path("a_resized.pdf"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's file");
    other.close();
    const auto result = write(settings("a.pdf.pdf", {{"topm", "1"}}));
    EXPECT_EQ(result.output, path("a.pdf_resized.pdf"));
    EXPECT_EQ(QFile(path("a_resized.pdf")).size(), 19) << "no other file is deleted";

    QFile bad(path("bad.pdf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nothing");
    bad.close();
    const auto refused = pagetools::write_resize(settings("bad.pdf", {{"as_bleed_jpeg", "1"}}), pdf_, report_);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(QFile::exists(path("bad_bleed.pdf")));

    split_test::make_quarters_pdf(path("small.pdf"), {{200, 300}});
    const auto small = pagetools::write_resize(settings("small.pdf", {{"leftm", "-250pt"}}), pdf_, report_);
    EXPECT_FALSE(small.ok);
    EXPECT_TRUE(small.error.contains("less than 1 point")) << small.error.toStdString();
    EXPECT_FALSE(QFile::exists(path("small_resized.pdf")));
}

} // namespace

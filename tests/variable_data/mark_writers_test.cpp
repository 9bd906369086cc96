// The OPA, L MARK and TOYO fields on an A4 page in millimetres, checked by the rendered
// page and by the coordinates in its content.
#include "run_fixtures.h"

#include "engine/render.h"

#include <gtest/gtest.h>

using namespace vd_test;

namespace {

class MarkWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        one_page_job(job, dir.path(), 595.28, 841.89);
        job.pref_unit = "mm";
    }
    // The content of the output and page 1 rendered in CMYK at 72 dpi.
    std::string draw(QList<vd::field_row> fields)
    {
        out = run_checked(job, std::move(fields), result);
        engine::page_renderer r;
        EXPECT_TRUE(r.open(out.toStdString()));
        r.set_colour_management(false);
        if (auto pic = r.render(1, 72, engine::pixel_format::cmyk))
            picture = std::move(*pic);
        return page_content(out);
    }
    int black(double x, double y) const
    {
        return picture.at(static_cast<int>(x), static_cast<int>(picture.height - y))[3];
    }

    vexa_test::temp_dir dir;
    vd::run_job job;
    run_result result;
    QString out;
    engine::raster picture;
};

} // namespace

TEST_F(MarkWriters, OpaDotsInTheFourCorners)
{
    draw({row({"OPA", "5", "12.50", "", "", "4", "2", "", "", "", "", ""})});
    for (const auto& [x, y] : {std::pair{19.84, 41.10}, {575.44, 41.10}, {19.84, 800.79}, {575.44, 800.79}}) {
        EXPECT_EQ(black(x, y), 255) << x << "," << y;
        EXPECT_EQ(black(x + 8, y), 0) << x << "," << y; // inside the white ring
    }
    EXPECT_EQ(black(300, 400), 0);
}

TEST_F(MarkWriters, LMarksAndTheirFiveMillimetreDash)
{
    const std::string content = draw({row({"L MARK", "5", "12.50", "", "", "20", "0.09", "", "", "", "", ""})});
    // The upper-left arm ends at 70.86; the dash runs 85.03 to 99.2 on its line.
    EXPECT_NE(content.find("85.03 806.46 m"), std::string::npos) << content;
    EXPECT_NE(content.find("99.2 806.46 l"), std::string::npos);
    EXPECT_NE(content.find("14.17 35.43 l"), std::string::npos);
    EXPECT_NE(content.find("581.11 35.43 l"), std::string::npos);
    EXPECT_NE(content.find("0.26 w"), std::string::npos);
    EXPECT_EQ(count(content, "\nS\n"), 5);
}

TEST_F(MarkWriters, ToyoLaysWhiteCornersUnderTheLMarks)
{
    job.m_var = {row({"Rectangle", "0", "0", "LB", "0", "210", "297", "", "", "", "0 0 0 .5,None,.25,100,100,0", ""})};
    const std::string content = draw(job.m_var << row({"TOYO", "5", "12.50", "", "", "20", "1", "", "", "", "", ""}));
    // Inside the white L at the lower left: no ink; beside it the grey card shows.
    EXPECT_EQ(black(16, 60), 0);
    EXPECT_GT(black(40, 60), 100);
    EXPECT_EQ(count(content, "\nS\n"), 5);
    EXPECT_NE(content.find("2.83 w"), std::string::npos);
}

TEST_F(MarkWriters, VertexSquaresAndDiscsFrameTheArea)
{
    // Side 5, Top 5, Size 3, White 2, 3 across and 4 down: 19.84 pt squares at x 14.17 and
    // 561.27, y 14.17, 278.74, 543.31 and 807.88, one more at x 287.72 on the bottom and
    // top rows; a cyan mark on a magenta margin.
    draw({row({"VERTEX", "5", "5", "", "", "3", "2", "3x4", "", "R", "1 0 0 0,0 1 0 0", ""})});
    const auto ink = [&](double x, double y, int i) {
        return picture.at(static_cast<int>(x), static_cast<int>(picture.height - y))[i];
    };
    for (const double y : {14.17, 278.74, 543.31, 807.88})
        for (const double x : {14.17, 561.27}) {
            EXPECT_EQ(ink(x + 9.92, y + 9.92, 0), 255) << x << "," << y; // the mark
            EXPECT_EQ(ink(x + 2, y + 2, 1), 255) << x << "," << y;       // its margin
        }
    for (const double y : {14.17, 807.88})
        EXPECT_EQ(ink(287.72 + 9.92, y + 9.92, 0), 255) << y;
    EXPECT_EQ(ink(150, 24, 0), 0); // only one edge mark between the corners
    EXPECT_EQ(ink(150, 24, 1), 0);

    draw({row({"VERTEX", "5", "5", "", "", "3", "2", "3x4", "", "C", "1 0 0 0,0 1 0 0", ""})});
    EXPECT_EQ(ink(24.09, 288.66, 0), 255);
    EXPECT_EQ(ink(24.09 + 7, 288.66, 1), 255); // inside the 9.92 pt margin disc
    EXPECT_EQ(ink(15, 280, 1), 0);             // the square's corner is outside the disc
    EXPECT_EQ(ink(297.64, 817.8, 0), 255);

    draw({row({"VERTEX", "5", "5", "", "", "3", "2", "3x4", "", "X", "1 0 0 0,0 1 0 0", ""})});
    EXPECT_EQ(ink(24.09, 288.66, 0), 0); // another Type draws nothing
}

// The Type letters in either case; the Size is halved and then converted, so 1 mm gives
// a half of 1.42 pt and squares 2.84 pt wide (halving the 2.83 pt of the whole would give
// 2.83).
TEST_F(MarkWriters, VertexTypeInEitherCaseAndSizeHalvedBeforeConversion)
{
    const auto ink = [&](double x, double y) {
        return picture.at(static_cast<int>(x), static_cast<int>(picture.height - y))[0];
    };
    struct type_case {
        const char* type;
        bool square, round;
    };
    // Size 10 mm from 14.17 pt off the edges: the mark's centre at 28.34, its corner at 15.
    for (const type_case& c : {type_case{"r", true, false}, {"c", false, true}, {"R", true, false},
                               {"C", false, true}, {"q", false, false}}) {
        draw({row({"VERTEX", "5", "5", "", "", "10", "0", "2x2", "", c.type, "1 0 0 0,0 1 0 0", ""})});
        EXPECT_EQ(ink(28.34, 28.34), c.square || c.round ? 255 : 0) << c.type;
        EXPECT_EQ(ink(15, 15), c.square ? 255 : 0) << c.type;
        EXPECT_EQ(ink(595.28 - 28.34, 841.89 - 28.34), c.square || c.round ? 255 : 0) << c.type;
    }
    const std::string content =
        draw({row({"VERTEX", "5", "5", "", "", "1", "0", "2x2", "", "R", "1 0 0 0,0 1 0 0", ""})});
    EXPECT_EQ(count(content, "14.17 14.17 2.84 2.84 re"), 1) << content;
    EXPECT_EQ(count(content, "578.27 14.17 2.84 2.84 re"), 1);
}

// A Grid count above the marks' bound of 1000 is cut to it and the cut logged, as the
// run logs every other count it bounds; a count at the bound or within it draws as typed.
TEST_F(MarkWriters, VertexGridCountsAboveTheBoundAreCutAndLogged)
{
    struct grid_case {
        const char* grid;
        int squares; // marks drawn with White 0: 2 per side position, 2 per inner edge one
        const char* logged;
    };
    const grid_case cases[] = {
        {"3x4", 2 * 4 + 2 * 1, ""},
        {"1000x2", 2 * 2 + 2 * 998, ""},
        {"1500x2", 2 * 2 + 2 * 998, "Card 1 Line 1 : Grid H 1500 cut to 1000\n"},
        {"2x1200.7", 2 * 1000, "Card 1 Line 1 : Grid V 1200 cut to 1000\n"},
        {"5000x5000", 2 * 1000 + 2 * 998,
         "Card 1 Line 1 : Grid H 5000 cut to 1000\nCard 1 Line 1 : Grid V 5000 cut to 1000\n"},
    };
    for (const grid_case& c : cases) {
        std::filesystem::remove(dir.path() / "error.txt");
        const std::string content =
            draw({row({"VERTEX", "5", "5", "", "", "0.1", "0", c.grid, "", "R", "1 0 0 0,0 1 0 0", ""})});
        EXPECT_EQ(count(content, " re\n"), c.squares) << c.grid;
        EXPECT_EQ(vexa_test::read_file(dir.path() / "error.txt"), c.logged) << c.grid;
    }
}

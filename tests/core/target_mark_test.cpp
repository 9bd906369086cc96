/*
 * Draws target marks and turned pages with the shared PDF engine, renders the result to an image
 * and reads the colour at chosen points. Each test sets up a page, draws, and only then builds a
 * rendered_page, which saves the document as it stands at that moment. Points are given in PDF
 * coordinates, with y running upwards. The rendering needs the external programs qpdf and mutool.
 */
#include "core/program_state.h"
#include "core/target_mark.h"

#include "common/test_support.h"
#include "qt_print.h"

#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Renders page 1 of the engine's document with mutool at 2 pixels per point.
class rendered_page {
public:
    // Saves the document, checks its structure with qpdf, draws it with mutool and loads the
    // picture. The checks are EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow. The page height must match the page drawn, or every later lookup
    // reads the wrong row.
    rendered_page(engine::pdf_engine& pdf, double page_height) : height_(page_height)
    {
        std::string bytes;
        EXPECT_TRUE(pdf.save_to_memory(bytes)) << pdf.last_error();
        const auto pdf_path = dir_ / "mark.pdf";
        const auto png_path = dir_ / "mark.png";
        QFile f(QString::fromStdString(pdf_path.string()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        f.close();
        const auto check = vexa_test::run_command({"qpdf", "--check", pdf_path.string()});
        EXPECT_EQ(check.exit_code, 0) << check.output;
        const auto run = vexa_test::run_command(
            {"mutool", "draw", "-q", "-r", "144", "-c", "rgb", "-o", png_path.string(), pdf_path.string(), "1"});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        image_.load(QString::fromStdString(png_path.string()));
        EXPECT_FALSE(image_.isNull());
    }
    // The colour at a point given in PDF coordinates.
    QColor at(double x, double y) const
    {
        // Image rows count downwards from the top, so y is turned round. On a page 100 points
        // high, the point (130, 55) is read from pixel (260, 90).
        return image_.pixelColor(static_cast<int>(x * 2), static_cast<int>((height_ - y) * 2));
    }

private:
    vexa_test::temp_dir dir_;
    double height_;
    QImage image_;
};

// The colour tests use bounds rather than exact values, as smoothed edges and the renderer's
// colour conversion can shift a channel.
bool is_white(const QColor& c)
{
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}
bool is_cyan(const QColor& c)
{
    return c.red() < 60 && c.green() > 120 && c.blue() > 200;
}
bool is_magenta(const QColor& c)
{
    return c.red() > 180 && c.green() < 60 && c.blue() > 80;
}
// Blue below 40 keeps red apart from magenta, which needs blue above 80, so no colour passes both
// tests.
bool is_red(const QColor& c)
{
    return c.red() > 200 && c.green() < 40 && c.blue() < 40;
}

std::string describe(const QColor& c)
{
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

// The fixture takes the shared engine when it is constructed, and TearDown resets the program
// state. The reference is therefore good for one test only, and each test gets it anew.
struct target_mark : ::testing::Test {
    engine::pdf_engine& pdf = core::shared_pdf_engine();

    void SetUp() override
    {
        ASSERT_TRUE(pdf.create_document());
        pdf.append_page();
    }
    void TearDown() override { core::reset_program_state(); }
    void page(double w, double h)
    {
        pdf.set_page_width(w);
        pdf.set_page_height(h);
    }
};

TEST_F(target_mark, a_reach_of_100_points_draws_seven_patches_a_side)
{
    page(300, 100);
    pdf.set_color_space(engine::device_space::rgb);
    pdf.set_fill_color({1.0, 0.0, 0.0});
    // The last argument is a position, not a length: the strip may reach from the centre at 150 to
    // 50, which is 100 points.
    core::draw_target_mark(150, 50, 0, 50);
    EXPECT_EQ(pdf.color_space(), engine::device_space::rgb);
    // The fill colour set before the mark is in force again after it.
    pdf.rectangle(0, 0, 10, 10, engine::paint::fill);

    rendered_page r(pdf, 100);
    EXPECT_TRUE(is_red(r.at(5, 5))) << describe(r.at(5, 5));
    EXPECT_FALSE(is_white(r.at(150, 50.2))) << "cross " << describe(r.at(150, 50.2));
    EXPECT_FALSE(is_white(r.at(150, 54))) << "cross " << describe(r.at(150, 54));
    // This point is 2 points off the centre in both directions, so it misses both arms of the
    // cross but still lies within the circle.
    EXPECT_TRUE(is_white(r.at(152, 52))) << "inside the circle " << describe(r.at(152, 52));
    EXPECT_TRUE(is_white(r.at(140, 50))) << "gap left of the target";
    // Entry 0 (cyan) nearest the centre on both sides, then magenta.
    EXPECT_TRUE(is_cyan(r.at(130, 50))) << describe(r.at(130, 50));
    EXPECT_TRUE(is_cyan(r.at(170, 50))) << describe(r.at(170, 50));
    EXPECT_TRUE(is_magenta(r.at(119, 50))) << describe(r.at(119, 50));
    EXPECT_TRUE(is_magenta(r.at(181, 50))) << describe(r.at(181, 50));
    // Seven patches: the seventh is drawn, the eighth is not.
    EXPECT_FALSE(is_white(r.at(60, 50))) << describe(r.at(60, 50));
    // 53 lies 97 points from the centre, still within the reach of 100. White here means that the
    // eighth patch is left out, not cut short.
    EXPECT_TRUE(is_white(r.at(53, 50))) << describe(r.at(53, 50));
    EXPECT_FALSE(is_white(r.at(240, 50))) << describe(r.at(240, 50));
    EXPECT_TRUE(is_white(r.at(246, 50))) << describe(r.at(246, 50));
    // Patches are 4 mm high, centred on the cross.
    EXPECT_FALSE(is_white(r.at(130, 55)));
    // 4 mm is 11.34 points, so a patch extends 5.67 points either side of the centre line: 5
    // points up is inside it, 7 points up is outside.
    EXPECT_TRUE(is_white(r.at(130, 57)));
}

TEST_F(target_mark, a_short_reach_draws_the_target_only)
{
    page(300, 100);
    core::draw_target_mark(150, 50, 0, 130); // reach 20
    rendered_page r(pdf, 100);
    EXPECT_FALSE(is_white(r.at(150, 50.2)));
    // The strip would have its cyan patches at 130 and 170, and 100 and 200 lie further out along
    // it.
    for (double x : {130.0, 170.0, 100.0, 200.0})
        EXPECT_TRUE(is_white(r.at(x, 50))) << x;
}

TEST_F(target_mark, angle_90_turns_the_strip_and_measures_the_reach_from_y)
{
    page(100, 300);
    core::draw_target_mark(50, 150, 90, 50); // reach = 150 - 50
    rendered_page r(pdf, 300);
    EXPECT_TRUE(is_cyan(r.at(50, 130))) << describe(r.at(50, 130));
    EXPECT_TRUE(is_cyan(r.at(50, 170))) << describe(r.at(50, 170));
    // An unturned strip would have its first patch here, 20 points left of the centre.
    EXPECT_TRUE(is_white(r.at(30, 150)));
    EXPECT_TRUE(is_white(r.at(50, 53)));

    // Angle 270 is not turned: the strip runs across, measured from x.
    ASSERT_TRUE(pdf.create_document());
    pdf.append_page();
    page(300, 100);
    core::draw_target_mark(150, 50, 270, 50);
    rendered_page across(pdf, 100);
    EXPECT_TRUE(is_cyan(across.at(130, 50)));
}

TEST_F(target_mark, rotated_page_coordinates_keep_the_page_on_the_sheet)
{
    // A 100 x 50 page placed at the origin after the turn covers the turned sheet exactly.
    for (int angle : {90, 180, 270}) {
        // Each angle needs a new document because rendered_page draws only page 1.
        ASSERT_TRUE(pdf.create_document());
        pdf.append_page();
        // A quarter turn swaps the sides, so the 100 x 50 page needs a sheet of 50 x 100, while a
        // half turn keeps 100 x 50.
        const bool on_side = angle != 180;
        const double sheet_w = on_side ? 50 : 100, sheet_h = on_side ? 100 : 50;
        page(sheet_w, sheet_h);
        pdf.save_state();
        pdf.set_fill_color({1.0, 0.0, 0.0});
        core::rotate_page_coords(angle, 100, 50);
        pdf.rectangle(0, 0, 100, 50, engine::paint::fill);
        pdf.restore_state();
        rendered_page r(pdf, sheet_h);
        // All four corners are read 1 point in from the edges. A turn without the matching shift
        // would push the page off the sheet and leave corners white.
        for (auto [x, y] : {std::pair{1.0, 1.0}, {sheet_w - 1, 1.0}, {1.0, sheet_h - 1}, {sheet_w - 1, sheet_h - 1}})
            EXPECT_TRUE(is_red(r.at(x, y))) << angle << " at " << x << "," << y;
    }
    // Any other angle leaves the coordinates alone.
    ASSERT_TRUE(pdf.create_document());
    pdf.append_page();
    page(100, 100);
    pdf.set_fill_color({1.0, 0.0, 0.0});
    // Neither call may move anything: the square drawn at the origin afterwards must still show at
    // (5, 5).
    core::rotate_page_coords(45, 100, 50);
    core::rotate_page_coords(360, 100, 50);
    pdf.rectangle(0, 0, 10, 10, engine::paint::fill);
    rendered_page r(pdf, 100);
    EXPECT_TRUE(is_red(r.at(5, 5)));
}

// Stands outside the fixture, whose set-up would create the engine. Both calls must return without
// drawing, and must not create an engine themselves, so the shared pointer stays null.
TEST(target_mark_without_engine, nothing_is_drawn_and_nothing_breaks)
{
    core::reset_program_state();
    core::draw_target_mark(10, 10, 0, 0);
    core::rotate_page_coords(90, 10, 10);
    EXPECT_EQ(core::shared_pdf, nullptr);
}

} // namespace

// Work and turn, work and tumble: where the fronts and backs stand on the sheet.
#include "nup_writer_test_support.h"

#include <gtest/gtest.h>

using namespace imposition;
using namespace nup_test;

namespace {

constexpr double mm = 72.0 / 25.4;

struct work_writer : ::testing::Test {
    vexa_test::temp_dir dir;
    engine::pdf_engine pdf;
    recording_reporter reporter;
    nup_result result;
};

nup_settings sheet(const char* w, const char* h, const char* pw, const char* ph)
{
    nup_settings s;
    set(s, "sh_wd", w);
    set(s, "sh_ht", h);
    set(s, "prt_wd", pw);
    set(s, "prt_ht", ph);
    s.cut_marks = false;
    return s;
}

} // namespace

// Work and turn: each row holds the fronts from the left and their backs mirrored, so
// after turning the sheet over side to side page 2 lies behind page 1.
TEST_F(work_writer, turn_puts_each_back_behind_its_front)
{
    const auto input = make_a5_input(dir / "turn.pdf", 4);
    nup_settings s = sheet("650", "475", "640", "450");
    s.turn = true;
    set(s, "rows", "1");
    ASSERT_TRUE(write_ups(s, pdf, reporter, qpath(input), result)) << result.error.toStdString();
    EXPECT_EQ(result.ocol, 4);
    EXPECT_EQ(result.orow, 1);
    EXPECT_EQ(reporter.stages.back(), QString("Writing PDF."));
    const auto output = dir / "turn_ups.pdf";
    EXPECT_TRUE(qpdf_clean(output));
    EXPECT_EQ(read_back(output).count, 1);
    const double osx = 650 * mm, osy = 475 * mm;
    const double plm = (osx - 4 * a5_w) / 2, pbm = (osy - a5_h) / 2;
    const image img = render(output, 1, 72);
    const int pages[4] = {1, 3, 4, 2};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const double x = plm + c * a5_w;
        EXPECT_TRUE(near(img.at(x + a5_w / 2, pbm + a5_h / 2), page_rgb(pages[c])));
        EXPECT_TRUE(is_black(img.at(x + 10, pbm + 10))); // all upright
    }

    // Flip Back Side turns the back half over; a typed centre gap opens between halves.
    s.flip_back = true;
    set(s, "cg", "10");
    ASSERT_TRUE(write_ups(s, pdf, reporter, qpath(input), result)) << result.error.toStdString();
    const image flipped = render(output, 1, 72);
    const double gap = 28.35, left = (osx - 4 * a5_w - gap) / 2;
    EXPECT_TRUE(is_black(flipped.at(left + 10, pbm + 10)));
    EXPECT_TRUE(is_white(flipped.at(left + 2 * a5_w + gap / 2, pbm + a5_h / 2)));
    const double back_x = left + 2 * a5_w + gap;
    EXPECT_TRUE(near(flipped.at(back_x + a5_w / 2, pbm + a5_h / 2), page_rgb(4)));
    EXPECT_TRUE(is_black(flipped.at(back_x + a5_w - 10, pbm + a5_h - 10)));
    EXPECT_FALSE(is_black(flipped.at(back_x + 10, pbm + 10)));
}

// On a plate narrower than the sheet the page is the plate and the sheet overhangs both
// its edges equally, its foot the plate offset up; the pages the plate's edges cut are
// told, not refused.
TEST_F(work_writer, a_plate_narrower_than_the_sheet_carries_it)
{
    const auto input = make_a5_input(dir / "plate.pdf", 4);
    nup_settings s = sheet("650", "475", "640", "450");
    s.turn = true;
    set(s, "rows", "1");
    s.plate_names = 1;
    s.pl_x = 560; // mm, 90 mm narrower than the sheet
    s.pl_y = 500;
    s.pl_o = 10;
    ASSERT_TRUE(write_ups(s, pdf, reporter, qpath(input), result)) << result.error.toStdString();
    EXPECT_EQ(result.warnings, QStringList{"2 pages lie partly outside the plate"});
    const auto output = dir / "plate_ups.pdf";
    EXPECT_TRUE(qpdf_clean(output));
    const page_info info = read_back(output);
    EXPECT_NEAR(info.media.width(), 1587.4, 0.01);
    EXPECT_NEAR(info.media.height(), 1417.32, 0.01);
    const double shift_x = -45 * mm, shift_y = 28.35;
    const double plm = (650 * mm - 4 * a5_w) / 2, pbm = (475 * mm - a5_h) / 2;
    const image img = render(output, 1, 72);
    const int pages[4] = {1, 3, 4, 2};
    for (int c = 1; c < 3; ++c) {
        SCOPED_TRACE(c);
        const double x = shift_x + plm + c * a5_w;
        EXPECT_TRUE(near(img.at(x + a5_w / 2, shift_y + pbm + a5_h / 2), page_rgb(pages[c])));
    }
}

// The cut colours "None", "Gradient" and "Random" stroke nothing: no outline or side-lay
// lines cut white through the job strip, and no cut marks cut white into the copies'
// bleed.
TEST_F(work_writer, a_cut_colour_of_none_strokes_nothing)
{
    const auto input = make_a5_input(dir / "none.pdf", 4);
    for (const char* colour : no_mark_colours) {
        SCOPED_TRACE(colour);
        nup_settings s = sheet("650", "475", "640", "450");
        s.turn = true;
        set(s, "rows", "1");
        mark_everything_in_no_colour(s, colour);
        ASSERT_TRUE(write_ups(s, pdf, reporter, qpath(input), result)) << result.error.toStdString();
        const image img = render(dir / "none_ups.pdf", 1, 144);
        const double osx = 650 * mm, osy = 475 * mm;
        const double plm = (osx - 4 * a5_w) / 2, pbm = (osy - a5_h) / 2;
        EXPECT_FALSE(img.white_within(osx - 13.5, osx - 0.2, 0.5, osy - 0.5)) << "the job strip";
        EXPECT_FALSE(img.white_within(plm + 0.5, plm + 12, pbm + 0.5, pbm + 12));
        EXPECT_FALSE(img.white_within(osx - plm - 12, osx - plm - 0.5, pbm + a5_h - 12, pbm + a5_h - 0.5));
    }
}

// Work and tumble: the backs stand in the upper half, upside down, so they read upright
// after the sheet is turned over head to foot.
TEST_F(work_writer, tumble_puts_the_backs_upside_down_above_their_fronts)
{
    const auto input = make_a5_input(dir / "tumble.pdf", 4);
    nup_settings s = sheet("320", "450", "310", "440");
    s.tumble = true;
    ASSERT_TRUE(write_ups(s, pdf, reporter, qpath(input), result)) << result.error.toStdString();
    EXPECT_EQ(result.ocol, 2);
    EXPECT_EQ(result.orow, 2);
    EXPECT_EQ(reporter.stages.back(), QString("Writing PDF"));
    const auto output = dir / "tumble_ups.pdf";
    const double osx = 320 * mm, osy = 450 * mm;
    const double plm = (osx - 2 * a5_w) / 2, pbm = (osy - 2 * a5_h) / 2;
    const image img = render(output, 1, 72);
    const int fronts[2] = {1, 3}, backs[2] = {2, 4};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const double x = plm + c * a5_w;
        EXPECT_TRUE(near(img.at(x + a5_w / 2, pbm + a5_h / 2), page_rgb(fronts[c])));
        EXPECT_TRUE(is_black(img.at(x + 10, pbm + 10)));
        const double y = pbm + a5_h;
        EXPECT_TRUE(near(img.at(x + a5_w / 2, y + a5_h / 2), page_rgb(backs[c])));
        EXPECT_TRUE(is_black(img.at(x + a5_w - 10, y + a5_h - 10)));
    }
}

TEST_F(work_writer, refusals)
{
    const auto odd = make_a5_input(dir / "odd.pdf", 3);
    nup_settings s = sheet("650", "475", "640", "450");
    s.turn = true;
    EXPECT_FALSE(write_ups(s, pdf, reporter, qpath(odd), result));
    EXPECT_EQ(result.error, QString("Page count is not even."));
    EXPECT_FALSE(std::filesystem::exists(dir / "odd_ups.pdf"));

    const auto two = make_a5_input(dir / "two.pdf", 2);
    set(s, "columns", "1"); // made even: no column left
    EXPECT_FALSE(write_ups(s, pdf, reporter, qpath(two), result));
    EXPECT_EQ(result.error, QString("Cannot impose for Work and Turn on this sheet size."));
    s.turn = false;
    s.tumble = true;
    s.columns.reset();
    set(s, "rows", "1");
    EXPECT_FALSE(write_ups(s, pdf, reporter, qpath(two), result));
    EXPECT_EQ(result.error, QString("Cannot impose for Work and Tumble on this sheet size."));

    // Sizes are compared exactly, against page 1.
    const auto mixed = make_input(dir / "sizes.pdf", {{}, {}, {}, {a5_w + 0.5, a5_h}});
    s.rows.reset();
    EXPECT_FALSE(write_ups(s, pdf, reporter, qpath(mixed), result));
    EXPECT_EQ(result.error, QString("Pages 3 and 4 are of different sizes."));
    EXPECT_FALSE(std::filesystem::exists(dir / "sizes_ups.pdf"));
}

// A scale that leaves the pages no size (0 %, or a negative percentage) gives a sheet of
// pairs no grid: it is refused as any sheet the writer cannot impose on, and no file is
// written.
TEST_F(work_writer, pages_scaled_to_no_size_are_refused_as_no_grid)
{
    const auto input = make_a5_input(dir / "scaled.pdf", 2);
    const struct {
        bool turn;
        const char* percent;
        const char* error;
    } cases[] = {
        {true, "0", "Cannot impose for Work and Turn on this sheet size."},
        {true, "-50", "Cannot impose for Work and Turn on this sheet size."},
        {false, "0", "Cannot impose for Work and Tumble on this sheet size."},
        {false, "-50", "Cannot impose for Work and Tumble on this sheet size."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.turn ? "turn " : "tumble ") + c.percent);
        nup_settings s = sheet("650", "475", "640", "450");
        s.turn = c.turn;
        s.tumble = !c.turn;
        s.percent = true;
        set(s, "scale_x", c.percent);
        EXPECT_FALSE(write_ups(s, pdf, reporter, qpath(input), result));
        EXPECT_EQ(result.error, QString(c.error));
        EXPECT_FALSE(std::filesystem::exists(dir / "scaled_ups.pdf"));
    }
}

// Turned cells: fronts lie a quarter turn anticlockwise, backs the other way round, so the
// heads of a pair meet at the same edge once the sheet is turned over.
TEST_F(work_writer, turned_pages_lie_head_to_the_same_edge_front_and_back)
{
    const auto input = make_a5_input(dir / "turned.pdf", 4);
    nup_settings s = sheet("870", "320", "870", "320");
    s.turn = true;
    s.auto_rotate = true;
    ASSERT_TRUE(write_ups(s, pdf, reporter, qpath(input), result)) << result.error.toStdString();
    EXPECT_EQ(result.ocol, 4);
    EXPECT_EQ(result.orow, 2);
    const double osx = 870 * mm, osy = 320 * mm, cw = a5_h, ch = a5_w;
    const double plm = (osx - 4 * cw) / 2, pbm = (osy - 2 * ch) / 2;
    const image img = render(dir / "turned_ups.pdf", 1, 72);
    // Bottom row: 1 3 | 4 2.
    EXPECT_TRUE(near(img.at(plm + cw / 2, pbm + ch / 2), page_rgb(1)));
    EXPECT_TRUE(is_black(img.at(plm + cw - 10, pbm + 10))); // front: lower right
    EXPECT_TRUE(near(img.at(plm + 3.5 * cw, pbm + ch / 2), page_rgb(2)));
    EXPECT_TRUE(is_black(img.at(plm + 3 * cw + 10, pbm + ch - 10))); // back: upper left
    EXPECT_FALSE(is_black(img.at(plm + 4 * cw - 10, pbm + 10)));
}

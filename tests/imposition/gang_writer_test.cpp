// The gang-run writer end to end: mixed-size pages ganged height-wise and width-wise,
// duplex back sides behind their fronts, plate furniture, and the refusals that leave
// every file as it was.
#include <QFile>
#include <gtest/gtest.h>

#include "common/run_cancel_support.h"
#include "imposition/gang/gang_writer.h"
#include "gang_test_support.h"
#include "nup_writer_test_support.h"

using namespace imposition;
using namespace nup_test;
using gang_test::g1_settings;
using gang_test::set;

namespace {

// The same on a plate of 1100 x 900 pt, the sheet's foot 120 up it, gripper 30.
gang_settings g2_settings()
{
    gang_settings s = g1_settings();
    s.plate_names = 1;
    s.pl_x = 1100;
    s.pl_y = 900;
    s.pl_o = 120;
    s.pl_g = 30;
    return s;
}

struct rect_pt {
    double x, y, w, h;
};

class GangWriter : public ::testing::Test {
protected:
    std::filesystem::path input(const std::vector<page_def>& pages, const char* name = "x.pdf")
    {
        return make_input(dir_.path() / name, pages);
    }
    std::filesystem::path out(const char* name) const { return dir_.path() / name; }

    toolkit::write_result write(const gang_settings& s, const std::filesystem::path& in)
    {
        return write_gang(s, pdf_, qpath(in), reporter_);
    }

    // The page drawn at `r` on `img` (offset by the plate's origin): its colour inside, and
    // its black corner marker at its lower-left corner, so it stands upright.
    static void expect_page(const image& img, const rect_pt& r, int page, double ox = 0, double oy = 0)
    {
        const double x = r.x + ox, y = r.y + oy;
        EXPECT_TRUE(near(img.at(x + r.w / 2, y + r.h / 2), page_rgb(page)))
            << "page " << page << " at " << r.x << "," << r.y;
        EXPECT_TRUE(near(img.at(x + r.w - 3, y + r.h - 3), page_rgb(page))) << "page " << page;
        EXPECT_TRUE(is_black(img.at(x + 5, y + 5))) << "page " << page << " is upright, its marker lower left";
        EXPECT_TRUE(is_white(img.at(x - 3, y + r.h / 2))) << "nothing left of page " << page;
    }

    vexa_test::temp_dir dir_;
    engine::pdf_engine pdf_;
    recording_reporter reporter_;
};

} // namespace

TEST_F(GangWriter, HeightWiseDuplexPutsEveryBackBehindItsFront)
{
    const auto in = input({{300, 150}, {300, 150}, {250, 200}, {250, 200}, {400, 210}, {400, 210}});
    const toolkit::write_result r = write(g1_settings(), in);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, qpath(out("x_gang_ht.pdf")));
    const page_info info = read_back(out("x_gang_ht.pdf"));
    EXPECT_EQ(info.count, 2);
    EXPECT_DOUBLE_EQ(info.media.width(), 1000);
    EXPECT_DOUBLE_EQ(info.media.height(), 700);
    EXPECT_TRUE(qpdf_clean(out("x_gang_ht.pdf")));
    EXPECT_EQ(reporter_.stages,
              (std::vector<QString>{"Reading page sizes.", "Laying out pages.", "Wrting Imposed PDF"}));

    const image front = render(out("x_gang_ht.pdf"), 1, 72);
    const image back = render(out("x_gang_ht.pdf"), 2, 72);
    const std::vector<std::pair<int, rect_pt>> fronts = {
        {1, {50, 40, 300, 150}}, {3, {360, 40, 250, 200}}, {5, {50, 250, 400, 210}}};
    for (const auto& [page, r] : fronts) {
        expect_page(front, r, page);
        // Through the sheet: the back page covers the front page's rectangle reflected in
        // the sheet's vertical centre line.
        const rect_pt behind{1000 - r.x - r.w, r.y, r.w, r.h};
        expect_page(back, behind, page + 1);
    }
    EXPECT_TRUE(is_white(front.at(700, 100))) << "the front's right end is empty";
    EXPECT_TRUE(is_white(back.at(300, 100))) << "so is the back's left end";
}

TEST_F(GangWriter, TheProgressBarFollowsThePlaceOfEachFrontPage)
{
    struct row {
        bool duplex;
        std::vector<qint64> values;
    };
    const row rows[] = {
        {true, {0, 1, 3, 5}},
        {false, {0, 1, 2, 3, 4, 5, 6}},
    };
    const auto in = input({{300, 150}, {300, 150}, {250, 200}, {250, 200}, {400, 210}, {400, 210}});
    for (const row& r : rows) {
        gang_settings s = g1_settings();
        s.duplex = r.duplex;
        std::vector<qint64> values;
        reporter_.progress = [&](qint64 value, qint64 maximum, bool visible) {
            if (visible && maximum == 6)
                values.push_back(value);
        };
        ASSERT_TRUE(write(s, in).ok);
        EXPECT_EQ(values, r.values) << (r.duplex ? "duplex" : "fronts only");
    }
}

TEST_F(GangWriter, WidthWiseFillsColumnsAndMirrorsThemOnTheBack)
{
    gang_settings s = g1_settings();
    s.width_wise = true;
    s.height_wise = false;
    const auto in = input({{250, 200}, {250, 200}, {300, 200}, {300, 200}, {400, 250}, {400, 250}});
    const toolkit::write_result r = write(s, in);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, qpath(out("x_gang_wd.pdf")));
    EXPECT_TRUE(qpdf_clean(out("x_gang_wd.pdf")));
    const image front = render(out("x_gang_wd.pdf"), 1, 72);
    const image back = render(out("x_gang_wd.pdf"), 2, 72);
    expect_page(front, {50, 40, 250, 200}, 1);
    expect_page(front, {50, 250, 300, 200}, 3);
    expect_page(front, {360, 40, 400, 250}, 5);
    expect_page(back, {700, 40, 250, 200}, 2);
    expect_page(back, {650, 250, 300, 200}, 4);
    expect_page(back, {240, 40, 400, 250}, 6);
}

TEST_F(GangWriter, ReverseNamesTheOutputAndPlacesTheLargestFirst)
{
    gang_settings s = g1_settings();
    s.reverse = true;
    const auto in = input({{300, 150}, {300, 150}, {250, 200}, {250, 200}, {400, 210}, {400, 210}});
    const toolkit::write_result r = write(s, in);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, qpath(out("x_gang_ht_rev.pdf")));
    // Page 5 (the tallest) first at (50, 40), then 3 beside it, then 1 beside that.
    const image front = render(out("x_gang_ht_rev.pdf"), 1, 72);
    expect_page(front, {50, 40, 400, 210}, 5);
    expect_page(front, {460, 40, 250, 200}, 3);
    expect_page(front, {50, 260, 300, 150}, 1);
}

TEST_F(GangWriter, PagesThatDoNotFitOpenTheNextSheetAndQuarterTurnedPagesStandUpright)
{
    gang_settings s = g1_settings();
    s.duplex = false;
    s.height_wise = false; // page order
    // Page 2 is stored 200 wide, 500 high with /Rotate 90: it shows 500 x 200.
    const auto in = input({{600, 300, 0}, {200, 500, 90}, {600, 400, 0}});
    const toolkit::write_result r = write(s, in);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(read_back(out("x_gang_ht.pdf")).count, 2);
    const image one = render(out("x_gang_ht.pdf"), 1, 72);
    expect_page(one, {50, 40, 600, 300}, 1);
    expect_page(one, {50, 350, 500, 200}, 2);
    const image two = render(out("x_gang_ht.pdf"), 2, 72);
    expect_page(two, {50, 40, 600, 400}, 3);
}

TEST_F(GangWriter, CutMarksSurroundEveryPageOnFrontAndBack)
{
    gang_settings s = g1_settings();
    s.cut_marks = true;
    set(s, "bleed", "0");
    set(s, "bleed_length", "10");
    set(s, "bleed_offset", "5");
    // The print area shrinks by 15: margins 57.5 and 47.5.
    const auto in = input({{300, 150}, {300, 150}});
    ASSERT_TRUE(write(s, in).ok);
    const image front = render(out("x_gang_ht.pdf"), 1, 144);
    const image back = render(out("x_gang_ht.pdf"), 2, 144);
    const double x = 57.5, y = 47.5, w = 300, h = 150;
    for (const auto& [img, left] : {std::pair{&front, x}, std::pair{&back, 1000 - x - w}}) {
        EXPECT_TRUE(img->inked_near(left - 10, y, 1)) << "left of the lower trim line";
        EXPECT_TRUE(img->inked_near(left + w + 10, y + h, 1)) << "right of the upper trim line";
        EXPECT_TRUE(img->inked_near(left, y - 10, 1)) << "below the left trim line";
        EXPECT_TRUE(img->inked_near(left + w, y + h + 10, 1)) << "above the right trim line";
        EXPECT_FALSE(img->inked_near(left - 10, y + h / 2, 1)) << "nothing beside the middle";
    }
}

// The cut colours "None", "Gradient" and "Random" stroke nothing: no outline or centre
// line cuts white through the job strip, and no cut marks cut white into the pages,
// front or back.
TEST_F(GangWriter, ACutColourOfNoneStrokesNothing)
{
    for (const char* colour : no_mark_colours) {
        SCOPED_TRACE(colour);
        gang_settings s = g1_settings();
        s.job_color_picker = 1;
        s.job_color = "0 0 0 1";
        s.sheet_outline = s.sheet_centre = s.cut_marks = true;
        set(s, "bleed", "3");
        set(s, "bleed_length", "10");
        set(s, "bleed_offset", "-5"); // the marks begin 5 pt inside the pages
        s.cut_mark_color = colour;
        ASSERT_TRUE(write(s, input({{300, 150}, {300, 150}})).ok);
        // The print area shrinks by 5: margins 52.5 and 42.5.
        const double x = 52.5, y = 42.5, w = 300, h = 150;
        for (int side = 1; side <= 2; ++side) {
            SCOPED_TRACE(side);
            const image img = render(out("x_gang_ht.pdf"), side, 144);
            const double left = side == 1 ? x : 1000 - x - w;
            EXPECT_FALSE(img.white_within(986.5, 999.8, 0.5, 699.5)) << "the job strip";
            EXPECT_FALSE(img.white_within(left + 0.5, left + 10, y + 0.5, y + 10));
            EXPECT_FALSE(img.white_within(left + w - 10, left + w - 0.5, y + h - 10, y + h - 0.5));
        }
    }
}

// A run that passes midnight shows the new date on its later sides: each side's lines
// read the date as they are composed.
int dates_read = 0;
QString next_day()
{
    return QStringLiteral("day%1").arg(++dates_read);
}

TEST_F(GangWriter, EverySideReadsTheDateAsItsLinesAreComposed)
{
    gang_settings s = g2_settings();
    s.today = &next_day;
    dates_read = 0;
    s.job_desc = "job [date]";
    const auto in = input({{300, 150}, {300, 150}, {250, 200}, {250, 200}, {400, 210}, {400, 210}});
    const toolkit::write_result r = write(s, in);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto file = out("x_gang_ht.pdf");
    EXPECT_NE(page_text(file, 1).find("job day1"), std::string::npos) << page_text(file, 1);
    EXPECT_NE(page_text(file, 2).find("job day2"), std::string::npos) << page_text(file, 2);
}

TEST_F(GangWriter, APlateCarriesTheSheetWithPatchesAndBothLines)
{
    gang_settings s = g2_settings();
    s.r_mark = true;
    set(s, "r_offset", "8.5");
    s.side_lay = true;
    s.plate_desc = "PLATE [filename] [page] [pageof]";
    s.job_desc = "[filename] side [page] [pageof]";
    const auto in = input({{300, 150}, {300, 150}, {250, 200}, {250, 200}, {400, 210}, {400, 210}});
    const toolkit::write_result r = write(s, in);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto file = out("x_gang_ht.pdf");
    const page_info info = read_back(file);
    EXPECT_EQ(info.count, 2);
    EXPECT_DOUBLE_EQ(info.media.width(), 1100);
    EXPECT_DOUBLE_EQ(info.media.height(), 900);
    EXPECT_TRUE(qpdf_clean(file));
    // The job line numbers the side and keeps "[pageof]" as typed; the plate line gives
    // the side among all sides.
    EXPECT_NE(page_text(file, 1).find("x.pdf side 1 [pageof]"), std::string::npos) << page_text(file, 1);
    EXPECT_NE(page_text(file, 2).find("x.pdf side 2 [pageof]"), std::string::npos);
    EXPECT_NE(page_text(file, 1).find("PLATE x.pdf 1 1 of 2"), std::string::npos);
    EXPECT_NE(page_text(file, 2).find("PLATE x.pdf 2 2 of 2"), std::string::npos);

    // The sheet's origin is (50, 120) on the plate; pbm stays 40 (gripper 30 is less).
    const double ox = 50, oy = 120;
    for (int side = 1; side <= 2; ++side) {
        const image img = render(file, side, 144);
        expect_page(img, side == 1 ? rect_pt{50, 40, 300, 150} : rect_pt{650, 40, 300, 150}, side, ox, oy);
        // Patches C, M, Y, K from x 443.31, 28.35 apart, straddling the sheet's bottom edge:
        // sampled above their letters.
        const double px[4] = {443.31, 471.66, 500.01, 528.36};
        const rgb want[4] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {0, 0, 0}};
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(near(img.at(ox + px[k] + 3, oy + 12.5), want[k], 130)) << "patch " << k << " side " << side;
        // Registration marks at (41.5, 350) and (958.5, 350); side lay from (11.34, 125.04).
        EXPECT_TRUE(img.inked_near(ox + 41.5 + 4.25, oy + 350, 1));
        EXPECT_TRUE(img.inked_near(ox + 958.5 - 4.25, oy + 350, 1));
        EXPECT_TRUE(img.inked_near(ox + 11.34, oy + 125.04 + 30, 1)) << "the side-lay scale";
        EXPECT_TRUE(img.inked_near(ox + 1011.34, oy + 125.04 + 30, 1));
        // The job line runs up from (964.17, 54.17), its letters left of that vertical.
        EXPECT_TRUE(img.inked_near(ox + 960, oy + 60, 3)) << "job line on side " << side;
    }
}

// A plate narrower than the sheet carries it all the same: the sheet is centred across the
// plate and overhangs it on both sides, cut off at the plate's edges; the run tells how
// many pages the plate's edges cut.
TEST_F(GangWriter, APlateNarrowerThanTheSheetCutsWhatOverhangsIt)
{
    const auto in = input({{300, 150}, {300, 150}, {250, 200}, {250, 200}, {400, 210}, {400, 210}});
    const struct {
        double plate_width;
        const char* warning; // empty: every page lies on the plate
    } cases[] = {
        {960, ""}, // only the sheet's side margins overhang
        // The sheet 100 pt off each side: the pages at the left of the front's two rows and
        // the two behind them at the right of the back.
        {800, "4 pages lie partly outside the plate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plate_width);
        gang_settings s = g2_settings();
        s.pl_x = c.plate_width;
        s.sheet_outline = true;
        s.cut_mark_color = "0 0 0 1";
        const toolkit::write_result r = write(s, in);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.warnings.join("\n"), QString(c.warning));
        const auto file = out("x_gang_ht.pdf");
        const page_info info = read_back(file);
        EXPECT_DOUBLE_EQ(info.media.width(), c.plate_width);
        EXPECT_DOUBLE_EQ(info.media.height(), 900);
        // The sheet's origin lies (plate - sheet) / 2 left of the plate's edge, 120 up it.
        const double ox = (c.plate_width - 1000) / 2, oy = 120;
        const image img = render(file, 1, 144);
        EXPECT_TRUE(near(img.at(ox + 50 + 150, oy + 40 + 75), page_rgb(1))) << "page 1 on the plate";
        EXPECT_TRUE(img.inked_near(c.plate_width / 2, oy, 1)) << "the sheet's outline along its foot";
    }
}

// The side-lay numbers are filled with the colour in force on the side: after a cyan job
// colour strip, cyan.
TEST_F(GangWriter, SideLayNumbersTakeTheFillInForce)
{
    gang_settings s = g1_settings();
    s.side_lay = true;
    s.job_color_picker = 1;
    s.job_color = "1 0 0 0";
    const toolkit::write_result r = write(s, input({{300, 150}, {300, 150}}));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const image img = render(out("x_gang_ht.pdf"), 1, 288);
    // "0.0" above the left scale: centred 4 mm in, its baseline 72.28 pt above the scale's
    // foot at 125.04.
    const auto [cyan, black] = img.cyan_and_other_ink(7, 15.5, 197.3, 201.5);
    EXPECT_GT(cyan, 0);
    EXPECT_EQ(black, 0);
}

TEST_F(GangWriter, WithoutAPlateNoPatchRowCoversTheSheet)
{
    gang_settings s = g1_settings();
    set(s, "prt_ht", "690"); // bottom margin 5: the patches would reach 14.18 into the sheet
    s.plate_desc = "PLATE";
    const auto in = input({{600, 150}, {600, 150}});
    const toolkit::write_result r = write(s, in);
    ASSERT_TRUE(r.ok);
    const image img = render(out("x_gang_ht.pdf"), 1, 72);
    EXPECT_TRUE(near(img.at(443.31 + 3, 10), page_rgb(1))) << "page 1 at (50, 5) shows where the patches would be";
    EXPECT_EQ(page_text(out("x_gang_ht.pdf"), 1).find("PLATE"), std::string::npos);
    EXPECT_TRUE(r.warnings.join("\n").contains("colour patches are left out")) << r.warnings.join("\n").toStdString();
}

// Without a plate, and with room below the pages, the patch row's upper half stands on
// the sheet's foot; the plate line itself lies below the page, and the run says so.
TEST_F(GangWriter, WithoutAPlateThePatchesStandOnTheSheetsFoot)
{
    gang_settings s = g1_settings();
    s.plate_desc = "PLATE";
    const auto in = input({{600, 150}, {600, 150}});
    const toolkit::write_result r = write(s, in);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.warnings, QStringList{"The plate description does not print on 2 sheets: it stands below the sheet, "
                                      "off the page. Choose a plate with room below the sheet."});
    const auto file = out("x_gang_ht.pdf");
    EXPECT_TRUE(qpdf_clean(file));
    const image img = render(file, 1, 144);
    const double px[4] = {443.31, 471.66, 500.01, 528.36};
    const rgb want[4] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {0, 0, 0}};
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(near(img.at(px[k] + 3, 12.5), want[k], 130)) << "patch " << k;
    EXPECT_EQ(page_text(file, 1).find("PLATE"), std::string::npos);
}

TEST_F(GangWriter, RefusalsWriteNothingAndKeepAnOldOutput)
{
    const auto odd = input({{300, 150}, {300, 150}, {300, 150}}, "odd.pdf");
    const auto big = input({{300, 150}, {300, 611}}, "big.pdf");
    QFile old(qpath(out("odd_gang_ht.pdf")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old output");
    old.close();

    const struct {
        const char* name;
        std::filesystem::path in;
        std::function<void(gang_settings&)> change;
        QString error;
        const char* output;
    } cases[] = {
        {"odd duplex", odd, [](gang_settings&) {}, "Page count is not even.", "odd_gang_ht.pdf"},
        {"too tall", big, [](gang_settings& s) { s.duplex = false; },
         "Page 2 (300.00 x 611.00 pt) does not fit on the sheet: it is taller than the print area. Give a larger "
         "sheet or print area, or smaller gutters.",
         "big_gang_ht.pdf"},
        {"auto sheet size", big,
         [](gang_settings& s) {
        s.auto_ = true;
        s.rows = s.columns = "2";
         },
         "Auto Sheet Size cannot be used for gang printing. Please untick it and specify Sheet size and Print area",
         "big_gang_ht.pdf"},
        {"auto sheet size without columns", big,
         [](gang_settings& s) {
        s.auto_ = true;
        s.rows = "2";
        s.columns = "x";
         },
         "Auto Page Size requires both rows and columns to be specified.", "big_gang_ht.pdf"},
        {"no sheet", big, [](gang_settings& s) { s.sh_wd.reset(); }, "Please specify Sheet size and Print area",
         "big_gang_ht.pdf"},
        {"print area larger", big, [](gang_settings& s) { set(s, "prt_wd", "1001"); }, "Improper Print area",
         "big_gang_ht.pdf"},
    };
    for (const auto& c : cases) {
        gang_settings s = g1_settings();
        c.change(s);
        const toolkit::write_result r = write(s, c.in);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(vexa_test::temporary_files(qpath(dir_.path())), QStringList{}) << c.name;
        if (std::string(c.output) != "odd_gang_ht.pdf") {
            EXPECT_FALSE(std::filesystem::exists(out(c.output))) << c.name;
        }
    }
    EXPECT_EQ(vexa_test::read_file(out("odd_gang_ht.pdf")), "old output");
}

TEST_F(GangWriter, OpaDotsAndLMarksStandInTheSheetCornersOnBothSides)
{
    gang_settings s = g1_settings();
    set(s, "opa_dia", "20");
    set(s, "s_margin", "15");
    set(s, "t_margin", "15");
    set(s, "w_margin", "3");
    s.opa = true;
    const auto in = input({{300, 150}, {300, 150}});
    ASSERT_TRUE(write(s, in).ok);
    for (int side = 1; side <= 2; ++side) {
        const image img = render(out("x_gang_ht.pdf"), side, 72);
        for (const auto& [x, y] : {std::pair{25.0, 25.0}, {975.0, 25.0}, {25.0, 675.0}, {975.0, 675.0}})
            EXPECT_TRUE(is_black(img.at(x, y))) << "dot at " << x << "," << y << " side " << side;
        EXPECT_TRUE(is_white(img.at(25 + 11.5, 25))) << "the white ring";
    }

    s.opa = false;
    s.lmark = true;
    ASSERT_TRUE(write(s, in).ok);
    const image img = render(out("x_gang_ht.pdf"), 2, 144);
    // Each L: arms of 20 from the corner at (15, 15), (985, 15), (15, 685), (985, 685).
    EXPECT_TRUE(img.inked_near(30, 15, 1));
    EXPECT_TRUE(img.inked_near(15, 30, 1));
    EXPECT_TRUE(img.inked_near(970, 685, 1));
    EXPECT_TRUE(img.inked_near(985, 670, 1));
    EXPECT_FALSE(img.inked_near(25, 25, 3)) << "no dot with L marks alone";
}

TEST_F(GangWriter, OutputsAreNamedAfterTheInputAndUnreadableInputsFail)
{
    gang_settings s = g1_settings();
    s.duplex = false;
    const struct {
        const char* input;
        bool width_wise, reverse;
        const char* output;
    } names[] = {
        {"report.pdf", false, false, "report_gang_ht.pdf"}, {"report.pdf", false, true, "report_gang_ht_rev.pdf"},
        {"report.pdf", true, false, "report_gang_wd.pdf"},  {"report.pdf", true, true, "report_gang_wd_rev.pdf"},
        {"a.pdf.pdf", false, false, "a.pdf_gang_ht.pdf"},   {"SCAN.PDF", false, false, "SCAN_gang_ht.pdf"},
        {"leaflet", false, false, "leaflet_gang_ht.pdf"},
    };
    for (const auto& n : names) {
        s.width_wise = n.width_wise;
        s.height_wise = !n.width_wise;
        s.reverse = n.reverse;
        const auto in = input({{300, 150}}, n.input);
        const toolkit::write_result r = write(s, in);
        EXPECT_TRUE(r.ok) << n.input << ": " << r.error.toStdString();
        EXPECT_EQ(r.output, qpath(out(n.output))) << n.input;
        EXPECT_TRUE(std::filesystem::exists(out(n.output))) << n.output;
    }

    QFile broken(qpath(out("broken.pdf")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.4\nnot a document\n");
    broken.close();
    const toolkit::write_result r = write(s, out("broken.pdf"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(out("broken_gang_ht.pdf")));

    // A duplex refusal of an odd count comes before the first stage caption.
    reporter_.stages.clear();
    s.duplex = true;
    EXPECT_EQ(write(s, input({{300, 150}}, "one.pdf")).error, "Page count is not even.");
    EXPECT_TRUE(reporter_.stages.empty());
}

TEST_F(GangWriter, ThePlateLineStandsBelowThePatchesByItsOwnSize)
{
    gang_settings s = g2_settings();
    s.plate_desc = "PLATE LINE HHHH";
    set(s, "plate_desc_size", "50");
    const auto in = input({{300, 150}, {300, 150}});
    ASSERT_TRUE(write(s, in).ok);
    const image img = render(out("x_gang_ht.pdf"), 1, 72);
    // Baseline 14.17 + 1.2 x 50 = 74.17 below the sheet, whose foot is 120 up the plate:
    // the capitals stand from about 46 to 82 on the page, clear of the patches (from 105.8).
    const auto ink_across = [&](double y) {
        for (double x = 200; x <= 900; x += 0.5)
            if (is_black(img.at(x, y)))
                return true;
        return false;
    };
    EXPECT_TRUE(ink_across(50));
    EXPECT_TRUE(ink_across(75));
    EXPECT_FALSE(ink_across(40)) << "nothing below the baseline but descenders (none here)";
    EXPECT_FALSE(ink_across(95)) << "nothing between the line and the patches";
}

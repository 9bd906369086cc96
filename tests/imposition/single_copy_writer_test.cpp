// The single-copy writer end to end: every repeat mode read off the rendered sheets, a
// duplex job of A6 pages on a press sheet with its marks, turned grids, and the refusals
// that leave no file.
#include <QDir>
#include <gtest/gtest.h>

#include <fstream>

#include "imposition/single_copy/single_copy_writer.h"
#include "nup_writer_test_support.h"

using namespace imposition;
using namespace nup_test;

namespace {

constexpr double a6_w = 297.64, a6_h = 419.53;

// 220 x 310 mm with a 215 x 305 mm print area, cut marks 1 mm long and 1 mm off, duplex,
// Repeat Off.
single_copy_settings a6_press_sheet()
{
    single_copy_settings s;
    single_copy_geometry& g = s.geometry;
    g.sheet_w = 623.62;
    g.sheet_h = 878.74;
    g.print_w = 609.45;
    g.print_h = 864.57;
    g.cut_marks = true;
    g.bleed = 0;
    g.bleed_length = 2.83;
    g.bleed_offset = 2.83;
    g.duplex = true;
    return s;
}

// 500 x 700 pt, gutters 20 and 40, no cut marks: 2 x 2 cells of 200 x 300 at (40, 30),
// (260, 30), (40, 370) and (260, 370).
single_copy_settings two_by_two_sheet()
{
    single_copy_settings s;
    single_copy_geometry& g = s.geometry;
    g.cut_marks = false;
    g.sheet_w = g.print_w = 500;
    g.sheet_h = g.print_h = 700;
    g.xg = {20};
    g.yg = {40};
    return s;
}

struct cell_pt {
    double x, y;
};

class SingleCopyWriter : public ::testing::Test {
protected:
    std::filesystem::path input(int pages, double w = a6_w, double h = a6_h, const char* name = "job.pdf")
    {
        return make_input(dir_.path() / name, std::vector<page_def>(static_cast<std::size_t>(pages), {w, h}));
    }
    std::filesystem::path out(const char* name = "job_single.pdf") const { return dir_.path() / name; }

    toolkit::write_result write(const single_copy_settings& s, const std::filesystem::path& in)
    {
        return write_single_copy(s, pdf_, qpath(in), reporter_);
    }

    // Page `page` (0: nothing) upright in the w x h cell at `c`.
    static void expect_cell(const image& img, const cell_pt& c, double w, double h, int page)
    {
        const rgb mid = img.at(c.x + w / 2, c.y + h / 2);
        if (page == 0) {
            EXPECT_TRUE(is_white(mid)) << "empty cell at " << c.x << "," << c.y;
            return;
        }
        EXPECT_TRUE(near(mid, page_rgb(page))) << "page " << page << " at " << c.x << "," << c.y;
        EXPECT_TRUE(near(img.at(c.x + w - 2, c.y + h - 2), page_rgb(page))) << "page " << page;
        EXPECT_TRUE(is_black(img.at(c.x + 4, c.y + 4))) << "page " << page << " upright at " << c.x << "," << c.y;
    }

    vexa_test::temp_dir dir_;
    engine::pdf_engine pdf_;
    recording_reporter reporter_;
};

} // namespace

TEST_F(SingleCopyWriter, SixteenA6PagesDuplexOnAPressSheet)
{
    single_copy_settings s = a6_press_sheet();
    s.job_desc = "[filename] [pagefb]";
    s.job_below = true; // the sheet's right margin is too narrow for the line up the grid's side
    s.side_lay = true;
    int asked = 0;
    reporter_.ask_yes_no = [&](const QString&) { return ++asked, true; };
    const toolkit::write_result r = write(s, input(16));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(asked, 0) << "16 pages fill two press sheets";
    EXPECT_EQ(r.output, qpath(out()));
    const page_info info = read_back(out());
    EXPECT_EQ(info.count, 4);
    EXPECT_NEAR(info.media.width(), 623.62, 0.01);
    EXPECT_NEAR(info.media.height(), 878.74, 0.01);
    EXPECT_TRUE(qpdf_clean(out()));
    EXPECT_EQ(reporter_.stages,
              (std::vector<QString>{"Reading page sizes.", "Laying out pages.", "Wrting Imposed PDF"}));

    const cell_pt cells[] = {{14.17, 19.84}, {311.81, 19.84}, {14.17, 439.37}, {311.81, 439.37}};
    const int sheets[4][4] = {{1, 3, 5, 7}, {4, 2, 8, 6}, {9, 11, 13, 15}, {12, 10, 16, 14}};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE("sheet " + std::to_string(n + 1));
        const image img = render(out(), n + 1, 72);
        for (int k = 0; k < 4; ++k)
            expect_cell(img, cells[k], a6_w, a6_h, sheets[n][k]);
        // The outer corners' cut marks, 1 mm off the trim and 1 mm long; none inside.
        EXPECT_TRUE(img.inked_near(9.9, 19.84, 0.6)) << "left mark of the bottom trim";
        EXPECT_TRUE(img.inked_near(9.9, 439.37, 0.6)) << "left mark of the middle trim";
        EXPECT_TRUE(img.inked_near(14.17, 15.6, 0.6)) << "bottom mark of the left trim";
        EXPECT_TRUE(img.inked_near(311.81, 15.6, 0.6)) << "bottom mark of the middle trim";
        EXPECT_FALSE(img.inked_near(5, 19.84, 0.6)) << "the mark is 1 mm long";
        EXPECT_FALSE(img.inked_near(9.9, 25, 0.6)) << "nothing above it but the side lay";
        EXPECT_TRUE(img.inked_near(3, 31.5, 3)) << "the side lay's scale";
    }
    EXPECT_NE(page_text(out(), 1).find("job.pdf 1 Front"), std::string::npos);
    EXPECT_NE(page_text(out(), 4).find("job.pdf 2 Back"), std::string::npos);
}

// The side-lay numbers are filled with the colour in force on the sheet: after a cyan
// colour strip, cyan.
TEST_F(SingleCopyWriter, SideLayNumbersTakeTheFillInForce)
{
    single_copy_settings s = a6_press_sheet();
    s.side_lay = true;
    s.job_color = "1 0 0 0";
    const toolkit::write_result r = write(s, input(16));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const image img = render(out(), 1, 288);
    // "0.0" above the left scale: centred 4 mm in, its baseline 55.5 mm above the grid.
    const auto [cyan, black] = img.cyan_and_other_ink(8, 13.5, 177.3, 180.5);
    EXPECT_GT(cyan, 0);
    EXPECT_EQ(black, 0);
}

TEST_F(SingleCopyWriter, EveryRepeatModeFillsTheCellsAsPlanned)
{
    // Four distinct pages on a 2 x 2 grid of 200 x 300 cells.
    struct row {
        repeat_mode mode;
        bool duplex, stack;
        int pages;
    };
    const row rows[] = {
        {repeat_mode::off, false, false, 3},        {repeat_mode::off, true, false, 3},
        {repeat_mode::on, false, false, 3},         {repeat_mode::on, true, false, 3},
        {repeat_mode::page_wise, false, false, 3},  {repeat_mode::page_wise, true, false, 4},
        {repeat_mode::column_wise, false, false, 3}, {repeat_mode::column_wise, true, false, 3},
        {repeat_mode::row_wise, false, false, 3},   {repeat_mode::row_wise, true, false, 3},
        {repeat_mode::off, false, true, 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(r.mode)) + (r.duplex ? " duplex" : "") +
                     (r.stack ? " stack" : ""));
        single_copy_settings s = two_by_two_sheet();
        single_copy_geometry& g = s.geometry;
        g.repeat = r.mode;
        g.duplex = r.duplex;
        g.cut_stack = r.stack;
        s.unattended = true;
        const toolkit::write_result w = write(s, input(r.pages, 200, 300));
        ASSERT_TRUE(w.ok) << w.error.toStdString();
        const single_copy_sequence plan = plan_sequence(r.pages, 2, 2, g);
        ASSERT_EQ(read_back(out()).count, static_cast<int>(plan.sheet_list.size()));
        EXPECT_TRUE(qpdf_clean(out()));
        // The grid is centred: 40 pt either side and 30 pt above and below.
        const cell_pt cells[] = {{40, 30}, {260, 30}, {40, 370}, {260, 370}};
        for (std::size_t n = 0; n < plan.sheet_list.size(); ++n) {
            const image img = render(out(), static_cast<int>(n) + 1, 72);
            for (int k = 0; k < 4; ++k)
                expect_cell(img, cells[k], 200, 300, plan.sheet_list[n].cells[static_cast<std::size_t>(k)]);
        }
    }
}

TEST_F(SingleCopyWriter, AutoRotationTurnsFrontsAQuarterOneWayAndBacksTheOther)
{
    // A5 on 230 x 320 mm: one column of two turned pages.
    single_copy_settings s;
    single_copy_geometry& g = s.geometry;
    g.cut_marks = false;
    g.sheet_w = 651.97;
    g.sheet_h = 907.09;
    g.print_w = 637.80;
    g.print_h = 892.91;
    g.auto_rotate = true;
    g.duplex = true;
    const toolkit::write_result r = write(s, input(4, a5_w, a5_h));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(qpdf_clean(out()));
    const image front = render(out(), 1, 72), back = render(out(), 2, 72);
    // Cells 595.28 x 419.53 at (28.345, 34.015) and (28.345, 453.545).
    const double x = 28.345, y[2] = {34.015, 453.545}, w = a5_h, h = a5_w;
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(near(front.at(x + w / 2, y[k] + h / 2), page_rgb(k == 0 ? 1 : 3)));
        // Turned 270 (a quarter clockwise): the page's lower-left corner lies top left.
        EXPECT_TRUE(is_black(front.at(x + 4, y[k] + h - 4))) << k;
        EXPECT_TRUE(near(back.at(x + w / 2, y[k] + h / 2), page_rgb(k == 0 ? 2 : 4)));
        // Turned 90 on the back: its lower-left corner lies bottom right.
        EXPECT_TRUE(is_black(back.at(x + w - 4, y[k] + 4))) << k;
    }
}

// Pages of 220 x 320 with 10 pt bleed, trimmed 200 x 300 and placed edge to edge: each
// copy's bleed shows only where its cell meets the grid's edge, on the sheet, however the
// copy is turned in its cell (a quarter either way, or half a turn).
TEST_F(SingleCopyWriter, ExternalBleedShowsOnlyOnTheGridsOuterSides)
{
    struct probe {
        double x, y;
        int page; // 0: nothing printed there
        const char* what;
    };
    enum class turn { none, auto_rotate, rotate, alternate };
    struct layout_case {
        const char* name;
        double sheet_w;
        turn turned;
        int pages;
        std::vector<probe> probes;
        bool duplex = false;
        int sheet = 1; // the output page probed
    };
    const layout_case cases[] = {
        // Two columns and one row: the grid is 400 x 300 at (100, 100).
        {"upright",
         600,
         turn::none,
         2,
         {{95, 250, 1, "page 1's bleed left of the grid"},
          {505, 250, 2, "page 2's bleed right of the grid"},
          {298, 250, 1, "page 1 up to the trim"},
          {302, 250, 2, "page 2 from the trim"},
          {250, 95, 1, "one row: bleed below"}}},
        // Three upright cells, or four turned ones of 300 x 200: the grid is 600 x 400 at
        // (50, 50), pages 1 and 2 in the bottom row, 3 and 4 above.
        {"turned",
         700,
         turn::auto_rotate,
         4,
         {{45, 150, 1, "bottom-left page's bleed left of the grid"},
          {200, 45, 1, "bottom-left page's bleed below the grid"},
          {655, 150, 2, "bottom-right page's bleed right of the grid"},
          {500, 45, 2, "bottom-right page's bleed below the grid"},
          {45, 350, 3, "top-left page's bleed left of the grid"},
          {200, 455, 3, "top-left page's bleed above the grid"},
          {655, 350, 4, "top-right page's bleed right of the grid"},
          {500, 455, 4, "top-right page's bleed above the grid"},
          {347, 150, 1, "page 1 up to its trim"},
          {353, 150, 2, "page 2 from its trim"},
          {200, 247, 1, "page 1 up to its top trim"},
          {200, 253, 3, "page 3 from its bottom trim"}}},
        // The back of the same sheet, its copies turned the other way: pages 4 and 2 in
        // the bottom row, the row above empty.
        {"turned back",
         700,
         turn::auto_rotate,
         4,
         {{45, 150, 4, "bottom-left page's bleed left of the grid"},
          {200, 45, 4, "bottom-left page's bleed below the grid"},
          {655, 150, 2, "bottom-right page's bleed right of the grid"},
          {500, 45, 2, "bottom-right page's bleed below the grid"},
          {347, 150, 4, "page 4 up to its trim"},
          {353, 150, 2, "page 2 from its trim"},
          {200, 247, 4, "page 4 up to its top trim"},
          {200, 256, 0, "no bleed over the empty cell above page 4"},
          {500, 256, 0, "no bleed over the empty cell above page 2"}},
         true,
         2},
        // "Rotate": two cells of 300 x 200 side by side, the grid 600 x 200 at (50, 150).
        {"rotated",
         700,
         turn::rotate,
         2,
         {{45, 250, 1, "page 1's bleed left of the grid"},
          {655, 250, 2, "page 2's bleed right of the grid"},
          {200, 145, 1, "page 1's bleed below the grid"},
          {200, 355, 1, "page 1's bleed above the grid"},
          {500, 355, 2, "page 2's bleed above the grid"},
          {347, 250, 1, "page 1 up to its trim"}}},
        // "Rotate Alt.": the left copy upside down.
        {"alternate",
         600,
         turn::alternate,
         2,
         {{95, 250, 1, "page 1's bleed left of the grid"},
          {505, 250, 2, "page 2's bleed right of the grid"},
          {298, 250, 1, "page 1 up to the trim"},
          {302, 250, 2, "page 2 from the trim"}}},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        single_copy_settings s;
        single_copy_geometry& g = s.geometry;
        g.sheet_w = g.print_w = c.sheet_w;
        g.sheet_h = g.print_h = 500;
        g.cut_marks = true;
        g.bleed = 10;
        g.bleed_length = 0;
        g.bleed_offset = 0;
        g.ext_bleed = true;
        g.duplex = c.duplex;
        s.unattended = true; // blank cells fill the sheet unasked
        g.auto_rotate = c.turned == turn::auto_rotate || c.turned == turn::rotate;
        if (c.turned != turn::auto_rotate) {
            g.columns = 2;
            g.rows = 1;
        }
        s.rotate_alternate = c.turned == turn::alternate;
        const toolkit::write_result r = write(s, input(c.pages, 220, 320));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const image img = render(out(), c.sheet, 72);
        for (const probe& p : c.probes)
            EXPECT_TRUE(p.page == 0 ? is_white(img.at(p.x, p.y)) : near(img.at(p.x, p.y), page_rgb(p.page)))
                << p.what;
    }
}

TEST_F(SingleCopyWriter, RefusalsLeaveNoFile)
{
    // Fourteen pages ask for two blank cells; "No" stops with nothing to tell.
    single_copy_settings s = a6_press_sheet();
    QString question;
    reporter_.ask_yes_no = [&](const QString& q) { return question = q, false; };
    toolkit::write_result r = write(s, input(14));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(question, "Add 2 pages at end and proceed ?");
    EXPECT_FALSE(std::filesystem::exists(out()));

    // A replay adds them unasked.
    s.unattended = true;
    question.clear();
    r = write(s, input(14));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(question, "");
    EXPECT_EQ(read_back(out()).count, 4);
    std::filesystem::remove(out());

    // Pages of different sizes.
    make_input(dir_.path() / "mixed.pdf", {{a6_w, a6_h}, {a6_w + 1, a6_h}});
    r = write(s, dir_.path() / "mixed.pdf");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Cannot impose pages with different page sizes. Please use Scale of Resize module to set it "
                       "right.");
    EXPECT_FALSE(std::filesystem::exists(out("mixed_single.pdf")));

    // A page larger than the print area, and Page Wise with more pages than a sheet holds.
    r = write(s, input(2, 700, 900, "big.pdf"));
    EXPECT_EQ(r.error, "Sheet size is small.");
    s.geometry.repeat = repeat_mode::page_wise;
    s.geometry.duplex = false;
    r = write(s, input(5));
    EXPECT_EQ(r.error, "Invalid Repeat option");
    EXPECT_FALSE(std::filesystem::exists(out()));
    EXPECT_FALSE(std::filesystem::exists(out("big_single.pdf")));
}

TEST_F(SingleCopyWriter, MoreCopiesThanASheetMayHoldAreRefused)
{
    // A 450 x 320 mm print area on 470 x 340 mm: 9 pt pages would be 141 x 100 copies on
    // a side, a hundredth of a point some 11.6 billion.
    single_copy_settings s;
    single_copy_geometry& g = s.geometry;
    g.cut_marks = false;
    g.sheet_w = 1332.28;
    g.sheet_h = 963.78;
    g.print_w = 1275.59;
    g.print_h = 907.09;
    g.duplex = false;
    s.unattended = true;
    for (const double side : {9.0, 0.01}) {
        for (const bool turn : {false, true}) {
            SCOPED_TRACE(std::to_string(side) + (turn ? " auto rotated" : " upright"));
            g.auto_rotate = turn;
            const toolkit::write_result r = write(s, input(2, side, side, "tiny.pdf"));
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, "More than 10000 copies on one sheet: please check the rows, columns and scale.");
            EXPECT_FALSE(std::filesystem::exists(out("tiny_single.pdf")));
        }
    }
}

TEST_F(SingleCopyWriter, AnAutoSheetHugsTheLastPageRead)
{
    // Page 2 is a point wider and higher than page 1, inside the tolerance: the sheet is
    // two of page 2 side by side.
    single_copy_settings s = two_by_two_sheet();
    s.geometry.auto_sheet = true;
    s.geometry.tolerance = 2;
    s.geometry.columns = 2;
    s.geometry.rows = 1;
    s.geometry.duplex = false;
    make_input(dir_.path() / "job.pdf", {{200, 300}, {201, 301}});
    const toolkit::write_result r = write(s, dir_.path() / "job.pdf");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const page_info sheet = read_back(out());
    EXPECT_NEAR(sheet.media.width(), 2 * 201 + 20, 0.01);
    EXPECT_NEAR(sheet.media.height(), 301, 0.01);
}

TEST(SingleCopyMarkers, PageFrontAndBack)
{
    struct row {
        const char* text;
        std::int64_t side;
        const char* want;
    };
    const row rows[] = {
        {"[pageof] [pagefb]", 3, "3 of 8 2 Front"},
        {"[pageof] [pagefb]", 4, "4 of 8 2 Back"},
        {"[PAGE] [filename]", 5, "5 job.pdf"},
        {"[Stack]/[page]", 6, "2/6"},
    };
    for (const row& r : rows)
        EXPECT_EQ(single_copy_markers(r.text, "job.pdf", "18-12-2026", r.side, 8, r.side > 5 ? 2 : 1), r.want);
}

TEST(SingleCopyMarkers, PlaceInTheStack)
{
    struct row {
        const char* text;
        std::int64_t side;
        const char* stack_size;
        const char* want;
    };
    const row rows[] = {
        {"[stackpage]", 9, "10", "9"},
        {"[stackpage]", 10, "10", "10"},
        {"[stackpage]", 10, "010", "010"}, // the last of a stack shows the size as typed
        {"[stackpage]", 11, "10", "1"},
        {"[StackPage]/[stack]", 3, "3", "3/1"},
        {"[stackpage]", 4, "", ""},         // no stack files: nothing
        {"[stackpage]", 4, "2.5", "2.5"},   // the whole part counts: 4 mod 2
        {"[stackpage]", 5, "2.5", "1"},
    };
    for (const row& r : rows)
        EXPECT_EQ(single_copy_markers(r.text, "job.pdf", "18-12-2026", r.side, 12, 1, r.stack_size), r.want)
            << r.text << " side " << r.side << " size " << r.stack_size;
    // The plate line keeps "[pagefb]" as typed and takes the stack markers.
    EXPECT_EQ(single_copy_markers("[pagefb] [stackpage]", "job.pdf", "d", 2, 4, 1, "3", false), "[pagefb] 2");
}

TEST(SingleCopyStacks, SheetsPerStackFile)
{
    struct row {
        int sheets;
        std::optional<double> size;
        std::vector<int> files;
    };
    const row rows[] = {
        {6, 2, {2, 2, 2}},     {10, 2.5, {2, 2, 2, 4}}, {10, 0, {10}},      {10, std::nullopt, {10}},
        {4, 1, {1, 1, 1, 1}},  {3, 9, {3}},             {5, 0.5, {5}},      {7, 3, {3, 3, 1}},
        {10, -2, {10}},        {3, 1e12, {3}},          {4, 4, {4}},
    };
    for (const row& r : rows)
        EXPECT_EQ(stack_file_sizes(r.sheets, r.size), r.files) << r.sheets << " sheets";
}

TEST_F(SingleCopyWriter, CutAndStackFilesInTheirFolder)
{
    single_copy_settings s = two_by_two_sheet();
    single_copy_geometry& g = s.geometry;
    g.duplex = false;
    g.cut_stack = true;
    g.pages_per_stack = 2;
    s.stack_files = true;
    s.job_desc = "stack [stack] sheet [page]";
    const auto in = input(12, 200, 300, "flyer.pdf");
    const std::filesystem::path folder = dir_.path() / "Variable Pages from flyer";
    single_copy_stacks r = write_single_copy_stacks(s, pdf_, qpath(in), reporter_);
    ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
    EXPECT_EQ(r.files, 2);
    EXPECT_EQ(r.folder, qpath(folder));
    EXPECT_FALSE(std::filesystem::exists(out("flyer_single.pdf")));
    const cell_pt cells[] = {{40, 30}, {260, 30}, {40, 370}, {260, 370}};
    const int want[2][2][4] = {{{1, 3, 5, 7}, {2, 4, 6, 8}}, {{9, 10, 11, 12}, {0, 0, 0, 0}}};
    for (int f = 0; f < 2; ++f) {
        const auto file = folder / ("flyer_" + std::to_string(f + 1) + ".pdf");
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_TRUE(qpdf_clean(file));
        const int sheets = read_back(file).count;
        EXPECT_EQ(sheets, f == 0 ? 2 : 1);
        EXPECT_NE(page_text(file, 1).find("stack " + std::to_string(f + 1) + " sheet " + std::to_string(2 * f + 1)),
                  std::string::npos)
            << "[page] counts over the run, [stack] follows the file";
        for (int n = 0; n < sheets; ++n) {
            const image img = render(file, n + 1, 72);
            for (int k = 0; k < 4; ++k)
                expect_cell(img, cells[k], 200, 300, want[f][n][k]);
        }
    }

    // The folder now exists: "No" leaves it as it is.
    { std::ofstream(folder / "notes.txt") << "mine"; }
    { std::ofstream(folder / "flyer_3.pdf") << "an older run's third stack"; }
    QString question;
    reporter_.ask_yes_no = [&](const QString& q) { return question = q, false; };
    r = write_single_copy_stacks(s, pdf_, qpath(in), reporter_);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.error, "");
    EXPECT_EQ(question, "Over write " + QDir::toNativeSeparators(qpath(folder)) + " ?");
    EXPECT_TRUE(std::filesystem::exists(folder / "flyer_3.pdf"));

    // "Yes" overwrites the folder: it then holds the new stacks alone.
    std::filesystem::create_directory(folder / "old");
    { std::ofstream(folder / "old" / "kept.pdf") << "x"; }
    reporter_.ask_yes_no = [](const QString&) { return true; };
    g.pages_per_stack = 3; // one file of three sheets
    r = write_single_copy_stacks(s, pdf_, qpath(in), reporter_);
    ASSERT_TRUE(r.result.ok) << r.result.error.toStdString();
    EXPECT_EQ(r.files, 1);
    EXPECT_EQ(read_back(folder / "flyer_1.pdf").count, 3);
    EXPECT_FALSE(std::filesystem::exists(folder / "flyer_2.pdf"));
    EXPECT_FALSE(std::filesystem::exists(folder / "flyer_3.pdf"));
    EXPECT_FALSE(std::filesystem::exists(folder / "notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "old"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    // A replay asks as well; "No" leaves the folder as it is.
    s.unattended = true;
    question.clear();
    reporter_.ask_yes_no = [&](const QString& q) { return question = q, false; };
    r = write_single_copy_stacks(s, pdf_, qpath(in), reporter_);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.error, "");
    EXPECT_EQ(question, "Over write " + QDir::toNativeSeparators(qpath(folder)) + " ?");
    EXPECT_TRUE(std::filesystem::exists(folder / "flyer_1.pdf"));
}

// An existing stack folder that cannot be deleted stops the run before a page is read: the
// item that resisted is told, then the folder; what went before it stays gone, what
// follows it stays, and no stack file is written.
TEST_F(SingleCopyWriter, AStackFolderThatCannotBeDeletedStopsTheRun)
{
    single_copy_settings s = two_by_two_sheet();
    s.geometry.cut_stack = true;
    s.geometry.pages_per_stack = 2;
    s.stack_files = true;
    const auto in = input(4, 200, 300, "flyer.pdf");
    const std::filesystem::path folder = dir_.path() / "Variable Pages from flyer";
    std::filesystem::create_directory(folder);
    const std::filesystem::path locked = folder / "locked.txt";
    for (const char* name : {"a.txt", "locked.txt", "z.txt"})
        std::ofstream(folder / name) << "mine";
    if (vexa_test::run_command({"chattr", "+i", locked.string()}).exit_code != 0)
        GTEST_SKIP() << "no file can be made undeletable here";
    struct unlock {
        std::string path;
        ~unlock() { vexa_test::run_command({"chattr", "-i", path}); }
    } unlocking{locked.string()};
    QStringList told;
    reporter_.warning = [&](const QString& text) { told << text; };
    reporter_.ask_yes_no = [](const QString&) { return true; };
    const single_copy_stacks r = write_single_copy_stacks(s, pdf_, qpath(in), reporter_);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.error, "Unable to delete " + QDir::toNativeSeparators(qpath(folder)));
    EXPECT_EQ(told, QStringList{"Aborting process. Unable to delete locked.txt"});
    EXPECT_FALSE(std::filesystem::exists(folder / "a.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "z.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "flyer_1.pdf"));
    EXPECT_EQ(r.files, 0);
}

// A stack folder that holds an input file of the run is not deleted: the run is refused
// before the question, and the folder stays as it is.
TEST_F(SingleCopyWriter, AStackFolderHoldingAnInputOfTheRunIsLeftAlone)
{
    single_copy_settings s = two_by_two_sheet();
    s.geometry.cut_stack = true;
    s.geometry.pages_per_stack = 2;
    s.stack_files = true;
    const auto in = input(4, 200, 300, "flyer.pdf");
    const std::filesystem::path folder = dir_.path() / "Variable Pages from flyer";
    std::filesystem::create_directory(folder);
    const std::filesystem::path later = make_input(folder / "flyer_1.pdf", {{200, 300}});
    int asked = 0;
    reporter_.ask_yes_no = [&](const QString&) { return ++asked, true; };
    const single_copy_stacks r = write_single_copy_stacks(s, pdf_, qpath(in), reporter_, {qpath(in), qpath(later)});
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.error, "Unable to delete " + QDir::toNativeSeparators(qpath(folder)) +
                                  ": it holds flyer_1.pdf, an input file of this run.");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(read_back(later).count, 1);
}

// The stack folder is made, or asked about and made afresh, before the pages are read: a
// job refused after that leaves it, empty; a cancelled one leaves no folder.
TEST_F(SingleCopyWriter, AStackRunStoppedAfterItsFolderLeavesItEmpty)
{
    const std::filesystem::path folder = dir_.path() / "Variable Pages from flyer";
    const struct {
        const char* why;
        bool folder_there;
        bool small_sheet;
        bool cancel;
        const char* error;
    } rows[] = {
        {"a new folder, the plan refused", false, true, false, "Sheet size is small."},
        {"an old folder replaced, the plan refused", true, true, false, "Sheet size is small."},
        {"a new folder, the run cancelled", false, false, true, ""},
        {"an old folder replaced, the run cancelled", true, false, true, ""},
    };
    for (const auto& row : rows) {
        std::filesystem::remove_all(folder);
        if (row.folder_there) {
            std::filesystem::create_directories(folder / "old");
            std::ofstream(folder / "flyer_1.pdf") << "an older run's stack";
            std::ofstream(folder / "old" / "notes.txt") << "mine";
        }
        single_copy_settings s = two_by_two_sheet();
        if (row.small_sheet) {
            s.geometry.sheet_w = s.geometry.print_w = 100; // too small for the pages
            s.geometry.sheet_h = s.geometry.print_h = 100;
        }
        s.geometry.cut_stack = true;
        s.geometry.pages_per_stack = 2;
        s.stack_files = true;
        reporter_.ask_yes_no = [](const QString&) { return true; };
        reporter_.cancel_check = [&] { return row.cancel; };
        const single_copy_stacks r = write_single_copy_stacks(s, pdf_, qpath(input(4, 200, 300, "flyer.pdf")),
                                                              reporter_);
        EXPECT_FALSE(r.result.ok) << row.why;
        EXPECT_EQ(r.result.cancelled, row.cancel) << row.why;
        EXPECT_EQ(r.result.error, row.error) << row.why;
        EXPECT_EQ(std::filesystem::is_directory(folder), !row.cancel) << row.why;
        if (!row.cancel) {
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << row.why;
        }
    }
}

// An existing stack folder is asked about first: "No" asks nothing more, "Yes" is
// followed by the question about the blank cells.
TEST_F(SingleCopyWriter, TheStackFolderIsAskedAboutBeforeTheBlankCells)
{
    single_copy_settings s = two_by_two_sheet();
    s.geometry.duplex = false;
    s.geometry.cut_stack = true;
    s.geometry.pages_per_stack = 1;
    s.stack_files = true;
    const auto in = input(3, 200, 300, "flyer.pdf");
    const std::filesystem::path folder = dir_.path() / "Variable Pages from flyer";
    std::filesystem::create_directory(folder);
    const QString over_write = "Over write " + QDir::toNativeSeparators(qpath(folder)) + " ?";
    for (const bool yes : {false, true}) {
        QStringList questions;
        reporter_.ask_yes_no = [&](const QString& q) { return questions << q, yes; };
        const single_copy_stacks r = write_single_copy_stacks(s, pdf_, qpath(in), reporter_);
        EXPECT_EQ(r.result.ok, yes) << r.result.error.toStdString();
        const QStringList want = yes ? QStringList{over_write, "Add 1 pages at end and proceed ?"}
                                     : QStringList{over_write};
        EXPECT_EQ(questions, want);
    }
}

namespace {

// A "single_copy" step as a recording writes it: 67 items, in millimetres.
const char* const sc1_step =
    "plate_names~0|set_names~0|unit~0|auto~0|sh_wd~220.00|sh_ht~310.00|prt_wd~215.00|prt_ht~305.00|bleed~0.00|"
    "ext_bleed~0|fold_h~0|fold_v~0|bleed_length~1.00|bleed_offset~1.00|spine~|cut_color_picker~1|"
    "cut_mark_color~0 0 0 1|job_color_picker~0|job_color~0 0 0 1|rows~|columns~|fit_page~0|fit_to_page~0|no_pg~|"
    "cut_stack~0|pages_per_stack~|c_hor~0|c_ver~0|equal_margins~0|scale_x~|scale_y~|percent~0|xg~|yg~|"
    "left_margin~|bottom_margin~|r_mark~0|r_offset~3.00|top_strip~0|plate_desc~|plate_desc_size~36|"
    "job_desc~[filename] [pagefb]|job_desc_size~10|job_location~0|repeat~0|flip_back~0|auto_rotate~1|duplex~1|"
    "cut_marks~1|inner~0|top_down~0|rotate_alternate~0|head_to_head~0|rect~0|circle~0|lmark~0|toyo~0|"
    "opa_dia~4.00|s_margin~3.00|t_margin~12.50|w_margin~2.00|place_template~1|side_lay~1|sheet_outline~0|"
    "sheet_centre~0|align_gripper~0|layout~|";

single_copy_form form_of(const QString& line)
{
    single_copy_form f;
    toolkit::settings_from_record(single_copy_table(), toolkit::script_record::parse(line), f, f.unit);
    return f;
}

} // namespace

TEST(SingleCopySettings, TheStepsItemsInTheirOrder)
{
    const toolkit::script_record record = toolkit::script_record::parse(sc1_step);
    // The rows a record holds (a second reading of a control is not recorded again).
    std::vector<QString> keys;
    for (const auto& row : single_copy_table())
        if (row.read != toolkit::reading::second)
            keys.push_back(row.key);
    ASSERT_EQ(keys.size(), 67u);
    ASSERT_EQ(static_cast<std::size_t>(record.items().size()), keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        EXPECT_EQ(record.items()[static_cast<qsizetype>(k)].key, keys[k]) << k;

    // What a recording writes reads back to the same form.
    const single_copy_form f = form_of(sc1_step);
    single_copy_form back;
    toolkit::settings_from_record(single_copy_table(), toolkit::record_from_settings(single_copy_table(), f, f.unit),
                                  back, back.unit);
    EXPECT_EQ(back, f);
}

TEST(SingleCopySettings, RectanglesCountTheirMarks)
{
    struct row {
        const char* unit;
        const char* s_margin;
        const char* t_margin;
        std::int64_t across, up;
    };
    // The whole part of the number typed, whatever the unit; below 1 none.
    const row rows[] = {{"mm", "4.00", "4.00", 4, 4}, {"mm", "6.00", "3.00", 6, 3}, {"in", "5.00", "2.00", 5, 2},
                        {"mm", "4.9", "5", 4, 5},       {"cm", "7", "3.99", 7, 3},      {"mm", "-3", "0", 0, 0},
                        {"mm", "1001", "2500", 1001, 2500}};
    for (const row& r : rows) {
        single_copy_form f;
        f.unit = r.unit;
        toolkit::script_record given;
        given.add("rect", true);
        given.add("s_margin", QString(r.s_margin));
        given.add("t_margin", QString(r.t_margin));
        toolkit::settings_from_record(single_copy_table(), given, f, f.unit);
        const single_copy_settings s = writer_settings(f, false);
        EXPECT_EQ(s.opa_type, opa_kind::rectangle);
        EXPECT_EQ(s.opa_across, r.across) << r.unit << " " << r.s_margin;
        EXPECT_EQ(s.opa_up, r.up) << r.unit << " " << r.t_margin;
    }
}

TEST(SingleCopySettings, GutterItemsAreKeptAsTyped)
{
    single_copy_form f;
    f.unit = "mm";
    f.xg = "5,8";
    f.yg = "";
    const single_copy_geometry g = writer_settings(f, false).geometry;
    EXPECT_EQ(g.gsx, (QStringList{"5", "8"}));
    EXPECT_EQ(g.gsy, QStringList{"0"});
    ASSERT_EQ(g.xg.size(), 2U);
    EXPECT_NEAR(g.xg[1], 22.68, 0.005);
}

TEST(SingleCopySettings, OnlyAPositiveSpineIsMarked)
{
    for (const auto& [typed, points] : {std::pair{"10", 28.35}, {"0", 0.0}, {"-10", 0.0}, {"", 0.0}}) {
        single_copy_form f;
        toolkit::script_record given;
        given.add("spine", QString(typed));
        toolkit::settings_from_record(single_copy_table(), given, f, f.unit);
        EXPECT_NEAR(writer_settings(f, false).spine, points, 0.005) << typed;
    }
}

TEST(SingleCopySettings, OnlyTheFirstJobLocationRunsTheLineUpTheGrid)
{
    // "Right Bottom" is row 0; any other row, none chosen included, lays it under the grid.
    for (const auto& [row, below] : {std::pair{0, false}, {1, true}, {-1, true}}) {
        single_copy_form f;
        f.job_location = row;
        EXPECT_EQ(writer_settings(f, false).job_below, below) << row;
    }
}

TEST(SingleCopySettings, DescriptionSizesAreTheirLeadingNumber)
{
    // Both text sizes are read by the number they begin with; a field that holds none is 0.
    for (const auto& [typed, size] : {std::pair{"12", 12.0}, {"14pt", 14.0}, {"", 0.0}, {"abc", 0.0}}) {
        single_copy_form f;
        toolkit::script_record given;
        given.add("job_desc_size", QString(typed));
        given.add("plate_desc_size", QString(typed));
        toolkit::settings_from_record(single_copy_table(), given, f, f.unit);
        const single_copy_settings s = writer_settings(f, false);
        EXPECT_DOUBLE_EQ(s.job_desc_size, size) << typed;
        EXPECT_DOUBLE_EQ(s.plate_desc_size, size) << typed;
    }
}

TEST(SingleCopySettings, TypedFieldsAreReadWhenTheRunBegins)
{
    single_copy_form f = form_of(sc1_step);
    single_copy_settings s = writer_settings(f, true);
    const single_copy_geometry& g = s.geometry;
    EXPECT_NEAR(g.sheet_w, 623.62, 0.005);
    EXPECT_NEAR(g.print_h, 864.57, 0.005);
    EXPECT_NEAR(g.bleed_length, 2.83, 0.005);
    EXPECT_NEAR(g.bleed_offset, 2.83, 0.005);
    EXPECT_FALSE(g.columns);
    EXPECT_FALSE(g.xg_list);
    EXPECT_TRUE(g.xg.empty());
    EXPECT_EQ(g.repeat, repeat_mode::off);
    EXPECT_TRUE(s.unattended);
    EXPECT_FALSE(s.stack_files);
    EXPECT_EQ(s.job_color, "None");

    f.xg = "5,10";
    f.columns = "3";
    f.scale_x = "100";
    f.pages_per_stack = "x";
    f.repeat = 3;
    s = writer_settings(f, false);
    EXPECT_EQ(s.geometry.xg, (std::vector<double>{14.17, 28.35}));
    EXPECT_TRUE(s.geometry.xg_list);
    EXPECT_EQ(s.geometry.columns, 3);
    EXPECT_NEAR(*s.geometry.scale_x, 283.46, 0.005) << "a size in the window's unit";
    EXPECT_TRUE(s.stack_files) << "any text asks for stack files";
    EXPECT_EQ(s.geometry.pages_per_stack, 0);
    EXPECT_EQ(s.geometry.repeat, repeat_mode::column_wise);
    f.percent = true;
    EXPECT_EQ(writer_settings(f, false).geometry.scale_x, 100);
}

TEST_F(SingleCopyWriter, ARecordedStepWritesTheSameSheets)
{
    const toolkit::write_result r = write(writer_settings(form_of(sc1_step), true), input(16));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(read_back(out()).count, 4);
    const image img = render(out(), 2, 72);
    expect_cell(img, {14.17, 19.84}, a6_w, a6_h, 4);
    expect_cell(img, {311.81, 19.84}, a6_w, a6_h, 2);
}

// Rectangle OPA marks ring the print area as typed: 200 x 300 mm with 185 x 275 mm to
// print, squares of 3 mm on 2 mm of white, four along each edge. The room the cut marks
// take inside the print area does not move them.
TEST_F(SingleCopyWriter, RectangleMarksRingThePrintAreaAsTyped)
{
    single_copy_settings s;
    single_copy_geometry& g = s.geometry;
    g.sheet_w = 566.93;
    g.sheet_h = 850.39;
    g.print_w = 524.41;
    g.print_h = 779.53;
    g.cut_marks = true;
    g.bleed_length = 2.83;
    g.bleed_offset = 2.83;
    g.duplex = false;
    s.opa = true;
    s.opa_type = opa_kind::rectangle;
    s.opa_half = 4.25;
    s.w_margin = 5.67;
    s.opa_across = 4;
    s.opa_up = 4;
    reporter_.ask_yes_no = [](const QString&) { return true; }; // one page on a sheet of many cells
    const toolkit::write_result r = write(s, input(1, 100, 100));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const image img = render(out(), 1, 144);
    // Columns at x 21.26 and 525.83 (coloured squares from 26.93 and 531.50), rows at
    // y 35.43 and 795.12; the row squares between at x 189.45 and 357.64.
    struct probe {
        double x, y;
        bool inked;
    };
    const probe probes[] = {
        {27.5, 41.7, true},    {35.0, 49.0, true},    {37.0, 51.0, false},  {24.0, 38.0, false},
        {539.5, 41.7, true},   {529.5, 44.0, false},  {27.5, 803.6, true},  {35.0, 795.9, false},
        {539.5, 288.66 + 6.2, true}, {27.5, 541.89 + 6.2, true}, {195.7, 41.7, true}, {363.9, 806.0, true},
        {191.0, 37.0, false},
    };
    for (const probe& p : probes) {
        const bool inked = img.inked_near(p.x, p.y, 0.25);
        EXPECT_EQ(inked, p.inked) << p.x << "," << p.y;
    }
}

// On an automatic sheet the OPA marks stand on the sheet the run made, which is its own
// print area: a 2 x 2 grid of A6 copies, the sheet hugging it. Each kind puts a mark in
// every corner of that sheet; there the marks lie over the copies, and the run says so.
TEST_F(SingleCopyWriter, OpaMarksStandInTheCornersOfAnAutomaticSheet)
{
    const double sw = 2 * a6_w, sh = 2 * a6_h;
    struct probe {
        double x, y;
        bool black; // else paper white
    };
    const struct {
        opa_kind kind;
        const char* name;
        probe corners[4]; // bottom left, bottom right, top left, top right
    } cases[] = {
        // Discs of radius 6 centred 46 in from the edges, on 3 of white.
        {opa_kind::circle, "circle", {{46, 46, true}, {sw - 46, 46, true}, {46, sh - 46, true}, {sw - 46, sh - 46, true}}},
        {opa_kind::circle, "circle's white margin",
         {{46 + 7.5, 46, false}, {sw - 46 - 7.5, 46, false}, {46, sh - 46 - 7.5, false}, {sw - 46, sh - 46 + 7.5, false}}},
        // Squares of 12 on 3 of white along the sheet's edges: the corner squares from 3 to
        // 15 in (the bottom-left one on its copy's black corner square, inside its white).
        {opa_kind::rectangle, "rectangle",
         {{1.5, 1.5, false}, {sw - 9, 9, true}, {9, sh - 9, true}, {sw - 9, sh - 9, true}}},
        // Ls with 12-point arms, 2 wide, their corners 40 in from the edges.
        {opa_kind::l_marks, "L marks", {{40, 46, true}, {sw - 46, 40, true}, {46, sh - 40, true}, {sw - 40, sh - 46, true}}},
        // The L marks on white patches 5 mm wide running 12 mm in along the edges.
        {opa_kind::toyo, "Toyo patches",
         {{47, 70, false}, {sw - 70, 47, false}, {70, sh - 47, false}, {sw - 47, sh - 70, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        single_copy_settings s;
        single_copy_geometry& g = s.geometry;
        g.auto_sheet = true;
        g.columns = 2;
        g.rows = 2;
        g.cut_marks = false;
        g.duplex = false;
        s.opa = true;
        s.opa_type = c.kind;
        s.s_margin = s.t_margin = 40;
        s.opa_half = 6;
        s.w_margin = c.kind == opa_kind::l_marks || c.kind == opa_kind::toyo ? 2 : 3;
        s.opa_across = s.opa_up = 4;
        const toolkit::write_result r = write(s, input(4));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.warnings, QStringList{"The OPA marks lie over 4 copies"});
        EXPECT_TRUE(qpdf_clean(out()));
        const page_info info = read_back(out());
        EXPECT_NEAR(info.media.width(), sw, 0.01);
        EXPECT_NEAR(info.media.height(), sh, 0.01);
        const image img = render(out(), 1, 144);
        for (const probe& p : c.corners) {
            const rgb at = img.at(p.x, p.y);
            EXPECT_TRUE(p.black ? is_black(at) : is_white(at)) << p.x << "," << p.y << ": " << at[0] << " " << at[1]
                                                               << " " << at[2];
        }
        std::filesystem::remove(out());
    }
}

// On an automatic sheet whose cut marks leave room around the grid the OPA marks can
// stand clear of the copies: then nothing is told. Cut marks 10 long and 5 off give 15
// around the 2 x 2 grid of 200 x 300 copies; discs of radius 3 on 1 of white stand 2 in.
TEST_F(SingleCopyWriter, OpaMarksClearOfTheCopiesOnAnAutomaticSheetAreNotTold)
{
    single_copy_settings s;
    single_copy_geometry& g = s.geometry;
    g.auto_sheet = true;
    g.columns = 2;
    g.rows = 2;
    g.duplex = false;
    g.bleed_length = 10;
    g.bleed_offset = 5;
    s.opa = true;
    s.opa_type = opa_kind::circle;
    s.s_margin = s.t_margin = 2;
    s.opa_half = 3;
    s.w_margin = 1;
    const toolkit::write_result r = write(s, input(4, 200, 300));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(" | ").toStdString();
    const double sw = 430, sh = 630;
    const page_info info = read_back(out());
    EXPECT_NEAR(info.media.width(), sw, 0.01);
    EXPECT_NEAR(info.media.height(), sh, 0.01);
    const image img = render(out(), 1, 144);
    for (const auto& [x, y] : {std::pair{5.0, 5.0}, {sw - 5, 5.0}, {5.0, sh - 5}, {sw - 5, sh - 5}})
        EXPECT_TRUE(is_black(img.at(x, y))) << x << "," << y;
}

// Rectangle counts above the most a sheet draws are refused, named by their field, before
// a file or a stack folder is made; 1000 of each is drawn.
TEST_F(SingleCopyWriter, RectangleCountsAboveAThousandAreRefused)
{
    struct row {
        std::int64_t across, up;
        const char* error;
    };
    const row rows[] = {{1001, 4, "Hor. Marks asks for more than 1000 marks."},
                        {4, 1001, "Ver. Marks asks for more than 1000 marks."},
                        {5000000000, 5000000000, "Hor. Marks asks for more than 1000 marks."},
                        {1000, 1000, ""}};
    for (const row& r : rows) {
        single_copy_settings s = two_by_two_sheet();
        s.geometry.duplex = false;
        s.opa = true;
        s.opa_type = opa_kind::rectangle;
        s.opa_half = 1;
        s.opa_across = r.across;
        s.opa_up = r.up;
        const toolkit::write_result w = write(s, input(4, 200, 300));
        EXPECT_EQ(w.error, r.error) << r.across << " x " << r.up;
        EXPECT_EQ(w.ok, std::string(r.error).empty()) << r.across << " x " << r.up;
        EXPECT_EQ(std::filesystem::exists(out()), w.ok) << r.across << " x " << r.up;
        std::filesystem::remove(out());

        s.stack_files = true;
        s.geometry.cut_stack = true;
        s.geometry.pages_per_stack = 1;
        const single_copy_stacks stacks = write_single_copy_stacks(s, pdf_, qpath(input(4, 200, 300)), reporter_);
        EXPECT_EQ(stacks.result.error, r.error) << r.across << " x " << r.up;
        EXPECT_EQ(std::filesystem::exists(dir_.path() / "Variable Pages from job"), stacks.result.ok);
        std::filesystem::remove_all(dir_.path() / "Variable Pages from job");
    }
}

// A fold count above the most a sheet draws is refused, named by its field, before a
// file or a stack folder is made, whichever way the copies turn; 1000 folds are drawn,
// and with no cut marks the counts ask for nothing.
TEST_F(SingleCopyWriter, FoldCountsAboveAThousandAreRefused)
{
    struct row {
        const char *fold_h, *fold_v;
        std::int64_t h, v; // the counts the writer is given
        bool cut_marks;
        const char* error;
    };
    const row rows[] = {{"1001", "2", 1001, 2, true, "Folds H asks for more than 1000 marks."},
                        {"3", "1001.9", 3, 1001, true, "Folds V asks for more than 1000 marks."},
                        {"5000000000", "5000000000", 5000000000, 5000000000, true,
                         "Folds H asks for more than 1000 marks."},
                        {"1000000000000000000000000000000", "0", INT64_MAX, 0, true, "Folds H asks for more than 1000 marks."},
                        {"1000", "1000.7", 1000, 1000, true, ""},
                        {"-5", "x", 0, 0, true, ""},
                        {"1001", "5000", 1001, 5000, false, ""}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.fold_h) + " / " + r.fold_v);
        single_copy_form f;
        f.fold_h = r.fold_h;
        f.fold_v = r.fold_v;
        single_copy_settings s = two_by_two_sheet();
        const single_copy_settings typed = writer_settings(f, false);
        s.fold_h = typed.fold_h;
        s.fold_v = typed.fold_v;
        EXPECT_EQ(s.fold_h, r.h);
        EXPECT_EQ(s.fold_v, r.v);
        s.geometry.duplex = false;
        s.geometry.cut_marks = r.cut_marks;
        s.geometry.bleed_length = 10;
        s.geometry.bleed_offset = 5;
        const toolkit::write_result w = write(s, input(4, 200, 300));
        EXPECT_EQ(w.error, r.error);
        EXPECT_EQ(w.ok, std::string(r.error).empty());
        EXPECT_EQ(std::filesystem::exists(out()), w.ok);
        std::filesystem::remove(out());

        s.stack_files = true;
        s.geometry.cut_stack = true;
        s.geometry.pages_per_stack = 1;
        const single_copy_stacks stacks = write_single_copy_stacks(s, pdf_, qpath(input(4, 200, 300)), reporter_);
        EXPECT_EQ(stacks.result.error, r.error);
        EXPECT_EQ(std::filesystem::exists(dir_.path() / "Variable Pages from job"), stacks.result.ok);
        std::filesystem::remove_all(dir_.path() / "Variable Pages from job");
    }
}

TEST_F(SingleCopyWriter, FoldAndSpineMarksBesideTheOuterCells)
{
    single_copy_form f;
    f.unit = "pt";
    f.sh_wd = f.prt_wd = 500;
    f.sh_ht = f.prt_ht = 700;
    f.xg = "20";
    f.yg = "40";
    f.bleed_length = 10;
    f.bleed_offset = 5;
    f.fold_v = "2.9"; // two fold lines up each page
    f.fold_h = "x";   // none across
    f.spine = 28.35;
    f.duplex = false;
    const toolkit::write_result r = write(writer_settings(f, true), input(4, 200, 300));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const image img = render(out(), 1, 72);
    // Cells of 200 x 300 at (40, 30) ...: fold marks left of column 1 a third and two
    // thirds up, spine marks under row 1 either side of the page's middle.
    EXPECT_TRUE(img.inked_near(30, 130, 0.8));
    EXPECT_TRUE(img.inked_near(30, 230, 0.8));
    EXPECT_FALSE(img.inked_near(30, 180, 0.8));
    EXPECT_TRUE(img.inked_near(140 - 14.175, 20, 0.8));
    EXPECT_TRUE(img.inked_near(140 + 36.855, 20, 0.8));
    EXPECT_FALSE(img.inked_near(140, 20, 0.8)) << "no fold across the width";
}

TEST_F(SingleCopyWriter, TheTopStripNeedsRoomAboveTheGrid)
{
    single_copy_settings s = two_by_two_sheet();
    s.top_strip = true;
    s.geometry.duplex = false;
    s.geometry.bottom_margin = 0; // the grid's top at 640, 60 pt of room
    toolkit::write_result r = write(s, input(4, 200, 300));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(render(out(), 1, 72).inked_near(250, 648.5, 1));
    s.geometry.sheet_h = s.geometry.print_h = 654.17; // 14.17 pt of room, 5 mm: just enough
    r = write(s, input(4, 200, 300));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(render(out(), 1, 72).inked_near(250, 648.5, 1));
    s.geometry.sheet_h = s.geometry.print_h = 654.16; // 14.16 pt of room: too little
    r = write(s, input(4, 200, 300));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const image img = render(out(), 1, 72);
    for (double x = 40; x < 460; x += 5)
        ASSERT_FALSE(img.inked_near(x, 648.5, 1)) << x;

    // Duplex with a typed left margin: the back's grid starts at 70, yet its strip spans
    // the same band as the front's, from the front's margin of 10.
    s.geometry.sheet_h = s.geometry.print_h = 700;
    s.geometry.duplex = true;
    s.geometry.left_margin = 10;
    r = write(s, input(8, 200, 300));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    for (int side = 1; side <= 2; ++side) {
        const image sheet = render(out(), side, 72);
        EXPECT_TRUE(sheet.inked_near(25, 648.5, 1)) << "side " << side;
        EXPECT_TRUE(sheet.inked_near(475, 648.5, 1)) << "side " << side;
    }
}

// Duplex cut and stack with an odd stack size: each stack begins with a front, yet the
// printed sheets still alternate front and back, so every even side is placed as a back
// (from the back's margin, Flip Back turning it) whatever its stack.
TEST_F(SingleCopyWriter, CutAndStackPlacesEveryEvenSideAsABack)
{
    single_copy_settings s = two_by_two_sheet();
    single_copy_geometry& g = s.geometry;
    g.columns = g.rows = 1; // one 200 x 300 cell, 200 pt up
    g.left_margin = 10;     // fronts at 10, backs at 500 - 200 - 10 = 290
    g.duplex = true;
    g.cut_stack = true;
    g.pages_per_stack = 3; // stacks of sides 1-3 and 4-6
    for (const bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "Flip Back" : "no flip");
        s.flip_back = flip;
        const toolkit::write_result r = write(s, input(6, 200, 300));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        for (int n = 1; n <= 6; ++n) {
            const image img = render(out(), n, 72);
            const double x = n % 2 == 0 ? 290 : 10, y = 200;
            EXPECT_TRUE(near(img.at(x + 100, y + 150), page_rgb(n))) << "side " << n;
            const bool turned = flip && n % 2 == 0;
            EXPECT_TRUE(is_black(turned ? img.at(x + 196, y + 296) : img.at(x + 4, y + 4))) << "side " << n;
        }
    }
}

// A cut colour of "None", "Gradient" or "Random" draws no sheet outline and no centre
// lines: neither cuts a white line through the colour strip along the right edge. Nor
// does it draw cut marks, which would cut white into the pages.
TEST_F(SingleCopyWriter, ACutColourOfNoneDrawsNoOutlineAndNoCentreLines)
{
    for (const char* colour : no_mark_colours) {
        SCOPED_TRACE(colour);
        single_copy_settings s = two_by_two_sheet();
        s.geometry.duplex = false;
        s.job_color = "0 0 0 1";
        s.sheet_outline = s.sheet_centre = true;
        s.cut_mark_color = colour;
        const toolkit::write_result r = write(s, input(4, 200, 300));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const image img = render(out(), 1, 288);
        for (const double y : {350.0, 699.9, 0.1})
            EXPECT_TRUE(is_black(img.at(493, y))) << "the strip at " << y;
        EXPECT_TRUE(is_black(img.at(499.9, 200))) << "the strip at the sheet's edge";

        single_copy_geometry& g = s.geometry;
        g.cut_marks = true;
        g.bleed = 3;
        g.bleed_length = 10;
        g.bleed_offset = -5; // the marks begin 5 pt inside the pages
        ASSERT_TRUE(write(s, input(4, 200, 300)).ok);
        const image marked = render(out(), 1, 144);
        EXPECT_FALSE(marked.white_within(40.5, 50, 30.5, 40)) << "page 1's lower-left corner";
        EXPECT_FALSE(marked.white_within(450, 459.5, 660, 669.5)) << "page 4's upper-right corner";
    }
}

TEST_F(SingleCopyWriter, ACancelledRunLeavesNothingBehind)
{
    for (const bool stacks : {false, true}) {
        SCOPED_TRACE(stacks ? "stack files" : "one file");
        single_copy_settings s = two_by_two_sheet();
        s.geometry.cut_stack = s.stack_files = stacks;
        s.geometry.pages_per_stack = 1;
        s.geometry.duplex = false;
        const auto in = input(12, 200, 300, "flyer.pdf");
        int checks = 0;
        reporter_.cancel_check = [&] { return ++checks == 2; };
        const toolkit::write_result r = stacks ? write_single_copy_stacks(s, pdf_, qpath(in), reporter_).result
                                               : write(s, in);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"flyer.pdf"});
    }
}

// A plate description with no plate chosen: its colour boxes straddle the sheet's foot,
// their upper halves on the sheet, the line below them off the page, with nothing to tell.
// The boxes stand for any typed description, also one whose markers come to no text.
// The page is the plate, the sheet centred across it and its foot the plate offset up. A
// plate narrower or shorter than the sheet carries it all the same: what overhangs is cut
// off at the plate's edges and the pages the edges cut are told.
TEST_F(SingleCopyWriter, TheSheetStandsCentredOnItsPlate)
{
    const struct {
        double plate_w, plate_h;
        QString told;
    } cases[] = {
        {600, 800, {}},                                     // the sheet 50 pt in from either side
        {400, 800, "4 pages lie partly outside the plate"}, // 50 pt over either side
        {600, 600, "2 pages lie partly outside the plate"}, // the top row over the plate's head
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plate_w);
        SCOPED_TRACE(c.plate_h);
        single_copy_settings s = two_by_two_sheet();
        s.geometry.duplex = false;
        s.pl_x = c.plate_w;
        s.pl_y = c.plate_h;
        s.pl_o = 50;
        s.job_color = "0 0 0 1";
        const toolkit::write_result r = write(s, input(4, 200, 300));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.warnings, c.told.isEmpty() ? QStringList{} : QStringList{c.told});
        EXPECT_TRUE(qpdf_clean(out()));
        const page_info info = read_back(out());
        EXPECT_NEAR(info.media.width(), c.plate_w, 0.01);
        EXPECT_NEAR(info.media.height(), c.plate_h, 0.01);
        const double x = (c.plate_w - 500) / 2, y = 50;
        const image img = render(out(), 1, 72);
        const single_copy_sequence plan = plan_sequence(4, 2, 2, s.geometry);
        const cell_pt cells[] = {{40, 30}, {260, 30}, {40, 370}, {260, 370}};
        for (std::size_t k = 0; k < 4; ++k) {
            const rgb mid = img.at(x + cells[k].x + 100, y + cells[k].y + 150);
            EXPECT_TRUE(near(mid, page_rgb(plan.sheet_list[0].cells[k]))) << "cell " << k;
        }
        // The colour strip along the sheet's right edge, and the plate bare beyond it.
        if (x > 0) {
            EXPECT_TRUE(is_black(img.at(x + 500 - 7, y + 200)));
            EXPECT_TRUE(is_white(img.at(x + 500 + 7, y + 200)));
            EXPECT_TRUE(is_white(img.at(x - 7, y + 200)));
        }
        std::filesystem::remove(out());
    }
}

// The line stands off the page, which the run tells; markers that give no text print
// nothing and are not told.
TEST_F(SingleCopyWriter, APlateLineWithoutAPlateStandsBelowTheSheet)
{
    const struct {
        const char* typed;
        QStringList told;
    } cases[] = {
        {"PLATE [page]",
         {"The plate description does not print on 1 sheet: it stands below the sheet, off the page. Choose a plate "
          "with room below the sheet."}},
        {"[stackpage]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        single_copy_settings s = two_by_two_sheet();
        s.geometry.duplex = false;
        s.plate_desc = c.typed;
        const toolkit::write_result r = write(s, input(4, 200, 300));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.warnings, c.told);
        const image img = render(out(), 1, 144);
        // The boxes, 10 mm each, from 20 mm left of the sheet's middle (250), up to 5 mm.
        const double left = 250 - 56.69, y = 13;
        // Cyan, magenta, yellow and black each hold back the light of their own primary.
        const std::array<bool, 3> dark[] = {{true, false, false}, {false, true, false}, {false, false, true},
                                            {true, true, true}};
        for (int box = 0; box < 4; ++box) {
            const rgb c = img.at(left + 28.35 * box + 3, y);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(c[static_cast<std::size_t>(k)] < 128, dark[box][static_cast<std::size_t>(k)])
                    << "box " << box << ": " << c[0] << " " << c[1] << " " << c[2];
        }
        EXPECT_TRUE(is_white(img.at(left - 3, y)));
        EXPECT_TRUE(is_white(img.at(250, 17))) << "nothing above the boxes";
        EXPECT_EQ(page_text(out(), 1).find("PLATE"), std::string::npos) << "the line is off the page";
        EXPECT_TRUE(qpdf_clean(out()));
        std::filesystem::remove(out());
    }
}

// Without a plate a bottom margin under 5 mm puts the copies where the colour boxes
// would stand: the boxes are left out of that side, and the run says so. The line still
// falls below the page, and that is told too.
TEST_F(SingleCopyWriter, APlateLineWithoutAPlateLeavesOutBoxesThatWouldCoverCopies)
{
    single_copy_settings s = two_by_two_sheet();
    s.geometry.duplex = false;
    s.geometry.bottom_margin = 10;
    s.plate_desc = "PLATE [page]";
    const toolkit::write_result r = write(s, input(4, 200, 300));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.warnings, (QStringList{"The colour patches are left out where they would cover pages at the "
                                       "sheet's foot: choose a plate, or a larger bottom margin.",
                                       "The plate description does not print on 1 sheet: it stands below the "
                                       "sheet, off the page. Choose a plate with room below the sheet."}));
    EXPECT_TRUE(qpdf_clean(out()));
    const image img = render(out(), 1, 144);
    const single_copy_sequence plan = plan_sequence(4, 2, 2, s.geometry);
    // The boxes would run from 20 mm left of the sheet's middle (250) to 20 mm right of it
    // and up to 5 mm: cyan over x 200, magenta over 230, yellow over 252 and black over
    // 300. The bottom row's copies stand from y 10, at x 40 to 240 and 260 to 460 (each
    // with its black corner square up to 30 in), the sheet bare between them.
    const struct {
        double x;
        int cell; // -1: bare sheet
    } probes[] = {{200, 0}, {230, 0}, {252, -1}, {300, 1}};
    for (const auto& p : probes) {
        const rgb c = img.at(p.x, 13.5);
        if (p.cell < 0)
            EXPECT_TRUE(is_white(c)) << p.x << ": " << c[0] << " " << c[1] << " " << c[2];
        else
            EXPECT_TRUE(near(c, page_rgb(plan.sheet_list[0].cells[static_cast<std::size_t>(p.cell)])))
                << p.x << ": " << c[0] << " " << c[1] << " " << c[2];
    }
    EXPECT_TRUE(is_white(img.at(250, 5))) << "no box below the copies either";
    EXPECT_EQ(page_text(out(), 1).find("PLATE"), std::string::npos) << "the line is off the page";
}

TEST_F(SingleCopyWriter, TheJobLineStandsClearOfTheCutMarks)
{
    single_copy_settings s = two_by_two_sheet();
    s.geometry.duplex = false;
    s.geometry.cut_marks = true;
    s.geometry.bleed_length = 10;
    s.geometry.bleed_offset = 5;
    s.job_desc = "JOB JOB";
    s.job_desc_size = 10;
    // "Right Bottom": up the page, its baseline 15 + 10 - descent right of the grid's edge
    // at 460 and starting as far above the grid's foot at 30.
    ASSERT_TRUE(write(s, input(4, 200, 300)).ok);
    image img = render(out(), 1, 72);
    EXPECT_TRUE(img.inked_near(484, 65, 3));
    EXPECT_FALSE(img.inked_near(471, 65, 2.5)) << "not over the cut marks' room";
    EXPECT_FALSE(img.inked_near(484, 45, 3)) << "starting above the marks";
    // "Bottom Right": under the grid, ending 15 left of its right edge.
    s.job_below = true;
    ASSERT_TRUE(write(s, input(4, 200, 300)).ok);
    img = render(out(), 1, 72);
    EXPECT_TRUE(img.inked_near(440, 6, 3));
    EXPECT_FALSE(img.inked_near(452, 6, 2.5));
}

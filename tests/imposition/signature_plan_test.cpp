// The signature planner: sheets, cells, turns, sections and refusals, by the numbers.
#include "imposition/signature/signature_plan.h"
#include "signature_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace imposition;
using signature_test::with_template;

namespace {

// The sizes are given before any turn, and the count stands for the document's page count. Page
// numbers start at 1, so index 5 of the vector is page 6.
std::vector<toolkit::page_size> sized(int count, double w, double h)
{
    return std::vector<toolkit::page_size>(static_cast<std::size_t>(count), toolkit::page_size{w, h, 0});
}

struct cell_want {
    int page;
    int turn;
};

// The placed pages of a side in the order the planner visits them (bottom row first).
std::vector<std::pair<int, int>> pages_of(const signature_side& side)
{
    std::vector<std::pair<int, int>> out;
    for (const signature_cell& c : side.cells)
        out.emplace_back(c.page, c.turn);
    return out;
}

// The 8-page template on a sheet of fixed size. Two turned cells of 595.28 side by side need
// 1190.56, more than the 907.09 width but less than the 1346.46 height, so the plan has to lay the
// sheet on its side.
signature_settings s1_settings()
{
    signature_settings s = with_template(signature_test::portrait_8);
    s.sh_wd = 907.09;
    s.sh_ht = 1346.46;
    s.sec_color = "0 0 0 1";
    return s;
}

} // namespace

TEST(signature_plan, s1_eight_portrait_on_a_custom_sheet)
{
    signature_plan p;
    QString error;
    // The fourth argument is the stored start of a laid-aside section; nullopt means there is
    // none. The result comes back in p and a refusal's text in error, which is printed if the plan
    // fails.
    ASSERT_TRUE(plan_signature(s1_settings(), sized(16, 419.53, 595.28), std::nullopt, p, error))
        << error.toStdString();
    EXPECT_TRUE(p.quarter_turns);
    EXPECT_TRUE(p.sheet_turned);
    // A quarter turn swaps the page's sides: 419.53 x 595.28 becomes a cell 595.28 wide and 419.53
    // high.
    EXPECT_DOUBLE_EQ(p.cw, 595.28);
    EXPECT_DOUBLE_EQ(p.ch, 419.53);
    EXPECT_NEAR(p.osx, 1346.46, 1e-9);
    EXPECT_NEAR(p.osy, 907.09, 1e-9);
    // The block is centred on the turned sheet. Left: (1346.46 - 2 x 595.28) / 2 = 77.95; bottom:
    // (907.09 - 2 x 419.53) / 2 = 34.015.
    EXPECT_NEAR(p.plm, 77.95, 1e-6);
    EXPECT_NEAR(p.pbm, 34.015, 1e-6);
    // 16 pages make two sections of 8 with two sides each. This must be an ASSERT, because the
    // lines below index the sides.
    ASSERT_EQ(p.sides.size(), 4u);
    // The second section repeats the template with 8 added to each page number, so 1, 4, 8, 5
    // becomes 9, 12, 16, 13, and the turns stay the same.
    const std::vector<std::vector<std::pair<int, int>>> want = {
        {{1, 270}, {4, 90}, {8, 270}, {5, 90}},
        {{3, 270}, {2, 90}, {6, 270}, {7, 90}},
        {{9, 270}, {12, 90}, {16, 270}, {13, 90}},
        {{11, 270}, {10, 90}, {14, 270}, {15, 90}},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pages_of(p.sides[i]), want[i]) << "side " << i + 1;
        EXPECT_EQ(p.sides[i].side_no, std::int64_t(i + 1));
        EXPECT_EQ(p.sides[i].section, std::int64_t(i / 2 + 1));
    }
    const auto& c = p.sides[0].cells;
    // Each neighbour is one cell further on: 77.95 + 595.28 = 673.23 across, and 34.015 + 419.53 =
    // 453.545 up. Cell 2 opens the upper row, as a row here holds two cells.
    EXPECT_NEAR(c[0].x, 77.95, 1e-6);
    EXPECT_NEAR(c[1].x, 673.23, 1e-6);
    EXPECT_NEAR(c[0].y, 34.015, 1e-6);
    EXPECT_NEAR(c[2].y, 453.545, 1e-6);
    // Section marks: 3 mm wide, 12 mm long, stepping up section by section.
    EXPECT_NEAR(p.sec_marks.sec_mark_width, 8.5, 1e-9);
    EXPECT_NEAR(p.sec_marks.sec_mark_height, 34.02, 1e-9);
    EXPECT_TRUE(p.sec_marks.form_label);
    EXPECT_DOUBLE_EQ(p.sides[0].sec_mark_base, 0);
    // Side index 2 is the first side of section 2, so its mark starts one mark length up from that
    // of section 1.
    EXPECT_NEAR(p.sides[2].sec_mark_base, 34.02, 1e-9);
    EXPECT_TRUE(c[0].section_first);  // page 1
    EXPECT_TRUE(c[2].section_last);   // page 8
    EXPECT_FALSE(c[1].section_first); // page 4
}

TEST(signature_plan, s2_sixteen_portrait_on_a_sheet_sized_from_the_grid)
{
    signature_plan p;
    QString error;
    ASSERT_TRUE(
        plan_signature(with_template(signature_test::portrait_16), sized(16, 595.28, 841.89), std::nullopt, p, error));
    EXPECT_FALSE(p.quarter_turns);
    // With no sheet size set, the sheet is the grid plus 5.66 for the cut marks at either edge: 4
    // x 595.28 + 11.32 = 2392.44 wide and 2 x 841.89 + 11.32 = 1695.10 high.
    EXPECT_NEAR(p.osx, 2392.44, 1e-6);
    EXPECT_NEAR(p.osy, 1695.10, 1e-6);
    ASSERT_EQ(p.sides.size(), 2u);
    const auto& c = p.sides[0].cells;
    const double xs[4] = {5.66, 600.94, 1196.22, 1791.50};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c[static_cast<std::size_t>(i)].x, xs[i], 1e-6);
    EXPECT_NEAR(c[0].y, 5.66, 1e-6);
    EXPECT_NEAR(c[4].y, 847.55, 1e-6);
    // The first four pairs are the bottom row, upright; the last four are the top row, upside
    // down. Neighbouring pairs add up to 17 in a 16-page section: 4 + 13, 16 + 1, 5 + 12, 9 + 8.
    // That is a quick check when the template is edited.
    EXPECT_EQ(pages_of(p.sides[0]), (std::vector<std::pair<int, int>>{
                                        {4, 0}, {13, 0}, {16, 0}, {1, 0}, {5, 180}, {12, 180}, {9, 180}, {8, 180}}));
    EXPECT_EQ(pages_of(p.sides[1]), (std::vector<std::pair<int, int>>{
                                        {2, 0}, {15, 0}, {14, 0}, {3, 0}, {7, 180}, {10, 180}, {11, 180}, {6, 180}}));
    // "Inner" is on, but the pages abut: only the block's outer edges are marked, so no
    // mark reaches into a neighbouring page.
    for (const signature_cell& cell : c) {
        // Columns and rows count from 1, with row 1 at the bottom, so in this grid of 4 by 2 the
        // outer edges are columns 1 and 4 and rows 1 and 2.
        EXPECT_EQ(cell.mark_left, cell.column == 1);
        EXPECT_EQ(cell.mark_right, cell.column == 4);
        EXPECT_EQ(cell.mark_bottom, cell.row == 1);
        EXPECT_EQ(cell.mark_top, cell.row == 2);
    }
}

TEST(signature_plan, inner_marks_are_drawn_where_the_section_gap_and_the_bleed_leave_room)
{
    signature_settings s = with_template(signature_test::portrait_16);
    s.h_gap = 20; // opens after column 2
    signature_plan p;
    QString error;
    ASSERT_TRUE(plan_signature(s, sized(16, 100, 200), std::nullopt, p, error));
    const auto& c = p.sides[0].cells;
    EXPECT_TRUE(c[1].mark_right);  // column 2, beside the gap
    EXPECT_TRUE(c[2].mark_left);   // column 3
    EXPECT_FALSE(c[0].mark_right); // columns 1 and 2 abut
    // The step between columns 2 and 3 is the page width and the gap: 100 + 20.
    EXPECT_NEAR(c[2].x - c[1].x, 120, 1e-9);
    s.h_gap = 5; // narrower than offset + length (5.66): no inner marks
    ASSERT_TRUE(plan_signature(s, sized(16, 100, 200), std::nullopt, p, error));
    EXPECT_FALSE(p.sides[0].cells[1].mark_right);
    EXPECT_TRUE(p.inner_marks_warning.startsWith("Inner cut marks left out on ")) << p.inner_marks_warning.toStdString();
    // Marks that reach only into the neighbouring page's bleed are drawn, also where
    // the pages abut.
    s.bleed = 1;
    // p is filled again by each call here, so later checks also show that nothing is left over
    // from the plan before. The warning set by the 5-point gap must be gone once all marks fit.
    ASSERT_TRUE(plan_signature(s, sized(16, 100, 200), std::nullopt, p, error));
    EXPECT_TRUE(p.sides[0].cells[1].mark_right); // gap 5 + bleed 1
    s.h_gap = 0;
    // With no gap at all the bleed alone has to hold the mark: 8.5 is more than 5.66, so the inner
    // edges are marked in both directions.
    s.bleed = 8.5;
    ASSERT_TRUE(plan_signature(s, sized(16, 100, 200), std::nullopt, p, error));
    for (const signature_cell& cell : p.sides[0].cells)
        EXPECT_TRUE(cell.mark_left && cell.mark_right && cell.mark_bottom && cell.mark_top)
            << "page " << cell.page;
    EXPECT_EQ(p.inner_marks_warning, "") << "every inner mark has its room";
    s.bleed = 5.65; // a hundredth short of offset + length
    ASSERT_TRUE(plan_signature(s, sized(16, 100, 200), std::nullopt, p, error));
    EXPECT_FALSE(p.sides[0].cells[0].mark_right);
}

TEST(signature_plan, a_gap_opens_only_for_an_even_count_but_always_counts_in_the_margins)
{
    signature_settings s = with_template(signature_test::portrait_8);
    // Two lines of three cells give a section of 6 pages on two sides. Columns, rows and pages per
    // section have to be changed along with the page order, or the plan is refused.
    s.custom = "1 2 3\n4 5 6";
    s.columns = 3;
    s.rows = 1;
    s.sec_pages = 6;
    s.h_gap = 30;
    // Without cut marks no 5.66 is kept at the edges, so the numbers below come from the pages and
    // the gap alone.
    s.cut_marks = false;
    signature_plan p;
    QString error;
    ASSERT_TRUE(plan_signature(s, sized(6, 100, 100), std::nullopt, p, error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(p.sgx, 30);
    EXPECT_DOUBLE_EQ(p.osx, 330); // the grid's sheet keeps room for the gap
    EXPECT_DOUBLE_EQ(p.sides[0].cells[2].x, 200);
    s.sh_wd = 400;
    s.sh_ht = 100;
    ASSERT_TRUE(plan_signature(s, sized(6, 100, 100), std::nullopt, p, error)) << error.toStdString();
    // (400 - 3 x 100 - 30) / 2 = 35. As the gap never opens, its 30 points end up on the right:
    // the block ends at 335 and leaves 65 there.
    EXPECT_DOUBLE_EQ(p.plm, 35); // the margin worked out for one gap
    EXPECT_DOUBLE_EQ(p.sides[0].cells[1].x, 135); // no gap opens after the second of three
    EXPECT_DOUBLE_EQ(p.sides[0].cells[2].x, 235);
}

TEST(signature_plan, odd_section_positions)
{
    struct row {
        const char* odd;
        const char* warning;
        std::int64_t start; // -1: none stored
        int first_page, last_page;
    };
    // 100 pages hold six sections of 16 and 4 pages over. The start is the number of pages before
    // the short section: as number 4 it follows 3 x 16 = 48 pages and takes 49 to 52, and the full
    // sections go on from 53. An empty position puts it last but one, at 5 x 16 = 80.
    const row rows[] = {
        {"M", "Warning : 4 pages in Section number 4", 48, 1, 100},
        {"m", "Warning : 4 pages in Section number 4", 48, 1, 100},
        {"L", "Warning : 4 pages in Section number 7", 96, 1, 96},
        {"", "Warning : 4 pages in Section number 6", 80, 1, 100},
        {"1", "Warning : 4 pages in Section number 1", 0, 5, 100},
    };
    for (const row& r : rows) {
        signature_settings s = with_template(signature_test::portrait_16);
        s.odd_section = r.odd;
        signature_plan p;
        QString error;
        ASSERT_TRUE(plan_signature(s, sized(100, 100, 100), std::nullopt, p, error)) << r.odd;
        EXPECT_EQ(p.odd_warning, QString(r.warning)) << r.odd;
        EXPECT_EQ(p.last_sec_start.value_or(-1), r.start) << r.odd;
        // One entry more than there are pages, so that the page number itself is the index.
        std::vector<bool> placed(101, false);
        for (const auto& side : p.sides)
            for (const auto& c : side.cells)
                placed[static_cast<std::size_t>(c.page)] = true;
        for (int k = 1; k <= 100; ++k) {
            // The four pages of the short section are laid aside, not placed. Where it stands
            // first or last, the range in the table leaves out the same pages.
            const bool odd_page = k > r.start && k <= r.start + 4;
            const bool want = k >= r.first_page && k <= r.last_page && !odd_page;
            EXPECT_EQ(placed[static_cast<std::size_t>(k)], want) << r.odd << " page " << k;
        }
    }
}

TEST(signature_plan, last_imposes_the_laid_aside_section)
{
    signature_settings s = with_template(signature_test::portrait_16);
    s.last_section = true;
    signature_plan p;
    QString error;
    // The stored start of 48 means that the section begins at page 49. It runs for a full 16
    // pages, to 64, because the document goes on that far.
    ASSERT_TRUE(plan_signature(s, sized(100, 100, 100), 48, p, error));
    EXPECT_EQ(p.sections, 1);
    ASSERT_EQ(p.sides.size(), 2u);
    std::vector<int> placed;
    for (const auto& side : p.sides)
        for (const auto& c : side.cells)
            placed.push_back(c.page);
    // Cells come in the template's order, so they are sorted before they are compared with a plain
    // run of numbers.
    std::sort(placed.begin(), placed.end());
    std::vector<int> want;
    for (int k = 49; k <= 64; ++k)
        want.push_back(k);
    EXPECT_EQ(placed, want);
    ASSERT_TRUE(plan_signature(s, sized(100, 100, 100), 96, p, error));
    placed.clear();
    for (const auto& side : p.sides)
        for (const auto& c : side.cells)
            placed.push_back(c.page);
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<int>{97, 98, 99, 100})); // pages above 100 stay empty
}

TEST(signature_plan, blank_pages_complete_the_last_section)
{
    signature_settings s = with_template(signature_test::portrait_16);
    s.add_blanks = true;
    signature_plan p;
    QString error;
    ASSERT_TRUE(plan_signature(s, sized(20, 100, 100), std::nullopt, p, error));
    // 20 pages are filled up to the next multiple of 16: 32 - 20 = 12 blanks. With no pages over,
    // there is no short section and so no warning.
    EXPECT_EQ(p.blank_pages, 12);
    EXPECT_EQ(p.sections, 2);
    EXPECT_EQ(p.sides.size(), 4u);
    EXPECT_TRUE(p.odd_warning.isEmpty());
}

TEST(signature_plan, empty_pages_per_section_is_rows_times_columns)
{
    signature_settings s = with_template(signature_test::portrait_8);
    s.sec_pages.reset();
    s.sides = 1;
    s.columns = 2;
    s.rows = 4;
    s.custom = "1 2 3 4 5 6 7 8";
    signature_plan p;
    QString error;
    ASSERT_TRUE(plan_signature(s, sized(8, 100, 100), std::nullopt, p, error)) << error.toStdString();
    EXPECT_EQ(p.osecpages, 8);
}

TEST(signature_plan, one_sheet_side_per_template_line)
{
    // The Sides field is the template's header; the sides laid are the page-order lines.
    signature_settings s = with_template(signature_test::portrait_8);
    s.sides = 2;
    // The third line names pages 5 to 8 a second time: a page may stand on more than one side of
    // its section.
    s.custom = "1R270 4R90 8R270 5R90\n3R270 2R90 6R270 7R90\n5R270 6R90 7R270 8R90";
    signature_plan p;
    QString error;
    ASSERT_TRUE(plan_signature(s, sized(16, 100, 100), std::nullopt, p, error)) << error.toStdString();
    EXPECT_EQ(p.lines, 3);
    EXPECT_EQ(p.sides.size(), 6u); // two sections of three sides
    s.sides = 4;
    ASSERT_TRUE(plan_signature(s, sized(16, 100, 100), std::nullopt, p, error)) << error.toStdString();
    EXPECT_EQ(p.sides.size(), 6u);
}

// A side takes Rows x Cols cells from its line; cells after them that name no page (a
// blank at the line's end, two blanks, a cell without a number) change nothing.
TEST(signature_plan, cells_after_the_grid_that_name_no_page_are_passed_over)
{
    const signature_settings plain = with_template(signature_test::portrait_8);
    signature_plan want;
    QString error;
    ASSERT_TRUE(plan_signature(plain, sized(16, 100, 100), std::nullopt, want, error)) << error.toStdString();
    for (const char* custom :
         {"1R270 4R90 8R270 5R90 \n3R270 2R90 6R270 7R90", "1R270 4R90 8R270 5R90  \n3R270 2R90 6R270 7R90 x R90 0"}) {
        // Names the page order in a failure message, as both strings run through the same checks.
        SCOPED_TRACE(custom);
        signature_settings s = plain;
        s.custom = custom;
        signature_plan p;
        ASSERT_TRUE(plan_signature(s, sized(16, 100, 100), std::nullopt, p, error)) << error.toStdString();
        // Stops before the loop if the counts differ, since the loop indexes both plans with one
        // counter.
        ASSERT_EQ(p.sides.size(), want.sides.size());
        for (std::size_t i = 0; i < p.sides.size(); ++i)
            EXPECT_EQ(pages_of(p.sides[i]), pages_of(want.sides[i]));
    }
}

TEST(signature_plan, refusals)
{
    // Each row breaks one thing in a setup that is otherwise the 8-page template. The message part
    // shows that the plan was refused for that reason and not for another; it is only a piece of
    // the text, so the rest of the wording may change.
    struct row {
        const char* name;
        std::function<void(signature_settings&)> change;
        int pages;
        std::optional<std::int64_t> stored;
        const char* message_part;
    };
    const row rows[] =
        {
            {"no columns", [](signature_settings& s) { s.columns = 0; }, 16, {}, "Rows and Cols"},
            {"negative pages", [](signature_settings& s) { s.sec_pages = -4; }, 16, {}, "at least 1"},
            {"short line", [](signature_settings& s) { s.custom = "1 2 3\n4 5 6 7 8"; }, 16, {}, "Line 1"},
            {"a page beyond the grid",
             [](signature_settings& s) { s.custom = "1R270 4R90 8R270 5R90 2R90\n3R270 2R90 6R270 7R90"; },
             16,
             {},
             "Line 1"},
            {"cell beyond the section", [](signature_settings& s) { s.custom = "1 4 9 5\n3 2 6 7"; }, 16, {}, "beyond"},
            {"mixed turns",
             [](signature_settings& s) { s.custom = "1R90 4 8R270 5R90\n3R270 2R90 6R270 7R90"; },
             16,
             {},
             "quarter turn"},
            {"odd section 0", [](signature_settings& s) { s.odd_section = "0"; }, 20, {}, "would not be imposed"},
            {"odd section too far", [](signature_settings& s) { s.odd_section = "5"; }, 20, {}, "would not be imposed"},
            {"fewer pages than a section", [](signature_settings&) {}, 5, {}, "fewer than one section"},
            {"last without a laid-aside section",
             [](signature_settings& s) { s.last_section = true; },
             16,
             {},
             "without \"Last\""},
            {"sheet too small",
             [](signature_settings& s) {
        // Two cells of 100 need at least 200 both ways. A side of 190 is too short however the
        // sheet is turned.
        s.sh_wd = 190;
        s.sh_ht = 300;
             },
             16,
             {},
             "Sheet size is small."},
    };
    for (const row& r : rows) {
        signature_settings s = with_template(signature_test::portrait_8);
        r.change(s);
        signature_plan p;
        QString error;
        EXPECT_FALSE(plan_signature(s, sized(r.pages, 100, 100), r.stored, p, error)) << r.name;
        EXPECT_TRUE(error.contains(QString(r.message_part))) << r.name << ": " << error.toStdString();
    }
}

TEST(signature_plan, page_sizes_within_the_tolerance)
{
    signature_settings s = with_template(signature_test::portrait_8);
    s.tolerance = 2;
    auto pages = sized(8, 100, 100);
    pages[5].width = 102; // equal to the tolerance: accepted, placed at its own size
    signature_plan p;
    QString error;
    ASSERT_TRUE(plan_signature(s, pages, std::nullopt, p, error));
    // The template turns its pages a quarter, yet the cell's width is that of the page before the
    // turn: page 6 reports 102 here, not its height of 100.
    for (const auto& side : p.sides)
        for (const auto& c : side.cells)
            EXPECT_DOUBLE_EQ(c.width, c.page == 6 ? 102 : 100);
    // The size table by page number, entry 0 unused.
    ASSERT_EQ(p.p_w.size(), 9u);
    EXPECT_DOUBLE_EQ(p.p_w[0], 0);
    EXPECT_DOUBLE_EQ(p.p_w[6], 102);
    EXPECT_DOUBLE_EQ(p.p_h[8], 100);
    // A hundredth over the tolerance of 2, measured against the 100 of the last page, refuses the
    // whole plan.
    pages[5].width = 102.01;
    EXPECT_FALSE(plan_signature(s, pages, std::nullopt, p, error));
    EXPECT_EQ(error, signature_size_message());
}

TEST(signature_plan, the_cell_takes_the_size_of_the_last_page)
{
    signature_settings s = with_template(signature_test::portrait_8); // turns a quarter
    s.tolerance = 2;
    auto pages = sized(8, 100, 200);
    // Differs from the other pages by 1 and 1.5, both within the tolerance of 2. After the quarter
    // turn its height of 201.5 is the cell's width and its width of 101 the cell's height.
    pages.back() = {101, 201.5, 0};
    signature_plan p;
    QString error;
    ASSERT_TRUE(plan_signature(s, pages, std::nullopt, p, error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(p.cw, 201.5);
    EXPECT_DOUBLE_EQ(p.ch, 101);
}

TEST(signature_plan, plate_raises_the_block_to_the_gripper)
{
    signature_settings s = with_template(signature_test::portrait_8);
    s.plate_names = 1;
    s.pl_x = 400;
    s.pl_y = 300;
    s.pl_o = 10;
    s.pl_g = 12;
    signature_plan p;
    QString error;
    ASSERT_TRUE(plan_signature(s, sized(8, 100, 100), std::nullopt, p, error));
    EXPECT_NEAR(p.plate.gripper, 34.02, 1e-9);
    // The block stands on the gripper, 12 mm or 34.02 points, with the 5.66 for the cut marks
    // above it.
    EXPECT_NEAR(p.pbm, 34.02 + 5.66, 1e-9);
    EXPECT_NEAR(p.plate.width, 1133.86, 1e-9);
}

TEST(signature_settings, section_mark_text)
{
    struct row {
        const char* text;
        double width, length;
        bool form;
    };
    // A number without a unit is read in the unit passed in, here mm, while one with its own keeps
    // it: 0.5in is 36 points. A minus sign is dropped, and a length left out is 0.
    const row rows[] = {{"0.5,12", 1.42, 34.02, false},
                        {"1mm,0.5in", 2.83, 36, false},
                        {"2pt", 5.67, 0, false},
                        {"-1,12,f", 2.83, 34.02, true},
                        {"", 0, 0, false},
                        {"3.00,12.00,F", 8.5, 34.02, true},
                        // The form label is asked for by "f" alone, with nothing around it.
                        {"3,12, F", 8.5, 34.02, false},
                        {"3,12,f ", 8.5, 34.02, false}};
    for (const row& r : rows) {
        const section_mark_size m = read_section_marks(r.text, "mm");
        // The tight tolerance holds because sizes are rounded to hundredths of a point: 3 mm is
        // 8.504 and comes out as 8.5.
        EXPECT_NEAR(m.sec_mark_width, r.width, 1e-9) << r.text;
        EXPECT_NEAR(m.sec_mark_height, r.length, 1e-9) << r.text;
        EXPECT_EQ(m.form_label, r.form) << r.text;
    }
}

// Every library template plans a section of its own size, each page of the section
// placed on one of its sides (the "8in4" and "4in8" ones place some twice).
TEST(signature_plan, every_library_template_places_each_page_of_a_section)
{
    for (int row = 1; row <= 24; ++row) {
        const signature_settings s = with_template(row);
        signature_plan p;
        QString error;
        // Exactly one section's worth of pages, so the number of sides planned equals the
        // template's own and no pages are left over. Each template has to set its pages per
        // section, as the value is read without a check.
        const int pages = static_cast<int>(*s.sec_pages);
        ASSERT_TRUE(plan_signature(s, sized(pages, 100, 140), std::nullopt, p, error))
            << row << ": " << error.toStdString();
        // A set, so that a page placed twice counts once.
        std::set<int> placed;
        for (const auto& side : p.sides)
            for (const auto& c : side.cells)
                placed.insert(c.page);
        EXPECT_EQ(placed.size(), static_cast<std::size_t>(pages)) << row;
        EXPECT_EQ(p.sides.size(), static_cast<std::size_t>(*s.sides)) << row;
    }
}

// The single-copy planner: the grid on the sheet, its margins and gutters, and the page of
// every cell of every sheet side in each repeat mode.
#include "imposition/single_copy/single_copy_plan.h"
#include "nup_writer_test_support.h" // readable QString values

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace imposition;

namespace {

constexpr double a5_w = 419.53, a5_h = 595.28;
constexpr double a6_w = 297.64, a6_h = 419.53;

single_copy_geometry sheet(double sw, double sh, double pw, double ph)
{
    single_copy_geometry g;
    g.cut_marks = false;
    g.sheet_w = sw;
    g.sheet_h = sh;
    g.print_w = pw;
    g.print_h = ph;
    return g;
}

// The 16 A6 pages of a duplex job on 220 x 310 mm with a 215 x 305 mm print area and the
// cut marks at their defaults (no bleed, 1 mm long, 1 mm off).
single_copy_geometry a6_job()
{
    single_copy_geometry g = sheet(623.62, 878.74, 609.45, 864.57);
    g.cut_marks = true;
    g.bleed = 0;
    g.bleed_length = 2.83;
    g.bleed_offset = 2.83;
    return g;
}

} // namespace

TEST(single_copy_plan, grid_on_the_sheet)
{
    struct row {
        const char* name;
        double page_w, page_h;
        single_copy_geometry g;
        int ocol, orow;
        bool turned;
        double cw, ch, plm, pbm, osx, osy;
    };
    single_copy_geometry a5 = sheet(651.97, 907.09, 637.80, 892.91);
    a5.auto_rotate = true;
    single_copy_geometry hug;
    hug.auto_sheet = true;
    hug.columns = 2;
    hug.rows = 2;
    hug.xg = {14.17};
    hug.yg = {22.68};
    hug.bleed_length = 8.50;
    hug.bleed_offset = 5.67;
    single_copy_geometry tie = sheet(600, 600, 600, 600); // 2 x 2 upright and turned
    tie.auto_rotate = true;
    single_copy_geometry forced = sheet(1000, 1000, 1000, 1000);
    forced.auto_rotate = true;
    forced.rows = 2;
    single_copy_geometry no_room = a6_job();
    no_room.bleed_length = 2.83;
    no_room.bleed_offset = -5.67; // the marks then need no room
    single_copy_geometry beyond = a6_job(); // 2 x 310 pt reach past 215 mm, not past 220 mm
    beyond.columns = 2;
    beyond.rows = 2;
    const row rows[] = {
        {"A5 turned on its sheet", a5_w, a5_h, a5, 1, 2, true, 595.28, 419.53, 28.345, 34.015, 651.97, 907.09},
        {"the sheet hugs the grid", a6_w, a6_h, hug, 2, 2, false, a6_w, a6_h, 14.17, 14.17, 637.79, 890.08},
        {"A6 on a press sheet with cut marks", a6_w, a6_h, a6_job(), 2, 2, false, a6_w, a6_h, 14.17, 19.84, 623.62,
         878.74},
        {"a tie stays upright", 250, 280, tie, 2, 2, false, 250, 280, 50, 20, 600, 600},
        {"Rotate turns every cell", 300, 200, forced, 3, 2, false, 200, 300, 200, 200, 1000, 1000},
        {"a negative mark offset leaves no room", a6_w, a6_h, no_room, 2, 2, false, a6_w, a6_h, 14.17, 19.84, 623.62,
         878.74},
        {"a typed grid past the print area but on the sheet", 310, 400, beyond, 2, 2, false, 310, 400, 1.81, 39.37,
         623.62, 878.74},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const single_copy_grid grid = plan_grid(r.page_w, r.page_h, 16, r.g);
        ASSERT_EQ(grid.error, "");
        EXPECT_EQ(grid.ocol, r.ocol);
        EXPECT_EQ(grid.orow, r.orow);
        EXPECT_EQ(grid.turned(), r.turned);
        if (r.turned)
            EXPECT_GT(grid.rocol * grid.rorow, 0);
        EXPECT_NEAR(grid.cw, r.cw, 0.005);
        EXPECT_NEAR(grid.ch, r.ch, 0.005);
        EXPECT_NEAR(grid.plm, r.plm, 0.006);
        EXPECT_NEAR(grid.pbm, r.pbm, 0.006);
        EXPECT_NEAR(grid.osx, r.osx, 0.006);
        EXPECT_NEAR(grid.osy, r.osy, 0.006);
    }
}

TEST(single_copy_plan, a_grid_that_cannot_be_laid_is_refused)
{
    struct row {
        const char* name;
        single_copy_geometry g;
        const char* error;
    };
    single_copy_geometry fit = a6_job();
    fit.fit_to_page = true;
    single_copy_geometry small = sheet(200, 200, 190, 190);
    single_copy_geometry zero_scale = a6_job();
    zero_scale.scale_x = 0;
    single_copy_geometry zero_cols = a6_job();
    zero_cols.columns = 0;
    const row rows[] = {
        {"Fit to Page with no counts", fit, "Please enter the number of rows and/or columns"},
        {"a page larger than the print area", small, "Sheet size is small."},
        {"a zero scale", zero_scale, "Sheet size is small."},
        {"no column", zero_cols, "Sheet size is small."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(plan_grid(a6_w, a6_h, 16, r.g).error, r.error);
    }
}

// Typed counts are not tested against the sheet: three columns of A6 (105 mm) on the
// 220 mm sheet are centred and run 47.5 mm past each side edge.
TEST(single_copy_plan, a_typed_grid_wider_than_the_sheet_is_laid_centred)
{
    single_copy_geometry typed = a6_job();
    typed.columns = 3;
    typed.rows = 2;
    const single_copy_grid grid = plan_grid(a6_w, a6_h, 16, typed);
    ASSERT_TRUE(grid.error.isEmpty()) << grid.error.toStdString();
    EXPECT_EQ(grid.ocol, 3);
    EXPECT_EQ(grid.orow, 2);
    EXPECT_NEAR(grid.plm, (623.62 - 3 * grid.cw) / 2, 0.006);
    EXPECT_LT(grid.plm, 0);
    EXPECT_NEAR(grid.pbm, (878.74 - 2 * grid.ch) / 2, 0.006);
}

TEST(single_copy_plan, more_copies_than_a_sheet_may_hold_are_refused)
{
    // A 450 x 320 mm print area on a 470 x 340 mm sheet: a page of a hundredth of a point
    // would fill it with 127,559 x 90,708 copies, a product past any 32-bit count.
    struct row {
        const char* name;
        double page;
        bool auto_rotate;
        std::optional<double> columns, rows;
        bool fit_to_page = false;
    };
    const row rows[] = {
        {"a tiny page upright", 0.01, false, {}, {}},
        {"a tiny page tried turned", 0.01, true, {}, {}},
        {"a thousandth of a point", 0.001, true, {}, {}},
        {"a small page just over the bound", 9, false, {}, {}},
        {"typed counts whose product is over the bound", 1, false, 101, 100},
        {"typed counts past any whole number", 1, false, 1e15, 1e15},
        {"typed counts fitted to the print area", 100, false, 200, 200, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        single_copy_geometry g = sheet(1332.28, 963.78, 1275.59, 907.09);
        g.auto_rotate = r.auto_rotate;
        g.columns = r.columns;
        g.rows = r.rows;
        g.fit_to_page = r.fit_to_page;
        EXPECT_EQ(plan_grid(r.page, r.page, 16, g).error,
                  "More than 10000 copies on one sheet: please check the rows, columns and scale.");
    }
    // At the bound the grid is laid: 100 x 100 copies of a 12 pt page on 1200 x 1200 pt.
    const single_copy_grid grid = plan_grid(12, 12, 16, sheet(1200, 1200, 1200, 1200));
    EXPECT_EQ(grid.error, "");
    EXPECT_EQ(grid.ocol, 100);
    EXPECT_EQ(grid.orow, 100);
}

TEST(single_copy_plan, scale_fields_and_fits)
{
    struct row {
        const char* name;
        single_copy_geometry g;
        double placed_w, placed_h;
        std::optional<int> written;
    };
    single_copy_geometry half = a6_job();
    half.scale_x = 50;
    half.percent = true;
    single_copy_geometry width = a6_job();
    width.scale_x = 283.46; // 100 mm typed as a size
    single_copy_geometry both = a6_job();
    both.scale_x = 50;
    both.scale_y = 200;
    both.percent = true;
    single_copy_geometry fit_cols = a6_job();
    fit_cols.fit_to_page = true;
    fit_cols.columns = 3;
    single_copy_geometry one_sheet = a6_job(); // 16 pages, duplex: 8 cells on one sheet
    one_sheet.fit_sheets = true;
    one_sheet.no_pg = 1;
    single_copy_geometry no_count = one_sheet; // an empty count is one sheet, not a hang
    no_count.no_pg.reset();
    single_copy_geometry enough = one_sheet; // one cell per side already suffices
    enough.no_pg = 8;
    single_copy_geometry fit_and_y = one_sheet; // Scale Y typed as a size, then read as the percentage "Fit to" ticks
    fit_and_y.scale_y = 226.77;
    fit_and_y.scale_y_typed = 80;
    const double fit3 = (603.79) / (3 * a6_w);
    const row rows[] = {
        {"50 %", half, a6_w / 2, a6_h / 2, std::nullopt},
        {"a width in points", width, 283.46, 283.46 / a6_w * a6_h, std::nullopt},
        {"two percentages", both, a6_w / 2, a6_h * 2, std::nullopt},
        {"Fit to Page by columns", fit_cols, a6_w * fit3, a6_h * fit3, std::nullopt},
        {"Fit to one sheet", one_sheet, a6_w * 0.67, a6_h * 0.67, 67},
        {"Fit to an empty count", no_count, a6_w * 0.67, a6_h * 0.67, 67},
        {"Fit to sheets enough already", enough, a6_w, a6_h, std::nullopt},
        {"Fit to one sheet with Scale Y", fit_and_y, a6_w * 0.67, a6_h * 0.8, 67},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const single_copy_grid grid = plan_grid(a6_w, a6_h, 16, r.g);
        ASSERT_EQ(grid.error, "");
        EXPECT_NEAR(grid.placed_w, r.placed_w, 0.005);
        EXPECT_NEAR(grid.placed_h, r.placed_h, 0.005);
        EXPECT_EQ(grid.written_percent, r.written);
    }
}

TEST(single_copy_plan, margins_and_gutter_lists)
{
    single_copy_geometry g = sheet(900, 1300, 900, 1300);
    g.columns = 3;
    g.rows = 1;
    g.xg = {14.17, 28.35};
    g.xg_list = true;
    g.duplex = true;
    single_copy_grid grid = plan_grid(250, 400, 3, g);
    ASSERT_EQ(grid.error, "");
    EXPECT_NEAR(grid.plm, 53.74, 0.006);
    EXPECT_NEAR(grid.plmb, 53.74, 0.006);
    EXPECT_NEAR(grid.gutter_x, 42.52, 0.006);
    EXPECT_DOUBLE_EQ(grid.gutter_y, 0.0);
    const double front[] = {53.74, 317.91, 596.26}, back[] = {53.74, 332.09, 596.26};
    for (int c = 1; c <= 3; ++c) {
        EXPECT_NEAR(grid.cell_x(c, false), front[c - 1], 0.006) << c;
        EXPECT_NEAR(grid.cell_x(c, true), back[c - 1], 0.006) << c;
    }

    struct gaps_row {
        std::vector<double> list;
        int columns;
        std::vector<double> gax;
    };
    const gaps_row gap_rows[] = {
        {{5, 8}, 5, {5, 8, 8, 8}},
        {{5, 8, 3, 9, 7}, 3, {5, 8}},
        {{5, 8}, 1, {}},
    };
    for (const gaps_row& r : gap_rows) {
        single_copy_geometry l = sheet(900, 1300, 900, 1300);
        l.columns = r.columns;
        l.rows = 1;
        l.xg = r.list;
        l.xg_list = true;
        EXPECT_EQ(plan_grid(100, 100, 1, l).gax, r.gax) << r.columns;
    }

    // A left margin is kept while a duplex back mirrors it; equal margins win over centring.
    single_copy_geometry m = sheet(1000, 1000, 1000, 1000);
    m.columns = 2;
    m.rows = 2;
    m.left_margin = 50;
    m.c_hor = true;
    grid = plan_grid(300, 300, 4, m);
    EXPECT_NEAR(grid.plm, 100, 1e-9);
    EXPECT_NEAR(grid.ogx, 200, 1e-9);
    m.equal_margins = true;
    grid = plan_grid(300, 300, 4, m);
    EXPECT_NEAR(grid.plm, 400.0 / 3, 1e-9);
    EXPECT_NEAR(grid.ogx, 400.0 / 3, 1e-9);
    m.c_hor = m.equal_margins = false;
    grid = plan_grid(300, 300, 4, m);
    EXPECT_NEAR(grid.plm, 50, 1e-9);
    EXPECT_NEAR(grid.plmb, 350, 1e-9);

    // The gripper of a chosen plate sits under the marks below the lowest row.
    single_copy_geometry p = a6_job();
    p.plate = p.align_gripper = true;
    p.gripper = 28.35;
    p.bottom_margin = 5;
    EXPECT_NEAR(plan_grid(a6_w, a6_h, 16, p).pbm, 28.35 + 5.66, 1e-9);
}

TEST(single_copy_plan, cell_walk)
{
    single_copy_grid g;
    g.ocol = g.orow = 2;
    g.cw = 200;
    g.ch = 300;
    g.ogx = 10;
    g.ogy = 20;
    g.plm = 50;
    g.plmb = 60;
    g.pbm = 40;
    EXPECT_EQ(g.cell_x(1, false), 50);
    EXPECT_EQ(g.cell_x(2, false), 260);
    EXPECT_EQ(g.cell_y(1, false), 40);
    EXPECT_EQ(g.cell_y(2, false), 360);
    EXPECT_EQ(g.cell_x(1, true), 60);
    EXPECT_EQ(g.cell_y(1, true), 360);
    EXPECT_EQ(g.cell_y(2, true), 40);

    // Rows filled from the top with a row list: the first item is the gap below the top row.
    single_copy_grid t;
    t.orow = 3;
    t.ch = 200;
    t.gay = {14.17, 28.35};
    t.pbm = 50;
    EXPECT_NEAR(t.cell_y(1, true), 492.52, 1e-9);
    EXPECT_NEAR(t.cell_y(2, true), 278.35, 1e-9);
    EXPECT_NEAR(t.cell_y(3, true), 50, 1e-9);
}

TEST(single_copy_plan, sequence_in_every_repeat_mode)
{
    struct row {
        int pages;
        repeat_mode mode;
        bool duplex, stack;
        std::optional<double> k;
        int cols, rows;
        int ask;
        QString error;
        QString sheets;
        QString backs = "";
    };
    using m = repeat_mode;
    const std::nullopt_t none = std::nullopt;
    const row rows[] = {
        {3, m::off, false, false, none, 2, 2, 1, "", "1 2 3 0"},
        {3, m::off, true, false, none, 2, 2, 5, "", "1 3 0 0; 0 2 0 0", "-B"},
        {3, m::on, false, false, none, 2, 2, 0, "", "1 2 3 1"},
        {3, m::on, true, false, none, 2, 2, 0, "", "1 3 2 1; 1 2 2 3", "-B"},
        {5, m::on, false, false, none, 2, 2, 0, "", "1 2 3 4; 5 1 2 3"},
        {3, m::page_wise, false, false, none, 2, 2, 0, "", "1 2 3 3"},
        {1, m::page_wise, false, false, none, 2, 2, 0, "", "1 1 1 1"},
        {2, m::page_wise, false, false, none, 2, 2, 0, "", "1 1 2 2"},
        {4, m::page_wise, true, false, none, 2, 2, 0, "", "1 1 3 3; 2 2 4 4", "-B"},
        {5, m::page_wise, false, false, none, 2, 2, 0, "Invalid Repeat option", ""},
        {8, m::page_wise, false, false, none, 2, 2, 0, "", "1 2 3 4; 5 6 7 8"},
        {3, m::column_wise, false, false, none, 2, 2, 0, "", "1 2 1 2; 3 1 3 1; 2 3 2 3"},
        {3, m::column_wise, true, false, none, 2, 2, 0, "", "1 3 1 3; 1 2 1 2", "-B"},
        {3, m::row_wise, false, false, none, 2, 2, 0, "", "1 1 2 2; 3 3 1 1; 2 2 3 3"},
        {3, m::row_wise, true, false, none, 2, 2, 0, "", "1 1 3 3; 2 2 1 1", "-B"},
        {16, m::off, true, false, none, 2, 2, 0, "", "1 3 5 7; 4 2 8 6; 9 11 13 15; 12 10 16 14", "-B-B"},
        {12, m::off, false, true, 2, 2, 2, 0, "", "1 3 5 7; 2 4 6 8; 9 10 11 12"},
        {12, m::off, false, true, none, 2, 2, 0, "", "1 4 7 10; 2 5 8 11; 3 6 9 12"},
        {16, m::off, true, true, 4, 2, 2, 0, "", "1 5 9 13; 6 2 14 10; 3 7 11 15; 8 4 16 12", "-B-B"},
        {6, m::column_wise, false, false, none, 3, 2, 0, "", "1 2 3 1 2 3; 4 5 6 4 5 6"},
        {8, m::row_wise, false, false, none, 3, 2, 0, "",
         "1 1 1 2 2 2; 3 3 3 4 4 4; 5 5 5 6 6 6; 7 7 7 8 8 8"},
        // Cut and stack in column order and with a stack size below one or above the run.
        {6, m::column_wise, false, true, 1, 3, 2, 0, "", "1 2 3 1 2 3; 4 5 6 4 5 6"},
        {12, m::off, false, true, -2, 2, 2, 0, "", "1 4 7 10; 2 5 8 11; 3 6 9 12"},
        {12, m::off, false, true, 0.5, 2, 2, 0, "", "1 4 7 10; 2 5 8 11; 3 6 9 12"},
        {12, m::off, false, true, 9, 2, 2, 0, "", "1 4 7 10; 2 5 8 11; 3 6 9 12"},
        // An odd stack size in duplex: every stack opens with a front.
        {24, m::off, true, true, 3, 2, 2, 0, "",
         "1 4 7 10; 5 2 11 8; 3 6 9 12; 13 16 19 22; 17 14 23 20; 15 18 21 24", "-B--B-"},
        // An odd duplex job is never cut short, and never shows a page it does not have.
        {5, m::column_wise, true, false, none, 2, 1, 0, "", "1 3; 4 2; 5 2; 3 1; 4 1; 2 5", "-B-B-B"},
        {1, m::column_wise, true, false, none, 2, 1, 0, "", "1 1; 1 1", "-B"},
        // Whole pairs decide the sheets where they print every page.
        {7, m::column_wise, true, false, none, 2, 1, 0, "", "1 3; 4 2; 5 7; 1 6; 2 4; 5 3", "-B-B-B"},
        {7, m::row_wise, true, false, none, 1, 2, 0, "", "1 3; 2 4; 5 7; 6 1; 2 4; 3 5", "-B-B-B"},
        {3, m::page_wise, true, false, none, 2, 2, 0, "", "1 1 3 3; 2 2 0 0", "-B"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.pages) + " pages, mode " + std::to_string(static_cast<int>(r.mode)) +
                     (r.duplex ? " duplex" : "") + (r.stack ? " stack" : ""));
        single_copy_geometry g;
        g.repeat = r.mode;
        g.duplex = r.duplex;
        g.cut_stack = r.stack;
        g.pages_per_stack = r.k;
        const single_copy_sequence s = plan_sequence(r.pages, r.cols, r.rows, g);
        EXPECT_EQ(s.error, r.error);
        EXPECT_EQ(s.ask_blanks, r.ask);
        EXPECT_EQ(sheet_texts(s.sheet_list).join("; "), r.sheets);
        QString backs;
        for (const single_copy_side& side : s.sheet_list)
            backs += side.back ? "B" : "-";
        EXPECT_EQ(backs, r.backs.isEmpty() ? QString(s.sheet_list.size(), '-') : r.backs);
        // The page sequence holds every cell once, behind a filler (a whole column or row
        // repeats one entry).
        if (r.error.isEmpty() && !r.stack && r.mode != m::column_wise && r.mode != m::row_wise) {
            ASSERT_FALSE(s.p_p.empty());
            EXPECT_EQ(s.p_p.front(), 0);
            std::size_t cells = 0;
            for (const single_copy_side& side : s.sheet_list)
                cells += side.cells.size();
            EXPECT_EQ(s.p_p.size(), cells + 1);
        }
    }
}

TEST(single_copy_plan, blanks_question_text)
{
    EXPECT_EQ(blanks_question(5), "Add 5 pages at end and proceed ?");
}

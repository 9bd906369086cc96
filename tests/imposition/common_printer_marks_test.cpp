// The shared printer's marks, drawn on a page of their own and read from a rendering.
#include "imposition/common/printer_marks.h"

#include "nup_writer_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace imposition;
using namespace nup_test;

namespace {

image draw_and_render(const vexa_test::temp_dir& dir, double w, double h,
                      const std::function<void(engine::pdf_engine&)>& draw)
{
    const auto file = dir / "marks.pdf";
    engine::pdf_engine pdf;
    pdf.create_document(file);
    pdf.append_page();
    pdf.set_page_width(w);
    pdf.set_page_height(h);
    pdf.set_color_space(engine::device_space::cmyk);
    draw(pdf);
    pdf.close_document();
    return render(file, 1, 144);
}

cut_mark_style plain_style()
{
    cut_mark_style s;
    s.bleed = 9;
    s.length = 10;
    s.offset = 4;
    return s;
}

} // namespace

// Without Inner only the outside of the grid is marked, on fronts and mirrored backs.
TEST(common_printer_marks, cut_marks_only_on_the_outside_of_the_grid)
{
    vexa_test::temp_dir dir;
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        const image img = draw_and_render(dir, 500, 500, [&](engine::pdf_engine& pdf) {
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c) {
                    // Columns are visited from the right on a back side.
                    const double x = back ? 100 + (3 - c) * 120 : 100 + (c - 1) * 120;
                    draw_cut_marks(pdf, plain_style(), cut_block::main_grid,
                                   {x, 100.0 + (r - 1) * 120, 100, 100, c, r, 3, 3, back});
                }
        });
        // Outside: left of the grid at the first trim line, above it, right, below.
        EXPECT_TRUE(img.inked_near(100 - 4 - 5, 100 + 9 + 120));
        EXPECT_TRUE(img.inked_near(440 + 4 + 5, 100 + 9 + 240));
        EXPECT_TRUE(img.inked_near(100 + 9 + 120, 100 - 4 - 5));
        EXPECT_TRUE(img.inked_near(100 + 9 + 240, 440 + 4 + 5));
        // Between the cells: nothing.
        EXPECT_FALSE(img.inked_near(200 + 4 + 5, 100 + 9 + 120, 2));
        EXPECT_FALSE(img.inked_near(100 + 9 + 120, 200 + 4 + 5, 2));
    }
}

TEST(common_printer_marks, folds_and_spine_divide_the_trimmed_side)
{
    vexa_test::temp_dir dir;
    cut_mark_style style = plain_style();
    style.fold_v = 2; // upright: up the height
    style.fold_h = 0;
    style.half_spine = 14.175; // upright: on the bottom and top
    const image img = draw_and_render(dir, 400, 500, [&](engine::pdf_engine& pdf) {
        draw_cut_marks(pdf, style, cut_block::main_grid, {50, 100, 200, 300, 1, 1, 1, 1, false});
    });
    const double mark_x = 50 - 4 - 5;
    for (double y : {9.0, 103.0, 197.0, 291.0})
        EXPECT_TRUE(img.inked_near(mark_x, 100 + y, 1)) << y;
    EXPECT_FALSE(img.inked_near(mark_x, 100 + 150, 3));
    for (double d : {-36.855, -14.175, 14.175, 36.855})
        EXPECT_TRUE(img.inked_near(50 + 100 + d, 100 - 4 - 5, 1)) << d;
    EXPECT_FALSE(img.inked_near(50 - 4 - 5, 100 + 150 - 14.175, 2)); // no spine on the sides
}

// The blocks a mixed layout adds: the side facing the main grid is never marked.
TEST(common_printer_marks, added_blocks_leave_the_side_facing_the_grid)
{
    vexa_test::temp_dir dir;
    const image img = draw_and_render(dir, 600, 400, [&](engine::pdf_engine& pdf) {
        draw_cut_marks(pdf, plain_style(), cut_block::added_columns, {50, 100, 100, 100, 1, 1, 1, 1, false});
        draw_cut_marks(pdf, plain_style(), cut_block::added_rows, {350, 100, 100, 100, 1, 1, 1, 1, false});
    });
    EXPECT_FALSE(img.inked_near(50 - 9, 109, 2));  // columns, front: no left side
    EXPECT_TRUE(img.inked_near(150 + 9, 109, 1));  // right
    EXPECT_TRUE(img.inked_near(59, 100 - 9, 1));   // bottom
    EXPECT_TRUE(img.inked_near(350 - 9, 109, 1));  // rows: left
    EXPECT_FALSE(img.inked_near(359, 100 - 9, 2)); // rows: never the bottom
    EXPECT_TRUE(img.inked_near(359, 200 + 9, 1));  // top
}

// The Rectangle kind on a 210 x 297 mm sheet, print area 200 x 280 mm, 3 mm squares with
// a 2 mm white margin, four along each edge.
TEST(common_printer_marks, opa_rectangles_stand_along_the_print_area)
{
    vexa_test::temp_dir dir;
    opa_spec spec;
    spec.kind = opa_kind::rectangle;
    spec.sheet_width = 595.28;
    spec.sheet_height = 841.89;
    spec.print_width = 566.93;
    spec.print_height = 793.70;
    spec.half_size = 4.25;
    spec.white_margin = 5.67;
    spec.across = spec.up = 4;
    const image img = draw_and_render(dir, 595.28, 841.89, [&](engine::pdf_engine& pdf) { draw_opa(pdf, spec); });
    const double in = 5.67 + 4.25; // white margin plus half a square
    for (double y : {24.095, 282.048, 540.002, 797.955}) {
        EXPECT_TRUE(is_black(img.at(14.175 + in, y + in))) << y;
        EXPECT_TRUE(is_black(img.at(561.265 + in, y + in))) << y;
    }
    for (double x : {196.538, 378.902}) {
        EXPECT_TRUE(is_black(img.at(x + in, 24.095 + in))) << x;
        EXPECT_TRUE(is_black(img.at(x + in, 797.955 + in))) << x;
    }
    EXPECT_TRUE(is_white(img.at(300, 24.095 + in)));
}

TEST(common_printer_marks, l_marks_and_side_lay_scales)
{
    vexa_test::temp_dir dir;
    opa_spec spec;
    spec.kind = opa_kind::l_marks;
    spec.sheet_width = 595.28;
    spec.sheet_height = 841.89;
    spec.side_margin = 8.5;
    spec.top_margin = 36.85;
    spec.half_size = 28.35;
    spec.white_margin = 2.27;
    const image img = draw_and_render(dir, 595.28, 841.89, [&](engine::pdf_engine& pdf) {
        draw_opa(pdf, spec);
        draw_side_lay(pdf, {0, 0, 0, 1}, 595.28, 300, "Helvetica");
    });
    EXPECT_TRUE(img.inked_near(8.5, 36.85 + 30, 1));       // bottom-left arm up
    EXPECT_TRUE(img.inked_near(86.46, 841.89 - 36.85, 1)); // the dash after the top-left arm
    EXPECT_FALSE(img.inked_near(70, 841.89 - 36.85, 1));   // the gap before it
    // Side lay: ticks up from the axis 4 mm in, down from half a millimetre left of it.
    EXPECT_TRUE(img.inked_near(11.34, 385.04 + 60, 0.75));
    EXPECT_TRUE(img.inked_near(11.34 - 1.42, 385.04 - 60, 0.75));
    EXPECT_TRUE(img.inked_near(595.28 + 11.34 - 8 * 2.83, 385.04 + 60, 0.75));
    EXPECT_FALSE(img.inked_near(30, 385.04 + 60, 2));
}

// A cross hair's arms cross at its centre, each as long as asked, in the stroke colour and
// line width in force.
TEST(common_printer_marks, cross_hair_arms_cross_at_the_centre)
{
    vexa_test::temp_dir dir;
    const image img = draw_and_render(dir, 200, 200, [&](engine::pdf_engine& pdf) {
        pdf.set_stroke_color({1.0, 0.0, 0.0, 0.0});
        pdf.set_line_width(2);
        cross_hair(pdf, 100, 100, 40, 20);
    });
    for (const auto& [x, y] : {std::pair{81.0, 100.0}, {119.0, 100.0}, {100.0, 91.0}, {100.0, 109.0}}) {
        const rgb c = img.at(x, y);
        EXPECT_TRUE(c[0] < 100 && c[2] > 150) << x << "," << y; // cyan
    }
    EXPECT_FALSE(img.inked_near(123, 100, 1)); // the arms end where asked
    EXPECT_FALSE(img.inked_near(100, 113, 1));
    EXPECT_FALSE(img.inked_near(110, 105, 1)); // nothing between them
}

// Each scale is one path stroked at 0.5 pt, its ticks included: at 8 pixels a point a
// tick is 4 pixels wide.
TEST(common_printer_marks, side_lay_ticks_are_stroked_at_half_a_point)
{
    vexa_test::temp_dir dir;
    const auto file = dir / "lay.pdf";
    engine::pdf_engine pdf;
    pdf.create_document(file);
    pdf.append_page();
    pdf.set_page_width(200);
    pdf.set_page_height(400);
    pdf.set_color_space(engine::device_space::cmyk);
    draw_side_lay(pdf, {0, 0, 0, 1}, 200, 100, "Helvetica");
    pdf.close_document();
    const image img = render(file, 1, 576);
    for (const double tick : {11.34, 11.34 - 2 * 2.83}) { // a long and a short upper tick
        int inked = 0;
        for (double x = tick - 2; x <= tick + 2; x += 1.0 / 8)
            if (const rgb c = img.at(x, 185.04 + 30); c[0] >= 0 && c[0] + c[1] + c[2] < 600)
                ++inked;
        EXPECT_GE(inked, 3) << tick;
        EXPECT_LE(inked, 5) << tick;
    }
}

// The ticks step by the rounded millimetre, 2.83 pt, each downward tick 1.42 pt left of
// its upper one: the ninth pair stands 22.64 and 24.06 pt out, not under the "8.0" and
// "8.5" labels' 22.68 and 24.09 pt.
TEST(common_printer_marks, side_lay_ticks_step_by_the_rounded_millimetre)
{
    vexa_test::temp_dir dir;
    const auto file = dir / "ticks.pdf";
    engine::pdf_engine pdf;
    pdf.create_document(file);
    pdf.append_page();
    pdf.set_page_width(12);
    pdf.set_page_height(150);
    pdf.set_color_space(engine::device_space::cmyk);
    pdf.translate(-20, 0); // the left scale off the page, the right one's zero at (31.34, 75.04)
    draw_side_lay(pdf, {0, 0, 0, 1}, 40, -10, "Helvetica");
    pdf.close_document();
    const image img = render(file, 1, 7200);
    const double up = 31.34 - 8 * 2.83, down = up - 1.42; // each stroked 0.5 pt wide
    EXPECT_TRUE(is_black(img.at(up + 0.23, 115)));
    EXPECT_TRUE(is_white(img.at(up - 0.27, 115)));
    EXPECT_TRUE(is_black(img.at(down + 0.23, 35)));
    EXPECT_TRUE(is_white(img.at(down - 0.27, 35)));
}

// Gathered marks draw exactly what one call per cell draws, with a gutter between the
// cells and without one (neighbours then share the marks of their common trim lines).
TEST(common_printer_marks, a_batch_marks_like_one_call_per_cell)
{
    vexa_test::temp_dir dir;
    cut_mark_style style = plain_style();
    style.fold_h = 1;
    for (const double gutter : {10.0, 0.0}) {
        SCOPED_TRACE(gutter);
        std::vector<cut_cell> cells;
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 3; ++c)
                cells.push_back(
                    {60.0 + (c - 1) * (100 + gutter), 60.0 + (r - 1) * (100 + gutter), 100, 100, c, r, 3, 2, false});
        const image one_by_one = draw_and_render(dir, 450, 320, [&](engine::pdf_engine& pdf) {
            for (const cut_cell& cell : cells)
                draw_cut_marks(pdf, style, cut_block::main_grid, cell);
        });
        const image batched = draw_and_render(dir, 450, 320, [&](engine::pdf_engine& pdf) {
            cut_mark_batch batch(pdf, style, cut_block::main_grid);
            for (const cut_cell& cell : cells)
                batch.add(cell);
        });
        ASSERT_GT(one_by_one.width, 0);
        EXPECT_EQ(one_by_one.data, batched.data);
    }
}

// Label sheets stroke a cell's eight marks corner column by corner column, in the colour
// in force, at 0.25 pt, and leave 1 pt behind; read from the page's content stream.
TEST(common_printer_marks, corner_order_without_colour_and_with_its_own_widths)
{
    vexa_test::temp_dir dir;
    const auto file = dir / "order.pdf";
    engine::pdf_engine pdf;
    pdf.create_document(file);
    pdf.append_page();
    pdf.set_page_width(300);
    pdf.set_page_height(300);
    cut_mark_style s;
    s.bleed = 2;
    s.length = 5;
    s.offset = 1;
    s.inner = true;
    s.order = cut_stroke_order::by_corner;
    s.set_color = false;
    s.line_width = 0.25;
    s.width_after = 1.0;
    draw_cut_marks(pdf, s, cut_block::main_grid, {100, 100, 50, 40});
    pdf.close_document();
    const std::string qdf = (dir / "order.qdf").string();
    ASSERT_EQ(vexa_test::run_command({"qpdf", "--qdf", "--object-streams=disable", file.string(), qdf}).exit_code, 0);
    const std::string text = vexa_test::read_file(qdf);
    // The strokes relative to the cell's corner: left lower, left upper, below and above
    // on the left trim line, then the same on the right.
    const std::vector<std::string> strokes = {"-1 2 m\n-6 2 l",   "-1 38 m\n-6 38 l", "2 -1 m\n2 -6 l",
                                              "2 41 m\n2 46 l",   "51 2 m\n56 2 l",   "51 38 m\n56 38 l",
                                              "48 -1 m\n48 -6 l", "48 41 m\n48 46 l"};
    std::size_t at = text.find("0.25 w");
    ASSERT_NE(at, std::string::npos);
    for (const std::string& stroke : strokes) {
        const std::size_t next = text.find(stroke, at);
        ASSERT_NE(next, std::string::npos) << stroke;
        at = next;
    }
    EXPECT_NE(text.find("1 w", at), std::string::npos);
    EXPECT_EQ(text.find(" K\n"), std::string::npos); // no stroke colour set
    EXPECT_EQ(text.find(" RG\n"), std::string::npos);
}

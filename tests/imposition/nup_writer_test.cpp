// The n-up writer on real files: sheets, placement read from renderings, marks, texts and
// every way a run can fail.
#include "nup_writer_test_support.h"

#include "imposition/common/text_values.h"
#include "imposition/nup/nup_writer_layout.h"

#include "core/text_helpers.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace imposition;
using namespace nup_test;

namespace {

constexpr double mm = 72.0 / 25.4;

// The n-up writer and the work-and-turn and work-and-tumble writers, which share its
// settings and result.
using writer = bool (*)(const nup_settings&, engine::pdf_engine&, const toolkit::reporter&, const QString&,
                        nup_result&, const QStringList&);

struct nup_writer : ::testing::Test {
    vexa_test::temp_dir dir;
    engine::pdf_engine pdf;
    recording_reporter reporter;
    nup_result result;

    bool run(const nup_settings& s, const std::filesystem::path& input, const QStringList& run_inputs = {})
    {
        return write_ups(s, pdf, reporter, qpath(input), result, run_inputs);
    }
};

} // namespace

// The worked job: four A5 pages on the Custom sheet with cut marks, side lay, OPA circles,
// a job description with markers; one sheet per page, 2 x 2 copies, centred.
TEST_F(nup_writer, four_a5_pages_on_the_custom_sheet_with_marks)
{
    const auto input = make_a5_input(dir / "leaflet.pdf", 4);
    nup_settings s = custom_sheet();
    s.cut_marks = true;
    set(s, "bleed", "3");
    set(s, "bleed_length", "3");
    set(s, "bleed_offset", "1");
    s.side_lay = true;
    s.circle = true;
    set(s, "opa_dia", "4");
    set(s, "s_margin", "3");
    set(s, "t_margin", "12.5");
    set(s, "w_margin", "2");
    s.job_desc = "[filename] [date]";
    set(s, "job_desc_size", "10");
    s.plate_desc = "Plate [page] of [pageof]";
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();

    const auto output = dir / "leaflet_ups.pdf";
    EXPECT_EQ(result.output, qpath(output));
    EXPECT_EQ(result.ocol, 2);
    EXPECT_EQ(result.orow, 2);
    EXPECT_EQ(result.total, 4);
    EXPECT_TRUE(qpdf_clean(output));
    const page_info info = read_back(output);
    EXPECT_EQ(info.count, 4);
    EXPECT_NEAR(info.media.width(), 907.09, 0.02);
    EXPECT_NEAR(info.media.height(), 1346.46, 0.02);
    EXPECT_EQ(reporter.stages, (std::vector<QString>{"Reading page sizes.", "Laying out pages.", "Writing PDF"}));

    // Grid 2 x 2 of A5 with no gutters, centred on the sheet.
    const double osx = 907.09, osy = 1346.46;
    const double plm = (osx - 2 * a5_w) / 2, pbm = (osy - 2 * a5_h) / 2;
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const image img = render(output, page, 72);
        ASSERT_GT(img.width, 0);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                const double x = plm + c * a5_w, y = pbm + r * a5_h;
                EXPECT_TRUE(near(img.at(x + a5_w / 2, y + a5_h / 2), page_rgb(page)));
                EXPECT_TRUE(is_black(img.at(x + 10, y + 10))); // marker lower-left
                EXPECT_FALSE(is_black(img.at(x + a5_w - 10, y + a5_h - 10)));
            }
        EXPECT_TRUE(is_white(img.at(plm - 20, osy / 2))); // margins stay blank
        // Cut marks: left of the grid at the bottom trim line (3 mm bleed), below the grid
        // at the left trim line; none between the cells.
        EXPECT_TRUE(img.inked_near(plm - 1 * mm - 1.5 * mm, pbm + 3 * mm));
        EXPECT_TRUE(img.inked_near(plm + 3 * mm, pbm - 1 * mm - 1.5 * mm));
        EXPECT_TRUE(img.inked_near(osx - plm + 2.5 * mm, osy - pbm - 3 * mm));
        // Side lay: the long tick at the scale's origin, 4 mm in, 30 to 55 mm above the grid.
        EXPECT_TRUE(img.inked_near(11.34, pbm + 85.04 + 40, 1));
        EXPECT_TRUE(img.inked_near(osx + 11.34 - 2.83 * 4, pbm + 85.04 + 40, 1));
        // OPA circles: black discs 3 mm from the sides and 12.5 mm from the bottom and top.
        const double r = 2 * mm, cx = 3 * mm + r, cy = 12.5 * mm + r;
        EXPECT_TRUE(is_black(img.at(cx, cy)));
        EXPECT_TRUE(is_black(img.at(osx - cx, cy)));
        EXPECT_TRUE(is_black(img.at(cx, osy - cy)));
        EXPECT_TRUE(is_black(img.at(osx - cx, osy - cy)));
        // The job description names the file and the date.
        const std::string text = page_text(output, page);
        EXPECT_NE(text.find("leaflet.pdf"), std::string::npos) << text;
        EXPECT_NE(text.find(core::date_stamp().toStdString()), std::string::npos) << text;
    }
}

// With a plate the page is the plate and the sheet sits on it; the plate description and
// colour bar lie under the sheet, on the plate.
// A grid that holds more with the pages turned takes them turned: pmode "l", the cell the
// page's height wide and its width high, the gutters exchanged; upright otherwise.
TEST(nup_layout, a_turned_grid_swaps_the_cell_and_the_gutters)
{
    struct layout_case {
        bool auto_rotate;
        char pmode;
        std::int64_t ocol, orow;
        double cw, ch, ogx, ogy;
    };
    const double x_gap = 14.17, y_gap = 28.35; // 5 and 10 mm
    for (const layout_case& c : {layout_case{false, 'p', 1, 3, 600, 400, x_gap, y_gap},
                                 layout_case{true, 'l', 2, 2, 400, 600, y_gap, x_gap}}) {
        SCOPED_TRACE(c.auto_rotate);
        nup_settings s = custom_sheet();
        set(s, "xg", "5");
        set(s, "yg", "10");
        s.auto_rotate = c.auto_rotate;
        const nup_values v(s);
        sheet_grid g;
        QString error;
        ASSERT_TRUE(lay_out_sheet(s, v, std::nullopt, {600, 400, 0}, g, error)) << error.toStdString();
        EXPECT_EQ(g.pmode, c.pmode);
        EXPECT_EQ(g.turned(), c.auto_rotate);
        EXPECT_EQ(g.ocol, c.ocol);
        EXPECT_EQ(g.orow, c.orow);
        EXPECT_DOUBLE_EQ(g.cw, c.cw);
        EXPECT_DOUBLE_EQ(g.ch, c.ch);
        EXPECT_NEAR(g.ogx, c.ogx, 0.005);
        EXPECT_NEAR(g.ogy, c.ogy, 0.005);
    }
}

TEST_F(nup_writer, plate_description_and_colour_bar_on_the_plate)
{
    const auto input = make_a5_input(dir / "cards.pdf", 2);
    nup_settings s = custom_sheet();
    s.plate_names = 1;
    s.pl_x = 400;
    s.pl_y = 560;
    s.pl_o = 40;
    s.pl_g = 10;
    s.plate_desc = "PLATE [page] [pageof]";
    set(s, "plate_desc_size", "12");
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    const auto output = dir / "cards_ups.pdf";
    const page_info info = read_back(output);
    EXPECT_NEAR(info.media.width(), 400 * mm, 0.02);
    EXPECT_NEAR(info.media.height(), 560 * mm, 0.02);

    const double ox = (400 * mm - 907.09) / 2, oy = 40 * mm; // the sheet's corner
    const image img = render(output, 2, 72);
    // The patches C, M, Y, K straddle the sheet's bottom edge, 10 mm each, centred.
    const double bx = ox + 907.09 / 2 - 20 * mm, by = oy - 5 * mm;
    const rgb c = img.at(bx + 5 * mm, by + 8 * mm), m = img.at(bx + 15 * mm, by + 8 * mm),
              y = img.at(bx + 25 * mm, by + 8 * mm);
    EXPECT_TRUE(c[0] < 80 && c[2] > 150);               // cyan
    EXPECT_TRUE(m[1] < 80 && m[0] > 150);               // magenta
    EXPECT_TRUE(y[2] < 80 && y[0] > 150 && y[1] > 150); // yellow
    EXPECT_TRUE(is_white(img.at(bx - 5 * mm, by + 8 * mm)));
    EXPECT_TRUE(is_black(img.at(bx + 35 * mm, by + 8 * mm)));
    const std::string text = page_text(output, 2);
    EXPECT_NE(text.find("PLATE 2 2 of 2"), std::string::npos) << text;
}

// On a plate narrower and shorter than the sheet the page is the plate: the sheet stands
// centred across it, its foot the plate offset up, and what overhangs is cut off at the
// plate's edges. The run is written, and the pages the edges cut are told.
TEST_F(nup_writer, a_plate_smaller_than_the_sheet_carries_it)
{
    const auto input = make_a5_input(dir / "small_plate.pdf", 2);
    nup_settings s = custom_sheet(); // 320 x 475 mm, 2 x 2 copies
    s.plate_names = 1;
    s.pl_x = 300; // mm: the sheet overhangs 10 mm at either side
    s.pl_y = 400; // the top row runs past the plate's top edge
    s.pl_o = 10;
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    EXPECT_EQ(result.warnings, QStringList{"4 pages lie partly outside the plate"});
    const auto output = dir / "small_plate_ups.pdf";
    EXPECT_TRUE(qpdf_clean(output));
    const page_info info = read_back(output);
    EXPECT_NEAR(info.media.width(), 300 * mm, 0.02);
    EXPECT_NEAR(info.media.height(), 400 * mm, 0.02);

    const double ox = -10 * mm, oy = 10 * mm; // the sheet's corner on the plate
    const double plm = (907.09 - 2 * a5_w) / 2, pbm = (1346.46 - 2 * a5_h) / 2;
    const double left = ox + plm, bottom = oy + pbm, right = left + 2 * a5_w;
    const image img = render(output, 2, 72);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const double x = left + c * a5_w + a5_w / 2;
        EXPECT_TRUE(near(img.at(x, bottom + a5_h / 2), page_rgb(2)));
        EXPECT_TRUE(near(img.at(x, 400 * mm - 3), page_rgb(2))); // the top row, cut at the plate's edge
        EXPECT_TRUE(is_white(img.at(x, bottom - 3)));
        EXPECT_TRUE(near(img.at(x, bottom + 3), page_rgb(2)));
    }
    const double y = bottom + a5_h / 2;
    EXPECT_TRUE(is_white(img.at(left - 3, y)));
    EXPECT_TRUE(near(img.at(left + 3, y), page_rgb(2)));
    EXPECT_TRUE(near(img.at(right - 3, y), page_rgb(2)));
    EXPECT_TRUE(is_white(img.at(right + 3, y)));
}

TEST_F(nup_writer, auto_sheet_size_fits_the_sheet_to_the_grid)
{
    const auto input = make_a5_input(dir / "auto.pdf", 1);
    nup_settings s;
    s.auto_ = true;
    set(s, "columns", "2");
    set(s, "rows", "3");
    set(s, "xg", "5");
    set(s, "yg", "10");
    s.cut_marks = true;
    set(s, "bleed_length", "3");
    set(s, "bleed_offset", "1");
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    const page_info info = read_back(dir / "auto_ups.pdf");
    const double allowance = 2 * (8.5 + 2.83);
    EXPECT_NEAR(info.media.width(), 2 * a5_w + 14.17 + allowance, 0.02);
    EXPECT_NEAR(info.media.height(), 3 * a5_h + 2 * 28.35 + allowance, 0.02);
    EXPECT_EQ(result.ocol, 2);
    EXPECT_EQ(result.orow, 3);
}

// Pages of mixed sizes: every automatic sheet is sized to the grid of the last page, and
// each page's copies stand centred on it; a page whose grid needs more room than that
// sheet is refused with the room it needs, rather than running off the sheet.
TEST_F(nup_writer, auto_sheet_size_follows_the_last_page_for_every_sheet)
{
    const struct {
        const char* name;
        std::vector<page_def> pages;
        const char* warning; // empty: none
        double tolerance = 0;
    } cases[] = {
        {"smaller_first", {{a5_w, a5_h}, {a4_w, a4_h}}, ""},
        // The A4 copies of the first page overhang the sheet sized to the A5 grid.
        {"larger_first", {{a4_w, a4_h}, {a5_w, a5_h}}, "2 copies lie partly outside the sheet"},
        // A first page 1 pt wider than the last, within the size tolerance: its copies
        // stand 1 pt past each side edge, which the tolerance allows.
        {"within_tolerance", {{a5_w + 1, a5_h}, {a5_w, a5_h}}, "", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = make_input(dir / (std::string(c.name) + ".pdf"), c.pages);
        nup_settings s;
        s.unit = "mm";
        s.auto_ = true;
        s.tolerance = c.tolerance;
        set(s, "columns", "2");
        set(s, "rows", "1");
        set(s, "xg", "5");
        const page_def& last = c.pages.back();
        const double osx = 2 * last.width + 14.17, osy = last.height;
        const auto output = dir / (std::string(c.name) + "_ups.pdf");
        ASSERT_TRUE(run(s, input)) << result.error.toStdString();
        EXPECT_EQ(result.warnings.join(" / "), QString(c.warning));
        EXPECT_TRUE(qpdf_clean(output));
        for (int page = 1; page <= 2; ++page) {
            SCOPED_TRACE(page);
            const page_info info = read_back(output, page);
            EXPECT_NEAR(info.media.width(), osx, 0.02);
            EXPECT_NEAR(info.media.height(), osy, 0.02);
            // The first column's copy, centred on the sheet.
            const page_def& p = c.pages[static_cast<std::size_t>(page - 1)];
            const double plm = (osx - 2 * p.width - 14.17) / 2, pbm = (osy - p.height) / 2;
            const image img = render(output, page, 72);
            if (plm >= 0 && pbm >= 0) {
                EXPECT_TRUE(is_black(img.at(plm + 5, pbm + 5)));
            }
            EXPECT_TRUE(near(img.at(plm + p.width / 2, pbm + p.height / 2), page_rgb(page)));
            if (plm > 3) {
                EXPECT_TRUE(is_white(img.at(plm - 3, pbm + p.height / 2)));
            }
        }
    }
}

// Duplex: the back of each sheet mirrors its front across the vertical centre line.
TEST_F(nup_writer, duplex_backs_mirror_their_fronts)
{
    const auto input = make_a5_input(dir / "duplex.pdf", 2);
    nup_settings s = custom_sheet();
    s.duplex = true;
    set(s, "left_margin", "10");
    set(s, "columns", "1");
    set(s, "rows", "1");
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    const auto output = dir / "duplex_ups.pdf";
    const double osx = 907.09, plm = 10 * mm, pbm = (1346.46 - a5_h) / 2;
    const image front = render(output, 1), back = render(output, 2);
    EXPECT_TRUE(near(front.at(plm + 20, pbm + 100), page_rgb(1)));
    EXPECT_TRUE(is_white(front.at(osx - plm - 20, pbm + 100)));
    EXPECT_TRUE(near(back.at(osx - plm - 20, pbm + 100), page_rgb(2)));
    EXPECT_TRUE(is_white(back.at(plm + 20, pbm + 100)));
}

// Turns inside the cells: Flip Back Side turns the backs, Head-Head every second row;
// a page carrying /Rotate 90 is placed as a viewer shows it.
TEST_F(nup_writer, turns_in_the_cells_follow_the_settings)
{
    const auto input = make_input(dir / "turns.pdf", {{}, {}});
    nup_settings s = custom_sheet();
    s.duplex = true;
    s.flip_back = true;
    s.head = true;
    set(s, "columns", "2");
    set(s, "rows", "2");
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    const auto output = dir / "turns_ups.pdf";
    const double plm = (907.09 - 2 * a5_w) / 2, pbm = (1346.46 - 2 * a5_h) / 2;
    const auto marker_low = [&](const image& img, int c, int r) {
        return is_black(img.at(plm + c * a5_w + 10, pbm + r * a5_h + 10));
    };
    const auto marker_high = [&](const image& img, int c, int r) {
        return is_black(img.at(plm + (c + 1) * a5_w - 10, pbm + (r + 1) * a5_h - 10));
    };
    const image front = render(output, 1, 72), back = render(output, 2, 72);
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(marker_low(front, c, 0));  // row 1 upright
        EXPECT_TRUE(marker_high(front, c, 1)); // row 2 head to head
        EXPECT_TRUE(marker_high(back, c, 0));  // back flipped
        EXPECT_TRUE(marker_low(back, c, 1));   // flipped twice
    }

    const auto rotated = make_input(dir / "landscape.pdf", {{a5_w, a5_h, 90}});
    nup_settings one = custom_sheet();
    set(one, "columns", "1");
    set(one, "rows", "1");
    ASSERT_TRUE(run(one, rotated)) << result.error.toStdString();
    const image img = render(dir / "landscape_ups.pdf", 1, 72);
    const double x = (907.09 - a5_h) / 2, y = (1346.46 - a5_w) / 2; // shown landscape
    EXPECT_TRUE(is_black(img.at(x + 10, y + 10)));
    EXPECT_TRUE(near(img.at(x + a5_h - 10, y + 10), page_rgb(1)));
}

// A sheet all print area, `width` by 320 mm, without cut marks.
static nup_settings borderless_sheet(const QString& width)
{
    nup_settings s;
    set(s, "sh_wd", width);
    set(s, "prt_wd", width);
    set(s, "sh_ht", "320");
    set(s, "prt_ht", "320");
    s.cut_marks = false;
    return s;
}

TEST_F(nup_writer, auto_rotate_and_mixed_layout_add_turned_copies)
{
    const auto input = make_a5_input(dir / "mixed.pdf", 1);
    nup_settings s = borderless_sheet("450");
    s.auto_rotate = true;
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    EXPECT_EQ(result.ocol, 2); // 2 x 2 turned beat 3 x 1 upright
    EXPECT_EQ(result.orow, 2);
    s.auto_rotate = false;
    set(s, "sh_wd", "520");
    set(s, "prt_wd", "520");
    set(s, "columns", "2");
    s.mixed = true;
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    EXPECT_EQ(result.ocol, 2);
    EXPECT_EQ(result.orow, 1);
    EXPECT_EQ(result.total, 2 + 2); // a turned column of two cells beside the grid
    // The turned column stands right of the centred block, its marker turned with it.
    const image img = render(dir / "mixed_ups.pdf", 1, 72);
    const double plm = (1474.02 - 2 * a5_w - a5_h) / 2, x = plm + 2 * a5_w;
    const double y = (907.09 - 2 * a5_w) / 2;
    EXPECT_TRUE(near(img.at(x + a5_h / 2, y + a5_w / 2), page_rgb(1)));
    EXPECT_TRUE(near(img.at(x + a5_h / 2, y + a5_w + a5_w / 2), page_rgb(1)));
    EXPECT_TRUE(is_black(img.at(x + a5_h - 10, y + 10))); // a quarter turn anticlockwise
}

// Duplex with the mixed layout and a typed left margin: the back's turned column stands
// behind the front's, beside the mirrored grid, and not at the left margin, where it
// would leave its pages off the backs of the front's turned copies.
TEST_F(nup_writer, duplex_backs_mirror_the_turned_column_of_a_grid_at_a_typed_margin)
{
    const auto input = make_a5_input(dir / "mixed_duplex.pdf", 2);
    nup_settings s = borderless_sheet("520");
    set(s, "columns", "2");
    s.mixed = true;
    s.duplex = true;
    set(s, "left_margin", "10");
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    EXPECT_EQ(result.total, 2 + 2);
    const double osx = 1474.02, plm = 10 * mm;
    const double front_x = plm + 2 * a5_w;      // the turned column right of the grid
    const double back_x = osx - front_x - a5_h; // its mirror, left of the mirrored grid
    ASSERT_LT(back_x + 10, plm);
    const double y = (907.09 - 2 * a5_w) / 2 + a5_w / 2;
    const image front = render(dir / "mixed_duplex_ups.pdf", 1, 72);
    const image back = render(dir / "mixed_duplex_ups.pdf", 2, 72);
    EXPECT_TRUE(near(front.at(front_x + a5_h / 2, y), page_rgb(1)));
    EXPECT_TRUE(near(back.at(back_x + a5_h / 2, y), page_rgb(2)));
    EXPECT_TRUE(near(back.at(back_x + 10, y), page_rgb(2))) << "the column starts left of the margin";
    EXPECT_TRUE(is_white(back.at(back_x - 5, y)));
    EXPECT_TRUE(is_white(back.at(osx - back_x - 5, y))) << "nothing right of the mirrored grid";
}

TEST_F(nup_writer, refusals_leave_no_output_and_keep_an_old_one)
{
    const auto a5 = make_a5_input(dir / "job.pdf", 2);
    const auto old = dir / "job_ups.pdf";
    {
        QFile f(qpath(old));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old output");
    }
    const auto expect_refused = [&](const nup_settings& s, const std::filesystem::path& in, const QString& message) {
        EXPECT_FALSE(run(s, in));
        EXPECT_EQ(result.error, message);
        EXPECT_EQ(vexa_test::read_file(old), "old output");
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().extension(), ".pdf") << e.path(); // no temporary left
    };
    nup_settings s = custom_sheet();
    s.fit_page = true;
    expect_refused(s, a5, "Please enter the number of rows and/or columns");
    s = custom_sheet();
    set(s, "sh_wd", "100");
    set(s, "prt_wd", "100");
    expect_refused(s, a5, "Sheet size is small.");
    // The automatic sheet sized from a count below one holds no copy either.
    for (const auto& [rows, columns] : {std::pair{"-2", "3"}, std::pair{"2", "0.5"}}) {
        s = custom_sheet();
        s.auto_ = true;
        set(s, "rows", rows);
        set(s, "columns", columns);
        expect_refused(s, a5, "Sheet size is small.");
    }
    s = custom_sheet();
    s.cut_marks = true;
    set(s, "fold_h", "100000");
    expect_refused(s, a5, "Folds H asks for more than 1000 marks.");

    const auto mixed = make_input(dir / "mixed.pdf", {{a5_w, a5_h}, {a4_w, a4_h}});
    s = custom_sheet();
    s.duplex = true;
    EXPECT_FALSE(run(s, mixed));
    EXPECT_EQ(result.error, QString("Pages 1 and 2 are of different sizes."));
    EXPECT_FALSE(std::filesystem::exists(dir / "mixed_ups.pdf"));
    s.duplex = false; // without Duplex mixed sizes pass
    EXPECT_TRUE(run(s, mixed)) << result.error.toStdString();
}

TEST_F(nup_writer, unreadable_inputs_give_a_message_and_no_output)
{
    const auto missing = dir / "missing.pdf";
    const auto broken = dir / "broken.pdf";
    {
        QFile f(qpath(broken));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 this is not a PDF file");
    }
    const auto empty = dir / "empty.pdf";
    ASSERT_EQ(vexa_test::run_command({"qpdf", "--empty", empty.string()}).exit_code, 0);
    const nup_settings s = custom_sheet();
    EXPECT_FALSE(run(s, missing));
    EXPECT_EQ(result.error, QString("Unable to open missing.pdf: the file does not exist."));
    EXPECT_FALSE(run(s, broken));
    EXPECT_EQ(result.error, QString("Unable to open broken.pdf: it is not a readable PDF file."));
    EXPECT_FALSE(run(s, empty));
    EXPECT_EQ(result.error, QString("empty.pdf has no pages."));
    for (const char* name : {"missing_ups.pdf", "broken_ups.pdf", "empty_ups.pdf"})
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
}

// An input of the same run is never replaced by an output.
TEST_F(nup_writer, an_input_of_the_run_is_never_overwritten)
{
    const auto first = make_a5_input(dir / "a.pdf", 1);
    const auto second = make_a5_input(dir / "a_ups.pdf", 1);
    const std::string before = vexa_test::read_file(second);
    const QStringList inputs{qpath(first), qpath(second)};
    EXPECT_FALSE(run(custom_sheet(), first, inputs));
    EXPECT_EQ(result.error, QString("Unable to write a_ups.pdf: it is an input file of this run."));
    EXPECT_EQ(vexa_test::read_file(second), before);
}

// Job strip, outline, centre lines, side registration marks and the top strip target.
TEST_F(nup_writer, sheet_furniture_where_the_settings_put_it)
{
    const auto input = make_a5_input(dir / "furniture.pdf", 1);
    nup_settings s = custom_sheet();
    set(s, "columns", "2");
    set(s, "rows", "1");
    set(s, "xg", "10");
    set(s, "job_color_picker", "1"); // Black
    s.job_color = "0 0 0 1";
    s.sheet_outline = true;
    s.sheet_centre = true;
    s.r_mark = true;
    set(s, "r_offset", "5");
    s.top_strip = true;
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    const image img = render(dir / "furniture_ups.pdf", 1, 144);
    const double osx = 907.09, osy = 1346.46, gx = 28.35;
    const double plm = (osx - 2 * a5_w - gx) / 2, pbm = (osy - a5_h) / 2;
    EXPECT_TRUE(is_black(img.at(osx - 7, 20))); // 5 mm strip at the right edge
    EXPECT_TRUE(is_white(img.at(osx - 20, 20)));
    EXPECT_TRUE(img.inked_near(0.5, 20, 1));     // outline
    EXPECT_TRUE(img.inked_near(osx / 2, 20, 1)); // centre line between columns
    const double ro = 14.17, r = 4.25;
    EXPECT_TRUE(img.inked_near(plm - ro - r, osy / 2, 0.75)); // registration circle, left
    EXPECT_TRUE(img.inked_near(osx - plm + ro + r, osy / 2, 0.75));
    EXPECT_TRUE(img.inked_near(osx / 2, pbm + a5_h + 8.5, 1.5)); // target 3 mm above the grid
}

// The cut colours "None", "Gradient" and "Random" stroke nothing: no outline, centre
// lines or side-lay lines cut white through the job strip, and no cut marks cut white
// into the copies' bleed. The side-lay numbers, which are black, stay.
TEST_F(nup_writer, a_cut_colour_of_none_strokes_nothing)
{
    const auto input = make_a5_input(dir / "none.pdf", 1);
    for (const char* colour : no_mark_colours) {
        SCOPED_TRACE(colour);
        nup_settings s = custom_sheet();
        mark_everything_in_no_colour(s, colour);
        ASSERT_TRUE(run(s, input)) << result.error.toStdString();
        const auto output = dir / "none_ups.pdf";
        EXPECT_TRUE(qpdf_clean(output));
        const image img = render(output, 1, 144);
        const double osx = 907.09, osy = 1346.46;
        const double plm = (osx - 2 * a5_w) / 2, pbm = (osy - 2 * a5_h) / 2;
        EXPECT_FALSE(img.white_within(osx - 13.5, osx - 0.2, 0.5, osy - 0.5)) << "the job strip";
        // The corners of the grid, where the marks would reach 5.67 points into the copies.
        EXPECT_FALSE(img.white_within(plm + 0.5, plm + 12, pbm + 0.5, pbm + 12));
        EXPECT_FALSE(img.white_within(osx - plm - 12, osx - plm - 0.5, osy - pbm - 12, osy - pbm - 0.5));
        EXPECT_NE(page_text(output, 1).find("0.5"), std::string::npos);
    }
}

TEST_F(nup_writer, margins_centring_and_flexible_height)
{
    const auto input = make_a5_input(dir / "margins.pdf", 1);
    nup_settings s = custom_sheet();
    set(s, "left_margin", "0");
    set(s, "bottom_margin", "20");
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    image img = render(dir / "margins_ups.pdf", 1, 72);
    EXPECT_TRUE(is_black(img.at(5, 20 * 72 / 25.4 + 5))); // grid at the left edge, 20 mm up

    s = custom_sheet();
    s.equal_margins = true;
    s.c_hor = true; // Equal Margins wins
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    img = render(dir / "margins_ups.pdf", 1, 72);
    const double gap_x = (907.09 - 2 * a5_w) / 3, gap_y = (1346.46 - 2 * a5_h) / 3;
    EXPECT_TRUE(is_black(img.at(gap_x + 5, gap_y + 5)));
    EXPECT_TRUE(is_black(img.at(2 * gap_x + a5_w + 5, 2 * gap_y + a5_h + 5)));

    // Flexible Height: the page follows the grid with the bottom margin and half the row
    // gutter above and below it; a margin that would leave no page is not used.
    s = custom_sheet();
    s.flexible_height = true;
    set(s, "rows", "1");
    set(s, "yg", "3");
    set(s, "bottom_margin", "-0.5");
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    const double pbm = -1.42 + 8.5 / 2;
    EXPECT_NEAR(read_back(dir / "margins_ups.pdf").media.height(), 2 * pbm + a5_h, 0.02);
    set(s, "bottom_margin", "-400");
    ASSERT_TRUE(run(s, input)) << result.error.toStdString();
    EXPECT_NEAR(read_back(dir / "margins_ups.pdf").media.height(), a5_h, 0.02);
}

// A flexible sheet without a plate is as high as its rows: the OPA marks, the side
// registration marks and the sheet outline stand on that sheet, its top marks under its own
// top edge (the print area keeping its margins above and below), not off the page where
// the typed sheet height would put them.
TEST_F(nup_writer, marks_stand_on_the_flexible_sheet_as_it_is_made)
{
    const auto input = make_a5_input(dir / "flexible.pdf", 1);
    const double osx = 907.09;
    const double page_h = 2 * (-1.42 + 8.5 / 2) + a5_h; // one row, 3 mm gutter, -0.5 mm margin
    const double plm = (osx - 2 * a5_w - 10 * mm) / 2;   // two columns, 10 mm apart
    const struct {
        const char* name;
        std::function<void(nup_settings&)> marks;
        std::vector<std::pair<double, double>> inked; // where marks stand on the made page
    } cases[] = {
        // Discs 10 mm across, 10 mm in from the sides and the top and bottom edges.
        {"circle",
         [](nup_settings& s) {
             s.circle = true;
             set(s, "opa_dia", "10");
             set(s, "s_margin", "10");
             set(s, "t_margin", "10");
             set(s, "w_margin", "0");
         },
         {{15 * mm, 15 * mm}, {osx - 15 * mm, 15 * mm}, {15 * mm, page_h - 15 * mm}, {osx - 15 * mm, page_h - 15 * mm}}},
        // Squares of 4 mm, three up each side, along the print area's edges 5 mm and
        // 12.5 mm in: the top ones end 12.5 mm under the top edge.
        {"rectangle",
         [](nup_settings& s) {
             s.rect = true;
             set(s, "opa_dia", "4");
             set(s, "s_margin", "3");
             set(s, "t_margin", "3");
             set(s, "w_margin", "0");
         },
         {{5 * mm + 2 * mm, 12.5 * mm + 2 * mm},
          {5 * mm + 2 * mm, page_h - 12.5 * mm - 2 * mm},
          {osx - 5 * mm - 2 * mm, page_h - 12.5 * mm - 2 * mm},
          {5 * mm + 2 * mm, page_h / 2}}},
        // The registration circles 2 mm beside the grid at the sheet's middle height (their
        // outer edges), and the outline's top edge along the page's.
        {"registration marks and outline",
         [](nup_settings& s) {
             s.r_mark = true;
             set(s, "r_offset", "2");
             s.sheet_outline = true;
         },
         {{plm - 2 * mm - 4.25, page_h / 2}, {osx - plm + 2 * mm + 4.25, page_h / 2}, {5, page_h - 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nup_settings s = custom_sheet();
        s.flexible_height = true;
        set(s, "rows", "1");
        set(s, "columns", "2");
        set(s, "xg", "10");
        set(s, "yg", "3");
        set(s, "bottom_margin", "-0.5");
        c.marks(s);
        ASSERT_TRUE(run(s, input)) << result.error.toStdString();
        const auto output = dir / "flexible_ups.pdf";
        EXPECT_TRUE(qpdf_clean(output));
        EXPECT_NEAR(read_back(output).media.height(), page_h, 0.02);
        const image img = render(output, 1, 144);
        for (const auto& [x, y] : c.inked)
            EXPECT_TRUE(img.inked_near(x, y, 0.75)) << x << "," << y;
    }
}

// On a flexible sheet the centre lines cut the sheet as made into equal parts (here down
// the row gutter, not across the top row's copies), and the top strip is drawn only when
// the sheet as made has 5 mm above the grid: with 4 mm it is left out rather than cut by
// the page's top edge.
TEST_F(nup_writer, centre_lines_and_top_strip_follow_the_flexible_sheet_as_made)
{
    const auto input = make_a5_input(dir / "flexlines.pdf", 1);
    const double osx = 907.09, osy = 1346.46;
    const struct {
        const char* name;
        bool centre_lines; // else the top strip
        const char* rows;
        const char* bottom_margin;
        double pbm;                                    // the grid's foot on the made page
        std::vector<std::pair<double, double>> inked;  // in the left margin or at the middle
        std::vector<std::pair<double, double>> blank;
    } cases[] = {
        // Two rows with a 3 mm gutter: the line runs at the made page's half height.
        {"centre lines", true, "2", "-0.5", -1.42 + 4.25, {{5, (2 * 2.83 + 2 * a5_h + 8.5) / 2}}, {{5, osy / 2}}},
        // One row, 4 mm above it (2.5 mm margin + half the gutter): no target, no patches.
        {"top strip", false, "1", "2.5", 7.09 + 4.25, {}, {{osx / 2, 11.34 + a5_h + 4.25}, {osx / 2 - 7 * mm, 11.34 + a5_h + 8.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nup_settings s = custom_sheet();
        s.flexible_height = true;
        set(s, "rows", c.rows);
        set(s, "columns", "2");
        set(s, "xg", "10");
        set(s, "yg", "3");
        set(s, "bottom_margin", c.bottom_margin);
        s.sheet_centre = c.centre_lines;
        s.top_strip = !c.centre_lines;
        ASSERT_TRUE(run(s, input)) << result.error.toStdString();
        const auto output = dir / "flexlines_ups.pdf";
        EXPECT_TRUE(qpdf_clean(output));
        const double rows = std::atof(c.rows);
        EXPECT_NEAR(read_back(output).media.height(), 2 * c.pbm + rows * a5_h + (rows - 1) * 8.5, 0.02);
        const image img = render(output, 1, 144);
        for (const auto& [x, y] : c.inked)
            EXPECT_TRUE(img.inked_near(x, y, 0.75)) << x << "," << y;
        for (const auto& [x, y] : c.blank)
            EXPECT_FALSE(img.inked_near(x, y, 0.75)) << x << "," << y;
    }
}

// A flexible sheet without a plate is as high as its main grid: the turned cells a mixed
// layout adds beside the grid (centred on the typed sheet height) or above it lie off
// that page. They are placed where the layout puts them and told; a mixed layout that
// adds no turned cell is written without a word.
TEST_F(nup_writer, a_flexible_sheet_tells_of_turned_cells_that_lie_off_it)
{
    const auto input = make_a5_input(dir / "flexmix.pdf", 1);
    const auto output = dir / "flexmix_ups.pdf";
    const struct {
        const char* name;
        const char* columns;
        const char* rows;
        const char* scale;
        const char* warning; // empty: none
    } cases[] = {
        // Half-size copies: two across leave room for a turned column of six, centred on
        // the typed height of 475 mm, beside a page 105 mm high.
        {"turned column", "2", "1", "50", "1 copy lies partly outside the sheet; 4 copies lie wholly outside the sheet"},
        // Four across leave no room beside the grid: two turned rows of four go above it.
        {"turned rows", "4", "1", "50", "8 copies lie wholly outside the sheet"},
        // Full-size copies, two by two: no turned cell fits.
        {"no turned cell", "2", "2", "100", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(output);
        nup_settings s = custom_sheet();
        s.flexible_height = true;
        s.mixed = true;
        set(s, "rows", c.rows);
        set(s, "columns", c.columns);
        s.percent = true;
        set(s, "scale_x", c.scale);
        ASSERT_TRUE(run(s, input)) << result.error.toStdString();
        EXPECT_EQ(result.warnings.join(" / "), QString(c.warning));
        EXPECT_TRUE(qpdf_clean(output));
    }
}

// On an automatic sheet that hugs its 2 x 2 grid of A5 copies the OPA discs, 10 mm
// across and 10 mm in from the corners, lie over the corner copies: they stay, and the
// run says so. Without a plate the C, M, Y, K boxes of the plate line would straddle the
// sheet's foot over the bottom copies: they are left out, and that is told too, as is the
// line itself, which stands off the page. Alike for n-up, work and turn, and work and
// tumble.
TEST_F(nup_writer, an_automatic_sheet_tells_of_opa_marks_and_leaves_out_colour_boxes_over_its_copies)
{
    const struct {
        const char* name;
        writer write;
        int pages;
    } cases[] = {
        // One sheet of four copies: one page a sheet, or two front and back pairs.
        {"n-up", write_ups, 1},
        {"work and turn", write_turn, 4},
        {"work and tumble", write_tumble, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = make_a5_input(dir / "cover.pdf", c.pages);
        nup_settings s;
        s.unit = "mm";
        s.auto_ = true;
        set(s, "columns", "2");
        set(s, "rows", "2");
        s.circle = true;
        set(s, "opa_dia", "10");
        set(s, "s_margin", "10");
        set(s, "t_margin", "10");
        set(s, "w_margin", "2");
        s.plate_desc = "PLATE";
        ASSERT_TRUE(c.write(s, pdf, reporter, qpath(input), result, {})) << result.error.toStdString();
        EXPECT_EQ(result.warnings, (QStringList{"The OPA marks lie over 4 copies",
                                                "The colour patches are left out where they would cover pages at the "
                                                "sheet's foot: choose a plate, or a larger bottom margin.",
                                                "The plate description does not print on 1 sheet: it stands below "
                                                "the sheet, off the page. Choose a plate with room below the sheet."}));
        const auto output = dir / "cover_ups.pdf";
        EXPECT_TRUE(qpdf_clean(output));
        const page_info info = read_back(output);
        const double osx = 2 * a5_w, osy = 2 * a5_h;
        EXPECT_NEAR(info.media.width(), osx, 0.02);
        EXPECT_NEAR(info.media.height(), osy, 0.02);
        const image img = render(output, 1, 72);
        // The discs stand in the sheet's corners, centred 15 mm in.
        for (const auto& [x, y] : {std::pair{15 * mm, 15 * mm},
                                   {osx - 15 * mm, 15 * mm},
                                   {15 * mm, osy - 15 * mm},
                                   {osx - 15 * mm, osy - 15 * mm}})
            EXPECT_TRUE(is_black(img.at(x, y))) << x << "," << y;
        // Where the cyan, magenta and black boxes would stand the copies show through.
        for (const double x : {osx / 2 - 15 * mm, osx / 2 - 5 * mm, osx / 2 + 15 * mm}) {
            const rgb at = img.at(x, 2.5 * mm);
            const bool cyan = at[0] < 80 && at[1] > 150 && at[2] > 150;
            const bool magenta = at[1] < 80 && at[0] > 150 && at[2] > 150;
            EXPECT_FALSE(cyan || magenta || is_black(at)) << x << ": " << at[0] << " " << at[1] << " " << at[2];
        }
        EXPECT_EQ(page_text(output, 1).find("PLATE"), std::string::npos) << "the line is off the page";
        std::filesystem::remove(output);
    }
}

// The plate description stands 20 mm below the sheet's foot. Without a plate the page is
// the sheet and the line lies wholly below it; on a plate it prints when the plate leaves
// room below the sheet, and is cut by the plate's foot when it leaves too little. A line
// that does not print whole is told, sheet by sheet. Alike for n-up, work and turn, and
// work and tumble.
TEST_F(nup_writer, a_plate_description_that_does_not_print_whole_is_told)
{
    const struct {
        const char* name;
        writer write;
        int pages; // one sheet of four copies
    } writers[] = {{"n-up", write_ups, 1}, {"work and turn", write_turn, 4}, {"work and tumble", write_tumble, 4}};
    enum class line { whole, cut, off };
    const struct {
        const char* name;
        double plate_offset; // mm; 0: no plate
        const char* warning; // empty: none
        line shows;
    } cases[] = {
        {"no plate", 0,
         "The plate description does not print on 1 sheet: it stands below the sheet, off the page. Choose a plate "
         "with room below the sheet.",
         line::off},
        {"a plate with room below the sheet", 40, "", line::whole},
        // The baseline 5 mm under the plate's foot: the letters' upper parts print.
        {"a plate with too little room below the sheet", 15,
         "The plate description prints cut on 1 sheet: it runs off the page. Choose a plate with room for it below "
         "the sheet.",
         line::cut},
    };
    for (const auto& w : writers)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            const auto input = make_a5_input(dir / "line.pdf", w.pages);
            nup_settings s = custom_sheet();
            set(s, "columns", "2");
            set(s, "rows", "2");
            if (c.plate_offset > 0) {
                s.plate_names = 1;
                s.pl_x = 400;
                s.pl_y = 560;
                s.pl_o = c.plate_offset;
            }
            s.plate_desc = "PLATE [page]";
            set(s, "plate_desc_size", "36");
            ASSERT_TRUE(w.write(s, pdf, reporter, qpath(input), result, {})) << result.error.toStdString();
            EXPECT_EQ(result.warnings, *c.warning ? QStringList{c.warning} : QStringList{});
            const auto output = dir / "line_ups.pdf";
            EXPECT_TRUE(qpdf_clean(output));
            const std::string text = page_text(output, 1);
            switch (c.shows) {
            case line::whole: EXPECT_NE(text.find("PLATE 1"), std::string::npos) << text; break;
            case line::cut: EXPECT_TRUE(render(output, 1, 72).inked_near(200 * mm, 4, 40)); break;
            case line::off: EXPECT_EQ(text.find("PLATE"), std::string::npos) << "the line is off the page"; break;
            }
            std::filesystem::remove(output);
        }
}

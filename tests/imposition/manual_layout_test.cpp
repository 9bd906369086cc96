// The manual imposition layout, headless: loading pages, placing, aligning, shifting,
// copies, back sides, layers and the layout file.
#include "imposition/manual/manual_layout.h"

#include <gtest/gtest.h>

using namespace imposition;

namespace {

// Builds one table row in the cell order the layout file also uses: page, width, height, sheet, R,
// X, Y, scale. The cells are text, so a test can tell "10.00" from "10", or an empty cell from a
// zero.
manual_row row_of(const QString& page, const QString& w, const QString& h, const QString& sheet, const QString& r,
                  const QString& x, const QString& y, const QString& scale = QStringLiteral("1"))
{
    return {page, w, h, sheet, r, x, y, scale};
}

// A single 210 x 297 page placed on sheet 1 at 100.00, 300.00. Tests act on it without calling
// select() because a new layout already has row 0 as its current page.
manual_layout a4_on_sheet(const QString& r, const QString& scale = QStringLiteral("1"))
{
    manual_layout l;
    l.rows.push_back(row_of("1", "210", "297", "1", r, "100.00", "300.00", scale));
    return l;
}

// The rows start on no sheet and without R, X or Y, and their page numbers follow the row order,
// so a later reordering or repeat can be read straight from the columns.
manual_layout numbered_rows(int count)
{
    manual_layout l;
    for (int i = 1; i <= count; ++i)
        l.rows.push_back(row_of(QString::number(i), "100", "150", "", "", "", ""));
    return l;
}

} // namespace

TEST(ManualLayout, LoadClassifiesPagesAgainstThePrintSize)
{
    manual_layout l; // print 315 x 450
    // Against 315 x 450, 400 x 300 is too wide upright but turned measures 300 x 400 and fits,
    // hence R "90". A side of 460 fits neither direction and 320 x 320 is over 315 either way, so
    // both get "X". The last page equals the print size exactly and still counts as fitting.
    const QString msg = l.load_pages({{210, 297}, {400, 300}, {460, 300}, {320, 320}, {315, 450}});
    ASSERT_EQ(l.rows.size(), 5u);
    EXPECT_EQ(l.rows[0][col_r], "");
    EXPECT_EQ(l.rows[1][col_r], "90");
    EXPECT_EQ(l.rows[2][col_r], "X");
    EXPECT_EQ(l.rows[3][col_r], "X");
    EXPECT_EQ(l.rows[4][col_r], "");
    EXPECT_EQ(l.rows[0][col_page], "1");
    EXPECT_EQ(l.rows[0][col_width], "210");
    EXPECT_EQ(l.rows[0][col_scale], "1");
    EXPECT_EQ(msg, "Pages 3,4 exceed the print size. You can ignore them or scale them.\r");
    // The three arrays keep the loaded pages apart from the rows, in load order and with the
    // oversize ones included, so index i in each of them belongs to the same page.
    EXPECT_EQ(l.page_array, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(l.width_array, (QList<double>{210, 400, 460, 320, 315}));
    EXPECT_EQ(l.height_array, (QList<double>{297, 300, 300, 320, 450}));

    l.prt_wd = "300";
    l.prt_ht = "250";
    EXPECT_EQ(l.load_pages({{299, 260}}), "");
    EXPECT_EQ(l.rows[0][col_r], "90");
    EXPECT_EQ(l.load_pages({{400, 400}}), "Page 1 exceeds the print size. You can ignore them or scale them.\r");
}

TEST(ManualLayout, BackSideLoadKeepsTheLayout)
{
    manual_layout l = a4_on_sheet("");
    l.back_side = true;
    // Two pages are loaded over a layout of one row. With back_side set the table must stay as it
    // was, or the placements already made for the front would be lost.
    l.load_pages({{100, 100}, {100, 100}});
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0][col_x], "100.00");
}

TEST(ManualLayout, ClearingForgetsTheRowsAndThePagesAndSelectionKeepsThePreviousRow)
{
    manual_layout l;
    l.load_pages({{100, 100}, {100, 100}, {100, 100}});
    l.select(2);
    // Each select() hands the former current page to prev_page, so after 2 and then 1 the pair
    // reads 2 and 1. Calling it in the other order would give the reverse.
    l.select(1);
    EXPECT_EQ(l.prev_page, 2);
    EXPECT_EQ(l.current_page, 1);
    l.clear_pages();
    EXPECT_TRUE(l.rows.empty());
    EXPECT_TRUE(l.page_array.isEmpty());
    EXPECT_TRUE(l.width_array.isEmpty());
    EXPECT_TRUE(l.height_array.isEmpty());
}

// Shows which corner of the page X and Y stand for, with Y counted down from the top of the sheet:
// the lower left upright, the upper left at 90, the upper right at 180 and the lower right at 270.
// Alignment has to add or subtract the page's size according to that corner.
TEST(ManualLayout, AlignsToEveryMargin)
{
    struct align_case {
        QString r, scale;
        bool horizontal, far_margin;
        QString want;
    };
    // Sheet 320 x 475, print 315 x 450, left 2.5, top 12.5: every margin 2.5 or 12.5.
    const align_case cases[] = {
        {"", "1", true, false, "2.50"},     {"", "1", true, true, "107.50"},    {"", "1", false, false, "309.50"},
        {"", "1", false, true, "462.50"},   {"90", "1", true, true, "20.50"},   {"90", "1", false, true, "252.50"},
        {"90", "1", false, false, "12.50"}, {"180", "1", true, false, "212.50"}, {"180", "1", true, true, "317.50"},
        {"180", "1", false, true, "165.50"}, {"270", "1", true, false, "299.50"}, {"270", "1", false, false, "222.50"},
        {"270", "0.5", true, false, "151.00"},
    };
    // Upright, the near left margin gives X 2.5 and the far right one 320 - 2.5 - 210 = 107.50. At
    // 90 the page is 297 wide, so the far X is 320 - 2.5 - 297 = 20.50. At 270 and scale 0.5 the
    // anchor is the right edge, 2.5 + 297 x 0.5 = 151.00.
    for (const align_case& c : cases) {
        manual_layout l = a4_on_sheet(c.r, c.scale);
        const bool moved = c.horizontal ? l.align_x(c.far_margin) : l.align_y(c.far_margin);
        EXPECT_TRUE(moved);
        EXPECT_EQ(l.rows[0][c.horizontal ? col_x : col_y], c.want) << c.r.toStdString() << " " << c.horizontal;
    }
    // Only quarter turns have an edge that can lie along a margin. A free angle and an oversize
    // mark are refused with false, and both cells keep their text, decimals included.
    for (const QString r : {"45", "X"}) {
        manual_layout l = a4_on_sheet(r);
        EXPECT_FALSE(l.align_x(false));
        EXPECT_FALSE(l.align_y(true));
        EXPECT_EQ(l.rows[0][col_x], "100.00");
        EXPECT_EQ(l.rows[0][col_y], "300.00");
    }
}

TEST(ManualLayout, HandlersLeaveTheModelAloneWithoutASelection)
{
    // The layout has one row, so 1 is the first index past the end, 7 lies well beyond it and -1
    // means no selection. Each handler has to check the index before it touches a row.
    for (int selected : {-1, 1, 7}) {
        manual_layout l = a4_on_sheet("");
        l.current_page = selected;
        // The saved text holds the sheet settings as well as every row, so comparing it after all
        // the calls catches a change anywhere in the layout, not only in the row's cells.
        const QString before = l.save_text();
        EXPECT_FALSE(l.align_x(false));
        EXPECT_FALSE(l.point_current(1, 1));
        EXPECT_EQ(l.add_copies("3"), 0);
        EXPECT_FALSE(l.layer(true));
        l.shift(true, 1, false);
        l.shift(false, 1, false);
        l.turn(5, true);
        l.rescale(1);
        EXPECT_EQ(l.save_text(), before);
    }
}

TEST(ManualLayout, ShiftMovesTheSheetOrTheSelectedRow)
{
    manual_layout l;
    l.rows.push_back(row_of("1", "100", "100", "1", "", "10.00", "100.00"));
    l.rows.push_back(row_of("2", "100", "100", "2", "", "10.00", "100.00"));
    l.rows.push_back(row_of("3", "100", "100", "1", "", "", "50"));
    l.rows.push_back(row_of("4", "100", "100", "1", "", "", ""));
    // The last argument chooses the reach: true moves every row on the sheet shown, false only the
    // current row. The first argument picks X or Y. Rows 0, 2 and 3 are on sheet 1 and move; row 1
    // on sheet 2 does not.
    l.shift(true, 1, true);
    EXPECT_EQ(l.rows[0][col_x], "11");
    EXPECT_EQ(l.rows[1][col_x], "10.00"); // another sheet
    EXPECT_EQ(l.rows[2][col_x], "1");     // an empty cell has the value 0
    // Only the shifted coordinate is written: the other keeps its text, an empty one too
    // (the page stays unplaced).
    EXPECT_EQ(l.rows[0][col_y], "100.00");
    EXPECT_EQ(l.rows[3][col_x], "1");
    EXPECT_EQ(l.rows[3][col_y], "");
    // Row 0 is still the current page here, so 100.00 - 1 lands in its Y alone. The result is
    // written as a plain number, "99", without the two decimals the cell had before.
    l.shift(false, -1, false);
    EXPECT_EQ(l.rows[0][col_y], "99");
    EXPECT_EQ(l.rows[0][col_x], "11");
    l.current_page = 3;
    // Row 3 got X 1 from the earlier shift of the sheet but has had no Y until now. The empty cell
    // counts as 0, so 0 + 2 is written and the page becomes placed.
    l.shift(false, 2, false);
    EXPECT_EQ(l.rows[3][col_x], "1");
    EXPECT_EQ(l.rows[3][col_y], "2");
    l.current_page = 0;
    EXPECT_EQ(l.rows[1][col_y], "100.00");
    l.current_page = 1;
    l.shift(true, -12.5, false); // positions may become negative
    EXPECT_EQ(l.rows[1][col_x], "-2.5");
}

TEST(ManualLayout, TurnAndScaleOnlyTurnWithFreeRotate)
{
    manual_layout l = a4_on_sheet("X");
    l.turn(1, false);
    EXPECT_EQ(l.rows[0][col_r], "X");
    // With free rotation allowed, the mark "X" has the value 0 and one degree is added to it,
    // giving "1". Without it the first call returns early and the mark survives.
    l.turn(1, true);
    EXPECT_EQ(l.rows[0][col_r], "1");
    // rescale() adds its step to the factor instead of multiplying by it: 1 + (-1) = 0.
    l.rescale(-1);
    EXPECT_EQ(l.rows[0][col_scale], "0");
}

TEST(ManualLayout, CopiesFollowTheSelectedRow)
{
    struct copy_case {
        QString times;
        int added;
    };
    // An entry with the value 0, which includes empty and unreadable text, counts as one copy. A
    // negative entry adds none, and a fraction is cut, so "2.9" gives two.
    for (const copy_case& c : {copy_case{"3", 3}, {"", 1}, {"0", 1}, {"abc", 1}, {"-2", 0}, {"2.9", 2}}) {
        manual_layout l;
        for (int i = 1; i <= 10; ++i)
            l.rows.push_back(row_of(QString::number(i), "210", "297", "1", "90", "5.00", "6.00", "0.5"));
        l.current_page = 4;
        EXPECT_EQ(l.add_copies(c.times), c.added);
        ASSERT_EQ(l.rows.size(), std::size_t(10 + c.added));
        for (int k = 0; k < c.added; ++k) {
            // Copies go in directly behind the selected row 4, from index 5 on. They take the
            // page, size, rotation and scale but not the sheet, X or Y; otherwise every copy would
            // lie exactly on top of its original.
            const manual_row& copy = l.rows[std::size_t(5 + k)];
            EXPECT_EQ(copy, row_of("5", "210", "297", "", "90", "", "", "0.5"));
        }
        EXPECT_EQ(l.rows[std::size_t(5 + c.added)][col_page], "6");
    }
}

// Rows are taken in pairs, front then back: 0 with 1, 2 with 3. The back row keeps its own page
// and size and receives the front's sheet, R, X, Y and scale.
TEST(ManualLayout, BackSidePassesPlacementsToTheBackRows)
{
    manual_layout l;
    l.rows.push_back(row_of("1", "100", "100", "1", "", "10", "100"));
    l.rows.push_back(row_of("2", "100", "100", "", "", "", ""));
    l.rows.push_back(row_of("3", "100", "100", "1", "90", "150", "100", "0.5"));
    l.rows.push_back(row_of("4", "100", "100", "", "", "", ""));
    l.rows.push_back(row_of("5", "100", "100", "1", "", "1", "2"));
    l.pass_to_backs();
    EXPECT_EQ(l.rows[1], row_of("2", "100", "100", "1", "", "10", "100"));
    EXPECT_EQ(l.rows[3], row_of("4", "100", "100", "1", "90", "150", "100", "0.5"));
    // The front row gives its placement away instead of sharing it, and its scale cell ends up
    // empty too, not "1".
    EXPECT_EQ(l.rows[0], row_of("1", "100", "100", "", "", "", "", ""));
    EXPECT_EQ(l.rows[4][col_x], "1"); // no partner: stays
}

TEST(ManualLayout, LayerExchangesWithTheNeighbourOnTheSheet)
{
    manual_layout l;
    l.rows.push_back(row_of("1", "1", "1", "1", "", "0", "0"));
    l.rows.push_back(row_of("2", "1", "1", "2", "", "0", "0"));
    l.rows.push_back(row_of("3", "1", "1", "1", "", "0", "0"));
    l.current_page = 0;
    // The exchange looks for the next later row with the same sheet, so row 0 changes places with
    // row 2 and passes over row 1, which is on sheet 2. The selection follows the moved page to
    // index 2.
    EXPECT_TRUE(l.layer(true));
    EXPECT_EQ(l.current_page, 2);
    EXPECT_EQ(l.prev_page, 0); // the moved row is selected anew
    EXPECT_EQ(l.rows[2][col_page], "1");
    EXPECT_EQ(l.rows[0][col_page], "3");
    EXPECT_EQ(l.rows[1][col_page], "2");
    // Page 1 is now the last row of sheet 1, so there is no neighbour to exchange with. The call
    // reports false and leaves the order and the selection alone.
    EXPECT_FALSE(l.layer(true));
    EXPECT_TRUE(l.layer(false));
    EXPECT_EQ(l.current_page, 0);
    EXPECT_EQ(l.prev_page, 2);
}

TEST(ManualLayout, PointingWritesThePlainPositionAndKeepsTheSheet)
{
    manual_layout l;
    l.load_pages({{210, 297}, {500, 500}});
    l.sheet_no = "2";
    // Row 0 is current by default after loading. Pointing writes just X and Y: although sheet 2 is
    // shown, the row's sheet cell stays empty, so putting a page on a sheet is a separate step.
    EXPECT_TRUE(l.point_current(10, 310));
    EXPECT_EQ(l.rows[0], row_of("1", "210", "297", "", "", "10", "310"));
    EXPECT_TRUE(l.point_current(-2.25, 311.5));
    EXPECT_EQ(l.rows[0][col_x], "-2.25");
    EXPECT_EQ(l.rows[0][col_y], "311.5");
    l.current_page = 1; // oversize
    // Loading marked the 500 x 500 page "X" because it exceeds the 315 x 450 print area. Such a
    // page cannot be pointed until it has been included through the R column.
    EXPECT_FALSE(l.point_current(1, 1));
    EXPECT_EQ(l.rows[1][col_x], "");
}

TEST(ManualLayout, WritesEverySheetOfTheLayout)
{
    manual_layout l;
    l.rows.push_back(row_of("1", "210", "297", "1", "", "10", "310"));
    l.rows.push_back(row_of("2", "210", "297", "3", "90", "-5", "20", "0.5"));
    l.rows.push_back(row_of("3", "210", "297", "4", "X", "0", "0"));
    l.rows.push_back(row_of("4", "210", "297", "", "", "0", "0"));
    l.rows.push_back(row_of("4", "210", "297", "2", "", "", "0"));
    l.sheet_no = "1"; // the sheet shown does not bound the output
    const manual_write_settings s = l.write_settings();
    // The count comes from the highest sheet that carries a placed page, here 3. The "X" row on
    // sheet 4 does not raise it, and the rows lacking a sheet or an X give no placement, which
    // leaves two of the five.
    EXPECT_EQ(s.sheets, 3);
    ASSERT_EQ(s.placements.size(), 2u);
    EXPECT_EQ(s.placements[1].sheet, 3);
    EXPECT_EQ(s.placements[1].x, -5);
    EXPECT_EQ(s.placements[1].angle, 90);
    EXPECT_EQ(s.placements[1].scale, 0.5);
    // A sheet count above the highest used sheet wins, so trailing empty sheets are written as
    // well.
    l.sheet_count = 5;
    EXPECT_EQ(l.write_settings().sheets, 5);
}

TEST(ManualLayout, LayoutFileRoundTripIsByteIdentical)
{
    manual_layout l;
    l.rows.push_back(row_of("3", "210", "297", "1", "", "10.00", "307.00"));
    l.rows.push_back(row_of("4", "210", "297", "", "", "", ""));
    l.duplex = true;
    l.sheet_count = 2;
    const QString text = l.save_text();
    EXPECT_EQ(text, "320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n1\n2\n"
                    "3~210~297~1~~10.00~307.00~1^4~210~297~~~~~1");
    manual_layout back;
    EXPECT_EQ(back.load_text(text), "");
    EXPECT_EQ(back.save_text(), text);
    EXPECT_EQ(back.rows, l.rows);
    EXPECT_TRUE(back.duplex);
    // The sheet shown is not stored in the file. After loading it is set to the sheet count, so
    // the window opens on the last sheet.
    EXPECT_EQ(back.sheet_no, "2");

    manual_layout empty;
    EXPECT_TRUE(empty.save_text().endsWith("\n1\n"));
    manual_layout e2;
    e2.rows.push_back(row_of("1", "1", "1", "", "", "", ""));
    // An empty table is a valid one: loading it must remove the row e2 already had and must not be
    // taken for a damaged file.
    EXPECT_EQ(e2.load_text(empty.save_text()), "");
    EXPECT_TRUE(e2.rows.empty());
    EXPECT_EQ(e2.save_text(), empty.save_text());
}

TEST(ManualLayout, LoadReadsLooseFormsTheWindowAccepts)
{
    manual_layout l;
    EXPECT_EQ(l.load_text("320\r\n475\r\n315\r\n450\r\n2.5\r\n12.5\r\n0\r\n0\r\n0\r\n0\r\ntrue\r\n3.9\r\n5~210~297~2~90"), "");
    EXPECT_EQ(l.sheet_count, 3);
    EXPECT_EQ(l.sheet_no, "3");
    EXPECT_FALSE(l.duplex);
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0], row_of("5", "210", "297", "2", "90", "", "", ""));
}

TEST(ManualLayout, RefusesFilesSaveCannotHaveWrittenChangingNothing)
{
    const QString good = "320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n1\n";
    struct refusal {
        QString text;
        QString message;
    };
    const refusal cases[] = {
        {"", "The layout file is damaged (line 1). Nothing was changed."},
        {"320\n475\n315\n", "The layout file is damaged (line 4). Nothing was changed."},
        {good.left(good.size() - 2) + "x\n", "The layout file is damaged (line 12). Nothing was changed."},
        {good + "~210~297", "The layout file is damaged (line 13). Nothing was changed."},
        {good + "1~2~3\nmore", "The layout file is damaged (line 14). Nothing was changed."},
        {good + "1~210~297~1~~10~300~1^^2~210~297", "The layout file is damaged (line 13). Nothing was changed."},
        // Cut short within line 12, which Save always ends with a line break.
        {good.left(good.size() - 1), "The layout file is damaged (line 12). Nothing was changed."},
    };
    for (const refusal& c : cases) {
        manual_layout l = a4_on_sheet("90");
        // Gives the layout a sheet width that differs from the one in the files, so a load that
        // stored the settings before it found the damage further down would show in the
        // comparison.
        l.sh_wd = "500";
        const QString before = l.save_text();
        EXPECT_EQ(l.load_text(c.text), c.message) << c.text.toStdString();
        EXPECT_EQ(l.save_text(), before);
    }
}

// Whatever the window can hold comes back from its own file: a size being retyped, rows
// on sheets typed as any text, and pages the PDF loaded now does not have.
TEST(ManualLayout, LoadTakesBackWhatSaveWrote)
{
    manual_layout l;
    // The size fields are kept as typed text and written that way. Load may therefore not insist
    // on numbers there, or a file saved while a field was empty could not be opened again.
    l.sh_wd = "";
    l.prt_wd = "abc";
    l.rows.push_back(row_of("1", "210", "297", "2.5", "", "10", "300"));
    l.rows.push_back(row_of("2", "210", "297", "0", "90", "10", "300"));
    l.rows.push_back(row_of("3", "210", "297", "-5", "", "10", "300"));
    l.rows.push_back(row_of("4", "210", "297", "abc", "", "10", "300"));
    l.rows.push_back(row_of("12", "210", "297", "99999999999", "", "10", "300"));
    const QString text = l.save_text();
    manual_layout back;
    EXPECT_EQ(back.load_text(text), "");
    EXPECT_EQ(back.rows, l.rows);
    EXPECT_EQ(back.save_text(), text);
    EXPECT_EQ(back.write_settings().sheets, 1000000000)
        << "a sheet beyond any output counts as it stands, for the writer to refuse";

    // "Repeat every" can count more sheets than an output may have; the writer refuses them.
    manual_layout many;
    many.sheet_count = 150000;
    manual_layout many_back;
    EXPECT_EQ(many_back.load_text(many.save_text()), "");
    EXPECT_EQ(many_back.sheet_count, 150000);
    EXPECT_EQ(many_back.sheet_no, "150000");

    // "Repeat every" over the whole table leaves no sheet counted: such a layout loads too.
    manual_layout none = numbered_rows(4);
    none.rows[0][col_sheet] = "1";
    ASSERT_EQ(none.repeat_every("4"), "");
    ASSERT_EQ(none.sheet_count, 0);
    manual_layout none_back;
    EXPECT_EQ(none_back.load_text(none.save_text()), "");
    EXPECT_EQ(none_back.rows, none.rows);
    EXPECT_EQ(none_back.sheet_count, 0);
    EXPECT_EQ(none_back.sheet_no, "0");
    EXPECT_EQ(none_back.save_text(), none.save_text());
}

// A row of fewer than eight fields loads with the cells it lacks empty, and Save then
// writes its eight; a row without its X or Y is neither shown on its sheet nor written
// there, but kept for the writer to name.
TEST(ManualLayout, ARowOfFewerThanEightFieldsLoadsWithTheRestEmpty)
{
    const QString good = "320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n1\n";
    struct short_row {
        QString table;
        QStringList rows; // each as Save writes it
        int placed;       // rows placed on sheet 1, shown and written
        int unplaced;     // rows on a sheet without their place
    };
    // A row needs a sheet, an X and a Y to be placed; an empty scale does not stop it. With a
    // sheet but without X or Y it is counted as unplaced, and without a sheet it is in neither
    // list. So "5~210~297~2" is one unplaced row, while "5~210~297" counts in none.
    const short_row cases[] = {
        {"1~105.83~148.17~1~~10~10~1^2~105.83~148.17~1~90",
         {"1~105.83~148.17~1~~10~10~1", "2~105.83~148.17~1~90~~~"}, 1, 1},
        {"5", {"5~~~~~~~"}, 0, 0},
        {"5~210", {"5~210~~~~~~"}, 0, 0},
        {"5~210~297", {"5~210~297~~~~~"}, 0, 0},
        {"5~210~297~2", {"5~210~297~2~~~~"}, 0, 1},
        {"5~210~297~2~90", {"5~210~297~2~90~~~"}, 0, 1},
        {"5~210~297~1~~10", {"5~210~297~1~~10~~"}, 0, 1},
        {"5~210~297~1~~10~300", {"5~210~297~1~~10~300~"}, 1, 0},
        {"5~210~297~1~~~300~1", {"5~210~297~1~~~300~1"}, 0, 1},
        {"5~210~297~1~~10~~1", {"5~210~297~1~~10~~1"}, 0, 1},
        {"1~210~297~1~~10~300~1\n2~210~297~1~~10~300~1^3~210",
         {"1~210~297~1~~10~300~1", "2~210~297~1~~10~300~1", "3~210~~~~~~"}, 2, 0},
    };
    for (const short_row& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        manual_layout l = a4_on_sheet("90");
        ASSERT_EQ(l.load_text(good + c.table), "");
        QStringList rows;
        for (const manual_row& row : l.rows)
            rows << QStringList(row.begin(), row.end()).join(u'~');
        EXPECT_EQ(rows, c.rows);
        // Saving makes the file regular: short rows grow to eight cells, so "5" becomes "5" with
        // seven "~", and rows that came on separate lines are joined into the one table line with
        // "^".
        EXPECT_EQ(l.save_text(), good + c.rows.join(u'^'));
        int shown = 0;
        // shown() judges by the sheet on display, which loading set to "1" from the sheet count.
        // The placed rows in these cases are all on sheet 1, so both counts can be compared
        // directly.
        for (const manual_row& row : l.rows)
            shown += l.shown(row) ? 1 : 0;
        EXPECT_EQ(shown, c.placed) << "the preview shows the rows the writer places";
        const manual_write_settings s = l.write_settings();
        EXPECT_EQ(static_cast<int>(s.placements.size()), c.placed);
        EXPECT_EQ(static_cast<int>(s.unplaced.size()), c.unplaced);
    }
}

// A row's fields after the eighth are passed over; the row keeps its eight cells.
TEST(ManualLayout, ARowTakesItsFirstEightFields)
{
    const QString good = "320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n1\n";
    manual_layout l = a4_on_sheet("90");
    EXPECT_EQ(l.load_text(good + "1~210~297~1~90~10~20~1~9~10"), "");
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(QStringList(l.rows[0].begin(), l.rows[0].end()).join(u'~'), "1~210~297~1~90~10~20~1");
}

// Lines after the table line add their rows after it, in the file's order.
TEST(ManualLayout, LinesAfterTheTableAddTheirRows)
{
    for (const auto& [table, expected] : std::vector<std::pair<QString, QStringList>>{
             {"1~210~297~~~~~1\n2~210~297~~~~~1^3~210~297~~~~~1", {"1", "2", "3"}},
             {"1~210~297~~~~~1\r\n\r\n4~210~297~~~~~1\r\n", {"1", "4"}},
             {"\n5~210~297~1~~~~1", {"5"}}}) {
        manual_layout l = a4_on_sheet("90");
        EXPECT_EQ(l.load_text("320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n1\n" + table), "");
        QStringList pages;
        for (const manual_row& row : l.rows)
            pages << row[col_page];
        EXPECT_EQ(pages, expected) << table.toStdString();
    }
}

TEST(ManualLayout, NewTakesPagesOffTheSheetsOrClearsTheTable)
{
    for (bool clear : {false, true}) {
        manual_layout l = a4_on_sheet("90", "0.5");
        l.sheet_count = 3;
        l.sheet_no = "3";
        l.back_side = true;
        // Either way the sheet count, the sheet shown and the back side return to their starting
        // values. The argument decides only about the rows: true drops them, false takes them off
        // their sheets.
        l.start_new(clear);
        EXPECT_EQ(l.sheet_count, 1);
        EXPECT_EQ(l.sheet_no, "1");
        EXPECT_FALSE(l.back_side);
        if (clear) {
            EXPECT_TRUE(l.rows.empty());
        } else {
            ASSERT_EQ(l.rows.size(), 1u);
            // Sheet, X and Y are emptied, while the rotation and scale stay with the page, so the
            // choices made for it need not be repeated when it is placed anew.
            EXPECT_EQ(l.rows[0], row_of("1", "210", "297", "", "90", "", "", "0.5"));
        }
    }
}

TEST(ManualLayout, CentresTheSheetsGroupInThePrintArea)
{
    struct centre_case {
        QString left, top, prt_wd, prt_ht;
        manual_row row;
        QString x, y;
    };
    // In the first case the print area spans 10 to 310 across and 10 to 460 down, with its middle
    // at 160, 235. X is 160 - 105 = 55 and Y, the lower edge, 235 + 148.5 = 383.5. In the second
    // the turned page is 297 x 210 and anchored at its upper left, so (320 - 297) / 2 = 11.5 and
    // (475 - 210) / 2 = 132.5.
    const centre_case cases[] = {
        {"10", "10", "300", "450", row_of("1", "210", "297", "1", "", "20", "307"), "55", "383.5"},
        {"0", "0", "320", "475", row_of("1", "210", "297", "1", "90", "10", "10"), "11.5", "132.5"},
        // Already centred: nothing moves, the cells are written again as plain numbers.
        {"0", "0", "320", "475", row_of("1", "100", "75", "1", "", "110.00", "275.00"), "110", "275"},
    };
    for (const centre_case& c : cases) {
        manual_layout l;
        l.left_m = c.left;
        l.top_m = c.top;
        l.prt_wd = c.prt_wd;
        l.prt_ht = c.prt_ht;
        // Assigning the fields does not update the other two margins, so they are derived once the
        // sizes and the left and top margins are set.
        l.derive_right_margin();
        l.derive_bottom_margin();
        l.rows.push_back(c.row);
        // Sheets are compared as text: "01" is not "1", so this row is outside the group. If it
        // counted, it would change the group's extent and be moved as well.
        l.rows.push_back(row_of("2", "210", "297", "01", "", "20", "307")); // another sheet by text
        l.centre();
        EXPECT_EQ(l.rows[0][col_x], c.x);
        EXPECT_EQ(l.rows[0][col_y], c.y);
        EXPECT_EQ(l.rows[1][col_x], "20");
        const QString once = l.save_text();
        l.centre(); // a second run moves nothing
        EXPECT_EQ(l.save_text(), once);
    }
}

TEST(ManualLayout, SheetFillLaysRowsUpwardFromTheBottomLeft)
{
    manual_layout l;
    l.left_m = "10";
    l.top_m = "10";
    l.prt_wd = "300";
    l.prt_ht = "455"; // bottom margin 10
    l.derive_right_margin();
    l.derive_bottom_margin();
    for (int i = 1; i <= 12; ++i)
        l.rows.push_back(row_of(QString::number(i), "100", "150", "", "", "", ""));
    // The arguments are the first row, whether to go on to further sheets, whether to centre the
    // result, and the question asked when the sheet already holds pages. With the second one false
    // the fill ends at the first full sheet.
    EXPECT_TRUE(l.fill_sheets(0, false, false, [] { return true; }));
    // The 300 wide print area holds three pages of 100, at 10, 110 and 210. The first row stands
    // on the bottom margin, 475 - 10 = 465, and each further row lies 150 higher. The third
    // reaches up to 15; a fourth would pass the top margin at 10.
    const std::pair<QString, QString> want[] = {{"10", "465"},  {"110", "465"}, {"210", "465"},
                                                {"10", "315"},  {"110", "315"}, {"210", "315"},
                                                {"10", "165"},  {"110", "165"}, {"210", "165"}};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(l.rows[i][col_sheet], "1");
        EXPECT_EQ(l.rows[i][col_x], want[i].first) << i;
        EXPECT_EQ(l.rows[i][col_y], want[i].second) << i;
    }
    EXPECT_EQ(l.rows[9][col_sheet], ""); // the sheet is full after nine pages

    // The sheet now has contents: "No" changes nothing.
    const QString before = l.save_text();
    EXPECT_FALSE(l.fill_sheets(0, true, false, [] { return false; }));
    EXPECT_EQ(l.save_text(), before);
    // All pages go on to a new sheet; the sheet count grows.
    EXPECT_TRUE(l.fill_sheets(0, true, false, [] { return true; }));
    // Sheet 1 has no room left, so the tenth page opens sheet 2 at the same starting corner. Pages
    // that already had a place keep it.
    EXPECT_EQ(l.rows[9][col_sheet], "2");
    EXPECT_EQ(l.rows[9][col_x], "10");
    EXPECT_EQ(l.rows[9][col_y], "465");
    EXPECT_EQ(l.sheet_count, 2);
    EXPECT_EQ(l.sheet_no, "2");
}

// The next sheet of a fill is the number shown plus one; the count grows only from the
// last sheet, compared by number.
TEST(ManualLayout, SheetFillGoesOnFromTheNumberShown)
{
    const struct {
        const char* shown;
        int count;
        const char* next;
        int count_after;
    } cases[] = {{"1", 1, "2", 2}, {"1.5", 1, "2.5", 1}, {"1", 3, "2", 3}};
    for (const auto& c : cases) {
        manual_layout l;
        l.left_m = "10";
        l.top_m = "10";
        l.prt_wd = "300";
        l.prt_ht = "455";
        l.derive_right_margin();
        l.derive_bottom_margin();
        l.sheet_no = c.shown;
        l.sheet_count = c.count;
        // Nine pages of 100 x 150 fill this print area, so the tenth is the one that forces the
        // step to the next sheet.
        for (int i = 1; i <= 10; ++i)
            l.rows.push_back(row_of(QString::number(i), "100", "150", "", "", "", ""));
        ASSERT_TRUE(l.fill_sheets(0, true, false, [] { return true; }));
        EXPECT_EQ(l.rows[8][col_sheet], c.shown) << c.shown;
        EXPECT_EQ(l.rows[9][col_sheet], c.next) << c.shown;
        EXPECT_EQ(l.sheet_no, c.next) << c.shown;
        EXPECT_EQ(l.sheet_count, c.count_after) << c.shown;
    }
}

TEST(ManualLayout, FillingAllPagesWithAutoCentreGivesTheCentredGrid)
{
    manual_layout l; // the built-in sheet: 320 x 475, print 315 x 450, margins 2.5 and 12.5
    l.load_pages(std::vector<page_size_mm>(4, {148, 210}));
    ASSERT_TRUE(l.fill_sheets(0, true, true, [] { return true; }));
    // Two pages across take 296, and centred on 160 they start at 160 - 148 = 12. Two rows take
    // 420, and centred on 237.5 they end at 447.5 at the bottom, with the upper row 210 higher at
    // 237.5. Without centring the first page would stand at 2.5, 462.5.
    const std::pair<QString, QString> want[] = {{"12", "447.5"}, {"160", "447.5"}, {"12", "237.5"}, {"160", "237.5"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(l.rows[i][col_sheet], "1");
        EXPECT_EQ(l.rows[i][col_x], want[i].first);
        EXPECT_EQ(l.rows[i][col_y], want[i].second);
    }
    // With Duplex only every second row is placed.
    manual_layout d;
    d.duplex = true;
    d.load_pages(std::vector<page_size_mm>(8, {148, 210}));
    // The rows between belong to the back sides, so the fill steps by two. Eight pages give four
    // placements, which just fill the one sheet.
    ASSERT_TRUE(d.fill_sheets(0, true, false, [] { return true; }));
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(d.rows[i][col_sheet], i % 2 == 0 ? "1" : "") << i;
}

namespace {

QStringList column_of(const manual_layout& l, int column)
{
    QStringList out;
    for (const manual_row& row : l.rows)
        out << row[static_cast<std::size_t>(column)];
    return out;
}

} // namespace

TEST(ManualLayout, CopiesRotationsInACycle)
{
    manual_layout l = numbered_rows(5);
    const QStringList r = {"", "90", "180", "270", ""};
    for (int i = 0; i < 5; ++i)
        l.rows[std::size_t(i)][col_r] = r[i];
    // The argument is the index of the last row in the cycle, so 1 repeats the first two
    // rotations, upright and 90, over the whole table. The 180 and 270 further down are
    // overwritten.
    l.copy_rotations(1);
    EXPECT_EQ(column_of(l, col_r), (QStringList{"", "90", "", "90", ""}));
    l.rows[0][col_r] = "270";
    // With -1, no row selected, the cycle is the first row alone and its 270 goes to every row.
    l.copy_rotations(-1);
    EXPECT_EQ(column_of(l, col_r), (QStringList{"270", "270", "270", "270", "270"}));
}

TEST(ManualLayout, RepeatsTheFirstRowsOnLaterSheets)
{
    manual_layout l = numbered_rows(8);
    l.rows[0] = row_of("1", "100", "150", "1", "90", "10", "20", "0.5");
    l.rows[1] = row_of("2", "100", "150", "1", "", "110", "20");
    // "2.7" is cut to 2, so the first two rows are the pattern. Each following pair takes their R,
    // X, Y and scale and a sheet one higher, but keeps its own page and size. Eight rows in pairs
    // make four sheets.
    EXPECT_EQ(l.repeat_every("2.7"), "");
    EXPECT_EQ(column_of(l, col_sheet), (QStringList{"1", "1", "2", "2", "3", "3", "4", "4"}));
    EXPECT_EQ(l.rows[6], row_of("7", "100", "150", "4", "90", "10", "20", "0.5"));
    EXPECT_EQ(l.sheet_count, 4);
    EXPECT_EQ(l.sheet_no, "4");

    // A sheet typed as "1.5" goes on as "2.5", "3.5"; the count takes the whole sheets.
    manual_layout half = numbered_rows(3);
    half.rows[0][col_sheet] = "1.5";
    EXPECT_EQ(half.repeat_every("1"), "");
    EXPECT_EQ(column_of(half, col_sheet), (QStringList{"1.5", "2.5", "3.5"}));
    EXPECT_EQ(half.sheet_count, 3);

    struct refusal {
        QString every, message;
    };
    // "0.5" is cut to 0 and refused just as an empty entry is. A message and an empty text are
    // thus two different outcomes, and only the message means that nothing at all was changed.
    for (const refusal& c : {refusal{"", "Please enter repeat count"}, {"0.5", "Please enter repeat count"},
                             {"9", ""}, {"8", ""}}) { // a unit of the table or more: nothing to repeat, no word
        manual_layout before = numbered_rows(8);
        manual_layout r = before;
        r.sheet_count = 3;
        r.sheet_no = "3";
        EXPECT_EQ(r.repeat_every(c.every), c.message);
        EXPECT_EQ(column_of(r, col_sheet), column_of(before, col_sheet)); // the whole table repeats nothing
        EXPECT_EQ(r.rows, before.rows);
        // A refusal leaves the sheet count; a unit of the table or more sets it to 0.
        EXPECT_EQ(r.sheet_count, c.message.isEmpty() ? 0 : 3) << c.every.toStdString();
        EXPECT_EQ(r.sheet_no, c.message.isEmpty() ? "0" : "3");
    }
}

TEST(ManualLayout, RenumbersForCutStacksAndBooklets)
{
    struct renumber_case {
        int rows;
        bool duplex;
        bool centre_pin;
        QString every;
        QStringList pages; // the first rows' Page cells afterwards
        QString message;
    };
    // With 2x2 and 8 rows there are two sheets, so neighbouring places differ by 2: the third
    // place of the first sheet is 2 x 2 + 1 = 5, and each cut stack runs on from the one before.
    // Duplex swaps the columns of the second sheet, so 2, 4 becomes 4, 2. Of ten rows the last two
    // fill no sheet and keep their numbers.
    const renumber_case cases[] = {
        {8, false, false, "2x2", {"1", "3", "5", "7", "2", "4", "6", "8"}, ""},
        {8, true, false, "2x2", {"1", "3", "5", "7", "4", "2", "8", "6"}, ""},
        {10, false, false, "2x2", {"1", "3", "5", "7", "2", "4", "6", "8", "9", "10"}, ""},
        {4, false, false, "3", {"1", "2", "3", "4"}, "Please enter rows x columns"},
        {4, false, false, "2X2", {"1", "2", "3", "4"}, "Please enter rows x columns"}, // only a small "x" parts them
        {8, false, true, "", {"8", "1", "2", "7", "6", "3", "4", "5"}, ""},
        {24, false, true, "12", {"12", "1", "2", "11", "10", "3", "4", "9", "8", "5", "6", "7", "24", "13", "14", "23"}, ""},
        {12, false, true, "6", {"1", "2", "3", "4"}, "The pages per booklet must be a multiple of 4."},
    };
    for (const renumber_case& c : cases) {
        manual_layout l = numbered_rows(c.rows);
        l.duplex = c.duplex;
        // An empty booklet size takes the whole table as one booklet. The pages go in fours from
        // the outside in: last, first, second, last but one, so 8, 1, 2, 7. With 12 a booklet, the
        // second one starts again at row 13 with 24, 13, 14, 23.
        EXPECT_EQ(c.centre_pin ? l.centre_pin(c.every) : l.cut_stack(c.every), c.message);
        EXPECT_EQ(column_of(l, col_page).mid(0, c.pages.size()), c.pages) << c.every.toStdString();
    }
}

TEST(ManualLayout, SortsRowsLargestFirst)
{
    manual_layout l;
    l.rows.push_back(row_of("1", "210", "297", "", "", "", ""));
    l.rows.push_back(row_of("2", "297", "210", "", "", "", ""));
    l.rows.push_back(row_of("3", "148", "420", "", "", "", ""));
    // All three keys sort downwards, the page number too, so sorting by page gives 3, 2, 1 and
    // does not restore the order in which the pages were loaded.
    l.sort_rows(manual_layout::sort_key::height);
    EXPECT_EQ(column_of(l, col_height), (QStringList{"420", "297", "210"}));
    l.sort_rows(manual_layout::sort_key::width);
    EXPECT_EQ(column_of(l, col_width), (QStringList{"297", "210", "148"}));
    EXPECT_EQ(column_of(l, col_page), (QStringList{"2", "1", "3"})) << "each row moves whole";
    l.sort_rows(manual_layout::sort_key::page);
    EXPECT_EQ(column_of(l, col_page), (QStringList{"3", "2", "1"}));
}

TEST(ManualLayout, SheetCellClickMovesOrRemovesAPage)
{
    struct click_case {
        QString sheet, x;
        bool yes;
        QString question;
        manual_row after;
    };
    // The question depends on the text in the cell: equal to the sheet shown offers removal,
    // anything else a change, so "03" is changed to "3". Removal empties sheet, X and Y; a change
    // writes the sheet alone and leaves an empty X empty. Answering no keeps the row whole.
    const click_case cases[] = {
        {"3", "10", true, "Remove from Sheet 3 ?", row_of("1", "1", "1", "", "90", "", "", "1")},
        {"3", "10", false, "Remove from Sheet 3 ?", row_of("1", "1", "1", "3", "90", "10", "20", "1")},
        {"", "", true, "Change sheet number ?", row_of("1", "1", "1", "3", "90", "", "20", "1")},
        {"03", "10", true, "Change sheet number ?", row_of("1", "1", "1", "3", "90", "10", "20", "1")},
        {"2", "10", false, "Change sheet number ?", row_of("1", "1", "1", "2", "90", "10", "20", "1")},
    };
    for (const click_case& c : cases) {
        manual_layout l;
        l.sheet_no = "3";
        l.rows.push_back(row_of("1", "1", "1", c.sheet, "90", c.x, "20", "1"));
        QStringList asked;
        l.sheet_cell_click(0, [&](const QString& q) {
            asked << q;
            return c.yes;
        });
        EXPECT_EQ(asked, QStringList{c.question});
        EXPECT_EQ(l.rows[0], c.after);
    }
}

TEST(ManualLayout, RightAndBottomMarginsFollowTheLeftAndTopOnes)
{
    manual_layout l; // sheet 320 x 475, print 315 x 450
    // The right margin is what remains of the sheet: 320 - 315 - 2.5 = 2.50. It may become
    // negative, 320 - 315 - 10 = -5.00, and an empty left margin counts as 0.
    const std::pair<QString, QString> cases[] = {{"2.50", "2.50"}, {"10", "-5.00"}, {"", "5.00"}};
    for (const auto& [left, right] : cases) {
        l.left_m = left;
        l.derive_right_margin();
        EXPECT_EQ(l.right_m, right) << left.toStdString();
    }
    l.top_m = "12.5";
    l.derive_bottom_margin();
    EXPECT_EQ(l.bottom_m, "12.50");
    // A new sheet size leaves them until the left or top margin changes again; a typed
    // right margin is the one the alignment uses.
    l.sh_wd = "330";
    EXPECT_EQ(l.right_m, "5.00");
    l.right_m = "20";
    l.rows.push_back(row_of("1", "100", "100", "1", "", "0", "200"));
    // Uses the new sheet width with the typed margin: 330 - 20 - 100 = 210.00. Deriving the margin
    // again at this point would overwrite the 20.
    ASSERT_TRUE(l.align_x(true));
    EXPECT_EQ(l.rows[0][col_x], "210.00");
}

TEST(ManualLayout, PlacesTheClickedPageBesideTheReference)
{
    using side = manual_layout::side;
    struct beside_case {
        const char* what;
        side direction;
        manual_row reference, clicked;
        QString g_x, g_y, x, y;
    };
    // To the right, the new page shares the reference's lower edge; below, its left edge. The page
    // turned by 90 at 20, 400 covers 20 to 170 and 400 to 500, so its neighbour goes to 170 + 5 =
    // 175.00 with Y 500.00. Below it, the half-size page at 180 is anchored at its upper right: 20
    // + 40 = 60.00. Computed cells have two decimals; a coordinate taken over unchanged keeps its
    // text.
    const beside_case cases[] = {
        {"right of an upright page", side::right, row_of("1", "100", "150", "1", "", "20.00", "400.00"),
         row_of("2", "80", "100", "", "", "", ""), "5", "0", "125.00", "400.00"},
        {"right of a turned page", side::right, row_of("1", "100", "150", "1", "90", "20", "400"),
         row_of("2", "80", "100", "", "", "", ""), "5", "0", "175.00", "500.00"},
        {"a 90 page right of a 270 page", side::right, row_of("1", "100", "150", "1", "270", "300", "400"),
         row_of("2", "80", "100", "", "90", "", ""), "0", "0", "300.00", "320.00"},
        {"left of a 270 page", side::left, row_of("1", "100", "150", "1", "270", "300", "400"),
         row_of("2", "80", "100", "", "270", "", ""), "5", "0", "145.00", "400"},
        {"above an upright page", side::above, row_of("1", "100", "150", "1", "", "20.00", "400.00"),
         row_of("2", "100", "150", "", "", "", ""), "0", "5", "20.00", "245.00"},
        {"below, at the new page's own scale", side::below, row_of("1", "100", "150", "1", "90", "20", "400"),
         row_of("2", "80", "100", "", "180", "", "", "0.5"), "0", "0", "60.00", "500.00"},
        {"beside a page that has no place", side::right, row_of("1", "100", "150", "1", "", "", ""),
         row_of("2", "80", "100", "", "", "", ""), "5", "0", "105.00", ""},
        {"beside a free angle: the sheet and the gutter only", side::right,
         row_of("1", "100", "150", "1", "45", "20", "400"), row_of("2", "80", "100", "", "", "7", "9"), "5", "0",
         "12.00", "9"},
    };
    for (const beside_case& c : cases) {
        manual_layout l;
        // The clicked page goes to the sheet shown, 3, even though the reference is on sheet 1.
        l.sheet_no = "3";
        l.g_x = c.g_x;
        l.g_y = c.g_y;
        l.rows = {c.reference, c.clicked};
        // The current page is the reference, so it has to be set before the call. Afterwards the
        // clicked page is current, and a further click would place the next page beside that one.
        l.current_page = 0;
        l.place_beside(1, c.direction, false);
        EXPECT_EQ(l.current_page, 1) << c.what;
        EXPECT_EQ(l.rows[1][col_sheet], "3") << c.what;
        EXPECT_EQ(l.rows[1][col_x], c.x) << c.what;
        EXPECT_EQ(l.rows[1][col_y], c.y) << c.what;
        EXPECT_EQ(l.rows[0], c.reference) << c.what;
    }
}

TEST(ManualLayout, AutoFillBesideStopsAtTheMargin)
{
    using side = manual_layout::side;
    struct cell {
        std::size_t row;
        int column;
        QString text;
    };
    struct fill_case {
        const char* what;
        side direction;
        QString top_m, g_x, g_y;
        std::vector<manual_row> rows;
        std::vector<cell> want;
    };
    // Each page is measured from the row before it. In the first case 20 + 100 + 5 = 125 and 125 +
    // 80 + 5 = 210; the next would start at 295 and end at 375, so it is left off the sheet. In
    // the last case the row on sheet 2 keeps its place, and the next starts from its X: 1 + 50 =
    // 51.00.
    const fill_case cases[] = {
        {"right until a page would end at 375, past 317.5", side::right, "12.50", "5", "0",
         {row_of("1", "100", "150", "1", "", "20.00", "400.00"), row_of("2", "80", "100", "", "", "", ""),
          row_of("3", "80", "100", "", "", "", ""), row_of("4", "80", "100", "", "", "", "")},
         {{1, col_x, "125.00"}, {2, col_x, "210.00"}, {3, col_sheet, ""}}},
        {"above until a page would reach -60, past the top margin 10", side::above, "10", "0", "5",
         {row_of("1", "100", "150", "1", "", "20", "400"), row_of("2", "100", "150", "", "", "", ""),
          row_of("3", "100", "150", "", "", "", "")},
         {{1, col_y, "245.00"}, {2, col_sheet, ""}}},
        {"a page already on a sheet is passed over, the next measured from it", side::right, "12.50", "0", "0",
         {row_of("1", "50", "50", "1", "", "10", "100"), row_of("2", "50", "50", "2", "", "1", "1"),
          row_of("3", "50", "50", "", "", "", "")},
         {{1, col_sheet, "2"}, {2, col_x, "51.00"}, {2, col_y, "1"}}},
    };
    for (const fill_case& c : cases) {
        manual_layout l; // sheet 320, right margin 2.5
        l.top_m = c.top_m;
        l.g_x = c.g_x;
        l.g_y = c.g_y;
        l.rows = c.rows;
        l.current_page = 0;
        l.place_beside(1, c.direction, true);
        for (const cell& w : c.want)
            EXPECT_EQ(l.rows[w.row][static_cast<std::size_t>(w.column)], w.text) << c.what;
        // The selection stays on the page that was clicked and does not run along to the last page
        // the fill placed.
        EXPECT_EQ(l.current_page, 1) << c.what;
    }
}

TEST(ManualLayout, AClickWithNoSideOnlyPutsThePageOnTheSheet)
{
    manual_layout l;
    l.sheet_no = "2";
    l.rows = {row_of("1", "100", "150", "", "X", "", ""), row_of("2", "100", "150", "1", "", "5", "6")};
    l.current_page = -1;
    // Without a side no reference is needed, so a current page of -1 is allowed. An oversize page
    // gets its sheet too, and X and Y stay empty.
    l.place_beside(0, manual_layout::side::none, false);
    EXPECT_EQ(l.rows[0][col_sheet], "2");
    EXPECT_EQ(l.rows[0][col_x], "");
    // This page is already on sheet 1, so it is not pulled over to sheet 2, the one shown; the
    // click only selects it.
    l.place_beside(1, manual_layout::side::none, false);
    EXPECT_EQ(l.rows[1][col_sheet], "1");
    EXPECT_EQ(l.current_page, 1);
    l.place_beside(7, manual_layout::side::right, true); // no such row
    EXPECT_EQ(l.current_page, 1);
}

TEST(ManualLayout, RColumnTurnsQuartersAndIncludesOversizePages)
{
    manual_layout l;
    l.prt_wd = "317";
    l.rows = {row_of("1", "210", "297", "", "", "", ""), row_of("2", "210", "297", "", "45", "", "")};
    QStringList turns;
    // Four clicks lead once round, and upright is written as an empty cell, not "0". No question
    // is asked on the way. A free angle such as 45 is outside this cycle and is refused.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(l.r_cell_click(0, [](const QString&) { return true; }));
        turns << l.rows[0][col_r];
    }
    EXPECT_EQ(turns, (QStringList{"90", "180", "270", ""}));
    EXPECT_FALSE(l.r_cell_click(1, [](const QString&) { return true; }));
    EXPECT_EQ(l.rows[1][col_r], "45");

    struct include_case {
        std::vector<bool> answers;
        QString r, scale;
        QStringList questions;
    };
    // A 500 x 400 page on a 317 x 450 print area is limited by its width: upright 317 / 500 =
    // 0.634, turned 317 / 400 = 0.7925, since 450 / 500 = 0.9 leaves more room. Each yes leads to
    // the next question, and declining to fit includes the page at full size.
    const include_case cases[] = {
        {{false}, "X", "1", {"Include oversize page ?"}},
        {{true, false}, "", "1", {"Include oversize page ?", "Fit to page ?"}},
        {{true, true, false}, "", "0.634", {"Include oversize page ?", "Fit to page ?", "Auto Rotate ?"}},
        {{true, true, true}, "90", "0.7925", {"Include oversize page ?", "Fit to page ?", "Auto Rotate ?"}},
    };
    for (const include_case& c : cases) {
        manual_layout o;
        o.prt_wd = "317";
        o.rows = {row_of("1", "10", "10", "", "", "", ""), row_of("2", "500", "400", "", "X", "", "")};
        o.current_page = 0;
        QStringList asked;
        std::size_t next = 0;
        o.r_cell_click(1, [&](const QString& q) {
            asked << q;
            // at() throws when the answers run out, so a question more than the case expects fails
            // the test instead of reading past the list.
            return c.answers.at(next++);
        });
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(o.rows[1][col_r], c.r);
        EXPECT_EQ(o.rows[1][col_scale], c.scale);
        // Declining the first question leaves the selection where it was. Once the page is
        // included it becomes the current one, though it is still on no sheet.
        EXPECT_EQ(o.current_page, c.answers.front() ? 1 : 0);
        EXPECT_EQ(o.rows[1][col_sheet], "");
    }
}

TEST(ManualLayout, ScatterAndClearWorkOnTheCurrentSheet)
{
    manual_layout l; // sheet 320 x 475, left margin 2.5, bottom margin 12.5
    for (int i = 1; i <= 6; ++i)
        l.rows.push_back(row_of(QString::number(i), "100", "150", "", i == 5 ? "X" : "", "", ""));
    l.rows[0][col_sheet] = "1";
    l.sheet_no = "2";
    std::vector<std::pair<int, int>> bounds;
    int drawn = 0;
    // The first argument is the row to start from. The callback stands in for a random source: it
    // gets the lowest and highest whole number and is asked for angle, X and Y in that order, so
    // row 2 receives 0 + 1, 2 + 2 and 12 + 3. The limits are cut to whole numbers, 317.5 to 317.
    l.scatter(2, [&](int lo, int hi) {
        bounds.push_back({lo, hi});
        return lo + (++drawn);
    });
    // Rows 2, 3 and 5: angle 0..360, X 2..317, Y 12..462.
    ASSERT_EQ(bounds.size(), 9u);
    EXPECT_EQ(bounds[0], std::make_pair(0, 360));
    EXPECT_EQ(bounds[1], std::make_pair(2, 317));
    EXPECT_EQ(bounds[2], std::make_pair(12, 462));
    // Row 1 lies before the starting row and row 4 is marked "X", so neither is put on sheet 2.
    EXPECT_EQ(column_of(l, col_sheet), (QStringList{"1", "", "2", "2", "", "2"}));
    EXPECT_EQ(l.rows[2][col_r], "1");
    EXPECT_EQ(l.rows[2][col_x], "4");
    EXPECT_EQ(l.rows[2][col_y], "15");

    l.rows[4][col_sheet] = "2";
    // Takes the pages of the sheet shown off it, the oversize one included, by emptying sheet, X
    // and Y. Rotations and the "X" mark stay, and row 0 on sheet 1 is not touched.
    l.clear_sheet();
    EXPECT_EQ(column_of(l, col_sheet), (QStringList{"1", "", "", "", "", ""}));
    EXPECT_EQ(l.rows[2][col_x], "");
    EXPECT_EQ(l.rows[2][col_r], "1");
    EXPECT_EQ(l.rows[4][col_r], "X");

    l.current_page = 3;
    // The text is stored as typed, with no check that it is a number, so code that reads these
    // cells has to cope with entries such as "abc". Only a current page outside the table is
    // refused.
    EXPECT_TRUE(l.set_position("12.5", "abc"));
    EXPECT_EQ(l.rows[3][col_x], "12.5");
    EXPECT_EQ(l.rows[3][col_y], "abc");
    l.current_page = 9;
    EXPECT_FALSE(l.set_position("1", "1"));
}

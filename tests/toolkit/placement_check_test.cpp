// The placement check every sheet-building writer makes: boxes against their sheet, the
// sheet against its plate, and the warning the user reads.
#include <gtest/gtest.h>

#include "toolkit/placement_check.h"

using namespace toolkit;

// These tests cover single verdicts first, a box on a sheet and a sheet on a plate, and then the
// placement_check object that gathers such verdicts. Boxes go in through add, which sorts them
// into partly and wholly outside, and warning turns the counts into one sentence, empty when
// everything fits. A box is x, y, width and height measured from the sheet's bottom left corner,
// and the width may be negative.
TEST(PlacementCheck, BoxesLieInsidePartlyOrWhollyOutside)
{
    // A negative width runs to the left of x: {110, 10, -100, 10} covers 10 to 110 and is inside,
    // while {5, 10, -10, 10} covers -5 to 5 and crosses the left edge.
    const struct {
        const char* name;
        sheet_box box;
        // On this 1000 by 700 sheet an overshoot of 0.009 still counts as inside and one of 0.02
        // does not. A box that merely touches the edge from outside has no part on the sheet.
        placement expected;
    } cases[] = {
        {"inside", {10, 10, 100, 100}, placement::inside},
        {"edge to edge", {0, 0, 1000, 700}, placement::inside},
        {"rounding past an edge", {0, 0, 1000.009, 700}, placement::inside},
        {"a hundredth and a bit past", {0, 0, 1000.02, 700}, placement::partly_outside},
        {"past the right edge", {52.83, 40, 1200, 300}, placement::partly_outside},
        {"past the top edge", {10, 600, 100, 101}, placement::partly_outside},
        {"past the left edge", {-9.9, 10, 11.3, 11.3}, placement::partly_outside},
        {"below the bottom edge", {10, -1, 10, 10}, placement::partly_outside},
        {"beyond the right edge", {1001, 10, 10, 10}, placement::wholly_outside},
        {"touching the right edge from outside", {1000, 10, 10, 10}, placement::wholly_outside},
        {"above the top", {10, 710, 10, 10}, placement::wholly_outside},
        {"negative width, inside", {110, 10, -100, 10}, placement::inside},
        {"negative width, past the left edge", {5, 10, -10, 10}, placement::partly_outside},
        {"a stroke of no width on the sheet", {500, 10, 0, 20}, placement::inside},
        {"a stroke of no width beyond it", {1005, 10, 0, 20}, placement::wholly_outside},
        {"a stroke of no width crossing the bottom", {500, -5, 0, 20}, placement::partly_outside},
    };
    for (const auto& c : cases)
        EXPECT_EQ(where_on(c.box, 1000, 700), c.expected) << c.name;
}

TEST(PlacementCheck, SheetAgainstPlate)
{
    const struct {
        const char* name;
        // The offset lifts the sheet on the plate, so it adds to the height: 700 + 120 = 820 fits
        // a plate 820 high but not one of 800. A plate of 0 by 0 means there is none, and any
        // sheet passes.
        double sheet_w, sheet_h, plate_w, plate_h, offset;
        bool fits;
    } cases[] = {
        {"no plate", 5000, 5000, 0, 0, 0, true},
        {"sheet on a larger plate", 907.09, 680.31, 1100, 900, 120, true},
        {"plate as wide as the sheet", 1000, 700, 1000, 900, 0, true},
        {"plate narrower than the sheet", 1190.55, 841.89, 850.39, 566.93, 0, false},
        {"sheet raised past the plate's top", 1000, 700, 1100, 800, 120, false},
        {"sheet just on the plate", 1000, 700, 1100, 820, 120, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheet_fits_plate(c.sheet_w, c.sheet_h, c.plate_w, c.plate_h, c.offset), c.fits) << c.name;
}

TEST(PlacementCheck, WarningCountsAndNames)
{
    placement_check none(QStringLiteral("copy"), QStringLiteral("copies"));
    none.add({0, 0, 10, 10}, 100, 100);
    EXPECT_TRUE(none.fits());
    EXPECT_TRUE(none.warning().isEmpty());

    placement_check copies(QStringLiteral("copy"), QStringLiteral("copies"));
    // Each box runs from 95 to 105 across the right edge at 100. They are added without a name, so
    // the warning has no list in brackets.
    for (int k = 0; k < 3; ++k)
        copies.add({95, 10.0 * k, 10, 10}, 100, 100);
    EXPECT_EQ(copies.partly_outside(), 3);
    EXPECT_EQ(copies.warning(), QStringLiteral("3 copies lie partly outside the sheet"));

    placement_check rows(QStringLiteral("page"), QStringLiteral("pages"));
    // This box covers -5 to 5 and is only partly outside, so its name is not kept; the names
    // listed are those of boxes wholly outside.
    rows.add({-5, 0, 10, 10}, 100, 100, QStringLiteral("row 1"));
    rows.add({500, 0, 10, 10}, 100, 100, QStringLiteral("row 4"));
    rows.add({0, 500, 10, 10}, 100, 100, QStringLiteral("row 7"));
    EXPECT_EQ(rows.wholly_outside_names(), (QStringList{"row 4", "row 7"}));
    EXPECT_EQ(rows.warning(),
              QStringLiteral("1 page lies partly outside the sheet; 2 pages lie wholly outside the sheet (row 4, row 7)"));

    // The third argument replaces "sheet" as the word for the surface in the warning.
    placement_check pieces(QStringLiteral("piece"), QStringLiteral("pieces"), QStringLiteral("page"));
    pieces.add({0, 0, 10, 200}, 100, 100);
    EXPECT_EQ(pieces.warning(), QStringLiteral("1 piece lies partly outside the page"));
}

TEST(PlacementCheck, OverlapNeedsMoreThanAnEdge)
{
    EXPECT_TRUE(boxes_overlap({0, 0, 10, 10}, {5, 5, 10, 10}));
    EXPECT_FALSE(boxes_overlap({0, 0, 10, 10}, {10, 0, 10, 10}));
    EXPECT_FALSE(boxes_overlap({0, 0, 10, 10}, {0, 20, 10, 10}));
    // The second box covers 8 to 12 and reaches 2 into the first. Read without regard to the sign
    // it would seem to start at 12, beyond the first box's edge at 10.
    EXPECT_TRUE(boxes_overlap({0, 0, 10, 10}, {12, 2, -4, 2}));
}

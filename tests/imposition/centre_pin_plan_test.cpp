// The plan of a centre-pin book: padding, sections and their summary, and which pages
// share each sheet side.
#include "imposition/centre_pin/centre_pin_plan.h"
#include "nup_writer_test_support.h" // readable QString values

#include <gtest/gtest.h>

#include <QStringList>

using namespace imposition;

namespace {

// The section fields stay texts, as typed in the window, and plan_sections turns them into
// numbers. The third text says how many full sections follow the small ones; it defaults to "1",
// so a row that leaves it out asks for one.
centre_pin_settings sewn(const QString& sec_pages, const QString& min_pages, const QString& odd = "1")
{
    centre_pin_settings s;
    s.sec_pages = sec_pages;
    s.min_pages = min_pages;
    s.odd_sec_no = odd;
    return s;
}

centre_pin_settings custom(const QString& plan)
{
    centre_pin_settings s;
    s.custom_sec = plan;
    return s;
}

// The sides as "a,b" texts, joined by " / ".
QString sides_text(const std::vector<sheet_side>& sides)
{
    QStringList out;
    // Slot 0 comes first, then slot 1, and a blank slot reads as 0: a side holding page 1 beside a
    // blank gives "1,0".
    for (const sheet_side& s : sides)
        out << QString::number(s.slot[0]) + "," + QString::number(s.slot[1]);
    return out.join(" / ");
}

// Runs the two steps of a layout in their order: book_positions places the pages and blanks, then
// sheet_sides pairs those positions. Each call keeps pages plus blanks equal to the sum of the
// sections, as in 6 pages with 2 blanks for one section of 8.
QString sides_of(int pages, const std::vector<int>& sections, fold_layout layout, bool right = false,
                 int blanks = 0, bool before_last = false)
{
    return sides_text(sheet_sides(book_positions(pages, blanks, before_last), sections, layout, right));
}

} // namespace

TEST(centre_pin_plan, a_booklet_is_padded_to_a_multiple_of_four)
{
    // The column ask is true just where blanks are needed and neither add_blanks nor before_last
    // has settled where they go. With 12 pages nothing is missing, so nothing is asked; 9 pages
    // need 3 blanks to reach 12, so the question comes.
    struct row {
        int pages;
        bool add_blanks, before_last;
        int blanks;
        bool ask;
        std::vector<int> positions;
    };
    const row rows[] = {
        {12, false, false, 0, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {11, false, false, 1, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}},
        {9, false, false, 3, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}},
        {6, true, false, 2, false, {1, 2, 3, 4, 5, 6, 0, 0}},
        {6, false, true, 2, false, {1, 2, 3, 4, 5, 0, 0, 6}},
        {6, true, true, 2, false, {1, 2, 3, 4, 5, 0, 0, 6}}, // before the last page wins
        {10, false, false, 2, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}},
        {1, false, false, 3, true, {1, 0, 0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.pages);
        centre_pin_settings s;
        s.add_blanks = r.add_blanks;
        s.before_last = r.before_last;
        const section_plan plan = plan_sections(r.pages, s);
        EXPECT_TRUE(plan.error.isEmpty());
        EXPECT_EQ(plan.blanks, r.blanks);
        EXPECT_EQ(plan.ask, r.ask);
        // A booklet is one section that holds the whole padded book: 11 pages and 1 blank give
        // {12}. It has no section details to report.
        EXPECT_EQ(plan.sections, std::vector<int>{r.pages + r.blanks});
        EXPECT_EQ(plan.sec_details, QString());
        // The blanks and their place are taken from the plan and not from the row, so this also
        // checks that plan.before_last carries the choice on to book_positions.
        EXPECT_EQ(book_positions(r.pages, plan.blanks, plan.before_last), r.positions);
    }
    // The number is left out for a single page and given for more.
    EXPECT_EQ(padding_question(1), QString("Add a blank page at the end and proceed ?"));
    EXPECT_EQ(padding_question(3), QString("Add 3 blank pages at the end and proceed ?"));
}

TEST(centre_pin_plan, sections_put_the_small_ones_before_the_last_full_ones)
{
    // In the first row 56 pages make three sections of 16 with 8 left over. The 8 becomes one
    // small section, and one full section is held back to follow it: 16, 16, 8, 16. With 50 pages
    // the 2 left over are padded to 8, hence 6 blanks.
    struct row {
        int pages;
        centre_pin_settings settings;
        int blanks;
        std::vector<int> sections;
        const char* details;
    };
    const row rows[] = {
        {56, sewn("16", "8"), 0, {16, 16, 8, 16}, "2x16,1x8,1x16"},
        {50, sewn("16", "8"), 6, {16, 16, 8, 16}, "2x16,1x8,1x16"},
        {72, sewn("16", "4"), 0, {16, 16, 16, 4, 4, 16}, "3x16,2x4,1x16"},
        {64, sewn("16", "4"), 0, {16, 16, 16, 16}, "4x16"},
        {40, sewn("16", "8"), 0, {16, 8, 16}, "1x16,1x8,1x16"},
        {26, sewn("16", "8"), 6, {16, 16}, "2x16"},            // the padding fills a whole section
        {22, sewn("12", "8"), 6, {12, 12}, "1x12,1x12"},       // four of the blanks belong to no section
        {56, sewn("16", "8", "0"), 0, {16, 16, 16, 8}, "3x16,1x8,0x16"},
        {56, sewn("16", "8", "2"), 0, {16, 8, 16, 16}, "1x16,1x8,2x16"},
        {56, sewn("16", "8", ""), 0, {16, 16, 16, 8}, "3x16,1x8,x16"}, // blank: none after the small ones
        {40, sewn("16", "8", ""), 0, {16, 16, 8}, "2x16,1x8,x16"},
        {64, sewn("16", "8", ""), 0, {16, 16, 16, 16}, "4x16"},
        {36, sewn("16.9", "4"), 0, {16, 4, 16}, "1x16,1x4,1x16"}, // whole pages only
        {56, sewn("016", "08", " 1"), 0, {16, 16, 8, 16}, "2x016,1x08, 1x016"}, // the fields' texts as typed
        {64, sewn("16 ", "8"), 0, {16, 16, 16, 16}, "4x16 "},
        {152, custom("8x16,1x8,1x16"), 0, {16, 16, 16, 16, 16, 16, 16, 16, 8, 16}, "8x16,1x8,1x16"},
        {24, custom("1X16, 2x4"), 0, {16, 4, 4}, "1X16, 2x4"},
        {24, custom("1x16,16,,2x4"), 0, {16, 4, 4}, "1x16,16,,2x4"}, // items of no pages place nothing
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.details);
        const section_plan plan = plan_sections(r.pages, r.settings);
        ASSERT_TRUE(plan.error.isEmpty()) << plan.error.toStdString();
        EXPECT_EQ(plan.blanks, r.blanks);
        // None of these settings turns on add_blanks or before_last, so whenever blanks are needed
        // the plan has to ask.
        EXPECT_EQ(plan.ask, r.blanks > 0);
        EXPECT_FALSE(plan.before_last);
        EXPECT_EQ(plan.sections, r.sections);
        EXPECT_EQ(plan.sec_details, QString(r.details));
    }
}

TEST(centre_pin_plan, plans_that_would_drop_or_invent_pages_are_refused)
{
    struct row {
        int pages;
        centre_pin_settings settings;
        const char* error;
    };
    // The limits follow from the page count: 40 pages hold two full sections of 16, so 0 to 2 may
    // stand after the small ones, while 10 pages hold none and even the default 1 is refused. The
    // plan 8x16,1x8,1x16 adds up to 128 + 8 + 16 = 152 pages, too many for 150 and 8 short for
    // 160.
    const row rows[] = {
        {20, sewn("0", "4"), "Pages per section should be more than 0."},
        {20, sewn("x", "4"), "Pages per section should be more than 0."},
        {20, sewn("18", "4"), "Pages per section should be in multiples of 4."},
        {50, sewn("16", ""), "Pages 49 to 50 belong to no section. Fill in Min. pages in the odd section."},
        {50, sewn("16", "0"), "Pages 49 to 50 belong to no section. Fill in Min. pages in the odd section."},
        {10, sewn("16", "4"), "Sections before last should be from 0 to 0 for this file."},
        {40, sewn("16", "8", "3"), "Sections before last should be from 0 to 2 for this file."},
        {150, custom("8x16,1x8,1x16"), "Custom Sections hold more pages than the file's 150."},
        {160, custom("8x16,1x8,1x16"), "Custom Sections hold 152 pages; the file has 160."},
        {16, custom("   "), "Custom Sections hold 0 pages; the file has 16."},
        {16, custom("1x-4,1x16"), "Pages/Section should be in multiples of 4."},
        {16, custom("99999999999999x16"), "Custom Sections hold more pages than the file's 16."},
        {16, custom("1x99999999999996"), "Custom Sections hold more pages than the file's 16."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.error);
        const section_plan plan = plan_sections(r.pages, r.settings);
        EXPECT_EQ(plan.error, QString(r.error));
        // A refused plan carries no sections, so there is no partial layout that a caller could go
        // on with.
        EXPECT_TRUE(plan.sections.empty());
    }
    // A huge section size never runs into a huge padding.
    EXPECT_FALSE(plan_sections(10, sewn("99999999999996", "99999999999996")).error.isEmpty());
}

TEST(centre_pin_plan, sheet_sides_pair_pages_for_folding_and_nesting)
{
    using L = fold_layout;
    // In one section the two positions of a side add up to the section's size plus one: 1+8, 7+2,
    // 3+6 and 5+4 all give 9. Consecutive sides are the front and back of one sheet, so page 2
    // lies in the slot that backs page 1.
    EXPECT_EQ(sides_of(8, {8}, L::vertical), QString("1,8 / 7,2 / 3,6 / 5,4"));
    EXPECT_EQ(sides_of(8, {8}, L::horizontal), QString("8,1 / 2,7 / 6,3 / 4,5"));
    // Right binding swaps the two slots of a horizontal side, 8,1 becoming 1,8. The next check
    // shows that a vertical layout does not change with it.
    EXPECT_EQ(sides_of(8, {8}, L::horizontal, true), QString("1,8 / 7,2 / 3,6 / 5,4"));
    EXPECT_EQ(sides_of(8, {8}, L::vertical, true), QString("1,8 / 7,2 / 3,6 / 5,4"));
    EXPECT_EQ(sides_of(4, {4}, L::horizontal), QString("4,1 / 2,3"));
    EXPECT_EQ(sides_of(12, {8, 4}, L::vertical), QString("1,8 / 7,2 / 3,6 / 5,4 / 9,12 / 11,10"));
    EXPECT_EQ(sides_of(12, {8, 4}, L::horizontal), QString("8,1 / 2,7 / 6,3 / 4,5 / 12,9 / 10,11"));
    // Padded booklets: the blanks at the end, or before the back cover.
    EXPECT_EQ(sides_of(6, {8}, L::vertical, false, 2), QString("1,0 / 0,2 / 3,6 / 5,4"));
    // The positions are 1 2 3 4 5 0 0 6, so page 6 moves to position 8 and shares the outer side
    // with page 1, while the blanks at positions 6 and 7 fall beside pages 3 and 2.
    EXPECT_EQ(sides_of(6, {8}, L::vertical, false, 2, true), QString("1,6 / 0,2 / 3,0 / 5,4"));
    EXPECT_EQ(sides_of(10, {12}, L::horizontal, false, 2), QString("0,1 / 2,0 / 10,3 / 4,9 / 8,5 / 6,7"));
    EXPECT_EQ(sides_of(10, {12}, L::horizontal, false, 2, true), QString("10,1 / 2,0 / 0,3 / 4,9 / 8,5 / 6,7"));

    const std::vector<sheet_side> book =
        sheet_sides(book_positions(72, 0, false), {16, 16, 16, 8, 16}, L::vertical, false);
    ASSERT_EQ(book.size(), 36u);
    // Each section takes one side for every two pages. The three sections of 16 use sides 0 to 23,
    // the section of 8 uses 24 to 27, and the last one starts at 28 with pages 57 and 72.
    EXPECT_EQ(sides_text({book.begin() + 24, book.begin() + 28}), QString("49,56 / 55,50 / 51,54 / 53,52"));
    EXPECT_EQ(sides_text({book.begin() + 28, book.begin() + 30}), QString("57,72 / 71,58"));
}

TEST(centre_pin_plan, each_section_opens_on_its_first_side_and_counts_its_sheets)
{
    // 40 pages in sections of 16, 8, 16: 20 sides; sections open on output pages 1, 9, 13.
    const section_plan plan = plan_sections(40, sewn("16", "8"));
    const std::vector<sheet_side> sides =
        sheet_sides(book_positions(40, 0, false), plan.sections, fold_layout::horizontal, false);
    ASSERT_EQ(sides.size(), 20u);
    EXPECT_EQ(sides_text({sides.begin() + 8, sides.begin() + 12}), QString("24,17 / 18,23 / 22,19 / 20,21"));
    for (std::size_t i = 0; i < sides.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sides[i].opens_section, i == 0 || i == 8 || i == 12);
        // The index of the side that opens the current section; the section's own counts are
        // measured from it.
        const int first = i < 8 ? 0 : i < 12 ? 8 : 12;
        EXPECT_EQ(sides[i].section, i < 8 ? 1 : i < 12 ? 2 : 3);
        EXPECT_EQ(sides[i].side, static_cast<int>(i) - first + 1);
        // Sheets count from 0 and sides from 1 within a section, two sides to a sheet. Index 11 is
        // side 4 of the second section, on its sheet (11 - 8) / 2 = 1.
        EXPECT_EQ(sides[i].sheet, (static_cast<int>(i) - first) / 2);
    }
}

TEST(centre_pin_plan, a_section_that_starts_blank_counts_on_with_the_section_before)
{
    // Sections of 4, 4 and 4, the second all blanks: its sides open nothing, keep the first
    // section's number and count its sides and sheets (and so its creep) on.
    const std::vector<sheet_side> sides =
        sheet_sides({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8}, {4, 4, 4}, fold_layout::vertical, false);
    ASSERT_EQ(sides.size(), 6u);
    struct expected {
        bool opens;
        int section, side, sheet;
    };
    // The blank section adds its two sides to the first, as sides 3 and 4 on sheet 1. The third
    // section starts with page 5, so it opens as number 2 and its counts start again.
    const expected want[] = {{true, 1, 1, 0}, {false, 1, 2, 0}, {false, 1, 3, 1},
                             {false, 1, 4, 1}, {true, 2, 1, 0}, {false, 2, 2, 0}};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sides[i].opens_section, want[i].opens);
        EXPECT_EQ(sides[i].section, want[i].section);
        EXPECT_EQ(sides[i].side, want[i].side);
        EXPECT_EQ(sides[i].sheet, want[i].sheet);
    }
}

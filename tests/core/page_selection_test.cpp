/*
 * Runs the same page text through three expanders and holds each to its own column of one table,
 * so that their differences are pinned as firmly as their agreements. Two of them give framed
 * lists, with a comma at both ends, and the third gives a plain list. Further tests cover lists
 * whose lowest page is 0, and the lookup that depends on the framing commas.
 */
#include "core/page_selection.h"

#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

// One text and count feed all three functions, so a row shows where they part: "7-3" selects
// nothing in the framed lists, while the plain selection counts down 7,6,5,4,3.
struct selection_case {
    const char* text;
    std::int64_t count;
    const char* page_list;      // framed, page_list field
    const char* page_list_only; // framed, album's second field
    const char* selection;      // plain, page_selection
};

// Page count 10 unless given; pages outside 1..count are never produced.
const selection_case cases[] = {
    {"1,5-7,12", 10, ",1,5,6,7,", ",1,5,6,7,", "1,5,6,7"},
    {" 1 - 3 , 8 ", 10, ",1,2,3,8,", ",1,2,3,8,", "1,2,3,8"},
    {"", 10, ",1,2,3,4,5,6,7,8,9,10,", "", ""},
    {"Odd", 10, ",1,3,5,7,9,", ",1,3,5,7,9,", "1,3,5,7,9"},
    {"odd", 10, ",1,3,5,7,9,", ",1,3,5,7,9,", "1,3,5,7,9"},
    {"EVEN", 10, ",2,4,6,8,10,", ",2,4,6,8,10,", "2,4,6,8,10"},
    {"Odd", 0, ",", ",", ""},
    {"All", 3, ",1,2,3,", ",1,2,3,", "1,2,3"},
    {"Right, Left", 3, ",1,2,3,", ",1,2,3,", "1,2,3"},
    {"Bottom,Top", 3, ",1,2,3,", ",1,2,3,", "1,2,3"},
    {"Others", 3, ",Others,", ",1,2,3,", "Others"},
    {"7-3", 10, ",", ",", "7,6,5,4,3"},
    {"2-L-1", 10, ",2,3,4,5,6,7,8,9,", ",2,3,4,5,6,7,8,9,", "2,1"},
    {"L-1", 10, ",9,", ",9,", "1"},
    {"1,4...", 10, ",1,4,7,10,", ",1,4...,", "1,4,7,10"},
    {"10,7...", 10, ",10,", ",10,7...,", "10"},
    {"10,7...", 4, ",4,", ",7...,", "4"},
    {"12-14", 10, ",", ",", ""},
    {"1,1", 10, ",1,1,", ",1,1,", "1,1"},
    {"5-", 10, ",", ",", "5,4,3,2,1"},
    {"-3", 10, ",1,2,3,", ",1,2,3,", "1,2,3"},
    {"1-3-5", 10, ",1,2,3,", ",1,2,3,", "1,2,3"},
    {"2.9-4.1", 10, ",2,3,4,", ",2,3,4,", "2,3,4"},
    {"1,,2", 10, ",1,,2,", ",1,,2,", "1,,2"},
    {"x", 10, ",x,", ",x,", "x"},
    {"0,11,3", 10, ",3,", ",3,", "3"},
    {"8-12", 10, ",8,9,10,", ",8,9,10,", "8,9,10"},
    {"12-8", 10, ",", ",", "10,9,8"},
    // Huge ranges and progressions cost no more than the page count.
    {"1-2000000000", 3, ",1,2,3,", ",1,2,3,", "1,2,3"},
    {"2000000000-1", 3, ",", ",", "3,2,1"},
    {"-9999999999999999999-2", 3, ",1,2,3,", ",1,2,3,", "1,2,3"},
    {"-2000000000,-1999999997...", 4, ",1,4,", ",1,2,3,4,1,2,3,4,", "1,4"},
    {"2000000000,1...", 5, ",", ",1...,", ""},
    {"1999999995,1999999994...", 5, ",5,", ",1999999994...,", "5"},
    // A step of zero ends.
    {"3,3...", 10, ",3,", ",3,3...,", "3"},
    {"...", 10, ",", ",...,", ""},
};

TEST(page_selection, expanders_agree_with_the_table)
{
    for (const selection_case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // The page text follows each check because a failure would otherwise not say which row of
        // the table it came from.
        EXPECT_EQ(core::page_list_pages(text, c.count), c.page_list) << c.text;
        EXPECT_EQ(core::page_list_only_pages(text, c.count), c.page_list_only) << c.text;
        EXPECT_EQ(core::page_selection(text, c.count), c.selection) << c.text;
    }
}

TEST(page_selection, a_list_of_pages_numbered_from_0_keeps_page_0)
{
    // The third argument below makes 0 the lowest page. "-4,-2..." steps by 2 through -4, -2, 0,
    // 2, 4 and keeps 0, 2 and 4, while "All" still begins at 1.
    const struct {
        const char* text;
        const char* framed;
    } rows[] = {{"0", ",0,"},           {"-3", ",0,1,2,3,"}, {"0-2,5", ",0,1,2,5,"}, {"-4,-2...", ",0,2,4,"},
                {"All", ",1,2,3,4,5,"}, {"-9", ",0,1,2,3,4,5,"}, {"-1,x", ",0,1,x,"}};
    for (const auto& r : rows)
        EXPECT_EQ(core::page_list_pages(r.text, 5, 0), r.framed) << r.text;
    // Page 0 stays in range even when the count is 0.
    EXPECT_EQ(core::page_list_pages("0", 0, 0), ",0,");
}

TEST(page_selection, framed_lists_are_searched_between_commas)
{
    const QString framed = core::page_list_pages("1,5-10,12", 12);
    EXPECT_EQ(framed, ",1,5,6,7,8,9,10,12,");
    EXPECT_TRUE(core::framed_list_has(framed, 1));
    EXPECT_TRUE(core::framed_list_has(framed, 12));
    // The digit 2 occurs inside "12", so only a search for the number between its commas answers
    // no here.
    EXPECT_FALSE(core::framed_list_has(framed, 2));
    EXPECT_FALSE(core::framed_list_has(framed, 11));
}

} // namespace

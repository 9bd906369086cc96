// Page groups: the join tool's page text and option boxes turned into the pages of each
// output page, and the texts refused with a message.
#include "imposition/common/page_groups.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace imposition;

namespace {

// The plan's groups written back, ";" between groups.
QString groups_of(const page_group_plan& plan)
{
    // The text comes from group_text, so the expected strings hold its spelling and not the typed
    // one: "3R" comes back as "3R180", "x" or an empty item as "0", and a turn of 0 is dropped.
    QStringList texts;
    for (const page_group& g : plan.groups)
        texts << group_text(g);
    return texts.join(u';');
}

// Takes a plain function pointer, to which a lambda converts only if it captures nothing. The
// setter works on default options, so each set below differs from the defaults only in the fields
// it names.
page_group_options with(void (*set)(page_group_options&))
{
    page_group_options o;
    set(o);
    return o;
}

} // namespace

TEST(common_page_groups, texts_and_boxes_give_the_groups_of_each_output_page)
{
    struct row {
        const char* text;
        int pages;
        page_group_options options;
        const char* groups;
        // Counts the page numbers a pattern runs past the end of the file, not the "0" places:
        // "1,2..." on 5 pages ends with page 6 and gives 1, while "6,0" from the facing boxes
        // gives 0.
        int blank_pages;
        // False where a "^" remains inside a group. In "1,2;^..." the group holding only "^" drops
        // out of the pattern, so the plan is still a single row.
        bool single_row;
    };
    const page_group_options none;
    // Reverses each group when a size is typed: "3" on 7 pages gives "3,2,1;6,5,4;7". With no text
    // the one group of all pages keeps its order.
    const auto vertical = with([](page_group_options& o) { o.vertical = true; });
    // The last page joins the first, and the rest pair up in order. With 7 pages, page 6 is left
    // without a partner and gets an empty place, "6,0"; a single page stands alone.
    const auto facing_cover = with([](page_group_options& o) { o.facing = o.cover = true; });
    const auto facing_cover_vertical = with([](page_group_options& o) { o.facing = o.cover = o.vertical = true; });
    // Without the cover the first page stands alone, and so does a last page left over: 6 pages
    // give "1;2,3;4,5;6".
    const auto facing = with([](page_group_options& o) { o.facing = true; });
    // Swaps every second pair, starting with the second; right_left starts with the first. Both
    // act only when the text is exactly "2", and an odd page count fills the last pair with "0".
    const auto left_right = with([](page_group_options& o) { o.left_right = true; });
    const auto right_left = with([](page_group_options& o) { o.right_left = true; });
    const auto before = with([](page_group_options& o) { o.last_before = true; });
    const auto after = with([](page_group_options& o) { o.last_after = true; });
    // The last two pages become the backgrounds of the others, the first of them for odd pages and
    // the second for even ones. On 5 pages these are 4 and 5, giving "4,1;5,2;4,3"; on 2 pages
    // nothing is left to lay over them, and the pair stays "1,2".
    const auto odd_even = with([](page_group_options& o) { o.odd_even_background = true; });
    const auto odd_even_front = with([](page_group_options& o) { o.odd_even_foreground = true; });
    const auto background = with([](page_group_options& o) { o.background = true; });
    // Pages not chosen still get a group, but alone: on 5 pages, 2 and 4 stand without page 5.
    // With chosen_pages left unset, every page but the last gets the background.
    const auto some_background = with([](page_group_options& o) {
        o.background = true;
        o.chosen_pages = QStringLiteral("1,3");
    });
    const auto foreground = with([](page_group_options& o) { o.foreground = true; });
    // A pattern moves on by the highest page it names: "1,4;2,3..." steps by 4, so its second
    // round is "5,8;6,7", and rounds stop once the file's pages are covered. A text without comma,
    // semicolon or dots is a group size, so "3R90" alone means three pages to a group, not a
    // turned page.
    const row rows[] = {
        // Typed groups, items, turns.
        {"1,2;3,4", 4, none, "1,2;3,4", 0, true},
        {"1,3,4", 4, none, "1,3,4", 0, true},
        {"3R90,1", 4, none, "3R90,1", 0, true},
        {"1,x,2", 2, none, "1,0,2", 0, true},
        {"R90,1", 1, none, "0R90,1", 0, true},
        {"2.9,1abc", 2, none, "2,1", 0, true},
        {"3R90.5,3Rx,3R90R", 3, none, "3R90,3,3R180", 0, true},
        {" 1 , 2 ; 3 ", 3, none, "1,2;3", 0, true},
        {"1,0,2", 2, none, "1,0,2", 0, true},
        {"1,,2", 2, none, "1,0,2", 0, true},
        {"3R90,3R,3r270,3R-90,3R450,3R0", 3, none, "3R90,3R180,3R270,3R270,3R90,3", 0, true},
        // An empty place keeps its turn, read as a page's is (any angle: nothing is drawn).
        {"0R90,1", 1, none, "0R90,1", 0, true},
        {"1,0R,xR270,0R-90,0R450,0R45,0R0,x", 1, none, "1,0R180,0R270,0R270,0R90,0R45,0,0", 0, true},
        {"1,2,^,3,4", 4, none, "1,2,^,3,4", 0, false},
        // Group size, or every page.
        {"", 5, none, "1,2,3,4,5", 0, true},
        {"", 5, vertical, "1,2,3,4,5", 0, true},
        {"3", 7, none, "1,2,3;4,5,6;7", 0, true},
        {"3", 7, vertical, "3,2,1;6,5,4;7", 0, true},
        {"3R90", 4, none, "1,2,3;4", 0, true},
        {"3.7", 7, none, "1,2,3;4,5,6;7", 0, true},
        {"9", 3, none, "1,2,3", 0, true},
        {"1", 3, none, "1;2;3", 0, true},
        {"2", 6, none, "1,2;3,4;5,6", 0, true},
        {"2", 4, vertical, "2,1;4,3", 0, true},
        // Repeating patterns.
        {"1,4;2,3...", 8, none, "1,4;2,3;5,8;6,7", 0, true},
        {"1,2...", 5, none, "1,2;3,4;5,6", 1, true},
        {"1,2\u2026", 4, none, "1,2", 0, true},
        {"1,2... ", 4, none, "1,2", 0, true}, // "..." not the last three characters: a list
        {" 1,2...", 4, none, "1,2;3,4", 0, true},
        {"1,0,-2,x,...", 2, none, "1,0,0,0,0;2,0,0,0,0", 0, true},
        {"2R90,R90...", 4, none, "2R90,0;4R90,0", 0, true},
        {"1,0R90...", 2, none, "1,0;2,0", 0, true},
        {"1,2,^,3,4...", 8, none, "1,2,^,3,4;5,6,^,7,8", 0, false},
        {"1,0...", 3, none, "1,0;2,0;3,0", 0, true},
        {"2R90,1...", 4, none, "2R90,1;4R90,3", 0, true},
        {"1,2;^...", 4, none, "1,2;3,4", 0, true},
        {"1,2,3...", 7, none, "1,2,3;4,5,6;7,8,9", 2, true},
        // Option boxes, which win over the text.
        {"1,2;3,4", 8, facing_cover, "8,1;2,3;4,5;6,7", 0, true},
        {"", 8, facing_cover_vertical, "1,8;3,2;5,4;7,6", 0, true},
        {"", 7, facing_cover, "7,1;2,3;4,5;6,0", 0, true},
        {"", 6, facing, "1;2,3;4,5;6", 0, true},
        {"", 5, facing, "1;2,3;4,5", 0, true},
        {"", 1, facing_cover, "1", 0, true},
        {"2", 6, left_right, "1,2;4,3;5,6", 0, true},
        {"2", 6, right_left, "2,1;3,4;6,5", 0, true},
        {"2", 5, left_right, "1,2;4,3;5,0", 0, true},
        {"2 ", 6, left_right, "1,2;3,4;5,6", 0, true}, // not "2" as typed: two pages to a group
        {" 2", 6, right_left, "1,2;3,4;5,6", 0, true},
        {"3", 6, left_right, "1,2,3;4,5,6", 0, true},
        {"", 4, before, "4,1;4,2;4,3", 0, true},
        {"", 4, after, "1,4;2,4;3,4", 0, true},
        {"", 1, before, "1", 0, true},
        {"", 6, odd_even, "5,1;6,2;5,3;6,4", 0, true},
        {"", 6, odd_even_front, "1,5;2,6;3,5;4,6", 0, true},
        {"", 5, odd_even, "4,1;5,2;4,3", 0, true},
        {"", 2, odd_even, "1,2", 0, true},
        {"", 5, background, "5,1;5,2;5,3;5,4", 0, true},
        {"", 5, some_background, "5,1;2;5,3;4", 0, true},
        {"", 3, foreground, "1,3;2,3", 0, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(QStringLiteral("%1 on %2 pages").arg(QString::fromUtf8(r.text)).arg(r.pages).toStdString());
        const page_group_plan plan = build_page_groups(QString::fromUtf8(r.text), r.pages, r.options);
        EXPECT_EQ(plan.error, QString());
        EXPECT_EQ(groups_of(plan), QString::fromUtf8(r.groups));
        EXPECT_EQ(plan.blank_pages, r.blank_pages);
        EXPECT_EQ(plan.single_row, r.single_row);
    }
}

TEST(common_page_groups, a_pattern_tells_how_many_blank_pages_it_added)
{
    EXPECT_EQ(build_page_groups("1,2...", 5).blank_pages_warning(), "Warning. 1 blank pages added.");
    // Four pages a round need two rounds for 5 pages, reaching page 8: 8 - 5 = 3. An exact fit, as
    // in the next check, gives an empty text.
    EXPECT_EQ(build_page_groups("1,2,3,4...", 5).blank_pages_warning(), "Warning. 3 blank pages added.");
    EXPECT_EQ(build_page_groups("1,2...", 4).blank_pages_warning(), QString());
}

// An empty group is an empty place, as an empty item is: a blank page, told.
TEST(common_page_groups, an_empty_group_is_a_blank_page_and_is_told)
{
    struct row {
        const char* text;
        int pages;
        const char* groups;
        const char* warning;
    };
    // A trailing ";" opens a group too, so "1,2;" has an empty group 2. In the pattern the empty
    // group comes out twice but is told once, numbered by its place in the pattern.
    const row rows[] = {
        {"1,2;;3", 3, "1,2;0;3", "Join pages: group 2 is empty: a blank page stands in its place."},
        {"1,2;", 3, "1,2;0", "Join pages: group 2 is empty: a blank page stands in its place."},
        {"1,2;;3,4...", 8, "1,2;0;3,4;5,6;0;7,8",
         "Join pages: group 2 of the pattern is empty: a blank page stands in its place in every repeat."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const page_group_plan plan = build_page_groups(QString::fromUtf8(r.text), r.pages);
        EXPECT_EQ(plan.error, QString());
        EXPECT_EQ(groups_of(plan), QString::fromUtf8(r.groups));
        // Compares the whole list, so a second warning, or one per repeat, fails the row.
        EXPECT_EQ(plan.warnings, QStringList{QString::fromUtf8(r.warning)});
    }
}

TEST(common_page_groups, pages_the_file_lacks_and_malformed_texts_are_refused_with_a_message)
{
    struct row {
        const char* text;
        int pages;
        const char* error;
    };
    // The kind of text decides the message: "-2" alone is refused as a group size, but as a list
    // item it is "not a page". A number too big for an int is still quoted in full as typed, and
    // "9R" is reported as page 9 without its turn. Patterns such as "0..." name no page, so they
    // have no step to repeat by.
    const row rows[] = {
        {"1,5", 3, "Join pages: page 5 is named, but the file has 3 pages."},
        {"1;2", 1, "Join pages: page 2 is named, but the file has 1 page."},
        {"1,-2", 3,
         "Join pages: \"-2\" is not a page. Write a page number (\"3\"), a page turned with R "
         "(\"3R90\", \"3R\" for 180), \"0\" for an empty place or \"^\" for a new row."},
        {"1,99999999999", 3, "Join pages: page 99999999999 is named, but the file has 3 pages."},
        {"1,3R45", 3, "Join pages: \"3R45\" turns by 45 degrees; a page turns by 90, 180 or 270 only."},
        {"1;^", 3, "Join pages: group 2 holds no page."},
        {"...", 3, "Join pages: the pattern \"...\" names no page to repeat."},
        {"0...", 3, "Join pages: the pattern \"0...\" names no page to repeat."},
        {"^...", 3, "Join pages: the pattern \"^...\" names no page to repeat."},
        {"0", 3, "Join pages: \"0\" is neither a number of pages to a group nor a list of pages such as \"1,2;3,4\"."},
        {"^", 3, "Join pages: \"^\" is neither a number of pages to a group nor a list of pages such as \"1,2;3,4\"."},
        {"1,9R", 3, "Join pages: page 9 is named, but the file has 3 pages."},
        {"abc", 3, "Join pages: \"abc\" is neither a number of pages to a group nor a list of pages such as \"1,2;3,4\"."},
        {"-2", 3, "Join pages: \"-2\" is neither a number of pages to a group nor a list of pages such as \"1,2;3,4\"."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const page_group_plan plan = build_page_groups(QString::fromUtf8(r.text), r.pages);
        EXPECT_FALSE(plan.ok());
        EXPECT_EQ(plan.error, QString::fromUtf8(r.error));
    }
}

TEST(common_page_groups, items_read_alone)
{
    // One item serves all the calls, so each successful read has to overwrite what the one before
    // left.
    group_item item;
    QString error;
    ASSERT_TRUE(read_group_item(u"^", 1, item, error));
    EXPECT_EQ(item.kind, group_item_kind::row_break);
    ASSERT_TRUE(read_group_item(u"", 1, item, error));
    // A default group_item is the empty place. As the item held a row break just before, this also
    // shows that the kind is reset.
    EXPECT_EQ(item, group_item{});
    ASSERT_TRUE(read_group_item(u"2R", 2, item, error));
    // Page 2 of 2 is accepted, so the limit is inclusive; page 3 is refused next, and a number
    // beyond int range is refused rather than wrapped round to a valid page.
    EXPECT_EQ(item, (group_item{group_item_kind::page, 2, 180}));
    EXPECT_FALSE(read_group_item(u"3", 2, item, error));
    EXPECT_FALSE(read_group_item(u"99999999999", 2, item, error));
}

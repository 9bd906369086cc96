// The page orders of the Document Pages tool: centre-pin breakups, interleaving and
// calendar order, and the refusals that come instead of an order.
#include <gtest/gtest.h>

#include "pagetools/page/page_orders.h"

namespace {

// The refusal given is the one expected (none when `expected` is empty).
bool told(const QString& error, const char* expected)
{
    // An empty expectation needs its own test because every string starts with the empty one, so
    // startsWith alone would let any refusal pass. Otherwise only the beginning is compared, and
    // the wording after it may change freely.
    return *expected == 0 ? error.isEmpty() : error.startsWith(expected);
}

// The rows fill the fields by position, so a new field has to go last or every row has to change.
struct centre_pin_case {
    const char* code;
    int pages;
    const char* ranges; // empty: refused
    const char* error;
};

TEST(PageOrders, CentrePinBreakups)
{
    // Each section takes half its size from the front of what is left and half from the back.
    // CP4+12 on 16 pages gives 1-2 and 15-16, then 3-8 and 9-14. A lone size repeats, and a
    // remainder makes a smaller last section: CP8 on 20 pages ends with 9-10,11-12. Several sizes
    // do not repeat, so CP8+4 is refused for 16 pages.
    const centre_pin_case cases[] = {
        {"CP8+8", 16, "1-4,13-16,5-8,9-12", ""},
        {"cp8+8", 16, "1-4,13-16,5-8,9-12", ""},
        {"CP8", 32, "1-4,29-32,5-8,25-28,9-12,21-24,13-16,17-20", ""},
        {"CP4+12", 16, "1-2,15-16,3-8,9-14", ""},
        {"CP16", 16, "1-8,9-16", ""},
        {"CP8", 20, "1-4,17-20,5-8,13-16,9-10,11-12", ""},
        {"CP8+4", 16, "", "Section breakup should add upto 16"},
        {"CP8", 18, "", "Pages should be in multiples of four"},
        {"CP8", 4, "", "Section breakup should add upto 4"},
        // Sizes that would repeat without end, and names that are no sizes.
        {"CP0", 16, "", "Type the centre pin sections"},
        {"CP", 16, "", "Type the centre pin sections"},
        {"CP-4", 16, "", "Type the centre pin sections"},
        {"CP8+8/x", 16, "", "Type the centre pin sections"},
        {"CP999999999999999", 16, "", "Section breakup should add upto 16"},
        // Each size is the number its item begins with; only a character that would
        // change the output's path is refused.
        {"CP8a+8", 16, "1-4,13-16,5-8,9-12", ""},
        {"CP8.9+8.9", 16, "1-4,13-16,5-8,9-12", ""},
        {"CP8.5", 16, "", "Section breakup should add upto 16"},
        {"CP8+8\\x", 16, "", "Type the centre pin sections"},
        {"CP8+8:x", 16, "", "Type the centre pin sections"},
    };
    for (const centre_pin_case& c : cases) {
        // Declared inside the loop so that a refusal from one row cannot be taken for the next
        // row's.
        QString error;
        EXPECT_EQ(pagetools::centre_pin_ranges(c.code, c.pages, error), QString(c.ranges)) << c.code;
        EXPECT_TRUE(told(error, c.error))
            << c.code << ": " << error.toStdString();
    }
    EXPECT_TRUE(pagetools::is_centre_pin_code("cP4"));
    EXPECT_FALSE(pagetools::is_centre_pin_code("1-4"));
}

struct order_case {
    const char* name;
    int pages;
    // The number of sections when interleaving, but the number of pages taken at a time for the
    // calendar.
    std::int64_t count;
    // Read by the Interleave test only; the Calendar rows hold false to fill the position.
    bool with_last;
    std::vector<int> order; // empty: refused with `error`
    const char* error;
};

TEST(PageOrders, Interleave)
{
    // Ten pages in two sections are 1-5 and 6-10, and one page is taken from each in turn: 1, 6,
    // 2, 7. The sections must be equal, so 10 pages in 3 are refused. With the last page set, the
    // count does not matter, and a count of 0 is accepted.
    const order_case cases[] = {
        {"two sections", 10, 2, false, {1, 6, 2, 7, 3, 8, 4, 9, 5, 10}, ""},
        {"three sections", 9, 3, false, {1, 4, 7, 2, 5, 8, 3, 6, 9}, ""},
        {"five sections", 10, 5, false, {1, 3, 5, 7, 9, 2, 4, 6, 8, 10}, ""},
        {"one section", 3, 1, false, {1, 2, 3}, ""},
        {"uneven sections", 10, 3, false, {}, "Insufficient number of pages."},
        {"no section", 10, 0, false, {}, "Type the number of sections"},
        {"every page with the last", 4, 0, true, {1, 4, 2, 4, 3, 4}, ""},
        {"one page with the last", 1, 2, true, {}, "There is no page to interleave"},
    };
    for (const order_case& c : cases) {
        QString error;
        // An empty expected order also proves that a refusal hands back no partial order.
        EXPECT_EQ(pagetools::interleave_order(c.pages, c.count, c.with_last, error), c.order) << c.name;
        EXPECT_TRUE(told(error, c.error)) << c.name;
    }
}

TEST(PageOrders, Calendar)
{
    // Pages come in turn from the front and the back, and a pair keeps its rising order: 1, 2, 11,
    // 12. When the pairs are odd in number, the middle one is placed once, as 5, 6 of ten. The row
    // with 9 pages and a count of 3 breaks both rules and fixes which refusal comes first.
    const order_case cases[] = {
        {"one at a time", 10, 1, false, {1, 10, 2, 9, 3, 8, 4, 7, 5, 6}, ""},
        {"two at a time", 12, 2, false, {1, 2, 11, 12, 3, 4, 9, 10, 5, 6, 7, 8}, ""},
        {"two at a time, ten", 10, 2, false, {1, 2, 9, 10, 3, 4, 7, 8, 5, 6}, ""},
        {"two at a time, six", 6, 2, false, {1, 2, 5, 6, 3, 4}, ""},
        {"an odd count", 9, 1, false, {}, "Insufficient number of pages."},
        {"an odd count before the sections", 9, 3, false, {}, "Insufficient number of pages."},
        {"three at a time", 10, 3, false, {}, "Sectons should be 1 or 2"},
        {"none at a time", 10, 0, false, {}, "Sectons should be 1 or 2"},
    };
    for (const order_case& c : cases) {
        QString error;
        EXPECT_EQ(pagetools::calendar_order(c.pages, c.count, error), c.order) << c.name;
        EXPECT_TRUE(told(error, c.error)) << c.name;
    }
}

} // namespace

// Section lists as they are typed: "<count>x<pages>" items joined by ",".
#include "imposition/common/section_list.h"

#include <gtest/gtest.h>

using namespace imposition;

TEST(common_section_list, items_read_whole_counts_and_pages)
{
    struct row {
        const char* text;
        std::vector<std::pair<std::int64_t, std::int64_t>> items;
    };
    const row rows[] = {
        {"8x16,1x8,1x16", {{8, 16}, {1, 8}, {1, 16}}},
        {"1x8+4", {{1, 8}}},           // an inner section is not counted
        {" 2X8 , 16.9x4.5", {{2, 8}, {16, 4}}}, // upper case, blanks, fractions cut
        {"16", {{16, 0}}},             // no "x": no pages
        {"1x8,,x4", {{1, 8}, {0, 0}, {0, 4}}},
        {"1x-2x9", {{1, -2}}},         // only what stands between the first two "x"
        {"", {{0, 0}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        std::vector<std::pair<std::int64_t, std::int64_t>> got;
        for (const section_item& item : section_items(r.text))
            got.emplace_back(item.count, item.pages);
        EXPECT_EQ(got, r.items);
    }
}

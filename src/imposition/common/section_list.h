#pragma once
// A list of book sections as it is typed: items "<count>x<pages>" joined by ",", as in
// "8x16,1x8,1x16" (eight sections of 16 pages, one of 8, one of 16). Used where a plan is
// imposed and where imposed sheets are put back in reading order.
#include <QString>

#include <cstdint>
#include <vector>

namespace imposition {

struct section_item {
    std::int64_t count = 0; // the whole number before the first "x"; 0 for none
    std::int64_t pages = 0; // the whole number after it ("8+4" reads 8); 0 without an "x"
    double size = 0;        // the number after it, fraction kept ("8.5x" reads 8.5)
};

/// The items in their order; "X" separates as "x" does, blanks round a number are passed
/// over, and an empty item gives a section count of 0.
std::vector<section_item> section_items(const QString& text);

} // namespace imposition

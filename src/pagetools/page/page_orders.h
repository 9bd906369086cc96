#pragma once
// The page orders of the Document Pages tool that need arithmetic of their own: the
// centre-pin breakup of a code such as "CP8+8", the interleave of equal sections (or of
// every page with the last one) and the calendar order. Each takes the input's page count
// and either gives the order or refuses the input with the message the user is told.
#include <QString>
#include <cstdint>
#include <vector>

namespace pagetools {

/// True when `text` is a centre-pin code: it begins with "CP" in either case.
bool is_centre_pin_code(const QString& text);

/// The page ranges that bring the pages of nested centre-pin sections together, front
/// part of each section first: "CP8+8" on 16 pages gives "1-4,13-16,5-8,9-12". A single
/// size repeats until the sizes cover the pages ("CP8" on 20 pages: 8, 8, 4). Empty, with
/// `error` set, for a page count that is not a multiple of four, sizes that do not add up
/// to it, a size below 1, or a code holding anything but numbers, "+" and blanks (the
/// code becomes part of the output's name).
QString centre_pin_ranges(const QString& code, int pages, QString& error);

/// The first page of each of `sections` equal sections, then the second of each, and so
/// on (10 pages in 2 sections: 1,6,2,7,3,8,4,9,5,10); with `with_last`, every page but the
/// last followed by the last (1,4,2,4,3,4). Empty, with `error` set, when the sections do
/// not divide the pages, there are fewer than one, or there is no page to pair.
std::vector<int> interleave_order(int pages, std::int64_t sections, bool with_last, QString& error);

/// Pages dealt alternately from the front and the back, `per_turn` (1 or 2) at a time:
/// 10 pages one at a time give 1,10,2,9,3,8,4,7,5,6; 12 two at a time give
/// 1,2,11,12,3,4,9,10,5,6,7,8. Empty, with `error` set, for an odd page count or another
/// count per turn.
std::vector<int> calendar_order(int pages, std::int64_t per_turn, QString& error);

} // namespace pagetools

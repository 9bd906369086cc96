#pragma once
// How many copies a sheet holds: counted in 64 bits (a count that comes from dividing a
// sheet by a page's size may be any size) and bounded alike by every imposition tool.
#include <QString>

#include <cstdint>
#include <optional>

namespace imposition {

// More copies than this on one sheet is taken for a typing error and refused.
inline constexpr std::int64_t max_copies = 10000;

/// How many of `size` with `gap` between them fit in `room` (never negative; above
/// max_copies the count is max_copies + 1).
std::int64_t fitting(double room, double size, double gap);
/// A typed count cut toward zero, at most max_copies + 1 (0 for none).
std::int64_t typed_count(std::optional<double> typed);

/// The message for a sheet that holds more than max_copies copies.
QString too_many_copies_message();

} // namespace imposition

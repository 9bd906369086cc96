#pragma once
// Layout arithmetic the n-up writers share.
#include "imposition/nup/nup_settings.h"

#include <QString>

#include <cstdint>

namespace imposition {

// More copies than this on one sheet is taken for a typing error and refused.
inline constexpr std::int64_t max_copies = 10000;

/// How many of `size` with `gap` between them fit in `room` (never negative; above
/// max_copies the count is max_copies + 1).
std::int64_t fitting(double room, double size, double gap);
/// A typed count cut toward zero, at most max_copies + 1.
std::int64_t typed_count(const QString& text);

/// "Fit to Page" and the scale fields applied to a page of page_w x page_h points, for a
/// usable print area of opx x opy with gutters ogx, ogy. False with `error` set when
/// fitting has no counts, or the result is no usable size.
bool fit_and_scale(const nup_settings& s, double opx, double opy, double ogx, double ogy,
                   double& page_w, double& page_h, QString& error);

/// The message for a sheet that holds more than max_copies copies.
QString too_many_copies_message();

} // namespace imposition

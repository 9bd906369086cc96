#pragma once
// The marks a variable-data run draws around its cards, in the caller's coordinates, with
// the colour and line width in force (they set neither).
#include "engine/pdf_engine.h"

#include <QString>
#include <cstdint>

namespace vd {

/// The card whose outer rectangle (bleed included) has its lower-left corner at (x, y).
struct card_box {
    double x = 0, y = 0, width = 0, height = 0;
    double bleed = 0;  // outer edge to trim line
    double offset = 0; // outer edge to the mark's inner end, signed
    double length = 0;
};

/// Cut marks continuing the card's trim lines outward: the left side when `column` is 0
/// or 1, the bottom when `row` is 0 or 1, the right when `column` is 0 or equals
/// `columns`, the top when `row` is 0 or equals `rows`; two lines a side, stroked as one
/// path. The counts are the numbers as typed: a count with a fraction has no last column
/// (or row), so no card of the grid gets marks on that side.
void cut_marks(engine::pdf_engine& pdf, const card_box& card, std::int64_t column, std::int64_t row, double columns,
               double rows);

/// The registration marks beside a row of cards, drawn for the card in the first column.
struct row_marks {
    double row_width = 0;                                // left edge of the first card to the right edge of the last
    double card_height = 0;                              // C
    double bleed = 0, width = 0, height = 0, offset = 0; // B, W, H, O in points
    // Half of the mark width plus the offset, converted as one length.
    double half_width_offset = 0;
    double width_offset = 0; // W + O converted as one length
    double half_height = 0;  // H / 2 converted
};

/// "Rectangle", "Circle" or "Cross Hair" at "Die Top", "Design Top", "Die Bottom" or
/// "Design Bottom"; any other kind or height draws nothing.
void draw_row_marks(engine::pdf_engine& pdf, const row_marks& m, const QString& kind, const QString& align);

} // namespace vd

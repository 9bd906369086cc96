#include "imposition/nup/work_turn.h"

namespace imposition {

std::vector<std::vector<std::int64_t>> work_sheets(work_style style, std::int64_t page_count, std::int64_t columns,
                                                   std::int64_t rows, bool fill_blanks)
{
    std::vector<std::vector<std::int64_t>> sheets;
    const std::int64_t n = columns * rows;
    if (n <= 0 || page_count <= 0)
        return sheets;
    // The page slots, with filler slots up to whole sheets.
    const std::int64_t slot_count = (page_count + n - 1) / n * n;
    // The page each slot shows: slot s shows page s; a filler slot repeats the document
    // from page 1 or stays empty (0).
    const auto p_p = [&](std::int64_t slot) -> std::int64_t {
        if (slot <= page_count)
            return slot;
        return fill_blanks ? (slot - page_count - 1) % page_count + 1 : 0;
    };
    const bool turn = style == work_style::turn;
    // Along the paired direction: `across` cells, the front half first.
    const std::int64_t across = turn ? columns : rows, lines = turn ? rows : columns;
    const std::int64_t half = across / 2;
    for (std::int64_t k = 0; k * n < slot_count; ++k) {
        std::vector<std::int64_t> cells;
        cells.reserve(static_cast<std::size_t>(n));
        for (std::int64_t line = 1; line <= lines; ++line)
            for (std::int64_t c = 1; c <= across; ++c) {
                const std::int64_t in_line = c <= half ? 2 * c - 1 : 2 * (across - c) + 2;
                cells.push_back(p_p(k * n + (line - 1) * across + in_line));
            }
        sheets.push_back(std::move(cells));
    }
    return sheets;
}

} // namespace imposition

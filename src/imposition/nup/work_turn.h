#pragma once
// Work-and-turn and work-and-tumble layout: which page stands in which cell of a sheet.
#include <cstdint>
#include <vector>

namespace imposition {

enum class work_style { turn, tumble };

/// The sheets of a work-and-turn (or tumble) run: for each sheet, the page in each cell
/// in visiting order (turn: row by row from the bottom, each row from the left; tumble:
/// column by column from the left, each column from the bottom); 0 marks an empty cell.
/// Pages are taken as front and back pairs (1 and 2, 3 and 4, ...): each front stands in
/// the front half (left columns, or lower rows) and its back in the mirrored cell of the
/// other half. Cells beyond the last page repeat the document from page 1 when
/// `fill_blanks` is set, else stay empty. `columns` (turn) or `rows` (tumble) is even.
std::vector<std::vector<std::int64_t>> work_sheets(work_style style, std::int64_t page_count, std::int64_t columns,
                                                   std::int64_t rows, bool fill_blanks);

} // namespace imposition

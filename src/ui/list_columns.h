#pragma once
// Column-wide text alignment of a list box: every cell of the column, those added later
// included, shows its text so aligned (vertically centred), moved `offset` pixels from
// there (negative: to the left), its editing and painting as the list's other columns
// have them.
//
//   ui::align_list_column(*list_box("variable_box"), 1, Qt::AlignRight, -2);
#include <Qt>

class QHeaderView;
class QPainter;
class QRect;
class QString;

namespace ui {

class list_box;

void align_list_column(list_box& box, int column, Qt::Alignment alignment, int offset = 0);
/// The offset a column's text is shown at (0 for a column not aligned by the call above).
int list_column_offset(const list_box& box, int column);

/// The width a column needs to show `heading` whole in `header`: the text and the
/// header's margins on either side.
int heading_width_needed(const QHeaderView& header, const QString& heading);

/// Sets each column but the last to its width of `widths` ("80,60,..."), or wider, to
/// just what its heading needs, where that width would cut the heading; the last column
/// takes what they leave. Called after the headings change.
void fit_columns_to_headings(list_box& box, const QString& widths);

/// The click rule of the gradient stop lists and the card orientation list: a click in the
/// second column ("Loc", the angle) opens that cell for typing, a click elsewhere only
/// selects. The click goes on to select its row, so the result is always false.
bool location_cell_click(list_box& box, int row, int column);

/// The thin grid of a list's cell: its left and top edges in a quarter-point black line.
/// Returns false: the cell's own background is painted as well.
bool paint_cell_hairlines(QPainter& p, const QRect& cell);

} // namespace ui

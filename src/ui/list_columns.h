#pragma once
// Column-wide text alignment of a list box: every cell of the column, those added later
// included, shows its text so aligned (vertically centred), its editing and painting as
// the list's other columns have them.
//
//   ui::align_list_column(*list_box("variable_box"), 1, Qt::AlignRight);
#include <Qt>

namespace ui {

class list_box;

void align_list_column(list_box& box, int column, Qt::Alignment alignment);

} // namespace ui

#pragma once
// Small pieces the two PDF information windows share.
#include <QPainter>
#include <QStringList>

#include "ui/ui.h"

namespace pdftools {

/// The drop button's caption while files are dragged over it: green for a
/// file named ".pdf" (any letter case), red for any other file.
void colour_drop_caption(ui::push_button& button, const QStringList& files);

/// The thin grid of the windows' lists: the cell's left and top edges.
void draw_cell_grid(QPainter& p, const QRect& cell);

/// The horizontal alignment of every paragraph of a text area, now and later.
void set_text_alignment(ui::text_area& area, Qt::Alignment alignment);

} // namespace pdftools

#pragma once
// Checking that every row of a list shows the hairlines along its cells' top and left
// edges, the selected row included.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

#include "ui/controls.h"

namespace vexa_test {

// Selects `selected` and looks at the first cell of each row of `box`: its top and left
// edge must be darker than the cell just inside them, whatever the cell's background.
inline void expect_hairlines_on_every_row(ui::list_box* box, int selected)
{
    box->set_list_index(selected);
    box->setFocus();
    const QImage drawn = box->viewport()->grab().toImage();
    for (int row = 0; row < box->row_count(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const QRect cell = box->visualRect(box->model()->index(row, 0));
        const int inside = drawn.pixelColor(cell.left() + 3, cell.top() + 3).lightness();
        EXPECT_LT(drawn.pixelColor(cell.left(), cell.top() + 3).lightness(), inside - 15) << "the left edge";
        EXPECT_LT(drawn.pixelColor(cell.left() + 3, cell.top()).lightness(), inside - 15) << "the top edge";
    }
}

// Paints one white 20 x 10 cell through `paint` (a list's cell-background handler, or the
// list's own hook for it): the cell's left and top edges are drawn, its inside is left
// alone and the answer is false, so the list still paints the cell as usual.
template <class Paint>
inline void expect_cell_hairlines(const Paint& paint)
{
    QImage cell(20, 10, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter g(&cell);
    EXPECT_FALSE(paint(g, 0, 0, QRect(0, 0, 20, 10))) << "the list draws the background too";
    g.end();
    EXPECT_NE(cell.pixel(0, 5), QColor(Qt::white).rgb()) << "the left hairline";
    EXPECT_NE(cell.pixel(10, 0), QColor(Qt::white).rgb()) << "the top hairline";
    EXPECT_EQ(cell.pixel(10, 5), QColor(Qt::white).rgb()) << "the inside";
}

// The same check for a painter that takes only the painter and the cell.
inline void expect_cell_painter_draws_hairlines(const std::function<bool(QPainter& p, const QRect& cell)>& paint)
{
    expect_cell_hairlines([&](QPainter& p, int, int, const QRect& cell) { return paint(p, cell); });
}

} // namespace vexa_test

#pragma once
// Checking that every row of a list shows the hairlines along its cells' top and left
// edges, the selected row included, and that a cell background painter draws them alone.
#include <functional>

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

// Runs `paint` on a white 20 by 10 cell: it must leave the background to the list (return
// false) and draw the cell's left and top edge and nothing inside. Returns the cell drawn.
inline QImage expect_paints_hairlines(const std::function<bool(QPainter&, const QRect&)>& paint)
{
    QImage cell(20, 10, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter g(&cell);
    EXPECT_FALSE(paint(g, QRect(0, 0, 20, 10))) << "the list draws the background too";
    g.end();
    EXPECT_NE(cell.pixel(0, 5), QColor(Qt::white).rgb()) << "the left hairline";
    EXPECT_NE(cell.pixel(10, 0), QColor(Qt::white).rgb()) << "the top hairline";
    EXPECT_EQ(cell.pixel(10, 5), QColor(Qt::white).rgb()) << "the inside";
    return cell;
}

// The same check through a list's cell-background handler (or the list's own hook for it),
// which also takes the row and column.
template <class Paint>
inline void expect_cell_hairlines(const Paint& paint)
{
    expect_paints_hairlines([&](QPainter& p, const QRect& cell) { return paint(p, 0, 0, cell); });
}

} // namespace vexa_test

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

// A cell painter called on a white 20 x 10 cell: it draws the cell's left and top edges,
// leaves the rest, and returns false so that the list draws the text as well.
inline void expect_cell_painter_draws_hairlines(const std::function<bool(QPainter& p, const QRect& cell)>& paint)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        EXPECT_FALSE(paint(p, QRect(0, 0, 20, 10)));
    }
    const QRgb white = QColor(Qt::white).rgb();
    EXPECT_NE(image.pixel(0, 5), white) << "the left edge";
    EXPECT_NE(image.pixel(10, 0), white) << "the top edge";
    EXPECT_EQ(image.pixel(10, 5), white) << "inside the cell";
}

} // namespace vexa_test

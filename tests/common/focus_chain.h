#pragma once
// Checking the order in which Tab moves the keyboard focus through a window.
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vexa_test {

// Checks that Tab leads from each of `order` to the next, passing over the window's
// other widgets.
inline void expect_focus_order(const std::vector<QWidget*>& order)
{
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget* next = order[i - 1]->nextInFocusChain();
        while (next != order[i - 1] && std::find(order.begin(), order.end(), next) == order.end())
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i]) << "after " << order[i - 1]->objectName().toStdString();
    }
}

} // namespace vexa_test

#pragma once
// The order in which Tab moves the keyboard focus through a window's controls.
#include <QWidget>

#include <vector>

namespace ui {

/// Tab moves the keyboard focus through `widgets` in this order.
inline void set_focus_order(const std::vector<QWidget*>& widgets)
{
    for (std::size_t i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

} // namespace ui

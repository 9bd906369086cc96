#pragma once
// Checking the order in which Tab moves the keyboard focus through a window.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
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

// The widget Tab moves the keyboard focus to from `from`: the next one in the focus
// chain that Tab may stop in and that is enabled and shown.
inline QWidget* tab_from(QWidget* from)
{
    QWidget* next = from->nextInFocusChain();
    while (next != from && !((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible()))
        next = next->nextInFocusChain();
    return next;
}

// Checks that Tab, going once round the window from `start` (a control it stops in),
// stops in none of `skipped`.
inline void expect_tab_passes_by(QWidget* start, const std::vector<QWidget*>& skipped)
{
    QWidget* w = start;
    for (int n = 0; n < 1000; ++n) {
        w = tab_from(w);
        EXPECT_EQ(std::find(skipped.begin(), skipped.end(), w), skipped.end())
            << "Tab stops in " << w->objectName().toStdString();
        if (w == start || w == w->window())
            break;
    }
}

// Checks that each of `fields`, holding `text`, selects its whole text when it takes the
// focus by a click (Qt selects it by itself only for Tab). `window` is made active first.
inline void expect_focus_selects_all(QWidget* window, const std::vector<QLineEdit*>& fields,
                                     const QString& text = QStringLiteral("12"))
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (QLineEdit* f : fields) {
        ASSERT_TRUE(f->isEnabled() && f->isVisible()) << f->objectName().toStdString();
        f->setText(text);
        window->setFocus(Qt::OtherFocusReason);
        f->clearFocus();
        QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(f->width() / 2, f->height() / 2));
        QCoreApplication::processEvents(); // what the click left queued runs, as after a real one
        EXPECT_TRUE(f->hasFocus()) << f->objectName().toStdString();
        EXPECT_EQ(f->selectedText(), text) << f->objectName().toStdString();
    }
}

// Checks that a click puts the keyboard focus into each of `widgets`.
inline void expect_click_focuses(const std::vector<QWidget*>& widgets)
{
    for (QWidget* w : widgets) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(w->window()->focusWidget(), w) << "a click focuses " << w->objectName().toStdString();
    }
}

} // namespace vexa_test

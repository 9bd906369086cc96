#pragma once
// Runs a function when the mouse goes down on a widget that has no press handler of its
// own (a read-only field, a swatch); the press then goes on to the widget as usual.
#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

namespace ui {

class press_filter : public QObject {
public:
    /// Watches `widget` and is deleted with it.
    press_filter(QObject* widget, std::function<void()> pressed) : QObject(widget), pressed_(std::move(pressed))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            pressed_();
        return false;
    }

private:
    std::function<void()> pressed_;
};

} // namespace ui

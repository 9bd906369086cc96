#pragma once
// Runs a function when the mouse goes down on a widget that has no press handler of its
// own (a read-only field, a swatch); the press then goes on to the widget as usual.
//
//   ui::on_press(text_field("bg_name"), [this] { choose_background(); });
#include <QEvent>
#include <QObject>
#include <QWidget>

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

/// Runs `pressed` on every press on `widget` (the filter belongs to the widget).
inline void on_press(QWidget* widget, std::function<void()> pressed)
{
    new press_filter(widget, std::move(pressed));
}

} // namespace ui

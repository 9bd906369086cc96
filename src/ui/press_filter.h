#pragma once
// A press on a control that has no click of its own (a read-only text field): the
// filter runs `pressed` on every mouse press and lets the control handle it as usual.
//
//   ui::on_press(text_field("bg_name"), [this] { choose_background(); });
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

namespace ui {

class press_filter : public QObject {
public:
    press_filter(QObject* parent, std::function<void()> pressed) : QObject(parent), pressed_(std::move(pressed)) {}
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
    widget->installEventFilter(new press_filter(widget, std::move(pressed)));
}

} // namespace ui

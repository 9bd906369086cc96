#pragma once
// A window's timer with the framework's modes: off, once (fires one time, then
// is off) and repeating. Handlers run on the user-interface thread from the
// event loop, which includes nested loops (message boxes, blocking shows).
//
// A timer made with its window (a timer row of the layout) starts counting when
// it is made but never fires before the window's Event_Open has returned: it
// fires `period` after creation or as soon as Event_Open has finished, whichever
// comes later. One that its window's open hook asks to fire_when_open() does not wait
// its period: it fires on the event loop's first pass after the open hook has returned.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "ui/control.h"

namespace ui {

class timer : public QObject, public control {
public:
    explicit timer(QObject* parent = nullptr);
    std::function<void()> on_action;

    timer_mode mode() const { return mode_; }
    /// Switching to once or repeating (re)starts the count; off stops it.
    void set_mode(timer_mode m);
    int period() const { return period_; }
    /// A new period restarts a running count.
    void set_period(int ms);
    /// Starts the count again from zero.
    void reset();
    /// The first count is dropped: a timer made with its window fires on the event
    /// loop's first pass once the window's Event_Open has returned (a running one, on the
    /// next pass); a repeating timer then counts its period as ever.
    void fire_when_open();

    QWidget* widget() override { return nullptr; }
    void apply(const control_record& r) override;

    /// Tests only: every period is multiplied by this (0.02 turns a second into 20 ms).
    static double time_scale;

private:
    friend class window;
    void hold();    // made with its window: wait for the open hook
    void release(); // the open hook has returned
    void stop();    // the window closed
    void fire();
    void start(int first_ms);
    int scaled(int ms) const;

    QTimer qt_;
    timer_mode mode_ = timer_mode::off;
    int period_ = 0;
    bool held_ = false;
    bool no_wait_ = false; // fire_when_open(): the held count is dropped
    QElapsedTimer since_;
};

} // namespace ui

/*
 * Drives a QTimer through the off, once and repeating modes and calls on_action when it fires.
 * Mode and period changes go through start(), which between hold() and release() only restarts the
 * elapsed clock; release() then starts the QTimer with what is left of the period.
 */
#include "ui/timer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

double timer::time_scale = 1.0;

timer::timer(QObject* parent) : QObject(parent)
{
    qt_.setTimerType(Qt::PreciseTimer);
    connect(&qt_, &QTimer::timeout, this, [this] { fire(); });
}

int timer::scaled(int ms) const
{
    // Rounds to the nearest millisecond: 30 ms at a scale of 0.02 becomes 1, not 0.
    return std::max(0, int(std::lround(ms * time_scale)));
}

void timer::start(int first_ms)
{
    since_.start();
    if (held_)
        return; // counts from now; fires once the window has opened
    qt_.setSingleShot(mode_ == timer_mode::once);
    qt_.start(std::max(0, first_ms));
}

void timer::set_mode(timer_mode m)
{
    mode_ = m;
    if (m == timer_mode::off)
        qt_.stop();
    else
        start(scaled(period_));
}

void timer::set_period(int ms)
{
    period_ = std::max(0, ms);
    if (mode_ != timer_mode::off)
        start(scaled(period_));
}

void timer::reset()
{
    if (mode_ != timer_mode::off)
        start(scaled(period_));
}

void timer::apply(const control_record& r)
{
    period_ = std::max(0, r.period);
    mode_ = r.mode;
    if (mode_ != timer_mode::off)
        start(scaled(period_));
}

void timer::fire_when_open()
{
    if (held_)
        no_wait_ = true;
    else if (mode_ != timer_mode::off)
        start(0);
}

void timer::hold()
{
    held_ = true;
    since_.start();
}

void timer::release()
{
    if (!held_)
        return;
    held_ = false;
    const bool no_wait = std::exchange(no_wait_, false);
    // With a period of 500 and 200 ms elapsed, 300 remain; after 700 ms the wait is 0, not
    // negative.
    if (mode_ != timer_mode::off)
        start(no_wait ? 0 : std::max<qint64>(0, scaled(period_) - since_.elapsed()));
}

void timer::stop()
{
    mode_ = timer_mode::off;
    qt_.stop();
}

void timer::fire()
{
    if (mode_ == timer_mode::once) {
        // Off is set before the handler runs, so a handler that calls set_mode() to start again is
        // not overruled.
        mode_ = timer_mode::off;
        qt_.stop();
    } else if (mode_ == timer_mode::repeating && qt_.interval() != scaled(period_)) {
        qt_.setInterval(scaled(period_)); // the first interval was the rest of a held count
    } else if (mode_ == timer_mode::off) {
        return;
    }
    notify(on_action);
}

} // namespace ui

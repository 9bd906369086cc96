// Opening, closing and disposing windows; the blocking show and its guard.
#include <QTest>
#include <QTimer>

#include "sample_window.h"
#include "ui_test.h"

using ui::kind;
using ui::record;

namespace {

/// A window whose close box may be refused.
class guarded_window : public sample_window {
public:
    bool refuse = false;

protected:
    bool Event_CancelClose() override
    {
        calls << "Event_CancelClose";
        return refuse;
    }
};

} // namespace

using window_life = ui_test;

TEST_F(window_life, close_runs_the_close_hook_and_deletes_later)
{
    QPointer<sample_window> w = open<sample_window>();
    EXPECT_TRUE(w->frame()->isVisible());
    w->close();
    ASSERT_TRUE(w) << "deleted later, not at once";
    EXPECT_EQ(w->calls.last(), "Event_Close");
    EXPECT_TRUE(w->is_closed());
    EXPECT_FALSE(w->frame()->isVisible());
    flush();
    EXPECT_FALSE(w);
}

TEST_F(window_life, no_handler_runs_once_the_window_is_closing)
{
    QPointer<sample_window> w = open<sample_window>();
    w->close();
    w->cut_marks()->set_value(false); // a late change: no handler
    w->Timer1()->on_action();         // (direct calls are the caller's business)
    EXPECT_EQ(w->count("cut_marks Action"), 0);
}

TEST_F(window_life, closing_from_its_own_handler_keeps_the_window_until_the_handler_returns)
{
    QPointer<sample_window> w = open<sample_window>();
    bool after_close_ran = false;
    w->help_button()->on_action = [&, raw = w.data()] {
        raw->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        raw->calls << "still here"; // the object must still exist
        after_close_ran = true;
    };
    w->help_button()->push();
    EXPECT_TRUE(after_close_ran);
    flush();
    EXPECT_FALSE(w);
}

TEST_F(window_life, close_box_asks_cancel_close_first)
{
    auto* w = open<guarded_window>();
    w->refuse = true;
    w->frame()->close();
    EXPECT_FALSE(w->is_closed());
    EXPECT_TRUE(w->frame()->isVisible());
    w->refuse = false;
    w->frame()->close();
    EXPECT_TRUE(w->is_closed());
    EXPECT_EQ(w->calls.mid(1), (QStringList{"Event_CancelClose", "Event_CancelClose", "Event_Close"}));
}

TEST_F(window_life, instance_returns_the_open_window_or_a_new_one)
{
    sample_window* first = ui::instance<sample_window>();
    EXPECT_EQ(ui::instance<sample_window>(), first);
    EXPECT_EQ(ui::existing_instance<sample_window>(), first);
    EXPECT_EQ(first->count("Event_Open"), 1);
    first->close();
    EXPECT_EQ(ui::existing_instance<sample_window>(), nullptr);
    sample_window* second = ui::instance<sample_window>();
    EXPECT_EQ(second->count("Event_Open"), 1) << "nothing survives a close";
    EXPECT_TRUE(second->is_open());
    second->close();
    flush();
}

TEST_F(window_life, show_blocking_resumes_when_the_window_closes)
{
    auto* tool = new sample_window;
    QTimer::singleShot(20, tool, [tool] { tool->close(); });
    tool->show_blocking();
    SUCCEED() << "returned after the close";
    flush();
}

// The caller's handler waits in the nested loop of a blocking show; the user
// closes the caller meanwhile. Without the guard the deferred deletion would
// run inside the nested loop and free the caller under its handler.
TEST_F(window_life, a_caller_waiting_in_a_blocking_show_is_not_deleted_under_its_handler)
{
    QPointer<sample_window> caller = open<sample_window>();
    QPointer<sample_window> tool;
    bool resumed = false;
    caller->help_button()->on_action = [&, self = caller.data()] {
        tool = new sample_window;
        QTimer::singleShot(10, self, [self] { self->close(); }); // the user closes the caller
        QTimer::singleShot(40, tool, [&] { tool->close(); });
        tool->show_blocking();
        self->calls << "resumed"; // touches the caller after the wait
        resumed = self->is_closed();
    };
    caller->help_button()->push();
    EXPECT_TRUE(resumed);
    ASSERT_TRUE(caller) << "still alive until its handler has returned";
    QTest::qWait(1); // the deferred deletion is handed to the loop
    flush();
    EXPECT_FALSE(caller);
    EXPECT_FALSE(tool);
}

// ---- timers ----------------------------------------------------------------

namespace {

/// A window whose open hook waits in a nested loop longer than its timer's period.
class slow_open_window : public ui::window {
public:
    QStringList calls;
    slow_open_window()
    {
        build({.title = "SLOW"}, {record(kind::timer, "Timer1").runs(ui::timer_mode::once, 10),
                                  record(kind::timer, "poll").runs(ui::timer_mode::repeating, 10)});
    }

protected:
    void wire() override
    {
        timer("Timer1")->on_action = [this] { calls << "Timer1"; };
        timer("poll")->on_action = [this] {
            calls << "poll";
            if (calls.count("poll") == 3)
                timer("poll")->set_mode(ui::timer_mode::off);
        };
    }
    void Event_Open() override
    {
        calls << "open begins";
        QTest::qWait(60); // a message box or the like: timers would fire in here
        calls << "open ends";
    }
};

} // namespace

TEST_F(window_life, timers_made_with_the_window_fire_only_after_the_open_hook)
{
    auto* w = open<slow_open_window>();
    EXPECT_EQ(w->calls, (QStringList{"open begins", "open ends"}));
    QTRY_COMPARE_WITH_TIMEOUT(w->calls.count("poll"), 3, 2000);
    QTest::qWait(50);
    EXPECT_EQ(w->calls.count("Timer1"), 1) << "once means once";
    EXPECT_EQ(w->calls.count("poll"), 3) << "switched off by its handler";
    EXPECT_EQ(w->timer("Timer1")->mode(), ui::timer_mode::off);
}

namespace {

/// A window whose open hook lets its timers fire without waiting their period.
class eager_window : public ui::window {
public:
    QStringList calls;
    eager_window()
    {
        build({.title = "EAGER"}, {record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
                                   record(kind::timer, "poll").runs(ui::timer_mode::repeating, 100),
                                   record(kind::timer, "later").runs(ui::timer_mode::once, 100)});
    }

protected:
    void wire() override
    {
        for (const char* name : {"Timer1", "poll", "later"})
            timer(name)->on_action = [this, name] { calls << name; };
    }
    void Event_Open() override
    {
        timer("Timer1")->fire_when_open();
        timer("poll")->fire_when_open();
        calls << "open";
    }
};

} // namespace

// The test clock makes each period 100 s: what fires on one pass of the loop did not wait.
TEST_F(window_life, a_timer_asked_to_fire_when_open_fires_on_the_first_pass_after_the_open_hook)
{
    ui::timer::time_scale = 1000;
    auto* w = open<eager_window>();
    EXPECT_EQ(w->calls, QStringList{"open"}) << "nothing fires inside the opening";
    QCoreApplication::processEvents();
    EXPECT_EQ(w->calls, (QStringList{"open", "Timer1", "poll"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->calls.size(), 3) << "the repeating timer counts its period after the first";
    EXPECT_EQ(w->timer("Timer1")->mode(), ui::timer_mode::off) << "once means once";
    EXPECT_EQ(w->timer("poll")->mode(), ui::timer_mode::repeating);
    EXPECT_EQ(w->timer("later")->mode(), ui::timer_mode::once) << "the others wait their period";
}

TEST_F(window_life, timer_modes_and_the_test_scale)
{
    ui::timer::time_scale = 0.01; // a second becomes 10 ms
    auto* w = open<sample_window>();
    ui::timer* t = w->Timer1();
    QTRY_COMPARE_WITH_TIMEOUT(w->count("Timer1 Action"), 1, 1000);
    t->set_period(1000);
    t->set_mode(ui::timer_mode::repeating);
    QTRY_VERIFY_WITH_TIMEOUT(w->count("Timer1 Action") >= 3, 2000);
    t->set_mode(ui::timer_mode::off);
    const int fired = w->count("Timer1 Action");
    QTest::qWait(40);
    EXPECT_EQ(w->count("Timer1 Action"), fired);
    w->close();
    t = nullptr;
}

TEST_F(window_life, timers_stop_when_their_window_closes)
{
    ui::timer::time_scale = 0.01;
    QPointer<sample_window> w = open<sample_window>();
    w->Timer1()->set_period(1000);
    w->Timer1()->set_mode(ui::timer_mode::repeating);
    w->close();
    QTest::qWait(40);
    EXPECT_EQ(w ? w->count("Timer1 Action") : 0, 0);
}

// Disposing a window moves the keyboard focus away from its fields; no handler
// may run then.
TEST_F(window_life, focus_leaving_a_field_while_the_window_is_disposed_runs_nothing)
{
    QPointer<sample_window> w = open<sample_window>();
    w->frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->frame()));
    int lost = 0;
    w->rows()->on_lost_focus = [&] { ++lost; };
    w->rows()->setFocus();
    ASSERT_TRUE(w->rows()->hasFocus());
    w->close();
    flush();
    EXPECT_FALSE(w);
    EXPECT_EQ(lost, 0);
}

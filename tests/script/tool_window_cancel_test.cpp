// Cancelling a tool window's run while it works: Escape, or a press on the action button,
// stops it at the writer's next page; closing the window is held back until it ends.
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>

#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "slow_tool.h"
#include "toolkit/tool_window.h"

namespace {

using script_test::slow_tool;

class ToolWindowCancel : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::reset_program_state();
        input_ = QString::fromStdString((dir_ / "a.pdf").string());
        QFile f(input_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::reset_program_state();
    }

    vexa_test::temp_dir dir_;
    QString input_;
};

using script_test::press_at;
using script_test::release_at;

/// A window the user works in by hand: its button tells that it was pressed, and by
/// which services (the user's, or the unattended run's).
class user_window : public ui::window {
public:
    user_window() { build({.title = "Mine", .width = 200, .height = 100}, layout()); }

    static const std::vector<ui::control_record>& layout()
    {
        using ui::kind;
        using ui::record;
        static const std::vector<ui::control_record> rows = {
            record(kind::push_button, "ok", 20, 20, 80, 24).caption("OK"),
        };
        return rows;
    }

    int pressed = 0;
    bool pressed_unattended = false;

protected:
    void wire() override
    {
        push_button("ok")->on_action = [this] {
            ++pressed;
            pressed_unattended = ui::unattended_now();
            ui::message("OK pressed.");
        };
    }
};

} // namespace

TEST_F(ToolWindowCancel, EscapeOrAPressOnTheActionButtonStopsTheRun)
{
    const struct {
        const char* name;
        std::function<QObject*(slow_tool*)> target;
        std::function<QEvent*(slow_tool*)> event;
    } cases[] = {
        {"Escape", [](slow_tool* w) { return w->action_button(); },
         [](slow_tool*) { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); }},
        {"action button", [](slow_tool* w) { return w->action_button(); },
         [](slow_tool* w) { return press_at(w->action_button()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = open<slow_tool>();
        w->target = [&c, w] { return c.target(w); };
        w->event = [&c, w] { return c.event(w); };
        core::input_files = {input_};
        w->do_action();
        EXPECT_LT(w->pages, 400) << "the writer stopped";
        EXPECT_GE(w->pages, 20);
        EXPECT_TRUE(w->last_run_failed()) << "a replay stops its batch";
        EXPECT_EQ(answers.messages(), QStringList{}) << "nothing told, no summary";
        EXPECT_EQ(w->action_button()->text(), "Work");
        EXPECT_EQ(core::input_files, QStringList{input_});
        EXPECT_FALSE(w->running());
        toolkit::last_step_failure() = {};
        w->close();
    }
}

TEST_F(ToolWindowCancel, ClosingTheWindowWhileItRunsWaits)
{
    auto* w = open<slow_tool>();
    w->target = [w] { return w->frame(); };
    w->event = [] { return new QCloseEvent; };
    core::input_files = {input_};
    w->do_action();
    EXPECT_EQ(w->pages, 401) << "the run went through";
    EXPECT_EQ(answers.messages(), QStringList{"1 files done."});
    EXPECT_FALSE(w->last_run_failed());
    EXPECT_FALSE(w->is_closed());
}

TEST_F(ToolWindowCancel, WhileItRunsTheProgramLooksBusyAndOnlyCancelIsLive)
{
    auto* other = open<slow_tool>(); // another window of the program
    auto* w = open<slow_tool>();
    w->frame()->show();
    other->frame()->show();
    bool watched = false;
    w->watch = [&] {
        watched = true;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        EXPECT_FALSE(other->frame()->isEnabled()) << "the other window is greyed";
        EXPECT_FALSE(w->push_button("help_button")->isEnabled()) << "what cannot be used is greyed";
        EXPECT_TRUE(w->action_button()->isEnabled()) << "the action button cancels";
        EXPECT_TRUE(w->frame()->isEnabled());
    };
    core::input_files = {input_};
    w->do_action();
    EXPECT_TRUE(watched);
    EXPECT_EQ(answers.messages(), QStringList{"1 files done."});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is back";
    EXPECT_TRUE(other->frame()->isEnabled());
    EXPECT_TRUE(w->push_button("help_button")->isEnabled());
    EXPECT_TRUE(w->progress_bar("bar")->isEnabled());
}

// A run nobody watches (a hot-folder step) is not the user's to cancel: a click and a
// close box on the user's own windows while it works wait for its end, then reach their
// windows in order and are answered as the user's (their messages shown, not kept by the
// run); a click on the run's window is dropped, so it neither cancels the run nor starts
// another.
TEST_F(ToolWindowCancel, TheUsersInputHeldDuringAnUnattendedRunReachesItsWindowsAfterwards)
{
    QPointer<user_window> mine = open<user_window>();
    QPointer<user_window> other = open<user_window>();
    QWidget* ok = mine->push_button("ok");
    ui::unattended_scope unattended;
    auto* w = open<slow_tool>(); // made during the unattended run: its step window
    ASSERT_TRUE(w->unattended());
    QWidget* own_button = w->action_button();
    w->target = [ok] { return ok; };
    w->event = [ok] { return press_at(ok); };
    w->also_at_20 = [ok, own_button, frame = other->frame()] {
        QCoreApplication::postEvent(ok, release_at(ok));
        QCoreApplication::postEvent(frame, new QCloseEvent);
        QCoreApplication::postEvent(own_button, press_at(own_button));
        QCoreApplication::postEvent(own_button, release_at(own_button));
    };
    core::input_files = {input_};
    w->do_action();

    EXPECT_EQ(w->pages, 401) << "the run went through";
    EXPECT_FALSE(w->last_run_failed());
    EXPECT_EQ(unattended.told(), QStringList{"1 files done."}) << "the run's own message is kept";
    EXPECT_EQ(mine->pressed, 0) << "nothing reached the user's windows while the run worked";
    EXPECT_TRUE(other->is_open());
    EXPECT_TRUE(answers.messages().isEmpty());

    QCoreApplication::processEvents();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->pressed, 1) << "the held click reached its button";
    EXPECT_FALSE(mine->pressed_unattended);
    EXPECT_EQ(answers.messages(), QStringList{"OK pressed."}) << "told to the user";
    EXPECT_TRUE(!other || other->is_closed()) << "the held close box closed its window";
    EXPECT_EQ(unattended.told(), QStringList{"1 files done."});
    EXPECT_FALSE(w->running());
    EXPECT_EQ(w->action_button()->text(), "Work") << "the click on the run's own window was dropped";
}

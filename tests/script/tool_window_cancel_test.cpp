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
#include "toolkit/tool_window.h"

namespace {

// A tool whose writer works through 400 "pages" of 1 ms each and, at page 20, has the
// user's input `event` arrive at `target`.
class slow_tool : public toolkit::tool_window {
public:
    slow_tool() : tool_window({.word = "blank_page", .open_dialog_title = "Select", .progress_bar = "bar"})
    {
        build({.title = "Slow", .width = 500, .height = 300}, layout());
    }

    static const std::vector<ui::control_record>& layout()
    {
        using ui::kind;
        using ui::record;
        static const std::vector<ui::control_record> rows = {
            record(kind::bevel_button, "action_button", 20, 20, 200, 80).caption("Work"),
            record(kind::push_button, "help_button", 420, 10, 60, 20).caption("HELP"),
            record(kind::progress_bar, "bar", 20, 120, 300, 20),
        };
        return rows;
    }

    void do_action() override
    {
        toolkit::run_context context = program_run_context();
        run_files(
            context,
            [this](const toolkit::reporter& report, const QString& input, const QStringList&) {
            toolkit::write_result result;
            result.output = input + ".out";
            for (pages = 1; pages <= 400; ++pages) {
                report.show_progress(pages, 400);
                if (pages == 20 && watch)
                    watch();
                if (pages == 20 && target)
                    QCoreApplication::postEvent(target(), event());
                if (report.cancelled()) {
                    result.cancelled = true;
                    return result;
                }
                QThread::msleep(1);
            }
            result.ok = true;
            return result;
            },
            [](int files, const QString&) { return QString::number(files) + " files done."; });
        hand_back(context);
    }

    std::function<QObject*()> target;
    std::function<QEvent*()> event;
    std::function<void()> watch; // looks at the program while the run works
    int pages = 0;
};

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

QEvent* press_at(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    return new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
}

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

#pragma once
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QThread>

#include "toolkit/tool_window.h"

namespace script_test {

/// A left click pressed, and released, at the middle of `w`.
inline QEvent* press_at(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    return new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
}

inline QEvent* release_at(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    return new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
}

// A tool whose writer works through 400 "pages" of 1 ms each, at page 20 has the user's
// input `event` arrive at `target`, and writes its output "<input>.out", a copy of the
// input. Registered as a script step, it starts as soon as a replay opens it.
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
            record(kind::push_button, "script_button", 420, 260, 60, 20).caption("OK").hidden(),
            record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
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
                if (pages == 20 && target) {
                    QCoreApplication::postEvent(target(), event());
                    if (also_at_20)
                        also_at_20();
                }
                if (report.cancelled()) {
                    result.cancelled = true;
                    return result;
                }
                QThread::msleep(1);
            }
            if (at_last_page)
                at_last_page();
            QFile::remove(result.output);
            result.ok = QFile::copy(input, result.output);
            return result;
            },
            [](int files, const QString&) { return QString::number(files) + " files done."; });
        hand_back(context);
    }

    std::function<QObject*()> target;
    std::function<QEvent*()> event;
    std::function<void()> also_at_20; // more of the user's input at page 20
    std::function<void()> watch;      // looks at the program while the run works
    std::function<void()> at_last_page;
    int pages = 0;
};

} // namespace script_test

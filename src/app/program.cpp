#include "app/program.h"

#include <QPointer>
#include <QTimer>

#include <memory>

#include "app/all_tools.h"
#include "core/program_state.h"
#include "script/runner.h"
#include "script/script_window.h"
#include "start/main_menu.h"
#include "ui/end_signals.h"

namespace app {

namespace {

/// Ends the program cleanly: a script at work stops at once (the tool at work removes
/// what it began; a hot-folder file goes back to wait), then every window closes
/// without asking.
void end_when_script_stopped(QPointer<start::main_menu> start_window)
{
    if (auto* scripts = ui::existing_instance<script::script_window>())
        scripts->close_when_idle(); // no further hot-folder cycle starts
    script::stop_script_run();
    auto* wait = new QTimer(QCoreApplication::instance());
    QObject::connect(wait, &QTimer::timeout, [wait, start_window] {
        if (script::script_run_in_progress())
            return;
        wait->deleteLater();
        if (start_window && start_window->alive())
            start_window->end_program();
        QCoreApplication::exit(0);
    });
    wait->start(10);
}

} // namespace

int run_program(QApplication& application, const std::function<void()>& started)
{
    core::start_program();
    register_all_tools();

    QPointer<start::main_menu> start_window = start::main_menu_instance();
    if (!start_window || start_window->is_closed()) {
        core::release_engines();
        return 1; // the data folder could not be set up
    }
    // The system's request to end (logout, shutdown, kill -TERM) ends it cleanly.
    const ui::end_signals ending([start_window] { end_when_script_stopped(start_window); });
    if (started)
        QTimer::singleShot(0, &application, started);
    const int code = QApplication::exec();
    core::release_engines();
    return code;
}

} // namespace app

#include "app/program.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "app/all_tools.h"
#include "core/program_state.h"
#include "script/runner.h"
#include "script/script_window.h"
#include "start/main_menu.h"

namespace app {

namespace {

// The system's request to end (logout, shutdown, kill -TERM) arrives as a signal; its
// handler only writes a byte here, and the event loop does the rest.
int end_request[2] = {-1, -1};

void on_end_signal(int)
{
    const char byte = 1;
    (void)!::write(end_request[1], &byte, 1);
}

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
    std::unique_ptr<QSocketNotifier> end_notifier;
    if (end_request[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, end_request) == 0) {
        end_notifier = std::make_unique<QSocketNotifier>(end_request[0], QSocketNotifier::Read);
        bool ending = false;
        QObject::connect(end_notifier.get(), &QSocketNotifier::activated, [start_window, ending]() mutable {
            char byte = 0;
            (void)!::read(end_request[0], &byte, 1);
            if (ending)
                return;
            ending = true;
            end_when_script_stopped(start_window);
        });
        struct sigaction action {};
        action.sa_handler = on_end_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int number : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(number, &action, nullptr);
    }
    if (started)
        QTimer::singleShot(0, &application, started);
    const int code = QApplication::exec();
    core::release_engines();
    return code;
}

} // namespace app

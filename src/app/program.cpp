#include "app/program.h"

#include <QPointer>
#include <QTimer>

#include "app/all_tools.h"
#include "core/program_state.h"
#include "start/main_menu.h"

namespace app {

int run_program(QApplication& application, const std::function<void()>& started)
{
    core::start_program();
    register_all_tools();

    QPointer<start::main_menu> start_window = start::main_menu_instance();
    if (!start_window || start_window->is_closed()) {
        core::release_engines();
        return 1; // the data folder could not be set up
    }
    if (started)
        QTimer::singleShot(0, &application, started);
    const int code = QApplication::exec();
    core::release_engines();
    return code;
}

} // namespace app

// Vexa PDF PRO: the program's entry point.
#include <QApplication>
#include <QPointer>

#include "app/all_tools.h"
#include "core/program_state.h"
#include "start/main_menu.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vexa PDF PRO");
    core::start_program();
    register_all_tools();

    QPointer<start::main_menu> start_window = start::main_menu_instance();
    if (!start_window || start_window->is_closed())
        return 1; // the data folder could not be set up
    return app.exec();
}

// Vexa PDF PRO: the program's entry point.
#include <QApplication>
#include <QPointer>

#include "core/program_state.h"
#include "datagen/data_generator_window.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/split/split_window.h"
#include "start/main_menu.h"
#include "start/tool_registry.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vexa PDF PRO");
    core::start_program();

    // Each built tool registers the window of its start-window button here.
    start::register_start_tools();
    start::register_tool_button("data_generator", [] { return datagen::data_generator_instance(); });
    pagetools::register_split_tool();
    pagetools::register_scale_tool();

    QPointer<start::main_menu> start_window = start::main_menu_instance();
    if (!start_window || start_window->is_closed())
        return 1; // the data folder could not be set up
    return app.exec();
}

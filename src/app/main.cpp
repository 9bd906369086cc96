// Vexa PDF PRO: the program's entry point.
#include <QApplication>

#include "app/program.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vexa PDF PRO");
    return app::run_program(application);
}

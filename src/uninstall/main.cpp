// Vexa PDF PRO uninstaller: removes the main program's settings files and scripts.
#include <QApplication>

#include "uninstall_window.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion("2.0.0");
    uninstaller::uninstall_instance();
    return app.exec();
}

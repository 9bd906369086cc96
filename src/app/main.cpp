// Vexa PDF PRO: the program's entry point.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vexa PDF PRO");
    QWidget start_window;
    start_window.setWindowTitle("Vexa PDF PRO Utilities - Version : 5.0.0 - 64 Bit");
    start_window.resize(640, 480);
    start_window.show();
    return app.exec();
}

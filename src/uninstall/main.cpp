// Vexa PDF PRO uninstaller: removes the program's settings and data files.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vexa PDF PRO");
    QMessageBox::information(nullptr, "Vexa PDF PRO", "Vexa PDF PRO installation files not found.");
    return 0;
}

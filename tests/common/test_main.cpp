// The one main of every test program: creates the single QApplication that
// window tests need (gtest_main has none), on the offscreen platform unless the
// caller chose another, and saves screenshots of open windows when asked.
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "common/screenshots.h"

namespace {

void quiet_message_handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // The offscreen platform reports features it lacks; those are not faults.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (text.contains("propagateSizeHints") || text.contains("XDG_RUNTIME_DIR") ||
        text.contains("This plugin does not support"))
        return;
    fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet_message_handler);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vexa PDF PRO");
    ::testing::InitGoogleTest(&argc, argv);
    vexa_test::install_screenshot_listener();
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

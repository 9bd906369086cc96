#include "common/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace vexa_test {

QString screenshot_dir()
{
    return qEnvironmentVariable("VEXA_SCREENSHOT_DIR");
}

QString save_screenshot(QWidget* widget, const QString& name)
{
    const QString dir = screenshot_dir();
    if (dir.isEmpty() || widget == nullptr)
        return {};
    QDir().mkpath(dir);
    QString safe = name;
    safe.replace('/', '_');
    const QString path = QDir(dir).filePath(safe + ".png");
    QApplication::processEvents();
    return widget->grab().save(path, "PNG") ? path : QString();
}

namespace {

class screenshot_listener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (screenshot_dir().isEmpty())
            return;
        int n = 0;
        const QString base = QString("%1.%2").arg(info.test_suite_name(), info.name());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                save_screenshot(w, QString("%1-%2").arg(base).arg(++n));
        }
    }
};

} // namespace

void install_screenshot_listener()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new screenshot_listener);
}

} // namespace vexa_test

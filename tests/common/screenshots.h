#pragma once
// Screenshots for people to look at: when VEXA_SCREENSHOT_DIR names a folder,
// every visible top-level window left open at the end of a test is saved there
// as "<suite>.<test>-<n>.png"; save_screenshot() saves one window on demand.
#include <QString>

class QWidget;

namespace vexa_test {

/// The folder named by VEXA_SCREENSHOT_DIR, or empty when screenshots are off.
QString screenshot_dir();

/// Saves `widget` as "<name>.png" in the screenshot folder; returns the path
/// written, or empty when screenshots are off or the grab failed.
QString save_screenshot(QWidget* widget, const QString& name);

/// Registers the gtest listener that saves open windows after each test.
void install_screenshot_listener();

} // namespace vexa_test

#pragma once
// What the VARIABLE DATA window tests share: the fixture that opens the window with
// millimetres as the preferred unit, and small file helpers.
#include "common/test_support.h"
#include "mm_window_test.h"
#include "run_fixtures.h"
#include "variable_data/settings_job.h"
#include "variable_data_window/template_viewer.h"
#include "variable_data_window/variable_data_window.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <utility>

namespace vd_window {

inline QString in(const vexa_test::temp_dir& dir, const char* name)
{
    return QString::fromStdString((dir / name).string());
}

/// A cell of the list is open for typing.
inline bool editing(const ui::list_box* box)
{
    for (const QLineEdit* e : box->findChildren<QLineEdit*>())
        if (e->isVisible())
            return true;
    return false;
}

/// A click in a cell of a list, as the mouse gives it.
inline void click_list_cell(ui::list_box* box, int row, int column)
{
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(box->model()->index(row, column)).center());
}

/// Drags `files` onto the middle of `target` and lets them go there, as the mouse does;
/// `while_over` runs between the two. True when the control took the drag.
inline bool drop_files(QWidget* target, const QStringList& files, const std::function<void()>& while_over = {})
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    if (while_over)
        while_over();
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &dropped);
    return enter.isAccepted();
}

inline void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

/// The same card template in the folders "window" and "headless" of `dir`, so that the
/// two runs' outputs stay apart: {window's, headless run's}.
inline std::pair<QString, QString> twin_cards(const vexa_test::temp_dir& dir, double width, double height)
{
    std::filesystem::create_directories(dir / "window");
    std::filesystem::create_directories(dir / "headless");
    return {vd_test::make_card_pdf(dir / "window" / "card.pdf", width, height),
            vd_test::make_card_pdf(dir / "headless" / "card.pdf", width, height)};
}

/// Saves the window's settings as `settings`, reads the file back and runs it headless on
/// `template_pdf` with the window's records (its random values drawn from `seed`); the run
/// must end with one output.
inline void run_saved_settings(vd::variable_data_window& w, const QString& settings, const QString& template_pdf,
                               vd_test::run_result& r, std::uint64_t seed = vd::run_job{}.seed)
{
    ASSERT_EQ(w.write_script(settings), "");
    const vd::settings_file_text file = vd::read_settings_file(settings);
    ASSERT_EQ(file.error, "");
    vd::job_inputs inputs = w.inputs();
    inputs.template_pdf = template_pdf;
    vd::run_job job = vd::job_from_settings(vd::settings_from_line(file.parameter_line), inputs);
    job.seed = seed;
    r = vd_test::run(job);
    ASSERT_EQ(r.status, "END") << r.message;
    ASSERT_EQ(r.outcome.outputs.size(), 1);
}

/// Runs the event loop until the template view shows the page it asked for last (its
/// pictures are rendered on other threads).
inline bool shown(vd::variable_data_window& w, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (w.viewer().rendering()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class fixture : public mm_window_test {
protected:
    vd::variable_data_window* open_window() { return open<vd::variable_data_window>(); }
};

} // namespace vd_window

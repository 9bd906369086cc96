// program_run SCRIPT.sts INPUT...
// program_run --hot-then-term SCRIPT.sts INPUT
//
// The program as main() runs it (app::run_program) on the offscreen platform, with a
// driver as the user: once the start window's engine is ready it runs the script
// over the inputs through the real runner and tool windows, then presses QUIT.
// Prints each message box as "message: " and each output as "output: "; questions
// are answered No. The exit code is the program's own.
//
// With --hot-then-term the script goes into the scripts folder and the input into the
// Desktop's "hot folders" (made here), the SCRIPTS window runs the hot folders (ticks
// shortened, each a second of the cycle's clock), and the program gets SIGTERM as the
// first tool step of the cycle opens; it must end by itself.
//
// program_run --hot-folders SCRIPT.sts
//
// The script goes into the scripts folder, the Desktop's "hot folders" are made, and the
// SCRIPTS window runs the hot folders on the real clock until the program is ended
// (SIGTERM); "message: hot folders running" is printed once they run. The soak benchmark
// (bench/hot_folder_soak.py) feeds them. Meanwhile a 10 ms timer watches the event loop:
// each time it comes more than 100 ms late, "stall: N ms, until HH:MM:SS.ZZZ" (how long
// the loop did not answer, and when it answered again) is printed.
//
// program_run --read-in-window WORK FILE
//
// A window reads FILE by hand, as its button and file dialog do ("data file": VARIABLE
// DATA's Select Data File; "tab to line": DATA GENERATOR's Tab to Line; "analyze": ANALYZE
// PDF's Select; "page info": PDF INFO's Select), so that the caller can end the program (SIGTERM) while the window works;
// "message: read" is printed when the work ends, then "work: whole" when the window took
// in the whole file (VARIABLE DATA holds its records, PDF INFO describes its pages, ANALYZE
// PDF's reader was not stopped, DATA GENERATOR's "_line.txt" is there) or "work: given up",
// and the program ends unless it is ending by then. Other WORK: exit code 2.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <signal.h>

#include "app/program.h"
#include "common/offscreen_messages.h"
#include "core/program_state.h"
#include "datagen/data_generator_window.h"
#include "pdftools/analysis_window.h"
#include "pdftools/page_info_window.h"
#include "script/runner.h"
#include "script/script_file.h"
#include "script/script_window.h"
#include "start/main_menu.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"
#include "ui/end_signals.h"
#include "ui/ui.h"
#include "variable_data_window/variable_data_window.h"

namespace {

void print(const char* prefix, const QString& text)
{
    std::printf("%s%s\n", prefix, qPrintable(ui::shown_text(text).replace('\n', "\\n")));
    std::fflush(stdout);
}

class driver_services : public ui::unattended_services {
public:
    void message(const QString& text) override { print("message: ", text); }
    bool ask_yes_no(const QString& question) override
    {
        print("question: ", question + " No");
        return false;
    }
    QStringList open_files(const ui::file_request& request) override
    {
        return chosen.isEmpty() ? ui::unattended_services::open_files(request) : QStringList{chosen};
    }
    QString chosen; // what every file dialog chooses, when set
};

/// Opens the window of `work`, has it read `file` by hand and then quits, unless the
/// program is ending by then; false for a work it does not know.
bool read_in_window(const QString& work, const QString& file, driver_services& services)
{
    services.chosen = file;
    std::function<ui::push_button*()> button;
    std::function<bool()> whole; // the window took in the whole file
    QString tool;
    if (work == "data file") {
        tool = "variable_data";
        button = [] { return vd::variable_data_instance()->data_button(); };
        whole = [] { return vd::variable_data_instance()->records().size() > 0; };
    } else if (work == "tab to line") {
        tool = "data_generator";
        button = [] { return datagen::data_generator_instance()->PushButton11(); };
        const QFileInfo input(file);
        whole = [output = input.absolutePath() + "/" + input.completeBaseName() + "_line.txt"] {
            return QFileInfo::exists(output);
        };
    } else if (work == "page info") {
        tool = "pdf_info";
        button = [] { return pdftools::pdf_info_instance()->PushButton16(); };
        whole = [] { return !pdftools::pdf_info_instance()->info().mediabox.empty(); };
    } else if (work == "analyze") {
        tool = "pdf_analyzer";
        button = [] { return pdftools::pdf_analyzer_instance()->PushButton16(); };
        whole = [] { return !pdftools::pdf_analyzer_instance()->reader().doc.stopped(); };
    } else {
        return false;
    }
    // The tool's window waits for the user while it is open: the press comes from its loop.
    QTimer::singleShot(0, [button, whole] {
        button()->push();
        print("message: ", "read");
        print("work: ", whole() ? "whole" : "given up");
        // The end asked while the window read is handled once the event loop runs again.
        QTimer::singleShot(200, [] {
            if (ui::end_signals::arrived())
                return;
            if (auto* start = ui::existing_instance<start::main_menu>())
                start->end_program();
            QCoreApplication::exit(0);
        });
    });
    toolkit::open_tool(tool);
    return true;
}

/// Puts the script in the scripts folder, makes the Desktop's "hot folders" and opens the
/// SCRIPTS window with the script chosen; nullptr (the run ends with code 4) when the
/// script is not listed.
script::script_window* scripts_window_for(const QFileInfo& script)
{
    const QString name = script.completeBaseName();
    QFile::copy(script.absoluteFilePath(), script::script_path(name));
    const auto paths = script::hot_folder_paths::on_desktop();
    for (const QString& folder : {paths.hot_input, paths.hot_temp, paths.hot_output, paths.hot_ok})
        QDir().mkpath(folder);
    auto* w = script::script_instance();
    core::open_windows << "script";
    const int row = int(w->script_array.indexOf(name)) + 1;
    if (row < 1) {
        print("message: ", "program_run: the script is not listed");
        QCoreApplication::exit(4);
        return nullptr;
    }
    w->scripts()->set_list_index(row);
    return w;
}

/// Puts the script and the input in place and starts the SCRIPTS window's hot folders;
/// the first tool step of the cycle brings SIGTERM.
void run_hot_folders(const QFileInfo& script, const QString& input)
{
    const auto paths = script::hot_folder_paths::on_desktop();
    QDir().mkpath(paths.hot_input);
    QFile::copy(input, QDir(paths.hot_input).filePath(QFileInfo(input).fileName()));
    script::tool_step_opened = [](toolkit::tool_window&) { ::raise(SIGTERM); };
    ui::timer::time_scale = 0.05;
    auto* w = scripts_window_for(script);
    if (w == nullptr)
        return;
    auto seconds = std::make_shared<qint64>(0);
    w->hot = script::hot_folder_cycle(paths, [seconds] { return *seconds += 1000; });
    w->PushButton10()->push();
}

/// Prints each time the event loop has not answered for more than 100 ms: a 10 ms timer
/// that came late by that much.
void watch_event_loop()
{
    auto* watch = new QTimer(QCoreApplication::instance());
    watch->setTimerType(Qt::PreciseTimer);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(watch, &QTimer::timeout, [since] {
        const qint64 gap = since->restart();
        if (gap > 100) {
            std::printf("stall: %lld ms, until %s\n", static_cast<long long>(gap),
                        qPrintable(QTime::currentTime().toString("HH:mm:ss.zzz")));
            std::fflush(stdout);
        }
    });
    watch->start(10);
}

/// Starts the SCRIPTS window's hot folders on the real clock; they run until the program
/// is ended.
void run_hot_folders_until_ended(const QFileInfo& script)
{
    auto* w = scripts_window_for(script);
    if (w == nullptr)
        return;
    w->PushButton10()->push();
    watch_event_loop();
    print("message: ", "hot folders running");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(vexa_test::quiet_offscreen_messages);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vexa PDF PRO");
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool hot = !args.isEmpty() && args.first() == "--hot-then-term";
    const bool hot_until_ended = !args.isEmpty() && args.first() == "--hot-folders";
    const bool in_window = !args.isEmpty() && args.first() == "--read-in-window";
    if (hot || hot_until_ended || in_window)
        args.removeFirst();
    if (args.size() < (hot_until_ended ? 1 : 2)) {
        std::fprintf(stderr, "usage: program_run SCRIPT.sts INPUT...\n");
        return 2;
    }
    const QString work = in_window ? args.first() : QString();
    const QFileInfo script(args.takeFirst());
    driver_services services;
    ui::set_services(&services);

    const auto user = [&] {
        auto* poll = new QTimer(&application);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (!core::shared_pdf)
                return; // the start window's engine is still starting
            poll->stop();
            if (hot) {
                run_hot_folders(script, args.first());
                return;
            }
            if (hot_until_ended) {
                run_hot_folders_until_ended(script);
                return;
            }
            if (in_window) {
                if (!read_in_window(work, args.first(), services))
                    QCoreApplication::exit(2);
                return;
            }
            const script::execute_result result = script::execute(
                {.script = script.completeBaseName(), .script_file = script.absoluteFilePath(), .files = args});
            for (const QString& output : result.outputs)
                print("output: ", output);
            if (auto* start = ui::existing_instance<start::main_menu>())
                start->PushButton1()->push(); // QUIT
        });
        poll->start(20);
        // A start-up that never ends fails the run instead of hanging it.
        QTimer::singleShot(120'000, &application, [] {
            if (core::shared_pdf)
                return;
            print("message: ", "program_run: the engine did not start within two minutes");
            QCoreApplication::exit(3);
        });
    };
    const int code = app::run_program(application, user);
    ui::set_services(nullptr);
    return code;
}

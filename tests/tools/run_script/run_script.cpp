// run_script [--batch N] [--yes] [--at-the-end] [--var NAME=VALUE]... SCRIPT.sts INPUT...
// run_script --manual LAYOUT.txt [--back] [--yes] INPUT
//
// Runs a script file through the real runner and tool windows on the offscreen
// platform and prints what a user would have seen: each message box as a line
// "message: " (line breaks written as "\n"), each question as "question: " with
// the answer given ("No", or "Yes" with --yes), each dialog as "dialog: " and its title
// (a file dialog answered as cancelled, one of the program's own closed unanswered, as
// its Cancel leaves it, with or without --yes), and at the end each warning a tool
// step gave as "warning: " and each output file as "output: ". A tool that waits
// with "RESUME" is resumed; a tool that waits for files it was not given is closed
// after two seconds. Exit code 0 when every step succeeded (warnings or not), 1
// when one failed, 2 on bad arguments. The data folder (its
// preferences, and the scripts named by "continue") is under $XDG_DATA_HOME, the
// Desktop under $HOME.
//
// The manual imposition window takes no script step: with --manual it is worked as a
// user works it instead. Opened from the tool grid, its action button loads INPUT (the
// open dialog answered with it), "Load" reads the layout file LAYOUT, and the action
// button, which then reads "Create PDF", writes the sheets. With --back, Back Side is
// ticked before that (and INPUT loaded again as the backs when the layout is not duplex),
// so the backs are written. What it showed is printed as above, then the file written as
// "output: ". Exit code 0 when the sheets were written, 1 when the input or the layout was
// refused or the write failed.
//
// The label tool takes no script step either: a SCRIPT.sts that holds only a line
// "labels" and the tool's settings after it (as the tool-output tables keep them) is worked
// by hand: INPUT... dropped on its list, the settings typed into its controls, each row's
// Repeat and Rotate set from "repeat" and "rotate" (the rows' values joined by "#"), and
// its action button pressed. What it showed is printed as above, then the file written.
//
// The VARIABLE DATA window takes no data file from a script step: with --variable-data it
// is worked as a user works it. Opened as the start window opens it, its Load reads the
// settings file SETTINGS, Select Data File on the data tab reads DATA (the first line asked
// about as a heading, answered as every question is), and the run button is pressed with
// TEMPLATE as the file its dialog answers. The run goes on its own thread; its end reaches
// the window through the run channel, and the window shows what it shows a user. What it
// showed is printed as above, then each file the run wrote as "output: ". Exit code 0 when
// the run wrote its outputs, 1 when the settings, the data file or the run was refused, or
// the run failed.
//
// Each --var gives a script variable its value, as a row of the SCRIPTS window's variable
// list does before Execute: the name before the first "=", the value after it as typed
// ("repeat(A4,3)" too).
//
// With --at-the-end every output document is written whole once its last page is made,
// also by the tools that write each page as soon as it is finished: the file to compare
// theirs with.
//
// SIGTERM, SIGHUP or SIGINT stop it as they stop the program: the tool at work cancels
// its run and removes what it began (also midway through writing a file), the files the
// run had finished are printed as outputs, and run_script ends with exit code 1.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/all_tools.h"
#include "common/offscreen_messages.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "engine/engine_state.h"
#include "engine/loader_tables.h"
#include "engine/pdf_engine.h"
#include "imposition/labels/labels_window.h"
#include "imposition/manual/manual_window.h"
#include "variable_data_window/variable_data_window.h"
#include "script/runner.h"
#include "ui/end_signals.h"
#include "start/start_files.h"
#include "script/script_file.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"
#include "ui/ui.h"

namespace {

void print(const QString& prefix, const QString& text)
{
    QString line = ui::shown_text(text);
    line.replace('\n', "\\n");
    std::printf("%s%s\n", qPrintable(prefix), qPrintable(line));
    std::fflush(stdout);
}

class driver_services : public ui::services {
public:
    explicit driver_services(bool yes) : yes_(yes) {}
    void message(const QString& text) override
    {
        ++messages;
        print("message: ", text);
    }
    bool ask_yes_no(const QString& question) override
    {
        print("question: ", question + (yes_ ? " Yes" : " No"));
        return yes_;
    }
    ui::answer ask_yes_no_cancel(const QString& question) override
    {
        return ask_yes_no(question) ? ui::answer::yes : ui::answer::no;
    }
    QStringList open_files(const ui::file_request& r) override
    {
        print("dialog: ", r.title);
        return open_answers.isEmpty() ? QStringList() : open_answers.takeFirst();
    }
    QString save_file(const ui::file_request& r) override
    {
        print("dialog: ", r.title);
        return {};
    }
    QString choose_folder(const ui::file_request& r) override
    {
        print("dialog: ", r.title);
        return {};
    }
    bool open_in_viewer(const QString&) override { return true; }
    // One of the program's own dialogs (the variables form, say) is told by the title it
    // opens with and closed unanswered, as its Cancel leaves it.
    void run_modal(ui::window& dialog) override
    {
        if (!dialog.is_open())
            dialog.open();
        print("dialog: ", dialog.title());
        dialog.close();
    }

    /// What the next open dialogs answer, in order; none left: cancelled.
    QList<QStringList> open_answers;
    int messages = 0; // message boxes shown so far

private:
    bool yes_;
};

/// Acts as the user on a tool window that waits: presses RESUME, or closes a
/// window that has no files to work on.
void watch(toolkit::tool_window& w)
{
    QPointer<toolkit::tool_window> window(&w);
    auto* poll = new QTimer(&w);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, &w, [window, waited] {
        if (!window || window->is_closed())
            return;
        if (window->action_button()->text() == "RESUME") {
            window->action_button()->push();
        } else if (core::input_files.isEmpty() && window->tool().needs_input_files && ++*waited > 20) {
            print("message: ", window->tool().word + " waited for files and was closed.");
            window->close();
        }
    });
    poll->start(100);
}

int usage()
{
    std::fprintf(stderr, "usage: run_script [--batch N] [--yes] [--at-the-end] [--var NAME=VALUE]... SCRIPT.sts "
                         "INPUT...\n"
                         "       run_script --manual LAYOUT.txt [--back] [--yes] INPUT\n"
                         "       run_script --variable-data [--yes] SETTINGS TEMPLATE DATA\n");
    return 2;
}

/// The manual imposition window worked by hand: INPUT loaded, LAYOUT read, the sheets (or
/// their backs) written. The output written, or empty when a stage was refused or the
/// write failed.
QString impose_by_hand(driver_services& services, const QString& layout, const QString& input, bool backs)
{
    const toolkit::tool_entry* entry = toolkit::find_tool("manual");
    auto* w = entry ? dynamic_cast<imposition::manual*>(entry->open()) : nullptr;
    if (!w)
        return {};
    QString written;
    services.open_answers = {{input}};
    w->action_button()->push();
    if (w->action_button()->text() == "Create PDF") {
        const int before = services.messages;
        services.open_answers = {{layout}};
        w->push_button("PushButton3")->push();
        // Load tells nothing unless it refuses the file.
        if (services.messages == before && backs) {
            w->box("back_side")->set_value(true);
            if (w->action_button()->text() != "Create PDF") {
                services.open_answers = {{input}};
                w->action_button()->push();
            }
        }
        if (services.messages == before) {
            w->action_button()->push();
            if (!w->last_run_failed() && !w->pdf_out.isEmpty() && QFileInfo::exists(w->pdf_out))
                written = w->pdf_out;
        }
    }
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return written;
}

/// The VARIABLE DATA window worked by hand, opened as the start window opens it: SETTINGS
/// loaded, DATA chosen on the data tab, the run button pressed with TEMPLATE, and the run's
/// end (the window's own handler, told through the run channel) taken before the window is
/// closed. The files the run wrote, or none when a stage was refused or the run failed.
QStringList variable_data_by_hand(driver_services& services, const QString& settings, const QString& template_pdf,
                                  const QString& data)
{
    QStringList written;
    bool complete = false;
    // Worked from within the start window's wait for the window, once it has opened.
    QTimer::singleShot(0, [&] {
        QPointer<vd::variable_data_window> w =
            dynamic_cast<vd::variable_data_window*>(toolkit::shown_tool_window("variable_data"));
        if (!w)
            return;
        // Load tells nothing unless it refuses the file; a data file read is told by the
        // button's caption.
        const int before = services.messages;
        services.open_answers = {{settings}};
        w->load_settings()->push();
        if (services.messages == before) {
            services.open_answers = {{data}};
            w->data_button()->push();
        }
        if (!w || services.messages != before || w->data_button()->text() != QLatin1String("Clear Data File")) {
            if (w)
                w->close();
            return;
        }
        ui::background_run& run = w->create_variable();
        run.on_end = [w, window_end = run.on_end, &written, &complete] {
            window_end();
            if (!w)
                return;
            if (const vd::run_outcome* outcome = w->last_outcome()) {
                for (const QString& output : outcome->outputs)
                    if (QFileInfo::exists(output))
                        written << output;
                complete = !outcome->outputs.isEmpty() && written.size() == outcome->outputs.size();
            }
            w->close();
        };
        services.open_answers = {{template_pdf}};
        w->bevel_button("action_button")->push();
        // Refused or declined before its start: no run will end.
        if (w && run.channel().status().empty())
            w->close();
    });
    toolkit::open_tool("variable_data");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return complete ? written : QStringList();
}

/// The settings line of a script that holds nothing but a "labels" step, else nothing.
std::optional<QString> labels_settings_of(const QString& script_file)
{
    QFile f(script_file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
        if (const QString l = line.trimmed(); !l.isEmpty())
            lines << l;
    if (lines.size() != 2 || lines[0] != "labels")
        return std::nullopt;
    return lines[1];
}

/// The labels window worked by hand on `designs` with the settings of `line`. The output
/// written, or empty when the run failed.
QString labels_by_hand(const QString& line, const QStringList& designs)
{
    const toolkit::tool_entry* entry = toolkit::find_tool("labels");
    auto* w = entry ? dynamic_cast<imposition::labels*>(entry->open()) : nullptr;
    if (!w)
        return {};
    QStringList repeats, turns;
    const toolkit::script_record record = toolkit::script_record::parse(line);
    for (const toolkit::record_item& item : record.items()) {
        if (item.key == "repeat")
            repeats = item.value.split('#');
        else if (item.key == "rotate")
            turns = item.value.split('#');
        else
            toolkit::apply_item(*w, imposition::labels_table(), item);
    }
    w->file_list_DropObject(designs);
    for (int r = 0; r < w->file_list()->row_count(); ++r) {
        if (r < repeats.size())
            w->file_list()->set_cell(r, imposition::labels::repeat_column, repeats[r]);
        // A click on the Rotate cell turns the design a quarter further.
        const int turn = r < turns.size() ? imposition::rotate_angle(turns[r]) : 0;
        for (int k = 0;
             k < 4 && imposition::rotate_angle(w->file_list()->cell(r, imposition::labels::rotate_column)) != turn; ++k)
            w->file_list_CellClick(r, imposition::labels::rotate_column);
    }
    w->action_button()->push();
    const QString written = !w->last_run_failed() && !w->pdf_out.isEmpty() && QFileInfo::exists(w->pdf_out) ? w->pdf_out
                                                                                                            : QString();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return written;
}

/// Called once the script has run: a release build ends the process here with `code`.
/// Every output is written, checked and in place and what the run printed is out, so
/// nothing is left but tearing down documents, windows and libraries that the system
/// takes back at once. Other builds return, and main() tears everything down, so that
/// the sanitizer's leak check sees a clean end.
void end_here_in_release(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
    std::_Exit(code);
#else
    (void)code;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // The engine's font families (fontconfig reads its configuration and the system's
    // font list) are read while Qt starts, as the program reads them on the engine's
    // start-up thread; they are taken once the data folder is set up.
    std::vector<std::string> families;
    std::thread font_reader([&families] { families = engine::pdf_engine::system_font_families(); });

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(vexa_test::quiet_offscreen_messages);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vexa PDF PRO");
    // Whatever way main() ends, the reader is done before Qt lets go of fontconfig.
    struct joined {
        std::thread& reader;
        ~joined()
        {
            if (reader.joinable())
                reader.join();
        }
    } join_font_reader{font_reader};

    QString batch, layout;
    QStringList var_names, var_values;
    bool yes = false, backs = false, at_the_end = false, variable_data = false;
    QStringList positional;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--yes") {
            yes = true;
        } else if (args[i] == "--batch") {
            if (i + 1 >= args.size())
                return usage();
            batch = args[++i];
            const double per_run = core::number_value(batch);
            if (per_run < 1 || per_run != std::floor(per_run))
                return usage();
        } else if (args[i] == "--var") {
            // A row of the script window's variable list: the name before the first "=",
            // the value as typed after it.
            if (i + 1 >= args.size() || args[i + 1].indexOf('=') <= 0)
                return usage();
            const QString row = args[++i];
            var_names << row.left(row.indexOf('='));
            var_values << row.mid(row.indexOf('=') + 1);
        } else if (args[i] == "--back") {
            backs = true;
        } else if (args[i] == "--variable-data") {
            variable_data = true;
        } else if (args[i] == "--at-the-end") {
            at_the_end = true;
        } else if (args[i] == "--manual") {
            if (i + 1 >= args.size())
                return usage();
            layout = QFileInfo(args[++i]).absoluteFilePath();
        } else if (args[i].startsWith("--")) {
            return usage();
        } else {
            positional << args[i];
        }
    }
    if (positional.isEmpty() || (!layout.isEmpty() && (positional.size() != 1 || !batch.isEmpty())) ||
        (backs && layout.isEmpty()) ||
        (variable_data && (positional.size() != 3 || !layout.isEmpty() || !batch.isEmpty())) ||
        (!var_names.isEmpty() && (variable_data || !layout.isEmpty())))
        return usage();

    // Start-up as the program makes it: the data folder with its presets
    // ("defaults.txt") and preferences, the program's lists, and the font families
    // the engine gives once it has started.
    core::start_program();
    core::product_name = "Vexa PDF PRO";
    driver_services services(yes);
    ui::set_services(&services);
    if (!start::set_up_program(start::data_folder())) {
        std::fprintf(stderr, "run_script: the data folder cannot be set up\n");
        ui::set_services(nullptr);
        return 1;
    }
    core::scripts_folder = script::scripts_folder_path();
    register_all_tools();
    script::tool_step_opened = watch;
    // While the families are still being read, the engine is made and opens the warm-up
    // file, as the program's start-up thread does; then the start-up's own work is done,
    // and the loader's tables and the code only the start-up ran go back to the system, as
    // that thread lets go of them once the engine has started.
    core::shared_pdf = std::make_shared<engine::pdf_engine>();
    core::shared_pdf->state().streaming_allowed = !at_the_end;
    core::shared_pdf->open_import_file(core::start_pdf_file.toStdString(), 0, "");
    engine::release_start_up_code();
    font_reader.join();
    start::take_font_families(families);

    // A tool worked by hand: the files it wrote are told, and the program ends.
    const auto by_hand_end = [](const QStringList& outputs) {
        for (const QString& output : outputs)
            if (!output.isEmpty())
                print("output: ", output);
        const int code = outputs.isEmpty() || outputs.first().isEmpty() ? 1 : 0;
        end_here_in_release(code);
        core::release_engines();
        ui::set_services(nullptr);
        return code;
    };
    if (!layout.isEmpty())
        return by_hand_end({impose_by_hand(services, layout, QFileInfo(positional.first()).absoluteFilePath(), backs)});
    if (variable_data)
        return by_hand_end(variable_data_by_hand(services, QFileInfo(positional[0]).absoluteFilePath(),
                                                 QFileInfo(positional[1]).absoluteFilePath(),
                                                 QFileInfo(positional[2]).absoluteFilePath()));
    if (const auto labels_line = labels_settings_of(positional.first()); labels_line && batch.isEmpty()) {
        QStringList designs;
        for (const QString& input : positional.mid(1))
            designs << QFileInfo(input).absoluteFilePath();
        return by_hand_end({labels_by_hand(*labels_line, designs)});
    }

    // The system's request to end stops the script at work, as in the program.
    const ui::end_signals ending([] { script::stop_script_run(); });
    const QFileInfo script_file(positional.takeFirst());
    QStringList inputs;
    for (const QString& input : positional)
        inputs << QFileInfo(input).absoluteFilePath();
    const script::execute_result result = script::execute({.script = script_file.completeBaseName(),
                                                           .script_file = script_file.absoluteFilePath(),
                                                           .files = inputs,
                                                           .per_run = batch,
                                                           .var_names = var_names,
                                                           .var_values = var_values});
    for (const QString& warning : result.warnings)
        print("warning: ", warning);
    for (const QString& output : result.outputs)
        print("output: ", output);
    const int code = result.ok ? 0 : 1;
    end_here_in_release(code);
    core::release_engines();
    ui::set_services(nullptr);
    return code;
}

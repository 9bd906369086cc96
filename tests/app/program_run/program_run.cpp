// program_run SCRIPT.sts INPUT...
//
// The program as main() runs it (app::run_program) on the offscreen platform, with a
// driver as the user: once the start window's engine is ready it runs the script
// over the inputs through the real runner and tool windows, then presses QUIT.
// Prints each message box as "message: " and each output as "output: "; questions
// are answered No. The exit code is the program's own.
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "app/program.h"
#include "common/offscreen_messages.h"
#include "core/program_state.h"
#include "script/runner.h"
#include "start/main_menu.h"
#include "ui/ui.h"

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
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(vexa_test::quiet_offscreen_messages);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vexa PDF PRO");
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: program_run SCRIPT.sts INPUT...\n");
        return 2;
    }
    const QFileInfo script(args.takeFirst());
    driver_services services;
    ui::set_services(&services);

    const auto user = [&] {
        auto* poll = new QTimer(&application);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (!core::shared_pdf)
                return; // the start window's engine is still starting
            poll->stop();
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
            print("message: ", "program_run: the engine did not start within two minutes");
            QCoreApplication::exit(3);
        });
    };
    const int code = app::run_program(application, user);
    ui::set_services(nullptr);
    return code;
}

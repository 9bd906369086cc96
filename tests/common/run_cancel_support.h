#pragma once
// Runs of the kit's run loop: a view that records what a run showed and told, a run over one input that is cancelled at
// the writer's n-th cancel check, and the writer frame's temporary files left in a folder.
#include <QDir>
#include <QString>
#include <QStringList>

#include "toolkit/run_loop.h"

namespace vexa_test {

// What a run showed and told.
struct recording_view : toolkit::run_view {
    QStringList told, failed, summaries, stages;
    QStringList warned_about; // the input of each warning (told too)
    int stopped = 0;
    QList<qint64> values; // every value the bar showed
    bool bar_visible = false;
    QStringList rests;  // what came back around the files: "rest", "keep", "summary", "end"
    QString file_field; // what the current-file field shows

    void show_current_file(const QString& name) override { file_field = name; }
    void show_stage(const QString& caption) override { stages << caption; }
    void show_bar(qint64 value, qint64, bool visible) override
    {
        values << value;
        bar_visible = visible;
    }
    void tell(const QString& text) override { told << text; }
    void warn(const QString& text, const QString& input) override
    {
        warned_about << input;
        tell(text);
    }
    bool ask(const QString&) override { return false; }
    void file_failed(const QString& input) override { failed << input; }
    void file_done() override { rests << "rest"; }
    void keep_last_stage() override { rests << "keep"; }
    void run_stopped() override { ++stopped; }
    void tell_summary(const QString& text) override
    {
        summaries << text;
        rests << "summary";
    }
    void run_finished(const QString& summary, const QString&) override
    {
        summaries << summary;
        rests << "end";
    }
};

struct cancelled_run {
    recording_view view;
    int checks = 0; // the writer's cancel checks, the one that found the cancel included
};

/// Runs `write` over `input` by hand; the run is cancelled (as Escape does) when the
/// writer asks for the `at`-th time whether it was.
inline void run_and_cancel(cancelled_run& out, const QString& input, const toolkit::run_loop::file_writer& write,
                           int at)
{
    toolkit::run_context context{{input}, "mm", ""};
    toolkit::run_loop loop(out.view, context);
    loop.run(
        [&](const toolkit::reporter& report, const QString& file, const QStringList& run_inputs) {
        toolkit::reporter counted = report;
        counted.cancel_check = [&] {
            if (++out.checks == at)
                loop.cancel();
            return report.cancelled();
        };
        return write(counted, file, run_inputs);
        },
        [](int, const QString&) { return QStringLiteral("done"); });
}

/// The writer frame's temporary files in `folder` ("." + output name + ".*.tmp").
inline QStringList temporary_files(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

} // namespace vexa_test

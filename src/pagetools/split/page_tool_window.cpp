/*
 * Runs a writer callback over core::input_files one file at a time, passing it a reporter bound to
 * this window's stage, progress and message display. The caller's pdf_in is set before each call,
 * so the callback can read it there, and pdf_out takes the path from each result.
 */
#include "pagetools/split/page_tool_window.h"

#include <QFileInfo>

#include "core/program_state.h"
#include "engine/pdf_engine.h"

namespace pagetools {

void page_tool_window::run_files(QString& pdf_in, QString& pdf_out, const file_writer& write,
                                 const summary_text& summary)
{
    auto* bar = find<ui::progress_bar>(tool().progress_bar);
    reporter report;
    report.stage = [this](const QString& caption) { show_stage(caption); };
    report.progress = [this, bar](int value, int maximum) {
        if (bar != nullptr)
            bar->show();
        show_progress(value, maximum);
    };
    report.warning = [this](const QString& text) {
        if (!replaying())
            ui::message(text);
    };

    bool last_ok = false;
    for (int i = 0; i < core::input_files.size(); ++i) {
        pdf_in = core::input_files[i];
        show_current_file({});
        if (pdf_in.isEmpty())
            return;
        show_current_file(QFileInfo(pdf_in).fileName());
        const write_result result = write(report);
        pdf_out = result.output;
        // Overwritten for each file, so only the last one decides whether there is a summary.
        last_ok = result.ok;
        if (result.ok)
            output_written(i, pdf_out);
        else
            ui::message(result.error);
        // During a script the caption and bar stay as the writer left them; the import file is
        // closed in either case.
        if (core::script_mode.isEmpty()) {
            show_ready();
            if (bar != nullptr) {
                bar->set_value(0);
                bar->hide();
            }
        }
        core::shared_pdf_engine().close_import_file();
    }
    if (core::script_mode.isEmpty())
        show_current_file({});
    const QString message = last_ok ? summary(core::input_files.size(), QFileInfo(pdf_out).fileName()) : QString();
    run_finished(message, !pdf_out.isEmpty() && QFileInfo::exists(pdf_out) ? pdf_out : QString());
}

} // namespace pagetools

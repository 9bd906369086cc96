#include "pagetools/common/page_tool_window.h"

#include <QFileInfo>

#include "core/program_state.h"

namespace pagetools {

ui::control_record page_tool_window::help_row()
{
    return ui::record(ui::kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP");
}

ui::control_record page_tool_window::copyright_row()
{
    return ui::record(ui::kind::label, "copyright_label", 705, 560, 141, 20).align(ui::align::right);
}

ui::control_record page_tool_window::timer_row()
{
    return ui::record(ui::kind::timer, "Timer1").runs(ui::timer_mode::once, 100);
}

ui::control_record page_tool_window::drop_note_row(int left, int top, const QString& page)
{
    return ui::record(ui::kind::label, "Label11", left, top, 396, 20)
        .caption("Drop pdf files into the above button or Click the button to select pdf files")
        .align(ui::align::centre)
        .font(drop_note_size)
        .inside(page);
}

void page_tool_window::open_tool()
{
    copyright_label()->set_text(core::copyright_text);
    progress()->setVisible(false);
}

void page_tool_window::run_files(const file_writer& write, const summary_text& summary, run_rules rules)
{
    // Only a tool that names its progress bar shows the writer's progress.
    auto* bar = tool().progress_bar.isEmpty() ? nullptr : progress();
    toolkit::reporter report;
    report.stage = [this](const QString& caption) { show_stage(caption); };
    report.progress = [this, bar](int value, int maximum) {
        if (bar != nullptr)
            bar->setVisible(true);
        show_progress(value, maximum);
    };
    report.warning = [this](const QString& text) {
        if (!replaying())
            ui::message(text);
    };

    const QStringList run_inputs = core::protected_inputs();
    int written = 0;
    bool last_ok = false;
    QString last_output;
    for (int i = 0; i < core::input_files.size(); ++i) {
        pdf_in = core::input_files[i];
        show_current_file({});
        if (rules.missing_files_fail ? pdf_in.isEmpty() : !QFileInfo(pdf_in).isFile())
            return;
        show_current_file(QFileInfo(pdf_in).fileName());
        const toolkit::write_result result = write(report, run_inputs);
        pdf_out = result.output;
        last_ok = result.ok;
        if (result.ok) {
            ++written;
            last_output = result.output;
            output_written(i, pdf_out);
        } else {
            file_failed(pdf_in);
            ui::message(result.error);
            if (result.stop_run) {
                show_resting_caption();
                return;
            }
        }
        if (core::script_mode.isEmpty()) {
            show_resting_caption();
            if (bar != nullptr) {
                bar->set_value(0);
                bar->setVisible(false);
            }
        }
    }
    if (core::script_mode.isEmpty())
        show_current_file({});
    const bool told = rules.summary_needs_last_file ? last_ok : written > 0;
    run_finished(told ? summary(written, QFileInfo(last_output).fileName()) : QString(), last_output);
    show_resting_caption();
}

} // namespace pagetools

/*
 * Runs a page tool's writer over the chosen input files and supplies the layout rows and opening
 * state its window starts from. The short run_files takes the program's state into a run context,
 * the long one passes the writer to the kit's loop, and hand_back returns the context afterwards.
 * Around each file the window's hooks keep pdf_in, the caption and the progress bar in step with
 * the run.
 */
#include "pagetools/common/page_tool_window.h"

#include "core/program_state.h"
#include "dialogs/help_window.h"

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

// The left argument is the button's own left edge: 100 gives a label from 98 to 498.
ui::control_record page_tool_window::drop_note_row(int left, int top, const QString& page)
{
    // Centred under the 396-pixel action button, two pixels wider on either side: the
    // sentence needs 400 at its size.
    return ui::record(ui::kind::label, "Label11", left - drop_note_spill, top, 396 + 2 * drop_note_spill, 20)
        .caption("Drop pdf files into the above button or Click the button to select pdf files")
        .align(ui::align::centre)
        .form_font(drop_note_size)
        .inside(page);
}

void page_tool_window::show_help_window(dialogs::help_window* help)
{
    if (help != nullptr)
        help->show_blocking();
}

void page_tool_window::open_tool()
{
    copyright_label()->set_text(core::copyright_text);
    progress()->setVisible(false);
}

void page_tool_window::run_files(const file_writer& write, const summary_text& summary, run_rules rules)
{
    toolkit::run_context context = program_run_context();
    run_files(context, write, summary, rules);
    hand_back(context);
}

void page_tool_window::run_files(toolkit::run_context& context, const file_writer& write, const summary_text& summary,
                                 run_rules rules)
{
    // The input's path is left unnamed because the writer reads pdf_in, which file_started sets.
    tool_window::run_files(
        context,
        [&](const toolkit::reporter& report, const QString&, const QStringList& run_inputs) {
        toolkit::write_result result = write(report, run_inputs);
        // Kept for a failed file too, since the result names its output either way.
        pdf_out = result.output;
        return result;
        },
        summary, rules);
}

void page_tool_window::file_done()
{
    show_resting_caption();
    if (black_after_file_by_hand && !replaying() && !recording())
        action_button()->set_text_color(QColor(0, 0, 0));
    // Only a tool that names its progress bar shows the writer's progress.
    if (!tool().progress_bar.isEmpty()) {
        // Emptied before hiding, so the bar does not reappear with the last file's value.
        progress()->set_value(0);
        progress()->setVisible(false);
    }
}

} // namespace pagetools

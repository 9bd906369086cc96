// The run of the Join Pages tool over core::input_files.
#include "core/program_state.h"
#include "pagetools/join/join_window.h"

namespace pagetools {

void join::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        report.show_stage(QStringLiteral("Reading PDF"));
        return write_joined(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
        },
        [](int files, const QString& output) {
        return files == 1 ? joined_message(output) : QString::number(files) + " files joined";
        },
        // A run whose last file failed ends on that file's message, with no summary.
        {.summary_needs_last_file = true, .view = toolkit::viewed_output::last_named});
}

void join::run_finished(const QString& message, const QString& output_to_view)
{
    // By hand each file hides the bar as it ends; a recording leaves it to the run's end.
    if (recording()) {
        progress()->set_value(0);
        progress()->setVisible(false);
    }
    page_tool_window::run_finished(message, output_to_view);
}

} // namespace pagetools

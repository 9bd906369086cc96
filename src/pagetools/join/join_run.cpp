// The run of the Join Pages tool over core::input_files.
#include "core/program_state.h"
#include "pagetools/join/join_window.h"

namespace pagetools {

toolkit::write_result join::write_pdf(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_joined(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
}

void join::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        report.show_stage(QStringLiteral("Reading PDF"));
        return write_pdf(report, inputs);
        },
        [](int files, const QString& output) {
        return files == 1 ? joined_message(output) : QString::number(files) + " files joined";
    },
        // A run whose last file failed ends on that file's message, with no summary, told
        // while the writer's last stage still shows. After every file the button reads its
        // caption again and the bar is hidden, in every mode.
        {.summary_needs_last_file = true,
         .rest_in_every_mode = true,
         .summary_before_rest = true,
         .view = toolkit::viewed_output::last_named});
}

} // namespace pagetools

// The run of the Rotate or Flip Pages tool over core::input_files.
#include "core/program_state.h"
#include "pagetools/rotate/rotate_window.h"

namespace pagetools {

toolkit::write_result rotate::write_pdf(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_rotated(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
}

toolkit::write_result rotate::write_pdf_flip(const toolkit::reporter& report, const QStringList& inputs) const
{
    return pagetools::write_pdf_flip(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
}

void rotate::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        return flipping() ? write_pdf_flip(report, inputs) : write_pdf(report, inputs);
        },
        [this](int files, const QString& output) {
        const QString verb = flipping() ? "Flipped" : "Rotated";
        return files == 1 ? verb + " " + output + " file created."
                          : QString::number(files) + " " + verb + " files created.";
        },
        // A run whose last file failed ends on that file's message, with no summary. The
        // summary comes while the writer's last stage still shows; a script's run leaves
        // that stage to the end.
        {.summary_needs_last_file = true,
         .last_stage_stays_when_scripted = true,
         .summary_before_rest = true,
         .view = toolkit::viewed_output::last_named});
}

} // namespace pagetools

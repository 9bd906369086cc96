// The run of the opacity tool over core::input_files.
#include "core/program_state.h"
#include "pagetools/opacity/opacity_window.h"

namespace pagetools {

toolkit::write_result opacity::write_pdf(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_opacity(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
}

void opacity::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        show_stage("Reading PDF");
        return write_pdf(report, inputs);
        },
        [](int files, const QString& output) {
        return files == 1 ? output + " file with opacity created."
                          : QString::number(files) + " files with opacity created.";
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

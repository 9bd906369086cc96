// The run of the Add Shapes tool over core::input_files.
#include <QFileInfo>

#include "core/program_state.h"
#include "pagetools/shapes/shapes_window.h"

namespace pagetools {

toolkit::write_result shapes::write_pdf(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_shapes(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
}

void shapes::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        show_stage("Reading PDF");
        toolkit::write_result r = write_pdf(report, inputs);
        if (!r.ok && !r.cancelled && r.error.isEmpty())
            r.error = "Unable to add shapes to " + QFileInfo(pdf_in).fileName();
        return r;
        },
        [](int files, const QString& output) {
        return files == 1 ? output + " file created." : "Shapes added to " + QString::number(files) + " files.";
        },
        // While a script records or replays the button keeps the writer's caption; a
        // recorded run then ends at rest, its fields back at their defaults (run_finished).
        {.summary_needs_last_file = true,
         .last_stage_stays_when_scripted = true,
         .view = toolkit::viewed_output::last_named});
}

} // namespace pagetools

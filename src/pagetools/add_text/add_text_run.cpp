// The run of the Add Text tool over core::input_files.
#include <QFileInfo>

#include "core/program_state.h"
#include "pagetools/add_text/add_text_window.h"

namespace pagetools {

void add_text::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        toolkit::write_result r = write_text(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
        if (!r.ok && !r.cancelled && r.error.isEmpty())
            r.error = "Unable to add text to " + QFileInfo(pdf_in).fileName();
        return r;
        },
        [](int files, const QString& output) {
        return files == 1 ? output + " file created." : "Text added to " + QString::number(files) + " files.";
        },
        // A run whose last file failed ends on that file's message, with no summary.
        {.summary_needs_last_file = true, .view = toolkit::viewed_output::last_named});
}

} // namespace pagetools

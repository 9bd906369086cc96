// The run of the Blank Pages tool over core::input_files.
#include "core/program_state.h"
#include "pagetools/blank/blank_window.h"

namespace pagetools {

void blank_page::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        // settings() is called inside the callback, so the fields are read anew each time it runs,
        // not once before the run.
        return write_blank_pages(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
        },
        [](int files, const QString& output) {
        // One file is named by its output; three give "3 files created with blank pages."
        return files == 1 ? output + " file created with blank pages."
                          : QString::number(files) + " files created with blank pages.";
    },
        {.view = toolkit::viewed_output::last_named});
}

} // namespace pagetools

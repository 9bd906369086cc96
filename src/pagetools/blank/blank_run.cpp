// The run of the Blank Pages tool over core::input_files.
#include "core/program_state.h"
#include "pagetools/blank/blank_window.h"

namespace pagetools {

void blank_page::do_action()
{
    // A group size still refuses a file it does not divide, so that file is read first.
    if (!adds_blank_pages(settings()) && blank_count(settings().vpage.count) < 1) {
        // Nothing would change: no copy is written, and a script run stops here.
        ui::message(nothing_to_add);
        if (!core::input_files.isEmpty())
            file_failed(core::input_files.first());
        return;
    }
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        return write_blank_pages(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
        },
        [](int files, const QString& output) {
        return files == 1 ? output + " file created with blank pages."
                          : QString::number(files) + " files created with blank pages.";
    },
        {.view = toolkit::viewed_output::last_named});
}

} // namespace pagetools

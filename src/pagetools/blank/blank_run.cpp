// The run of the Blank Pages tool over core::input_files.
#include "core/program_state.h"
#include "pagetools/blank/blank_window.h"

namespace pagetools {

void blank_page::do_action()
{
    if (!adds_blank_pages(settings())) {
        // Nothing would change: no copy is written, and a script run stops here.
        ui::message("There are no blank pages to add: enter how many to add and where.");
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
    });
}

} // namespace pagetools

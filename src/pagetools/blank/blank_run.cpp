// The run of the Blank Pages tool over core::input_files.
#include <QFileInfo>

#include "core/program_state.h"
#include "pagetools/blank/blank_window.h"

namespace pagetools {

void blank_page::do_action()
{
    int written = 0;
    QString last_output;
    for (int i = 0; i < core::input_files.size(); ++i) {
        pdf_in = core::input_files[i];
        pdf_file()->set_text("");
        if (!QFileInfo(pdf_in).isFile())
            return; // an entry that names no file ends the run
        const write_result result = write_blank_pages(settings(), core::shared_pdf_engine(), pdf_in);
        pdf_out = result.output;
        if (!result.ok) {
            ui::message(result.error);
            if (result.stop_run) {
                show_ready();
                return;
            }
            continue;
        }
        ++written;
        last_output = result.output;
        output_written(i, result.output);
        if (core::script_mode.isEmpty()) {
            show_ready();
            progress()->set_value(0);
            progress()->setVisible(false);
        }
    }
    if (core::script_mode.isEmpty())
        pdf_file()->set_text("");
    QString summary;
    if (written == 1)
        summary = QFileInfo(last_output).fileName() + " file created with blank pages.";
    else if (written > 1)
        summary = QString::number(written) + " files created with blank pages.";
    run_finished(summary, last_output);
}

} // namespace pagetools

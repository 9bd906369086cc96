// The run of the opacity tool over core::input_files.
#include <QFileInfo>

#include "core/program_state.h"
#include "pagetools/opacity/opacity_window.h"

namespace pagetools {

void opacity::do_action()
{
    const reporter report{.stage = [this](const QString& caption) { show_stage(caption); },
                          .progress = [this](int value, int maximum) {
                              progress()->setVisible(true);
                              show_progress(value, maximum);
                          },
                          .warning = {}};
    int written = 0;
    QString last_output;
    for (int i = 0; i < core::input_files.size(); ++i) {
        pdf_in = core::input_files[i];
        pdf_file()->set_text("");
        pdf_file()->repaint();
        if (!QFileInfo(pdf_in).isFile())
            return; // an entry that names no file ends the run
        pdf_file()->set_text(QFileInfo(pdf_in).fileName());
        pdf_file()->repaint();
        show_stage("Reading PDF");
        const write_result result = write_opacity(settings(), core::shared_pdf_engine(), pdf_in, report);
        pdf_out = result.output;
        if (result.ok) {
            ++written;
            last_output = result.output;
            output_written(i, result.output);
        } else {
            ui::message(result.error);
        }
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
        summary = QFileInfo(last_output).fileName() + " file with opacity created.";
    else if (written > 1)
        summary = QString::number(written) + " files with opacity created.";
    run_finished(summary, last_output);
}

} // namespace pagetools

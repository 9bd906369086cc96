// The run of the Rotate or Flip Pages tool over core::input_files.
#include <QFileInfo>

#include "core/program_state.h"
#include "pagetools/rotate/rotate_window.h"

namespace pagetools {

void rotate::do_action()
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
        const bool flip = flipping();
        const write_result result = flip ? write_flipped(settings(), core::shared_pdf_engine(), pdf_in, report)
                                         : write_rotated(settings(), core::shared_pdf_engine(), pdf_in, report);
        pdf_out = result.output;
        if (result.ok) {
            ++written;
            last_output = result.output;
            output_written(i, result.output);
        } else {
            ui::message(result.error);
        }
        const bool last = i == core::input_files.size() - 1;
        if (last && written > 0 && !replaying()) {
            const QString verb = flip ? "Flipped" : "Rotated";
            ui::message(written == 1 ? verb + " " + QFileInfo(last_output).fileName() + " file created."
                                     : QString::number(written) + " " + verb + " files created.");
        }
        if (core::script_mode.isEmpty()) {
            show_resting_caption();
            progress()->set_value(0);
            progress()->setVisible(false);
        }
    }
    if (core::script_mode.isEmpty())
        pdf_file()->set_text("");
    run_finished({}, last_output);
    show_resting_caption();
}

} // namespace pagetools

// The label run: the whole list imposed into one output, the message, and the list,
// total width and preview emptied after the run, whatever its result.
#include "core/program_state.h"
#include "imposition/labels/labels_window.h"
#include "imposition/labels/labels_writer.h"

namespace imposition {

void labels::do_action()
{
    toolkit::run_context context = program_run_context();
    // The program's input files are this run's output alone from now on: none when it fails.
    core::input_files.clear();
    const labels_settings s = settings();
    if (s.designs.empty()) {
        // Nothing to name the output after: told as a failed run.
        tell(labels_failure_text());
        if (!context.files.isEmpty())
            file_failed(context.files.first());
        clear_after_run();
        run_finished({}); // ends like any failed run: a resumed replay's pause ends with it
        return;
    }
    const qsizetype rows = qsizetype(s.designs.size());
    // The run's one input is the first design, after which the output is named; the
    // writer reads every design of the list.
    context.files = {s.designs.front().path};
    engine::pdf_engine& pdf = core::shared_pdf_engine();
    bool written = false;
    run_files(
        context,
        [&](const toolkit::reporter& report, const QString&, const QStringList& run_inputs) {
        const auto writer = s.row_align == label_alignment::random ? impose_labels_random : impose_labels;
        labels_result result = writer(s, pdf, report, run_inputs + context.protected_files);
        if (!result.ok && !result.cancelled && !result.error.isEmpty())
            file_failed(s.designs.front().path);
        pdf_out = result.ok ? result.output : pdf_out;
        written = result.ok;
        if (!result.sizes.empty())
            total_width()->set_text(QString::number(result.total_width, 'f', 2));
        return toolkit::write_result(result);
        },
        [rows](int, const QString& output_name) { return QString::number(rows) + " PDFs imposed in " + output_name; },
        {.missing_files_fail = true, .tell_empty_errors = false});
    if (written) {
        // The output is the run's one file from now on (the next script step's input).
        context.files = {pdf_out};
        hand_back(context);
    }
    clear_after_run();
}

void labels::clear_after_run()
{
    remove_all_rows();
    sizes.clear();
    total_width()->set_text({});
    pdf_page = {}; // the preview shows nothing
    pdf_canvas()->refresh();
}

} // namespace imposition

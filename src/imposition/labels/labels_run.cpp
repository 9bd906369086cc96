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
    bool written = false;
    run_files(
        context,
        [&](const toolkit::reporter& report, const QString&, const QStringList& run_inputs) {
        const QStringList inputs = run_inputs + context.protected_files;
        labels_run_ = {&s, &report, &inputs, {}};
        if (s.row_align == label_alignment::random)
            impose_labels_random();
        else
            impose_labels();
        labels_result result = labels_run_.result;
        labels_run_ = {};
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

bool labels::impose_labels()
{
    return impose_with(imposition::impose_labels);
}

bool labels::impose_labels_random()
{
    return impose_with(imposition::impose_labels_random);
}

bool labels::impose_with(labels_writer writer)
{
    // Called outside a run, the writer takes the window's settings and list as they stand.
    const labels_settings standing = labels_run_.settings ? labels_settings{} : settings();
    const toolkit::reporter none;
    const QStringList no_inputs;
    labels_run_.result = writer(labels_run_.settings ? *labels_run_.settings : standing, core::shared_pdf_engine(),
                                labels_run_.report ? *labels_run_.report : none,
                                labels_run_.run_inputs ? *labels_run_.run_inputs : no_inputs);
    if (labels_run_.result.ok)
        pdf_out = labels_run_.result.output;
    return labels_run_.result.ok;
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

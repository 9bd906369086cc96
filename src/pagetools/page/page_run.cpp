// The run of the Document Pages tool over core::input_files.
#include <QFileInfo>

#include "core/program_state.h"
#include "pagetools/page/page_orders.h"
#include "pagetools/page/page_window.h"

namespace pagetools {

namespace {

QString base_name(const QString& file)
{
    QString name = QFileInfo(file).fileName();
    if (name.endsWith(".pdf", Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

} // namespace

QString page_summary(page_operation operation, const QString& input, const QString& output)
{
    switch (operation) {
    case page_operation::even: return input + " created with even pages.";
    case page_operation::odd: return input + " created with odd pages.";
    case page_operation::reverse: return input + " created with pages in reverse order.";
    case page_operation::interleave: return input + " created with interleaved pages.";
    case page_operation::delete_pages: return input + " created with pages deleted.";
    case page_operation::calendar: return input + " created with re-ordered pages.";
    case page_operation::split:
        return input + " split and saved as separated PDFs in a folder named 'Pages from " + base_name(input) + "'";
    case page_operation::black_and_colour: return separation_summary(1, input);
    case page_operation::none:
    case page_operation::select: break;
    }
    // The file written, named without its ".pdf" ("a_Selected", "a_CP4").
    return base_name(output) + (output.endsWith("_Selected.pdf") ? " created with selected pages."
                                                                 : " created with pages reordered for Centre Pin binding.");
}

QString separation_summary(int files, const QString& input)
{
    // One file is named; several are counted.
    return (files == 1 ? input : QString::number(files) + " PDFs") + " separated into B&W and Color pages.";
}

QString page_failure(const page_settings& s, const QString& input)
{
    switch (s.even_odd) {
    case page_operation::even: return "Unable to extract Even pages in " + input;
    case page_operation::odd: return "Unable to extract Odd pages in " + input;
    case page_operation::reverse: return "Unable to reverse pages in " + input;
    case page_operation::interleave: return "Unable to interleave pages in " + input;
    case page_operation::delete_pages: return "Unable to delete pages in " + input;
    case page_operation::split: return "Unable to split pages in " + input;
    case page_operation::calendar: return "Unable to re-order pages in calendar format in " + input;
    case page_operation::black_and_colour: return "Unable to separate B&W and Color pages in " + input;
    case page_operation::none:
    case page_operation::select: break;
    }
    return is_centre_pin_code(s.ex_pages) ? QString("Unable to reorder pages for Centre Pin binding.")
                                          : "Unable to select pages in " + input;
}

void page::do_action()
{
    const page_settings s = settings();
    const bool separating = s.even_odd == page_operation::black_and_colour;
    const bool several_outputs = separating || s.even_odd == page_operation::split;
    QString last_input;
    run_files(
        [&](const toolkit::reporter& report, const QStringList& inputs) {
        cfn = inputs.indexOf(pdf_in);
        cpin = s.even_odd == page_operation::select && is_centre_pin_code(s.ex_pages) ? s.ex_pages : QString();
        toolkit::write_result r = write_page_operation(s, core::shared_pdf_engine(), pdf_in, report, inputs);
        const QString name = QFileInfo(pdf_in).fileName();
        if (r.ok) {
            last_input = name;
            // Every file is told as it is done (a replay tells nothing), after what it
            // could not keep; the separation tells once, after the last file.
            for (const QString& note : r.warnings)
                report.warn(note);
            r.warnings.clear();
            if (!separating && !replaying())
                tell(page_summary(s.even_odd, name, QFileInfo(r.output).fileName()));
        } else if (!r.cancelled) {
            // The writer's own reason in a box of its own, then what the run could not do.
            if (!r.error.isEmpty())
                tell(r.error);
            r.error = page_failure(s, name);
        }
        return r;
        },
        [&](int files, const QString&) { return separating ? separation_summary(files, last_input) : QString(); },
        // The selections and orders hand each output on whoever runs them; the split and
        // the separation write several files, which go on in their input's place while a
        // script records or replays (by hand the list keeps its inputs), and open nothing. The
        // button and the bar rest again only after a file written by hand: a failed file,
        // and every file while a script records or replays, leaves them as the writer did.
        {.summary_needs_last_file = separating,
         .hand_on_by_hand = !several_outputs,
         .failure_keeps_stage = true,
         .last_stage_stays_when_scripted = true,
         .writer_shows_file = true,
         .view = several_outputs ? toolkit::viewed_output::nothing : toolkit::viewed_output::last_named});
}

} // namespace pagetools

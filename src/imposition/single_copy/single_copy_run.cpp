// The single-copy run: the sheet fields checked once, then every input file imposed in
// turn (into one PDF, or with a stack size into a folder of stack files), with one
// summary after the last.
#include <QFileInfo>

#include "core/program_state.h"
#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "imposition/single_copy/single_copy_window.h"
#include "imposition/single_copy/single_copy_writer.h"

namespace imposition {

QString single_copy::sheet_size_missing() const
{
    if (box("auto")->value())
        return {};
    for (const char* name : {"sh_wd", "sh_ht", "prt_wd", "prt_ht"})
        if (core::number_value(field(name)->text()) == 0)
            return "Please specify Sheet size and Print area";
    return {};
}

QString single_copy::sheet_problem() const
{
    const auto number = [this](const char* name) { return core::number_value(field(name)->text()); };
    if (box("auto")->value()) {
        if (number("rows") == 0 || number("columns") == 0)
            return "Auto Page Size requires both rows and columns to be specified.";
        return {};
    }
    if (const QString missing = sheet_size_missing(); !missing.isEmpty())
        return missing;
    const double sheet_w = number("sh_wd"), sheet_h = number("sh_ht");
    const double print_w = number("prt_wd"), print_h = number("prt_ht");
    if (print_w > sheet_w || print_h > sheet_h)
        return "Improper Print area";
    return {};
}

void single_copy::do_action()
{
    toolkit::run_context context = program_run_context();
    if (const QString problem = sheet_problem(); !problem.isEmpty()) {
        ui::message(problem);
        if (!context.files.isEmpty())
            file_failed(context.files.first());
        return;
    }
    const single_copy_settings s = writer_settings(form(), replaying());
    const int entries = static_cast<int>(context.files.size());
    run_files(
        context,
        [&](const toolkit::reporter& report, const QString& input, const QStringList& run_inputs) {
        (void)input; // pdf_in, set as the file starts
        file_run_ = {&s, &report, &run_inputs, {}};
        write_pdf();
        const toolkit::write_result result = file_run_.result.result;
        file_run_ = {};
        return result;
        },
        [&](int files, const QString& output_name) {
        if (s.stack_files)
            return "Folder " + QFileInfo(nf).completeBaseName() + " created with " + QString::number(file_count) +
                   " PDFs.";
        if (entries == 1 || files == 1)
            return "Imposed PDF " + QFileInfo(output_name).fileName() + " created.";
        return QString::number(files) + " files imposed for single copy.";
    },
        // A declined question ends that file with nothing to tell. The summary comes while
        // the writer's last stage still shows; a script's run leaves that stage to the end.
        {.summary_needs_last_file = true,
         .tell_empty_errors = false,
         .last_stage_stays_when_scripted = true,
         .summary_before_rest = true,
         .view = toolkit::viewed_output::last_named});
    hand_back(context);
}

bool single_copy::write_pdf()
{
    const single_copy_settings standing = file_run_.settings ? single_copy_settings{} : writer_settings(form(), false);
    const single_copy_settings& s = file_run_.settings ? *file_run_.settings : standing;
    const toolkit::reporter none;
    const QStringList no_inputs;
    const toolkit::reporter& report = file_run_.report ? *file_run_.report : none;
    const QStringList& run_inputs = file_run_.run_inputs ? *file_run_.run_inputs : no_inputs;
    engine::pdf_engine& pdf = core::shared_pdf_engine();
    single_copy_stacks& r = file_run_.result;
    r = single_copy_stacks{};
    // The stack folder is named before anything is asked; a run stopped after that still
    // names it.
    nf = s.stack_files ? stack_folder(pdf_in) : QString();
    if (s.stack_files) {
        r = write_single_copy_stacks(s, pdf, pdf_in, report, run_inputs);
    } else {
        r.result = write_single_copy(s, pdf, pdf_in, report, run_inputs, &r.fit_percent, &r.page_table);
        r.files = r.result.ok ? 1 : 0;
    }
    // A run fitted to a number of sheets shows the scale it chose, and so records it, also
    // when a later check stops the file.
    if (r.fit_percent) {
        field("scale_x")->set_text(QString::number(*r.fit_percent));
        box("percent")->set_value(true);
    }
    pdf_out = r.result.output;
    if (r.page_table) {
        p_p = r.page_table->p_p;
        p_w = r.page_table->p_w;
        p_h = r.page_table->p_h;
        p_r = r.page_table->p_r;
    }
    if (r.result.ok)
        file_count = s.stack_files ? r.files : 1;
    return r.result.ok;
}

} // namespace imposition

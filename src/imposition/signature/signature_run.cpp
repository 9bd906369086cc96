// The signature run: the sheet checked, the template's quarter turns worked out, then
// every input file imposed in turn; the first failure ends the batch.
#include "imposition/signature/signature_window.h"

#include <QFileInfo>
#include <QHash>

#include "core/program_state.h"
#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "imposition/signature/signature_templates.h"

namespace imposition {

// Keyed by absolute path, so the same file named relative to another folder still finds its entry.
// An input with nothing laid aside gives nullopt.
std::optional<std::int64_t> signature::stored_odd_section(const QString& input) const
{
    const auto it = odd_sections_.constFind(QFileInfo(input).absoluteFilePath());
    if (it == odd_sections_.constEnd())
        return std::nullopt;
    return *it;
}

void signature::store_odd_section(const QString& input, std::optional<std::int64_t> start)
{
    // An empty start leaves an earlier entry for this input in place, rather than erasing it.
    if (start)
        odd_sections_.insert(QFileInfo(input).absoluteFilePath(), *start);
}

void signature::do_action()
{
    toolkit::run_context context = program_run_context();
    const QString wd = field("sh_wd")->text(), ht = field("sh_ht")->text();
    // Both fields empty is accepted, and the sheet is then sized from the grid. One filled field
    // is not enough: "210" with an empty height reads 0 for the height and is refused.
    if ((!wd.isEmpty() || !ht.isEmpty()) && (core::number_value(wd) == 0 || core::number_value(ht) == 0)) {
        ui::message("Please specify Sheet size");
        if (!context.files.isEmpty())
            file_failed(context.files.first());
        return;
    }
    if (signature_type()->text() == "Custom")
        rotatepage = template_turns_quarter(custom()->text());
    // Taken once for the batch, so the section page count written back to the window below does
    // not change what later files are imposed with.
    const signature_settings s = settings();
    engine::pdf_engine& pdf = core::shared_pdf_engine();
    run_files(
        context,
        [&](const toolkit::reporter& report, const QString& input, const QStringList& run_inputs) {
        report.show_stage(QStringLiteral("Reading PDF"));
        // write_pdf takes no arguments and reads its inputs from here. These are pointers to
        // locals of this call, so they must be cleared before it returns.
        file_run_ = {&s, &report, &run_inputs, {}};
        write_pdf();
        // Copied out first, because the reset on the next line wipes the stored result.
        signature_result result = file_run_.result;
        file_run_ = {};
        // Any file that fails ends the batch.
        result.stop_run = true;
        // Fills the field only when it was empty or 0; a count the user typed stays.
        if (s.sec_pages.value_or(0) == 0 && result.sec_pages > 0)
            field("sec_pages")->set_text(QString::number(result.sec_pages));
        if (result.ok) {
            store_odd_section(input, result.last_sec_start);
            pdf.close_import_file();
        }
        return toolkit::write_result(result);
        },
        [](int files, const QString& output_name) {
        return files > 1 ? QString::number(files) + " files imposed." : "Imposed file " + output_name + " created.";
    },
        {.missing_files_fail = true,
         .summary_needs_last_file = true,
         .tell_empty_errors = false,
         .last_stage_stays_when_scripted = true});
    hand_back(context);
}

bool signature::write_pdf()
{
    // Outside a batch the pointers are null, so the window's current settings, a default reporter
    // and an empty input list stand in. They are locals here because the writer takes them by
    // reference.
    const signature_settings standing = file_run_.settings ? signature_settings{} : settings();
    const toolkit::reporter none;
    const QStringList no_inputs;
    signature_result& result = file_run_.result;
    result = signature_result{};
    result.ok = writer(file_run_.settings ? *file_run_.settings : standing, core::shared_pdf_engine(),
                       file_run_.report ? *file_run_.report : none, pdf_in, result,
                       file_run_.run_inputs ? *file_run_.run_inputs : no_inputs, stored_odd_section(pdf_in));
    pdf_out = result.output;
    return result.ok;
}

void signature::file_done()
{
    show_ready();
    progress()->set_value(0);
    progress()->setVisible(false);
}

} // namespace imposition

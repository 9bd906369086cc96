// The centre-pin run: the section fields checked once, then every input file imposed in
// turn, with one summary after the last.
#include <QFileInfo>

#include "core/program_state.h"
#include "core/text_helpers.h"
#include "imposition/centre_pin/centre_pin_window.h"
#include "imposition/common/section_list.h"

namespace imposition {

namespace {

// The whole part of a field's number, by 4: a remainder keeps the number's sign.
std::int64_t remainder_by_4(const QString& text)
{
    return toolkit::parse_count(text).value_or(0) % 4;
}

} // namespace

QString centre_pin::sections_problem() const
{
    const QString pages = sec_pages()->text();
    if (!pages.isEmpty() && remainder_by_4(pages) != 0)
        return "Pages per section should be in multiples of 4.";
    const QString least = min_pages()->text();
    if (!least.isEmpty() && remainder_by_4(least) != 0)
        return "Minimum pages per section should be in multiples of 4.";
    const QString custom = custom_sec()->text();
    if (!custom.isEmpty())
        for (const section_item& item : section_items(custom))
            if (item.pages % 4 > 0) // a negative size is refused by the plan itself
                return "Pages/Section should be in multiples of 4.";
    return {};
}

toolkit::write_result centre_pin::keep(const centre_pin_result& result)
{
    pdf_out = result.output;
    sec_details = result.sec_details;
    if (result.page_table) {
        p_p = result.page_table->p_p;
        p_w = result.page_table->p_w;
        p_h = result.page_table->p_h;
        p_r = result.page_table->p_r;
    }
    if (result.ipage)
        ipage = *result.ipage;
    return result;
}

toolkit::write_result centre_pin::write_pdf_hor(const toolkit::reporter& report, const QStringList& run_inputs)
{
    return keep(imposition::write_pdf_hor(settings(), core::shared_pdf_engine(), pdf_in, report, run_inputs));
}

toolkit::write_result centre_pin::write_pdf_ver(const toolkit::reporter& report, const QStringList& run_inputs)
{
    return keep(imposition::write_pdf_ver(settings(), core::shared_pdf_engine(), pdf_in, report, run_inputs));
}

void centre_pin::do_action()
{
    toolkit::run_context context = program_run_context();
    if (const QString problem = sections_problem(); !problem.isEmpty()) {
        ui::message(problem);
        if (!context.files.isEmpty())
            file_failed(context.files.first());
        return;
    }
    run_files(
        context,
        [this](const toolkit::reporter& report, const QString&, const QStringList& run_inputs) {
        // "Hor" on lays the two pages of a side side by side; else they lie one above the other.
        return hor(0)->value() ? write_pdf_hor(report, run_inputs) : write_pdf_ver(report, run_inputs);
        },
        [&](int files, const QString& output_name) {
        if (files > 1)
            return QString::number(files) + " files imposed.";
        QString message = "Imposed file " + QFileInfo(output_name).fileName() + " created.";
        if (!sec_details.isEmpty())
            message += "\rSection details : " + sec_details;
        return message;
    },
        // A declined padding question ends that file with nothing to tell. The summary
        // comes while the writer's last stage still shows; a script's run leaves that
        // stage to the end.
        {.summary_needs_last_file = true,
         .tell_empty_errors = false,
         .last_stage_stays_when_scripted = true,
         .summary_before_rest = true,
         .view = toolkit::viewed_output::last_named});
    hand_back(context);
}

} // namespace imposition

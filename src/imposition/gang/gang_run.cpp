// The gang run: the window's settings checked, then every input file ganged in turn.

#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "imposition/gang/gang_window.h"
#include "imposition/gang/gang_writer.h"

namespace imposition {

void gang::do_action()
{
    toolkit::run_context context = program_run_context();
    const gang_settings s = settings();
    const QString problem = replay_refusal_.isEmpty() ? gang_settings_problem(s) : replay_refusal_;
    if (!problem.isEmpty()) {
        ui::message(problem);
        if (!context.files.isEmpty())
            file_failed(context.files.first());
        return;
    }
    engine::pdf_engine& pdf = core::shared_pdf_engine();
    run_files(
        context,
        [&](const toolkit::reporter& report, const QString& input, const QStringList& run_inputs) {
        const gang_result result = s.width_wise ? write_width_wise(s, pdf, input, report, run_inputs)
                                                : write_height_wise(s, pdf, input, report, run_inputs);
        pdf_out = result.output;
        if (result.page_table) {
            p_w = result.page_table->p_w;
            p_h = result.page_table->p_h;
            p_r = result.page_table->p_r;
        }
        return toolkit::write_result(result);
        },
        [](int files, const QString& output_name) {
        return files == 1 ? "Imposed PDF " + output_name + " created."
                          : QString::number(files) + " files imposed for gang printing.";
    },
        // The summary comes while the writer's last stage still shows; a script's run
        // leaves that stage to the end.
        {.summary_needs_last_file = true,
         .last_stage_stays_when_scripted = true,
         .summary_before_rest = true,
         .view = toolkit::viewed_output::last_named});
    hand_back(context);
}

} // namespace imposition

#include "variable_data_window/run_relay.h"

#include "core/program_random.h"
#include "core/program_state.h"
#include "variable_data/data_check.h"
#include "variable_data/spot_file.h"
#include "variable_data/variable_run.h"
#include "variable_data_window/variable_data_window.h"

#include <QFile>

namespace vd {

bool confirm_data(const run_job& job, ui::services& services)
{
    QStringList texts;
    for (const field_row& row : job.m_var)
        texts << row.value(7);
    // The check shows nothing of its own: with an empty marker no text can hold a
    // reference, so nothing needs a data file and the run goes on without a question.
    const data_check_result check = check_data(texts, job.m_var_start, job.m_var_end, job.konstant);
    if (check.refers_to_data && job.data_file.isEmpty())
        return services.ask_yes_no(QLatin1String(data_question));
    return true;
}

void channel_report::finished(const run_outcome& outcome)
{
    // The outcome is in place before the window can see "END".
    if (written_)
        *written_ = outcome;
    channel_.error_count = outcome.error_count;
    channel_.finish();
}

void variable_data_window::create_variable_Run(const run_job& job, ui::run_channel& channel,
                                               const std::shared_ptr<run_outcome>& written)
{
    channel_report report(channel, written);
    vd::create_variable(job, report);
}

bool start_variable_run(ui::background_run& run, run_job job, std::shared_ptr<run_outcome> written)
{
    if (run.running())
        return false;
    // The spot colours are read once, as the run starts.
    if (job.spots.isEmpty())
        job.spots = read_spot_file(core::spot_file);
    // Each run draws its generator's seed from the program's randomizer, so one run's
    // random values are not the next run's.
    job.seed = core::next_seed(core::program_randomizer());
    return run.start([job = std::move(job), written = std::move(written)](ui::run_channel& channel) {
        variable_data_window::create_variable_Run(job, channel, written);
    });
}

relay_step relay_status(const ui::run_channel& channel, const run_files& files, const run_outcome* outcome)
{
    relay_step step;
    const QString status = QString::fromStdString(channel.status());
    if (status.compare(QLatin1String("START"), Qt::CaseInsensitive) == 0) {
        step.running = true;
        step.progress = channel.progress;
    } else if (status.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) {
        step.finished = true;
        step.message = QString::fromStdString(channel.message());
    } else if (status.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0) {
        step.finished = true;
        step.progress = channel.progress;
        step.delete_log = channel.error_count == 0;
        step.message = finished_message(files.first_output, channel.error_count);
        if (outcome)
            step.warnings = outcome->warnings;
    }
    return step;
}

void relay_show(const relay_step& step, const run_files& files, ui::services& services)
{
    if (step.delete_log)
        QFile::remove(files.error_log);
    for (const QString& warning : step.warnings)
        services.message(warning);
    if (!step.message.isEmpty())
        services.message(step.message);
}

relay_step relay_tick(const ui::run_channel& channel, const run_files& files, ui::services& services,
                      const run_outcome* outcome)
{
    const relay_step step = relay_status(channel, files, outcome);
    relay_show(step, files, services);
    return step;
}

} // namespace vd

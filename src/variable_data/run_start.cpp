#include "variable_data/run_start.h"

#include "core/program_state.h"
#include "variable_data/data_check.h"
#include "variable_data/spot_file.h"

#include <QFile>

namespace vd {

QString check_dropped_files(const QStringList& files)
{
    if (files.isEmpty())
        return {};
    const QString& first = files.first();
    const qsizetype dot = first.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : first.mid(dot + 1);
    if (extension.compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Template is not a PDF file.");
    return {};
}

bool drag_shows_pdf(const QString& path)
{
    return path.section(u'.', 1, 1).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

bool confirm_data(const run_job& job, ui::services& services)
{
    QStringList texts;
    for (const field_row& row : job.fields)
        texts << row.value(7);
    const data_check_result check = check_data(texts, job.var_start, job.var_end, job.konstant);
    if (!check.error.isEmpty()) {
        services.message(check.error);
        return false;
    }
    if (check.refers_to_data && job.data_file.isEmpty())
        return services.ask_yes_no(QLatin1String(data_question));
    return true;
}

bool start_variable_run(ui::background_run& run, run_job job, std::shared_ptr<run_outcome> written)
{
    if (run.running())
        return false;
    // The spot colours are read once, as the run starts.
    if (job.spots.isEmpty())
        job.spots = read_spot_file(core::spot_file);
    return run.start([job = std::move(job), written = std::move(written)](ui::run_channel& channel) {
        create_variable(job, channel, written.get());
    });
}

relay_step relay_tick(const ui::run_channel& channel, const run_files& files, ui::services& services)
{
    const relay_step step = relay_status(channel, files);
    if (step.delete_log)
        QFile::remove(files.error_log);
    if (!step.message.isEmpty())
        services.message(step.message);
    return step;
}

} // namespace vd

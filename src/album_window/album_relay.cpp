#include "album_window/album_relay.h"

#include <algorithm>

namespace album_ui {

bool start_album_run(ui::background_run& run, const album::album_job& job, std::shared_ptr<album::album_result> result,
                     const album::run_options& options, std::function<void()> ended)
{
    if (run.running())
        return false;
    const auto priority = job.priority == 1 ? ui::background_run::priority::low : ui::background_run::priority::normal;
    return run.start(
        [job, result = std::move(result), options, ended = std::move(ended)](ui::run_channel& channel) {
            channel_report report(channel);
            album::run_album(job, report, *result, options);
            if (ended)
                ended();
        },
        priority);
}

tick timer_tick(const ui::run_channel& channel, long long maximum)
{
    tick t;
    const std::string status = channel.status();
    // Empty and padding cells count too: the bar never runs past its end.
    t.value = std::clamp<long long>(channel.progress.load(), 0, std::max(0LL, maximum));
    if (status == "START") {
        t.what = tick::progress;
    } else if (status == "ERROR") {
        t.what = tick::error;
        t.text = QString::fromStdString(channel.message());
    } else if (status == "END") {
        t.what = tick::end;
    }
    return t;
}

} // namespace album_ui

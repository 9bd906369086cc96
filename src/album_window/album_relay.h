#pragma once
// The window's side of an album run: the start on the window's background run, the run's
// report carried over the run channel, and what each tick of the window's one-second timer
// shows of it. The run's questions are asked before it starts (album::ask_before_run).
#include "album/album_job.h"
#include "album/album_report.h"
#include "album/album_run.h"
#include "ui/run_channel.h"

#include <functional>
#include <memory>

namespace album_ui {

/// A run's report carried over the window's run channel: the cells drawn as its progress,
/// "ERROR" with the message, or "END".
class channel_report : public album::run_report {
public:
    explicit channel_report(ui::run_channel& channel) : channel_(channel) {}
    void progress(std::int64_t cells) override { channel_.progress = cells; }
    void failed(const QString& message) override { channel_.fail(message.toStdString()); }
    void finished() override { channel_.finish(); }
    void tell(const QString& text) override { channel_.tell(text.toStdString()); }
    bool cancelled() const override { return channel_.cancelled(); }

private:
    ui::run_channel& channel_;
};

/// Starts the job on the window's background run; `result` is complete once the channel
/// says "END" or "ERROR". `ended` (optional) is called on the run's thread right after
/// that, so the window can show the end at once instead of at its timer's next tick.
/// False, and nothing starts, while the window's previous run is still going.
bool start_album_run(ui::background_run& run, const album::album_job& job, std::shared_ptr<album::album_result> result,
                     const album::run_options& options = {}, std::function<void()> ended = {});

// One tick of the window's timer.
struct tick {
    enum kind { progress, error, end, idle } what = idle;
    long long value = 0; // progress, within 0 and the bar's maximum
    QString text;        // the message of "ERROR"
};
/// What the channel's status shows: the progress while the run goes on, then its end.
tick timer_tick(const ui::run_channel& channel, long long maximum);

} // namespace album_ui

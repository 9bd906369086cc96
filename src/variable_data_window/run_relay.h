#pragma once
// The window's side of a variable-data run: the data question asked before it starts,
// the start on the window's background run, and each tick of its one-second timer, which
// turns what the run reported into what the user sees.
#include "ui/run_channel.h"
#include "ui/services.h"
#include "variable_data/run_job.h"
#include "variable_data/run_report.h"

#include <memory>

namespace vd {

/// The data check made before a run: the fields' texts refer to data fields while no
/// data file is chosen -> asks "Data file not selected. Proceed ?". False when the run
/// must not start (the answer was No). Shows no message of its own.
bool confirm_data(const run_job& job, ui::services& services);

/// A run's report carried over the window's run channel: the item as its progress, the
/// log lines as its error count, "ERROR" with the message, or "END" after the outcome has
/// been put into `written`.
class channel_report : public run_report {
public:
    channel_report(ui::run_channel& channel, std::shared_ptr<run_outcome> written)
        : channel_(channel), written_(std::move(written))
    {
    }
    void item(std::int64_t number) override { channel_.progress = number; }
    void logged(std::int64_t count) override { channel_.error_count = count; }
    /// Waits until the window's timer has shown the message (or the run is cancelled).
    void tell(const QString& text) override { channel_.tell(text.toStdString()); }
    void failed(const QString& message) override { channel_.fail(message.toStdString()); }
    void finished(const run_outcome& outcome) override;
    bool cancelled() const override { return channel_.cancelled(); }

private:
    ui::run_channel& channel_;
    std::shared_ptr<run_outcome> written_;
};

/// Starts the job on the window's background run. False, and nothing changes, while the
/// window's previous run is still going (a second press or drop is refused). `written`
/// receives the run's outcome before it reports "END".
bool start_variable_run(ui::background_run& run, run_job job, std::shared_ptr<run_outcome> written = {});

/// What the window's one-second timer shows for the channel's state.
struct relay_step {
    bool running = false;    // "START": show progress
    bool finished = false;   // "END" or "ERROR": timer off, bar hidden
    QString message;         // the box to show, empty for none
    bool delete_log = false; // "END" with no error: remove error.txt
    long long progress = 0;  // the bar's value
    QStringList warnings;    // "END": what the outputs could not keep, told before the message
};
/// `outcome` is the run's outcome once it has reported "END" (null: none to tell).
relay_step relay_status(const ui::run_channel& channel, const run_files& files, const run_outcome* outcome = nullptr);

/// What a tick shows of `step` through `services`: each warning a box of its own, then
/// the message; the error log removed when a run ended without errors.
void relay_show(const relay_step& step, const run_files& files, ui::services& services);

/// One tick of the window's timer: what relay_status says, shown through `services`
/// (each warning a box of its own, then the message); the error log removed when a run
/// ended without errors.
relay_step relay_tick(const ui::run_channel& channel, const run_files& files, ui::services& services,
                      const run_outcome* outcome = nullptr);

} // namespace vd

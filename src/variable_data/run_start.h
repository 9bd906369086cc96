#pragma once
// What the variable-data window does when its action button starts a run, as plain
// functions it calls: the checks on its texts (start_check, run_job.h), the data check
// with its question, the start of the worker, and each tick of its one-second timer.
#include "ui/run_channel.h"
#include "ui/services.h"
#include "variable_data/run_job.h"
#include "variable_data/variable_run.h"

namespace vd {

/// A drop on the action button: "Template is not a PDF file." when the first file's
/// extension (after its last ".") is not "pdf" in any case; empty when the drop is taken.
QString check_dropped_files(const QStringList& files);

/// The caption colour while a file is dragged over the button: true (green) when the
/// path's second "."-separated piece is "pdf", false (red) otherwise.
bool drag_shows_pdf(const QString& path);

/// The data check made before a run: the fields' texts refer to data fields while no
/// data file is chosen -> asks "Data file not selected. Proceed ?". False when the run
/// must not start (a refusal was shown, or the answer was No).
bool confirm_data(const run_job& job, ui::services& services);

/// Starts the job on the window's background run. False, and nothing changes, while the
/// window's previous run is still going (a second press or drop is refused). `written`
/// receives the run's outcome before it reports "END".
bool start_variable_run(ui::background_run& run, run_job job, std::shared_ptr<run_outcome> written = {});

/// One tick of the window's timer: what relay_status says, shown through `services`;
/// the error log removed when a run ended without errors. Returns the step so that the
/// window can set its progress bar and stop its timer.
relay_step relay_tick(const ui::run_channel& channel, const run_files& files, ui::services& services);

} // namespace vd

#pragma once
// The album run: lays the album pages out on sheets, prepares the photographs and draws
// every sheet with its furniture, one output per page group (Combine Images) or per sheet.
// Runs on a worker thread with its own engine; it reaches the user only through the run
// channel (its one question, the progress count, the final status and message).
#include "album/album_job.h"
#include "ui/run_channel.h"

#include <QString>

namespace album {

struct run_options {
    int threads = -1; // photo workers; -1: the machine's cores less one; 0: none (one thread)
};

/// The whole run, horizontal ("Hor") or vertical. `result` is complete when the channel's
/// status turns "END" or "ERROR"; the window reads it then, never before.
void run_album(const album_job& job, ui::run_channel& channel, album_result& result, const run_options& options = {});

/// The message the window shows when a run ends with "END".
QString completion_report(const album_job& job, const album_result& result);

} // namespace album

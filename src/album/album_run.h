#pragma once
// The album run: lays the album pages out on sheets, prepares the photographs and draws
// every sheet with its furniture, one output per page group (Combine Images) or per sheet.
// Runs on a worker thread with its own engine; it reaches the user only through its
// run_report (the progress count, the end or the message that stopped it). Its questions
// are asked before it starts, and the job carries the answers.
#include "album/album_job.h"
#include "album/album_report.h"

#include <QString>

#include <functional>

namespace album {

struct run_options {
    int threads = -1; // photo workers; -1: one per core the process may use; 0: none (one thread)
    // Each sheet goes to its file as soon as it is drawn; false: each file is written whole
    // once its last sheet is drawn (to compare the two).
    bool pages_as_they_finish = true;
};

/// Asks, through `ask`, the questions a run of `job` meets, in the order it meets them, and
/// puts the answers into the job: "<pages> already printed. Continue with the Job ?" for a
/// group with pages printed before, and, in a vertical album, "Over write <folder> ?" for an
/// old Split_Jpegs folder (a horizontal album clears that folder unasked). Asking stops at the first No, or where the run would stop before any further
/// question. Nothing is written or removed.
///
/// A vertical album also meets, in every page group laid out on its grid, right after that
/// group's "already printed" question, the placeholders ("{name}") still left in the job
/// description and the default front and back page texts: `fill` is given each such text
/// with its dialog title and returns the text as the user leaves it. The filled texts go
/// into `filled_from_group`. Without `fill` nothing is asked about them.
using fill_placeholders = std::function<QString(const QString& text, const QString& title)>;
void ask_before_run(album_job& job, const std::function<bool(const QString& question)>& ask,
                    const fill_placeholders& fill = {});

/// The run of an album whose pages stand side by side ("Hor"), its worker thread's body.
/// `result` is complete when the report is told the run finished or failed; the window
/// reads it then, never before.
void album_hor_Run(const album_job& job, run_report& report, album_result& result, const run_options& options = {});
/// The run of an album whose pages stand one above the other ("Ver"), as album_hor_Run.
void album_ver_Run(const album_job& job, run_report& report, album_result& result, const run_options& options = {});

/// The run the job's layout takes: album_hor_Run for "Hor", album_ver_Run otherwise.
void run_album(const album_job& job, run_report& report, album_result& result, const run_options& options = {});

/// The message the window shows when a run ends with "END".
QString completion_report(const album_job& job, const album_result& result);

} // namespace album

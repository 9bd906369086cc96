#pragma once
// The variable-data run: a template PDF and a snapshot of the job in, a PDF of
// personalised cards or pages out (several numbered files with a quantity per file),
// and "error.txt" beside the template listing what could not be drawn.
//
// The run works on its own engine object and reports only through the run channel:
// `progress` is the current item, `error_count` the lines of the error log, and the
// status ends "END" (every output written and in place, the log closed) or "ERROR" with
// the message. Cancelling ends it cleanly: outputs are written to temporary files and
// renamed only when the run is complete, so a cancel or a failure leaves no half file.
#include "engine/pdf_engine.h"
#include "ui/run_channel.h"
#include "variable_data/field_writers.h"
#include "variable_data/run_job.h"

#include <QStringList>

namespace vd {

struct run_outcome {
    QStringList outputs; // the files written, in order (empty after ERROR or a cancel)
    QString error_log;
    std::int64_t error_count = 0;
};

/// Runs the job on `pdf` with the given writer table. The caller owns the engine; it
/// holds no document afterwards. `written`, when given, receives the outcome before the
/// status turns "END", so that whoever sees "END" finds the files the run wrote there.
run_outcome run_variable_data(const run_job& job, engine::pdf_engine& pdf, ui::run_channel& channel,
                              const field_writer_table& writers = default_field_writers(),
                              run_outcome* written = nullptr);

/// The worker of a window's background run: its own engine, the default writers, and a
/// failure of any kind turned into "ERROR" with a message.
void create_variable(const run_job& job, ui::run_channel& channel, run_outcome* written = nullptr);

/// What the window's one-second timer shows for the channel's state.
struct relay_step {
    bool running = false;    // "START": show progress
    bool finished = false;   // "END" or "ERROR": timer off, bar hidden
    QString message;         // the box to show, empty for none
    bool delete_log = false; // "END" with no error: remove error.txt
    long long progress = 0;  // the bar's value
};
relay_step relay_status(const ui::run_channel& channel, const run_files& files);

} // namespace vd

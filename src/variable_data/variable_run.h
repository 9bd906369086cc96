#pragma once
// The variable-data run: a template PDF and a snapshot of the job in, a PDF of
// personalised cards or pages out (several numbered files with a quantity per file),
// and "error.txt" beside the template listing what could not be drawn.
//
// The run works on its own engine object and reports only through its run_report: the
// current item, each line of the error log, and at the end "finished" (every output
// written and in place, the log closed) or "failed" with the message. Cancelling ends it
// cleanly: outputs are written to temporary files and renamed only when the run is
// complete, so a cancel or a failure leaves no half file.
#include "engine/pdf_engine.h"
#include "variable_data/run_report.h"
#include "variable_data/field_writers.h"
#include "variable_data/run_job.h"

#include <QStringList>

namespace vd {

/// Runs the job on `pdf` with the given writer table. The caller owns the engine; it
/// holds no document afterwards.
run_outcome run_variable_data(const run_job& job, engine::pdf_engine& pdf, run_report& report,
                              const field_writer_table& writers = default_field_writers());

/// A whole run on an engine of its own with the default writers; a failure of any kind
/// is reported as failed with a message.
void create_variable(const run_job& job, run_report& report);

} // namespace vd

#pragma once
// The marks tool's step of a run: one input through the program's own reader
// and marks writer, its answer as the tool kit's write result.
#include <QString>
#include <QStringList>

#include "pdfreader/marks_writer.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

namespace pagetools {

/// Writes "<name>_opa.pdf" (with "<name>_csv.csv" when bar codes are on) or
/// "<name>_cnc.pdf" beside `input`. `ex_pages` selects the marked pages (empty:
/// all). The size question goes to the reporter. Neither output is ever written
/// over one of `run_inputs`, the inputs of the run.
toolkit::write_result write_opa_marks(pdf_reader::marks_settings settings, const QString& ex_pages,
                                      const QString& input, const toolkit::reporter& report,
                                      const QStringList& run_inputs = {});

} // namespace pagetools

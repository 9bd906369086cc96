#pragma once
// The OPTIMIZE PDF writer: the input's pages copied into "<name>_Optimized.pdf" and
// rewritten there (flattened, in grey, text as outlines, images at a lower resolution),
// keeping what a press needs of the input (output intents, outlines, labels, boxes).
#include <QString>
#include <QStringList>

#include "pagetools/optimize/optimize_settings.h"
#include "toolkit/write_result.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

/// "<in> optimized and saved as <out>", told for each file written.
QString optimized_message(const QString& input, const QString& output);

/// "<out> is <size>, larger than <in> (<size>).", told for an output larger than its input
/// (sizes in KB, or in bytes where both are the same number of KB).
QString larger_message(const QString& input, const QString& output, qint64 input_size, qint64 output_size);

/// Writes the optimised output of `input` beside it, smaller or not, and tells when it came
/// out larger; a file that cannot be optimised fails with "Unable to Optimize <name>" and,
/// on the next line, the reason.
toolkit::write_result optimize_pages(const optimize_settings& s, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report, const QStringList& run_inputs);

} // namespace pagetools

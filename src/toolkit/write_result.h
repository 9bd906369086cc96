#pragma once
// What every tool's writer shares: what it hands back, and write_output, which runs a
// writer of one input and one output in the writer frame (toolkit/writer_frame.h). How a
// writer shows its work is toolkit/reporter.h.
//
//   toolkit::write_result r = toolkit::write_output(pdf, input, "_rotated.pdf", run_inputs,
//       [&](engine::pdf_engine& pdf, int pages, toolkit::build_result& out) {
//           ... add the output pages ...
//           out.pages = pages;
//           return true;
//       });
#include <QString>
#include <QStringList>
#include <functional>

#include "toolkit/reporter.h"
#include "toolkit/writer_frame.h"

namespace engine {
class pdf_engine;
}

namespace toolkit {

/// What a writer did with one input.
struct write_result {
    bool ok = false;        // the output was written and reads back as a PDF
    QString output;         // the output's path (also when nothing was written)
    QString error;          // why not, as the user is told
    bool stop_run = false;  // the run ends at this input
    bool cancelled = false; // the user cancelled the run: nothing was written
    QStringList warnings;   // notes that did not stop the writing (writer_frame::warnings)
    /// The input is missing or no readable PDF: the writer got no further than opening it.
    bool input_unreadable = false;
    /// For a writer that reads several files into one output: the file it could not read
    /// (missing, damaged, of no page), which the run reports as the failed one in place of
    /// the entry it stands for. Empty: the entry itself failed.
    QString failed_input;
    /// The input named an output and made none that may be viewed (its last page, say,
    /// was not made): a run that views the last named output views nothing after it, not
    /// the output named before it.
    bool nothing_to_view = false;
    /// Every file the writer wrote for this input, in order, when it wrote more than
    /// `output` (the stack files of a cut-and-stack run, the files of a split, a picture a
    /// page, the marked file and the batch file the finishing device reads with it). They
    /// all go where `output` alone would: in the input's place to the next script step,
    /// among a script run's outputs, into a hot folder's output folder. Only files that
    /// were written; empty: `output` alone.
    QStringList handed_on;
};

/// What the page-building step of a writer hands back to the frame.
struct build_result {
    int pages = 0; // pages the output must have
    QString error; // set when the step refuses the input
    bool stop_run = false;
    bool cancelled = false; // the step gave up because the run was cancelled
    QStringList warnings;   // notes for the user when the output is written
};

/// For a page builder, once per page: true when the run was cancelled, with `out` marked
/// so; the builder then returns false and the frame removes what was begun.
inline bool cancelled(const reporter& report, build_result& out)
{
    if (!report.cancelled())
        return false;
    out.cancelled = true;
    return true;
}

/// The output's pages: called with the output document begun and the input open as the
/// current import file, and its page count (at least 1). Returns false to refuse the
/// input (with out.error set).
using page_builder = std::function<bool(engine::pdf_engine& pdf, int input_pages, build_result& out)>;

/// Writes the output of `input`, named by output_file_name(input, suffix),
/// through `build`; an output that is one of `run_inputs` (the inputs of the run, as
/// it began) is refused. The engine holds no document and no import file afterwards.
write_result write_output(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                          const QStringList& run_inputs, const page_builder& build,
                          const writer_frame::written_step& after_write = {});

/// As write_output, for a writer that works on the output document as a whole before it
/// is written (copies the input's pages in, flattens, optimises): the document is written
/// at the end. write_output and write_sheets write each page as soon as it is finished
/// (writer_frame::write_pages_as_made).
write_result write_whole_document(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                                  const QStringList& run_inputs, const page_builder& build,
                                  const writer_frame::written_step& after_write = {});

/// As write_output, for a writer that builds sheets of its own (imposition): the output's
/// pages do not stand for the input's, so they take none of its page boxes, links or
/// document outline; each sheet carries its own boxes or none.
write_result write_sheets(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                          const QStringList& run_inputs, const page_builder& build,
                          const writer_frame::written_step& after_write = {});

} // namespace toolkit

/*
 * Runs one input to one output through a single sequence of open, build and finish; the three
 * public writers differ only in the two flags they pass to it.
 */
#include "toolkit/write_result.h"

#include "engine/pdf_engine.h"

namespace toolkit {

namespace {

write_result write_through_frame(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                                 const QStringList& run_inputs, const page_builder& build,
                                 const writer_frame::written_step& after_write, bool pages_kept, bool pages_in_order)
{
    write_result result;
    // For example, "scan.PDF" with suffix "_rotated.pdf" gives "scan_rotated.pdf" in the input's
    // folder.
    result.output = output_file_name(input, suffix);
    writer_frame frame(pdf, input, result.output);
    const int pages = frame.open(run_inputs, result.error);
    result.input_unreadable = frame.input_unreadable();
    if (pages < 1)
        return result;
    // Both settings must follow a successful open and precede the build: the frame ignores them
    // while it has no document begun.
    if (pages_kept)
        frame.keep_input_pages();
    if (pages_in_order)
        frame.write_pages_as_made();
    build_result built;
    // On false, finish is skipped and the frame's destructor frees the document and deletes the
    // temporary file; warnings gathered so far are dropped.
    if (!build(pdf, pages, built)) {
        result.error = built.error;
        result.stop_run = built.stop_run;
        result.cancelled = built.cancelled;
        return result;
    }
    // The count must match what reads back: if the builder reports 3 pages and the file holds 2,
    // the output is refused.
    result.ok = frame.finish(built.pages, result.error, after_write);
    result.cancelled = frame.cancelled();
    // Read after finish, since closing the document adds the engine's warnings to the frame.
    result.warnings = built.warnings + frame.warnings();
    return result;
}

} // namespace

write_result write_output(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                          const QStringList& run_inputs, const page_builder& build,
                          const writer_frame::written_step& after_write)
{
    return write_through_frame(pdf, input, suffix, run_inputs, build, after_write, true, true);
}

write_result write_sheets(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                          const QStringList& run_inputs, const page_builder& build,
                          const writer_frame::written_step& after_write)
{
    // The flags are pages_kept, then pages_in_order; swapped, they would still compile but act as
    // write_whole_document.
    return write_through_frame(pdf, input, suffix, run_inputs, build, after_write, false, true);
}

write_result write_whole_document(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                                  const QStringList& run_inputs, const page_builder& build,
                                  const writer_frame::written_step& after_write)
{
    return write_through_frame(pdf, input, suffix, run_inputs, build, after_write, true, false);
}

} // namespace toolkit

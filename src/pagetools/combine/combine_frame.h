#pragma once
// The frame of the Combine PDF tool's writers: every listed file opened once, then one
// or several outputs written one after the other and put in place together.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "pagetools/combine/combine_writer.h"
#include "toolkit/write_result.h"

namespace pagetools {

/// Sets the page count of every output (`pages` has one entry per output) before any
/// output exists, or refuses with out.error set.
using outputs_plan = std::function<bool(engine::pdf_engine&, const toolkit::writer_frame&, std::vector<int>& pages,
                                        toolkit::build_result& out)>;
/// Adds the pages of output `k` (its document begun; out.pages is its planned count).
using output_build =
    std::function<bool(engine::pdf_engine&, const toolkit::writer_frame&, int k, toolkit::build_result& out)>;

/// Makes listed file `file` the import file the next pages come from, telling `turned`.
void turn_to(engine::pdf_engine& pdf, const toolkit::writer_frame& frame, int file, const file_turn& turned);

/// When the working caption shows: once every listed file has been read under
/// "Reading PDF" (interleaving, the row or column join, placing), or before the first is
/// read, so that what refuses a file is told under it.
enum class file_reading { all_first, as_taken };

/// How an output's pages reach its file: all when it is written (pages placed), or each as
/// it is copied, when its pages are input pages copied whole and blanks (the output then
/// holds nothing of the pages already copied). Read when each output begins, after the plan.
enum class page_writing { at_the_end, as_copied };

/// Opens `files`, plans, then writes `outputs` in turn under the stage `caption`; none is
/// put in place unless all are written. `result.output` is the last output.
toolkit::write_result write_outputs(engine::pdf_engine& pdf, const QStringList& files, const QStringList& outputs,
                                    const QString& caption, const toolkit::reporter& report,
                                    const QStringList& run_inputs, const outputs_plan& plan,
                                    const output_build& build, file_reading reading = file_reading::all_first,
                                    const page_writing& writing = page_writing::at_the_end);

} // namespace pagetools

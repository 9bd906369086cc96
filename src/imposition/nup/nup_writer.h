#pragma once
// The n-up writers of the "MULTIPLE COPIES" tool: each turns one input PDF into
// "<name>_ups.pdf" beside it, headless, on the engine it is given.
//
//  - write_nup: every input page fills one press sheet with as many copies as the grid
//    holds (with Duplex, even pages are the backs of the odd ones, laid out mirrored);
//  - write_turn / write_tumble: front and back pairs on sheets printed from one plate,
//    the back of each pair mirrored across the vertical (turn) or horizontal (tumble)
//    centre line;
//  - write_ups: the one the settings ask for (turn, else tumble, else n-up).
//
// A writer returns true only when the output was written and reads back as a PDF. On false
// `result.error` holds the text to show the user (the writer itself shows nothing) and no
// output of this call is left behind; an older output of the same name is kept unless the
// writer got far enough to replace it.
#include "engine/pdf_engine.h"
#include "imposition/nup/nup_settings.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace imposition {

// What a writer did: the kit's result (the output, set as soon as it is named; why it
// failed; whether the run was cancelled) with the n-up figures of the summary.
struct nup_result : toolkit::write_result {
    std::int64_t ocol = 0; // columns and rows of the last sheet's grid
    std::int64_t orow = 0;
    std::int64_t total = 0;  // copies per sheet (grid plus any mixed-layout cells)
    std::int64_t sheets = 0; // output pages written
};

// The writers report their stage ("Reading page sizes.", "Laying out pages.", "Writing PDF",
// "Writing PDF." for work and turn) and progress through `reporter`, and ask it once per
// page or sheet whether the run was cancelled: then they return false with
// result.cancelled set and leave no output.
// `run_inputs`: every input of the current run; none of them is ever deleted or
// overwritten as an output (the call fails with a message instead).
bool write_nup(const nup_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
               const QString& input, nup_result& result, const QStringList& run_inputs = {});
bool write_turn(const nup_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
                const QString& input, nup_result& result, const QStringList& run_inputs = {});
bool write_tumble(const nup_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
                  const QString& input, nup_result& result, const QStringList& run_inputs = {});
bool write_ups(const nup_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
               const QString& input, nup_result& result, const QStringList& run_inputs = {});

// "<name>_ups.pdf" in the input's folder: a final ".pdf" (any case) is removed first.
QString nup_output_name(const QString& input);

} // namespace imposition

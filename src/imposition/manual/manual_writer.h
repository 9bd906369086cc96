#pragma once
// The writer of the "Manual Imposition" tool: one output page per sheet of the layout,
// each placed page drawn from the input at the position, turn and scale its row gives.
// Fronts go to "<name>_manual.pdf", backs (mirrored left to right, so that a sheet turned
// over its vertical axis backs up) to "<name>_manual_back.pdf", beside the input.
//
// Headless: the settings come from manual_layout::write_settings(). Returns true only
// when the output was written and reads back; otherwise result.error holds the text to
// show and the older output of the same name is kept.
#include "engine/pdf_engine.h"
#include "imposition/manual/manual_settings.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

#include <QString>
#include <QStringList>

namespace imposition {

bool write_manual(const manual_write_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
                  const QString& input, toolkit::write_result& result, const QStringList& run_inputs = {});

// False when no row draws a page on any sheet (none is placed, or none placed has a size):
// every sheet is written blank.
bool manual_draws_a_page(const manual_write_settings& settings);

// What a run that wrote `output_name` says: "<name> Created.", or, when no page is drawn,
// that its sheets are blank.
QString manual_written_text(const manual_write_settings& settings, const QString& output_name);

// "<name>_manual.pdf", or "<name>_manual_back.pdf" for the backs; only a final ".pdf"
// (any case) is dropped from the input's name.
QString manual_output_name(const QString& input, bool back_side);

} // namespace imposition

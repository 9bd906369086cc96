#pragma once
// The BLANK PDF writer: a new PDF of empty CMYK pages of one size.
#include <QString>

#include "pagetools/blank_pdf/blank_pdf_settings.h"
#include "toolkit/write_result.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

/// Writes `output` (through a temporary file, read back before it takes the old file's
/// place). Settings that blank_pdf_refusal() refuses write nothing.
toolkit::write_result write_blank_pdf(const blank_pdf_settings& s, engine::pdf_engine& pdf, const QString& output,
                                      const toolkit::reporter& report);

} // namespace pagetools

#pragma once
// The folded-signature writer of the "SIGNATURE" tool: the pages of one input PDF on the
// sides of press sheets as a folding template lays them, with the sheet's marks, into
// "<name>_signature.pdf" beside it ("<name>_last_signature.pdf" for the odd section laid
// aside by an earlier run). Headless, on the engine it is given.
#include "engine/pdf_engine.h"
#include "imposition/common/placement.h"
#include "imposition/signature/signature_plan.h"
#include "imposition/signature/signature_settings.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace imposition {

struct signature_result : toolkit::write_result {
    std::int64_t sheets = 0;                    // output pages written
    std::int64_t sec_pages = 0;                 // pages per section the run used
    std::optional<std::int64_t> last_sec_start; // where this run laid its odd section aside
};

/// "<name>_signature.pdf", or "<name>_last_signature.pdf" for a "Last" run.
QString signature_output_name(const QString& input, bool last_section);

/// Imposes `input`. `last_sec_start`: where an earlier run of this input laid its odd
/// section aside (what "Last" imposes). The writer reports "Reading page sizes.",
/// "Laying out pages." and "Wrting Imposed PDF", tells the odd-section warning, asks
/// before completing the last section with blank pages, and polls the cancel once per
/// sheet side. False with `result.error` set (empty when the user declined the blank
/// pages) and no output left behind.
bool write_signature(const signature_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& reporter,
                     const QString& input, signature_result& result, const QStringList& run_inputs = {},
                     std::optional<std::int64_t> last_sec_start = std::nullopt);

/// Draws one planned sheet side on a fresh output page of `pdf` (its import file the
/// input). `templates` caches the imported pages by input page (index 0 unused); the
/// side's plate description is counted in `plate_line`. False with `error` set when a
/// page could not be imported.
bool draw_signature_side(engine::pdf_engine& pdf, const signature_settings& s, const signature_plan& plan,
                         const signature_side& side, std::vector<engine::template_id>& templates,
                         const QString& file_name, const QString& date, plate_line_check& plate_line,
                         QString& error);

} // namespace imposition

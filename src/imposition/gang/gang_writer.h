#pragma once
// The gang-run writer of the "GANG" tool: packs the pages of one input PDF, of mixed
// sizes, onto press sheets, height-wise in rows or width-wise in columns, and writes
// "<name>_gang_ht.pdf" or "<name>_gang_wd.pdf" beside it ("_gang_ht_rev.pdf",
// "_gang_wd_rev.pdf" with Reverse). In a duplex run each front side is followed by its
// back side, every back page placed behind its front page. Headless: settings, engine
// and reporter in, the kit's result out.
#include "engine/pdf_engine.h"
#include "imposition/gang/gang_plan.h"
#include "imposition/gang/gang_settings.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace imposition {

/// The output's suffix: "_gang_ht.pdf", "_gang_wd.pdf", with "_rev" before ".pdf" when
/// reversed.
QString gang_suffix(const gang_settings& s);

/// The message that stops a run before any file is read, or an empty text: "Please
/// specify Sheet size and Print area", "Improper Print area", or the refusal of the
/// automatic sheet size, which a gang run cannot use.
QString gang_settings_problem(const gang_settings& s);

// The run's lengths in points, from the settings: the sheet and its margins, gutters,
// and the cut-mark distances (all 0 without cut marks): `bl` the bleed, `bll` the
// length of a cut mark, `blo` its offset.
struct gang_values {
    gang_layout layout;
    double bl = 0, bll = 0, blo = 0;
};
gang_values gang_values_from(const gang_settings& s);

// The page tables of a run, indexed by page number from 1 (entry 0 a placeholder): each
// page's width and height in points as the sheet takes it (a quarter turn exchanged) and
// its rotation in degrees.
struct gang_page_table {
    std::vector<double> p_w{0.0}, p_h{0.0}, p_r{0.0};
};

struct gang_result : toolkit::write_result {
    std::optional<gang_page_table> page_table; // none when the run stopped before reading a page
};

/// Writes the gang run of `input`. Refused before any page is written (with the text in
/// `error`) when the settings are unusable, a duplex input has an odd page count or pairs
/// that the sort parts, or a page cannot fit on an empty sheet. Stages "Reading page
/// sizes.", "Laying out pages.", "Wrting Imposed PDF"; asks for a cancel once per page.
gang_result write_gang(const gang_settings& s, engine::pdf_engine& pdf, const QString& input,
                       const toolkit::reporter& report, const QStringList& run_inputs = {});

/// The gang run packed width-wise ("Width Wise" ticked, "_gang_wd…") and height-wise
/// ("_gang_ht…"), whatever `s` says of "Width Wise"; the run calls the one its box chooses.
gang_result write_width_wise(const gang_settings& s, engine::pdf_engine& pdf, const QString& input,
                             const toolkit::reporter& report, const QStringList& run_inputs = {});
gang_result write_height_wise(const gang_settings& s, engine::pdf_engine& pdf, const QString& input,
                              const toolkit::reporter& report, const QStringList& run_inputs = {});

} // namespace imposition

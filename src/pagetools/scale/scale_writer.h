#pragma once
// The scale writer: brings the chosen pages of one PDF file to a target size and writes
// "<name>_scaled.pdf" beside the input; pages not chosen are copied at their own size.
//
// The target is a width and/or a height in the preferred unit, the largest or smallest
// page size of the file ("Maximum", "Minimum"), or a percentage of each page's own
// size. With both sides given the page is fitted in proportion, or stretched ("Stretch
// to size"), scaled to cover ("Crop to Exact Size") or scaled to fit and centred on a
// coloured border ("Increase to Exact Size"). With one side given it is scaled in
// proportion, stretched along that side ("Stretch Side") or repeated ("Repeat to size").
#include <QString>

#include "pagetools/common/page_choice.h"
#include "pagetools/scale/scale_settings.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

struct scale_result : toolkit::write_result {
    /// What the size fields show after the run (the size found with Maximum or Minimum,
    /// the percentages in percentage mode); unchanged otherwise.
    bool size_fields_changed = false;
    QString s_width, s_height;
    /// The largest and smallest page width and height of the file (points).
    double max_wd = 0, max_ht = 0, min_wd = 0, min_ht = 0;
};

/// False when the settings give no size to scale to (no width or height, typed or as a
/// percentage, and neither Max nor Min): a run would only copy its inputs.
bool has_scale_target(const scale_settings& settings);

/// Why the settings cannot be scaled to, or empty: a size field whose text is no number
/// ("Page Width reads \"abc\", ..."; `s_width` and `s_height` are the size fields as
/// typed, the settings holding them as numbers), else no size at all to scale to
/// (has_scale_target).
QString scale_refusal(const scale_settings& settings, const QString& s_width, const QString& s_height);

/// The output of an input: its folder, its name without extension, "_scaled.pdf".
QString scale_output_path(const QString& input);

scale_result write_scale(const scale_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report,
                         const QStringList& run_inputs = {});

} // namespace pagetools

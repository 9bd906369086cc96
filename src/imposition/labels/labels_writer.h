#pragma once
// The writer of the label tool: page 1 of every listed PDF is a label design, laid out
// as labels_plan.h says on one page, written as "<first design's name>_labels.pdf" in
// the first design's folder. Headless, on the engine it is given.
//
// The layout is planned from the designs' sizes before the output is begun, so a list
// that cannot be imposed (too wide for the sheet, too low, no copies) is refused with
// nothing written. On false `error` holds the text to show; an older output of the same
// name is kept.
#include "engine/pdf_engine.h"
#include "imposition/labels/labels_plan.h"
#include "imposition/labels/labels_settings.h"
#include "toolkit/reporter.h"
#include "toolkit/write_result.h"

#include <QString>
#include <QStringList>

namespace imposition {

struct labels_result : toolkit::write_result {
    std::vector<design_size> sizes; // every design's upright size, in list order
    double total_width = 0;         // one row across the sheet, in the settings' unit
    std::int64_t rows = 0;
    std::int64_t labels = 0;
};

/// The label sheet: identical rows of the listed designs, aligned in each row as the
/// settings say (with "Random" the lanes of impose_labels_random). Reports the stages
/// "Reading PDF" and "Imposing Labels", asks the reporter once per row (lane) whether the
/// run was cancelled; `run_inputs` are never written over.
labels_result impose_labels(const labels_settings& settings, engine::pdf_engine& pdf, const toolkit::reporter& report,
                            const QStringList& run_inputs = {});

/// The label sheet in lanes of random row alignment, whatever alignment `settings` names.
labels_result impose_labels_random(const labels_settings& settings, engine::pdf_engine& pdf,
                                   const toolkit::reporter& report, const QStringList& run_inputs = {});

/// "<name>_labels.pdf" beside the first design.
QString labels_output_name(const QString& first_design);

/// The upright size of page 1 of each file, as the writer measures it; a file that
/// cannot be read gives 0 x 0 and its path in `unreadable`. The engine holds no import
/// file afterwards.
std::vector<design_size> measure_designs(engine::pdf_engine& pdf, const QStringList& files,
                                         QStringList* unreadable = nullptr);

} // namespace imposition

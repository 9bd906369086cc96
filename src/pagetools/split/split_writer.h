#pragma once
// The split writer: cuts the chosen pages of one PDF file into parts along one axis and
// writes each part as a page of "<name>_split.pdf" beside the input.
//
// The parts are the rows of the window's parts list, read by the value type:
//   0 "Parts":  every row is an equal share of the page (only the count of rows and a
//               leading "-" matter);
//   1 "%":      a percentage of the page's extent along the cutting axis;
//   2 "Value":  a length typed in the preferred unit (or with a unit word of its own).
// "?" takes an equal share of what the other rows leave (100 %, or the page's extent);
// a row beginning with "-" ("-30", "-?") is cut off but not written. "?" shares are
// worked out afresh for every page, so pages of different sizes are cut correctly.
#include <QString>
#include <QStringList>

#include "pagetools/common/page_choice.h"
#include "pagetools/split/split_settings.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

/// The output of an input: its folder, its name without extension, "_split.pdf".
QString split_output_path(const QString& input);

/// The part sizes of a page whose extent along the cutting axis is `extent` points, one
/// per row (negative for rows that are cut off but not written). "?" lengths share out
/// the extent in the preferred unit, rounded to two decimals.
QList<double> split_part_sizes(const split_settings& s, double extent);

/// The sum of the percentages the rows give ("?" rows count 0): a list with "?" rows is
/// told too when the rows with numbers do not give exactly 100.
double split_percentage_covered(const std::vector<split_part>& parts);

/// Writes the split file of s.pdf_in. A "%" list that does not cover 100 % is told
/// through report.warning; the run goes on.
toolkit::write_result write_split(const split_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report,
                                  const QStringList& run_inputs = {});

} // namespace pagetools

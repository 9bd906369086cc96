#pragma once
// The split writer: cuts the chosen pages of one PDF file into parts along one axis and
// writes each part as a page of "<name>_split.pdf" beside the input.
//
// The parts are the rows of the window's parts list, read by the value type:
//   0 "Parts":  every row is an equal share of the page (only the count of rows and a
//               leading "-" matter);
//   1 "%":      a percentage of the page's extent along the cutting axis;
//   2 "Value":  a length in the preferred unit.
// "?" takes an equal share of what the other rows leave (100 %, or the page's extent);
// a row beginning with "-" ("-30", "-?") is cut off but not written. "?" shares are
// worked out afresh for every page, so pages of different sizes are cut correctly.
#include <QString>
#include <QStringList>

#include "pagetools/common/page_choice.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

/// The split window's controls as the writer reads them.
struct split_settings {
    QString pdf_in;             // the input file
    int val_type = 0;           // 0 Parts, 1 %, 2 Value
    QStringList parts;          // the rows of the parts list, in cutting order
    int hor_ver = 0;            // 0 Horizontal (parts across the width), 1 Vertical
    int direction = 0;          // the ticked box: 0 L-R (B-T), 1 R-L (T-B)
    QString olap = "0";         // overlap, preferred unit
    QString margin = "0";       // bottom margin for the stamped text, preferred unit
    QString pg_no;              // page selection
    int sides = 2;              // 2 All Pages: every page is split
    bool ignore_other_pages = false;  // pages not chosen are left out (else copied whole)
    bool cover = false;         // page 1 is a cover spread
    QString desc;               // stamped text with [filename], [date], [page]
    QString font_size = "10";   // of the stamped text, points
    QString pref_unit = "mm";
    QString font = "Helvetica"; // the program's default font
};

/// The output of an input: its folder, its name without extension, "_split.pdf".
QString split_output_path(const QString& input);

/// The part sizes of a page whose extent along the cutting axis is `extent` points, one
/// per row (negative for rows that are cut off but not written). `extent_in_unit` is
/// that extent in the preferred unit, rounded to two decimals.
QList<double> split_part_sizes(const split_settings& s, double extent);

/// The sum of the percentages the rows cover ("?" rows take what is left of 100).
double split_percentage_covered(const QStringList& parts);

/// Writes the split file of s.pdf_in. A "%" list that does not cover 100 % is told
/// through report.warning; the run goes on.
toolkit::write_result write_split(const split_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& report,
                         const QStringList& run_inputs = {});

} // namespace pagetools

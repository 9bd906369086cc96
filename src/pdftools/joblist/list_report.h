#pragma once
// The two reports of the job list window, drawn by one routine: half-A4 landscape pages
// with a title, the page number, column headings between two rules, rows 5 mm apart
// (a new page below 30 points) and a closing line under the last row. The job list
// report and the stock statement differ only in what this layout holds.
#include <QString>

#include <vector>

#include "pdftools/joblist/job_list.h"
#include "pdftools/joblist/paper_stock.h"

namespace engine {
class pdf_engine;
}

namespace pdftools {

/// A text on a report line: left-aligned at x, or ending at x; x in millimetres from the
/// left margin. A fitted text wider than 120 mm is set smaller to be 120 mm wide.
struct report_cell {
    QString text;
    double x_mm = 0;
    bool right = false;
    bool fit = false;
};
using report_line = std::vector<report_cell>;

struct report_layout {
    QString title;             // centred at the top of every page
    QString font;              // the family of every text
    QString subtitle;          // centred 12 points under the title; empty: none
    double headings_mm = 125;  // baseline of the headings
    double first_row_mm = 115; // baseline of each page's first row
    report_line headings;
    std::vector<report_line> rows;
    report_line closing; // after the last row, under a rule, in the headings' font
};

/// Writes the report to `file` (through a temporary file, read back before it takes the
/// old file's place). An empty report is one page with its headings and closing line.
/// False with the reason in `error`.
bool write_report(engine::pdf_engine& pdf, const QString& file, const report_layout& layout, QString& error);

/// The job list report: every job, the substrate summary and the totals line.
report_layout job_report(const costing& c, const QString& title, const QString& font);
/// The stock statement: one line per paper.
report_layout stock_report(const std::vector<stock_row>& rows, const QString& last_report_date, const QString& title,
                           const QString& font);

/// "SET OF <today>  (<n> PDFs).pdf".
QString job_report_name(const QString& today, const QString& pdfs);
/// "STOCK STATEMENT AS OF <date>", a "/" of a typed date made "-"; no extension (the save
/// dialog adds the PDF type's to a name without one).
QString stock_report_name(const QString& report_date);

} // namespace pdftools

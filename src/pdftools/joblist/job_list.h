#pragma once
// The job list's model: print jobs given as PDF files, their codes read from the file
// name, their costing from a rate table, the totals and the sheets used per paper.
// The window shows what the model holds; the model never touches a widget.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace pdftools {

/// The paper, print and duplex codes a job's file name carries: its second word (at
/// single blanks), split at "_" into fields 2, 3 and 4. Nothing is trimmed.
struct job_codes {
    QString paper, print, duplex;
};
job_codes job_codes_of(const QString& file_name);

struct job {
    QString file_name; // name and extension, no folder
    job_codes codes;
    qint64 sides = 0;      // the file's page count
    QString value_typed{}; // a value typed for a job without a rate (empty: none)
};

struct rate_row {
    QString item, duplex, rate; // "Rate" as typed
};
/// The rate table a new window starts with.
std::vector<rate_row> default_rates();

/// One row as the list shows it, cells in the list's column order ("Sl.", "Filename",
/// "Paper", "Print", "Duplex", "Sides", "Pages", "Sheets", "Rate", "Value").
using list_row = QStringList;
inline constexpr int list_columns = 10;

/// A paper used by the jobs and its sheets.
struct paper_use {
    QString paper;
    qint64 sheets = 0;
};

/// What a costing pass gives.
struct costing {
    std::vector<list_row> jobs;    // one per job, in order
    std::vector<list_row> summary; // the separator row, then one row per paper
    std::vector<paper_use> papers; // in order of first use
    qint64 total_pdfs = 0, total_sides = 0, total_pages = 0, total_sheets = 0;
    double total_value = 0;
};

/// Codes are compared without regard to letter case ("p" prices like "P").
bool same_code(const QString& a, const QString& b);

/// Prices the jobs. A job's sides per sheet is its duplex code when that reads as a
/// whole number of 1 or more, else the last such code above it, else 2 with `duplex`
/// ticked and 1 without. Sheets are exact in the Sheets and Value cells; a job's paper
/// counts whole sheets (2.5 sheets use 3) in the sheets total and per paper. Jobs with
/// print code "P" or "W" use paper. A job without a rate keeps a value typed for it.
costing cost_jobs(const std::vector<job>& jobs, const QString& pages_per_side, bool duplex,
                  const std::vector<rate_row>& rates);

/// Prices the jobs of `c` again with `rates`, each at the sheets its row shows: pages,
/// sheets, their totals, the papers and the summary stay as they are.
void reprice_jobs(costing& c, const std::vector<job>& jobs, const std::vector<rate_row>& rates);

/// "0.00" text, the plain number text and the whole-number text of the list.
QString money_text(double value);
QString plain_number_text(double value);

} // namespace pdftools

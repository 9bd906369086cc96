/*
 * Turns a list of print jobs into a costing: one row of cells per job, totals, and the sheets used
 * of each paper. cost_jobs() builds it all, and reprice_jobs() later renews only the prices in a
 * finished costing. Both price a row with price_row(), which works from the cell texts, so the
 * amounts agree with the figures on show.
 */
#include "pdftools/joblist/job_list.h"

#include <cmath>

#include "core/text_helpers.h"

namespace pdftools {

// The codes sit in the second word of the name: "7 x_Art_P_2 cover.pdf" gives "Art", "P" and "2".
// Missing parts become empty strings, and two spaces in a row make the second word empty.
job_codes job_codes_of(const QString& file_name)
{
    const QString word = file_name.split(u' ').value(1);
    const QStringList fields = word.split(u'_');
    return {fields.value(1), fields.value(2), fields.value(3)};
}

std::vector<rate_row> default_rates()
{
    return {{"P", "2", "29.00"}, {"P", "1", "17.00"}, {"W", "1", "100"}};
}

bool same_code(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString money_text(double value)
{
    return core::fixed_decimal_text(value, 2);
}

QString plain_number_text(double value)
{
    return core::short_number_text(value, 6);
}

namespace {

bool uses_paper(const QString& print)
{
    return same_code(print, QStringLiteral("P")) || same_code(print, QStringLiteral("W"));
}

// The first match wins, without regard to case. The pointer leads into rates and is valid only
// while that vector is unchanged.
const rate_row* rate_for(const std::vector<rate_row>& rates, const job_codes& codes)
{
    const QString key = codes.print + codes.duplex;
    for (const rate_row& r : rates)
        if (same_code(r.item + r.duplex, key))
            return &r;
    return nullptr;
}

// Rate and Value of a job's row at the sheets the row shows: from the rate table, or the
// value typed for a job without a rate. Returns the value the row adds to the total.
double price_row(list_row& row, const job& j, const std::vector<rate_row>& rates)
{
    row[8].clear();
    row[9].clear();
    if (const rate_row* r = rate_for(rates, j.codes)) {
        // Rounded to two decimals first, so that Value is the product of the figures shown. Value
        // uses the fractional sheets: 5 sides at 2 per sheet are 2.5, at 29.00 that makes 72.50.
        const double rate = core::number_value(money_text(core::number_value(r->rate)));
        row[8] = money_text(rate);
        row[9] = money_text(rate * core::number_value(row[7]));
        return core::number_value(row[9]);
    }
    if (j.value_typed.isEmpty())
        return 0;
    row[9] = j.value_typed;
    return core::number_value(j.value_typed);
}

} // namespace

// Rows and jobs are matched by position, so both must be in the same order.
void reprice_jobs(costing& c, const std::vector<job>& jobs, const std::vector<rate_row>& rates)
{
    c.total_value = 0;
    for (std::size_t i = 0; i < c.jobs.size() && i < jobs.size(); ++i)
        c.total_value += price_row(c.jobs[i], jobs[i], rates);
}

costing cost_jobs(const std::vector<job>& jobs, const QString& pages_per_side, bool duplex,
                  const std::vector<rate_row>& rates)
{
    costing c;
    const double per_side = core::number_value(pages_per_side);
    // Kept from job to job: a job whose code is below 1 uses the last value set.
    double per_sheet = duplex ? 2 : 1;
    int serial = 0;
    for (const job& j : jobs) {
        // A code below 1 (a stray "0.5") cannot set the sides of a sheet.
        const double code = std::trunc(core::number_value(j.codes.duplex));
        if (code >= 1)
            per_sheet = code;
        const double pages = per_side * static_cast<double>(j.sides);
        const double sheets = static_cast<double>(j.sides) / per_sheet;
        list_row row(list_columns);
        row[0] = QString::number(++serial);
        row[1] = j.file_name;
        row[2] = j.codes.paper;
        row[3] = j.codes.print;
        row[4] = j.codes.duplex;
        row[5] = QString::number(j.sides);
        row[6] = plain_number_text(pages);
        row[7] = plain_number_text(sheets);
        c.total_sides += j.sides;
        // The total adds each job's pages as its Pages cell shows them.
        c.total_pages += static_cast<qint64>(std::trunc(core::number_value(row[6])));
        // Paper comes in whole sheets: half a sheet used is a sheet gone.
        const qint64 whole_sheets = static_cast<qint64>(std::ceil(sheets - 1e-9));
        // Rounding is per job: two jobs of half a sheet count as 2. The 1e-9 stops a tiny
        // arithmetic excess from adding a sheet.
        if (uses_paper(j.codes.print))
            c.total_sheets += whole_sheets;
        // Must follow the filling of row[7], which it reads.
        c.total_value += price_row(row, j, rates);
        // Papers differing only in case share one entry under the first spelling. A job that uses
        // no paper still gets an entry, with 0 sheets.
        auto paper = std::find_if(c.papers.begin(), c.papers.end(),
                                  [&](const paper_use& p) { return same_code(p.paper, j.codes.paper); });
        if (paper == c.papers.end())
            c.papers.push_back({j.codes.paper, uses_paper(j.codes.print) ? whole_sheets : 0});
        else if (uses_paper(j.codes.print))
            paper->sheets += whole_sheets;
        c.jobs.push_back(row);
    }
    c.total_pdfs = static_cast<qint64>(jobs.size());
    if (!jobs.empty()) {
        c.summary.push_back(list_row(list_columns));
        for (const paper_use& p : c.papers) {
            list_row row(list_columns);
            row[2] = p.paper;
            row[7] = QString::number(p.sheets);
            // Size 1 means only the blank separator row is there, so the label lands on the first
            // paper alone.
            if (c.summary.size() == 1)
                row[1] = QStringLiteral("Substrate wise Total");
            c.summary.push_back(row);
        }
    }
    return c;
}

} // namespace pdftools

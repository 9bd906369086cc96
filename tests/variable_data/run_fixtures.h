#pragma once
// What the variable-data run tests share: a template card, the business-card job of the
// acceptance walk-through, and ways to read back what a run wrote.
#include "common/test_support.h"
#include "variable_data/variable_run.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vd_test {

/// A one-page PDF: media box 0 0 w+10 h+10, crop box 5 5 w+5 h+5 (so the card is w x h),
/// with a grey frame; `pages` pages, page k carrying k small squares.
QString make_card_pdf(const std::filesystem::path& path, double w = 250, double h = 160, int pages = 1);
/// A 250 x 160 pt card of `pages` pages, each drawing through a graphics state named `state` in
/// its resources; a name holding "#00" cannot be read by qpdf (the entry is kept under a
/// key of qpdf's own making, and the output says so).
QString make_card_naming_a_state(const std::filesystem::path& path, const std::string& state, int pages = 1);

/// A PDF of one page of w x h points for each size given, filled black.
void make_black_pdf(const std::filesystem::path& path, const std::vector<std::pair<double, double>>& pages);
/// A one-page PDF of w x h points whose one content stream is marked as Flate data but
/// holds none: a page no reader can decode.
std::string undecodable_content_pdf(double w, double h);

/// people.txt of the walk-through (Windows-1252, ";"), read with a heading.
std::shared_ptr<const vd::record_store> people_records(const std::filesystem::path& path);

/// A field row of 12 cells from the cells given (the rest empty).
vd::field_row row(std::initializer_list<const char*> cells);

/// The walk-through's job: card.pdf in `jobs`, people.txt in `data`, 2 x 2 cards on A4
/// landscape with cut marks, six fields.
vd::run_job acceptance_job(const QString& card_pdf, const QString& data_file,
                           std::shared_ptr<const vd::record_store> records);

/// A job that draws its fields once on one w x h pt page of page.pdf in `dir`, unit
/// "pt", the page not placed under them.
void one_page_job(vd::run_job& job, const std::filesystem::path& dir, double w, double h);

/// "END" for a finished run, "ERROR" for a failed one (the window's words for them).
std::string status_word(const vd::kept_report& report);

struct run_result {
    vd::run_outcome outcome;
    std::string status;
    std::string message;
    long long errors = 0;
    QStringList told; // the run's messages to the user
};
run_result run(const vd::run_job& job, const vd::field_writer_table& writers = vd::default_field_writers());

/// A job that draws its fields on one 300 x 200 pt card (`dir`/page.pdf), in points,
/// the card itself not placed.
vd::run_job single_card_job(const std::filesystem::path& dir);
/// Runs the job, expecting it to end and its output to pass qpdf --check; the output.
QString run_checked(const vd::run_job& job, run_result& result);
/// Runs `job` with `fields`, expecting it to end and its output to pass qpdf --check;
/// the first output file.
QString run_checked(vd::run_job& job, QList<vd::field_row> fields, run_result& result,
                    const vd::field_writer_table& writers = vd::default_field_writers());

/// Text of a PDF in reading order (pdftotext -raw).
std::string pdf_text(const QString& pdf);

/// The whole file as qpdf writes it with every stream uncompressed.
std::string page_content(const QString& pdf);

struct word_box {
    std::string word;
    double x = 0, y = 0; // centre, PDF coordinates (origin lower-left)
    double left = 0, right = 0, bottom = 0, top = 0; // its box, PDF coordinates
};
/// Words of page `page` with their centres (pdftotext -bbox).
std::vector<word_box> words(const QString& pdf, int page = 1);

/// Counts of the non-overlapping occurrences of `what` in `text`.
int count(const std::string& text, const std::string& what);

} // namespace vd_test

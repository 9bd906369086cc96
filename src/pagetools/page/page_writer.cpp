#include "pagetools/page/page_writer.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "core/page_selection.h"
#include "engine/pdf_engine.h"
#include "engine/render.h"
#include "pagetools/common/page_choice.h"
#include "pagetools/page/page_orders.h"

namespace pagetools {

namespace {

// Copies the listed pages of the current import file, in order.
bool copy_listed_pages(engine::pdf_engine& pdf, const std::vector<int>& pages, const toolkit::reporter& report,
                       toolkit::build_result& out)
{
    // The bar counts from 0 and is full at the last page.
    toolkit::reporter copying = report;
    copying.progress = nullptr;
    const auto count = static_cast<qint64>(pages.size());
    for (qint64 k = 0; k < count; ++k) {
        report.show_progress(k, count - 1);
        if (!copy_input_page(pdf, pages[size_t(k)], k + 1, count, copying, out))
            return false;
    }
    return true;
}

// Whether `pages` (numbers of a document of `n` pages) lists no page twice.
bool takes_each_page_once(const std::vector<int>& pages, int n)
{
    std::vector<bool> taken(size_t(n) + 1, false);
    for (int p : pages) {
        if (p < 1 || p > n || taken[size_t(p)])
            return false;
        taken[size_t(p)] = true;
    }
    return true;
}

// The output pages as input page numbers, in order; refuses the input (`out.error`)
// when it cannot give any.
using page_order = std::function<std::vector<int>(int pages, toolkit::build_result& out)>;

// Copies the pages `order` gives, each as it is (content, annotations and boxes),
// into "<input><suffix>". A centre-pin code in the page field must fit the document
// whatever the option (its sections are worked out before the option's pages, and
// before the output is named: an input they do not fit, or one that cannot be read
// with such a code, names no output).
toolkit::write_result write_order(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                                  const QString& stage, const page_order& order, const toolkit::reporter& report,
                                  const QStringList& run_inputs, const QString& page_field = {})
{
    report.show_stage("Reading PDF");
    const bool centre_pin = is_centre_pin_code(page_field);
    bool sections_refused = false;
    toolkit::write_result result = toolkit::write_whole_document(
        pdf, input, suffix, run_inputs, [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        if (centre_pin && centre_pin_ranges(page_field.trimmed(), n, out.error).isEmpty()) {
            sections_refused = true;
            return false;
        }
        // The file's name shows once its centre-pin sections (if any) fit it.
        report.show_file(QFileInfo(input).fileName());
        // The option's stage shows from here on, also when its order refuses the input;
        // the bar shows, empty, before the pages are checked against the document.
        report.show_stage(stage);
        const std::vector<int> pages = order(n, out);
        if (pages.empty()) {
            if (out.error == invalid_page_numbers)
                report.show_progress(0, 1);
            return false;
        }
        out.pages = static_cast<int>(pages.size());
        // The listed pages are the input's own, in the input's own document when it can be;
        // each then goes to the file as it is taken, unless the order takes a page twice
        // (the second is a page of its own, made from the first, which the document no
        // longer holds once written).
        if (pdf.adopt_import_file() && takes_each_page_once(pages, n))
            pdf.write_pages_as_they_finish();
        return copy_listed_pages(pdf, pages, report, out);
    });
    if (sections_refused || (centre_pin && result.input_unreadable))
        result.output.clear();
    // A written file leaves the button at its own caption and the bar hidden, whether by
    // hand or in a script.
    if (result.ok) {
        report.show_stage(page_tool_caption);
        report.show_bar_as_it_is(false);
    }
    return result;
}

// The refusal of an order that gave no page (with its message), else the order.
page_order refused_when_empty(std::function<std::vector<int>(int pages, QString& error)> order)
{
    return [order](int n, toolkit::build_result& out) { return order(n, out.error); };
}

// Every other page from `first` on; refused when the document has none of them.
page_order every_other(int first, const QString& which)
{
    return [first, which](int n, toolkit::build_result& out) {
        std::vector<int> pages;
        for (int p = first; p <= n; p += 2)
            pages.push_back(p);
        if (pages.empty())
            out.error = "There is no " + which + " page in a document of " + QString::number(n) +
                        (n == 1 ? " page." : " pages.");
        return pages;
    };
}

} // namespace

std::vector<int> with_backs(const std::vector<int>& pages)
{
    std::vector<int> sheets;
    const auto take = [&](int p) {
        if (std::find(sheets.begin(), sheets.end(), p) == sheets.end())
            sheets.push_back(p);
    };
    for (int p : pages) {
        if (std::find(sheets.begin(), sheets.end(), p) != sheets.end())
            continue;
        if (p % 2 == 1) {
            take(p);
            take(p + 1);
        } else {
            take(p - 1);
            take(p);
        }
    }
    return sheets;
}

std::vector<int> selected_pages(const page_settings& s, int pages)
{
    std::vector<int> listed;
    for (const QString& item : core::page_selection(s.ex_pages, pages).split(',', Qt::SkipEmptyParts)) {
        bool number = false;
        const int p = item.toInt(&number);
        if (number && p >= 1 && p <= pages)
            listed.push_back(p);
    }
    if (!s.back)
        return listed;
    std::vector<int> sheets = with_backs(listed);
    // The back of a last page printed on one side is not in the document.
    std::erase_if(sheets, [pages](int p) { return p > pages; });
    return sheets;
}

bool asks_for_missing_pages(const page_settings& s, int pages)
{
    if (core::selection_goes_beyond(s.ex_pages, pages))
        return true;
    if (!s.back)
        return false;
    page_settings listed = s;
    listed.back = false;
    const std::vector<int> sheets = with_backs(selected_pages(listed, pages));
    return std::any_of(sheets.begin(), sheets.end(), [pages](int p) { return p > pages; });
}

toolkit::write_result write_selected(const page_settings& s, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report, const QStringList& run_inputs)
{
    if (is_centre_pin_code(s.ex_pages)) {
        // The output is named by the code as typed, blanks and all.
        const QString code = s.ex_pages;
        const auto order = [&](int n, toolkit::build_result& out) {
            page_settings ranges = s;
            ranges.ex_pages = centre_pin_ranges(code, n, out.error);
            return ranges.ex_pages.isEmpty() ? std::vector<int>{} : selected_pages(ranges, n);
        };
        return write_order(pdf, input, "_" + code + ".pdf", "Reordering pages for Centre Pin binding", order, report,
                           run_inputs, code);
    }
    const auto order = [&](int n, toolkit::build_result& out) {
        // A job missing pages is worse than none: nothing is written.
        if (asks_for_missing_pages(s, n)) {
            out.error = invalid_page_numbers;
            return std::vector<int>{};
        }
        std::vector<int> pages = selected_pages(s, n);
        // An empty field chooses every page elsewhere in the kit but nothing here.
        if (pages.empty() && !page_choice(false, s.ex_pages, n).refuses(input, out))
            out.error = "Type the pages to keep, such as 1,5-7,10, for " + QFileInfo(input).fileName() + ".";
        return pages;
    };
    return write_order(pdf, input, selected_suffix, "Extracting Selected pages", order, report, run_inputs);
}

toolkit::write_result write_reversed(engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report,
                                     const QStringList& run_inputs, const QString& page_field)
{
    const auto order = [](int n, toolkit::build_result&) {
        std::vector<int> pages;
        for (int p = n; p >= 1; --p)
            pages.push_back(p);
        return pages;
    };
    return write_order(pdf, input, reverse_suffix, "Reversing Page order", order, report, run_inputs, page_field);
}

toolkit::write_result write_odd_pages(engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report,
                                      const QStringList& run_inputs, const QString& page_field)
{
    return write_order(pdf, input, odd_suffix, "Extracting Odd pages", every_other(1, "odd"), report, run_inputs,
                       page_field);
}

toolkit::write_result write_even_pages(engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report,
                                       const QStringList& run_inputs, const QString& page_field)
{
    return write_order(pdf, input, even_suffix, "Extracting Even pages", every_other(2, "even"), report, run_inputs,
                       page_field);
}

std::vector<int> pages_left_after_delete(const page_settings& s, int pages)
{
    std::vector<bool> deleted(size_t(pages) + 1, false);
    for (int p : selected_pages(s, pages))
        deleted[size_t(p)] = true;
    std::vector<int> left;
    for (int p = 1; p <= pages; ++p)
        if (!deleted[size_t(p)])
            left.push_back(p);
    return left;
}

toolkit::write_result write_deleted(const page_settings& s, engine::pdf_engine& pdf, const QString& input,
                                    const toolkit::reporter& report, const QStringList& run_inputs)
{
    const auto order = [&](int n, toolkit::build_result& out) {
        // A centre-pin code deletes the pages of its sections.
        page_settings listed = s;
        if (is_centre_pin_code(s.ex_pages))
            listed.ex_pages = centre_pin_ranges(s.ex_pages.trimmed(), n, out.error);
        if (asks_for_missing_pages(listed, n)) {
            out.error = invalid_page_numbers;
            return std::vector<int>{};
        }
        std::vector<int> left = pages_left_after_delete(listed, n);
        // Nothing to delete writes the file as it is, told; deleting every page is refused.
        if (left.empty())
            out.error = "No page of " + QFileInfo(input).fileName() + " would be left.";
        else if (int(left.size()) == n &&
                 page_choice(false, listed.ex_pages, n).tells(input, out, QStringLiteral("no page is deleted")))
            out.warnings << "No pages to delete were typed for " + QFileInfo(input).fileName() +
                                ": no page is deleted. Type them, such as 1,5-7,10.";
        return left;
    };
    return write_order(pdf, input, deleted_suffix, "Deleting Selected pages", order, report, run_inputs, s.ex_pages);
}

toolkit::write_result write_interleaved_pages(const page_settings& s, engine::pdf_engine& pdf, const QString& input,
                                              const toolkit::reporter& report, const QStringList& run_inputs)
{
    const auto order = refused_when_empty([&](int n, QString& error) {
        return interleave_order(n, s.inter_pages.value_or(0), s.last_page, error);
    });
    return write_order(pdf, input, interleave_suffix, "Interleaving pages", order, report, run_inputs, s.ex_pages);
}

toolkit::write_result write_calendar(const page_settings& s, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report, const QStringList& run_inputs)
{
    const auto order = refused_when_empty(
        [&](int n, QString& error) { return calendar_order(n, s.inter_pages.value_or(0), error); });
    return write_order(pdf, input, calendar_suffix, "Re-ordering pages in calendar format", order, report,
                       run_inputs, s.ex_pages);
}

toolkit::write_result bw_color(const page_settings& s, engine::pdf_engine& pdf, const QString& input,
                               const toolkit::reporter& report, const QStringList& run_inputs)
{
    const QString black_file = toolkit::output_file_name(input, black_suffix);
    const QString colour_file = toolkit::output_file_name(input, colour_suffix);
    toolkit::write_result result;
    result.output = input;
    const auto failed = [&](const QString& why, bool cancelled = false) {
        result.error = why;
        result.cancelled = cancelled;
        return result;
    };
    report.show_stage("Reading " + QFileInfo(input).fileName());

    // Every page is judged from the input itself, many at a time; the frame below tells
    // why an input that does not render cannot be read.
    engine::page_renderer counter;
    const int n = counter.open(input.toStdString()) ? counter.page_count() : 0;
    counter.close();
    if (n < 1) {
        toolkit::writer_frame frame(pdf, QStringList{input}, QStringList{black_file, colour_file});
        QString error;
        if (!frame.open_all(run_inputs, error))
            return failed(error, frame.cancelled());
        return failed("Unable to read the pages of " + QFileInfo(input).fileName() + ".");
    }
    // The bar shows, as it stands, while the black pages are sorted out, and goes
    // before the colour file is written.
    report.show_stage("Separating Black pages in " + QFileInfo(input).fileName());
    report.show_bar_as_it_is(true);
    toolkit::reporter no_count = report;
    no_count.progress = nullptr;
    std::vector<bool> black(size_t(n) + 1, true);
    constexpr int chunk = 64; // pages judged (in parallel) between two looks at the cancel button
    for (int first = 1; first <= n; first += chunk) {
        if (report.cancelled())
            return failed("", true);
        std::vector<int> pages;
        for (int p = first; p <= std::min(n, first + chunk - 1); ++p)
            pages.push_back(p);
        std::string error;
        const auto judged = engine::black_pages(input.toStdString(), pages, black_test_dpi, black_test_tolerance, error);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (!judged[i])
                return failed("Unable to render page " + QString::number(pages[i]) + " of " +
                              QFileInfo(input).fileName() + ": " + QString::fromStdString(error));
            black[size_t(pages[i])] = *judged[i];
        }
    }
    // Both sides of a sheet go where either side's ink sends them; a last odd page alone.
    if (s.back) {
        for (int p = 1; p + 1 <= n; p += 2)
            black[size_t(p)] = black[size_t(p) + 1] = black[size_t(p)] && black[size_t(p) + 1];
    }
    std::vector<int> black_pages, colour_pages;
    for (int p = 1; p <= n; ++p)
        (black[size_t(p)] ? black_pages : colour_pages).push_back(p);

    QStringList outputs;
    std::vector<const std::vector<int>*> contents;
    for (const auto& [file, pages] : {std::pair{black_file, &black_pages}, std::pair{colour_file, &colour_pages}}) {
        if (!pages->empty()) {
            outputs << file;
            contents.push_back(pages);
        }
    }
    toolkit::writer_frame frame(pdf, QStringList{input}, outputs);
    QString error;
    if (!frame.open_all(run_inputs, error))
        return failed(error, frame.cancelled());
    toolkit::build_result out;
    for (int k = 0; k < outputs.size(); ++k) {
        if (!frame.begin_output(k, error))
            return failed(error);
        frame.keep_input_pages();
        const bool colour = contents[size_t(k)] == &colour_pages;
        if (colour)
            report.show_bar_as_it_is(false);
        report.show_stage(QString(colour ? "Separating Color pages in " : "Separating Black pages in ") +
                          QFileInfo(input).fileName());
        pdf.reopen_import_file(frame.input_file(0));
        if (!copy_listed_pages(pdf, *contents[size_t(k)], no_count, out))
            return failed(out.error, out.cancelled);
        if (!frame.end_output(k, int(contents[size_t(k)]->size()), error))
            return failed(error);
    }
    report.show_bar_as_it_is(false);
    // The run ends on the colour stage, also when there are no colour pages to copy.
    if (colour_pages.empty())
        report.show_stage("Separating Color pages in " + QFileInfo(input).fileName());
    if (!frame.commit(error))
        return failed(error);
    // An old file of the name this run leaves unwritten would pass for this run's; one
    // that is an input of this run stays, and the user is told so.
    const auto is_run_input = [&](const QString& file) {
        const QString path = QFileInfo(file).absoluteFilePath();
        return std::any_of(run_inputs.begin(), run_inputs.end(),
                           [&](const QString& in) { return QFileInfo(in).absoluteFilePath() == path; });
    };
    for (const QString& file : {black_file, colour_file}) {
        if (!outputs.contains(file)) {
            const bool kept = is_run_input(file);
            if (!kept)
                QFile::remove(file);
            result.warnings << QFileInfo(input).fileName() + (file == black_file ? " has no black page: "
                                                                                  : " has no colour page: ") +
                                   QFileInfo(file).fileName() + " was not written." +
                                   (kept ? QStringLiteral(" The file of that name is an input of this run and stays.")
                                         : QString());
        }
    }
    result.warnings << frame.warnings();
    // The files written go on to the next step: the black one, then the colour one.
    result.output = outputs.back();
    result.handed_on = outputs;
    result.ok = true;
    return result;
}

toolkit::write_result get_select_pages(const QString& option, const page_settings& s, engine::pdf_engine& pdf,
                                       const QString& input, const toolkit::reporter& report,
                                       const QStringList& run_inputs)
{
    if (option == QLatin1String("e"))
        return write_even_pages(pdf, input, report, run_inputs, s.ex_pages);
    if (option == QLatin1String("o"))
        return write_odd_pages(pdf, input, report, run_inputs, s.ex_pages);
    if (option == QLatin1String("r"))
        return write_reversed(pdf, input, report, run_inputs, s.ex_pages);
    if (option == QLatin1String("i"))
        return write_interleaved_pages(s, pdf, input, report, run_inputs);
    if (option == QLatin1String("d"))
        return write_deleted(s, pdf, input, report, run_inputs);
    if (option == QLatin1String("c"))
        return write_calendar(s, pdf, input, report, run_inputs);
    return write_selected(s, pdf, input, report, run_inputs);
}

toolkit::write_result write_page_operation(const page_settings& s, engine::pdf_engine& pdf, const QString& input,
                                           const toolkit::reporter& report, const QStringList& run_inputs)
{
    switch (s.even_odd) {
    case page_operation::even: return get_select_pages("e", s, pdf, input, report, run_inputs);
    case page_operation::odd: return get_select_pages("o", s, pdf, input, report, run_inputs);
    case page_operation::reverse: return get_select_pages("r", s, pdf, input, report, run_inputs);
    case page_operation::interleave: return get_select_pages("i", s, pdf, input, report, run_inputs);
    case page_operation::delete_pages: return get_select_pages("d", s, pdf, input, report, run_inputs);
    case page_operation::calendar: return get_select_pages("c", s, pdf, input, report, run_inputs);
    case page_operation::black_and_colour: return bw_color(s, pdf, input, report, run_inputs);
    case page_operation::split: return get_split_pages(s, pdf, input, report, run_inputs);
    case page_operation::none:
    case page_operation::select:
        break;
    }
    return get_select_pages("s", s, pdf, input, report, run_inputs);
}

} // namespace pagetools

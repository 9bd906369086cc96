#include "pagetools/page/page_writer.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "core/page_selection.h"
#include "engine/pdf_engine.h"
#include "pagetools/common/page_choice.h"

namespace pagetools {

namespace {

// The output pages as input page numbers, in order; refuses the input (`out.error`)
// when it cannot give any.
using page_order = std::function<std::vector<int>(int pages, toolkit::build_result& out)>;

// Copies the pages `order` gives, each as it is (content, annotations and boxes),
// into "<input><suffix>".
toolkit::write_result write_order(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                                  const QString& stage, const page_order& order, const toolkit::reporter& report,
                                  const QStringList& run_inputs)
{
    return toolkit::write_output(pdf, input, suffix, run_inputs,
                                 [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        const std::vector<int> pages = order(n, out);
        if (pages.empty())
            return false;
        report.show_stage(stage);
        const auto count = static_cast<qint64>(pages.size());
        for (qint64 k = 0; k < count; ++k) {
            report.show_progress(k + 1, count);
            if (toolkit::cancelled(report, out))
                return false;
            if (pdf.import_file_page(pages[size_t(k)]) < 0)
                return copy_failed(pdf, out);
        }
        out.pages = static_cast<int>(count);
        return true;
    });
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

toolkit::write_result write_selected(const page_settings& s, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report, const QStringList& run_inputs)
{
    const auto order = [&](int n, toolkit::build_result& out) {
        std::vector<int> pages = selected_pages(s, n);
        // An empty field chooses every page elsewhere in the kit but nothing here.
        if (pages.empty() && !page_choice(false, s.ex_pages, n).refuses(input, out))
            out.error = "Type the pages to keep, such as 1,5-7,10, for " + QFileInfo(input).fileName() + ".";
        return pages;
    };
    return write_order(pdf, input, selected_suffix, "Extracting Selected pages", order, report, run_inputs);
}

toolkit::write_result write_reversed(engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report,
                                     const QStringList& run_inputs)
{
    const auto order = [](int n, toolkit::build_result&) {
        std::vector<int> pages;
        for (int p = n; p >= 1; --p)
            pages.push_back(p);
        return pages;
    };
    return write_order(pdf, input, reverse_suffix, "Reversing Page order", order, report, run_inputs);
}

toolkit::write_result write_odd_pages(engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report,
                                      const QStringList& run_inputs)
{
    return write_order(pdf, input, odd_suffix, "Extracting Odd pages", every_other(1, "odd"), report, run_inputs);
}

toolkit::write_result write_even_pages(engine::pdf_engine& pdf, const QString& input, const toolkit::reporter& report,
                                       const QStringList& run_inputs)
{
    return write_order(pdf, input, even_suffix, "Extracting Even pages", every_other(2, "even"), report, run_inputs);
}

} // namespace pagetools

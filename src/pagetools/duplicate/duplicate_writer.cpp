#include "pagetools/duplicate/duplicate_writer.h"

#include <QFileInfo>
#include <algorithm>

#include "engine/pdf_engine.h"
#include "pagetools/common/page_choice.h"

namespace pagetools {

std::int64_t duplicated_page_count(const std::vector<bool>& chosen, std::int64_t copies, bool delete_others,
                                   bool page_wise, std::int64_t limit)
{
    const auto listed = static_cast<std::int64_t>(std::count(chosen.begin(), chosen.end(), true));
    const std::int64_t others = delete_others ? 0 : static_cast<std::int64_t>(chosen.size()) - listed;
    if (copies < 1)
        return page_wise ? others : 0;
    // Checked before multiplying: a typed count can be as large as an int64 holds.
    if (copies > limit || (listed > 0 && copies > limit / listed))
        return limit + 1;
    return std::min(listed * copies + others, limit + 1);
}

std::vector<int> duplicate_order(const std::vector<bool>& chosen, std::int64_t copies, bool delete_others,
                                 bool page_wise)
{
    std::vector<int> order;
    const int pages = static_cast<int>(chosen.size());
    if (page_wise) {
        for (int p = 1; p <= pages; ++p) {
            const bool listed = chosen[size_t(p - 1)];
            const std::int64_t times = listed ? copies : (delete_others ? 0 : 1);
            for (std::int64_t k = 0; k < times; ++k)
                order.push_back(p);
        }
        return order;
    }
    for (std::int64_t pass = 1; pass <= copies; ++pass)
        for (int p = 1; p <= pages; ++p)
            if (chosen[size_t(p - 1)] || (pass == 1 && !delete_others))
                order.push_back(p);
    return order;
}

toolkit::write_result write_duplicated(const duplicate_settings& s, engine::pdf_engine& pdf, const QString& input,
                                       const toolkit::reporter& report, const QStringList& run_inputs)
{
    return toolkit::write_output(pdf, input, duplicated_suffix, run_inputs,
                                 [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        // A list of none of the pages writes each page once, unless the others are left
        // out too: an output of no page is refused below.
        const page_choice listed(s.pg_no.isEmpty(), s.pg_no, n);
        if (!s.delete_others)
            listed.tells(input, out, QStringLiteral("each page is written once"));
        else if (listed.refuses(input, out))
            return false;
        std::vector<bool> chosen(size_t(n), false);
        for (int p = 1; p <= n; ++p)
            chosen[size_t(p - 1)] = listed(p);
        const std::int64_t copies = s.times.value_or(0);
        // The typed number of times may make at most max_duplicated_pages pages, or as many
        // as the input has.
        const std::int64_t limit = std::max<std::int64_t>(max_duplicated_pages, n);
        const QString times = s.times ? QString::number(*s.times) : QStringLiteral("not a number");
        const std::int64_t total = duplicated_page_count(chosen, copies, s.delete_others, s.page_wise, limit);
        if (total < 1) {
            out.error = "No page of " + QFileInfo(input).fileName() + " would be written: the number of times is " +
                        times + "; type 1 or more.";
            return false;
        }
        // Page by page, a number of times below 1 still writes the pages not chosen once.
        if (copies < 1 && std::find(chosen.begin(), chosen.end(), true) != chosen.end())
            out.warnings << "The number of times is " + times + ": the chosen pages of " + QFileInfo(input).fileName() +
                                " are left out.";
        if (total > limit) {
            out.error = "Duplicating " + QFileInfo(input).fileName() + " " + QString::number(copies) +
                        " times would write more than " + QString::number(limit) + " pages.";
            return false;
        }
        const std::vector<int> order = duplicate_order(chosen, copies, s.delete_others, s.page_wise);
        report.show_stage("Duplicating PDF pages");
        const auto count = static_cast<qint64>(order.size());
        // Page by page the bar counts the input's pages, the ones left out too; the
        // set-wise run shows none.
        int pages_shown = 0;
        const auto show_pages_up_to = [&](int page) {
            while (s.page_wise && pages_shown < page)
                report.show_progress(++pages_shown, n);
        };
        for (qint64 k = 0; k < count; ++k) {
            show_pages_up_to(order[size_t(k)]);
            if (toolkit::cancelled(report, out))
                return false;
            // The same page gives the same template within the output: each page is
            // stored once however often it is shown.
            toolkit::page_size shown;
            const engine::template_id t = begin_shown_page(pdf, order[size_t(k)], shown);
            if (t < 0)
                return copy_failed(pdf, out);
            pdf.place_template(t, 0, 0, shown.width, shown.height);
        }
        show_pages_up_to(n);
        report.show_stage(s.page_wise ? "Writing page wise duplicated PDF" : "Writing duplicated PDF");
        out.pages = static_cast<int>(count);
        return true;
    });
}

toolkit::write_result write_pdf_pages(duplicate_settings s, engine::pdf_engine& pdf, const QString& input,
                                      const toolkit::reporter& report, const QStringList& run_inputs)
{
    s.page_wise = true;
    return write_duplicated(s, pdf, input, report, run_inputs);
}

} // namespace pagetools

#include "pagetools/blank/blank_writer.h"

#include <QFileInfo>

#include "core/page_selection.h"
#include "engine/pdf_engine.h"
#include "toolkit/page_sizes.h"

namespace pagetools {

int blank_count(const std::optional<std::int64_t>& count)
{
    if (!count || *count < 1)
        return 0;
    // A mistyped huge count is capped, never converted out of range.
    return *count > 100000 ? 100000 : static_cast<int>(*count);
}

bool adds_blank_pages(const blank_settings& s)
{
    return blank_count(s.fblanks) > 0 || blank_count(s.lblanks) > 0 || blank_count(s.ablanks) > 0 ||
           (blank_count(s.vblanks) > 0 && blank_count(s.vpage.count) > 0) || blank_count(s.mblanks) > 0;
}

QString nothing_to_add(const QString& input)
{
    return "There are no blank pages to add: " + QFileInfo(input).fileName() +
           " is written as it is. Enter how many to add and where.";
}

namespace {

void add_blanks(engine::pdf_engine& pdf, int count, const toolkit::page_size& size)
{
    if (count > 0)
        pdf.append_blank_pages(count, {0, 0, size.width, size.height});
}

/// The pages the output will have: the input's `n` and every blank the counts add.
qint64 planned_pages(int n, int group, int first, int after, const QString& selected, int every, int last, int multiple)
{
    qint64 pages = qint64(n) + first + last;
    if (after > 0) {
        for (int p = 1; p <= n; ++p)
            pages += core::framed_list_has(selected, p) ? after : 0;
    } else if (every > 0 && group >= 1) {
        pages += qint64(every) * (n / group);
    }
    if (multiple >= 1 && n % multiple > 0)
        pages += multiple - n % multiple;
    return pages;
}

} // namespace

toolkit::write_result write_blank_pages(const blank_settings& s, engine::pdf_engine& pdf, const QString& input,
                                        const toolkit::reporter& report, const QStringList& run_inputs)
{
    return toolkit::write_whole_document(
        pdf, input, blank_suffix, run_inputs,
        [&](engine::pdf_engine& pdf, int n, toolkit::build_result& out) {
        const int group = blank_count(s.vpage.count);
        if (group >= 1 && n % group != 0) {
            out.error = "Number of pages not multiples of " + s.vpage.text;
            out.stop_run = true;
            return false;
        }
        // Counts that add nothing (a group size alone among them) write a copy, told.
        if (!adds_blank_pages(s))
            out.warnings << nothing_to_add(input);
        const toolkit::page_size size = toolkit::read_page_size(pdf, 1);
        const int first = blank_count(s.fblanks);
        const int after = blank_count(s.ablanks);
        const int every = blank_count(s.vblanks);
        const int last = blank_count(s.lblanks);
        const int multiple = blank_count(s.mblanks);
        const QString selected = after > 0 ? core::page_list_pages(s.pg_after, n) : QString();
        out.error = toolkit::page_limit_error(planned_pages(n, group, first, after, selected, every, last, multiple), n);
        if (!out.error.isEmpty())
            return false;
        int pages = n;
        // A list of none of the pages adds no blank after a page; the other blanks still come.
        if (after > 0)
            page_choice(false, s.pg_after, n).tells(input, out, QStringLiteral("no blank page is added after a page"));

        // The input's pages with blanks between them, in the input's own document when it can be.
        // Written at the end: each page written as it was taken, blank pages among them, made a
        // file a little larger (4,185 bytes against 4,161 for a deep page tree with three
        // blanks after every two pages).
        pdf.adopt_import_file();
        add_blanks(pdf, first, size);
        pages += first;
        // False as well when the run was cancelled (out says so).
        auto import_page = [&](int p) {
            if (toolkit::cancelled(report, out) || pdf.import_file_page(p) < 0)
                return false;
            report.show_progress(p, n);
            return true;
        };
        if (after > 0) {
            for (int p = 1; p <= n; ++p) {
                if (!import_page(p))
                    return copy_failed(pdf, out);
                if (core::framed_list_has(selected, p)) {
                    add_blanks(pdf, after, size);
                    pages += after;
                }
            }
        } else if (every > 0 && group >= 1) {
            for (int p = 1; p <= n;) {
                for (int k = 0; k < group && p <= n; ++k, ++p)
                    if (!import_page(p))
                        return copy_failed(pdf, out);
                add_blanks(pdf, every, size);
                pages += every;
            }
        } else if (toolkit::cancelled(report, out)) {
            return false;
        } else if (pdf.import_file_pages(first + 1) < 0) {
            return copy_failed(pdf, out);
        }
        add_blanks(pdf, last, size);
        pages += last;
        if (multiple >= 1 && n % multiple > 0) {
            add_blanks(pdf, multiple - n % multiple, size);
            pages += multiple - n % multiple;
        }
        if (pdf.page_count() != pages)
            return copy_failed(pdf, out);
        out.pages = pages;
        return true;
        },
        {});
}

} // namespace pagetools

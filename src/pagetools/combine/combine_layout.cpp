// The Combine PDF tool's writers that lay pages of several files on one page: joining
// on a side, joining in a row or a column, placing; and each file with the last.
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "engine/pdf_engine.h"
#include "pagetools/combine/combine_frame.h"
#include "pagetools/combine/combine_writer.h"
#include "pagetools/common/page_choice.h"
#include "toolkit/page_sizes.h"
#include "toolkit/placement_check.h"
#include "toolkit/writer_frame.h"

namespace pagetools {

namespace {

const QString two_files = QStringLiteral("Two files should be selected.");

toolkit::write_result refused(const QString& why)
{
    toolkit::write_result r;
    r.error = why;
    return r;
}

// The outputs of the files but the last, each named after its file.
QStringList outputs_of_all_but_last(const QStringList& files, const QString& suffix)
{
    QStringList outputs;
    for (qsizetype k = 0; k + 1 < files.size(); ++k)
        outputs << toolkit::output_file_name(files[k], suffix);
    return outputs;
}

// A new output page of w x h.
void begin_page(engine::pdf_engine& pdf, double w, double h)
{
    pdf.append_page();
    pdf.set_page_width(w);
    pdf.set_page_height(h);
}

} // namespace

QString join_side_suffix(const combine_settings& s)
{
    return s.left_side ? "_Join_left.pdf" : s.right_side ? "_Join_right.pdf" : s.top_side ? "_Join_top.pdf"
                                                                                          : "_Join_bottom.pdf";
}

toolkit::write_result do_last_pdf(engine::pdf_engine& pdf, const QStringList& files, const toolkit::reporter& report,
                                  const QStringList& run_inputs, const file_turn& turned)
{
    if (files.size() < 2)
        return refused(two_files);
    const int last = int(files.size()) - 1;
    const auto plan = [&](engine::pdf_engine&, const toolkit::writer_frame& frame, std::vector<int>& pages,
                          toolkit::build_result&) {
        for (int k = 0; k < last; ++k)
            pages[size_t(k)] = frame.input_pages(k) + frame.input_pages(last);
        return true;
    };
    const auto build = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, int k,
                           toolkit::build_result& out) {
        qint64 done = 0;
        for (int file : {k, last}) {
            turn_to(pdf, frame, file, file == k ? turned : file_turn{}); // the tail's row is never marked
            for (int p = 1; p <= frame.input_pages(file); ++p)
                if (!copy_input_page(pdf, p, ++done, out.pages, report, out))
                    return false;
        }
        return true;
    };
    return write_outputs(pdf, files, outputs_of_all_but_last(files, combined_suffix), "Combining PDFs", report,
                         run_inputs, plan, build, file_reading::as_taken);
}

toolkit::write_result do_join(const combine_settings& s, engine::pdf_engine& pdf, const QStringList& files,
                              const toolkit::reporter& report, const QStringList& run_inputs, const file_turn& turned)
{
    if (files.size() < 2)
        return refused(two_files);
    const int side_file = int(files.size()) - 1;
    // The page grows in width for a side box and in height for a top or bottom box (both
    // when a step ticks both); the pieces lie as the first ticked of left, right and top
    // puts them, else as bottom does.
    const bool wider = s.left_side || s.right_side, taller = s.top_side || s.bottom_side;
    const bool beside = wider; // the pieces lie side by side, else one above the other
    // The page takes the input page's height or width: a taller (wider) side piece runs
    // off it, which the user is told.
    toolkit::placement_check check(QStringLiteral("piece"), QStringLiteral("pieces"), QStringLiteral("page"));
    const auto plan = [&](engine::pdf_engine&, const toolkit::writer_frame& frame, std::vector<int>& pages,
                          toolkit::build_result& out) {
        if (frame.input_pages(side_file) != 1) {
            out.error = "Last PDF should have only one page.";
            return false;
        }
        for (int k = 0; k < side_file; ++k)
            pages[size_t(k)] = frame.input_pages(k);
        return true;
    };
    const auto build = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, int k,
                           toolkit::build_result& out) {
        shown_page side;
        pdf.reopen_import_file(frame.input_file(side_file)); // the side piece's row is never marked
        if (!import_shown_page(pdf, 1, side, out))
            return false;
        turn_to(pdf, frame, k, turned);
        for (int p = 1; p <= out.pages; ++p) {
            report.show_progress(p, out.pages);
            if (toolkit::cancelled(report, out))
                return false;
            shown_page page;
            if (!import_shown_page(pdf, p, page, out))
                return false;
            // The page takes the input page's height (a join beside) or width (above or
            // below), whatever the side piece's: they share a bottom or a left edge.
            const double page_w = wider ? page.w + side.w : page.w, page_h = taller ? page.h + side.h : page.h;
            check.add({0, 0, side.w, side.h}, beside ? side.w : page_w, beside ? page_h : side.h);
            begin_page(pdf, page_w, page_h);
            if (s.left_side) {
                pdf.place_template(side.t, 0, 0, side.w, side.h);
                pdf.place_template(page.t, side.w, 0, page.w, page.h);
            } else if (s.right_side) {
                pdf.place_template(page.t, 0, 0, page.w, page.h);
                pdf.place_template(side.t, page.w, 0, side.w, side.h);
            } else if (s.top_side) {
                pdf.place_template(page.t, 0, 0, page.w, page.h);
                pdf.place_template(side.t, 0, page.h, side.w, side.h);
            } else {
                pdf.place_template(side.t, 0, 0, side.w, side.h);
                pdf.place_template(page.t, 0, side.h, page.w, page.h);
            }
        }
        if (k + 1 == side_file && !check.fits())
            out.warnings << check.warning();
        return true;
    };
    // The working caption shows before the files are read: a side piece refused is told
    // under it.
    return write_outputs(pdf, files, outputs_of_all_but_last(files, join_side_suffix(s)), "Merging PDFs", report,
                         run_inputs, plan, build, file_reading::as_taken);
}

toolkit::write_result do_attach(const combine_settings& s, engine::pdf_engine& pdf, const QStringList& files,
                                const toolkit::reporter& report, const QStringList& run_inputs, const file_turn& turned)
{
    if (files.isEmpty())
        return refused("No PDF files to combine.");
    const bool row = s.join_hor;
    const double gutter = s.gx.value_or(0);
    const int n = int(files.size());
    std::vector<double> slot_w(static_cast<size_t>(n)), slot_h(static_cast<size_t>(n));
    double sheet_w = 0, sheet_h = 0;
    int sheets = 0;
    toolkit::placement_check check(QStringLiteral("piece"), QStringLiteral("pieces"), QStringLiteral("page"));
    const auto plan = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, std::vector<int>& pages,
                          toolkit::build_result&) {
        // Every file's slot is its first page's shown size, read from its boxes.
        for (int k = 0; k < n; ++k) {
            turn_to(pdf, frame, k, turned);
            const toolkit::page_size size = toolkit::read_page_size(pdf, 1);
            slot_w[size_t(k)] = size.width;
            slot_h[size_t(k)] = size.height;
            sheets = std::max(sheets, frame.input_pages(k));
            if (row) {
                sheet_w += size.width;
                sheet_h = std::max(sheet_h, size.height);
            } else {
                sheet_h += size.height;
                sheet_w = std::max(sheet_w, size.width);
            }
        }
        (row ? sheet_w : sheet_h) += (n - 1) * gutter;
        pages = {sheets};
        return true;
    };
    const auto build = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, int,
                           toolkit::build_result& out) {
        bool reversed = s.reverse;
        for (int j = 1; j <= sheets; ++j) {
            report.show_progress(j, sheets);
            if (toolkit::cancelled(report, out))
                return false;
            begin_page(pdf, sheet_w, sheet_h);
            // A sheet of several files' places is no one page's, also when a file has run out
            // of pages: it carries no placed page's boxes.
            if (n > 1)
                pdf.keep_own_page_boxes();
            // A row reads from the left, a column from the top; the first piece placed
            // lies at the left or the bottom.
            const bool ascending = reversed != row;
            double x = 0, y = 0;
            for (int i = 0; i < n; ++i) {
                const int k = ascending ? i : n - 1 - i;
                const double w = slot_w[size_t(k)], h = slot_h[size_t(k)];
                if (j <= frame.input_pages(k)) {
                    turn_to(pdf, frame, k, turned);
                    shown_page page;
                    if (!import_shown_page(pdf, j, page, out))
                        return false;
                    // A later page of another size keeps its proportions, centred in the slot.
                    const double fit = page.w > 0 && page.h > 0 ? std::min(w / page.w, h / page.h) : 1;
                    const double pw = page.w * fit, ph = page.h * fit;
                    pdf.place_template(page.t, x + (w - pw) / 2, y + (h - ph) / 2, pw, ph);
                    // A negative gutter can push a piece past the page's far edge.
                    check.add({x + (w - pw) / 2, y + (h - ph) / 2, pw, ph}, sheet_w, sheet_h);
                }
                (row ? x : y) += (row ? w : h) + gutter;
            }
            if (s.alternate)
                reversed = !reversed;
        }
        if (!check.fits())
            out.warnings << check.warning();
        return true;
    };
    return write_outputs(pdf, files, {toolkit::output_file_name(files.first(), row ? join_hor_suffix : join_ver_suffix)},
                         "Joining PDFs", report, run_inputs, plan, build);
}

toolkit::write_result do_place(const combine_settings& s, engine::pdf_engine& pdf, const QStringList& files,
                               const toolkit::reporter& report, const QStringList& run_inputs, const file_turn& turned)
{
    if (files.size() < 2)
        return refused(two_files);
    const int placed_file = int(files.size()) - 1;
    // An empty or unusable scale places the page at its own size, and says so: at no size
    // at all the outputs would lack the placed page.
    const bool scale_given = s.scale_factor && *s.scale_factor > 0;
    const double scale = scale_given ? *s.scale_factor / 100 : 1.0;
    const int column = std::clamp(s.align, 0, 8) % 3, line = std::clamp(s.align, 0, 8) / 3;
    const bool behind = s.top_bottom == 1;
    toolkit::placement_check check(QStringLiteral("placed page"), QStringLiteral("placed pages"),
                                   QStringLiteral("page"));
    const auto plan = [&](engine::pdf_engine&, const toolkit::writer_frame& frame, std::vector<int>& pages,
                          toolkit::build_result&) {
        for (int k = 0; k < placed_file; ++k)
            pages[size_t(k)] = std::max(frame.input_pages(k), frame.input_pages(placed_file));
        return true;
    };
    // A value typed with a minus sign first is measured back from the right (top) edge;
    // none means the middle.
    const auto anchor = [](const std::optional<double>& v, bool far, double size) {
        return !v ? size / 2 : far ? size + *v : *v;
    };
    const auto build = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, int k,
                           toolkit::build_result& out) {
        const int n = frame.input_pages(k), m = frame.input_pages(placed_file);
        // The list is read for the target's pages; the pages it names past them are the
        // output's too when the placed file is the longer one.
        // A list of none of the pages copies the target as it is, told.
        const page_choice chosen(s.pages.trimmed().isEmpty(), s.pages, n, out.pages);
        chosen.tells(files[k], out, QStringLiteral("nothing is placed on it"));
        int q = 1;
        for (int p = 1; p <= out.pages; ++p) {
            report.show_progress(p, out.pages);
            if (toolkit::cancelled(report, out))
                return false;
            // The same page of a file placed again is the same form in the output.
            shown_page target, placed;
            turn_to(pdf, frame, k, turned);
            if (!import_shown_page(pdf, (p - 1) % n + 1, target, out))
                return false;
            const bool selected = chosen(p);
            if (selected) {
                turn_to(pdf, frame, placed_file, {}); // the placed file's row is never marked
                if (!import_shown_page(pdf, q, placed, out))
                    return false;
                q = q % m + 1;
            }
            begin_page(pdf, target.w, target.h);
            const double w = placed.w * scale, h = placed.h * scale;
            const double x = anchor(s.plx, s.plx_far, target.w) - w * column / 2;
            const double y = anchor(s.ply, s.ply_far, target.h) - h * line / 2;
            if (selected && behind)
                pdf.place_template(placed.t, x, y, w, h);
            pdf.place_template(target.t, 0, 0, target.w, target.h);
            if (selected && !behind)
                pdf.place_template(placed.t, x, y, w, h);
            if (selected)
                check.add({x, y, w, h}, target.w, target.h);
        }
        if (k + 1 == placed_file && !check.fits())
            out.warnings << check.warning();
        if (k + 1 == placed_file && !scale_given)
            out.warnings << QStringLiteral("No scale above 0 % was given: the last file's pages are placed at their own size.");
        return true;
    };
    return write_outputs(pdf, files, outputs_of_all_but_last(files, placed_suffix), "Merging PDFs", report,
                         run_inputs, plan, build);
}

int combine_choice(const combine_settings& s)
{
    int choice = 0;
    if (s.odd_even)
        choice = 1;
    if (s.last_pdf)
        choice = 2;
    if (s.last_insert)
        choice = 3;
    if (s.last_replace)
        choice = 4;
    if (s.left_side || s.top_side || s.right_side || s.bottom_side)
        choice = 6;
    if (s.join_hor || s.join_ver)
        choice = 7;
    if (s.place)
        choice = 8;
    return choice;
}

toolkit::write_result write_combine_operation(const combine_settings& s, engine::pdf_engine& pdf,
                                              const QStringList& files, const toolkit::reporter& report,
                                              const QStringList& run_inputs,
                                              const file_turn& turned)
{
    // Only placing steps the progress bar; the other operations leave it hidden.
    toolkit::reporter unbarred = report;
    unbarred.progress = nullptr;
    // Interleaving, inserting, replacing and the row or column join mark no row bold.
    switch (combine_choice(s)) {
    case 8: return do_place(s, pdf, files, report, run_inputs, turned);
    case 7: return do_attach(s, pdf, files, unbarred, run_inputs, {});
    case 6: return do_join(s, pdf, files, unbarred, run_inputs, turned);
    case 4: return do_insert_replace("r", s, pdf, files, unbarred, run_inputs, {});
    case 3: return do_insert_replace("i", s, pdf, files, unbarred, run_inputs, {});
    case 2: return do_last_pdf(pdf, files, unbarred, run_inputs, turned);
    case 1: return do_int(pdf, files, unbarred, run_inputs, {});
    default: return do_combine(s, pdf, files, unbarred, run_inputs, turned);
    }
}

} // namespace pagetools

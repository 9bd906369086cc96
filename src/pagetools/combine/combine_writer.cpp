#include "pagetools/combine/combine_writer.h"

#include "pagetools/combine/combine_frame.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/text_helpers.h"
#include "engine/pdf_engine.h"
#include "pagetools/common/page_choice.h"
#include "toolkit/page_sizes.h"
#include "toolkit/writer_frame.h"

namespace pagetools {

void turn_to(engine::pdf_engine& pdf, const toolkit::writer_frame& frame, int file, const file_turn& turned)
{
    if (turned)
        turned(file);
    pdf.reopen_import_file(frame.input_file(file));
}

toolkit::write_result write_outputs(engine::pdf_engine& pdf, const QStringList& files, const QStringList& outputs,
                                    const QString& caption, const toolkit::reporter& report,
                                    const QStringList& run_inputs, const outputs_plan& plan,
                                    const output_build& build, file_reading reading, const page_writing& writing)
{
    toolkit::write_result result;
    result.output = outputs.isEmpty() ? QString() : outputs.last();
    report.show_stage("Reading PDF");
    if (reading == file_reading::as_taken)
        report.show_stage(caption);
    toolkit::writer_frame frame(pdf, files, outputs);
    toolkit::build_result out;
    QString error;
    const auto failed = [&](const QString& why) {
        result.error = why;
        result.stop_run = out.stop_run;
        result.cancelled = out.cancelled || frame.cancelled();
        result.failed_input = frame.failed_input();
        return result;
    };
    if (!frame.open_all(run_inputs, error))
        return failed(error);
    std::vector<int> pages(size_t(outputs.size()), 0);
    if (!plan(pdf, frame, pages, out))
        return failed(out.error);
    if (reading == file_reading::all_first)
        report.show_stage(caption);
    for (int k = 0; k < outputs.size(); ++k) {
        if (!frame.begin_output(k, error))
            return failed(error);
        // Each output keeps the document data, outlines and named destinations of the first
        // file it takes pages from, and the links and boxes of the pages it shows.
        frame.keep_input_pages();
        if (writing == page_writing::as_copied)
            frame.write_pages_as_made();
        out.pages = pages[size_t(k)];
        if (!build(pdf, frame, k, out))
            return failed(out.error);
        if (!frame.end_output(k, pages[size_t(k)], error))
            return failed(error);
    }
    if (!frame.commit(error))
        return failed(error);
    result.ok = true;
    if (outputs.size() > 1)
        result.handed_on = outputs; // each goes on to the next step, in order
    result.warnings = out.warnings + frame.warnings();
    return result;
}

namespace {

// What a combine writer with one output does between opening its inputs and writing it:
// `plan` sets the page count the output will have (or refuses, with out.error set),
// before any output exists; `build` adds the pages.
using frame_step = std::function<bool(engine::pdf_engine&, const toolkit::writer_frame&, toolkit::build_result&)>;

toolkit::write_result write_one_output(engine::pdf_engine& pdf, const QStringList& files, const QString& suffix,
                                       const QString& caption, const toolkit::reporter& report,
                                       const QStringList& run_inputs, const frame_step& plan, const frame_step& build,
                                       file_reading reading = file_reading::all_first)
{
    if (files.isEmpty()) {
        toolkit::write_result refused;
        refused.error = "No PDF files to combine.";
        return refused;
    }
    return write_outputs(
        pdf, files, {toolkit::output_file_name(files.first(), suffix)}, caption, report, run_inputs,
        [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, std::vector<int>& pages,
            toolkit::build_result& out) {
        if (!plan(pdf, frame, out))
            return false;
        pages = {out.pages};
        return true;
    },
        [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, int, toolkit::build_result& out) {
        return build(pdf, frame, out);
    },
        // Its pages are input pages copied whole and blanks: each goes to the file as it is copied.
        reading, page_writing::as_copied);
}

// Copies pages `first` to `last` of listed file `file`, one output page each.
bool copy_pages(engine::pdf_engine& pdf, const toolkit::writer_frame& frame, int file, const file_turn& turned,
                int first, int last, int& done, const toolkit::reporter& report, toolkit::build_result& out)
{
    turn_to(pdf, frame, file, turned);
    for (int p = first; p <= last; ++p)
        if (!copy_input_page(pdf, p, ++done, out.pages, report, out))
            return false;
    return true;
}

// The second file after page `before` of the first, whose pages go on from `resume`;
// the page numbers are read from `field` once the first file's count is known.
// No listed row is marked: the two files are read as one operation.
toolkit::write_result insert_or_replace(bool insert, const QString& field, engine::pdf_engine& pdf,
                                        const QStringList& files, const toolkit::reporter& report,
                                        const QStringList& run_inputs)
{
    if (files.size() < 2) {
        toolkit::write_result refused;
        refused.error = "Two files should be selected.";
        return refused;
    }
    int before = 0, resume = 1;
    const auto plan = [&](engine::pdf_engine&, const toolkit::writer_frame& frame, toolkit::build_result& out) {
        const int total = frame.input_pages(0);
        // "after 4": pages 1-4, the second file, 5 on. "5": 1-4, the second file, 6 on;
        // "3-5": 1-2, the second file, 6 on. Numbers outside the first file are refused
        // rather than copied as pages that do not exist.
        // An insert reads the whole field (a sign included); a replace reads "a" or "a-b".
        const double first = std::trunc(core::number_value(insert ? field : field.section('-', 0, 0)));
        const double last = !insert && field.contains('-') ? std::trunc(core::number_value(field.section('-', 1, 1)))
                                                           : first;
        const bool valid = insert ? first >= 0 && first <= total : first >= 1 && last >= first && last <= total;
        if (!valid) {
            out.error = "Invalid page numbers.";
            return false;
        }
        before = insert ? int(first) : int(first) - 1;
        resume = int(last) + 1;
        out.pages = before + frame.input_pages(1) + (total - resume + 1);
        return true;
    };
    const auto build = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, toolkit::build_result& out) {
        int done = 0;
        const file_turn unmarked;
        return copy_pages(pdf, frame, 0, unmarked, 1, before, done, report, out) &&
               copy_pages(pdf, frame, 1, unmarked, 1, frame.input_pages(1), done, report, out) &&
               copy_pages(pdf, frame, 0, unmarked, resume, frame.input_pages(0), done, report, out);
    };
    // A replace leaves pages out: the links and outline items that lead to them are
    // removed when the file is finished (a page with such a link waits for it).
    return write_one_output(pdf, files.mid(0, 2), insert ? inserted_suffix : replaced_suffix,
                            insert ? "Inserting PDFs" : "Replacing PDFs", report, run_inputs, plan, build,
                            file_reading::as_taken);
}

} // namespace

toolkit::write_result do_combine(const combine_settings& s, engine::pdf_engine& pdf, const QStringList& files,
                                 const toolkit::reporter& report, const QStringList& run_inputs,
                                 const file_turn& turned)
{
    const auto plan = [&](engine::pdf_engine&, const toolkit::writer_frame& frame, toolkit::build_result& out) {
        qint64 inputs = 0, pages = 0;
        for (int k = 0; k < files.size(); ++k) {
            inputs += frame.input_pages(k);
            pages += frame.input_pages(k) + fill_up_blanks(s, frame.input_pages(k));
        }
        // The blanks that fill each file up to the typed multiple are a typed count.
        out.error = toolkit::page_limit_error(pages, inputs);
        out.pages = static_cast<int>(pages);
        return out.error.isEmpty();
    };
    const auto build = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, toolkit::build_result& out) {
        int done = 0;
        for (int k = 0; k < files.size(); ++k) {
            const int n = frame.input_pages(k);
            if (!copy_pages(pdf, frame, k, {}, 1, n, done, report, out))
                return false;
            // The blanks take the shown size of the file's last page, not the next file's.
            if (const int blanks = fill_up_blanks(s, n); blanks > 0) {
                const toolkit::page_size size = toolkit::read_page_size(pdf, n);
                if (pdf.append_blank_pages(blanks, {0, 0, size.width, size.height}) < 0)
                    return copy_failed(pdf, out);
                done += blanks;
            }
            // A file is told done once its pages and blanks are in.
            if (turned)
                turned(k);
        }
        return true;
    };
    return write_one_output(pdf, files, combined_suffix, "Combining PDFs", report, run_inputs, plan, build,
                            file_reading::as_taken);
}

toolkit::write_result do_int(engine::pdf_engine& pdf, const QStringList& files, const toolkit::reporter& report,
                             const QStringList& run_inputs, const file_turn& turned)
{
    int passes = 0;
    const auto plan = [&](engine::pdf_engine&, const toolkit::writer_frame& frame, toolkit::build_result& out) {
        for (int k = 0; k < files.size(); ++k)
            passes = std::max(passes, frame.input_pages(k));
        // Asked once for every file whose count differs from the first file's, until a No.
        for (int k = 1; k < files.size(); ++k) {
            if (frame.input_pages(k) != frame.input_pages(0) && !report.ask("Uneven page count. Repeat pages ?")) {
                out.error = "Unable to interleave PDFs";
                return false;
            }
        }
        out.pages = passes * static_cast<int>(files.size());
        return true;
    };
    const auto build = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, toolkit::build_result& out) {
        int done = 0;
        for (int pass = 0; pass < passes; ++pass) {
            for (int k = 0; k < files.size(); ++k) {
                // A file that has run out starts again at its first page.
                const int page = pass % frame.input_pages(k) + 1;
                if (!copy_pages(pdf, frame, k, turned, page, page, done, report, out))
                    return false;
            }
        }
        return true;
    };
    // A file that runs out starts again: its pages are copied again, each a page of its own.
    return write_one_output(pdf, files, combined_suffix, "Combining PDFs", report, run_inputs, plan, build);
}

toolkit::write_result do_insert_replace(const QString& mode, const combine_settings& s, engine::pdf_engine& pdf,
                                        const QStringList& files, const toolkit::reporter& report,
                                        const QStringList& run_inputs, const file_turn&)
{
    const bool insert = mode == QLatin1String("i");
    return insert_or_replace(insert, insert ? s.after : s.replace_page, pdf, files, report, run_inputs);
}

} // namespace pagetools

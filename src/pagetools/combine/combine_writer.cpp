#include "pagetools/combine/combine_writer.h"

#include <algorithm>
#include <functional>

#include "engine/pdf_engine.h"
#include "pagetools/common/page_choice.h"
#include "toolkit/page_sizes.h"
#include "toolkit/writer_frame.h"

namespace pagetools {

namespace {

// What a combine writer does between opening its inputs and writing its one output:
// `plan` sets the page count the output will have (or refuses, with out.error set),
// before any output exists; `build` adds the pages.
using frame_step = std::function<bool(engine::pdf_engine&, const toolkit::writer_frame&, toolkit::build_result&)>;

toolkit::write_result write_one_output(engine::pdf_engine& pdf, const QStringList& files, const QString& suffix,
                                       const QString& caption, const toolkit::reporter& report,
                                       const QStringList& run_inputs, const frame_step& plan, const frame_step& build)
{
    toolkit::write_result result;
    if (files.isEmpty()) {
        result.error = "No PDF files to combine.";
        return result;
    }
    result.output = toolkit::output_file_name(files.first(), suffix);
    report.show_stage("Reading PDF");
    toolkit::writer_frame frame(pdf, files, {result.output});
    toolkit::build_result out;
    QString error;
    const auto failed = [&](const QString& why) {
        result.error = why;
        result.stop_run = out.stop_run;
        result.cancelled = out.cancelled || frame.open_cancelled();
        return result;
    };
    if (!frame.open_all(run_inputs, error))
        return failed(error);
    if (!plan(pdf, frame, out))
        return failed(out.error);
    if (const QString limit = toolkit::page_limit_error(out.pages); !limit.isEmpty())
        return failed(limit);
    if (!frame.begin_output(0, error))
        return failed(error);
    report.show_stage(caption);
    const int planned = out.pages;
    if (!build(pdf, frame, out))
        return failed(out.error);
    if (!frame.end_output(0, planned, error) || !frame.commit(error))
        return failed(error);
    result.ok = true;
    result.warnings = frame.warnings();
    return result;
}

} // namespace

toolkit::write_result write_combined(const combine_settings& s, engine::pdf_engine& pdf, const QStringList& files,
                                     const toolkit::reporter& report, const QStringList& run_inputs)
{
    const auto plan = [&](engine::pdf_engine&, const toolkit::writer_frame& frame, toolkit::build_result& out) {
        qint64 pages = 0;
        for (int k = 0; k < files.size(); ++k)
            pages += frame.input_pages(k) + fill_up_blanks(s, frame.input_pages(k));
        out.pages = static_cast<int>(std::min<qint64>(pages, toolkit::max_output_pages + 1));
        return true;
    };
    const auto build = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, toolkit::build_result& out) {
        int done = 0;
        for (int k = 0; k < files.size(); ++k) {
            pdf.reopen_import_file(frame.input_file(k));
            const int n = frame.input_pages(k);
            for (int p = 1; p <= n; ++p) {
                report.show_progress(++done, out.pages);
                if (toolkit::cancelled(report, out))
                    return false;
                if (pdf.import_file_page(p) < 0)
                    return copy_failed(pdf, out);
            }
            // The blanks take the shown size of the file's last page, not the next file's.
            if (const int blanks = fill_up_blanks(s, n); blanks > 0) {
                const toolkit::page_size size = toolkit::read_page_size(pdf, n);
                if (pdf.append_blank_pages(blanks, {0, 0, size.width, size.height}) < 0)
                    return copy_failed(pdf, out);
                done += blanks;
            }
        }
        return true;
    };
    return write_one_output(pdf, files, combined_suffix, "Combining PDFs", report, run_inputs, plan, build);
}

toolkit::write_result write_interleaved(engine::pdf_engine& pdf, const QStringList& files,
                                        const toolkit::reporter& report, const QStringList& run_inputs)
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
        out.pages = static_cast<int>(std::min<qint64>(qint64(passes) * files.size(), toolkit::max_output_pages + 1));
        return true;
    };
    const auto build = [&](engine::pdf_engine& pdf, const toolkit::writer_frame& frame, toolkit::build_result& out) {
        int done = 0;
        for (int pass = 0; pass < passes; ++pass) {
            for (int k = 0; k < files.size(); ++k) {
                report.show_progress(++done, out.pages);
                if (toolkit::cancelled(report, out))
                    return false;
                // A file that has run out starts again at its first page.
                pdf.reopen_import_file(frame.input_file(k));
                if (pdf.import_file_page(pass % frame.input_pages(k) + 1) < 0)
                    return copy_failed(pdf, out);
            }
        }
        return true;
    };
    return write_one_output(pdf, files, combined_suffix, "Combining PDFs", report, run_inputs, plan, build);
}

} // namespace pagetools

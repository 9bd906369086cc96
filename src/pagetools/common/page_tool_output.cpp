/*
 * Makes one output file from one input. write_output runs three steps in order: the frame opens
 * the input, the tool's build step adds pages, and the frame finishes the file; a failure in the
 * first two returns early with ok still false. A build step can pick pages with page_choice and
 * start them with begin_shown_page.
 */
#include "pagetools/common/page_tool_output.h"

#include "core/page_selection.h"
#include "engine/pdf_engine.h"

namespace pagetools {

bool copy_failed(const engine::pdf_engine& pdf, build_result& out)
{
    out.error = "Unable to copy the pages of the input.\r" + QString::fromStdString(pdf.last_error());
    return false;
}

int begin_shown_page(engine::pdf_engine& pdf, int page, imposition::page_size& shown)
{
    const engine::template_id t = pdf.import_page_upright(page);
    // Returning before append_page keeps a failed import from leaving an empty page in the output.
    if (t < 0)
        return t;
    shown = imposition::read_page_size(pdf, page);
    pdf.append_page();
    pdf.set_page_width(shown.width);
    pdf.set_page_height(shown.height);
    return t;
}

// With all pages chosen the list text is not parsed and list_ stays empty, so operator() has to
// test all_ first.
page_choice::page_choice(bool all_pages, const QString& page_list, int pages)
    : all_(all_pages), list_(all_pages ? QString() : core::page_list_pages(page_list, pages))
{
}

bool page_choice::operator()(int page) const
{
    return all_ || core::framed_list_has(list_, page);
}

write_result write_output(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                          const QStringList& run_inputs, const page_builder& build,
                          const imposition::writer_frame::written_step& after_write)
{
    write_result result;
    // Set before anything can fail, so that a failed result also names its output.
    result.output = imposition::output_file_name(input, suffix);
    imposition::writer_frame frame(pdf, input, result.output);
    const int pages = frame.open(run_inputs, result.error);
    if (pages < 1)
        return result;
    build_result built;
    if (!build(pdf, pages, built)) {
        result.error = built.error;
        result.stop_run = built.stop_run;
        return result;
    }
    result.ok = frame.finish(built.pages, result.error, after_write);
    return result;
}

} // namespace pagetools

/*
 * Checks the settings, opens a frame on the one output, appends the pages, then ends and commits
 * it; a step that fails returns early without setting ok.
 */
#include "pagetools/blank_pdf/blank_pdf_writer.h"

#include "engine/pdf_engine.h"

namespace pagetools {

toolkit::write_result write_blank_pdf(const blank_pdf_settings& s, engine::pdf_engine& pdf, const QString& output,
                                      const toolkit::reporter& report)
{
    toolkit::write_result result;
    result.output = output;
    // Tested before the optionals are dereferenced below, since an empty one is refused here.
    result.error = blank_pdf_refusal(s);
    if (!result.error.isEmpty())
        return result;
    toolkit::writer_frame frame(pdf, QStringList{}, QStringList{output});
    if (!frame.open_all({}, result.error) || !frame.begin_output(0, result.error))
        return result;
    const int pages = static_cast<int>(*s.page_nos);
    for (int page = 1; page <= pages; ++page) {
        // Asked before each page: a cancel after the last page's test no longer stops the file.
        if (report.cancelled()) {
            result.cancelled = true;
            return result; // the frame removes what was begun
        }
        pdf.append_page();
        pdf.set_color_space(engine::device_space::cmyk);
        pdf.set_page_width(*s.page_width);
        pdf.set_page_height(*s.page_height);
        report.show_progress(page, pages, false);
    }
    // A failed end_output skips the commit.
    if (!frame.end_output(0, pages, result.error) || !frame.commit(result.error))
        return result;
    result.ok = true;
    return result;
}

} // namespace pagetools

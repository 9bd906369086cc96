#include "pagetools/common/page_tool_output.h"

#include "engine/pdf_engine.h"

namespace pagetools {

write_result write_output(engine::pdf_engine& pdf, const QString& input, const QString& suffix,
                          const page_builder& build,
                          const imposition::writer_frame::written_step& after_write)
{
    write_result result;
    result.output = imposition::output_file_name(input, suffix);
    imposition::writer_frame frame(pdf, input, result.output);
    const int pages = frame.open({}, result.error);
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

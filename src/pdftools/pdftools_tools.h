#pragma once
// The start window's buttons of the PDF tools: "ANALYZE PDF" opens the
// analysis window, "PDF INFO" the page-information window.
#include "pdftools/analysis_window.h"
#include "pdftools/joblist/list_pdf_window.h"
#include "pdftools/page_info_window.h"
#include "pdftools/pdf_view_window.h"
#include "toolkit/tool_registry.h"

namespace pdftools {

inline void register_pdftools_tools()
{
    toolkit::register_tool({"pdf_analyzer", "ANALYZE PDF", [] { return pdf_analyzer_instance(); }});
    toolkit::register_tool(
        {.word = "pdf_info", .caption = "PDF INFO", .open = [] { return pdf_info_instance(); }, .opens_during_replay = true});
    toolkit::register_tool({"pdf_view", "PDF VIEW", [] { return pdf_view_instance(); }});
    register_list_pdf_tool();
}

} // namespace pdftools

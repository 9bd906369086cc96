/*
 * Ties the buttons "pdf_analyzer" and "pdf_info" to callbacks that fetch the window's instance
 * when called, not at registration.
 */
#include "pdftools/pdftools_tools.h"

#include "pdftools/analysis_window.h"
#include "pdftools/page_info_window.h"
#include "start/tool_registry.h"

namespace pdftools {

void register_pdftools_tools()
{
    start::register_tool_button("pdf_analyzer", [] { return pdf_analyzer_instance(); });
    start::register_tool_button("pdf_info", [] { return pdf_info_instance(); });
}

} // namespace pdftools

#pragma once
// The start window's buttons of the PDF tools: "ANALYZE PDF" opens the
// analysis window, "PDF INFO" the page-information window.
namespace pdftools {

void register_pdftools_tools();

} // namespace pdftools

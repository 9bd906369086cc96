#pragma once
// The blank-pages writer: a copy of one PDF file with blank pages inserted, written
// beside it as "<name>_blank.pdf".
//
// Where the blanks go (each count counts only when above 0):
//   fblanks before the first page; then the input's pages, with ablanks after each
//   page that pg_after selects, or else vblanks after every vpage pages; then
//   lblanks after the last page; then blanks up to a multiple of mblanks of the
//   input's page count. Page numbers always refer to the input's pages.
// A blank page has the displayed size of the input's first page. An input whose
// page count is not a multiple of vpage is refused, and the run ends there; settings
// that add no blank page write a copy and tell so.
#include <QString>

#include "pagetools/blank/blank_settings.h"
#include "pagetools/common/page_choice.h"

namespace pagetools {

inline const QString blank_suffix = QStringLiteral("_blank.pdf");

/// A count as the run takes it: 0 for none or a value below 1, at most 100000.
int blank_count(const std::optional<std::int64_t>& count);

/// False when the settings ask for no blank page anywhere (every count empty or 0,
/// or only a count after every so many pages without the "so many").
bool adds_blank_pages(const blank_settings& settings);

/// The warning of settings that add no blank page to `input`: its copy is written.
QString nothing_to_add(const QString& input);

toolkit::write_result write_blank_pages(const blank_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                        const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools

#pragma once
// The writer of the Duplicate Page tool: every listed page repeated a number of times,
// the others written once or left out, beside the input as "<name>_duplicated.pdf".
// Page wise the copies of a page follow one another (1 1 2 2 3 3); otherwise the set is
// written again for every further copy (1 2 3 1 2 3).
#include <QString>
#include <cstdint>
#include <vector>

#include "pagetools/duplicate/duplicate_settings.h"
#include "toolkit/write_result.h"
#include "toolkit/writer_frame.h"

namespace pagetools {

inline const QString duplicated_suffix = QStringLiteral("_duplicated.pdf");

/// The most pages the typed number of times may make an output have, as for every tool
/// (or the input's own page count, when that is more); a larger count is refused before
/// anything is written.
inline constexpr std::int64_t max_duplicated_pages = toolkit::max_output_pages;

/// How many pages the output holds for a document whose pages `chosen` marks (entry 0
/// for page 1: listed or not); `copies` below 1 gives no copy of a listed page, and set
/// wise no page at all. Counts above `limit` come back as one more than it.
std::int64_t duplicated_page_count(const std::vector<bool>& chosen, std::int64_t copies, bool delete_others,
                                   bool page_wise, std::int64_t limit = max_duplicated_pages);

/// The input pages (from 1) in the order the output holds them; for counts within the
/// limit duplicated_page_count was given.
std::vector<int> duplicate_order(const std::vector<bool>& chosen, std::int64_t copies, bool delete_others,
                                 bool page_wise);

toolkit::write_result write_duplicated(const duplicate_settings& settings, engine::pdf_engine& pdf,
                                       const QString& input, const toolkit::reporter& report = {},
                                       const QStringList& run_inputs = {});
/// Page wise, whatever the settings' page_wise: the copies of a page follow one another
/// before the next page comes.
toolkit::write_result write_pdf_pages(duplicate_settings settings, engine::pdf_engine& pdf, const QString& input,
                                      const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools

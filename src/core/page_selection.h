#pragma once
// Page selections: "1,5-10,12", "Odd", "Even", "All", "Right,Left", "Bottom,Top",
// progressions ("1,4..."), "L-1" (the page count less one) and, for the album's second
// field, "Others". Blanks are removed first; words are compared without letter case.
//
// Only pages from 1 to the page count are produced: numbers outside the document
// (ranges such as "12-14" on ten pages, "-3", "0") are left out, so no tool is handed
// a page that its document does not have, and a range such as "1-2000000000" costs no
// more than the page count. A caller whose pages are numbered from 0 (the album's
// sheets after a transparent first sheet) asks for page 0 to be kept as well. Items that are not numbers ("x", "Others") are copied as
// typed; repeated pages stay repeated; nothing is sorted.
#include <QString>
#include <cstdint>

namespace core {

/// Which expander: the page-list field, the album's page-list-only field, or the
/// module function used by the page tool and the variable-data run.
enum class page_expander { page_list, page_list_only, selection };

/// Expands a selection into the expander's form: framed (",1,5,6,") for the two field
/// kinds ("," when nothing is produced), plain ("1,5,6", empty when nothing) for
/// `selection`. Differences: an empty text is every page for `page_list` and nothing for
/// the others; progressions are read by `page_list` and `selection` only; "L-1" by the
/// fields only; a range written backwards ("7-3") gives descending pages in `selection`
/// and nothing in the fields. `lowest_page`: 1, or 0 to keep page 0 ("0", "-3", "0-5").
QString expand_pages(const QString& text, std::int64_t page_count, page_expander kind, std::int64_t lowest_page = 1);

/// The plain list of pages selected by `text` in a document of `page_count` pages.
QString page_selection(const QString& text, std::int64_t page_count);

/// True when `text`, read as page_selection reads it, asks for a page above
/// `page_count` ("2,7" or "3-8" on five pages, "10,7..." on four), which
/// page_selection leaves out.
bool selection_goes_beyond(const QString& text, std::int64_t page_count);

/// The same for the text of a page-list field, read as page_list_pages reads it ("L-1"
/// is the page count less one): true for "5-15" or "3,12" on ten pages.
bool page_list_goes_beyond(const QString& text, std::int64_t page_count);

/// The framed list of a page-list field holding `text`; `lowest_page` as for expand_pages.
QString page_list_pages(const QString& text, std::int64_t page_count, std::int64_t lowest_page = 1);

/// The framed list of a page-list-only field holding `text`.
QString page_list_only_pages(const QString& text, std::int64_t page_count);

/// True when page `page` is in a framed list (",n," appears in it).
bool framed_list_has(const QString& framed, std::int64_t page);

} // namespace core

#pragma once
// The writers of the Document Pages tool. Each copies pages of one input, unchanged and
// in a new order, into a new file beside it named after the input with the operation's
// suffix: the listed pages ("_Selected.pdf"), every page back to front ("_Reverse.pdf"),
// the odd or the even pages ("_Odd.pdf", "_Even.pdf"), the pages left after deleting
// the listed ones ("_Deleted.pdf"), sections interleaved ("_Interleave.pdf"), calendar
// order ("_Calendar.pdf") and the listed pages reordered for centre-pin binding
// ("_CP8+8.pdf" for the code "CP8+8"). The black-and-colour separation writes two files,
// "_Black.pdf" and "_Color.pdf", each in input order.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "pagetools/page/page_settings.h"
#include "toolkit/write_result.h"

namespace engine {
class pdf_engine;
}

namespace pagetools {

inline const QString selected_suffix = QStringLiteral("_Selected.pdf");
inline const QString reverse_suffix = QStringLiteral("_Reverse.pdf");
inline const QString odd_suffix = QStringLiteral("_Odd.pdf");
inline const QString even_suffix = QStringLiteral("_Even.pdf");
inline const QString deleted_suffix = QStringLiteral("_Deleted.pdf");
inline const QString interleave_suffix = QStringLiteral("_Interleave.pdf");
inline const QString calendar_suffix = QStringLiteral("_Calendar.pdf");
inline const QString invalid_page_numbers = QStringLiteral("Invalid page numbers.");
/// The action button's own caption, which a written selection or order puts back.
inline const QString page_tool_caption = QStringLiteral("Extract PDF");
inline const QString black_suffix = QStringLiteral("_Black.pdf");
inline const QString colour_suffix = QStringLiteral("_Color.pdf");

/// The resolution and the tolerance (of 255 in cyan, magenta or yellow) at which a page
/// is judged black: enough to see a coloured hairline, and above the noise of a grey
/// JPEG stored in colour.
inline constexpr double black_test_dpi = 72;
inline constexpr int black_test_tolerance = 8;

/// "Include Back": every listed page brings the other side of its sheet (odd pages are
/// fronts, the even page after them their back), front first; a page already taken is
/// not taken again. {1, 4} gives {1, 2, 3, 4}; {4, 3} gives {3, 4}; {5} gives {5, 6}.
std::vector<int> with_backs(const std::vector<int>& pages);

/// The pages the page list `ex_pages` (and "Include Back") chooses from a document of
/// `pages` pages, in the list's order, repeats kept; pages the document lacks are left
/// out.
std::vector<int> selected_pages(const page_settings& settings, int pages);

/// True when the page list, or the back of a listed page with "Include Back", names a
/// page above `pages`: selecting and deleting then refuse the input with
/// "Invalid page numbers." and write nothing.
bool asks_for_missing_pages(const page_settings& settings, int pages);

/// The pages deleting the listed ones (and their sheets' other sides with "Include
/// Back") leaves, in input order; a page listed twice is deleted once.
std::vector<int> pages_left_after_delete(const page_settings& settings, int pages);

/// The listed pages; a centre-pin code ("CP8+8") in the list reorders every page for
/// centre-pin binding instead, into "<name>_CP8+8.pdf".
toolkit::write_result write_selected(const page_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
/// These and the other orders refuse a document that the centre-pin code of `page_field`
/// (the page field, when it holds one) does not fit.
toolkit::write_result write_reversed(engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report = {}, const QStringList& run_inputs = {},
                                     const QString& page_field = {});
toolkit::write_result write_odd_pages(engine::pdf_engine& pdf, const QString& input,
                                      const toolkit::reporter& report = {}, const QStringList& run_inputs = {},
                                      const QString& page_field = {});
toolkit::write_result write_even_pages(engine::pdf_engine& pdf, const QString& input,
                                       const toolkit::reporter& report = {}, const QStringList& run_inputs = {},
                                       const QString& page_field = {});

toolkit::write_result write_deleted(const page_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                    const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
toolkit::write_result write_interleaved_pages(const page_settings& settings, engine::pdf_engine& pdf,
                                              const QString& input, const toolkit::reporter& report = {},
                                              const QStringList& run_inputs = {});
toolkit::write_result write_calendar(const page_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

/// The page choice or order of a one-letter option: "s" the listed pages, "e" the even
/// pages, "o" the odd pages, "r" every page in reverse, "i" interleaved, "d" the pages
/// left after deleting the listed ones, "c" calendar order.
toolkit::write_result get_select_pages(const QString& option, const page_settings& settings, engine::pdf_engine& pdf,
                                       const QString& input, const toolkit::reporter& report = {},
                                       const QStringList& run_inputs = {});

/// The black pages into "<name>_Black.pdf", the pages that need a colour ink into
/// "<name>_Color.pdf"; with "Include Back" the two sides of a sheet (1-2, 3-4 ...) go
/// together, to the colour file when either needs colour. A file that would get no page
/// is not written (an old one of that name is removed, so it is not taken for this
/// run's) and a warning says so. Each file written is handed on (`result.handed_on`,
/// the black one first); `result.output` is the last of them.
toolkit::write_result bw_color(const page_settings& settings, engine::pdf_engine& pdf, const QString& input,
                               const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

/// The files a split text makes of a document of `pages` pages, each a name
/// suffix and its pages: "30" (30 pages a file, named by their range "1-30"), "1-20,35-60"
/// (one file per range), "S2" (pages dealt into 2 sections, "1" and "2"), "PL" (portrait
/// and landscape pages; `landscape(p)` tells). Empty, with `error` set, when it is refused.
struct split_file {
    QString suffix;
    std::vector<int> pages;
};
std::vector<split_file> split_plan(const QString& spec, int pages, const std::function<bool(int page)>& landscape,
                                   QString& error);

/// The split into the folder "Pages from <name>" beside the input, one file
/// "<name>_<suffix>.pdf" per part. An existing folder of that name is replaced only after
/// the user agrees ("Over write <folder> ?") and once every new file is written. Every
/// part is handed on, in order (`result.handed_on`); `result.output` is the last of them.
toolkit::write_result get_split_pages(const page_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                      const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

/// The writer of the operation the settings choose.
toolkit::write_result write_page_operation(const page_settings& settings, engine::pdf_engine& pdf,
                                           const QString& input, const toolkit::reporter& report = {},
                                           const QStringList& run_inputs = {});

} // namespace pagetools

#pragma once
// The writers of the Document Pages tool. Each copies pages of one input, unchanged and
// in a new order, into a new file beside it named after the input with the operation's
// suffix: the listed pages ("_Selected.pdf"), every page back to front ("_Reverse.pdf"),
// the odd or the even pages ("_Odd.pdf", "_Even.pdf").
#include <QString>
#include <QStringList>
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

/// "Include Back": every listed page brings the other side of its sheet (odd pages are
/// fronts, the even page after them their back), front first; a page already taken is
/// not taken again. {1, 4} gives {1, 2, 3, 4}; {4, 3} gives {3, 4}; {5} gives {5, 6}.
std::vector<int> with_backs(const std::vector<int>& pages);

/// The pages the page list `ex_pages` (and "Include Back") chooses from a document of
/// `pages` pages, in the list's order, repeats kept; pages the document lacks are left
/// out.
std::vector<int> selected_pages(const page_settings& settings, int pages);

toolkit::write_result write_selected(const page_settings& settings, engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
toolkit::write_result write_reversed(engine::pdf_engine& pdf, const QString& input,
                                     const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
toolkit::write_result write_odd_pages(engine::pdf_engine& pdf, const QString& input,
                                      const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
toolkit::write_result write_even_pages(engine::pdf_engine& pdf, const QString& input,
                                       const toolkit::reporter& report = {}, const QStringList& run_inputs = {});

} // namespace pagetools

/*
 * Decides which pages a typed page list picks and words the messages about it. The constructor
 * resolves the text once into list_, and operator() looks pages up there. refusal() tries the
 * pages through operator(), the two warnings build on refusal(), and refuses() and tells() carry
 * the outcome into a build_result. The checks do not change the object, so they can be repeated
 * and called in any order.
 */
#include "toolkit/page_choice.h"

#include <QFileInfo>
#include <algorithm>

#include "core/page_selection.h"

namespace toolkit {

namespace {

QString pages_of(const QString& input, int pages)
{
    return QFileInfo(input).fileName() + ", which has " + QString::number(pages) + (pages == 1 ? " page" : " pages");
}

// The list for an output that runs on past the document's `pages` pages to `reach`: the
// pages typed as numbers and ranges count up to `reach`; the words ("Odd", "All" ...) and
// progressions choose the document's pages only, and "L-1" is its last page but one.
QString reaching_list(const QString& page_list, int pages, int reach)
{
    // Spaces are dropped from a copy so that "Right, Left" and "L - 1" are recognised as well.
    QString text = page_list;
    text.remove(u' ');
    static const QStringList words = {"All", "Odd", "Even", "Right,Left", "Bottom,Top"};
    const bool word = text.isEmpty() || text.contains(QLatin1String("...")) ||
                      std::any_of(words.begin(), words.end(),
                                  [&](const QString& w) { return text.compare(w, Qt::CaseInsensitive) == 0; });
    // With 10 pages and a reach of 16, "Odd" is counted against 10, while "12-14" goes on to be
    // counted against 16. When the reach adds nothing, the plain lookup is enough.
    if (word || reach <= pages)
        return core::page_list_pages(page_list, pages);
    // Must happen before the list is counted against the reach, or "L" would be taken from there:
    // with 10 pages and a reach of 16, "L-1" becomes "9".
    if (const qsizetype at = text.indexOf(QLatin1String("L-1"), 0, Qt::CaseInsensitive); at >= 0)
        text.replace(at, 3, QString::number(pages - 1));
    return core::page_list_pages(text, reach);
}

void add_warning(build_result& out, const QString& warning)
{
    // A text already in the list is not added again, so the same warning raised twice is told
    // once.
    if (!warning.isEmpty() && !out.warnings.contains(warning))
        out.warnings << warning;
}

} // namespace

// A reach below the page count, such as the default 0, is raised to it. list_ is worked out from
// reach_, and members are initialised in the order of their declaration, so reach_ must stay
// declared before list_. With all pages chosen list_ stays empty, as operator() then does not look
// at it.
page_choice::page_choice(bool all_pages, const QString& page_list, int pages, int reach)
    : all_(all_pages), typed_(page_list), pages_(pages), reach_(std::max(pages, reach)),
      list_(all_pages ? QString() : reaching_list(page_list, pages, reach_))
{
}

bool page_choice::operator()(int page) const
{
    return all_ || core::framed_list_has(list_, page);
}

QString page_choice::refusal(const QString& input) const
{
    // Stops at the first chosen page. The search runs to the reach, so a list that names only
    // pages between the document's end and the reach is not refused.
    for (int page = 1; page <= reach_; ++page)
        if ((*this)(page))
            return {};
    return "The page list \"" + typed_ + "\" selects no page of " + pages_of(input, pages_) + ".";
}

QString page_choice::left_out_warning(const QString& input) const
{
    // A list that chooses nothing gets no warning here, since refusal() already speaks for it.
    if (all_ || !core::page_list_goes_beyond(typed_, reach_) || !refusal(input).isEmpty())
        return {};
    // Names the end that was really passed: with 10 pages and a reach of 12, "5-15" is told about
    // the output's 12 pages, not the input's 10.
    const QString end = reach_ > pages_ ? QStringLiteral("the output, which has ") + QString::number(reach_) + " pages"
                                        : pages_of(input, pages_);
    return "The page list \"" + typed_ + "\" goes past the end of " + end + ": the pages after page " +
           QString::number(reach_) + " are left out.";
}

QString page_choice::none_chosen_warning(const QString& input, const QString& what_follows) const
{
    QString warning = refusal(input);
    // Relies on refusal() ending in a single full stop: that character gives way to a colon, the
    // consequence and a new full stop.
    if (!warning.isEmpty())
        warning.replace(warning.size() - 1, 1, ": " + what_follows + ".");
    return warning;
}

bool page_choice::tells(const QString& input, build_result& out, const QString& what_follows) const
{
    // The result has the opposite sense to that of refuses(): here true means that pages are
    // chosen, there true means that the tool must stop.
    if (const QString none = none_chosen_warning(input, what_follows); !none.isEmpty()) {
        add_warning(out, none);
        return false;
    }
    add_warning(out, left_out_warning(input));
    return true;
}

bool page_choice::refuses(const QString& input, build_result& out) const
{
    if (const QString refused = refusal(input); !refused.isEmpty()) {
        out.error = refused;
        return true;
    }
    add_warning(out, left_out_warning(input));
    return false;
}

} // namespace toolkit

#pragma once
// The pages a tool's page list chooses in one input, and the one check that every tool
// with a page list makes before it writes anything:
//
//   const toolkit::page_choice chosen(s.sides == page_set::all, s.ex_pages, pages);
//   if (chosen.refuses(input, out))   // "15-20" on ten pages: nothing would change
//       return false;
//   ... chosen(page) ...
//
// A tool whose output would have no page without the list's pages refuses a list that
// names none of the input's pages (refuses()); a tool that writes the rest of its job
// whatever the list chooses (pages not chosen are copied as they are) writes it and tells
// the list as a warning (tells()):
//
//   if (!chosen.tells(input, out, QStringLiteral("no page is rotated")))
//       ...   // the job goes on: nothing is done to any page
//
// A list that chooses some pages but also names pages past the input's last one is told
// as a warning by both, since those are left out.
#include <QString>

#include "toolkit/write_result.h"

namespace toolkit {

class page_choice {
public:
    /// `all_pages`: every page, whatever the list holds. Otherwise the pages of the page
    /// list ("1,5-7,L-1"; empty: every page) in a document of `pages` pages. `reach`: the
    /// pages looked up, when the output runs on past the document's last page (the pages
    /// the list names there are chosen; "Odd" and "Even" stop at the document's end).
    page_choice(bool all_pages, const QString& page_list, int pages, int reach = 0);
    bool operator()(int page) const;

    /// "The page list ... selects no page of ..." when the list names none of the input's
    /// pages ("abc", "12-14" on ten pages); empty otherwise.
    QString refusal(const QString& input) const;
    /// "The page list ... goes past the end of ..." when the list chooses pages but names
    /// pages after the last one as well ("5-15" on ten pages); empty otherwise.
    QString left_out_warning(const QString& input) const;

    /// "The page list ... selects no page of ..., which has 12 pages: " and `what_follows`
    /// ("no page is rotated"), when the list names none of the input's pages; empty otherwise.
    QString none_chosen_warning(const QString& input, const QString& what_follows) const;

    /// The check: a refusal goes to out.error (returns true); a warning is added to
    /// out.warnings (returns false).
    bool refuses(const QString& input, build_result& out) const;
    /// The check of a tool that writes its job whatever the list chooses: a list of none
    /// of the input's pages is told in out.warnings (none_chosen_warning with
    /// `what_follows`), as is a list that goes past the end. True when a page is chosen.
    bool tells(const QString& input, build_result& out, const QString& what_follows) const;

private:
    bool all_;
    QString typed_;
    int pages_;
    int reach_;
    QString list_;
};

} // namespace toolkit

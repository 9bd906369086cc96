#include "toolkit/page_choice.h"

#include <QFileInfo>

#include "core/page_selection.h"

namespace toolkit {

namespace {

QString pages_of(const QString& input, int pages)
{
    return QFileInfo(input).fileName() + ", which has " + QString::number(pages) + (pages == 1 ? " page" : " pages");
}

} // namespace

page_choice::page_choice(bool all_pages, const QString& page_list, int pages)
    : all_(all_pages), typed_(page_list), pages_(pages),
      list_(all_pages ? QString() : core::page_list_pages(page_list, pages))
{
}

bool page_choice::operator()(int page) const
{
    return all_ || core::framed_list_has(list_, page);
}

QString page_choice::refusal(const QString& input) const
{
    for (int page = 1; page <= pages_; ++page)
        if ((*this)(page))
            return {};
    return "The page list \"" + typed_ + "\" selects no page of " + pages_of(input, pages_) + ".";
}

QString page_choice::left_out_warning(const QString& input) const
{
    if (all_ || !core::page_list_goes_beyond(typed_, pages_) || !refusal(input).isEmpty())
        return {};
    return "The page list \"" + typed_ + "\" goes past the end of " + pages_of(input, pages_) +
           ": the pages after page " + QString::number(pages_) + " are left out.";
}

bool page_choice::refuses(const QString& input, build_result& out) const
{
    if (const QString refused = refusal(input); !refused.isEmpty()) {
        out.error = refused;
        return true;
    }
    if (const QString warning = left_out_warning(input); !warning.isEmpty() && !out.warnings.contains(warning))
        out.warnings << warning;
    return false;
}

} // namespace toolkit

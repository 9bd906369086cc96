#include "pagetools/common/page_choice.h"

#include <QFileInfo>

#include "core/page_selection.h"
#include "engine/pdf_engine.h"

namespace pagetools {

bool copy_failed(const engine::pdf_engine& pdf, toolkit::build_result& out)
{
    out.error = "Unable to copy the pages of the input.\r" + QString::fromStdString(pdf.last_error());
    return false;
}

int begin_shown_page(engine::pdf_engine& pdf, int page, toolkit::page_size& shown)
{
    const engine::template_id t = pdf.import_page_upright(page);
    if (t < 0)
        return t;
    shown = toolkit::read_page_size(pdf, page);
    pdf.append_page();
    pdf.set_page_width(shown.width);
    pdf.set_page_height(shown.height);
    return t;
}

page_choice::page_choice(bool all_pages, const QString& page_list, int pages)
    : all_(all_pages), typed_(page_list), pages_(pages),
      list_(all_pages ? QString() : core::page_list_pages(page_list, pages))
{
}

bool page_choice::refuses(const QString& input, toolkit::build_result& out) const
{
    for (int page = 1; page <= pages_; ++page)
        if ((*this)(page))
            return false;
    out.error = "The page list \"" + typed_ + "\" selects no page of " + QFileInfo(input).fileName() + ", which has " +
                QString::number(pages_) + (pages_ == 1 ? " page." : " pages.");
    return true;
}

bool page_choice::operator()(int page) const
{
    return all_ || core::framed_list_has(list_, page);
}

} // namespace pagetools

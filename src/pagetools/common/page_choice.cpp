#include "pagetools/common/page_choice.h"

#include "engine/pdf_engine.h"

namespace pagetools {

bool copy_failed(const engine::pdf_engine& pdf, toolkit::build_result& out)
{
    // An input refused as a file that cannot be read is told in the words every tool uses.
    out.error = pdf.refused_damaged_input()
                    ? QString::fromStdString(pdf.last_error())
                    : "Unable to copy the pages of the input.\r" + QString::fromStdString(pdf.last_error());
    return false;
}

bool copy_input_page(engine::pdf_engine& pdf, int page, qint64 done, qint64 total, const toolkit::reporter& report,
                     toolkit::build_result& out)
{
    report.show_progress(done, total);
    if (toolkit::cancelled(report, out))
        return false;
    return pdf.import_file_page(page) >= 0 || copy_failed(pdf, out);
}

bool import_shown_page(engine::pdf_engine& pdf, int page, shown_page& shown, toolkit::build_result& out)
{
    shown.t = pdf.import_page_upright(page);
    if (shown.t < 0)
        return copy_failed(pdf, out);
    const toolkit::page_size size = toolkit::read_page_size(pdf, page);
    shown.w = size.width;
    shown.h = size.height;
    return true;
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

int begin_whole_page(engine::pdf_engine& pdf, int page, toolkit::page_size& shown)
{
    const engine::template_id t = pdf.import_page_upright(page, true);
    if (t < 0)
        return t;
    const auto media = pdf.in_box(page, engine::box_kind::media);
    const auto crop = pdf.in_box(page, engine::box_kind::crop);
    const engine::rect m = media.value_or(engine::rect{0, 0, 612, 792});
    shown.rotation = toolkit::normalised_rotation(pdf.in_rotation(page));
    const bool quarter = shown.rotation == 90 || shown.rotation == 270;
    // In points, as the page prints (its boxes count in its /UserUnit).
    const double unit = pdf.in_user_unit(page);
    shown.width = (quarter ? m.height() : m.width()) * unit;
    shown.height = (quarter ? m.width() : m.height()) * unit;
    pdf.append_page();
    pdf.set_page_width(shown.width);
    pdf.set_page_height(shown.height);
    const bool whole_shown = crop && crop->left == m.left && crop->bottom == m.bottom && crop->right == m.right &&
                             crop->top == m.top;
    if (crop && crop->width() >= 1 && !whole_shown) {
        // A point (x, y) of the input page, placed upright with the media box's corner at
        // the origin, lands at: 0: (x - x0, y - y0); 90: (y - y0, x1 - x);
        // 180: (x1 - x, y1 - y); 270: (y1 - y, x - x0).
        const auto turned = [&](double x, double y) -> std::pair<double, double> {
            switch (shown.rotation) {
            case 90: return {y - m.bottom, m.right - x};
            case 180: return {m.right - x, m.top - y};
            case 270: return {m.top - y, x - m.left};
            default: return {x - m.left, y - m.bottom};
            }
        };
        const auto [ax, ay] = turned(crop->left, crop->bottom);
        const auto [bx, by] = turned(crop->right, crop->top);
        pdf.set_page_box(engine::box_kind::crop, {std::min(ax, bx) * unit, std::min(ay, by) * unit,
                                                  std::max(ax, bx) * unit, std::max(ay, by) * unit});
    }
    return t;
}

} // namespace pagetools

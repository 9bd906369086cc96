#include "imposition/gang/gang_plan.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace imposition {

namespace {

QString points_text(double v)
{
    return QString::number(v, 'f', 2);
}

// The size the placing order sorts by: width, height or none (page order).
enum class sort_by { width, height, none };

sort_by sort_of(const gang_order_options& o)
{
    if (o.width_wise)
        return sort_by::width;
    return o.height_wise ? sort_by::height : sort_by::none;
}

// A pair whose two pages give different size texts can be parted by the sort.
QString unpaired_message(const std::vector<gang_page>& pages, sort_by by)
{
    const char* what = by == sort_by::width ? "width" : "height";
    for (std::size_t k = 0; k + 1 < pages.size(); k += 2) {
        const auto size = [&](std::size_t i) { return by == sort_by::width ? pages[i].width : pages[i].height; };
        if (points_text(size(k)) != points_text(size(k + 1)))
            return QStringLiteral("Duplex pages %1 and %2 differ in %3 (%4 and %5 pt), so they cannot stay "
                                  "together when sorted by %3. Give a front page and its back page the same "
                                  "size, or untick \"%6\".")
                .arg(k + 1)
                .arg(k + 2)
                .arg(what)
                .arg(points_text(size(k)), points_text(size(k + 1)))
                .arg(by == sort_by::width ? "Width Wise" : "Height Wise");
    }
    return QStringLiteral("Duplex pages do not pair up in the placing order.");
}

// Why a page cannot lie on a side, or nullptr when it can. In the packing direction the
// first page of a side is tried at (plm, pbm) with one gutter beyond it: a page that fails
// there fails on every new side. Across it the page has a row (column) of its own and is
// placed however far it reaches, into the margin or past the sheet's edge.
const char* misfit(const gang_page& p, const gang_layout& l, bool width_wise)
{
    static const char* const wider = "it is wider than the print area. Give a larger sheet or print area, or "
                                     "smaller gutters.";
    static const char* const taller = "it is taller than the print area. Give a larger sheet or print area, or "
                                      "smaller gutters.";
    static const char* const no_number = "its size is not a number.";
    if (!std::isfinite(p.width) || !std::isfinite(p.height))
        return no_number;
    // Written as "not within" so that a size that is no number never passes.
    if (width_wise)
        return !(l.plm + l.ogx + p.width <= l.osx - l.plm) ? wider : nullptr;
    return !(l.pbm + l.ogy + p.height <= l.osy - l.pbm) ? taller : nullptr;
}

// The back side behind `front`, whose back pages `fp` are listed in the order their front
// pages were placed: each back page placed with its right edge where its front page's
// left edge is reflected, computed afresh from the back pages' own sizes.
gang_side back_side(const gang_side& front, const std::vector<std::int64_t>& fp, const std::vector<gang_page>& pages,
                    const gang_layout& l, bool width_wise)
{
    gang_side back;
    back.back = true;
    back.sheet_no = front.sheet_no + 1;
    double x = l.osx - l.plm, y = l.pbm, band = 0;
    for (const std::int64_t back_page : fp) {
        const int page = static_cast<int>(back_page);
        const gang_page& p = pages[static_cast<std::size_t>(page - 1)];
        const double w = p.width, h = p.height;
        if (width_wise) {
            if (h + y > l.osy - l.pbm) {
                y = l.pbm;
                x -= band;
                band = 0;
            }
        } else if (l.plm > x - w) {
            x = l.osx - l.plm;
            y += band;
            band = 0;
        }
        back.pages.push_back({page, x - w, y, w, h});
        if (width_wise) {
            y += h + l.ogy;
            band = std::max(band, w + l.ogx);
        } else {
            x -= w + l.ogx;
            band = std::max(band, h + l.ogy);
        }
    }
    return back;
}

// The back side in rows, behind a side packed height-wise.
gang_side write_height_back(const gang_side& front, const std::vector<std::int64_t>& fp,
                            const std::vector<gang_page>& pages, const gang_layout& l)
{
    return back_side(front, fp, pages, l, false);
}

// The back side in columns, behind a side packed width-wise.
gang_side write_width_back(const gang_side& front, const std::vector<std::int64_t>& fp,
                           const std::vector<gang_page>& pages, const gang_layout& l)
{
    return back_side(front, fp, pages, l, true);
}

} // namespace

QString size_key(double size, int page)
{
    QString number = QString::number(size, 'f', 2);
    const qsizetype point = number.indexOf('.');
    if (point < 5)
        number.prepend(QString(5 - point, '0'));
    return number + '-' + QStringLiteral("%1").arg(page, 6, 10, QChar('0'));
}

std::vector<int> order_pages(const std::vector<gang_page>& pages, const gang_order_options& options)
{
    const int n = static_cast<int>(pages.size());
    const sort_by by = sort_of(options);
    // Both key tables are built; the chosen one is sorted. A key is the size, then the
    // page, so one text sort orders by size and equal sizes by page number.
    QStringList p_ws, p_hs;
    p_ws.reserve(n);
    p_hs.reserve(n);
    for (int i = 0; i < n; ++i) {
        const gang_page& p = pages[static_cast<std::size_t>(i)];
        p_ws << size_key(p.width, i + 1);
        p_hs << size_key(p.height, i + 1);
    }
    const QStringList& keys = by == sort_by::width ? p_ws : p_hs;
    // The page numbers in the order of their sorted keys.
    std::vector<int> sorted(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        sorted[static_cast<std::size_t>(i)] = i + 1;
    if (by != sort_by::none)
        std::sort(sorted.begin(), sorted.end(), [&](int a, int b) { return keys[a - 1] < keys[b - 1]; });
    // Walk the sorted list by single pages, or by pairs in duplex, from either end; a
    // pair keeps its inner order.
    const int step = options.duplex ? 2 : 1;
    std::vector<int> p_o;
    p_o.reserve(static_cast<std::size_t>(n));
    const int groups = (n + step - 1) / step;
    for (int g = 0; g < groups; ++g) {
        const int group = options.reverse ? groups - 1 - g : g;
        for (int k = group * step; k < std::min(n, group * step + step); ++k)
            p_o.push_back(sorted[static_cast<std::size_t>(k)]);
    }
    return p_o;
}

gang_plan plan_gang(const std::vector<gang_page>& pages, const gang_layout& l, const gang_order_options& options)
{
    gang_plan plan;
    const int n = static_cast<int>(pages.size());
    if (n < 1) {
        plan.error = QStringLiteral("The PDF has no pages to impose.");
        return plan;
    }
    if (options.duplex && n % 2 == 1) {
        plan.error = QStringLiteral("Page count is not even.");
        return plan;
    }
    const std::vector<int> order = order_pages(pages, options);
    const int step = options.duplex ? 2 : 1;
    if (options.duplex) {
        for (std::size_t i = 0; i < order.size(); i += 2) {
            if (order[i] % 2 == 0 || order[i + 1] != order[i] + 1) {
                plan.error = unpaired_message(pages, sort_of(options));
                return plan;
            }
        }
    }
    const bool width_wise = options.width_wise;
    // A page that cannot fit on an empty side would open sides without end: refuse the run
    // before anything is written. Back pages are placed wherever their front pages went,
    // and are not tested. A page that across the packing direction reaches past the
    // sheet's edge is placed, and the writer tells what lies off the sheet.
    for (std::size_t i = 0; i < order.size(); i += static_cast<std::size_t>(step)) {
        const gang_page& p = pages[static_cast<std::size_t>(order[i] - 1)];
        if (const char* how = misfit(p, l, width_wise)) {
            plan.error = QStringLiteral("Page %1 (%2 x %3 pt) does not fit on the sheet: %4")
                             .arg(order[i])
                             .arg(points_text(p.width), points_text(p.height))
                             .arg(QLatin1String(how));
            return plan;
        }
    }

    gang_side* side = nullptr;
    double x = 0, y = 0, band = 0; // band: row height (height-wise) or column width
    std::vector<std::int64_t> fp;  // in a duplex run, the back pages of the front side open
    const auto complete = [&] {
        if (side != nullptr && options.duplex) {
            gang_side back = width_wise ? write_width_back(*side, fp, pages, l) : write_height_back(*side, fp, pages, l);
            plan.sides.push_back(std::move(back));
        }
        side = nullptr;
    };
    for (std::size_t i = 0; i < order.size();) {
        if (side == nullptr) {
            plan.sides.push_back({false, static_cast<std::int64_t>(plan.sides.size()) + 1, {}});
            side = &plan.sides.back();
            fp.clear();
            x = l.plm;
            y = l.pbm;
            band = 0;
        }
        const int page = order[i];
        const gang_page& p = pages[static_cast<std::size_t>(page - 1)];
        const double w = p.width, h = p.height;
        bool fits = false;
        if (width_wise) {
            if (y + h > l.osy - l.pbm) {
                y = l.pbm;
                x += band;
                band = 0;
            }
            fits = x + l.ogx + w <= l.osx - l.plm;
        } else {
            if (x + w > l.osx - l.plm) {
                x = l.plm;
                y += band;
                band = 0;
            }
            fits = y + l.ogy + h <= l.osy - l.pbm;
        }
        if (!fits) {
            // Cannot happen on an empty side (tested above), so the loop always advances.
            complete();
            continue;
        }
        side->pages.push_back({page, x, y, w, h});
        if (options.duplex)
            fp.push_back(page + 1);
        if (width_wise) {
            y += h + l.ogy;
            band = std::max(band, w + l.ogx);
        } else {
            x += w + l.ogx;
            band = std::max(band, h + l.ogy);
        }
        i += static_cast<std::size_t>(step);
    }
    complete();
    return plan;
}

} // namespace imposition

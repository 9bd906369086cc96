#include "imposition/common/page_groups.h"

#include "core/page_selection.h"
#include "core/text_helpers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace imposition {

namespace {

// The number a page or turn text begins with, its fraction dropped; a text that begins
// with no number reads as 0 ("x", "R90": an empty place).
double leading_whole(QStringView text)
{
    return std::trunc(core::number_value(text.toString()));
}

QString not_an_item(QStringView text)
{
    return QStringLiteral("Join pages: \"%1\" is not a page. Write a page number (\"3\"), a page turned "
                          "with R (\"3R90\", \"3R\" for 180), \"0\" for an empty place or \"^\" for a new row.")
        .arg(text.toString());
}

QString missing_page(double page, int page_limit)
{
    return QStringLiteral("Join pages: page %1 is named, but the file has %2 page%3.")
        .arg(QString::number(page, 'f', 0))
        .arg(page_limit)
        .arg(page_limit == 1 ? QString() : QStringLiteral("s"));
}

bool only_row_breaks(const page_group& g)
{
    return std::all_of(g.begin(), g.end(), [](const group_item& i) { return i.kind == group_item_kind::row_break; });
}

page_group pages(std::initializer_list<int> numbers)
{
    page_group g;
    for (int n : numbers)
        g.push_back(n > 0 ? group_item{group_item_kind::page, n, 0} : group_item{});
    return g;
}

// The groups of the option boxes, in their order of precedence; a box whose groups would
// be none (too few pages) passes the choice on.
std::vector<page_group> option_groups(int n, const QString& text, const page_group_options& o, bool& chosen_used)
{
    std::vector<page_group> out;
    const auto pair = [&](int first, int second) {
        out.push_back(o.vertical ? pages({second, first}) : pages({first, second}));
    };
    if (o.facing) {
        // Spreads: page 1 alone (or beside the back cover), then 2|3, 4|5 ... With the
        // cover and an odd count the book is a page short: its last spread gets an empty
        // place rather than the back cover a second time.
        if (n == 1)
            return {pages({1})};
        if (o.cover) {
            pair(n, 1);
            for (int i = 2; i <= n - 1; i += 2)
                pair(i, i + 1 <= n - 1 ? i + 1 : 0);
        } else {
            out.push_back(pages({1}));
            for (int i = 2; i + 1 <= n; i += 2)
                pair(i, i + 1);
            if (n % 2 == 0)
                out.push_back(pages({n}));
        }
        return out;
    }
    if (text == QLatin1String("2") && (o.left_right || o.right_left)) {
        bool left = o.left_right;
        for (int p = 1; p <= n; p += 2) {
            const int next = p + 1 <= n ? p + 1 : 0;
            out.push_back(left ? pages({p, next}) : pages({next, p}));
            left = !left;
        }
        return out;
    }
    if (o.last_before || o.last_after) {
        for (int q = 1; q < n; ++q)
            out.push_back(o.last_before ? pages({n, q}) : pages({q, n}));
        if (!out.empty())
            return out;
    }
    if (o.odd_even_background || o.odd_even_foreground) {
        for (int s = 1; s <= n - 2; s += 2) {
            const int even = s + 1 <= n - 2 ? s + 1 : 0;
            out.push_back(o.odd_even_background ? pages({n - 1, s}) : pages({s, n - 1}));
            if (even > 0)
                out.push_back(o.odd_even_background ? pages({n, even}) : pages({even, n}));
        }
        if (!out.empty())
            return out;
    }
    if (o.background || o.foreground) {
        chosen_used = n > 1;
        const QString chosen = core::page_list_pages(o.chosen_pages, n);
        for (int u = 1; u < n; ++u) {
            if (!core::framed_list_has(chosen, u))
                out.push_back(pages({u}));
            else
                out.push_back(o.background ? pages({n, u}) : pages({u, n}));
        }
    }
    return out;
}

bool ends_pattern(const QString& text, qsizetype& cut)
{
    if (!text.endsWith(QLatin1String("...")))
        return false;
    cut = text.indexOf(QLatin1String("..."));
    return true;
}

// The turn an item's text gives after its first R (at `r`, -1 for none), in degrees from 0
// to 359: 180 for a text that ends in R, else the number between the first R and a second
// one (or the end); "-90" is the same turn as "270", and turns past a whole one come
// round again.
int turn_of(QStringView t, qsizetype r)
{
    if (r < 0)
        return 0;
    if (t.endsWith(u'R', Qt::CaseInsensitive))
        return 180;
    const qsizetype second = t.indexOf(u'R', r + 1, Qt::CaseInsensitive);
    const double degrees = leading_whole(t.mid(r + 1, second < 0 ? -1 : second - r - 1));
    return static_cast<int>(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0));
}

// One item; in a pattern an item below page 1 is an empty place.
bool read_item(QStringView text, int page_limit, bool in_pattern, group_item& item, QString& error)
{
    const QStringView t = text.trimmed();
    item = {};
    if (t == u"^") {
        item.kind = group_item_kind::row_break;
        return true;
    }
    const qsizetype r = t.indexOf(u'R', 0, Qt::CaseInsensitive);
    const double page = leading_whole(r < 0 ? t : t.left(r));
    if (page == 0 || (in_pattern && page < 0)) {
        // An empty place keeps its turn: turned other than by a half turn, its slot lies
        // on its side as a turned page's does. A pattern writes its empty places as "0",
        // upright in every repeat.
        if (!in_pattern)
            item.angle = turn_of(t, r);
        return true;
    }
    if (page < 0) {
        error = not_an_item(t);
        return false;
    }
    if (page > page_limit) {
        error = missing_page(page, page_limit);
        return false;
    }
    const int angle = turn_of(t, r);
    if (angle % 90 != 0) {
        error = QStringLiteral("Join pages: \"%1\" turns by %2 degrees; a page turns by 90, 180 or 270 only.")
                    .arg(t.toString())
                    .arg(angle);
        return false;
    }
    item = {group_item_kind::page, static_cast<int>(page), angle};
    return true;
}

bool read_items(QStringView text, int page_limit, bool in_pattern, page_group& group, QString& error)
{
    group.clear();
    for (QStringView part : text.split(u',')) {
        group_item item;
        if (!read_item(part, page_limit, in_pattern, item, error))
            return false;
        group.push_back(item);
    }
    return true;
}

// A pattern repeated every T pages, T its highest page; blank pages pad the document to
// a multiple of T.
page_group_plan expand_pattern(const QString& pattern, int n)
{
    page_group_plan plan;
    std::vector<page_group> blocks;
    int period = 0;
    const QStringList parts = pattern.split(u';');
    for (qsizetype b = 0; b < parts.size(); ++b) {
        page_group block;
        // An empty group is an empty place: a blank page in every repeat.
        if (parts[b].trimmed().isEmpty())
            plan.warnings << QStringLiteral("Join pages: group %1 of the pattern is empty: a blank page stands in "
                                            "its place in every repeat.")
                                 .arg(b + 1);
        // Pages of the pattern stand for pages of every repeat: no page limit here.
        if (!read_items(parts[b], 1'000'000, true, block, plan.error))
            return plan;
        for (const group_item& i : block)
            if (i.kind == group_item_kind::page)
                period = std::max(period, i.page);
        blocks.push_back(std::move(block));
    }
    if (period == 0) {
        plan.error = QStringLiteral("Join pages: the pattern \"%1...\" names no page to repeat.").arg(pattern);
        return plan;
    }
    if (n % period != 0)
        plan.blank_pages = period - n % period;
    const int padded = n + plan.blank_pages;
    for (int offset = 0; offset < padded; offset += period) {
        for (const page_group& block : blocks) {
            // A block of row breaks only places nothing.
            if (only_row_breaks(block))
                continue;
            page_group g = block;
            for (group_item& i : g)
                if (i.kind == group_item_kind::page)
                    i.page += offset;
            plan.groups.push_back(std::move(g));
        }
    }
    return plan;
}

} // namespace

QString page_group_plan::blank_pages_warning() const
{
    return blank_pages > 0 ? QStringLiteral("Warning. %1 blank pages added.").arg(blank_pages) : QString();
}

bool read_group_item(QStringView text, int page_limit, group_item& item, QString& error)
{
    return read_item(text, page_limit, false, item, error);
}

bool read_group(QStringView text, int page_limit, page_group& group, QString& error)
{
    return read_items(text, page_limit, false, group, error);
}

QString group_text(const page_group& group)
{
    QStringList items;
    for (const group_item& i : group) {
        switch (i.kind) {
        case group_item_kind::row_break: items << QStringLiteral("^"); break;
        case group_item_kind::blank:
            items << (i.angle == 0 ? QStringLiteral("0") : QStringLiteral("0R%1").arg(i.angle));
            break;
        case group_item_kind::page:
            items << (i.angle == 0 ? QString::number(i.page) : QStringLiteral("%1R%2").arg(i.page).arg(i.angle));
            break;
        }
    }
    return items.join(u',');
}

QString pattern_text(const std::vector<std::vector<QStringList>>& groups)
{
    QStringList texts;
    for (const auto& group : groups) {
        QStringList rows;
        for (const QStringList& row : group)
            rows << row.join(u',');
        texts << rows.join(QStringLiteral(",^,"));
    }
    return texts.join(u';') + QStringLiteral("...");
}

page_group_plan build_page_groups(const QString& text, int page_count, const page_group_options& options)
{
    const int n = std::max(page_count, 1);
    const QString typed = text.trimmed();
    page_group_plan plan;
    // "2" chooses the alternating pairs only as typed, with nothing around it.
    plan.groups = option_groups(n, text, options, plan.uses_chosen_pages);
    qsizetype cut = 0;
    if (!plan.groups.empty()) {
        // Groups made from the option boxes.
    } else if (ends_pattern(text, cut)) {
        // A pattern ends in "..." as typed: with a blank after it the text is a list.
        plan = expand_pattern(text.left(cut), n);
    } else if (typed.isEmpty()) {
        page_group all;
        for (int p = 1; p <= n; ++p)
            all.push_back({group_item_kind::page, p, 0});
        plan.groups.push_back(std::move(all));
    } else if (!typed.contains(u',') && !typed.contains(u';')) {
        // A group size: that many pages to a group, in order (reversed one above the
        // other, so the first page of a group is on top).
        const double size = leading_whole(typed);
        if (size < 1) {
            plan.error = QStringLiteral("Join pages: \"%1\" is neither a number of pages to a group nor a "
                                        "list of pages such as \"1,2;3,4\".")
                             .arg(typed);
            return plan;
        }
        const int per_group = size < n ? static_cast<int>(size) : n;
        for (int first = 1; first <= n; first += per_group) {
            page_group g;
            for (int p = first; p < first + per_group && p <= n; ++p)
                g.push_back({group_item_kind::page, p, 0});
            if (options.vertical)
                std::reverse(g.begin(), g.end());
            plan.groups.push_back(std::move(g));
        }
    } else {
        const QStringList parts = typed.split(u';');
        for (qsizetype k = 0; k < parts.size(); ++k) {
            // An empty group is an empty place: a blank page.
            if (parts[k].trimmed().isEmpty())
                plan.warnings
                    << QStringLiteral("Join pages: group %1 is empty: a blank page stands in its place.").arg(k + 1);
            page_group g;
            if (!read_group(parts[k], n, g, plan.error))
                return plan;
            if (only_row_breaks(g)) {
                plan.error = QStringLiteral("Join pages: group %1 holds no page.").arg(k + 1);
                return plan;
            }
            plan.groups.push_back(std::move(g));
        }
    }
    if (!plan.ok())
        return plan;
    for (const page_group& g : plan.groups)
        for (const group_item& i : g)
            if (i.kind == group_item_kind::row_break)
                plan.single_row = false;
    return plan;
}

} // namespace imposition

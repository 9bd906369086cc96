#include "core/page_selection.h"

#include "core/text_helpers.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// A number inside a selection: the leading number of the piece, truncated to a whole
// number and held inside the 64-bit range.
std::int64_t whole_number(const QString& piece)
{
    const double v = std::trunc(number_value(piece));
    if (v >= 9.0e18)
        return INT64_C(9000000000000000000);
    if (v <= -9.0e18)
        return -INT64_C(9000000000000000000);
    return static_cast<std::int64_t>(v);
}

// Collects the produced items in the expander's form.
class page_sink {
public:
    page_sink(std::int64_t count, bool framed, std::int64_t lowest = 1)
        : count_(count), lowest_(lowest), framed_(framed)
    {
    }

    std::int64_t lowest() const { return lowest_; }
    bool holds(std::int64_t page) const { return page >= lowest_ && page <= count_; }

    void add_page(std::int64_t page)
    {
        if (holds(page))
            items_.append(QString::number(page));
        else if (page > count_)
            beyond_ = true;
    }
    void note_beyond() { beyond_ = true; }
    bool beyond() const { return beyond_; }
    void add_item(const QString& item) { items_.append(item); }

    // Pages from..to in steps of +1 or -1, only the part inside lowest..count.
    void add_range(std::int64_t from, std::int64_t to)
    {
        if (std::max(from, to) > count_)
            beyond_ = true;
        if (from <= to) {
            for (std::int64_t p = std::max(from, lowest_); p <= std::min(to, count_); ++p)
                add_page(p);
        } else {
            for (std::int64_t p = std::min(from, count_); p >= std::max(to, lowest_); --p)
                add_page(p);
        }
    }

    QString text() const
    {
        if (!framed_)
            return items_.join(u',');
        QString result = QStringLiteral(",");
        for (const QString& item : items_)
            result += item + u',';
        return result;
    }

private:
    std::int64_t count_;
    std::int64_t lowest_; // the first page number a caller can look for
    bool framed_;
    QStringList items_;
    bool beyond_ = false; // a page above the count was asked for and left out
};

bool equals(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// first, first+step, ... while not past the page count (upwards), or while not below
// it (downwards). Only pages inside lowest..count are produced, computed without walking
// the numbers outside; a step of zero yields its page once.
void add_progression(page_sink& sink, std::int64_t first, std::int64_t step, std::int64_t count)
{
    if (step == 0) {
        if (first <= count)
            sink.add_page(first);
        return;
    }
    if (step > 0) {
        std::int64_t n = first;
        const std::int64_t lowest = sink.lowest();
        if (n < lowest) { // the first term of the run that is a page
            std::int64_t r = (n - lowest) % step;
            if (r < 0)
                r += step;
            n = lowest + r;
        }
        for (; n <= count; n += step)
            sink.add_page(n);
        return;
    }
    // Downwards the run stops as soon as it falls below the page count, so the only
    // page it can reach inside the document is the page count itself.
    if (first > count)
        sink.note_beyond();
    if (first >= count && (first - count) % (-step) == 0)
        sink.add_page(count);
}

bool is_whole_number_item(const QString& item)
{
    if (item.isEmpty())
        return false;
    qsizetype i = (item[0] == u'-' || item[0] == u'+') ? 1 : 0;
    if (i >= item.size())
        return false;
    for (; i < item.size(); ++i)
        if (item[i] < u'0' || item[i] > u'9')
            return false;
    return true;
}

} // namespace

namespace {

void expand_into(page_sink& sink, const QString& selection, std::int64_t count, page_expander kind)
{
    const bool fields = kind != page_expander::selection;
    QString text = selection;
    text.remove(u' ');

    if (text.isEmpty() && kind != page_expander::page_list)
        return;
    if (equals(text, "Odd")) {
        for (std::int64_t p = 1; p <= count; p += 2)
            sink.add_page(p);
        return;
    }
    if (equals(text, "Even")) {
        for (std::int64_t p = 2; p <= count; p += 2)
            sink.add_page(p);
        return;
    }
    if (kind != page_expander::page_list_only && text.contains(QLatin1String("..."))) {
        const QStringList fields_of = text.split(u',');
        const std::int64_t first = whole_number(fields_of.value(0));
        const double second = number_value(fields_of.value(1));
        const std::int64_t step = static_cast<std::int64_t>(
            std::clamp(std::trunc(second - number_value(fields_of.value(0))), -9.0e18, 9.0e18));
        add_progression(sink, first, step, count);
        return;
    }
    const bool all_pages = equals(text, "All") || equals(text, "Right,Left") || equals(text, "Bottom,Top") ||
                           (kind == page_expander::page_list && text.isEmpty()) ||
                           (kind == page_expander::page_list_only && equals(text, "Others"));
    if (all_pages) {
        sink.add_range(1, count);
        return;
    }
    if (fields) {
        const qsizetype at = text.indexOf(QLatin1String("L-1"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.replace(at, 3, QString::number(count - 1));
    }
    for (const QString& item : text.split(u',')) {
        const qsizetype dash = item.indexOf(u'-');
        // Any item with a "-" is a range: "-3" is 0 to 3, "5-" is 5 to 0.
        if (dash >= 0) {
            const std::int64_t from = whole_number(item.left(dash));
            const qsizetype second_dash = item.indexOf(u'-', dash + 1);
            const std::int64_t to = whole_number(second_dash < 0 ? item.mid(dash + 1)
                                                                 : item.mid(dash + 1, second_dash - dash - 1));
            if (from <= to || !fields)
                sink.add_range(from, to);
        } else if (is_whole_number_item(item)) {
            const std::int64_t page = whole_number(item);
            if (sink.holds(page))
                sink.add_item(item); // copied as typed ("007" stays "007")
            else if (page > count)
                sink.note_beyond();
        } else {
            sink.add_item(item);
        }
    }
}

} // namespace

QString expand_pages(const QString& selection, std::int64_t count, page_expander kind, std::int64_t lowest_page)
{
    if (kind != page_expander::page_list && QString(selection).remove(u' ').isEmpty())
        return {};
    page_sink sink(std::max<std::int64_t>(count, 0), kind != page_expander::selection, std::max<std::int64_t>(lowest_page, 0));
    expand_into(sink, selection, count, kind);
    return sink.text();
}

bool selection_goes_beyond(const QString& text, std::int64_t page_count)
{
    page_sink sink(std::max<std::int64_t>(page_count, 0), false);
    expand_into(sink, text, page_count, page_expander::selection);
    return sink.beyond();
}

bool page_list_goes_beyond(const QString& text, std::int64_t page_count)
{
    page_sink sink(std::max<std::int64_t>(page_count, 0), true);
    expand_into(sink, text, page_count, page_expander::page_list);
    return sink.beyond();
}

QString page_selection(const QString& text, std::int64_t page_count)
{
    return expand_pages(text, page_count, page_expander::selection);
}

QString page_list_pages(const QString& text, std::int64_t page_count, std::int64_t lowest_page)
{
    return expand_pages(text, page_count, page_expander::page_list, lowest_page);
}

QString page_list_only_pages(const QString& text, std::int64_t page_count)
{
    return expand_pages(text, page_count, page_expander::page_list_only);
}

bool framed_list_has(const QString& framed, std::int64_t page)
{
    return framed.contains(u',' + QString::number(page) + u',');
}

} // namespace core

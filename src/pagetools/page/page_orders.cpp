#include "pagetools/page/page_orders.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/text_helpers.h"

namespace pagetools {

bool is_centre_pin_code(const QString& text)
{
    return text.startsWith("CP", Qt::CaseInsensitive);
}

QString centre_pin_ranges(const QString& code, int pages, QString& error)
{
    if (pages % 4 != 0) {
        error = "Pages should be in multiples of four";
        return {};
    }
    // Each size is the number its item begins with. The code goes into the output's
    // name, so a character that would change the path is refused; so is a size below 1,
    // which would repeat without end or give backward ranges.
    static const QRegularExpression path_characters(R"([\\/:*?"<>|\x00-\x1f])");
    const QString sizes_text = code.mid(2);
    std::vector<double> sizes;
    for (const QString& item : sizes_text.split('+'))
        sizes.push_back(std::min(core::number_value(item), 1e12));
    const bool readable = !sizes_text.contains(path_characters) &&
                          std::all_of(sizes.begin(), sizes.end(), [](double s) { return s >= 1; });
    if (!readable) {
        error = "Type the centre pin sections as CP followed by their page counts, such as CP8+8.";
        return {};
    }
    if (sizes.size() == 1) {
        // "CP8" on 20 pages: 8, 8 and the 4 left over.
        const double size = sizes.front();
        for (double rest = std::trunc(pages - size); rest > 0; rest = std::trunc(rest - size))
            sizes.push_back(std::min(rest, size));
    }
    double total = 0;
    for (double s : sizes)
        total = std::trunc(std::min(total + s, 1e12));
    if (total != pages) {
        error = "Section breakup should add upto " + QString::number(pages);
        return {};
    }
    QStringList ranges;
    qint64 first = 1, last = pages;
    for (double size : sizes) {
        // An even size takes half its pages from each end, an odd size (s - 1) / 2, and
        // a size of 1 one page from each end, as the books were always made.
        const auto s = static_cast<qint64>(std::trunc(size));
        const qint64 k = static_cast<qint64>(std::trunc(s / 2.0 - 1));
        ranges << QString("%1-%2").arg(first).arg(first + k) << QString("%1-%2").arg(last - k).arg(last);
        first += k + 1;
        last -= k + 1;
    }
    return ranges.join(',');
}

std::vector<int> interleave_order(int pages, std::int64_t sections, bool with_last, QString& error)
{
    std::vector<int> order;
    if (with_last) {
        for (int p = 1; p < pages; ++p)
            order.insert(order.end(), {p, pages});
        if (order.empty())
            error = "There is no page to interleave with the last page in a document of one page.";
        return order;
    }
    if (sections < 1) {
        error = "Type the number of sections, 1 or more.";
        return order;
    }
    if (pages % sections != 0) {
        error = "Insufficient number of pages.";
        return order;
    }
    const int length = static_cast<int>(pages / sections);
    for (int d = 1; d <= length; ++d)
        for (std::int64_t e = 0; e < sections; ++e)
            order.push_back(d + length * static_cast<int>(e));
    return order;
}

std::vector<int> calendar_order(int pages, std::int64_t per_turn, QString& error)
{
    std::vector<int> order;
    if (pages % 2 != 0) {
        error = "Insufficient number of pages.";
        return order;
    }
    if (per_turn < 1 || per_turn > 2) {
        error = "Sectons should be 1 or 2";
        return order;
    }
    const int s = static_cast<int>(per_turn);
    for (int front = 1, back = pages - s + 1; front <= pages / 2; front += s, back -= s) {
        for (int p = front; p < front + s; ++p)
            order.push_back(p);
        if (front + s - 1 < back)
            for (int p = back; p < back + s; ++p)
                order.push_back(p);
    }
    return order;
}

} // namespace pagetools

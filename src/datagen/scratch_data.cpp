/*
 * Reads a list of cards with their counts and writes the requested number of shuffled copies of
 * it. read_scratch_details expands the counts into one flat list, so a card wanted three times
 * stands in it three times, and write_scratch needs only to reorder that list for each set.
 * Whatever is drawn, every set therefore holds exactly the same cards. The output is committed
 * after the last set, so a cancelled run puts nothing in place.
 */
#include "datagen/scratch_data.h"

#include "core/text_helpers.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace datagen {

namespace {
// One set is held in memory; a set beyond this many cards is refused rather than
// exhausting memory.
constexpr qint64 most_cards = 10'000'000;

struct cells {
    QByteArray first;
    QByteArray second;
};

cells first_two_cells(const QByteArray& line)
{
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0)
        return {line, {}};
    const qsizetype next = line.indexOf('\t', tab + 1);
    // A length of -1 makes mid() take the rest of the line, for a second cell with no TAB after
    // it. Further cells are dropped.
    return {line.left(tab), line.mid(tab + 1, next < 0 ? -1 : next - tab - 1)};
}

double cell_number(const QByteArray& cell)
{
    return core::number_value(QString::fromUtf8(cell));
}
} // namespace

QString scratch_sample_text()
{
    return QStringLiteral("Sample Scratch Data File\r\rSets \t5\rONE\t10\rTWO\t20\rTHREE\t30");
}

std::variant<scratch_details, QString> read_scratch_details(const QString& path)
{
    line_reader input(path);
    const cells header = first_two_cells(input.read_line());
    if (QString::fromUtf8(header.first).compare(QStringLiteral("Sets"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Invalid Scratch details.");
    const double set_count = cell_number(header.second);
    if (set_count < 1)
        return QStringLiteral("Set count should be atleast 1");

    scratch_details details;
    details.sets = whole_value(set_count);
    qint64 total = 0;
    while (!input.at_end()) {
        const cells entry = first_two_cells(input.read_line());
        const double count = std::trunc(cell_number(entry.second));
        if (count < 1)
            continue;
        // Compared as a double against the room left, before the cast, because a huge count would
        // not fit a qint64. With 9,999,998 cards held, a count of 2 is accepted and 3 is refused.
        if (count > static_cast<double>(most_cards - total))
            return QStringLiteral("A set can hold at most %1 cards.").arg(most_cards);
        for (qint64 i = 0; i < static_cast<qint64>(count); ++i)
            details.cards.append(entry.first);
        total += static_cast<qint64>(count);
    }
    return details;
}

result write_scratch(const scratch_details& details, const QString& path, core::random_source& source,
                     const reporter& report)
{
    data_writer out(path);
    if (!out.open())
        return {false, out.error()};
    QByteArrayList cards = details.cards;
    QList<double> keys(cards.size());
    QList<qsizetype> order(cards.size());
    // With no cards every set is empty: nothing to draw or write.
    for (qint64 set = 1; !cards.isEmpty() && set <= details.sets; ++set) {
        for (double& key : keys)
            key = source.number();
        // `order` holds positions in the current `cards`, so it restarts from 0, 1, 2 for every
        // set. Keys 0.7, 0.2, 0.5 sort it to 1, 2, 0: the second card comes first. The stable sort
        // leaves cards with equal keys in their present order.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
        QByteArrayList shuffled;
        shuffled.reserve(cards.size());
        for (const qsizetype i : order) {
            shuffled.append(cards[i]);
            out.write(cards[i]);
            out.line_end();
        }
        // The new order is where the next set starts from.
        cards.swap(shuffled);
        report.show_progress(set, details.sets);
        if (report.cancelled())
            return stopped();
    }
    if (!out.commit())
        return {false, out.error()};
    return {true, QStringLiteral("Data file ") + file_name(path) + QStringLiteral(" created.")};
}

} // namespace datagen

#include "datagen/combine_data.h"

#include <QList>

#include <memory>
#include <vector>

namespace datagen {

namespace {

QString created(const QString& path)
{
    return QStringLiteral("Data file ") + file_name(path) + QStringLiteral(" created.");
}

std::optional<QString> open_inputs(const QStringList& inputs, std::vector<std::unique_ptr<line_reader>>& readers)
{
    for (const QString& input : inputs) {
        readers.push_back(std::make_unique<line_reader>(input));
        if (!readers.back()->is_open())
            return QStringLiteral("Unable to read ") + file_name(input) + QStringLiteral(".");
    }
    return std::nullopt;
}

result combine_passes(const QStringList& inputs, const QString& path, char separator, const reporter& report)
{
    std::vector<std::unique_ptr<line_reader>> readers;
    if (const auto failed = open_inputs(inputs, readers))
        return {false, *failed};
    data_writer out(path);
    if (!out.open())
        return {false, out.error()};
    qint64 written = 0;
    for (;;) {
        QByteArray pass;
        bool read_something = false;
        for (std::size_t i = 0; i < readers.size(); ++i) {
            if (i > 0)
                pass += separator;
            if (!readers[i]->at_end()) {
                pass += readers[i]->read_line();
                read_something = true;
            }
        }
        if (!read_something)
            break;
        if (is_blank(pass))
            continue;
        if (written > 0)
            out.line_end();
        out.write(pass);
        if (++written % 4096 == 0) {
            report.show_progress(written, -1);
            if (report.cancelled())
                return stopped();
        }
    }
    readers.clear();
    if (report.cancelled())
        return stopped();
    if (!out.commit())
        return {false, out.error()};
    return {true, created(path)};
}

} // namespace

result combine_row_wise(const QStringList& inputs, const QString& path, const reporter& report)
{
    return combine_passes(inputs, path, '\t', report);
}

result combine_interleave(const QStringList& inputs, const QString& path, const reporter& report)
{
    return combine_passes(inputs, path, '\r', report);
}

result append_files(const QStringList& inputs, const QString& path, const reporter& report)
{
    if (inputs.isEmpty())
        return {false, QStringLiteral("No files to append.")};
    for (const QString& input : inputs)
        if (!QFile::exists(input))
            return {false, QStringLiteral("Unable to read ") + file_name(input) + QStringLiteral(".")};
    data_writer out(path);
    if (!out.open() || !out.copy_from(inputs.first()))
        return {false, out.error()};
    for (qsizetype i = 1; i < inputs.size(); ++i) {
        out.line_end();
        if (!out.copy_from(inputs[i]))
            return {false, out.error()};
        report.show_progress(i + 1, inputs.size());
        if (report.cancelled())
            return stopped();
    }
    if (report.cancelled())
        return stopped();
    if (!out.commit())
        return {false, out.error()};
    return {true, created(path)};
}

std::optional<QString> collate_refusal(const collate_settings& settings)
{
    if (whole_number(settings.cards_page) < 1 || whole_number(settings.Pages_set) < 1)
        return QStringLiteral("Cards / Page and Pages / Set should be whole numbers of at least 1.");
    return std::nullopt;
}

namespace {

// One set of records: the records in reading order, spread over `pages` pages so that
// record r sits at card position (r-1) div pages + 1 on page (r-1) mod pages + 1.
struct card_set {
    QByteArrayList records;
    qint64 pages = 0;

    QByteArray cell(qint64 position, qint64 page) const // both from 0
    {
        const qint64 index = position * pages + page;
        return index < records.size() ? records[index] : QByteArray();
    }
};

} // namespace

result collate_data(const QString& input, const QString& path, const collate_settings& settings, const reporter& report)
{
    if (const auto refused = collate_refusal(settings))
        return {false, *refused};
    line_reader in(input);
    if (!in.is_open())
        return {false, QStringLiteral("Unable to read ") + file_name(input) + QStringLiteral(".")};
    data_writer out(path);
    if (!out.open())
        return {false, out.error()};

    const QByteArray first = in.read_line();
    if (report.ask(QString::fromUtf8(first) + QStringLiteral("\rAre these field names ?"))) {
        out.write(first);
        out.line_end();
    } else {
        in.rewind();
    }
    const qint64 cards = whole_number(settings.cards_page);
    const qint64 pages = whole_number(settings.Pages_set);
    QString message = created(path);

    bool first_set = true;
    bool first_value = true;
    qint64 sets = 0;
    while (!in.at_end()) {
        if (!first_set && settings.page_wise)
            out.line_end();
        first_set = false;
        card_set set;
        set.pages = pages;
        for (qint64 j = 0; j < cards && !in.at_end(); ++j)
            for (qint64 k = 0; k < pages && !in.at_end(); ++k) {
                set.records.append(in.read_line());
                if (set.records.size() % 4096 == 0 && report.cancelled())
                    return stopped();
            }
        if (in.at_end()) {
            // The last set: spread over the pages its records fill.
            const qint64 count = set.records.size();
            const qint64 filled = (count + cards - 1) / cards;
            if (filled < pages) {
                message += QStringLiteral("\rWarning : Last set has only %1 pages.").arg(filled);
                set.pages = filled;
            }
        }
        for (qint64 page = 0; page < set.pages; ++page) {
            if (settings.page_wise) {
                QByteArray line;
                for (qint64 position = 0; position < cards; ++position) {
                    if (position > 0)
                        line += '\t';
                    line += set.cell(position, page);
                }
                out.write(line);
                if (page + 1 < set.pages)
                    out.line_end();
            } else {
                for (qint64 position = 0; position < cards; ++position) {
                    if (!first_value)
                        out.line_end();
                    first_value = false;
                    out.write(set.cell(position, page));
                }
            }
        }
        report.show_progress(++sets, -1);
        if (report.cancelled())
            return stopped();
    }
    if (!out.commit())
        return {false, out.error()};
    return {true, message};
}

} // namespace datagen

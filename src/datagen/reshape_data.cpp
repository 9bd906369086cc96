/*
 * Splits a data file into numbered or named parts, or rewrites it with rows and lines exchanged or
 * with its characters spread over columns. The three reshaping functions differ only in the body
 * they hand to reshape_into, which opens both files, runs the body and commits the output.
 * split_file has its own loop, since it writes many files and asks questions on the way. Input is
 * read line by line, and the reporter is polled so that a long run can be given up before its
 * output is committed.
 */
#include "datagen/reshape_data.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <functional>

namespace datagen {

namespace {

QString beside(const QString& input, const QString& name)
{
    // Going through the absolute folder of the input keeps the output next to it even when `input`
    // is a bare file name.
    return QFileInfo(input).absoluteDir().filePath(name);
}

QString unreadable(const QString& input)
{
    return QStringLiteral("Unable to read ") + file_name(input) + QStringLiteral(".");
}

// A data field made safe as a part's file name: no folder separators, no control characters.
QString safe_part_name(const QByteArray& field)
{
    QString name = QString::fromUtf8(field);
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    // These two names mean folders, so they give an empty name, which makes split_file fall back
    // to the part number. A field such as "A/B" has already become "A_B".
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {};
    return name;
}

QString part_number(qint64 part)
{
    return pad_with_zeros(part, 3);
}

// The characters of a line: code points of UTF-8 text, else single bytes.
QByteArrayList characters(const QByteArray& line)
{
    QByteArrayList result;
    // Stateless makes a UTF-8 sequence cut off at the end of the line count as an error instead of
    // being held back for a next call, so such a line is treated as single bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(line);
    if (decoder.hasError()) {
        for (const char c : line)
            result.append(QByteArray(1, c));
        return result;
    }
    // Going through UCS-4 keeps a character beyond the 16-bit range whole; walking the QString
    // would break it into two surrogates.
    for (const char32_t c : text.toUcs4())
        result.append(QString::fromUcs4(&c, 1).toUtf8());
    return result;
}

} // namespace

std::optional<QString> split_refusal(const split_settings& settings)
{
    if (whole_number(settings.per_file) < 1)
        return QStringLiteral("Cards / File should be a whole number of at least 1.");
    return std::nullopt;
}

QString split_folder(const QString& input)
{
    return beside(input, QStringLiteral("Split Files from ") + base_name(input));
}

result split_file(const QString& input, const split_settings& settings, const reporter& report)
{
    // The settings and the input are checked before the questions and before the old folder is
    // removed, so a refusal here leaves earlier parts in place.
    if (const auto refused = split_refusal(settings))
        return {false, *refused};
    line_reader in(input);
    if (!in.is_open())
        return {false, unreadable(input)};

    QByteArray heading = in.read_line();
    if (!report.ask(QString::fromUtf8(heading) + QStringLiteral("\rAre these field names ?"))) {
        heading.clear();
        // The line just read is data after all, so reading starts over and it becomes the first
        // line of part 1.
        in.rewind();
    }
    const QString base = base_name(input);
    const QString folder = split_folder(input);
    QDir target(folder);
    if (target.exists()) {
        if (!report.ask(QStringLiteral("Split Files from ") + base +
                        QStringLiteral(" Folder already exists. Overwrite ?")))
            return {false, {}};
        // The folder is emptied rather than written over, otherwise a run with fewer parts would
        // leave old ones among the new.
        target.removeRecursively();
    }
    QDir().mkpath(folder);

    const qint64 per_part = whole_number(settings.per_file);
    QSet<QString> used;
    qint64 parts = 0;
    while (!in.at_end()) {
        const qint64 part = parts + 1;
        // The first line of a part is read before its file is opened because its first field may
        // name that file. With 3 lines per part, 7 lines of input give parts of 3, 3 and 1.
        QByteArray line = in.read_line();
        QString suffix = part_number(part);
        if (settings.include_start) {
            const QString named = safe_part_name(line.left(line.indexOf('\t') < 0 ? line.size() : line.indexOf('\t')));
            if (!named.isEmpty())
                suffix = named;
        }
        QString name = base + u'_' + suffix + QStringLiteral(".txt");
        // If parts 1 and 2 both start with the field X, the first is named base_X.txt and the
        // second base_X_002.txt.
        if (used.contains(name))
            name = base + u'_' + suffix + u'_' + part_number(part) + QStringLiteral(".txt");
        used.insert(name);

        data_writer out(QDir(folder).filePath(name));
        if (!out.open())
            return {false, out.error()};
        if (!heading.isEmpty()) {
            out.write(heading);
            out.line_end();
        }
        out.write(line);
        // Counting starts at 2 because the first line is already written. The line end goes before
        // each further line, so the part does not finish with one.
        for (qint64 i = 2; i <= per_part && !in.at_end(); ++i) {
            out.line_end();
            out.write(in.read_line());
            // This only leaves the inner loop early; the check after the loop does the cleaning
            // up.
            if (i % 4096 == 0 && report.cancelled())
                break;
        }
        // Given up: the parts written so far go with the folder, which holds only them.
        if (report.cancelled()) {
            QDir(folder).removeRecursively();
            return stopped();
        }
        if (!out.commit())
            return {false, out.error()};
        // The count goes up only after a successful commit, so the final report counts finished
        // parts.
        report.show_progress(++parts, -1);
    }
    return {true, file_name(input) + QStringLiteral(" split into %1 files.").arg(parts)};
}

namespace {

// Opens the input and the output named base + `suffix` beside it, lets `body` write
// the output and commits it. `body` gives the report after the output's name.
result reshape_into(const QString& input, const QString& suffix, const reporter& progress,
                    const std::function<QString(line_reader& in, data_writer& out)>& body)
{
    line_reader in(input);
    if (!in.is_open())
        return {false, unreadable(input)};
    const QString output = beside(input, base_name(input) + suffix);
    data_writer out(output);
    if (!out.open())
        return {false, out.error()};
    const QString report = body(in, out);
    // Cancelling is tested before the commit, so the empty text that a body returns when given up
    // is never used as a report and the half-written output is not put in place.
    if (progress.cancelled())
        return stopped();
    if (!out.commit())
        return {false, out.error()};
    return {true, file_name(output) + report};
}

QString rows_report(qint64 rows, qint64 columns)
{
    return QStringLiteral(" : Created with %1 rows and %2 columns.").arg(rows).arg(columns);
}

} // namespace

result line_to_tab(const QString& input, const QString& num_line, const reporter& report)
{
    // The sign of `n` picks the rule for ending a row. Above 0 it is the field count: with 3,
    // seven lines give rows of 3, 3 and 1 fields. At 0 it is a blank line. Below 0 neither test in
    // the loop applies, so the row runs to the end of the input.
    const qint64 n = whole_number(num_line);
    return reshape_into(input, QStringLiteral("_tab.txt"), report, [&](line_reader& in, data_writer& out) {
        qint64 rows = 0;
        qint64 widest = 0;
        while (!in.at_end()) {
            QByteArray row;
            qint64 fields = 0;
            while (!in.at_end()) {
                const QByteArray line = in.read_line();
                if (n == 0 && is_blank(line))
                    break; // a blank line ends the row and belongs to none
                // The field count is tested rather than the row text, so an empty first field
                // still gets its TAB and the later fields stay in their columns. With `n` above 0
                // blank lines are such empty fields.
                if (fields > 0)
                    row += '\t';
                row += line;
                ++fields;
                if (n > 0 && fields == n)
                    break;
                // One row may take in the whole input, so cancelling has to be checked inside it
                // as well as between rows.
                if (fields % 4096 == 0 && report.cancelled())
                    return QString();
            }
            if (rows > 0)
                out.line_end();
            out.write(row);
            widest = std::max(widest, fields);
            if (++rows % 4096 == 0) {
                report.show_progress(rows, -1);
                if (report.cancelled())
                    return QString(); // given up: nothing is put in place
            }
        }
        return rows_report(rows, widest);
    });
}

result tab_to_line(const QString& input, bool blanks, bool line_separator, const reporter& report)
{
    return reshape_into(input, QStringLiteral("_line.txt"), report, [&](line_reader& in, data_writer& out) {
        qint64 sets = 0;
        // Starting at 1 means that an empty input, or one whose fields were all left out, still
        // reports a maximum of 1 line.
        qint64 most_lines = 1;
        while (!in.at_end()) {
            const QByteArrayList fields = in.read_line().split('\t');
            // Line ends are written ahead of every set but the first, which leaves none after the
            // last. The separator is simply a second line end.
            if (++sets > 1) {
                out.line_end();
                if (line_separator)
                    out.line_end();
            }
            qint64 written = 0;
            for (const QByteArray& field : fields) {
                // A row of X, an empty field and Y gives two lines here, or three with `blanks`. A
                // row left with no fields still counts as a set.
                if (!blanks && is_blank(field))
                    continue;
                if (written > 0)
                    out.line_end();
                out.write(field);
                ++written;
            }
            most_lines = std::max(most_lines, written);
            if (sets % 4096 == 0) {
                report.show_progress(sets, -1);
                if (report.cancelled())
                    return QString(); // given up: nothing is put in place
            }
        }
        return QStringLiteral(" : Created with %1 sets of data.\rMaximum lines : %2").arg(sets).arg(most_lines);
    });
}

result number_to_tab(const QString& input, const reporter& report)
{
    return reshape_into(input, QStringLiteral("_tab.txt"), report, [&](line_reader& in, data_writer& out) {
        qint64 rows = 0;
        qint64 widest = 0;
        while (!in.at_end()) {
            const QByteArray line = in.read_line();
            const QByteArrayList chars = characters(line);
            // The line itself is the first column, so "123" becomes 123, 1, 2, 3: four columns,
            // which is why the width below is the character count plus 1.
            QByteArray row = line;
            for (const QByteArray& c : chars) {
                row += '\t';
                row += c;
            }
            if (rows > 0)
                out.line_end();
            out.write(row);
            widest = std::max<qint64>(widest, chars.size() + 1);
            if (++rows % 4096 == 0) {
                report.show_progress(rows, -1);
                if (report.cancelled())
                    return QString(); // given up: nothing is put in place
            }
        }
        return rows_report(rows, widest);
    });
}

} // namespace datagen

#include "variable_data/data_file.h"

#include "variable_data/eval_context.h"
#include "variable_data/record_list.h"
#include "variable_data/text_number.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace vd {

namespace {

const QString heading_prompt = QStringLiteral("Is this a heading ?");

QString drop_bom(QString line)
{
    if (line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    return line;
}

qsizetype field_count(const QString& record)
{
    return record.count(u'\t') + 1;
}

qsizetype char_length(const QString& s)
{
    return static_cast<qsizetype>(s.toStdU32String().size());
}

struct opened_file {
    QString error;
    record_list lines;
};

// The decoder of a file whose lines can be found in its bytes (a CR or LF byte is always
// a line break in UTF-8 and the one-byte encodings), chosen as decode_text chooses it,
// made in `decoder` (a decoder moved loses track of its errors); none for UTF-16, which
// is decoded whole.
void make_byte_decoder(const QString& encoding, std::optional<QStringDecoder>& decoder)
{
    const QString e = encoding.toLower();
    if (e == QLatin1String("utf16"))
        return;
    const char* name = e == QLatin1String("ascii")           ? "US-ASCII"
                       : e == QLatin1String("macroman")      ? "macintosh"
                       : e == QLatin1String("windowslatin1") ? "windows-1252"
                                                             : nullptr;
    if (name) {
        decoder.emplace(name);
        if (decoder->isValid())
            return;
    }
    decoder.emplace(QStringDecoder::Utf8);
}

// The lines of a file in a one-byte encoding or UTF-8, decoded line by line as they are
// found, so that neither the whole text nor a string per line is held at once: what
// text_lines(decode_text(...)) gives, held compactly.
record_list byte_lines(const QByteArray& bytes, QStringDecoder& decoder)
{
    record_list lines;
    lines.reserve(bytes.count('\n') + 1, bytes.size());
    const char* data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\r' && data[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < n)
            next += data[next] == '\r' && next + 1 < n && data[next + 1] == '\n' ? 2 : 1;
        // Decoded with its line break, so that a sequence the line leaves unfinished is
        // told in this line, as decoding the whole text tells it.
        QString line = decoder.decode(QByteArrayView(data + start, next - start));
        while (!line.isEmpty() && (line.back() == u'\n' || line.back() == u'\r'))
            line.chop(1);
        if (end == n && line.isEmpty())
            break; // nothing decoded after the last line break
        lines << line;
        start = next;
    }
    return lines;
}

opened_file open_lines(const QString& path, const QString& encoding)
{
    opened_file f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        f.error = QStringLiteral("Unable to read ") + QFileInfo(path).fileName();
        return f;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        f.error = QStringLiteral("Unable to read ") + QFileInfo(path).fileName();
        return f;
    }
    std::optional<QStringDecoder> decoder;
    make_byte_decoder(encoding, decoder);
    if (decoder)
        f.lines = byte_lines(bytes, *decoder);
    else
        f.lines = text_lines(decode_text(bytes, encoding));
    return f;
}

QStringList numbered_names(qsizetype count)
{
    QStringList names;
    for (qsizetype i = 1; i <= count; ++i)
        names << QString::number(i);
    return names;
}

} // namespace

const QStringList& encoding_names()
{
    static const QStringList names = {"UTF8", "UTF16", "ASCII", "MacRoman", "WindowsLatin1"};
    return names;
}

QString decode_text(const QByteArray& bytes, const QString& encoding)
{
    const QString e = encoding.toLower();
    if (e == QLatin1String("utf16")) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder.decode(bytes);
    }
    const char* name = nullptr;
    if (e == QLatin1String("ascii"))
        name = "US-ASCII";
    else if (e == QLatin1String("macroman"))
        name = "macintosh";
    else if (e == QLatin1String("windowslatin1"))
        name = "windows-1252";
    if (name) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8.decode(bytes);
}

QStringList text_lines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString csv_to_tsv(const QString& line, const QString& text_sep)
{
    const QChar q = text_sep == QLatin1String("\"") ? QChar(u'"') : QChar(u'\'');
    const QString quote_comma = QString(q) + u',';
    QString output;
    QString rest = line;
    while (!rest.isEmpty()) {
        QString field;
        if (!rest.startsWith(q)) {
            const qsizetype comma = rest.indexOf(u',');
            field = comma < 0 ? rest : rest.left(comma);
            rest = comma < 0 ? QString() : rest.mid(comma + 1);
        } else {
            rest.remove(0, 1);
            const qsizetype end = rest.indexOf(quote_comma);
            if (end >= 0) {
                field = rest.left(end);
                rest = rest.mid(end + 2);
            } else {
                field = rest.endsWith(q) ? rest.chopped(1) : rest;
                rest.clear();
            }
        }
        output += u'\t' + field;
    }
    return output.mid(1);
}

QString convert_line(const QString& line, const QString& field_sep, const QString& text_sep)
{
    if (field_sep.isEmpty())
        return line;
    if (field_sep == QLatin1String(","))
        return csv_to_tsv(line, text_sep);
    QString out = line;
    out.replace(field_sep, QStringLiteral("\t"));
    return out;
}

QString escape_brackets(const QString& record)
{
    QString out = record;
    out.replace(u'[', QLatin1String("(("));
    out.replace(u']', QLatin1String("))"));
    return out;
}

QString check_group_text(const QString& group)
{
    // Empty before the first "*", or between it and the next "*" (or the end).
    const qsizetype star = group.indexOf(u'*');
    if (star < 0)
        return {};
    const qsizetype next = group.indexOf(u'*', star + 1);
    if (star == 0 || (next < 0 ? star + 1 == group.size() : next == star + 1))
        return QStringLiteral("Invalid group info");
    return {};
}

data_read_result read_data_file(const QString& path, const data_read_options& options, const heading_question& ask)
{
    data_read_result result;
    const opened_file file = open_lines(path, options.encoding);
    if (!file.error.isEmpty()) {
        result.error = file.error;
        return result;
    }
    const record_list& lines = file.lines;
    const QString first = convert_line(drop_bom(lines.value(0)), options.field_sep, options.text_sep);
    qsizetype i = 0;
    if (ask(first + u'\r' + heading_prompt)) {
        if (!first.isEmpty())
            for (const QString& name : first.split(u'\t'))
                result.head << name.trimmed();
        i = 1;
    }
    const int64_t per_record = std::max<int64_t>(whole_number(options.group), 1);
    qsizetype widest = 0;
    // The records take about the room the lines take: made at once, not grown.
    result.filedata.reserve(lines.size() / per_record + 1, lines.text_size() + lines.size());
    while (i < lines.size()) {
        QString record;
        for (int64_t j = 0; j < per_record && i < lines.size(); ++j) {
            QString line = lines[i++];
            if (j == 0)
                line = drop_bom(line);
            line = convert_line(line, options.field_sep, options.text_sep);
            record = j == 0 ? line : record + u'\t' + line;
            if (line.isEmpty())
                break;
        }
        record = escape_brackets(record);
        widest = std::max(widest, field_count(record));
        result.filedata << record;
    }
    // A group text whose number is above 1 names the fields by number, also where its
    // whole part still reads one line per record ("1.5").
    if (!result.filedata.isEmpty() && (result.head.isEmpty() || number_value(options.group) > 1))
        result.head = numbered_names(widest);
    return result;
}

data_read_result group_data_file(const QString& path, const data_read_options& options, const heading_question& ask)
{
    data_read_result result;
    result.error = check_group_text(options.group);
    if (!result.error.isEmpty())
        return result;
    const opened_file file = open_lines(path, options.encoding);
    if (!file.error.isEmpty()) {
        result.error = file.error;
        return result;
    }
    const record_list& lines = file.lines;
    auto convert = [&](const QString& line) { return convert_line(line, options.field_sep, options.text_sep); };

    const QString first = convert(drop_bom(lines.value(0)));
    QStringList heading;
    qsizetype i = 0;
    if (ask(first + u'\r' + heading_prompt)) {
        if (!first.isEmpty())
            heading = first.split(u'\t');
        i = 1;
    }

    const QString& group = options.group;
    const qsizetype star = group.indexOf(u'*');
    const int64_t limit = whole_number(star < 0 ? group : group.left(star));
    qsizetype key_field = 0;
    if (star >= 0) {
        const qsizetype next = group.indexOf(u'*', star + 1);
        const QString f = group.mid(star + 1, next < 0 ? -1 : next - star - 1);
        if (number_value(f) > 0) {
            key_field = static_cast<qsizetype>(std::min<int64_t>(whole_number(f), 1 << 20));
        } else {
            // A name is matched as the heading wrote it, blanks included.
            for (qsizetype k = 0; k < heading.size() && key_field == 0; ++k)
                if (heading[k].compare(f, Qt::CaseInsensitive) == 0)
                    key_field = k + 1;
            if (key_field == 0) {
                result.error = QStringLiteral("Invalid field name");
                return result;
            }
        }
    }
    auto key_of = [&](const QString& line) { return record_store::field(line, key_field); };

    std::optional<QString> pending;
    int64_t most_lines = 0;
    qsizetype width = -1;
    auto add_record = [&](const QString& record, const QString& width_line) {
        result.filedata << escape_brackets(record);
        if (width < 0)
            width = field_count(width_line);
    };
    while (i < lines.size()) {
        if (!pending)
            pending = convert(drop_bom(lines[i++]));
        const QString key = key_of(*pending);
        QString record;
        QString group_first = *pending;
        int64_t count = 0;
        while (key_of(*pending).compare(key, Qt::CaseInsensitive) == 0 && !(limit > 0 && count == limit)) {
            record = record.isEmpty() ? *pending : record + u'\t' + *pending;
            ++count;
            if (i >= lines.size()) {
                // Past the end of the file every line reads as empty: a group of lines
                // without a key and with a limit is completed with empty lines up to its
                // limit (a limit beyond any record's reach pads no further than that).
                if (limit > 0 && key.isEmpty())
                    for (; count < std::min<int64_t>(limit, max_count); ++count)
                        if (!record.isEmpty())
                            record += u'\t';
                pending = QString();
                break;
            }
            pending = convert(lines[i++]);
        }
        most_lines = std::max(most_lines, count);
        add_record(record, pending->isEmpty() ? group_first : *pending);
    }
    if (pending && !pending->isEmpty())
        add_record(*pending, *pending);
    if (result.filedata.isEmpty())
        return result;

    const int64_t groups = limit > 0 ? std::max(std::min<int64_t>(limit, max_count), most_lines) : most_lines;
    result.message = QStringLiteral("Maximum Lines : ") + QString::number(most_lines);
    for (int64_t g = 1; g <= groups; ++g) {
        const QString suffix = u'(' + QString::number(g) + u')';
        if (!heading.isEmpty()) {
            for (const QString& entry : heading)
                result.head << entry.trimmed() + suffix;
        } else {
            for (qsizetype j = 1; j <= width; ++j)
                result.head << QStringLiteral("Fld") + QString::number(j) + suffix;
        }
    }
    return result;
}

data_read_result read_records(const QString& path, const data_read_options& options, const heading_question& ask)
{
    if (options.group == QLatin1String("1"))
        return read_data_file(path, options, ask);
    return group_data_file(path, options, ask);
}

void sort_records(QStringList& head, QStringList& filedata, const QString& sort_fields)
{
    struct item {
        qsizetype field;
        QString pad;
        qsizetype width = 0;
    };
    QList<item> items;
    for (const QString& text : sort_fields.split(u';')) {
        const QStringList parts = text.split(u',');
        items << item{static_cast<qsizetype>(std::clamp<int64_t>(whole_number(parts.value(0)), 0, 1 << 20)),
                      parts.value(1), 0};
    }
    for (const QString& record : filedata)
        for (item& it : items)
            it.width = std::max(it.width, char_length(record_store::field(record, it.field)));

    QList<std::pair<QString, QString>> keyed;
    keyed.reserve(filedata.size());
    for (const QString& record : filedata) {
        QString key;
        for (const item& it : items) {
            const QString v = record_store::field(record, it.field);
            const qsizetype missing = it.width - char_length(v);
            if (missing <= 0)
                key += v;
            else if (!it.pad.isEmpty())
                key += it.pad.repeated(missing) + v;
            else
                key += v + QString(missing, u' ');
        }
        keyed.append({key, record});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    head << QStringLiteral("sort_column");
    for (qsizetype k = 0; k < keyed.size(); ++k)
        filedata[k] = keyed[k].second + u'\t' + keyed[k].first;
}

QString mirror_marker(const QString& start)
{
    std::u32string c = start.toStdU32String();
    std::reverse(c.begin(), c.end());
    for (char32_t& ch : c) {
        if (ch == U'(')
            ch = U')';
        else if (ch == U'{')
            ch = U'}';
        else if (ch == U'[')
            ch = U']';
    }
    return QString::fromStdU32String(c);
}

void sort_records(QStringList& head, record_list& filedata, const QString& sort_fields)
{
    QStringList records = filedata.to_list();
    filedata.clear();
    sort_records(head, records, sort_fields);
    filedata = record_list(records);
}

std::optional<QString> read_first_line(const QString& path, const QString& encoding)
{
    const opened_file file = open_lines(path, encoding);
    if (!file.error.isEmpty())
        return std::nullopt;
    return drop_bom(file.lines.value(0));
}

} // namespace vd

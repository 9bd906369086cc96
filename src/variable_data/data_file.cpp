#include "variable_data/data_file.h"

#include "variable_data/eval_context.h"
#include "variable_data/record_list.h"
#include "variable_data/text_number.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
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

// The decoder of an encoding of the menus, made in `decoder` (a decoder moved loses track of
// its errors); an unknown name decodes UTF-8. A byte-order mark the file begins with
// (`start`) names the encoding it was written in: where it contradicts the one chosen it is
// followed, for text read in another encoding would be garbage. True when every CR or LF
// byte of the encoding is a line break (UTF-8 and the one-byte encodings).
bool make_decoder(const QString& encoding, QByteArrayView start, std::optional<QStringDecoder>& decoder)
{
    const QString e = encoding.toLower();
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(start);
    if (marked && *marked != QStringConverter::Utf8) {
        // UTF-16 chosen reads either byte order by the mark itself.
        const bool utf16 = *marked == QStringConverter::Utf16LE || *marked == QStringConverter::Utf16BE;
        decoder.emplace(utf16 && e == QLatin1String("utf16") ? QStringConverter::Utf16 : *marked);
        return false;
    }
    if (!marked && e == QLatin1String("utf16")) {
        decoder.emplace(QStringDecoder::Utf16);
        return false;
    }
    const char* name = marked                                ? nullptr
                       : e == QLatin1String("ascii")         ? "US-ASCII"
                       : e == QLatin1String("macroman")      ? "macintosh"
                       : e == QLatin1String("windowslatin1") ? "windows-1252"
                                                             : nullptr;
    if (name) {
        decoder.emplace(name);
        if (decoder->isValid())
            return true;
    }
    decoder.emplace(QStringDecoder::Utf8);
    return true;
}

// The lines of a data file read as they are needed, a piece of the file at a time, so that
// neither the whole file nor its text is held: what text_lines(decode_text(...)) gives.
// In UTF-8 and the one-byte encodings a CR or LF byte is always a line break, so each line
// is found in the bytes and decoded with its break (a sequence the line leaves unfinished
// is told in that line, as decoding the whole text tells it); UTF-16 (and UTF-32, which only
// a byte-order mark chooses) is decoded piece by piece and its lines found in the text. One
// line is read ahead, so the end is known.
class line_source {
public:
    /// `stop`, when given, is asked before each piece of the file is read; once it says
    /// true no more is read (stopped()).
    line_source(const QString& path, const QString& encoding, std::function<bool()> stop = {})
        : file_(path), stop_(std::move(stop))
    {
        if (!file_.open(QIODevice::ReadOnly)) {
            failed_ = true;
            return;
        }
        bytes_ = make_decoder(encoding, file_.peek(4), decoder_);
        ahead_ = bytes_ ? next_byte_line() : next_text_line();
    }

    /// True when the file could not be opened or read (then there are no lines).
    bool failed() const { return failed_; }
    /// True when the stop asked ended the read before the end of the file.
    bool stopped() const { return stopped_; }
    bool at_end() const { return !ahead_; }
    /// The next line; at the end, the empty text.
    QString take()
    {
        if (!ahead_)
            return {};
        QString line = std::move(*ahead_);
        ahead_ = bytes_ ? next_byte_line() : next_text_line();
        return line;
    }
    /// The next line without taking it (the empty text at the end).
    QString peek() const { return ahead_.value_or(QString()); }

private:
    // More of the file after what is unread; false at its end or on a failure.
    bool fill()
    {
        if (eof_)
            return false;
        if (stop_ && stop_()) {
            stopped_ = eof_ = true;
            return false;
        }
        raw_.remove(0, pos_);
        pos_ = 0;
        const qsizetype before = raw_.size();
        const qsizetype want = std::max<qsizetype>(record_memory_limits().read_bytes, 1);
        raw_.resize(before + want);
        const qint64 n = file_.read(raw_.data() + before, want);
        if (n <= 0) {
            raw_.resize(before);
            eof_ = true;
            if (n < 0 || file_.error() != QFileDevice::NoError)
                failed_ = true;
            return false;
        }
        raw_.resize(before + static_cast<qsizetype>(n));
        return true;
    }

    std::optional<QString> next_byte_line()
    {
        qsizetype end = pos_;
        for (;;) {
            while (end < raw_.size() && raw_[end] != '\r' && raw_[end] != '\n')
                ++end;
            // A CR last in what is read may be followed by its LF.
            if (end < raw_.size() && !(raw_[end] == '\r' && end + 1 == raw_.size()))
                break;
            const qsizetype scanned = end - pos_;
            const bool more = fill(); // what is unread moves to the start
            end = pos_ + scanned;
            if (!more)
                break;
        }
        const char* data = raw_.constData();
        const qsizetype size = raw_.size();
        if (failed_ || pos_ >= size)
            return std::nullopt;
        qsizetype next = end;
        if (next < size)
            next += data[next] == '\r' && next + 1 < size && data[next + 1] == '\n' ? 2 : 1;
        QString line = decoder_->decode(QByteArrayView(data + pos_, next - pos_));
        while (!line.isEmpty() && (line.back() == u'\n' || line.back() == u'\r'))
            line.chop(1);
        pos_ = next;
        release_long_line(raw_, pos_);
        if (end == size && line.isEmpty())
            return std::nullopt; // nothing decoded after the last line break
        return line;
    }

    std::optional<QString> next_text_line()
    {
        qsizetype end = text_pos_;
        for (;;) {
            while (end < text_.size() && text_[end] != u'\r' && text_[end] != u'\n')
                ++end;
            if (end < text_.size() && !(text_[end] == u'\r' && end + 1 == text_.size()))
                break;
            const qsizetype scanned = end - text_pos_;
            if (!fill())
                break;
            text_.remove(0, text_pos_);
            text_pos_ = 0;
            text_ += decoder_->decode(QByteArrayView(raw_.constData() + pos_, raw_.size() - pos_));
            pos_ = raw_.size();
            end = scanned;
        }
        const qsizetype size = text_.size();
        if (failed_ || text_pos_ >= size)
            return std::nullopt;
        QString line = text_.mid(text_pos_, end - text_pos_);
        text_pos_ = end == size ? size
                                : end + (text_[end] == u'\r' && end + 1 < size && text_[end + 1] == u'\n' ? 2 : 1);
        release_long_line(text_, text_pos_);
        return line;
    }

    // Once a line longer than a piece of the file has been taken, what held it is let go,
    // only what follows it kept: a record is held once, not also in the buffer it came from.
    template <class Text>
    static void release_long_line(Text& buffer, qsizetype& taken)
    {
        if (buffer.capacity() > 4 * std::max<qsizetype>(record_memory_limits().read_bytes, 1) &&
            taken > buffer.size() / 2) {
            buffer = buffer.sliced(taken);
            taken = 0;
        }
    }

    QFile file_;
    std::optional<QStringDecoder> decoder_; // made in place: a decoder moved loses track of its errors
    bool bytes_ = true;
    QByteArray raw_; // read from the file; raw_[pos_...] not yet taken
    qsizetype pos_ = 0;
    QString text_; // UTF-16: decoded, text_[text_pos_...] not yet taken
    qsizetype text_pos_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    std::function<bool()> stop_;
    bool stopped_ = false;
    std::optional<QString> ahead_;
};

// A read given up at the stop asked: no records, nothing to tell.
data_read_result read_stopped()
{
    data_read_result result;
    result.stopped = true;
    return result;
}

// A file that could not be opened, or failed while it was read, gives no records at all.
data_read_result read_failure(const QString& path)
{
    data_read_result result;
    result.error = QStringLiteral("Unable to read ") + QFileInfo(path).fileName();
    return result;
}

// Empty when a line or record of `fields` fields is within the bound; else why the file is
// refused: "line 2 has 2,097,153 fields; ...". `number` 0 names the heading the records make.
QString too_many_fields(const QString& path, const char* what, qint64 number, qint64 fields)
{
    if (fields <= max_record_fields)
        return {};
    const QLocale english(QLocale::English);
    const QString which = number > 0 ? QLatin1String(what) + u' ' + english.toString(number) + QStringLiteral(" has ")
                                     : QStringLiteral("its heading would have ");
    return QStringLiteral("Unable to read ") + QFileInfo(path).fileName() + QStringLiteral(": ") + which +
           english.toString(fields) + QStringLiteral(" fields; a record may have at most ") +
           english.toString(max_record_fields) + u'.';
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
    std::optional<QStringDecoder> decoder;
    make_decoder(encoding, bytes, decoder);
    return decoder->decode(bytes);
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
    // Read by position, so that a line of many fields costs its length, not its length for
    // each field.
    const QStringView rest_of_line(line);
    QString output;
    output.reserve(line.size());
    qsizetype at = 0;
    const qsizetype n = line.size();
    bool first = true;
    while (at < n) {
        QStringView field;
        if (line[at] != q) {
            const qsizetype comma = line.indexOf(u',', at);
            field = comma < 0 ? rest_of_line.sliced(at) : rest_of_line.sliced(at, comma - at);
            at = comma < 0 ? n : comma + 1;
        } else {
            ++at;
            const qsizetype end = line.indexOf(quote_comma, at);
            if (end >= 0) {
                field = rest_of_line.sliced(at, end - at);
                at = end + 2;
            } else {
                field = rest_of_line.sliced(at);
                if (field.endsWith(q))
                    field.chop(1);
                at = n;
            }
        }
        if (!first)
            output += u'\t';
        first = false;
        output += field;
    }
    return output;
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
    const qsizetype brackets = record.count(u'[') + record.count(u']');
    if (brackets == 0)
        return record; // shared, not copied: a record may be long
    // Made once at its size: a long record is not copied for each kind of bracket.
    QString out;
    out.reserve(record.size() + brackets);
    qsizetype from = 0;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QChar c = record[i];
        if (c != u'[' && c != u']')
            continue;
        out += QStringView(record).sliced(from, i - from);
        out += c == u'[' ? QLatin1String("((") : QLatin1String("))");
        from = i + 1;
    }
    out += QStringView(record).sliced(from);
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
    line_source lines(path, options.encoding, options.stop);
    if (lines.stopped())
        return read_stopped();
    if (lines.failed())
        return read_failure(path);
    const QString first = convert_line(drop_bom(lines.peek()), options.field_sep, options.text_sep);
    qint64 line_no = 0;
    if (QString wide = too_many_fields(path, "line", 1, field_count(first)); !wide.isEmpty()) {
        result.error = std::move(wide);
        return result;
    }
    if (ask(first + u'\r' + heading_prompt)) {
        if (!first.isEmpty())
            for (const QString& name : first.split(u'\t'))
                result.head << name.trimmed();
        lines.take();
        ++line_no;
    }
    const int64_t per_record = std::max<int64_t>(whole_number(options.group), 1);
    qsizetype widest = 0;
    while (!lines.at_end()) {
        QString record;
        for (int64_t j = 0; j < per_record && !lines.at_end(); ++j) {
            QString line = lines.take();
            ++line_no;
            if (j == 0)
                line = drop_bom(line);
            line = convert_line(line, options.field_sep, options.text_sep);
            if (QString wide = too_many_fields(path, "line", line_no, field_count(line)); !wide.isEmpty()) {
                if (lines.stopped())
                    return read_stopped();
                result.error = std::move(wide);
                result.filedata.clear();
                return result;
            }
            const bool empty = line.isEmpty();
            record = j == 0 ? std::move(line) : record + u'\t' + line;
            if (empty)
                break;
        }
        record = escape_brackets(record);
        widest = std::max(widest, field_count(record));
        if (QString wide = too_many_fields(path, "record", result.filedata.size() + 1, widest); !wide.isEmpty()) {
            result.error = std::move(wide);
            result.filedata.clear();
            return result;
        }
        result.filedata << record;
    }
    if (lines.stopped())
        return read_stopped();
    if (lines.failed())
        return read_failure(path);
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
    line_source lines(path, options.encoding, options.stop);
    if (lines.stopped())
        return read_stopped();
    if (lines.failed())
        return read_failure(path);
    auto convert = [&](const QString& line) { return convert_line(line, options.field_sep, options.text_sep); };

    // Each line as it is taken, converted; a line of more fields than a record may have
    // stops the read.
    qint64 line_no = 0;
    QString wide;
    auto take = [&](bool first_of_record) {
        QString line = convert(first_of_record ? drop_bom(lines.take()) : lines.take());
        if (wide.isEmpty())
            wide = too_many_fields(path, "line", ++line_no, field_count(line));
        return line;
    };

    const QString first = convert(drop_bom(lines.peek()));
    if (QString refused = too_many_fields(path, "line", 1, field_count(first)); !refused.isEmpty()) {
        result.error = std::move(refused);
        return result;
    }
    QStringList heading;
    if (ask(first + u'\r' + heading_prompt)) {
        if (!first.isEmpty())
            heading = first.split(u'\t');
        lines.take();
        ++line_no;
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
        if (wide.isEmpty())
            wide = too_many_fields(path, "record", result.filedata.size() + 1, field_count(record));
        result.filedata << escape_brackets(record);
        if (width < 0)
            width = field_count(width_line);
    };
    while (!lines.at_end() && wide.isEmpty()) {
        if (!pending)
            pending = take(true);
        const QString key = key_of(*pending);
        QString record;
        QString group_first = *pending;
        int64_t count = 0;
        while (key_of(*pending).compare(key, Qt::CaseInsensitive) == 0 && !(limit > 0 && count == limit)) {
            record = record.isEmpty() ? *pending : record + u'\t' + *pending;
            ++count;
            if (lines.at_end()) {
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
            pending = take(false);
            if (!wide.isEmpty())
                break;
        }
        most_lines = std::max(most_lines, count);
        add_record(record, pending->isEmpty() ? group_first : *pending);
    }
    if (lines.stopped())
        return read_stopped();
    if (lines.failed())
        return read_failure(path);
    if (pending && !pending->isEmpty() && wide.isEmpty())
        add_record(*pending, *pending);
    const int64_t groups = limit > 0 ? std::max(std::min<int64_t>(limit, max_count), most_lines) : most_lines;
    if (wide.isEmpty() && !result.filedata.isEmpty())
        wide = too_many_fields(path, "", 0, groups * (heading.isEmpty() ? width : heading.size()));
    if (!wide.isEmpty()) {
        data_read_result refused;
        refused.error = std::move(wide);
        return refused;
    }
    if (result.filedata.isEmpty())
        return result;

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
    const line_source lines(path, encoding);
    if (lines.failed())
        return std::nullopt;
    return drop_bom(lines.peek());
}

} // namespace vd

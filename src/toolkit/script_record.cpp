/*
 * Builds and reads the record line of a script step. Items gather in order as plain text,
 * duplicates included, and are escaped only when the line is made. Parsing splits the line first
 * and unescapes each value afterwards, so a written "a|b" travels as "a~pb" and comes back whole.
 */
#include "toolkit/script_record.h"

namespace toolkit {

void script_record::add(const QString& key, const QString& value)
{
    items_.append({key, value});
}

void script_record::add(const QString& key, bool value)
{
    // The explicit QString matters: a bare literal would convert to bool before QString, and this
    // overload would call itself without end.
    add(key, QString(value ? "1" : "0"));
}

void script_record::add(const QString& key, int value)
{
    add(key, QString::number(value));
}

QString script_record::escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '|': out += "~p"; break;
        case '~': out += "~t"; break;
        case '\r': out += "~r"; break;
        case '\n': out += "~n"; break;
        default: out += c;
        }
    }
    return out;
}

QString script_record::unescape(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != '~') {
            out += c;
            continue;
        }
        // A "~" at the very end yields a null character here, which also ends the value.
        const QChar next = i + 1 < raw.size() ? raw[i + 1] : QChar();
        switch (next.unicode()) {
        case 'p': out += '|'; break;
        case 't': out += '~'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        default: return out; // an unescaped second "~" ends the value
        }
        // Steps over the escape's letter, so "~tp" gives "~p", not "|".
        ++i;
    }
    return out;
}

QString script_record::line(line_end end) const
{
    QString out;
    for (const record_item& item : items_) {
        if (!out.isEmpty())
            out += '|';
        // Keys go out unescaped, so they must hold no "|" or "~".
        out += item.key + '~' + escape(item.value);
    }
    if (end == line_end::bar && !items_.isEmpty())
        out += '|';
    return out;
}

script_record script_record::parse(const QString& line)
{
    script_record record;
    QString text = line;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    for (const QString& item : text.split('|')) {
        if (item.isEmpty())
            continue;
        const qsizetype tilde = item.indexOf('~');
        if (tilde < 0) {
            // "abc" without a "~" becomes key "abc" with an empty value.
            record.items_.append({item, QString()});
            continue;
        }
        record.items_.append({item.left(tilde), unescape(item.mid(tilde + 1))});
    }
    return record;
}

std::optional<QString> script_record::value(const QString& key) const
{
    for (const record_item& item : items_) {
        if (item.key.compare(key, Qt::CaseInsensitive) == 0)
            return item.value;
    }
    // Differs from a key that is present with an empty value.
    return std::nullopt;
}

} // namespace toolkit

#include "variable_data/record_list.h"

#include <ostream>

namespace vd {

record_list::record_list(const QStringList& texts)
{
    ends_.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& t : texts)
        append(t);
}

record_list::record_list(std::initializer_list<QString> texts)
{
    for (const QString& t : texts)
        append(t);
}

QByteArrayView record_list::utf8(qsizetype i) const
{
    const qsizetype from = start(i);
    return QByteArrayView(text_.constData() + from, ends_[static_cast<std::size_t>(i)] - from);
}

void record_list::append(const QString& text)
{
    text_ += text.toUtf8();
    ends_.push_back(text_.size());
}

void record_list::set(qsizetype i, const QString& text)
{
    const QByteArray now = text.toUtf8();
    const qsizetype from = start(i);
    const qsizetype length = ends_[static_cast<std::size_t>(i)] - from;
    text_.replace(from, length, now);
    const qsizetype moved = now.size() - length;
    if (moved != 0)
        for (std::size_t k = static_cast<std::size_t>(i); k < ends_.size(); ++k)
            ends_[k] += moved;
}

void record_list::clear()
{
    text_.clear();
    text_.squeeze();
    ends_.clear();
    ends_.shrink_to_fit();
}

void record_list::reserve(qsizetype records, qsizetype bytes)
{
    ends_.reserve(static_cast<std::size_t>(records));
    text_.reserve(bytes);
}

QStringList record_list::to_list() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << (*this)[i];
    return out;
}

void PrintTo(const record_list& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list.utf8(i).toByteArray().toStdString() << '"';
    *out << '}';
}

} // namespace vd

#pragma once
// The records of a data file held compactly: their texts back to back as UTF-8 in one
// block, with where each ends, instead of one string object per record. A record is made a
// QString when it is read. A list of a million business-card records takes about a third
// of what as many strings take, and it is the one copy the window, its grid and the run
// share.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <iterator>
#include <vector>

namespace vd {

class record_list {
public:
    record_list() = default;
    record_list(const QStringList& texts); // NOLINT: a list of texts is a list of records
    record_list(std::initializer_list<QString> texts);

    qsizetype size() const { return static_cast<qsizetype>(ends_.size()); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return ends_.empty(); }
    bool empty() const { return ends_.empty(); }

    /// Record i (from 0); i must be in the list.
    QString operator[](qsizetype i) const { return QString::fromUtf8(utf8(i)); }
    QString at(qsizetype i) const { return (*this)[i]; }
    /// Record i, or the empty text when i is not in the list.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? (*this)[i] : QString(); }
    QString first() const { return (*this)[0]; }
    /// The UTF-8 text of record i, as held (valid until the list changes).
    QByteArrayView utf8(qsizetype i) const;

    void append(const QString& text);
    record_list& operator<<(const QString& text)
    {
        append(text);
        return *this;
    }
    /// Replaces record i.
    void set(qsizetype i, const QString& text);
    void clear();
    void reserve(qsizetype records, qsizetype bytes);
    /// The size of the records' texts together, in UTF-8.
    qsizetype text_size() const { return text_.size(); }

    QStringList to_list() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = QString;
        const_iterator(const record_list* list, qsizetype i) : list_(list), i_(i) {}
        QString operator*() const { return (*list_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }
        bool operator!=(const const_iterator& other) const { return i_ != other.i_; }

    private:
        const record_list* list_;
        qsizetype i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const record_list& a, const record_list& b)
    {
        return a.text_ == b.text_ && a.ends_ == b.ends_;
    }
    friend bool operator==(const record_list& a, const QStringList& b) { return a == record_list(b); }

private:
    qsizetype start(qsizetype i) const { return i == 0 ? 0 : ends_[static_cast<std::size_t>(i - 1)]; }

    QByteArray text_;
    std::vector<qsizetype> ends_; // where each record's text ends in text_
};

/// For test failure messages.
void PrintTo(const record_list& list, std::ostream* out);

} // namespace vd

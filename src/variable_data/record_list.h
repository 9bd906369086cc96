#pragma once
// The records of a data file held compactly: their texts back to back as UTF-8, with where
// each ends, instead of one string object per record. A record is made a QString when it is
// read. Once the texts pass a few megabytes they go on to a temporary file of the list's own
// (made without a name, so nothing of the data stays behind when the program ends), and the
// list keeps in memory only where each record ends, the last texts appended and one block of
// the file last read: a million one-page letters hold some 8 MB instead of 60. Copies of a
// list share its texts: it is the one copy the window, its grid and the run share.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <iterator>
#include <memory>

namespace vd {

/// How much of a list's texts stays in memory: appended texts go on to its file in pieces
/// of `spill_bytes` (a list whose texts stay below it has no file), and a record on the file
/// is read with the `read_bytes` that follow it. Tests make both small.
struct record_memory {
    qsizetype spill_bytes = qsizetype(4) << 20;
    qsizetype read_bytes = qsizetype(256) << 10;
};
/// The sizes new lists take (and data files are read in pieces of read_bytes).
record_memory& record_memory_limits();

class record_list {
public:
    record_list() = default;
    record_list(const QStringList& texts); // NOLINT: a list of texts is a list of records
    record_list(std::initializer_list<QString> texts);

    qsizetype size() const { return count_; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return count_ == 0; }
    bool empty() const { return count_ == 0; }

    /// Record i (from 0); i must be in the list.
    QString operator[](qsizetype i) const;
    QString at(qsizetype i) const { return (*this)[i]; }
    /// Record i, or the empty text when i is not in the list.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? (*this)[i] : QString(); }
    QString first() const { return (*this)[0]; }

    void append(const QString& text);
    record_list& operator<<(const QString& text)
    {
        append(text);
        return *this;
    }
    /// Replaces record i.
    void set(qsizetype i, const QString& text);
    void clear();
    /// The size of the records' texts together, in UTF-8.
    qsizetype text_size() const;
    /// What the list keeps in memory for its records, in bytes (its texts on its file not
    /// counted).
    qsizetype held_bytes() const;
    /// False once a text could not be read back from the list's file (it read as empty).
    bool intact() const;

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

    friend bool operator==(const record_list& a, const record_list& b);
    friend bool operator==(const record_list& a, const QStringList& b) { return a == record_list(b); }

    class store;

private:
    /// The store this list may append to: its own, copied first when another list shares it.
    store& own_store();

    std::shared_ptr<store> store_; // shared by copies; only appended to while not shared
    qsizetype count_ = 0;          // the store's first count_ records are this list's
    QHash<qsizetype, QString> replaced_;
};

/// For test failure messages.
void PrintTo(const record_list& list, std::ostream* out);

} // namespace vd

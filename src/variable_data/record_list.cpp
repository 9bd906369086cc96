#include "variable_data/record_list.h"

#include <QDir>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <ostream>
#include <unistd.h>

namespace vd {

record_memory& record_memory_limits()
{
    static record_memory limits;
    return limits;
}

// The texts of a list: those before `filed_` on the file, the rest in `tail_`. A text never
// straddles the two (the tail goes to the file whole, after a record). Appended to only by
// the one list that holds it; read by all its copies, from any thread.
class record_list::store {
public:
    store() : limits_(record_memory_limits()) {}
    store(const store&) = delete;
    store& operator=(const store&) = delete;
    ~store()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    qsizetype count() const { return static_cast<qsizetype>(ends_.size()); }
    qint64 text_size() const { return filed_ + tail_.size(); }

    void append(const QString& text)
    {
        // Encoded a piece at a time into room for its UTF-16 units (all a text of ASCII
        // needs): a long text is not held again at the three bytes a unit that encoding it
        // whole asks for.
        // The room grows by doubling: grown to just what each text needs, every append
        // would copy the whole tail.
        constexpr qsizetype piece = qsizetype(64) << 10;
        if (const qsizetype need = tail_.size() + text.size(); need > tail_.capacity())
            tail_.reserve(std::max(need, 2 * tail_.capacity()));
        QStringEncoder utf8(QStringEncoder::Utf8);
        for (qsizetype at = 0; at < text.size(); at += piece)
            tail_ += utf8.encode(QStringView(text).sliced(at, std::min(piece, text.size() - at)));
        ends_.push_back(text_size());
        if (tail_.size() >= limits_.spill_bytes && !no_file_)
            file_tail();
    }

    QString text(qsizetype i) const
    {
        const qint64 from = i == 0 ? 0 : ends_[static_cast<std::size_t>(i - 1)];
        const qint64 to = ends_[static_cast<std::size_t>(i)];
        if (from >= filed_)
            return QString::fromUtf8(tail_.constData() + (from - filed_), static_cast<qsizetype>(to - from));
        const std::lock_guard<std::mutex> lock(read_mutex_);
        if (from < block_from_ || to > block_from_ + block_.size()) {
            const qint64 length = std::min<qint64>(std::max<qint64>(to - from, limits_.read_bytes), filed_ - from);
            block_from_ = -1;
            block_.resize(static_cast<qsizetype>(length));
            if (!read_at(block_.data(), length, from)) {
                block_.clear();
                intact_ = false;
                return {};
            }
            block_from_ = from;
        }
        return QString::fromUtf8(block_.constData() + (from - block_from_), static_cast<qsizetype>(to - from));
    }

    qsizetype held_bytes() const
    {
        const std::lock_guard<std::mutex> lock(read_mutex_);
        return static_cast<qsizetype>(ends_.size() * sizeof(qint64)) + tail_.capacity() + block_.capacity();
    }

    bool intact() const
    {
        const std::lock_guard<std::mutex> lock(read_mutex_);
        return intact_;
    }

private:
    // The tail appended to the file, which is made on the first call: unnamed (removed from
    // its folder as soon as it is open), readable by its owner alone. Where no file can be
    // made or written, the texts stay in memory.
    void file_tail()
    {
        if (fd_ < 0) {
            QByteArray name = QDir(QDir::tempPath()).filePath(QStringLiteral("vexa-records-XXXXXX")).toLocal8Bit();
            fd_ = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd_ < 0) {
                no_file_ = true;
                return;
            }
            ::unlink(name.constData());
        }
        qint64 done = 0;
        while (done < tail_.size()) {
            const ssize_t n = ::pwrite(fd_, tail_.constData() + done, static_cast<std::size_t>(tail_.size() - done),
                                       static_cast<off_t>(filed_ + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // What was written stays unused: the whole tail is kept in memory.
                no_file_ = true;
                return;
            }
            done += n;
        }
        filed_ += tail_.size();
        tail_.clear();
        tail_.reserve(limits_.spill_bytes);
    }

    bool read_at(char* to, qint64 length, qint64 at) const
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd_, to + done, static_cast<std::size_t>(length - done),
                                      static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    const record_memory limits_;
    std::deque<qint64> ends_; // where each record's text ends; grown block by block
    QByteArray tail_;
    qint64 filed_ = 0; // the texts' bytes on the file
    int fd_ = -1;
    bool no_file_ = false;

    mutable std::mutex read_mutex_;
    mutable QByteArray block_; // the file's bytes from block_from_ last read
    mutable qint64 block_from_ = -1;
    mutable bool intact_ = true;
};

record_list::record_list(const QStringList& texts)
{
    for (const QString& t : texts)
        append(t);
}

record_list::record_list(std::initializer_list<QString> texts)
{
    for (const QString& t : texts)
        append(t);
}

QString record_list::operator[](qsizetype i) const
{
    if (!replaced_.isEmpty())
        if (const auto it = replaced_.constFind(i); it != replaced_.constEnd())
            return it.value();
    return store_->text(i);
}

record_list::store& record_list::own_store()
{
    if (store_ && store_.use_count() == 1 && store_->count() == count_)
        return *store_;
    auto own = std::make_shared<store>();
    for (qsizetype i = 0; i < count_; ++i)
        own->append(store_->text(i));
    store_ = std::move(own);
    return *store_;
}

void record_list::append(const QString& text)
{
    own_store().append(text);
    ++count_;
}

void record_list::set(qsizetype i, const QString& text)
{
    replaced_.insert(i, text);
}

void record_list::clear()
{
    store_.reset();
    count_ = 0;
    replaced_.clear();
}

qsizetype record_list::text_size() const
{
    if (!store_)
        return 0;
    if (store_->count() == count_ && replaced_.isEmpty())
        return static_cast<qsizetype>(store_->text_size());
    qsizetype size = 0;
    for (qsizetype i = 0; i < count_; ++i)
        size += (*this)[i].toUtf8().size();
    return size;
}

qsizetype record_list::held_bytes() const
{
    qsizetype replaced = 0;
    for (auto it = replaced_.constBegin(); it != replaced_.constEnd(); ++it)
        replaced += it.value().capacity() * 2;
    return (store_ ? store_->held_bytes() : 0) + replaced;
}

bool record_list::intact() const
{
    return !store_ || store_->intact();
}

QStringList record_list::to_list() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out << (*this)[i];
    return out;
}

bool operator==(const record_list& a, const record_list& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

void PrintTo(const record_list& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << '}';
}

} // namespace vd

#include "engine/bounded_open.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::detail {

namespace {

using clock = std::chrono::steady_clock;

// A file read through a few cached blocks with pread. qpdf reads a document in small
// pieces at offsets all over the file (its tokenizer refills 128 bytes at a time, after a
// seek); through stdio each of those seeks dropped the buffer and cost a system call or
// two. Here a seek only moves the position, and a read is a copy out of a block unless
// the block is not there yet. Reads past the end give nothing, as a file's do; the size is
// taken when the file is opened.
class paged_file final : public InputSource {
public:
    explicit paged_file(const std::filesystem::path& file) : name_(file.string())
    {
        fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "open " + name_);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            const int why = errno;
            ::close(fd_);
            throw std::system_error(why, std::generic_category(), "stat " + name_);
        }
        size_ = st.st_size;
    }
    ~paged_file() override { ::close(fd_); }
    paged_file(const paged_file&) = delete;
    paged_file& operator=(const paged_file&) = delete;

    qpdf_offset_t findAndSkipNextEOL() override
    {
        // The offset of the next end-of-line character; the position moves past it and
        // every \r or \n that follows. At the end of the file: the end, and it stays there.
        at_most_end();
        qpdf_offset_t at = pos_;
        while (at < size_) {
            const std::string_view b = block_at(at);
            const char* p = static_cast<const char*>(std::memchr(b.data(), '\n', b.size()));
            const char* r = static_cast<const char*>(std::memchr(b.data(), '\r', p ? p - b.data() : b.size()));
            if (r)
                p = r;
            if (!p) {
                at += static_cast<qpdf_offset_t>(b.size());
                continue;
            }
            const qpdf_offset_t eol = at + (p - b.data());
            qpdf_offset_t next = eol + 1;
            while (next < size_) {
                const char c = byte_at(next);
                if (c != '\r' && c != '\n')
                    break;
                ++next;
            }
            last_offset = std::min(next, size_);
            pos_ = next;
            return eol;
        }
        pos_ = size_;
        last_offset = pos_;
        return pos_;
    }
    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return pos_; }
    void seek(qpdf_offset_t offset, int whence) override
    {
        qpdf_offset_t to = offset;
        if (whence == SEEK_END)
            to = size_ + offset;
        else if (whence == SEEK_CUR)
            to = pos_ + offset;
        else if (whence != SEEK_SET)
            throw std::logic_error(name_ + ": seek with an unknown origin");
        if (to < 0)
            throw std::system_error(EINVAL, std::generic_category(), name_ + ": seek before the start of the file");
        pos_ = to;
    }
    void rewind() override { pos_ = 0; }
    size_t read(char* buffer, size_t length) override
    {
        at_most_end();
        last_offset = pos_;
        size_t done = 0;
        while (done < length && pos_ < size_) {
            const std::size_t want = length - done;
            if (want >= block_size && pos_ % block_size == 0) {
                // A large read (a stream's data) goes straight to the caller's buffer.
                const std::size_t n = read_at(pos_, buffer + done, std::min<std::size_t>(want, to_end()));
                if (n == 0)
                    break;
                done += n;
                pos_ += static_cast<qpdf_offset_t>(n);
                continue;
            }
            const std::string_view b = block_at(pos_);
            if (b.empty())
                break;
            const std::size_t n = std::min(b.size(), want);
            std::memcpy(buffer + done, b.data(), n);
            done += n;
            pos_ += static_cast<qpdf_offset_t>(n);
        }
        return done;
    }
    void unreadCh(char) override
    {
        if (pos_ > 0)
            --pos_;
    }

private:
    // Four blocks of 16 KiB: qpdf's reads mostly come one after another, with a look back
    // now and then (a stream's length, an object a dictionary refers to). A block larger than
    // that reads no fewer bytes but keeps more of the file in memory, for each open file.
    static constexpr std::size_t block_size = 16 * 1024;
    static constexpr std::size_t blocks = 4;

    struct block {
        qpdf_offset_t start = -1;
        std::size_t size = 0;
        std::vector<char> data;
        std::uint64_t used = 0;
    };

    std::size_t to_end() const { return static_cast<std::size_t>(size_ - pos_); }

    // A read that starts past the end leaves the position at the end, as stdio's does.
    void at_most_end() { pos_ = std::min(pos_, size_); }

    std::size_t read_at(qpdf_offset_t offset, char* to, std::size_t length)
    {
        std::size_t done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd_, to + done, length - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw std::system_error(errno, std::generic_category(), "read " + name_);
            if (n == 0)
                break; // the file became shorter since it was opened
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    // What the file holds from `offset` to the end of its block (empty past the end).
    std::string_view block_at(qpdf_offset_t offset)
    {
        const qpdf_offset_t start = offset - offset % static_cast<qpdf_offset_t>(block_size);
        block* slot = &blocks_[0];
        for (block& b : blocks_) {
            if (b.start == start) {
                slot = &b;
                break;
            }
            if (b.used < slot->used)
                slot = &b;
        }
        if (slot->start != start) {
            slot->data.resize(block_size);
            slot->start = -1;
            slot->size = read_at(start, slot->data.data(), block_size);
            slot->start = start;
        }
        slot->used = ++clock_;
        const auto skip = static_cast<std::size_t>(offset - start);
        if (skip >= slot->size)
            return {};
        return {slot->data.data() + skip, slot->size - skip};
    }

    char byte_at(qpdf_offset_t offset) { return block_at(offset).front(); }

    std::string name_;
    int fd_ = -1;
    qpdf_offset_t size_ = 0;
    qpdf_offset_t pos_ = 0;
    std::array<block, blocks> blocks_;
    std::uint64_t clock_ = 0;
};

// A file as qpdf reads it, which stops every read once its deadline has passed or its
// cancel flag is set. The deadline is set only while a damaged file is repaired, and is
// measured on `now` (the steady clock when empty).
class deadline_source final : public InputSource {
public:
    deadline_source(const std::filesystem::path& file, const std::atomic<bool>* cancel, repair_clock now)
        : name_(file.string()), file_(std::make_shared<paged_file>(file)), cancel_(cancel), now_(std::move(now))
    {
    }

    clock::time_point now() const { return now_ ? now_() : clock::now(); }
    void set_deadline(std::optional<clock::time_point> deadline)
    {
        deadline_ = deadline;
        expired_ = false;
    }
    // Whether the deadline passed, also when qpdf caught what was thrown and went on.
    bool expired() const { return expired_; }
    // Whether the open was cancelled, likewise.
    bool cancelled() const { return cancelled_; }
    // The document reads on after its open, when the cancel flag may be gone.
    void forget_cancel() { cancel_ = nullptr; }

    qpdf_offset_t findAndSkipNextEOL() override
    {
        check();
        const qpdf_offset_t eol = file_->findAndSkipNextEOL();
        last_offset = file_->getLastOffset();
        return eol;
    }
    std::string const& getName() const override { return file_->getName(); }
    qpdf_offset_t tell() override { return file_->tell(); }
    void seek(qpdf_offset_t offset, int whence) override { file_->seek(offset, whence); }
    void rewind() override { file_->rewind(); }
    size_t read(char* buffer, size_t length) override
    {
        check();
        const size_t n = file_->read(buffer, length);
        last_offset = file_->getLastOffset();
        return n;
    }
    void unreadCh(char ch) override { file_->unreadCh(ch); }

private:
    void check()
    {
        if (cancel_ && cancel_->load()) {
            cancelled_ = true;
            throw open_cancelled(name_ + ": the open was cancelled");
        }
        if (deadline_ && now() > *deadline_) {
            expired_ = true;
            throw repair_too_long(name_ + ": the repair takes too long");
        }
    }

    std::string name_;
    std::shared_ptr<paged_file> file_;
    const std::atomic<bool>* cancel_;
    repair_clock now_;
    std::optional<clock::time_point> deadline_;
    bool expired_ = false;
    bool cancelled_ = false;
};

// Whether the file's first bytes hold the start of an object ("12 0 obj"): a file with a
// PDF header and none is no damaged PDF file but none at all.
bool holds_an_object(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string head(std::size_t{64} << 10, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    static const std::regex object(R"((^|\s)\d+\s+\d+\s+obj\b)");
    return std::regex_search(head, object);
}

bool password_refused(const std::exception& e)
{
    const auto* q = dynamic_cast<const QPDFExc*>(&e);
    return q && q->getErrorCode() == qpdf_e_password;
}

} // namespace

std::shared_ptr<InputSource> file_source(const std::filesystem::path& file)
{
    return std::make_shared<paged_file>(file);
}

bool tells_of_rebuilt_table(const QPDFExc& warning)
{
    return warning.getMessageDetail().find("reconstruct cross-reference table") != std::string::npos;
}

bool rebuilt_table(QPDF& pdf)
{
    if (!pdf.anyWarnings())
        return false;
    // Taking qpdf's warnings clears them: they are given back, for whoever asks next.
    const std::vector<QPDFExc> kept = pdf.getWarnings();
    for (const QPDFExc& w : kept)
        pdf.warn(w);
    return std::ranges::any_of(kept, tells_of_rebuilt_table);
}

opened_pdf open_pdf(const std::filesystem::path& file, const char* password, std::chrono::milliseconds repair_limit,
                    const std::function<void(QPDF&)>& read, const std::atomic<bool>* cancel, const repair_clock& now)
{
    const auto attempt = [&](bool recover) {
        auto source = std::make_shared<deadline_source>(file, cancel, now);
        auto pdf = std::make_shared<QPDF>();
        pdf->setSuppressWarnings(true);
        pdf->setAttemptRecovery(recover);
        if (recover)
            source->set_deadline(source->now() + repair_limit);
        try {
            pdf->processInputSource(source, password);
            read(*pdf);
        } catch (...) {
            if (!source->expired() && !source->cancelled())
                throw;
        }
        if (source->cancelled())
            throw open_cancelled(file.string() + ": the open was cancelled");
        if (source->expired())
            throw repair_too_long(file.string() + ": the repair takes too long");
        source->set_deadline(std::nullopt);
        source->forget_cancel();
        pdf->setAttemptRecovery(true);
        return pdf;
    };
    std::shared_ptr<QPDF> first;
    try {
        first = attempt(false);
        // Read without a word from qpdf: nothing in the file was found amiss.
        if (!first->anyWarnings())
            return {first, false};
    } catch (const open_cancelled&) {
        throw;
    } catch (const std::exception& e) {
        if (password_refused(e))
            throw;
    }
    if (!first) {
        try {
            auto pdf = attempt(true);
            return {pdf, true};
        } catch (const QPDFExc& e) {
            if (e.getErrorCode() != qpdf_e_damaged_pdf || !holds_an_object(file))
                throw;
            throw repair_failed(file.string() + ": " + e.getMessageDetail());
        }
    }
    // Read, with warnings. Where qpdf's recovery finds more (an object the table gives
    // wrong, found by its number), the file is read as repaired; otherwise as it was.
    try {
        auto pdf = attempt(true);
        const bool repaired = rebuilt_table(*pdf);
        return {pdf, repaired};
    } catch (const open_cancelled&) {
        throw;
    } catch (const std::exception&) {
    }
    read(*first);
    return {first, false};
}

} // namespace engine::detail

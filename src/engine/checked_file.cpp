#include "engine/checked_file.h"

#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <system_error>
#include <utility>

namespace engine::detail {

namespace {
// QPDFWriter hands over many small pieces; a larger buffer than stdio's default block
// means fewer system calls (64 KiB: a 3 MB file in about 50 writes, where more buffer
// saves no time that can be measured and only stays in memory while the writer works).
// stdio takes a size only with a buffer given (without one it makes its default block),
// so the file has its own.
constexpr std::size_t buffer_size = 64 * 1024;
} // namespace

checked_file::checked_file(const std::filesystem::path& target)
    : Pipeline("checked file", nullptr), name_(target.string()), out_(target)
{
    if (!out_.open() || !(file_ = out_.stream()))
        fail(out_.error() ? out_.error().value() : EIO);
    buffer_ = std::make_unique<char[]>(buffer_size);
    std::setvbuf(file_, buffer_.get(), _IOFBF, buffer_size);
}

checked_file::~checked_file()
{
    out_.discard();
}

void checked_file::fail(int code) const
{
    throw std::system_error(code, std::generic_category(), name_);
}

// Nothing is thrown while QPDFWriter writes: it finishes its pipelines in destructors,
// where an exception would end the program. The first refusal is kept, nothing more is
// written, and close() throws it.
void checked_file::write(unsigned char const* data, size_t len)
{
    if (!error_ && len > 0 && std::fwrite(data, 1, len, file_) != len)
        error_ = errno ? errno : EIO;
}

// QPDFWriter finishes its pipeline stack each time it has written a stream (thousands of
// times a file), and a flush each time would cut every write into a system call of about
// a kilobyte. The buffer is flushed when the file is closed instead; the writer's last
// finish comes before that, and nothing reads the file meanwhile.
void checked_file::finish() {}

void checked_file::close()
{
    // What is still buffered reaches the system here: the last block of a file that no
    // longer fits fails in this flush.
    if (!error_ && file_ && std::fflush(file_) != 0)
        error_ = errno ? errno : EIO;
    if (error_) {
        out_.discard();
        file_ = nullptr;
        fail(error_);
    }
}

void checked_file::put_in_place()
{
    close();
    file_ = nullptr;
    // Some file systems tell a refused write only when the file is closed.
    if (!out_.put_in_place())
        fail(out_.error() ? out_.error().value() : EIO);
}

void write_checked(QPDFWriter& writer, const std::filesystem::path& target)
{
    checked_file out(target);
    writer.setOutputPipeline(&out);
    writer.write();
    out.put_in_place();
}

} // namespace engine::detail

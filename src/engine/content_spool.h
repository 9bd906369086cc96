#pragma once
// Where the compressed content of finished pages waits for the write.
#include <qpdf/Pipeline.hh>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::detail {

// An unnamed file (gone when closed, also after a crash) that finished pages' compressed
// content is appended to by the worker thread and read back, range by range, when the
// document is written.
struct content_spool {
    int fd = -1;
    std::uint64_t end = 0; // the worker's alone

    ~content_spool()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // In the output's folder (its disk takes the output anyway), else the system's
    // temporary folder; nullptr when neither can have one.
    static std::shared_ptr<content_spool> make(const std::optional<std::filesystem::path>& output)
    {
        auto spool = std::make_shared<content_spool>();
        if (output) {
            const std::filesystem::path folder = output->has_parent_path() ? output->parent_path() : ".";
            spool->fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        }
        if (spool->fd < 0)
            if (std::FILE* f = std::tmpfile()) {
                spool->fd = ::dup(fileno(f));
                std::fclose(f);
            }
        return spool->fd >= 0 ? spool : nullptr;
    }
    // Appends bytes; false when they could not all be written.
    bool append(std::string_view bytes, std::uint64_t& offset)
    {
        offset = end;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(end + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        end += done;
        return true;
    }
    // Sends `size` bytes from `offset` down the pipeline and finishes it.
    void copy(std::uint64_t offset, std::uint64_t size, Pipeline& to) const
    {
        std::array<unsigned char, 64 * 1024> buffer;
        while (size > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
            const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw std::runtime_error(std::string("reading back page content: ") +
                                         (n < 0 ? std::strerror(errno) : "the spool file is short"));
            to.write(buffer.data(), static_cast<std::size_t>(n));
            offset += static_cast<std::uint64_t>(n);
            size -= static_cast<std::uint64_t>(n);
        }
        to.finish();
    }
};

} // namespace engine::detail

#include "engine/file_beside.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <utility>

namespace engine {

namespace {

constexpr std::size_t id_length = 12;
constexpr std::size_t maker_digits = 8;

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool ends_with(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the process `pid` runs (or may: one we may not signal runs too).
bool still_runs(long pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return pid <= 0; // no process has such an id; 0 is no id of ours either
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string proc_link(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

std::string temporary_id()
{
    thread_local std::mt19937 random{std::random_device{}()};
    char text[id_length + 1];
    std::snprintf(text, sizeof text, "%08lx%04x", static_cast<unsigned long>(::getpid()) & 0xffffffffUL,
                  static_cast<unsigned>(random() & 0xffffU));
    return std::string(text, id_length);
}

std::filesystem::path temporary_beside(const std::filesystem::path& file)
{
    return file.parent_path() / ("." + file.filename().string() + "." + temporary_id() + ".tmp");
}

bool is_temporary_name(const std::string& name, std::string* output, long* maker)
{
    std::string stem = name;
    for (const std::string_view extra : {".part", ".group"})
        if (ends_with(stem, extra)) {
            stem.resize(stem.size() - extra.size());
            break;
        }
    // "." + output + "." + 12 hex digits + ".tmp", the output's name not empty.
    constexpr std::string_view tail = ".tmp";
    if (stem.size() < 1 + 1 + 1 + id_length + tail.size() || stem.front() != '.' || !ends_with(stem, tail))
        return false;
    const std::size_t id_at = stem.size() - tail.size() - id_length;
    if (stem[id_at - 1] != '.')
        return false;
    for (std::size_t i = id_at; i < id_at + id_length; ++i)
        if (!is_hex_digit(stem[i]))
            return false;
    if (output)
        *output = stem.substr(1, id_at - 2);
    if (maker)
        *maker = std::stol(stem.substr(id_at, maker_digits), nullptr, 16);
    return true;
}

void remove_stale_temporaries(const std::filesystem::path& folder,
                              const std::function<bool(const std::string& name, const std::string& output)>& own_left_over,
                              std::string_view output_prefix, bool folders)
{
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return;
    const long self = ::getpid();
    // The folder is read as it is stored (no sorted listing, no file information for each
    // entry): it may hold thousands of files, and a hot folder writes into it for every one.
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.')
            continue;
        long maker = 0;
        std::string output;
        if (!is_temporary_name(entry->d_name, &output, &maker))
            continue;
        if (!output_prefix.empty() &&
            output.compare(std::min(output.find_first_not_of('.'), output.size()), output_prefix.size(), output_prefix) != 0)
            continue;
        if (maker == self ? !(own_left_over && own_left_over(entry->d_name, output)) : still_runs(maker))
            continue;
        bool regular = entry->d_type == DT_REG;
        bool directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) { // a file system that does not say
            struct stat info {};
            const bool known = ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
            regular = known && S_ISREG(info.st_mode);
            directory = known && S_ISDIR(info.st_mode);
        }
        if (regular) {
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
        } else if (directory && folders) {
            std::error_code ignored; // links inside are removed, never followed
            std::filesystem::remove_all(folder / entry->d_name, ignored);
        }
    }
    ::closedir(listing);
}

file_beside::file_beside(std::filesystem::path target) : target_(std::move(target)) {}

file_beside::~file_beside()
{
    discard();
}

bool file_beside::fail(int code)
{
    if (!error_)
        error_ = std::error_code(code ? code : EIO, std::generic_category());
    return false;
}

bool file_beside::open(const std::filesystem::path& fallback)
{
    discard();
    error_.clear();
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // The file is named later through the process's own link to it: without /proc it
    // could not be, and is made with a name instead.
    if (fd_ >= 0 && ::access(proc_link(fd_).c_str(), F_OK) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ >= 0) {
        // An unnamed file takes the folder's default mode less the process's umask, as
        // a named one is made.
        unnamed_ = true;
        return true;
    }
    named_ = fallback.empty() ? temporary_beside(target_) : fallback;
    fd_ = ::open(named_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        const int code = errno;
        named_.clear();
        return fail(code);
    }
    return true;
}

std::FILE* file_beside::stream()
{
    if (!stream_ && fd_ >= 0) {
        stream_ = ::fdopen(fd_, "wb");
        if (!stream_)
            fail(errno);
    }
    return stream_;
}

bool file_beside::write(const void* bytes, std::size_t size)
{
    if (error_ || fd_ < 0)
        return fail(EBADF);
    if (stream_)
        return std::fwrite(bytes, 1, size, stream_) == size || fail(errno);
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd_, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::filesystem::path file_beside::readable_path() const
{
    if (fd_ < 0)
        return {};
    return unnamed_ ? std::filesystem::path(proc_link(fd_)) : named_;
}

void file_beside::close_descriptor()
{
    if (stream_) {
        if (std::fclose(std::exchange(stream_, nullptr)) != 0)
            fail(errno);
        fd_ = -1;
    } else if (fd_ >= 0) {
        if (::close(std::exchange(fd_, -1)) != 0)
            fail(errno);
    }
}

bool file_beside::put_in_place()
{
    if (fd_ < 0)
        return fail(EBADF);
    // What is still buffered reaches the system here: the last block of a file that no
    // longer fits fails in this flush.
    if (stream_ && std::fflush(stream_) != 0)
        fail(errno);
    if (error_) {
        discard();
        return false;
    }
    if (!unnamed_) {
        // Some file systems tell a refused write only when the file is closed.
        close_descriptor();
        std::error_code moved;
        if (!error_)
            std::filesystem::rename(named_, target_, moved);
        if (error_ || moved) {
            if (moved)
                fail(moved.value());
            std::error_code ignored;
            std::filesystem::remove(named_, ignored);
            named_.clear();
            return false;
        }
        named_.clear();
        return true;
    }
    // Named where it belongs in one step: at once when nothing has the name yet, else
    // beside it first and renamed over the old file, which stays whole until then.
    const std::string self = proc_link(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno != EEXIST) {
            fail(errno);
            discard();
            return false;
        }
        const std::filesystem::path beside = temporary_beside(target_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, beside.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            fail(errno);
            discard();
            return false;
        }
        std::error_code moved;
        std::filesystem::rename(beside, target_, moved);
        if (moved) {
            std::error_code ignored;
            std::filesystem::remove(beside, ignored);
            fail(moved.value());
            discard();
            return false;
        }
    }
    close_descriptor();
    unnamed_ = false;
    return !error_;
}

void file_beside::discard()
{
    close_descriptor();
    if (!named_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(named_, ignored);
        named_.clear();
    }
    unnamed_ = false;
}

} // namespace engine

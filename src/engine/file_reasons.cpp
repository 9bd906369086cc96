/*
 * Asks the system what stands in the way of reading or replacing a file and turns the answer into
 * a short reason. The read check looks at the type, then tries an open, passing error codes to the
 * shared wording at the end; the replace check looks at the name, the file's write bits, then its
 * folder. Both describe the moment of the call, so a later open or rename can still fail.
 */
#include "engine/file_reasons.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

std::string refused_read(int code)
{
    // Handled before the shared wording, which would say only "permission is denied" without
    // naming reading.
    if (code == EACCES || code == EPERM)
        return "permission to read it is denied";
    return refusal_words(std::error_code(code, std::generic_category()));
}

} // namespace

std::string unreadable_reason(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "the file does not exist" : refused_read(errno);
    if (S_ISDIR(st.st_mode))
        return "it is a folder, not a file";
    if (!S_ISREG(st.st_mode))
        return "it is not a file";
    // Opening it is the one true test: the permission bits, the access lists and what the
    // system lets this user do all have their say.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refused_read(errno);
    ::close(fd);
    return {};
}

replace_block what_blocks_replacing(const std::filesystem::path& target)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0)
        return replace_block::none;
    // The second call overwrites `st`, so from here a link is judged by what it points to: a link
    // to a folder gives `folder`.
    if (S_ISLNK(st.st_mode) && ::stat(target.c_str(), &st) != 0)
        return replace_block::none; // a link to nothing: the new file takes its name
    if (!S_ISREG(st.st_mode))
        return replace_block::folder;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return replace_block::read_only;
    // A bare name such as "out.pdf" has an empty parent path, so the current folder is checked.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return replace_block::folder_locked;
    return replace_block::none;
}

std::string refusal_words(std::error_code why)
{
    if (why == std::errc::no_space_on_device)
        return "the disk is full";
    if (why == std::errc::permission_denied || why == std::errc::operation_not_permitted)
        return "permission is denied";
    if (why == std::errc::read_only_file_system)
        return "the disk is read-only";
    if (why == std::errc::is_a_directory)
        return "it is a folder, not a file";
    if (why == std::errc::no_such_file_or_directory)
        return "the file does not exist";
    return why.message();
}

} // namespace engine

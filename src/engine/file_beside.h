#pragma once
// Files written beside their target and put in its place only when complete. Where the
// file system allows (Linux's O_TMPFILE) the file has no name at all until then, so a run
// killed midway leaves nothing behind; elsewhere it is written under a hidden temporary
// name, which the next run in that folder removes once the process that made it has ended.
//
//   engine::file_beside out(target);
//   if (!out.open()) ... out.error() ...
//   write(out.fd(), ...);                  // or through out.stream()
//   if (!out.put_in_place()) ... out.error() ...   // replaces an old target in one step
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

/// The id of a temporary name: twelve lower-case hex digits, the first eight the id of
/// this process, so that another run can tell whether its maker still runs.
std::string temporary_id();

/// ".<name>.<id>.tmp" beside `file` (hidden, with a fresh temporary_id).
std::filesystem::path temporary_beside(const std::filesystem::path& file);

/// Whether `name` (a file name, no folder) is one this program gives its temporary files:
/// ".<name>.<id>.tmp", maybe followed by ".part" or ".group". `output` gets the name of
/// the file it was for and `maker` the id of the process that made it.
bool is_temporary_name(const std::string& name, std::string* output = nullptr, long* maker = nullptr);

/// Removes the temporary files of this program's naming in `folder` whose process has
/// ended (a run that was killed): regular files only, none of a process that still runs.
/// Those of this process go only when `own_left_over` (given the file's name and the
/// output's) answers true. With `output_prefix`, only those for an output whose name, less
/// any leading dots, starts with it (the scratch files of one kind in a shared folder).
/// With `folders`, scratch folders of that naming go too, with what they hold.
void remove_stale_temporaries(
    const std::filesystem::path& folder,
    const std::function<bool(const std::string& name, const std::string& output)>& own_left_over = {},
    std::string_view output_prefix = {}, bool folders = false);

class file_beside {
public:
    explicit file_beside(std::filesystem::path target);
    ~file_beside(); // removes what was begun and not put in place
    file_beside(const file_beside&) = delete;
    file_beside& operator=(const file_beside&) = delete;

    /// Makes the file, unnamed where the folder's file system allows, else as
    /// temporary_beside(target) (or `fallback` when one is given). False with error() set.
    bool open(const std::filesystem::path& fallback = {});
    int fd() const { return fd_; }
    /// The file as a stdio stream (made once; it owns the descriptor from then on).
    std::FILE* stream();
    /// Writes all of `bytes`; false with error() set (the first refusal is kept).
    bool write(const void* bytes, std::size_t size);
    /// Flushes what is written and gives the file the target's name, replacing an old one
    /// in one step. False with error() set; the old target then stays as it was.
    bool put_in_place();
    /// Drops the file: nothing is put in place.
    void discard();

    /// A path by which the file reads while it is open (its name, or the process's own
    /// link to an unnamed file).
    std::filesystem::path readable_path() const;
    bool unnamed() const { return unnamed_; }
    std::error_code error() const { return error_; }
    const std::filesystem::path& target() const { return target_; }

private:
    bool fail(int code);
    void close_descriptor();

    std::filesystem::path target_;
    std::filesystem::path named_; // the temporary name, when the file has one
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    bool unnamed_ = false;
    std::error_code error_;
};

} // namespace engine

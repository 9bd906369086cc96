#pragma once
// Small helpers shared by tests: temporary folders, running command-line tools.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vexa_test {

/// A fresh folder under the system temporary folder, removed on destruction.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct command_result {
    int exit_code = -1;
    std::string output; // standard output and standard error together
};

/// Runs a program with arguments (no shell) and collects its output.
command_result run_command(const std::vector<std::string>& argv, int timeout_ms = 120000);

/// Ghostscript's separations (tiffsep) of one page of `pdf` at `dpi`, written into `folder`:
/// each plate's name ("Black", "Cyan", a spot's name) with the bytes of its TIFF; empty when
/// Ghostscript failed (its output in `messages`). Two pages that print the same ink on
/// every plate give the same bytes.
std::map<std::string, std::string> ghostscript_plates(const std::filesystem::path& pdf,
                                                      const std::filesystem::path& folder, int dpi = 300,
                                                      int page = 1, std::string* messages = nullptr);

/// How many fonts `pdffonts` lists for `pdf` (those of its pages and of their annotations);
/// -1 when it cannot read the file.
int font_count(const std::filesystem::path& pdf);

/// run_command's result and how much memory the child held at most (its peak resident
/// set, as the system counts it, in KiB).
struct measured_command : command_result {
    long peak_kib = -1;
};

/// Runs a program as run_command does, in a child of this process whose peak memory is
/// read when it ends.
measured_command run_measured(const std::vector<std::string>& argv);

/// A field of this process's /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
long status_kib(const char* field);

/// The folder of committed test fixtures.
std::filesystem::path test_data(const std::string& name = {});

/// The names of what a folder holds, sorted.
std::vector<std::string> folder_entries(const std::filesystem::path& folder);

/// Reads a whole file (binary); empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

/// The lines of a table file but its empty lines and comments ("#" first), each split at
/// its tabs.
std::vector<std::vector<std::string>> table_rows(const std::filesystem::path& path);

/// The streams of a PDF stored as zero bytes under a filter (no data for the filter to
/// decode: readers warn of data cut short), as " N 0 R" each; " unreadable" when qpdf cannot
/// read the file; empty when there is none.
std::string empty_filtered_streams(const std::filesystem::path& pdf);

/// A written PDF's bytes with its file identifier blanked (every writing gets a new one),
/// for comparing two writings of the same output.
std::string read_pdf_without_id(const std::filesystem::path& path);

/// What is broken in a PDF made by lined_pdf.
enum class pdf_damage { none, startxref, object_offsets };

/// A PDF of `pages` pages whose content streams hold `lines` short lines each (an empty
/// path each), with its cross-reference data broken as `damage` says: a startxref that
/// points nowhere, or every object's offset a few bytes off. Repairing such a file scans
/// it line by line, so many lines make a repair that takes long.
std::string lined_pdf(int pages, int lines, pdf_damage damage);

/// A clock that moves on `step` each time it is read and stands still in between. An
/// engine given it as its repair clock reads it at each read of the file while a repair
/// runs, so that the repair limit counts reads: the same in every build, on a fast
/// machine or a busy one.
std::function<std::chrono::steady_clock::time_point()> stepping_clock(std::chrono::microseconds step);

/// A PDF of `objects` (object 1 the catalogue) with one classic cross-reference table;
/// every offset in it `offset_shift` bytes off and its startxref `startxref_shift` bytes
/// off when those are not 0.
std::string classic_pdf(const std::vector<std::string>& objects, std::size_t offset_shift = 0,
                        std::size_t startxref_shift = 0);

/// Predictor rows of `columns` bytes (the text padded with blanks to whole rows), each after
/// its PNG predictor byte `type`: 2 (Up) stores each byte less the one above it, any other
/// type the bytes as they are.
std::string png_rows(std::string text, std::size_t columns, char type = 0);
/// Rows of `columns` bytes (padded the same way) under the TIFF predictor: each byte less the
/// one before it in its row.
std::string tiff_rows(std::string text, std::size_t columns);
/// RunLength runs of at most 128 bytes, and the end code when `end`.
std::string run_length(const std::string& bytes, bool end = true);
/// LZW data of `bytes`, each byte a code of its own between a clear and an end code, each
/// code as wide as a decoder's table then makes it: growing a code early, or one code later
/// without `early_change` (/EarlyChange 0). At most 3000 bytes: the table never fills.
std::string lzw_literals(const std::string& bytes, bool early_change = true);
/// `lines` comment lines of content, of digits that follow no pattern: what Flate data
/// cannot make much shorter.
std::string digit_comments(int lines);

/// Keeps the calling thread to the first `count` of the CPUs it may use while it lives (its
/// affinity mask, as taskset gives one), and gives the whole mask back after. `ok()` is
/// false, and nothing changes, when the thread may not use that many.
class cpu_limit {
public:
    explicit cpu_limit(int count);
    ~cpu_limit();
    cpu_limit(const cpu_limit&) = delete;
    cpu_limit& operator=(const cpu_limit&) = delete;
    bool ok() const { return ok_; }
    /// How many CPUs the thread may use without a limit.
    static int allowed();

private:
    std::vector<unsigned char> before_; // the mask as it was (a cpu_set_t)
    bool ok_ = false;
};

/// What a child process sent back; 77 is the exit code of a child that could not set up
/// what its case needs.
struct child_result {
    int exit_code = -1;
    std::string text;
};

/// Runs `body` in a child process (so a file size limit or a mount stays there) and
/// returns what it hands back.
child_result in_child(const std::function<std::string()>& body);

/// Makes `folder` a small file system of its own (a tmpfs of `size`, as mount's "size="
/// takes it: "64k") in a mount namespace of this process: a disk that fills up. Call it in
/// a child (in_child); false when the system does not let it.
bool mount_small_disk(const std::filesystem::path& folder, const std::string& size = "64k");

/// Permissions as a user has them: root reads a file of mode 000 and writes in a folder
/// of mode 555, so a test of what a user may not do runs its program without the powers
/// that pass file modes by (reading, writing and entering what a mode forbids). It stays
/// the tests' own user, so it starts wherever the tests do: from a build folder in root's
/// home as from one in a shared folder.
struct plain_user {
    /// Why `program` cannot be run so here, for the test to skip with; empty when it can:
    /// when the system lets a process give those powers up, a file of mode 000 is then
    /// closed to it, and `program` may still be run.
    static std::string unavailable(const std::filesystem::path& program);
    /// run_command's run of `argv` without those powers.
    static command_result run(const std::vector<std::string>& argv, int timeout_ms = 120000);
};

/// Runs `f` with the process's file-size limit at `bytes` (and SIGXFSZ ignored), so that a
/// write past it fails as on a full disk; the limit and the signal are restored after.
void with_file_size_limit(unsigned long bytes, const std::function<void()>& f);

/// Runs `f` with the C library's numbers in a locale that writes and reads a decimal comma
/// (German, as under such a desktop), built for the test; the previous number locale is
/// restored after. False, and `f` not run, where the system cannot build one.
bool with_comma_numbers(const std::function<void()>& f);

} // namespace vexa_test

#pragma once
// Opening a PDF file so that a damaged one cannot keep the program busy for long: qpdf's
// repair of a file whose cross-reference table is broken scans the file line by line,
// which took over half a minute on a large file.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

class QPDF;
class QPDFExc;
class InputSource;

namespace engine::detail {

// How long the repair of one damaged file may take while it is opened.
inline constexpr std::chrono::milliseconds default_repair_limit{5000};

// The clock a repair's time is measured on; empty: the steady clock.
using repair_clock = std::function<std::chrono::steady_clock::time_point()>;

// Thrown by open_pdf when a file that does not open as it says could not be repaired.
struct repair_failed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown by open_pdf when the repair of a damaged file took longer than its limit.
struct repair_too_long : repair_failed {
    using repair_failed::repair_failed;
};

// Thrown by open_pdf when its cancel flag turned true while the file was read.
struct open_cancelled : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A document open_pdf opened, and whether qpdf had to rebuild its cross-reference table
// from the objects it found in the file to read it: objects the table could not give
// may then be missing from it.
struct opened_pdf {
    std::shared_ptr<QPDF> pdf;
    bool repaired = false;
};

// Opens `file` and runs `read` on it (what the open needs of its pages), first as the
// file says with qpdf's recovery off, which is quick whether or not the file is sound;
// when that fails, or qpdf warned while it read (an object not where the table says is
// read as null then), once more with recovery on, for at most `repair_limit`. A file
// that read with warnings and cannot be read better stays as the first read gave it.
// The document returned has recovery on, as qpdf has by default. Throws what qpdf threw
// (a password it refused), repair_failed or repair_too_long. `cancel`, when given, may
// be set from another thread: the next read of the file then stops the open with
// open_cancelled. The limit is checked at each read of the file, on `now` when given.
opened_pdf open_pdf(const std::filesystem::path& file, const char* password, std::chrono::milliseconds repair_limit,
                    const std::function<void(QPDF&)>& read, const std::atomic<bool>* cancel = nullptr,
                    const repair_clock& now = {});

// Whether qpdf rebuilt the cross-reference table of the document it read, by the warnings
// it kept since they were last taken (it does so also after the open, when it reads an
// object the table does not give right). The warnings are left as they were.
bool rebuilt_table(QPDF& pdf);
// Whether one of qpdf's warnings tells that it rebuilt the table.
bool tells_of_rebuilt_table(const QPDFExc& warning);

// The file as qpdf reads it here: through a few blocks read with pread, so that qpdf's many
// small reads at scattered offsets cost a copy instead of system calls.
std::shared_ptr<InputSource> file_source(const std::filesystem::path& file);

} // namespace engine::detail

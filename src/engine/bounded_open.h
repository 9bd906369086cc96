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
class InputSource;

namespace engine::detail {

// How long the repair of one damaged file may take while it is opened.
inline constexpr std::chrono::milliseconds default_repair_limit{5000};

// Thrown by open_pdf when the repair of a damaged file took longer than its limit.
struct repair_too_long : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown by open_pdf when its cancel flag turned true while the file was read.
struct open_cancelled : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Opens `file` and runs `read` on it (what the open needs of its pages), first as the
// file says with qpdf's recovery off, which is quick whether or not the file is sound;
// when that fails, once more with recovery on, for at most `repair_limit`. The document
// returned has recovery on, as qpdf has by default. Throws what qpdf threw, or
// repair_too_long. `cancel`, when given, may be set from another thread: the next read
// of the file then stops the open with open_cancelled.
std::shared_ptr<QPDF> open_pdf(const std::filesystem::path& file, const char* password,
                               std::chrono::milliseconds repair_limit, const std::function<void(QPDF&)>& read,
                               const std::atomic<bool>* cancel = nullptr);

// The file as qpdf reads it here: through a few blocks read with pread, so that qpdf's many
// small reads at scattered offsets cost a copy instead of system calls.
std::shared_ptr<InputSource> file_source(const std::filesystem::path& file);

} // namespace engine::detail

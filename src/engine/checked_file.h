#pragma once
// Files the engine writes through QPDFWriter, with every write, flush and close checked.
#include <qpdf/Pipeline.hh>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

class QPDFWriter;

namespace engine::detail {

// qpdf's own file output does not check the flush that ends a file, so a disk that filled
// up on the last block left a cut-short file that was taken as written. This output keeps
// the system's reason (no space, a file size limit, no permission) from whichever write,
// flush or close fails first, and close() throws it as a std::system_error (as the
// constructor does when the file cannot be made).
class checked_file final : public Pipeline {
public:
    explicit checked_file(const std::filesystem::path& file);
    ~checked_file() override; // closes a file an exception left open
    checked_file(const checked_file&) = delete;
    checked_file& operator=(const checked_file&) = delete;

    void write(unsigned char const* data, size_t len) override;
    void finish() override; // nothing: the buffer goes out at close()
    void close();           // flushes and closes; throws the first refusal

private:
    [[noreturn]] void fail(int code) const;

    std::string name_;
    std::unique_ptr<char[]> buffer_; // the file's, outlives it
    std::FILE* file_ = nullptr;
    int error_ = 0; // the first refusal
};

// Writes what `writer` makes to `file` (created or truncated). Throws std::system_error
// when the system refused a write; the caller removes the partial file.
void write_checked(QPDFWriter& writer, const std::filesystem::path& file);

} // namespace engine::detail

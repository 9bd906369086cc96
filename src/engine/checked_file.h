#pragma once
// Files the engine writes through QPDFWriter, with every write, flush and close checked.
#include <qpdf/Pipeline.hh>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/file_beside.h"

class QPDFWriter;

namespace engine::detail {

// qpdf's own file output does not check the flush that ends a file, so a disk that filled
// up on the last block left a cut-short file that was taken as written. This output keeps
// the system's reason (no space, a file size limit, no permission) from whichever write or
// flush fails first, and close() throws it as a std::system_error (as the constructor does
// when the file cannot be made). The file is written beside its target with no name where
// the file system allows (file_beside), and takes the target's place only by
// put_in_place(): until then, and when it is dropped, the old target stays as it was.
class checked_file final : public Pipeline {
public:
    explicit checked_file(const std::filesystem::path& target);
    ~checked_file() override; // drops a file not put in place
    checked_file(const checked_file&) = delete;
    checked_file& operator=(const checked_file&) = delete;

    void write(unsigned char const* data, size_t len) override;
    void finish() override; // nothing: the buffer goes out at close()
    void close();           // flushes what is written; throws the first refusal
    /// Gives the file the target's name (replacing an old one in one step); throws the
    /// system's refusal.
    void put_in_place();
    /// A path by which the written file reads before it is put in place.
    std::filesystem::path readable_path() const { return out_.readable_path(); }

private:
    [[noreturn]] void fail(int code) const;

    std::string name_;
    std::unique_ptr<char[]> buffer_; // the file's, outlives it
    file_beside out_;
    std::FILE* file_ = nullptr; // out_'s stream
    int error_ = 0;             // the first refusal
};

// Writes what `writer` makes in place of `target` (made, or replaced in one step). Throws
// std::system_error when the system refused a write; the old target then stays.
void write_checked(QPDFWriter& writer, const std::filesystem::path& target);

} // namespace engine::detail

#pragma once
// The read-back check of a written file in bounded memory: the header, the end of the file
// (startxref and "%%EOF"), the cross-reference data (a classic table or a stream, read row
// by row and never kept), the trailer, the catalog, the page tree's root and the objects its
// kids name, each found in the cross-reference data. The file is read through a window of
// its bytes; what is held at once is the window, one object stream being read (the page
// tree's root with its kids, some 10 bytes a page) and a bounded batch of the kids waiting
// to be found in the cross-reference data: nothing that grows with the file's other objects.
//
// What the check does not follow (update sections, encryption, a page tree of several
// levels, filters other than Flate, indirect stream lengths) it leaves to a full reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine::detail {

struct written_file_check {
    enum class verdict {
        counted,      // reads cleanly: `pages` pages in a flat page tree
        unsound,      // does not read back as a PDF: `reason` says why
        not_followed, // a structure this check does not follow (`reason`): a full reader decides
    };
    verdict how = verdict::unsound;
    int pages = -1;
    std::int64_t objects = 0; // the size the cross-reference data give
    std::string reason;
    std::size_t most_held = 0; // the most bytes the check's own buffers held at once
};

/// Kids looked for in one pass over the cross-reference data.
inline constexpr std::size_t kids_per_pass = std::size_t{1} << 17;

written_file_check check_written_file(const std::filesystem::path& file);

} // namespace engine::detail

#pragma once
// Whether two writings of one output mean the same, whatever their bytes: the same pages
// with the same boxes, content and resources (objects compared by what they hold, streams
// by their decoded data, references to pages by the page's number), the same document
// parts (outlines, destinations, labels, metadata, layers, Info), identical renders on
// every plate and in RGB with both renderers (mutool draw, pdftoppm) and Ghostscript's
// separations (tiffsep), `qpdf --check` clean, no MuPDF warning the first writing did not
// give, and no larger.
#include <filesystem>
#include <string>
#include <vector>

namespace fidelity_test {

/// What tells `after` from `before` (the file written as it was until now); empty when
/// they mean the same. `work` is a folder for the renders.
std::vector<std::string> meaning_differences(const std::filesystem::path& before, const std::filesystem::path& after,
                                             const std::filesystem::path& work);

/// The objects a page holds, as text that two writings of the same page share: every
/// indirect object written out where it is referred to (once; again by its place), a
/// stream as its dictionary but for its length and filters and its decoded data, another
/// page as "page N". For the first `pages` pages of `file`; the document's own parts after
/// them.
std::vector<std::string> canonical_pages(const std::filesystem::path& file);

} // namespace fidelity_test

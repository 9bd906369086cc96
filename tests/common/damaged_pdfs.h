#pragma once
// PDF files whose cross-reference data are broken in the ways files reach a print shop,
// for the tests of every reader that must say when it could read a file only by repairing
// it, or could not read it at all.
#include <filesystem>
#include <string>
#include <vector>

namespace vexa_test {

/// Three A4 pages, each drawing its own compressed stream (objects 6 to 8) with the file's
/// one font (object 9): objects for classic_pdf.
std::vector<std::string> pages_with_a_font();

/// Two A4 pages at the foot of a page tree `levels` nodes deep, each node the one kid of the
/// node above it and the deepest holding both pages (a classic_pdf; `levels` 1: both pages
/// under the root). The pages inherit everything: the media box from the root, the crop box
/// [10 10 585 832] from the third node (or the deepest), the resources (the form /S, a blue
/// square of 100 points) from the node halfway down. Page 1 draws /S at (50, 50), page 2 at
/// (400, 650).
std::string deep_page_tree(int levels);

/// The largest object number a PDF may use (its trailer's /Size is at most 2^31 - 1).
constexpr long long largest_object_number = 2147483646;

/// Two A4 pages drawing a blue square (a classic_pdf of a few hundred bytes) and an update
/// section that gives page 1 the object numbered `number`, an empty form (/E in its
/// resources), and a second content stream drawing it.
std::string huge_object_number(long long number = largest_object_number);

/// Two A4 pages (a classic_pdf) writing "AAA" in a Type 3 font (object 5, one square glyph)
/// and drawing a blue square. With `self_named`, the font's own resources (a direct
/// dictionary inside it) name the font itself, as /F4; without, they are empty.
std::string type3_font_in_its_own_resources(bool self_named = true);

/// A few bytes of JBIG2 (embedded organisation) claiming a page of `width` x `height`
/// pixels and one generic region filling it, coded by nothing but a few arbitrary bytes,
/// which the decoder decodes pixel by pixel to the region's end.
std::string jbig2_bitmap(unsigned width, unsigned height);
/// One page of 200 x 200 points (a classic_pdf) that draws such a JBIG2 bitmap: as an image
/// of that size filling the page, or, with `as_content`, as the page's content stream itself.
std::string jbig2_page(unsigned width, unsigned height, bool as_content);

/// One page of 200 x 200 points that takes minutes to draw at 300 dpi: a hundred thousand
/// fills of the whole page (a few hundred bytes once compressed).
std::string endless_page();

/// Kinds of content a renderer cannot draw whole, each on a page of its own (lossy_page).
enum class lossy_content {
    none,            // a sound grey image: the page is drawn whole
    oversized_image, // an image of 70,000 x 1 pixels, past the renderer's 65,536 a side
    oversized_in_form, // that image drawn by a form
    damaged_flate,   // an image whose Flate data are damaged a third of the way in
    cut_flate,       // an image whose Flate data stop at a third
    damaged_jpeg,    // an image coded as DCT whose data hold no JPEG
    unknown_filter,  // an image coded by a filter no reader knows
    broken_shading,  // an axial shading without its function
};
/// One page of 200 x 200 points with a blue square of 50 points at its bottom left, and the
/// content `kind` over its top right quarter (from 100, 100).
std::string lossy_page(lossy_content kind);

/// `pdf` (a classic_pdf) with the table's entry of object `number` `by` bytes off.
std::string entry_moved(std::string pdf, int number, int by);
/// `pdf` with the bytes from the first `from` up to the next `to` taken out.
std::string cut_out(std::string pdf, const std::string& from, const std::string& to);
/// `pdf` with its startxref giving `offset`.
std::string startxref_to(std::string pdf, const std::string& offset);
/// `pdf` with a comment line put in after its header: every offset in it is off, the one
/// its startxref gives too unless `startxref_kept`.
std::string everything_moved(std::string pdf, bool startxref_kept = false);
/// `pdf` rewritten by qpdf with `options` (files of the work made in `folder`).
std::string rewritten(const std::filesystem::path& folder, const std::string& pdf,
                      const std::vector<std::string>& options);

struct damaged_pdf {
    const char* name;
    std::string pdf;
    bool repaired;           // qpdf rebuilt the table to read it
    bool found_late = false; // only as it read an object the open did not need (a font)
};

/// pages_with_a_font's file sound, and damaged in each way a reader reads by repairing
/// it, or (repaired false) reads past without rebuilding anything. `folder` takes qpdf's
/// work files.
std::vector<damaged_pdf> repairable_damages(const std::filesystem::path& folder);
/// The same file damaged so that it cannot be repaired: no trailer left to say where its
/// catalogue is, no table at all, or a cross-reference stream that cannot be found.
std::vector<std::string> unrepairable_damages(const std::filesystem::path& folder);

} // namespace vexa_test

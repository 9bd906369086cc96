#pragma once
// The images of a document that Ghostscript's rewriting had no reason to change, put back
// as the document had them (engine-internal: pdf_engine::optimize uses it).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine::detail {

/// What the rewriting was asked to do to images.
struct image_changes {
    bool grey = false;      // colours made grey: only images that hold grey alone go back
    bool resampled = false; // images brought down: only those still at their pixel size go back
};

/// Whether the stream of `dict` is encoded by filter `name` alone ("/DCTDecode"): its
/// /Filter is that name, or an array of it alone.
bool only_filter(QPDFObjectHandle dict, const char* name);

/// The quality a JPEG was made at, read back from its luminance quantisation table by the
/// IJG scaling rule; 90 when it has none that can be read.
int jpeg_quality_of(const std::string& jpeg);

/// The images a page draws, in the order it draws them: each image XObject its content
/// names with Do, also inside the forms it draws (followed into where they are drawn), and
/// a null handle for each inline image (no object of its own). Images inside patterns,
/// soft masks and Type 3 glyphs are not counted. Empty when a content stream cannot be read,
/// when the page draws more than 100,000 images (its forms drawing each other over and over),
/// or forms within forms more than 64 deep.
std::optional<std::vector<QPDFObjectHandle>> images_drawn(QPDFPageObjectHelper page);

/// Ghostscript writes every image anew: a JPEG 2000, JBIG2 or lossless picture, or a soft
/// mask, comes back in another encoding (lossy JPEG where images are brought down), a Lab
/// picture in other colours. Each image of `made` (the rewriting of `source`, page for page)
/// is matched, by the place in the drawing order where each page draws it, with the image
/// of `source` drawn there; one that stands for a single image of `source` and has its
/// pixel size is replaced by that image, as `source` holds it (its encoding, its bytes, its
/// soft mask), unless grey was asked for and that image holds colour. Where grey turned a
/// JPEG picture into a lossless grey one, the grey one is encoded as a JPEG again, at the
/// quality the picture had. A page whose images cannot be told apart by their order (its
/// rewriting draws other images) is matched by pixel size where that tells them apart.
/// `made` is Ghostscript's: it has no inline images. The pages (from 0) of `made` where an
/// image was put back.
std::set<std::size_t> keep_images(QPDF& source, QPDF& made, const image_changes& changes);

} // namespace engine::detail

#pragma once
// MuPDF, loaded the first time a page is rendered.
//
// MuPDF and the libraries it brings (its JavaScript engine, the HTML parser, the JPEG 2000
// and JBIG2 decoders) are not linked into the program: loading and relocating them was
// paid at every start, and most runs render nothing. A module of the engine's own, which
// alone includes MuPDF, is opened on first use and speaks through the interface below. It
// is engine-internal: `page_renderer` (render.h) is the API the rest of the program uses.
#include "engine/raster.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::renderer_module {

/// An annotation of a file: its page (from 0) and its place in the page's /Annots.
struct annotation_place {
    int page = 0;
    int index = 0;
};

/// MuPDF's context with at most one document open on it. A call that fails says why in
/// `error`, in MuPDF's words.
class document {
public:
    virtual ~document() = default;

    /// Opens a PDF from a file (`path` not null) or from memory (`data`, `size`, kept by the
    /// caller while the document is open); the one open before is closed.
    virtual bool open(const char* path, const unsigned char* data, std::size_t size, std::string& error) = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    /// The page tree's count, at most the number of objects in the file; 0 when unreadable.
    virtual int page_count() = 0;
    /// The box of page `index` (from 0) as it is shown: x0, y0, x1, y1 in points.
    virtual bool bound(int index, float box[4], std::string& error) = 0;
    /// From now on page `index` is shown by its crop box as the page gives it, also where
    /// that reaches past the media box (which `bound` and `render` otherwise cut it to); a
    /// crop box under 1 point wide, or none, leaves the page to its media box.
    virtual bool show_whole_crop_box(int index, std::string& error) = 0;
    /// The text of page `index` inside `area` (x0, y0, x1, y1 in points from the top-left
    /// corner of the page as it is shown, y down), its lines separated by line feeds.
    virtual bool text_in(int index, const float area[4], std::string& text, std::string& error) = 0;
    /// Where page `index` draws text and images: the boxes of its lines of text into `text`,
    /// of its images into `images`, four values each (x0, y0, x1, y1 in points from the
    /// top-left corner of the page as it is shown, y down); of each character of its text
    /// (its advance by the font's height) into `glyphs`, six values each: its box so, then
    /// its origin (x, y).
    virtual bool content_boxes(int index, std::vector<float>& text, std::vector<float>& images,
                               std::vector<float>& glyphs, std::string& error) = 0;
    /// The standard font (of the fourteen every reader has) whose outlines MuPDF draws for
    /// the font dictionary at object `number`, one that is not embedded, into `name`; empty
    /// where it draws another font.
    virtual bool substitute_font(int number, std::string& name, std::string& error) = 0;
    /// False when the file has lost page `index` or a content stream it names.
    virtual bool whole(int index, std::string& error) = 0;
    /// Renders page `index` into `samples` (`width` x `height` pixels of `format`, no row
    /// padding), its box scaled by (`sx`, `sy`) with its top-left corner at the origin,
    /// over white.
    virtual bool render(int index, pixel_format format, int width, int height, float sx, float sy,
                        unsigned char* samples, std::string& error) = 0;
    virtual void set_colour_management(bool on) = 0;
    /// Photographs (8-bit grey and RGB JPEGs) drawn smaller than stored: on, each is decoded
    /// at the smallest DCT scale that still covers its drawn size and brought to that size by
    /// an area average before it is drawn (a few such pictures are kept, within a byte budget,
    /// for the pages that draw them again); off, MuPDF decodes and scales them itself.
    virtual void set_photos_at_size(bool on) = 0;
    /// On, pages render as they print: only the annotations that print, and optional content
    /// as set for printing; off (as unless turned on), as a viewer shows them.
    virtual void set_as_printed(bool on) = 0;
    /// On, text in fonts with outlines is drawn as the paths of its glyphs' outlines, each at
    /// the exact place the text puts it (as those outlines print where a file has them as
    /// paths), where MuPDF would draw it otherwise: stroked, or filled at 24 pixels to the em
    /// or more (its cache of glyphs places those at a half or a whole pixel); off (as unless
    /// turned on), as MuPDF draws text.
    virtual void set_text_as_outlines(bool on) = 0;
    /// Bounds of each render and text read from now on: at most `seconds` (0: none) and,
    /// for the whole context, at most `memory_bytes` of MuPDF's memory; `stop` (optional,
    /// asked from another thread a few times a second, so it must be safe to call from
    /// any) ends a render early. A render that meets a bound fails with the reason.
    virtual void set_bounds(std::size_t memory_bytes, double seconds, std::function<bool()> stop) = 0;
    /// Whether the last render failed on one of those bounds (or was stopped).
    virtual bool bound_met() const = 0;
    /// What the last render, when it drew the page, left out of the picture because MuPDF
    /// could not draw it (an image it could not decode or that is too large, a stream coded
    /// by a filter it does not know, a broken shading), each reason with MuPDF's words,
    /// separated by "; "; empty when the page was drawn whole.
    virtual const std::string& left_out() const = 0;
    /// Whether MuPDF rebuilt the file's cross-reference table from the objects it found to
    /// read what it has read so far (at the open, or later for an object the table did not
    /// give right): objects the table could not give may then be missing from the pages.
    virtual bool repaired() = 0;
    /// Builds the appearance a viewer draws for each annotation of `places` (sorted by page)
    /// of the file at `path` (opened on its own, with `password` when not empty; the open
    /// document is closed). `out` gets a small PDF whose catalog's /Appearances array holds,
    /// in the order of `places`, an indirect dictionary with the annotation's /Subtype, the
    /// built /AP and the /Rect it fills (no /AP where none could be built). The document's own objects are
    /// left as they are in the file.
    virtual bool build_appearances(const char* path, const std::string& password,
                                   const std::vector<annotation_place>& places, std::string& out,
                                   std::string& error) = 0;
    /// The grey levels (0 black, 1 white) of `count` colours of `components` components
    /// each (`colours`, one after the other) in the colour space at `space` of the open
    /// document's catalogue's /ColorSpaces array, converted as MuPDF converts them (by the
    /// plain formulas while colour management is off), into `greys`.
    virtual bool grey_levels(int space, int components, const float* colours, std::size_t count, float* greys,
                             std::string& error) = 0;
    /// The outputs (`outputs` each) of the function at `function` of the open document's
    /// catalogue's /Functions array for `count` inputs of `inputs` values each.
    virtual bool evaluate_function(int function, int inputs, int outputs, const float* in, std::size_t count,
                                   float* out, std::string& error) = 0;
};

/// MuPDF's cache of decoded images, fonts and parsed objects for a context unless its maker
/// says otherwise: kept well under MuPDF's own default of 256 MiB, since workers each have
/// their own; a miss only costs decoding again.
inline constexpr std::size_t default_cache_bytes = std::size_t{64} << 20;

/// The most memory MuPDF may take for one context (its document, cache and the page being
/// drawn), unless its maker says otherwise: a page's own pictures decoded at full size
/// (a 600 dpi scan of an A0 plan) fit; a picture that claims to be far larger is refused
/// at once instead of being decoded for minutes.
inline constexpr std::size_t default_memory_bytes = std::size_t{1} << 30;
/// The longest one page may take to draw unless its maker says otherwise.
inline constexpr double default_render_seconds = 60.0;

class library {
public:
    virtual ~library() = default;
    /// A document with a context of its own, whose cache of decoded images and fonts holds at
    /// most `cache_bytes`; nullptr, with the reason in `error`, when the context cannot be made.
    virtual std::unique_ptr<document> make_document(std::string& error, std::size_t cache_bytes) = 0;
};

/// The library, opened on the first call (from any thread); nullptr, with the reason in
/// `error`, when its module cannot be opened.
library* get(std::string* error = nullptr);

} // namespace engine::renderer_module

/// The module's one entry point.
extern "C" engine::renderer_module::library* vexa_renderer_library();

#pragma once
// Page rendering with MuPDF, over a PDF file or PDF bytes in memory.
//
// One renderer owns one MuPDF context and one open document; it is not shared between
// threads (a worker makes its own). Pages are numbered from 1. Nothing throws: a failure
// gives an empty result and sets last_error().
#include "engine/raster.h"

#include <filesystem>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace engine {

/// The bounds of a page's render unless its renderer is told otherwise
/// (page_renderer::set_bounds).
inline constexpr std::size_t default_render_memory = std::size_t{1} << 30;
inline constexpr double default_render_seconds = 60.0;

struct page_extent {
    double width = 0; // points, as the page is shown (its /Rotate applied)
    double height = 0;
};

class page_renderer {
public:
    page_renderer();
    ~page_renderer();
    page_renderer(page_renderer&&) noexcept;
    page_renderer& operator=(page_renderer&&) noexcept;
    page_renderer(const page_renderer&) = delete;
    page_renderer& operator=(const page_renderer&) = delete;

    bool open(const std::filesystem::path& pdf_file);
    /// Takes the bytes of a whole PDF file; they are kept until close() or the next open.
    bool open_memory(std::string pdf_bytes);
    void close();
    bool is_open() const;

    int page_count() const;
    std::optional<page_extent> page_size(int page);

    /// Colour management (on unless turned off): off, colours convert by the plain device
    /// formulas, so black set as CMYK stays on the black plate and neutral grey or RGB
    /// turns to black only. For a test of which inks a page needs, not for a preview.
    void set_colour_management(bool on);
    /// Photographs drawn smaller than stored (grey and RGB JPEGs) are decoded at the
    /// smallest DCT scale that covers their drawn size and brought to it by an area average
    /// (on), or decoded and scaled by MuPDF's filtered scaler (off, as unless turned on).
    /// Faster, and a render that matches the other within the photo's own JPEG noise.
    void set_photos_at_size(bool on);
    /// Pages render as they print (on): only the annotations that print, and optional
    /// content as set for printing; or as a viewer shows them (off, as unless turned on).
    void set_as_printed(bool on);
    /// Text in fonts with outlines is drawn as the paths of its glyphs' outlines, each exactly
    /// where the text places it, where MuPDF would draw it otherwise (on): stroked text (MuPDF
    /// strokes a font's glyphs thinner than the same outlines as paths) and glyphs of 24 pixels
    /// to the em or more (which its cache of glyphs places at a half or a whole pixel); or
    /// all of it as MuPDF draws text (off, as unless turned on). For comparing a page with the
    /// same page whose text became outlines.
    void set_text_as_outlines(bool on);
    /// The most MuPDF's cache of decoded images, fonts and parsed objects may hold for this
    /// renderer (64 MiB unless told); set before anything else (MuPDF's context is made with
    /// the renderer's first open or setting and keeps its limit).
    void set_cache_limit(std::size_t bytes);
    /// Bounds of every render and text read from now on. A render that takes more than
    /// `seconds` (60 unless told; 0: no limit), that needs more than `memory_bytes` of
    /// MuPDF's memory (1 GiB unless told, the file and cache included; a JBIG2 picture that
    /// claims more pixels than that is refused before it is decoded), or that `stop`
    /// (optional; asked a few times a second from another thread, so it must be safe to call
    /// from any) ends, fails with the reason in last_error(): no page drawn in part is given
    /// as drawn. A stopped render's reason is "stopped".
    void set_bounds(std::size_t memory_bytes, double seconds, std::function<bool()> stop = {});
    /// Whether the last render failed on one of those bounds (or was stopped).
    bool bound_met() const;
    /// Why the last render that gave a picture left content out of it: what the file holds
    /// but the renderer could not draw (an image it could not decode whole or that is too
    /// large, a stream coded by a filter it does not know, a broken shading), each reason
    /// with the renderer's own words, separated by "; ". Empty when the page was drawn whole
    /// (and after a render that gave no picture).
    const std::string& drawn_in_part() const;

    /// Renders at `dpi`: the raster is Int(dpi / 72 x width) by Int(dpi / 72 x height) pixels.
    std::optional<raster> render(int page, double dpi, pixel_format format = pixel_format::rgb);
    /// As render(), but at a lower resolution where the picture would have more than
    /// `max_pixels` pixels at `dpi`; `used_dpi` (optional) receives the resolution used.
    std::optional<raster> render_within(int page, double dpi, double max_pixels, double* used_dpi = nullptr,
                                        pixel_format format = pixel_format::rgb);
    /// Hands a raster this renderer made back for its next render, which then takes no fresh
    /// memory (nor clears it) for a page of the same size or smaller.
    void recycle(raster&& done);
    /// From now on page `page` is sized and rendered by its crop box as the page gives it,
    /// also where that reaches past the media box (page_size() and the renders otherwise
    /// cut it to the media box); a crop box under 1 point wide, or none, leaves the page to
    /// its media box. For a view of the page as its boxes give it.
    bool show_whole_crop_box(int page);
    /// Renders the page stretched to exactly `width` x `height` pixels.
    std::optional<raster> render_size(int page, int width, int height, pixel_format format = pixel_format::rgb);

    /// The text of `page` that lies inside the rectangle from (x0, y0) to (x1, y1), in
    /// points from the top-left corner of the page as shown (y down), its lines separated
    /// by line feeds; empty text where the rectangle holds none, no value (with
    /// the reason in last_error()) when the page cannot be read.
    std::optional<std::string> text_in(int page, double x0, double y0, double x1, double y1);

    /// Where `page` draws text and images, as boxes in points from the top-left corner of
    /// the page as shown (y down): its lines of text, its images, and each character of its
    /// text (its advance by the font's height) with the origin it is drawn from. No value
    /// (with the reason in last_error()) when the page cannot be read.
    struct content_boxes {
        struct box {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        };
        struct glyph {
            box at;
            double x = 0, y = 0; // its origin
        };
        std::vector<box> text, images;
        std::vector<glyph> glyphs;
    };
    std::optional<content_boxes> content_of(int page);
    /// The standard font whose outlines this renderer draws for the font that is not
    /// embedded at object `number` of the open file ("Times-Roman"), empty where it draws
    /// another; no value (with the reason in last_error()) when the font cannot be read.
    std::optional<std::string> substitute_font(int number);
    /// False (with the reason in last_error()) when the file has lost the page or a content
    /// stream it names, as in a file cut short: such a page would render blank.
    bool page_whole(int page);

    /// True once the open file could be read only by rebuilding its cross-reference table
    /// (at the open, or later for an object the table did not give right): what it shows
    /// may lack parts the table could not give. False for a sound file.
    bool repaired() const;

    const std::string& last_error() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

/// Pixel count of a length at a resolution, truncated as the program's callers expect.
int pixels_for(double points, double dpi);

struct jpeg_page {
    int page = 0;               // from 1
    std::filesystem::path file; // the JPEG to write
};
struct jpeg_page_result {
    bool ok = false;
    std::string error;
    std::error_code refused; // the system refused to write the file (a full disk)
    bool begun = false;      // the page's render was begun (a stop or a full disk leaves the rest)
    bool bound_met = false;  // the render failed on its bounds (page_renderer::bound_met), as `error` says
    std::string in_part;     // the page was written drawn in part, for this reason (page_renderer::drawn_in_part)
    bool repaired = false; // the file was read by repairing it (page_renderer::repaired)
};

/// The memory a PDF to JPEG worker's renderer keeps between pages (MuPDF's cache and the
/// photos brought to size).
inline constexpr std::size_t jpeg_worker_cache_bytes = std::size_t{16} << 20;
/// Workers for pages of at most `page_bytes` (width x height x components): one per core
/// the process may use (`cores`), as many as `budget` bytes hold, each a page, what its
/// photos need (as much again) and its cache; at least one.
int jpeg_workers(double page_bytes, int cores, double budget);

/// Renders pages of a PDF file to JPEG files in parallel: `workers` threads (0: one per
/// core the process may use), each with its own renderer, photos drawn at size
/// (page_renderer::set_photos_at_size) and a cache of jpeg_worker_cache_bytes. `page_done` (optional) is called after each page with
/// its index in `pages`, from the worker threads but never two at a time; it must not throw.
/// `stop` (optional) is asked before each page and, while a page is drawn, a few times a
/// second, from other threads: once it answers true no further page is begun, a page being
/// drawn ends early ("stopped"), and the pages not begun are left with ok false, begun false
/// and an empty error. A disk that is full (a write refused with ENOSPC or EDQUOT) ends the
/// run alike after that page: no further page is begun. `bounds_seconds` and
/// `bounds_memory` bound each page's render (page_renderer::set_bounds).
std::vector<jpeg_page_result> render_pages_to_jpeg(const std::filesystem::path& pdf_file,
                                                   const std::vector<jpeg_page>& pages, double dpi, pixel_format format,
                                                   int quality, int workers = 0,
                                                   const std::function<void(std::size_t)>& page_done = {},
                                                   const std::function<bool()>& stop = {},
                                                   double bounds_seconds = default_render_seconds,
                                                   std::size_t bounds_memory = default_render_memory);

/// Which pages of a PDF file print with the black ink alone: each page is rendered in
/// CMYK at `dpi` with colour management off (see page_renderer::set_colour_management),
/// and is black when no pixel carries more than `tolerance` (of 255) of cyan, magenta or
/// yellow. So black text, grey images and neutral RGB are black; a tinted near-black, a
/// rich black or any colour is not. Pages (from 1) are rendered in parallel by `workers`
/// threads (0: one per core the process may use). A page that could not be rendered has no value; `error`
/// then holds a reason.
std::vector<std::optional<bool>> black_pages(const std::filesystem::path& pdf_file, const std::vector<int>& pages,
                                             double dpi, int tolerance, std::string& error, int workers = 0);

} // namespace engine

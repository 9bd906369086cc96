/*
 * Renders PDF pages to rasters through a document object that a library loaded at run time makes,
 * and runs lists of pages on several threads. A renderer keeps its settings in `impl`, so most can
 * be set before that object exists; `ensure_document` applies them when it makes one, and `close`
 * keeps the object for the next file. Callers count pages from 1, the module from 0, and
 * `check_page` stands between the two. The list functions give each thread a renderer of its own
 * and let threads draw page indexes from one shared counter.
 */
#include "engine/render.h"
#include "engine/file_reasons.h"

#include "engine/cores.h"
#include "engine/picture.h"
#include "engine/renderer_module.h"
#include "engine/shared_library.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

namespace engine {

namespace renderer_module {

library* get(std::string* error)
{
    // Found as the picture library's module is; never closed: renderers may live until the
    // program ends.
    return module_library<library>(VEXA_RENDERER_MODULE, "vexa_renderer_library", "the renderer", error);
}

} // namespace renderer_module

// The public header and the module each declare these defaults; a change to just one of them stops
// the build here.
static_assert(default_render_memory == renderer_module::default_memory_bytes &&
              default_render_seconds == renderer_module::default_render_seconds);

namespace {

// Whether the system refused a write because the disk (or the user's quota) is full: no
// further page can be written either.
bool disk_full(const std::error_code& refused)
{
    // `std::errc` has no name for an exceeded quota, so that case is compared by its raw number.
    return refused == std::errc::no_space_on_device || refused.value() == EDQUOT;
}

// Upper bound of one rendered raster, in bytes (a 1 GiB picture is far past any page).
constexpr double max_raster_bytes = 1024.0 * 1024.0 * 1024.0;
// What of that a PDF to JPEG worker gives MuPDF; the rest is for its photos brought to size
// (the renderer module's own budget).
constexpr std::size_t jpeg_worker_store_bytes = jpeg_worker_cache_bytes / 2;

} // namespace

struct page_renderer::impl {
    std::unique_ptr<renderer_module::document> doc; // made with the first call that needs it
    std::string bytes;                              // the document's data when opened from memory
    std::string error;
    std::size_t cache_bytes = renderer_module::default_cache_bytes;
    bool photos_at_size = false;
    bool as_printed = false;
    bool text_as_outlines = false;
    std::size_t memory_bytes = renderer_module::default_memory_bytes;
    double seconds = renderer_module::default_render_seconds;
    std::function<bool()> stop;
    bool bound_met = false; // by the last render
    std::string in_part;    // what the last render left out of its picture
    std::vector<std::uint8_t> spare; // a raster's memory handed back (recycle)

    // The document is closed before `bytes` is cleared, because `open_memory` gave the module a
    // pointer into that string. The document object itself stays, settings included.
    void drop_document()
    {
        if (doc)
            doc->close();
        bytes.clear();
    }
    // Makes the document object once and hands it what the setters stored. The cache size goes in
    // at creation and nowhere else. After a failure `doc` stays null, so the next call tries
    // again.
    bool ensure_document()
    {
        if (doc)
            return true;
        renderer_module::library* library = renderer_module::get(&error);
        if (library)
            doc = library->make_document(error, cache_bytes);
        if (doc) {
            doc->set_photos_at_size(photos_at_size);
            doc->set_as_printed(as_printed);
            doc->set_text_as_outlines(text_as_outlines);
            doc->set_bounds(memory_bytes, seconds, stop);
        }
        return doc != nullptr;
    }
    bool is_open() const { return doc && doc->is_open(); }
    // Guards the calls that pass `page - 1` to the module: in a document of 3 pages, 0 and 4 are
    // refused, 1 to 3 pass.
    bool check_page(int page)
    {
        if (!is_open()) {
            error = "no document is open for rendering";
            return false;
        }
        const int count = doc->page_count();
        if (page < 1 || page > count) {
            error = "page " + std::to_string(page) + " does not exist (the document has " + std::to_string(count) +
                    " pages)";
            return false;
        }
        return true;
    }
    std::optional<raster> render(int page, int width, int height, float sx, float sy, pixel_format format);
};

page_renderer::page_renderer() : d_(std::make_unique<impl>()) {}
page_renderer::~page_renderer() = default;
page_renderer::page_renderer(page_renderer&&) noexcept = default;
page_renderer& page_renderer::operator=(page_renderer&&) noexcept = default;

// The old document is closed first, so a failed open leaves none open rather than the previous
// one. The file is tested for readability before the module gets it, which lets the error carry
// that more exact reason.
bool page_renderer::open(const std::filesystem::path& pdf_file)
{
    close();
    if (!d_->ensure_document())
        return false;
    if (std::string why = unreadable_reason(pdf_file); !why.empty()) {
        d_->error = "cannot open " + pdf_file.string() + ": " + why;
        return false;
    }
    std::string message;
    if (!d_->doc->open(pdf_file.c_str(), nullptr, 0, message)) {
        d_->error = "cannot open " + pdf_file.string() + ": " + message;
        return false;
    }
    d_->error.clear();
    return true;
}

bool page_renderer::open_memory(std::string pdf_bytes)
{
    close();
    if (!d_->ensure_document())
        return false;
    // The data moves into `impl` before the module sees it, since the pointer passed below must
    // not refer to a parameter that ends with this call.
    d_->bytes = std::move(pdf_bytes);
    std::string message;
    if (!d_->doc->open(nullptr, reinterpret_cast<const unsigned char*>(d_->bytes.data()), d_->bytes.size(),
                       message)) {
        d_->bytes.clear();
        d_->error = std::string("cannot read the PDF data: ") + message;
        return false;
    }
    d_->error.clear();
    return true;
}

// A renderer that was moved from has a null `d_`; this and `is_open` accept that.
void page_renderer::close()
{
    if (d_)
        d_->drop_document();
}

bool page_renderer::is_open() const
{
    return d_ && d_->is_open();
}

int page_renderer::page_count() const
{
    return is_open() ? d_->doc->page_count() : 0;
}

std::optional<page_extent> page_renderer::page_size(int page)
{
    if (!d_->check_page(page))
        return std::nullopt;
    float box[4] = {};
    std::string message;
    if (!d_->doc->bound(page - 1, box, message)) {
        d_->error = std::string("cannot read page ") + std::to_string(page) + ": " + message;
        return std::nullopt;
    }
    // The box holds two opposite corners, in points: 10, 20, 605, 862 gives a page of 595 x 842.
    return page_extent{box[2] - box[0], box[3] - box[1]};
}

bool page_renderer::show_whole_crop_box(int page)
{
    if (!d_->check_page(page))
        return false;
    std::string message;
    if (!d_->doc->show_whole_crop_box(page - 1, message)) {
        d_->error = std::string("cannot read page ") + std::to_string(page) + ": " + message;
        return false;
    }
    return true;
}

// Whole pixels, rounded down: 595 points at 150 dpi is 1239.58, so 1239. The negated test also
// catches NaN, and the upper limit keeps the cast within `int`. The 0 returned for such values is
// refused later by `impl::render`.
int pixels_for(double points, double dpi)
{
    const double pixels = dpi / 72.0 * points;
    if (!(pixels > 0) || pixels > 2e9)
        return 0;
    return static_cast<int>(pixels);
}

// An infinite cap means the resolution asked for is never lowered.
std::optional<raster> page_renderer::render(int page, double dpi, pixel_format format)
{
    return render_within(page, dpi, std::numeric_limits<double>::infinity(), nullptr, format);
}

std::optional<raster> page_renderer::render_within(int page, double dpi, double max_pixels, double* used_dpi,
                                                   pixel_format format)
{
    // Cleared before the first check that can fail, so a call refused early does not show the
    // outcome of the render before it.
    d_->bound_met = false;
    d_->in_part.clear();
    const auto size = page_size(page);
    if (!size)
        return std::nullopt;
    if (!(dpi > 0) || !std::isfinite(dpi)) {
        d_->error = "the resolution must be greater than 0";
        return std::nullopt;
    }
    // Truncating the pixel counts only makes the picture smaller, so it stays within the cap.
    const double pixels = (dpi / 72.0 * size->width) * (dpi / 72.0 * size->height);
    // Pixels grow with the square of the resolution, hence the root. A page of 72 x 72 points at
    // 300 dpi has 90000 pixels; with a cap of 22500 the factor is 0.5, giving 150 dpi and 150 x
    // 150 pixels.
    if (pixels > max_pixels)
        dpi *= std::sqrt(max_pixels / pixels);
    // Set before drawing starts, so the caller gets the resolution even when the render then
    // fails.
    if (used_dpi)
        *used_dpi = dpi;
    const float scale = static_cast<float>(dpi / 72.0);
    return d_->render(page, pixels_for(size->width, dpi), pixels_for(size->height, dpi), scale, scale, format);
}

// Width and height are scaled apart, so the page fills the size asked for even when its
// proportions differ: 600 x 800 points into 300 x 300 pixels scales by 0.5 across and 0.375 down.
// An empty box is refused first because it is the divisor.
std::optional<raster> page_renderer::render_size(int page, int width, int height, pixel_format format)
{
    d_->bound_met = false;
    d_->in_part.clear();
    const auto size = page_size(page);
    if (!size)
        return std::nullopt;
    if (size->width <= 0 || size->height <= 0) {
        d_->error = "page " + std::to_string(page) + " has an empty box";
        return std::nullopt;
    }
    return d_->render(page, width, height, static_cast<float>(width / size->width),
                      static_cast<float>(height / size->height), format);
}

std::optional<raster> page_renderer::impl::render(int page, int width, int height, float sx, float sy,
                                                  pixel_format format)
{
    bound_met = false;
    in_part.clear();
    const int channels = channels_of(format);
    // Multiplied as `double`, since the product can exceed `int`. At 20000 x 20000 pixels, RGB
    // needs 1.2 billion bytes and is refused, while grey needs 400 million and passes.
    if (width < 1 || height < 1 || static_cast<double>(width) * height * channels > max_raster_bytes) {
        error = "cannot render page " + std::to_string(page) + " at " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels";
        return std::nullopt;
    }
    raster out;
    out.width = width;
    out.height = height;
    out.channels = channels;
    out.pixels = std::move(spare); // the renderer paints every pixel, so what it held stays
    // The spare memory is used up by this call: on success it leaves with the raster, on failure
    // it is freed with `out`. A caller that wants it reused hands it back through `recycle` after
    // each page.
    spare = {};
    try {
        out.pixels.resize(static_cast<std::size_t>(width) * height * channels);
    } catch (const std::bad_alloc&) {
        error = "not enough memory to render page " + std::to_string(page);
        return std::nullopt;
    }
    std::string message;
    if (!doc->render(page - 1, format, width, height, sx, sy, out.pixels.data(), message)) {
        // Read at once after the failed call, so that callers can tell a render ended by its
        // bounds from one that failed otherwise.
        bound_met = doc->bound_met();
        error = "cannot render page " + std::to_string(page) + ": " + message;
        return std::nullopt;
    }
    error.clear();
    in_part = doc->left_out();
    return out;
}

const std::string& page_renderer::last_error() const
{
    return d_->error;
}

bool page_renderer::repaired() const
{
    return is_open() && d_->doc->repaired();
}

std::optional<std::string> page_renderer::text_in(int page, double x0, double y0, double x1, double y1)
{
    if (!d_->check_page(page))
        return std::nullopt;
    // The corners may come in any order: (200, 50) and (100, 80) become 100, 50, 200, 80.
    const float area[4] = {float(std::min(x0, x1)), float(std::min(y0, y1)), float(std::max(x0, x1)),
                           float(std::max(y0, y1))};
    std::string text, message;
    if (!d_->doc->text_in(page - 1, area, text, message)) {
        d_->error = std::string("cannot read the text of page ") + std::to_string(page) + ": " + message;
        return std::nullopt;
    }
    return text;
}

std::optional<page_renderer::content_boxes> page_renderer::content_of(int page)
{
    if (!d_->check_page(page))
        return std::nullopt;
    std::vector<float> text, images, glyphs;
    std::string message;
    if (!d_->doc->content_boxes(page - 1, text, images, glyphs, message)) {
        d_->error = std::string("cannot read page ") + std::to_string(page) + ": " + message;
        return std::nullopt;
    }
    content_boxes found;
    // The module returns flat lists, four numbers to a box. The loop condition asks for a full
    // group, so an incomplete tail is dropped: 9 values give two boxes. Glyphs below follow the
    // same scheme with six numbers, the box and two more.
    const auto boxes = [](const std::vector<float>& values, std::vector<content_boxes::box>& into) {
        for (std::size_t i = 0; i + 3 < values.size(); i += 4)
            into.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
    };
    boxes(text, found.text);
    boxes(images, found.images);
    for (std::size_t i = 0; i + 5 < glyphs.size(); i += 6)
        found.glyphs.push_back({{glyphs[i], glyphs[i + 1], glyphs[i + 2], glyphs[i + 3]}, glyphs[i + 4], glyphs[i + 5]});
    return found;
}

// `number` is an object number of the PDF, not a page, so only an open document is checked for.
std::optional<std::string> page_renderer::substitute_font(int number)
{
    if (!is_open()) {
        d_->error = "no document is open";
        return std::nullopt;
    }
    std::string name, message;
    if (!d_->doc->substitute_font(number, name, message)) {
        d_->error = "cannot read the font at object " + std::to_string(number) + ": " + message;
        return std::nullopt;
    }
    return name;
}

// `render_pages_to_jpeg` asks this before it draws a page, as a render alone could succeed with
// content missing.
bool page_renderer::page_whole(int page)
{
    if (!d_->check_page(page))
        return false;
    std::string message;
    if (!d_->doc->whole(page - 1, message)) {
        d_->error = "page " + std::to_string(page) + " is damaged: " + message;
        return false;
    }
    return true;
}

// How many workers fit into `budget` bytes, at least 1 and at most `cores`. If one worker needs
// 200 MB, a budget of 1000 MB holds 5: the result is 5 with 8 cores and 4 with 4 cores, and a
// budget of 100 MB still gives 1. The comparison with `cores` is made before the cast, so a huge
// budget cannot overflow `int`.
int jpeg_workers(double page_bytes, int cores, double budget)
{
    const double per_worker = 2 * std::max(page_bytes, 0.0) + static_cast<double>(jpeg_worker_cache_bytes);
    const double fit = std::floor(budget / per_worker);
    return std::max(1, std::min(cores, fit >= cores ? cores : static_cast<int>(std::max(fit, 1.0))));
}

namespace {

// Runs `one_page(renderer, i)` for i = 0 .. count - 1 on `workers` threads (this one among
// them), each with its own renderer, made ready by `open`.
void for_pages_in_parallel(std::size_t count, int workers,
                           const std::function<void(page_renderer&)>& open,
                           const std::function<void(page_renderer&, std::size_t)>& one_page)
{
    if (count == 0)
        return;
    if (workers <= 0)
        workers = usable_cores();
    // A thread beyond the number of pages would open the document for nothing.
    workers = std::min<int>(workers, static_cast<int>(count));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        page_renderer renderer;
        open(renderer);
        // Each `next++` hands out an index exactly once. Threads take a new page when they finish
        // one, so a slow page does not hold up the rest; pages start in list order but may finish
        // in another.
        for (std::size_t i = next++; i < count; i = next++)
            one_page(renderer, i);
    };
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads: the others share the pages
        }
    }
    work(); // this thread is one of the workers
    // The threads use `next`, `count` and the callbacks by reference, so they must all end before
    // this function returns.
    for (auto& t : threads)
        t.join();
}

} // namespace

std::vector<jpeg_page_result> render_pages_to_jpeg(const std::filesystem::path& pdf_file,
                                                   const std::vector<jpeg_page>& pages, double dpi, pixel_format format,
                                                   int quality, int workers,
                                                   const std::function<void(std::size_t)>& page_done,
                                                   const std::function<bool()>& stop, double bounds_seconds,
                                                   std::size_t bounds_memory)
{
    // Sized in full beforehand: the vector never moves, and each slot is written by the one thread
    // that drew its index, so results need no lock.
    std::vector<jpeg_page_result> results(pages.size());
    std::mutex report;
    std::atomic<bool> stopped{false};   // by the caller
    std::atomic<bool> disk_filled{false}; // a page was refused for want of room
    // Also given to each renderer as its stop test, so a page can be asked to end while it is
    // being drawn. The caller's `stop` may therefore run on several threads at once.
    const auto stop_asked = [&] { return stopped.load() || (stop && stop()); };
    for_pages_in_parallel(
        pages.size(), workers,
        [&](page_renderer& renderer) {
        // Must come before `open`, which makes the document object with this cache size.
        renderer.set_cache_limit(jpeg_worker_store_bytes);
        renderer.set_photos_at_size(true);
        renderer.set_bounds(bounds_memory, bounds_seconds, stop_asked);
        renderer.open(pdf_file);
    },
        [&](page_renderer& renderer, std::size_t i) {
        // Pages other threads have already begun are still finished.
        if (disk_filled)
            return; // the pages not begun stay not ok, with no error
        if (stop_asked()) {
            stopped = true;
            return;
        }
        auto& result = results[i];
        // Tells a page that was tried and failed from one skipped after a stop or a full disk.
        result.begun = true;
        try {
            // A renderer that could not open the file still takes pages, and each of them gets the
            // reason `open` left behind; `page_whole` is then not called and cannot replace it.
            if (!renderer.is_open() || !renderer.page_whole(pages[i].page)) {
                // A page whose content the file has lost would come out blank: it is no page.
                result.error = renderer.last_error();
            } else if (auto picture = renderer.render(pages[i].page, dpi, format)) {
                result.ok = write_jpeg(*picture, pages[i].file, quality, &result.error,
                                       static_cast<int>(std::lround(dpi)), &result.refused);
                if (result.ok)
                    result.in_part = renderer.drawn_in_part();
                if (!result.ok && disk_full(result.refused))
                    disk_filled = true;
                renderer.recycle(std::move(*picture)); // the next page is drawn into it
            } else {
                result.error = renderer.last_error();
                result.bound_met = renderer.bound_met();
            }
        } catch (const std::exception& e) {
            // The exception may come after the file was written and `ok` set, so it is taken back.
            result.ok = false;
            result.error = e.what();
        }
        result.repaired = renderer.repaired();
        if (page_done) {
            // One report at a time, though on whichever thread finished the page. Skipped pages
            // have returned above and are not reported.
            const std::lock_guard<std::mutex> lock(report);
            page_done(i);
        }
    });
    return results;
}

// Stored for a document object still to be made and passed on to one that exists; the two switches
// below work the same way.
void page_renderer::set_photos_at_size(bool on)
{
    d_->photos_at_size = on;
    if (d_->doc)
        d_->doc->set_photos_at_size(on);
}

void page_renderer::set_as_printed(bool on)
{
    d_->as_printed = on;
    if (d_->doc)
        d_->doc->set_as_printed(on);
}

void page_renderer::set_text_as_outlines(bool on)
{
    d_->text_as_outlines = on;
    if (d_->doc)
        d_->doc->set_text_as_outlines(on);
}

void page_renderer::recycle(raster&& done)
{
    d_->spare = std::move(done.pixels);
    // Moving the pixels out leaves the old width and height behind, so the raster is reset to a
    // plainly empty one.
    done = {};
}

// Only stored: once `ensure_document` has made the document object, a new value no longer reaches
// it, not even after `close`.
void page_renderer::set_cache_limit(std::size_t bytes)
{
    d_->cache_bytes = bytes;
}

bool page_renderer::bound_met() const
{
    return d_->bound_met;
}

const std::string& page_renderer::drawn_in_part() const
{
    return d_->in_part;
}

void page_renderer::set_bounds(std::size_t memory_bytes, double seconds, std::function<bool()> stop)
{
    d_->memory_bytes = memory_bytes;
    // Negative, infinite and NaN times all become 0 before they reach the module.
    d_->seconds = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    d_->stop = std::move(stop);
    // Passes the stored `d_->stop`, since the parameter has been moved from by now.
    if (d_->doc)
        d_->doc->set_bounds(d_->memory_bytes, d_->seconds, d_->stop);
}

// This switch has no field in `impl`, so the document object is made here if need be. It may be
// called before `open`, because `open` keeps that object.
void page_renderer::set_colour_management(bool on)
{
    if (!d_->ensure_document())
        return;
    d_->doc->set_colour_management(on);
}

// For each page listed, true when no pixel has C, M or Y above `tolerance`, and no value when the
// page could not be rendered. With tolerance 2, a pixel of 1, 0, 2, 200 passes and 3, 0, 0, 200
// does not. A page without any ink counts as black too.
std::vector<std::optional<bool>> black_pages(const std::filesystem::path& pdf_file, const std::vector<int>& pages,
                                             double dpi, int tolerance, std::string& error, int workers)
{
    std::vector<std::optional<bool>> black(pages.size());
    std::mutex report;
    error.clear();
    // The reason kept is that of the first page in the list that fails (a renderer that
    // does not open counts after every page), whichever thread fails first.
    std::size_t error_at = pages.size() + 1;
    // With 5 pages `error_at` starts at 6. A renderer that fails to open reports 5, a failure at
    // index 3 replaces that, one at 1 replaces it again, and a later one at 4 is ignored.
    const auto fail = [&](std::size_t at, const std::string& why) {
        const std::lock_guard<std::mutex> lock(report);
        if (at < error_at) {
            error_at = at;
            error = why;
        }
    };
    for_pages_in_parallel(
        pages.size(), workers,
        [&](page_renderer& renderer) {
        renderer.set_colour_management(false);
        if (!renderer.open(pdf_file))
            fail(pages.size(), renderer.last_error());
    },
        [&](page_renderer& renderer, std::size_t i) {
        // A renderer that did not open passes over its pages, leaving them without a value; its
        // reason was already reported once.
        if (renderer.is_open()) {
            if (const auto picture = renderer.render(pages[i], dpi, pixel_format::cmyk)) {
                bool only_black = true;
                const std::uint8_t* p = picture->pixels.data();
                const std::uint8_t* end = p + picture->pixels.size();
                // The loop ends at the first coloured pixel.
                for (; p + 4 <= end && only_black; p += 4)
                    only_black = p[0] <= tolerance && p[1] <= tolerance && p[2] <= tolerance;
                // Elements of this vector are separate objects, unlike the packed bits of
                // `std::vector<bool>`, so threads can write neighbouring ones without a lock.
                black[i] = only_black;
            } else {
                fail(i, renderer.last_error());
            }
        }
    });
    return black;
}

} // namespace engine

#include "engine/render.h"

#include "engine/cores.h"
#include "engine/picture.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

namespace engine {

namespace {

// MuPDF reports failures with setjmp/longjmp (fz_try/fz_catch). Every MuPDF call that can
// throw is made inside the small functions below, whose locals are plain C values only, so
// no C++ object with a destructor ever lies between a throw and its catch. Outside them only
// calls that never throw are made (fz_drop_*, pixmap accessors, the device colour spaces).

constexpr std::size_t message_size = 256;
// Upper bound of one rendered raster, in bytes (a 1 GiB picture is far past any page).
constexpr double max_raster_bytes = 1024.0 * 1024.0 * 1024.0;
// MuPDF's cache of decoded images and fonts, per renderer. Workers each have their own, so
// it is kept well under MuPDF's default of 256 MiB; a miss only costs decoding again.
constexpr std::size_t store_bytes = 64u << 20;

void ignore_message(void*, const char*) {}

void keep_message(fz_context* ctx, char* out)
{
    std::snprintf(out, message_size, "%s", fz_caught_message(ctx));
}

fz_context* new_context(char* error)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, store_bytes);
    if (!ctx) {
        std::snprintf(error, message_size, "cannot create the renderer");
        return nullptr;
    }
    fz_set_warning_callback(ctx, ignore_message, nullptr);
    fz_set_error_callback(ctx, ignore_message, nullptr);
    volatile int failed = 0;
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        failed = 1;
    }
    if (failed) {
        fz_drop_context(ctx);
        return nullptr;
    }
    return ctx;
}

// Opens a PDF from a file (path not null) or from memory (data, size).
fz_document* open_document(fz_context* ctx, const char* path, const unsigned char* data, std::size_t size, char* error)
{
    fz_stream* stream = nullptr;
    fz_document* doc = nullptr;
    fz_var(stream);
    fz_var(doc);
    fz_try(ctx)
    {
        stream = path ? fz_open_file(ctx, path) : fz_open_memory(ctx, data, size);
        doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
        if (fz_needs_password(ctx, doc))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the document is protected by a password");
        fz_count_pages(ctx, doc); // a file without a readable page tree fails here
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx)
    {
        fz_drop_document(ctx, doc);
        doc = nullptr;
        keep_message(ctx, error);
    }
    return doc;
}

int count_pages(fz_context* ctx, fz_document* doc)
{
    volatile int count = 0; // set between the jump point and a possible longjmp
    fz_try(ctx)
    {
        int pages = fz_count_pages(ctx, doc);
        // That is the page tree's own count, taken on trust: a damaged one may claim
        // millions of pages in a file of a few objects. Each page is an object of the
        // file, so there are no more pages than the file has objects.
        if (pdf_document* pdf = pdf_specifics(ctx, doc))
            pages = std::min(pages, std::max(0, pdf_xref_len(ctx, pdf) - 1));
        count = pages;
    }
    fz_catch(ctx)
    {
        count = 0;
    }
    return count;
}

// A crop box under 1 point wide is no page to show: the page is taken by its media box,
// as the page's size everywhere else in the program is. The change stays in this
// renderer's copy of the document.
void widen_narrow_crop(fz_context* ctx, fz_document* doc, int index)
{
    pdf_document* pdf = pdf_specifics(ctx, doc);
    if (!pdf)
        return;
    pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, index);
    pdf_obj* crop = pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox));
    pdf_obj* media = pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox));
    if (!pdf_is_array(ctx, crop) || !pdf_is_array(ctx, media))
        return;
    const fz_rect r = pdf_to_rect(ctx, crop);
    if (r.x1 - r.x0 < 1)
        pdf_dict_put(ctx, page, PDF_NAME(CropBox), media);
}

int bound_page(fz_context* ctx, fz_document* doc, int index, fz_rect* box, char* error)
{
    fz_page* page = nullptr;
    volatile int ok = 1;
    fz_var(page);
    fz_try(ctx)
    {
        widen_narrow_crop(ctx, doc, index);
        page = fz_load_page(ctx, doc, index);
        *box = fz_bound_page(ctx, page);
    }
    fz_always(ctx)
    {
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        ok = 0;
    }
    return ok;
}

// A content stream the page names that is not in the file: the file was cut short or
// its objects are lost. MuPDF draws such a page blank, as if it were meant to be empty.
bool missing_stream(fz_context* ctx, pdf_obj* ref)
{
    return pdf_is_indirect(ctx, ref) && !pdf_is_stream(ctx, ref);
}

// 1 when page `index` (from 0) is whole, 0 (with the reason) when the file has lost it or
// its content.
int page_whole(fz_context* ctx, fz_document* doc, int index, char* error)
{
    volatile int whole = 1;
    fz_try(ctx)
    {
        pdf_document* pdf = pdf_specifics(ctx, doc);
        if (pdf) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, index);
            if (!pdf_is_dict(ctx, page)) {
                std::snprintf(error, message_size, "the page is missing from the file");
                whole = 0;
            } else {
                pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
                int lost = missing_stream(ctx, contents);
                if (pdf_is_array(ctx, contents))
                    for (int i = 0, n = pdf_array_len(ctx, contents); i < n && !lost; ++i)
                        lost = missing_stream(ctx, pdf_array_get(ctx, contents, i));
                if (lost) {
                    std::snprintf(error, message_size, "the page's content is missing from the file");
                    whole = 0;
                }
            }
        }
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        whole = 0;
    }
    return whole;
}

// Renders page `index` (from 0) into `samples` (width x height pixels, no padding), the
// page's box scaled by (sx, sy) with its top-left corner at the origin, over white.
int render_into(fz_context* ctx, fz_document* doc, int index, fz_colorspace* space, int width, int height, float sx,
                float sy, unsigned char* samples, char* error)
{
    fz_page* page = nullptr;
    fz_device* device = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_var(page);
    fz_var(device);
    fz_var(pixmap);
    fz_try(ctx)
    {
        widen_narrow_crop(ctx, doc, index);
        page = fz_load_page(ctx, doc, index);
        const fz_rect box = fz_bound_page(ctx, page);
        const fz_matrix ctm = fz_concat(fz_translate(-box.x0, -box.y0), fz_scale(sx, sy));
        pixmap = fz_new_pixmap_with_data(ctx, space, width, height, nullptr, 0, width * fz_colorspace_n(ctx, space),
                                         samples);
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_page(ctx, page, device, ctm, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap); // the samples stay: they belong to the caller
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        return 0;
    }
    return 1;
}

} // namespace

struct page_renderer::impl {
    fz_context* ctx = nullptr;
    fz_document* doc = nullptr;
    std::string bytes; // the document's data when opened from memory
    std::string error;

    ~impl()
    {
        drop_document();
        if (ctx)
            fz_drop_context(ctx);
    }
    void drop_document()
    {
        if (doc)
            fz_drop_document(ctx, doc); // does not throw
        doc = nullptr;
        bytes.clear();
    }
    bool ensure_context()
    {
        if (ctx)
            return true;
        char message[message_size] = {};
        ctx = new_context(message);
        if (!ctx)
            error = message;
        return ctx != nullptr;
    }
    bool check_page(int page)
    {
        if (!doc) {
            error = "no document is open for rendering";
            return false;
        }
        const int count = count_pages(ctx, doc);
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

bool page_renderer::open(const std::filesystem::path& pdf_file)
{
    close();
    if (!d_->ensure_context())
        return false;
    char message[message_size] = {};
    d_->doc = open_document(d_->ctx, pdf_file.c_str(), nullptr, 0, message);
    if (!d_->doc) {
        d_->error = "cannot open " + pdf_file.string() + ": " + message;
        return false;
    }
    d_->error.clear();
    return true;
}

bool page_renderer::open_memory(std::string pdf_bytes)
{
    close();
    if (!d_->ensure_context())
        return false;
    d_->bytes = std::move(pdf_bytes);
    char message[message_size] = {};
    d_->doc = open_document(d_->ctx, nullptr, reinterpret_cast<const unsigned char*>(d_->bytes.data()),
                            d_->bytes.size(), message);
    if (!d_->doc) {
        d_->bytes.clear();
        d_->error = std::string("cannot read the PDF data: ") + message;
        return false;
    }
    d_->error.clear();
    return true;
}

void page_renderer::close()
{
    if (d_)
        d_->drop_document();
}

bool page_renderer::is_open() const
{
    return d_ && d_->doc;
}

int page_renderer::page_count() const
{
    return is_open() ? count_pages(d_->ctx, d_->doc) : 0;
}

std::optional<page_extent> page_renderer::page_size(int page)
{
    if (!d_->check_page(page))
        return std::nullopt;
    fz_rect box{};
    char message[message_size] = {};
    if (!bound_page(d_->ctx, d_->doc, page - 1, &box, message)) {
        d_->error = std::string("cannot read page ") + std::to_string(page) + ": " + message;
        return std::nullopt;
    }
    return page_extent{box.x1 - box.x0, box.y1 - box.y0};
}

int pixels_for(double points, double dpi)
{
    const double pixels = dpi / 72.0 * points;
    if (!(pixels > 0) || pixels > 2e9)
        return 0;
    return static_cast<int>(pixels);
}

std::optional<raster> page_renderer::render(int page, double dpi, pixel_format format)
{
    return render_within(page, dpi, std::numeric_limits<double>::infinity(), nullptr, format);
}

std::optional<raster> page_renderer::render_within(int page, double dpi, double max_pixels, double* used_dpi,
                                                   pixel_format format)
{
    const auto size = page_size(page);
    if (!size)
        return std::nullopt;
    if (!(dpi > 0) || !std::isfinite(dpi)) {
        d_->error = "the resolution must be greater than 0";
        return std::nullopt;
    }
    // Truncating the pixel counts only makes the picture smaller, so it stays within the cap.
    const double pixels = (dpi / 72.0 * size->width) * (dpi / 72.0 * size->height);
    if (pixels > max_pixels)
        dpi *= std::sqrt(max_pixels / pixels);
    if (used_dpi)
        *used_dpi = dpi;
    const float scale = static_cast<float>(dpi / 72.0);
    return d_->render(page, pixels_for(size->width, dpi), pixels_for(size->height, dpi), scale, scale, format);
}

std::optional<raster> page_renderer::render_size(int page, int width, int height, pixel_format format)
{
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
    const int channels = channels_of(format);
    if (width < 1 || height < 1 || static_cast<double>(width) * height * channels > max_raster_bytes) {
        error = "cannot render page " + std::to_string(page) + " at " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels";
        return std::nullopt;
    }
    fz_colorspace* space = format == pixel_format::gray   ? fz_device_gray(ctx)
                           : format == pixel_format::cmyk ? fz_device_cmyk(ctx)
                                                          : fz_device_rgb(ctx);
    raster out;
    out.width = width;
    out.height = height;
    out.channels = channels;
    try {
        out.pixels.resize(static_cast<std::size_t>(width) * height * channels);
    } catch (const std::bad_alloc&) {
        error = "not enough memory to render page " + std::to_string(page);
        return std::nullopt;
    }
    char message[message_size] = {};
    if (!render_into(ctx, doc, page - 1, space, width, height, sx, sy, out.pixels.data(), message)) {
        error = "cannot render page " + std::to_string(page) + ": " + message;
        return std::nullopt;
    }
    error.clear();
    return out;
}

const std::string& page_renderer::last_error() const
{
    return d_->error;
}

bool page_renderer::page_whole(int page)
{
    if (!d_->check_page(page))
        return false;
    char message[message_size] = {};
    if (!engine::page_whole(d_->ctx, d_->doc, page - 1, message)) {
        d_->error = "page " + std::to_string(page) + " is damaged: " + message;
        return false;
    }
    return true;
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
    workers = std::min<int>(workers, static_cast<int>(count));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        page_renderer renderer;
        open(renderer);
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
    for (auto& t : threads)
        t.join();
}

} // namespace

std::vector<jpeg_page_result> render_pages_to_jpeg(const std::filesystem::path& pdf_file,
                                                   const std::vector<jpeg_page>& pages, double dpi, pixel_format format,
                                                   int quality, int workers,
                                                   const std::function<void(std::size_t)>& page_done,
                                                   const std::function<bool()>& stop)
{
    std::vector<jpeg_page_result> results(pages.size());
    std::mutex report;
    std::atomic<bool> stopped{false};
    for_pages_in_parallel(
        pages.size(), workers, [&](page_renderer& renderer) { renderer.open(pdf_file); },
        [&](page_renderer& renderer, std::size_t i) {
        if (stopped || (stop && stop())) {
            stopped = true; // the pages not begun stay not ok, with no error
            return;
        }
        auto& result = results[i];
        try {
            if (!renderer.is_open() || !renderer.page_whole(pages[i].page)) {
                // A page whose content the file has lost would come out blank: it is no page.
                result.error = renderer.last_error();
            } else if (const auto picture = renderer.render(pages[i].page, dpi, format)) {
                result.ok = write_jpeg(*picture, pages[i].file, quality, &result.error,
                                       static_cast<int>(std::lround(dpi)));
            } else {
                result.error = renderer.last_error();
            }
        } catch (const std::exception& e) {
            result.ok = false;
            result.error = e.what();
        }
        if (page_done) {
            const std::lock_guard<std::mutex> lock(report);
            page_done(i);
        }
    });
    return results;
}

void page_renderer::set_colour_management(bool on)
{
    if (!d_->ensure_context())
        return;
    if (on)
        fz_enable_icc(d_->ctx);
    else
        fz_disable_icc(d_->ctx);
}

std::vector<std::optional<bool>> black_pages(const std::filesystem::path& pdf_file, const std::vector<int>& pages,
                                             double dpi, int tolerance, std::string& error, int workers)
{
    std::vector<std::optional<bool>> black(pages.size());
    std::mutex report;
    error.clear();
    // The reason kept is that of the first page in the list that fails (a renderer that
    // does not open counts after every page), whichever thread fails first.
    std::size_t error_at = pages.size() + 1;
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
        if (renderer.is_open()) {
            if (const auto picture = renderer.render(pages[i], dpi, pixel_format::cmyk)) {
                bool only_black = true;
                const std::uint8_t* p = picture->pixels.data();
                const std::uint8_t* end = p + picture->pixels.size();
                for (; p + 4 <= end && only_black; p += 4)
                    only_black = p[0] <= tolerance && p[1] <= tolerance && p[2] <= tolerance;
                black[i] = only_black;
            } else {
                fail(i, renderer.last_error());
            }
        }
    });
    return black;
}

} // namespace engine

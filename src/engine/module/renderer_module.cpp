// The renderer's module: engine::renderer_module's interface over MuPDF. Built as a module
// of its own and opened by engine::renderer_module::get() the first time a page is rendered.
#include "engine/area_scale.h"
#include "engine/renderer_module.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>
#include <vector>

namespace engine::renderer_module {

namespace {

// MuPDF reports failures with setjmp/longjmp (fz_try/fz_catch). Every MuPDF call that can
// throw is made inside the small functions below, whose locals are plain C values only, so
// no C++ object with a destructor ever lies between a throw and its catch. Outside them only
// calls that never throw are made (fz_drop_*, pixmap accessors, the device colour spaces).

constexpr std::size_t message_size = 256;

void ignore_message(void*, const char*) {}

void keep_message(fz_context* ctx, char* out)
{
    std::snprintf(out, message_size, "%s", fz_caught_message(ctx));
}

// ---- Bounds of a render. MuPDF takes its memory through the context's allocator, which
// here counts it and refuses what would pass the context's limit (MuPDF then lets go of
// its cache and fails what it was doing); a refusal is remembered, so that a page drawn
// without a picture that did not fit fails instead of coming out incomplete. A render's
// time and the caller's stop are watched by a thread of this module, which sets the
// render's cookie; MuPDF's interpreter then ends the page at its next operator.

struct memory_account {
    std::size_t limit = default_memory_bytes;
    std::size_t used = 0;
    bool refused = false; // since the last reset_refusal
};

// Each block carries its size in front of it, in a header that keeps MuPDF's alignment.
constexpr std::size_t block_header = 16;

void* counted_malloc(void* user, std::size_t size)
{
    auto* account = static_cast<memory_account*>(user);
    if (size > account->limit || account->used > account->limit - size) {
        account->refused = true;
        return nullptr;
    }
    void* block = std::malloc(size + block_header);
    if (!block) {
        account->refused = true;
        return nullptr;
    }
    *static_cast<std::size_t*>(block) = size;
    account->used += size;
    return static_cast<char*>(block) + block_header;
}

void counted_free(void* user, void* pointer)
{
    if (!pointer)
        return;
    auto* account = static_cast<memory_account*>(user);
    char* block = static_cast<char*>(pointer) - block_header;
    account->used -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void* counted_realloc(void* user, void* pointer, std::size_t size)
{
    if (!pointer)
        return counted_malloc(user, size);
    auto* account = static_cast<memory_account*>(user);
    char* block = static_cast<char*>(pointer) - block_header;
    const std::size_t old = *reinterpret_cast<std::size_t*>(block);
    if (size > old && (size - old > account->limit || account->used > account->limit - (size - old))) {
        account->refused = true;
        return nullptr;
    }
    void* grown = std::realloc(block, size + block_header);
    if (!grown) {
        account->refused = true;
        return nullptr;
    }
    *static_cast<std::size_t*>(grown) = size;
    account->used = account->used - old + size;
    return static_cast<char*>(grown) + block_header;
}

// One render being watched: its cookie, when its time is up, and the caller's stop.
struct watched_render {
    fz_cookie* cookie = nullptr;
    std::chrono::steady_clock::time_point deadline;
    bool timed = false;
    const std::function<bool()>* stop = nullptr;
    std::atomic<int> ended{0}; // 1 stopped by the caller, 2 out of time
};

// The thread that watches every render of the module; it lives until the program ends.
class render_watch {
public:
    static render_watch& get()
    {
        // Made once and never destroyed: its thread runs until the process ends.
        static render_watch* watch = new render_watch;
        return *watch;
    }
    void add(watched_render* render)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!started_) {
            try {
                std::thread([this] { run(); }).detach();
                started_ = true;
            } catch (const std::system_error&) {
                return; // no thread: the render runs unwatched, as before
            }
        }
        try {
            renders_.push_back(render);
        } catch (const std::bad_alloc&) {
            return;
        }
        wake_.notify_one();
    }
    void remove(watched_render* render)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        renders_.erase(std::remove(renders_.begin(), renders_.end(), render), renders_.end());
    }

private:
    void run()
    {
        // Named, so that a look at the process tells that a page has been drawn.
        pthread_setname_np(pthread_self(), "page watch");
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (renders_.empty())
                wake_.wait(lock, [this] { return !renders_.empty(); });
            else
                wake_.wait_for(lock, std::chrono::milliseconds(40));
            const auto now = std::chrono::steady_clock::now();
            for (watched_render* render : renders_) {
                if (render->ended)
                    continue;
                bool stopped = false;
                try {
                    stopped = render->stop && *render->stop && (*render->stop)();
                } catch (...) {
                    stopped = true;
                }
                if (stopped)
                    render->ended = 1;
                else if (render->timed && now >= render->deadline)
                    render->ended = 2;
                if (render->ended)
                    render->cookie->abort = 1;
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<watched_render*> renders_;
    bool started_ = false;
};

// Watches one render while it lives.
class watching {
public:
    watching(watched_render& render) : render_(render) { render_watch::get().add(&render_); }
    ~watching() { render_watch::get().remove(&render_); }
    watching(const watching&) = delete;
    watching& operator=(const watching&) = delete;

private:
    watched_render& render_;
};

// ---- JBIG2 pictures. The JBIG2 decoder gives no way to stop it, and a few bytes of JBIG2
// can claim a bitmap of billions of pixels, which it then decodes for minutes. What a
// picture's segments claim is read before MuPDF decodes it: a bitmap of more pixels than
// the context has bytes to spend is refused at once (decoded, it would be unpacked to a
// byte a pixel and fail there, after the long decode).

// The largest bitmap (width x height) that the segments of the embedded JBIG2 stream `data`
// claim: the page's and those of its regions. Segments are read as far as they are whole.
double jbig2_largest_claim(const unsigned char* data, std::size_t size)
{
    const auto word = [&](std::size_t at) {
        return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
               (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
    };
    double largest = 0;
    std::size_t at = 0;
    for (int segments = 0; segments < 100000 && at + 6 <= size; ++segments) {
        const std::uint32_t number = word(at);
        const unsigned flags = data[at + 4];
        const unsigned type = flags & 63;
        at += 5;
        std::uint32_t referred = data[at] >> 5;
        if (referred == 7) { // the long form: a count and a bit a segment
            if (at + 4 > size)
                break;
            referred = word(at) & 0x1fffffff;
            at += 4 + (referred + 8) / 8;
        } else {
            at += 1;
        }
        const std::size_t reference_size = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
        at += static_cast<std::size_t>(referred) * reference_size + ((flags & 64) ? 4 : 1);
        if (at + 4 > size)
            break;
        const std::uint32_t length = word(at);
        at += 4;
        // The page's information and every region's information start with a width and a
        // height.
        const bool region = type == 4 || type == 6 || type == 7 || type == 20 || type == 22 || type == 23 ||
                            type == 36 || type == 38 || type == 39 || type == 40 || type == 42 || type == 43;
        if ((region || type == 48) && at + 8 <= size) {
            const std::uint32_t w = word(at), h = word(at + 4);
            if (!(type == 48 && h == 0xffffffff)) // a striped page grows by its stripes
                largest = std::max(largest, static_cast<double>(w) * h);
        }
        if (length == 0xffffffff || length > size - at)
            break; // a generic region of unknown length comes last
        at += length;
    }
    return largest;
}

struct heard_losses;

// The state of the page being drawn on this thread.
struct drawing_bounds {
    fz_cookie* cookie = nullptr;
    heard_losses* heard = nullptr; // what MuPDF left out of it
    std::size_t most_pixels = 0; // of a JBIG2 bitmap
    char refusal[message_size] = {};
    void (*fill_image)(fz_context*, fz_device*, fz_image*, fz_matrix, float, fz_color_params) = nullptr;
    void (*fill_image_mask)(fz_context*, fz_device*, fz_image*, fz_matrix, fz_colorspace*, const float*, float,
                            fz_color_params) = nullptr;
    void (*clip_image_mask)(fz_context*, fz_device*, fz_image*, fz_matrix, fz_rect) = nullptr;
};

thread_local drawing_bounds* drawing_bounded = nullptr;

// Throws, with the page's refusal kept and the render ended, when `image` (or its mask) is a
// JBIG2 picture whose bitmap would be too large.
void check_picture(fz_context* ctx, fz_image* image)
{
    drawing_bounds* bounds = drawing_bounded;
    for (int depth = 0; image && bounds && depth < 4; ++depth, image = image->mask) {
        fz_compressed_buffer* compressed = fz_compressed_image_buffer(ctx, image);
        if (!compressed || compressed->params.type != FZ_IMAGE_JBIG2 || !compressed->buffer)
            continue;
        const double pixels = std::max(jbig2_largest_claim(compressed->buffer->data, compressed->buffer->len),
                                       static_cast<double>(image->w) * image->h);
        if (pixels > static_cast<double>(bounds->most_pixels)) {
            std::snprintf(bounds->refusal, message_size,
                          "a JBIG2 picture on the page claims %.0f million pixels, more than can be drawn "
                          "(at most %.0f million)",
                          pixels / 1e6, static_cast<double>(bounds->most_pixels) / 1e6);
            bounds->cookie->abort = 1;
            fz_throw(ctx, FZ_ERROR_GENERIC, "%s", bounds->refusal);
        }
    }
}

void drawing_image(heard_losses* heard, fz_image* image);

void bounded_fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                        fz_color_params params)
{
    check_picture(ctx, image);
    drawing_image(drawing_bounded->heard, image);
    drawing_bounded->fill_image(ctx, dev, image, ctm, alpha, params);
    drawing_image(drawing_bounded->heard, nullptr);
}

void bounded_fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* space,
                             const float* colour, float alpha, fz_color_params params)
{
    check_picture(ctx, image);
    drawing_image(drawing_bounded->heard, image);
    drawing_bounded->fill_image_mask(ctx, dev, image, ctm, space, colour, alpha, params);
    drawing_image(drawing_bounded->heard, nullptr);
}

void bounded_clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor)
{
    check_picture(ctx, image);
    drawing_image(drawing_bounded->heard, image);
    drawing_bounded->clip_image_mask(ctx, dev, image, ctm, scissor);
    drawing_image(drawing_bounded->heard, nullptr);
}

// Puts the picture checks in front of the drawing device's own image drawing.
void bound_device(fz_device* device, drawing_bounds& bounds)
{
    bounds.fill_image = device->fill_image;
    bounds.fill_image_mask = device->fill_image_mask;
    bounds.clip_image_mask = device->clip_image_mask;
    if (bounds.fill_image)
        device->fill_image = bounded_fill_image;
    if (bounds.fill_image_mask)
        device->fill_image_mask = bounded_fill_image_mask;
    if (bounds.clip_image_mask)
        device->clip_image_mask = bounded_clip_image_mask;
}

// Whether `stream` is coded by JBIG2, a coding of bitmaps only: a page's content so coded
// decodes to no content at all, after a decoder that cannot be stopped.
bool jbig2_coded(fz_context* ctx, pdf_obj* stream)
{
    pdf_obj* filter = pdf_dict_get(ctx, stream, PDF_NAME(Filter));
    if (pdf_name_eq(ctx, filter, PDF_NAME(JBIG2Decode)))
        return true;
    for (int i = 0, n = pdf_array_len(ctx, filter); i < n; ++i)
        if (pdf_name_eq(ctx, pdf_array_get(ctx, filter, i), PDF_NAME(JBIG2Decode)))
            return true;
    return false;
}

// Throws, with the reason kept in `refusal`, when a content stream of page `index` is coded
// as a JBIG2 picture.
void check_content_coding(fz_context* ctx, fz_document* doc, int index, char* refusal)
{
    pdf_document* pdf = pdf_specifics(ctx, doc);
    if (!pdf)
        return;
    pdf_obj* contents = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, pdf, index), PDF_NAME(Contents));
    bool coded = pdf_is_stream(ctx, contents) && jbig2_coded(ctx, contents);
    for (int i = 0, n = pdf_array_len(ctx, contents); i < n && !coded; ++i)
        coded = jbig2_coded(ctx, pdf_array_get(ctx, contents, i));
    if (coded) {
        std::snprintf(refusal, message_size, "the page's content is coded as a JBIG2 picture, which holds no content");
        fz_throw(ctx, FZ_ERROR_GENERIC, "%s", refusal);
    }
}

// ---- What a page drawn leaves out. MuPDF goes on past content it cannot draw (a picture
// it cannot decode, a stream coded by a filter it does not know, a broken shading) and says
// so only in a warning, or in an error it throws and catches itself. While a page is drawn
// its messages are heard; those that mean the picture lacks something are kept, in the
// program's words, so that the page is given as drawn in part. The others (a repaired
// object, a font replaced by a like one, a stray token) leave nothing out that the file
// holds and are let go.

struct loss_text {
    const char* text;   // a part of MuPDF's message
    const char* reason; // what it means for the picture
};

const loss_text loss_texts[] = {
    {"truncated image", "an image's data ends before the image does"},
    {"truncated packed image", "an image's data ends before the image does"},
    {"jpeg error", "an image could not be decoded"},
    {"JPX", "an image could not be decoded"},
    {"jpx", "an image could not be decoded"},
    {"openjpeg error", "an image could not be decoded"},
    {"cannot decode jbig2", "an image could not be decoded"},
    {"cannot complete jbig2 image", "an image could not be decoded"},
    {"cannot decode image resource", "an image could not be decoded"},
    {"decoded tile is the wrong size", "an image could not be decoded"},
    {"unknown filter name", "a stream is coded by a filter that cannot be read"},
    {"cannot load shading function", "a shading could not be drawn"},
    {"unknown shading type", "a shading could not be drawn"},
    {"Unexpected mesh type", "a shading could not be drawn"},
    {"too many shading functions", "a shading could not be drawn"},
    {"cannot load content stream part", "a content stream could not be read"},
    {"Ignoring error during interpretation", "an error in the page's content ended part of it"},
};

// The subtype an image too large for MuPDF is given in this renderer's copy of the document
// (leave_out_oversized_images), followed by its size: MuPDF then passes over it with a
// warning that names it.
constexpr char oversized_subtype[] = "ImageTooLarge.";
// MuPDF's largest image side.
constexpr long long largest_image_side = 1 << 16;

constexpr int most_losses = 6;
// Images remembered with what their decoding left out: MuPDF keeps a decoded image for the
// pages that draw it again, which then hear nothing of it.
constexpr int most_lossy_images = 32;

struct heard_losses {
    fz_context* ctx = nullptr;
    bool listening = false;
    int count = 0;
    char told[most_losses][message_size] = {}; // distinct, in the order heard
    fz_image* drawing = nullptr;              // the image being drawn, if any
    char pending[message_size] = {}; // heard while an image was loaded, before it is drawn
    int images = 0;
    fz_image* image[most_lossy_images] = {}; // kept until forget_lossy_images
    char image_told[most_lossy_images][message_size] = {};
};

void keep_loss(heard_losses* heard, const char* told)
{
    for (int i = 0; i < heard->count; ++i)
        if (std::strcmp(heard->told[i], told) == 0)
            return;
    if (heard->count < most_losses)
        std::snprintf(heard->told[heard->count++], message_size, "%s", told);
}

// A loss heard while `heard->drawing` was drawn is that image's, told again whenever it is.
void keep_image_loss(heard_losses* heard, const char* told)
{
    if (!heard->drawing) {
        // MuPDF loads an image (and reads its filters) before it draws it: what is heard
        // then goes with the image drawn next.
        std::snprintf(heard->pending, message_size, "%s", told);
        return;
    }
    if (heard->images == most_lossy_images)
        return;
    for (int i = 0; i < heard->images; ++i)
        if (heard->image[i] == heard->drawing && std::strcmp(heard->image_told[i], told) == 0)
            return;
    heard->image[heard->images] = fz_keep_image(heard->ctx, heard->drawing); // does not throw
    std::snprintf(heard->image_told[heard->images++], message_size, "%s", told);
}

void drawing_image(heard_losses* heard, fz_image* image)
{
    if (!heard)
        return;
    heard->drawing = image;
    if (!image) {
        heard->pending[0] = '\0';
        return;
    }
    if (heard->pending[0])
        keep_image_loss(heard, heard->pending);
    for (int i = 0; i < heard->images; ++i)
        if (heard->image[i] == image)
            keep_loss(heard, heard->image_told[i]);
}

void forget_lossy_images(heard_losses* heard)
{
    for (int i = 0; i < heard->images; ++i)
        fz_drop_image(heard->ctx, heard->image[i]); // does not throw
    heard->images = 0;
}

// MuPDF's warning and error callback while a document lives.
void hear_message(void* user, const char* message)
{
    auto* heard = static_cast<heard_losses*>(user);
    if (!heard || !heard->listening || !message)
        return;
    char told[message_size];
    if (const char* marker = std::strstr(message, oversized_subtype)) {
        long long w = 0, h = 0;
        if (std::sscanf(marker + sizeof oversized_subtype - 1, "%lldx%lld", &w, &h) == 2) {
            std::snprintf(told, message_size,
                          "an image of %lld x %lld pixels is larger than can be drawn (at most %lld pixels a side)",
                          w, h, largest_image_side);
            keep_loss(heard, told);
        }
        return;
    }
    for (const loss_text& loss : loss_texts) {
        if (std::strstr(message, loss.text)) {
            std::snprintf(told, message_size, "%s (%s)", loss.reason, message);
            keep_loss(heard, told);
            keep_image_loss(heard, told);
            return;
        }
    }
}

// In this renderer's copy of the document, gives every image that page `index` (its
// resources and those of its forms) names and that MuPDF would refuse to load for its size
// the subtype oversized_subtype: MuPDF would otherwise end the whole page at it, and passes
// over it so, drawing the rest. The walk visits each resource dictionary once, at most
// visited_most of them.
void leave_out_oversized_images(fz_context* ctx, fz_document* doc, int index)
{
    constexpr int visited_most = 512;
    pdf_document* pdf = pdf_specifics(ctx, doc);
    if (!pdf)
        return;
    pdf_obj* pending[visited_most];
    pdf_obj* seen[visited_most];
    int pending_count = 0, seen_count = 0;
    const auto add = [&](pdf_obj* resources) {
        if (!pdf_is_dict(ctx, resources) || seen_count == visited_most)
            return;
        for (int i = 0; i < seen_count; ++i)
            if (seen[i] == resources || (pdf_is_indirect(ctx, resources) && pdf_is_indirect(ctx, seen[i]) &&
                                         pdf_to_num(ctx, seen[i]) == pdf_to_num(ctx, resources)))
                return;
        seen[seen_count++] = resources;
        pending[pending_count++] = resources;
    };
    add(pdf_dict_get_inheritable(ctx, pdf_lookup_page_obj(ctx, pdf, index), PDF_NAME(Resources)));
    while (pending_count > 0) {
        pdf_obj* xobjects = pdf_dict_get(ctx, pending[--pending_count], PDF_NAME(XObject));
        for (int i = 0, n = pdf_dict_len(ctx, xobjects); i < n; ++i) {
            pdf_obj* xobject = pdf_dict_get_val(ctx, xobjects, i);
            pdf_obj* subtype = pdf_dict_get(ctx, xobject, PDF_NAME(Subtype));
            if (pdf_name_eq(ctx, subtype, PDF_NAME(Form))) {
                add(pdf_dict_get(ctx, xobject, PDF_NAME(Resources)));
            } else if (pdf_name_eq(ctx, subtype, PDF_NAME(Image))) {
                const double w = pdf_to_real(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Width)));
                const double h = pdf_to_real(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Height)));
                if (w > largest_image_side || h > largest_image_side) {
                    char name[64];
                    std::snprintf(name, sizeof name, "%s%.0fx%.0f", oversized_subtype, std::min(w, 1e15),
                                  std::min(h, 1e15));
                    pdf_dict_put_name(ctx, xobject, PDF_NAME(Subtype), name);
                }
            }
        }
    }
}

fz_context* new_context(std::size_t cache_bytes, memory_account* account, char* error)
{
    const fz_alloc_context allocator{account, counted_malloc, counted_realloc, counted_free};
    fz_context* ctx = fz_new_context(&allocator, nullptr, cache_bytes);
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

// ---- Page trees deeper than MuPDF reads. MuPDF looks up what a page inherits through at
// most a hundred nodes above it and refuses a page below more ("too much recursion in tree
// (parents)"), where the rest of the program reads any tree qpdf reads. Such a tree is made
// flat in this renderer's copy of the document as it is opened: its pages become the kids
// of its root node, in their order, each holding the media box, crop box, resources and
// turn it inherited. Trees of ordinary depth are left as they are.

// Levels of page tree nodes left for MuPDF to walk itself.
constexpr int deepest_page_tree = 64;

struct tree_level {
    pdf_obj* kids;
    int next;
    pdf_obj* inherited[4]; // by inherited_key; null where none
};

pdf_obj* inherited_key(int k)
{
    switch (k) {
    case 0: return PDF_NAME(MediaBox);
    case 1: return PDF_NAME(CropBox);
    case 2: return PDF_NAME(Resources);
    default: return PDF_NAME(Rotate);
    }
}

// Whether a kid of the page tree is a node, as MuPDF finds its pages: its type says so, or
// it has none and has kids.
int is_tree_node(fz_context* ctx, pdf_obj* kid)
{
    pdf_obj* type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
    return type ? pdf_name_eq(ctx, type, PDF_NAME(Pages)) : pdf_dict_get(ctx, kid, PDF_NAME(Kids)) != nullptr;
}

// Walks the page tree from `root` in page order with a stack of its own; when `pages` is an
// array, each page goes into it with what it inherits and does not have put on it, and
// `root` as its parent. 1 when a page lies below more than deepest_page_tree nodes (without
// `pages` that ends the walk), 0 otherwise and when a node is met twice before the walk is
// that deep (MuPDF finds the node itself); throws when a node is met twice after that.
int walk_page_tree(fz_context* ctx, pdf_obj* root, pdf_obj* pages)
{
    tree_level* stack = nullptr;
    pdf_obj** marked = nullptr; // every node entered, unmarked at the end
    int depth = 0, stack_room = 0, marks = 0, mark_room = 0;
    volatile int deep = 0;
    fz_var(stack);
    fz_var(marked);
    fz_var(depth);
    fz_var(marks);
    fz_try(ctx)
    {
        pdf_obj* node = root;
        tree_level above{};
        for (;;) {
            if (node) {
                // Entering a node: its own values replace what it inherits.
                if (pdf_mark_obj(ctx, node)) {
                    if (!deep)
                        break;
                    fz_throw(ctx, FZ_ERROR_GENERIC, "a node of the page tree is reached twice");
                }
                if (marks == mark_room) {
                    mark_room = mark_room ? mark_room * 2 : 64;
                    marked = static_cast<pdf_obj**>(fz_realloc(ctx, marked, sizeof(pdf_obj*) * mark_room));
                }
                marked[marks++] = node;
                if (depth == stack_room) {
                    stack_room = stack_room ? stack_room * 2 : 64;
                    stack = static_cast<tree_level*>(fz_realloc(ctx, stack, sizeof(tree_level) * stack_room));
                }
                tree_level& level = stack[depth++];
                level = above;
                level.kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
                level.next = 0;
                for (int k = 0; k < 4; ++k)
                    if (pdf_obj* own = pdf_dict_get(ctx, node, inherited_key(k)))
                        level.inherited[k] = own;
                if (depth > deepest_page_tree)
                    deep = 1;
                node = nullptr;
            }
            if (depth == 0 || (deep && !pages))
                break;
            tree_level& top = stack[depth - 1];
            if (top.next >= pdf_array_len(ctx, top.kids)) {
                --depth;
                continue;
            }
            pdf_obj* kid = pdf_array_get(ctx, top.kids, top.next++);
            if (is_tree_node(ctx, kid)) {
                above = top;
                node = kid;
            } else if (pages) {
                if (pdf_is_dict(ctx, kid)) {
                    for (int k = 0; k < 4; ++k)
                        if (top.inherited[k] && !pdf_dict_get(ctx, kid, inherited_key(k)))
                            pdf_dict_put(ctx, kid, inherited_key(k), top.inherited[k]);
                    pdf_dict_put(ctx, kid, PDF_NAME(Parent), root);
                }
                pdf_array_push(ctx, pages, kid); // anything else as it stands, for MuPDF to judge
            }
        }
    }
    fz_always(ctx)
    {
        for (int i = 0; i < marks; ++i)
            pdf_unmark_obj(ctx, marked[i]);
        fz_free(ctx, marked);
        fz_free(ctx, stack);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return deep;
}

// A page tree of `pdf` deeper than MuPDF reads made flat (see above); anything that stops
// it leaves the tree for MuPDF to read or refuse as it is.
void flatten_deep_page_tree(fz_context* ctx, pdf_document* pdf)
{
    pdf_obj* pages = nullptr;
    fz_var(pages);
    fz_try(ctx)
    {
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages");
        if (pdf_is_dict(ctx, root) && walk_page_tree(ctx, root, nullptr)) {
            pages = pdf_new_array(ctx, pdf, 16);
            if (walk_page_tree(ctx, root, pages)) {
                pdf_dict_put_int(ctx, root, PDF_NAME(Count), pdf_array_len(ctx, pages));
                pdf_dict_put(ctx, root, PDF_NAME(Kids), pages);
            }
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, pages);
    }
    fz_catch(ctx)
    {
    }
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
        if (pdf_document* pdf = pdf_specifics(ctx, doc))
            flatten_deep_page_tree(ctx, pdf);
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

// Has page `index` shown by its crop box as the page gives it, also where the crop box
// reaches past the media box, which would otherwise cut it: the media box is widened to
// take the crop box in. A crop box under 1 point wide, or none, leaves the page to its
// media box (widen_narrow_crop). The change stays in this renderer's copy of the document.
int show_whole_crop(fz_context* ctx, fz_document* doc, int index, char* error)
{
    volatile int ok = 1;
    fz_try(ctx)
    {
        if (pdf_document* pdf = pdf_specifics(ctx, doc)) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, index);
            pdf_obj* crop = pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox));
            pdf_obj* media = pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox));
            if (pdf_is_array(ctx, crop) && pdf_is_array(ctx, media)) {
                const fz_rect c = pdf_to_rect(ctx, crop), m = pdf_to_rect(ctx, media);
                if (c.x1 - c.x0 >= 1 && !fz_contains_rect(m, c))
                    pdf_dict_put_rect(ctx, page, PDF_NAME(MediaBox), fz_union_rect(m, c));
            }
        }
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        ok = 0;
    }
    return ok;
}

// The box of page `index` (from 0) in `*box`; with `stext`, also MuPDF's structured text of
// the page, images kept as blocks of their own, which the caller drops.
int bound_page(fz_context* ctx, fz_document* doc, int index, fz_rect* box, char* error, fz_stext_page** stext = nullptr)
{
    fz_page* page = nullptr;
    volatile int ok = 1;
    fz_var(page);
    fz_try(ctx)
    {
        widen_narrow_crop(ctx, doc, index);
        page = fz_load_page(ctx, doc, index);
        *box = fz_bound_page(ctx, page);
        if (stext) {
            fz_stext_options options{};
            options.flags = FZ_STEXT_PRESERVE_IMAGES;
            *stext = fz_new_stext_page_from_page(ctx, page, &options);
        }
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

// Where an FNV-1a fingerprint starts.
constexpr std::uint64_t fingerprint_start = 0xcbf29ce484222325ULL;

// FNV-1a over `size` bytes, on from `hash` (fingerprint_start for a new fingerprint).
std::uint64_t fingerprint_bytes(std::uint64_t hash, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The fingerprint of what `image` holds (see document::pictures_drawn): its size, colour
// space, the flags and arrays that change how its samples print, its decoded samples and
// its mask's, into `*hash`; 0 where it cannot be decoded.
int fingerprint_picture(fz_context* ctx, fz_image* image, std::uint64_t* hash, char* error)
{
    fz_pixmap* pixels = nullptr;
    volatile int ok = 1;
    fz_var(pixels);
    *hash = 0;
    fz_try(ctx)
    {
        std::uint64_t h = fingerprint_start;
        for (fz_image* part = image; part != nullptr;
             part = part == image && image->mask != image ? image->mask : nullptr) {
            const int shape[] = {part->w,
                                 part->h,
                                 part->n,
                                 part->bpc,
                                 static_cast<int>(part->imagemask),
                                 static_cast<int>(part->interpolate),
                                 static_cast<int>(part->use_colorkey),
                                 static_cast<int>(part->use_decode),
                                 static_cast<int>(part->invert_cmyk_jpeg)};
            h = fingerprint_bytes(h, shape, sizeof shape);
            if (part->use_colorkey)
                h = fingerprint_bytes(h, part->colorkey, sizeof part->colorkey);
            if (part->use_decode)
                h = fingerprint_bytes(h, part->decode, sizeof part->decode);
            if (part->colorspace) {
                const char* name = fz_colorspace_name(ctx, part->colorspace);
                h = fingerprint_bytes(h, name, std::strlen(name));
            }
            pixels = fz_get_unscaled_pixmap_from_image(ctx, part);
            const int rows = fz_pixmap_height(ctx, pixels);
            const std::size_t row = static_cast<std::size_t>(fz_pixmap_width(ctx, pixels)) *
                                    static_cast<std::size_t>(fz_pixmap_components(ctx, pixels));
            const unsigned char* samples = fz_pixmap_samples(ctx, pixels);
            const std::ptrdiff_t stride = fz_pixmap_stride(ctx, pixels);
            for (int y = 0; y < rows; ++y)
                h = fingerprint_bytes(h, samples + y * stride, row);
            fz_drop_pixmap(ctx, pixels);
            pixels = nullptr;
        }
        *hash = h == 0 ? 1 : h;
    }
    fz_always(ctx)
    {
        fz_drop_pixmap(ctx, pixels);
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        ok = 0;
    }
    return ok;
}

// Pictures larger than this (in pixels) get no fingerprint: decoding them whole to compare
// them would cost more than the page check is worth.
constexpr double most_fingerprinted_pixels = 50e6;

// What a device that lists the pictures a page draws (see document::pictures_drawn) keeps
// of the state each is drawn in: the clips around it, the groups it is drawn in (their blending
// and opacity) and its own opacity, folded into its fingerprint. Pictures in a soft mask's
// own drawing, under a soft mask, or in a pattern's cell get fingerprint 0: their print
// depends on more than they hold.
struct picture_state {
    std::vector<renderer_module::document::picture_drawn>* found = nullptr;
    std::size_t most = 0;
    bool too_many = false, failed = false;
    fz_rect page = fz_infinite_rect;   // the page's box, outside which nothing prints
    std::vector<fz_rect> clips;        // the clip in force after each clip begun, in page space
    std::vector<std::uint64_t> groups; // the fingerprint of the groups drawn in, innermost last
    std::vector<bool> clip_is_mask;    // whether each clip is a soft mask
    int masks = 0, tiles = 0, in_mask = 0;
    // The fingerprint of what each picture met so far holds (0: it cannot be read), so that
    // one drawn many times is decoded once; each image is kept until the listing ends, so
    // that no other takes its address meanwhile.
    std::vector<std::pair<fz_image*, std::uint64_t>> held;
};

struct picture_device {
    fz_device super;
    picture_state* state;
};

picture_state* state_of(fz_device* dev)
{
    return reinterpret_cast<picture_device*>(dev)->state;
}

void push_clip(picture_state* d, fz_rect area, bool mask = false)
{
    try {
        const fz_rect outer = d->clips.empty() ? fz_infinite_rect : d->clips.back();
        d->clips.push_back(fz_intersect_rect(outer, area));
        d->clip_is_mask.push_back(mask);
        if (mask)
            ++d->masks;
    } catch (...) {
        d->failed = true;
    }
}

void list_picture(fz_context* ctx, picture_state* d, fz_image* image, fz_matrix ctm, std::uint64_t state)
{
    if (d->failed || d->too_many)
        return;
    if (d->found->size() >= d->most) {
        d->too_many = true;
        return;
    }
    renderer_module::document::picture_drawn drawn;
    const float values[6] = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
    std::copy(values, values + 6, drawn.matrix);
    // What of the picture the page and the clips leave to print.
    const fz_rect box = fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), d->page);
    const fz_rect shown = d->clips.empty() ? box : fz_intersect_rect(box, d->clips.back());
    const float seen[4] = {shown.x0, shown.y0, shown.x1, shown.y1};
    std::copy(seen, seen + 4, drawn.shown);
    if (d->masks == 0 && d->tiles == 0 && d->in_mask == 0 && !fz_is_empty_rect(shown) &&
        static_cast<double>(image->w) * image->h <= most_fingerprinted_pixels) {
        std::uint64_t samples = 0;
        const auto known = std::find_if(d->held.begin(), d->held.end(), [&](const auto& h) { return h.first == image; });
        if (known != d->held.end()) {
            samples = known->second;
        } else {
            char unread[message_size] = {};
            if (!fingerprint_picture(ctx, image, &samples, unread))
                samples = 0;
            try {
                d->held.emplace_back(image, samples);
                fz_keep_image(ctx, image);
            } catch (...) {
                d->failed = true;
                return;
            }
        }
        if (samples != 0) {
            for (std::uint64_t group : d->groups)
                state = fingerprint_bytes(state, &group, sizeof group);
            drawn.samples = fingerprint_bytes(samples, &state, sizeof state);
            if (drawn.samples == 0)
                drawn.samples = 1;
        }
    }
    try {
        d->found->push_back(drawn);
    } catch (...) {
        d->failed = true;
    }
}

// An opacity as the renders tell it apart: in 255ths.
long opacity_step(float alpha)
{
    return std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

void picture_fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params)
{
    const long state[] = {1, opacity_step(alpha)};
    list_picture(ctx, state_of(dev), image, ctm, fingerprint_bytes(fingerprint_start, state, sizeof state));
}

void picture_fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* space,
                             const float* colour, float alpha, fz_color_params)
{
    // A stencil prints in its colour: that is part of what it holds.
    std::uint64_t state = fingerprint_start;
    const long opacity[] = {2, opacity_step(alpha)};
    state = fingerprint_bytes(state, opacity, sizeof opacity);
    if (space) {
        const char* name = fz_colorspace_name(ctx, space);
        state = fingerprint_bytes(state, name, std::strlen(name));
        for (int i = 0; i < fz_colorspace_n(ctx, space) && i < FZ_MAX_COLORS; ++i) {
            const long step = opacity_step(colour[i]);
            state = fingerprint_bytes(state, &step, sizeof step);
        }
    }
    list_picture(ctx, state_of(dev), image, ctm, state);
}

void picture_clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm, fz_rect)
{
    push_clip(state_of(dev), fz_bound_path(ctx, path, nullptr, ctm));
}

void picture_clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                              fz_matrix ctm, fz_rect)
{
    push_clip(state_of(dev), fz_bound_path(ctx, path, stroke, ctm));
}

void picture_clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect)
{
    push_clip(state_of(dev), fz_bound_text(ctx, text, nullptr, ctm));
}

void picture_clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                              fz_matrix ctm, fz_rect)
{
    push_clip(state_of(dev), fz_bound_text(ctx, text, stroke, ctm));
}

void picture_clip_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, fz_rect)
{
    push_clip(state_of(dev), fz_transform_rect(fz_unit_rect, ctm));
}

void picture_pop_clip(fz_context*, fz_device* dev)
{
    auto* d = state_of(dev);
    if (d->clips.empty())
        return;
    if (d->clip_is_mask.back())
        --d->masks;
    d->clips.pop_back();
    d->clip_is_mask.pop_back();
}

void picture_begin_mask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*, fz_color_params)
{
    ++state_of(dev)->in_mask;
}

void picture_end_mask(fz_context*, fz_device* dev)
{
    auto* d = state_of(dev);
    if (d->in_mask > 0)
        --d->in_mask;
    push_clip(d, fz_infinite_rect, true); // the mask stands as a clip until its pop
}

void picture_begin_group(fz_context*, fz_device* dev, fz_rect, fz_colorspace*, int isolated, int knockout,
                         int blendmode, float alpha)
{
    auto* d = state_of(dev);
    const long group[] = {isolated, knockout, blendmode, opacity_step(alpha)};
    try {
        d->groups.push_back(fingerprint_bytes(fingerprint_start, group, sizeof group));
    } catch (...) {
        d->failed = true;
    }
}

void picture_end_group(fz_context*, fz_device* dev)
{
    auto* d = state_of(dev);
    if (!d->groups.empty())
        d->groups.pop_back();
}

int picture_begin_tile(fz_context*, fz_device* dev, fz_rect, fz_rect, float, float, fz_matrix, int)
{
    ++state_of(dev)->tiles;
    return 0;
}

void picture_end_tile(fz_context*, fz_device* dev)
{
    auto* d = state_of(dev);
    if (d->tiles > 0)
        --d->tiles;
}

// The pictures page `index` draws, as it prints where `printed`, into `state`'s list, in
// points from the top-left corner of the page's box.
int list_pictures(fz_context* ctx, fz_document* doc, int index, bool printed, picture_state* state, char* error)
{
    fz_page* page = nullptr;
    fz_device* device = nullptr;
    volatile int ok = 1;
    fz_var(page);
    fz_var(device);
    fz_try(ctx)
    {
        widen_narrow_crop(ctx, doc, index);
        page = fz_load_page(ctx, doc, index);
        const fz_rect box = fz_bound_page(ctx, page);
        state->page = fz_make_rect(0, 0, box.x1 - box.x0, box.y1 - box.y0);
        auto* d = fz_new_derived_device(ctx, picture_device);
        device = &d->super;
        d->state = state;
        device->fill_image = picture_fill_image;
        device->fill_image_mask = picture_fill_image_mask;
        device->clip_path = picture_clip_path;
        device->clip_stroke_path = picture_clip_stroke_path;
        device->clip_text = picture_clip_text;
        device->clip_stroke_text = picture_clip_stroke_text;
        device->clip_image_mask = picture_clip_image_mask;
        device->pop_clip = picture_pop_clip;
        device->begin_mask = picture_begin_mask;
        device->end_mask = picture_end_mask;
        device->begin_group = picture_begin_group;
        device->end_group = picture_end_group;
        device->begin_tile = picture_begin_tile;
        device->end_tile = picture_end_tile;
        const fz_matrix ctm = fz_translate(-box.x0, -box.y0);
        if (pdf_page* pdf = printed ? pdf_page_from_fz_page(ctx, page) : nullptr)
            pdf_run_page_with_usage(ctx, pdf, device, ctm, "Print", nullptr);
        else
            fz_run_page(ctx, page, device, ctm, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_page(ctx, page);
        for (const auto& [image, samples] : state->held)
            fz_drop_image(ctx, image);
        state->held.clear();
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        ok = 0;
    }
    return ok;
}

// The text of page `index` inside `area` (points from the top-left corner of the page as
// it is shown, y down) into `*text`, MuPDF's own UTF-8 copy that the caller frees; its
// lines are separated by line feeds.
int text_in_area(fz_context* ctx, fz_document* doc, int index, fz_rect area, char** text, char* error)
{
    fz_page* page = nullptr;
    fz_stext_page* stext = nullptr;
    volatile int ok = 1;
    fz_var(page);
    fz_var(stext);
    fz_try(ctx)
    {
        widen_narrow_crop(ctx, doc, index);
        check_content_coding(ctx, doc, index, error);
        page = fz_load_page(ctx, doc, index);
        const fz_rect box = fz_bound_page(ctx, page);
        stext = fz_new_stext_page_from_page(ctx, page, nullptr);
        *text = fz_copy_rectangle(ctx, stext, fz_translate_rect(area, box.x0, box.y0), 0);
    }
    fz_always(ctx)
    {
        fz_drop_stext_page(ctx, stext);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        ok = 0;
    }
    return ok;
}

// The standard font whose data MuPDF draws the font dictionary at object `number` with
// (one that is not embedded) into `name`; nothing there where it draws the font's own.
int substitute_of(fz_context* ctx, fz_document* doc, int number, char* name, char* error)
{
    static const char* const standard[] = {
        "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
        "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
        "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
        "Symbol",      "ZapfDingbats"};
    pdf_obj* dict = nullptr;
    pdf_font_desc* font = nullptr;
    volatile int ok = 1;
    fz_var(dict);
    fz_var(font);
    name[0] = 0;
    fz_try(ctx)
    {
        pdf_document* pdf = pdf_specifics(ctx, doc);
        if (pdf) {
            dict = pdf_load_object(ctx, pdf, number);
            font = pdf_load_font(ctx, pdf, nullptr, dict);
            const unsigned char* data = font && font->font && font->font->buffer ? font->font->buffer->data : nullptr;
            for (const char* each : standard) {
                int size = 0;
                if (data && fz_lookup_base14_font(ctx, each, &size) == data) {
                    std::snprintf(name, message_size, "%s", each);
                    break;
                }
            }
        }
    }
    fz_always(ctx)
    {
        pdf_drop_font(ctx, font);
        pdf_drop_obj(ctx, dict);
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

// ---- Photographs drawn smaller than stored. MuPDF decodes a JPEG at full size, or at a
// power-of-two fraction of it, and then scales it with its filtered scaler; a photo drawn at
// two thirds of its size is decoded whole and filtered down. Here such a picture is decoded
// by libjpeg at the smallest n/8 scale that still covers the size it is drawn at, brought to
// exactly that size (in device pixels, as the draw device fits it to the pixel grid) by an
// area average, and handed to the draw device as a picture of that size, which it then
// draws without scaling. Anything else, and any picture libjpeg warns about, is drawn by
// MuPDF as before.

// Photos brought to size, kept for the pages that draw them again (a logo, a background):
// the picture as the document gave it, the size it was drawn at, and the picture made.
struct photo_cache {
    static constexpr std::size_t budget = std::size_t{8} << 20;
    struct entry {
        fz_image* source;
        int width, height;
        fz_image* sized;
        std::size_t bytes;
    };
    std::vector<entry> entries; // the most recently used last
    std::size_t bytes = 0;
    int page_width = 0, page_height = 0; // of the page being drawn, in pixels
    // The draw device's own image drawing, which draws what this path hands it.
    void (*draw_fill_image)(fz_context*, fz_device*, fz_image*, fz_matrix, float, fz_color_params) = nullptr;

    void clear(fz_context* ctx)
    {
        for (const entry& e : entries) {
            fz_drop_image(ctx, e.source);
            fz_drop_image(ctx, e.sized);
        }
        entries.clear();
        bytes = 0;
    }
};

// The cache of the renderer drawing on this thread, while a page is drawn with photos at
// size; null otherwise.
thread_local photo_cache* drawing_photos = nullptr;

struct photo_decoder {
    jpeg_decompress_struct info;
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool warned;
};

photo_decoder* decoder_of(j_common_ptr info)
{
    return reinterpret_cast<photo_decoder*>(reinterpret_cast<char*>(info) - offsetof(photo_decoder, info));
}

[[noreturn]] void photo_failed(j_common_ptr info)
{
    std::longjmp(decoder_of(info)->jump, 1);
}

void photo_warned(j_common_ptr info, int level)
{
    if (level < 0)
        decoder_of(info)->warned = true;
}

// Decodes a JPEG of `width` x `height` x `n` samples at n/8 (`eighths`) of its size into
// `pixels` (malloc'd, `*dec_w` x `*dec_h` x n); colour transform as MuPDF reads it. False
// when libjpeg fails or warns (damaged data, an unexpected header): MuPDF then draws it.
bool decode_photo(photo_decoder* d, const unsigned char* data, std::size_t size, int width, int height, int n,
                  int color_transform, int eighths, unsigned char** pixels, int* dec_w, int* dec_h)
{
    *pixels = nullptr;
    d->warned = false;
    d->info.err = jpeg_std_error(&d->manager);
    d->manager.error_exit = photo_failed;
    d->manager.emit_message = photo_warned;
    if (setjmp(d->jump)) {
        jpeg_destroy_decompress(&d->info);
        std::free(*pixels);
        *pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&d->info);
    jpeg_mem_src(&d->info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d->info, TRUE);
    if (d->warned || d->info.data_precision != 8 || d->info.num_components != n ||
        static_cast<int>(d->info.image_width) != width || static_cast<int>(d->info.image_height) != height) {
        jpeg_destroy_decompress(&d->info);
        return false;
    }
    if (n == 3) {
        // As MuPDF's own DCT filter decides: the stream's parameter (by default a transform),
        // overruled by an Adobe marker.
        int transform = color_transform == -1 ? 1 : color_transform;
        if (d->info.saw_Adobe_marker)
            transform = d->info.Adobe_transform;
        d->info.jpeg_color_space = transform ? JCS_YCbCr : JCS_RGB;
        d->info.out_color_space = JCS_RGB;
    } else {
        d->info.out_color_space = JCS_GRAYSCALE;
    }
    d->info.scale_num = static_cast<unsigned int>(eighths);
    d->info.scale_denom = 8;
    jpeg_start_decompress(&d->info);
    *dec_w = static_cast<int>(d->info.output_width);
    *dec_h = static_cast<int>(d->info.output_height);
    const std::size_t stride = static_cast<std::size_t>(*dec_w) * n;
    *pixels = static_cast<unsigned char*>(std::malloc(stride * static_cast<std::size_t>(*dec_h)));
    if (!*pixels) {
        jpeg_destroy_decompress(&d->info);
        return false;
    }
    while (d->info.output_scanline < d->info.output_height && !d->warned) {
        JSAMPROW line = *pixels + stride * d->info.output_scanline;
        if (jpeg_read_scanlines(&d->info, &line, 1) != 1)
            break;
    }
    const bool whole = !d->warned && d->info.output_scanline == d->info.output_height;
    if (whole)
        jpeg_finish_decompress(&d->info);
    jpeg_destroy_decompress(&d->info);
    if (!whole || d->warned) {
        std::free(*pixels);
        *pixels = nullptr;
        return false;
    }
    return true;
}

// `decoded` (dec_w x dec_h x n) brought down to the size of `pixmap` by an area average;
// false when there is no memory for it. No MuPDF call is made here, so no jump can pass the
// scaler's destructor, and no C++ exception leaves.
bool scale_into(const unsigned char* decoded, int dec_w, int dec_h, int n, fz_pixmap* pixmap)
{
    try {
        engine::area_scaler scaler(decoded, dec_w, dec_h, n, static_cast<std::size_t>(dec_w) * n, pixmap->w,
                                   pixmap->h);
        for (int y = 0; y < pixmap->h; ++y)
            std::memcpy(pixmap->samples + static_cast<std::size_t>(y) * pixmap->stride, scaler.row(y),
                        static_cast<std::size_t>(pixmap->w) * n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The smallest n (1 to 8) whose n/8 scale of `full` still gives at least `wanted` pixels,
// as libjpeg rounds the scaled size (up).
int eighths_covering(int full, int wanted)
{
    int n = 1;
    while (n < 8 && (static_cast<long long>(full) * n + 7) / 8 < wanted)
        ++n;
    return n;
}

// The picture `image` brought to the size the draw device `dev` would draw it at with
// `ctm`, or null when MuPDF is to draw it itself. May throw (MuPDF's exceptions).
fz_image* photo_at_size(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, photo_cache& cache)
{
    if ((dev->hints & FZ_DONT_INTERPOLATE_IMAGES) || image->imagemask || image->mask || image->use_colorkey ||
        image->use_decode || image->bpc != 8 || image->orientation > 1 || image->scalable || image->decoded ||
        (image->n != 1 && image->n != 3) || !image->colorspace || fz_colorspace_n(ctx, image->colorspace) != image->n)
        return nullptr;
    fz_compressed_buffer* compressed = fz_compressed_image_buffer(ctx, image);
    if (!compressed || compressed->params.type != FZ_IMAGE_JPEG || !compressed->buffer)
        return nullptr;
    // The size the draw device gives it: its matrix fitted to the pixel grid, each side's
    // length cut to whole pixels. MuPDF scales only a picture smaller than stored both ways.
    const fz_matrix fitted = fz_gridfit_matrix(dev->flags & FZ_DEVFLAG_GRIDFIT_AS_TILED, ctm);
    const int w = static_cast<int>(sqrtf(fitted.a * fitted.a + fitted.b * fitted.b));
    const int h = static_cast<int>(sqrtf(fitted.c * fitted.c + fitted.d * fitted.d));
    if (w < 1 || h < 1 || w >= image->w || h >= image->h)
        return nullptr;
    // A picture mostly off the page is left to MuPDF, which decodes only the part it shows.
    const fz_rect drawn = fz_transform_rect(fz_unit_rect, fitted);
    const fz_rect shown =
        fz_intersect_rect(drawn, fz_make_rect(0, 0, static_cast<float>(cache.page_width),
                                              static_cast<float>(cache.page_height)));
    const double drawn_area = static_cast<double>(drawn.x1 - drawn.x0) * (drawn.y1 - drawn.y0);
    const double shown_area =
        fz_is_empty_rect(shown) ? 0.0 : static_cast<double>(shown.x1 - shown.x0) * (shown.y1 - shown.y0);
    if (!(shown_area * 2 >= drawn_area))
        return nullptr;
    for (std::size_t i = 0; i < cache.entries.size(); ++i) {
        const photo_cache::entry e = cache.entries[i];
        if (e.source == image && e.width == w && e.height == h) {
            cache.entries.erase(cache.entries.begin() + static_cast<std::ptrdiff_t>(i));
            cache.entries.push_back(e);
            return fz_keep_image(ctx, e.sized);
        }
    }

    const int n = image->n;
    const int eighths = std::max(eighths_covering(image->w, w), eighths_covering(image->h, h));
    unsigned char* decoded = nullptr;
    int dec_w = 0, dec_h = 0;
    photo_decoder* decoder = static_cast<photo_decoder*>(std::calloc(1, sizeof(photo_decoder)));
    if (!decoder)
        return nullptr;
    const bool ok = decode_photo(decoder, compressed->buffer->data, compressed->buffer->len, image->w, image->h, n,
                                 compressed->params.u.jpeg.color_transform, eighths, &decoded, &dec_w, &dec_h);
    std::free(decoder);
    if (!ok)
        return nullptr;
    if (dec_w < w || dec_h < h) {
        std::free(decoded);
        return nullptr;
    }

    fz_pixmap* pixmap = nullptr;
    fz_image* sized = nullptr;
    fz_var(pixmap);
    fz_var(sized);
    fz_try(ctx)
    {
        pixmap = fz_new_pixmap(ctx, image->colorspace, w, h, nullptr, 0);
        if (!scale_into(decoded, dec_w, dec_h, n, pixmap))
            fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory while scaling a picture");
        sized = fz_new_image_from_pixmap(ctx, pixmap, nullptr);
    }
    fz_always(ctx)
    {
        fz_drop_pixmap(ctx, pixmap);
        std::free(decoded);
    }
    fz_catch(ctx)
    {
        fz_drop_image(ctx, sized);
        fz_rethrow(ctx);
    }

    const std::size_t bytes = static_cast<std::size_t>(w) * h * n;
    if (bytes <= photo_cache::budget / 2) {
        while (!cache.entries.empty() && cache.bytes + bytes > photo_cache::budget) {
            const photo_cache::entry& oldest = cache.entries.front();
            cache.bytes -= oldest.bytes;
            fz_drop_image(ctx, oldest.source);
            fz_drop_image(ctx, oldest.sized);
            cache.entries.erase(cache.entries.begin());
        }
        try {
            cache.entries.push_back({image, w, h, sized, bytes});
            fz_keep_image(ctx, image);
            fz_keep_image(ctx, sized);
            cache.bytes += bytes;
        } catch (const std::bad_alloc&) {
            // not kept: drawn again from the file when a page shows it again
        }
    }
    return sized;
}

void fill_image_at_size(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                        fz_color_params params)
{
    fz_image* sized = nullptr;
    fz_var(sized);
    {
        fz_try(ctx)
        {
            sized = photo_at_size(ctx, dev, image, ctm, *drawing_photos);
        }
        fz_catch(ctx)
        {
            sized = nullptr; // MuPDF draws it as it would have
        }
    }
    fz_try(ctx)
    {
        drawing_photos->draw_fill_image(ctx, dev, sized ? sized : image, ctm, alpha, params);
    }
    fz_always(ctx)
    {
        fz_drop_image(ctx, sized);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// The draw device's own text drawing, kept while a page is drawn with its glyphs as
// outlines on this thread (text the outlines cannot stand for is drawn by it).
struct outlined_text {
    void (*fill_text)(fz_context*, fz_device*, const fz_text*, fz_matrix, fz_colorspace*, const float*, float,
                      fz_color_params) = nullptr;
    void (*stroke_text)(fz_context*, fz_device*, const fz_text*, const fz_stroke_state*, fz_matrix, fz_colorspace*,
                        const float*, float, fz_color_params) = nullptr;
};

thread_local outlined_text* drawing_outlines = nullptr;

// Whether the glyphs of `span` come from a font with outlines (not a Type 3 font).
bool has_outlines(fz_context* ctx, const fz_text_span* span)
{
    return fz_font_ft_face(ctx, span->font) && !fz_font_t3_procs(ctx, span->font);
}

// Glyphs drawn from MuPDF's cache at this size (pixels to the em) or more are placed at a
// half or a whole pixel; smaller ones at a quarter pixel, within an eighth of one.
constexpr float glyphs_placed_coarsely = 24;

// Each glyph of `span` as the path of its outline, where the text places it, to `draw`.
template <typename Draw>
void each_glyph_outline(fz_context* ctx, const fz_text_span* span, Draw draw)
{
    for (int i = 0; i < span->len; ++i) {
        if (span->items[i].gid < 0)
            continue;
        fz_matrix tm = span->trm;
        tm.e = span->items[i].x;
        tm.f = span->items[i].y;
        fz_path* path = fz_outline_glyph(ctx, span->font, span->items[i].gid, tm);
        if (!path)
            continue; // a glyph without an outline draws nothing
        fz_try(ctx)
        {
            draw(path);
        }
        fz_always(ctx)
        {
            fz_drop_path(ctx, path);
        }
        fz_catch(ctx)
        {
            fz_rethrow(ctx);
        }
    }
}

// Draws each span of `text` by `outline` (the paths of its glyphs) or, where it holds no
// outlines or `by_cache` says so, by `as_text` (a text of that span alone).
template <typename Outline, typename As_text, typename By_cache>
void draw_spans(fz_context* ctx, const fz_text* text, Outline outline, As_text as_text, By_cache by_cache)
{
    for (const fz_text_span* span = text->head; span; span = span->next) {
        if (has_outlines(ctx, span) && !by_cache(span)) {
            each_glyph_outline(ctx, span, outline);
            continue;
        }
        fz_text_span alone = *span;
        alone.next = nullptr;
        fz_text one{};
        one.refs = 1;
        one.head = one.tail = &alone;
        as_text(&one);
    }
}

// Text drawn as the paths of its glyphs' outlines, at the exact place the text puts them,
// where MuPDF's cache of glyphs would place them a half or a whole pixel off (filled glyphs
// of glyphs_placed_coarsely or more) or draw them otherwise than their outlines (every
// stroked glyph, which it strokes thinner than the same outline stroked as a path).
void fill_text_as_outlines(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* space,
                           const float* colour, float alpha, fz_color_params params)
{
    const auto small = [&](const fz_text_span* span) {
        return fz_matrix_expansion(fz_concat(span->trm, ctm)) < glyphs_placed_coarsely;
    };
    bool all_small = true;
    for (const fz_text_span* span = text->head; span && all_small; span = span->next)
        all_small = small(span);
    if (all_small) {
        drawing_outlines->fill_text(ctx, dev, text, ctm, space, colour, alpha, params);
        return;
    }
    draw_spans(
        ctx, text, [&](fz_path* path) { dev->fill_path(ctx, dev, path, 0, ctm, space, colour, alpha, params); },
        [&](const fz_text* one) { drawing_outlines->fill_text(ctx, dev, one, ctm, space, colour, alpha, params); },
        small);
}

void stroke_text_as_outlines(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                             fz_matrix ctm, fz_colorspace* space, const float* colour, float alpha,
                             fz_color_params params)
{
    draw_spans(
        ctx, text,
        [&](fz_path* path) { dev->stroke_path(ctx, dev, path, stroke, ctm, space, colour, alpha, params); },
        [&](const fz_text* one) {
            drawing_outlines->stroke_text(ctx, dev, one, stroke, ctm, space, colour, alpha, params);
        },
        [](const fz_text_span*) { return false; });
}

// Renders page `index` (from 0) into `samples` (width x height pixels, no padding), the
// page's box scaled by (sx, sy) with its top-left corner at the origin, over white.
// With `photos`, photographs drawn smaller than stored are brought to size first (above).
// With `printed`, the page is drawn as it prints rather than as it is shown; with
// `outlines`, its text is drawn as the outlines of its glyphs (above).
// `bounds` puts the picture checks in front of the device, `cookie` is the render's (set
// from outside to end it).
int render_into(fz_context* ctx, fz_document* doc, int index, fz_colorspace* space, int width, int height, float sx,
                float sy, unsigned char* samples, photo_cache* photos, bool printed, bool outlines,
                drawing_bounds* bounds, fz_cookie* cookie, char* error)
{
    outlined_text text;
    fz_page* page = nullptr;
    fz_device* device = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_var(page);
    fz_var(device);
    fz_var(pixmap);
    fz_try(ctx)
    {
        widen_narrow_crop(ctx, doc, index);
        check_content_coding(ctx, doc, index, bounds->refusal);
        leave_out_oversized_images(ctx, doc, index);
        page = fz_load_page(ctx, doc, index);
        const fz_rect box = fz_bound_page(ctx, page);
        const fz_matrix ctm = fz_concat(fz_translate(-box.x0, -box.y0), fz_scale(sx, sy));
        pixmap = fz_new_pixmap_with_data(ctx, space, width, height, nullptr, 0, width * fz_colorspace_n(ctx, space),
                                         samples);
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        bound_device(device, *bounds);
        drawing_bounded = bounds;
        if (photos) {
            photos->draw_fill_image = device->fill_image;
            device->fill_image = fill_image_at_size;
            photos->page_width = width;
            photos->page_height = height;
        }
        drawing_photos = photos;
        if (outlines && device->fill_text && device->stroke_text && device->fill_path && device->stroke_path) {
            text.fill_text = device->fill_text;
            text.stroke_text = device->stroke_text;
            device->fill_text = fill_text_as_outlines;
            device->stroke_text = stroke_text_as_outlines;
            drawing_outlines = &text;
        }
        if (pdf_page* pdf = printed ? pdf_page_from_fz_page(ctx, page) : nullptr)
            pdf_run_page_with_usage(ctx, pdf, device, ctm, "Print", cookie);
        else
            fz_run_page(ctx, page, device, ctm, cookie);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        drawing_outlines = nullptr;
        drawing_photos = nullptr;
        drawing_bounded = nullptr;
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

// Whether two entries of an /Annots array are the same annotation (MuPDF keeps the entry
// itself as its annotation's object).
bool same_entry(fz_context* ctx, pdf_obj* a, pdf_obj* b)
{
    return a == b || (pdf_is_indirect(ctx, a) && pdf_is_indirect(ctx, b) && pdf_to_num(ctx, a) == pdf_to_num(ctx, b) &&
                      pdf_to_gen(ctx, a) == pdf_to_gen(ctx, b));
}

// The annotation or widget MuPDF made of entry `index` of the page's /Annots; null when it
// made none (a link, a popup, an entry that is no annotation).
pdf_annot* annotation_at(fz_context* ctx, pdf_page* page, int index)
{
    pdf_obj* entry = pdf_array_get(ctx, pdf_dict_get(ctx, page->obj, PDF_NAME(Annots)), index);
    if (!entry)
        return nullptr;
    for (pdf_annot* a = pdf_first_annot(ctx, page); a; a = pdf_next_annot(ctx, a))
        if (same_entry(ctx, pdf_annot_obj(ctx, a), entry))
            return a;
    for (pdf_annot* a = pdf_first_widget(ctx, page); a; a = pdf_next_widget(ctx, a))
        if (same_entry(ctx, pdf_annot_obj(ctx, a), entry))
            return a;
    return nullptr;
}

// Grafts the appearance `obj` (an annotation of the source document) has, with the /Rect it
// fills and its /Subtype, into `entry` of the small document, through `map`.
void graft_appearance(fz_context* ctx, pdf_obj* obj, pdf_graft_map* map, pdf_obj* entry)
{
    pdf_dict_put(ctx, entry, PDF_NAME(Subtype), pdf_dict_get(ctx, obj, PDF_NAME(Subtype)));
    pdf_obj* ap = pdf_dict_get(ctx, obj, PDF_NAME(AP));
    pdf_obj* normal = pdf_dict_get(ctx, ap, PDF_NAME(N));
    if (pdf_is_stream(ctx, normal) || pdf_is_dict(ctx, normal)) {
        pdf_dict_put_drop(ctx, entry, PDF_NAME(AP), pdf_graft_mapped_object(ctx, map, ap));
        pdf_dict_put_drop(ctx, entry, PDF_NAME(Rect),
                          pdf_graft_mapped_object(ctx, map, pdf_dict_get(ctx, obj, PDF_NAME(Rect))));
    }
}

// Builds the appearance of an annotation that is no field and grafts it into `entry` of the
// small document `dst`. MuPDF builds it only for showing, in objects local to the
// annotation, which the graft reads while they are pushed; they are numbered alike for each
// annotation, so each is grafted through a map of its own.
void graft_built(fz_context* ctx, pdf_annot* annot, pdf_document* dst, pdf_obj* entry)
{
    pdf_update_annot(ctx, annot);
    pdf_graft_map* own = nullptr;
    fz_var(own);
    pdf_annot_push_local_xref(ctx, annot);
    fz_try(ctx)
    {
        own = pdf_new_graft_map(ctx, dst);
        graft_appearance(ctx, pdf_annot_obj(ctx, annot), own, entry);
    }
    fz_always(ctx)
    {
        pdf_drop_graft_map(ctx, own);
        pdf_annot_pop_local_xref(ctx, annot);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// A field's appearance is built in the document's own objects (what MuPDF made for showing
// when it loaded the page is let go of, and the field marked changed): all are built before
// any is grafted, so the fields share one graft of the form's fonts (a graft map takes no
// object the document gains after it is made).
void build_field(fz_context* ctx, pdf_annot* annot)
{
    pdf_dict_del(ctx, pdf_annot_obj(ctx, annot), PDF_NAME(AP));
    pdf_dirty_annot(ctx, annot);
    pdf_update_annot(ctx, annot);
}

// See document::build_appearances. The small document is written into `*written`.
int build_into(fz_context* ctx, const char* path, const char* password, const annotation_place* places,
               std::size_t count, fz_buffer** written, char* error)
{
    pdf_document* src = nullptr;
    pdf_document* dst = nullptr;
    pdf_graft_map* map = nullptr;
    pdf_page* page = nullptr;
    fz_output* out = nullptr;
    fz_var(src);
    fz_var(dst);
    fz_var(map);
    fz_var(page);
    fz_var(out);
    volatile int ok = 1;
    fz_try(ctx)
    {
        src = pdf_open_document(ctx, path);
        if (pdf_needs_password(ctx, src) && !pdf_authenticate_password(ctx, src, password))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the document is protected by a password");
        flatten_deep_page_tree(ctx, src);
        dst = pdf_create_document(ctx);
        pdf_obj* list = pdf_new_array(ctx, dst, static_cast<int>(count));
        pdf_dict_puts_drop(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root)), "Appearances", list);
        int loaded = -1;
        for (std::size_t i = 0; i < count; ++i) {
            if (places[i].page != loaded) {
                fz_drop_page(ctx, page ? &page->super : nullptr);
                page = nullptr;
                page = pdf_load_page(ctx, src, places[i].page);
                loaded = places[i].page;
            }
            pdf_obj* entry = pdf_add_object_drop(ctx, dst, pdf_new_dict(ctx, dst, 3));
            pdf_array_push_drop(ctx, list, entry);
            pdf_annot* annot = annotation_at(ctx, page, places[i].index);
            if (!annot)
                continue;
            // One annotation MuPDF cannot draw leaves the others to be built.
            fz_try(ctx)
            {
                if (pdf_name_eq(ctx, pdf_dict_get(ctx, pdf_annot_obj(ctx, annot), PDF_NAME(Subtype)), PDF_NAME(Widget)))
                    build_field(ctx, annot);
                else
                    graft_built(ctx, annot, dst, entry);
            }
            fz_catch(ctx)
            {
                pdf_dict_del(ctx, entry, PDF_NAME(AP));
                pdf_dict_del(ctx, entry, PDF_NAME(Rect));
            }
        }
        fz_drop_page(ctx, page ? &page->super : nullptr);
        page = nullptr;
        map = pdf_new_graft_map(ctx, dst);
        for (std::size_t i = 0; i < count; ++i) {
            pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, src, places[i].page), PDF_NAME(Annots));
            pdf_obj* obj = pdf_array_get(ctx, annots, places[i].index);
            if (!pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(Widget)))
                continue;
            pdf_obj* entry = pdf_array_get(ctx, list, static_cast<int>(i));
            fz_try(ctx)
            {
                graft_appearance(ctx, obj, map, entry);
            }
            fz_catch(ctx)
            {
                pdf_dict_del(ctx, entry, PDF_NAME(AP));
                pdf_dict_del(ctx, entry, PDF_NAME(Rect));
            }
        }
        *written = fz_new_buffer(ctx, 4096);
        out = fz_new_output_with_buffer(ctx, *written);
        pdf_write_options options = pdf_default_write_options;
        options.do_compress = 1;
        pdf_write_document(ctx, dst, out, &options);
        fz_close_output(ctx, out);
    }
    fz_always(ctx)
    {
        fz_drop_output(ctx, out);
        fz_drop_page(ctx, page ? &page->super : nullptr);
        pdf_drop_graft_map(ctx, map);
        pdf_drop_document(ctx, dst);
        pdf_drop_document(ctx, src);
    }
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, *written);
        *written = nullptr;
        keep_message(ctx, error);
        ok = 0;
    }
    return ok;
}

// The entry `index` of the array `key` of the catalogue of `doc` (a PDF).
pdf_obj* catalogue_entry(fz_context* ctx, fz_document* doc, const char* key, int index)
{
    pdf_document* pdf = pdf_specifics(ctx, doc);
    if (!pdf)
        fz_throw(ctx, FZ_ERROR_GENERIC, "not a PDF");
    pdf_obj* list = pdf_dict_gets(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root)), key);
    pdf_obj* entry = pdf_array_get(ctx, list, index);
    if (!entry)
        fz_throw(ctx, FZ_ERROR_GENERIC, "no entry %d in /%s", index, key);
    return entry;
}

// See document::grey_levels.
int convert_to_grey(fz_context* ctx, fz_document* doc, int index, int components, const float* colours,
                    std::size_t count, float* greys, char* error)
{
    fz_colorspace* space = nullptr;
    fz_var(space);
    volatile int ok = 1;
    fz_try(ctx)
    {
        space = pdf_load_colorspace(ctx, catalogue_entry(ctx, doc, "ColorSpaces", index));
        if (fz_colorspace_n(ctx, space) != components)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the colour space has %d components, not %d", fz_colorspace_n(ctx, space),
                     components);
        for (std::size_t i = 0; i < count; ++i)
            fz_convert_color(ctx, space, colours + i * static_cast<std::size_t>(components), fz_device_gray(ctx),
                             greys + i, nullptr, fz_default_color_params);
    }
    fz_always(ctx)
    {
        fz_drop_colorspace(ctx, space);
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        ok = 0;
    }
    return ok;
}

// See document::evaluate_function.
int evaluate(fz_context* ctx, fz_document* doc, int index, int inputs, int outputs, const float* in,
             std::size_t count, float* out, char* error)
{
    pdf_function* function = nullptr;
    fz_var(function);
    volatile int ok = 1;
    fz_try(ctx)
    {
        function = pdf_load_function(ctx, catalogue_entry(ctx, doc, "Functions", index), inputs, outputs);
        for (std::size_t i = 0; i < count; ++i)
            pdf_eval_function(ctx, function, in + i * static_cast<std::size_t>(inputs), inputs,
                              out + i * static_cast<std::size_t>(outputs), outputs);
    }
    fz_always(ctx)
    {
        pdf_drop_function(ctx, function);
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        ok = 0;
    }
    return ok;
}

// See document::decode_jpx: the picture in `*out` (premultiplied, as MuPDF decodes it).
int load_jpx(fz_context* ctx, const unsigned char* data, std::size_t size, int components, fz_pixmap** out,
             char* error)
{
    fz_pixmap* pixmap = nullptr;
    fz_var(pixmap);
    volatile int ok = 1;
    fz_try(ctx)
    {
        fz_colorspace* space = components == 1   ? fz_device_gray(ctx)
                               : components == 3 ? fz_device_rgb(ctx)
                               : components == 4 ? fz_device_cmyk(ctx)
                                                 : nullptr;
        pixmap = fz_load_jpx(ctx, data, size, space);
    }
    fz_catch(ctx)
    {
        keep_message(ctx, error);
        ok = 0;
    }
    *out = pixmap;
    return ok;
}

class mupdf_document final : public document {
public:
    mupdf_document(fz_context* ctx, std::unique_ptr<memory_account> account) : ctx_(ctx), account_(std::move(account))
    {
        // Heard only while a page is drawn (render).
        heard_.ctx = ctx_;
        fz_set_warning_callback(ctx_, hear_message, &heard_);
        fz_set_error_callback(ctx_, hear_message, &heard_);
    }
    ~mupdf_document() override
    {
        close();
        fz_drop_context(ctx_); // through the account, which goes after it
    }
    mupdf_document(const mupdf_document&) = delete;
    mupdf_document& operator=(const mupdf_document&) = delete;

    bool open(const char* path, const unsigned char* data, std::size_t size, std::string& error) override
    {
        close();
        char message[message_size] = {};
        doc_ = open_document(ctx_, path, data, size, message);
        if (!doc_)
            error = message;
        return doc_ != nullptr;
    }
    void close() override
    {
        photos_.clear(ctx_); // pictures of this document
        forget_lossy_images(&heard_);
        if (doc_)
            fz_drop_document(ctx_, doc_); // does not throw
        doc_ = nullptr;
    }
    bool is_open() const override { return doc_ != nullptr; }
    int page_count() override { return doc_ ? count_pages(ctx_, doc_) : 0; }
    bool bound(int index, float box[4], std::string& error) override
    {
        fz_rect r{};
        char message[message_size] = {};
        if (!bound_page(ctx_, doc_, index, &r, message)) {
            error = message;
            return false;
        }
        box[0] = r.x0;
        box[1] = r.y0;
        box[2] = r.x1;
        box[3] = r.y1;
        return true;
    }
    bool show_whole_crop_box(int index, std::string& error) override
    {
        char message[message_size] = {};
        if (!show_whole_crop(ctx_, doc_, index, message)) {
            error = message;
            return false;
        }
        return true;
    }
    bool text_in(int index, const float area[4], std::string& text, std::string& error) override
    {
        char message[message_size] = {};
        char* found = nullptr;
        account_->refused = false;
        const bool read = text_in_area(ctx_, doc_, index, fz_make_rect(area[0], area[1], area[2], area[3]), &found,
                                       message);
        if (!read || account_->refused) {
            fz_free(ctx_, found); // does not throw
            error = account_->refused ? memory_refusal() : std::string(message);
            return false;
        }
        text = found ? found : "";
        fz_free(ctx_, found); // does not throw
        return true;
    }
    bool content_boxes(int index, std::vector<float>& text, std::vector<float>& images, std::vector<float>& glyphs,
                       std::string& error) override
    {
        char message[message_size] = {};
        fz_stext_page* stext = nullptr;
        fz_rect box{};
        if (!bound_page(ctx_, doc_, index, &box, message, &stext)) {
            error = message;
            return false;
        }
        // Walking the structured text throws nothing.
        const auto keep = [&](std::vector<float>& into, fz_rect r) {
            into.insert(into.end(), {r.x0 - box.x0, r.y0 - box.y0, r.x1 - box.x0, r.y1 - box.y0});
        };
        try {
            for (fz_stext_block* block = stext ? stext->first_block : nullptr; block; block = block->next) {
                if (block->type == FZ_STEXT_BLOCK_IMAGE)
                    keep(images, block->bbox);
                else if (block->type == FZ_STEXT_BLOCK_TEXT)
                    for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
                        keep(text, line->bbox);
                        for (fz_stext_char* c = line->first_char; c; c = c->next) {
                            keep(glyphs, fz_rect_from_quad(c->quad));
                            glyphs.insert(glyphs.end(), {c->origin.x - box.x0, c->origin.y - box.y0});
                        }
                    }
            }
        } catch (...) {
            fz_drop_stext_page(ctx_, stext);
            error = "out of memory";
            return false;
        }
        fz_drop_stext_page(ctx_, stext);
        return true;
    }
    bool pictures_drawn(int index, std::vector<picture_drawn>& pictures, std::string& error) override
    {
        char message[message_size] = {};
        // A page of more pictures than this is not told picture by picture.
        constexpr std::size_t most_pictures = 4096;
        picture_state wanted;
        wanted.found = &pictures;
        wanted.most = most_pictures;
        account_->refused = false;
        if (!list_pictures(ctx_, doc_, index, as_printed_, &wanted, message)) {
            error = account_->refused ? memory_refusal() : std::string(message);
            return false;
        }
        if (wanted.too_many) {
            error = "the page draws more than " + std::to_string(most_pictures) + " pictures";
            return false;
        }
        if (wanted.failed) {
            error = "out of memory";
            return false;
        }
        return true;
    }
    bool substitute_font(int number, std::string& name, std::string& error) override
    {
        char message[message_size] = {};
        char found[message_size] = {};
        if (!substitute_of(ctx_, doc_, number, found, message)) {
            error = message;
            return false;
        }
        name = found;
        return true;
    }
    bool whole(int index, std::string& error) override
    {
        char message[message_size] = {};
        if (!page_whole(ctx_, doc_, index, message)) {
            error = message;
            return false;
        }
        return true;
    }
    bool render(int index, pixel_format format, int width, int height, float sx, float sy, unsigned char* samples,
                std::string& error) override
    {
        fz_colorspace* space = format == pixel_format::gray   ? fz_device_gray(ctx_)
                               : format == pixel_format::cmyk ? fz_device_cmyk(ctx_)
                                                              : fz_device_rgb(ctx_);
        char message[message_size] = {};
        fz_cookie cookie{};
        drawing_bounds bounds;
        bounds.cookie = &cookie;
        bounds.heard = &heard_;
        bounds.most_pixels = account_->limit;
        watched_render render;
        render.cookie = &cookie;
        render.stop = &stop_;
        render.timed = seconds_ > 0;
        if (render.timed)
            render.deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<long long>(std::min(seconds_, 1e9) * 1000.0));
        bound_met_ = true;
        if (stop_ && stop_()) {
            error = "stopped";
            return false;
        }
        account_->refused = false;
        left_out_.clear();
        heard_.count = 0;
        heard_.listening = true;
        bool drawn = false;
        {
            const watching watch(render);
            drawn = render_into(ctx_, doc_, index, space, width, height, sx, sy, samples,
                                photos_at_size_ ? &photos_ : nullptr, as_printed_, text_as_outlines_, &bounds, &cookie,
                                message);
        }
        fz_flush_warnings(ctx_); // a warning held back to count its repeats is heard now
        heard_.listening = false;
        heard_.drawing = nullptr;
        heard_.pending[0] = '\0';
        // What ended the render early says why, before what MuPDF made of it.
        if (bounds.refusal[0])
            error = bounds.refusal;
        else if (render.ended == 1)
            error = "stopped";
        else if (render.ended == 2)
            error = "the page took more than " + whole_number(seconds_) + " seconds to draw and was stopped";
        else if (account_->refused)
            error = memory_refusal();
        else {
            bound_met_ = false;
            if (drawn) {
                for (int i = 0; i < heard_.count; ++i)
                    left_out_ += (i ? "; " : "") + std::string(heard_.told[i]);
                return true;
            }
            error = message;
        }
        return false;
    }
    bool bound_met() const override { return bound_met_; }
    const std::string& left_out() const override { return left_out_; }
    void set_bounds(std::size_t memory_bytes, double seconds, std::function<bool()> stop) override
    {
        account_->limit = memory_bytes;
        seconds_ = seconds;
        stop_ = std::move(stop);
    }
    void set_colour_management(bool on) override
    {
        if (on)
            fz_enable_icc(ctx_);
        else
            fz_disable_icc(ctx_);
    }
    void set_photos_at_size(bool on) override
    {
        photos_at_size_ = on;
        if (!on)
            photos_.clear(ctx_);
    }
    void set_as_printed(bool on) override { as_printed_ = on; }
    void set_text_as_outlines(bool on) override { text_as_outlines_ = on; }
    bool repaired() override
    {
        pdf_document* pdf = doc_ ? pdf_specifics(ctx_, doc_) : nullptr; // neither throws
        return pdf && pdf_was_repaired(ctx_, pdf);
    }
    bool build_appearances(const char* path, const std::string& password, const std::vector<annotation_place>& places,
                           std::string& out, std::string& error) override
    {
        close();
        fz_buffer* written = nullptr;
        char message[message_size] = {};
        if (!build_into(ctx_, path, password.c_str(), places.data(), places.size(), &written, message)) {
            error = message;
            return false;
        }
        unsigned char* data = nullptr;
        const std::size_t size = fz_buffer_storage(ctx_, written, &data); // does not throw
        out.assign(reinterpret_cast<const char*>(data), size);
        fz_drop_buffer(ctx_, written);
        return true;
    }

    bool grey_levels(int space, int components, const float* colours, std::size_t count, float* greys,
                     std::string& error) override
    {
        char message[message_size] = {};
        if (!doc_ || !convert_to_grey(ctx_, doc_, space, components, colours, count, greys, message)) {
            error = doc_ ? message : "no document";
            return false;
        }
        return true;
    }
    bool evaluate_function(int function, int inputs, int outputs, const float* in, std::size_t count, float* out,
                           std::string& error) override
    {
        char message[message_size] = {};
        if (!doc_ || !evaluate(ctx_, doc_, function, inputs, outputs, in, count, out, message)) {
            error = doc_ ? message : "no document";
            return false;
        }
        return true;
    }

    bool decode_jpx(const unsigned char* data, std::size_t size, int components, decoded_picture& picture,
                    std::string& error) override
    {
        char message[message_size] = {};
        fz_pixmap* pixmap = nullptr;
        account_->refused = false;
        if (!load_jpx(ctx_, data, size, components, &pixmap, message) || !pixmap) {
            error = account_->refused ? "the picture needs more than the " +
                                            whole_number(static_cast<double>(account_->limit) / (1 << 20)) +
                                            " MB of memory a picture may take to be decoded"
                                      : std::string(message[0] ? message : "the picture could not be decoded");
            return false;
        }
        // Reading a pixmap throws nothing.
        const int width = fz_pixmap_width(ctx_, pixmap), height = fz_pixmap_height(ctx_, pixmap);
        const int n = fz_pixmap_components(ctx_, pixmap), alpha = fz_pixmap_alpha(ctx_, pixmap);
        const int colours = n - alpha;
        const std::size_t stride = static_cast<std::size_t>(fz_pixmap_stride(ctx_, pixmap));
        const unsigned char* samples = fz_pixmap_samples(ctx_, pixmap);
        bool copied = false;
        try {
            picture.width = width;
            picture.height = height;
            picture.components = colours;
            const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            picture.colour.resize(pixels * static_cast<std::size_t>(colours));
            picture.alpha.assign(alpha ? pixels : 0, 0);
            unsigned char* to = picture.colour.data();
            for (int y = 0; y < height; ++y) {
                const unsigned char* row = samples + static_cast<std::size_t>(y) * stride;
                for (int x = 0; x < width; ++x, row += n) {
                    const unsigned a = alpha ? row[colours] : 255;
                    for (int c = 0; c < colours; ++c)
                        *to++ = a == 255 ? row[c]
                                : a == 0 ? 0
                                         : static_cast<unsigned char>(std::min(255u, (row[c] * 255u + a / 2) / a));
                    if (alpha)
                        picture.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(x)] = static_cast<unsigned char>(a);
                }
            }
            copied = true;
        } catch (const std::bad_alloc&) {
            error = "not enough memory for the decoded picture";
        }
        fz_drop_pixmap(ctx_, pixmap); // does not throw
        return copied;
    }

private:
    static std::string whole_number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    std::string memory_refusal() const
    {
        return "the page needs more than the " + whole_number(static_cast<double>(account_->limit) / (1 << 20)) +
               " MB of memory a page may take to be drawn";
    }

    fz_context* ctx_;
    std::unique_ptr<memory_account> account_;
    double seconds_ = default_render_seconds;
    std::function<bool()> stop_;
    bool bound_met_ = false;
    heard_losses heard_;    // MuPDF's messages while a page is drawn
    std::string left_out_; // by the last render, as drawn
    fz_document* doc_ = nullptr;
    bool photos_at_size_ = false;
    bool as_printed_ = false;
    bool text_as_outlines_ = false;
    photo_cache photos_;
};

class mupdf_library final : public library {
public:
    std::unique_ptr<document> make_document(std::string& error, std::size_t cache_bytes) override
    {
        char message[message_size] = {};
        std::unique_ptr<memory_account> account;
        try {
            account = std::make_unique<memory_account>();
        } catch (const std::bad_alloc&) {
            error = "not enough memory for the renderer";
            return nullptr;
        }
        fz_context* ctx = new_context(cache_bytes, account.get(), message);
        if (!ctx) {
            error = message;
            return nullptr;
        }
        return std::make_unique<mupdf_document>(ctx, std::move(account));
    }
};

} // namespace

} // namespace engine::renderer_module

extern "C" __attribute__((visibility("default"))) engine::renderer_module::library* vexa_renderer_library()
{
    static engine::renderer_module::mupdf_library library;
    return &library;
}

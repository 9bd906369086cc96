// The engine's shared inside: number text, the content builder, page resources and writing.
#include "engine/engine_state.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include "engine/checked_file.h"
#include "engine/content_check.h"
#include "engine/empty_streams.h"
#include "engine/name_repair.h"
#include "engine/page_stream.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace engine::detail {

namespace {
// num() of v by integer arithmetic, for the usual page coordinates: v * 10000 is rounded
// to an integer and printed. 0 when v is too large, or v * 10000 lies so near a rounding
// tie that the product's own rounding might decide it (to_chars then does it exactly).
std::size_t format_num_fast(char* buf, double v)
{
    const double a = std::fabs(v);
    if (!(a < 1e8))
        return 0;
    const double scaled = a * 10000.0;
    const double whole = std::floor(scaled);
    const double frac = scaled - whole;
    if (std::fabs(frac - 0.5) < 0.01)
        return 0;
    const auto r = static_cast<std::uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
    if (r == 0) {
        buf[0] = '0';
        return 1;
    }
    char* out = buf;
    if (v < 0)
        *out++ = '-';
    out = std::to_chars(out, buf + num_capacity, r / 10000).ptr;
    auto decimals = static_cast<unsigned>(r % 10000);
    if (decimals != 0) {
        int digits = 4;
        while (decimals % 10 == 0) {
            decimals /= 10;
            --digits;
        }
        *out++ = '.';
        for (int i = digits - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + decimals % 10);
            decimals /= 10;
        }
        out += digits;
    }
    return static_cast<std::size_t>(out - buf);
}
} // namespace

std::size_t format_num(char* buf, double v)
{
    if (!std::isfinite(v))
        v = 0;
    if (const std::size_t n = format_num_fast(buf, v))
        return n;
    auto [end, ec] = std::to_chars(buf, buf + num_capacity, v, std::chars_format::fixed, 4);
    if (ec != std::errc()) {
        buf[0] = '0';
        return 1;
    }
    // Trailing zeros and a bare point go; "-0" becomes "0".
    const bool has_point = std::string_view(buf, end).find('.') != std::string_view::npos;
    while (has_point && end > buf && end[-1] == '0')
        --end;
    if (end > buf && end[-1] == '.')
        --end;
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    if (text.empty() || text == "-0") {
        buf[0] = '0';
        return 1;
    }
    return text.size();
}

std::string num(double v)
{
    char buf[num_capacity];
    return std::string(buf, format_num(buf, v));
}

void put(std::string& out, double v)
{
    char buf[num_capacity + 1];
    const std::size_t n = format_num(buf, v);
    buf[n] = ' ';
    out.append(buf, n + 1);
}

// ---- content builder

void content_builder::raw(std::string_view line)
{
    data_ += line;
    data_ += '\n';
}

void content_builder::end_text()
{
    if (in_text_) {
        raw("ET");
        in_text_ = false;
    }
}

void content_builder::end_path()
{
    if (path_open_) {
        raw("n");
        path_open_ = false;
    }
}

void content_builder::op(std::string_view line)
{
    end_text();
    end_path();
    raw(line);
}

void content_builder::path_op(std::string_view line)
{
    end_text();
    raw(line);
    path_open_ = true;
}

void content_builder::paint_op(std::string_view line)
{
    end_text();
    raw(line);
    path_open_ = false;
}

void content_builder::begin_text()
{
    if (in_text_)
        return;
    end_path();
    raw("BT");
    in_text_ = true;
    text_font = -1;
    text_size = -1;
    text_render_mode = -1;
}

void content_builder::text_op(std::string_view line)
{
    begin_text();
    raw(line);
}

std::string content_builder::take()
{
    end_text();
    end_path();
    std::string out;
    out.swap(data_);
    return out;
}

// ---- engine state

bool engine_state::fail(std::string message)
{
    last_error = std::move(message);
    return false;
}

content_builder* engine_state::content(std::string_view what)
{
    if (!doc) {
        fail(std::string(what) + ": no output document");
        return nullptr;
    }
    if (!doc->page) {
        fail(std::string(what) + ": no page is open");
        return nullptr;
    }
    return &doc->page->content;
}

namespace {
const char* category(resource_kind kind)
{
    switch (kind) {
    case resource_kind::font: return "/Font";
    case resource_kind::xobject: return "/XObject";
    case resource_kind::shading: return "/Shading";
    case resource_kind::ext_gstate: return "/ExtGState";
    case resource_kind::color_space: return "/ColorSpace";
    case resource_kind::pattern: return "/Pattern";
    }
    return "/XObject";
}

const char* prefix(resource_kind kind)
{
    switch (kind) {
    case resource_kind::font: return "/F";
    case resource_kind::xobject: return "/X";
    case resource_kind::shading: return "/Sh";
    case resource_kind::ext_gstate: return "/GS";
    case resource_kind::color_space: return "/CS";
    case resource_kind::pattern: return "/P";
    }
    return "/R";
}
} // namespace

namespace {
// Gives an edited page resources of its own, so names added to it touch no other page.
void localize_resources(QPDFPageObjectHelper page)
{
    QPDFObjectHandle res = page.getAttribute("/Resources", false);
    QPDFObjectHandle local = res.isDictionary() ? res.shallowCopy() : QPDFObjectHandle::newDictionary();
    for (const auto& key : local.getKeys()) {
        QPDFObjectHandle sub = local.getKey(key);
        if (sub.isDictionary())
            local.replaceKey(key, sub.shallowCopy());
    }
    page.getObjectHandle().replaceKey("/Resources", local);
}
} // namespace

std::string engine_state::add_resource(resource_kind kind, QPDFObjectHandle obj)
{
    page_state* p = page();
    if (!p) {
        fail("no page is open");
        return {};
    }
    return guarded(*this, "adding a resource", std::string(), [&] {
        if (!obj.isIndirect())
            obj = doc->pdf->makeIndirectObject(obj);
        auto key = std::make_pair(static_cast<int>(kind), obj.getObjGen());
        if (auto it = p->resource_names.find(key); it != p->resource_names.end())
            return it->second;
        if (!p->own_resources) {
            localize_resources(QPDFPageObjectHelper(p->page));
            p->own_resources = true;
        }
        QPDFObjectHandle res = p->page.getKey("/Resources");
        if (!res.isDictionary()) {
            res = QPDFObjectHandle::newDictionary();
            p->page.replaceKey("/Resources", res);
        }
        QPDFObjectHandle sub = key_if_any(res, category(kind));
        if (!sub.isDictionary()) {
            sub = QPDFObjectHandle::newDictionary();
            res.replaceKey(category(kind), sub);
        }
        std::string name;
        do {
            name = prefix(kind) + std::to_string(p->next_resource++);
        } while (sub.hasKey(name));
        sub.replaceKey(name, obj);
        p->resource_names.emplace(key, name);
        return name;
    });
}

import_file* engine_state::import(import_id id)
{
    if (id < 0 || id >= static_cast<int>(imports.size()))
        return nullptr;
    return imports[static_cast<std::size_t>(id)].get();
}

import_file* engine_state::current_import_file()
{
    return import(current_import);
}

const import_file* engine_state::current_import_file() const
{
    if (current_import < 0 || current_import >= static_cast<int>(imports.size()))
        return nullptr;
    return imports[static_cast<std::size_t>(current_import)].get();
}

const QPDFPageObjectHelper* engine_state::input_page(int page, std::string_view what)
{
    const import_file* f = current_import_file();
    if (!f) {
        fail(std::string(what) + ": no import file is open");
        return nullptr;
    }
    if (page < 1 || page > static_cast<int>(f->pages.size())) {
        fail(std::string(what) + ": page " + std::to_string(page) + " is not in the file (" +
             std::to_string(f->pages.size()) + " pages)");
        return nullptr;
    }
    return &f->pages[static_cast<std::size_t>(page - 1)];
}

namespace {
constexpr std::uint8_t read_turn = 4; // page_reading::known's bit for the turn
constexpr std::uint8_t read_unit = 8; // and for the user unit

const std::string media_box_key = "/MediaBox";
const std::string crop_box_key = "/CropBox";
const std::string rotate_key = "/Rotate";
} // namespace

int turn_of(QPDFObjectHandle rotate)
{
    return rotate.isNumber() ? static_cast<int>(std::lround(rotate.getNumericValue())) : 0;
}

void keep_whole_turn(QPDFObjectHandle page)
{
    if (!page.isDictionary())
        return;
    QPDFObjectHandle r = key_if_any(page, rotate_key);
    if (r.isReal())
        page.replaceKey(rotate_key, QPDFObjectHandle::newInteger(turn_of(r)));
}

void import_file::take_pages(std::vector<QPDFPageObjectHelper> all)
{
    pages = std::move(all);
    read.clear();
    above_.clear();
    like_.clear();
}

void import_file::share_like_parts(std::size_t index)
{
    QPDFObjectHandle oh = pages.at(index).getObjectHandle();
    if (adopted || !oh.isDictionary())
        return;
    // `part` (direct) becomes the last one kept under `key` when that reads the same, and is
    // kept itself otherwise; returns the one to use.
    const auto like = [&](const std::string& key, QPDFObjectHandle part) -> QPDFObjectHandle {
        std::string text = part.unparse();
        auto [at, added] = like_.try_emplace(key);
        if (!added && at->second.text == text)
            return at->second.object;
        at->second = {part, std::move(text)};
        return part;
    };
    static const std::array<std::string, 5> boxes = {"/MediaBox", "/CropBox", "/TrimBox", "/BleedBox", "/ArtBox"};
    for (const std::string& key : boxes) {
        QPDFObjectHandle box = key_if_any(oh, key);
        if (box.isIndirect() || !box.isArray() || box.getArrayNItems() != 4)
            continue;
        const std::vector<QPDFObjectHandle> corners = box.getArrayAsVector();
        if (!std::ranges::all_of(corners, [](QPDFObjectHandle n) { return n.isNumber() && !n.isIndirect(); }))
            continue;
        if (QPDFObjectHandle kept = like(key, box); !kept.isSameObjectAs(box))
            oh.replaceKey(key, kept);
    }
    const auto name = [&](QPDFObjectHandle dict, const std::string& key, const std::string& under) {
        QPDFObjectHandle value = key_if_any(dict, key);
        if (!value.isName() || value.isIndirect())
            return;
        if (QPDFObjectHandle kept = like(under, value); !kept.isSameObjectAs(value))
            dict.replaceKey(key, kept);
    };
    name(oh, "/Type", "/Type");
    QPDFObjectHandle contents = key_if_any(oh, "/Contents");
    const auto filter = [&](QPDFObjectHandle stream) {
        if (stream.isStream())
            name(stream.getDict(), "/Filter", " /Filter");
    };
    if (contents.isArray())
        for (QPDFObjectHandle stream : contents.aitems())
            filter(stream);
    else
        filter(contents);
}

QPDFObjectHandle import_file::attribute(std::size_t index, const std::string& key)
{
    QPDFPageObjectHelper& page = pages.at(index);
    QPDFObjectHandle oh = page.getObjectHandle();
    if (adopted || !oh.isDictionary())
        return page.getAttribute(key, false);
    if (oh.hasKey(key))
        return oh.getKey(key);
    if (!oh.hasKey("/Parent"))
        return QPDFObjectHandle::newNull();
    QPDFObjectHandle parent = oh.getKey("/Parent");
    if (!parent.isIndirect())
        return page.getAttribute(key, false);
    auto [it, added] = above_.try_emplace({parent.getObjGen(), key});
    above_pages& above = it->second;
    if (added) {
        // As getAttribute walks up from a page, each node met once.
        QPDFObjectHandle node = parent;
        above.path.push_back(node.getObjGen());
        above.value = node.getKey(key);
        while (above.value.isNull() && node.hasKey("/Parent")) {
            node = node.getKey("/Parent");
            const QPDFObjGen id = node.getObjGen();
            if (std::find(above.path.begin(), above.path.end(), id) != above.path.end())
                break;
            above.path.push_back(id);
            above.value = node.getKey(key);
        }
    }
    // A page that is a node above itself (a damaged tree) ends its own walk earlier.
    if (std::find(above.path.begin(), above.path.end(), oh.getObjGen()) != above.path.end())
        return page.getAttribute(key, false);
    return above.value;
}

page_reading& import_file::reading(std::size_t index)
{
    if (read.size() != pages.size())
        read.resize(pages.size());
    return read.at(index);
}

std::optional<rect> import_file::box(std::size_t index, bool crop)
{
    const std::string& key = crop ? crop_box_key : media_box_key;
    // An adopted file's pages hold what they inherited themselves (adopt_import_file), and
    // the output's page tree gives them nothing: their own keys are what they inherit.
    if (adopted)
        return rect_of(pages.at(index).getObjectHandle().getKey(key));
    page_reading& r = reading(index);
    const auto bit = static_cast<std::uint8_t>(crop ? 2 : 1);
    if (!(r.known & bit)) {
        r.boxes[crop ? 1 : 0] = rect_of(attribute(index, key));
        r.known |= bit;
    }
    return r.boxes[crop ? 1 : 0];
}

std::optional<rect> import_file::shown_crop_box(std::size_t index)
{
    auto crop = box(index, true);
    const auto media = box(index, false);
    if (!crop || !media)
        return crop;
    crop->left = std::max(crop->left, media->left);
    crop->bottom = std::max(crop->bottom, media->bottom);
    crop->right = std::max(crop->left, std::min(crop->right, media->right));
    crop->top = std::max(crop->bottom, std::min(crop->top, media->top));
    // Apart in either direction, nothing shows: no width, so that whoever measures it falls
    // back on the media box, as for a crop box under a point wide.
    if (crop->top <= crop->bottom)
        crop->right = crop->left;
    return crop;
}

int import_file::turn(std::size_t index)
{
    if (adopted)
        return turn_of(key_if_any(pages.at(index).getObjectHandle(), rotate_key));
    page_reading& r = reading(index);
    if (!(r.known & read_turn)) {
        r.turn = turn_of(attribute(index, rotate_key));
        r.known |= read_turn;
    }
    return r.turn;
}

double import_file::unit(std::size_t index)
{
    if (adopted)
        return user_unit_of(pages.at(index).getObjectHandle());
    page_reading& r = reading(index);
    if (!(r.known & read_unit)) {
        r.unit = user_unit_of(pages.at(index).getObjectHandle());
        r.known |= read_unit;
    }
    return r.unit;
}

namespace {
constexpr std::size_t max_compressing = 4; // pages compressed in the background at once
} // namespace

struct background_worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<void()>> tasks;
    bool stopping = false;
    std::thread thread{[this] { run(); }};

    ~background_worker()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }
    std::future<packed_content> add(std::packaged_task<packed_content()> task)
    {
        auto done = task.get_future();
        run_later(std::packaged_task<void()>([task = std::move(task)]() mutable { task(); }));
        return done;
    }
    void run_later(std::packaged_task<void()> task)
    {
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        wake.notify_one();
    }
    void run()
    {
        for (;;) {
            std::packaged_task<void()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !tasks.empty(); });
                if (stopping)
                    return; // what was not begun is dropped with the document
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

// The releaser: documents and input files are destroyed in the order they came, on a
// thread of its own, a moment after they were let go of (`grace`) or as soon as another
// document comes. Until then a process that ends (leave_to_process_end) need not free
// them at all. A document handed over while two are still held (one waiting, one being
// freed) makes the caller wait, so at most two documents let go of are held at once
// besides the one being made.
struct released_item {
    std::unique_ptr<document_state> document; // or
    std::unique_ptr<import_file> file;        // or
    std::shared_ptr<void> other;              // what a write or a check leaves behind
    std::chrono::steady_clock::time_point due;
};

namespace {
// What engines left to the process's end: held to the end (so a leak check finds it still
// reachable), never freed.
std::vector<released_item>& left_to_process_end()
{
    static auto* kept = new std::vector<released_item>;
    return *kept;
}

// Set by the exit handlers: an engine destroyed after it (a static one) may outlive the
// PDF library's own statics, so what it let go of is not freed then.
std::atomic<bool> process_exiting{false};
void note_process_exit()
{
    process_exiting = true;
}
} // namespace

struct releaser {
    using clock = std::chrono::steady_clock;
    using held = released_item;
    static constexpr std::chrono::milliseconds grace{500};

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<held> waiting;
    int documents = 0; // waiting or being freed
    bool stopping = false;
    std::thread thread{[this] { run(); }};

    ~releaser()
    {
        if (process_exiting)
            leave(left_to_process_end());
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    void add(std::unique_ptr<document_state> document)
    {
        std::unique_lock lock(mutex);
        // What waits is due now: the new document takes its place as the one held back.
        const clock::time_point now = clock::now();
        for (held& h : waiting)
            h.due = std::min(h.due, now);
        changed.notify_all();
        changed.wait(lock, [this] { return documents < 2; });
        ++documents;
        waiting.push_back({std::move(document), nullptr, nullptr, now + grace});
        lock.unlock();
        changed.notify_all();
    }
    void add(std::unique_ptr<import_file> file)
    {
        {
            std::lock_guard lock(mutex);
            waiting.push_back({nullptr, std::move(file), nullptr, clock::now() + grace});
        }
        changed.notify_all();
    }
    void add(std::shared_ptr<void> other, bool at_once)
    {
        {
            std::lock_guard lock(mutex);
            const clock::time_point now = clock::now();
            // What is to go at once goes before what waits for its moment.
            if (at_once)
                waiting.push_front({nullptr, nullptr, std::move(other), now});
            else
                waiting.push_back({nullptr, nullptr, std::move(other), now + grace});
        }
        changed.notify_all();
    }
    // Hands what still waits to `kept`; the one being freed is finished when the releaser
    // goes.
    void leave(std::vector<held>& kept)
    {
        std::lock_guard lock(mutex);
        for (held& h : waiting) {
            if (h.document)
                --documents;
            kept.push_back(std::move(h));
        }
        waiting.clear();
    }
    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (waiting.empty()) {
                if (stopping)
                    return; // everything handed over is freed (or left to the process's end)
                changed.wait(lock);
                continue;
            }
            if (!stopping && clock::now() < waiting.front().due) {
                // A copy: the wait reads its moment again when it wakes, and what waits may
                // be handed over to the process's end (leave) meanwhile.
                const clock::time_point due = waiting.front().due;
                changed.wait_until(lock, due);
                continue;
            }
            held h = std::move(waiting.front());
            waiting.pop_front();
            lock.unlock();
            const bool document = h.document != nullptr;
            h.document.reset();
            h.file.reset();
            h.other.reset();
            lock.lock();
            if (document)
                --documents;
            changed.notify_all();
        }
    }
};

namespace {
// The releaser of `st`, started when first wanted; null when no thread can be had.
releaser* releaser_of(engine_state& st)
{
    static std::once_flag exit_noted;
    std::call_once(exit_noted, [] { std::atexit(note_process_exit); });
    if (!st.released) {
        try {
            st.released = std::make_unique<releaser>();
        } catch (const std::system_error&) {
            return nullptr;
        }
    }
    return st.released.get();
}
} // namespace

engine_state::engine_state() = default;
engine_state::~engine_state() = default;

void engine_state::release_later(std::unique_ptr<document_state> document)
{
    if (!document)
        return;
    document->text_data.reset();
    document->media_data.reset();
    if (releaser* r = releaser_of(*this))
        r->add(std::move(document));
}

void engine_state::release_later(std::unique_ptr<import_file> file)
{
    if (!file)
        return;
    if (releaser* r = releaser_of(*this))
        r->add(std::move(file));
}

void engine_state::release_later(std::shared_ptr<void> other, bool at_once)
{
    if (!other)
        return;
    if (releaser* r = releaser_of(*this))
        r->add(std::move(other), at_once);
}

void engine_state::leave_to_process_end()
{
    if (!released)
        return;
    std::vector<released_item>& kept = left_to_process_end();
    const std::size_t from = kept.size();
    released->leave(kept);
    // A document's compressing thread is idle once it is written; it is ended, the rest left.
    for (std::size_t i = from; i < kept.size(); ++i)
        if (kept[i].document) {
            kept[i].document->compressing.clear();
            kept[i].document->compressing_order.clear();
            kept[i].document->compressor.reset();
        }
}

// An unnamed file (gone when closed, also after a crash) that finished pages' compressed
// content is appended to by the worker thread and read back, range by range, when the
// document is written.
struct content_spool {
    int fd = -1;
    std::uint64_t end = 0; // the worker's alone

    ~content_spool()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // In the output's folder (its disk takes the output anyway), else the system's
    // temporary folder; nullptr when neither can have one.
    static std::shared_ptr<content_spool> make(const std::optional<std::filesystem::path>& output)
    {
        auto spool = std::make_shared<content_spool>();
        if (output) {
            const std::filesystem::path folder = output->has_parent_path() ? output->parent_path() : ".";
            spool->fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        }
        if (spool->fd < 0)
            if (std::FILE* f = std::tmpfile()) {
                spool->fd = ::dup(fileno(f));
                std::fclose(f);
            }
        return spool->fd >= 0 ? spool : nullptr;
    }
    // Appends bytes; false when they could not all be written.
    bool append(std::string_view bytes, std::uint64_t& offset)
    {
        offset = end;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(end + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        end += done;
        return true;
    }
    // Sends `size` bytes from `offset` down the pipeline and finishes it.
    void copy(std::uint64_t offset, std::uint64_t size, Pipeline& to) const
    {
        std::array<unsigned char, 64 * 1024> buffer;
        while (size > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
            const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw std::runtime_error(std::string("reading back page content: ") +
                                         (n < 0 ? std::strerror(errno) : "the spool file is short"));
            to.write(buffer.data(), static_cast<std::size_t>(n));
            offset += static_cast<std::uint64_t>(n);
            size -= static_cast<std::uint64_t>(n);
        }
        to.finish();
    }
};

// A finished page's content is compressed on the document's worker thread, as the writer
// would compress it (zlib's default level, the whole content in one piece), and handed to
// the writer as the bytes its own compression would have made: the stream keeps no
// filter, so the writer still writes it as content it compressed itself, and the file is
// the same. Whoever reads the content otherwise gets it as it was drawn.
struct packed_page {
    enum class stage : std::uint8_t { waiting, packing, packed, unpacked };
    stage at = stage::waiting; // under the packer's mutex
    // The content as drawn, until it is packed and the drawing thread lets it go (freed on
    // the worker, it would go back to the drawing thread's heap while that thread draws).
    std::string raw;
    std::string packed;
};

struct page_packer {
    std::mutex mutex;
    std::condition_variable changed; // a page left the packing stage
    // The worker's alone: zlib's working memory, kept from page to page.
    std::unique_ptr<zlib_codec::deflater> zlib;
};

namespace {

// The name qpdf gives the compression it puts in front of a stream's data when the writer
// compresses the stream.
constexpr std::string_view writer_compression = "compress stream";

// The pipeline a pipeline hands its data to (null at the end); qpdf lets only pipelines ask.
struct next_pipeline : Pipeline {
    static Pipeline* of(Pipeline& p) { return (p.*(&next_pipeline::getNext))(true); }
};

// Whether content compressed here can stand for the writer's own compression: qpdf's
// compression of a stream gives what zlib_codec gives at zlib's default level, and adds
// nothing when it finishes without having been given anything. Looked at once.
bool packing_gives_the_writers_bytes()
{
    static const bool same = [] {
        try {
            std::string sample;
            for (int i = 0; i < 200; ++i)
                sample += "q 1 0 0 1 " + std::to_string(i * 7 % 613) + " 20 cm /Fx" + std::to_string(i % 9) +
                          " Do Q BT /F1 12 Tf 72 " + std::to_string(700 - i) + " Td (line " + std::to_string(i) +
                          ") Tj ET\n";
            const auto compressed = [&](std::string_view bytes) {
                Pl_Buffer buffer("compressed");
                Pl_Flate flate(std::string(writer_compression).c_str(), &buffer, Pl_Flate::a_deflate);
                flate.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
                flate.finish();
                std::unique_ptr<Buffer> b(buffer.getBuffer());
                return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
            };
            const zlib_codec::result ours = zlib_codec::compress(sample, Z_DEFAULT_COMPRESSION);
            return ours.ok && compressed(sample) == ours.data && compressed({}).empty();
        } catch (...) {
            return false;
        }
    }();
    return same;
}

class packed_page_provider : public QPDFObjectHandle::StreamDataProvider {
public:
    packed_page_provider(std::shared_ptr<page_packer> packer, std::shared_ptr<packed_page> page,
                         QPDFObjectHandle dict, std::shared_ptr<noted_lengths> lengths)
        : packer_(std::move(packer)), page_(std::move(page)), dict_(std::move(dict)), lengths_(std::move(lengths))
    {
    }

    void provideStreamData(QPDFObjGen const&, Pipeline* to) override
    {
        // qpdf notes the length of what was given the first time and holds later calls to
        // it; the content is given compressed to the writer and as drawn to anyone else.
        lengths_->providing(dict_);
        std::unique_lock lock(packer_->mutex);
        if (page_->at == packed_page::stage::waiting)
            page_->at = packed_page::stage::unpacked; // not begun: the content goes as it is
        packer_->changed.wait(lock, [&] { return page_->at != packed_page::stage::packing; });
        lock.unlock();
        Pipeline* compressing = next_pipeline::of(*to);
        Pipeline* out = compressing ? next_pipeline::of(*compressing) : nullptr;
        const bool writer_compresses =
            out && compressing->getIdentifier() == writer_compression && dynamic_cast<Pl_Flate*>(compressing);
        if (writer_compresses && page_->at == packed_page::stage::packed) {
            // What the writer's compression would give, past it: it is given nothing, so it
            // adds nothing when it finishes.
            write(*out, page_->packed);
        } else if (!page_->raw.empty()) {
            write(*to, page_->raw);
        } else {
            const zlib_codec::result drawn = zlib_codec::decompress(page_->packed);
            if (!drawn.ok)
                throw std::runtime_error("reading back page content: " + drawn.error);
            write(*to, drawn.data);
        }
        to->finish();
    }

private:
    static void write(Pipeline& to, const std::string& bytes)
    {
        to.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }

    std::shared_ptr<page_packer> packer_;
    std::shared_ptr<packed_page> page_;
    QPDFObjectHandle dict_; // the stream's own dictionary
    std::shared_ptr<noted_lengths> lengths_;
};

// Pages handed over together, so that the worker is woken once for several.
constexpr std::size_t pack_pages_at_once = 64;
constexpr std::size_t pack_bytes_at_once = std::size_t{1} << 20;

} // namespace

void noted_lengths::providing(QPDFObjectHandle dict)
{
    if (last_.isInitialized() && !last_.isSameObjectAs(dict))
        last_.removeKey("/Length");
    dict.removeKey("/Length");
    last_ = std::move(dict);
}

void engine_state::hand_over_packing()
{
    if (!doc || doc->to_pack.empty())
        return;
    // Pages packed since the last hand-over keep their compressed content alone, in memory
    // of its size; the worker packs in order, so the first not yet packed ends the look.
    if (doc->packer) {
        std::lock_guard lock(doc->packer->mutex);
        auto& handed = doc->handed_over;
        auto done = handed.begin();
        for (; done != handed.end(); ++done) {
            packed_page& page = **done;
            if (page.at == packed_page::stage::waiting || page.at == packed_page::stage::packing)
                break;
            if (page.at == packed_page::stage::packed) {
                std::string().swap(page.raw);
                page.packed.shrink_to_fit();
            }
        }
        handed.erase(handed.begin(), done);
    }
    doc->handed_over.insert(doc->handed_over.end(), doc->to_pack.begin(), doc->to_pack.end());
    std::vector<std::shared_ptr<packed_page>> pages = std::move(doc->to_pack);
    doc->to_pack.clear();
    doc->to_pack_bytes = 0;
    try {
        if (!doc->compressor)
            doc->compressor = std::make_unique<background_worker>();
    } catch (const std::system_error&) {
        return; // no thread to be had: the writer compresses these pages itself
    }
    doc->compressor->run_later(std::packaged_task<void()>([packer = doc->packer, pages = std::move(pages)] {
        if (!packer->zlib)
            packer->zlib = std::make_unique<zlib_codec::deflater>(Z_DEFAULT_COMPRESSION);
        for (const auto& page : pages) {
            {
                std::lock_guard lock(packer->mutex);
                if (page->at != packed_page::stage::waiting)
                    continue; // read meanwhile as it was drawn
                page->at = packed_page::stage::packing;
            }
            // Into memory the drawing thread set aside: the worker takes nothing from the
            // heap that thread uses meanwhile.
            zlib_codec::result packed = packer->zlib->compress(page->raw, std::move(page->packed));
            {
                std::lock_guard lock(packer->mutex);
                if (packed.ok) {
                    page->packed = std::move(packed.data);
                    page->at = packed_page::stage::packed;
                } else {
                    page->at = packed_page::stage::unpacked;
                }
            }
            packer->changed.notify_all();
        }
    }));
}

document_state::document_state() = default;
document_state::~document_state() = default;

namespace {
// The open page's content as the file has it: what is open is closed in the copy only, the
// builder keeps its state.
std::string closed_content(const page_state& p)
{
    std::string data = p.content.data();
    if (p.content.text_open())
        data += "ET\n";
    if (p.content.path_open())
        data += "n\n";
    for (int i = 0; i < p.open_saves + (p.own_open ? 1 : 0); ++i)
        data += "Q\n";
    return data;
}

// A finished page's content compressed as the writer compresses it (zlib's default level).
packed_content compressed_content(std::string& content)
{
    packed_content out;
    out.packed = zlib_codec::compress(content, Z_DEFAULT_COMPRESSION);
    std::string().swap(content); // the task lives as long as its result
    return out;
}
} // namespace

bool engine_state::flush_page()
{
    page_state* p = page();
    if (!p)
        return true;
    if (refuses_streamed("flushing the page"))
        return false;
    return guarded(*this, "writing the page content", false, [&] {
        std::string data = closed_content(*p);
        if (p->editing) {
            // Nothing drawn on a page reopened with edit_page: its content stays as it is.
            if (data.empty() && !p->wrapped)
                return true;
            if (!p->wrapped) {
                QPDF& pdf = *doc->pdf;
                p->page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
                p->stream = QPDFObjectHandle::newStream(&pdf, "Q\n");
                p->page.addPageContents(p->stream, false);
                p->wrapped = true;
            }
            data.insert(0, "Q\n");
        }
        // A page with nothing drawn keeps an empty stream, written without a filter.
        p->stream.setFilterOnWrite(!data.empty());
        if (!background_compression && pack_finished_pages && doc->writing.compress && !doc->writing.recompress &&
            !data.empty() && packing_gives_the_writers_bytes()) {
            auto packed = std::make_shared<packed_page>();
            packed->raw = std::move(data);
            packed->packed.reserve(zlib_codec::deflater::room_for(packed->raw.size()));
            if (!doc->packer)
                doc->packer = std::make_shared<page_packer>();
            doc->to_pack_bytes += packed->raw.size();
            p->stream.replaceStreamData(std::make_shared<packed_page_provider>(doc->packer, packed, p->stream.getDict(),
                                                                               doc->lengths),
                                        QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            doc->to_pack.push_back(std::move(packed));
            if (doc->to_pack.size() >= pack_pages_at_once || doc->to_pack_bytes >= pack_bytes_at_once)
                hand_over_packing();
            return true;
        }
        p->stream.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        if (background_compression && doc->writing.compress && !doc->writing.recompress && !data.empty()) {
            // Pages compressed meanwhile are put in place now: only their compressed content
            // stays, in the spool, not in memory. A worker that falls behind holds the run
            // up rather than piling pages up.
            const QPDFObjGen open_id = p->stream.getObjGen();
            auto& order = doc->compressing_order;
            while (!order.empty()) {
                const QPDFObjGen id = order.front();
                auto it = doc->compressing.find(id);
                if (it == doc->compressing.end() || id == open_id) { // the open page may change yet
                    order.pop_front();
                    continue;
                }
                if (order.size() < max_compressing &&
                    it->second.packed.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                    break;
                settle(it->second);
                doc->compressing.erase(it);
                order.pop_front();
            }
            // The writer's own compression (zlib's default level), done now on a worker.
            if (!doc->spool_tried) {
                doc->spool_tried = true;
                doc->spool = content_spool::make(doc->path);
            }
            document_state::background_content job;
            job.stream = p->stream;
            job.length = data.size();
            job.hash = std::hash<std::string_view>{}(data);
            if (!doc->compressor)
                doc->compressor = std::make_unique<background_worker>();
            job.packed = doc->compressor->add(std::packaged_task<packed_content()>(
                [content = std::move(data), spool = doc->spool]() mutable {
                    packed_content out = compressed_content(content);
                    if (out.packed.ok && spool && spool->append(out.packed.data, out.offset)) {
                        out.spooled = true;
                        out.size = out.packed.data.size();
                        std::string().swap(out.packed.data);
                    } else {
                        out.packed.data.shrink_to_fit(); // kept until it is put in place
                    }
                    return out;
                }));
            order.push_back(open_id);
            doc->compressing[open_id] = std::move(job);
        }
        return true;
    });
}

bool engine_state::refuses_streamed(std::string_view what)
{
    if (!doc || !doc->streamed)
        return false;
    fail(std::string(what) + ": the document's finished pages are in its file already");
    return true;
}

bool engine_state::stream_page()
{
    page_state* p = page();
    if (!p)
        return true;
    return guarded(*this, "writing the page", false, [&] {
        std::string data = closed_content(*p);
        const int number = doc->streamed->add_page(p->page);
        if (!background_compression) {
            packed_content done = compressed_content(data);
            if (!done.packed.ok)
                return fail("compressing the page content: " + done.packed.error);
            doc->streamed->write_content(number, done.packed.data);
            return true;
        }
        // Pages compressed meanwhile go to the file now; a worker that falls behind holds
        // the caller up rather than piling pages up.
        write_streamed_content(max_compressing);
        if (!doc->compressor)
            doc->compressor = std::make_unique<background_worker>();
        doc->streaming.push_back({number, doc->compressor->add(std::packaged_task<packed_content()>(
                                              [content = std::move(data)]() mutable {
                                                  return compressed_content(content);
                                              }))});
        return true;
    });
}

void engine_state::write_streamed_content(std::size_t pending)
{
    // Which contents go now depends on the page count alone, never on how far the worker
    // has got: the file's bytes are the same on every run.
    auto& queue = doc->streaming;
    while (!queue.empty() && (pending == 0 || queue.size() >= pending)) {
        auto& front = queue.front();
        const packed_content done = front.packed.get();
        const int number = front.number;
        queue.pop_front();
        if (!done.packed.ok)
            throw std::runtime_error("compressing the page content: " + done.packed.error);
        doc->streamed->write_content(number, done.packed.data);
    }
}

bool engine_state::close_streamed()
{
    write_error.clear();
    content_refused = false;
    page_stream& out = *doc->streamed;
    if (out.finished())
        return true;
    const std::filesystem::path target = *doc->path;
    return guarded(*this, "writing the PDF", false, [&] {
        try {
            write_streamed_content(0);
            if (refuses_damaged_content(*this, false)) {
                out.abandon();
                return false;
            }
            for (auto& step : doc->before_write)
                if (!step(*this)) {
                    out.abandon();
                    return false;
                }
            carry_document_parts(*this);
            out.finish(*doc->pdf);
        } catch (const std::system_error& e) {
            out.abandon();
            return write_failed(target, e.code());
        } catch (...) {
            out.abandon();
            throw;
        }
        std::error_code ec;
        if (refuses_damaged_content(*this)) {
            std::filesystem::remove(out.file(), ec);
            return false;
        }
        std::filesystem::rename(out.file(), target, ec);
        if (ec) {
            const std::error_code why = ec;
            std::filesystem::remove(out.file(), ec);
            return write_failed(target, why);
        }
        note_damaged_inputs();
        return true;
    });
}

void engine_state::settle(document_state::background_content& job)
{
    packed_content done = job.packed.get();
    if (!done.packed.ok || !job.stream.getDict().getKey("/Filter").isNull() || !doc->writing.compress)
        return;
    const auto raw = job.stream.getRawStreamData();
    const std::string_view now(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
    if (now.size() != job.length || std::hash<std::string_view>{}(now) != job.hash)
        return;
    if (done.spooled)
        job.stream.replaceStreamData(
            [spool = doc->spool, offset = done.offset, size = done.size](Pipeline* to) {
                spool->copy(offset, size, *to);
            },
            doc->flate_decode, QPDFObjectHandle::newNull());
    else
        job.stream.replaceStreamData(done.packed.data, doc->flate_decode, QPDFObjectHandle::newNull());
}

void engine_state::share_finished_page_parts()
{
    page_state* p = page();
    if (!p || p->editing || !p->media_box.isInitialized())
        return;
    guarded(*this, "finishing the page", false, [&] {
        // True when `dict`'s `key` is now the last finished page's.
        const auto share = [&](QPDFObjectHandle dict, const std::string& key, document_state::finished_part& last) {
            QPDFObjectHandle own = dict.getKey(key);
            if (own.isIndirect() || !(own.isDictionary() || own.isArray()))
                return false;
            std::string text = own.unparse();
            // A "#" is escaped in place before every write, once per object it is met in:
            // a part with one stays the page's own.
            if (text.find('#') != std::string::npos)
                return false;
            if (last.object.isInitialized() && text == last.text) {
                dict.replaceKey(key, last.object);
                doc->parts_shared = true;
                return true;
            }
            last = {own, std::move(text)};
            return false;
        };
        share(p->page, "/MediaBox", doc->last_media_box);
        if (share(p->page, "/Resources", doc->last_resources))
            return true;
        // Resources of their own (each page its own placed page, say) may still hold
        // categories that read the same as the last page's (its fonts, its states).
        QPDFObjectHandle res = p->page.getKey("/Resources");
        if (!res.isDictionary() || res.isIndirect())
            return true;
        for (const std::string& key : res.getKeys())
            share(res, key, doc->last_resource_parts[key]);
        return true;
    });
}

void engine_state::unshare_page_parts()
{
    if (!doc)
        return;
    doc->last_media_box = {};
    doc->last_resources = {};
    doc->last_resource_parts.clear();
    if (!std::exchange(doc->parts_shared, false))
        return;
    for (QPDFObjectHandle page : doc->pdf->getAllPages()) {
        if (QPDFObjectHandle box = page.getKey("/MediaBox"); box.isArray() && !box.isIndirect())
            page.replaceKey("/MediaBox", box.shallowCopy());
        QPDFObjectHandle res = page.getKey("/Resources");
        if (!res.isDictionary() || res.isIndirect())
            continue;
        QPDFObjectHandle own = res.shallowCopy();
        for (const std::string& key : own.getKeys())
            if (QPDFObjectHandle sub = own.getKey(key); sub.isDictionary() && !sub.isIndirect())
                own.replaceKey(key, sub.shallowCopy());
        page.replaceKey("/Resources", own);
    }
}

void engine_state::settle_background_content()
{
    if (!doc)
        return;
    auto jobs = std::move(doc->compressing);
    doc->compressing.clear();
    doc->compressing_order.clear();
    for (auto& [id, job] : jobs)
        settle(job);
}

namespace {
void configure(QPDFWriter& w, const document_state& doc)
{
    const write_settings& s = doc.writing;
    w.setObjectStreamMode(s.object_streams ? qpdf_o_generate : qpdf_o_disable);
    w.setCompressStreams(s.compress);
    // Streams are copied as they are unless recompression is asked for.
    w.setDecodeLevel(s.recompress ? qpdf_dl_generalized : qpdf_dl_none);
    w.setRecompressFlate(s.recompress);
    // A document the engine made starts at the lowest version and is raised to this one;
    // an input's own document says the version it was read with, which is not the output's.
    if (doc.adopted)
        w.forcePDFVersion("1.6");
    else
        w.setMinimumPDFVersion("1.6");
}
} // namespace

QPDFObjectHandle real(double v)
{
    // QUtil::double_to_string with its default of six decimals: a fixed-point conversion
    // ("%.6f" is what the stream's conversion comes to, and to_chars with a precision is
    // exactly that conversion, without printf's cost), then trailing zeros and a trailing
    // point dropped.
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    if (ec != std::errc() || !std::isfinite(v))
        return QPDFObjectHandle::newReal(v);
    int n = static_cast<int>(end - text);
    while (n > 1 && text[n - 1] == '0')
        --n;
    if (n > 1 && text[n - 1] == '.')
        --n;
    return QPDFObjectHandle::newReal(std::string(text, static_cast<std::size_t>(n)));
}

QPDFObjectHandle document_state::box_number(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (const auto& [known, number] : box_numbers)
        if (known == bits)
            return number;
    QPDFObjectHandle number = real(v);
    constexpr std::size_t kept = 8;
    if (box_numbers.size() < kept)
        box_numbers.emplace_back(bits, number);
    else
        box_numbers[next_box_number++ % kept] = {bits, number};
    return number;
}

QPDFObjectHandle rect_array(const rect& r)
{
    return QPDFObjectHandle::newArray({real(r.left), real(r.bottom), real(r.right), real(r.top)});
}

QPDFObjectHandle copy_in(QPDF& out, QPDF& in, QPDFObjectHandle obj)
{
    if (obj.isNull())
        return QPDFObjectHandle::newNull();
    if (!obj.isIndirect() && obj.isScalar())
        return obj.shallowCopy(); // a value of its own, as the file has it
    if (!obj.isIndirect())
        obj = in.makeIndirectObject(obj);
    return &out == &in ? obj : out.copyForeignObject(obj);
}

QPDFObjectHandle key_if_any(QPDFObjectHandle dict, const std::string& key)
{
    return dict.hasKey(key) ? dict.getKey(key) : QPDFObjectHandle::newNull();
}

std::optional<rect> rect_of(QPDFObjectHandle box)
{
    if (!box.isRectangle())
        return std::nullopt;
    auto r = box.getArrayAsRectangle();
    return rect{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx), std::max(r.lly, r.ury)};
}

double user_unit_of(QPDFObjectHandle page)
{
    // Asked for only where it is: almost no page has one, and qpdf makes a null object with
    // a description of its own for every key looked up that is not there.
    static const std::string key = "/UserUnit";
    QPDFObjectHandle u = page.isDictionary() ? key_if_any(page, key) : QPDFObjectHandle::newNull();
    double value = 1;
    if (!u.getValueAsNumber(value) || !(value > 0) || !std::isfinite(value))
        return 1;
    return value;
}

namespace {

// Whether qpdf, reading the document, had to give an entry of a dictionary a key of its own
// (it does when the entry's key is not a name, as when a name holds a NUL, "#00").
bool gave_key_of_its_own(const QPDFExc& warning)
{
    return warning.getMessageDetail().find("inserting key /QPDFFake") != std::string::npos;
}

} // namespace

std::string repaired_note(const std::string& name)
{
    return "WARNING : " + name +
           " was damaged and has been repaired: parts of it may be missing from the output; check the output before it "
           "goes to press.";
}

void engine_state::note_damaged_inputs()
{
    if (!doc)
        return;
    std::erase_if(damaged_inputs, [](const damaged_input& d) { return d.pdf.expired(); });
    for (const std::shared_ptr<QPDF>& source : doc->sources) {
        if (!source)
            continue;
        auto known = std::ranges::find_if(damaged_inputs, [&](const damaged_input& d) { return d.pdf.lock() == source; });
        // What qpdf warned of since it was last asked: in the open, or in reading the
        // objects this output took.
        const std::vector<QPDFExc> found = source->getWarnings();
        const bool dictionaries = std::ranges::any_of(found, gave_key_of_its_own);
        const bool repaired = std::ranges::any_of(found, tells_of_rebuilt_table);
        if (known == damaged_inputs.end()) {
            if (!dictionaries && !repaired)
                continue;
            known = damaged_inputs.insert(damaged_inputs.end(),
                                          {source, std::filesystem::path(source->getFilename()).filename().string()});
        }
        known->dictionaries = known->dictionaries || dictionaries;
        known->repaired = known->repaired || repaired;
        std::vector<std::string> notes;
        if (known->repaired)
            notes.push_back(repaired_note(known->name));
        if (known->dictionaries)
            notes.push_back("WARNING : " + known->name +
                            " holds damaged dictionaries: entries whose names could not be read are missing from "
                            "the output, and the pages that use them may not print as they should.");
        for (std::string& note : notes)
            if (std::ranges::find(warnings, note) == warnings.end())
                warnings.push_back(std::move(note));
    }
}

bool engine_state::write_failed(const std::filesystem::path& file, std::error_code why)
{
    write_error = why;
    return fail("cannot write " + file.string() + ": " + why.message());
}

bool engine_state::write_output(std::string* bytes, const std::filesystem::path* file, bool closing)
{
    write_error.clear();
    content_refused = false;
    if (!doc)
        return fail("no output document");
    if (refuses_streamed("writing the PDF"))
        return false;
    return guarded(*this, "writing the PDF", false, [&] {
        flush_page();
        // A document of fewer pages than are handed over at once has no worker yet: its
        // few pages are left to the writer rather than a thread started for them.
        if (doc->compressor)
            hand_over_packing();
        settle_background_content();
        for (auto& step : doc->before_write)
            if (!step(*this))
                return false;
        carry_document_parts(*this);
        if (closing)
            let_go_of_closed_inputs(*this);
        // An input's own document that leaves pages out holds more than is written: only
        // what is written is looked at, and of that only what has a name with a "#".
        // Streams that hold nothing are written without a filter (the walk of what is
        // written sees to those it meets).
        std::optional<hash_names_escaped> names;
        if (auto written = drop_pages_left_out(*doc)) {
            names.emplace(*doc->pdf, std::move(*written));
        } else {
            std::vector<QPDFObjectHandle> objects = doc->pdf->getAllObjects();
            write_empty_streams_unfiltered(objects);
            names.emplace(*doc->pdf, std::move(objects));
        }
        if (bytes) {
            QPDFWriter w(*doc->pdf);
            w.setOutputMemory();
            configure(w, *doc);
            w.write();
            auto buffer = w.getBufferSharedPointer();
            bytes->assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        }
        if (file) {
            // Written beside the target, with no name until it is complete where the file
            // system allows, and put in its place only then: a failure or a kill never
            // leaves a truncated file or loses the old one.
            // An input page's content that does not decode, found already: nothing is written.
            if (refuses_damaged_content(*this, false))
                return false;
            std::optional<checked_file> out;
            try {
                out.emplace(*file);
                auto w = std::make_shared<QPDFWriter>(*doc->pdf);
                configure(*w, *doc);
                w->setOutputPipeline(&*out);
                w->write();
                out->close();
                // Its tables of every object written are freed on the releaser's thread,
                // beside the checks that follow, at once: what it held is soon taken again.
                release_later(std::move(w), true);
            } catch (const std::system_error& e) {
                return write_failed(*file, e.code());
            }
            // The copied content was judged while the file was written: a file that shows a
            // page whose content does not decode does not take the place of the output.
            if (refuses_damaged_content(*this))
                return false;
            try {
                out->put_in_place();
            } catch (const std::system_error& e) {
                return write_failed(*file, e.code());
            }
        }
        note_damaged_inputs();
        return true;
    });
}

bool engine_state::optimize_structure()
{
    if (!doc)
        return fail("optimize: no output document");
    if (refuses_streamed("optimize"))
        return false;
    return guarded(*this, "optimize", false, [&] {
        flush_page();
        unshare_page_parts();
        QPDFPageDocumentHelper(*doc->pdf).removeUnreferencedResources();
        if (auto* p = page())
            p->resource_names.clear(); // names may have been dropped from the page
        doc->writing.recompress = true;
        return true;
    });
}

bool engine_state::page_snapshot(int page_number, std::string& bytes)
{
    if (!doc)
        return fail("no output document");
    if (refuses_streamed("copying the page"))
        return false;
    return guarded(*this, "copying the page", false, [&] {
        flush_page();
        // The page's fonts must be complete in the copy too.
        for (auto& step : doc->before_write)
            if (!step(*this))
                return false;
        const hash_names_escaped names(*doc->pdf);
        QPDFPageDocumentHelper pages(*doc->pdf);
        auto all = pages.getAllPages();
        if (page_number < 1 || page_number > static_cast<int>(all.size()))
            return fail("page " + std::to_string(page_number) + " is not in the document");
        QPDF scratch;
        scratch.emptyPDF();
        scratch.setSuppressWarnings(true);
        QPDFPageDocumentHelper(scratch).addPage(all[static_cast<std::size_t>(page_number - 1)], false);
        QPDFWriter w(scratch);
        w.setOutputMemory();
        w.setCompressStreams(false);
        w.setDecodeLevel(qpdf_dl_none);
        w.write();
        auto buffer = w.getBufferSharedPointer();
        bytes.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        return true;
    });
}

bool engine_state::replace_output(std::string data)
{
    if (!doc)
        return fail("no output document");
    return guarded(*this, "reading the optimised PDF", false, [&] {
        auto stored = std::make_shared<std::string>(std::move(data));
        auto pdf = std::make_shared<QPDF>();
        pdf->setSuppressWarnings(true);
        pdf->processMemoryFile("optimised.pdf", stored->data(), stored->size());
        // The rewritten document has the same pages in the same order: each new page
        // stands for the input pages the old one stood for, so what the output keeps of
        // its inputs (outlines, destinations, labels, metadata) is carried again when
        // it is written.
        std::multimap<QPDFObjGen, page_origin> origins;
        std::set<QPDFObjGen> own_boxes;
        const auto old_pages = doc->pdf->getAllPages();
        const auto new_pages = pdf->getAllPages();
        if (old_pages.size() == new_pages.size())
            for (std::size_t i = 0; i < old_pages.size(); ++i) {
                for (const page_origin& o : origins_of(*doc, old_pages[i].getObjGen()))
                    origins.emplace(new_pages[i].getObjGen(), o);
                if (doc->own_boxes.count(old_pages[i].getObjGen()))
                    own_boxes.insert(new_pages[i].getObjGen());
            }
        doc->page.reset();
        doc->templates.clear();
        doc->stream_forms.clear();
        doc->template_cache.clear();
        doc->form_boxes.clear();
        doc->spots.clear();
        doc->spot_names.clear();
        doc->ext_gstates.clear();
        doc->ext_gstate_values.clear();
        doc->ext_gstate_keys.clear();
        doc->shadings.clear();
        doc->shading_keys.clear();
        doc->last_media_box = {};
        doc->last_resources = {};
        doc->parts_shared = false;
        doc->to_pack.clear(); // content of the old document's pages
        doc->to_pack_bytes = 0;
        doc->handed_over.clear();
        doc->origins = std::move(origins);
        doc->own_boxes = std::move(own_boxes);
        doc->targets.clear();
        doc->copies_looked_at.clear();
        // Fonts and images were written into the old document by the before-write steps.
        doc->before_write.clear();
        doc->text_data.reset();
        doc->media_data.reset();
        doc->pdf = pdf;
        doc->loaded_bytes = stored;
        return true;
    });
}

} // namespace engine::detail

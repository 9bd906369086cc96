#pragma once
// The inside of engine::pdf_engine, shared by the engine's own source files (page and drawing
// code, text and fonts, images and rendering). Callers outside src/engine use pdf_engine.h.
#include "engine/pdf_engine.h"
#include "engine/bounded_open.h"
#include "engine/content_builder.h"
#include "engine/glyph_resources.h"
#include "engine/import_file.h"
#include "engine/number_text.h"
#include "engine/zlib_codec.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <ranges>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

class QPDFWriter;

namespace engine::detail {

// Thrown while the output is written when the caller's write_cancel flag has turned true.
struct write_cancelled : std::runtime_error {
    write_cancelled() : std::runtime_error("the write was cancelled") {}
};

// Per-engine or per-document data that a part of the engine keeps for itself (fonts, images).
struct extension {
    virtual ~extension() = default;
};

// What the layer tracks of the PDF graphics state; it follows save/restore exactly.
struct graphics_state {
    device_space space = device_space::rgb; // the selected device space (color_space())
    colorspace_id spot = -1;                // the active spot space, -1 for a device space
    std::vector<double> fill{0.0};          // the last fill colour set (components)
    std::vector<double> stroke{0.0};
    double line_width = 1;
    std::vector<double> dash; // empty = solid
    double dash_phase = 0;
    ext_gstate ext; // what the extended graphics states set so far have set (the last of each)
    // text
    font_id font = -1;
    double font_size = 0;
    std::int64_t font_style = 0;
    text_render render = text_render::fill;
    double char_spacing = 0;
    double word_spacing = 0;
    double horizontal_scaling = 100;
    double leading = 0;
    double rise = 0;
    // Where drawing lands: the current matrix (user space -> page space) and the bounding
    // box of the clip in page space (nullopt: not clipped), so a placed page's position on
    // its output page is known.
    matrix ctm;
    std::optional<rect> clip;
};

enum class resource_kind { font, xobject, shading, ext_gstate, color_space, pattern };

// The open output page.
struct page_state {
    int number = 0;          // 1-based position in the output
    QPDFObjectHandle page;   // the page dictionary (indirect)
    QPDFObjectHandle stream; // the content stream this engine writes on the page
    content_builder content;
    bool editing = false; // reopened with edit_page: content goes on top
    // An edited page's content is wrapped between a "q" stream before the page's own and
    // `stream` ("Q" and what is drawn) after it when something is first drawn on it.
    bool wrapped = false;
    // False on a page reopened with edit_page until its resources are made its own (a
    // shallow copy), when a resource is first added to it: they may be shared.
    bool own_resources = true;
    int open_saves = 0;   // q without Q on this page
    std::map<std::pair<int, QPDFObjGen>, std::string> resource_names;
    int next_resource = 1;
    // The /MediaBox array append_page made for the page (uninitialised otherwise) and the
    // box it holds, so a size set after it changes one number in place.
    QPDFObjectHandle media_box;
    rect media;
    // The path being built when it is one rectangle (page space), so a clip to it is known.
    std::optional<rect> path_rect;
    // The caller's own drawing at the top level of the page (colours, widths, text) goes
    // inside a q ... Q of the engine's own, opened by the first state it sets and closed
    // before a page is placed or the coordinates change at the top level, so nothing of it
    // reaches a placed page. A clip set inside it keeps it open to the end of the page.
    bool own_open = false;
    bool own_kept = false;
    // At each q level (back() is the one in force): which parts of the graphics state the
    // content stream has changed from the initial state (state_change bits), and whether
    // the stream's colours, width, dash and extended state are the tracked ones (they are
    // not after the engine's own q closed, or on a new page when a selection was made
    // before it; they are written again before the next drawing).
    struct state_level {
        std::uint32_t changed = 0;
        bool synced = true;
    };
    std::vector<state_level> levels{state_level{}};
};

// Parts of the graphics state a placed page must find as the initial state.
enum state_change : std::uint32_t {
    changed_fill = 1u << 0,
    changed_stroke = 1u << 1,
    changed_width = 1u << 2,
    changed_dash = 1u << 3,
    changed_fill_alpha = 1u << 4,
    changed_stroke_alpha = 1u << 5,
    changed_overprint_fill = 1u << 6,
    changed_overprint_stroke = 1u << 7,
    changed_overprint_mode = 1u << 8,
    changed_intent = 1u << 9,
    changed_render = 1u << 10,
    changed_spacing = 1u << 11,
    changed_scale = 1u << 12,
    changed_text = changed_render | changed_spacing | changed_scale,
};

// Where a page of an input file shows on an output page: copied whole, or placed as a
// template by `placed` (input page space -> output page space) within `visible`, showing
// `shown` of the page (the template's box, in input page space).
struct page_origin {
    std::shared_ptr<QPDF> source;
    int index = 0; // 0-based page of the source
    bool whole = false;
    matrix placed;
    std::optional<rect> visible; // the clip in output page space
    std::optional<rect> shown;
};

// Where each output page's input pages are, in the order each page's were copied or placed
// (a page copied whole comes before what is placed on it). The pages copied whole are kept
// in the order of their object numbers (a copy is a new object of the document, numbered
// after the copies before it) as their page, file and number alone: 16 bytes a page where a
// tree node with the placement's matrix and boxes takes some 190. A copy numbered below the
// last one's, a second copy on one page, and a placed page go to the tree.
class page_origins {
public:
    void add(QPDFObjGen page, const page_origin& origin)
    {
        if (origin.whole && !origin.visible && !origin.shown && (whole_.empty() || whole_.back().page < page) &&
            !placed_.count(page)) {
            whole_.push_back({page, source_number(origin.source), origin.index});
            return;
        }
        placed_.emplace(page, origin);
    }
    // The input pages output page `page` shows (empty when it shows none).
    std::vector<page_origin> of(QPDFObjGen page) const
    {
        std::vector<page_origin> shown;
        if (const whole_origin* whole = whole_of(page))
            shown.push_back(page_origin{sources_[whole->source], whole->index, true, {}, {}, {}});
        const auto [from, to] = placed_.equal_range(page);
        for (auto it = from; it != to; ++it)
            shown.push_back(it->second);
        return shown;
    }
    // True when output page `page` shows an input page.
    bool shows(QPDFObjGen page) const { return whole_of(page) || placed_.count(page); }

private:
    struct whole_origin {
        QPDFObjGen page;
        std::uint32_t source = 0; // in sources_
        int index = 0;            // 0-based page of the source
    };
    const whole_origin* whole_of(QPDFObjGen page) const
    {
        const auto at = std::lower_bound(whole_.begin(), whole_.end(), page,
                                         [](const whole_origin& w, QPDFObjGen p) { return w.page < p; });
        return at != whole_.end() && at->page == page ? &*at : nullptr;
    }
    std::uint32_t source_number(const std::shared_ptr<QPDF>& source)
    {
        // Few files, and mostly the one of the copy before.
        for (std::size_t i = sources_.size(); i-- > 0;)
            if (sources_[i] == source)
                return static_cast<std::uint32_t>(i);
        sources_.push_back(source);
        return static_cast<std::uint32_t>(sources_.size() - 1);
    }
    std::vector<whole_origin> whole_;
    std::vector<std::shared_ptr<QPDF>> sources_;
    std::multimap<QPDFObjGen, page_origin> placed_;
};

// An annotation of the output whose target (a /Dest or a GoTo action) is set from its
// source annotation or outline item when the output is written, once every page is there.
struct pending_target {
    QPDFObjectHandle out; // the output's annotation
    QPDFObjectHandle in;  // the source's annotation
    std::shared_ptr<QPDF> source;
};

// A page of an input file as a form XObject in the output document.
struct template_entry {
    QPDFObjectHandle form;        // the form XObject (indirect, in the output)
    rect box;                     // its /BBox
    int rotation = 0;             // 0, 90, 180, 270, clockwise like /Rotate
    int index = 0;                // the input page it shows (0-based), of
    std::shared_ptr<QPDF> source; // the input file
    QPDFObjectHandle group; // the page's transparency group (in the output), or null
    double unit = 1;        // the page's /UserUnit: points per unit of its box and content
    // As placed, in points.
    double width() const { return (rotation % 180 ? box.height() : box.width()) * unit; }
    double height() const { return (rotation % 180 ? box.width() : box.height()) * unit; }
};

// How the output document is written. The defaults are what every output gets; the
// optimiser asks for recompression on top.
struct write_settings {
    bool object_streams = true;
    bool compress = true;    // compress streams that have no filter
    bool recompress = false; // decode and recompress Flate streams too
};

// A finished page's content compressed on the worker thread: in `packed.data`, or, once
// written to the document's spool, at `offset` there (`packed.data` then empty).
struct packed_content {
    zlib_codec::result packed;
    bool spooled = false;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// When a stream whose data a provider gives is written, qpdf notes the length it was given
// in the stream's dictionary: an object in each such dictionary that nothing reads again
// (the writer writes a length of its own, and qpdf notes one anew in a dictionary without
// one). Each provider of a document takes it off the stream provided before its own, and
// off its own, so that the document holds one at a time: some 0.9 MiB less, on the thread
// that writes, while 2000 placed pages are written.
class noted_lengths {
public:
    void providing(QPDFObjectHandle dict);

private:
    QPDFObjectHandle last_;
};

// A thread that runs tasks one after another (background_worker.h), and the file the
// finished pages' compressed content goes to, so that it is not held in memory
// (content_spool.h).
struct background_worker;
struct content_spool;
// The file of a document whose pages are written as they are finished (page_stream.h).
class page_stream;
// A thread that frees the documents and input files an engine let go of (releaser.cpp).
struct releaser;
// Whether the content of the input pages an output shows decodes (content_check.h).
class content_check;

// A set of objects of one document, a flag by object number (a file holds one object of
// each number). A number far beyond what a file of its size uses (a damaged file's) goes in
// a tree, so that it costs no more than it would there.
class object_flags {
public:
    // Notes the object; false when it was already.
    bool add(QPDFObjGen object)
    {
        if (!flagged(object)) {
            if (!far_.insert(object).second)
                return false;
        } else {
            const auto at = static_cast<std::size_t>(object.getObj());
            if (at >= flags_.size())
                flags_.resize(at + 1);
            if (flags_[at])
                return false;
            flags_[at] = true;
        }
        ++count_;
        return true;
    }
    bool has(QPDFObjGen object) const
    {
        if (!flagged(object))
            return far_.count(object) != 0;
        const auto at = static_cast<std::size_t>(object.getObj());
        return at < flags_.size() && flags_[at];
    }
    std::size_t size() const { return count_; }
    // Objects numbered up to `pages` times 64 (and the first million) get flags.
    void set_page_count(std::size_t pages) { flag_limit_ = std::max<std::size_t>(pages * 64, 1u << 20); }

private:
    bool flagged(QPDFObjGen object) const
    {
        return object.getObj() >= 0 && static_cast<std::size_t>(object.getObj()) < flag_limit_;
    }
    std::vector<bool> flags_;
    std::set<QPDFObjGen> far_;
    std::size_t flag_limit_ = 1u << 20;
    std::size_t count_ = 0;
};

// A small value (a few flags) for each object of one document met, kept as object_flags
// keeps its flags: by object number up to a bound, in a tree beyond it. Unmet objects read 0.
class object_marks {
public:
    unsigned char& operator[](QPDFObjGen object)
    {
        if (object.getObj() < 0 || static_cast<std::size_t>(object.getObj()) >= limit_)
            return far_[object];
        const auto at = static_cast<std::size_t>(object.getObj());
        if (at >= near_.size())
            near_.resize(std::min(std::max(at + 1, near_.size() * 2), limit_), 0);
        return near_[at];
    }
    // Objects numbered up to `pages` times 64 (and the first million) are kept by number.
    void set_page_count(std::size_t pages) { limit_ = std::max<std::size_t>(pages * 64, 1u << 20); }

private:
    std::vector<unsigned char> near_;
    std::map<QPDFObjGen, unsigned char> far_;
    std::size_t limit_ = 1u << 20;
};

// What an output document made of its input's own document (adopt_import_file) keeps of
// that input as it was opened: its catalog and Info (the output gets a catalog of its own,
// and carries from these what every page tool's output carries), its pages in their order,
// and which of them the output shows already (one shown again is a copy of it).
struct adopted_input {
    QPDFObjectHandle root;
    QPDFObjectHandle info;
    std::vector<QPDFObjectHandle> pages;
    // The pages shown (a tree of them took some fifty bytes a page).
    object_flags shown;
};

// The output document.
struct document_state {
    document_state();
    ~document_state();
    document_state(const document_state&) = delete;
    document_state& operator=(const document_state&) = delete;

    write_settings writing;
    std::shared_ptr<QPDF> pdf;
    std::optional<std::filesystem::path> path;  // nullopt = in memory
    std::shared_ptr<std::string> loaded_bytes;  // backing store after replace_output
    std::vector<std::shared_ptr<QPDF>> sources; // import files copied from
    // By import file, its objects looked at for empty streams as they were copied in.
    std::map<const QPDF*, object_flags> copies_looked_at;
    std::optional<page_state> page;             // the open page
    // By template id. Not a vector: n-up makes one a page of its input, and a vector of
    // 150,000 grew to room for 262,144, with the old and the new room held at once while it
    // moved (39 MiB at the peak, for 15 of entries).
    std::deque<template_entry> templates;
    // Why the first input page that this document was to show could not be taken (empty
    // while every one could): a writer that went on would write a sheet short of a page.
    std::string page_not_taken;
    std::map<std::tuple<const QPDF*, int, bool>, template_id> template_cache; // (file, page index, whole page)
    std::map<std::array<double, 4>, QPDFObjectHandle> form_boxes;             // shared /BBox arrays
    // Forms made of one input content stream, by what makes them (file, stream, box,
    // resources, group): pages that draw the same stream the same way share one form. With
    // each, the transparency group it has (a form already in the file is a null by now; no
    // object when it has none).
    struct stream_form {
        QPDFObjectHandle form;
        QPDFObjectHandle group;
    };
    std::map<std::string, stream_form> stream_forms;
    // The forms made of input pages (and the forms they place), which nothing changes once
    // made: a document written as its pages finish writes each with the first page that
    // places it and keeps only its number (written_forms).
    object_flags placed_forms;
    object_flags written_forms;
    // What the pages copied whole refer to, written with them (stream_copied_page).
    object_flags written_with_copies;
    glyph_resources glyphs; // Type 3 fonts of placed pages given the resources of their glyphs
    std::vector<QPDFObjectHandle> spots;
    std::map<std::string, colorspace_id> spot_names;
    std::vector<QPDFObjectHandle> ext_gstates;
    std::vector<ext_gstate> ext_gstate_values; // as asked for, by id
    std::map<std::string, gstate_id> ext_gstate_keys;
    std::vector<QPDFObjectHandle> shadings;
    std::map<std::string, shading_id> shading_keys;
    // What the output keeps of its inputs (pdf_engine_document.cpp): where each output page's
    // input pages are, and whether the output's pages stand for the input's pages.
    bool pages_kept = false;
    // By output page object (one node an input page: a vector of them for each output
    // page took half as much again).
    page_origins origins;
    // Output pages that are sheets of their own: they take no placed page's boxes.
    std::set<QPDFObjGen> own_boxes;
    std::vector<pending_target> targets;
    bool intents_told = false; // differing intents warned of
    // Set when the output is its input's own document; its pages are then the input's.
    std::optional<adopted_input> adopted;
    // Inputs whose page objects were let go of when the document was written with them
    // closed (let_go_of_closed_inputs): no page of theirs is placed any more.
    std::set<const QPDF*> inputs_let_go;
    // Steps run by close_document / save_to_memory before writing, in order (font subsetting).
    // A step returning false stops the write; it sets last_error itself.
    std::vector<std::function<bool(struct engine_state&)>> before_write;
    // Per-document data of the text and media code; released with the document.
    std::unique_ptr<extension> text_data;
    std::unique_ptr<extension> media_data;
    // Where the compressed content of finished pages waits for the write (an unnamed file
    // beside the output); its streams read it back when the document is written.
    std::shared_ptr<content_spool> spool;
    bool spool_tried = false; // no spool could be made: content stays in memory
    // The media box and resources of the last page appended and finished, as they read
    // (share_finished_page_parts): a later page whose own are the same takes these objects.
    struct finished_part {
        QPDFObjectHandle object;
        std::string text;
    };
    finished_part last_media_box, last_resources;
    std::map<std::string, finished_part> last_resource_parts; // by category (/Font ...)
    bool parts_shared = false; // some pages share a direct media box or resources
    // Names that every appended page and every finished content stream carry, made once
    // (a name never changes in place).
    QPDFObjectHandle page_type = QPDFObjectHandle::newName("/Page");
    QPDFObjectHandle flate_decode = QPDFObjectHandle::newName("/FlateDecode");
    QPDFObjectHandle form_subtype = QPDFObjectHandle::newName("/Form"); // of every placed page's form
    // Numbers of page boxes, made once for the document (a number never changes in place
    // either): each appended page's box array is its own, its numbers are shared, and a run
    // of pages of a few sizes makes each width and height once (box_number).
    std::vector<std::pair<std::uint64_t, QPDFObjectHandle>> box_numbers; // by the double's bits
    std::size_t next_box_number = 0;
    QPDFObjectHandle box_number(double v);
    // Page content being compressed on a worker thread (compress_pages_in_background), by
    // content stream; put in place as soon as it is done, and before the document is
    // written. Declared last: the work is waited for before the rest of the document goes.
    struct background_content {
        QPDFObjectHandle stream;
        std::size_t length = 0;
        std::size_t hash = 0; // of the content the compression started from
        std::future<packed_content> packed;
    };
    std::map<QPDFObjGen, background_content> compressing;
    std::deque<QPDFObjGen> compressing_order; // as started, for keeping few under way
    // What the providers of the document's streams share (placed pages' forms).
    std::shared_ptr<noted_lengths> lengths = std::make_shared<noted_lengths>();
    // Set when each page goes to the file as it is finished (write_pages_as_they_finish):
    // the file being written, and the content of finished pages being compressed for it,
    // in page order, under the object numbers the file gave them.
    std::unique_ptr<page_stream> streamed;
    // The pages written so far that are objects of the document (those that keep what they
    // show of their inputs), in order; each is a null by now, held for what refers to it.
    std::vector<QPDFObjGen> streamed_pages;
    struct streamed_content {
        int number = 0;
        std::future<packed_content> packed;
        std::string object_stream; // an object stream's dictionary entries; empty for a content
    };
    std::deque<streamed_content> streaming;
    // What compresses their content on this thread when no worker does.
    std::unique_ptr<zlib_codec::deflater> page_deflater;
    // The one thread that compresses them, started with the first; declared after the work
    // it serves, so it stops (and drops what it has not begun) first.
    std::unique_ptr<struct background_worker> compressor;
    // The input pages' content the output copies as stored, judged while it is made and
    // written; made with the first page it is given (judged_content).
    std::unique_ptr<content_check> content;
};

struct engine_state {
    engine_state();
    ~engine_state(); // waits for the releaser to free what it holds
    engine_state(const engine_state&) = delete;
    engine_state& operator=(const engine_state&) = delete;

    std::string last_error;
    std::vector<std::string> warnings;                             // notes that did not stop the work
    std::error_code write_error;                                   // the system's reason the last file write failed
    bool content_refused = false; // the last write refused an input whose page content does not decode
    // Inputs that qpdf could not read whole, each told of once per output made of them, by
    // the file's name: it found dictionaries it could not read whole (an entry whose key is
    // no name, a name holding a NUL) and keeps their values under keys of its own making,
    // so what the entries named is lost; or it rebuilt the file's cross-reference table
    // from the objects it found (at the open, or later when it read an object the table
    // gives wrong), so objects the table held and the file does not may be missing.
    struct damaged_input {
        std::weak_ptr<QPDF> pdf;
        std::string name;
        bool dictionaries = false;
        bool repaired = false;
    };
    std::vector<damaged_input> damaged_inputs;
    // The files the inputs were read from, as they were when opened. qpdf reads an input
    // as it needs its objects, at the offsets the file gave at the open: a file written over
    // in place since (re-saved over the one being read) no longer holds them there, and a
    // page whose content is read again as the output is written would be written without it.
    struct file_stamp {
        unsigned long long device = 0, inode = 0;
        long long size = 0, modified_ns = 0;
        bool operator==(const file_stamp&) const = default;
    };
    struct opened_file {
        std::weak_ptr<QPDF> pdf;
        std::filesystem::path path;
        file_stamp stamp;
    };
    std::vector<opened_file> opened_files;
    // The stamp of `file` as it is now; none when it cannot be looked at.
    static std::optional<file_stamp> stamp_of(const std::filesystem::path& file);
    // Notes the stamp of the file `pdf` reads (taken before it was opened).
    void note_opened(const std::shared_ptr<QPDF>& pdf, const std::filesystem::path& file, std::optional<file_stamp> stamp);
    // True when an input the output was made of was changed in place since it was opened:
    // last_error() is then the user's message, the input refused as a file that cannot be
    // read, and content_refused is set. A file that another took the place of (a rename)
    // is not changed: the input is still read from the one opened.
    bool refuses_changed_input();
    std::chrono::milliseconds repair_limit = default_repair_limit; // of a damaged input
    repair_clock repair_now;                                       // what the limit is measured on
    const std::atomic<bool>* open_cancel = nullptr;                // stops an open in progress
    const std::atomic<bool>* write_cancel = nullptr;               // stops a write in progress
    std::unique_ptr<document_state> doc;
    std::vector<std::unique_ptr<import_file>> imports; // index = import_id; closed = null
    import_id current_import = -1;
    graphics_state gs;                 // current
    std::vector<graphics_state> saved; // save_state stack
    image_policy images;
    // Engine-wide data of the text and media code (font lists, loaded faces ...).
    std::unique_ptr<extension> text_engine_data;
    std::unique_ptr<extension> media_engine_data;
    bool background_compression = false; // finished pages' content compressed on a worker thread
    // Documents may be written as their pages finish (write_pages_as_they_finish); off only
    // to compare a writer's output with the document written at the end.
    bool streaming_allowed = true;
    // Frees what release_later hands it on a thread of its own, started with the first;
    // declared last, so what it still holds is freed (and its thread ended) first when the
    // engine goes.
    std::unique_ptr<releaser> released;

    // Throws write_cancelled when write_cancel has turned true.
    void stop_if_write_cancelled() const;
    // Makes `writer` throw write_cancelled between the objects it writes once
    // write_cancel has turned true.
    void stop_between_objects(QPDFWriter& writer) const;
    // Sets last_error and returns false.
    bool fail(std::string message);
    // Frees an output document or an input file the engine no longer uses on the releaser's
    // thread, while this one goes on, a moment later (a process that ends before then need
    // not free it at all): a document of thousands of pages takes as long to free as a
    // good part of writing it. The document's text and media data are freed here first
    // (they share fonts and renderers with the engine). At most two documents wait or are
    // being freed; another waits here until one is gone.
    void release_later(std::unique_ptr<document_state> document);
    void release_later(std::unique_ptr<import_file> file);
    // The same for what a write or a read-back check leaves (qpdf's writer, a document read
    // back): thousands of objects' worth of tables that take milliseconds to free. `at_once`:
    // freed as soon as the releaser's thread gets to it (with what waits before it), not a
    // moment later, for memory that would otherwise stay held while more is taken.
    void release_later(std::shared_ptr<void> other, bool at_once = false);
    // The process ends next: what was let go of and is not being freed yet is left as it
    // is, for the system to take back with the process.
    void leave_to_process_end();
    // The open page's content builder; nullptr (and last_error set) when no page is open.
    content_builder* content(std::string_view what);
    page_state* page() { return doc && doc->page ? &*doc->page : nullptr; }
    // Registers obj (made indirect if needed) in the open page's resources under a generated
    // name; returns the name with its slash ("/F3"), or empty when no page is open.
    // The same object gets the same name on one page.
    std::string add_resource(resource_kind kind, QPDFObjectHandle obj);
    import_file* current_import_file();
    const import_file* current_import_file() const;
    import_file* import(import_id id);
    // Page helper of the current import file (1-based); nullptr (and last_error) when absent.
    const QPDFPageObjectHelper* input_page(int page, std::string_view what);

    // Writes the output document (open page included, before-write steps run) to bytes or
    // to the document's file. The document stays usable; `closing` (close_document) lets
    // go of what the closed inputs no longer need first (let_go_of_closed_inputs).
    bool write_output(std::string* bytes, const std::filesystem::path* file, bool closing = false);
    // Keeps the system's reason a file could not be written; returns false.
    bool write_failed(const std::filesystem::path& file, std::error_code why);
    // Tells of each input of the output written that qpdf could not read whole
    // (damaged_inputs), once per output.
    void note_damaged_inputs();
    // A one-page PDF in memory of output page n as it stands now (for rendering).
    bool page_snapshot(int page, std::string& bytes);
    // Replaces the output document with the PDF in bytes (after an external optimiser);
    // templates, spots, states and shadings of the old document are forgotten.
    bool replace_output(std::string bytes);
    // Flushes the open page's content into its page object without closing it.
    bool flush_page();
    // True (and last_error set) when the document's pages go to its file as they are
    // finished: `what` needs the pages in the document.
    bool refuses_streamed(std::string_view what);
    // The open page, finished, to the file of a document written as its pages are: its
    // dictionary now, its content once compressed.
    bool stream_page();
    // A page copied whole into a document written as its pages are, or a blank page made
    // for it (`copy`, an object of the document), to the file now; the document keeps only
    // its number. With `write_what_it_reaches`, what the page refers to but its annotations
    // (its content, resources, fonts, images), which nothing changes once copied, is
    // written with it and kept by number only; otherwise it waits for the file's end.
    // With `annotations_change` the page itself waits for the file's end, its list of
    // annotations as it will be then (links that lose their page are taken off it).
    void stream_copied_page(QPDFObjectHandle copy, bool write_what_it_reaches, bool annotations_change = false);
    // Writes the content compressed for finished pages to the file: all of it, or, in
    // page order, what must go so that fewer than `pending` pages wait (waiting for it).
    void write_streamed_content(std::size_t pending);
    // Finishes the file of a document written as its pages were and puts it in place.
    bool close_streamed();
    // A page appended and now finished takes the last finished page's media box and
    // resources when its own read the same. They are direct objects, so every page still
    // writes its own copy and the file is the same, but the document holds them once:
    // about 2 KiB a page less on a run of thousands of like pages.
    void share_finished_page_parts();
    // Pages that share a direct media box or resources get their own again, before
    // something changes the pages' resources in place (dropping those a page does not
    // use); later pages share nothing made before.
    void unshare_page_parts();
    // Puts the content compressed in the background in place of what it was made from
    // (content changed since is left for the writer to compress).
    void settle_background_content();
    // The same for one page's content, waiting for it when it is not done.
    void settle(document_state::background_content& job);
    // The qpdf side of optimising: drops the fonts and XObjects nothing drawn can reach and
    // has every stream the reader decodes recompressed when the document is written (object
    // streams are always on), within the decoder limits (unused_resources.h). `stop`, asked
    // before each stream is read, ends it as cancelled; so does `deadline`, as having run out
    // of the `seconds` it was given.
    bool optimize_structure(const std::function<bool()>& stop = {},
                            std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max(),
                            double seconds = 0);
    // Runs `body` on the document as it stands (its page written out, its parts unshared)
    // with a stop that also answers true once `deadline` has passed; false from `body` is
    // a failure: once the stop has answered true, told as cancelled or as `work` not
    // finished within `seconds` (the time of the whole run with `whole_run`); otherwise as
    // `body` told it.
    bool optimize_in_place(const std::function<bool()>& stop, std::chrono::steady_clock::time_point deadline,
                           double seconds, const char* work, bool whole_run,
                           const std::function<bool(const std::function<bool()>&)>& body);
    // Every colour of the document made grey in place (pages, annotations' appearances); what
    // cannot be is told page by page in `warnings`. Within `deadline` (`seconds` for the
    // message), and stopped by `stop`.
    bool convert_to_grey(const std::function<bool()>& stop, std::chrono::steady_clock::time_point deadline,
                         double seconds);
    // The bytes of the files the output document was made from.
    std::uintmax_t input_bytes() const;
};

// Whether release_later frees `doc` (or `file`) at once rather than a moment later: one of
// many pages, whose memory the read-back of what was written is about to take.
bool freed_at_once(const document_state& doc);
bool freed_at_once(const import_file& file);

// The input pages output page `page` shows, as page_origin values, in the order they were
// placed or copied (empty when it shows none).
inline std::vector<page_origin> origins_of(const document_state& doc, QPDFObjGen page)
{
    return doc.origins.of(page);
}
// True when output page `page` shows an input page.
inline bool shows_input_page(const document_state& doc, QPDFObjGen page)
{
    return doc.origins.shows(page);
}

// A real number object, the same as QPDFObjectHandle::newReal(v) makes (six decimals, no
// trailing zeros) without the locale-bound stream qpdf formats it through.
QPDFObjectHandle real(double v);
// A box as an array of four real numbers (left, bottom, right, top).
QPDFObjectHandle rect_array(const rect& r);

// An object of an input file copied into the output (indirect objects inside it too); an
// output that is the input's own document takes the object itself (made indirect).
QPDFObjectHandle copy_in(QPDF& out, QPDF& in, QPDFObjectHandle obj);
// `dict`'s value for `key`, or a null when it has none. For keys most dictionaries lack:
// qpdf makes an object of its own, with a description, for each key looked up that is not
// there.
QPDFObjectHandle key_if_any(QPDFObjectHandle dict, const std::string& key);
// The catalog, Info and pages of `source` as it was opened: an adopted input's own,
// since its document is the output now.
QPDFObjectHandle input_root(const document_state& doc, QPDF& source);
QPDFObjectHandle input_info(const document_state& doc, QPDF& source);
const std::vector<QPDFObjectHandle>& input_pages(const document_state& doc, QPDF& source);
// In an output made of its input's own document that leaves some of the input's pages
// out: every reference the written file would hold to a page left out is made null, as a
// copy of the pages shown has it, so nothing of those pages is written; returns the
// indirect objects the written file holds (what its trailer reaches) that have a name or
// key with a "#" in them, for the '#' name step; a stream it meets that holds nothing is
// written without a filter (empty_streams.h). Nullopt, and nothing done, for any other
// output.
std::optional<std::vector<QPDFObjectHandle>> drop_pages_left_out(document_state& doc);
// A box array as a rect (corners in either order); nullopt when it is not a rectangle.
std::optional<rect> rect_of(QPDFObjectHandle box);
// A page's /UserUnit (points per unit of its space; not inherited): 1 when it has none or a
// value that is not a positive number.
double user_unit_of(QPDFObjectHandle page);
// A /Rotate value as the program turns pages by it: the nearest whole number of degrees (0
// when it is no number), not yet brought into 0..359.
int turn_of(QPDFObjectHandle rotate);
// Gives a page whose own /Rotate is a real (90.0) the whole number turn_of reads in it:
// viewers disagree on whether a real turns the page at all. Any other page is left as it is.
void keep_whole_turn(QPDFObjectHandle page);
// What an output made of the input `name` tells when qpdf read that input only by rebuilding
// its cross-reference table.
std::string repaired_note(const std::string& name);

// The output's pages in order: the document's, or for a document written as its pages
// finish, those of them that are objects of the document (streamed_pages).
std::vector<QPDFObjectHandle> output_pages(const document_state& doc);
// What the open page keeps of its inputs on itself (its trim, bleed and art boxes), for a
// page that goes to the file as it finishes; the rest is carried when the file ends.
void carry_page_parts(engine_state& st);
// Carries what the output keeps of its inputs into the output document: their output
// intents; for kept pages the metadata, outlines, named destinations, page labels, links
// and page boxes (pdf_engine_document.cpp). Run before every write; it may run again.
void carry_document_parts(engine_state& st);
// Once what the output keeps of its inputs is carried, the page objects of the inputs it
// copied from whose import files are closed are read by nothing any more: the output holds
// copies of what it took, and the writer reads only the streams (content, images, fonts)
// the copies take their data from, which stay. Each such page object is made a null in
// its input's document, so what was read of those pages (a few KiB each) is freed before
// the document is written instead of with it. Not for the input whose own document the
// output is, nor for an input still open (more may be taken from it).
void let_go_of_closed_inputs(engine_state& st);
// Records that the open page shows template t as placed by `placed` (form space -> the
// current user space) and gives the page the template's transparency group.
void note_placement(engine_state& st, const template_entry& t, const matrix& placed);
// Records a whole input page copied as output page `copy`, and its links to point again.
void note_whole_copy(engine_state& st, import_file& f, std::size_t index, QPDFObjectHandle copy);
// True when the annotation prints on a placed page: the Print flag, not hidden, an
// appearance, and not a link or popup. `content` gets the operators that draw its
// appearance (named `name`) on its page turned by `rotation`.
bool prints_as_placed(QPDFAnnotationObjectHelper& annot, int rotation, std::string* content,
                      const std::string& name = "/Fa");
// m1 then m2 (a point goes through m1 first).
matrix multiply(const matrix& m1, const matrix& m2);
// The bounding box of r after m.
rect transform(const rect& r, const matrix& m);

// Before the caller's own drawing: at the top level of the page, opens the engine's own
// q (when `setting` names state about to be set, or the tracked state must be written for
// what is drawn next) and writes the tracked state there except the parts `setting` names,
// so a selection made before append_page, edit_page or a placed page holds afterwards.
void own_drawing(engine_state& st, std::uint32_t setting);
// The document's extended graphics state of g's members (identical ones shared).
gstate_id create_ext_gstate(engine_state& st, const ext_gstate& g);
// True when colour v (the tracked fill or stroke) is the initial one, black in DeviceGray.
bool initial_color(const graphics_state& g, const std::vector<double>& v);
// A new page's stream is in the initial state, the tracked state may not be.
void start_page_state(engine_state& st);
// Notes that the content stream now has `part` changed from the initial state (or back at it).
void note_change(engine_state& st, std::uint32_t part, bool changed);
// Closes the engine's own q at the top level (before a placed page or a change of the
// coordinates there); the tracked state stays as it is, written again when drawn with.
void close_own_drawing(engine_state& st);
// Operators that set back what the content stream changed in force now (for a placed page,
// inside its q); empty when nothing is changed.
std::string initial_state_operators(engine_state& st);
// The q and Q of save_state and restore_state as the change tracking follows them.
void note_save(engine_state& st);
void note_restore(engine_state& st);
// Writes the fill (or stroke) colour of the tracked state into the open page.
void emit_color(engine_state& st, bool fill);

// Runs f, turning any exception into last_error (prefixed with what) and the fallback result.
template <class R, class F>
R guarded(engine_state& st, std::string_view what, R fallback, F&& f)
{
    try {
        return f();
    } catch (const std::exception& e) {
        st.fail(std::string(what) + ": " + e.what());
    } catch (...) {
        st.fail(std::string(what) + ": unknown error");
    }
    return fallback;
}

} // namespace engine::detail

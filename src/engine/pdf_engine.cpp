// The engine object: output document lifecycle, import files and output pages.
#include "engine/engine_state.h"
#include "engine/annotation_appearances.h"
#include "engine/bounded_open.h"
#include "engine/content_check.h"
#include "engine/deep_page_tree.h"
#include "engine/empty_streams.h"
#include "engine/file_reasons.h"
#include "engine/heap.h"
#include "engine/page_stream.h"

#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace engine {

using detail::guarded;
using detail::rect_array;

namespace {

constexpr double a4_width = 595.28;
constexpr double a4_height = 841.89;

const char* box_key(box_kind kind)
{
    switch (kind) {
    case box_kind::art: return "/ArtBox";
    case box_kind::bleed: return "/BleedBox";
    case box_kind::crop: return "/CropBox";
    case box_kind::trim: return "/TrimBox";
    case box_kind::media: return "/MediaBox";
    }
    return "/MediaBox";
}

// A box of a page as stored; the media and crop boxes are inherited from the page tree.
std::optional<rect> page_box_of(QPDFPageObjectHelper& page, box_kind kind)
{
    if (kind == box_kind::media || kind == box_kind::crop)
        return detail::rect_of(page.getAttribute(box_key(kind), false));
    return detail::rect_of(page.getObjectHandle().getKey(box_key(kind)));
}

int normalize_rotation(int degrees)
{
    int r = static_cast<int>(std::lround(degrees / 90.0)) * 90;
    return ((r % 360) + 360) % 360;
}

// A reference to a missing object reads as null: the file lost that object.
bool missing(QPDFObjectHandle obj)
{
    return obj.isIndirect() && obj.isNull();
}

bool readable(QPDFPageObjectHelper& page)
{
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    if (missing(contents))
        return false;
    if (contents.isArray()) {
        for (auto& item : contents.getArrayAsVector())
            if (missing(item) || !item.isStream())
                return false;
        return true;
    }
    return contents.isStream() || contents.isNull();
}

// Why a file is not a PDF at all, or empty when it starts like one.
std::string not_a_pdf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.empty())
        return "the file is empty";
    if (head.find("%PDF-") == std::string::npos)
        return "the file is not a PDF file";
    return {};
}

std::string describe(const std::exception& e)
{
    if (auto q = dynamic_cast<const QPDFExc*>(&e)) {
        if (q->getErrorCode() == qpdf_e_password)
            return "the file is protected by a password";
        if (q->getErrorCode() == qpdf_e_damaged_pdf)
            return "the file is damaged (" + q->getMessageDetail() + ")";
        if (!q->getMessageDetail().empty())
            return q->getMessageDetail();
    }
    return e.what();
}

// Every program with an engine has the heap's policy and its shared arena from its start,
// before any of its threads allocates.
const bool heap_from_the_start = (make_shared_arena(), true);

} // namespace

pdf_engine::pdf_engine() : state_(std::make_unique<detail::engine_state>())
{
    set_heap_policy();
}
pdf_engine::~pdf_engine() = default;

// ---- document lifecycle

bool pdf_engine::create_document(std::optional<std::filesystem::path> out)
{
    auto& st = *state_;
    free_document();
    return guarded(st, "creating the PDF", false, [&] {
        auto doc = std::make_unique<detail::document_state>();
        doc->pdf = std::make_shared<QPDF>();
        doc->pdf->emptyPDF();
        doc->pdf->setSuppressWarnings(true);
        doc->path = std::move(out);
        st.doc = std::move(doc);
        st.gs = detail::graphics_state{};
        st.saved.clear();
        st.last_error.clear();
        st.warnings.clear();
        st.content_refused = false;
        return true;
    });
}

bool pdf_engine::close_document()
{
    auto& st = *state_;
    if (!st.doc)
        return st.fail("close_document: no output document");
    if (!end_page())
        return false;
    if (!st.doc->path)
        return true;
    if (st.doc->streamed)
        return st.close_streamed();
    return st.write_output(nullptr, &*st.doc->path, true);
}

bool pdf_engine::write_pages_as_they_finish()
{
    auto& st = *state_;
    detail::document_state* doc = st.doc.get();
    if (!doc || !doc->path || doc->page || doc->streamed || !st.streaming_allowed)
        return false;
    return guarded(st, "write_pages_as_they_finish", false, [&] {
        if (!doc->pdf->getAllPages().empty())
            return false;
        // The file is made beside the output and renamed over it when it is complete, as a
        // document written at the end is.
        std::filesystem::path part = *doc->path;
        part += ".part";
        try {
            doc->streamed = std::make_unique<detail::page_stream>(part);
        } catch (const std::system_error& e) {
            return st.write_failed(*doc->path, e.code());
        }
        return true;
    });
}

bool pdf_engine::save_to_memory(std::string& bytes)
{
    return state_->write_output(&bytes, nullptr);
}

void pdf_engine::free_document()
{
    auto& st = *state_;
    std::unique_ptr<detail::document_state> doc = std::move(st.doc);
    // An input whose own document was the output is not the file it was any more: it goes
    // with the output.
    if (doc && doc->adopted)
        for (std::size_t id = 0; id < st.imports.size(); ++id)
            if (st.imports[id] && st.imports[id]->pdf == doc->pdf)
                close_import_file(static_cast<import_id>(id));
    // A file being written as its pages were finished goes now, not when the document is
    // freed (which the end of the process may never do).
    if (doc && doc->streamed)
        doc->streamed->abandon();
    st.release_later(std::move(doc));
    st.saved.clear();
}

void pdf_engine::leave_to_process_end()
{
    state_->leave_to_process_end();
}

bool pdf_engine::has_document() const
{
    return state_->doc != nullptr;
}

int pdf_engine::page_count() const
{
    auto& st = *state_;
    if (!st.doc)
        return 0;
    if (st.doc->streamed)
        return st.doc->streamed->pages() + (st.doc->page ? 1 : 0);
    return guarded(st, "page_count", 0, [&] { return static_cast<int>(st.doc->pdf->getAllPages().size()); });
}

const std::string& pdf_engine::last_error() const
{
    return state_->last_error;
}
std::error_code pdf_engine::last_write_error() const
{
    return state_->write_error;
}

bool pdf_engine::refused_damaged_input() const
{
    return state_->content_refused;
}
void pdf_engine::set_repair_limit(std::chrono::milliseconds limit)
{
    state_->repair_limit = limit;
}
void pdf_engine::set_repair_clock(std::function<std::chrono::steady_clock::time_point()> now)
{
    state_->repair_now = std::move(now);
}
void pdf_engine::set_open_cancel(const std::atomic<bool>* flag)
{
    state_->open_cancel = flag;
}
void pdf_engine::set_write_cancel(const std::atomic<bool>* flag)
{
    state_->write_cancel = flag;
}

std::vector<std::string> pdf_engine::take_warnings()
{
    return std::exchange(state_->warnings, {});
}

void pdf_engine::keep_input_pages(bool on)
{
    if (state_->doc)
        state_->doc->pages_kept = on;
}

bool pdf_engine::keep_own_page_boxes()
{
    auto& st = *state_;
    auto* p = st.page();
    if (!p)
        return st.fail("keep_own_page_boxes: no page is open");
    // A page written as it finishes is an object of the document when it keeps what it
    // shows of its inputs; one that is not takes no placed page's boxes anyway.
    if (p->page.isIndirect())
        st.doc->own_boxes.insert(p->page.getObjGen());
    return true;
}

void pdf_engine::set_import_flags(std::uint32_t, std::uint32_t) {}
void pdf_engine::compress_pages_in_background(bool on)
{
    state_->background_compression = on;
}

void pdf_engine::set_global_import_files(bool) {}
void pdf_engine::set_gstate_flags(std::uint32_t, bool) {}

// ---- input files

import_id pdf_engine::open_import_file(const std::filesystem::path& file, int, std::string_view password)
{
    auto& st = *state_;
    const std::string name = file.string();
    if (std::string why = unreadable_reason(file); !why.empty()) {
        st.fail("cannot open " + name + ": " + why);
        return -1;
    }
    if (std::string why = not_a_pdf(file); !why.empty()) {
        st.fail("cannot open " + name + ": " + why);
        return -1;
    }
    try {
        auto f = std::make_unique<detail::import_file>();
        f->password = std::string(password);
        bool pages_readable = true;
        // What reads the pages is part of the open: a damaged file may be repaired there.
        // A cancel is heard between the pages read: once it is asked, every object qpdf
        // still resolves fails (and costs it a warning), which over a long page tree would
        // keep the open going for seconds.
        const auto go_on = [&] {
            if (st.open_cancel && st.open_cancel->load())
                throw detail::open_cancelled(name + ": the open was cancelled");
        };
        const auto read_pages = [&](QPDF& pdf) {
            pages_readable = true;
            // Before qpdf walks the page tree: one too deep for its walk is made flat.
            detail::flatten_deep_page_tree(pdf, detail::deepest_page_tree, go_on);
            go_on();
            f->take_pages(pdf.getAllPages());
            for (std::size_t k = 0; k < f->pages.size() && pages_readable; ++k) {
                go_on();
                if ((pages_readable = f->box(k, false) && readable(f->pages[k])))
                    f->share_like_parts(k);
            }
        };
        // Taken before the file is read, so that a change while it is opened counts too.
        const auto stamp = detail::engine_state::stamp_of(file);
        detail::opened_pdf opened = detail::open_pdf(file, password.empty() ? nullptr : f->password.c_str(),
                                                     st.repair_limit, read_pages, st.open_cancel, st.repair_now);
        f->pdf = std::move(opened.pdf);
        st.note_opened(f->pdf, file, stamp);
        f->path = file;
        if (f->pages.empty()) {
            st.fail("cannot open " + name + ": the file has no pages");
            return -1;
        }
        // A damaged file whose pages cannot be read is refused here, not when it is written:
        // a page without a media box, or content that refers to an object that is not there.
        if (!pages_readable) {
            st.fail("cannot open " + name + ": the file is damaged (a page cannot be read)");
            return -1;
        }
        // Read only as qpdf rebuilt its table: each output made of it says so.
        if (opened.repaired)
            st.damaged_inputs.push_back({f->pdf, file.filename().string(), false, true});
        st.imports.push_back(std::move(f));
        st.current_import = static_cast<int>(st.imports.size()) - 1;
        return st.current_import;
    } catch (const detail::repair_failed&) {
        st.fail("cannot open " + name + ": the file is damaged and could not be repaired");
    } catch (const detail::open_cancelled&) {
        st.fail("cannot open " + name + ": the open was cancelled");
    } catch (const std::exception& e) {
        st.fail("cannot open " + name + ": " + describe(e));
    } catch (...) {
        st.fail("cannot open " + name + ": unknown error");
    }
    return -1;
}

bool pdf_engine::reopen_import_file(import_id id)
{
    auto& st = *state_;
    if (!st.import(id))
        return st.fail("reopen_import_file: no open import file " + std::to_string(id));
    st.current_import = id;
    return true;
}

void pdf_engine::close_import_file()
{
    close_import_file(state_->current_import);
}

void pdf_engine::close_import_file(import_id id)
{
    auto& st = *state_;
    if (!st.import(id))
        return;
    // An input whose own document is the output goes with the output (free_document).
    if (st.doc && st.doc->adopted && st.imports[static_cast<std::size_t>(id)]->pdf == st.doc->pdf)
        return;
    // The QPDF itself lives on in every output document that copied from it.
    st.release_later(std::move(st.imports[static_cast<std::size_t>(id)]));
    if (st.current_import == id)
        st.current_import = -1;
}

import_id pdf_engine::current_import_file() const
{
    return state_->current_import;
}

int pdf_engine::in_page_count() const
{
    const auto* f = state_->current_import_file();
    return f ? static_cast<int>(f->pages.size()) : -1;
}

std::optional<rect> pdf_engine::in_box(int page, box_kind kind) const
{
    auto& st = *state_;
    const QPDFPageObjectHelper* p = st.input_page(page, "in_box");
    if (!p)
        return std::nullopt;
    return guarded(st, "in_box", std::optional<rect>{}, [&] {
        const auto index = static_cast<std::size_t>(page - 1);
        auto* f = st.current_import_file();
        if (kind == box_kind::media)
            return f->box(index, false);
        if (kind == box_kind::crop)
            return f->shown_crop_box(index);
        return page_box_of(const_cast<QPDFPageObjectHelper&>(*p), kind);
    });
}

double pdf_engine::in_user_unit(int page) const
{
    auto& st = *state_;
    const QPDFPageObjectHelper* p = st.input_page(page, "in_user_unit");
    if (!p)
        return 1;
    return guarded(st, "in_user_unit", 1.0,
                   [&] { return st.current_import_file()->unit(static_cast<std::size_t>(page - 1)); });
}

int pdf_engine::in_rotation(int page) const
{
    auto& st = *state_;
    if (!st.input_page(page, "in_rotation"))
        return 0;
    return guarded(st, "in_rotation", 0,
                   [&] { return st.current_import_file()->turn(static_cast<std::size_t>(page - 1)); });
}

std::optional<std::vector<int>> pdf_engine::in_damaged_content(const std::vector<int>& pages,
                                                               const std::function<bool()>& stop)
{
    auto& st = *state_;
    auto* f = st.current_import_file();
    if (!f)
        return std::vector<int>{};
    return guarded(st, "in_damaged_content", std::optional<std::vector<int>>{std::vector<int>{}}, [&] {
        std::vector<int> damaged;
        for (const int page : pages) {
            if (stop && stop())
                return std::optional<std::vector<int>>{};
            if (page < 1 || page > static_cast<int>(f->pages.size()))
                continue;
            // A check of its own for each page, so that every damaged page is found; one
            // page's few streams are judged on this thread.
            detail::content_check check;
            check.add_page(*f->pdf, f->path, f->pages[static_cast<std::size_t>(page - 1)].getObjectHandle(), page);
            check.start();
            if (check.wait())
                damaged.push_back(page);
        }
        return std::optional<std::vector<int>>{std::move(damaged)};
    });
}

std::string pdf_engine::in_repair_note() const
{
    const auto& st = *state_;
    const auto* f = st.current_import_file();
    if (!f)
        return {};
    const auto known = std::ranges::find_if(st.damaged_inputs, [&](const auto& d) { return d.pdf.lock() == f->pdf; });
    return known != st.damaged_inputs.end() && known->repaired ? detail::repaired_note(known->name) : std::string();
}

std::string pdf_engine::repair_note(const std::string& name)
{
    return detail::repaired_note(name);
}

namespace {
// Copies one input page into the output as a page, before `before` (null = at the end),
// with its annotations and form fields.
QPDFObjectHandle copy_page(detail::document_state& doc, detail::import_file& f, std::size_t index,
                           QPDFObjectHandle before)
{
    QPDFObjectHandle src = f.pages[index].getObjectHandle();
    // Its content goes into the output as stored: it is judged while the output is made.
    detail::judged_content(doc).add_page(*f.pdf, f.path, src, static_cast<int>(index) + 1);
    if (doc.adopted && doc.pdf == f.pdf) {
        // The output is the input's own document: the page itself goes in, or a copy of it
        // when the output shows it already.
        detail::keep_whole_turn(src);
        QPDFObjectHandle page = src;
        const bool shown_before = !doc.adopted->shown.add(src.getObjGen());
        if (doc.streamed) {
            // It goes to the file as it is, and the document keeps nothing of it once
            // written: a page shown already is in the file, not here any more.
            if (shown_before)
                throw std::runtime_error("page " + std::to_string(index + 1) + " is in the output's file already");
            detail::unfilter_copied_empty_streams(*doc.pdf, src, doc.copies_looked_at[f.pdf.get()]);
            return page;
        }
        if (shown_before)
            page = doc.pdf->makeIndirectObject(src.shallowCopy());
        if (before.isNull())
            doc.pdf->addPage(page, false);
        else
            doc.pdf->addPageAt(page, true, before);
        return page;
    }
    QPDFObjectHandle copy;
    if (doc.streamed) {
        // Not put in the document's page tree: it goes to the file as soon as it is copied,
        // taking what it inherits along, as qpdf's addPage has it.
        f.pdf->pushInheritedAttributesToPage();
        copy = doc.pdf->copyForeignObject(src);
        if (copy.isNull() || detail::shows_input_page(doc, copy.getObjGen())) {
            // A page copied already (in the file now, the document holds its number only)
            // is copied again as a page of its own that shares what the first copy refers
            // to, as qpdf's addPage adds a page twice: from a copy of the input's page
            // dictionary, which nothing refers to.
            QPDFObjectHandle again = f.pdf->makeIndirectObject(src.shallowCopy());
            copy = doc.pdf->copyForeignObject(again);
            f.pdf->replaceObject(again.getObjGen(), QPDFObjectHandle::newNull());
        }
    } else {
        if (before.isNull())
            doc.pdf->addPage(src, false);
        else
            doc.pdf->addPageAt(src, true, before);
        // The copy is the page that now sits where it was inserted.
        const auto& all = doc.pdf->getAllPages();
        if (before.isNull()) {
            copy = all.back();
        } else {
            for (std::size_t i = 0; i + 1 < all.size(); ++i)
                if (all[i + 1].getObjGen() == before.getObjGen())
                    copy = all[i];
        }
    }
    detail::keep_whole_turn(copy);
    detail::unfilter_copied_empty_streams(*doc.pdf, src, doc.copies_looked_at[f.pdf.get()]);
    if (f.pdf->getRoot().hasKey("/AcroForm") && src.getKey("/Annots").isArray()) {
        QPDFAcroFormDocumentHelper from(*f.pdf);
        QPDFAcroFormDocumentHelper to(*doc.pdf);
        to.fixCopiedAnnotations(copy, src, from);
    }
    if (std::find(doc.sources.begin(), doc.sources.end(), f.pdf) == doc.sources.end())
        doc.sources.push_back(f.pdf);
    return copy;
}
} // namespace

int pdf_engine::import_file_pages(int first_dest_page, double, double)
{
    auto& st = *state_;
    if (!st.doc) {
        st.fail("import_file_pages: no output document");
        return -1;
    }
    if (st.refuses_streamed("import_file_pages"))
        return -1;
    auto* f = st.current_import_file();
    if (!f) {
        st.fail("import_file_pages: no import file is open");
        return -1;
    }
    if (!end_page())
        return -1;
    return guarded(st, "importing " + f->path.string(), -1, [&] {
        const auto& all = st.doc->pdf->getAllPages();
        QPDFObjectHandle before = QPDFObjectHandle::newNull();
        if (first_dest_page >= 1 && first_dest_page <= static_cast<int>(all.size()))
            before = all[static_cast<std::size_t>(first_dest_page - 1)];
        for (std::size_t i = 0; i < f->pages.size(); ++i)
            detail::note_whole_copy(st, *f, i, copy_page(*st.doc, *f, i, before));
        return static_cast<int>(f->pages.size());
    });
}

int pdf_engine::import_file_page(int page, double, double)
{
    return import_file_page_turned(page, std::nullopt);
}

int pdf_engine::import_file_page_turned(int page, std::optional<int> degrees)
{
    auto& st = *state_;
    if (!st.doc) {
        st.fail("import_file_page: no output document");
        return -1;
    }
    if (!st.input_page(page, "import_file_page"))
        return -1;
    if (!end_page())
        return -1;
    auto* f = st.current_import_file();
    detail::document_state& doc = *st.doc;
    if (doc.streamed && doc.streamed->finished()) {
        st.fail("import_file_page: the document's file is written already");
        return -1;
    }
    return guarded(st, "importing " + f->path.string(), -1, [&] {
        const auto index = static_cast<std::size_t>(page - 1);
        QPDFObjectHandle copy = copy_page(doc, *f, index, QPDFObjectHandle::newNull());
        if (degrees)
            copy.replaceKey("/Rotate", QPDFObjectHandle::newInteger(normalize_rotation(*degrees)));
        const std::size_t links_before = doc.targets.size();
        detail::note_whole_copy(st, *f, index, copy);
        if (!doc.streamed)
            return static_cast<int>(doc.pdf->getAllPages().size());
        // What the page refers to waits for the file's end where form fields may still
        // change it (their widgets, the form's fonts): the form of each input merges into
        // the output's as its pages are copied. A page of the input's own document that
        // has links waits for the end itself: the output may leave out the pages they
        // lead to, and those links are then taken off the page, as when the whole
        // document is written at the end.
        try {
            st.stream_copied_page(copy, !f->pdf->getRoot().hasKey("/AcroForm"),
                                  doc.adopted && doc.targets.size() > links_before);
        } catch (const std::exception&) {
            // Content the file no longer holds, found as the page was copied, is told as
            // such rather than as the failed read of it.
            if (detail::refuses_damaged_content(st, false))
                return -1;
            throw;
        }
        return doc.streamed->pages();
    });
}

bool pdf_engine::adopt_import_file()
{
    auto& st = *state_;
    auto* f = st.current_import_file();
    if (!st.doc || !f)
        return false;
    detail::document_state& doc = *st.doc;
    // Nothing may be made in the document given up yet.
    if (doc.adopted || doc.streamed || doc.page || !doc.sources.empty() || !doc.templates.empty() || !doc.form_boxes.empty() ||
        !doc.spots.empty() || !doc.ext_gstates.empty() || !doc.shadings.empty() || doc.text_data || doc.media_data)
        return false;
    QPDF& pdf = *f->pdf;
    std::map<std::string, QPDFObjectHandle> trailer_keys; // as the input had them, put back on a failure
    try {
        // Nothing else may hold the input: an output it was copied into, still being freed,
        // reads it meanwhile.
        if (f->pdf.use_count() != 1 || !doc.pdf->getAllPages().empty())
            return false;
        // Protected files are written unprotected and form fields are merged when copied:
        // those stay with the copy.
        if (pdf.isEncrypted() || pdf.getRoot().hasKey("/AcroForm"))
            return false;
        // The pages carry what they inherit from the page tree, as copied pages do (and
        // from then on the file's pages are read by their own keys).
        pdf.pushInheritedAttributesToPage();
        f->adopted = true;
        std::vector<detail::page_reading>().swap(f->read); // its memory too
        detail::adopted_input kept;
        kept.root = pdf.getRoot();
        kept.info = pdf.getTrailer().getKey("/Info");
        kept.pages.reserve(f->pages.size());
        kept.shown.set_page_count(f->pages.size());
        for (auto& page : f->pages)
            kept.pages.push_back(page.getObjectHandle());
        // The output's own catalog and page tree, empty as a new document's; of the trailer
        // only the root stays (a new file identifier is made when it is written).
        QPDFObjectHandle tree = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Kids [] /Count 0 >>"));
        QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Catalog >>"));
        root.replaceKey("/Pages", tree);
        QPDFObjectHandle trailer = pdf.getTrailer();
        for (const std::string& key : trailer.getKeys())
            if (key != "/Size")
                trailer_keys.emplace(key, trailer.getKey(key));
        for (const auto& [key, value] : trailer_keys)
            if (key != "/Root")
                trailer.removeKey(key);
        trailer.replaceKey("/Root", root);
        pdf.updateAllPagesCache();
        doc.pdf = f->pdf;
        doc.sources.push_back(f->pdf);
        doc.adopted = std::move(kept);
        return true;
    } catch (const std::exception& e) {
        try {
            for (const auto& [key, value] : trailer_keys)
                pdf.getTrailer().replaceKey(key, value);
            if (!trailer_keys.empty())
                pdf.updateAllPagesCache();
        } catch (...) {
        }
        return st.fail(std::string("adopt_import_file: ") + e.what());
    }
}

// ---- output pages

namespace {
// Ends the open page before new pages are added; false (last_error set) when there is no
// output document or the page could not be ended.
bool ready_for_new_pages(pdf_engine& engine, detail::engine_state& st, const std::string& what)
{
    if (!st.doc)
        return st.fail(what + ": no output document");
    return engine.end_page();
}

// A new page's dictionary, direct.
QPDFObjectHandle new_page_dictionary(detail::document_state& doc)
{
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", doc.page_type);
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray({doc.box_number(0), doc.box_number(0),
                                                              doc.box_number(a4_width), doc.box_number(a4_height)}));
    page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    return page;
}
} // namespace

int pdf_engine::append_page()
{
    auto& st = *state_;
    if (!ready_for_new_pages(*this, st, "append_page"))
        return -1;
    return guarded(st, "append_page", -1, [&] {
        detail::document_state& doc = *st.doc;
        detail::page_state ps;
        ps.page = new_page_dictionary(doc);
        if (doc.streamed) {
            if (doc.streamed->finished()) {
                st.fail("append_page: the document's file is written already");
                return -1;
            }
            // The page goes to the file when it ends: held by nothing but the open page,
            // with no content stream (the file is given the content). A page that keeps
            // what it shows of its inputs is an object of the document, so that its links
            // and the outlines written at the end can refer to it.
            ps.number = doc.streamed->pages() + 1;
            if (doc.pages_kept)
                ps.page = doc.pdf->makeIndirectObject(ps.page);
        } else {
            QPDF& pdf = *doc.pdf;
            // The content is given when the page ends (flush_page); until then the stream
            // reads as empty.
            ps.stream = QPDFObjectHandle::newStream(&pdf);
            ps.page.replaceKey("/Contents", ps.stream);
            pdf.addPage(pdf.makeIndirectObject(ps.page), false);
            ps.number = static_cast<int>(pdf.getAllPages().size());
            ps.page = pdf.getAllPages().back();
        }
        ps.media_box = ps.page.getKey("/MediaBox");
        ps.media = {0, 0, a4_width, a4_height};
        doc.page = std::move(ps);
        st.gs.ctm = {};
        st.gs.clip.reset();
        detail::start_page_state(st);
        return doc.page->number;
    });
}

int pdf_engine::append_blank_pages(int count, const rect& box)
{
    auto& st = *state_;
    if (!ready_for_new_pages(*this, st, "append_blank_pages"))
        return -1;
    if (st.doc->streamed && st.doc->streamed->finished()) {
        st.fail("append_blank_pages: the document's file is written already");
        return -1;
    }
    return guarded(st, "append_blank_pages", -1, [&] {
        QPDF& pdf = *st.doc->pdf;
        const QPDFObjectHandle shared_box = pdf.makeIndirectObject(rect_array(box));
        const QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        for (int k = 0; k < count; ++k) {
            QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
            page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            page.replaceKey("/MediaBox", shared_box);
            page.replaceKey("/CropBox", shared_box);
            page.replaceKey("/Resources", resources);
            if (st.doc->streamed)
                st.stream_copied_page(pdf.makeIndirectObject(page), true);
            else
                pdf.addPage(pdf.makeIndirectObject(page), false);
        }
        return st.doc->streamed ? st.doc->streamed->pages() : static_cast<int>(pdf.getAllPages().size());
    });
}

bool pdf_engine::edit_page(int page)
{
    auto& st = *state_;
    if (!st.doc)
        return st.fail("edit_page: no output document");
    if (st.refuses_streamed("edit_page") || !end_page())
        return false;
    return guarded(st, "edit_page", false, [&] {
        QPDF& pdf = *st.doc->pdf;
        const auto& all = pdf.getAllPages();
        if (page < 1 || page > static_cast<int>(all.size()))
            return st.fail("edit_page: page " + std::to_string(page) + " is not in the document");
        QPDFObjectHandle oh = all[static_cast<std::size_t>(page - 1)];
        // The page's own content is wrapped in q ... Q so its state does not leak into ours,
        // and it is given resources of its own, once something is drawn on it (flush_page,
        // add_resource): a page only turned or given boxes keeps its content and resources
        // as they are.
        detail::page_state ps;
        ps.number = page;
        ps.page = oh;
        ps.editing = true;
        ps.own_resources = false;
        st.doc->page = std::move(ps);
        st.gs.ctm = {};
        st.gs.clip.reset();
        detail::start_page_state(st);
        return true;
    });
}

bool pdf_engine::end_page()
{
    auto& st = *state_;
    detail::page_state* p = st.page();
    if (!p)
        return true;
    bool ok = st.doc->streamed ? st.stream_page() : st.flush_page();
    if (ok && !st.doc->streamed)
        st.share_finished_page_parts();
    if (!st.saved.empty()) {
        st.gs = st.saved.front();
        st.saved.clear();
    }
    st.doc->page.reset();
    return ok;
}

bool pdf_engine::delete_page(int page)
{
    auto& st = *state_;
    if (!st.doc)
        return st.fail("delete_page: no output document");
    if (st.refuses_streamed("delete_page"))
        return false;
    return guarded(st, "delete_page", false, [&] {
        QPDF& pdf = *st.doc->pdf;
        const auto& all = pdf.getAllPages();
        if (page < 1 || page > static_cast<int>(all.size()))
            return st.fail("delete_page: page " + std::to_string(page) + " is not in the document");
        if (auto* p = st.page()) {
            if (p->number == page) {
                st.doc->page.reset();
                if (!st.saved.empty())
                    st.gs = st.saved.front();
                st.saved.clear();
            } else if (p->number > page) {
                --p->number;
            }
        }
        pdf.removePage(all[static_cast<std::size_t>(page - 1)]);
        return true;
    });
}

int pdf_engine::current_page() const
{
    auto* p = state_->page();
    return p ? p->number : 0;
}

namespace {
std::optional<rect> open_page_box(detail::engine_state& st, box_kind kind)
{
    auto* p = st.page();
    if (!p)
        return std::nullopt;
    return guarded(st, "page_box", std::optional<rect>{}, [&] {
        QPDFPageObjectHelper helper(p->page);
        return page_box_of(helper, kind);
    });
}

void set_media_size(detail::engine_state& st, std::optional<double> w, std::optional<double> h)
{
    auto* p = st.page();
    if (!p) {
        st.fail("set_page_width/height: no page is open");
        return;
    }
    if (p->media_box.isArray()) {
        // The page's own array, made by append_page: only the changed corner is replaced.
        guarded(st, "set_page_width/height", false, [&] {
            if (w) {
                p->media.right = p->media.left + *w;
                p->media_box.setArrayItem(2, st.doc->box_number(p->media.right));
            }
            if (h) {
                p->media.top = p->media.bottom + *h;
                p->media_box.setArrayItem(3, st.doc->box_number(p->media.top));
            }
            return true;
        });
        return;
    }
    rect r = open_page_box(st, box_kind::media).value_or(rect{0, 0, a4_width, a4_height});
    if (w)
        r.right = r.left + *w;
    if (h)
        r.top = r.bottom + *h;
    guarded(st, "set_page_width/height", false, [&] {
        p->page.replaceKey("/MediaBox", rect_array(r));
        return true;
    });
}
} // namespace

void pdf_engine::set_page_width(double pt)
{
    set_media_size(*state_, pt, std::nullopt);
}
void pdf_engine::set_page_height(double pt)
{
    set_media_size(*state_, std::nullopt, pt);
}

double pdf_engine::page_width() const
{
    auto r = open_page_box(*state_, box_kind::media);
    return r ? r->width() : 0;
}

double pdf_engine::page_height() const
{
    auto r = open_page_box(*state_, box_kind::media);
    return r ? r->height() : 0;
}

bool pdf_engine::set_page_box(box_kind kind, rect r)
{
    auto& st = *state_;
    auto* p = st.page();
    if (!p)
        return st.fail("set_page_box: no page is open");
    return guarded(st, "set_page_box", false, [&] {
        p->page.replaceKey(box_key(kind), rect_array(r));
        if (kind == box_kind::media)
            p->media_box = QPDFObjectHandle(); // set_media_size reads the box again
        return true;
    });
}

std::optional<rect> pdf_engine::page_box(box_kind kind) const
{
    return open_page_box(*state_, kind);
}

bool pdf_engine::set_page_rotation(int degrees)
{
    auto& st = *state_;
    auto* p = st.page();
    if (!p)
        return st.fail("set_page_rotation: no page is open");
    return guarded(st, "set_page_rotation", false, [&] {
        p->page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(normalize_rotation(degrees)));
        return true;
    });
}

int pdf_engine::page_rotation() const
{
    auto& st = *state_;
    auto* p = st.page();
    if (!p)
        return 0;
    return guarded(st, "page_rotation", 0, [&] {
        return normalize_rotation(detail::turn_of(QPDFPageObjectHelper(p->page).getAttribute("/Rotate", false)));
    });
}

// ---- flattening

namespace {
bool is_widget(QPDFObjectHandle annot)
{
    return annot.isDictionary() && annot.getKey("/Subtype").isNameAndEquals("/Widget");
}

// Flattens what prints of the form fields (`widgets_only`) or of all annotations. An
// annotation that is not flattened, one for the screen only among them, stays on its page as
// it was; a form field that does not print goes with the form. The annotations set aside are
// put back after.
bool flatten(detail::engine_state& st, const char* what, bool widgets_only)
{
    if (!st.doc)
        return st.fail(std::string(what) + ": no output document");
    if (st.refuses_streamed(what))
        return false;
    return guarded(st, what, false, [&] {
        QPDF& pdf = *st.doc->pdf;
        std::vector<std::pair<QPDFObjectHandle, std::vector<QPDFObjectHandle>>> set_aside;
        const auto set_aside_if = [&](const auto& stays) {
            for (auto page : pdf.getAllPages()) {
                QPDFObjectHandle annots = page.getKey("/Annots");
                if (!annots.isArray())
                    continue;
                std::vector<QPDFObjectHandle> flattened, others;
                for (auto& a : annots.getArrayAsVector())
                    (stays(a) ? others : flattened).push_back(a);
                if (others.empty())
                    continue;
                page.replaceKey("/Annots", QPDFObjectHandle::newArray(flattened));
                set_aside.emplace_back(page, std::move(others));
            }
        };
        if (widgets_only)
            set_aside_if([](QPDFObjectHandle a) { return !is_widget(a); });
        // What prints but has no appearance is given the one MuPDF draws, as placed pages
        // draw it.
        detail::make_appearances(st, widgets_only);
        // Drawn into the page is what a placed page draws of it.
        set_aside_if([](QPDFObjectHandle a) {
            QPDFAnnotationObjectHelper annot(a);
            return a.isDictionary() && !is_widget(a) && !detail::prints_as_placed(annot, 0, nullptr);
        });
        QPDFPageDocumentHelper(pdf).flattenAnnotations(an_print, an_invisible | an_hidden);
        for (auto& [page, others] : set_aside) {
            QPDFObjectHandle annots = page.getKey("/Annots");
            std::vector<QPDFObjectHandle> all = annots.isArray() ? annots.getArrayAsVector()
                                                                 : std::vector<QPDFObjectHandle>{};
            all.insert(all.end(), others.begin(), others.end());
            page.replaceKey("/Annots", QPDFObjectHandle::newArray(all));
        }
        return true;
    });
}
} // namespace

bool pdf_engine::flatten_annotations()
{
    if (!end_page())
        return false;
    return flatten(*state_, "flatten_annotations", false);
}

bool pdf_engine::flatten_forms()
{
    if (!end_page())
        return false;
    return flatten(*state_, "flatten_forms", true);
}

} // namespace engine

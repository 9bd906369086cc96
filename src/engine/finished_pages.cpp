// Finished pages: their content put in place (compressed on the worker thread, where asked),
// or written to the file of a document written as its pages finish; like parts shared.
#include "engine/engine_state.h"

#include "engine/background_worker.h"
#include "engine/content_spool.h"
#include "engine/empty_streams.h"
#include "engine/page_stream.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

namespace engine::detail {

namespace {
constexpr std::size_t max_compressing = 4; // pages compressed in the background at once
// Of a document written as its pages finish: enough to cover an object stream (the
// dictionaries of a hundred pages take the worker as long as a dozen contents).
constexpr std::size_t max_streaming = 32;
} // namespace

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

// A finished page's content as drawn, given to the writer when the document is written: the
// length qpdf then notes in the stream's dictionary is taken off again (noted_lengths).
class drawn_content : public QPDFObjectHandle::StreamDataProvider {
public:
    drawn_content(std::string data, QPDFObjectHandle dict, std::shared_ptr<noted_lengths> lengths)
        : data_(std::move(data)), dict_(std::move(dict)), lengths_(std::move(lengths))
    {
    }
    void provideStreamData(QPDFObjGen const&, Pipeline* to) override
    {
        lengths_->providing(dict_);
        to->write(reinterpret_cast<const unsigned char*>(data_.data()), data_.size());
        to->finish();
    }

private:
    std::string data_;
    QPDFObjectHandle dict_; // the stream's own dictionary
    std::shared_ptr<noted_lengths> lengths_;
};

// A finished page's content compressed at zlib's default level.
packed_content compressed_content(std::string& content)
{
    packed_content out;
    out.packed = zlib_codec::compress(content, Z_DEFAULT_COMPRESSION);
    std::string().swap(content); // the task lives as long as its result
    return out;
}
// Writes the forms of input pages that `resources` place (and the forms those place) and
// that the file has not got yet, each made a number in the document once written: nothing
// changes a placed page's form once it is made, and what places it again refers to it by
// the number the file gave it (a null would not do: a dictionary drops a key whose value
// is a null, and the page placing it again would lose it).
void write_placed_forms(document_state& doc, QPDFObjectHandle resources)
{
    if (!resources.isDictionary())
        return;
    QPDFObjectHandle xobjects = key_if_any(resources, "/XObject");
    if (!xobjects.isDictionary())
        return;
    for (auto& [name, form] : xobjects.ditems()) {
        const QPDFObjGen id = form.getObjGen();
        if (!form.isIndirect() || !form.isStream() || !doc.placed_forms.has(id) || !doc.written_forms.add(id))
            continue;
        doc.streamed->write_now(form);
        write_placed_forms(doc, key_if_any(form.getDict(), "/Resources"));
        doc.pdf->replaceObject(id, QPDFObjectHandle::newInteger(0));
    }
}

// Writes `obj` and what it reaches that the file has not got yet, each made a number in
// the document once written (as write_placed_forms does): a later copy that shares it (a
// font, an image) refers to it by the number the file gave it. Another page, and what an
// annotation reaches, are left for the file's end.
void write_copied_objects(document_state& doc, QPDFObjectHandle obj)
{
    std::vector<QPDFObjectHandle> todo{std::move(obj)};
    std::vector<QPDFObjGen> written;
    while (!todo.empty()) {
        QPDFObjectHandle o = std::move(todo.back());
        todo.pop_back();
        if (o.isIndirect()) {
            if (doc.written_with_copies.has(o.getObjGen()))
                continue;
            QPDFObjectHandle type = o.isDictionary() ? key_if_any(o, "/Type") : QPDFObjectHandle::newNull();
            if (type.isNameAndEquals("/Page") || type.isNameAndEquals("/Pages") || type.isNameAndEquals("/Annot") ||
                (o.isDictionary() && o.hasKey("/Subtype") && o.hasKey("/Rect")))
                continue;
            doc.written_with_copies.add(o.getObjGen());
            if (!doc.streamed->write_now(o))
                continue; // not reached from what was written, or written already
            written.push_back(o.getObjGen());
        }
        const auto take = [&](QPDFObjectHandle value) {
            if (value.isIndirect() || value.isDictionary() || value.isArray())
                todo.push_back(std::move(value));
        };
        if (o.isStream()) {
            for (auto& [key, value] : o.getDict().getDictAsMap())
                take(value);
        } else if (o.isDictionary()) {
            for (auto& [key, value] : o.getDictAsMap())
                take(value);
        } else if (o.isArray()) {
            for (QPDFObjectHandle item : o.aitems())
                take(item);
        }
    }
    for (const QPDFObjGen& id : written)
        doc.pdf->replaceObject(id, QPDFObjectHandle::newInteger(0));
}

// Whether link `annot` of a page just copied leads to a page not copied yet, which the
// output may leave out: its copied destination names no page of the output, or names a
// destination to be looked up when the file is finished.
bool may_lose_its_page(QPDFObjectHandle annot)
{
    QPDFObjectHandle dest = key_if_any(annot, "/Dest");
    if (dest.isNull()) {
        QPDFObjectHandle action = key_if_any(annot, "/A");
        if (!action.isDictionary() || !key_if_any(action, "/S").isNameAndEquals("/GoTo"))
            return false;
        dest = key_if_any(action, "/D");
    }
    if (dest.isDictionary())
        dest = key_if_any(dest, "/D");
    if (dest.isName() || dest.isString())
        return true;
    // A page copied already is an object of the document (a null once written).
    return dest.isArray() && dest.getArrayNItems() > 0 && !dest.getArrayItem(0).isIndirect();
}

} // namespace

void engine_state::stream_copied_page(QPDFObjectHandle copy, bool write_what_it_reaches, bool annotations_change)
{
    // A page that holds annotations in its own /Annots (not objects of their own) is
    // written when the file is finished: its links are pointed again then, at the pages
    // copied later. So is a page with a link to a page not copied yet (or to a name), which
    // the output may leave out: such a link is then removed from the page's /Annots, as
    // from a document written at the end.
    QPDFObjectHandle annots = key_if_any(copy, "/Annots");
    const bool kept_for_the_end =
        annotations_change ||
        (annots.isArray() && std::ranges::any_of(annots.getArrayAsVector(), [](QPDFObjectHandle a) {
             return a.isDictionary() && (!a.isIndirect() || may_lose_its_page(a));
         }));
    if (kept_for_the_end) {
        copy.replaceKey("/Parent", doc->pdf->getRoot().getKey("/Pages"));
        doc->streamed->add_page_at_end(copy);
    } else {
        doc->streamed->add_copied_page(copy);
    }
    if (write_what_it_reaches)
        for (auto& [key, value] : copy.getDictAsMap())
            if (key != "/Annots" && key != "/Parent" && key != "/B")
                write_copied_objects(*doc, value);
    if (images.spool)
        doc->streamed->write_images();
    doc->streamed_pages.push_back(copy.getObjGen());
    if (!kept_for_the_end)
        doc->pdf->replaceObject(copy.getObjGen(), QPDFObjectHandle::newNull());
}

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
        if (data.empty())
            p->stream.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        else
            p->stream.replaceStreamData(std::make_shared<drawn_content>(data, p->stream.getDict(), doc->lengths),
                                        QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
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
            // Compressed now on a worker (zlib's default level) and marked /FlateDecode when
            // put in place, so that the writer copies it as it is.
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
        carry_page_parts(*this);
        const int number = doc->streamed->add_page(p->page);
        // The input pages placed on it go to the file with it, the first time one is placed:
        // the document keeps only their numbers, not every form until the file ends.
        write_placed_forms(*doc, key_if_any(p->page, "/Resources"));
        // Spooled photos wait in their temporary file only until their page is written: a
        // document of many large photos is not all written after its last page.
        if (images.spool)
            doc->streamed->write_images();
        if (p->page.isIndirect()) {
            // What refers to the page (its links, the outlines written at the end) refers to
            // it in the file; the document keeps only the number.
            doc->streamed_pages.push_back(p->page.getObjGen());
            doc->pdf->replaceObject(p->page.getObjGen(), QPDFObjectHandle::newNull());
        }
        // zlib's working memory (a quarter of a MiB made ready) is kept from page to page,
        // used by one thread at a time: this one, or the worker.
        if (!doc->page_deflater)
            doc->page_deflater = std::make_unique<zlib_codec::deflater>(Z_DEFAULT_COMPRESSION, true);
        zlib_codec::deflater* deflater = doc->page_deflater.get();
        if (!background_compression) {
            write_streamed_content(0); // what the worker still has first
            const zlib_codec::result done = deflater->compress(data);
            if (!done.ok)
                return fail("compressing the page content: " + done.error);
            doc->streamed->write_content(number, done.data);
            return true;
        }
        // Pages compressed meanwhile go to the file now; a worker that falls behind holds
        // the caller up rather than piling pages up.
        write_streamed_content(max_streaming);
        if (!doc->compressor) {
            doc->compressor = std::make_unique<background_worker>();
            // The object streams the pages fill are compressed there too, in turn with the
            // contents (the page dictionaries of a hundred sheets take longer than their
            // contents at the level of the file's own streams).
            doc->streamed->compress_object_streams_elsewhere([this](int id, std::string dict, std::string text) {
                doc->streaming.push_back({id,
                                          doc->compressor->add(std::packaged_task<packed_content()>(
                                              [text = std::move(text)]() mutable {
                                                  packed_content out;
                                                  out.packed = zlib_codec::compress(text, page_stream::own_level());
                                                  std::string().swap(text);
                                                  return out;
                                              })),
                                          std::move(dict)});
            });
        }
        doc->streaming.push_back({number, doc->compressor->add(std::packaged_task<packed_content()>(
                                              [content = std::move(data), deflater]() mutable {
                                                  packed_content out;
                                                  out.packed = deflater->compress(content);
                                                  std::string().swap(content);
                                                  return out;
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
        const std::string object_stream = std::move(front.object_stream);
        queue.pop_front();
        if (!done.packed.ok)
            throw std::runtime_error("compressing the page content: " + done.packed.error);
        if (object_stream.empty())
            doc->streamed->write_content(number, done.packed.data);
        else
            doc->streamed->write_object_stream(number, object_stream, done.packed.data);
    }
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

} // namespace engine::detail

#include "engine/unused_resources.h"

#include "engine/empty_streams.h"
#include "engine/number_text.h"
#include "pdfreader/pdf_syntax.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace engine::detail {

namespace {

// The kinds of resource taken out when nothing names them.
constexpr const char* pruned_kinds[] = {"/Font", "/XObject"};
// The kinds of resource whose entries may draw content of their own: forms, the glyphs of
// Type 3 fonts, tiling patterns, and the soft masks and fonts of graphics states.
constexpr const char* drawing_kinds[] = {"/Font", "/XObject", "/Pattern", "/ExtGState"};
// The appearances of an annotation: normal, rollover and down.
constexpr const char* appearance_kinds[] = {"/N", "/R", "/D"};

// Every name the content holds, wherever it stands (an operand, a dictionary's key or value,
// even the inside of a string, which only keeps more), read as the structure reader reads
// names ("#" and two hex digits stand for the byte they give), "/" first as qpdf has them.
void names_in(std::string_view content, std::set<std::string>& into)
{
    for (std::size_t at = content.find('/'); at != std::string_view::npos; at = content.find('/', at)) {
        pdf_reader::pdf_parser parser(content, at);
        pdf_reader::pdf_value name;
        if (parser.read_value(name) && name.is_name() && !name.text.empty())
            into.insert("/" + name.text);
        at = std::max(parser.position(), at + 1);
    }
}

// The names a stream's content holds, or why they could not be read.
struct stream_names {
    pdf_reader::chain_end how = pdf_reader::chain_end::decoded;
    std::set<std::string> names;
};

// The walk over what a document draws. A context is a resource dictionary, with the names
// looked up in it by the content drawn there; content whose object has no resources of its
// own looks its names up in the context it is drawn from. A name that a context's own
// resources lack is looked up in the contexts it is drawn from as well (viewers differ
// there). A context whose content could not be read counts every name as named, and so do
// the contexts it is drawn from.
class resource_walk {
public:
    resource_walk(QPDF& pdf, decode_budget& budget, const std::function<bool()>& stop)
        : pdf_(pdf), budget_(budget), stop_(stop)
    {
        QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm");
        QPDFObjectHandle defaults = form.isDictionary() ? form.getKey("/DR") : QPDFObjectHandle();
        if (defaults.isIndirect())
            field_defaults_ = defaults.getObjGen();
    }

    // False when stopped.
    bool walk()
    {
        int number = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf_).getAllPages()) {
            ++number;
            QPDFObjectHandle object = page.getObjectHandle();
            const auto [resources, holder] = page_resources(object);
            const std::size_t c = context_for(resources, holder, std::nullopt);
            tasks_.push_back({task::read_page, c, object, {}, number});
            // An annotation's appearance without resources of its own is drawn with the
            // page's when it is flattened into it.
            if (QPDFObjectHandle annots = object.getKey("/Annots"); annots.isArray())
                for (QPDFObjectHandle annot : annots.aitems())
                    if (QPDFObjectHandle shown = annot.isDictionary() ? annot.getKey("/AP") : QPDFObjectHandle();
                        shown.isDictionary())
                        for (const char* kind : appearance_kinds)
                            read_appearances(shown.getKey(kind), c, number);
            if (!run())
                return false;
        }
        return true;
    }

    // The fonts and XObjects that no context names go from the resources of each context
    // that can be told apart from the others.
    void prune()
    {
        for (context& c : contexts_) {
            if (!c.prunable || c.all || !c.resources.isDictionary())
                continue;
            QPDFObjectHandle own = c.resources;
            bool copied = false;
            for (const char* kind : pruned_kinds) {
                QPDFObjectHandle entries = own.getKey(kind);
                if (!entries.isDictionary())
                    continue;
                QPDFObjectHandle kept = QPDFObjectHandle::newDictionary();
                for (const std::string& key : entries.getKeys())
                    if (c.names.count(key))
                        kept.replaceKey(key, entries.getKey(key));
                if (kept.getKeys().size() == entries.getKeys().size())
                    continue;
                if (!own.isIndirect() && !copied) {
                    own = own.shallowCopy(); // a direct dictionary others may share: this holder's own
                    copied = true;
                }
                own.replaceKey(kind, kept);
            }
            if (copied)
                (c.holder.isStream() ? c.holder.getDict() : c.holder).replaceKey("/Resources", own);
        }
    }

    resources_kept kept;

private:
    struct context {
        QPDFObjectHandle resources; // a dictionary, or null when the content has none
        QPDFObjectHandle holder;    // the object whose /Resources it is
        bool prunable = false;
        bool all = false;                  // every name counts as named
        std::set<std::string> names;       // named by content drawn here
        std::set<std::string> missing;     // of those, the ones its fonts and XObjects lack
        std::vector<std::size_t> drawn_from;
    };
    struct task {
        enum kind { read_page, read_stream, named, everything } what;
        std::size_t context;
        QPDFObjectHandle object; // the page or stream to read
        std::string name;
        int page; // the page whose walk came here
    };

    // A page's resources, as it has them or inherits them, and the node that holds them.
    static std::pair<QPDFObjectHandle, QPDFObjectHandle> page_resources(QPDFObjectHandle page)
    {
        std::set<QPDFObjGen> seen;
        for (QPDFObjectHandle node = page; node.isDictionary(); node = node.getKey("/Parent")) {
            if (node.isIndirect() && !seen.insert(node.getObjGen()).second)
                break;
            if (QPDFObjectHandle resources = node.getKey("/Resources"); resources.isDictionary())
                return {resources, node};
        }
        return {QPDFObjectHandle::newNull(), page};
    }

    std::size_t context_for(QPDFObjectHandle resources, QPDFObjectHandle holder, std::optional<std::size_t> from)
    {
        std::optional<std::size_t> found;
        std::map<QPDFObjGen, std::size_t>* index = nullptr;
        QPDFObjGen key;
        if (resources.isIndirect()) {
            index = &by_resources_;
            key = resources.getObjGen();
        } else if (holder.isIndirect()) {
            index = &by_holder_;
            key = holder.getObjGen();
        }
        if (index) {
            if (auto known = index->find(key); known != index->end())
                found = known->second;
        } else {
            for (std::size_t k = 0; k < contexts_.size() && !found; ++k)
                if (!contexts_[k].prunable && contexts_[k].resources.isSameObjectAs(resources))
                    found = k;
        }
        if (!found) {
            found = contexts_.size();
            context c;
            c.resources = resources;
            c.holder = holder;
            c.prunable = index != nullptr && !(resources.isIndirect() && field_defaults_ == resources.getObjGen());
            contexts_.push_back(std::move(c));
            if (index)
                index->emplace(key, *found);
        }
        if (from && *from != *found) {
            std::vector<std::size_t>& drawn_from = contexts_[*found].drawn_from;
            if (std::find(drawn_from.begin(), drawn_from.end(), *from) == drawn_from.end()) {
                drawn_from.push_back(*from);
                // What it lacks, or all of it, counts in the new context it is drawn from too.
                if (contexts_[*found].all)
                    tasks_.push_back({task::everything, *from, {}, {}, 0});
                for (const std::string& name : contexts_[*found].missing)
                    tasks_.push_back({task::named, *from, {}, name, 0});
            }
        }
        return *found;
    }

    // What `entry`, of `kind` in context `c`'s resources, draws, is read in its context.
    void reach(QPDFObjectHandle entry, const char* kind, std::size_t c, int page)
    {
        const std::string_view k = kind;
        if (k == "/XObject") {
            if (entry.isStream() && entry.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
                read_drawn(entry, entry.getDict().getKey("/Resources"), c, page);
        } else if (k == "/Font") {
            reach_font(entry, c, page);
        } else if (k == "/Pattern") {
            // A tiling pattern's cell is content; a shading pattern is no stream.
            if (entry.isStream())
                read_drawn(entry, entry.getDict().getKey("/Resources"), c, page);
        } else if (k == "/ExtGState" && entry.isDictionary()) {
            QPDFObjectHandle mask = entry.getKey("/SMask");
            QPDFObjectHandle group = mask.isDictionary() ? mask.getKey("/G") : QPDFObjectHandle();
            if (group.isStream())
                read_drawn(group, group.getDict().getKey("/Resources"), c, page);
            if (QPDFObjectHandle font = entry.getKey("/Font"); font.isArray() && font.getArrayNItems() > 0)
                reach_font(font.getArrayItem(0), c, page);
        }
    }

    // The glyphs of a Type 3 font are content, read in the font's resources or, when it has
    // none, in those of the content that shows it.
    void reach_font(QPDFObjectHandle font, std::size_t c, int page)
    {
        if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type3"))
            return;
        QPDFObjectHandle glyphs = font.getKey("/CharProcs");
        if (!glyphs.isDictionary())
            return;
        QPDFObjectHandle own = font.getKey("/Resources");
        const std::size_t where = own.isDictionary() ? context_for(own, font, c) : c;
        for (auto& [name, glyph] : glyphs.ditems())
            if (glyph.isStream())
                tasks_.push_back({task::read_stream, where, glyph, {}, page});
    }

    // An annotation's appearance (a form, or a dictionary of them by state), read as a form
    // drawn in context `c`.
    void read_appearances(QPDFObjectHandle shown, std::size_t c, int page)
    {
        if (shown.isStream()) {
            read_drawn(shown, shown.getDict().getKey("/Resources"), c, page);
        } else if (shown.isDictionary()) {
            for (auto& [state, form] : shown.ditems())
                if (form.isStream())
                    read_drawn(form, form.getDict().getKey("/Resources"), c, page);
        }
    }

    // `drawn` (a stream of content) is read in a context of its own resources, or in `c`'s
    // when it has none.
    void read_drawn(QPDFObjectHandle drawn, QPDFObjectHandle own, std::size_t c, int page)
    {
        const std::size_t where = own.isDictionary() ? context_for(own, drawn, c) : c;
        tasks_.push_back({task::read_stream, where, drawn, {}, page});
    }

    void follow(std::size_t c, const std::string& name, int page)
    {
        bool found = false;
        QPDFObjectHandle resources = contexts_[c].resources;
        if (resources.isDictionary())
            for (const char* kind : drawing_kinds)
                if (QPDFObjectHandle entries = resources.getKey(kind); entries.isDictionary())
                    if (QPDFObjectHandle entry = entries.getKey(name); !entry.isNull()) {
                        found = true;
                        reach(entry, kind, c, page);
                    }
        if (!found && contexts_[c].missing.insert(name).second)
            for (std::size_t from : contexts_[c].drawn_from)
                tasks_.push_back({task::named, from, {}, name, page});
    }

    void follow_everything(std::size_t c, int page)
    {
        if (std::exchange(contexts_[c].all, true))
            return;
        QPDFObjectHandle resources = contexts_[c].resources;
        if (resources.isDictionary())
            for (const char* kind : drawing_kinds)
                if (QPDFObjectHandle entries = resources.getKey(kind); entries.isDictionary())
                    for (const std::string& key : entries.getKeys())
                        reach(entries.getKey(key), kind, c, page);
        for (std::size_t from : contexts_[c].drawn_from)
            tasks_.push_back({task::everything, from, {}, {}, page});
    }

    // The names of a content stream, read once.
    const stream_names& names_of(QPDFObjectHandle stream)
    {
        const QPDFObjGen id = stream.getObjGen();
        if (auto known = read_streams_.find(id); known != read_streams_.end())
            return known->second;
        stream_names read;
        decoded_stream data = decoded_within(stream, budget_);
        read.how = data.how;
        if (data.how == pdf_reader::chain_end::decoded)
            names_in(data.data, read.names);
        return read_streams_.emplace(id, std::move(read)).first->second;
    }

    void read(task t)
    {
        if (!read_.insert({t.object.getObjGen(), t.context}).second)
            return;
        std::vector<QPDFObjectHandle> streams;
        if (t.what == task::read_page) {
            QPDFObjectHandle contents = t.object.getKey("/Contents");
            if (contents.isArray()) {
                for (QPDFObjectHandle part : contents.aitems())
                    if (part.isStream())
                        streams.push_back(part);
            } else if (contents.isStream()) {
                streams.push_back(contents);
            }
        } else {
            streams.push_back(t.object);
        }
        for (QPDFObjectHandle stream : streams) {
            if (stop_ && stop_()) {
                stopped_ = true;
                return;
            }
            const stream_names& found = names_of(stream);
            if (found.how != pdf_reader::chain_end::decoded) {
                (found.how == pdf_reader::chain_end::too_large ? too_large_ : not_decoded_).insert(t.page);
                tasks_.push_back({task::everything, t.context, {}, {}, t.page});
                continue;
            }
            for (const std::string& name : found.names)
                tasks_.push_back({task::named, t.context, {}, name, t.page});
        }
    }

    bool run()
    {
        while (!tasks_.empty() && !stopped_) {
            const task t = std::move(tasks_.front());
            tasks_.pop_front();
            switch (t.what) {
            case task::read_page:
            case task::read_stream: read(t); break;
            case task::named:
                if (!contexts_[t.context].all && contexts_[t.context].names.insert(t.name).second)
                    follow(t.context, t.name, t.page);
                break;
            case task::everything: follow_everything(t.context, t.page); break;
            }
        }
        kept.too_large.assign(too_large_.begin(), too_large_.end());
        kept.not_decoded.assign(not_decoded_.begin(), not_decoded_.end());
        kept.stopped = stopped_;
        return !stopped_;
    }

    QPDF& pdf_;
    decode_budget& budget_;
    const std::function<bool()>& stop_;
    std::optional<QPDFObjGen> field_defaults_; // the form's default resources, which fields draw from
    std::vector<context> contexts_;
    std::map<QPDFObjGen, std::size_t> by_resources_, by_holder_;
    std::set<std::pair<QPDFObjGen, std::size_t>> read_;
    std::map<QPDFObjGen, stream_names> read_streams_;
    std::deque<task> tasks_;
    std::set<int> too_large_, not_decoded_;
    bool stopped_ = false;
};

// Every stream the writer reaches from the trailer, each once.
std::vector<QPDFObjectHandle> written_streams(QPDF& pdf)
{
    std::vector<QPDFObjectHandle> streams;
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> left{pdf.getTrailer()};
    while (!left.empty()) {
        QPDFObjectHandle object = left.back();
        left.pop_back();
        if (object.isIndirect() && !seen.insert(object.getObjGen()).second)
            continue;
        if (object.isStream()) {
            streams.push_back(object);
            left.push_back(object.getDict());
        } else if (object.isArray()) {
            for (QPDFObjectHandle item : object.aitems())
                left.push_back(item);
        } else if (object.isDictionary()) {
            for (auto& [key, value] : object.ditems())
                left.push_back(value);
        }
    }
    return streams;
}


} // namespace

resources_kept remove_unused_resources(QPDF& pdf, decode_budget& budget, const std::function<bool()>& stop)
{
    resource_walk walk(pdf, budget, stop);
    if (walk.walk())
        walk.prune();
    return walk.kept;
}

resources_kept content_within_limits(QPDF& pdf, decode_budget& budget, const std::function<bool()>& stop)
{
    resource_walk walk(pdf, budget, stop);
    walk.walk();
    return walk.kept;
}

std::vector<std::string> kept_resources_notes(const resources_kept& kept)
{
    std::vector<std::string> notes;
    const auto own = [](const std::vector<int>& pages) { return pages.size() == 1 ? "its" : "their"; };
    if (!kept.too_large.empty())
        notes.push_back(pages_text(kept.too_large) + ": " + own(kept.too_large) +
                        " content decodes to more than the " + std::to_string(pdf_reader::default_stream_limit >> 20) +
                        " MiB a stream that is read to find what it uses, so every font and image " +
                        own(kept.too_large) + " resources hold is kept.");
    if (!kept.not_decoded.empty())
        notes.push_back(pages_text(kept.not_decoded) + ": " + own(kept.not_decoded) +
                        " content could not be decoded to find what it uses, so every font and image " +
                        own(kept.not_decoded) + " resources hold is kept.");
    return notes;
}

bool keep_recompression_within(QPDF& pdf, decode_budget& budget, const std::function<bool()>& stop)
{
    for (QPDFObjectHandle stream : written_streams(pdf)) {
        if (stop && stop())
            return false;
        // The writer compresses a stream without a filter as it is, and writes as stored
        // one it is not to filter.
        if (stream.getDict().getKey("/Filter").isNull() || !stream.getFilterOnWrite())
            continue;
        const decoded_stream data = decoded_within(stream, budget);
        if (data.how != pdf_reader::chain_end::decoded) {
            stream.setFilterOnWrite(false);
        } else if (data.data.empty()) {
            stream.replaceStreamData(std::string(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            write_as_empty(stream);
        }
    }
    return true;
}

} // namespace engine::detail

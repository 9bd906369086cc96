// What an output keeps of the files its pages came from: output intents, metadata, outlines,
// named destinations, page labels, links, page boxes and transparency groups. A press
// sends the output straight to its RIP, which needs them as the input had them.
#include "engine/engine_state.h"
#include "engine/empty_streams.h"
#include "engine/name_repair.h"

#include <qpdf/QPDFNameTreeObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <set>

namespace engine {

namespace detail {

QPDFObjectHandle input_root(const document_state& doc, QPDF& source)
{
    return doc.adopted && doc.pdf.get() == &source ? doc.adopted->root : source.getRoot();
}

QPDFObjectHandle input_info(const document_state& doc, QPDF& source)
{
    return doc.adopted && doc.pdf.get() == &source ? doc.adopted->info : source.getTrailer().getKey("/Info");
}

const std::vector<QPDFObjectHandle>& input_pages(const document_state& doc, QPDF& source)
{
    return doc.adopted && doc.pdf.get() == &source ? doc.adopted->pages : source.getAllPages();
}

matrix multiply(const matrix& m1, const matrix& m2)
{
    return {m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d,        m1.c * m2.a + m1.d * m2.c,
            m1.c * m2.b + m1.d * m2.d, m1.e * m2.a + m1.f * m2.c + m2.e, m1.e * m2.b + m1.f * m2.d + m2.f};
}

rect transform(const rect& r, const matrix& m)
{
    double xs[4], ys[4];
    const double px[4] = {r.left, r.right, r.left, r.right};
    const double py[4] = {r.bottom, r.bottom, r.top, r.top};
    for (int i = 0; i < 4; ++i) {
        xs[i] = m.a * px[i] + m.c * py[i] + m.e;
        ys[i] = m.b * px[i] + m.d * py[i] + m.f;
    }
    return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
            *std::max_element(ys, ys + 4)};
}

} // namespace detail

namespace {

using detail::copy_in;
using detail::document_state;
using detail::engine_state;
using detail::page_origin;
using detail::rect_of;
using detail::rect_array;

std::optional<rect> overlap(const rect& a, const rect& b)
{
    rect r{std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right), std::min(a.top, b.top)};
    if (!(r.width() > 0) || !(r.height() > 0))
        return std::nullopt;
    return r;
}

bool is_go_to(QPDFObjectHandle action)
{
    return action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo");
}

// The page rotation of an input page as it is stored (inherited).
int rotation_of(QPDFObjectHandle page)
{
    return detail::turn_of(QPDFPageObjectHelper(page).getAttribute("/Rotate", false));
}

// Where the output shows input pages: for each (file, page) the first output page that
// does, and how the page is placed there.
class page_map {
public:
    // `names_from`: the input whose named destinations the output carries (none when it
    // carries none).
    page_map(document_state& doc, QPDF* names_from) : doc_(doc), names_from_(names_from) {}

    // The output's destination for an input destination: the page replaced by the output
    // page that shows it and the position moved with it; null when no output page shows
    // that page. A named destination stays a name while the output keeps that name, and
    // is null when the name is left out (its page is not shown, or the names of its file
    // are not carried), so that no link leads to a name the output lacks.
    QPDFObjectHandle destination(QPDFObjectHandle dest, QPDF& source)
    {
        if (dest.isDictionary())
            dest = dest.getKey("/D");
        if (dest.isName() || dest.isString())
            return keeps_name(dest, source) ? QPDFObjectHandle::parse(dest.unparse()) : QPDFObjectHandle::newNull();
        return explicit_destination(dest, source);
    }

    // True when `dest` (explicit, or a name `source` defines) leads to a page of `source`
    // that no output page shows: a link or outline item to it has lost its page.
    bool leads_to_page_left_out(QPDFObjectHandle dest, QPDF& source)
    {
        if (dest.isDictionary())
            dest = dest.getKey("/D");
        if (dest.isName() || dest.isString()) {
            dest = named_target(dest, source);
            if (dest.isDictionary())
                dest = dest.getKey("/D");
        }
        if (!dest.isArray() || dest.getArrayNItems() < 1)
            return false;
        const int index = page_index(source, dest.getArrayItem(0));
        return index >= 0 && !shown_pages().count({&source, index});
    }

    // True when output page i shows exactly input page i of `source`, for every page.
    bool one_to_one(QPDF& source)
    {
        const std::vector<QPDFObjectHandle> out = detail::output_pages(doc_);
        if (out.size() != detail::input_pages(doc_, source).size())
            return false;
        for (std::size_t i = 0; i < out.size(); ++i) {
            auto shown = detail::origins_of(doc_, out[i].getObjGen());
            if (shown.empty())
                return false;
            for (const page_origin& o : shown)
                if (o.source.get() != &source || o.index != static_cast<int>(i))
                    return false;
        }
        return true;
    }

private:
    // What a name stands for in `source`: the entry of its name tree (for a string) or of
    // its older /Dests dictionary (for a name), either looked up in the other when absent;
    // null when `source` defines no such name.
    QPDFObjectHandle named_target(QPDFObjectHandle name, QPDF& source)
    {
        QPDFObjectHandle root = detail::input_root(doc_, source);
        const std::string text = name.isName() ? name.getName().substr(1) : name.getUTF8Value();
        QPDFObjectHandle found = QPDFObjectHandle::newNull();
        const auto in_tree = [&] {
            QPDFObjectHandle tree = root.getKey("/Names").getKey("/Dests");
            return tree.isDictionary() && QPDFNameTreeObjectHelper(tree, source).findObject(text, found);
        };
        const auto in_dictionary = [&] {
            QPDFObjectHandle old = root.getKey("/Dests");
            if (!old.isDictionary() || !old.hasKey("/" + text))
                return false;
            found = old.getKey("/" + text);
            return true;
        };
        if (name.isName() ? in_dictionary() || in_tree() : in_tree() || in_dictionary())
            return found;
        return QPDFObjectHandle::newNull();
    }

    // Whether the output keeps the name a link or outline item of `source` leads to: the
    // names of the file whose names it carries, each kept where its page is shown. A name
    // the file does not define stays as the file has it.
    bool keeps_name(QPDFObjectHandle name, QPDF& source)
    {
        if (&source != names_from_)
            return false;
        const std::string key = name.unparse();
        if (auto known = names_kept_.find(key); known != names_kept_.end())
            return known->second;
        QPDFObjectHandle target = named_target(name, source);
        if (target.isDictionary())
            target = target.getKey("/D");
        const bool kept = target.isNull() || explicit_destination(target, source).isArray();
        names_kept_.emplace(key, kept);
        return kept;
    }

    QPDFObjectHandle explicit_destination(QPDFObjectHandle dest, QPDF& source)
    {
        if (!dest.isArray() || dest.getArrayNItems() < 1)
            return QPDFObjectHandle::newNull();
        auto items = dest.getArrayAsVector();
        const int index = page_index(source, items[0]);
        const auto& shown = shown_pages();
        auto it = shown.find({&source, index});
        if (index < 0 || it == shown.end())
            return QPDFObjectHandle::newNull();
        const auto& [page, origin] = it->second;
        const matrix m = origin.whole ? matrix{} : origin.placed;
        std::vector<QPDFObjectHandle> out{page};
        const std::string kind = items.size() > 1 && items[1].isName() ? items[1].getName() : "";
        out.push_back(QPDFObjectHandle::newName(kind.empty() ? "/Fit" : kind));
        auto number = [&](std::size_t i) -> std::optional<double> {
            if (i < items.size() && items[i].isNumber())
                return items[i].getNumericValue();
            return std::nullopt;
        };
        auto value = [](std::optional<double> v) {
            return v ? QPDFObjectHandle::newReal(*v, 2, true) : QPDFObjectHandle::newNull();
        };
        // Coordinates move with the page while its axes stay where they were.
        const bool upright = m.b == 0 && m.c == 0;
        auto x = [&](std::optional<double> v) {
            return upright && v ? std::optional<double>(m.a * *v + m.e) : std::nullopt;
        };
        auto y = [&](std::optional<double> v) {
            return upright && v ? std::optional<double>(m.d * *v + m.f) : std::nullopt;
        };
        if (kind == "/XYZ") {
            out.push_back(value(x(number(2))));
            out.push_back(value(y(number(3))));
            out.push_back(value(number(4)));
        } else if (kind == "/FitH" || kind == "/FitBH") {
            out.push_back(value(y(number(2))));
        } else if (kind == "/FitV" || kind == "/FitBV") {
            out.push_back(value(x(number(2))));
        } else if (kind == "/FitR") {
            const auto l = number(2), b = number(3), r = number(4), t = number(5);
            if (!(l && b && r && t))
                return QPDFObjectHandle::newNull();
            const rect moved = detail::transform({*l, *b, *r, *t}, m);
            for (double v : {moved.left, moved.bottom, moved.right, moved.top})
                out.push_back(QPDFObjectHandle::newReal(v, 2, true));
        }
        return QPDFObjectHandle::newArray(out);
    }

    // Where each input page shows in the output, made when a destination is first looked
    // up (most inputs have none: a node a page is not made for them).
    using shown_map = std::map<std::pair<const QPDF*, int>, std::pair<QPDFObjectHandle, page_origin>>;
    const shown_map& shown_pages()
    {
        if (!shown_) {
            shown_.emplace();
            for (auto& page : detail::output_pages(doc_))
                for (const page_origin& o : detail::origins_of(doc_, page.getObjGen()))
                    shown_->try_emplace({o.source.get(), o.index}, page, o);
        }
        return *shown_;
    }

    int page_index(QPDF& source, QPDFObjectHandle page)
    {
        if (!page.isIndirect())
            return -1;
        auto [it, added] = indices_.try_emplace(&source);
        if (added) {
            const auto& pages = detail::input_pages(doc_, source);
            for (std::size_t i = 0; i < pages.size(); ++i)
                it->second.emplace(pages[i].getObjGen(), static_cast<int>(i));
        }
        auto found = it->second.find(page.getObjGen());
        return found == it->second.end() ? -1 : found->second;
    }

    document_state& doc_;
    QPDF* names_from_;
    std::map<std::string, bool> names_kept_; // by name as written, once looked up
    std::optional<shown_map> shown_;
    std::map<const QPDF*, std::map<QPDFObjGen, int>> indices_;
};

// What tells one output intent from another: its kind, condition and profile.
std::string intent_key(QPDFObjectHandle intents)
{
    std::string key;
    for (auto& intent : intents.aitems()) {
        if (!intent.isDictionary())
            continue;
        key += intent.getKey("/S").unparse() + intent.getKey("/OutputConditionIdentifier").unparse();
        QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
        if (profile.isStream()) {
            auto data = profile.getRawStreamData();
            key += std::to_string(std::hash<std::string_view>{}(
                std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize())));
        }
        key += ';';
    }
    return key;
}

std::string intent_name(QPDFObjectHandle intents)
{
    for (auto& intent : intents.aitems())
        for (const char* key : {"/OutputConditionIdentifier", "/OutputCondition", "/Info"})
            if (QPDFObjectHandle v = intent.getKey(key); v.isString() && !v.getUTF8Value().empty())
                return v.getUTF8Value();
    return "unnamed";
}

// The output intents of the first input that has them; a differing later one is noted.
void carry_output_intents(engine_state& st)
{
    document_state& doc = *st.doc;
    QPDFObjectHandle kept;
    std::string kept_key;
    for (auto& source : doc.sources) {
        QPDFObjectHandle intents = detail::input_root(doc, *source).getKey("/OutputIntents");
        if (!intents.isArray() || intents.getArrayNItems() == 0)
            continue;
        if (kept.isInitialized()) {
            if (intent_key(intents) != kept_key && !doc.intents_told) {
                doc.intents_told = true;
                st.warnings.push_back("The input files have different output intents; the "
                                      "output keeps the first one (" +
                                      intent_name(kept) + ").");
            }
            continue;
        }
        kept = intents;
        kept_key = intent_key(intents);
        doc.pdf->getRoot().replaceKey("/OutputIntents", copy_in(*doc.pdf, *source, intents));
    }
}

// Sets the output target of `out` (an annotation or outline item) from `in`'s. False when
// that target is a page the output leaves out: the caller removes `out`, which would lead
// nowhere. A target the output cannot point to otherwise (a name it does not carry) is
// dropped and `out` stays.
bool point_again(page_map& pages, QPDFObjectHandle out, QPDFObjectHandle in, QPDF& source)
{
    if (QPDFObjectHandle dest = in.getKey("/Dest"); !dest.isNull()) {
        QPDFObjectHandle moved = pages.destination(dest, source);
        if (moved.isNull() && pages.leads_to_page_left_out(dest, source))
            return false;
        if (moved.isNull())
            out.removeKey("/Dest");
        else
            out.replaceKey("/Dest", moved);
        return true;
    }
    if (QPDFObjectHandle action = in.getKey("/A"); is_go_to(action)) {
        QPDFObjectHandle moved = pages.destination(action.getKey("/D"), source);
        if (moved.isNull() && pages.leads_to_page_left_out(action.getKey("/D"), source))
            return false;
        if (moved.isNull()) {
            out.removeKey("/A");
            return true;
        }
        QPDFObjectHandle go = QPDFObjectHandle::newDictionary();
        go.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
        go.replaceKey("/D", moved);
        out.replaceKey("/A", go);
    }
    return true;
}

// Removes the links whose page the output leaves out from the output's pages. A page
// written already (as it finished) keeps its list: such a link is hidden instead, which
// shows and does as little. The input's own document written as its pages are taken
// keeps every page with links to the end (stream_copied_page): those lose them.
void remove_links(document_state& doc, const std::vector<QPDFObjectHandle>& lost)
{
    if (lost.empty())
        return;
    // The links are objects of their own, but for those a whole page copy brought in as
    // its page had them (in its /Annots itself).
    std::set<QPDFObjGen> lost_objects;
    std::vector<QPDFObjectHandle> lost_in_place;
    for (const QPDFObjectHandle& link : lost) {
        if (link.isIndirect())
            lost_objects.insert(link.getObjGen());
        else
            lost_in_place.push_back(link);
    }
    const auto is_lost = [&](const QPDFObjectHandle& annot) {
        if (annot.isIndirect())
            return lost_objects.count(annot.getObjGen()) > 0;
        return std::any_of(lost_in_place.begin(), lost_in_place.end(),
                           [&](const QPDFObjectHandle& l) { return l.isSameObjectAs(annot); });
    };
    std::set<QPDFObjGen> removed;
    for (QPDFObjectHandle page : detail::output_pages(doc)) {
        if (!page.isDictionary())
            continue; // written already: a null in the document
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray())
            continue;
        std::vector<QPDFObjectHandle> kept;
        for (const QPDFObjectHandle& annot : annots.aitems()) {
            if (!is_lost(annot))
                kept.push_back(annot);
            else if (annot.isIndirect())
                removed.insert(annot.getObjGen());
        }
        if (kept.size() != static_cast<std::size_t>(annots.getArrayNItems()))
            page.replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
    }
    if (!doc.streamed)
        return;
    for (QPDFObjectHandle link : lost) {
        if (!link.isIndirect() || removed.count(link.getObjGen()))
            continue;
        constexpr long long hidden = 2;
        QPDFObjectHandle flags = link.getKey("/F");
        link.replaceKey("/F", QPDFObjectHandle::newInteger((flags.isInteger() ? flags.getIntValue() : 0) | hidden));
    }
}

// Puts `items` under `parent` as its children, in order.
void link_outline_items(QPDFObjectHandle parent, const std::vector<QPDFObjectHandle>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        QPDFObjectHandle item = items[i];
        item.replaceKey("/Parent", parent);
        if (i > 0)
            item.replaceKey("/Prev", items[i - 1]);
        if (i + 1 < items.size())
            item.replaceKey("/Next", items[i + 1]);
    }
    parent.replaceKey("/First", items.front());
    parent.replaceKey("/Last", items.back());
}

// The items shown when every item of `items` that is open shows its children: each counts
// one, and an open one (a positive /Count) its own shown children as well.
long long shown_outline_items(QPDFObjectHandle first)
{
    long long shown = 0;
    for (QPDFObjectHandle item = first; item.isDictionary(); item = item.getKey("/Next")) {
        ++shown;
        if (QPDFObjectHandle count = item.getKey("/Count"); count.isInteger() && count.getIntValue() > 0)
            shown += shown_outline_items(item.getKey("/First"));
    }
    return shown;
}

// Gives every item from `first` on with children its /Count again (the children it shows
// when open, negative when closed, as the input had it), after items were left out.
void recount_outline_items(QPDFObjectHandle first)
{
    for (QPDFObjectHandle item = first; item.isDictionary(); item = item.getKey("/Next")) {
        QPDFObjectHandle kids = item.getKey("/First");
        if (!kids.isDictionary())
            continue;
        recount_outline_items(kids);
        QPDFObjectHandle count = item.getKey("/Count");
        if (!count.isInteger())
            continue;
        const long long shown = shown_outline_items(kids);
        item.replaceKey("/Count", QPDFObjectHandle::newInteger(count.getIntValue() > 0 ? shown : -shown));
    }
}

// The outline items from `first` on, copied with their targets pointing at the output's
// pages, in order; an item whose page the output leaves out is left out, its own items
// taking its place. `left_out` is set when one was.
std::vector<QPDFObjectHandle> copy_outline_items(page_map& pages, QPDF& out, QPDF& source, QPDFObjectHandle first,
                                                 std::set<QPDFObjGen>& seen, int depth, bool& left_out)
{
    std::vector<QPDFObjectHandle> copies;
    for (QPDFObjectHandle item = first; item.isDictionary() && depth < 64; item = item.getKey("/Next")) {
        if (item.isIndirect() && !seen.insert(item.getObjGen()).second)
            break; // a loop in a damaged file
        QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
        for (const char* key : {"/Title", "/C", "/F", "/Count"})
            if (QPDFObjectHandle v = item.getKey(key); !v.isNull())
                copy.replaceKey(key, copy_in(out, source, v));
        if (QPDFObjectHandle action = item.getKey("/A"); action.isDictionary() && !is_go_to(action))
            copy.replaceKey("/A", copy_in(out, source, action));
        const bool leads_somewhere = point_again(pages, copy, item, source);
        std::vector<QPDFObjectHandle> kids =
            copy_outline_items(pages, out, source, item.getKey("/First"), seen, depth + 1, left_out);
        if (!leads_somewhere) {
            left_out = true;
            copies.insert(copies.end(), kids.begin(), kids.end());
            continue;
        }
        copy = out.makeIndirectObject(copy);
        if (kids.empty())
            copy.removeKey("/Count");
        else
            link_outline_items(copy, kids);
        copies.push_back(copy);
    }
    return copies;
}

void carry_outlines(page_map& pages, QPDF& out, QPDF& source, QPDFObjectHandle source_root)
{
    QPDFObjectHandle outlines = source_root.getKey("/Outlines");
    if (!outlines.isDictionary())
        return;
    std::set<QPDFObjGen> seen;
    bool left_out = false;
    const std::vector<QPDFObjectHandle> items =
        copy_outline_items(pages, out, source, outlines.getKey("/First"), seen, 0, left_out);
    if (items.empty())
        return;
    QPDFObjectHandle root = out.makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    link_outline_items(root, items);
    if (left_out)
        recount_outline_items(root.getKey("/First"));
    if (QPDFObjectHandle count = outlines.getKey("/Count"); count.isInteger())
        root.replaceKey("/Count",
                        QPDFObjectHandle::newInteger(left_out ? shown_outline_items(root.getKey("/First"))
                                                              : count.getIntValue()));
    out.getRoot().replaceKey("/Outlines", root);
}

// Named destinations (the name tree and the older /Dests dictionary) pointing at the output's
// pages; a name whose page the output lacks is left out.
void carry_named_destinations(page_map& pages, QPDF& out, QPDF& source, QPDFObjectHandle root)
{
    QPDFObjectHandle tree = root.getKey("/Names").getKey("/Dests");
    if (tree.isDictionary()) {
        std::vector<QPDFObjectHandle> names;
        for (auto& [name, dest] : QPDFNameTreeObjectHelper(tree, source)) {
            QPDFObjectHandle moved = pages.destination(dest, source);
            if (moved.isArray()) {
                names.push_back(QPDFObjectHandle::newString(name));
                names.push_back(moved);
            }
        }
        if (!names.empty()) {
            QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
            dests.replaceKey("/Names", QPDFObjectHandle::newArray(names));
            QPDFObjectHandle name_dict = QPDFObjectHandle::newDictionary();
            name_dict.replaceKey("/Dests", out.makeIndirectObject(dests));
            out.getRoot().replaceKey("/Names", name_dict);
        }
    }
    QPDFObjectHandle old = root.getKey("/Dests");
    if (old.isDictionary()) {
        QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
        for (auto& [name, dest] : old.ditems())
            if (QPDFObjectHandle moved = pages.destination(dest, source); moved.isArray())
                dests.replaceKey(name, moved);
        if (!dests.getKeys().empty())
            out.getRoot().replaceKey("/Dests", out.makeIndirectObject(dests));
    }
}

// Whether an input page has a box to carry, read once per input page: most have none,
// and then its output pages need nothing worked out.
class box_carriers {
public:
    explicit box_carriers(const document_state& doc) : doc_(doc) {}
    bool carries(const page_origin& o)
    {
        const std::vector<QPDFObjectHandle>& pages = detail::input_pages(doc_, *o.source);
        std::vector<std::uint8_t>& known = has_boxes_[o.source.get()];
        known.resize(pages.size());
        std::uint8_t& at = known.at(static_cast<std::size_t>(o.index));
        if (at == 0) {
            QPDFObjectHandle input = pages[static_cast<std::size_t>(o.index)];
            at = input.hasKey("/TrimBox") || input.hasKey("/BleedBox") || input.hasKey("/ArtBox") ? 2 : 1;
        }
        return at == 2;
    }

private:
    const document_state& doc_;
    // By input page: 0 not read yet, 1 none, 2 a box (a byte a page, not a tree node).
    std::map<const QPDF*, std::vector<std::uint8_t>> has_boxes_;
};

// A placed page's trim, bleed and art boxes, moved with it and kept inside what shows of
// it, on an output page that shows that one input page only (once or more).
void carry_page_boxes_on(document_state& doc, QPDFObjectHandle page, box_carriers& carriers)
{
    if (doc.own_boxes.count(page.getObjGen()))
        return; // a sheet of its own
    const auto shown = detail::origins_of(doc, page.getObjGen());
    if (std::ranges::none_of(shown, [&](const page_origin& o) { return !o.whole && carriers.carries(o); }))
        return;
    // A page drawn over the whole output page (others placed on it or behind it) is the
    // page the output page stands for; otherwise every placed page must be the same one.
    std::vector<page_origin> origins(shown.begin(), shown.end());
    const auto media = rect_of(QPDFPageObjectHelper(page).getAttribute("/MediaBox", false));
    if (!media)
        return;
    const auto fills_page = [&](const page_origin& o) {
        if (o.whole)
            return false;
        QPDFPageObjectHelper input(detail::input_pages(doc, *o.source)[static_cast<std::size_t>(o.index)]);
        for (const char* key : {"/CropBox", "/MediaBox"}) {
            const auto box = rect_of(input.getAttribute(key, false));
            if (!box)
                continue;
            const rect r = detail::transform(*box, o.placed);
            const double e = 0.01;
            if (std::fabs(r.left - media->left) < e && std::fabs(r.bottom - media->bottom) < e &&
                std::fabs(r.right - media->right) < e && std::fabs(r.top - media->top) < e)
                return true;
        }
        return false;
    };
    std::vector<page_origin> filling;
    std::copy_if(origins.begin(), origins.end(), std::back_inserter(filling), fills_page);
    if (!filling.empty() && filling.size() < origins.size())
        origins = filling;
    const page_origin& first = origins.front();
    if (first.whole || std::any_of(origins.begin(), origins.end(), [&](const page_origin& o) {
            return o.whole || o.source != first.source || o.index != first.index;
        }))
        return;
    QPDFObjectHandle input = detail::input_pages(doc, *first.source)[static_cast<std::size_t>(first.index)];
    for (const char* key : {"/TrimBox", "/BleedBox", "/ArtBox"}) {
        const auto box = rect_of(input.getKey(key));
        if (!box || page.hasKey(key))
            continue;
        std::optional<rect> kept;
        for (const page_origin& o : origins) {
            // What of the box lies on the page as placed (a box larger than the page
            // would take in what lies around it on the output page).
            const auto on_page = o.shown ? overlap(*box, *o.shown) : box;
            if (!on_page)
                continue;
            auto shown = overlap(detail::transform(*on_page, o.placed), o.visible.value_or(*media));
            if (shown)
                shown = overlap(*shown, *media);
            if (!shown)
                continue;
            kept = kept ? rect{std::min(kept->left, shown->left), std::min(kept->bottom, shown->bottom),
                               std::max(kept->right, shown->right), std::max(kept->top, shown->top)}
                        : *shown;
        }
        if (kept)
            page.replaceKey(key, rect_array(*kept));
    }
}

void carry_page_boxes(document_state& doc)
{
    box_carriers carriers(doc);
    for (QPDFObjectHandle page : doc.pdf->getAllPages())
        carry_page_boxes_on(doc, page, carriers);
}

// Runs one part of the carrying: a part an input has damaged is left out (and said so),
// never the output.
template <class F>
void carry_part(engine_state& st, const char* what, F&& part)
{
    try {
        part();
    } catch (...) {
        const std::string note = std::string("The input's ") + what + " could not be read and are left out.";
        if (std::find(st.warnings.begin(), st.warnings.end(), note) == st.warnings.end())
            st.warnings.push_back(note);
    }
}

// The annotations of the input page of `origin` that a print does not show, moved with
// the page onto output page `page` where they fall on what shows of it.
void carry_annotations(engine_state& st, const detail::template_entry& t, const page_origin& origin,
                       QPDFObjectHandle page)
{
    QPDF& out = *st.doc->pdf;
    QPDF& in = *t.source;
    QPDFObjectHandle input = detail::input_pages(*st.doc, in)[static_cast<std::size_t>(t.index)];
    if (!detail::key_if_any(input, "/Annots").isArray())
        return;
    const int rotation = rotation_of(input);
    const auto media = rect_of(page.getKey("/MediaBox"));
    const rect visible = origin.visible && media ? overlap(*origin.visible, *media).value_or(rect{})
                         : origin.visible        ? *origin.visible
                                                 : media.value_or(rect{});
    for (auto& helper : QPDFPageObjectHelper(input).getAnnotations()) {
        QPDFObjectHandle annot = helper.getObjectHandle();
        QPDFObjectHandle subtype = annot.getKey("/Subtype");
        if (subtype.isNameAndEquals("/Popup") || subtype.isNameAndEquals("/Widget") ||
            detail::prints_as_placed(helper, rotation, nullptr))
            continue;
        const auto where = rect_of(annot.getKey("/Rect"));
        if (!where)
            continue;
        const rect moved = detail::transform(*where, origin.placed);
        if (!overlap(moved, visible))
            continue; // on a part of the page this output page does not show
        QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
        for (const auto& key : annot.getKeys()) {
            if (key == "/P" || key == "/Popup" || key == "/Parent" || key == "/IRT" || key == "/Dest" ||
                key == "/StructParent" || key == "/Rect" || key == "/QuadPoints" ||
                (key == "/A" && is_go_to(annot.getKey("/A"))))
                continue;
            copy.replaceKey(key, copy_in(out, in, annot.getKey(key)));
        }
        detail::unfilter_copied_empty_streams(out, annot, st.doc->copies_looked_at[&in]);
        copy.replaceKey("/Rect", rect_array(moved));
        if (QPDFObjectHandle quads = annot.getKey("/QuadPoints"); quads.isArray()) {
            std::vector<QPDFObjectHandle> points;
            auto values = quads.getArrayAsVector();
            for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
                const double x = values[i].isNumber() ? values[i].getNumericValue() : 0;
                const double y = values[i + 1].isNumber() ? values[i + 1].getNumericValue() : 0;
                const matrix& m = origin.placed;
                points.push_back(QPDFObjectHandle::newReal(m.a * x + m.c * y + m.e, 2, true));
                points.push_back(QPDFObjectHandle::newReal(m.b * x + m.d * y + m.f, 2, true));
            }
            copy.replaceKey("/QuadPoints", QPDFObjectHandle::newArray(points));
        }
        copy.replaceKey("/P", page);
        copy = out.makeIndirectObject(copy);
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            annots = QPDFObjectHandle::newArray();
            page.replaceKey("/Annots", annots);
        }
        annots.appendItem(copy);
        if (!annot.getKey("/Dest").isNull() || is_go_to(annot.getKey("/A")))
            st.doc->targets.push_back({copy, annot, t.source});
    }
}

} // namespace

namespace detail {

void note_placement(engine_state& st, const template_entry& t, const matrix& placed)
{
    page_state* p = st.page();
    if (!p || !t.source)
        return;
    if (t.group.isInitialized() && !p->page.hasKey("/Group")) {
        // The page blends in the placed page's colour space, as the input page did.
        QPDFObjectHandle group = QPDFObjectHandle::newDictionary();
        group.replaceKey("/Type", QPDFObjectHandle::newName("/Group"));
        group.replaceKey("/S", QPDFObjectHandle::newName("/Transparency"));
        if (QPDFObjectHandle cs = QPDFObjectHandle(t.group).getKey("/CS"); !cs.isNull())
            group.replaceKey("/CS", cs);
        p->page.replaceKey("/Group", group);
    }
    if (!st.doc->pages_kept)
        return;
    page_origin origin{t.source, t.index, false, multiply(placed, st.gs.ctm), st.gs.clip, t.box};
    st.doc->origins.add(p->page.getObjGen(), origin);

    // The annotations a print does not show (links, notes) come over as annotations, moved
    // with the page; the printable ones are drawn in the template already.
    carry_part(st, "annotations", [&] { carry_annotations(st, t, origin, p->page); });
}

void note_whole_copy(engine_state& st, import_file& f, std::size_t index, QPDFObjectHandle copy)
{
    if (!copy.isInitialized() || copy.isNull())
        return;
    document_state& doc = *st.doc;
    doc.origins.add(copy.getObjGen(), page_origin{f.pdf, static_cast<int>(index), true, {}, {}, {}});
    // Links to pages copied later lost their page in the copy: they point again when the
    // output is written.
    carry_part(st, "links", [&] {
        // Most pages have no annotations.
        QPDFObjectHandle in = detail::key_if_any(f.pages[index].getObjectHandle(), "/Annots");
        if (!in.isArray())
            return;
        QPDFObjectHandle out = copy.getKey("/Annots");
        if (!in.isArray() || !out.isArray() || in.getArrayNItems() != out.getArrayNItems())
            return;
        for (int i = 0; i < in.getArrayNItems(); ++i) {
            QPDFObjectHandle a = in.getArrayItem(i), b = out.getArrayItem(i);
            if (a.isDictionary() && b.isDictionary() && (!a.getKey("/Dest").isNull() || is_go_to(a.getKey("/A"))))
                doc.targets.push_back({b, a, f.pdf});
        }
    });
}

std::optional<std::vector<QPDFObjectHandle>> drop_pages_left_out(document_state& doc)
{
    if (!doc.adopted || doc.adopted->shown.size() == doc.adopted->pages.size())
        return std::nullopt;
    // Flags by object number: an input page the output leaves out, met on the walk, and
    // taken for the '#' name step.
    constexpr unsigned char left_out = 1, met = 2, hashed = 4;
    detail::object_marks flags;
    flags.set_page_count(doc.adopted->pages.size());
    const auto flag = [&flags](const QPDFObjGen& og) -> unsigned char& { return flags[og]; };
    for (const QPDFObjectHandle& page : doc.adopted->pages)
        if (!doc.adopted->shown.has(page.getObjGen()))
            flag(page.getObjGen()) = left_out;
    // The walk looks at every name the written file holds on its way, so the '#' name step
    // need look only at the objects that have one (the trailer it always takes itself).
    std::vector<QPDFObjectHandle> with_hash;
    const auto note_hash = [&](QPDFObjectHandle owner) {
        if (!owner.isInitialized())
            return; // the trailer
        unsigned char& f = flag(owner.getObjGen());
        if (!(f & hashed)) {
            f |= hashed;
            with_hash.push_back(owner);
        }
    };
    // A dictionary or array to walk, and the indirect object it is part of (none for the
    // trailer and what is direct in it).
    struct pending {
        QPDFObjectHandle obj;
        QPDFObjectHandle owner;
    };
    std::vector<pending> todo{{doc.pdf->getTrailer(), QPDFObjectHandle()}};
    // A value met: true when it refers to a page left out; containers are walked later.
    const auto meet = [&](QPDFObjectHandle& v, const QPDFObjectHandle& owner) {
        if (v.isIndirect()) {
            unsigned char& f = flag(v.getObjGen());
            if (f & left_out)
                return true;
            if (f & met)
                return false;
            f |= met;
            if (v.isArray() || v.isDictionary() || v.isStream())
                todo.push_back({v, v});
            return false;
        }
        if (v.isName()) {
            if (name_has_hash(v.getName()))
                note_hash(owner);
        } else if (v.isArray() || v.isDictionary()) {
            todo.push_back({v, owner});
        }
        return false;
    };
    while (!todo.empty()) {
        auto [obj, owner] = std::move(todo.back());
        todo.pop_back();
        if (obj.isStream()) {
            write_empty_stream_unfiltered(obj);
            obj = obj.getDict();
        }
        // A copy of a dictionary's items is the cheapest walk qpdf gives (cheaper than its
        // keys looked up one by one).
        if (obj.isArray()) {
            std::vector<int> dropped;
            int i = 0;
            for (QPDFObjectHandle& item : obj.getArrayAsVector()) {
                if (meet(item, owner))
                    dropped.push_back(i);
                ++i;
            }
            for (int at : dropped)
                obj.setArrayItem(at, QPDFObjectHandle::newNull());
        } else if (obj.isDictionary()) {
            std::vector<std::string> dropped;
            for (auto& [key, value] : obj.getDictAsMap()) {
                if (name_has_hash(key))
                    note_hash(owner);
                if (meet(value, owner))
                    dropped.push_back(key);
            }
            for (const std::string& key : dropped)
                obj.removeKey(key);
        }
    }
    return with_hash;
}

// Which layers show is the catalog's: without it every layer shows, those the inputs hide
// too. The output takes the first input's layer settings, and the layers of the others
// join them, hidden as their inputs hide them.
void carry_optional_content(document_state& doc)
{
    QPDFObjectHandle kept;
    for (auto& source : doc.sources) {
        QPDFObjectHandle layers = input_root(doc, *source).getKey("/OCProperties");
        if (!layers.isDictionary())
            continue;
        layers = copy_in(*doc.pdf, *source, layers);
        if (!kept.isInitialized()) {
            kept = layers;
            continue;
        }
        const auto join = [](QPDFObjectHandle into, const char* key, QPDFObjectHandle from) {
            if (!from.isDictionary() || !from.getKey(key).isArray() || !into.isDictionary())
                return;
            if (!into.getKey(key).isArray())
                into.replaceKey(key, QPDFObjectHandle::newArray());
            for (const QPDFObjectHandle& item : from.getKey(key).getArrayAsVector())
                into.getKey(key).appendItem(item);
        };
        join(kept, "/OCGs", layers);
        if (!kept.getKey("/D").isDictionary())
            kept.replaceKey("/D", QPDFObjectHandle::newDictionary());
        join(kept.getKey("/D"), "/OFF", layers.getKey("/D"));
    }
    if (kept.isInitialized())
        doc.pdf->getRoot().replaceKey("/OCProperties", kept);
}

void let_go_of_closed_inputs(engine_state& st)
{
    document_state& doc = *st.doc;
    for (const std::shared_ptr<QPDF>& source : doc.sources) {
        if (source == doc.pdf || doc.inputs_let_go.count(source.get()))
            continue;
        if (std::any_of(st.imports.begin(), st.imports.end(),
                        [&](const std::unique_ptr<import_file>& f) { return f && f->pdf == source; }))
            continue;
        doc.inputs_let_go.insert(source.get());
        // The handles stay (qpdf's list of the pages, the outlines' destinations find their
        // page by its number); what they show is a null.
        for (const QPDFObjectHandle& page : source->getAllPages())
            source->replaceObject(page.getObjGen(), QPDFObjectHandle::newNull());
    }
}

void carry_document_parts(engine_state& st)
{
    document_state& doc = *st.doc;
    carry_part(st, "output intents", [&] { carry_output_intents(st); });
    if (doc.sources.empty())
        return;
    // The named destinations carried are the first input's (below).
    page_map pages(doc, doc.pages_kept ? doc.sources.front().get() : nullptr);
    carry_part(st, "links", [&] {
        std::vector<QPDFObjectHandle> lost; // links to pages the output leaves out
        for (auto& target : doc.targets)
            if (!point_again(pages, target.out, target.in, *target.source))
                lost.push_back(target.out);
        remove_links(doc, lost);
    });
    carry_part(st, "layers", [&] { carry_optional_content(doc); });
    if (!doc.pages_kept)
        return;
    QPDF& out = *doc.pdf;
    QPDF& source = *doc.sources.front();
    QPDFObjectHandle root = detail::input_root(doc, source);
    carry_part(st, "metadata", [&] {
        if (QPDFObjectHandle metadata = root.getKey("/Metadata"); metadata.isStream())
            out.getRoot().replaceKey("/Metadata", copy_in(out, source, metadata));
        if (QPDFObjectHandle info = detail::input_info(doc, source); info.isDictionary())
            out.getTrailer().replaceKey("/Info", copy_in(out, source, info));
    });
    carry_part(st, "outlines", [&] { carry_outlines(pages, out, source, root); });
    carry_part(st, "named destinations", [&] { carry_named_destinations(pages, out, source, root); });
    carry_part(st, "page labels", [&] {
        if (QPDFObjectHandle labels = root.getKey("/PageLabels"); labels.isDictionary() && pages.one_to_one(source))
            out.getRoot().replaceKey("/PageLabels", copy_in(out, source, labels));
    });
    // A page written as it finished took its boxes with it (carry_page_parts).
    if (!doc.streamed)
        carry_part(st, "page boxes", [&] { carry_page_boxes(doc); });
}

std::vector<QPDFObjectHandle> output_pages(const document_state& doc)
{
    if (!doc.streamed)
        return doc.pdf->getAllPages();
    std::vector<QPDFObjectHandle> pages;
    pages.reserve(doc.streamed_pages.size());
    for (QPDFObjGen page : doc.streamed_pages)
        pages.push_back(doc.pdf->getObject(page));
    return pages;
}

void carry_page_parts(engine_state& st)
{
    page_state* p = st.page();
    if (!p || !st.doc->pages_kept || !p->page.isIndirect())
        return;
    carry_part(st, "page boxes", [&] {
        box_carriers carriers(*st.doc);
        carry_page_boxes_on(*st.doc, p->page, carriers);
    });
}

} // namespace detail

} // namespace engine

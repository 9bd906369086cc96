// Templates: pages of an input file as form XObjects of the output, and placing them.
#include "engine/engine_state.h"
#include "engine/annotation_appearances.h"
#include "engine/content_check.h"
#include "engine/empty_streams.h"

#include <qpdf/Constants.h>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>

#include <array>
#include <cstdint>
#include <cmath>
#include <set>

namespace engine {

void detail::noted_lengths::providing(QPDFObjectHandle dict)
{
    if (last_.isInitialized() && !last_.isSameObjectAs(dict))
        last_.removeKey("/Length");
    dict.removeKey("/Length");
    last_ = std::move(dict);
}

using detail::copy_in;
using detail::guarded;
using detail::rect_of;

namespace {

// Gives a form XObject of the output the raw (still encoded) bytes of an input page's content
// stream, read from the input file only when the output is written.
// The bytes are judged as they pass (content_check.h).
class raw_copy : public QPDFObjectHandle::StreamDataProvider {
public:
    raw_copy(QPDFObjectHandle source, detail::content_tap tap, QPDFObjectHandle dict,
             std::shared_ptr<detail::noted_lengths> lengths)
        : source_(std::move(source)), tap_(std::move(tap)), dict_(std::move(dict)), lengths_(std::move(lengths))
    {
    }
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override
    {
        lengths_->providing(dict_);
        tap_.pipe(source_, pipeline);
    }

private:
    QPDFObjectHandle source_;
    detail::content_tap tap_;
    QPDFObjectHandle dict_; // the form's own dictionary
    std::shared_ptr<detail::noted_lengths> lengths_;
};

const std::string resources_key = "/Resources";

// The box a template shows: the crop box (cut to the media box, as a viewer shows it), or
// the media box when the crop box is missing or under 1 pt wide (a US Letter page when both
// are missing).
rect template_box(detail::import_file& f, std::size_t index, bool whole)
{
    auto crop = whole ? std::nullopt : f.shown_crop_box(index);
    if (crop && crop->width() >= 1)
        return *crop;
    return f.box(index, false).value_or(rect{0, 0, 612, 792});
}

// The form's /BBox: one indirect array per distinct box, shared by every form with that box.
// A stream's dictionary is written uncompressed, so a reference (about 8 bytes) in place of
// the array (about 25) saves that much on every placed page.
QPDFObjectHandle shared_box(detail::document_state& doc, const rect& box)
{
    const std::array<double, 4> key{box.left, box.bottom, box.right, box.top};
    auto [it, added] = doc.form_boxes.try_emplace(key);
    if (added)
        it->second = doc.pdf->makeIndirectObject(detail::rect_array(box));
    return it->second;
}

// Content-stream operators that leave the graphics state as they found it: what a stream
// may hold outside q ... Q when the next stream is to start afresh in a form of its own.
bool keeps_state(const std::string& op)
{
    static const std::set<std::string> ops{"m",  "l",  "c",  "v",  "y",  "h",  "re", "S",  "s",  "f",  "F",  "f*", "B",
                                           "B*", "b",  "b*", "n",  "Do", "sh", "BI", "ID", "EI", "MP", "DP", "BX", "EX",
                                           "BT", "ET", "Td", "TD", "Tm", "T*", "Tj", "TJ", "'",  "d0", "d1"};
    return ops.count(op) > 0;
}

// Reads one content stream of a page for whether it can be placed as a form of its own:
// its saves and marked content never close more than it opened, and (unless it is the last)
// it ends with everything closed and changes no state outside a q ... Q.
class stream_check : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit stream_check(bool last) : last_(last) {}
    void handleObject(QPDFObjectHandle obj, size_t, size_t) override
    {
        operands_ = !obj.isOperator();
        if (!ok_ || operands_)
            return;
        const std::string op = obj.getOperatorValue();
        if (op == "q")
            ++saves_;
        else if (op == "Q")
            ok_ = --saves_ >= 0;
        else if (op == "BMC" || op == "BDC")
            ++marked_;
        else if (op == "EMC")
            ok_ = --marked_ >= 0;
        else if (saves_ == 0 && !last_ && !keeps_state(op))
            ok_ = false;
        if (op == "BT")
            in_text_ = true;
        else if (op == "ET")
            in_text_ = false;
    }
    void handleEOF() override {}
    // Operands left over for an operator in the next stream also keep it from standing alone.
    bool placeable() const { return ok_ && !operands_ && (last_ || (saves_ == 0 && marked_ == 0 && !in_text_)); }

private:
    bool last_;
    bool ok_ = true;
    int saves_ = 0;
    int marked_ = 0;
    bool in_text_ = false;
    bool operands_ = false;
};

// True when each of the page's content streams can be placed as a form of its own, one
// after the other, and show what the streams joined show.
bool placeable_one_by_one(const std::vector<QPDFObjectHandle>& streams)
{
    try {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            stream_check check(i + 1 == streams.size());
            QPDFObjectHandle::parseContentStream(streams[i], &check);
            if (!check.placeable())
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// A form of the output with the raw (still encoded) bytes of an input content stream.
QPDFObjectHandle raw_form(detail::document_state& doc, QPDF& in, QPDFObjectHandle contents, detail::content_tap tap)
{
    QPDF& out = *doc.pdf;
    QPDFObjectHandle dict = contents.getDict();
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&out);
    if (detail::stored_empty(contents)) {
        // Nothing to copy, nor to decode (the stream is judged by itself: a filter whose
        // parameters cannot be applied even to nothing still refuses the page).
        form.replaceStreamData("", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        detail::write_as_empty(form);
        return form;
    }
    // Most content is Flate-compressed: those forms share the document's one name for it.
    QPDFObjectHandle filter = detail::key_if_any(dict, "/Filter");
    filter = filter.isName() && !filter.isIndirect() && filter.getName() == "/FlateDecode" ? doc.flate_decode
                                                                                           : copy_in(out, in, filter);
    QPDFObjectHandle parms = copy_in(out, in, detail::key_if_any(dict, "/DecodeParms"));
    form.replaceStreamData(std::make_shared<raw_copy>(contents, std::move(tap), form.getDict(), doc.lengths), filter,
                           parms);
    if (!filter.isNull())
        form.setFilterOnWrite(false);
    return form;
}

QPDFObjectHandle& as_form(const detail::document_state& doc, QPDFObjectHandle& form, QPDFObjectHandle box,
                          QPDFObjectHandle res)
{
    QPDFObjectHandle dict = form.getDict();
    // /Type is optional for XObjects and left out: 2000 placed pages would carry 28 KB of it.
    dict.replaceKey("/Subtype", doc.form_subtype);
    dict.replaceKey("/BBox", box);
    dict.replaceKey("/Resources", res);
    return form;
}

} // namespace

namespace detail {

bool prints_as_placed(QPDFAnnotationObjectHelper& annot, int rotation, std::string* content, const std::string& name)
{
    QPDFObjectHandle subtype = annot.getObjectHandle().getKey("/Subtype");
    if (subtype.isNameAndEquals("/Link") || subtype.isNameAndEquals("/Popup"))
        return false;
    if (!annot.getAppearanceStream("/N").isStream())
        return false;
    std::string drawn = annot.getPageContentForAppearance(name, rotation, an_print, an_invisible | an_hidden);
    if (content)
        *content = std::move(drawn);
    return content ? !content->empty() : !drawn.empty();
}

} // namespace detail

namespace {

// The page as a form XObject of the output. A page of one content stream and no printable
// annotation is that stream, its bytes copied as they are. Otherwise the form places the
// page's streams (each still as it is when each can stand alone; else joined, decoded, into
// one the writer compresses) and then the printable annotations' appearances, as a printer
// prints them.
detail::document_state::stream_form make_form(detail::document_state& doc, detail::import_file& f, std::size_t index,
                                              const rect& box, int rotation)
{
    QPDF& out = *doc.pdf;
    QPDF& in = *f.pdf;
    QPDFPageObjectHelper& page = f.pages.at(index);
    QPDFObjectHandle oh = page.getObjectHandle();
    QPDFObjectHandle contents = oh.getKey("/Contents");
    QPDFObjectHandle bbox = shared_box(doc, box);
    QPDFObjectHandle page_res = f.attribute(index, resources_key);

    std::vector<QPDFObjectHandle> streams;
    if (contents.isStream())
        streams.push_back(contents);
    else if (contents.isArray())
        for (auto& s : contents.getArrayAsVector())
            if (s.isStream())
                streams.push_back(s);

    std::string printed;
    std::vector<std::pair<std::string, QPDFObjectHandle>> appearances;
    if (detail::key_if_any(oh, "/Annots").isArray()) {
        for (auto& annot : page.getAnnotations()) {
            const std::string name = "/Fa" + std::to_string(appearances.size());
            std::string content;
            if (detail::prints_as_placed(annot, rotation, &content, name)) {
                printed += content;
                appearances.emplace_back(name, annot.getAppearanceStream("/N"));
            }
        }
    }

    // A page of one stream and no printable annotation whose stream another page already
    // drew with the same box, resources and group is that page's form.
    const auto name_of = [](QPDFObjectHandle h) {
        return h.isIndirect() ? std::to_string(h.getObjectID()) + " " + std::to_string(h.getGeneration()) + " R"
                              : h.unparse();
    };
    std::string key;
    if (streams.size() == 1 && appearances.empty()) {
        key = std::to_string(reinterpret_cast<std::uintptr_t>(&in)) + " " + name_of(streams.front()) + " " +
              name_of(bbox) + " " + name_of(page_res) + " " + name_of(detail::key_if_any(oh, "/Group"));
        if (auto it = doc.stream_forms.find(key); it != doc.stream_forms.end())
            return it->second;
    }
    QPDFObjectHandle res = page_res.isDictionary() ? copy_in(out, in, page_res) : QPDFObjectHandle::newDictionary();
    detail::object_flags& looked_at = doc.copies_looked_at[&in];
    if (page_res.isDictionary())
        detail::unfilter_copied_empty_streams(out, page_res, looked_at);

    // The streams go into the form as stored: they are judged as the output is written.
    detail::content_check& judged = detail::judged_content(doc);
    const int page_number = static_cast<int>(index) + 1;
    std::vector<QPDFObjectHandle> pieces;
    if (streams.size() == 1 || (streams.size() > 1 && placeable_one_by_one(streams))) {
        for (auto& s : streams) {
            // Forms are written all at once at the end when the pages go to the file as they
            // finish: their streams are read now instead, and judged while the pages are made.
            // So is a stream that holds nothing (its form is written empty, without reading it).
            if (doc.streamed || detail::stored_empty(s)) {
                judged.add(in, f.path, s, page_number);
                pieces.push_back(raw_form(doc, in, s, {}));
            } else {
                pieces.push_back(raw_form(doc, in, s, judged.tap(in, f.path, page_number)));
            }
        }
    } else {
        for (auto& s : streams)
            judged.add(in, f.path, s, page_number);
        // The streams must become one, so they are decoded and joined; the writer compresses
        // the result. A stream that does not decode refuses the output when it is written.
        std::string data;
        for (auto& s : streams) {
            try {
                auto buffer = s.getStreamData(qpdf_dl_all);
                data.append(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
            } catch (const std::exception&) {
                judged.note_damaged(f.path, page_number);
            }
            data += '\n';
        }
        pieces.push_back(QPDFObjectHandle::newStream(&out, data));
        if (data.empty())
            detail::write_as_empty(pieces.back()); // a page without content
    }

    QPDFObjectHandle form;
    if (pieces.size() == 1 && appearances.empty()) {
        form = as_form(doc, pieces.front(), bbox, res);
    } else {
        // An outer form places the pieces, then the appearances, each in its own state.
        std::string data;
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::string name = "/Fp" + std::to_string(i);
            QPDFObjectHandle piece = out.makeIndirectObject(as_form(doc, pieces[i], bbox, res));
            doc.placed_forms.add(piece.getObjGen());
            xobjects.replaceKey(name, piece);
            data += name + " Do\n";
        }
        for (auto& [name, stream] : appearances) {
            xobjects.replaceKey(name, copy_in(out, in, stream));
            detail::unfilter_copied_empty_streams(out, stream, looked_at);
        }
        data += printed;
        QPDFObjectHandle outer_res = QPDFObjectHandle::newDictionary();
        outer_res.replaceKey("/XObject", xobjects);
        form = QPDFObjectHandle::newStream(&out, data);
        as_form(doc, form, bbox, outer_res);
    }
    if (QPDFObjectHandle group = detail::key_if_any(oh, "/Group"); group.isDictionary())
        form.getDict().replaceKey("/Group", copy_in(out, in, group));
    // Type 3 glyphs that take what they use from the page's resources find it in the
    // form's, whatever the sheet's own resources hold.
    detail::give_glyph_resources(out, form.getDict().getKey("/Resources"), doc.glyphs);
    if (!form.isIndirect())
        form = out.makeIndirectObject(form);
    doc.placed_forms.add(form.getObjGen());
    // Kept for every page that may draw the same stream again: a form without a group keeps
    // no object for it (the null key_if_any makes has a description of its own, some 140
    // bytes a placed page).
    QPDFObjectHandle group = detail::key_if_any(form.getDict(), "/Group");
    detail::document_state::stream_form made{form, group.isNull() ? QPDFObjectHandle() : group};
    if (!key.empty())
        doc.stream_forms.emplace(key, made);
    return made;
}

int normalize_quarter_turns(int degrees)
{
    return ((degrees % 360) + 360) % 360;
}

} // namespace

namespace {
// Notes the first page the output document could not take, with why.
template_id not_taken(detail::engine_state& st)
{
    if (st.doc && st.doc->page_not_taken.empty())
        st.doc->page_not_taken = st.last_error.empty() ? std::string("an input page could not be read") : st.last_error;
    return -1;
}
} // namespace

const std::string& pdf_engine::page_not_taken() const
{
    static const std::string none;
    return state_->doc ? state_->doc->page_not_taken : none;
}

template_id pdf_engine::import_page(int page, bool whole)
{
    const template_id t = import_page_as_stored(page, whole);
    return t < 0 ? not_taken(*state_) : t;
}

template_id pdf_engine::import_page_as_stored(int page, bool whole)
{
    auto& st = *state_;
    if (!st.doc) {
        st.fail("import_page: no output document");
        return -1;
    }
    const QPDFPageObjectHelper* p = st.input_page(page, "import_page");
    if (!p)
        return -1;
    auto* f = st.current_import_file();
    if (st.doc->adopted && st.doc->pdf == f->pdf) {
        st.fail("import_page: the input's pages are the output's own");
        return -1;
    }
    const auto key = std::make_tuple(static_cast<const QPDF*>(f->pdf.get()), page - 1, whole);
    if (auto it = st.doc->template_cache.find(key); it != st.doc->template_cache.end())
        return it->second;
    return guarded(st, "importing page " + std::to_string(page) + " of " + f->path.string(), -1, [&] {
        const auto index = static_cast<std::size_t>(page - 1);
        detail::give_missing_appearances(st, *f, index);
        detail::template_entry t;
        t.box = template_box(*f, index, whole);
        t.unit = f->unit(index);
        const detail::document_state::stream_form made = make_form(*st.doc, *f, index, t.box, in_rotation(page));
        t.form = made.form;
        t.source = f->pdf;
        t.index = page - 1;
        QPDFObjectHandle group = made.group;
        if (group.isInitialized() && group.isDictionary() && group.getKey("/S").isNameAndEquals("/Transparency"))
            t.group = group;
        auto& doc = *st.doc;
        if (std::find(doc.sources.begin(), doc.sources.end(), f->pdf) == doc.sources.end())
            doc.sources.push_back(f->pdf);
        doc.templates.push_back(std::move(t));
        const int id = static_cast<int>(doc.templates.size()) - 1;
        doc.template_cache.emplace(key, id);
        return id;
    });
}

template_id pdf_engine::import_page_upright(int page, bool whole)
{
    const template_id t = import_page(page, whole);
    if (t < 0)
        return t;
    const int rotation = normalize_quarter_turns(in_rotation(page));
    if (rotation % 90 != 0) {
        // Viewers disagree on how such a page shows (upright, or the nearest quarter
        // turn): it cannot be placed as the user sees it, so it is not placed at all.
        state_->fail(not_a_quarter_turn(page, rotation));
        return not_taken(*state_);
    }
    return rotation ? rotate_template(t, rotation) : t;
}

std::string pdf_engine::not_a_quarter_turn(int page, int degrees)
{
    return "Page " + std::to_string(page) + " is turned by " + std::to_string(degrees) +
           " degrees, which is no quarter turn: it cannot be placed.";
}

template_id pdf_engine::rotate_template(template_id t, int degrees)
{
    auto& st = *state_;
    if (!st.doc || t < 0 || t >= static_cast<int>(st.doc->templates.size())) {
        // A template that failed to import was noted then; its message stays the reason.
        if (t >= 0 || !st.doc || st.doc->page_not_taken.empty())
            st.fail("rotate_template: no template " + std::to_string(t));
        return not_taken(st);
    }
    if (degrees % 90 != 0) {
        const auto& tpl = st.doc->templates[static_cast<std::size_t>(t)];
        st.fail(tpl.source ? not_a_quarter_turn(tpl.index + 1, degrees)
                               : "rotate_template: " + std::to_string(degrees) + " degrees is not a multiple of 90");
        return not_taken(st);
    }
    detail::template_entry turned = st.doc->templates[static_cast<std::size_t>(t)];
    turned.rotation = normalize_quarter_turns(turned.rotation + degrees);
    st.doc->templates.push_back(std::move(turned));
    return static_cast<int>(st.doc->templates.size()) - 1;
}

double pdf_engine::template_width(template_id t) const
{
    auto& st = *state_;
    if (!st.doc || t < 0 || t >= static_cast<int>(st.doc->templates.size()))
        return 0;
    return st.doc->templates[static_cast<std::size_t>(t)].width();
}

double pdf_engine::template_height(template_id t) const
{
    auto& st = *state_;
    if (!st.doc || t < 0 || t >= static_cast<int>(st.doc->templates.size()))
        return 0;
    return st.doc->templates[static_cast<std::size_t>(t)].height();
}

bool pdf_engine::place_template(template_id t, double x, double y, double w, double h)
{
    auto& st = *state_;
    if (!st.doc || t < 0 || t >= static_cast<int>(st.doc->templates.size()))
        return st.fail("place_template: no template " + std::to_string(t));
    auto* c = st.content("place_template");
    if (!c)
        return false;
    const auto& tpl = st.doc->templates[static_cast<std::size_t>(t)];
    if (tpl.source && st.doc->inputs_let_go.count(tpl.source.get()))
        return st.fail("place_template: the input of template " + std::to_string(t) +
                       " was closed and let go of when the document was written");
    const double bw = tpl.box.width(), bh = tpl.box.height();
    if (!(bw > 0) || !(bh > 0))
        return st.fail("place_template: the template has an empty box");
    // Form space -> the turned page with its lower-left corner at 0,0 (clockwise like /Rotate).
    double a, b, cc, d, e, f;
    switch (tpl.rotation) {
    case 90: a = 0, b = -1, cc = 1, d = 0, e = 0, f = bw; break;
    case 180: a = -1, b = 0, cc = 0, d = -1, e = bw, f = bh; break;
    case 270: a = 0, b = 1, cc = -1, d = 0, e = bh, f = 0; break;
    default: a = 1, b = 0, cc = 0, d = 1, e = 0, f = 0; break;
    }
    // The box's corner moves to 0,0 first.
    e -= a * tpl.box.left + cc * tpl.box.bottom;
    f -= b * tpl.box.left + d * tpl.box.bottom;
    // Then stretched to w x h and moved to x, y (the box's units, not points, are stretched).
    const double sx = w * tpl.unit / tpl.width(), sy = h * tpl.unit / tpl.height();
    const std::string name = st.add_resource(detail::resource_kind::xobject, tpl.form);
    if (name.empty())
        return false;
    // The page starts from the initial graphics state: the caller's own drawing at the top
    // level ends before it, and what the stream still has changed is set back inside its q.
    detail::close_own_drawing(st);
    std::string line = "q " + detail::initial_state_operators(st);
    for (double v : {a * sx, b * sy, cc * sx, d * sy, e * sx + x, f * sy + y})
        detail::put(line, v);
    line += "cm " + name + " Do Q";
    c->op(line);
    detail::note_placement(st, tpl, {a * sx, b * sy, cc * sx, d * sy, e * sx + x, f * sy + y});
    return true;
}

} // namespace engine

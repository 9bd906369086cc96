// Templates: pages of an input file as form XObjects of the output, and placing them.
#include "engine/engine_state.h"

#include <qpdf/Pipeline.hh>

#include <array>
#include <cmath>

namespace engine {

using detail::guarded;

namespace {

// Gives a form XObject of the output the raw (still encoded) bytes of an input page's content
// stream, read from the input file only when the output is written.
class raw_copy : public QPDFObjectHandle::StreamDataProvider {
public:
    explicit raw_copy(QPDFObjectHandle source) : source_(std::move(source)) {}
    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        source_.pipeStreamData(pipeline, 0, qpdf_dl_none);
    }

private:
    QPDFObjectHandle source_;
};

// A direct object of an input file copied into the output (indirect objects inside it too).
QPDFObjectHandle copy_in(QPDF& out, QPDF& in, QPDFObjectHandle obj) {
    if (obj.isNull())
        return QPDFObjectHandle::newNull();
    if (!obj.isIndirect() && obj.isScalar())
        return QPDFObjectHandle::parse(obj.unparse());
    if (!obj.isIndirect())
        obj = in.makeIndirectObject(obj);
    return out.copyForeignObject(obj);
}

std::optional<rect> box_of(QPDFPageObjectHelper& page, const char* key) {
    QPDFObjectHandle b = page.getAttribute(key, false);
    if (!b.isRectangle())
        return std::nullopt;
    auto r = b.getArrayAsRectangle();
    return rect{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
                std::max(r.lly, r.ury)};
}

// The box a template shows: the crop box, or the media box when the crop box is missing or
// under 1 pt wide (a US Letter page when both are missing).
rect template_box(QPDFPageObjectHelper& page) {
    auto crop = box_of(page, "/CropBox");
    if (crop && crop->width() >= 1)
        return *crop;
    return box_of(page, "/MediaBox").value_or(rect{0, 0, 612, 792});
}

// The form's /BBox: one indirect array per distinct box, shared by every form with that box.
// A stream's dictionary is written uncompressed, so a reference (about 8 bytes) in place of
// the array (about 25) saves that much on every placed page.
QPDFObjectHandle shared_box(detail::document_state& doc, const rect& box) {
    const std::array<double, 4> key{box.left, box.bottom, box.right, box.top};
    auto [it, added] = doc.form_boxes.try_emplace(key);
    if (added)
        it->second = doc.pdf->makeIndirectObject(QPDFObjectHandle::newArray(
            QPDFObjectHandle::Rectangle(box.left, box.bottom, box.right, box.top)));
    return it->second;
}

QPDFObjectHandle make_form(detail::document_state& doc, QPDF& in, QPDFPageObjectHelper& page,
                           const rect& box) {
    QPDF& out = *doc.pdf;
    QPDFObjectHandle oh = page.getObjectHandle();
    QPDFObjectHandle contents = oh.getKey("/Contents");
    QPDFObjectHandle form;
    if (contents.isStream()) {
        // One content stream: its bytes go over as they are, still compressed.
        QPDFObjectHandle dict = contents.getDict();
        form = QPDFObjectHandle::newStream(&out);
        QPDFObjectHandle filter = copy_in(out, in, dict.getKey("/Filter"));
        QPDFObjectHandle parms = copy_in(out, in, dict.getKey("/DecodeParms"));
        form.replaceStreamData(std::make_shared<raw_copy>(contents), filter, parms);
        if (!filter.isNull())
            form.setFilterOnWrite(false);
    } else {
        // Several content streams (or none): they must become one stream, so they are decoded
        // and joined; the writer compresses the result.
        std::string data;
        if (contents.isArray()) {
            for (auto& s : contents.getArrayAsVector()) {
                if (!s.isStream())
                    continue;
                auto buffer = s.getStreamData(qpdf_dl_all);
                data.append(reinterpret_cast<const char*>(buffer->getBuffer()),
                            buffer->getSize());
                data += '\n';
            }
        }
        form = QPDFObjectHandle::newStream(&out, data);
    }
    QPDFObjectHandle dict = form.getDict();
    // /Type is optional for XObjects and left out: 2000 placed pages would carry 28 KB of it.
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/BBox", shared_box(doc, box));
    QPDFObjectHandle res = page.getAttribute("/Resources", false);
    dict.replaceKey("/Resources", res.isDictionary() ? copy_in(out, in, res)
                                                     : QPDFObjectHandle::newDictionary());
    if (QPDFObjectHandle group = oh.getKey("/Group"); group.isDictionary())
        dict.replaceKey("/Group", copy_in(out, in, group));
    return form;
}

int normalize_quarter_turns(int degrees) { return ((degrees % 360) + 360) % 360; }

} // namespace

template_id pdf_engine::import_page(int page) {
    auto& st = *state_;
    if (!st.doc) {
        st.fail("import_page: no output document");
        return -1;
    }
    const QPDFPageObjectHelper* p = st.input_page(page, "import_page");
    if (!p)
        return -1;
    auto* f = st.current_import_file();
    const auto key = std::make_pair(static_cast<const QPDF*>(f->pdf.get()), page - 1);
    if (auto it = st.doc->template_cache.find(key); it != st.doc->template_cache.end())
        return it->second;
    return guarded(st, "importing page " + std::to_string(page) + " of " + f->path.string(), -1,
                   [&] {
                       auto& helper = const_cast<QPDFPageObjectHelper&>(*p);
                       detail::template_entry t;
                       t.box = template_box(helper);
                       t.form = make_form(*st.doc, *f->pdf, helper, t.box);
                       auto& doc = *st.doc;
                       if (std::find(doc.sources.begin(), doc.sources.end(), f->pdf) ==
                           doc.sources.end())
                           doc.sources.push_back(f->pdf);
                       doc.templates.push_back(std::move(t));
                       const int id = static_cast<int>(doc.templates.size()) - 1;
                       doc.template_cache.emplace(key, id);
                       return id;
                   });
}

template_id pdf_engine::import_page_upright(int page) {
    const template_id t = import_page(page);
    if (t < 0)
        return t;
    const int rotation = normalize_quarter_turns(in_rotation(page));
    return rotation ? rotate_template(t, rotation) : t;
}

template_id pdf_engine::rotate_template(template_id t, int degrees) {
    auto& st = *state_;
    if (!st.doc || t < 0 || t >= static_cast<int>(st.doc->templates.size())) {
        st.fail("rotate_template: no template " + std::to_string(t));
        return -1;
    }
    if (degrees % 90 != 0) {
        st.fail("rotate_template: " + std::to_string(degrees) +
                " degrees is not a multiple of 90");
        return -1;
    }
    detail::template_entry turned = st.doc->templates[static_cast<std::size_t>(t)];
    turned.rotation = normalize_quarter_turns(turned.rotation + degrees);
    st.doc->templates.push_back(std::move(turned));
    return static_cast<int>(st.doc->templates.size()) - 1;
}

double pdf_engine::template_width(template_id t) const {
    auto& st = *state_;
    if (!st.doc || t < 0 || t >= static_cast<int>(st.doc->templates.size()))
        return 0;
    return st.doc->templates[static_cast<std::size_t>(t)].width();
}

double pdf_engine::template_height(template_id t) const {
    auto& st = *state_;
    if (!st.doc || t < 0 || t >= static_cast<int>(st.doc->templates.size()))
        return 0;
    return st.doc->templates[static_cast<std::size_t>(t)].height();
}

bool pdf_engine::place_template(template_id t, double x, double y, double w, double h) {
    auto& st = *state_;
    if (!st.doc || t < 0 || t >= static_cast<int>(st.doc->templates.size()))
        return st.fail("place_template: no template " + std::to_string(t));
    auto* c = st.content("place_template");
    if (!c)
        return false;
    const auto& tpl = st.doc->templates[static_cast<std::size_t>(t)];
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
    // Then stretched to w x h and moved to x, y.
    const double sx = w / tpl.width(), sy = h / tpl.height();
    const std::string name = st.add_resource(detail::resource_kind::xobject, tpl.form);
    if (name.empty())
        return false;
    std::string line = "q ";
    for (double v : {a * sx, b * sy, cc * sx, d * sy, e * sx + x, f * sy + y})
        detail::put(line, v);
    line += "cm " + name + " Do Q";
    c->op(line);
    return true;
}

} // namespace engine

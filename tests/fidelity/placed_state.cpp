// The default-state fixture and the readings of outputs that place it.
#include "placed_state.h"

#include "engine/render.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace fidelity_test {

namespace {

// Default black text, default 1 pt strokes (ten lines across the page) and a default black
// fill: every operator relies on the initial state for colour, width and text rendering.
std::string fixture_content()
{
    // The marker brings its own parentheses, so it is a complete PDF string here, and read() and
    // draw() can find it with a plain search of the decoded stream.
    std::string s = "BT /F1 24 Tf 12 112 Td " + std::string(marker) + " Tj ET\n";
    // The lines stand at y = 40, 46 ... 94 and are 180 pt long each: at 1 pt they print 1800 pt2,
    // at a leaked 0.5 w only half of that, which the ink comparison notices.
    for (int i = 0; i < 10; ++i)
        s += "10 " + std::to_string(40 + 6 * i) + " m 190 " + std::to_string(40 + 6 * i) + " l S\n";
    // One box is filled and one is stroked, so a leaked fill colour and a leaked stroke colour
    // each have something to show on.
    s += "20 10 60 20 re f\n140 10 40 20 re S\n";
    return s;
}

} // namespace

// All pages are alike, which lets compare_placed_pixels() render page 1 of the input whichever
// page an output shows first. With `pages` at 0 the loop adds none.
std::filesystem::path make_default_state_pdf(const std::filesystem::path& file, int pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    // The font is an indirect object, so the pages refer to one font instead of each holding a
    // copy.
    QPDFObjectHandle font = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFPageDocumentHelper doc(pdf);
    for (int i = 0; i < pages; ++i) {
        // The int casts write "200" and "150"; std::to_string of a double would write
        // "200.000000".
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(int(page_w)) +
                                                        " " + std::to_string(int(page_h)) + "] >>");
        QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        res.replaceKey("/Font", fonts);
        page.replaceKey("/Resources", res);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, fixture_content()));
        doc.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    // QPDFWriter gets a pointer into this string, so the string has to stay alive until write() is
    // done.
    const std::string w_name = file.string();
    QPDFWriter w(pdf, w_name.c_str());
    w.write();
    return file;
}

// `content` goes into the page as it is, with no q ... Q added around it. What it sets before "/Fx
// Do" therefore reaches the form, and a caller can build both leaking and well-behaved sheets.
std::filesystem::path make_sheet_pdf(const std::filesystem::path& file, const std::string& content)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf, fixture_content());
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    // The box is the fixture's page size, so the corners that note_first() works out are those of
    // the fixture's page.
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 200 150]"));
    // The form has its own /Font: the page's resources below hold only /XObject, so /F1 could not
    // be found there.
    QPDFObjectHandle form_res = QPDFObjectHandle::newDictionary();
    form_res.replaceKey("/Font", QPDFObjectHandle::newDictionary());
    form_res.getKey("/Font").replaceKey("/F1", font);
    form.getDict().replaceKey("/Resources", form_res);
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 400 300] >>");
    QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
    res.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    res.getKey("/XObject").replaceKey("/Fx", form);
    page.replaceKey("/Resources", res);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.write();
    return file;
}

namespace {

using mat = std::array<double, 6>;

// Matrices are in PDF order (a b c d e f) and act on row vectors, so the order matters: moving by
// 10 and then doubling gives e = 10 * 2 = 20, doubling and then moving gives e = 10.
mat times(const mat& m1, const mat& m2) // m1 then m2
{
    return {m1[0] * m2[0] + m1[1] * m2[2],        m1[0] * m2[1] + m1[1] * m2[3],
            m1[2] * m2[0] + m1[3] * m2[2],        m1[2] * m2[1] + m1[3] * m2[3],
            m1[4] * m2[0] + m1[5] * m2[2] + m2[4], m1[4] * m2[1] + m1[5] * m2[3] + m2[5]};
}

// Integers and reals compare alike ("1" and "1.0"), and an operand that is no number never
// matches.
bool number_is(QPDFObjectHandle h, double v)
{
    return h.isNumber() && std::fabs(h.getNumericValue() - v) < 1e-9;
}

// The state a content stream has changed, by part ("fill", "w", "Tr" ...), as the
// operator that changed it; parts set back to their initial value are not kept.
struct run_state {
    // A part that is present is off its initial value, so an empty map means the initial state.
    // The text kept is what a leak report quotes.
    std::map<std::string, std::string> changed;
    // Kept apart from `changed`, because placing a page has to move the matrix and that is no
    // leak.
    mat ctm{1, 0, 0, 1, 0, 0};
};

// Whether an extended graphics state leaves the state as the initial one.
bool initial_ext_gstate(QPDFObjectHandle d)
{
    // A gs whose name leads to no dictionary counts as changing nothing.
    if (!d.isDictionary())
        return true;
    // An absent key counts as initial; one that is there must hold 1, the initial opacity and line
    // width.
    for (const char* key : {"/CA", "/ca", "/LW"})
        if (d.hasKey(key) && !number_is(d.getKey(key), 1))
            return false;
    for (const char* key : {"/OP", "/op"})
        if (d.hasKey(key) && d.getKey(key).isBool() && d.getKey(key).getBoolValue())
            return false;
    if (d.hasKey("/OPM") && !number_is(d.getKey("/OPM"), 0))
        return false;
    // /Compatible is an older name for /Normal, so both pass.
    if (d.hasKey("/BM") && !d.getKey("/BM").isNameAndEquals("/Normal") && !d.getKey("/BM").isNameAndEquals("/Compatible"))
        return false;
    if (d.hasKey("/SMask") && !d.getKey("/SMask").isNameAndEquals("/None"))
        return false;
    return true;
}

// Runs one content stream. The parser hands over operands first and their operator last; run()
// then updates the state, checks a painting operator or, for a form, starts a nested reader
// through draw(). The findings, the first placement and the state are references to the caller's
// objects, which must outlive the reader.
class reader : public QPDFObjectHandle::ParserCallbacks {
public:
    // `fixture` says the stream holds the marker or is drawn from one that does, so its painting
    // operators are checked. `page_level` says it is page content and not a form; only there can
    // state be noted as unbracketed.
    reader(state_reading& out, std::optional<placement>& first, int page, QPDFObjectHandle resources, bool fixture,
           bool page_level, run_state& state)
        : out_(out), first_(first), page_(page), resources_(resources), fixture_(fixture), page_level_(page_level),
          state_(state)
    {
    }
    // The number of q still open. It is public because read() hands it from one content stream of
    // a page to the next.
    int depth = 0;

    void handleObject(QPDFObjectHandle obj, size_t, size_t) override
    {
        if (!obj.isOperator()) {
            operands_.push_back(obj);
            return;
        }
        const std::string op = obj.getOperatorValue();
        // run() and line() read operands_, so the list may be cleared only afterwards; left
        // uncleared, the operands would pile up on the next operator.
        run(op);
        operands_.clear();
    }
    void handleEOF() override {}

private:
    std::string line(const std::string& op)
    {
        std::string s;
        for (auto& o : operands_)
            s += o.unparse() + " ";
        return s + op;
    }

    // Does two separate things. Outside q ... Q a page's own operator is noted even when it sets
    // the initial value; then the state is updated. "2 Tr" stores the part "Tr", and a later "0
    // Tr" removes it again.
    void set(const std::string& part, const std::string& op, bool initial)
    {
        if (page_level_ && !fixture_ && depth == 0)
            out_.unbracketed.push_back("page " + std::to_string(page_) + ": " + line(op));
        if (initial)
            state_.changed.erase(part);
        else
            state_.changed[part] = line(op);
    }

    bool operand_is(std::size_t i, double v) { return i < operands_.size() && number_is(operands_[i], v); }

    // Every changed part is reported, whether or not the operator uses it, so 'f' also finds "0.5
    // w". With stroke, fill and width changed, the fixture's Tj, S and f give 3 * 3 = 9 leaks.
    void check_paint(const std::string& op)
    {
        if (!fixture_)
            return;
        for (auto& [part, what] : state_.changed) {
            const std::string leak = "page " + std::to_string(page_) + ": '" + op + "' finds " + what;
            // The fixture strokes eleven times, so equal texts are kept once.
            if (std::find(out_.leaks.begin(), out_.leaks.end(), leak) == out_.leaks.end())
                out_.leaks.push_back(leak);
        }
    }

    // Colour counts as initial only when set by "0 g" or "0 G". Operators of other colour spaces
    // always count as a change, even "0 0 0 rg", since the same black may print with other inks.
    void run(const std::string& op)
    {
        static const std::set<std::string> paints{"S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "Tj", "TJ", "'", "\"", "sh"};
        if (op == "q") {
            // The whole state is copied, matrix included, so Q brings back both the changed parts
            // and the position.
            stack_.push_back(state_);
            ++depth;
        } else if (op == "Q") {
            if (!stack_.empty()) {
                state_ = stack_.back();
                stack_.pop_back();
                --depth;
            }
        } else if (op == "cm" && operands_.size() == 6) {
            mat m;
            for (int i = 0; i < 6; ++i)
                m[i] = operands_[i].getNumericValue();
            // The new matrix comes first and the one in force second, as cm asks for; the other
            // way round a scaled placement would land in the wrong place.
            state_.ctm = times(m, state_.ctm);
        } else if (op == "g") {
            set("fill", op, operand_is(0, 0));
        } else if (op == "G") {
            set("stroke", op, operand_is(0, 0));
        } else if (op == "rg" || op == "k" || op == "cs" || op == "sc" || op == "scn") {
            set("fill", op, false);
        } else if (op == "RG" || op == "K" || op == "CS" || op == "SC" || op == "SCN") {
            set("stroke", op, false);
        } else if (op == "w") {
            set("w", op, operand_is(0, 1));
        } else if (op == "d") {
            set("d", op, !operands_.empty() && operands_[0].isArray() && operands_[0].getArrayNItems() == 0);
        } else if (op == "J" || op == "j") {
            set(op, op, operand_is(0, 0));
        } else if (op == "M") {
            set(op, op, operand_is(0, 10));
        } else if (op == "ri") {
            set(op, op, !operands_.empty() && operands_[0].isNameAndEquals("/RelativeColorimetric"));
        } else if (op == "gs") {
            QPDFObjectHandle d;
            if (!operands_.empty() && operands_[0].isName())
                d = resources_.getKey("/ExtGState").getKey(operands_[0].getName());
            set("gs", op, initial_ext_gstate(d));
        } else if (op == "Tr" || op == "Tc" || op == "Tw" || op == "TL" || op == "Ts") {
            set(op, op, operand_is(0, 0));
        } else if (op == "Tz") {
            set(op, op, operand_is(0, 100));
        } else if (op == "Tf") {
            // PDF has no initial font and the fixture selects its own, so Tf is never a leak. It
            // is only noted when the page's own content sets it outside q ... Q.
            if (page_level_ && !fixture_ && depth == 0)
                out_.unbracketed.push_back("page " + std::to_string(page_) + ": " + line(op));
        } else if (paints.count(op)) {
            check_paint(op);
        } else if (op == "Do" && !operands_.empty() && operands_[0].isName()) {
            draw(resources_.getKey("/XObject").getKey(operands_[0].getName()));
        }
    }

    // Anything but a form, such as an image, is passed over. A form that merely wraps another is
    // read too, so the fixture is found at any nesting depth.
    void draw(QPDFObjectHandle x)
    {
        if (!x.isStream() || !x.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
            return;
        const auto data = x.getStreamData(qpdf_dl_all);
        const std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        const bool holds = text.find(marker) != std::string::npos;
        // The form runs on a copy: it inherits the state at the Do, and what it changes ends with
        // it.
        run_state inner = state_;
        QPDFObjectHandle m = x.getDict().getKey("/Matrix");
        if (m.isArray() && m.getArrayNItems() == 6) {
            mat fm;
            for (int i = 0; i < 6; ++i)
                fm[i] = m.getArrayItem(i).getNumericValue();
            // /Matrix maps form space to the space of the caller, so it acts before the matrix in
            // force.
            inner.ctm = times(fm, inner.ctm);
        }
        if (holds) {
            ++out_.placed;
            note_first(x.getDict().getKey("/BBox"), inner.ctm);
        }
        // `holds || fixture_` keeps the check on in forms that the fixture's content draws itself.
        reader r(out_, first_, page_, x.getDict().getKey("/Resources"), holds || fixture_, false, inner);
        QPDFObjectHandle::parseContentStream(x, &r);
    }

public:
    // Only the first call with a proper box has an effect; later placements leave first_ alone.
    void note_first(QPDFObjectHandle box, const mat& ctm)
    {
        if (first_ || !box.isArray() || box.getArrayNItems() != 4)
            return;
        const double x0 = box.getArrayItem(0).getNumericValue(), y0 = box.getArrayItem(1).getNumericValue();
        const double x1 = box.getArrayItem(2).getNumericValue(), y1 = box.getArrayItem(3).getNumericValue();
        double l = 1e9, b = 1e9, r = -1e9, t = -1e9;
        // All four corners are mapped because a turn swaps them: [0 0 200 150] under -1 0 0 -1 220
        // 170 gives left 20, bottom 20, right 220, top 170.
        for (auto [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}}) {
            const double px = x * ctm[0] + y * ctm[2] + ctm[4], py = x * ctm[1] + y * ctm[3] + ctm[5];
            l = std::min(l, px), r = std::max(r, px), b = std::min(b, py), t = std::max(t, py);
        }
        first_ = placement{page_, l, b, r, t, ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]};
    }

private:
    state_reading& out_;
    std::optional<placement>& first_;
    int page_;
    QPDFObjectHandle resources_;
    bool fixture_;
    bool page_level_;
    run_state& state_;
    std::vector<run_state> stack_;
    std::vector<QPDFObjectHandle> operands_;
};

// An exception ends the reading and its text goes into `error`; what was found before it stays in
// the result and in `first`.
state_reading read(const std::filesystem::path& file, std::optional<placement>& first)
{
    state_reading out;
    try {
        QPDF pdf;
        const std::string name = file.string();
        pdf.processFile(name.c_str());
        int n = 0;
        for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            ++n;
            // One state serves all content streams of a page, because PDF runs them as one: a
            // width set in the first is still in force in the second. Each page starts afresh.
            run_state state;
            // getAttribute() also finds resources that the page inherits from the page tree.
            QPDFObjectHandle res = page.getAttribute("/Resources", false);
            int depth = 0;
            for (auto& stream : page.getPageContents()) {
                const auto data = stream.getStreamData(qpdf_dl_all);
                const std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
                const bool holds = text.find(marker) != std::string::npos;
                // The marker is looked for stream by stream, so on a page drawn upon directly the
                // fixture's stream is told from the others. Its origin is the matrix in force
                // where the stream begins.
                if (holds) {
                    ++out.placed;
                    reader(out, first, n, res, true, true, state)
                        .note_first(QPDFObjectHandle::parse("[0 0 200 150]"), state.ctm);
                }
                reader r(out, first, n, res, holds, true, state);
                r.depth = depth;
                QPDFObjectHandle::parseContentStream(stream, &r);
                depth = r.depth;
            }
        }
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

} // namespace

state_reading read_placed_state(const std::filesystem::path& file)
{
    std::optional<placement> first;
    return read(file, first);
}

// The whole file is read even after the first placement is found, and a reading error shows only
// as an empty result if nothing was found before it.
std::optional<placement> first_placement(const std::filesystem::path& file)
{
    std::optional<placement> first;
    read(file, first);
    return first;
}

namespace {

// On the 200 x 150 pt fixture this makes blocks of 50 x 50 pt.
constexpr int grid_x = 4, grid_y = 3;

} // namespace

std::string compare_placed_pixels(const std::filesystem::path& output, const std::filesystem::path& input)
{
    const auto where = first_placement(output);
    if (!where)
        return "the page is not placed";
    const double dpi = 144, k = dpi / 72;
    // The root of the determinant is the scale whatever the turn: 0 1.2 -1.2 0 has determinant
    // 1.44 and scale 1.2.
    const double scale = std::sqrt(std::fabs(where->a * where->d - where->b * where->c));
    engine::page_renderer out_r, in_r;
    out_r.set_colour_management(false);
    in_r.set_colour_management(false);
    if (!out_r.open(output) || !in_r.open(input))
        return "cannot open for rendering";
    const auto size = out_r.page_size(where->page);
    const auto out_px = out_r.render(where->page, dpi, engine::pixel_format::cmyk);
    // At scale 1.2 the input is rendered at 172.8 dpi, so a pixel of it covers the same part of
    // the fixture as an output pixel does.
    const auto in_px = in_r.render(1, dpi * scale, engine::pixel_format::cmyk);
    if (!size || !out_px || !in_px)
        return "cannot render";
    const double det = where->a * where->d - where->b * where->c;
    const double in_k = k * scale;
    // Dividing by the scale keeps the strip 2.5 pt wide on the output; at scale 1.2 that is about
    // 2.08 fixture points.
    const double margin = 2.5 / scale; // fixture points kept off the page edge (anti-aliasing)
    // Per block of the fixture page and plate: the output's ink and the input's ink at the
    // same pixels, in output pt^2.
    std::array<std::array<double, 4>, grid_x * grid_y> out_ink{}, in_ink{};
    // A pixel is 1/2 pt wide at 144 dpi, so a full value of 255 adds 0.25 pt2 of ink.
    const double px = (1 / k) * (1 / k) / 255;
    for (int y = 0; y < out_px->height; ++y)
        for (int x = 0; x < out_px->width; ++x) {
            // Takes the pixel's centre and turns y round, as bitmap rows run down from the top and
            // PDF space runs up.
            const double ox = (x + 0.5) / k, oy = size->height - (y + 0.5) / k;
            const double dx = ox - where->e, dy = oy - where->f;
            // The inverse of the placement's matrix, giving the fixture point under this pixel.
            // For -1 0 0 -1 220 170 the output point (120, 95) gives dx = -100, dy = -75 and so u
            // = 100, v = 75, the middle of the page.
            const double u = (where->d * dx - where->c * dy) / det, v = (-where->b * dx + where->a * dy) / det;
            if (u < margin || v < margin || u > page_w - margin || v > page_h - margin)
                continue;
            const int ix = int(u * in_k), iy = int((page_h - v) * in_k);
            if (ix < 0 || iy < 0 || ix >= in_px->width || iy >= in_px->height)
                continue;
            // Blocks count from the lower left: u = 100, v = 75 falls in row 1, column 2, which is
            // block 1 * 4 + 2 = 6.
            const int block = std::clamp(int(v / page_h * grid_y), 0, grid_y - 1) * grid_x +
                              std::clamp(int(u / page_w * grid_x), 0, grid_x - 1);
            const std::uint8_t* o = out_px->at(x, y);
            const std::uint8_t* i = in_px->at(ix, iy);
            for (int c = 0; c < 4; ++c) {
                out_ink[block][c] += o[c] * px;
                in_ink[block][c] += i[c] * px;
            }
        }
    std::array<double, 4> out_total{}, in_total{};
    for (int b = 0; b < grid_x * grid_y; ++b)
        for (int c = 0; c < 4; ++c) {
            out_total[c] += out_ink[b][c];
            in_total[c] += in_ink[b][c];
        }
    std::ostringstream why;
    // All plates are measured against the input's black, since the fixture prints in black and a
    // share of its empty C, M and Y plates would allow nothing.
    const double tolerance = 0.06 * std::max(1.0, in_total[3]);
    const char* plates = "CMYK";
    for (int c = 0; c < 4; ++c)
        if (std::fabs(out_total[c] - in_total[c]) > tolerance)
            why << plates[c] << " ink " << out_total[c] << " pt2 against " << in_total[c] << "; ";
    // The totals can agree while ink has moved, so each block is compared too. The floor of 4 pt2
    // of the fixture, scaled to the output, lets blocks with little ink differ slightly.
    for (int b = 0; b < grid_x * grid_y; ++b)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(out_ink[b][c] - in_ink[b][c]) > std::max(4.0 * scale * scale, 0.15 * in_ink[b][3]))
                why << "block " << b << " " << plates[c] << " ink " << out_ink[b][c] << " against " << in_ink[b][c]
                    << "; ";
    return why.str();
}

} // namespace fidelity_test

// Drawing on the open page: coordinates, the graphics-state stack, paths, colour, extended
// graphics states and shadings.
#include "engine/engine_state.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace engine {

using detail::num;
using detail::put;

namespace {

// Gives use_resource a list to refer to when there is no document. It fails on the missing
// document before it looks at the list, so the emptiness is never reached.
const std::vector<QPDFObjectHandle> no_objects;

// NaN and both infinities give 0, so +infinity becomes 0 and not 1. Finite values are cut to the
// range: 1.7 gives 1, -0.2 gives 0.
double clamp01(double v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Appends an operator line to the open page; silently nothing when no page is open.
void emit(detail::engine_state& st, std::string_view line)
{
    if (auto* c = st.content("drawing"))
        c->op(line);
}

void emit_path(detail::engine_state& st, std::string_view line)
{
    if (auto* c = st.content("drawing")) {
        // PDF allows no q or state operators between the first piece of a path and its painting,
        // so pending state is written only before the first piece. Later pieces go straight out.
        if (!c->path_open())
            detail::own_drawing(st, 0);
        c->path_op(line);
    }
}

// Does not call own_drawing: the state was settled when the path began, and state operators may
// not stand between the path and its painting operator.
void emit_paint(detail::engine_state& st, std::string_view line)
{
    if (auto* c = st.content("drawing"))
        c->paint_op(line);
}

// Paints the current path by mode; none leaves it built.
void paint_current(detail::engine_state& st, paint mode)
{
    switch (mode) {
    // Fills here are even-odd, so where two subpaths overlap a hole appears. Only clip can paint
    // with the nonzero rule.
    case paint::fill: emit_paint(st, "f*"); break;
    case paint::stroke: emit_paint(st, "S"); break;
    case paint::fill_stroke: emit_paint(st, "B*"); break;
    case paint::none: break;
    }
}

// Keeps the bounding box of the path being built while it is rectangles only (box set);
// any other piece makes it unknown. A clip to it then knows what stays visible.
void note_path_piece(detail::engine_state& st, std::optional<rect> box)
{
    auto* p = st.page();
    if (!p)
        return;
    // Must be asked before the piece itself is written: once the operator is out the path counts
    // as open, and the first piece would no longer look like the first.
    const bool fresh = !p->content.path_open();
    // The box is mapped with the matrix in force now, so rectangles and clips noted under
    // different matrices can be compared in one coordinate system.
    if (box)
        box = detail::transform(*box, st.gs.ctm);
    // A first piece replaces whatever the last path left behind. In a path already begun, one
    // unknown piece makes the box unknown for good: a rectangle added after a line does not bring
    // it back.
    if (fresh || !box || !p->path_rect) {
        p->path_rect = fresh ? box : std::nullopt;
        return;
    }
    auto& r = *p->path_rect;
    // Grows the box to the union: 0..10 and 20..30 across give 0..30, gap included. The box may
    // therefore be larger than the path but never smaller than its rectangles.
    r = {std::min(r.left, box->left), std::min(r.bottom, box->bottom), std::max(r.right, box->right),
         std::max(r.top, box->top)};
}

// "x y op" (path construction), straight into the open page.
void emit_point(detail::engine_state& st, double x, double y, std::string_view op)
{
    note_path_piece(st, std::nullopt);
    detail::number_line line;
    line.add(x);
    line.add(y);
    emit_path(st, line.with(op));
}

void emit_curve(detail::engine_state& st, std::initializer_list<double> values, std::string_view op)
{
    // For "re" the caller has already noted the box; noting an unknown piece here would wipe it
    // out again.
    if (op != "re")
        note_path_piece(st, std::nullopt);
    detail::number_line line;
    for (double v : values)
        line.add(v);
    emit_path(st, line.with(op));
}

// Adds the elliptic arc (radii rx, ry, centre cx, cy) from a0 to a1 degrees, anticlockwise,
// in Bezier pieces of at most 90 degrees, starting with a move to its first point.
void add_arc(detail::engine_state& st, double cx, double cy, double rx, double ry, double a0, double a1)
{
    if (!std::isfinite(a0) || !std::isfinite(a1))
        return;
    // Brings the end angle past the start so the sweep runs anticlockwise: 350 to 10 becomes 350
    // to 370, a sweep of 20 degrees. Sweeps over 360 are then cut to one full turn.
    while (a1 < a0)
        a1 += 360;
    if (a1 - a0 > 360)
        a1 = a0 + 360;
    // The small subtraction keeps rounding noise from adding a piece: a sweep a hair over 270
    // degrees still takes 3 pieces, not 4. Equal angles give one piece of zero length, so the
    // division below is by at least 1.
    const int pieces = std::max(1, static_cast<int>(std::ceil((a1 - a0) / 90.0 - 1e-9)));
    const double step = radians(a1 - a0) / pieces;
    // Length of the control arms for a unit circle, from the usual Bezier arc formula. For a 90
    // degree piece it is about 0.5523, the same constant rounded_rectangle uses.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double t = radians(a0);
    emit_point(st, cx + rx * std::cos(t), cy + ry * std::sin(t), "m");
    for (int i = 0; i < pieces; ++i) {
        const double t1 = t + step;
        const double c0 = std::cos(t), s0 = std::sin(t), c1 = std::cos(t1), s1 = std::sin(t1);
        // The inner control points lie on the tangents at both ends: forward from the start angle,
        // backward from the end angle. Working on the unit circle and scaling by rx and ry
        // afterwards turns the circle into an ellipse.
        emit_curve(st,
                   {cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), cx + rx * (c1 + k * s1), cy + ry * (s1 - k * c1),
                    cx + rx * c1, cy + ry * s1},
                   "c");
        t = t1;
    }
}

std::string numbers(std::span<const double> values)
{
    std::string s = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            s += ' ';
        s += num(values[i]);
    }
    return s + "]";
}

QPDFObjectHandle number_array(std::initializer_list<double> values)
{
    std::vector<QPDFObjectHandle> items;
    // Reals are written with at most 4 decimals and without trailing zeros, so 1/255 is stored as
    // 0.0039. Keys made from such objects see the rounded values.
    for (double v : values)
        items.push_back(QPDFObjectHandle::newReal(v, 4, true));
    return QPDFObjectHandle::newArray(items);
}

QPDFObjectHandle cmyk_array(cmyk8 c)
{
    return number_array({c.c / 255.0, c.m / 255.0, c.y / 255.0, c.k / 255.0});
}

// An exponential (type 2) function from c0 to c1 over 0..1.
QPDFObjectHandle blend_function(QPDFObjectHandle c0, QPDFObjectHandle c1)
{
    QPDFObjectHandle f = QPDFObjectHandle::newDictionary();
    f.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(2));
    f.replaceKey("/Domain", number_array({0, 1}));
    f.replaceKey("/C0", c0);
    f.replaceKey("/C1", c1);
    // Exponent 1 makes the blend linear: at 0.5 each component is halfway between c0 and c1.
    f.replaceKey("/N", QPDFObjectHandle::newInteger(1));
    return f;
}

// Stores a document-wide object once per key; returns its id.
int keep_once(detail::engine_state& st, std::vector<QPDFObjectHandle>& objects, std::map<std::string, int>& keys,
              const std::string& key, QPDFObjectHandle obj)
{
    // A known key returns the earlier id and drops obj, so the key must hold everything that makes
    // two objects different.
    if (auto it = keys.find(key); it != keys.end())
        return it->second;
    // An indirect object lets many pages refer to one copy. The id is the index in the list, and
    // as entries are only appended here, ids handed out earlier keep their meaning.
    objects.push_back(st.doc->pdf->makeIndirectObject(obj));
    const int id = static_cast<int>(objects.size()) - 1;
    keys.emplace(key, id);
    return id;
}

// Puts document object `id` in the open page's resources and writes "<name> <op>".
bool use_resource(detail::engine_state& st, const char* what, const std::vector<QPDFObjectHandle>& objects, int id,
                  detail::resource_kind kind, const char* op)
{
    // The id is checked before it is used as an index, and the page before a resource is added. On
    // each failure path the operator is left out and the result is false.
    if (!st.doc || id < 0 || id >= static_cast<int>(objects.size()))
        return st.fail(std::string(what) + ": there is no " + std::to_string(id) + " in this document");
    if (!st.page())
        return st.fail(std::string(what) + ": no page is open");
    const std::string name = st.add_resource(kind, objects[static_cast<std::size_t>(id)]);
    if (name.empty())
        return false;
    emit(st, name + " " + op);
    return true;
}

} // namespace

namespace detail {

void emit_color(engine_state& st, bool fill)
{
    if (!st.page())
        return;
    // The number of values picks the operator, not the device space kept in the state: one is gray
    // or a spot tint, three RGB, four CMYK.
    const auto& v = fill ? st.gs.fill : st.gs.stroke;
    // Records whether the stream now differs from the initial black, so that setting black again
    // clears the mark.
    note_change(st, fill ? changed_fill : changed_stroke, !initial_color(st.gs, v));
    std::string line;
    switch (v.size()) {
    case 1:
        // A selected spot colour applies only to single values; with three or four it is ignored.
        // An index outside this document's list falls back to gray. The space has to be named in
        // the page's resources before cs or CS can use it.
        if (st.gs.spot >= 0 && st.doc && st.gs.spot < static_cast<int>(st.doc->spots.size())) {
            std::string name = st.add_resource(resource_kind::color_space, st.doc->spots[st.gs.spot]);
            if (name.empty())
                return;
            line = name + (fill ? " cs " : " CS ") + num(clamp01(v[0])) + (fill ? " scn" : " SCN");
        } else {
            line = num(clamp01(v[0])) + (fill ? " g" : " G");
        }
        break;
    case 3:
        for (double c : v)
            put(line, clamp01(c));
        line += fill ? "rg" : "RG";
        break;
    case 4:
        for (double c : v)
            put(line, clamp01(c));
        line += fill ? "k" : "K";
        break;
    default: st.fail("a colour needs 1, 3 or 4 values, not " + std::to_string(v.size())); return;
    }
    emit(st, line);
}

gstate_id create_ext_gstate(engine_state& st, const ext_gstate& g)
{
    if (!st.doc) {
        st.fail("create_ext_gstate: no output document");
        return -1;
    }
    return guarded(st, "create_ext_gstate", -1, [&] {
        static const char* intents[] = {"/AbsoluteColorimetric", "/Perceptual", "/RelativeColorimetric",
                                        "/Saturation"};
        // The key first: a state the document has is found without building it again.
        std::string key;
        // Members left unset stay out of both the key and the dictionary, so applying the state
        // leaves them as they were. Values enter the key after clamping, so intents 3 and 7 share
        // a state. Overprint mode on with intent 2 alone gives "OPM1RI2".
        if (g.fill_alpha)
            key += "ca" + num(clamp01(*g.fill_alpha));
        if (g.stroke_alpha)
            key += "CA" + num(clamp01(*g.stroke_alpha));
        if (g.overprint_fill)
            key += *g.overprint_fill ? "op1" : "op0";
        if (g.overprint_stroke)
            key += *g.overprint_stroke ? "OP1" : "OP0";
        if (g.overprint_mode)
            key += "OPM" + std::to_string(*g.overprint_mode ? 1 : 0);
        if (g.rendering_intent)
            key += "RI" + std::to_string(std::clamp(*g.rendering_intent, 0, 3));
        if (auto it = st.doc->ext_gstate_keys.find(key); it != st.doc->ext_gstate_keys.end())
            return it->second;
        QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
        d.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
        if (g.fill_alpha)
            d.replaceKey("/ca", QPDFObjectHandle::newReal(clamp01(*g.fill_alpha), 4, true));
        if (g.stroke_alpha)
            d.replaceKey("/CA", QPDFObjectHandle::newReal(clamp01(*g.stroke_alpha), 4, true));
        if (g.overprint_fill)
            d.replaceKey("/op", QPDFObjectHandle::newBool(*g.overprint_fill));
        if (g.overprint_stroke)
            d.replaceKey("/OP", QPDFObjectHandle::newBool(*g.overprint_stroke));
        if (g.overprint_mode)
            d.replaceKey("/OPM", QPDFObjectHandle::newInteger(*g.overprint_mode ? 1 : 0));
        if (g.rendering_intent)
            d.replaceKey("/RI", QPDFObjectHandle::newName(intents[std::clamp(*g.rendering_intent, 0, 3)]));
        const gstate_id id = keep_once(st, st.doc->ext_gstates, st.doc->ext_gstate_keys, key, d);
        // ext_gstate_values runs parallel to ext_gstates, so that one id finds both the PDF object
        // and the members it sets. apply_ext_gstate and set_ext_gstate index it without a check of
        // its own size.
        if (st.doc->ext_gstate_values.size() < st.doc->ext_gstates.size())
            st.doc->ext_gstate_values.push_back(g);
        return id;
    });
}

namespace {

// The members of an extended graphics state that differ from the initial state.
std::uint32_t ext_changes(const ext_gstate& g)
{
    // A member set to its initial value counts as unchanged: a fill alpha of 1 gives no bit, 0.5
    // gives changed_fill_alpha.
    std::uint32_t bits = 0;
    if (g.fill_alpha && clamp01(*g.fill_alpha) != 1)
        bits |= changed_fill_alpha;
    if (g.stroke_alpha && clamp01(*g.stroke_alpha) != 1)
        bits |= changed_stroke_alpha;
    if (g.overprint_fill && *g.overprint_fill)
        bits |= changed_overprint_fill;
    if (g.overprint_stroke && *g.overprint_stroke)
        bits |= changed_overprint_stroke;
    if (g.overprint_mode && *g.overprint_mode)
        bits |= changed_overprint_mode;
    // Intent 2 is RelativeColorimetric in the table of create_ext_gstate, which is the PDF
    // default.
    if (g.rendering_intent && std::clamp(*g.rendering_intent, 0, 3) != 2)
        bits |= changed_intent;
    return bits;
}

// The members of an extended graphics state it sets.
std::uint32_t ext_members(const ext_gstate& g)
{
    return (g.fill_alpha ? changed_fill_alpha : 0u) | (g.stroke_alpha ? changed_stroke_alpha : 0u) |
           (g.overprint_fill ? changed_overprint_fill : 0u) | (g.overprint_stroke ? changed_overprint_stroke : 0u) |
           (g.overprint_mode ? changed_overprint_mode : 0u) | (g.rendering_intent ? changed_intent : 0u);
}

constexpr std::uint32_t ext_bits = changed_fill_alpha | changed_stroke_alpha | changed_overprint_fill |
                                   changed_overprint_stroke | changed_overprint_mode | changed_intent;

// Covers just the parts write_tracked_state can write. When true, there is nothing to repeat in a
// fresh stream and the level can start out as synced.
bool tracked_is_initial(const engine_state& st)
{
    const graphics_state& g = st.gs;
    return initial_color(g, g.fill) && initial_color(g, g.stroke) && g.line_width == 1 && g.dash.empty() &&
           ext_changes(g.ext) == 0;
}

std::string dash_operator(const std::vector<double>& values, double phase)
{
    // With no values the phase is forced to 0, so solid is written as "[] 0 d" whatever phase was
    // asked for.
    return numbers(values) + " " + num(values.empty() ? 0 : phase) + " d";
}

// Applies extended graphics state g: its name in the page's resources and "gs".
bool apply_ext_gstate(engine_state& st, gstate_id g)
{
    if (!use_resource(st, "set_ext_gstate", st.doc ? st.doc->ext_gstates : no_objects, g, resource_kind::ext_gstate,
                      "gs"))
        return false;
    const ext_gstate& values = st.doc->ext_gstate_values[static_cast<std::size_t>(g)];
    const std::uint32_t members = ext_members(values), changes = ext_changes(values);
    // Doubling the bit visits each flag from changed_fill_alpha up to changed_intent, so the
    // extended-state flags must be single bits within that range. Members not set keep their mark;
    // a member set to its initial value has its mark cleared.
    for (std::uint32_t bit = changed_fill_alpha; bit <= changed_intent; bit <<= 1)
        if (members & bit)
            note_change(st, bit, (changes & bit) != 0);
    return true;
}

// Writes the tracked state that differs from the initial state, except the parts in skip,
// into the content stream (whose state is the initial one, or already the tracked one).
void write_tracked_state(engine_state& st, std::uint32_t skip)
{
    const graphics_state& g = st.gs;
    // Parts in skip are about to be set by the caller, so writing their old value first would be
    // wasted. emit_color records the change itself; width and dash need the explicit note_change.
    if (!(skip & changed_fill) && !initial_color(g, g.fill))
        emit_color(st, true);
    if (!(skip & changed_stroke) && !initial_color(g, g.stroke))
        emit_color(st, false);
    if (!(skip & changed_width) && g.line_width != 1) {
        emit(st, num(g.line_width) + " w");
        note_change(st, changed_width, true);
    }
    if (!(skip & changed_dash) && !g.dash.empty()) {
        emit(st, dash_operator(g.dash, g.dash_phase));
        note_change(st, changed_dash, true);
    }
    // All extended members go out as one combined state built from the tracked values, however
    // many calls set them. create_ext_gstate returns an existing one when the document has it.
    if (!(skip & ext_bits) && ext_changes(g.ext) != 0)
        apply_ext_gstate(st, create_ext_gstate(st, g.ext));
}

} // namespace

bool initial_color(const graphics_state& g, const std::vector<double>& v)
{
    // Clamps as emit_color does, so a gray of -1 counts as black. A selected spot colour never
    // counts as initial, nor does black given as RGB or CMYK, since those leave another colour
    // space in force.
    return g.spot < 0 && v.size() == 1 && clamp01(v[0]) == 0;
}

void note_change(engine_state& st, std::uint32_t part, bool changed)
{
    if (auto* p = st.page()) {
        // The last level describes the innermost q in force. Its bits tell where the stream
        // differs from the initial state, which is what initial_state_operators has to undo.
        auto& now = p->levels.back().changed;
        now = changed ? (now | part) : (now & ~part);
    }
}

// Call before writing a state operator, with the part it sets, or with 0 before plain drawing. It
// keeps the engine's settings inside a q of its own, so that concat can end them without touching
// the caller's level.
void own_drawing(engine_state& st, std::uint32_t setting)
{
    auto* p = st.page();
    if (!p)
        return;
    const bool synced = p->levels.back().synced;
    // The own q is opened only at the top level, once, and only if something will be set inside
    // it. Drawing with an untouched initial state gets no q. Inside a caller's q the settings go
    // there, as that q already contains them.
    if (p->open_saves == 0 && !p->own_open && (setting != 0 || !synced)) {
        p->content.op("q");
        p->own_open = true;
        // The copy gives the own q a level of its own, so marking it synced below leaves the outer
        // level as it was.
        p->levels.push_back(p->levels.back());
    }
    if (!synced) {
        // Marks the innermost level only. When a caller's q ends, its level is popped and the
        // outer one may be unsynced again; the state is then written once more at the next
        // drawing.
        p->levels.back().synced = true;
        write_tracked_state(st, setting);
    }
}

void close_own_drawing(engine_state& st)
{
    auto* p = st.page();
    // A Q written while the caller has a save open would close the caller's q instead, and one
    // written after a clip would lose that clip. In both cases the own q stays.
    if (!p || !p->own_open || p->own_kept || p->open_saves != 0)
        return;
    p->content.op("Q");
    p->own_open = false;
    if (p->levels.size() > 1)
        p->levels.pop_back();
    // The stream is back at the initial state; the tracked state is written again when drawn with.
    p->levels.back() = {0, tracked_is_initial(st)};
}

std::string initial_state_operators(engine_state& st)
{
    auto* p = st.page();
    // An opacity set around a placed page is asked for the page's content (a faded page):
    // it stays; everything else is set back.
    const std::uint32_t changed = p ? p->levels.back().changed & ~(changed_fill_alpha | changed_stroke_alpha) : 0;
    if (!changed)
        return {};
    // The operators that set each part back, in the order they are written.
    static constexpr std::pair<std::uint32_t, const char*> operators[] = {
        {changed_fill, "0 g "},    {changed_stroke, "0 G "},   {changed_width, "1 w "},
        {changed_dash, "[] 0 d "}, {changed_render, "0 Tr "}, {changed_spacing, "0 Tc "},
        {changed_scale, "100 Tz "},
    };
    // The text is returned, not written, and the change marks stay as they are. A changed fill and
    // dash give "0 g [] 0 d ".
    std::string ops;
    for (const auto& [part, op] : operators)
        if (changed & part)
            ops += op;
    if (changed & ext_bits) {
        // Only members that really changed are set back. Setting the alphas here too would cancel
        // the opacity that is meant to stay.
        ext_gstate initial;
        if (changed & changed_overprint_fill)
            initial.overprint_fill = false;
        if (changed & changed_overprint_stroke)
            initial.overprint_stroke = false;
        if (changed & changed_overprint_mode)
            initial.overprint_mode = 0;
        if (changed & changed_intent)
            initial.rendering_intent = 2;
        const gstate_id id = create_ext_gstate(st, initial);
        if (id >= 0)
            ops += st.add_resource(resource_kind::ext_gstate, st.doc->ext_gstates[static_cast<std::size_t>(id)]) +
                   " gs ";
    }
    return ops;
}

void note_save(engine_state& st)
{
    // Levels mirror the nesting of q in the stream: the inner level starts with what the outer one
    // had, as q itself does.
    if (auto* p = st.page())
        p->levels.push_back(p->levels.back());
}

void note_restore(engine_state& st)
{
    // The bottom level is never popped, because the other functions use levels.back() without
    // checking for an empty list.
    if (auto* p = st.page(); p && p->levels.size() > 1)
        p->levels.pop_back();
}

void start_page_state(engine_state& st)
{
    // A new page starts with the initial state in its stream, while the tracked state may carry
    // over settings. If it does, the level starts unsynced and own_drawing writes them before the
    // first drawing.
    if (auto* p = st.page())
        p->levels = {{0, tracked_is_initial(st)}};
}

} // namespace detail

// ---- coordinates and state

void pdf_engine::save_state()
{
    auto& st = *state_;
    auto* p = st.page();
    if (!p)
        return;
    // A selection not yet written is written where it is next drawn with, inside this q
    // or after it.
    p->content.op("q");
    // The saved graphics state, the level and open_saves must grow together here and shrink
    // together in restore_state. The saved copy includes the matrix and the clip box, which Q also
    // takes back in the stream.
    st.saved.push_back(st.gs);
    detail::note_save(st);
    ++p->open_saves;
}

void pdf_engine::restore_state()
{
    auto& st = *state_;
    auto* p = st.page();
    if (!p || p->open_saves == 0 || st.saved.empty())
        return; // an unbalanced restore is ignored
    p->content.op("Q");
    st.gs = st.saved.back();
    st.saved.pop_back();
    detail::note_restore(st);
    --p->open_saves;
}

void pdf_engine::translate(double x, double y)
{
    concat({1, 0, 0, 1, x, y});
}

void pdf_engine::rotate(double degrees, double origin_x, double origin_y)
{
    // Moves the origin to the given point and turns the axes there; it does not turn the existing
    // page content about that point. At 90 degrees the point (1, 0) lands on (origin_x, origin_y +
    // 1).
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    concat({c, s, -s, c, origin_x, origin_y});
}

void pdf_engine::concat(const matrix& m)
{
    if (state_->page()) {
        // The coordinates change for what follows at the top level, the caller's own state
        // does not: the engine's own q closes first.
        detail::close_own_drawing(*state_);
        // The new matrix applies first, then the old one, as cm does. The tracked copy must follow
        // each cm, since note_path_piece maps its boxes with it. A cm inside an own q that closes
        // later would be undone in the stream but not here.
        state_->gs.ctm = detail::multiply(m, state_->gs.ctm);
    }
    detail::number_line line;
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
        line.add(v);
    emit(*state_, line.with("cm"));
}

// ---- paths

void pdf_engine::move_to(double x, double y)
{
    emit_point(*state_, x, y, "m");
}
void pdf_engine::line_to(double x, double y)
{
    emit_point(*state_, x, y, "l");
}

void pdf_engine::curve_to(double x1, double y1, double x2, double y2, double x3, double y3)
{
    emit_curve(*state_, {x1, y1, x2, y2, x3, y3}, "c");
}

void pdf_engine::curve_to_v(double x2, double y2, double x3, double y3)
{
    // The current point serves as the first control point.
    emit_curve(*state_, {x2, y2, x3, y3}, "v");
}

void pdf_engine::curve_to_y(double x1, double y1, double x3, double y3)
{
    // The end point serves as the second control point as well.
    emit_curve(*state_, {x1, y1, x3, y3}, "y");
}

void pdf_engine::close_path(paint mode)
{
    auto& st = *state_;
    switch (mode) {
    // The h closes the subpath before filling; "s" and "b*" do the closing themselves. With none
    // the path is closed but stays under construction, so more pieces, a clip or paint_path can
    // follow.
    case paint::fill: emit_paint(st, "h f*"); break;
    case paint::stroke: emit_paint(st, "s"); break;
    case paint::fill_stroke: emit_paint(st, "b*"); break;
    case paint::none: emit_path(st, "h"); break;
    }
}

void pdf_engine::paint_path(paint mode)
{
    paint_current(*state_, mode);
}

void pdf_engine::rectangle(double x, double y, double w, double h, paint mode)
{
    // Negative sizes are allowed: x 10 with w -4 covers 6..10. Only the noted box is put in order;
    // the operator gets the values as given. The note has to come before the piece is written.
    note_path_piece(*state_, rect{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)});
    emit_curve(*state_, {x, y, w, h}, "re");
    paint_current(*state_, mode);
}

void pdf_engine::rounded_rectangle(double x, double y, double w, double h, double r, paint mode)
{
    // Turns negative sizes into positive ones from the opposite corner, because the corner
    // arithmetic below assumes x and y are the lower left.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    // The radius cannot exceed half the shorter side: a 10 by 4 box with radius 3 gets 2. A radius
    // of zero or NaN fails the test below and draws a plain rectangle, which also keeps its box
    // known for a later clip.
    r = std::min({std::fabs(r), w / 2, h / 2});
    if (!(r > 0)) {
        rectangle(x, y, w, h, mode);
        return;
    }
    auto& st = *state_;
    // Control points lie this far from the corner along each edge; for radius 10 that is about
    // 4.48. The path runs anticlockwise from the lower edge.
    const double k = r * (1 - 0.5522847498); // control-point offset from the corner
    emit_point(st, x + r, y, "m");
    emit_point(st, x + w - r, y, "l");
    emit_curve(st, {x + w - k, y, x + w, y + k, x + w, y + r}, "c");
    emit_point(st, x + w, y + h - r, "l");
    emit_curve(st, {x + w, y + h - k, x + w - k, y + h, x + w - r, y + h}, "c");
    emit_point(st, x + r, y + h, "l");
    emit_curve(st, {x + k, y + h, x, y + h - k, x, y + h - r}, "c");
    emit_point(st, x, y + r, "l");
    emit_curve(st, {x, y + k, x + k, y, x + r, y}, "c");
    emit_path(st, "h");
    paint_current(st, mode);
}

void pdf_engine::circle(double cx, double cy, double r, paint mode)
{
    add_arc(*state_, cx, cy, r, r, 0, 360);
    emit_path(*state_, "h");
    paint_current(*state_, mode);
}

// w and h are full widths, hence the halving. The closing h joins the arc's ends with a straight
// line, not through the centre.
void pdf_engine::chord(double cx, double cy, double w, double h, double a0, double a1, paint mode)
{
    add_arc(*state_, cx, cy, w / 2, h / 2, a0, a1);
    emit_path(*state_, "h");
    paint_current(*state_, mode);
}

// Leaves the arc open and unpainted; it shows only after paint_path or close_path. Since add_arc
// begins with a move, it starts a new subpath and does not join an earlier line.
void pdf_engine::arc(double cx, double cy, double w, double h, double a0, double a1)
{
    add_arc(*state_, cx, cy, w / 2, h / 2, a0, a1);
}

void pdf_engine::triangle(double x1, double y1, double x2, double y2, double x3, double y3, paint mode)
{
    auto& st = *state_;
    emit_point(st, x1, y1, "m");
    emit_point(st, x2, y2, "l");
    emit_point(st, x3, y3, "l");
    emit_path(st, "h");
    paint_current(st, mode);
}

void pdf_engine::clip(clip_rule rule, paint also)
{
    auto& st = *state_;
    auto* c = st.content("clip");
    if (!c)
        return;
    if (!c->path_open()) {
        st.fail("clip: there is no path to clip with");
        return;
    }
    if (auto* p = st.page(); p && p->path_rect) {
        // Drawing stays inside the clip's box from here on (as far as a rectangle says).
        const rect r = *p->path_rect;
        // The first clip starts from its own box, and later ones intersect: 0..10 with 5..20
        // leaves 5..10. Boxes that do not meet give left greater than right, meaning nothing is
        // visible. A clip path of unknown shape leaves the box unchanged, which then still
        // encloses the visible area.
        rect& clip = st.gs.clip ? *st.gs.clip : st.gs.clip.emplace(r);
        clip = {std::max(clip.left, r.left), std::max(clip.bottom, r.bottom), std::min(clip.right, r.right),
                std::min(clip.top, r.top)};
    }
    // A clip inside the engine's own q holds to the end of the page: that q stays open.
    if (auto* p = st.page(); p && p->own_open && p->open_saves == 0)
        p->own_kept = true;
    // W only marks the path; the clip takes effect after the painting operator that follows, so
    // what is painted here is not cut by it. With none, "n" ends the path without paint. The rule
    // also governs the fill.
    const bool eo = rule == clip_rule::even_odd;
    std::string line = eo ? "W* " : "W ";
    switch (also) {
    case paint::none: line += "n"; break;
    case paint::fill: line += eo ? "f*" : "f"; break;
    case paint::stroke: line += "S"; break;
    case paint::fill_stroke: line += eo ? "B*" : "B"; break;
    }
    c->paint_op(line);
}

void pdf_engine::set_line_width(double pt)
{
    auto& st = *state_;
    // Called before the new width is stored and written: the own q must come before the operator,
    // and other pending settings are written with it. Naming the width keeps its old value from
    // being written first.
    detail::own_drawing(st, detail::changed_width);
    // The sign is dropped, so -2 draws as 2, and a value that is not finite becomes the default 1.
    st.gs.line_width = std::isfinite(pt) ? std::fabs(pt) : 1;
    emit(st, num(st.gs.line_width) + " w");
    detail::note_change(st, detail::changed_width, st.gs.line_width != 1);
}

void pdf_engine::set_dash(std::span<const double> pattern, double phase)
{
    std::vector<double> values;
    bool any = false;
    for (double v : pattern) {
        // Signs are dropped and values that are not finite become 0, so {-3, 2} is kept as {3, 2}
        // and {0, 0} becomes solid.
        values.push_back(std::isfinite(v) ? std::fabs(v) : 0);
        any = any || values.back() > 0;
    }
    if (!any) // an all-zero pattern is not allowed in PDF: solid
        values.clear();
    auto& st = *state_;
    detail::own_drawing(st, detail::changed_dash);
    st.gs.dash = values;
    st.gs.dash_phase = std::isfinite(phase) ? phase : 0;
    emit(st, detail::dash_operator(values, st.gs.dash_phase));
    // Going back to solid clears the mark, so nothing needs to be set back later.
    detail::note_change(st, detail::changed_dash, !values.empty());
}

void pdf_engine::set_dash(std::string_view pattern, double phase)
{
    std::vector<double> values;
    std::string token;
    auto flush = [&] {
        if (!token.empty()) {
            char* end = nullptr;
            double v = std::strtod(token.c_str(), &end);
            // A token counts only if it is a number to its last character, so "3, x 2" gives {3,
            // 2}. Runs of separators make no empty tokens, and text without numbers ends as a
            // solid line.
            if (end && *end == '\0')
                values.push_back(v);
            token.clear();
        }
    };
    for (char ch : pattern) {
        if (ch == ',' || ch == ' ' || ch == '\t')
            flush();
        else
            token += ch;
    }
    flush();
    set_dash(std::span<const double>(values), phase);
}

// ---- colour

void pdf_engine::set_color_space(device_space space)
{
    // Writes nothing to the page. Dropping the spot selection makes later single values plain gray
    // again.
    state_->gs.space = space;
    state_->gs.spot = -1;
}

device_space pdf_engine::color_space() const
{
    return state_->gs.space;
}

void pdf_engine::set_fill_color(std::span<const double> values)
{
    // Other pending settings are written first, while the fill is skipped because emit_color
    // writes the new one right after. The stroke setter works the same way with its own flag.
    detail::own_drawing(*state_, detail::changed_fill);
    state_->gs.fill.assign(values.begin(), values.end());
    detail::emit_color(*state_, true);
}

void pdf_engine::set_stroke_color(std::span<const double> values)
{
    detail::own_drawing(*state_, detail::changed_stroke);
    state_->gs.stroke.assign(values.begin(), values.end());
    detail::emit_color(*state_, false);
}

void pdf_engine::set_fill_color(std::initializer_list<double> values)
{
    set_fill_color(std::span<const double>(values.begin(), values.size()));
}

void pdf_engine::set_stroke_color(std::initializer_list<double> values)
{
    set_stroke_color(std::span<const double>(values.begin(), values.size()));
}

colorspace_id pdf_engine::create_spot_color(std::string_view name, std::array<double, 4> cmyk,
                                            std::string_view tint_code)
{
    auto& st = *state_;
    if (!st.doc) {
        st.fail("create_spot_color: no output document");
        return -1;
    }
    if (name.empty()) {
        st.fail("create_spot_color: a spot colour needs a name");
        return -1;
    }
    const std::string key(name);
    // The name alone identifies a spot colour. A second call with the same name returns the first
    // definition, and its cmyk and tint code are not looked at.
    if (auto it = st.doc->spot_names.find(key); it != st.doc->spot_names.end())
        return it->second;
    return detail::guarded(st, "create_spot_color", -1, [&] {
        // A DeviceN space of the one colorant, its tint turned into CMYK by a calculator
        // function (t times each component), with a Separation of the same colorant
        // attached as that colorant's description: the plate is the colorant's either way.
        const std::array<double, 4> v = {clamp01(cmyk[0]), clamp01(cmyk[1]), clamp01(cmyk[2]), clamp01(cmyk[3])};
        std::string code(tint_code);
        // A caller's own tint code is used as it stands, braces included; it must take one number
        // and leave four.
        if (code.empty()) {
            code = "{";
            for (std::size_t i = 0; i < v.size(); ++i) {
                // The tint t lies under the i components already pushed, so "i index" copies it.
                // For {0, 1, 0, 0} the code is "{0 1 index 0 0 5 4 roll pop}".
                const std::string depth = std::to_string(i) + " index";
                code += v[i] == 0 ? std::string("0") : v[i] == 1 ? depth : depth + " " + num(v[i]) + " mul";
                code += ' ';
            }
            // The stack now holds t c m y k. The roll brings t to the top, and pop leaves just the
            // four components.
            code += "5 4 roll pop}";
        }
        QPDFObjectHandle tint = QPDFObjectHandle::newStream(st.doc->pdf.get(), code);
        QPDFObjectHandle tint_dict = tint.getDict();
        tint_dict.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(4));
        tint_dict.replaceKey("/Domain", number_array({0, 1}));
        tint_dict.replaceKey("/Range", number_array({0, 1, 0, 1, 0, 1, 0, 1}));

        const QPDFObjectHandle colorant = QPDFObjectHandle::newName("/" + key);
        QPDFObjectHandle separation = QPDFObjectHandle::newArray();
        separation.appendItem(QPDFObjectHandle::newName("/Separation"));
        separation.appendItem(colorant);
        separation.appendItem(QPDFObjectHandle::newName("/DeviceCMYK"));
        // The description's alternate colour in 8-bit components, cut toward zero.
        auto eighth = [](double c) { return std::trunc(c * 255) / 255; };
        separation.appendItem(blend_function(number_array({0, 0, 0, 0}),
                                             number_array({eighth(v[0]), eighth(v[1]), eighth(v[2]), eighth(v[3])})));
        QPDFObjectHandle colorants = QPDFObjectHandle::newDictionary();
        colorants.replaceKey("/" + key, separation);
        QPDFObjectHandle attributes = QPDFObjectHandle::newDictionary();
        attributes.replaceKey("/Colorants", colorants);

        QPDFObjectHandle names = QPDFObjectHandle::newArray();
        names.appendItem(colorant);
        QPDFObjectHandle cs = QPDFObjectHandle::newArray();
        cs.appendItem(QPDFObjectHandle::newName("/DeviceN"));
        cs.appendItem(names);
        cs.appendItem(QPDFObjectHandle::newName("/DeviceCMYK"));
        cs.appendItem(st.doc->pdf->makeIndirectObject(tint));
        cs.appendItem(attributes);
        return keep_once(st, st.doc->spots, st.doc->spot_names, key, cs);
    });
}

bool pdf_engine::use_spot_color_space(colorspace_id cs)
{
    auto& st = *state_;
    if (!st.doc || cs < 0 || cs >= static_cast<int>(st.doc->spots.size()))
        return st.fail("use_spot_color_space: no spot colour " + std::to_string(cs));
    // Only selects the colour, for fill and stroke alike; nothing is written until a tint is set.
    // The id belongs to the current document.
    st.gs.spot = cs;
    return true;
}

void pdf_engine::set_fill_tint(double tint)
{
    set_fill_color({tint});
}
void pdf_engine::set_stroke_tint(double tint)
{
    set_stroke_color({tint});
}

gstate_id pdf_engine::create_ext_gstate(const ext_gstate& g)
{
    return detail::create_ext_gstate(*state_, g);
}

bool pdf_engine::set_ext_gstate(gstate_id g)
{
    auto& st = *state_;
    // A bad id must not reach the values list below. use_resource is called here just for its
    // error message, as it fails on the same conditions.
    if (!st.doc || g < 0 || g >= static_cast<int>(st.doc->ext_gstates.size()))
        return use_resource(st, "set_ext_gstate", st.doc ? st.doc->ext_gstates : no_objects, g,
                            detail::resource_kind::ext_gstate, "gs");
    const ext_gstate& values = st.doc->ext_gstate_values[static_cast<std::size_t>(g)];
    detail::own_drawing(st, detail::ext_members(values));
    if (!detail::apply_ext_gstate(st, g))
        return false;
    // Tracked only after the state was really applied, and only for members it sets. An alpha of
    // 0.5 followed by a state with overprint alone leaves both tracked, so rewriting the state
    // later restores both.
    ext_gstate& now = st.gs.ext;
    if (values.fill_alpha)
        now.fill_alpha = values.fill_alpha;
    if (values.stroke_alpha)
        now.stroke_alpha = values.stroke_alpha;
    if (values.overprint_fill)
        now.overprint_fill = values.overprint_fill;
    if (values.overprint_stroke)
        now.overprint_stroke = values.overprint_stroke;
    if (values.overprint_mode)
        now.overprint_mode = values.overprint_mode;
    if (values.rendering_intent)
        now.rendering_intent = values.rendering_intent;
    return true;
}

namespace {
// The number of coordinates must fit the type: four for axial (2), six for radial (3). No page has
// to be open, since the shading belongs to the document.
shading_id make_shading(detail::engine_state& st, int type, std::initializer_list<double> coords, cmyk8 from, cmyk8 to,
                        bool e0, bool e1)
{
    if (!st.doc) {
        st.fail("create_shading: no output document");
        return -1;
    }
    return detail::guarded(st, "create_shading", -1, [&] {
        QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
        d.replaceKey("/ShadingType", QPDFObjectHandle::newInteger(type));
        d.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceCMYK"));
        d.replaceKey("/Coords", number_array(coords));
        d.replaceKey("/Function", blend_function(cmyk_array(from), cmyk_array(to)));
        d.replaceKey("/Extend",
                     QPDFObjectHandle::newArray({QPDFObjectHandle::newBool(e0), QPDFObjectHandle::newBool(e1)}));
        // The dictionary's own text is the key, taken while it is still a direct object. Shadings
        // that differ only beyond the fourth decimal therefore share one id.
        return keep_once(st, st.doc->shadings, st.doc->shading_keys, d.unparse(), d);
    });
}
} // namespace

shading_id pdf_engine::create_axial_shading(double sx, double sy, double ex, double ey, cmyk8 from, cmyk8 to,
                                            bool extend_start, bool extend_end)
{
    return make_shading(*state_, 2, {sx, sy, ex, ey}, from, to, extend_start, extend_end);
}

shading_id pdf_engine::create_radial_shading(double sx, double sy, double r0, double ex, double ey, double r1,
                                             cmyk8 from, cmyk8 to, bool extend_start, bool extend_end)
{
    // PDF does not allow negative radii, so their sign is dropped.
    return make_shading(*state_, 3, {sx, sy, std::fabs(r0), ex, ey, std::fabs(r1)}, from, to, extend_start, extend_end);
}

bool pdf_engine::apply_shading(shading_id s)
{
    auto& st = *state_;
    // Setting 0 writes pending state, such as an opacity, before painting. The sh operator needs
    // no path: it paints the whole current clip area, so a clip set beforehand limits the
    // gradient.
    detail::own_drawing(st, 0);
    return use_resource(st, "apply_shading", st.doc ? st.doc->shadings : no_objects, s, detail::resource_kind::shading,
                        "sh");
}

} // namespace engine

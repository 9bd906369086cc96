// Text: fonts, measuring and writing. Fonts come from fontconfig and FreeType; text is written
// as glyph ids under Identity-H, and every font is embedded as a subset before the document is
// written. Widths, ascent and descent use the same advances that drawing uses (no kerning).
#include "engine/engine_state.h"
#include "engine/fonts.h"
#include "engine/fonts_embed.h"
#include "engine/fonts_face.h"
#include "engine/loader_tables.h"
#include "engine/text_layout.h"

#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace engine {
namespace {

// A font selected with set_font: the face that family and style bits matched.
struct font_entry {
    std::string family; // as asked for
    std::shared_ptr<font_face> face;
    bool slanted = false;  // italic asked for, the family has no italic face
    bool replaced = false; // the family is not installed: the default font stands in
};

// Engine-wide: fonts by id, and the lookups that make repeated set_font calls cheap.
struct text_engine final : detail::extension {
    std::vector<font_entry> fonts; // index = font_id
    std::map<std::tuple<std::string, int, int, bool>, font_id> by_request;
    std::map<std::pair<std::filesystem::path, int>, std::shared_ptr<font_face>> faces;
    // Requests as the callers spelled them (family, style bits), found without folding case:
    // jobs ask for the same few fonts over and over.
    std::vector<std::tuple<std::string, std::int64_t, font_id>> asked;
};

// Per document: the embedded fonts, one per face.
struct text_document final : detail::extension {
    std::map<const font_face*, std::unique_ptr<embedded_font>> fonts;
    // The same fonts in the order the document first used them: they are finished (their
    // objects made) in this order, so a file does not depend on where the faces were loaded.
    std::vector<embedded_font*> first_used;
    // Character spacing and scaling are graphics state that q/Q restores: once any text of the
    // document used them, each new text object states them.
    bool spacing_used = false;
    double written_spacing = 0, written_scale = 100; // as stated in the open text object
    // What notes have told does not print as typed in each font (tell_unshown): the
    // characters, and the texts (their numbers left out) that named them.
    std::set<std::pair<const font_face*, char32_t>> told;
    std::map<const font_face*, std::set<std::u32string>> told_texts;
    // The text check_text was last given: its pieces written next are not told again.
    std::u32string checked;
    bool told_no_font = false; // a text was not printed for want of a font
};

text_engine& engine_fonts(detail::engine_state& st)
{
    if (!st.text_engine_data)
        st.text_engine_data = std::make_unique<text_engine>();
    return static_cast<text_engine&>(*st.text_engine_data);
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The font id for a family and style bits; < 0 with last_error set when no font is usable.
font_id find_font(detail::engine_state& st, std::string_view family, std::int64_t style)
{
    text_engine& te = engine_fonts(st);
    for (const auto& [asked_family, asked_style, id] : te.asked)
        if (asked_style == style && asked_family == family)
            return id;
    auto remember = [&](font_id id) {
        if (te.asked.size() < 64)
            te.asked.emplace_back(std::string(family), style, id);
        return id;
    };
    const auto key = std::make_tuple(lower(family), style_weight(style), style_width_class(style), style_italic(style));
    if (auto it = te.by_request.find(key); it != te.by_request.end())
        return remember(it->second);
    std::string error;
    const auto file = match_font(family, style, &error);
    if (!file) {
        st.fail("set_font: " + error);
        return -1;
    }
    auto& face = te.faces[{file->path, file->index}];
    if (!face) {
        face = font_face::open(*file, &error);
        if (!face) {
            te.faces.erase({file->path, file->index});
            st.fail("set_font: " + error);
            return -1;
        }
    }
    // A family without an italic face is slanted when italic is asked for, as the other
    // styles of the family would show it.
    const bool slanted = style_italic(style) && !file->italic && !face->italic() && face->italic_angle() == 0;
    const bool replaced = !family.empty() && !installed_family(family);
    te.fonts.push_back({std::string(family), face, slanted, replaced});
    const font_id id = static_cast<font_id>(te.fonts.size()) - 1;
    te.by_request.emplace(key, id);
    return remember(id);
}

const font_entry* font_of(const detail::engine_state& st, font_id id)
{
    if (!st.text_engine_data || id < 0)
        return nullptr;
    const auto& te = static_cast<const text_engine&>(*st.text_engine_data);
    return id < static_cast<font_id>(te.fonts.size()) ? &te.fonts[static_cast<std::size_t>(id)] : nullptr;
}

// The embedded font of a face in the open document; registers the subsetting step with the
// document the first time.
text_document& document_text(detail::engine_state& st)
{
    auto& doc = *st.doc;
    if (!doc.text_data) {
        doc.text_data = std::make_unique<text_document>();
        doc.before_write.push_back([](detail::engine_state& s) {
            if (!s.doc || !s.doc->text_data)
                return true;
            auto& td = static_cast<text_document&>(*s.doc->text_data);
            for (embedded_font* font : td.first_used) {
                std::string error;
                if (!font->finish(&error))
                    return s.fail(error);
            }
            // The subsetter's code (about 1 MiB) has done its work for this document: it
            // is not held through the write, which is when the document holds the most.
            if (!td.first_used.empty())
                release_library_code("libharfbuzz-subset.so");
            return true;
        });
    }
    return static_cast<text_document&>(*doc.text_data);
}

embedded_font& document_font(detail::engine_state& st, const std::shared_ptr<font_face>& face)
{
    text_document& td = document_text(st);
    auto& slot = td.fonts[face.get()];
    if (!slot) {
        slot = std::make_unique<embedded_font>(*st.doc->pdf, face);
        td.first_used.push_back(slot.get());
    }
    return *slot;
}

// Control characters (line ends, tabs) are neither measured, drawn nor tested for glyphs.
bool control(char32_t c)
{
    return c < 0x20 || c == 0x7F;
}

// Characters that only steer how text around them is shown (a soft hyphen, joiners, direction
// marks, variation selectors, a byte-order mark): a text without shaping shows none of them,
// and a font need not have glyphs for them.
bool ignorable(char32_t c)
{
    if (c < 0xAD)
        return false;
    return c == 0xAD || c == 0x34F || c == 0x61C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5) ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Letters of the scripts written from right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko ...).
bool right_to_left(char32_t c)
{
    return (c >= 0x590 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// What the engine draws of a text: neither control nor ignorable characters (a paragraph
// keeps its line ends). *unusual tells whether the text held characters that do not print as
// typed whatever the font (controls, U+FFFD for bytes that were not UTF-8, right-to-left
// letters); *dropped receives the controls left out.
std::u32string printable(std::u32string_view all, bool* unusual = nullptr, bool line_ends = false,
                         std::u32string* dropped = nullptr)
{
    std::u32string text;
    text.reserve(all.size());
    bool odd = false;
    for (char32_t c : all) {
        if (control(c) && !(line_ends && (c == U'\r' || c == U'\n'))) {
            odd = true;
            if (dropped)
                *dropped += c;
            continue;
        }
        if (c >= 0xAD) {
            if (ignorable(c))
                continue;
            odd = odd || c == 0xFFFD || right_to_left(c);
        }
        text += c;
    }
    if (unusual)
        *unusual = odd;
    return text;
}

// The combining marks of the Latin, Greek and Cyrillic letters (accents, cedillas, dots).
bool combining(char32_t c)
{
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// A combining mark the font has no glyph for joins the letter before it where Unicode has the
// two as one character the font has: "e" and U+0301 print as "é" (a text from a system that
// stores its file names decomposed). Marks the font has stay as they are.
void compose_marks(const font_face& face, std::u32string& text)
{
    if (std::ranges::none_of(text, combining))
        return;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        hb_codepoint_t both = 0;
        if (combining(c) && !out.empty() && !face.has_glyph(c) && hb_unicode_compose(unicode, out.back(), c, &both) &&
            face.has_glyph(both)) {
            out.back() = both;
            continue;
        }
        out += c;
    }
    text = std::move(out);
}

// What write_text draws of a text in a font.
std::u32string printable(const font_face& face, std::u32string_view all, bool* unusual = nullptr,
                         std::u32string* dropped = nullptr)
{
    std::u32string text = printable(all, unusual, false, dropped);
    compose_marks(face, text);
    return text;
}

// "U+03A9"
std::string code_point(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// A text as the notes quote it: on one line, the first characters of a long one.
std::string quote_of(std::u32string_view text)
{
    constexpr std::size_t shown = 60;
    std::u32string q(text.substr(0, shown));
    for (char32_t& c : q)
        if (control(c))
            c = U' ';
    if (text.size() > shown)
        q += U'\u2026';
    return "\"" + u32_to_utf8(q) + "\"";
}

// A text as told once: its runs of digits are one mark, so that a text which differs from page
// to page only in its numbers (a page number, a sheet count, a date) is one text.
std::u32string without_numbers(std::u32string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text)
        if (c < U'0' || c > U'9')
            out += c;
        else if (out.empty() || out.back() != U'#')
            out += U'#';
    return out;
}

// Tells what of a text does not print as typed in a font: characters the font has no glyph
// for, the controls left out, U+FFFD standing for bytes that could not be read, right-to-left
// letters written left to right. `chars` are the characters drawn in that font, `named` the text
// the note quotes (the whole text the user gave). Each font's first few texts are told, later
// ones only when they bring a character not told yet: texts that change with every record of a
// long run give a handful of notes, not one each.
void tell_unshown(detail::engine_state& st, const font_face& face, std::u32string_view chars, std::u32string_view named)
{
    constexpr std::size_t texts_told = 5;
    constexpr char32_t rtl_key = 0x110000; // beyond Unicode: right-to-left letters as such
    std::u32string missing, controls;
    bool unreadable = false, rtl = false;
    for (char32_t c : chars) {
        if (control(c)) {
            if (controls.find(c) == std::u32string::npos)
                controls += c;
        } else if (c == 0xFFFD)
            unreadable = true;
        else if (ignorable(c))
            continue;
        else {
            rtl = rtl || right_to_left(c);
            if (!face.has_glyph(c) && missing.find(c) == std::u32string::npos)
                missing += c;
        }
    }
    text_document& td = document_text(st);
    if (missing.empty() && controls.empty() && !unreadable && !rtl)
        return;
    auto& texts = td.told_texts[&face];
    bool news = texts.size() < texts_told && texts.insert(without_numbers(named)).second;
    auto tell = [&](char32_t key) { news = td.told.insert({&face, key}).second || news; };
    for (char32_t c : missing + controls)
        tell(c);
    if (unreadable)
        tell(0xFFFD);
    if (rtl)
        tell(rtl_key);
    if (!news)
        return;

    std::vector<std::string> parts;
    if (!missing.empty()) {
        constexpr std::size_t listed = 8;
        std::string list;
        for (std::size_t i = 0; i < missing.size() && i < listed; ++i) {
            const char32_t one[] = {missing[i], 0};
            list += (i ? ", \"" : "\"") + u32_to_utf8(one) + "\" (" + code_point(missing[i]) + ")";
        }
        if (missing.size() > listed)
            list += " and " + std::to_string(missing.size() - listed) + " more";
        parts.push_back("the font has no glyph for " + list + (missing.size() == 1 ? ", which prints" : ", which print") +
                        " as a blank or an empty box");
    }
    if (unreadable)
        parts.push_back("U+FFFD stands in it for characters that could not be read (not valid UTF-8)");
    if (!controls.empty()) {
        std::string list;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const char32_t c = controls[i];
            list += (i == 0 ? "" : i + 1 == controls.size() ? " and " : ", ");
            list += c == U'\t'                 ? std::string("tab")
                    : c == U'\n' || c == U'\r' ? "line break (" + code_point(c) + ")"
                                                : "control character " + code_point(c);
        }
        parts.push_back("its " + list + (controls.size() == 1 ? " is" : " are") + " left out");
    }
    if (rtl)
        parts.push_back("its right-to-left letters are written from left to right, each on its own");
    std::string note = "The text " + quote_of(named) + " does not print as typed in the font " + face.family() + ": ";
    for (std::size_t i = 0; i < parts.size(); ++i)
        note += (i ? "; " : "") + parts[i];
    note += ".";
    if (std::ranges::find(st.warnings, note) == st.warnings.end())
        st.warnings.push_back(std::move(note));
}

// A note among the document's warnings, once.
void note(detail::engine_state& st, std::string text)
{
    if (std::ranges::find(st.warnings, text) == st.warnings.end())
        st.warnings.push_back(std::move(text));
}

// The selected font when text can be written now; nullptr (and last_error) otherwise. A text
// of a document that no font could be selected for is not printed, and the user is told.
const font_entry* font_for_writing(detail::engine_state& st, const char* what, std::string_view utf8)
{
    const font_entry* font = font_of(st, st.gs.font);
    if (!font) {
        if (st.doc && !std::exchange(document_text(st).told_no_font, true))
            note(st, "The text " + quote_of(utf8_to_u32(utf8)) +
                         " and every later text without a font are not printed: no font could be selected.");
        st.fail(std::string(what) + ": no font is selected");
        return nullptr;
    }
    return st.content(what) ? font : nullptr;
}

bool clip_or_invisible(text_render mode)
{
    return static_cast<int>(mode) >= 3;
}

// Underline and strike-out lines under and through a text drawn at (x, y), painted like the
// text (filled, outlined or both). Invisible and clipping text gets none: a path there would
// end the text object, and with it the clip that text written letter by letter builds.
void draw_decorations(detail::engine_state& st, const font_face& face, std::int64_t style, bool underline,
                      bool strikeout, double x, double y, double width, double size)
{
    const bool single = underline || (style & font_style::underline);
    const bool twice = (style & font_style::double_underline) != 0;
    const bool strike = strikeout || (style & font_style::strikeout);
    if ((!single && !twice && !strike) || width == 0 || size <= 0 || clip_or_invisible(st.gs.render))
        return;
    auto* c = st.content("write_text");
    if (!c)
        return;
    const char* paint_op = st.gs.render == text_render::stroke        ? "S"
                           : st.gs.render == text_render::fill_stroke ? "B"
                                                                      : "f";
    auto bar = [&](double bottom, double height) {
        std::string line;
        detail::put(line, x);
        detail::put(line, bottom);
        detail::put(line, width);
        detail::put(line, height);
        line += "re";
        c->path_op(line);
        c->paint_op(paint_op);
    };
    const double thick = face.underline_thickness() * size;
    const double under = y + face.underline_position() * size - thick / 2;
    if (single || twice)
        bar(under, thick);
    if (twice)
        bar(under - 2 * thick, thick);
    if (strike) {
        const double s_thick = face.strikeout_thickness() * size;
        bar(y + face.strikeout_position() * size - s_thick, s_thick);
    }
}

// Writes one piece of text in the current text state; the caller has checked font and page.
// *missing is set when the font lacks a glyph for one of the characters.
bool draw_text(detail::engine_state& st, const font_entry& font, std::u32string_view text, double x, double y,
               bool underline = false, bool strikeout = false, bool* missing = nullptr)
{
    auto* c = st.content("write_text");
    if (!c)
        return false;
    embedded_font& embedded = document_font(st, font.face);
    const std::string name = st.add_resource(detail::resource_kind::font, embedded.font_object());
    if (name.empty())
        return false;
    const detail::graphics_state& gs = st.gs;
    const bool fresh = !c->text_open();
    if (fresh)
        detail::own_drawing(st, detail::changed_text);
    c->begin_text();
    if (fresh || c->text_font != gs.font || c->text_size != gs.font_size) {
        c->text_op(name + " " + detail::num(gs.font_size) + " Tf");
        c->text_font = gs.font;
        c->text_size = gs.font_size;
    }
    if (c->text_render_mode != static_cast<int>(gs.render)) {
        c->text_op(std::to_string(static_cast<int>(gs.render)) + " Tr");
        c->text_render_mode = static_cast<int>(gs.render);
        detail::note_change(st, detail::changed_render, gs.render != text_render::fill);
    }
    text_document& td = document_text(st);
    if (gs.char_spacing != 0 || gs.horizontal_scaling != 100)
        td.spacing_used = true;
    if (td.spacing_used &&
        (fresh || td.written_spacing != gs.char_spacing || td.written_scale != gs.horizontal_scaling)) {
        c->text_op(detail::num(gs.char_spacing) + " Tc " + detail::num(gs.horizontal_scaling) + " Tz");
        detail::note_change(st, detail::changed_spacing, gs.char_spacing != 0);
        detail::note_change(st, detail::changed_scale, gs.horizontal_scaling != 100);
        td.written_spacing = gs.char_spacing;
        td.written_scale = gs.horizontal_scaling;
    }
    std::string line = font.slanted ? "1 0 0.2126 1 " : "1 0 0 1 "; // 12 degrees
    detail::put(line, x);
    detail::put(line, y);
    line += "Tm ";
    line += embedded.encode(text, missing);
    line += " Tj";
    c->text_op(line);
    const bool decorated = underline || strikeout ||
                           (gs.font_style & (font_style::underline | font_style::double_underline |
                                             font_style::strikeout)) != 0;
    if (decorated) {
        const double width =
            font.face->text_width(text, gs.font_size, gs.char_spacing) * gs.horizontal_scaling / 100.0;
        draw_decorations(st, *font.face, gs.font_style, underline, strikeout, x, y, width, gs.font_size);
    }
    return true;
}

} // namespace

font_id pdf_engine::set_font(std::string_view family, std::int64_t style, double size, bool, int)
{
    auto& st = *state_;
    // Every font is embedded and text is always Unicode: the embedding flag and the code
    // page are accepted as the callers pass them.
    const font_id id = detail::guarded(st, "set_font", -1, [&] { return find_font(st, family, style); });
    if (id < 0) {
        if (st.doc)
            note(st, (family.empty() ? std::string("No font could be selected: ")
                                     : "The font \"" + std::string(family) + "\" could not be used: ") +
                         (st.last_error.starts_with("set_font: ") ? st.last_error.substr(10) : st.last_error));
        return -1;
    }
    if (st.doc && font_of(st, id)->replaced)
        note(st, "The font \"" + std::string(family) + "\" is not installed: its texts are printed in " +
                     font_of(st, id)->face->family() + ".");
    st.gs.font = id;
    st.gs.font_size = std::isfinite(size) ? std::max(0.0, size) : 0.0;
    st.gs.font_style = style;
    return id;
}

double pdf_engine::text_width(std::string_view utf8) const
{
    const auto& st = *state_;
    const font_entry* font = font_of(st, st.gs.font);
    if (!font)
        return 0;
    return font->face->text_width(printable(*font->face, utf8_to_u32(utf8)), st.gs.font_size, st.gs.char_spacing) *
           st.gs.horizontal_scaling / 100.0;
}

double pdf_engine::ascent() const
{
    const font_entry* font = font_of(*state_, state_->gs.font);
    return font ? font->face->ascent() * state_->gs.font_size : 0;
}

double pdf_engine::descent() const
{
    const font_entry* font = font_of(*state_, state_->gs.font);
    return font ? font->face->descent() * state_->gs.font_size : 0;
}

void pdf_engine::set_text_render(text_render mode)
{
    state_->gs.render = mode;
}
text_render pdf_engine::text_render_mode() const
{
    return state_->gs.render;
}
void pdf_engine::set_char_spacing(double pt)
{
    state_->gs.char_spacing = std::isfinite(pt) ? pt : 0;
}

bool pdf_engine::write_text(double x, double y, std::string_view utf8)
{
    auto& st = *state_;
    const font_entry* font = font_for_writing(st, "write_text", utf8);
    if (!font)
        return false;
    if (!std::isfinite(x) || !std::isfinite(y))
        return st.fail("write_text: the position is not a number");
    return detail::guarded(st, "write_text", false, [&] {
        const std::u32string typed = utf8_to_u32(utf8);
        bool unusual = false, missing = false;
        std::u32string dropped;
        const std::u32string text = printable(*font->face, typed, &unusual, &dropped);
        // An empty text draws nothing, and puts no font without glyphs in the file.
        if (!text.empty() && !draw_text(st, *font, text, x, y, false, false, &missing))
            return false;
        // The pieces of a text given to check_text were told of with it.
        if ((unusual || missing) && document_text(st).checked.find(typed) == std::u32string::npos)
            tell_unshown(st, *font->face, text + dropped, typed);
        return true;
    });
}

void pdf_engine::check_text(std::string_view utf8)
{
    auto& st = *state_;
    const font_entry* font = font_of(st, st.gs.font);
    if (!font || !st.doc)
        return;
    detail::guarded(st, "check_text", false, [&] {
        std::u32string typed = utf8_to_u32(utf8), dropped;
        tell_unshown(st, *font->face, printable(*font->face, typed, nullptr, &dropped) + dropped, typed);
        document_text(st).checked = std::move(typed);
        return true;
    });
}

int pdf_engine::first_missing_glyph(font_id id, std::string_view utf8) const
{
    const font_entry* font = font_of(*state_, id);
    if (!font) {
        state_->fail("first_missing_glyph: no font " + std::to_string(id));
        return -1;
    }
    const std::u32string text = utf8_to_u32(utf8);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!control(text[i]) && !ignorable(text[i]) && !font->face->has_glyph(text[i]))
            return static_cast<int>(i);
    return -1;
}

bool pdf_engine::write_paragraph(double x, double y, double width, double height, para_align align,
                                 std::string_view formatted)
{
    auto& st = *state_;
    const font_entry* start_font = font_for_writing(st, "write_paragraph", formatted);
    if (!start_font)
        return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width))
        return st.fail("write_paragraph: the position or width is not a number");
    return detail::guarded(st, "write_paragraph", false, [&] {
        text_style start;
        start.family = start_font->family;
        start.font_style = st.gs.font_style;
        start.size = st.gs.font_size;
        start.char_spacing = st.gs.char_spacing;
        start.leading = st.gs.leading;
        start.horizontal_scale = st.gs.horizontal_scaling;

        // Styles name fonts by family and bits; the start style keeps the font selected.
        // A family that cannot be found at all keeps the font in force.
        const font_id start_id = st.gs.font;
        auto id_for = [&](const text_style& s) -> font_id {
            if (s.family == start.family && s.font_style == start.font_style)
                return start_id;
            const font_id id = find_font(st, s.family, s.font_style);
            return id >= 0 ? id : start_id;
        };
        auto font_for = [&](const text_style& s) { return font_of(st, id_for(s)); };
        paragraph_metrics metrics;
        metrics.width = [&](const text_style& s, std::u32string_view t) {
            return font_for(s)->face->text_width(t, s.size);
        };
        metrics.ascent = [&](const text_style& s) { return font_for(s)->face->ascent() * s.size; };
        metrics.descent = [&](const text_style& s) { return font_for(s)->face->descent() * s.size; };
        // (start_font points into the font table, which selecting the paragraph's fonts may move.)
        const font_face* start_face = start_font->face.get();
        // Controls other than line ends and ignorable characters are not drawn, as in write_text.
        const std::u32string typed = utf8_to_u32(formatted);
        std::u32string dropped;
        bool unusual = false;
        const std::u32string kept = printable(typed, &unusual, true, &dropped);
        const paragraph_layout layout = layout_paragraph(kept, start, x, y, width, height,
                                                         static_cast<paragraph_align>(static_cast<int>(align)),
                                                         metrics);

        // The paragraph's own font, colour and spacing changes end with it.
        const detail::graphics_state outer = st.gs;
        auto* c = st.content("write_paragraph");
        save_state();
        std::vector<double> fill_in_force;
        double line_width_in_force = -1;
        bool missing = false;
        // What was drawn in each font, for the note on what does not print as typed.
        std::vector<std::pair<const font_face*, std::u32string>> drawn{{start_face, dropped}};
        for (const paragraph_run& run : layout.runs) {
            st.gs.font = id_for(run.style);
            const font_entry* font = font_of(st, st.gs.font);
            st.gs.font_style = run.style.font_style;
            st.gs.font_size = run.style.size;
            st.gs.char_spacing = run.style.char_spacing;
            st.gs.horizontal_scaling = run.style.horizontal_scale;
            if (run.style.fill != fill_in_force) {
                fill_in_force = run.style.fill;
                std::vector<double> fill = outer.fill;
                if (fill_in_force.size() == 1 && outer.spot < 0)
                    fill = {1.0 - fill_in_force[0] / 100.0}; // a black percentage as grey
                else if (!fill_in_force.empty()) {
                    fill.clear();
                    for (double v : fill_in_force)
                        fill.push_back(v / 100.0);
                }
                st.gs.fill = fill;
                detail::emit_color(st, true);
            }
            if (run.style.line_width != line_width_in_force) {
                line_width_in_force = run.style.line_width;
                st.gs.line_width = line_width_in_force >= 0 ? line_width_in_force : outer.line_width;
                c->op(detail::num(st.gs.line_width) + " w");
                detail::note_change(st, detail::changed_width, st.gs.line_width != 1);
            }
            if (run.text.find_first_not_of(U' ') == std::u32string::npos && !run.style.underline)
                continue; // blanks between justified words: nothing to draw
            if (!draw_text(st, *font, run.text, run.x, run.baseline, run.style.underline, run.style.strikeout,
                           &missing))
                break;
            if (unusual || missing) {
                auto in_font = std::ranges::find(drawn, font->face.get(), &decltype(drawn)::value_type::first);
                if (in_font == drawn.end())
                    in_font = drawn.insert(drawn.end(), {font->face.get(), {}});
                in_font->second += run.text;
            }
        }
        restore_state();
        st.gs = outer;
        if (unusual || missing)
            for (const auto& [face, chars] : drawn)
                tell_unshown(st, *face, chars, typed);
        if (!layout.complete)
            return st.fail("write_paragraph: the text does not fit into the height");
        return true;
    });
}

std::vector<std::string> pdf_engine::system_font_families()
{
    return system_font_family_names();
}

} // namespace engine

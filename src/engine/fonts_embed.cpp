/*
 * Turns text into hex strings for a PDF content stream and later writes the font those strings
 * refer to. encode() records in used_ the glyph behind each code it emits, and finish() reads that
 * map to build the subset, the widths and the ToUnicode map. The Type0 object exists from
 * construction on, so pages can refer to it long before finish() fills it in. finish() therefore
 * has to run after the last encode() and before the document is written. HarfBuzz cuts the subset,
 * while names and metrics come from the font_face.
 */
#include "engine/fonts_embed.h"

#include <hb-subset.h>
#include <hb.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace engine {
namespace {

const char hex_digits[] = "0123456789ABCDEF";

void append_hex4(std::string& out, unsigned v)
{
    // Takes the low 16 bits, highest digit first: 0x24 gives "0024". Higher bits are dropped, so
    // callers pass values that fit.
    const char digits[4] = {hex_digits[(v >> 12) & 15], hex_digits[(v >> 8) & 15], hex_digits[(v >> 4) & 15],
                            hex_digits[v & 15]};
    out.append(digits, 4);
}

// The UTF-16BE hex of a code point, as a ToUnicode CMap writes it.
std::string utf16_hex(char32_t c)
{
    std::string out;
    if (c >= 0x10000) {
        // Above the 16-bit range a surrogate pair is written: U+1F600 leaves v = 0xF600, whose
        // upper ten bits give D83D and lower ten DE00, so the result is "D83DDE00".
        const char32_t v = c - 0x10000;
        append_hex4(out, 0xD800 + (v >> 10));
        append_hex4(out, 0xDC00 + (v & 0x3FF));
    } else {
        append_hex4(out, c);
    }
    return out;
}

// Owns the HarfBuzz objects of one finish() run, so that each early return releases what was made
// so far. The destroy functions accept null, which covers members not reached yet.
struct hb_owner {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_subset_input_t* input = nullptr;
    hb_face_t* subset = nullptr;
    hb_blob_t* result = nullptr;
    ~hb_owner()
    {
        hb_blob_destroy(result);
        hb_face_destroy(subset);
        hb_subset_input_destroy(input);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

QPDFObjectHandle real(double v)
{
    // Three decimals at most, with trailing zeros trimmed.
    return QPDFObjectHandle::newReal(v, 3, true);
}

// entries: (code, character) in code order.
std::string to_unicode_cmap(const std::vector<std::pair<unsigned, char32_t>>& entries)
{
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 entries become blocks of 100, 100 and
    // 50. With no entries the CMap has no block at all.
    for (std::size_t i = 0; i < entries.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            cmap += '<';
            append_hex4(cmap, entries[k].first);
            cmap += "> <" + utf16_hex(entries[k].second) + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

} // namespace

embedded_font::embedded_font(QPDF& pdf, std::shared_ptr<const font_face> face) : pdf_(pdf), face_(std::move(face))
{
    // Indirect from the start, so that its object number stays the same when finish() adds the
    // remaining keys.
    type0_ = pdf_.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 >>"));
}

// The first character to reach a code supplies its ToUnicode value. If space and no-break space
// share a glyph, the one written first is what text extraction returns for both.
std::string embedded_font::encode(std::u32string_view text, bool* missing)
{
    std::string out;
    bool lacked = false;
    out.reserve(text.size() * 4 + 2);
    out += '<';
    for (char32_t c : text) {
        const bool bmp = c < 0x10000;
        // seen_ holds code + 1, so 1 means code 0, the missing glyph, and has to report the lack
        // again on each use. Characters above U+FFFF bypass the table and take the full path each
        // time.
        if (const std::uint32_t seen = bmp ? seen_.get(c) : 0; seen != 0) {
            lacked = lacked || seen == 1;
            append_hex4(out, seen - 1);
            continue;
        }
        const unsigned glyph = face_->glyph(c);
        // Identity-H reads two bytes per code, hence the 16-bit mask.
        const unsigned code = face_->code(glyph) & 0xFFFF;
        // A missing glyph is recorded with character 0, which keeps it out of the ToUnicode map.
        auto [it, added] = used_.try_emplace(code, use{glyph, glyph ? c : 0});
        if (!added && it->second.unicode == 0 && glyph != 0)
            it->second.unicode = c;
        if (bmp)
            seen_.set(c, code + 1);
        lacked = lacked || glyph == 0;
        append_hex4(out, code);
    }
    out += '>';
    // Set but never cleared here, so one flag can collect the result of several calls; the caller
    // initialises it.
    if (missing && lacked)
        *missing = true;
    return out;
}

bool embedded_font::finish(std::string* error)
{
    // used_ only grows, so an equal count means no new code since the last run. A failure is
    // remembered too and returned with its reason, without trying again.
    if (subset_count_ > 0 && finished_glyphs_ == used_.size()) {
        if (!finish_ok_ && error)
            *error = finish_error_;
        return finish_ok_;
    }
    ++subset_count_;
    finished_glyphs_ = used_.size();
    // Stays false until the last step, so any early return leaves a failed state behind.
    finish_ok_ = false;
    auto fail = [&](std::string why) {
        finish_error_ = std::move(why);
        if (error)
            *error = finish_error_;
        return false;
    };

    hb_owner hb;
    hb.blob = hb_blob_create_from_file_or_fail(face_->path().c_str());
    if (!hb.blob)
        return fail("The font file " + face_->path().string() + " could not be read.");
    hb.face = hb_face_create(hb.blob, static_cast<unsigned>(face_->index()));
    hb.input = hb_subset_input_create_or_fail();
    if (!hb.face || !hb.input)
        return fail("Out of memory while embedding a font.");
    hb_set_t* glyphs = hb_subset_input_glyph_set(hb.input);
    // Glyph 0 is kept even when unused, because characters the font lacks are drawn with it.
    hb_set_add(glyphs, 0);
    std::uint32_t hash = 2166136261u;
    for (const auto& [code, u] : used_) {
        hb_set_add(glyphs, u.glyph);
        hash = (hash ^ u.glyph) * 16777619u;
    }
    // The codes already written into page content stand for the original glyph ids. If the subset
    // renumbered its glyphs, that text would show the wrong ones.
    hb_subset_input_set_flags(hb.input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb.subset = hb_subset_or_fail(hb.face, hb.input);
    if (!hb.subset)
        return fail("The font " + face_->postscript_name() + " could not be subset for embedding.");
    hb.result = hb_face_reference_blob(hb.subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(hb.result, &length);
    if (!data || length == 0)
        return fail("The font " + face_->postscript_name() + " could not be subset for embedding.");

    const std::string ps = face_->postscript_name();
    for (char c : ps)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Six letters taken from the hash as base-26 digits, lowest first: 27 would give "BBAAAA". The
    // hash runs over the glyphs in code order and then the name, so the same input yields the same
    // tag.
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    const std::string base_font = "/" + tag + "+" + ps;
    // PDF font metrics use 1000 units per em: with 2048 units, an advance of 1024 becomes 500.
    const double scale = 1000.0 / face_->units_per_em();
    const bool cff = face_->is_cff();

    QPDFObjectHandle file = pdf_.newStream(std::string(data, length));
    if (cff)
        file.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/OpenType"));
    else
        file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(length));

    const font_face::bbox box = face_->font_bbox();
    int flags = 4; // symbolic: the glyphs are addressed by id, not by a standard encoding
    if (face_->fixed_pitch())
        flags |= 1;
    if (face_->italic() || face_->italic_angle() != 0)
        flags |= 64;
    QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
    descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName(base_font));
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(flags));
    QPDFObjectHandle bbox = QPDFObjectHandle::newArray();
    for (int v : {box.x_min, box.y_min, box.x_max, box.y_max})
        bbox.appendItem(QPDFObjectHandle::newInteger(std::lround(v * scale)));
    descriptor.replaceKey("/FontBBox", bbox);
    descriptor.replaceKey("/ItalicAngle", real(face_->italic_angle()));
    // Ascent, descent and cap height arrive as fractions of the em, so they take the factor 1000
    // and not scale.
    descriptor.replaceKey("/Ascent", real(face_->ascent() * 1000));
    descriptor.replaceKey("/Descent", real(face_->descent() * 1000));
    descriptor.replaceKey("/CapHeight", real(face_->cap_height() * 1000));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(face_->bold() ? 120 : 80));
    descriptor.replaceKey(cff ? "/FontFile3" : "/FontFile2", file);

    // Widths by code, consecutive codes grouped: c [w1 w2 ...].
    QPDFObjectHandle widths = QPDFObjectHandle::newArray();
    QPDFObjectHandle run;
    // Codes 36, 37 and 40 give [36 [w w] 40 [w]]: 36 differs from -1 and opens a run, 37 continues
    // it, and 40 closes it and opens the next. The last run is appended after the loop.
    long next = -1;
    for (const auto& [code, u] : used_) {
        if (static_cast<long>(code) != next) {
            if (run.isInitialized())
                widths.appendItem(run);
            widths.appendItem(QPDFObjectHandle::newInteger(code));
            run = QPDFObjectHandle::newArray();
        }
        run.appendItem(real(face_->advance(u.glyph) * scale));
        next = static_cast<long>(code) + 1;
    }
    if (run.isInitialized())
        widths.appendItem(run);

    QPDFObjectHandle cid = QPDFObjectHandle::newDictionary();
    cid.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    cid.replaceKey("/Subtype", QPDFObjectHandle::newName(cff ? "/CIDFontType0" : "/CIDFontType2"));
    cid.replaceKey("/BaseFont", QPDFObjectHandle::newName(base_font));
    cid.replaceKey("/CIDSystemInfo",
                   QPDFObjectHandle::parse("<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"));
    cid.replaceKey("/FontDescriptor", pdf_.makeIndirectObject(descriptor));
    cid.replaceKey("/DW", real(face_->advance(0) * scale));
    cid.replaceKey("/W", widths);
    // Codes equal glyph ids in the subset, so the map is the identity. The key belongs to
    // CIDFontType2 only.
    if (!cff)
        cid.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));

    std::vector<std::pair<unsigned, char32_t>> mapped;
    for (const auto& [code, u] : used_)
        if (u.unicode != 0)
            mapped.emplace_back(code, u.unicode);
    type0_.replaceKey("/BaseFont", QPDFObjectHandle::newName(base_font));
    type0_.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    type0_.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({pdf_.makeIndirectObject(cid)}));
    type0_.replaceKey("/ToUnicode", pdf_.newStream(to_unicode_cmap(mapped)));
    finish_ok_ = true;
    return true;
}

} // namespace engine

/*
 * Opens a font file with FreeType and answers questions about its glyphs and metrics. open() is
 * the way to get a face: it rejects files the other methods could not handle, so these use the
 * FreeType face without checking it. Glyph ids and advances are read on first request and kept in
 * caches inside impl, which const methods fill as well. Metrics missing from the font are replaced
 * by estimates relative to the em. Two free functions convert between UTF-8 and code points.
 */
#include "engine/fonts_face.h"

#include "engine/char_table.h"
#include "engine/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_CID_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H

#include <climits>
#include <cstring>
#include <unordered_map>

namespace engine {

struct font_face::impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::filesystem::path path;
    int index = 0;
    bool cff = false;
    bool cid_keyed = false;
    // Glyphs of the Basic Multilingual Plane in a table (filled as characters are first
    // asked for), the rest in a map.
    static constexpr unsigned not_read = UINT_MAX;
    // Needs its own "not read" value because 0 is a real answer: the font has no glyph for that
    // character.
    mutable detail::char_table<unsigned, not_read> bmp_glyphs;
    mutable std::unordered_map<char32_t, unsigned> glyphs;
    mutable std::vector<int> advances; // INT_MIN = not read yet

    // The face goes first, since FT_Done_FreeType also destroys the faces still open in the
    // library. Either pointer can be null when open() failed partway.
    ~impl()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    // The OS/2 table, or nullptr when the font has none, which FreeType may signal by version
    // 0xFFFF. The table belongs to the face and must not be freed.
    const TT_OS2* os2() const
    {
        auto* t = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        return t && t->version != 0xFFFF ? t : nullptr;
    }
    double em(double units) const { return units / face->units_per_EM; }
};

font_face::font_face() : d_(std::make_unique<impl>()) {}
// Defined here, where impl is complete, because unique_ptr needs the full type to delete it.
font_face::~font_face() = default;

std::shared_ptr<font_face> font_face::open(const font_file& file, std::string* error)
{
    return open(file.path, file.index, error);
}

std::shared_ptr<font_face> font_face::open(const std::filesystem::path& path, int index, std::string* error)
{
    // Plain new, as make_shared cannot reach the private constructor. On failure f goes out of
    // scope and ~impl releases what had been opened.
    std::shared_ptr<font_face> f(new font_face());
    impl& d = *f->d_;
    d.path = path;
    d.index = index;
    auto fail = [&](const std::string& why) -> std::shared_ptr<font_face> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (FT_Init_FreeType(&d.library) != 0)
        return fail("The font library could not be started.");
    if (FT_New_Face(d.library, path.c_str(), index, &d.face) != 0)
        return fail("The font file " + path.string() + " could not be read.");
    // em() and text_width() divide by units_per_EM, so zero has to be refused here.
    if (!FT_IS_SCALABLE(d.face) || !FT_IS_SFNT(d.face) || d.face->units_per_EM == 0)
        return fail("The font file " + path.string() + " holds no TrueType or OpenType outlines.");
    const char* format = FT_Get_Font_Format(d.face);
    d.cff = format && std::strcmp(format, "CFF") == 0;
    FT_Bool cid = 0;
    if (d.cff && FT_Get_CID_Is_Internally_CID_Keyed(d.face, &cid) == 0)
        d.cid_keyed = cid != 0;
    // Falls back to the symbol map when there is no Unicode one. A face with neither still opens.
    if (FT_Select_Charmap(d.face, FT_ENCODING_UNICODE) != 0)
        FT_Select_Charmap(d.face, FT_ENCODING_MS_SYMBOL);
    // One slot per glyph; advance() uses this size as its range check.
    d.advances.assign(static_cast<std::size_t>(d.face->num_glyphs), INT_MIN);
    return f;
}

const std::filesystem::path& font_face::path() const
{
    return d_->path;
}
int font_face::index() const
{
    return d_->index;
}
int font_face::units_per_em() const
{
    return d_->face->units_per_EM;
}
int font_face::glyph_count() const
{
    return static_cast<int>(d_->face->num_glyphs);
}

// In a symbol font, a character below 0x100 that is not found directly is tried again in the
// private area: U+0041 is looked up as 0xF041. A result of 0 is cached like any other, so missing
// characters are not searched for twice.
unsigned font_face::glyph(char32_t c) const
{
    const bool bmp = c < 0x10000;
    if (bmp) {
        if (const unsigned known = d_->bmp_glyphs.get(c); known != impl::not_read)
            return known;
    } else if (auto it = d_->glyphs.find(c); it != d_->glyphs.end()) {
        return it->second;
    }
    unsigned g = FT_Get_Char_Index(d_->face, c);
    // Symbol fonts map their characters into the private area at 0xF000.
    if (g == 0 && d_->face->charmap && d_->face->charmap->encoding == FT_ENCODING_MS_SYMBOL && c < 0x100)
        g = FT_Get_Char_Index(d_->face, 0xF000 + c);
    if (bmp)
        d_->bmp_glyphs.set(c, g);
    else
        d_->glyphs.emplace(c, g);
    return g;
}

// An id out of range counts as width 0. So does an advance that cannot be read, and that 0 is
// cached.
int font_face::advance(unsigned glyph) const
{
    if (glyph >= d_->advances.size())
        return 0;
    int& cached = d_->advances[glyph];
    if (cached == INT_MIN) {
        // FT_LOAD_NO_SCALE yields font units, so no pixel size has to be set on the face.
        FT_Fixed a = 0;
        if (FT_Get_Advance(d_->face, glyph, FT_LOAD_NO_SCALE, &a) != 0)
            a = 0;
        cached = static_cast<int>(a);
    }
    return cached;
}

double font_face::ascent() const
{
    if (d_->face->ascender > 0)
        return d_->em(d_->face->ascender);
    return d_->em(d_->face->bbox.yMax);
}

// Takes the bottom of the bounding box when the descender is 0. A positive value is negated, as
// some fonts store the depth without its sign: 200 of 1000 units gives -0.2.
double font_face::descent() const
{
    const FT_Short value = d_->face->descender != 0 ? d_->face->descender : static_cast<FT_Short>(d_->face->bbox.yMin);
    return value > 0 ? -d_->em(value) : d_->em(value);
}

double font_face::underline_thickness() const
{
    const double t = d_->em(d_->face->underline_thickness);
    return t > 0 ? t : 0.05;
}

// A position on or above the baseline is not usable for an underline and becomes -0.1 em.
double font_face::underline_position() const
{
    const double p = d_->em(d_->face->underline_position);
    return p < 0 ? p : -0.1;
}

double font_face::strikeout_thickness() const
{
    const TT_OS2* os2 = d_->os2();
    if (os2 && os2->yStrikeoutSize > 0)
        return d_->em(os2->yStrikeoutSize);
    return underline_thickness();
}

double font_face::strikeout_position() const
{
    const TT_OS2* os2 = d_->os2();
    if (os2 && os2->yStrikeoutPosition > 0)
        return d_->em(os2->yStrikeoutPosition);
    return 0.3 + strikeout_thickness() / 2;
}

double font_face::cap_height() const
{
    const TT_OS2* os2 = d_->os2();
    // sCapHeight exists only from table version 2 on.
    if (os2 && os2->version >= 2 && os2->sCapHeight > 0)
        return d_->em(os2->sCapHeight);
    return ascent() * 0.8;
}

// Advances are summed as whole font units and scaled once, so no rounding builds up. With 1000
// units per em, advances 500 and 600 at size 12 and spacing 1 give 13.2 + 2 = 15.2. Missing
// characters count with the advance of glyph 0.
double font_face::text_width(std::u32string_view text, double size, double char_spacing) const
{
    long units = 0;
    for (char32_t c : text)
        units += advance(glyph(c));
    return static_cast<double>(units) * size / units_per_em() + char_spacing * static_cast<double>(text.size());
}

bool font_face::is_cff() const
{
    return d_->cff;
}

// Falls back to the glyph id if FreeType cannot supply the CID.
unsigned font_face::code(unsigned glyph) const
{
    if (!d_->cid_keyed)
        return glyph;
    FT_UInt cid = 0;
    return FT_Get_CID_From_Glyph_Index(d_->face, glyph, &cid) == 0 ? cid : glyph;
}

std::string font_face::family() const
{
    return d_->face->family_name ? d_->face->family_name : std::string();
}

// Drops spaces, control and non-ASCII bytes and the PDF delimiters, since the result goes into PDF
// names: "My Font(1)" becomes "MyFont1". If nothing is left, "Font" is returned.
std::string font_face::postscript_name() const
{
    const char* ps = FT_Get_Postscript_Name(d_->face);
    std::string raw = ps ? ps : family();
    std::string out;
    for (char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 0x20 && u < 0x7F && !std::strchr("()<>[]{}/%#", c))
            out += c;
    }
    return out.empty() ? "Font" : out;
}

font_face::bbox font_face::font_bbox() const
{
    const FT_BBox& b = d_->face->bbox;
    return {static_cast<int>(b.xMin), static_cast<int>(b.yMin), static_cast<int>(b.xMax), static_cast<int>(b.yMax)};
}

double font_face::italic_angle() const
{
    auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(d_->face, FT_SFNT_POST));
    // italicAngle is 16.16 fixed point: -786432 / 65536 = -12 degrees.
    return post ? static_cast<double>(post->italicAngle) / 65536.0 : 0.0;
}

bool font_face::fixed_pitch() const
{
    return FT_IS_FIXED_WIDTH(d_->face);
}
bool font_face::italic() const
{
    return (d_->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}
// Semi-bold (600) and heavier count as bold. The style flag decides only when there is no OS/2
// table.
bool font_face::bold() const
{
    const TT_OS2* os2 = d_->os2();
    if (os2)
        return os2->usWeightClass >= 600;
    return (d_->face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

// A valid sequence adds six bits per continuation byte: E2 82 AC goes 0x2, 0x82, 0x20AC. After an
// error just one byte is skipped, so a truncated E2 82 at the end gives two U+FFFD and decoding
// resumes at the next possible start.
std::u32string utf8_to_u32(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0;
        if (b0 < 0x80) {
            out += b0;
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            c = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            c = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            c = b0 & 0x07;
        } else {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (b & 0x3F);
        }
        // Smallest value allowed for each number of continuation bytes. It rejects overlong forms:
        // C0 80 decodes to 0, below 0x80.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The inverse for valid code points: U+20AC becomes E2 82 AC.
std::string u32_to_utf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace engine

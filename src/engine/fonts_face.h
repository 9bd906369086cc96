#pragma once
// One font file opened with FreeType: the glyph for a character, advances and the vertical
// metrics that both measuring and drawing use (advances only, no kerning), and what the
// embedding needs (PostScript name, outline kind, bounding box, descriptor values).
// A face is used by one thread at a time (one per engine object).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct font_file;

class font_face {
public:
    // nullptr (with a reason in *error) when the file cannot be read as a font.
    static std::shared_ptr<font_face> open(const std::filesystem::path& path, int index = 0,
                                           std::string* error = nullptr);
    static std::shared_ptr<font_face> open(const font_file& file, std::string* error = nullptr);
    ~font_face();
    font_face(const font_face&) = delete;
    font_face& operator=(const font_face&) = delete;

    const std::filesystem::path& path() const;
    int index() const;
    // 0 when the font has no glyph for the character.
    unsigned glyph(char32_t c) const;
    bool has_glyph(char32_t c) const { return glyph(c) != 0; }
    // Horizontal advance in font units.
    int advance(unsigned glyph) const;
    int units_per_em() const;
    int glyph_count() const;
    // Vertical metrics as fractions of the em (multiply by the size for points).
    double ascent() const;             // > 0
    double descent() const;            // <= 0
    double underline_position() const; // centre of the line, below the baseline (< 0)
    double underline_thickness() const;
    double strikeout_position() const; // top edge of the line, above the baseline
    double strikeout_thickness() const;
    double cap_height() const;

    // Width in points of a text at a size, with extra spacing after every character:
    // the sum of the glyph advances, as drawn.
    double text_width(std::u32string_view text, double size, double char_spacing = 0) const;

    // For embedding.
    bool is_cff() const; // CFF outlines (else TrueType)
    // The code written for a glyph under Identity-H: the glyph id, or the CID of a
    // CID-keyed CFF font.
    unsigned code(unsigned glyph) const;
    std::string postscript_name() const; // never empty; only PostScript name characters
    std::string family() const;
    struct bbox {
        int x_min, y_min, x_max, y_max;
    };
    bbox font_bbox() const; // font units
    double italic_angle() const;
    bool fixed_pitch() const;
    bool italic() const;
    bool bold() const;

private:
    font_face();
    struct impl;
    std::unique_ptr<impl> d_;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string utf8_to_u32(std::string_view utf8);
std::string u32_to_utf8(std::u32string_view text);

} // namespace engine

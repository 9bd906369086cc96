#pragma once
// A font as used in one output document: records the glyphs that text written in it uses and,
// before the document is written, embeds them once as a subset: a Type0 font with
// Identity-H encoding over a CIDFontType2 (TrueType, FontFile2) or CIDFontType0 (CFF,
// FontFile3 /OpenType) descendant, with /W widths and a ToUnicode CMap.
#include "engine/char_table.h"
#include "engine/fonts_face.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class embedded_font {
public:
    embedded_font(QPDF& pdf, std::shared_ptr<const font_face> face);

    const font_face& face() const { return *face_; }
    // The indirect Type0 font dictionary; complete once finish() has run.
    QPDFObjectHandle font_object() const { return type0_; }

    // Records the glyphs of a text and returns it as a PDF hex string of 2-byte codes
    // ("<0024...>") for Tj. A character the font lacks becomes glyph 0, and sets *missing.
    std::string encode(std::u32string_view text, bool* missing = nullptr);
    std::size_t used_glyph_count() const { return used_.size(); }

    // Subsets and fills in the font objects. The work is done once for the glyphs recorded so
    // far: a later call repeats it only when text written since used new glyphs (a document
    // saved, then written on and saved again). false (with a reason in *error) when the font
    // could not be embedded.
    bool finish(std::string* error = nullptr);
    int subset_count() const { return subset_count_; }

private:
    struct use {
        unsigned glyph = 0;
        char32_t unicode = 0;
    };
    QPDF& pdf_;
    std::shared_ptr<const font_face> face_;
    QPDFObjectHandle type0_;
    std::map<unsigned, use> used_;    // by code
    // Code + 1 of each character of the Basic Multilingual Plane already recorded (0: not
    // yet): a character seen once changes nothing more in used_.
    detail::char_table<std::uint32_t, 0> seen_;
    std::size_t finished_glyphs_ = 0; // used_.size() at the last finish
    int subset_count_ = 0;
    bool finish_ok_ = false;
    std::string finish_error_;
};

} // namespace engine

#pragma once
// The fonts of a document that it uses without embedding them: a reader draws their text in
// a font of its own. Drawn as outlines, that text keeps the font it was drawn in, which
// the user is told by name.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <string>
#include <vector>

namespace engine::detail {

struct font_not_embedded {
    QPDFObjectHandle font; // the font dictionary (indirect where the file has it so)
    std::string name;      // its /BaseFont, less a subset's "ABCDEF+" prefix
};

/// The fonts that the pages of `pdf` use without embedding them, also in the forms, patterns
/// and Type 3 glyphs they draw and in the appearances of their annotations: each font
/// dictionary once, in the order first met. Every object is looked at once, and at most a
/// million; `stop` is asked for each page (true: what was found so far).
std::vector<font_not_embedded> fonts_not_embedded(QPDF& pdf, const std::function<bool()>& stop);

/// The font every reader of this program draws a standard font in ("Times-Roman":
/// "NimbusRoman-Regular"); the name itself where it is none of the fourteen.
std::string standard_font_drawn_in(const std::string& standard);

} // namespace engine::detail

#pragma once
// Type 3 fonts of placed pages that have no resources of their own.
//
// The glyphs of such a font take what they use (a font, an image, a graphics state) from
// the resources the font is drawn with. Placed on a sheet, a page's resources are a form's,
// and a renderer that looks the glyphs' names up in the sheet's own resources instead (as
// Ghostscript does once the sheet has a /Font of its own) prints them in a substitute font.
// Each such font of a placed page is given the resources its glyphs use, taken from where it
// is found, so every renderer finds the same.
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace engine::detail {

/// What the output remembers of the Type 3 fonts it gave resources to.
struct glyph_resources {
    std::set<QPDFObjGen> walked;                          // resources and forms looked at
    std::map<QPDFObjGen, std::set<std::string>> names;    // by font: the names its glyphs use
    std::map<QPDFObjGen, std::string> given;              // by font: the resources it was given
    std::map<std::pair<QPDFObjGen, std::string>, QPDFObjectHandle> copies; // other resources: a copy
};

/// For every Type 3 font without resources that `resources` (an output object) draws with,
/// directly or through its forms, patterns and soft masks: gives the font the resources its
/// glyphs name, taken from the resources it is found in. A font found again in resources
/// that hold other objects under those names is replaced there by a copy of its own.
void give_glyph_resources(QPDF& out, QPDFObjectHandle resources, glyph_resources& memo);

} // namespace engine::detail

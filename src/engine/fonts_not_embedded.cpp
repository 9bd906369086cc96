/*
 * Lists the fonts of a document that have no font program inside it, by walking the resources of
 * each page and the appearances of its annotations. A single font_walk serves all pages, and its
 * set of visited objects keeps shared fonts from being listed twice and cyclic references from
 * looping. The walk ends early at an object limit or when the caller asks, and then returns what
 * was found so far. A separate lookup gives the Nimbus and similar font names for the standard PDF
 * fonts.
 */
#include "engine/fonts_not_embedded.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <map>
#include <set>
#include <utility>

namespace engine::detail {

namespace {

// Counts visits, not distinct objects: repeated and direct objects use up the limit too.
constexpr std::size_t most_objects = 1000000;

// A font without a descriptor dictionary counts as not embedded.
bool embedded(QPDFObjectHandle descriptor)
{
    return descriptor.isDictionary() &&
           (descriptor.getKey("/FontFile").isStream() || descriptor.getKey("/FontFile2").isStream() ||
            descriptor.getKey("/FontFile3").isStream());
}

class font_walk {
public:
    explicit font_walk(std::vector<font_not_embedded>& found) : found_(found) {}

    // The fonts of a resource dictionary and of the forms, patterns and Type 3 glyphs it holds.
    void resources(QPDFObjectHandle dict)
    {
        // Marked before descending, so a form whose resources lead back to itself ends the
        // recursion here.
        if (!dict.isDictionary() || !first_time(dict))
            return;
        if (QPDFObjectHandle fonts = dict.getKey("/Font"); fonts.isDictionary() && first_time(fonts))
            for (auto& [key, font] : fonts.ditems())
                this->font(font);
        // Images and shading patterns need no special case: an image has no /Resources to follow,
        // and a shading pattern is not a stream.
        for (const char* kind : {"/XObject", "/Pattern"})
            if (QPDFObjectHandle held = dict.getKey(kind); held.isDictionary() && first_time(held))
                for (auto& [key, object] : held.ditems())
                    if (object.isStream() && first_time(object))
                        resources(object.getDict().getKey("/Resources"));
    }

    // An annotation's appearances: a stream, or a dictionary of them by state.
    void appearance(QPDFObjectHandle shown)
    {
        if (shown.isStream()) {
            // Marking the stream lets annotations that share an appearance cost one walk.
            if (first_time(shown))
                resources(shown.getDict().getKey("/Resources"));
        } else if (shown.isDictionary() && first_time(shown)) {
            for (auto& [key, state] : shown.ditems())
                if (state.isStream() && first_time(state))
                    resources(state.getDict().getKey("/Resources"));
        }
    }

    bool full() const { return seen_ >= most_objects; }

private:
    void font(QPDFObjectHandle font)
    {
        if (!font.isDictionary() || !first_time(font))
            return;
        QPDFObjectHandle subtype = font.getKey("/Subtype");
        // Type 3 glyphs are content streams without a font file, so the font itself is not
        // reported, but fonts used inside its glyphs are.
        if (subtype.isNameAndEquals("/Type3")) {
            resources(font.getKey("/Resources"));
            return;
        }
        QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
        if (subtype.isNameAndEquals("/Type0")) {
            // A Type0 font has no descriptor of its own; it sits in the first descendant. If that
            // is missing or malformed, the font is reported as not embedded.
            QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
            QPDFObjectHandle cid = descendants.isArray() && descendants.getArrayNItems() > 0
                                       ? descendants.getArrayItem(0)
                                       : QPDFObjectHandle();
            descriptor = cid.isDictionary() ? cid.getKey("/FontDescriptor") : QPDFObjectHandle();
        }
        if (embedded(descriptor))
            return;
        std::string name = font.getKey("/BaseFont").isName() ? font.getKey("/BaseFont").getName().substr(1) : "";
        // Strips a subset tag: "ABCDEF+Arial" becomes "Arial". The size test ensures that some
        // name remains after the plus sign.
        if (name.size() > 7 && name[6] == '+')
            name = name.substr(7);
        found_.push_back({font, name.empty() ? std::string("a font without a name") : name});
    }

    // True when the object should be looked at now. Past the limit the answer is false for
    // everything, so the recursion unwinds as if all had been visited.
    bool first_time(QPDFObjectHandle object)
    {
        if (++seen_ > most_objects)
            return false;
        if (!object.isIndirect())
            return true; // direct: held by one object only, which is looked at once
        return looked_at_.insert(object.getObjGen()).second;
    }

    std::vector<font_not_embedded>& found_;
    std::set<QPDFObjGen> looked_at_;
    std::size_t seen_ = 0;
};

} // namespace

std::vector<font_not_embedded> fonts_not_embedded(QPDF& pdf, const std::function<bool()>& stop)
{
    std::vector<font_not_embedded> found;
    font_walk walk(found);
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        // Checked once per page, before its walk; an empty stop function is skipped.
        if ((stop && stop()) || walk.full())
            break;
        // getAttribute also finds resources inherited from the page tree. Passing false keeps qpdf
        // from copying them into the page, so the document stays unchanged.
        walk.resources(page.getAttribute("/Resources", false));
        if (QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots"); annots.isArray())
            for (QPDFObjectHandle annot : annots.aitems())
                if (annot.isDictionary())
                    if (QPDFObjectHandle shown = annot.getKey("/AP"); shown.isDictionary())
                        walk.appearance(shown.getKey("/N"));
    }
    return found;
}

// Matches the exact standard name: "Helvetica-Oblique" gives "NimbusSans-Italic", while a name not
// in the table, such as "Arial", comes back as it was.
std::string standard_font_drawn_in(const std::string& standard)
{
    static const std::map<std::string, std::string> drawn_in = {
        {"Times-Roman", "NimbusRoman-Regular"},
        {"Times-Bold", "NimbusRoman-Bold"},
        {"Times-Italic", "NimbusRoman-Italic"},
        {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
        {"Helvetica", "NimbusSans-Regular"},
        {"Helvetica-Bold", "NimbusSans-Bold"},
        {"Helvetica-Oblique", "NimbusSans-Italic"},
        {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
        {"Courier", "NimbusMonoPS-Regular"},
        {"Courier-Bold", "NimbusMonoPS-Bold"},
        {"Courier-Oblique", "NimbusMonoPS-Italic"},
        {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
        {"Symbol", "StandardSymbolsPS"},
        {"ZapfDingbats", "D050000L"},
    };
    const auto it = drawn_in.find(standard);
    return it == drawn_in.end() ? standard : it->second;
}

} // namespace engine::detail

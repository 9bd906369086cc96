#include "engine/page_space.h"

#include "engine/engine_state.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace engine::detail {

namespace {

// The most a side of the page Ghostscript wrote may differ from the size its source page
// gives, in points: Ghostscript writes the box rounded.
constexpr double size_slack = 0.5;

// The boxes a page carries, each copied from the source page (the first two inherited).
constexpr std::array<const char*, 5> box_keys = {"/MediaBox", "/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"};

// The matrix that takes Ghostscript's page space back to the source page's: Ghostscript
// moved the lower-left corner of the media box `media`, turned by `turn` degrees clockwise,
// to the origin, and multiplied every length by `unit`.
matrix back_from_ghostscript(const rect& media, int turn, double unit)
{
    const double s = 1 / unit;
    switch (turn) {
    case 90: return {0, s, -s, 0, media.right, media.bottom};
    case 180: return {-s, 0, 0, -s, media.right, media.top};
    case 270: return {0, -s, s, 0, media.left, media.top};
    default: return {s, 0, 0, s, media.left, media.bottom};
    }
}

bool is_identity(const matrix& m)
{
    return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

std::string size_text(double width, double height)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f x %.0f", width, height);
    return text;
}

// The quarter turns Ghostscript turns a page by for its /Rotate `rotate`, 0 to 3: those the
// value holds whole, counted towards zero (45 and -45 none, 135 one, -135 three), where
// viewers round to the nearest or take none.
int quarter_turns(QPDFObjectHandle rotate)
{
    if (!rotate.isNumber())
        return 0;
    const double quarters = std::trunc(std::fmod(rotate.getNumericValue(), 360.0) / 90.0);
    return (static_cast<int>(quarters) % 4 + 4) % 4;
}

// `page` of the rewriting put in the space of `from`, the page it was made from: its boxes,
// its /Rotate and /UserUnit as `from` gives them (so that every reader turns and sizes it as
// it does `from`, also where readers differ on a value), and its viewports (their measures
// lie in page space too), which Ghostscript leaves out.
void take_space_of(QPDFPageObjectHelper from, QPDFPageObjectHelper page, const matrix& back)
{
    QPDFObjectHandle oh = page.getObjectHandle();
    QPDF& pdf = oh.getQPDF();
    QPDF& source = from.getObjectHandle().getQPDF();
    for (const char* key : box_keys) {
        const std::string name = key;
        const bool inherited = name == "/MediaBox" || name == "/CropBox";
        const auto box = rect_of(inherited ? from.getAttribute(name, false) : key_if_any(from.getObjectHandle(), name));
        if (box)
            oh.replaceKey(name, rect_array(*box));
        else if (oh.hasKey(name))
            oh.removeKey(name);
    }
    std::pair<const char*, QPDFObjectHandle> given[] = {
        {"/Rotate", from.getAttribute("/Rotate", false)},
        {"/UserUnit", key_if_any(from.getObjectHandle(), "/UserUnit")},
        {"/VP", key_if_any(from.getObjectHandle(), "/VP")},
    };
    for (auto& [key, value] : given) {
        if (value.isNumber() || (value.isArray() && std::string(key) == "/VP"))
            oh.replaceKey(key, copy_in(pdf, source, value));
        else if (oh.hasKey(key))
            oh.removeKey(key);
    }
    if (is_identity(back))
        return;
    std::string cm = "q";
    for (const double v : {back.a, back.b, back.c, back.d, back.e, back.f})
        cm += " " + real(v).unparse();
    cm += " cm\n";
    page.addPageContents(pdf.newStream(cm), true);
    page.addPageContents(pdf.newStream("\nQ\n"), false);
}

} // namespace

std::vector<page_not_placed> put_pages_back_in_place(QPDF& source, QPDF& made)
{
    const std::vector<QPDFObjectHandle> from = source.getAllPages();
    const std::vector<QPDFObjectHandle> to = made.getAllPages();
    std::vector<page_not_placed> not_placed;
    if (from.size() != to.size())
        return not_placed;
    for (std::size_t i = 0; i < from.size(); ++i) {
        QPDFPageObjectHelper in(from[i]), out(to[i]);
        const auto media = rect_of(in.getAttribute("/MediaBox", false));
        if (!media || !(media->width() > 0) || !(media->height() > 0))
            continue; // Ghostscript's own page size stands for the one the page lacks
        const int turn = 90 * quarter_turns(in.getAttribute("/Rotate", false));
        const double unit = user_unit_of(from[i]);
        const bool across = turn == 90 || turn == 270;
        const double width = (across ? media->height() : media->width()) * unit;
        const double height = (across ? media->width() : media->height()) * unit;
        const auto written = rect_of(out.getAttribute("/MediaBox", false));
        if (!written || std::fabs(written->left) > size_slack || std::fabs(written->bottom) > size_slack ||
            std::fabs(written->width() - width) > size_slack || std::fabs(written->height() - height) > size_slack) {
            not_placed.push_back({static_cast<int>(i) + 1,
                                  "Ghostscript wrote " +
                                      (written ? size_text(written->width(), written->height()) + " points"
                                               : std::string("no size")) +
                                      " where the boxes give " + size_text(width, height) +
                                      ", so annotations and boxes would not lie over the drawing"});
            continue;
        }
        take_space_of(in, out, back_from_ghostscript(*media, turn, unit));
    }
    return not_placed;
}

std::vector<std::string> not_placed_warnings(const std::vector<page_not_placed>& not_placed, bool made_grey)
{
    std::map<std::string, std::vector<int>> pages_by_reason;
    for (const page_not_placed& p : not_placed)
        pages_by_reason[p.reason].push_back(p.page);
    std::vector<std::string> warnings;
    for (const auto& [reason, pages] : pages_by_reason)
        warnings.push_back(pages_kept_text(pages) + (made_grey ? ", made grey by the program" : "") + ": " + reason +
                           ".");
    return warnings;
}

} // namespace engine::detail

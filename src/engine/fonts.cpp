/*
 * Finds installed fonts through fontconfig and picks a file for a family name and a packed style
 * number. A catalogue of usable faces is built on first use and kept for the life of the process;
 * name lookups try it directly, then through fontconfig's substitutions. Matching resolves the
 * family first, then sorts the candidates under a lock and caches the face it finds. The lock is
 * not recursive, so name resolution, which takes it too, has to finish before matching takes it.
 */
#include "engine/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

namespace engine {
namespace {

struct pattern_deleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
// Destroying a set releases the patterns in it, so a pointer taken from `fonts` is good only while
// the set lives.
struct font_set_deleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using pattern_ptr = std::unique_ptr<FcPattern, pattern_deleter>;
using font_set_ptr = std::unique_ptr<FcFontSet, font_set_deleter>;

// Folds byte by byte. The cast to unsigned char matters for UTF-8 names: tolower is undefined for
// negative values other than EOF.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a copy, because the pattern owns the string fontconfig hands out. A missing value gives
// an empty string.
std::string pattern_string(const FcPattern* p, const char* object, int n = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, n, &value) != FcResultMatch || value == nullptr)
        return {};
    return reinterpret_cast<const char*>(value);
}

std::vector<std::string> pattern_strings(const FcPattern* p, const char* object)
{
    std::vector<std::string> out;
    FcChar8* value = nullptr;
    for (int n = 0; FcPatternGetString(p, object, n, &value) == FcResultMatch; ++n)
        out.emplace_back(reinterpret_cast<const char*>(value));
    return out;
}

// Outlines our embedding can subset: TrueType (glyf) and CFF (OpenType or bare), not
// Type 1, bitmaps or variable instances whose metrics differ from the file's default.
bool usable(const FcPattern* p)
{
    const std::string format = pattern_string(p, FC_FONTFORMAT);
    if (format != "TrueType" && format != "CFF")
        return false;
    FcBool variable = FcFalse;
    if (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
        return false;
    // Fontconfig keeps the face number in the low 16 bits and a named instance above them: 0x20000
    // is instance 2 of face 0, while 3 is simply the fourth face of a collection.
    int index = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch && index >= 0x10000)
        return false;
    return !pattern_string(p, FC_FILE).empty();
}

struct catalogue {
    std::vector<system_font> fonts;
    // Every family name of a usable face (secondary names too), lower case -> as spelled.
    std::map<std::string, std::string> names;
};

const catalogue& system_catalogue()
{
    // Built once, by the first caller, while other threads wait. Fonts installed afterwards are
    // not seen until the program restarts.
    static const catalogue cat = [] {
        catalogue c;
        FcInit();
        pattern_ptr all(FcPatternCreate());
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FONTFORMAT, FC_FILE, FC_INDEX, FC_VARIABLE, nullptr);
        font_set_ptr set(FcFontList(nullptr, all.get(), os));
        FcObjectSetDestroy(os);
        std::map<std::string, system_font> by_family; // keyed in lower case
        for (int i = 0; set && i < set->nfont; ++i) {
            const FcPattern* p = set->fonts[i];
            if (!usable(p))
                continue;
            const std::vector<std::string> families = pattern_strings(p, FC_FAMILY);
            if (families.empty() || families.front().empty() || families.front()[0] == '.')
                continue;
            // emplace keeps the first spelling met, so a later face that differs only in case does
            // not change it.
            for (const std::string& f : families)
                c.names.emplace(lower(f), f);
            // Faces are grouped under their first family name only. A secondary name can therefore
            // be looked up in `names` without having an entry in `fonts`.
            system_font& entry = by_family[lower(families.front())];
            if (entry.family.empty())
                entry.family = families.front();
            // A face's first style name goes with its first family name ("Condensed Bold"
            // of "DejaVu Sans" beside "Bold" of "DejaVu Sans Condensed").
            const std::vector<std::string> styles = pattern_strings(p, FC_STYLE);
            const std::string style = styles.empty() ? std::string() : styles.front();
            if (!style.empty() && std::find(entry.styles.begin(), entry.styles.end(), style) == entry.styles.end())
                entry.styles.push_back(style);
        }
        // The map's order leaves `fonts` sorted by lower-case family name, which also decides the
        // last resort of default_font_family.
        for (auto& [key, font] : by_family) {
            std::sort(font.styles.begin(), font.styles.end());
            c.fonts.push_back(std::move(font));
        }
        return c;
    }();
    return cat;
}

// Held around configuration substitution, and in match_font also around the sort and the cache.
// Calling substituted_families with it held would deadlock.
std::mutex match_mutex;

// The family list fontconfig's configuration makes of a name (the name, its aliases and
// substitutes in order of preference, then the general fallback), in lower case.
std::vector<std::string> substituted_families(const std::string& name)
{
    pattern_ptr p(FcPatternCreate());
    FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    {
        std::lock_guard lock(match_mutex);
        FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
    }
    std::vector<std::string> out;
    for (const std::string& f : pattern_strings(p.get(), FC_FAMILY))
        out.push_back(lower(f));
    return out;
}

// Where the general fallback begins in a substituted list: the first place at which the
// expansion of a generic family (sans-serif, serif, monospace) starts.
std::size_t fallback_start(const std::vector<std::string>& list)
{
    // The first call runs substituted_families three times, taking match_mutex each time, so this
    // function must not be entered with the mutex held.
    static const std::vector<std::vector<std::string>> generics = [] {
        std::vector<std::vector<std::string>> g;
        for (const char* name : {"sans-serif", "serif", "monospace"}) {
            auto expansion = substituted_families(name);
            if (expansion.size() > 4)
                expansion.resize(4);
            if (!expansion.empty())
                g.push_back(std::move(expansion));
        }
        return g;
    }();
    // If a list holds the name, one alias and then the four families that open the sans-serif
    // expansion, the result is 2 and only the first two entries count as real substitutes. With no
    // such run the whole list counts.
    for (std::size_t p = 0; p < list.size(); ++p)
        for (const auto& g : generics)
            if (p + g.size() <= list.size() && std::equal(g.begin(), g.end(), list.begin() + p))
                return p;
    return list.size();
}

// Turns a width class of 1 to 9 into a percentage of normal width, the scale fontconfig uses: 3
// gives 75, 5 gives 100. Values outside the table are clamped to its ends.
double fc_width(int width_class)
{
    static const std::array<double, 10> widths = {100, 50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
    return widths[static_cast<std::size_t>(std::clamp(width_class, 0, 9))];
}

} // namespace

std::vector<system_font> system_fonts()
{
    return system_catalogue().fonts;
}

std::vector<std::string> system_font_family_names()
{
    std::vector<std::string> out;
    for (const system_font& f : system_catalogue().fonts)
        out.push_back(f.family);
    return out;
}

// Returns the name as the font spells it, whatever the case of `name`. Without the cut at the
// general fallback, nearly any unknown name would resolve to some default font, and callers could
// not tell that it is not installed.
std::optional<std::string> installed_family(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    const catalogue& cat = system_catalogue();
    if (auto it = cat.names.find(lower(name)); it != cat.names.end())
        return it->second;
    // The families the configuration puts in the name's place, in its order of preference,
    // up to where the general fallback begins.
    const std::vector<std::string> list = substituted_families(std::string(name));
    const std::size_t end = fallback_start(list);
    for (std::size_t i = 0; i < end; ++i)
        if (auto it = cat.names.find(list[i]); it != cat.names.end())
            return it->second;
    return std::nullopt;
}

std::string default_font_family()
{
    // Only a family listed under that very name counts: a stand-in the configuration
    // would put in its place does not make the system hold Helvetica.
    const catalogue& cat = system_catalogue();
    for (const char* name : {"Helvetica", "Arial", "Courier"})
        if (std::any_of(cat.fonts.begin(), cat.fonts.end(), [&](const system_font& f) { return f.family == name; }))
            return name;
    return cat.fonts.empty() ? std::string() : cat.fonts.front().family;
}

// The weight sits from bit 20 up: 700 << 20 gives 700. Zero or negative means unset and gives 400;
// anything above 1000 gives 1000.
int style_weight(std::int64_t style)
{
    const std::int64_t w = style >> 20;
    return w <= 0 ? 400 : static_cast<int>(std::clamp<std::int64_t>(w, 1, 1000));
}

// Bits 8 to 11 hold the class: 0x300 gives 3. Unset (0) and the out-of-range values 10 to 15 give
// the normal width, 5.
int style_width_class(std::int64_t style)
{
    const int w = static_cast<int>((style >> 8) & 15);
    return w == 0 || w > 9 ? 5 : w;
}

bool style_italic(std::int64_t style)
{
    return (style & 1) != 0;
}

// An unknown family falls back to the default one, so success does not mean the requested family
// was found; the returned `family` tells which was used. `error` may be null and is written only
// on failure.
std::optional<font_file> match_font(std::string_view family, std::int64_t style, std::string* error)
{
    std::string resolved;
    if (auto f = installed_family(family))
        resolved = *f;
    else
        resolved = default_font_family();
    if (resolved.empty()) {
        if (error)
            *error = "No TrueType or OpenType font is installed.";
        return std::nullopt;
    }
    const int weight = style_weight(style);
    const int width = style_width_class(style);
    const bool italic = style_italic(style);

    using key_type = std::tuple<std::string, int, int, bool>;
    static std::map<key_type, font_file> cache;
    // Keyed by the resolved family, so an alias and the family it leads to share one entry.
    const key_type key{lower(resolved), weight, width, italic};
    std::lock_guard lock(match_mutex);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    pattern_ptr p(FcPatternCreate());
    FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(resolved.c_str()));
    FcPatternAddDouble(p.get(), FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
    FcPatternAddInteger(p.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(p.get(), FC_WIDTH, fc_width(width));
    FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    FcResult result = FcResultNoMatch;
    // Trimming is off because it drops faces that add no new characters, which could remove the
    // wanted family's own faces from the list.
    font_set_ptr sorted(FcFontSort(nullptr, p.get(), FcFalse, nullptr, &result));
    const FcPattern* chosen = nullptr;
    const std::string wanted = lower(resolved);
    // The first pass accepts only faces that carry the wanted family name, in fontconfig's order
    // of closeness; the second takes the first usable face of any family. `chosen` points into
    // `sorted`, so its values are copied out below before the set goes.
    for (int pass = 0; pass < 2 && !chosen; ++pass) {
        for (int i = 0; sorted && i < sorted->nfont && !chosen; ++i) {
            const FcPattern* candidate = sorted->fonts[i];
            if (!usable(candidate))
                continue;
            if (pass == 0) {
                const auto names = pattern_strings(candidate, FC_FAMILY);
                if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return lower(n) == wanted; }))
                    continue;
            }
            chosen = candidate;
        }
    }
    // Failures are not cached, so the next call searches again.
    if (!chosen) {
        if (error)
            *error = "No usable font found for \"" + std::string(family) + "\".";
        return std::nullopt;
    }
    font_file f;
    f.path = pattern_string(chosen, FC_FILE);
    FcPatternGetInteger(chosen, FC_INDEX, 0, &f.index);
    f.family = pattern_string(chosen, FC_FAMILY);
    const auto styles = pattern_strings(chosen, FC_STYLE);
    f.style = styles.empty() ? std::string() : styles.front();
    double fc_weight = FC_WEIGHT_REGULAR;
    int fc_weight_int = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(chosen, FC_WEIGHT, 0, &fc_weight_int) == FcResultMatch)
        fc_weight = fc_weight_int;
    else
        FcPatternGetDouble(chosen, FC_WEIGHT, 0, &fc_weight);
    // Fontconfig has its own weight scale, on which bold is 200; the conversion gives 700. This is
    // the weight of the face found, which may differ from the one asked for, as may `italic`.
    f.weight = static_cast<int>(FcWeightToOpenTypeDouble(fc_weight));
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(chosen, FC_SLANT, 0, &slant);
    f.italic = slant != FC_SLANT_ROMAN;
    cache.emplace(key, f);
    return f;
}

} // namespace engine

#include "engine/glyph_resources.h"

#include "engine/engine_state.h"

#include <qpdf/QPDF.hh>

#include <vector>

namespace engine::detail {

namespace {

// The names a content stream gives as operands (a font's, an image's, a colour space's ...).
class name_collector : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit name_collector(std::set<std::string>& names) : names_(names) {}
    void handleObject(QPDFObjectHandle obj, size_t, size_t) override
    {
        if (obj.isName())
            names_.insert(obj.getName());
    }
    void handleEOF() override {}

private:
    std::set<std::string>& names_;
};

bool is_type3(QPDFObjectHandle font)
{
    return font.isDictionary() && key_if_any(font, "/Subtype").isNameAndEquals("/Type3");
}

// The names the glyph procedures of a font use; a glyph that cannot be read names nothing.
std::set<std::string> glyph_names(QPDFObjectHandle font)
{
    std::set<std::string> names;
    QPDFObjectHandle procs = key_if_any(font, "/CharProcs");
    if (!procs.isDictionary())
        return names;
    for (auto& [glyph, proc] : procs.getDictAsMap()) {
        if (!proc.isStream())
            continue;
        try {
            name_collector collect(names);
            proc.parseAsContents(&collect);
        } catch (const std::exception&) {
        }
    }
    return names;
}

class walker {
public:
    walker(QPDF& out, glyph_resources& memo) : out_(out), memo_(memo) {}

    void resources(QPDFObjectHandle res)
    {
        if (!res.isDictionary() || !first_look(res))
            return;
        QPDFObjectHandle fonts = key_if_any(res, "/Font");
        if (fonts.isDictionary())
            for (auto& [name, font] : fonts.getDictAsMap()) {
                if (!is_type3(font))
                    continue;
                // A font given resources by an earlier page still takes them from where it is.
                QPDFObjectHandle own = key_if_any(font, "/Resources");
                if (own.isDictionary() && !(font.isIndirect() && memo_.given.contains(font.getObjGen())))
                    resources(own);
                else
                    give(res, name, font);
            }
        for_each_stream(res, "/XObject", [&](QPDFObjectHandle form) {
            if (key_if_any(form.getDict(), "/Subtype").isNameAndEquals("/Form"))
                drawn(form);
        });
        for_each_stream(res, "/Pattern", [&](QPDFObjectHandle pattern) { drawn(pattern); });
        QPDFObjectHandle states = key_if_any(res, "/ExtGState");
        if (states.isDictionary())
            for (auto& [name, state] : states.getDictAsMap()) {
                if (!state.isDictionary())
                    continue;
                QPDFObjectHandle mask = key_if_any(state, "/SMask");
                if (QPDFObjectHandle group = mask.isDictionary() ? key_if_any(mask, "/G") : mask; group.isStream())
                    drawn(group);
            }
    }

private:
    // False for resources or a stream looked at before: an indirect object by its number, for
    // the whole output; a direct one by itself, for this walk (a Type 3 font's own resources
    // can name the font they are part of, and so themselves).
    bool first_look(QPDFObjectHandle obj)
    {
        if (obj.isIndirect())
            return memo_.walked.insert(obj.getObjGen()).second;
        if (!direct_.insert(obj.getObjectPtr()).second)
            return false;
        kept_.push_back(obj); // what the address stands for stays while the walk lasts
        return true;
    }

    // A stream that draws (a form, a tiling pattern, a soft mask's group) with its resources.
    void drawn(QPDFObjectHandle stream)
    {
        if (first_look(stream))
            resources(key_if_any(stream.getDict(), "/Resources"));
    }

    template <class F>
    static void for_each_stream(QPDFObjectHandle res, const char* category, F f)
    {
        QPDFObjectHandle sub = key_if_any(res, category);
        if (sub.isDictionary())
            for (auto& [name, obj] : sub.getDictAsMap())
                if (obj.isStream())
                    f(obj);
    }

    const std::set<std::string>& names_of(QPDFObjectHandle font)
    {
        if (!font.isIndirect()) {
            scratch_ = glyph_names(font);
            return scratch_;
        }
        auto it = memo_.names.find(font.getObjGen());
        if (it == memo_.names.end())
            it = memo_.names.emplace(font.getObjGen(), glyph_names(font)).first;
        return it->second;
    }

    // Gives `font`, found in `res` as `name`, what its glyphs name of `res` (itself aside).
    void give(QPDFObjectHandle res, const std::string& name, QPDFObjectHandle font)
    {
        const std::set<std::string>& names = names_of(font);

        if (names.empty())
            return;
        QPDFObjectHandle used = QPDFObjectHandle::newDictionary();
        for (auto& [category, entries] : res.getDictAsMap()) {
            if (!entries.isDictionary())
                continue;
            QPDFObjectHandle taken = QPDFObjectHandle::newDictionary();
            for (const std::string& n : names)
                if (entries.hasKey(n) && !(category == "/Font" && n == name))
                    taken.replaceKey(n, entries.getKey(n));
            if (!taken.getKeys().empty())
                used.replaceKey(category, taken);
        }
        if (used.getKeys().empty())
            return; // the glyphs use nothing the resources hold
        if (!font.isIndirect()) {
            font.replaceKey("/Resources", out_.makeIndirectObject(used));
            return;
        }
        const std::string key = used.unparse();

        const auto [given, first] = memo_.given.emplace(font.getObjGen(), key);
        if (first) {
            font.replaceKey("/Resources", out_.makeIndirectObject(used));
            return;
        }
        if (given->second == key)
            return;
        // Drawn elsewhere with other objects under the same names: a copy of its own here.
        QPDFObjectHandle& copy = memo_.copies[{font.getObjGen(), key}];
        if (!copy.isInitialized()) {
            copy = font.shallowCopy();
            copy.replaceKey("/Resources", out_.makeIndirectObject(used));
            copy = out_.makeIndirectObject(copy);
        }
        // The resources' own font list takes it (one shared with other resources is copied).
        QPDFObjectHandle fonts = res.getKey("/Font");
        if (fonts.isIndirect())
            fonts = fonts.shallowCopy();
        fonts.replaceKey(name, copy);
        res.replaceKey("/Font", fonts);
    }

    QPDF& out_;
    glyph_resources& memo_;
    std::set<std::string> scratch_;
    std::set<const QPDFObject*> direct_;
    std::vector<QPDFObjectHandle> kept_;
};

} // namespace

void give_glyph_resources(QPDF& out, QPDFObjectHandle resources, glyph_resources& memo)
{
    try {
        walker(out, memo).resources(resources);
    } catch (const std::exception&) {
        // Objects that cannot be read are left as they are: the page is placed as it was.
    }
}

} // namespace engine::detail

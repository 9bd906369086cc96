// The names a page's resources get as they are added to it.
#include "engine/engine_state.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>

namespace engine::detail {

namespace {
// The page resource sub-dictionary a kind is filed under. add_resource looks it up here and
// creates it when the page lacks it.
const char* category(resource_kind kind)
{
    switch (kind) {
    case resource_kind::font: return "/Font";
    case resource_kind::xobject: return "/XObject";
    case resource_kind::shading: return "/Shading";
    case resource_kind::ext_gstate: return "/ExtGState";
    case resource_kind::color_space: return "/ColorSpace";
    case resource_kind::pattern: return "/Pattern";
    }
    return "/XObject";
}

// Only the start of a name: the number add_resource appends, checked against names already there,
// makes it unique.
const char* prefix(resource_kind kind)
{
    switch (kind) {
    case resource_kind::font: return "/F";
    case resource_kind::xobject: return "/X";
    case resource_kind::shading: return "/Sh";
    case resource_kind::ext_gstate: return "/GS";
    case resource_kind::color_space: return "/CS";
    case resource_kind::pattern: return "/P";
    }
    return "/R";
}
} // namespace

namespace {
// Gives an edited page resources of its own, so names added to it touch no other page.
void localize_resources(QPDFPageObjectHelper page)
{
    QPDFObjectHandle res = page.getAttribute("/Resources", false);
    // A shallow copy still shares its sub-dictionaries with the original, so the loop below copies
    // those too; the fonts, images and other objects they point to stay shared.
    QPDFObjectHandle local = res.isDictionary() ? res.shallowCopy() : QPDFObjectHandle::newDictionary();
    for (const auto& key : local.getKeys()) {
        QPDFObjectHandle sub = local.getKey(key);
        if (sub.isDictionary())
            local.replaceKey(key, sub.shallowCopy());
    }
    page.getObjectHandle().replaceKey("/Resources", local);
}
} // namespace

// Returns the name content uses for `obj` on the open page, or an empty string on failure. Adding
// the same object again under the same kind gives the first name back.
std::string engine_state::add_resource(resource_kind kind, QPDFObjectHandle obj)
{
    page_state* p = page();
    if (!p) {
        fail("no page is open");
        return {};
    }
    return guarded(*this, "adding a resource", std::string(), [&] {
        // The lookup below goes by object number, which a direct object lacks.
        if (!obj.isIndirect())
            obj = doc->pdf->makeIndirectObject(obj);
        auto key = std::make_pair(static_cast<int>(kind), obj.getObjGen());
        if (auto it = p->resource_names.find(key); it != p->resource_names.end())
            return it->second;
        // Must come before /Resources is fetched, since it replaces that dictionary.
        if (!p->own_resources) {
            localize_resources(QPDFPageObjectHelper(p->page));
            p->own_resources = true;
        }
        QPDFObjectHandle res = p->page.getKey("/Resources");
        if (!res.isDictionary()) {
            res = QPDFObjectHandle::newDictionary();
            p->page.replaceKey("/Resources", res);
        }
        QPDFObjectHandle sub = key_if_any(res, category(kind));
        if (!sub.isDictionary()) {
            sub = QPDFObjectHandle::newDictionary();
            res.replaceKey(category(kind), sub);
        }
        std::string name;
        // One counter serves all kinds. With it at 3 and /F3 already in the page's fonts, a new
        // font becomes /F4 and the counter ends at 5.
        do {
            name = prefix(kind) + std::to_string(p->next_resource++);
        } while (sub.hasKey(name));
        sub.replaceKey(name, obj);
        p->resource_names.emplace(key, name);
        return name;
    });
}

} // namespace engine::detail

#include "engine/page_fade.h"

#include <algorithm>
#include <map>
#include <string>

namespace engine::detail {

namespace {

bool is_form(QPDFObjectHandle x)
{
    return x.isStream() && x.getDict().getKey("/Subtype").isNameAndEquals("/Form");
}

bool is_transparency_group(QPDFObjectHandle form)
{
    QPDFObjectHandle group = form.getDict().getKey("/Group");
    return group.isDictionary() && group.getKey("/S").isNameAndEquals("/Transparency");
}

// A plain form inherits the opacities of the content that draws it.
bool is_plain_form(QPDFObjectHandle x)
{
    return is_form(x) && !is_transparency_group(x);
}

bool sets_opacity(QPDFObjectHandle state)
{
    return state.isDictionary() && (state.getKey("/CA").isNumber() || state.getKey("/ca").isNumber());
}

QPDFObjectHandle alpha(double value)
{
    return QPDFObjectHandle::newReal(std::clamp(value, 0.0, 1.0), 4, true);
}

using entries = std::map<std::string, QPDFObjectHandle>;

// `dict`'s entries with those of `changed` in their place, as a new direct dictionary;
// `dict` itself when none changed.
QPDFObjectHandle with_entries(QPDFObjectHandle dict, const entries& changed)
{
    if (changed.empty())
        return dict;
    QPDFObjectHandle copy = dict.shallowCopy();
    for (const auto& [key, value] : changed)
        copy.replaceKey(key, value);
    return copy;
}

class fader {
public:
    fader(QPDF& pdf, double stroke_alpha, double fill_alpha)
        : pdf_(pdf), stroke_(std::clamp(stroke_alpha, 0.0, 1.0)), fill_(std::clamp(fill_alpha, 0.0, 1.0))
    {
        QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
        state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
        state.replaceKey("/ca", alpha(fill_));
        state.replaceKey("/CA", alpha(stroke_));
        fade_ = pdf_.makeIndirectObject(state);
    }

    // The forms placed on the page, as they stand.
    static entries placed_forms(QPDFObjectHandle page)
    {
        entries placed;
        QPDFObjectHandle xobjects = page.getKey("/Resources").getKey("/XObject");
        if (xobjects.isDictionary())
            for (auto& [name, x] : xobjects.ditems())
                if (is_form(x))
                    placed.emplace(name, x);
        return placed;
    }

    // First every page is surveyed: which forms and shared resources lead to an opacity
    // of their own.
    void survey(QPDFObjectHandle page)
    {
        for (auto& [name, form] : placed_forms(page))
            survey_form(form, 1);
    }

    void settle()
    {
        std::vector<QPDFObjGen> todo;
        for (auto& [id, n] : graph_)
            if (n.own)
                todo.push_back(id);
        for (const QPDFObjGen& id : todo)
            graph_[id].leads = true;
        while (!todo.empty()) {
            const QPDFObjGen id = todo.back();
            todo.pop_back();
            for (const QPDFObjGen& user : graph_[id].users) {
                node& u = graph_[user];
                if (!u.leads) {
                    u.leads = true;
                    todo.push_back(user);
                }
            }
        }
    }

    // Then each page's placed forms are drawn faded.
    void fade(QPDFObjectHandle page)
    {
        entries faded;
        for (auto& [name, form] : placed_forms(page))
            faded.emplace(name, faded_placed_form(form));
        if (faded.empty())
            return;
        // The page's own dictionaries may be shared with pages that do not fade.
        QPDFObjectHandle resources = page.getKey("/Resources");
        page.replaceKey("/Resources",
                        with_entries(resources, {{"/XObject", with_entries(resources.getKey("/XObject"), faded)}}));
    }

private:
    // A form, or a resource dictionary more than one form may use.
    struct node {
        bool surveyed = false;
        bool own = false;   // it sets an opacity itself
        bool leads = false; // it, or something it draws, does
        std::vector<QPDFObjGen> users;
    };

    bool leads(QPDFObjectHandle x) const
    {
        auto it = graph_.find(x.getObjGen());
        return it != graph_.end() && it->second.leads;
    }

    void survey_form(QPDFObjectHandle form, int depth)
    {
        node& n = graph_[form.getObjGen()];
        if (n.surveyed)
            return;
        n.surveyed = true;
        survey_resources(form.getDict().getKey("/Resources"), form.getObjGen(), depth);
    }

    // `owner` is the form whose resources these are.
    void survey_resources(QPDFObjectHandle resources, QPDFObjGen owner, int depth)
    {
        if (!resources.isDictionary())
            return;
        if (resources.isIndirect()) {
            node& shared = graph_[resources.getObjGen()];
            shared.users.push_back(owner);
            if (shared.surveyed)
                return;
            shared.surveyed = true;
            owner = resources.getObjGen();
        }
        if (QPDFObjectHandle states = resources.getKey("/ExtGState"); states.isDictionary())
            for (auto& [name, state] : states.ditems())
                if (sets_opacity(state))
                    graph_[owner].own = true;
        if (depth >= deepest_faded_nest)
            return;
        if (QPDFObjectHandle xobjects = resources.getKey("/XObject"); xobjects.isDictionary())
            for (auto& [name, x] : xobjects.ditems())
                if (is_plain_form(x)) {
                    graph_[x.getObjGen()].users.push_back(owner);
                    survey_form(x, depth + 1);
                }
    }

    QPDFObjectHandle faded_placed_form(QPDFObjectHandle form)
    {
        if (auto it = placed_.find(form.getObjGen()); it != placed_.end())
            return it->second;
        QPDFObjectHandle dict = form.getDict();
        // The page's content as a plain form: it inherits the opacities of the form that
        // draws it.
        QPDFObjectHandle content = form.copyStream();
        QPDFObjectHandle content_dict = content.getDict();
        content_dict.removeKey("/Group");
        content_dict.removeKey("/Matrix");
        if (leads(form))
            content_dict.replaceKey("/Resources", faded_resources(dict.getKey("/Resources"), true));

        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/ExtGState", QPDFObjectHandle::newDictionary());
        resources.getKey("/ExtGState").replaceKey("/Fd", fade_);
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        resources.getKey("/XObject").replaceKey("/Fp", content);
        QPDFObjectHandle faded = QPDFObjectHandle::newStream(&pdf_, "/Fd gs /Fp Do\n");
        QPDFObjectHandle faded_dict = faded.getDict();
        faded_dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        for (const char* key : {"/BBox", "/Matrix", "/Group"})
            if (dict.hasKey(key))
                faded_dict.replaceKey(key, dict.getKey(key));
        faded_dict.replaceKey("/Resources", resources);
        placed_.emplace(form.getObjGen(), faded);
        return faded;
    }

    // `owner_leads`: whether the form whose resources these are leads to an opacity.
    QPDFObjectHandle faded_resources(QPDFObjectHandle resources, bool owner_leads)
    {
        if (!resources.isDictionary())
            return resources;
        if (!resources.isIndirect())
            return owner_leads ? with_entries(resources, faded_entries(resources)) : resources;
        if (!leads(resources))
            return resources;
        if (auto it = done_.find(resources.getObjGen()); it != done_.end())
            return it->second;
        // Made before what it holds, so that a form among them that uses these same
        // resources finds it.
        QPDFObjectHandle faded = pdf_.makeIndirectObject(QPDFObjectHandle::newDictionary());
        done_.emplace(resources.getObjGen(), faded);
        const entries changed = faded_entries(resources);
        for (auto& [key, value] : resources.ditems())
            faded.replaceKey(key, changed.count(key) ? changed.at(key) : value);
        return faded;
    }

    // The resource entries that change: the states that set opacities, and the plain
    // forms that lead to one.
    entries faded_entries(QPDFObjectHandle resources)
    {
        entries changed;
        if (QPDFObjectHandle states = resources.getKey("/ExtGState"); states.isDictionary()) {
            entries faded;
            for (auto& [name, state] : states.ditems())
                if (sets_opacity(state))
                    faded.emplace(name, faded_state(state));
            if (!faded.empty())
                changed.emplace("/ExtGState", with_entries(states, faded));
        }
        if (QPDFObjectHandle xobjects = resources.getKey("/XObject"); xobjects.isDictionary()) {
            entries faded;
            for (auto& [name, x] : xobjects.ditems())
                if (is_plain_form(x) && leads(x))
                    faded.emplace(name, faded_form(x));
            if (!faded.empty())
                changed.emplace("/XObject", with_entries(xobjects, faded));
        }
        return changed;
    }

    QPDFObjectHandle faded_form(QPDFObjectHandle form)
    {
        if (auto it = done_.find(form.getObjGen()); it != done_.end())
            return it->second;
        QPDFObjectHandle faded = form.copyStream();
        done_.emplace(form.getObjGen(), faded);
        faded.getDict().replaceKey("/Resources", faded_resources(form.getDict().getKey("/Resources"), true));
        return faded;
    }

    QPDFObjectHandle faded_state(QPDFObjectHandle state)
    {
        if (state.isIndirect())
            if (auto it = done_.find(state.getObjGen()); it != done_.end())
                return it->second;
        entries scaled;
        if (QPDFObjectHandle stroke = state.getKey("/CA"); stroke.isNumber())
            scaled.emplace("/CA", alpha(stroke.getNumericValue() * stroke_));
        if (QPDFObjectHandle fill = state.getKey("/ca"); fill.isNumber())
            scaled.emplace("/ca", alpha(fill.getNumericValue() * fill_));
        QPDFObjectHandle faded = with_entries(state, scaled);
        if (state.isIndirect()) {
            faded = pdf_.makeIndirectObject(faded);
            done_.emplace(state.getObjGen(), faded);
        }
        return faded;
    }

    QPDF& pdf_;
    double stroke_, fill_;
    QPDFObjectHandle fade_; // the one state that sets the fade, shared by every page
    std::map<QPDFObjGen, node> graph_;
    std::map<QPDFObjGen, QPDFObjectHandle> placed_; // placed form -> the form that fades it
    std::map<QPDFObjGen, QPDFObjectHandle> done_;   // object -> its faded copy
};

} // namespace

void fade_pages(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages, double stroke_alpha, double fill_alpha)
{
    fader f(pdf, stroke_alpha, fill_alpha);
    for (const QPDFObjectHandle& page : pages)
        f.survey(page);
    f.settle();
    for (const QPDFObjectHandle& page : pages)
        f.fade(page);
}

} // namespace engine::detail

#include "engine/deep_page_tree.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine::detail {

namespace {

const std::array<std::string, 4> inherited_keys = {"/MediaBox", "/CropBox", "/Resources", "/Rotate"};
using inherited_values = std::array<QPDFObjectHandle, inherited_keys.size()>; // unset where none

// A page met in the walk, with what the nodes above it give it.
using page_visit = std::function<void(QPDFObjectHandle page, const inherited_values& inherited)>;

// What `node` gives the nodes and pages below it: its own values where it has them, the
// ones from above otherwise. A value that is neither a number nor a name nor an object of
// the file becomes one (a copy: the node keeps its own), shared by every page that takes
// it, as qpdf does when it pushes.
inherited_values handed_on(QPDF& pdf, QPDFObjectHandle node, inherited_values values)
{
    for (std::size_t k = 0; k < inherited_keys.size(); ++k) {
        QPDFObjectHandle own = node.getKey(inherited_keys[k]);
        if (own.isNull())
            continue;
        values[k] = own.isIndirect() || own.isScalar() ? own : pdf.makeIndirectObject(own.shallowCopy());
    }
    return values;
}

// Walks the tree from `root` in page order, as qpdf does (a kid with /Kids is a node, any
// other kid a page), with a stack of its own; `visit` (when given) is told of each page.
// True when a page lies below more than `deepest` levels of nodes: without `visit` that
// ends the walk. A node met twice ends it too: false while the walk has not been that deep
// (qpdf finds the node as it walks and refuses the file), a QPDFExc when it has. `go_on`
// (when given) is called before each kid is read.
bool walk(QPDF& pdf, QPDFObjectHandle root, std::size_t deepest, const page_visit* visit,
          const std::function<void()>& go_on)
{
    struct level {
        QPDFObjectHandle kids;
        int next = 0;
        inherited_values inherited;
    };
    std::vector<level> stack;
    std::set<QPDFObjGen> entered;
    bool deep = false;
    const auto enter = [&](QPDFObjectHandle node, const inherited_values& above) {
        if (node.isIndirect() && !entered.insert(node.getObjGen()).second) {
            if (!deep)
                return false;
            throw QPDFExc(qpdf_e_pages, pdf.getFilename(), "page tree", 0,
                          "a node of the page tree is reached twice");
        }
        level l{node.getKey("/Kids"), 0, {}};
        if (visit)
            l.inherited = handed_on(pdf, node, above);
        stack.push_back(std::move(l));
        deep = deep || stack.size() > deepest;
        return true;
    };
    enter(root, {});
    while (!stack.empty()) {
        if (deep && !visit)
            return true;
        level& top = stack.back();
        if (!top.kids.isArray() || top.next >= top.kids.getArrayNItems()) {
            stack.pop_back();
            continue;
        }
        if (go_on)
            go_on();
        QPDFObjectHandle kid = top.kids.getArrayItem(top.next++);
        if (kid.isDictionary() && kid.hasKey("/Kids")) {
            const inherited_values above = top.inherited; // `top` moves as the stack grows
            if (!enter(kid, above))
                return false;
        } else if (visit) {
            (*visit)(kid, top.inherited);
        }
    }
    return deep;
}

} // namespace

bool flatten_deep_page_tree(QPDF& pdf, std::size_t deepest, const std::function<void()>& go_on)
{
    // The root, found as qpdf finds it: a catalog that names a node below it is followed up.
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    std::set<QPDFObjGen> climbed;
    while (root.isDictionary() && root.hasKey("/Parent") && climbed.insert(root.getObjGen()).second)
        root = root.getKey("/Parent");
    if (!root.isDictionary() || !walk(pdf, root, deepest, nullptr, go_on))
        return false;
    std::vector<QPDFObjectHandle> pages;
    std::set<QPDFObjGen> seen;
    const page_visit take = [&](QPDFObjectHandle page, const inherited_values& inherited) {
        if (page.isDictionary()) {
            if (!page.isIndirect())
                page = pdf.makeIndirectObject(page.shallowCopy());
            else if (!seen.insert(page.getObjGen()).second)
                page = pdf.makeIndirectObject(page.shallowCopy());
            for (std::size_t k = 0; k < inherited_keys.size(); ++k)
                if (QPDFObjectHandle value = inherited[k];
                    value.isInitialized() && page.getKey(inherited_keys[k]).isNull())
                    page.replaceKey(inherited_keys[k], value);
            page.replaceKey("/Parent", root);
        }
        pages.push_back(page);
    };
    if (!walk(pdf, root, deepest, &take, go_on))
        return false; // not reached: the walk that measured went as deep on the same way
    root.replaceKey("/Kids", QPDFObjectHandle::newArray(pages));
    root.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(pages.size())));
    return true;
}

} // namespace engine::detail

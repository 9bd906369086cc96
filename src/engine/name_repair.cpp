#include "engine/name_repair.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

namespace {

// qpdf's reader keeps a "#" that starts no two-digit escape ("/F#1", "/Tag#", as a writer
// that does not escape "#" leaves them) as a NUL in the name, and its writer puts that out
// as a bare "#" again: a name other readers take for the "#" it stands for, and one that
// does not read back cleanly. Such a name is given "#23" like any other "#".
constexpr char stray_hash = '\0';

bool has_hash(const std::string& name)
{
    // The leading "/" is qpdf's, never part of the name.
    return name.find_first_of(std::string_view("#\0", 2), 1) != std::string::npos;
}

// "#" (a stray one too) -> "#23" on the way out; "#23" -> "#" on the way back (every "#"
// of an escaped name is one this step wrote, so the way back is exact but for a stray "#",
// which comes back as the "#" it stands for and is written the same way the next time).
std::string escaped(const std::string& name, bool escape)
{
    std::string out;
    out.reserve(name.size() + 8);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool hash = name[i] == '#' || name[i] == stray_hash;
        out += hash ? '#' : name[i];
        if (!hash)
            continue;
        if (escape)
            out += "23";
        else if (name.compare(i + 1, 2, "23") == 0)
            i += 2;
    }
    return out;
}

int escape_in(QPDFObjectHandle obj, bool escape);

// A direct value inside a container: a name is replaced, a dictionary or array walked.
int escape_value(QPDFObjectHandle& value, bool& replace, bool escape)
{
    replace = false;
    if (value.isIndirect())
        return 0; // walked as an object of its own
    if (value.isName()) {
        if (!has_hash(value.getName()))
            return 0;
        value = QPDFObjectHandle::newName(escaped(value.getName(), escape));
        replace = true;
        return 1;
    }
    if (value.isDictionary() || value.isArray())
        return escape_in(value, escape);
    return 0;
}

int escape_in(QPDFObjectHandle obj, bool escape)
{
    int changed = 0;
    if (obj.isStream())
        obj = obj.getDict();
    if (obj.isDictionary()) {
        // Changes are gathered first: the dictionary is not changed while it is walked.
        std::vector<std::pair<std::string, QPDFObjectHandle>> replaced;
        std::vector<std::string> renamed;
        for (auto item : obj.ditems()) {
            bool replace = false;
            changed += escape_value(item.second, replace, escape);
            if (replace)
                replaced.emplace_back(item.first, item.second);
            if (has_hash(item.first))
                renamed.push_back(item.first);
        }
        for (auto& [key, value] : replaced)
            obj.replaceKey(key, value);
        for (const std::string& key : renamed) {
            QPDFObjectHandle value = obj.getKey(key);
            obj.removeKey(key);
            obj.replaceKey(escaped(key, escape), value);
            ++changed;
        }
    } else if (obj.isArray()) {
        int i = 0;
        std::vector<std::pair<int, QPDFObjectHandle>> replaced;
        for (QPDFObjectHandle item : obj.aitems()) {
            bool replace = false;
            changed += escape_value(item, replace, escape);
            if (replace)
                replaced.emplace_back(i, item);
            ++i;
        }
        for (auto& [index, item] : replaced)
            obj.setArrayItem(index, item);
    }
    return changed;
}

} // namespace

bool writer_leaves_hash_unescaped()
{
    static const bool leaves = QPDFObjectHandle::newName("/a#b").unparse() == "/a#b";
    return leaves;
}

namespace {

bool holds_hash(QPDFObjectHandle obj);

bool value_holds_hash(QPDFObjectHandle& value)
{
    if (value.isIndirect())
        return false; // an object of its own
    if (value.isName())
        return has_hash(value.getName());
    return (value.isDictionary() || value.isArray()) && holds_hash(value);
}

// Whether an object (a stream: its dictionary) holds a name or a key with a "#", in it or in
// the dictionaries and arrays inside it. Almost no object has one; a copy of a dictionary's
// items is the cheapest look at them qpdf gives (cheaper than its text, and than its keys
// looked up one by one). A key whose value is null counts too, although it is not written:
// such an object is only walked for nothing.
bool holds_hash(QPDFObjectHandle obj)
{
    if (obj.isStream())
        obj = obj.getDict();
    if (obj.isDictionary()) {
        for (auto& [key, value] : obj.getDictAsMap())
            if (has_hash(key) || value_holds_hash(value))
                return true;
    } else if (obj.isArray()) {
        for (QPDFObjectHandle& item : obj.getArrayAsVector())
            if (value_holds_hash(item))
                return true;
    }
    return false;
}

bool may_hold_hash(QPDFObjectHandle& obj)
{
    try {
        return holds_hash(obj);
    } catch (...) {
        return true; // walked, to be sure
    }
}

} // namespace

bool name_has_hash(const std::string& name)
{
    return has_hash(name);
}

hash_names_escaped::hash_names_escaped(QPDF& pdf)
{
    if (!writer_leaves_hash_unescaped())
        return;
    std::vector<QPDFObjectHandle> objects = pdf.getAllObjects();
    objects.push_back(pdf.getTrailer());
    escape(std::move(objects));
}

hash_names_escaped::hash_names_escaped(QPDF& pdf, std::vector<QPDFObjectHandle> objects)
{
    if (!writer_leaves_hash_unescaped())
        return;
    objects.push_back(pdf.getTrailer());
    escape(std::move(objects));
}

void hash_names_escaped::escape(std::vector<QPDFObjectHandle> objects)
{
    for (QPDFObjectHandle& obj : objects) {
        if (!may_hold_hash(obj))
            continue;
        if (const int changed = escape_in(obj, true); changed > 0) {
            count_ += changed;
            escaped_.push_back(obj);
        }
    }
}

hash_names_escaped::~hash_names_escaped()
{
    // Only the objects given escapes are walked back: every "#" in them is one of ours.
    for (QPDFObjectHandle& obj : escaped_) {
        try {
            escape_in(obj, false);
        } catch (...) {
            // The document is being dropped after a failure; nothing to put back for.
        }
    }
}

} // namespace engine::detail

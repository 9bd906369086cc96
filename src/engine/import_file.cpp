// Input files: their pages and what is read of them.
#include "engine/engine_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace engine::detail {

import_file* engine_state::import(import_id id)
{
    if (id < 0 || id >= static_cast<int>(imports.size()))
        return nullptr;
    return imports[static_cast<std::size_t>(id)].get();
}

import_file* engine_state::current_import_file()
{
    return import(current_import);
}

const import_file* engine_state::current_import_file() const
{
    if (current_import < 0 || current_import >= static_cast<int>(imports.size()))
        return nullptr;
    return imports[static_cast<std::size_t>(current_import)].get();
}

const QPDFPageObjectHelper* engine_state::input_page(int page, std::string_view what)
{
    const import_file* f = current_import_file();
    if (!f) {
        fail(std::string(what) + ": no import file is open");
        return nullptr;
    }
    if (page < 1 || page > static_cast<int>(f->pages.size())) {
        fail(std::string(what) + ": page " + std::to_string(page) + " is not in the file (" +
             std::to_string(f->pages.size()) + " pages)");
        return nullptr;
    }
    return &f->pages[static_cast<std::size_t>(page - 1)];
}

namespace {
constexpr std::uint8_t read_turn = 4; // page_reading::known's bit for the turn
constexpr std::uint8_t read_unit = 8; // and for the user unit

const std::string media_box_key = "/MediaBox";
const std::string crop_box_key = "/CropBox";
const std::string rotate_key = "/Rotate";
} // namespace

int turn_of(QPDFObjectHandle rotate)
{
    return rotate.isNumber() ? static_cast<int>(std::lround(rotate.getNumericValue())) : 0;
}

void keep_whole_turn(QPDFObjectHandle page)
{
    if (!page.isDictionary())
        return;
    QPDFObjectHandle r = key_if_any(page, rotate_key);
    if (r.isReal())
        page.replaceKey(rotate_key, QPDFObjectHandle::newInteger(turn_of(r)));
}

void import_file::take_pages(const std::vector<QPDFObjectHandle>& all)
{
    // As many as there are: a list grown page by page (as qpdf's page helper makes it)
    // holds room for up to as many again.
    std::vector<QPDFPageObjectHelper>().swap(pages);
    pages.reserve(all.size());
    for (const QPDFObjectHandle& page : all)
        pages.emplace_back(page);
    std::vector<page_reading>().swap(read);
    box_values_.clear();
    unit_values_.clear();
    above_.clear();
    like_.clear();
}

void import_file::share_like_parts(std::size_t index)
{
    QPDFObjectHandle oh = pages.at(index).getObjectHandle();
    if (adopted || !oh.isDictionary())
        return;
    // `part` (direct) becomes the last one kept under `key` when that reads the same, and is
    // kept itself otherwise; returns the one to use.
    const auto like = [&](const std::string& key, QPDFObjectHandle part) -> QPDFObjectHandle {
        std::string text = part.unparse();
        auto [at, added] = like_.try_emplace(key);
        if (!added && at->second.text == text)
            return at->second.object;
        at->second = {part, std::move(text)};
        return part;
    };
    static const std::array<std::string, 5> boxes = {"/MediaBox", "/CropBox", "/TrimBox", "/BleedBox", "/ArtBox"};
    for (const std::string& key : boxes) {
        QPDFObjectHandle box = key_if_any(oh, key);
        if (box.isIndirect() || !box.isArray() || box.getArrayNItems() != 4)
            continue;
        const std::vector<QPDFObjectHandle> corners = box.getArrayAsVector();
        if (!std::ranges::all_of(corners, [](QPDFObjectHandle n) { return n.isNumber() && !n.isIndirect(); }))
            continue;
        if (QPDFObjectHandle kept = like(key, box); !kept.isSameObjectAs(box))
            oh.replaceKey(key, kept);
    }
    const auto name = [&](QPDFObjectHandle dict, const std::string& key, const std::string& under) {
        QPDFObjectHandle value = key_if_any(dict, key);
        if (!value.isName() || value.isIndirect())
            return;
        if (QPDFObjectHandle kept = like(under, value); !kept.isSameObjectAs(value))
            dict.replaceKey(key, kept);
    };
    name(oh, "/Type", "/Type");
    QPDFObjectHandle contents = key_if_any(oh, "/Contents");
    const auto filter = [&](QPDFObjectHandle stream) {
        if (stream.isStream())
            name(stream.getDict(), "/Filter", " /Filter");
    };
    if (contents.isArray())
        for (QPDFObjectHandle stream : contents.aitems())
            filter(stream);
    else
        filter(contents);
}

QPDFObjectHandle import_file::attribute(std::size_t index, const std::string& key)
{
    QPDFPageObjectHelper& page = pages.at(index);
    QPDFObjectHandle oh = page.getObjectHandle();
    if (adopted || !oh.isDictionary())
        return page.getAttribute(key, false);
    if (oh.hasKey(key))
        return oh.getKey(key);
    if (!oh.hasKey("/Parent"))
        return QPDFObjectHandle::newNull();
    QPDFObjectHandle parent = oh.getKey("/Parent");
    if (!parent.isIndirect())
        return page.getAttribute(key, false);
    auto [it, added] = above_.try_emplace({parent.getObjGen(), key});
    above_pages& above = it->second;
    if (added) {
        // As getAttribute walks up from a page, each node met once.
        QPDFObjectHandle node = parent;
        above.path.push_back(node.getObjGen());
        above.value = node.getKey(key);
        while (above.value.isNull() && node.hasKey("/Parent")) {
            node = node.getKey("/Parent");
            const QPDFObjGen id = node.getObjGen();
            if (std::find(above.path.begin(), above.path.end(), id) != above.path.end())
                break;
            above.path.push_back(id);
            above.value = node.getKey(key);
        }
    }
    // A page that is a node above itself (a damaged tree) ends its own walk earlier.
    if (std::find(above.path.begin(), above.path.end(), oh.getObjGen()) != above.path.end())
        return page.getAttribute(key, false);
    return above.value;
}

namespace {
// The place of `value` among the last few of `kept` (compared bit for bit: a -0 or a NaN
// stays as it was read), or kept.size() when it is not there.
template <class T>
std::size_t recent_place(const std::vector<T>& kept, const T& value)
{
    constexpr std::size_t looked_at = 8;
    for (std::size_t back = 1; back <= std::min(kept.size(), looked_at); ++back)
        if (std::memcmp(&kept[kept.size() - back], &value, sizeof value) == 0)
            return kept.size() - back;
    return kept.size();
}
} // namespace

std::uint32_t import_file::box_number(const std::optional<rect>& box)
{
    if (!box)
        return 0;
    std::size_t at = recent_place(box_values_, *box);
    if (at == box_values_.size())
        box_values_.push_back(*box);
    return static_cast<std::uint32_t>(at + 1);
}

std::uint32_t import_file::unit_number(double unit)
{
    std::size_t at = recent_place(unit_values_, unit);
    if (at == unit_values_.size())
        unit_values_.push_back(unit);
    return static_cast<std::uint32_t>(at);
}

std::size_t import_file::held_bytes() const
{
    return pages.capacity() * sizeof(QPDFPageObjectHelper) + read.capacity() * sizeof(page_reading) +
           box_values_.capacity() * sizeof(rect) + unit_values_.capacity() * sizeof(double);
}

page_reading& import_file::reading(std::size_t index)
{
    if (read.size() != pages.size())
        read.resize(pages.size());
    return read.at(index);
}

std::optional<rect> import_file::box(std::size_t index, bool crop)
{
    const std::string& key = crop ? crop_box_key : media_box_key;
    // An adopted file's pages hold what they inherited themselves (adopt_import_file), and
    // the output's page tree gives them nothing: their own keys are what they inherit.
    if (adopted)
        return rect_of(pages.at(index).getObjectHandle().getKey(key));
    page_reading& r = reading(index);
    const auto bit = static_cast<std::uint8_t>(crop ? 2 : 1);
    std::uint32_t& number = r.boxes[crop ? 1 : 0];
    if (!(r.known & bit)) {
        number = box_number(rect_of(attribute(index, key)));
        r.known |= bit;
    }
    return number ? std::optional<rect>(box_values_[number - 1]) : std::nullopt;
}

std::optional<rect> import_file::shown_crop_box(std::size_t index)
{
    auto crop = box(index, true);
    const auto media = box(index, false);
    if (!crop || !media)
        return crop;
    crop->left = std::max(crop->left, media->left);
    crop->bottom = std::max(crop->bottom, media->bottom);
    crop->right = std::max(crop->left, std::min(crop->right, media->right));
    crop->top = std::max(crop->bottom, std::min(crop->top, media->top));
    // Apart in either direction, nothing shows: no width, so that whoever measures it falls
    // back on the media box, as for a crop box under a point wide.
    if (crop->top <= crop->bottom)
        crop->right = crop->left;
    return crop;
}

int import_file::turn(std::size_t index)
{
    if (adopted)
        return turn_of(key_if_any(pages.at(index).getObjectHandle(), rotate_key));
    page_reading& r = reading(index);
    if (!(r.known & read_turn)) {
        r.turn = turn_of(attribute(index, rotate_key));
        r.known |= read_turn;
    }
    return r.turn;
}

double import_file::unit(std::size_t index)
{
    if (adopted)
        return user_unit_of(pages.at(index).getObjectHandle());
    page_reading& r = reading(index);
    if (!(r.known & read_unit)) {
        r.unit = unit_number(user_unit_of(pages.at(index).getObjectHandle()));
        r.known |= read_unit;
    }
    return unit_values_[r.unit];
}

} // namespace engine::detail

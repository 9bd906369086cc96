#include "engine/optimised_images.h"

#include "engine/jpx_header.h"
#include "engine/picture.h"
#include "engine/raster.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace engine::detail {

namespace {

// More images than a page is taken to draw: its forms draw each other over and over (each
// drawing the next twice makes a million draws of twenty forms), and their order is no guide.
constexpr std::size_t most_images_drawn = 100000;
constexpr std::size_t deepest_forms = 64; // forms within forms followed at most this deep

// What the walk of one page shares: the forms being read (a form that draws itself draws
// nothing more), what each form read whole draws, by the form and the resources it takes
// (its own, or those of where it is drawn), and how many images all those lists hold (at
// most ten times a page's).
struct walk_state {
    std::set<QPDFObjGen> open_forms;
    std::map<std::pair<QPDFObjGen, const QPDFObject*>, std::vector<QPDFObjectHandle>> forms;
    std::size_t listed = 0;
};

// Follows a content stream's drawing: the image named before each Do, forms followed into,
// each form read once in the resources it takes.
class image_walk : public QPDFObjectHandle::ParserCallbacks {
public:
    image_walk(QPDFObjectHandle resources, std::vector<QPDFObjectHandle>& found, walk_state& state)
        : resources_(resources), found_(found), state_(state)
    {
    }

    void handleObject(QPDFObjectHandle object, size_t, size_t) override
    {
        if (object.isInlineImage()) {
            add({QPDFObjectHandle()});
            return;
        }
        if (!object.isOperator()) {
            last_ = object;
            return;
        }
        if (object.getOperatorValue() != "Do" || !last_.isName())
            return;
        QPDFObjectHandle xobjects = resources_.isDictionary() ? resources_.getKey("/XObject") : QPDFObjectHandle();
        QPDFObjectHandle drawn = xobjects.isDictionary() ? xobjects.getKey(last_.getName()) : QPDFObjectHandle();
        if (!drawn.isStream())
            return;
        QPDFObjectHandle dict = drawn.getDict();
        if (dict.getKey("/Subtype").isNameAndEquals("/Image")) {
            add({drawn});
            return;
        }
        if (!dict.getKey("/Subtype").isNameAndEquals("/Form"))
            return;
        if (state_.open_forms.count(drawn.getObjGen())) {
            cut_ = true; // a form that draws itself draws nothing more
            return;
        }
        // A form without resources of its own uses those of where it is drawn.
        QPDFObjectHandle own = dict.getKey("/Resources");
        const auto key = std::pair{drawn.getObjGen(), own.isDictionary() ? nullptr : resources_.getObjectPtr()};
        if (const auto known = state_.forms.find(key); known != state_.forms.end()) {
            add(known->second);
            return;
        }
        if (state_.open_forms.size() >= deepest_forms)
            throw std::length_error("forms drawn within forms too deep");
        state_.open_forms.insert(drawn.getObjGen());
        std::vector<QPDFObjectHandle> inside;
        image_walk inner(own.isDictionary() ? own : resources_, inside, state_);
        drawn.parseAsContents(&inner);
        state_.open_forms.erase(drawn.getObjGen());
        add(inside);
        // What a form draws while one that draws it is being read is not all it draws.
        if (inner.cut_)
            cut_ = true;
        else
            state_.forms.emplace(key, std::move(inside));
    }

    void handleEOF() override {}

private:
    void add(const std::vector<QPDFObjectHandle>& images)
    {
        if (images.size() > most_images_drawn - std::min(found_.size(), most_images_drawn) ||
            images.size() > 10 * most_images_drawn - std::min(state_.listed, 10 * most_images_drawn))
            throw std::length_error("more images drawn than a page holds");
        state_.listed += images.size();
        found_.insert(found_.end(), images.begin(), images.end());
    }

    QPDFObjectHandle resources_;
    std::vector<QPDFObjectHandle>& found_;
    walk_state& state_;
    QPDFObjectHandle last_;
    bool cut_ = false; // a form met was being read already
};

std::optional<std::pair<long long, long long>> size_of(QPDFObjectHandle image)
{
    if (!image.isStream())
        return std::nullopt;
    QPDFObjectHandle dict = image.getDict();
    if (!dict.getKey("/Width").isInteger() || !dict.getKey("/Height").isInteger())
        return std::nullopt;
    return std::pair{dict.getKey("/Width").getIntValue(), dict.getKey("/Height").getIntValue()};
}

// Whether an image holds grey alone: no colour to take out of it. A JPEG 2000 picture that
// names no space gives its own: one component (two with an alpha channel), not through a
// palette, is grey.
bool grey_image(QPDFObjectHandle image)
{
    QPDFObjectHandle dict = image.getDict();
    if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue())
        return true;
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    if (space.isNull()) {
        if (!only_filter(dict, "/JPXDecode"))
            return false;
        try {
            const std::shared_ptr<Buffer> raw = image.getRawStreamData();
            return jpx_header::grey_of_its_own(jpx_header::read(raw->getBuffer(), raw->getSize()));
        } catch (const std::exception&) {
            return false;
        }
    }
    for (int depth = 0; depth < 4; ++depth) {
        if (space.isName())
            return space.getName() == "/DeviceGray" || space.getName() == "/CalGray";
        if (!space.isArray() || space.getArrayNItems() < 2 || !space.getArrayItem(0).isName())
            return false;
        const std::string family = space.getArrayItem(0).getName();
        if (family == "/CalGray")
            return true;
        if (family == "/ICCBased") {
            QPDFObjectHandle profile = space.getArrayItem(1);
            return profile.isStream() && profile.getDict().getKey("/N").isInteger() &&
                   profile.getDict().getKey("/N").getIntValue() == 1;
        }
        if (family != "/Indexed")
            return false;
        space = space.getArrayItem(1); // its palette's space
    }
    return false;
}

bool dct_image(QPDFObjectHandle dict)
{
    return only_filter(dict, "/DCTDecode");
}

// Ghostscript turns a JPEG picture it converts to grey into a lossless one, much larger
// than the JPEG was: `made` (the grey one, 8-bit) is encoded as a JPEG again, at the
// quality of `jpeg`.
void grey_back_to_jpeg(QPDFObjectHandle jpeg, QPDFObjectHandle made)
{
    QPDFObjectHandle dict = made.getDict();
    if (!dict.getKey("/Filter").isNameAndEquals("/FlateDecode") ||
        !dict.getKey("/ColorSpace").isNameAndEquals("/DeviceGray") || !dict.getKey("/BitsPerComponent").isInteger() ||
        dict.getKey("/BitsPerComponent").getIntValue() != 8 || dict.hasKey("/Decode") || dict.hasKey("/ImageMask"))
        return;
    const auto size = size_of(made);
    if (!size || size->first <= 0 || size->second <= 0 || size->first > 100000 || size->second > 100000)
        return;
    const std::shared_ptr<Buffer> raw = jpeg.getRawStreamData();
    const int quality = jpeg_quality_of(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
    raster grey;
    grey.width = static_cast<int>(size->first);
    grey.height = static_cast<int>(size->second);
    grey.channels = 1;
    const std::shared_ptr<Buffer> data = made.getStreamData(qpdf_dl_generalized);
    const std::size_t count = static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(grey.height);
    if (data->getSize() < count)
        return;
    grey.pixels.assign(data->getBuffer(), data->getBuffer() + count);
    std::string error;
    if (const auto encoded = encode_jpeg(grey, quality, &error))
        made.replaceStreamData(*encoded, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
}

// Whether the images `made` draws stand where `given` are drawn, one for one: as many, and
// each of the pixel size of its input (or smaller, where images were brought down).
bool drawn_alike(std::vector<QPDFObjectHandle> given, std::vector<QPDFObjectHandle> made,
                 const image_changes& changes)
{
    if (given.size() != made.size())
        return false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (given[i].isNull())
            continue; // an inline image: Ghostscript may write it as an object
        const auto before = size_of(given[i]);
        const auto after = size_of(made[i]);
        if (!before || !after)
            return false;
        const bool same = *before == *after;
        const bool smaller = after->first <= before->first && after->second <= before->second;
        if (!same && !(changes.resampled && smaller))
            return false;
    }
    return true;
}

} // namespace

bool only_filter(QPDFObjectHandle dict, const char* name)
{
    QPDFObjectHandle filter = dict.getKey("/Filter");
    return filter.isNameAndEquals(name) ||
           (filter.isArray() && filter.getArrayNItems() == 1 && filter.getArrayItem(0).isNameAndEquals(name));
}

int jpeg_quality_of(const std::string& jpeg)
{
    // The base luminance table (any order: only its sum is compared).
    static constexpr int base[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                     14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                     18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                     49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
    for (std::size_t i = 2; i + 4 < jpeg.size();) {
        if (byte(i) != 0xFF)
            break;
        const int marker = byte(i + 1);
        const std::size_t length = static_cast<std::size_t>(byte(i + 2)) << 8 | byte(i + 3);
        if (marker == 0xDA || length < 2)
            break;
        if (marker == 0xDB && i + 4 + 65 <= jpeg.size() && (byte(i + 4) & 0xF0) == 0 && (byte(i + 4) & 0x0F) == 0) {
            double sum = 0, base_sum = 0;
            for (int k = 0; k < 64; ++k) {
                sum += byte(i + 5 + static_cast<std::size_t>(k));
                base_sum += base[k];
            }
            const double scale = sum * 100.0 / base_sum;
            const double quality = scale <= 100 ? (200.0 - scale) / 2.0 : 5000.0 / scale;
            return std::clamp(static_cast<int>(std::lround(quality)), 1, 100);
        }
        i += 2 + length;
    }
    return 90;
}

std::optional<std::vector<QPDFObjectHandle>> images_drawn(QPDFPageObjectHelper page)
{
    std::vector<QPDFObjectHandle> found;
    walk_state state;
    try {
        image_walk walk(page.getAttribute("/Resources", false), found, state);
        page.parseContents(&walk);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return found;
}

std::set<std::size_t> keep_images(QPDF& source, QPDF& made, const image_changes& changes)
{
    std::vector<QPDFPageObjectHelper> old_pages = QPDFPageDocumentHelper(source).getAllPages();
    std::vector<QPDFPageObjectHelper> new_pages = QPDFPageDocumentHelper(made).getAllPages();
    std::set<std::size_t> changed;
    if (old_pages.size() != new_pages.size())
        return changed;
    // For each image of `made`, the images of `source` drawn where it is drawn (an inline
    // image counts as the null object: nothing to put back).
    struct origin {
        QPDFObjectHandle image;
        std::map<QPDFObjGen, QPDFObjectHandle> given;
    };
    std::map<QPDFObjGen, origin> origins;
    const auto pair = [&](QPDFObjectHandle given, QPDFObjectHandle image) {
        if (!image.isStream() || !image.isIndirect())
            return;
        origin& o = origins[image.getObjGen()];
        o.image = image;
        o.given[given.isIndirect() ? given.getObjGen() : QPDFObjGen()] = given;
    };
    for (std::size_t i = 0; i < old_pages.size(); ++i) {
        // Ghostscript writes no inline image: a page of its rewriting whose resources name no
        // XObject draws no image, and its content (often large: text drawn as outlines) need
        // not be read.
        QPDFObjectHandle resources = new_pages[i].getAttribute("/Resources", false);
        QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
        if (!xobjects.isDictionary() || xobjects.getKeys().empty())
            continue;
        const auto given = images_drawn(old_pages[i]);
        const auto drawn = images_drawn(new_pages[i]);
        if (given && drawn && drawn_alike(*given, *drawn, changes)) {
            for (std::size_t k = 0; k < given->size(); ++k)
                pair((*given)[k], (*drawn)[k]);
            continue;
        }
        // Told apart by their pixel sizes: one image of a size on either side.
        std::map<std::pair<long long, long long>, std::map<QPDFObjGen, QPDFObjectHandle>> by_size[2];
        for (int side = 0; side < 2; ++side) {
            const auto& images = side == 0 ? given : drawn;
            if (images)
                for (QPDFObjectHandle image : *images)
                    if (const auto size = size_of(image); size && image.isIndirect())
                        by_size[side][*size][image.getObjGen()] = image;
        }
        for (auto& [size, images] : by_size[1])
            if (images.size() == 1 && by_size[0][size].size() == 1)
                pair(by_size[0][size].begin()->second, images.begin()->second);
    }
    std::map<QPDFObjGen, QPDFObjectHandle> put_back;
    for (auto& [id, o] : origins) {
        if (o.given.size() != 1 || o.given.begin()->first == QPDFObjGen())
            continue;
        QPDFObjectHandle given = o.given.begin()->second;
        if (size_of(given) != size_of(o.image))
            continue; // brought down
        if (!changes.grey || grey_image(given))
            put_back[id] = made.copyForeignObject(given);
        else if (dct_image(given.getDict()))
            grey_back_to_jpeg(given, o.image);
    }
    if (put_back.empty())
        return changed;
    for (std::size_t i = 0; i < new_pages.size(); ++i)
        new_pages[i].forEachImage(true,
                                  [&](QPDFObjectHandle& image, QPDFObjectHandle& xobjects, std::string const& key) {
            if (const auto found = put_back.find(image.getObjGen()); found != put_back.end()) {
                xobjects.replaceKey(key, found->second);
                changed.insert(i);
            }
        });
    return changed;
}

} // namespace engine::detail

#include "engine/grey_conversion.h"

#include "engine/jpx_header.h"
#include "engine/number_text.h"
#include "engine/optimised_images.h"
#include "engine/picture.h"
#include "engine/raster.h"
#include "engine/renderer_module.h"
#include "engine/stream_filters.h"
#include "engine/zlib_codec.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_QPDFTokenizer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::detail {

namespace {

// What a colour space is, as far as grey goes.
enum class space_kind {
    other,          // grey already (DeviceGray), or a pattern space of coloured patterns
    colour,         // any other space: device, calibrated, ICC, Lab, Separation or DeviceN
    indexed_colour, // Indexed over a colour space
    pattern_colour, // uncoloured patterns painted in a colour space
    no_ink,         // a spot space of the ink /None alone: it paints nothing
    unreadable,     // a space this program cannot read: it cannot be made grey
};

struct space_info {
    space_kind kind = space_kind::other;
    int components = 0;    // of the colour space
    QPDFObjectHandle spot; // the colour space itself (a name or an array)
    bool spot_inks = false; // a Separation or DeviceN space
    std::vector<double> initial; // the colour `cs` sets in it
};

space_info spot_info(QPDFObjectHandle space)
{
    space_info info;
    if (!space.isArray() || space.getArrayNItems() < 4 || !space.getArrayItem(0).isName())
        return info;
    const std::string family = space.getArrayItem(0).getName();
    std::vector<QPDFObjectHandle> inks;
    if (family == "/Separation")
        inks.push_back(space.getArrayItem(1));
    else if (family == "/DeviceN" && space.getArrayItem(1).isArray())
        inks = space.getArrayItem(1).getArrayAsVector();
    if (inks.empty() || inks.size() > 32)
        return info;
    info.kind = std::all_of(inks.begin(), inks.end(), [](QPDFObjectHandle ink) { return ink.isNameAndEquals("/None"); })
                    ? space_kind::no_ink
                    : space_kind::colour;
    info.components = static_cast<int>(inks.size());
    info.spot = space;
    info.spot_inks = true;
    info.initial.assign(inks.size(), 1.0); // every ink at its full tint
    return info;
}

// A colour space that is neither grey nor made of inks of its own: its components.
int process_components(QPDFObjectHandle space)
{
    if (space.isName()) {
        const std::string name = space.getName();
        return name == "/DeviceRGB" || name == "/RGB" ? 3 : name == "/DeviceCMYK" || name == "/CMYK" ? 4 : 0;
    }
    if (!space.isArray() || space.getArrayNItems() < 2 || !space.getArrayItem(0).isName())
        return 0;
    const std::string family = space.getArrayItem(0).getName();
    if (family == "/CalRGB" || family == "/Lab")
        return 3;
    if (family == "/CalGray")
        return 1;
    if (family == "/CalCMYK")
        return 4;
    if (family == "/ICCBased" && space.getArrayItem(1).isStream()) {
        const int n = space.getArrayItem(1).getDict().getKey("/N").isInteger()
                          ? space.getArrayItem(1).getDict().getKey("/N").getIntValueAsInt()
                          : 0;
        return n == 1 || n == 3 || n == 4 ? n : 0;
    }
    return 0;
}

space_info classify(QPDFObjectHandle space, int depth = 0)
{
    if (const int n = process_components(space); n > 0) {
        space_info info;
        info.kind = space_kind::colour;
        info.components = n;
        info.spot = space;
        // DeviceCMYK starts black; the others at their first component values, black too.
        info.initial.assign(static_cast<std::size_t>(n), 0.0);
        if (space.isName() && n == 4)
            info.initial[3] = 1.0;
        return info;
    }
    space_info unreadable;
    unreadable.kind = space_kind::unreadable;
    if (space.isName())
        return space.isNameAndEquals("/DeviceGray") || space.isNameAndEquals("/G") || space.isNameAndEquals("/Pattern")
                   ? space_info{}
                   : unreadable;
    if (!space.isArray())
        return {};
    if (space.getArrayNItems() == 1)
        return classify(space.getArrayItem(0), depth + 1);
    if (space.getArrayNItems() < 2 || !space.getArrayItem(0).isName() || depth > 2)
        return unreadable;
    const std::string family = space.getArrayItem(0).getName();
    if (family == "/Indexed" || family == "/I" || family == "/Pattern") {
        space_info base = classify(space.getArrayItem(1), depth + 1);
        if (base.kind == space_kind::colour)
            base.kind = family == "/Pattern" ? space_kind::pattern_colour : space_kind::indexed_colour;
        else if (base.kind != space_kind::no_ink && base.kind != space_kind::unreadable)
            base = {};
        return base;
    }
    const space_info inks = spot_info(space);
    return inks.kind == space_kind::other ? unreadable : inks;
}

// The range of each component of `space`, as an array of pairs, where it is not 0 to 1:
// Lab's L from 0 to 100 and a and b over its /Range, an ICC space's over its /Range. Samples
// and palette entries stand for values over these ranges.
QPDFObjectHandle component_ranges(QPDFObjectHandle space)
{
    if (!space.isArray() || space.getArrayNItems() < 2)
        return {};
    if (space.getArrayItem(0).isNameAndEquals("/Lab")) {
        QPDFObjectHandle ab =
            space.getArrayItem(1).isDictionary() ? space.getArrayItem(1).getKey("/Range") : QPDFObjectHandle();
        QPDFObjectHandle ranges = QPDFObjectHandle::parse("[0 100]");
        for (int i = 0; i < 4; ++i)
            ranges.appendItem(ab.isArray() && ab.getArrayNItems() > i && ab.getArrayItem(i).isNumber()
                                  ? ab.getArrayItem(i)
                                  : QPDFObjectHandle::newInteger(i % 2 ? 100 : -100));
        return ranges;
    }
    if (space.getArrayItem(0).isNameAndEquals("/ICCBased") && space.getArrayItem(1).isStream())
        return space.getArrayItem(1).getDict().getKey("/Range");
    return {};
}

// The value of component `c` at the end `k` (0 or 1) of its range in `ranges`.
double range_end(QPDFObjectHandle ranges, int c, int k)
{
    const int at = 2 * c + k;
    return ranges.isArray() && ranges.getArrayNItems() > at && ranges.getArrayItem(at).isNumber()
               ? ranges.getArrayItem(at).getNumericValue()
               : static_cast<double>(k);
}

// A space a content stream names: a device space by its own name, any other through the
// resources' /ColorSpace entries.
space_info named_space(QPDFObjectHandle resources, const std::string& name)
{
    if (name == "/DeviceRGB" || name == "/DeviceCMYK")
        return classify(QPDFObjectHandle::newName(name));
    if (name == "/DeviceGray" || name == "/Pattern" || !resources.isDictionary())
        return {};
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    return spaces.isDictionary() ? classify(spaces.getKey(name)) : space_info{};
}

// A key that tells objects apart: an indirect one by its number, a direct one by its text.
std::string key_of(QPDFObjectHandle object)
{
    return object.isIndirect() ? "@" + std::to_string(object.getObjectID()) + " " + std::to_string(object.getGeneration())
                               : object.unparse();
}

bool has_filter(QPDFObjectHandle dict, const char* name)
{
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isName())
        return filter.getName() == name;
    if (filter.isArray())
        for (QPDFObjectHandle f : filter.aitems())
            if (f.isNameAndEquals(name))
                return true;
    return false;
}

int whole_value(QPDFObjectHandle object, int fallback)
{
    return object.isInteger() ? object.getIntValueAsInt() : fallback;
}

// Converts colours and evaluates functions of one document through MuPDF: the spaces and
// functions asked about are copied into a small PDF of their own, which MuPDF reads (made
// anew when one is added).
class converter {
public:
    explicit converter(QPDF& pdf) : pdf_(pdf) {}

    std::optional<std::vector<float>> greys(QPDFObjectHandle space, int components, const std::vector<float>& colours)
    {
        const int index = place(space, spaces_, space_index_);
        std::vector<float> out(colours.size() / static_cast<std::size_t>(std::max(components, 1)));
        if (!ready() || !doc_->grey_levels(index, components, colours.data(), out.size(), out.data(), error_))
            return std::nullopt;
        return out;
    }

    std::optional<std::vector<float>> evaluate(QPDFObjectHandle function, int inputs, int outputs,
                                               const std::vector<float>& in)
    {
        const int index = place(function, functions_, function_index_);
        const std::size_t count = in.size() / static_cast<std::size_t>(std::max(inputs, 1));
        std::vector<float> out(count * static_cast<std::size_t>(outputs));
        if (!ready() || !doc_->evaluate_function(index, inputs, outputs, in.data(), count, out.data(), error_))
            return std::nullopt;
        return out;
    }

    /// The JPEG 2000 picture `data` decoded as MuPDF decodes it in a space of `components`
    /// components (0: its own).
    std::optional<renderer_module::decoded_picture> jpx(const std::string& data, int components)
    {
        if (!made())
            return std::nullopt;
        renderer_module::decoded_picture picture;
        if (!doc_->decode_jpx(reinterpret_cast<const unsigned char*>(data.data()), data.size(), components, picture,
                              error_))
            return std::nullopt;
        return picture;
    }

    const std::string& error() const { return error_; }

private:
    // The context, made on first use.
    bool made()
    {
        if (doc_)
            return true;
        renderer_module::library* library = renderer_module::get(&error_);
        if (library)
            doc_ = library->make_document(error_, std::size_t{8} << 20);
        if (!doc_)
            return false;
        doc_->set_colour_management(false); // the plain formulas, as Ghostscript's grey
        return true;
    }

    int place(QPDFObjectHandle object, std::vector<QPDFObjectHandle>& list, std::map<std::string, int>& index)
    {
        const std::string key = key_of(object);
        if (const auto found = index.find(key); found != index.end())
            return found->second;
        list.push_back(object);
        stale_ = true;
        return index[key] = static_cast<int>(list.size()) - 1;
    }

    bool ready()
    {
        if (!stale_)
            return doc_ != nullptr;
        stale_ = false;
        if (!made())
            return false;
        QPDF holder;
        holder.emptyPDF();
        QPDFPageDocumentHelper(holder).addPage(
            QPDFPageObjectHelper(holder.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 1 1] >>"))),
            false);
        const auto copies = [&](const std::vector<QPDFObjectHandle>& list) {
            QPDFObjectHandle array = QPDFObjectHandle::newArray();
            for (QPDFObjectHandle object : list)
                array.appendItem(holder.copyForeignObject(object.isIndirect() ? object
                                                                              : pdf_.makeIndirectObject(object.shallowCopy())));
            return array;
        };
        holder.getRoot().replaceKey("/ColorSpaces", copies(spaces_));
        holder.getRoot().replaceKey("/Functions", copies(functions_));
        QPDFWriter writer(holder);
        writer.setOutputMemory();
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        bytes_.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
        if (!doc_->open(nullptr, reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size(), error_)) {
            doc_.reset();
            return false;
        }
        return true;
    }

    QPDF& pdf_;
    std::vector<QPDFObjectHandle> spaces_, functions_;
    std::map<std::string, int> space_index_, function_index_;
    std::unique_ptr<renderer_module::document> doc_;
    std::string bytes_; // the small PDF, kept while MuPDF reads it
    bool stale_ = true;
    std::string error_;
};

std::optional<double> number_of(const QPDFTokenizer::Token& token)
{
    if (token.getType() != QPDFTokenizer::tt_integer && token.getType() != QPDFTokenizer::tt_real)
        return std::nullopt;
    const std::string& text = token.getValue();
    double value = 0;
    const char* begin = text.data();
    if (!text.empty() && text[0] == '+')
        ++begin;
    const auto [end, fault] = std::from_chars(begin, text.data() + text.size(), value);
    if (fault != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Thrown out of a token filter when the work is to stop.
struct stopped_work {};

// Rewrites the colour operators of a content stream that paint in colour (and the tints
// given to uncoloured patterns painted in a colour space) as grey, and its inline pictures
// in colour through `picture`; everything else passes as it is, token for token. `halt` is
// asked every few thousand tokens: when it answers true the filter throws stopped_work.
class colour_filter : public QPDFObjectHandle::TokenFilter {
public:
    using grey_of = std::function<std::optional<double>(const space_info&, const std::vector<double>&)>;
    // An inline picture's dictionary (its keys as written) and data: the text of the grey
    // picture that takes its place ("BI ... EI"), or none where it stays.
    using picture_of = std::function<std::optional<std::string>(QPDFObjectHandle, const std::string&)>;

    colour_filter(QPDFObjectHandle resources, grey_of grey, picture_of picture, std::function<bool()> halt)
        : resources_(resources), grey_(std::move(grey)), picture_(std::move(picture)), halt_(std::move(halt))
    {
    }

    void handleToken(QPDFTokenizer::Token const& token) override
    {
        if (++tokens_ % 4096 == 0 && halt_ && halt_())
            throw stopped_work{};
        if (in_picture_) {
            inline_picture(token);
            return;
        }
        if (token.getType() == QPDFTokenizer::tt_word)
            operate(token);
        else if (token.getType() != QPDFTokenizer::tt_eof)
            pending_.push_back(token);
    }
    void handleEOF() override
    {
        for (const auto& t : picture_tokens_) // a picture the stream ends within
            pending_.push_back(t);
        pass();
    }

    bool changed = false;
    bool failed = false;

private:
    struct colours {
        space_info fill, stroke;
    };

    space_info resolve(const QPDFTokenizer::Token& name)
    {
        if (name.getType() != QPDFTokenizer::tt_name)
            return {};
        QPDFObjectHandle spaces = resources_.isDictionary() ? resources_.getKey("/ColorSpace") : QPDFObjectHandle();
        if (spaces.isDictionary() && !spaces.hasKey(name.getValue())) {
            // qpdf keeps a "#" that starts no two-digit escape ("/CS#0") as a NUL, in a key
            // as in a content stream's name, where the same name may be written "/CS#230":
            // both stand for the "#".
            const auto plain = [](std::string text) {
                std::replace(text.begin(), text.end(), '\0', '#');
                return text;
            };
            const std::string wanted = plain(name.getValue());
            for (const std::string& key : spaces.getKeys())
                if (plain(key) == wanted)
                    return named_space(resources_, key);
        }
        return named_space(resources_, name.getValue());
    }

    std::vector<const QPDFTokenizer::Token*> operands() const
    {
        std::vector<const QPDFTokenizer::Token*> out;
        for (const auto& t : pending_)
            if (t.getType() != QPDFTokenizer::tt_space && t.getType() != QPDFTokenizer::tt_comment)
                out.push_back(&t);
        return out;
    }

    // The numbers given to the operator, when every operand is one and there are `count`.
    std::optional<std::vector<double>> numbers(std::size_t count) const
    {
        std::vector<double> values;
        for (const auto* t : operands()) {
            const auto value = number_of(*t);
            if (!value)
                return std::nullopt;
            values.push_back(*value);
        }
        if (values.size() != count)
            return std::nullopt;
        return values;
    }

    // From BI to EI: the picture's tokens are gathered, then given to `picture_`.
    void inline_picture(const QPDFTokenizer::Token& token)
    {
        picture_tokens_.push_back(token);
        if (token.getType() == QPDFTokenizer::tt_inline_image) {
            picture_data_ = token.getValue();
            return;
        }
        if (token.getType() != QPDFTokenizer::tt_word || token.getValue() != "EI")
            return;
        in_picture_ = false;
        std::optional<std::string> grey;
        std::string dict;
        for (const auto& t : picture_tokens_) {
            if (t.getType() == QPDFTokenizer::tt_word && t.getValue() == "ID")
                break;
            if (t.getType() != QPDFTokenizer::tt_space && t.getType() != QPDFTokenizer::tt_comment &&
                !(t.getType() == QPDFTokenizer::tt_word && t.getValue() == "BI"))
                dict += t.getRawValue() + " ";
        }
        try {
            QPDFObjectHandle parsed = QPDFObjectHandle::parse("<< " + dict + ">>");
            if (parsed.isDictionary() && picture_)
                grey = picture_(parsed, picture_data_);
        } catch (const std::exception&) {
        }
        if (grey) {
            write(*grey);
            changed = true;
        } else {
            for (const auto& t : picture_tokens_)
                writeToken(t);
        }
        picture_tokens_.clear();
        picture_data_.clear();
    }

    void operate(const QPDFTokenizer::Token& op)
    {
        const std::string& name = op.getValue();
        colours& now = stack_.back();
        if (name == "BI") {
            pass();
            in_picture_ = true;
            picture_tokens_.assign(1, op);
            return;
        }
        if (name == "q") {
            // Nesting is bounded: deeper saves than this share the last state kept.
            if (stack_.size() < 4096)
                stack_.push_back(now);
            else
                ++beyond_;
        } else if (name == "Q") {
            if (beyond_ > 0)
                --beyond_;
            else if (stack_.size() > 1)
                stack_.pop_back();
        } else if (name == "g") {
            now.fill = {};
        } else if (name == "G") {
            now.stroke = {};
        } else if (name == "rg" || name == "k" || name == "RG" || name == "K") {
            const bool fill = name[0] == 'r' || name[0] == 'k';
            (fill ? now.fill : now.stroke) = {};
            const space_info device = classify(QPDFObjectHandle::newName(name == "rg" || name == "RG" ? "/DeviceRGB" : "/DeviceCMYK"));
            if (const auto given = numbers(static_cast<std::size_t>(device.components));
                given && replace_with(device, *given, fill, nullptr))
                return;
        } else if (name == "cs" || name == "CS") {
            space_info& space = name == "cs" ? now.fill : now.stroke;
            const auto given = operands();
            space = given.size() == 1 ? resolve(*given[0]) : space_info{};
            failed = failed || space.kind == space_kind::unreadable;
            // The space's first colour.
            if (space.kind == space_kind::colour && replace_with(space, space.initial, name == "cs", nullptr))
                return;
        } else if (name == "sc" || name == "scn" || name == "SC" || name == "SCN") {
            const space_info& space = name[0] == 's' ? now.fill : now.stroke;
            const auto given = operands();
            const QPDFTokenizer::Token* pattern = nullptr;
            std::vector<double> tints;
            for (const auto* t : given) {
                if (const auto value = number_of(*t))
                    tints.push_back(*value);
                else if (t == given.back() && t->getType() == QPDFTokenizer::tt_name)
                    pattern = t;
            }
            const bool fits = tints.size() == static_cast<std::size_t>(space.components) &&
                              tints.size() + (pattern ? 1 : 0) == given.size();
            if (fits && ((space.kind == space_kind::colour && !pattern) || (space.kind == space_kind::pattern_colour && pattern)) &&
                replace_with(space, tints, name[0] == 's', pattern))
                return;
        }
        pass();
        writeToken(op);
    }

    // The pending operands and this operator give way to the grey of `tints`.
    bool replace_with(const space_info& space, const std::vector<double>& tints, bool fill,
                      const QPDFTokenizer::Token* pattern)
    {
        const auto grey = grey_(space, tints);
        if (!grey) {
            failed = true;
            return false;
        }
        // Blanks and comments before the first operand stay where they were.
        std::size_t lead = 0;
        while (lead < pending_.size() && (pending_[lead].getType() == QPDFTokenizer::tt_space ||
                                          pending_[lead].getType() == QPDFTokenizer::tt_comment))
            writeToken(pending_[lead++]);
        std::string text = num(std::clamp(*grey, 0.0, 1.0));
        if (pattern)
            text += " " + pattern->getRawValue() + (fill ? " scn" : " SCN");
        else
            text += fill ? " g" : " G";
        write(text);
        pending_.clear();
        changed = true;
        return true;
    }

    void pass()
    {
        for (const auto& t : pending_)
            writeToken(t);
        pending_.clear();
    }

    QPDFObjectHandle resources_;
    grey_of grey_;
    picture_of picture_;
    std::function<bool()> halt_;
    std::uint64_t tokens_ = 0;
    std::vector<colours> stack_{1};
    std::size_t beyond_ = 0; // saves deeper than the stack keeps
    std::vector<QPDFTokenizer::Token> pending_;
    bool in_picture_ = false;
    std::vector<QPDFTokenizer::Token> picture_tokens_;
    std::string picture_data_;
};

constexpr int deepest = 24; // forms within forms followed at most this deep
// The JPEG quality a lossy JPEG 2000 picture made grey is written at, where a JPEG is smaller
// than its samples compressed.
constexpr int lossy_jpx_quality = 90;

} // namespace

struct grey_finisher::impl {
    impl(QPDF& document, decode_budget limits, std::function<bool()> asked_to_stop)
        : pdf(document), colours(document), budget(limits), stop(std::move(asked_to_stop))
    {
    }

    QPDF& pdf;
    converter colours;
    decode_budget budget; // what the streams read may decode to
    std::function<bool()> stop;
    bool stopped = false;

    // Whether the work is to stop (asked of `stop` until it once answers true).
    bool halted()
    {
        stopped = stopped || (stop && stop());
        return stopped;
    }
    std::map<int, std::set<std::string>> left;
    std::set<int> unread; // pages whose own content decodes to more than can be read
    std::map<QPDFObjGen, int> pages_done; // a page the page tree lists again is done once: its number
    // The objects done, with what they left in colour (told again for each page that uses them).
    std::map<QPDFObjGen, std::set<std::string>> done;
    // Colour-space entries of resources, put grey at the end, unless a content stream that
    // uses those resources kept a spot colour.
    struct entries {
        QPDFObjectHandle spaces;
        bool keep = false;
    };
    std::vector<entries> resource_spaces;
    std::map<std::string, double> grey_cache;
    std::map<std::string, bool> formula_spaces; // whether a space's colours become grey by the formula
    int page = 0;
    std::set<std::string>* reasons = nullptr; // of the object being done

    void tell(const std::string& why)
    {
        left[page].insert(why);
        if (reasons)
            reasons->insert(why);
    }
    void cannot_convert(const std::string& what)
    {
        const std::string& error = colours.error();
        tell(what + " cannot be made grey" + (error.empty() ? std::string() : " (" + error + ")"));
    }

    // Whether `object` still has to be done; its reasons are told for this page if not.
    bool first_time(QPDFObjectHandle object)
    {
        if (!object.isIndirect())
            return true;
        const auto [at, added] = done.try_emplace(object.getObjGen());
        if (!added)
            for (const std::string& why : at->second)
                left[page].insert(why);
        return added;
    }

    std::optional<double> grey(const space_info& space, const std::vector<double>& tints)
    {
        std::string key = key_of(space.spot);
        for (double t : tints)
            key += " " + num(t);
        if (const auto found = grey_cache.find(key); found != grey_cache.end())
            return found->second;
        std::vector<float> in(tints.begin(), tints.end());
        const auto out = colours.greys(space.spot, space.components, in);
        if (!out || out->size() != 1)
            return std::nullopt;
        return grey_cache[key] = (*out)[0];
    }

    // [/Indexed /DeviceGray hival lookup] standing for `count` colours of the spot space
    // `space`, the i-th of tints `tint(i)`.
    std::optional<QPDFObjectHandle> grey_palette(const space_info& space, int count,
                                                 const std::function<double(int, int)>& tint)
    {
        std::vector<float> in;
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < space.components; ++c)
                in.push_back(static_cast<float>(tint(i, c)));
        const auto out = colours.greys(space.spot, space.components, in);
        if (!out)
            return std::nullopt;
        std::string lookup;
        for (float g : *out)
            lookup += static_cast<char>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
        QPDFObjectHandle palette = QPDFObjectHandle::newArray();
        palette.appendItem(QPDFObjectHandle::newName("/Indexed"));
        palette.appendItem(QPDFObjectHandle::newName("/DeviceGray"));
        palette.appendItem(QPDFObjectHandle::newInteger(count - 1));
        palette.appendItem(QPDFObjectHandle::newString(lookup));
        return palette;
    }

    // The grey space in place of a colour space entry; none where it stays.
    std::optional<QPDFObjectHandle> grey_space(QPDFObjectHandle space)
    {
        const space_info info = classify(space);
        switch (info.kind) {
        case space_kind::colour:
            return QPDFObjectHandle::newName("/DeviceGray");
        case space_kind::pattern_colour:
            return QPDFObjectHandle::parse("[/Pattern /DeviceGray]");
        case space_kind::indexed_colour: {
            const int hival = std::clamp(whole_value(space.getArrayItem(2), -1), -1, 255);
            QPDFObjectHandle table = space.getArrayItem(3);
            std::string bytes;
            if (table.isString()) {
                bytes = table.getStringValue();
            } else if (table.isStream()) {
                decoded_stream decoded = decoded_within(table, budget);
                if (decoded.how == pdf_reader::chain_end::decoded)
                    bytes = std::move(decoded.data);
            }
            const std::size_t needed = static_cast<std::size_t>(hival + 1) * static_cast<std::size_t>(info.components);
            if (hival < 0 || bytes.size() < needed)
                return std::nullopt;
            const QPDFObjectHandle ranges = component_ranges(info.spot);
            return grey_palette(info, hival + 1, [&](int i, int c) {
                const double low = range_end(ranges, c, 0), high = range_end(ranges, c, 1);
                return low + static_cast<unsigned char>(bytes[static_cast<std::size_t>(i * info.components + c)]) / 255.0 *
                                 (high - low);
            });
        }
        default:
            return std::nullopt;
        }
    }

    // ---- what a page draws

    void content(QPDFObjectHandle stream, QPDFObjectHandle resources, bool page_contents)
    {
        if (halted())
            return;
        const auto text = read(page_contents ? stream.getKey("/Contents") : stream, page_contents);
        if (!text) {
            keep_spaces_of(resources);
            return;
        }
        colour_filter filter(
            resources, [this](const space_info& space, const std::vector<double>& tints) { return grey(space, tints); },
            [this, resources](QPDFObjectHandle dict, const std::string& data) {
                return inline_picture(dict, data, resources);
            },
            [this] { return halted(); });
        Pl_Buffer buffer("grey content");
        Pl_QPDFTokenizer tokens("grey content", &filter, &buffer);
        try {
            tokens.write(reinterpret_cast<const unsigned char*>(text->data()), text->size());
            tokens.finish();
        } catch (const stopped_work&) {
            return; // the content stays as it was
        }
        std::unique_ptr<Buffer> data(buffer.getBuffer());
        if (filter.failed) {
            cannot_convert("a colour");
            keep_spaces_of(resources);
        }
        if (!filter.changed)
            return;
        const std::string grey_text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        if (page_contents)
            stream.replaceKey("/Contents", pdf.newStream(grey_text));
        else
            stream.replaceStreamData(grey_text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }

    // The decoded data of a content stream, or of a page's content streams one after the
    // other, within the decoder limits; none (told) where it cannot be read.
    std::optional<std::string> read(QPDFObjectHandle contents, bool page_contents = false)
    {
        std::vector<QPDFObjectHandle> streams =
            contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents};
        std::string text;
        for (QPDFObjectHandle stream : streams) {
            if (!stream.isStream())
                continue;
            decoded_stream decoded = decoded_within(stream, budget);
            if (decoded.how == pdf_reader::chain_end::too_large) {
                if (page_contents)
                    unread.insert(page); // the page is kept as it is, and told so
                else
                    tell("its content decodes to more than can be read (" + std::to_string(budget.step_limit >> 20) +
                         " MiB a stream)");
                return std::nullopt;
            }
            if (decoded.how != pdf_reader::chain_end::decoded) {
                tell("its content cannot be read");
                return std::nullopt;
            }
            text += decoded.data;
            text += '\n';
        }
        return text;
    }

    void keep_spaces_of(QPDFObjectHandle resources)
    {
        QPDFObjectHandle spaces = resources.isDictionary() ? resources.getKey("/ColorSpace") : QPDFObjectHandle();
        for (entries& e : resource_spaces)
            if (spaces.isDictionary() && e.spaces.isSameObjectAs(spaces))
                e.keep = true;
    }

    // A transparency group blends in the output's own colours: grey ink blended in a
    // colour space of its own (even a grey one) prints on every process plate. A soft
    // mask's group, which must name its space, measures in grey; its backdrop, given in the
    // space it had, becomes grey.
    void group_in_grey(QPDFObjectHandle dict, QPDFObjectHandle soft_mask = QPDFObjectHandle())
    {
        QPDFObjectHandle group = dict.getKey("/Group");
        if (!group.isDictionary() || !group.getKey("/S").isNameAndEquals("/Transparency"))
            return;
        QPDFObjectHandle space = group.getKey("/CS");
        if (!soft_mask.isDictionary()) {
            if (!space.isNull())
                group.removeKey("/CS");
            return;
        }
        if (space.isNull() || space.isNameAndEquals("/DeviceGray"))
            return;
        if (soft_mask.getKey("/BC").isArray()) {
            std::vector<float> backdrop;
            for (QPDFObjectHandle v : soft_mask.getKey("/BC").aitems())
                backdrop.push_back(v.isNumber() ? static_cast<float>(v.getNumericValue()) : 0.0f);
            const auto grey = colours.greys(space, static_cast<int>(backdrop.size()), backdrop);
            if (!grey || grey->size() != 1) {
                cannot_convert("a soft mask's backdrop");
                return;
            }
            soft_mask.replaceKey("/BC", QPDFObjectHandle::parse("[" + num((*grey)[0]) + "]"));
        }
        group.replaceKey("/CS", QPDFObjectHandle::newName("/DeviceGray"));
    }

    void form(QPDFObjectHandle stream, QPDFObjectHandle context, int depth,
              QPDFObjectHandle soft_mask = QPDFObjectHandle())
    {
        if (!stream.isStream() || depth > deepest || !first_time(stream))
            return;
        auto* outer = std::exchange(reasons, &done[stream.getObjGen()]);
        QPDFObjectHandle dict = stream.getDict();
        group_in_grey(dict, soft_mask);
        QPDFObjectHandle own = dict.getKey("/Resources");
        const QPDFObjectHandle resources = own.isDictionary() ? own : context;
        resources_of(resources, depth + 1);
        content(stream, resources, false);
        reasons = outer;
    }

    void resources_of(QPDFObjectHandle resources, int depth)
    {
        if (!resources.isDictionary() || depth > deepest)
            return;
        if (QPDFObjectHandle spaces = resources.getKey("/ColorSpace"); spaces.isDictionary())
            resource_spaces.push_back({spaces});
        if (QPDFObjectHandle xobjects = resources.getKey("/XObject"); xobjects.isDictionary())
            for (auto [name, xobject] : xobjects.ditems()) {
                if (!xobject.isStream())
                    continue;
                if (xobject.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
                    form(xobject, resources, depth);
                else if (xobject.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
                    image(xobject);
            }
        if (QPDFObjectHandle patterns = resources.getKey("/Pattern"); patterns.isDictionary())
            for (auto [name, pattern] : patterns.ditems()) {
                if (pattern.isStream())
                    form(pattern, resources, depth);
                else if (pattern.isDictionary())
                    shading(pattern.getKey("/Shading"));
            }
        if (QPDFObjectHandle shadings = resources.getKey("/Shading"); shadings.isDictionary())
            for (auto [name, s] : shadings.ditems())
                shading(s);
        if (QPDFObjectHandle states = resources.getKey("/ExtGState"); states.isDictionary())
            for (auto [name, state] : states.ditems())
                if (state.isDictionary())
                    if (QPDFObjectHandle mask = state.getKey("/SMask"); mask.isDictionary())
                        form(mask.getKey("/G"), resources, depth, mask);
        if (QPDFObjectHandle fonts = resources.getKey("/Font"); fonts.isDictionary())
            for (auto [name, font] : fonts.ditems())
                type3_font(font, resources, depth);
    }

    void type3_font(QPDFObjectHandle font, QPDFObjectHandle context, int depth)
    {
        if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type3") || !first_time(font))
            return;
        auto* outer = std::exchange(reasons, font.isIndirect() ? &done[font.getObjGen()] : reasons);
        // Glyphs without resources of their own use those of where the text is drawn.
        QPDFObjectHandle own = font.getKey("/Resources");
        const QPDFObjectHandle resources = own.isDictionary() ? own : context;
        resources_of(resources, depth + 1);
        if (QPDFObjectHandle glyphs = font.getKey("/CharProcs"); glyphs.isDictionary())
            for (auto [name, glyph] : glyphs.ditems())
                if (glyph.isStream() && first_time(glyph))
                    content(glyph, resources, false);
        reasons = outer;
    }

    // ---- pictures

    void image(QPDFObjectHandle picture)
    {
        if (!first_time(picture))
            return;
        auto* outer = std::exchange(reasons, &done[picture.getObjGen()]);
        picture_in_grey(picture);
        reasons = outer;
    }

    // Whether colours of `space` become grey by the plain formula of its number of
    // components (as the device space of that number does), asked of the converter once.
    bool by_formula(const space_info& space)
    {
        if (space.components != 1 && space.components != 3 && space.components != 4)
            return false;
        const std::string key = key_of(space.spot);
        if (const auto found = formula_spaces.find(key); found != formula_spaces.end())
            return found->second;
        std::vector<float> probes;
        const float values[] = {0.0f, 0.25f, 0.5f, 1.0f};
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < space.components; ++c)
                probes.push_back(values[(i + c * (i / 4 + 1)) % 4]);
        const auto greys = colours.greys(space.spot, space.components, probes);
        bool same = greys.has_value();
        for (std::size_t i = 0; same && i < greys->size(); ++i)
            same = std::abs((*greys)[i] - formula_grey(&probes[i * static_cast<std::size_t>(space.components)],
                                                       space.components)) < 0.5f / 255.0f;
        return formula_spaces[key] = same;
    }

    static float formula_grey(const float* c, int n)
    {
        if (n == 1)
            return c[0];
        if (n == 3)
            return c[0] * 0.3f + c[1] * 0.59f + c[2] * 0.11f;
        return 1.0f - std::min(1.0f, c[0] * 0.3f + c[1] * 0.59f + c[2] * 0.11f + c[3]);
    }

    // The range of values the samples of component `c` of a picture stand for (k 0 its
    // low end, 1 its high end): its /Decode array's, else its colour space's.
    static std::function<double(int, int)> sample_range(QPDFObjectHandle dict, QPDFObjectHandle space)
    {
        return [decode = dict.getKey("/Decode"), ranges = component_ranges(space)](int c, int k) mutable {
            const int at = 2 * c + k;
            if (decode.isArray() && decode.getArrayNItems() > at && decode.getArrayItem(at).isNumber())
                return decode.getArrayItem(at).getNumericValue();
            return range_end(ranges, c, k);
        };
    }

    void picture_in_grey(QPDFObjectHandle picture)
    {
        QPDFObjectHandle dict = picture.getDict();
        if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue())
            return;
        QPDFObjectHandle space = dict.getKey("/ColorSpace");
        const space_info info = classify(space);
        const std::string what = info.spot_inks ? "a picture in spot colours" : "a picture in colour";
        if (info.kind == space_kind::indexed_colour) {
            if (const auto grey = grey_space(space))
                dict.replaceKey("/ColorSpace", *grey);
            else
                cannot_convert(what);
            return;
        }
        if (has_filter(dict, "/JPXDecode") && (space.isNull() || info.kind == space_kind::colour)) {
            jpx_in_grey(picture, space.isNull() ? std::nullopt : std::optional<space_info>(info),
                        "a JPEG 2000 " + what.substr(2));
            return;
        }
        if (info.kind == space_kind::unreadable) {
            tell("a picture in a colour space that cannot be read cannot be made grey");
            return;
        }
        if (info.kind != space_kind::colour)
            return;
        grey_matte(dict, info);
        const int bits = whole_value(dict.getKey("/BitsPerComponent"), 8);
        const auto range = sample_range(dict, space);
        const double top = std::ldexp(1.0, bits) - 1;
        // One component in a few bits: a palette of its tints, the samples left as they are
        // (whatever their encoding, JPEG aside).
        if (info.components == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8) && !has_filter(dict, "/DCTDecode")) {
            const auto palette = grey_palette(info, static_cast<int>(top) + 1, [&](int i, int) {
                return range(0, 0) + i * (range(0, 1) - range(0, 0)) / top;
            });
            if (!palette) {
                cannot_convert(what);
                return;
            }
            dict.replaceKey("/ColorSpace", *palette);
            dict.removeKey("/Decode");
            return;
        }
        if (dict.getKey("/Mask").isArray()) {
            tell(what + " masked by a colour range cannot be made grey");
            return;
        }
        const int width = whole_value(dict.getKey("/Width"), 0), height = whole_value(dict.getKey("/Height"), 0);
        const int n = info.components;
        if (width <= 0 || height <= 0 || width > 100000 || height > 100000 ||
            (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)) {
            tell(what + " cannot be read");
            return;
        }
        const std::size_t row_bytes = (static_cast<std::size_t>(width) * n * bits + 7) / 8;
        const std::size_t size = row_bytes * static_cast<std::size_t>(height);
        std::string samples;
        if (has_filter(dict, "/DCTDecode")) {
            // The decoders within the limits do not undo JPEG: its size is known beforehand.
            if (static_cast<double>(size) > static_cast<double>(std::min(budget.step_limit, budget.left))) {
                tell(what + " decodes to more than can be read");
                return;
            }
            try {
                const std::shared_ptr<Buffer> data = picture.getStreamData(qpdf_dl_all);
                samples.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            } catch (const std::exception&) {
            }
            budget.left -= static_cast<std::int64_t>(samples.size());
        } else {
            decoded_stream decoded = decoded_within(picture, budget);
            if (decoded.how == pdf_reader::chain_end::too_large) {
                tell(what + " decodes to more than can be read");
                return;
            }
            samples = std::move(decoded.data);
        }
        if (samples.size() < size) {
            tell(what + " cannot be read");
            return;
        }
        const auto grey = grey_samples(info, reinterpret_cast<const unsigned char*>(samples.data()), width, height, bits,
                                       row_bytes, range, what);
        if (!grey)
            return;
        int quality = 0;
        if (has_filter(dict, "/DCTDecode")) {
            const std::shared_ptr<Buffer> raw = picture.getRawStreamData();
            quality = jpeg_quality_of(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
        }
        write_grey(picture, *grey, quality, false);
    }

    // A soft mask's matte colour, given in the space `info` of the picture it masks, in grey.
    void grey_matte(QPDFObjectHandle dict, const space_info& info)
    {
        QPDFObjectHandle mask = dict.getKey("/SMask");
        if (!mask.isStream())
            return;
        if (const auto g = grey_array(mask.getDict().getKey("/Matte"), info))
            mask.getDict().replaceKey("/Matte", *g);
    }

    // A colour given as an array in the space `info`, as an array of its grey; none where it
    // is not such an array or cannot be converted.
    std::optional<QPDFObjectHandle> grey_array(QPDFObjectHandle colour, const space_info& info)
    {
        if (!colour.isArray() || colour.getArrayNItems() != info.components)
            return std::nullopt;
        std::vector<double> c;
        for (QPDFObjectHandle v : colour.aitems())
            c.push_back(v.isNumber() ? v.getNumericValue() : 0);
        const auto g = grey(info, c);
        if (!g)
            return std::nullopt;
        return QPDFObjectHandle::parse("[" + num(*g) + "]");
    }

    // The grey (8 bits) of the samples of a picture in `info`: `width` x `height` pixels of
    // `info.components` samples of `bits` bits each, rows `row_bytes` apart, each sample
    // standing for a value over `range` of its component. None where the work stopped, or
    // where the colours cannot be converted (told, as `what`).
    std::optional<raster> grey_samples(const space_info& info, const unsigned char* bytes, int width, int height,
                                       int bits, std::size_t row_bytes, const std::function<double(int, int)>& range,
                                       const std::string& what)
    {
        const int n = info.components;
        const double top = std::ldexp(1.0, bits) - 1;
        const auto sample = [&](std::size_t row, std::size_t index) -> unsigned {
            const unsigned char* r = bytes + row * row_bytes;
            if (bits == 8)
                return r[index];
            if (bits == 16)
                return static_cast<unsigned>(r[2 * index]) << 8 | r[2 * index + 1];
            const std::size_t bit = index * static_cast<std::size_t>(bits);
            return (r[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        };
        raster grey;
        grey.width = width;
        grey.height = height;
        grey.channels = 1;
        grey.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        if (by_formula(info)) {
            // Each sample's value through the decode range, then the formula.
            std::vector<float> scale(static_cast<std::size_t>(n)), offset(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c) {
                offset[static_cast<std::size_t>(c)] = static_cast<float>(range(c, 0));
                scale[static_cast<std::size_t>(c)] = static_cast<float>((range(c, 1) - range(c, 0)) / top);
            }
            float value[4];
            for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
                if (y % 64 == 0 && halted())
                    return std::nullopt; // the picture stays as it was
                for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
                    for (int c = 0; c < n; ++c)
                        value[c] = std::clamp(offset[static_cast<std::size_t>(c)] +
                                                  static_cast<float>(sample(y, x * static_cast<std::size_t>(n) +
                                                                                   static_cast<std::size_t>(c))) *
                                                      scale[static_cast<std::size_t>(c)],
                                              0.0f, 1.0f);
                    grey.pixels.push_back(
                        static_cast<std::uint8_t>(std::lround(std::clamp(formula_grey(value, n), 0.0f, 1.0f) * 255.0f)));
                }
            }
            return grey;
        }
        // Each distinct colour converted once.
        std::unordered_map<std::string, std::size_t> distinct;
        std::vector<std::size_t> pixel_colour(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        std::vector<float> tints;
        std::string key(static_cast<std::size_t>(n) * 2, '\0');
        for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
            if (halted())
                return std::nullopt; // the picture stays as it was
            for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
                for (int c = 0; c < n; ++c) {
                    const unsigned s = sample(y, x * static_cast<std::size_t>(n) + static_cast<std::size_t>(c));
                    key[2 * static_cast<std::size_t>(c)] = static_cast<char>(s >> 8);
                    key[2 * static_cast<std::size_t>(c) + 1] = static_cast<char>(s & 0xFF);
                }
                const auto [at, added] = distinct.try_emplace(key, distinct.size());
                if (added)
                    for (int c = 0; c < n; ++c) {
                        const unsigned s = static_cast<unsigned char>(key[2 * static_cast<std::size_t>(c)]) << 8 |
                                           static_cast<unsigned char>(key[2 * static_cast<std::size_t>(c) + 1]);
                        tints.push_back(static_cast<float>(range(c, 0) + s * (range(c, 1) - range(c, 0)) / top));
                    }
                pixel_colour[y * static_cast<std::size_t>(width) + x] = at->second;
            }
        }
        const auto greys = colours.greys(info.spot, n, tints);
        if (!greys) {
            cannot_convert(what);
            return std::nullopt;
        }
        for (std::size_t colour : pixel_colour)
            grey.pixels.push_back(
                static_cast<std::uint8_t>(std::lround(std::clamp((*greys)[colour], 0.0f, 1.0f) * 255.0f)));
        return grey;
    }

    // `grey` (8 bits) as the data of `picture`, which becomes a DeviceGray picture of its size:
    // a JPEG at `jpeg_quality` where one is given (for a picture made from a JPEG 2000 one,
    // only where it comes out smaller than the compressed samples), otherwise the samples
    // compressed (always for one made from a JPEG 2000 picture; the others where larger than
    // 4 KB) or as they are.
    void write_grey(QPDFObjectHandle picture, const raster& grey, int jpeg_quality, bool from_jpx)
    {
        QPDFObjectHandle dict = picture.getDict();
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(grey.width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(grey.height));
        dict.removeKey("/Decode");
        dict.removeKey("/DecodeParms");
        dict.removeKey("/SMaskInData");
        std::string error;
        const std::optional<std::string> jpeg =
            jpeg_quality > 0 ? encode_jpeg(grey, jpeg_quality, &error) : std::optional<std::string>();
        const auto as_jpeg = [&] {
            picture.replaceStreamData(*jpeg, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
        };
        if (jpeg && !from_jpx) {
            as_jpeg();
            return;
        }
        std::string pixels(grey.pixels.begin(), grey.pixels.end());
        if (from_jpx || pixels.size() > 4096) {
            // Larger pictures compressed as they were before.
            const auto packed = zlib_codec::compress(pixels);
            if (packed.ok) {
                if (jpeg && jpeg->size() < packed.data.size())
                    as_jpeg();
                else
                    picture.replaceStreamData(packed.data, QPDFObjectHandle::newName("/FlateDecode"),
                                              QPDFObjectHandle::newNull());
                return;
            }
        }
        if (jpeg) {
            as_jpeg();
            return;
        }
        picture.replaceStreamData(pixels, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }

    // A JPEG 2000 picture (`what`) in grey: decoded as MuPDF draws it, in its colour space
    // `given` or, where its dictionary names none, in the one it gives itself, and written
    // as a grey picture (lossless where it was, else as a JPEG where that is smaller), its
    // alpha channel a soft mask of its own where the dictionary asks for it (/SMaskInData).
    // Left as it is and told where it cannot be read or made grey.
    void jpx_in_grey(QPDFObjectHandle picture, const std::optional<space_info>& given, const std::string& what)
    {
        QPDFObjectHandle dict = picture.getDict();
        if (!only_filter(dict, "/JPXDecode")) {
            tell(what + " cannot be read (its data passes through other filters first)");
            return;
        }
        std::string data;
        try {
            const std::shared_ptr<Buffer> raw = picture.getRawStreamData();
            data.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        } catch (const std::exception&) {
            tell(what + " cannot be read");
            return;
        }
        const jpx_header::head head = jpx_header::read(data.data(), data.size());
        if (!head.found) {
            tell(what + " cannot be read (its header cannot be read)");
            return;
        }
        if (!given && jpx_header::grey_of_its_own(head))
            return; // grey already
        // What it decodes to, every component of every pixel and an alpha channel, is within
        // the limits before it is decoded.
        const double decoded = static_cast<double>(head.width) * static_cast<double>(head.height) *
                               (std::max(head.components, head.palette_colours) + 1);
        if (decoded > static_cast<double>(std::min(budget.step_limit, budget.left))) {
            tell(what + " decodes to more than can be read");
            return;
        }
        budget.left -= static_cast<std::int64_t>(decoded);
        if (halted())
            return;
        auto picture_data = colours.jpx(data, given ? given->components : 0);
        if (!picture_data) {
            tell(what + " cannot be read (" + colours.error() + ")");
            return;
        }
        renderer_module::decoded_picture& pixels = *picture_data;
        // The space it was decoded in: the one its dictionary gives (a picture whose own
        // components do not fit that space is drawn in another), or where it gives none the
        // device space of its own count.
        space_info info;
        if (given && pixels.components == given->components) {
            info = *given;
        } else if (given || (pixels.components != 1 && pixels.components != 3 && pixels.components != 4)) {
            const auto components = [](int n) { return std::to_string(n) + (n == 1 ? " component" : " components"); };
            tell(what + " cannot be made grey (it decodes to " + components(pixels.components) +
                 (given ? ", its colour space takes " + components(given->components) : std::string()) + ")");
            return;
        } else if (pixels.components == 1) {
            return; // grey already
        } else {
            info = classify(QPDFObjectHandle::newName(pixels.components == 3 ? "/DeviceRGB" : "/DeviceCMYK"));
        }
        // Its alpha channel: a soft mask where /SMaskInData asks for one (2: its colours are
        // blended with it, and taken back out), ignored otherwise, as a soft mask of its own
        // (/SMask) is there. MuPDF gives colours multiplied by their alpha: where the alpha
        // is to be ignored, the colours it covers cannot be had.
        const bool opaque = std::all_of(pixels.alpha.begin(), pixels.alpha.end(), [](unsigned char a) { return a == 255; });
        const int in_data = whole_value(dict.getKey("/SMaskInData"), 0);
        const bool soft_mask = !opaque && !dict.getKey("/SMask").isStream() && (in_data == 1 || in_data == 2);
        if (!opaque && !soft_mask) {
            tell(what + " whose alpha channel is to be ignored cannot be made grey");
            return;
        }
        if (soft_mask && in_data == 2) {
            const std::size_t n = static_cast<std::size_t>(pixels.components);
            for (std::size_t i = 0; i < pixels.alpha.size(); ++i)
                for (std::size_t c = 0; c < n; ++c) {
                    const unsigned a = pixels.alpha[i];
                    unsigned char& v = pixels.colour[i * n + c];
                    v = a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (v * 255u + a / 2) / a));
                }
        }
        const auto grey = grey_samples(info, pixels.colour.data(), pixels.width, pixels.height, 8,
                                       static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.components),
                                       sample_range(dict, info.spot), what);
        if (!grey)
            return;
        grey_matte(dict, info);
        if (soft_mask) {
            std::string alpha(pixels.alpha.begin(), pixels.alpha.end());
            const auto packed = zlib_codec::compress(alpha);
            QPDFObjectHandle mask = pdf.newStream();
            mask.replaceDict(QPDFObjectHandle::parse(
                "<< /Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 /Width " +
                std::to_string(pixels.width) + " /Height " + std::to_string(pixels.height) + " >>"));
            if (packed.ok)
                mask.replaceStreamData(packed.data, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
            else
                mask.replaceStreamData(alpha, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            dict.replaceKey("/SMask", mask);
        }
        write_grey(picture, *grey, head.reversible ? 0 : lossy_jpx_quality, true);
    }

    // An inline picture (its dictionary as written, with abbreviations) in grey: the text of
    // the grey picture, or none where it stays as it is (grey already, or told).
    std::optional<std::string> inline_picture(QPDFObjectHandle written, const std::string& data,
                                              QPDFObjectHandle resources)
    {
        static const std::map<std::string, std::string> keys = {
            {"/BPC", "/BitsPerComponent"}, {"/CS", "/ColorSpace"}, {"/D", "/Decode"}, {"/DP", "/DecodeParms"},
            {"/F", "/Filter"},             {"/H", "/Height"},      {"/IM", "/ImageMask"}, {"/I", "/Interpolate"},
            {"/W", "/Width"}};
        static const std::map<std::string, std::string> names = {
            {"/G", "/DeviceGray"}, {"/RGB", "/DeviceRGB"}, {"/CMYK", "/DeviceCMYK"}, {"/I", "/Indexed"},
            {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"}, {"/LZW", "/LZWDecode"}, {"/Fl", "/FlateDecode"},
            {"/RL", "/RunLengthDecode"}, {"/CCF", "/CCITTFaxDecode"}, {"/DCT", "/DCTDecode"}};
        const auto full = [&](QPDFObjectHandle value) {
            if (value.isName())
                if (const auto found = names.find(value.getName()); found != names.end())
                    return QPDFObjectHandle::newName(found->second);
            return value;
        };
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        for (auto [key, value] : written.ditems()) {
            const auto found = keys.find(key);
            const std::string name = found != keys.end() ? found->second : key;
            if (value.isArray()) {
                QPDFObjectHandle items = QPDFObjectHandle::newArray();
                for (QPDFObjectHandle item : value.aitems())
                    items.appendItem(full(item));
                value = items;
            } else {
                value = full(value);
            }
            dict.replaceKey(name, value);
        }
        QPDFObjectHandle space = dict.getKey("/ColorSpace");
        if (space.isName() && process_components(space) == 0 && !space.isNameAndEquals("/DeviceGray")) {
            // A space of the resources: an Indexed one becomes grey there, its indices stay.
            QPDFObjectHandle spaces = resources.isDictionary() ? resources.getKey("/ColorSpace") : QPDFObjectHandle();
            space = spaces.isDictionary() ? spaces.getKey(space.getName()) : QPDFObjectHandle();
            if (classify(space).kind != space_kind::colour && classify(space).kind != space_kind::unreadable)
                return std::nullopt;
            dict.replaceKey("/ColorSpace", space);
        }
        const space_kind kind = classify(space).kind;
        if (kind == space_kind::unreadable)
            tell("a picture in a colour space that cannot be read cannot be made grey");
        if (kind != space_kind::colour && kind != space_kind::indexed_colour)
            return std::nullopt;
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        QPDFObjectHandle picture = QPDFObjectHandle::newStream(&pdf, data);
        picture.replaceDict(dict);
        const auto told_now = [&] {
            const auto found = left.find(page);
            return found == left.end() ? std::size_t{0} : found->second.size();
        };
        const std::size_t told = told_now();
        picture_in_grey(picture);
        QPDFObjectHandle after = picture.getDict().getKey("/ColorSpace");
        if (told_now() != told || classify(after).kind != space_kind::other)
            return std::nullopt;
        std::string raw;
        try {
            const std::shared_ptr<Buffer> stored = picture.getRawStreamData();
            raw.assign(reinterpret_cast<const char*>(stored->getBuffer()), stored->getSize());
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // The data in hexadecimal, so that nothing in it reads as the picture's end.
        QPDFObjectHandle filters = QPDFObjectHandle::newArray();
        filters.appendItem(QPDFObjectHandle::newName("/AHx"));
        QPDFObjectHandle parms = QPDFObjectHandle::newArray();
        parms.appendItem(QPDFObjectHandle::newNull());
        QPDFObjectHandle filter = picture.getDict().getKey("/Filter");
        QPDFObjectHandle given_parms = picture.getDict().getKey("/DecodeParms");
        const auto short_name = [&](QPDFObjectHandle f) {
            for (const auto& [abbreviation, name] : names)
                if (f.isNameAndEquals(name) && abbreviation != "/I" && abbreviation != "/G" && abbreviation != "/RGB" &&
                    abbreviation != "/CMYK")
                    return QPDFObjectHandle::newName(abbreviation);
            return f;
        };
        const std::vector<QPDFObjectHandle> given =
            filter.isArray() ? filter.getArrayAsVector() : filter.isName() ? std::vector<QPDFObjectHandle>{filter}
                                                                            : std::vector<QPDFObjectHandle>{};
        for (std::size_t i = 0; i < given.size(); ++i) {
            filters.appendItem(short_name(given[i]));
            parms.appendItem(given_parms.isArray() && given_parms.getArrayNItems() > static_cast<int>(i)
                                 ? given_parms.getArrayItem(static_cast<int>(i))
                                 : given.size() == 1 && given_parms.isDictionary() ? given_parms
                                                                                   : QPDFObjectHandle::newNull());
        }
        static const char hex[] = "0123456789abcdef";
        std::string text = "BI /W " + std::to_string(whole_value(picture.getDict().getKey("/Width"), 0)) + " /H " +
                           std::to_string(whole_value(picture.getDict().getKey("/Height"), 0)) + " /BPC " +
                           std::to_string(whole_value(picture.getDict().getKey("/BitsPerComponent"), 8)) + " /CS " +
                           (after.isNameAndEquals("/DeviceGray") ? std::string("/G") : after.unparse()) + " /F " +
                           filters.unparse();
        bool any_parms = false;
        for (QPDFObjectHandle p : parms.aitems())
            any_parms = any_parms || !p.isNull();
        if (any_parms)
            text += " /DP " + parms.unparse();
        if (QPDFObjectHandle interpolate = picture.getDict().getKey("/Interpolate"); interpolate.isBool())
            text += std::string(" /I ") + (interpolate.getBoolValue() ? "true" : "false");
        text += " ID ";
        text.reserve(text.size() + 2 * raw.size() + 8);
        for (unsigned char c : raw) {
            text += hex[c >> 4];
            text += hex[c & 15];
        }
        text += "> EI";
        return text;
    }

    // ---- shadings

    void shading(QPDFObjectHandle shade)
    {
        if (!(shade.isDictionary() || shade.isStream()) || !first_time(shade))
            return;
        auto* outer = std::exchange(reasons, shade.isIndirect() ? &done[shade.getObjGen()] : reasons);
        QPDFObjectHandle dict = shade.isStream() ? shade.getDict() : shade;
        const int type = whole_value(dict.getKey("/ShadingType"), 0);
        if (classify(dict.getKey("/ColorSpace")).kind == space_kind::unreadable)
            tell("a shading in a colour space that cannot be read cannot be made grey");
        else if (shade.isStream() && type >= 4 && type <= 7 && dict.getKey("/Function").isNull())
            mesh_in_grey(shade, type);
        else
            shading_in_grey(dict);
        reasons = outer;
    }

    // A shading's background colour, given in its space `info`, in grey.
    void background_in_grey(QPDFObjectHandle dict, const space_info& info)
    {
        QPDFObjectHandle background = dict.getKey("/Background");
        if (!background.isArray() || background.getArrayNItems() != info.components)
            return;
        if (const auto g = grey_array(background, info))
            dict.replaceKey("/Background", *g);
        else
            dict.removeKey("/Background");
    }

    // A mesh shading whose vertices carry their colours: each colour becomes its grey, in as
    // many bits as a component had. Read where every value begins on a byte boundary.
    void mesh_in_grey(QPDFObjectHandle stream, int type)
    {
        QPDFObjectHandle dict = stream.getDict();
        const space_info info = classify(dict.getKey("/ColorSpace"));
        if (info.kind != space_kind::colour)
            return;
        const std::string what = info.spot_inks ? "a mesh shading in spot colours" : "a mesh shading in colour";
        const int n = info.components;
        const int flag_bits = type == 5 ? 0 : whole_value(dict.getKey("/BitsPerFlag"), 0);
        const int coordinate_bits = whole_value(dict.getKey("/BitsPerCoordinate"), 0);
        const int component_bits = whole_value(dict.getKey("/BitsPerComponent"), 0);
        QPDFObjectHandle decode = dict.getKey("/Decode");
        const auto byte_wide = [](int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; };
        if ((type != 5 && !byte_wide(flag_bits)) || !byte_wide(coordinate_bits) ||
            (component_bits != 8 && component_bits != 16) || !decode.isArray() || decode.getArrayNItems() < 4 + 2 * n) {
            tell(what + " cannot be made grey (its values do not each begin on a byte boundary)");
            return;
        }
        decoded_stream decoded = decoded_within(stream, budget);
        if (decoded.how != pdf_reader::chain_end::decoded) {
            tell(what + (decoded.how == pdf_reader::chain_end::too_large ? " decodes to more than can be read"
                                                                           : " cannot be read"));
            return;
        }
        const std::string& data = decoded.data;
        const std::size_t flag_bytes = static_cast<std::size_t>(flag_bits / 8);
        const std::size_t point_bytes = static_cast<std::size_t>(coordinate_bits / 8) * 2;
        const std::size_t component_bytes = static_cast<std::size_t>(component_bits / 8);
        const std::size_t colour_bytes = component_bytes * static_cast<std::size_t>(n);
        const double top = std::ldexp(1.0, component_bits) - 1;
        const auto value_at = [&](std::size_t at, std::size_t bytes) {
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                v = v << 8 | static_cast<unsigned char>(data[at + i]);
            return v;
        };
        // The records: what is copied as it is (flag, points) and where each colour lies.
        struct piece {
            std::size_t at, size;
            bool colour;
        };
        std::vector<piece> pieces;
        std::vector<float> found;
        std::size_t at = 0;
        const auto add_colours = [&](int count) {
            for (int k = 0; k < count; ++k) {
                pieces.push_back({at, colour_bytes, true});
                for (int c = 0; c < n; ++c) {
                    const double low = decode.getArrayItem(4 + 2 * c).isNumber() ? decode.getArrayItem(4 + 2 * c).getNumericValue() : 0;
                    const double high =
                        decode.getArrayItem(5 + 2 * c).isNumber() ? decode.getArrayItem(5 + 2 * c).getNumericValue() : 1;
                    found.push_back(static_cast<float>(
                        low + value_at(at + component_bytes * static_cast<std::size_t>(c), component_bytes) * (high - low) / top));
                }
                at += colour_bytes;
            }
        };
        for (;;) {
            if (type == 4 || type == 5) {
                if (at + flag_bytes + point_bytes + colour_bytes > data.size())
                    break;
                pieces.push_back({at, flag_bytes + point_bytes, false});
                at += flag_bytes + point_bytes;
                add_colours(1);
            } else {
                if (at + flag_bytes > data.size())
                    break;
                const bool first = value_at(at, flag_bytes) % 4 == 0;
                const std::size_t points = (type == 6 ? 12 : 16) - (first ? 0 : 4);
                const int count = first ? 4 : 2;
                if (at + flag_bytes + points * point_bytes + static_cast<std::size_t>(count) * colour_bytes > data.size())
                    break;
                pieces.push_back({at, flag_bytes + points * point_bytes, false});
                at += flag_bytes + points * point_bytes;
                add_colours(count);
            }
            if (pieces.size() % 4096 == 0 && halted())
                return;
        }
        const auto greys = found.empty() ? std::optional<std::vector<float>>(std::vector<float>{})
                                         : colours.greys(info.spot, n, found);
        if (!greys) {
            cannot_convert(what);
            return;
        }
        std::string out;
        out.reserve(data.size());
        std::size_t next = 0;
        for (const piece& p : pieces) {
            if (!p.colour) {
                out.append(data, p.at, p.size);
                continue;
            }
            const auto level = static_cast<std::uint32_t>(std::lround(std::clamp((*greys)[next++], 0.0f, 1.0f) * top));
            for (std::size_t i = component_bytes; i-- > 0;)
                out += static_cast<char>(level >> (8 * i) & 0xFF);
        }
        QPDFObjectHandle grey_decode = QPDFObjectHandle::newArray();
        for (int i = 0; i < 4; ++i)
            grey_decode.appendItem(decode.getArrayItem(i));
        grey_decode.appendItem(QPDFObjectHandle::newInteger(0));
        grey_decode.appendItem(QPDFObjectHandle::newInteger(1));
        background_in_grey(dict, info);
        dict.replaceKey("/Decode", grey_decode);
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
        const auto packed = zlib_codec::compress(out);
        if (packed.ok)
            stream.replaceStreamData(packed.data, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        else
            stream.replaceStreamData(out, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }

    void shading_in_grey(QPDFObjectHandle dict)
    {
        const space_info info = classify(dict.getKey("/ColorSpace"));
        if (info.kind != space_kind::colour)
            return;
        const std::string what = info.spot_inks ? "a shading in spot colours" : "a shading in colour";
        QPDFObjectHandle function = dict.getKey("/Function");
        const int type = whole_value(dict.getKey("/ShadingType"), 0);
        if (function.isNull()) {
            tell(std::string(info.spot_inks ? "a mesh shading in spot colours" : "a mesh shading in colour") +
                 " cannot be made grey");
            return;
        }
        // The function's inputs: (x, y) for a function shading, t otherwise (for meshes
        // the range their data gives t).
        std::vector<double> domain;
        QPDFObjectHandle given = type >= 4 ? dict.getKey("/Decode") : dict.getKey("/Domain");
        const std::size_t from = type >= 4 ? 4 : 0;
        const std::size_t inputs = type == 1 ? 2 : 1;
        for (std::size_t i = 0; i < 2 * inputs; ++i) {
            const int at = static_cast<int>(from + i);
            domain.push_back(given.isArray() && given.getArrayNItems() > at && given.getArrayItem(at).isNumber()
                                 ? given.getArrayItem(at).getNumericValue()
                                 : static_cast<double>(i % 2));
        }
        const int steps = inputs == 1 ? 256 : 64;
        std::vector<float> points;
        for (int j = 0; j < (inputs == 2 ? steps : 1); ++j)
            for (int i = 0; i < steps; ++i) {
                points.push_back(static_cast<float>(domain[0] + (domain[1] - domain[0]) * i / (steps - 1)));
                if (inputs == 2)
                    points.push_back(static_cast<float>(domain[2] + (domain[3] - domain[2]) * j / (steps - 1)));
            }
        const std::size_t count = points.size() / inputs;
        std::vector<float> tints(count * static_cast<std::size_t>(info.components));
        const std::vector<QPDFObjectHandle> parts =
            function.isArray() ? function.getArrayAsVector() : std::vector<QPDFObjectHandle>{function};
        if (parts.size() != 1 && parts.size() != static_cast<std::size_t>(info.components)) {
            tell(what + " cannot be read");
            return;
        }
        const int outputs = parts.size() == 1 ? info.components : 1;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const auto out = colours.evaluate(parts[p], static_cast<int>(inputs), outputs, points);
            if (!out) {
                cannot_convert(what);
                return;
            }
            for (std::size_t k = 0; k < count; ++k)
                for (int o = 0; o < outputs; ++o)
                    tints[k * static_cast<std::size_t>(info.components) + p + static_cast<std::size_t>(o)] =
                        (*out)[k * static_cast<std::size_t>(outputs) + static_cast<std::size_t>(o)];
        }
        const auto greys = colours.greys(info.spot, info.components, tints);
        if (!greys) {
            cannot_convert(what);
            return;
        }
        std::string samples;
        for (float g : *greys) {
            const auto level = static_cast<unsigned>(std::lround(std::clamp(g, 0.0f, 1.0f) * 65535.0f));
            samples += static_cast<char>(level >> 8);
            samples += static_cast<char>(level & 0xFF);
        }
        std::string text = "<< /FunctionType 0 /Domain [";
        for (double d : domain)
            text += num(d) + " ";
        text += "] /Range [0 1] /Size [" + std::to_string(steps) + (inputs == 2 ? " " + std::to_string(steps) : "") +
                "] /BitsPerSample 16 >>";
        QPDFObjectHandle sampled = QPDFObjectHandle::newStream(&pdf, samples);
        for (auto [key, value] : QPDFObjectHandle::parse(text).ditems())
            sampled.getDict().replaceKey(key, value);
        background_in_grey(dict, info);
        dict.replaceKey("/Function", sampled);
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    }
};

grey_finisher::grey_finisher(QPDF& pdf, decode_budget budget, std::function<bool()> stop)
    : d_(std::make_unique<impl>(pdf, budget, std::move(stop)))
{
}
grey_finisher::~grey_finisher() = default;

void grey_finisher::finish_page(QPDFPageObjectHelper page, int number)
{
    if (d_->halted())
        return;
    d_->page = number;
    d_->reasons = nullptr;
    QPDFObjectHandle object = page.getObjectHandle();
    if (object.isIndirect()) {
        const auto [at, added] = d_->pages_done.try_emplace(object.getObjGen(), number);
        if (!added) { // what it keeps, it keeps here too
            if (const auto first = d_->left.find(at->second); first != d_->left.end())
                d_->left[number] = first->second;
            if (d_->unread.count(at->second))
                d_->unread.insert(number);
            return;
        }
    }
    d_->group_in_grey(object);
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    d_->resources_of(resources, 0);
    d_->content(object, resources, true);
}

void grey_finisher::finish_form(QPDFObjectHandle form, int number)
{
    if (d_->halted())
        return;
    d_->page = number;
    d_->reasons = nullptr;
    d_->form(form, QPDFObjectHandle(), 0);
}

void grey_finisher::finish()
{
    if (d_->halted())
        return; // stopped midway: what was begun is given up with the document
    for (impl::entries& e : d_->resource_spaces) {
        if (e.keep)
            continue;
        for (auto [name, space] : e.spaces.ditems())
            if (const auto grey = d_->grey_space(space))
                e.spaces.replaceKey(name, *grey);
    }
    d_->resource_spaces.clear();
}

const std::map<int, std::set<std::string>>& grey_finisher::left() const
{
    return d_->left;
}

const std::set<int>& grey_finisher::unread() const
{
    return d_->unread;
}

bool grey_finisher::halted()
{
    return d_->halted();
}

std::optional<double> grey_finisher::device_grey(const std::vector<double>& colour)
{
    const char* space = colour.size() == 1 ? "/DeviceGray" : colour.size() == 3 ? "/DeviceRGB" : "/DeviceCMYK";
    if (colour.size() != 1 && colour.size() != 3 && colour.size() != 4)
        return std::nullopt;
    const auto grey = d_->colours.greys(QPDFObjectHandle::newName(space), static_cast<int>(colour.size()),
                                        std::vector<float>(colour.begin(), colour.end()));
    if (!grey || grey->size() != 1)
        return std::nullopt;
    return (*grey)[0];
}

std::map<int, std::set<std::string>> finish_grey_pages(QPDF& pdf, decode_budget budget,
                                                       const std::function<bool()>& stop)
{
    grey_finisher finisher(pdf, budget, stop);
    int number = 0;
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages())
        finisher.finish_page(page, ++number);
    finisher.finish();
    return finisher.left();
}

namespace {

// An appearance stream and where it is drawn: the box of its /BBox through its /Matrix.
struct appearance {
    QPDFObjectHandle form;
    int page = 0; // from 1: of the first annotation that shows it
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool too_large = false; // to be drawn on a page of its own
    // Around the box on the page it is drawn on: a box thinner than a point (an underline's
    // appearance may be its line alone, stroked along the box's edge) is drawn with what
    // lies just outside it.
    double margin() const { return x1 - x0 < 1 || y1 - y0 < 1 ? 1 : 0; }
};

// The appearances of `pdf` (those too large to be drawn on a page of their own marked so,
// and their pages put in `too_large`).
std::vector<appearance> appearances_of(QPDF& pdf, std::set<int>& too_large)
{
    std::vector<appearance> found;
    std::set<QPDFObjGen> seen;
    const auto add = [&](QPDFObjectHandle form, int page) {
        if (!form.isStream() || !form.isIndirect() || !seen.insert(form.getObjGen()).second)
            return;
        QPDFObjectHandle dict = form.getDict();
        QPDFObjectHandle box = dict.getKey("/BBox");
        if (!box.isRectangle())
            return;
        const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
        QPDFObjectHandle::Matrix m(1, 0, 0, 1, 0, 0);
        if (dict.getKey("/Matrix").isMatrix())
            m = dict.getKey("/Matrix").getArrayAsMatrix();
        appearance a{form, page, 1e300, 1e300, -1e300, -1e300, false};
        for (const auto& [x, y] : {std::pair{r.llx, r.lly}, {r.urx, r.lly}, {r.llx, r.ury}, {r.urx, r.ury}}) {
            const double px = m.a * x + m.c * y + m.e, py = m.b * x + m.d * y + m.f;
            a.x0 = std::min(a.x0, px);
            a.y0 = std::min(a.y0, py);
            a.x1 = std::max(a.x1, px);
            a.y1 = std::max(a.y1, py);
        }
        a.too_large = !(a.x1 - a.x0 < 1e6 && a.y1 - a.y0 < 1e6);
        if (a.too_large)
            too_large.insert(page);
        found.push_back(a);
    };
    int number = 0;
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        ++number;
        QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
        if (!annots.isArray())
            continue;
        for (QPDFObjectHandle annot : annots.aitems()) {
            QPDFObjectHandle ap = annot.isDictionary() ? annot.getKey("/AP") : QPDFObjectHandle();
            if (!ap.isDictionary())
                continue;
            for (const char* kind : {"/N", "/R", "/D"}) {
                QPDFObjectHandle shown = ap.getKey(kind);
                if (shown.isStream())
                    add(shown, number);
                else if (shown.isDictionary())
                    for (auto [state, form] : shown.ditems())
                        add(form, number);
            }
        }
    }
    return found;
}

// A colour array of an annotation (/C, /IC, /MK's /BC and /BG) in grey.
void grey_colour_array(QPDFObjectHandle dict, const char* key, grey_finisher& finisher)
{
    QPDFObjectHandle colour = dict.getKey(key);
    if (!colour.isArray() || (colour.getArrayNItems() != 3 && colour.getArrayNItems() != 4))
        return;
    std::vector<double> values;
    for (QPDFObjectHandle v : colour.aitems())
        values.push_back(v.isNumber() ? v.getNumericValue() : 0);
    if (const auto grey = finisher.device_grey(values))
        dict.replaceKey(key, QPDFObjectHandle::parse("[" + num(*grey) + "]"));
}

// A default appearance string (/DA) whose rg, RG, k and K colours are given as grey.
void grey_default_appearance(QPDFObjectHandle dict, grey_finisher& finisher)
{
    QPDFObjectHandle text = dict.getKey("/DA");
    if (!text.isString())
        return;
    std::vector<std::string> words;
    std::istringstream in(text.getUTF8Value());
    for (std::string word; in >> word;)
        words.push_back(word);
    bool changed = false;
    std::vector<std::string> out;
    for (const std::string& word : words) {
        const std::size_t n = word == "rg" || word == "RG" ? 3 : word == "k" || word == "K" ? 4 : 0;
        std::vector<double> values;
        bool numbers = out.size() >= n;
        for (std::size_t i = out.size() >= n ? out.size() - n : out.size(); n > 0 && i < out.size(); ++i) {
            const auto value = number_of(QPDFTokenizer::Token(QPDFTokenizer::tt_real, out[i]));
            numbers = numbers && value.has_value();
            values.push_back(value.value_or(0));
        }
        if (n == 0 || !numbers || values.size() != n) {
            out.push_back(word);
            continue;
        }
        const auto grey = finisher.device_grey(values);
        if (!grey) {
            out.push_back(word);
            continue;
        }
        out.resize(out.size() - n);
        out.push_back(num(*grey));
        out.push_back(word == "rg" || word == "k" ? "g" : "G");
        changed = true;
    }
    if (!changed)
        return;
    std::string joined;
    for (const std::string& w : out)
        joined += (joined.empty() ? "" : " ") + w;
    dict.replaceKey("/DA", QPDFObjectHandle::newString(joined));
}

} // namespace

bool convert_appearances(QPDF& pdf, const optimiser_settings& settings, const std::filesystem::path& drawn,
                         const std::filesystem::path& converted, grey_finisher& finisher, decode_budget budget,
                         std::set<int>& left_as_they_are, std::string& error)
{
    // What a viewer draws a new appearance with.
    for (QPDFPageObjectHelper page :
         settings.to_gray ? QPDFPageDocumentHelper(pdf).getAllPages() : std::vector<QPDFPageObjectHelper>{}) {
        QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
        if (annots.isArray())
            for (QPDFObjectHandle annot : annots.aitems()) {
                if (!annot.isDictionary())
                    continue;
                if (finisher.halted()) {
                    error = "cancelled";
                    return false;
                }
                grey_colour_array(annot, "/C", finisher);
                grey_colour_array(annot, "/IC", finisher);
                if (QPDFObjectHandle mk = annot.getKey("/MK"); mk.isDictionary()) {
                    grey_colour_array(mk, "/BC", finisher);
                    grey_colour_array(mk, "/BG", finisher);
                }
                // A field and those above it, each once: a damaged form may name a field
                // as its own parent, or above itself.
                std::set<QPDFObjGen> climbed;
                for (QPDFObjectHandle field = annot; field.isDictionary(); field = field.getKey("/Parent")) {
                    if (field.isIndirect() && !climbed.insert(field.getObjGen()).second)
                        break;
                    grey_default_appearance(field, finisher);
                }
            }
    }
    if (QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm"); settings.to_gray && form.isDictionary())
        grey_default_appearance(form, finisher);

    std::vector<appearance> forms = appearances_of(pdf, left_as_they_are);
    if (forms.empty())
        return true;
    if (!settings.text_to_outlines) {
        // Grey alone: each appearance is made grey where it is, as the pages are.
        left_as_they_are.clear();
        for (appearance& a : forms)
            finisher.finish_form(a.form, a.page);
        if (finisher.halted()) {
            error = "cancelled";
            return false;
        }
        return true;
    }
    std::erase_if(forms, [](const appearance& a) { return a.too_large; });
    if (forms.empty())
        return true;
    QPDF pages;
    pages.emptyPDF();
    for (appearance& a : forms) {
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        resources.getKey("/XObject").replaceKey("/A", pages.copyForeignObject(a.form));
        QPDFObjectHandle page = pages.makeIndirectObject(QPDFObjectHandle::newDictionary());
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        const double m = a.margin();
        page.replaceKey("/MediaBox",
                        QPDFObjectHandle::newFromRectangle({0, 0, a.x1 - a.x0 + 2 * m, a.y1 - a.y0 + 2 * m}));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents",
                        pages.newStream("q 1 0 0 1 " + num(m - a.x0) + " " + num(m - a.y0) + " cm /A Do Q"));
        QPDFPageDocumentHelper(pages).addPage(QPDFPageObjectHelper(page), false);
    }
    // Spot colours made grey first, as the rest is made grey afterwards: Ghostscript would
    // convert a spot-coloured picture by other formulas and a spot-coloured shading into a
    // picture.
    if (settings.to_gray)
        finish_grey_pages(pages, budget, settings.stop);
    if (finisher.halted() || (settings.stop && settings.stop())) {
        error = "cancelled";
        return false;
    }
    {
        const std::string name = drawn.string();
        QPDFWriter writer(pages, name.c_str());
        writer.write();
    }
    optimiser_settings drawing;
    drawing.to_gray = settings.to_gray;
    drawing.text_to_outlines = settings.text_to_outlines;
    drawing.stop = settings.stop;
    drawing.time_limit_seconds = settings.time_limit_seconds;
    if (!optimise_file(drawn, converted, drawing, &error))
        return false;
    QPDF made;
    made.setSuppressWarnings(true);
    made.processFile(converted.string().c_str());
    const std::vector<QPDFPageObjectHelper> made_pages = QPDFPageDocumentHelper(made).getAllPages();
    if (made_pages.size() != forms.size()) {
        error = "Ghostscript left out appearances";
        return false;
    }
    for (std::size_t i = 0; i < forms.size(); ++i) {
        appearance& a = forms[i];
        QPDFPageObjectHelper page = made_pages[i];
        Pl_Buffer buffer("appearance");
        page.pipeContents(&buffer);
        std::unique_ptr<Buffer> data(buffer.getBuffer());
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        // The box is the one it had, where it was: a viewer fits it to the annotation's
        // rectangle as before.
        const double m = a.margin();
        dict.replaceKey("/BBox", QPDFObjectHandle::newFromRectangle({m, m, a.x1 - a.x0 + m, a.y1 - a.y0 + m}));
        dict.replaceKey("/Matrix",
                        QPDFObjectHandle::newFromMatrix(QPDFObjectHandle::Matrix(1, 0, 0, 1, a.x0 - m, a.y0 - m)));
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        if (resources.isDictionary())
            dict.replaceKey("/Resources", pdf.copyForeignObject(made.makeIndirectObject(resources.shallowCopy())));
        if (QPDFObjectHandle group = page.getObjectHandle().getKey("/Group"); group.isDictionary())
            dict.replaceKey("/Group", pdf.copyForeignObject(made.makeIndirectObject(group.shallowCopy())));
        // What the form is besides its drawing stays: its layer, its structure.
        QPDFObjectHandle old = a.form.getDict();
        for (const char* key : {"/OC", "/StructParent", "/StructParents", "/Metadata"})
            if (old.hasKey(key))
                dict.replaceKey(key, old.getKey(key));
        // A stream of its own takes the old one's place: what was set to rewrite the old
        // one's data when it is written (the value a form's field shows) goes with it.
        QPDFObjectHandle drawing = QPDFObjectHandle::newStream(
            &pdf, std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
        drawing.replaceDict(dict);
        pdf.swapObjects(a.form.getObjGen(), drawing.getObjGen());
    }
    if (settings.to_gray)
        for (appearance& a : forms)
            finisher.finish_form(a.form, a.page);
    return true;
}

} // namespace engine::detail

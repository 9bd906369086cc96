#include "pdfreader/stream_check.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdfreader/filters.h"
#include "pdfreader/object_reader.h"
#include "pdfreader/text_helpers.h"
#include "pdfreader/zlib_inflate.h"

namespace pdf_reader {

namespace {

enum class step { flate, hex, base85, lzw, other };

// Stream filters by their names and the abbreviations readers take for them.
step step_of(const pdf_value& filter)
{
    if (!filter.is_name())
        return step::other;
    const std::string& name = filter.text;
    if (name == "FlateDecode" || name == "Fl")
        return step::flate;
    if (name == "ASCIIHexDecode" || name == "AHx")
        return step::hex;
    if (name == "ASCII85Decode" || name == "A85")
        return step::base85;
    if (name == "LZWDecode" || name == "LZW")
        return step::lzw;
    return step::other;
}

// ASCII85 text as the format allows it: white space anywhere, data up to "~>".
std::string base85_digits(std::string_view text)
{
    std::string digits = remove_chars(text, std::string_view("\0\t\n\f\r ", 6));
    if (const std::size_t end = digits.find("~>"); end != std::string::npos)
        digits.resize(end + 2);
    return digits;
}

// Whether the decode parameters of a step are ones the reader's decoders apply as given:
// no predictor (it would have to be undone before the next step), and for LZW the early
// change the reader's decoder assumes.
bool plain_parameters(object_reader& objects, const pdf_value& parameters, step kind)
{
    if (!parameters.is_dictionary())
        return true;
    const pdf_value& predictor = objects.value_of(parameters, "Predictor");
    if (predictor.is_number() && predictor.as_number() > 1)
        return false;
    const pdf_value& early = objects.value_of(parameters, "EarlyChange");
    return kind != step::lzw || !early.is_number() || early.as_number() == 1;
}

bool spend(int64_t& budget, std::size_t bytes)
{
    budget -= static_cast<int64_t>(bytes);
    return budget >= 0;
}

} // namespace

bool flate_data_decode(object_reader& objects, const pdf_object& stream, int64_t limit, int64_t& budget)
{
    if (!stream.is_stream || stream.stream.empty() || budget <= 0)
        return true;
    const pdf_value& filter = objects.value_of(stream.value, "Filter");
    const pdf_value& parameters = objects.value_of(stream.value, "DecodeParms");
    std::vector<step> steps;
    std::vector<const pdf_value*> step_parameters;
    // The k-th of a filter chain (or of its parameters): an array's item, or the one value.
    static const pdf_value none;
    const auto listed = [&](const pdf_value& v, std::size_t k) -> const pdf_value& {
        if (v.is_array())
            return k < v.items.size() ? objects.resolve(v.items[k]) : none;
        return k == 0 ? v : none;
    };
    const std::size_t count = filter.is_array() ? filter.items.size() : 1;
    for (std::size_t k = 0; k < count; ++k) {
        steps.push_back(step_of(listed(filter, k)));
        step_parameters.push_back(&listed(parameters, k));
    }
    const auto last_flate = std::find(steps.rbegin(), steps.rend(), step::flate);
    if (last_flate == steps.rend())
        return true;
    const std::size_t judged = static_cast<std::size_t>(steps.rend() - last_flate) - 1;

    std::string decoded;
    std::string_view data = stream.stream;
    for (std::size_t k = 0; k < judged; ++k) {
        if (!plain_parameters(objects, *step_parameters[k], steps[k]))
            return true;
        std::string next;
        switch (steps[k]) {
        case step::flate: {
            inflated out = inflate_bounded(data, static_cast<std::size_t>(limit));
            if (out.how == inflated::end::damaged)
                return false;
            if (out.how == inflated::end::over_limit)
                return true;
            next = std::move(out.data);
            break;
        }
        case step::hex:
            next = hex_decode(data);
            break;
        case step::base85:
            next = ascii85_decode(base85_digits(data), limit);
            break;
        case step::lzw: {
            bool cut = false;
            next = lzw_decode(data, limit, &cut);
            if (cut)
                return true;
            break;
        }
        case step::other:
            return true;
        }
        if (!spend(budget, next.size()))
            return true;
        decoded = std::move(next);
        data = decoded;
    }
    if (data.empty())
        return true;
    const inflated last = inflate_check(data, static_cast<std::size_t>(limit));
    spend(budget, last.decoded);
    return last.how != inflated::end::damaged;
}

} // namespace pdf_reader

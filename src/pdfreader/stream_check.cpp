/*
 * Judges whether a stream's filter chain can be undone, and undoes it on request. Filter names and
 * decode parameters first become chain_step values; flate_data_decode gathers them from a stream
 * object and hands them to flate_chain_decodes, while decode_chain takes ready steps and returns
 * the data. Both walk the chain in order through undo_step, feeding each step's output to the
 * next. They share a caller-owned budget that falls by the bytes the steps yield, and differ on
 * doubt: the check passes what it cannot judge, decode_chain reports it as too_large or
 * not_decoded.
 */
#include "pdfreader/stream_check.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdfreader/filters.h"
#include "pdfreader/object_reader.h"
#include "pdfreader/text_helpers.h"
#include "pdfreader/zlib_inflate.h"

namespace pdf_reader {

namespace {

// ASCII85 text as the format allows it: white space anywhere, data up to "~>".
std::string base85_digits(std::string_view text)
{
    // White space goes first, so an end marker split by a line break is still found; text without
    // a marker is kept whole.
    std::string digits = remove_chars(text, std::string_view("\0\t\n\f\r ", 6));
    if (const std::size_t end = digits.find("~>"); end != std::string::npos)
        digits.resize(end + 2);
    return digits;
}

// Charges the budget and tells whether it covered the bytes. With 100 left, 100 bytes pass and
// leave 0, while 101 fail and leave -1; callers therefore test for <= 0 before starting more work.
bool spend(int64_t& budget, std::size_t bytes)
{
    budget -= static_cast<int64_t>(bytes);
    return budget >= 0;
}

enum class step_end { decoded, damaged, over_limit, not_undone };

// Undoes one filter step (not its predictor) into `out`: damaged Flate data, more than
// `limit` bytes out of a Flate, LZW or RunLength step, and a step the reader does not undo
// (or undoes otherwise than its parameters ask) give no data.
step_end undo_step(std::string_view data, const chain_step& step, int64_t limit, std::string& out)
{
    if (!step.plain)
        return step_end::not_undone;
    switch (step.kind) {
    case filter_step::flate: {
        inflated inflated_data = inflate_bounded(data, static_cast<std::size_t>(limit));
        if (inflated_data.how == inflated::end::damaged)
            return step_end::damaged;
        if (inflated_data.how == inflated::end::over_limit)
            return step_end::over_limit;
        out = std::move(inflated_data.data);
        return step_end::decoded;
    }
    case filter_step::hex: out = hex_decode(data); return step_end::decoded;
    // This decoder has no cut flag, so reaching the limit looks like success here; decode_chain
    // tests the size itself.
    case filter_step::base85: out = ascii85_decode(base85_digits(data), limit); return step_end::decoded;
    case filter_step::lzw: {
        bool cut = false;
        out = lzw_decode(data, limit, &cut, step.early_change);
        return cut ? step_end::over_limit : step_end::decoded;
    }
    case filter_step::run_length: {
        bool cut = false;
        out = run_length_decode(data, limit, &cut);
        return cut ? step_end::over_limit : step_end::decoded;
    }
    case filter_step::other: break;
    }
    return step_end::not_undone;
}

} // namespace

filter_step filter_step_of(std::string_view name)
{
    if (name == "FlateDecode" || name == "Fl")
        return filter_step::flate;
    if (name == "ASCIIHexDecode" || name == "AHx")
        return filter_step::hex;
    if (name == "ASCII85Decode" || name == "A85")
        return filter_step::base85;
    if (name == "LZWDecode" || name == "LZW")
        return filter_step::lzw;
    if (name == "RunLengthDecode" || name == "RL")
        return filter_step::run_length;
    return filter_step::other;
}

chain_step chain_step_of(filter_step kind, const step_parameters& p)
{
    chain_step step;
    step.kind = kind;
    if (kind != filter_step::flate && kind != filter_step::lzw)
        return step;
    step.plain = kind != filter_step::lzw || p.early_change == 1 || p.early_change == 0;
    step.early_change = p.early_change != 0;
    // Without a predictor there are no rows, so odd columns, colours or bits do not count against
    // the step.
    if (p.predictor == 1)
        return step;
    // 2 (TIFF) and 10 to 15 (PNG) are the predictors there are; their rows need at least
    // one column of at least one colour, of a bit depth the format has.
    const auto count = [](double v) { return v >= 1 && v <= INT32_MAX && std::floor(v) == v; };
    // The floor test turns away fractions such as 12.5, which the cast below would silently make
    // 12.
    const bool known = p.predictor == 2 ||
                       (p.predictor >= 10 && p.predictor <= 15 && std::floor(p.predictor) == p.predictor);
    const bool bits = p.bits == 1 || p.bits == 2 || p.bits == 4 || p.bits == 8 || p.bits == 16;
    // Predictor 2 with 3 bits, 1 colour and 5 columns is sound for empty data only; predictor 12
    // with the same values is sound for neither. The upper bound in count keeps the casts below in
    // range.
    step.sound_when_empty = known && count(p.columns) && count(p.colors) && (bits || p.predictor == 2);
    step.sound = step.sound_when_empty && bits;
    if (step.sound)
        step.rows = {static_cast<int>(p.predictor), static_cast<uint32_t>(p.colors), static_cast<uint32_t>(p.bits),
                     static_cast<uint32_t>(p.columns)};
    return step;
}

bool flate_chain_decodes(std::string_view data, std::span<const chain_step> steps, int64_t limit, int64_t& budget)
{
    if (budget <= 0)
        return true;
    const auto is_flate = [](const chain_step& s) { return s.kind == filter_step::flate; };
    const auto last_flate = std::find_if(steps.rbegin(), steps.rend(), is_flate);
    if (last_flate == steps.rend())
        return true;
    // Index of the last Flate step. For hex, Flate, hex the reverse iterator is 2 before rend,
    // giving 1; the steps after it play no part in the verdict.
    const std::size_t judged = static_cast<std::size_t>(steps.rend() - last_flate) - 1;
    // Parameters are judged before any decoding, so a bad one fails the chain even where an
    // earlier step could not be undone.
    for (std::size_t k = 0; k <= judged; ++k)
        if (!(data.empty() ? steps[k].sound_when_empty : steps[k].sound))
            return false;
    if (data.empty())
        return true;

    std::string decoded;
    for (std::size_t k = 0; k < judged; ++k) {
        std::string next;
        // Only damage is a verdict against the stream; a step over the limit or not undone leaves
        // the Flate data unjudged, which passes.
        if (const step_end end = undo_step(data, steps[k], limit, next); end != step_end::decoded)
            return end != step_end::damaged;
        if (!spend(budget, next.size()))
            return true;
        if (steps[k].rows.predictor != 1)
            next = undo_predictor(next, steps[k].rows);
        // The view may still point into the old buffer, so the step and its predictor finish in a
        // separate string before that buffer is replaced and the view set anew.
        decoded = std::move(next);
        data = decoded;
    }
    if (data.empty())
        return true;
    // The last step is only tested: its output is not kept and its predictor not undone. Going
    // over the limit is no damage, and the verdict stands even if this charge exhausts the budget.
    const inflated last = inflate_check(data, static_cast<std::size_t>(limit));
    spend(budget, last.decoded);
    return last.how != inflated::end::damaged;
}

chain_end decode_chain(std::string_view data, std::span<const chain_step> steps, int64_t limit, int64_t& budget,
                       std::string& out)
{
    out.clear();
    if (data.empty())
        return chain_end::decoded;
    for (const chain_step& step : steps)
        if (!step.sound)
            return chain_end::not_decoded;
    // With no filters only the budget bounds the copy; the limit applies to decoding steps.
    if (steps.empty()) {
        if (!spend(budget, data.size()))
            return chain_end::too_large;
        out.assign(data);
        return chain_end::decoded;
    }
    std::string decoded;
    for (const chain_step& step : steps) {
        // A step may use the budget up exactly and still count, but no further step starts on an
        // empty one.
        if (budget <= 0)
            return chain_end::too_large;
        std::string next;
        const step_end end = undo_step(data, step, limit, next);
        // ASCII85 digits of more than the limit are cut at it, not refused.
        if (end == step_end::over_limit || (step.kind == filter_step::base85 && std::cmp_greater_equal(next.size(), limit)))
            return chain_end::too_large;
        if (end != step_end::decoded)
            return chain_end::not_decoded;
        if (!spend(budget, next.size()))
            return chain_end::too_large;
        if (step.rows.predictor != 1)
            next = undo_predictor(next, step.rows);
        decoded = std::move(next);
        data = decoded;
    }
    // The caller's string is filled only once the whole chain is through, so a failure midway
    // leaves it empty.
    out = std::move(decoded);
    return chain_end::decoded;
}

bool flate_data_decode(object_reader& objects, const pdf_object& stream, int64_t limit, int64_t& budget)
{
    if (!stream.is_stream || budget <= 0)
        return true;
    const pdf_value& filter = objects.value_of(stream.value, "Filter");
    const pdf_value& parameters = objects.value_of(stream.value, "DecodeParms");
    // The k-th of a filter chain (or of its parameters): an array's item, or the one value.
    static const pdf_value none;
    const auto listed = [&](const pdf_value& v, std::size_t k) -> const pdf_value& {
        if (v.is_array())
            return k < v.items.size() ? objects.resolve(v.items[k]) : none;
        // A lone parameter dictionary beside an array of filters belongs to the first filter;
        // later ones get the defaults.
        return k == 0 ? v : none;
    };
    const auto number = [&](const pdf_value& dict, const char* key, double absent) {
        if (!dict.is_dictionary())
            return absent;
        const pdf_value& v = objects.value_of(dict, key);
        return v.is_number() ? v.as_number() : absent;
    };
    std::vector<chain_step> steps;
    // A filter that is not an array makes one step. If it is not a name either, that step is of
    // kind other, so no Flate step is found and the stream passes.
    const std::size_t count = filter.is_array() ? filter.items.size() : 1;
    for (std::size_t k = 0; k < count; ++k) {
        const pdf_value& name = listed(filter, k);
        const pdf_value& own = listed(parameters, k);
        step_parameters given;
        given.predictor = number(own, "Predictor", given.predictor);
        given.columns = number(own, "Columns", given.columns);
        given.colors = number(own, "Colors", given.colors);
        given.bits = number(own, "BitsPerComponent", given.bits);
        given.early_change = number(own, "EarlyChange", given.early_change);
        steps.push_back(chain_step_of(name.is_name() ? filter_step_of(name.text) : filter_step::other, given));
    }
    return flate_chain_decodes(stream.stream, steps, limit, budget);
}

std::string damaged_content_message(const std::string& file_name, int64_t page)
{
    return "Unable to open " + (file_name.empty() ? std::string("the file") : file_name) +
           ": it is not a readable PDF file (the content of page " + std::to_string(page) +
           " is damaged: its compressed data do not decode).";
}

} // namespace pdf_reader

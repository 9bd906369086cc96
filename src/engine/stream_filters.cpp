/*
 * Turns the /Filter and /DecodeParms entries of a stream's dictionary into decoding steps, then
 * runs them over the stream's raw bytes under a budget that the caller passes from stream to
 * stream. The chain is built first, and one too long for the fixed array is refused before the
 * data is fetched. A standard exception on the way ends as a result of not_decoded.
 */
#include "engine/stream_filters.h"

#include <array>
#include <memory>

#include <qpdf/Buffer.hh>

namespace engine::detail {

namespace {

// The step of `kind` under its decode parameters (a dictionary, or none).
pdf_reader::chain_step step_with(pdf_reader::filter_step kind, QPDFObjectHandle parameters)
{
    pdf_reader::step_parameters given;
    if (parameters.isDictionary()) {
        // An entry that is missing or no number leaves `to` alone, so the default of
        // step_parameters stays in force.
        const auto number = [&](const char* key, double& to) {
            if (QPDFObjectHandle v = parameters.getKey(key); v.isNumber())
                to = v.getNumericValue();
        };
        number("/Predictor", given.predictor);
        number("/Columns", given.columns);
        number("/Colors", given.colors);
        number("/BitsPerComponent", given.bits);
        number("/EarlyChange", given.early_change);
    }
    return pdf_reader::chain_step_of(kind, given);
}

} // namespace

std::size_t chain_of(QPDFObjectHandle dict, pdf_reader::chain_step* steps, std::size_t room)
{
    QPDFObjectHandle filter = dict.getKey("/Filter");
    const auto step_of = [](QPDFObjectHandle name) {
        // qpdf names keep their leading slash, which substr(1) drops: "/FlateDecode" is looked up
        // as "FlateDecode".
        return name.isName() ? pdf_reader::filter_step_of(std::string_view(name.getName()).substr(1))
                             : pdf_reader::filter_step::other;
    };
    // Most content has one filter and no parameters.
    if (!filter.isArray()) {
        if (room == 0)
            return 1;
        steps[0] = pdf_reader::chain_step{};
        steps[0].kind = step_of(filter);
        if (QPDFObjectHandle parameters = dict.getKey("/DecodeParms"); !parameters.isNull()) {
            // A single filter may still have its parameters in an array: the first item counts,
            // and an empty array means none.
            if (parameters.isArray())
                parameters = parameters.getArrayNItems() > 0 ? parameters.getArrayItem(0) : QPDFObjectHandle::newNull();
            steps[0] = step_with(steps[0].kind, parameters);
        }
        return 1;
    }
    const auto count = static_cast<std::size_t>(filter.getArrayNItems());
    // Returned before any step is written, so a caller must compare the count with its room before
    // reading the array.
    if (count > room)
        return count;
    QPDFObjectHandle parameters = dict.getKey("/DecodeParms");
    for (std::size_t k = 0; k < count; ++k) {
        const int at = static_cast<int>(k);
        // The parameters of the k-th filter: an array's item, or the one value for the first.
        QPDFObjectHandle own = parameters.isArray() ? (at < parameters.getArrayNItems() ? parameters.getArrayItem(at)
                                                                                        : QPDFObjectHandle::newNull())
                                                    : (k == 0 ? parameters : QPDFObjectHandle::newNull());
        steps[k] = step_with(step_of(filter.getArrayItem(at)), own);
    }
    return count;
}

decoded_stream decoded_within(QPDFObjectHandle stream, decode_budget& budget)
{
    decoded_stream out;
    try {
        QPDFObjectHandle dict = stream.getDict();
        std::array<pdf_reader::chain_step, 8> steps;
        // chain_of makes a missing /Filter one unknown step, so that case is told apart here and
        // gives an empty chain.
        const std::size_t count = dict.getKey("/Filter").isNull() ? 0 : chain_of(dict, steps.data(), steps.size());
        if (count > steps.size())
            return out;
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        const std::string_view data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        out.how = pdf_reader::decode_chain(data, std::span(steps.data(), count), budget.step_limit, budget.left, out.data);
    } catch (const std::exception&) {
        // Drops what was set before the throw: the caller sees not_decoded and no data.
        out = {};
    }
    return out;
}

} // namespace engine::detail

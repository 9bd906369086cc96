#pragma once
// A stream's filters as the program's own decoders see and undo them (pdfreader/filters.h):
// each step within the limit the reader keeps for one stream, and the bytes over many
// streams within a budget, so that a small file whose streams decode to gigabytes costs no
// more than those limits.
#include <qpdf/QPDFObjectHandle.hh>

#include "pdfreader/stream_check.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::detail {

/// The steps of the filters a stream's dictionary gives into `steps` (at most `room`); their
/// count, or more than `room` when there are more. A /Filter that is neither a name nor an
/// array (none at all included) is one step of a filter the reader does not know.
std::size_t chain_of(QPDFObjectHandle dict, pdf_reader::chain_step* steps, std::size_t room);

/// The bytes one step of a stream may decode to, and what many streams may decode to in all.
struct decode_budget {
    std::int64_t step_limit = pdf_reader::default_stream_limit;
    std::int64_t left = pdf_reader::default_stream_limit;
};

/// Bytes that the streams of an output may decode to for each byte of its input files, on
/// top of one stream's limit.
inline constexpr std::int64_t budget_per_input_byte = 64;

/// The budget for an output of inputs of `input_bytes` bytes in all.
inline decode_budget budget_for(std::uintmax_t input_bytes)
{
    constexpr std::int64_t limit = pdf_reader::default_stream_limit;
    const auto most = static_cast<std::uintmax_t>((INT64_MAX - limit) / budget_per_input_byte);
    return {limit, limit + budget_per_input_byte * static_cast<std::int64_t>(std::min(input_bytes, most))};
}

/// What decoded_within gives: the stream's data with every filter undone, or why not.
struct decoded_stream {
    pdf_reader::chain_end how = pdf_reader::chain_end::not_decoded;
    std::string data;
};

/// The data of `stream` with all its filters undone (a stream without a /Filter as it is),
/// within `budget` (pdf_reader::decode_chain); a stream whose data cannot be read, or whose
/// chain has more steps than the reader undoes in one stream, is not_decoded.
decoded_stream decoded_within(QPDFObjectHandle stream, decode_budget& budget);

} // namespace engine::detail

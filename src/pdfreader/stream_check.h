#pragma once
// Whether a stream's compressed data can be decoded at all: the marks writer copies page
// content as stored, so a content stream whose Flate data do not decode would reach the
// marked file as it is and spoil it. zlib judges the data; the reader's own decoders undo
// the filters that come before the Flate step of a filter chain.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pdfreader/filters.h"
#include "pdfreader/pdf_syntax.h"

namespace pdf_reader {

class object_reader;

/// The filters a check undoes, by their names and the abbreviations readers take for them.
enum class filter_step : unsigned char { flate, hex, base85, lzw, run_length, other };
/// The step a filter's name stands for (no leading "/").
filter_step filter_step_of(std::string_view name);

/// One filter of a stream's chain as a check sees it: which it is, whether its decode
/// parameters are ones the reader's decoders apply as given (for LZW an early change of 0
/// or 1), whether they can be applied at all (a predictor the format does not have, or rows
/// of no bytes, leave the data undecodable whatever they hold) and to no data at all (a
/// TIFF predictor of a bit depth the format does not have has nothing to undo there, as
/// readers take it), the predictor to undo after it, and for LZW whether its codes grow
/// one code early.
struct chain_step {
    filter_step kind = filter_step::other;
    bool plain = true;
    bool sound = true;
    bool sound_when_empty = true;
    predictor_rows rows;
    bool early_change = true;
};

/// A step's decode parameters as read, each at its default when absent or not a number.
struct step_parameters {
    double predictor = 1;
    double columns = 1;
    double colors = 1;
    double bits = 8;
    double early_change = 1;
};

/// The step of `kind` under `parameters` (which only Flate and LZW steps take).
chain_step chain_step_of(filter_step kind, const step_parameters& parameters);

/// flate_data_decode on data whose filter chain is given as steps, for readers of their own
/// (the engine's qpdf documents): the same rules, the same limit and budget.
bool flate_chain_decodes(std::string_view data, std::span<const chain_step> steps, int64_t limit, int64_t& budget);

/// How decode_chain ended.
enum class chain_end { decoded, too_large, not_decoded };

/// Undoes every step of a stream's filter chain (none: the data are taken as they are) into
/// `out`: too_large when a step decodes to more than `limit` bytes or the bytes decoded
/// exhaust `budget` (which counts down what each step decodes to); not_decoded when a step
/// is one the reader does not undo, has parameters it does not apply or that cannot be
/// applied, or its Flate data are damaged. `out` is empty unless decoded.
chain_end decode_chain(std::string_view data, std::span<const chain_step> steps, int64_t limit, int64_t& budget,
                       std::string& out);

/// What a tool tells the user when page `page` (from 1) of the input `file_name` has content
/// whose compressed data do not decode: the input is refused as a file it cannot read.
std::string damaged_content_message(const std::string& file_name, int64_t page);

/// False when the stream's data, undone filter by filter up to the last FlateDecode of its
/// filters (or "Fl"), are not zlib data that decode to the end of their stream (damaged, or
/// cut short), or when a Flate or LZW step up to it has parameters that cannot be applied
/// (to no data, when the stream has none). True when there is nothing to judge: no Flate
/// step, empty data, a filter before it the reader does not undo, decode parameters it does
/// not apply (an LZW early change other than 0 or 1), or more than `limit` decoded bytes at
/// one step. `budget` counts down the bytes decoded; with none left nothing more is judged.
bool flate_data_decode(object_reader& objects, const pdf_object& stream, int64_t limit, int64_t& budget);

} // namespace pdf_reader

#pragma once
// Whether a stream's compressed data can be decoded at all: the marks writer copies page
// content as stored, so a content stream whose Flate data do not decode would reach the
// marked file as it is and spoil it. zlib judges the data; the reader's own decoders undo
// the filters that come before the Flate step of a filter chain.
#include <cstdint>

#include "pdfreader/pdf_syntax.h"

namespace pdf_reader {

class object_reader;

/// False when the stream's data, undone filter by filter up to the last FlateDecode of its
/// filters (or "Fl"), are not zlib data that decode to the end of their stream (damaged, or
/// cut short). True when there is nothing to judge: no Flate step, empty data, a filter
/// before it the reader does not undo, decode parameters it does not apply (a predictor
/// before the last Flate step, LZW without its early change), or more than `limit` decoded
/// bytes at one step. `budget` counts down the bytes decoded; with none left nothing more
/// is judged.
bool flate_data_decode(object_reader& objects, const pdf_object& stream, int64_t limit, int64_t& budget);

} // namespace pdf_reader

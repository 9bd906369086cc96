#pragma once
// Streams that hold nothing, written as such.
//
// qpdf's writer compresses a stream that has no filter, and compressing nothing gives
// nothing: the stream would go out as zero bytes marked /FlateDecode, which is no Flate
// data at all (readers warn of data cut short; a preflight may refuse the file). A stream
// that holds nothing is written as it is instead, without a filter. So is one that an input
// holds as zero bytes under a filter: there is nothing for the filter to decode.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace engine::detail {

/// `stream`, whose data are empty, is written as it is, without a filter.
void write_as_empty(QPDFObjectHandle stream);

/// True when a stream read from a file holds nothing: its /Length says 0 and its data are
/// empty.
bool stored_empty(QPDFObjectHandle stream);

/// The same for `obj` when it is a stream whose /Length says it holds nothing (a stream
/// whose data the engine gives later has no /Length yet: it is not read for this).
void write_empty_stream_unfiltered(QPDFObjectHandle obj);
/// The same for each of `objects`.
void write_empty_streams_unfiltered(const std::vector<QPDFObjectHandle>& objects);

class object_flags; // engine_state.h

/// After `original`, an object of another file, was copied into `out`: the copies of the
/// streams it reaches that hold nothing are written without a filter (a copy has no
/// /Length of its own to tell). It reaches what qpdf copies with it: not another page, nor
/// the page tree of a page. `looked_at` (objects of that file; one for each file `out`
/// copies from) spares objects looked at by an earlier copy. `original` may be an object of
/// `out` itself (a page of the input's own document): its streams are then treated as the
/// document writer treats them (write_empty_stream_unfiltered).
void unfilter_copied_empty_streams(QPDF& out, QPDFObjectHandle original, object_flags& looked_at);

/// The same for copies qpdf made itself, from `copy` (an object of the document they were
/// copied into): the streams it reaches whose data are empty are written without a filter.
/// Each stream's data are read for it.
void unfilter_empty_copies(QPDFObjectHandle copy, object_flags& looked_at);

} // namespace engine::detail

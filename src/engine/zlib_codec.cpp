/*
 * Turns byte strings into zlib streams and back, reporting failure in the result's ok and error
 * rather than by throwing on zlib errors. One-shot compression goes through a temporary deflater,
 * whose heap-held state keeps zlib streams that are reset between strings. The piecewise
 * compressor instead keeps one stream and one growing output across calls, and its final call
 * closes the stream and hands the output over. Both drive deflate in the same way: input in
 * bounded pieces, output room doubled when full.
 */
#include "engine/zlib_codec.h"

#include "pdfreader/zlib_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <new>
#include <utility>

namespace engine::zlib_codec {

namespace {

// zlib's own text wins when there is one; the code decides only when the pointer is null.
std::string message_of(const char* zlib_message, int code)
{
    if (zlib_message)
        return zlib_message;
    switch (code) {
    case Z_MEM_ERROR: return "out of memory";
    case Z_BUF_ERROR: return "the compressed data ends too early";
    case Z_DATA_ERROR: return "the compressed data is damaged";
    case Z_STREAM_ERROR: return "invalid compression level";
    default: return "zlib error " + std::to_string(code);
    }
}

// Trims the output to what was produced; ok only when the stream ended properly.
void finish(result& out, const z_stream& stream, int code, std::size_t out_pos)
{
    out.data.resize(out_pos);
    out.ok = code == Z_STREAM_END;
    if (!out.ok)
        out.error = message_of(stream.msg, code);
}

// zlib counts in uInt; longer inputs are fed in pieces.
constexpr std::size_t max_piece = UINT_MAX / 2;

// Compresses `bytes` through a stream that deflateInit (or deflateReset) left ready, into
// `room`'s memory when it is large enough.
result deflate_all(z_stream& stream, std::string_view bytes, std::string room = {})
{
    result out;
    out.data = std::move(room);
    int code = Z_OK;
    try {
        // For input of up to max_piece bytes the bound normally lets one deflate call finish. It
        // covers only the first piece of longer input, whose output then grows by doubling.
        out.data.resize(deflateBound(&stream, static_cast<uLong>(std::min(bytes.size(), max_piece))) + 64);
        std::size_t in_pos = 0, out_pos = 0;
        do {
            const std::size_t in_piece = std::min(bytes.size() - in_pos, max_piece);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + in_pos));
            stream.avail_in = static_cast<uInt>(in_piece);
            // Z_FINISH goes only with the last piece, since it closes the stream. Empty input gets
            // it at once: 0 + 0 == 0, and the do loop still runs, giving a valid stream of no
            // bytes.
            const int flush = in_pos + in_piece == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
            // A full output buffer may mean zlib still holds output, so deflate runs again until
            // it leaves room unused or ends the stream. The input pointer must not be set again in
            // here, as zlib advances it.
            do {
                if (out_pos == out.data.size())
                    out.data.resize(out.data.size() * 2);
                const std::size_t room = std::min(out.data.size() - out_pos, max_piece);
                stream.next_out = reinterpret_cast<Bytef*>(out.data.data() + out_pos);
                stream.avail_out = static_cast<uInt>(room);
                code = deflate(&stream, flush);
                out_pos += room - stream.avail_out;
            } while (stream.avail_out == 0 && code != Z_STREAM_END);
            in_pos += in_piece;
        } while (code != Z_STREAM_END && in_pos < bytes.size());
        finish(out, stream, code, out_pos);
    } catch (const std::bad_alloc&) {
        out = result{false, {}, "out of memory"};
    }
    return out;
}

} // namespace

// A level zlib rejects, such as 10, comes back as a failed result: the constructor stores the code
// and the compress call reports it.
result compress(std::string_view bytes, int level)
{
    deflater one(level);
    return one.compress(bytes);
}

// zlib's internal state points back to its z_stream, so the streams must stay at one address once
// initialised.
struct deflater::state {
    z_stream stream{};
    int init = Z_OK;
    bool used = false;
    // The last few short strings compressed and what they gave. Each compression begins by
    // clearing zlib's 64 KiB table of what it has seen, which costs more than compressing
    // a short string; pages of one run often draw the same short content (a placed page,
    // the halves of a split page), and the same string gives the same bytes.
    static constexpr std::size_t short_string = 4096;
    struct remembered {
        std::string bytes, compressed;
    };
    // A ring: the fifth string stored goes to slot 4 % 4 = 0 and replaces the oldest.
    std::array<remembered, 4> recent;
    std::size_t next = 0;
    // For short strings with small windows: a 4 KiB window (2^12) and a table of 2^11
    // entries (memory level 4).
    int level = Z_DEFAULT_COMPRESSION;
    bool small_windows = false;
    z_stream small{};
    int small_init = Z_STREAM_ERROR; // not made yet
    bool small_used = false;
};

deflater::deflater(int level, bool small_windows) : state_(std::make_unique<state>())
{
    state_->init = deflateInit(&state_->stream, level);
    state_->level = level;
    state_->small_windows = small_windows;
}

deflater::~deflater()
{
    // Only streams that were set up are ended; small_init starts as an error code so that a stream
    // never made is skipped.
    if (state_->init == Z_OK)
        deflateEnd(&state_->stream);
    if (state_->small_init == Z_OK)
        deflateEnd(&state_->small);
}

result deflater::compress(std::string_view bytes, std::string room)
{
    // A failed setup is permanent: every later call returns the same error.
    if (state_->init != Z_OK)
        return result{false, {}, message_of(state_->stream.msg, state_->init)};
    const bool short_one = bytes.size() <= state::short_string;
    // Unfilled slots hold empty bytes and would match an empty input. The test on compressed rules
    // them out, because a finished zlib stream is never empty.
    if (short_one)
        for (const state::remembered& r : state_->recent)
            if (!r.compressed.empty() && r.bytes == bytes) {
                room.assign(r.compressed);
                return result{true, std::move(room), {}};
            }
    if (short_one && state_->small_windows) {
        // The small stream is made at the first short string and reset for later ones. If making
        // it fails, small_init stays bad and short strings go through the main stream from then
        // on.
        state& s = *state_;
        if (!s.small_used)
            s.small_init = deflateInit2(&s.small, s.level, Z_DEFLATED, 12, 4, Z_DEFAULT_STRATEGY);
        else if (s.small_init == Z_OK)
            s.small_init = deflateReset(&s.small);
        s.small_used = true;
        if (s.small_init == Z_OK)
            return deflate_all(s.small, bytes, std::move(room));
    }
    // The state as deflateInit left it, without its memory made again (and cleared).
    if (std::exchange(state_->used, true))
        if (const int code = deflateReset(&state_->stream); code != Z_OK)
            return result{false, {}, message_of(state_->stream.msg, code)};
    result out = deflate_all(state_->stream, bytes, std::move(room));
    if (short_one && out.ok) {
        state::remembered& r = state_->recent[state_->next++ % state_->recent.size()];
        // Running out of memory here must not lose the result already made. Clearing the slot also
        // prevents new bytes from being paired with an older string's compressed form.
        try {
            r.bytes.assign(bytes);
            r.compressed = out.data;
        } catch (const std::bad_alloc&) {
            r = {}; // not remembered
        }
    }
    return out;
}

struct piece_deflater::state {
    z_stream stream{};
    int code = Z_OK; // deflateInit's, then the last deflate's
    std::string out;
    std::size_t out_pos = 0;
    // Kept apart from code, which each deflate call overwrites, so the destructor still knows
    // whether there is a stream to end.
    bool made = false;   // deflateInit succeeded
    bool failed = false;
};

piece_deflater::piece_deflater(int level) : state_(std::make_unique<state>())
{
    state_->code = deflateInit(&state_->stream, level);
    state_->made = state_->code == Z_OK;
    state_->failed = !state_->made;
}

piece_deflater::~piece_deflater()
{
    if (state_->made)
        deflateEnd(&state_->stream);
}

// Failure is sticky: once failed is set, later calls return false without touching the stream.
bool piece_deflater::run(std::string_view piece, int flush)
{
    state& s = *state_;
    if (s.failed)
        return false;
    try {
        std::size_t in_pos = 0;
        do {
            const std::size_t in_piece = std::min(piece.size() - in_pos, max_piece);
            s.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data() + in_pos));
            s.stream.avail_in = static_cast<uInt>(in_piece);
            const int now = flush == Z_FINISH && in_pos + in_piece < piece.size() ? Z_NO_FLUSH : flush;
            do {
                // The output starts empty, so the first pass makes 64 KiB, then 128, 256 and so
                // on.
                if (s.out_pos == s.out.size())
                    s.out.resize(std::max<std::size_t>(s.out.size() * 2, 64 * 1024));
                const std::size_t room = std::min(s.out.size() - s.out_pos, max_piece);
                s.stream.next_out = reinterpret_cast<Bytef*>(s.out.data() + s.out_pos);
                s.stream.avail_out = static_cast<uInt>(room);
                s.code = deflate(&s.stream, now);
                s.out_pos += room - s.stream.avail_out;
            } while (s.stream.avail_out == 0 && s.code != Z_STREAM_END);
            in_pos += in_piece;
        } while (in_pos < piece.size());
    } catch (const std::bad_alloc&) {
        s.failed = true;
        s.code = Z_MEM_ERROR;
    }
    // Z_BUF_ERROR only means that a call could make no progress. It occurs when output exactly
    // filled the room and the repeated call finds nothing left to do; the stream can still go on.
    if (s.code != Z_OK && s.code != Z_STREAM_END && s.code != Z_BUF_ERROR)
        s.failed = true;
    return !s.failed;
}

void piece_deflater::add(std::string_view piece)
{
    // The outcome of run is dropped here because a failure stays in the state and finish reports
    // it.
    if (!piece.empty())
        run(piece, Z_NO_FLUSH);
}

result piece_deflater::finish()
{
    state& s = *state_;
    result out;
    if (!run({}, Z_FINISH) || s.code != Z_STREAM_END) {
        out.error = message_of(s.stream.msg, s.failed ? s.code : Z_BUF_ERROR);
        return out;
    }
    s.out.resize(s.out_pos);
    out.data = std::move(s.out);
    out.ok = true;
    s.failed = true; // nothing more is added
    return out;
}

result decompress(std::string_view zlib_data, std::size_t max_size)
{
    try {
        pdf_reader::inflated inflated = pdf_reader::inflate_bounded(zlib_data, max_size);
        result out;
        out.ok = inflated.how == pdf_reader::inflated::end::complete;
        // Moved whatever the outcome, so a damaged or over-limit stream still yields what was
        // decoded.
        out.data = std::move(inflated.data);
        if (inflated.how == pdf_reader::inflated::end::over_limit)
            out.error = "the decompressed data is larger than " + std::to_string(max_size) + " bytes";
        else if (!out.ok)
            out.error = message_of(inflated.zlib_message.empty() ? nullptr : inflated.zlib_message.c_str(),
                                   inflated.zlib_code);
        return out;
    } catch (const std::bad_alloc&) {
        return result{false, {}, "out of memory"};
    }
}

} // namespace engine::zlib_codec

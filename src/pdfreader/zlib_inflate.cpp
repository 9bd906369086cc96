#include "pdfreader/zlib_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace pdf_reader {

namespace {

// zlib counts in uInt; longer inputs are fed in pieces.
constexpr std::size_t max_piece = UINT_MAX / 2;

// What a check decodes into, again and again: nothing of it is kept.
constexpr std::size_t check_buffer = std::size_t{16} << 10;

void note_failure(inflated& out, const z_stream& stream, int code)
{
    out.zlib_code = code;
    if (stream.msg)
        out.zlib_message = stream.msg;
}

// The one inflate loop: into a buffer that grows up to `limit` (keep), or through one small
// buffer, only counting what comes out (a check).
inflated inflate_with(std::string_view data, std::size_t limit, bool keep)
{
    inflated out;
    z_stream stream{};
    int code = inflateInit(&stream);
    if (code != Z_OK) {
        note_failure(out, stream, code);
        return out;
    }
    // inflateEnd runs however this ends, a failed allocation included.
    struct ender {
        z_stream& stream;
        ~ender() { inflateEnd(&stream); }
    } end_stream{stream};
    if (!keep)
        inflateValidate(&stream, 0);

    // A check's output goes to a buffer on the stack, never filled in beforehand.
    char scratch[check_buffer];
    char* buffer = scratch;
    std::size_t size = check_buffer;
    if (keep) {
        out.data.resize(std::min(limit, std::max<std::size_t>(data.size() * 4, 4096)));
        buffer = out.data.data();
        size = out.data.size();
    }
    std::size_t in_pos = 0, out_pos = 0, decoded = 0;
    while (code == Z_OK) {
        if (stream.avail_in == 0 && in_pos < data.size()) {
            const std::size_t piece = std::min(data.size() - in_pos, max_piece);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + in_pos));
            stream.avail_in = static_cast<uInt>(piece);
            in_pos += piece;
        }
        if (out_pos == size) {
            // Full at the limit with the stream not ended: more would come.
            if (decoded >= limit) {
                out.how = inflated::end::over_limit;
                out.decoded = decoded;
                return out;
            }
            if (keep) {
                out.data.resize(std::min(limit, out.data.size() * 2));
                buffer = out.data.data();
                size = out.data.size();
            } else {
                out_pos = 0;
            }
        }
        const std::size_t room = std::min(size - out_pos, max_piece);
        stream.next_out = reinterpret_cast<Bytef*>(buffer + out_pos);
        stream.avail_out = static_cast<uInt>(room);
        code = inflate(&stream, Z_NO_FLUSH);
        out_pos += room - stream.avail_out;
        decoded += room - stream.avail_out;
        // No progress: with input left, feed the next piece; without, the data ends early.
        if (code == Z_BUF_ERROR && stream.avail_in == 0 && in_pos < data.size())
            code = Z_OK;
    }
    if (keep)
        out.data.resize(out_pos);
    out.decoded = decoded;
    if (code == Z_STREAM_END)
        out.how = inflated::end::complete;
    else
        note_failure(out, stream, code);
    return out;
}

} // namespace

inflated inflate_bounded(std::string_view data, std::size_t limit)
{
    return inflate_with(data, limit, true);
}

inflated inflate_check(std::string_view data, std::size_t limit)
{
    return inflate_with(data, limit, false);
}

} // namespace pdf_reader

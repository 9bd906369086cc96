#pragma once
// The program's one bounded zlib inflate: the structure reader's FlateDecode and
// the engine's zlib codec both decode through it. zlib only, so the reader and
// its fuzz targets build it without the engine.
#include <cstddef>
#include <string>
#include <string_view>

namespace pdf_reader {

struct inflated {
    enum class end { complete, over_limit, damaged };
    std::string data; // what was decoded, never more than the limit
    std::size_t decoded = 0; // how many bytes came out (a check keeps none of them)
    end how = end::damaged;
    int zlib_code = 0;        // when damaged: zlib's last return code
    std::string zlib_message; // and its text, when zlib gave one
};

/// Inflates zlib (RFC 1950) data whose decoded size is not known beforehand.
/// Output never grows past `limit` bytes: a stream that would is cut there
/// (over_limit). Damaged or truncated data keeps what was decoded before the
/// fault; data after the end of the stream is ignored. A failed allocation
/// throws std::bad_alloc; nothing else is thrown.
inflated inflate_bounded(std::string_view data, std::size_t limit);

/// Whether zlib data decode to the end of their stream, keeping nothing of what they
/// decode to (`data` stays empty): complete, damaged (not zlib data, damaged, or ending
/// before the stream does), or over_limit when more than `limit` bytes come out first.
/// The stored check value is not compared: data that decode whole draw whole.
inflated inflate_check(std::string_view data, std::size_t limit);

} // namespace pdf_reader

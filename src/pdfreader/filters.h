#pragma once
// The reader's own stream codecs: zlib through the zlib library, ASCII85 in a
// block form (writes and reads "z") and a text form (frames and line breaks),
// ASCIIHex, LZW with early change, RunLength, and a dispatcher by filter name.
//
// Decoders never grow past `limit` output bytes: a stream that would is cut
// there and reported through `truncated`, so a small "bomb" cannot exhaust
// memory. Damaged data yields what could be decoded before the damage.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdf_reader {

/// Output ceiling of one decoded stream unless a caller gives another.
inline constexpr int64_t default_stream_limit = int64_t{64} << 20;

/// Inflates zlib (RFC 1950) data. Truncated or damaged data gives the bytes
/// decoded before the damage.
std::string inflate_stream(std::string_view data, int64_t limit = default_stream_limit, bool* truncated = nullptr);

/// Compresses at level 9 into zlib data.
std::string deflate_stream(std::string_view data);

/// ASCII85 digits of the bytes; an all-zero group becomes "z" (never a padded
/// final one). No frame and no line breaks.
std::string ascii85_encode_block(std::string_view bytes);

/// Decodes bare ASCII85 digits ("z" = four zero bytes). A group whose value
/// does not fit in 32 bits ends the decoding.
std::string ascii85_decode_block(std::string_view digits, int64_t limit = default_stream_limit);

/// ASCII85 digits of the text, never "z".
std::string ascii85_encode(std::string_view text);

/// Decodes ASCII85 text: a leading "<~" and a trailing "~>" are removed, then
/// every LF and CR; the rest decodes as ascii85_decode_block.
std::string ascii85_decode(std::string_view text, int64_t limit = default_stream_limit);

/// ASCIIHexDecode: white space and other non-digits are skipped, ">" ends the
/// data, an odd final digit is completed with 0.
std::string hex_decode(std::string_view text);

/// LZWDecode (9 to 12 bit codes), the code width growing one code early unless
/// `early_change` is false (/EarlyChange 0). A first code
/// after a clear that names no byte ends the decoding; any later code beyond the table
/// stands for the previous string and its first byte.
std::string lzw_decode(std::string_view data, int64_t limit = default_stream_limit, bool* truncated = nullptr,
                       bool early_change = true);

/// RunLengthDecode: a length byte below 128 copies that many bytes and one more, one above
/// 128 repeats the next byte 257 minus it times, 128 ends the data. A run cut short by the
/// end of the data gives what it holds.
std::string run_length_decode(std::string_view data, int64_t limit = default_stream_limit, bool* truncated = nullptr);

/// What a Flate or LZW step's predictor is applied to: rows of `columns` samples of `colors`
/// components of `bits` bits (1, 2, 4, 8 or 16) each.
struct predictor_rows {
    int predictor = 1; // 2 (TIFF) or 10 to 15 (PNG); any other leaves the data as they are
    uint32_t colors = 1;
    uint32_t bits = 8;
    uint32_t columns = 1;
};

/// Undoes the predictor. PNG rows each begin with their type byte (a type there is not
/// leaves its row as stored); a last row cut short is undone as far as it goes.
std::string undo_predictor(std::string_view data, const predictor_rows& rows);

/// The four filter names the dispatcher knows, in this order.
const std::vector<std::string>& filter_names();

/// Decodes with the named filter (letter case ignored, no leading "/"); no
/// value for any other name. The first LZW stream after the warning flag was
/// cleared adds the program's LZW warning to `messages` (when given).
std::optional<std::string> decode_stream_filter(std::string_view data, std::string_view filter,
                                                std::vector<std::string>* messages = nullptr,
                                                int64_t limit = default_stream_limit);

/// The once-per-menu-use LZW warning: the start window clears it.
void clear_filter_warned();
bool filter_warned();

} // namespace pdf_reader

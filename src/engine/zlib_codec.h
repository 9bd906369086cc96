#pragma once
// zlib streams (RFC 1950, the FlateDecode format) of byte strings.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine::zlib_codec {

struct result {
    bool ok = false;
    std::string data; // on failure: whatever was decoded before the fault
    std::string error;
};

/// Compresses at `level` (0 to 9; 9 is the best compression).
result compress(std::string_view bytes, int level = 9);

/// Compresses one string after another at one level, keeping zlib's working memory from
/// one to the next; each result is what compress() gives for that string. With
/// `small_windows` a short string (up to 4 KiB) is compressed through a window and table
/// of its size instead: the same matches, found without clearing zlib's 64 KiB table
/// first, in other bytes (the stream's header names the smaller window).
class deflater {
public:
    explicit deflater(int level, bool small_windows = false);
    ~deflater();
    deflater(const deflater&) = delete;
    deflater& operator=(const deflater&) = delete;
    /// The result is made in `room`'s memory when it holds enough (see room_for).
    result compress(std::string_view bytes, std::string room = {});
    /// Memory enough for the result of compressing `size` bytes.
    static std::size_t room_for(std::size_t size) { return size + size / 16 + 128; }

private:
    struct state;
    std::unique_ptr<state> state_;
};

/// Compresses a string given piece by piece, without holding it whole: the result is what
/// compress() gives for the pieces joined.
class piece_deflater {
public:
    explicit piece_deflater(int level = 9);
    ~piece_deflater();
    piece_deflater(const piece_deflater&) = delete;
    piece_deflater& operator=(const piece_deflater&) = delete;
    void add(std::string_view piece);
    /// The compressed string; after it nothing more is added.
    result finish();

private:
    bool run(std::string_view piece, int flush);
    struct state;
    std::unique_ptr<state> state_;
};

/// Decompresses a zlib stream whose decoded size is not known beforehand. Output beyond
/// `max_size` bytes is refused (ok false, data cut at the limit). Data after the end of
/// the stream is ignored.
result decompress(std::string_view zlib_data, std::size_t max_size = std::size_t{1} << 30);

} // namespace engine::zlib_codec

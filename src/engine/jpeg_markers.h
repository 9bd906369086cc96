#pragma once
// What the markers of a JPEG file tell before its first scan, read without a decoder: how
// its frame is coded and whether it carries Adobe's marker (CMYK samples stored inverted).
// Engine-internal; header-only, so the picture library's module reads them too.
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine::jpeg_markers {

struct head {
    bool frame = false;      // a frame header was found
    bool arithmetic = false; // the frame is arithmetic-coded (PDF's DCT filter takes only Huffman coding)
    bool adobe = false;      // an Adobe APP14 marker, as the decoder takes one
};

/// Walks the segments from the start marker to the first scan; `read(offset, count, into)`
/// copies up to `count` bytes from `offset` and says how many it copied.
template <typename Read>
head scan_with(Read&& read)
{
    head out;
    unsigned char b[4 + 12];
    if (read(0, 2, b) != 2 || b[0] != 0xFF || b[1] != 0xD8)
        return out;
    std::size_t at = 2;
    for (int segments = 0; segments < 4096; ++segments) {
        if (read(at, 4, b) != 4 || b[0] != 0xFF)
            break;
        const unsigned marker = b[1];
        if (marker == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the first scan, or the end
            break;
        const std::size_t length = static_cast<std::size_t>(b[2]) << 8 | b[3];
        if (length < 2)
            break;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            out.frame = true;
            out.arithmetic = marker >= 0xC9;
        }
        // The decoder takes an APP14 segment of at least 12 bytes that begins "Adobe".
        if (marker == 0xEE && length >= 2 + 12 && read(at + 4, 12, b + 4) == 12 && std::memcmp(b + 4, "Adobe", 5) == 0)
            out.adobe = true;
        at += 2 + length;
    }
    return out;
}

inline head scan(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    return scan_with([&](std::size_t offset, std::size_t count, unsigned char* into) -> std::size_t {
        if (offset >= size)
            return 0;
        const std::size_t n = count < size - offset ? count : size - offset;
        std::memcpy(into, bytes + offset, n);
        return n;
    });
}

inline head scan(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return scan_with([&](std::size_t offset, std::size_t count, unsigned char* into) -> std::size_t {
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in.gcount());
    });
}

} // namespace engine::jpeg_markers

#pragma once
// What the header of a JPEG 2000 picture tells before it is decoded, read without a decoder:
// its size and components (from the code stream's SIZ segment), whether a JP2 file maps its
// samples through a palette, and whether its wavelet is the reversible (lossless) one.
// Engine-internal; header-only.
#include <cstddef>
#include <cstdint>

namespace engine::jpx_header {

struct head {
    bool found = false;                  // the code stream's SIZ segment was read
    std::uint32_t width = 0, height = 0; // of the image area
    int components = 0;                  // of the code stream
    bool palette = false;                // a JP2 palette box: the samples are indices, their colours in it
    int palette_colours = 0;             // the components of each palette entry
    bool reversible = false;             // coded by the reversible wavelet: lossless
};

namespace detail {

inline std::uint32_t word(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline unsigned half(const unsigned char* p)
{
    return unsigned{p[0]} << 8 | p[1];
}

// The main header of a code stream (`size` bytes from `p`): SIZ and the first COD.
inline void code_stream(const unsigned char* p, std::size_t size, head& out)
{
    if (size < 4 || half(p) != 0xFF4F || half(p + 2) != 0xFF51)
        return;
    std::size_t at = 2;
    for (int segments = 0; segments < 4096 && at + 4 <= size; ++segments) {
        const unsigned marker = half(p + at);
        const std::size_t length = half(p + at + 2);
        if ((marker >> 8) != 0xFF || marker == 0xFF90 || marker == 0xFF93 || length < 2 || at + 2 + length > size)
            break; // a tile's part begins: the main header is over
        const unsigned char* s = p + at + 4; // the segment's parameters
        if (marker == 0xFF51 && length >= 38) {
            const std::uint32_t x = word(s + 2), y = word(s + 6), x0 = word(s + 10), y0 = word(s + 14);
            if (x > x0 && y > y0) {
                out.width = x - x0;
                out.height = y - y0;
                out.components = static_cast<int>(half(s + 34));
                out.found = out.components > 0;
            }
        } else if (marker == 0xFF52 && length >= 12) {
            out.reversible = s[9] == 1;
        }
        at += 2 + length;
    }
}

} // namespace detail

/// The header of `data` (`size` bytes): a JP2 file, or a bare code stream.
inline head read(const void* data, std::size_t size)
{
    head out;
    const auto* p = static_cast<const unsigned char*>(data);
    if (size >= 2 && detail::half(p) == 0xFF4F) {
        detail::code_stream(p, size, out);
        return out;
    }
    // The boxes of a JP2 file, and those inside its header box, which come before the boxes
    // that follow it.
    std::size_t at = 0;
    const std::size_t end = size;
    for (int boxes = 0; boxes < 4096 && at + 8 <= end; ++boxes) {
        std::uint64_t length = detail::word(p + at);
        const std::uint32_t type = detail::word(p + at + 4);
        std::size_t content = at + 8;
        if (length == 1) {
            if (at + 16 > end)
                break;
            length = std::uint64_t{detail::word(p + at + 8)} << 32 | detail::word(p + at + 12);
            content = at + 16;
        } else if (length == 0) {
            length = end - at; // to the end of the file
        }
        if (length < content - at || length > end - at)
            break;
        const std::size_t box_end = at + static_cast<std::size_t>(length);
        if (type == 0x6A703268) { // 'jp2h': its boxes are read next
            at = content;
            continue;
        }
        if (type == 0x70636C72 && box_end - content >= 3) { // 'pclr'
            out.palette = true;
            out.palette_colours = p[content + 2];
        } else if (type == 0x6A703263) { // 'jp2c'
            detail::code_stream(p + content, box_end - content, out);
            return out;
        }
        at = box_end;
    }
    return out;
}

/// Whether a picture that gives its own colours is grey: one component (two with an alpha
/// channel), not through a palette.
inline bool grey_of_its_own(const head& h)
{
    return h.found && !h.palette && (h.components == 1 || h.components == 2);
}

} // namespace engine::jpx_header

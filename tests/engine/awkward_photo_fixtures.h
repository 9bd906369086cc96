#pragma once
// Photo files as customers hand them in, made byte by byte where no library writes them:
// JPEGs in every colour space and coding libjpeg knows (with or without the Adobe marker),
// stored turned under each orientation tag, with broken or lying headers; PNGs of 16 bits,
// with a palette or alpha; uncompressed TIFFs of several pages, CMYK or 16 bits.
#include "engine/photo_fixtures.h"
#include "engine/raster.h"

#include <QBuffer>
#include <QImage>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace awkward {

struct jpeg_options {
    bool progressive = false;
    bool arithmetic = false;
    bool adobe = true; // a CMYK file with the Adobe marker holds its samples inverted
    int dpi = 0;
    int quality = 92;
    int luma_h = 2, luma_v = 2; // a colour file's Y sampling factors (Cb and Cr at 1 x 1)
};

/// A JPEG of `pixels` (grey, RGB or CMYK by its channels) coded as `o` asks.
inline std::string jpeg(const engine::raster& pixels, const jpeg_options& o = {})
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(pixels.width);
    info.image_height = static_cast<JDIMENSION>(pixels.height);
    info.input_components = pixels.channels;
    info.in_color_space = pixels.channels == 1 ? JCS_GRAYSCALE : pixels.channels == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, o.quality, TRUE);
    if (pixels.channels == 3) {
        info.comp_info[0].h_samp_factor = o.luma_h;
        info.comp_info[0].v_samp_factor = o.luma_v;
    }
    if (o.progressive)
        jpeg_simple_progression(&info);
    info.arith_code = o.arithmetic ? TRUE : FALSE;
    if (pixels.channels == 4)
        info.write_Adobe_marker = o.adobe ? TRUE : FALSE;
    if (o.dpi > 0) {
        info.write_JFIF_header = TRUE;
        info.density_unit = 1;
        info.X_density = info.Y_density = static_cast<UINT16>(o.dpi);
    }
    jpeg_start_compress(&info, TRUE);
    const bool invert = pixels.channels == 4 && o.adobe;
    std::vector<JSAMPLE> row(static_cast<std::size_t>(pixels.width) * pixels.channels);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* from = pixels.pixels.data() + row.size() * info.next_scanline;
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<JSAMPLE>(invert ? 255 - from[i] : from[i]);
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

/// The inks of pixel (x, y) of a CMYK JPEG as the file means them (its samples turned back
/// when an Adobe marker says they are stored inverted), by libjpeg alone; empty when the
/// JPEG is not CMYK or cannot be decoded.
inline std::vector<int> inks_at(const std::string& bytes, int x, int y)
{
    struct failure : jpeg_error_mgr {
        std::jmp_buf jump;
    };
    jpeg_decompress_struct info{};
    failure errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = [](j_common_ptr c) { std::longjmp(static_cast<failure*>(c->err)->jump, 1); };
    // Nothing with a destructor is made after the jump point.
    std::vector<int> out;
    std::vector<JSAMPLE> row;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.num_components == 4) {
        info.out_color_space = JCS_CMYK;
        jpeg_start_decompress(&info);
        row.resize(static_cast<std::size_t>(info.output_width) * 4);
        while (info.output_scanline < info.output_height) {
            const int line = static_cast<int>(info.output_scanline);
            JSAMPROW rows = row.data();
            jpeg_read_scanlines(&info, &rows, 1);
            if (line == y)
                for (int c = 0; c < 4; ++c) {
                    const int v = row[static_cast<std::size_t>(x) * 4 + c];
                    out.push_back(info.saw_Adobe_marker ? 255 - v : v);
                }
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return out;
}

/// Where the first frame header (SOF0 to SOF15, not DHT, JPG or DAC) of a JPEG starts; npos when none.
inline std::size_t frame_header(const std::string& jpeg)
{
    for (std::size_t at = 2; at + 4 <= jpeg.size();) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF)
            return std::string::npos;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return at;
        at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
    }
    return std::string::npos;
}

/// The JPEG with its frame header claiming `width` x `height` pixels.
inline std::string claiming(std::string jpeg, int width, int height)
{
    const std::size_t at = frame_header(jpeg);
    jpeg[at + 5] = static_cast<char>(height >> 8);
    jpeg[at + 6] = static_cast<char>(height & 0xff);
    jpeg[at + 7] = static_cast<char>(width >> 8);
    jpeg[at + 8] = static_cast<char>(width & 0xff);
    return jpeg;
}

/// The JPEG with its JFIF marker (which must come first) claiming revision `major`.01.
inline std::string jfif_revision(std::string jpeg, int major)
{
    if (jpeg.compare(6, 5, std::string("JFIF\0", 5)) == 0)
        jpeg[11] = static_cast<char>(major);
    return jpeg;
}

/// The JPEG marked as an extended-sequential file of 12-bit samples.
inline std::string twelve_bits(std::string jpeg)
{
    const std::size_t at = frame_header(jpeg);
    jpeg[at + 1] = static_cast<char>(0xC1);
    jpeg[at + 4] = 12;
    return jpeg;
}

/// A picture `width` x `height` as it is to be seen: grey, with a red block at its top-left
/// corner and a blue one at its top-right corner (each a quarter of the width across and
/// down), stored as orientation tag `orientation` says it is stored.
inline engine::raster stored_turned(int width, int height, int orientation)
{
    const bool quarter = orientation >= 5;
    engine::raster r;
    r.width = quarter ? height : width;
    r.height = quarter ? width : height;
    r.channels = 3;
    r.pixels.resize(static_cast<std::size_t>(r.width) * r.height * 3);
    const int block = width / 4;
    for (int row = 0; row < r.height; ++row)
        for (int col = 0; col < r.width; ++col) {
            // The pixel of the picture as seen that this stored pixel holds.
            int x = col, y = row;
            switch (orientation) {
            case 2: x = width - 1 - col; break;
            case 3: x = width - 1 - col, y = height - 1 - row; break;
            case 4: y = height - 1 - row; break;
            case 5: x = row, y = col; break;
            case 6: x = width - 1 - row, y = col; break;
            case 7: x = width - 1 - row, y = height - 1 - col; break;
            case 8: x = row, y = height - 1 - col; break;
            default: break;
            }
            std::uint8_t* p = &r.pixels[(static_cast<std::size_t>(row) * r.width + col) * 3];
            const bool top = y < block;
            if (top && x < block)
                p[0] = 230, p[1] = 20, p[2] = 20;
            else if (top && x >= width - block)
                p[0] = 20, p[1] = 20, p[2] = 230;
            else
                p[0] = p[1] = p[2] = 150;
        }
    return r;
}

// ---- PNG

inline std::string png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

inline std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string big_endian(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

/// The PNG with its header claiming `width` x `height` pixels (its check sum made to agree).
inline std::string png_claiming(std::string png, std::uint32_t width, std::uint32_t height)
{
    // Signature (8), length (4), "IHDR", width, height ...; the CRC covers type and data.
    png.replace(16, 4, big_endian(width));
    png.replace(20, 4, big_endian(height));
    png.replace(29, 4, big_endian(crc32(png.substr(12, 17))));
    return png;
}

// ---- TIFF, uncompressed, little-endian

struct tiff_page {
    int width = 0, height = 0;
    int samples = 3;      // per pixel
    int bits = 8;         // per sample, 8 or 16
    int photometric = 2;  // 1 grey, 2 RGB, 5 separated (CMYK)
    int extra = 0;        // 1: the last sample is associated alpha, 2: unassociated
    int orientation = 0;  // the orientation tag, 1 to 8; 0: none
    std::vector<std::uint16_t> values; // width x height x samples, of 255 or 65535 at most
    int dpi = 150;
};

inline std::string tiff(const std::vector<tiff_page>& pages)
{
    std::string out = std::string("II*\0", 4);
    const auto u16 = [](std::string& s, std::uint32_t v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>((v >> 8) & 0xff);
    };
    const auto u32 = [&](std::string& s, std::uint32_t v) {
        u16(s, v & 0xffff);
        u16(s, v >> 16);
    };
    const auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::size_t link = out.size(); // where the offset of the next directory goes
    u32(out, 0);
    for (const tiff_page& p : pages) {
        std::string data;
        for (const std::uint16_t v : p.values) {
            if (p.bits == 16)
                u16(data, v);
            else
                data += static_cast<char>(v);
        }
        // The extras the directory points at: bits per sample, the two resolutions, the data.
        std::string extras;
        const std::size_t directory = out.size();
        const int count = 12 + (p.extra ? 1 : 0) + (p.photometric == 5 ? 1 : 0) + (p.orientation ? 1 : 0);
        const std::size_t extras_at = directory + 2 + 12 * static_cast<std::size_t>(count) + 4;
        const std::size_t bits_at = extras_at;
        for (int s = 0; s < p.samples; ++s)
            u16(extras, static_cast<std::uint32_t>(p.bits));
        const std::size_t res_at = extras_at + extras.size();
        u32(extras, static_cast<std::uint32_t>(p.dpi));
        u32(extras, 1);
        const std::size_t data_at = extras_at + extras.size();
        put32(out, link, static_cast<std::uint32_t>(directory));
        std::string dir;
        u16(dir, static_cast<std::uint32_t>(count));
        const auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t n, std::uint32_t value) {
            u16(dir, tag);
            u16(dir, type);
            u32(dir, n);
            if (type == 3 && n == 1) {
                u16(dir, value);
                u16(dir, 0);
            } else {
                u32(dir, value);
            }
        };
        entry(256, 4, 1, static_cast<std::uint32_t>(p.width));
        entry(257, 4, 1, static_cast<std::uint32_t>(p.height));
        if (p.samples == 1)
            entry(258, 3, 1, static_cast<std::uint32_t>(p.bits));
        else if (p.samples == 2)
            entry(258, 3, 2, static_cast<std::uint32_t>(p.bits) | static_cast<std::uint32_t>(p.bits) << 16);
        else
            entry(258, 3, static_cast<std::uint32_t>(p.samples), static_cast<std::uint32_t>(bits_at));
        entry(259, 3, 1, 1);
        entry(262, 3, 1, static_cast<std::uint32_t>(p.photometric));
        entry(273, 4, 1, static_cast<std::uint32_t>(data_at));
        if (p.orientation)
            entry(274, 3, 1, static_cast<std::uint32_t>(p.orientation));
        entry(277, 3, 1, static_cast<std::uint32_t>(p.samples));
        entry(278, 4, 1, static_cast<std::uint32_t>(p.height));
        entry(279, 4, 1, static_cast<std::uint32_t>(data.size()));
        entry(282, 5, 1, static_cast<std::uint32_t>(res_at));
        entry(283, 5, 1, static_cast<std::uint32_t>(res_at));
        entry(284, 3, 1, 1);
        if (p.photometric == 5)
            entry(332, 3, 1, 1); // InkSet: CMYK
        if (p.extra)
            entry(338, 3, 1, static_cast<std::uint32_t>(p.extra));
        // ResolutionUnit is left at its default, the inch.
        link = out.size() + dir.size();
        u32(dir, 0);
        out += dir;
        out += extras;
        out += data;
        if (out.size() % 2)
            out += '\0';
    }
    return out;
}

/// A TIFF page of one colour (`colour` holds a value per sample).
inline tiff_page tiff_solid(int width, int height, std::vector<std::uint16_t> colour, int bits, int photometric,
                            int extra = 0)
{
    tiff_page p;
    p.width = width;
    p.height = height;
    p.samples = static_cast<int>(colour.size());
    p.bits = bits;
    p.photometric = photometric;
    p.extra = extra;
    for (int i = 0; i < width * height; ++i)
        p.values.insert(p.values.end(), colour.begin(), colour.end());
    return p;
}

} // namespace awkward

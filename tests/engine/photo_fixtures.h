#pragma once
// Photographs made by the tests: JPEGs in grey, RGB and CMYK with an optional EXIF
// orientation tag, PNGs with transparency, and broken files.
#include "engine/picture.h"
#include "engine/raster.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace photo_test {

/// A picture of `channels` samples per pixel filled with `colour` (one value per channel),
/// with a block of `mark` in its top-left corner `mark_size` pixels wide (0: none).
inline engine::raster solid(int width, int height, std::initializer_list<std::uint8_t> colour,
                            std::initializer_list<std::uint8_t> mark = {}, int mark_size = 0)
{
    engine::raster r;
    r.width = width;
    r.height = height;
    r.channels = static_cast<int>(colour.size());
    r.pixels.resize(static_cast<std::size_t>(width) * height * r.channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool in_mark = x < mark_size && y < mark_size && mark.size() == colour.size();
            const auto& src = in_mark ? mark : colour;
            int c = 0;
            for (auto v : src)
                r.pixels[(static_cast<std::size_t>(y) * width + x) * r.channels + c++] = v;
        }
    return r;
}

/// Puts an APP1 EXIF segment holding `tiff` (the TIFF structure after "Exif\0\0") right after
/// the JPEG's start marker.
inline std::string with_exif(const std::string& jpeg, const std::string& tiff)
{
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const auto length = static_cast<int>(body.size() + 2);
    std::string app1 = "\xff\xe1";
    app1 += static_cast<char>(length >> 8);
    app1 += static_cast<char>(length & 0xff);
    return jpeg.substr(0, 2) + app1 + body + jpeg.substr(2);
}

/// Puts an EXIF block holding only the orientation tag right after the JPEG's start marker.
inline std::string with_orientation(const std::string& jpeg, int orientation)
{
    const std::string tiff = std::string("II*\0\x08\0\0\0", 8) + std::string("\x01\0", 2) +
                             std::string("\x12\x01\x03\0\x01\0\0\0", 8) + static_cast<char>(orientation) +
                             std::string("\0\0\0", 3) + std::string("\0\0\0\0", 4);
    return with_exif(jpeg, tiff);
}

/// Puts an ICC profile after the start marker, in APP2 segments of at most 65519 bytes.
inline std::string with_icc(const std::string& jpeg, const std::string& profile)
{
    const std::size_t chunk = 65519;
    const auto count = static_cast<char>((profile.size() + chunk - 1) / chunk);
    std::string segments;
    for (std::size_t at = 0, n = 1; at < profile.size(); at += chunk, ++n) {
        const std::string body = std::string("ICC_PROFILE\0", 12) + static_cast<char>(n) + count +
                                 profile.substr(at, chunk);
        const auto length = static_cast<int>(body.size() + 2);
        segments += "\xff\xe2";
        segments += static_cast<char>(length >> 8);
        segments += static_cast<char>(length & 0xff);
        segments += body;
    }
    return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

inline std::string jpeg(const engine::raster& pixels, int quality = 90)
{
    return engine::encode_jpeg(pixels, quality, nullptr).value_or(std::string());
}

/// The first value of a JPEG's first quantisation table (the DC step of its luminance): the
/// standard table's 16 scaled by the quality, 3 at quality 90, 2 at 95 and 20 at 40. 0 when
/// the file has none before its first scan.
inline int dc_quantiser(const std::string& jpeg, std::size_t at = 0)
{
    at += 2;
    while (at + 5 < jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xDA)
            break;
        if (marker == 0xDB)
            return static_cast<unsigned char>(jpeg[at + 5]);
        at += 2 + (static_cast<std::size_t>(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
                   static_cast<unsigned char>(jpeg[at + 3]));
    }
    return 0;
}

/// An RGBA PNG: transparent everywhere but an opaque `inner` square in the middle.
inline std::string png_with_hole(int size, int inner, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const int from = (size - inner) / 2;
    for (int y = from; y < from + inner; ++y)
        for (int x = from; x < from + inner; ++x)
            image.setPixelColor(x, y, colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

inline void write(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace photo_test

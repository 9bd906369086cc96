/*
 * Counts the samples a pixel format takes and tests a raster for neutrality by comparing the first
 * three samples of each pixel, stopping at the first coloured one.
 */
#include "engine/raster.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

int channels_of(pixel_format format)
{
    switch (format) {
    case pixel_format::gray: return 1;
    case pixel_format::rgb: return 3;
    case pixel_format::cmyk: return 4;
    }
    return 3;
}

bool is_gray(const raster& picture, int tolerance)
{
    if (picture.channels < 3 || picture.empty())
        return true;
    const std::size_t step = static_cast<std::size_t>(picture.channels);
    const std::uint8_t* p = picture.pixels.data();
    const std::uint8_t* end = p + std::min(picture.pixels.size(), step * picture.width * picture.height);
    for (; p + step <= end; p += step) {
        const int a = p[0], b = p[1], c = p[2];
        // Samples 10, 12 and 11 have a spread of 2: neutral at tolerance 2, coloured at 1.
        const int spread = std::max({a, b, c}) - std::min({a, b, c});
        if (spread > tolerance)
            return false;
    }
    return true;
}

} // namespace engine

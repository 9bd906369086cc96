#pragma once
// Pixels of a photograph for tests of how photos are decoded, scaled and drawn: gradients, a
// soft pattern a few pixels across and a little grain, so a render that is off by a pixel
// or two, in the wrong colours or blurred does not match one that is right. And how far two
// renders of one page are apart.
#include "engine/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vexa_test {

inline engine::raster photo_pixels(int width, int height, int channels)
{
    engine::raster r;
    r.width = width;
    r.height = height;
    r.channels = channels;
    r.pixels.resize(static_cast<std::size_t>(width) * height * channels);
    std::uint32_t grain = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            grain = grain * 1103515245u + 12345u;
            const int g = static_cast<int>((grain >> 16) % 9) - 4;
            const double wave = 50 * std::sin(x / 9.0) * std::cos(y / 13.0);
            const int v[4] = {x * 255 / width, y * 255 / height, static_cast<int>(128 + wave), (x + y) % 200};
            for (int c = 0; c < channels; ++c)
                r.pixels[(static_cast<std::size_t>(y) * width + x) * channels + c] =
                    static_cast<std::uint8_t>(std::clamp(v[c] + g, 0, 255));
        }
    return r;
}

/// The peak signal-to-noise ratio of two pictures of one size (infinite when equal) and
/// their mean absolute difference, over all samples.
struct likeness {
    double psnr = 0;
    double mean = 0;
};

inline likeness compare_pixels(const engine::raster& a, const engine::raster& b)
{
    double squares = 0, sum = 0;
    const std::size_t n = std::min(a.pixels.size(), b.pixels.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(a.pixels[i]) - b.pixels[i];
        squares += d * d;
        sum += std::abs(d);
    }
    likeness l;
    l.mean = n ? sum / static_cast<double>(n) : 0;
    l.psnr = squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(n)));
    return l;
}

} // namespace vexa_test

#pragma once
// A rendered or decoded picture in memory: 8 bits per sample, rows top first.
#include <cstdint>
#include <vector>

namespace engine {

/// Pixel formats of rendered pages, numbered as the program's callers pass them.
enum class pixel_format { gray = 1, rgb = 2, cmyk = 9 };

/// Samples per pixel of a format (1, 3 or 4).
int channels_of(pixel_format format);

struct raster {
    int width = 0;
    int height = 0;
    int channels = 0;                 // 1 grey, 3 RGB, 4 CMYK; no alpha
    std::vector<std::uint8_t> pixels; // width * height * channels, top row first, no row padding

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    const std::uint8_t* at(int x, int y) const
    {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
};

/// True when every pixel is neutral: R, G and B (or C, M and Y) within `tolerance` of
/// each other. A grey raster is always neutral; an empty one counts as neutral.
bool is_gray(const raster& picture, int tolerance = 0);

} // namespace engine

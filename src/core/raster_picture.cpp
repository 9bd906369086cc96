/*
 * Converts an engine raster pixel by pixel into an RGB picture.
 */
#include "core/raster_picture.h"

#include <algorithm>

namespace core {

QImage picture_of(const engine::raster& r)
{
    QImage image(r.width, r.height, QImage::Format_RGB32);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const std::uint8_t* p = r.at(x, y);
            // Any channel count other than 3 or 4 keeps this grey, taken from the first byte.
            int red = p[0], green = p[0], blue = p[0];
            if (r.channels == 3) {
                green = p[1];
                blue = p[2];
            } else if (r.channels == 4) {
                // Ink and black add up, capped at 255: 200 with 100 gives 255, so red is 0.
                red = 255 - std::min(255, p[0] + p[3]);
                green = 255 - std::min(255, p[1] + p[3]);
                blue = 255 - std::min(255, p[2] + p[3]);
            }
            image.setPixel(x, y, qRgb(red, green, blue));
        }
    return image;
}

} // namespace core

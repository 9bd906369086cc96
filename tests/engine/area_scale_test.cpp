// The area average that brings photos down: each target pixel is the mean of the source
// pixels it covers, weighed by how much of each it covers, whatever the sizes and however
// many samples a pixel has.
#include "engine/area_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The exact mean of the source over target pixel k's span on one axis, as (first source
// pixel, its cover) pairs.
std::vector<std::pair<int, double>> covers(int k, int source, int target)
{
    const double step = static_cast<double>(source) / target;
    const double from = k * step, to = (k + 1) * step;
    std::vector<std::pair<int, double>> out;
    for (int i = static_cast<int>(from); i < source && i < to; ++i)
        out.emplace_back(i, (std::min<double>(i + 1, to) - std::max<double>(i, from)) / step);
    return out;
}

TEST(AreaScale, EachPixelIsTheMeanOfWhatItCovers)
{
    struct row {
        int width, height, channels, target_w, target_h;
    };
    // Photos brought down a little (a sixth to a third across, as a page's resolution asks
    // after the decoder's own step), by half, to one pixel, across only, ragged ends, grey
    // and CMYK beside colour.
    for (const row r : {row{300, 200, 3, 236, 157}, row{641, 37, 3, 500, 30}, row{128, 64, 3, 64, 32},
                        row{97, 13, 3, 1, 1}, row{400, 9, 3, 399, 9}, row{1000, 3, 3, 701, 2}, row{300, 200, 1, 236, 157},
                        row{90, 60, 4, 61, 40}}) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height) + " x " + std::to_string(r.channels) +
                     " to " + std::to_string(r.target_w) + " x " + std::to_string(r.target_h));
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(r.width) * r.height * r.channels);
        unsigned seed = 7;
        for (auto& p : pixels) {
            seed = seed * 1103515245u + 12345u;
            p = static_cast<std::uint8_t>(seed >> 24);
        }
        // Full white runs where sums are largest.
        std::fill(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() / 4), 255);
        engine::area_scaler scaler(pixels.data(), r.width, r.height, r.channels,
                                   static_cast<std::size_t>(r.width) * r.channels, r.target_w, r.target_h);
        int worst = 0;
        for (int y = 0; y < r.target_h; ++y) {
            const std::uint8_t* got = scaler.row(y);
            const auto down = covers(y, r.height, r.target_h);
            for (int x = 0; x < r.target_w; ++x) {
                const auto across = covers(x, r.width, r.target_w);
                for (int c = 0; c < r.channels; ++c) {
                    double mean = 0;
                    for (const auto& [sy, wy] : down)
                        for (const auto& [sx, wx] : across)
                            mean += wy * wx * pixels[(static_cast<std::size_t>(sy) * r.width + sx) * r.channels + c];
                    worst = std::max(worst, static_cast<int>(std::abs(got[x * r.channels + c] - std::lround(mean))));
                }
            }
        }
        EXPECT_LE(worst, 1);
    }
}

} // namespace

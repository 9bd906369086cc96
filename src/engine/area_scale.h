#pragma once
// Pictures brought down in size by an area average: each target pixel is the mean of the
// source pixels it covers, each weighed by how much of it is covered, so detail finer than
// the target's pixels is averaged away. Fixed point throughout (weights in 1/16384); the
// scaled rows are made one at a time, as a caller (an encoder, a page) asks for them.
//
// Used by the album's photos and by the page renderer's photos; no other engine part is
// needed, so the renderer's module builds it in as well.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// The weights of one axis, from `source` pixels down to `target` (at most `source`).
struct axis_weights {
    int taps = 1;                      // weights per target pixel (the most any needs)
    std::vector<int> first;            // source pixel of each target pixel's first weight
    std::vector<std::uint16_t> weight; // `taps` a target pixel, summing to 1 << bits
};

/// The weights in units of 1 / (1 << `bits`), each target pixel's summing to exactly one.
axis_weights area_weights(int source, int target, int bits = 14);

/// `width` x `height` pixels of `channels` samples (rows `stride` bytes apart, kept by the
/// caller while the scaler is used) brought down to target_w x target_h (each at most the
/// source's): down first (8 bits in, 8.8 fixed point out, weights in 1/256, so that the
/// sums fit 16 bits and the compiler can work on many samples at once), then across
/// (weights in 1/16384).
class area_scaler {
public:
    area_scaler(const std::uint8_t* pixels, int width, int height, int channels, std::size_t stride, int target_w,
                int target_h);

    /// Target row `y` (target_w x channels samples); valid until the next call.
    const std::uint8_t* row(int y) { return row(y, out_.data()); }
    /// Target row `y` made in `into`, which has room for target_w x channels samples and one more.
    const std::uint8_t* row(int y, std::uint8_t* into);

private:
    template <int channels, int taps>
    void across(std::uint8_t* out);
    void across_any(std::uint8_t* out);
    void across_by_sums(std::uint8_t* out);

    const std::uint8_t* pixels_;
    std::size_t stride_;
    int channels_;
    axis_weights across_, down_;
    int target_w_;
    int source_w_;
    std::vector<std::uint16_t> column_; // a target row's samples before the pass across
    std::vector<std::uint8_t> out_;
    // Three samples a pixel: across by running sums (sums_, each source pixel weighed by its
    // length in units where a target pixel is the source's width long), the sum up to each
    // target pixel's right edge being that at a source pixel's start (sum_at_) plus a part
    // of that pixel (part_ units of it).
    bool by_sums_ = false;
    std::vector<std::uint32_t> sums_;
    std::vector<int> sum_at_;
    std::vector<std::uint16_t> part_;
};

} // namespace engine

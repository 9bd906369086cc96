#include "engine/area_scale.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// Across: 8.8 samples times weights in 1/16384, back to 8 bits.
constexpr int across_bits = 14;
constexpr int shift = across_bits + 8;
// Down: 8-bit samples times weights in 1/256 make the 8.8 samples at once.
constexpr int down_bits = 8;

} // namespace

axis_weights area_weights(int source, int target, int bits)
{
    const std::uint32_t weight_one = 1u << bits;
    axis_weights a;
    // In units where a source pixel is `target` long and a target pixel `source` long, every
    // overlap is a whole number.
    const long long s = source, t = target;
    const auto span = [&](int k) {
        const long long from = k * s, to = (k + 1) * s;
        return std::pair<int, int>{static_cast<int>(from / t), static_cast<int>((to - 1) / t)};
    };
    for (int k = 0; k < target; ++k) {
        const auto [i0, i1] = span(k);
        a.taps = std::max(a.taps, i1 - i0 + 1);
    }
    a.first.resize(static_cast<std::size_t>(target));
    a.weight.assign(static_cast<std::size_t>(target) * a.taps, 0);
    for (int k = 0; k < target; ++k) {
        const auto [i0, i1] = span(k);
        // Near the end the taps start earlier, so none reads past the last pixel; the
        // weights are placed where their pixels are.
        const int start = std::min(i0, source - a.taps);
        a.first[static_cast<std::size_t>(k)] = start;
        const long long from = k * s, to = (k + 1) * s;
        long long covered = 0;
        std::uint32_t given = 0;
        for (int i = i0; i <= i1; ++i) {
            covered += std::min((i + 1) * t, to) - std::max(i * t, from);
            // Rounded on the running sum, so the weights add up to exactly weight_one.
            const auto sum = static_cast<std::uint32_t>((covered * weight_one + s / 2) / s);
            a.weight[static_cast<std::size_t>(k) * a.taps + static_cast<std::size_t>(i - start)] =
                static_cast<std::uint16_t>(sum - given);
            given = sum;
        }
    }
    return a;
}

area_scaler::area_scaler(const std::uint8_t* pixels, int width, int height, int channels, std::size_t stride,
                         int target_w, int target_h)
    : pixels_(pixels), stride_(stride), channels_(channels), across_(area_weights(width, target_w, across_bits)),
      down_(area_weights(height, target_h, down_bits)), target_w_(target_w), source_w_(width)
{
    column_.resize(static_cast<std::size_t>(width) * channels);
    out_.resize(static_cast<std::size_t>(target_w) * channels);
#if defined(__SSE2__)
    // The sums a target pixel spans, source width x 8.8 samples, stay below 2^31; both widths
    // fit 16 bits.
    by_sums_ = channels == 3 && width < 32768 && target_w < width;
#endif
    if (by_sums_) {
        // Room for the four-sample reads at the last pixel.
        column_.resize(column_.size() + 4, 0);
        out_.resize(out_.size() + 1);
        sums_.assign(static_cast<std::size_t>(width + 1) * 3 + 1, 0);
        sum_at_.resize(static_cast<std::size_t>(target_w));
        part_.resize(static_cast<std::size_t>(target_w));
        for (int x = 0; x < target_w; ++x) {
            // The right edge of target pixel x, in units where a source pixel is target_w long.
            const long long edge = static_cast<long long>(x + 1) * width;
            sum_at_[static_cast<std::size_t>(x)] = static_cast<int>(edge / target_w);
            part_[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(edge % target_w);
        }
    }
}

namespace {

// One row of 8.8 samples from the source rows under it: sums of at most 256 x 255, so 16 bits
// hold them, and the loops run over plain arrays the compiler vectorises.
void down_one(std::uint16_t* out, const std::uint8_t* a, std::uint16_t wa, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(wa * a[i]);
}

void down_two(std::uint16_t* out, const std::uint8_t* a, std::uint16_t wa, const std::uint8_t* b, std::uint16_t wb,
              std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(wa * a[i] + wb * b[i]);
}

void down_three(std::uint16_t* out, const std::uint8_t* a, std::uint16_t wa, const std::uint8_t* b, std::uint16_t wb,
                const std::uint8_t* c, std::uint16_t wc, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(wa * a[i] + wb * b[i] + wc * c[i]);
}

void down_four(std::uint16_t* out, const std::uint8_t* a, std::uint16_t wa, const std::uint8_t* b, std::uint16_t wb,
               const std::uint8_t* c, std::uint16_t wc, const std::uint8_t* d, std::uint16_t wd, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(wa * a[i] + wb * b[i] + wc * c[i] + wd * d[i]);
}

void down_add(std::uint16_t* out, const std::uint8_t* a, std::uint16_t wa, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(out[i] + wa * a[i]);
}

} // namespace

const std::uint8_t* area_scaler::row(int y, std::uint8_t* into)
{
    const std::size_t samples = static_cast<std::size_t>(source_w_) * channels_;
    const int first = down_.first[static_cast<std::size_t>(y)];
    const std::uint16_t* w = &down_.weight[static_cast<std::size_t>(y) * down_.taps];
    const auto line = [&](int t) { return pixels_ + static_cast<std::size_t>(first + t) * stride_; };
    // The source rows under this one, by their weights (a weight of 0 is a row not under it).
    std::uint16_t* col = column_.data();
    switch (down_.taps) {
    case 1: down_one(col, line(0), w[0], samples); break;
    case 2: down_two(col, line(0), w[0], line(1), w[1], samples); break;
    case 3: down_three(col, line(0), w[0], line(1), w[1], line(2), w[2], samples); break;
    case 4: down_four(col, line(0), w[0], line(1), w[1], line(2), w[2], line(3), w[3], samples); break;
    default:
        down_one(col, line(0), w[0], samples);
        for (int t = 1; t < down_.taps; ++t)
            if (w[t] != 0)
                down_add(col, line(t), w[t], samples);
        break;
    }
    // The usual cases with their loops unrolled: at most two or three source pixels
    // under each target pixel (down to a half or a third), or four for a plane of colour
    // samples brought down further.
    const int taps = across_.taps;
    if (by_sums_)
        across_by_sums(into);
    else if (channels_ == 3 && taps == 2)
        across<3, 2>(into);
    else if (channels_ == 3 && taps == 3)
        across<3, 3>(into);
    else if (channels_ == 1 && taps == 2)
        across<1, 2>(into);
    else if (channels_ == 1 && taps == 3)
        across<1, 3>(into);
    else if (channels_ == 1 && taps == 4)
        across<1, 4>(into);
    else
        across_any(into);
    return into;
}

template <int channels, int taps>
void area_scaler::across(std::uint8_t* out)
{
    for (int x = 0; x < target_w_; ++x) {
        const std::uint16_t* in =
            column_.data() + static_cast<std::size_t>(across_.first[static_cast<std::size_t>(x)]) * channels;
        const std::uint16_t* w = &across_.weight[static_cast<std::size_t>(x) * taps];
        std::uint32_t sum[channels] = {};
        for (int t = 0; t < taps; ++t)
            for (int c = 0; c < channels; ++c)
                sum[c] += static_cast<std::uint32_t>(w[t]) * in[t * channels + c];
        for (int c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(x) * channels + c] =
                static_cast<std::uint8_t>((sum[c] + (1u << (shift - 1))) >> shift);
    }
}

// Three samples a pixel, four at a time (the fourth is the next pixel's, or padding, and
// is overwritten or ignored). The running sums and the parts are taken modulo 2^32: only
// their differences, each below 2^31, are used.
void area_scaler::across_by_sums(std::uint8_t* out)
{
#if defined(__SSE2__)
    const __m128i length = _mm_set1_epi16(static_cast<short>(target_w_));
    const __m128i none = _mm_setzero_si128();
    __m128i sum = none;
    const std::uint16_t* col = column_.data();
    std::uint32_t* sums = sums_.data();
    const int source_w = source_w_;
    for (int p = 0; p < source_w; ++p) {
        const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(col + static_cast<std::size_t>(p) * 3));
        const __m128i weighed = _mm_unpacklo_epi16(_mm_mullo_epi16(c, length), _mm_mulhi_epu16(c, length));
        sum = _mm_add_epi32(sum, weighed);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + static_cast<std::size_t>(p + 1) * 3), sum);
    }
    // A target pixel is source_w_ units wide: its sum over that times 256 is one 8-bit step.
    const __m128 step = _mm_set1_ps(1.0f / (static_cast<float>(source_w_) * 256.0f));
    const int width = target_w_;
    const int* sum_at = sum_at_.data();
    const std::uint16_t* parts = part_.data();
    __m128i before = none; // the sum up to the left edge of the pixel
    for (int x = 0; x < width; ++x) {
        const std::size_t at = static_cast<std::size_t>(sum_at[x]) * 3;
        const __m128i part = _mm_set1_epi16(static_cast<short>(parts[x]));
        const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(col + at));
        const __m128i edge = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + at)),
                                           _mm_unpacklo_epi16(_mm_mullo_epi16(c, part), _mm_mulhi_epu16(c, part)));
        const __m128i mean = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(edge, before)), step));
        before = edge;
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(mean, mean), none);
        const auto four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
        std::memcpy(out + static_cast<std::size_t>(x) * 3, &four, 4);
    }
#endif
}

void area_scaler::across_any(std::uint8_t* out)
{
    const int channels = channels_, taps = across_.taps;
    for (int x = 0; x < target_w_; ++x) {
        const std::uint16_t* in =
            column_.data() + static_cast<std::size_t>(across_.first[static_cast<std::size_t>(x)]) * channels;
        const std::uint16_t* w = &across_.weight[static_cast<std::size_t>(x) * taps];
        for (int c = 0; c < channels; ++c) {
            std::uint32_t sum = 0;
            for (int t = 0; t < taps; ++t)
                sum += static_cast<std::uint32_t>(w[t]) * in[t * channels + c];
            out[static_cast<std::size_t>(x) * channels + c] =
                static_cast<std::uint8_t>((sum + (1u << (shift - 1))) >> shift);
        }
    }
}

} // namespace engine

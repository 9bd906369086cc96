#pragma once
// The photographs the album benchmarks use: 24 megapixels (6000 x 4000 at 508 dpi, so
// 300 x 200 mm), a colour gradient under fine grain, different for every seed, so each file
// (about 10 MB of JPEG) costs what a camera's does to decode. Named IMG_10000.jpg on.
#include "engine/picture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace album_bench {

inline std::filesystem::path photo_name(const std::filesystem::path& folder, int index)
{
    return folder / ("IMG_" + std::to_string(10000 + index) + ".jpg");
}

/// How a bench photograph looks: a gradient shifted by `shift_step` pixels a seed, a checker
/// of `cell` pixels, grain of +-`grain` / 2.
struct photo_look {
    int shift_step = 40;
    int cell = 50;
    int grain = 41;
};

/// A photograph of `width` x `height`: a colour gradient and a checker under fine grain,
/// different for every seed.
inline engine::raster grainy_photo(int width, int height, unsigned seed, const photo_look& look = {})
{
    engine::raster r;
    r.width = width;
    r.height = height;
    r.channels = 3;
    r.pixels.resize(static_cast<std::size_t>(r.width) * r.height * 3);
    std::minstd_rand grain(seed);
    const int shift = static_cast<int>(seed % 97);
    for (int y = 0; y < r.height; ++y) {
        auto* row = &r.pixels[static_cast<std::size_t>(y) * r.width * 3];
        for (int x = 0; x < r.width; ++x) {
            const int g = static_cast<int>(grain() % look.grain) - look.grain / 2;
            row[x * 3] = static_cast<std::uint8_t>(std::clamp((x + shift * look.shift_step) * 255 / width % 256 + g, 0, 255));
            row[x * 3 + 1] = static_cast<std::uint8_t>(std::clamp(y * 255 / height + g, 0, 255));
            row[x * 3 + 2] =
                static_cast<std::uint8_t>(std::clamp(128 + ((x / look.cell + y / look.cell) % 2) * 60 + g, 0, 255));
        }
    }
    return r;
}

inline void make_photo(const std::filesystem::path& file, unsigned seed)
{
    std::string error;
    if (!engine::write_jpeg(grainy_photo(6000, 4000, seed), file, 90, &error, 508))
        std::fprintf(stderr, "cannot make %s: %s\n", file.c_str(), error.c_str());
}

/// `count` photos in `folder` (those not there yet), made by 8 threads in a child process,
/// so none of their memory counts against the runs measured.
inline void make_photos(const std::filesystem::path& folder, int count)
{
    std::filesystem::create_directories(folder);
    const pid_t child = fork();
    if (child == 0) {
        std::atomic<int> next{0};
        std::vector<std::thread> makers;
        for (int t = 0; t < 8; ++t)
            makers.emplace_back([&] {
                for (int i = next++; i < count; i = next++)
                    if (!std::filesystem::exists(photo_name(folder, i)))
                        make_photo(photo_name(folder, i), static_cast<unsigned>(i + 1));
            });
        for (auto& m : makers)
            m.join();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace album_bench

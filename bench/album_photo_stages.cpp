// What one album photograph costs, stage by stage, on one thread: the photo of the album
// benchmarks (24 megapixels, 6000 x 4000, about 10 MB of JPEG) brought to a 300 x 200 mm
// page at 200 ppi (2362 x 1575) at JPEG quality 90.
//   BM_decode_at_dct_scale/1  the decode at 1/8 (750 x 500, each block's mean only): the
//                           Huffman decoding that no DCT scale spares, the floor of any
//                           photo that is decoded;
//   BM_decode_at_dct_scale/4  the decode at the DCT scale the page needs (1/2: 3000 x 2000);
//   BM_prepare_photo        the whole preparation an album worker makes (decode, scale,
//                           encode), as `engine::prepare_photo` does it.
// Wall and CPU time a photo; the album's floor on N cores is N photos x the decode / N.
//
// Environment: VEXA_ALBUM_FOLDER (a folder that keeps the photo from run to run).
#include "album_bench_photos.h"
#include "bench_support.h"

#include "engine/photo.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct photo_file {
    bench_support::scratch_folder work{"vexa-bench-album-stages"};
    fs::path file;
    photo_file()
    {
        const char* kept = std::getenv("VEXA_ALBUM_FOLDER");
        const fs::path folder = kept != nullptr && *kept != '\0' ? fs::path(kept) : work.path() / "photos";
        album_bench::make_photos(folder, 1);
        file = album_bench::photo_name(folder, 0);
    }
};

const photo_file& the_photo()
{
    static const photo_file photo;
    return photo;
}

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Decodes the photo at `eighths`/8 of its size with libjpeg's own error handling (the bench
// photo is sound).
void decode(const fs::path& file, int eighths, benchmark::State& state)
{
    std::unique_ptr<std::FILE, file_closer> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        state.SkipWithError("the photo cannot be read");
        return;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(fs::file_size(file)));
    if (std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size()) {
        state.SkipWithError("the photo cannot be read");
        return;
    }
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.scale_num = static_cast<unsigned int>(eighths);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> row(static_cast<std::size_t>(info.output_width) * 3);
    JSAMPROW line = row.data();
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &line, 1);
    benchmark::DoNotOptimize(row.data());
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void BM_decode_at_dct_scale(benchmark::State& state)
{
    const fs::path& file = the_photo().file;
    for (auto _ : state)
        decode(file, static_cast<int>(state.range(0)), state);
}

void BM_prepare_photo(benchmark::State& state)
{
    engine::photo_request request;
    request.file = the_photo().file;
    request.target_width = 2362;
    request.target_height = 1575;
    request.quality = 90;
    for (auto _ : state) {
        const engine::prepared_photo photo = engine::prepare_photo(request);
        if (!photo.ok) {
            state.SkipWithError(photo.error.c_str());
            return;
        }
        state.counters["jpeg_KiB"] = static_cast<double>(photo.jpeg.size()) / 1024.0;
    }
}

BENCHMARK(BM_decode_at_dct_scale)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_prepare_photo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// The photo album as users make it: the whole program replaying a recorded "jpeg_pdf" step
// (`run_script`: the real runner, the album window's intake of the step's photos and its
// run, as a child process) over N photographs of 24 megapixels (6000 x 4000, 300 x 200 mm,
// about 10 MB of JPEG each, made by the benchmark under the system's temporary folder and
// deleted at the end) into one album of 300 x 200 mm pages, two to a 320 x 450 mm sheet, at
// 200 ppi and JPEG quality 90. Beside it in the same run, alternating with it, img2pdf
// wraps the same photos into a PDF as they are (no decoding: the floor of any album).
// Counters: the median wall time of each, the median of the pairs' ratios, CPU time and peak
// resident memory (maxrss) of each child, output sizes.
//
// Environment: VEXA_ALBUM_PHOTOS (default 100), VEXA_ALBUM_PAIRS (runs of each, default 5),
// VEXA_RUN_SCRIPT (another run_script to measure: an older build), VEXA_ALBUM_FOLDER (a
// folder that keeps the photos from run to run: made there when missing, never deleted).
#include "album_bench_photos.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int env_int(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

std::string run_script_program()
{
    if (const char* other = std::getenv("VEXA_RUN_SCRIPT"); other != nullptr && *other != '\0')
        return other;
    return RUN_SCRIPT;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The recorded step: the album and sheet sizes, one combined album named by the step.
const char* const album_step = "Description~album\r\n"
                               "jpeg_pdf\r\n"
                               "sh_wd~320.00|sh_ht~450.00|combine_jpegs~1|split_jpeg~0|alb_wd~300.00|alb_ht~200.00|"
                               "max_res~200|max_quality~90|album_name~Bench|order_no~1|cust_name~Customer\r\n";

void BM_album_replay_vs_img2pdf(benchmark::State& state)
{
    const int photos = static_cast<int>(state.range(0));
    const bench_support::scratch_folder work("vexa-bench-album-replay");
    fs::create_directories(work.path() / "data");
    fs::create_directories(work.path() / "home");
    const char* kept = std::getenv("VEXA_ALBUM_FOLDER");
    const fs::path folder = kept != nullptr && *kept != '\0' ? fs::path(kept) : work.path() / "photos";
    const fs::path peer = work.path() / "peer";
    fs::create_directories(peer);
    album_bench::make_photos(folder, photos);
    const fs::path script = work.path() / "album.sts";
    std::ofstream(script, std::ios::binary) << album_step;
    const fs::path album = folder / "Bench_All.pdf";
    const fs::path wrapped = peer / "img2pdf.pdf";

    std::vector<std::string> replay = {run_script_program(), script.string()};
    std::vector<std::string> img2pdf = {"img2pdf", "-o", wrapped.string()};
    for (int i = 0; i < photos; ++i) {
        replay.push_back(album_bench::photo_name(folder, i).string());
        img2pdf.push_back(album_bench::photo_name(folder, i).string());
    }
    std::vector<double> vexa_ms, peer_ms, ratios, vexa_cpu;
    long vexa_peak = 0, peer_peak = 0;
    double album_mib = 0, wrapped_mib = 0;
    for (auto _ : state) {
        const bench_support::child_run v = bench_support::run_child(replay, work.path());
        const bool made = fs::exists(album);
        if (made)
            album_mib = static_cast<double>(fs::file_size(album)) / (1024.0 * 1024.0);
        std::error_code code;
        fs::remove(album, code);
        const bench_support::child_run p = bench_support::run_child(img2pdf, work.path());
        const bool wrapped_made = fs::exists(wrapped);
        if (wrapped_made)
            wrapped_mib = static_cast<double>(fs::file_size(wrapped)) / (1024.0 * 1024.0);
        fs::remove(wrapped, code);
        if (!v.ok || !made || !p.ok || !wrapped_made) {
            state.SkipWithError(!v.ok || !made ? "the replay failed" : "img2pdf failed (is it installed?)");
            return;
        }
        state.SetIterationTime(v.wall_ms / 1000);
        vexa_ms.push_back(v.wall_ms);
        vexa_cpu.push_back(v.cpu_ms);
        peer_ms.push_back(p.wall_ms);
        ratios.push_back(v.wall_ms / p.wall_ms);
        vexa_peak = std::max(vexa_peak, v.peak_kib);
        peer_peak = std::max(peer_peak, p.peak_kib);
    }
    state.counters["photos"] = photos;
    state.counters["vexa_s"] = median(vexa_ms) / 1000;
    state.counters["img2pdf_s"] = median(peer_ms) / 1000;
    state.counters["vexa_vs_img2pdf"] = median(ratios);
    state.counters["best_ratio"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["worst_ratio"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["vexa_cpu_s"] = median(vexa_cpu) / 1000;
    state.counters["vexa_peak_MiB"] = static_cast<double>(vexa_peak) / 1024.0;
    state.counters["img2pdf_peak_MiB"] = static_cast<double>(peer_peak) / 1024.0;
    state.counters["album_MiB"] = album_mib;
    state.counters["img2pdf_MiB"] = wrapped_mib;
}

BENCHMARK(BM_album_replay_vs_img2pdf)
    ->Arg(env_int("VEXA_ALBUM_PHOTOS", 100))
    ->Iterations(std::max(1, env_int("VEXA_ALBUM_PAIRS", 5)))
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

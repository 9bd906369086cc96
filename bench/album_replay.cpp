// The photo album as users make it: the whole program replaying a recorded "jpeg_pdf" step
// (`run_script`: the real runner, the album window's intake of the step's photos and its
// run, as a child process) over N photographs of 24 megapixels (6000 x 4000, 300 x 200 mm,
// about 10 MB of JPEG each, made by the benchmark under the system's temporary folder and
// deleted at the end) into one album of 300 x 200 mm pages, two to a 320 x 450 mm sheet, at
// 200 ppi and JPEG quality 90. Beside it in the same run, alternating with it, img2pdf
// wraps the same photos into a PDF as they are (no decoding: the floor of any album).
// Counters: the median wall time of each, the median of the pairs' ratios, CPU time and peak
// resident memory (maxrss) of each child, output sizes, and when pinned `others_load`: how
// many of the pinned CPUs other processes kept busy meanwhile (the machine's builds).
// `cpus:4` pins both sides to the same four CPUs with taskset (VEXA_BENCH_CPUS names others,
// "0-3" unless told; goal at most 0.8 x img2pdf), `cpus:0` runs both on the whole machine
// (goal at most 0.5 x).
//
// Environment: VEXA_ALBUM_PHOTOS (default 100), VEXA_ALBUM_PAIRS (runs of each, default 5),
// VEXA_RUN_SCRIPT (another run_script to measure), VEXA_RUN_SCRIPT_BEFORE (a second one, an
// older build, that runs in the same iterations, each of its runs paired with the same
// img2pdf run: counters "before_..."), VEXA_ALBUM_FOLDER (a folder that keeps the photos
// from run to run: made there when missing, never deleted).
#include "album_bench_photos.h"

#include <benchmark/benchmark.h>

#include "replay_support.h"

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

// The recorded step: the album and sheet sizes, one combined album named by the step.
const char* const album_step = "Description~album\r\n"
                               "jpeg_pdf\r\n"
                               "sh_wd~320.00|sh_ht~450.00|combine_jpegs~1|split_jpeg~0|alb_wd~300.00|alb_ht~200.00|"
                               "max_res~200|max_quality~90|album_name~Bench|order_no~1|cust_name~Customer\r\n";

void BM_album_replay_vs_img2pdf(benchmark::State& state)
{
    const int photos = static_cast<int>(state.range(0));
    const bool pin = state.range(1) != 0;
    const std::string cpus = replay_support::bench_cpus(pin);
    state.SetLabel(pin ? "CPUs " + cpus : "unpinned");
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

    std::vector<std::string> replay = {replay_support::run_script_program(), script.string()};
    std::vector<std::string> img2pdf = {"img2pdf", "-o", wrapped.string()};
    for (int i = 0; i < photos; ++i) {
        replay.push_back(album_bench::photo_name(folder, i).string());
        img2pdf.push_back(album_bench::photo_name(folder, i).string());
    }
    replay_support::replay_sides sides;
    sides.ours = replay_support::pinned(replay, cpus);
    if (const std::string older = replay_support::run_script_before(); !older.empty()) {
        replay.front() = older;
        sides.before = replay_support::pinned(replay, cpus);
    }
    img2pdf = replay_support::pinned(img2pdf, cpus);
    // One replay: its run, and whether it made the album (removed again, its size kept).
    double album_mib = 0, wrapped_mib = 0;
    sides.run_ours = [&](const std::vector<std::string>& program) {
        bench_support::child_run run = bench_support::run_child(program, work.path());
        run.ok = run.ok && fs::exists(album);
        if (run.ok)
            album_mib = static_cast<double>(fs::file_size(album)) / (1024.0 * 1024.0);
        std::error_code code;
        fs::remove(album, code);
        return run;
    };
    sides.run_peer = [&] {
        bench_support::child_run run = bench_support::run_child(img2pdf, work.path());
        run.ok = run.ok && fs::exists(wrapped);
        if (run.ok)
            wrapped_mib = static_cast<double>(fs::file_size(wrapped)) / (1024.0 * 1024.0);
        std::error_code code;
        fs::remove(wrapped, code);
        return run;
    };
    sides.peer_failed = "img2pdf failed (is it installed?)";
    const replay_support::replay_pairs pairs = replay_support::alternate(state, sides, cpus);
    state.counters["photos"] = photos;
    replay_support::count_pairs(state, pairs, "vexa", "img2pdf", "vexa_vs_img2pdf", "before_vs_img2pdf");
    state.counters["album_MiB"] = album_mib;
    state.counters["img2pdf_MiB"] = wrapped_mib;
}

BENCHMARK(BM_album_replay_vs_img2pdf)
    ->ArgNames({"photos", "cpus"})
    ->Args({env_int("VEXA_ALBUM_PHOTOS", bench_support::smoke_or(100, 2)), 4})
    ->Args({env_int("VEXA_ALBUM_PHOTOS", bench_support::smoke_or(100, 2)), 0})
    ->Iterations(std::max(1, env_int("VEXA_ALBUM_PAIRS", bench_support::smoke_or(5, 1))))
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

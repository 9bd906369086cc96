// PDF TO JPEG as users run it: the whole program replaying a recorded "pdf_jpeg" step
// (`run_script`: the real runner, the tool's window and writer, as a child process) on 200
// A4 pages, each with a photograph of its own (1600 x 1067, about 0.5 MB of JPEG, placed
// 495 x 330 pt), four boxes and 30 lines of text, at 150 dpi in RGB, beside Poppler's
// `pdftoppm -jpeg -r 150` on the same file run as four processes, each a quarter of the
// pages (the way to give pdftoppm several CPUs), ours and the peer alternating in one run.
//
// `pdf_jpeg_replay_vs_pdftoppm/4` pins both sides to the same four CPUs with taskset (as on
// a shop's workstation that runs other work; VEXA_BENCH_CPUS names others, "0-3" unless
// told); `/0` runs both unpinned on every CPU, the case of the peak-memory goal. Counters:
// the medians of our and the peer's wall times, the median of the pairs' ratios (`ratio`,
// goal at most 1.0), the medians of the CPU times (the peer's summed over its processes),
// our peak memory (maxrss, goal at most 400 MiB whatever the CPU count) and the largest of
// the peer's processes, the JPEG bytes of each, and when pinned `others_load` (how many of
// the pinned CPUs other processes kept busy meanwhile).
//
// Environment: VEXA_JPEG_PAIRS (pairs, 5), VEXA_BENCH_CPUS (the pinned CPUs, "0-3"),
// VEXA_JPEG_FOLDER (a folder that keeps the brochure from run to run, for profiling it),
// VEXA_RUN_SCRIPT (another run_script to measure), VEXA_RUN_SCRIPT_BEFORE (an older build run
// in the same iterations, each run paired with the same peer run: "before_..." counters).
#include "album_bench_photos.h"
#include "brochure_page.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"

#include <benchmark/benchmark.h>

#include "replay_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int pages = bench_support::smoke_or(200, 4);
constexpr int dpi = 150;
constexpr int peer_processes = 4;

int env_int(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The JPEG files in `folder` whose names start with `stem`: their count and bytes, removed.
std::pair<int, std::uintmax_t> take_jpegs(const fs::path& folder, const std::string& stem)
{
    int count = 0;
    std::uintmax_t bytes = 0;
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(stem) && entry.path().extension() == ".jpg") {
            ++count;
            bytes += entry.file_size();
            found.push_back(entry.path());
        }
    }
    for (const auto& f : found)
        fs::remove(f);
    return {count, bytes};
}

void BM_pdf_jpeg_replay_vs_pdftoppm(benchmark::State& state)
{
    const bool pin = state.range(0) != 0;
    const std::string cpus = replay_support::bench_cpus(pin);
    state.SetLabel(pin ? "CPUs " + cpus : "unpinned");

    const bench_support::scratch_folder work("vexa-bench-pdf-jpeg-replay");
    fs::create_directories(work.path() / "data");
    fs::create_directories(work.path() / "home");
    const fs::path ours_folder = work.path() / "ours";
    const fs::path peer_folder = work.path() / "peer";
    fs::create_directories(ours_folder);
    fs::create_directories(peer_folder);
    const fs::path brochure = ours_folder / "brochure.pdf";
    const char* kept = std::getenv("VEXA_JPEG_FOLDER");
    const fs::path kept_brochure = kept != nullptr && *kept != '\0' ? fs::path(kept) / "brochure.pdf" : fs::path();
    if (!kept_brochure.empty() && fs::exists(kept_brochure)) {
        fs::copy_file(kept_brochure, brochure);
    } else {
        bench_brochure::photo_brochure(brochure, pages);
        if (!kept_brochure.empty()) {
            fs::create_directories(kept_brochure.parent_path());
            fs::copy_file(brochure, kept_brochure);
        }
    }
    const fs::path script = work.path() / "pdf_jpeg.sts";
    std::ofstream(script, std::ios::binary) << "pdf_jpeg\r\npg_no~|jpeg_res~" << dpi
                                            << "|cspace~0|folder_choice~0|\r\n";

    replay_support::replay_sides sides;
    sides.ours =
        replay_support::pinned({replay_support::run_script_program(), script.string(), brochure.string()}, cpus);
    if (const std::string older = replay_support::run_script_before(); !older.empty())
        sides.before = replay_support::pinned({older, script.string(), brochure.string()}, cpus);
    std::vector<std::vector<std::string>> peer;
    for (int k = 0; k < peer_processes; ++k) {
        const int first = k * pages / peer_processes + 1, last = (k + 1) * pages / peer_processes;
        peer.push_back(replay_support::pinned({"pdftoppm", "-jpeg", "-r", std::to_string(dpi), "-f",
                                               std::to_string(first), "-l", std::to_string(last), brochure.string(),
                                               (peer_folder / "page").string()},
                                              cpus));
    }

    std::uintmax_t ours_bytes = 0, peer_bytes = 0;
    sides.run_ours = [&](const std::vector<std::string>& program) {
        bench_support::child_run run = bench_support::run_child(program, work.path());
        const auto [count, bytes] = take_jpegs(ours_folder, "brochure_");
        run.ok = run.ok && count == pages;
        ours_bytes = bytes;
        return run;
    };
    sides.run_peer = [&] {
        bench_support::child_run run = bench_support::run_children(peer, work.path());
        const auto [count, bytes] = take_jpegs(peer_folder, "page");
        run.ok = run.ok && count == pages;
        peer_bytes = bytes;
        return run;
    };
    sides.peer_failed = "pdftoppm failed (is poppler-utils installed?)";
    const replay_support::replay_pairs pairs = replay_support::alternate(state, sides, cpus);
    replay_support::count_pairs(state, pairs, "vexa", "pdftoppm", "ratio", "before_ratio");
    if (pairs.ours.ratios.empty())
        return;
    state.counters["goal"] = 1.0;
    state.counters["vexa_MiB"] = static_cast<double>(ours_bytes) / (1024.0 * 1024.0);
    state.counters["pdftoppm_MiB"] = static_cast<double>(peer_bytes) / (1024.0 * 1024.0);
}

BENCHMARK(BM_pdf_jpeg_replay_vs_pdftoppm)
    ->ArgName("cpus")
    ->Arg(4)
    ->Arg(0)
    ->Iterations(std::max(1, env_int("VEXA_JPEG_PAIRS", bench_support::smoke_or(5, 1))))
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

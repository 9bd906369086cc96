// The whole program replaying one n-up step: `run_script` (the real runner, the "ups" window
// and its writer, as a child process) imposes 2000 A4 pages 2 x 2 onto A2 sheets, four copies
// of each page on a sheet of its own, from a recorded step. Beside it, in the same run,
// MuPDF's `mutool run` makes the same sheets with nup_replay_mutool.js (each page copied raw
// as one form XObject, placed four times). Each iteration runs both, one after the other.
// Counters: wall time of each (best of the iterations) and their ratio, the medians of the
// iterations and the median of each pair's ratio (the steadier figure on a loaded machine),
// and the peak resident memory of each child (maxrss).
//
// VEXA_RUN_SCRIPT names another run_script to measure (an older build, for a before/after
// comparison in one run); VEXA_RUN_SCRIPT_BEFORE names a second one that runs in the same
// iterations, before ours, against the same mutool run (counters "before_...").
#include <benchmark/benchmark.h>

// Take the engine benchmark's input maker, not its benchmark or main().
#undef BENCHMARK_MAIN
#define BENCHMARK_MAIN() static_assert(true)
#include "engine_impose.cpp"
#undef BENCHMARK_MAIN

#include "replay_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

using bench_support::child_run;
using bench_support::run_child;
using replay_support::run_script_program;

// The recorded step: A2 sheet and print area, 2 columns and 2 rows without gaps or
// margins, pages at their size, no marks.
const char* const ups_step = "ups\r\n"
                             "unit~mm|auto~0|sh_wd~420.00mm|sh_ht~594.00mm|prt_wd~420.00mm|prt_ht~594.00mm|"
                             "flexible_height~0|rows~2|columns~2|fit_page~0|c_hor~1|c_ver~1|equal_margins~0|"
                             "scale_x~100|scale_y~100|percent~1|xg~0.00mm|yg~0.00mm|left_margin~0.00mm|"
                             "bottom_margin~0.00mm|r_mark~0|top_strip~0|plate_desc~|job_desc~|mixed~0|auto_rotate~0|"
                             "turn~0|tumble~0|duplex~0|cut_marks~0|rect~0|circle~0|lmark~0|toyo~0|"
                             "sheet_outline~0|side_lay~0|sheet_centre~0|\r\n";

void BM_nup_replay_vs_mutool(benchmark::State& state)
{
    const fs::path source = input_file(static_cast<int>(state.range(0)));
    const fs::path work = fs::temp_directory_path() / ("vexa-bench-nup-replay-" + std::to_string(getpid()));
    fs::create_directories(work / "data");
    fs::create_directories(work / "home");
    const fs::path input = work / "pages.pdf";
    fs::copy_file(source, input, fs::copy_options::overwrite_existing);
    const fs::path script = work / "nup.sts";
    std::ofstream(script, std::ios::binary) << ups_step;
    const fs::path vexa_out = work / "pages_ups.pdf";
    const fs::path mutool_out = work / "mutool.pdf";
    const std::string program = run_script_program();

    const char* before_program = std::getenv("VEXA_RUN_SCRIPT_BEFORE");
    const bool with_before = before_program != nullptr && *before_program != '\0';

    child_run best_vexa{true, 1e300}, best_mutool{true, 1e300};
    replay_support::paired_runs pairs, before_pairs;
    for (auto _ : state) {
        child_run b;
        if (with_before) {
            fs::remove(vexa_out);
            b = run_child({before_program, script.string(), input.string()}, work);
            b.ok = b.ok && fs::exists(vexa_out);
        }
        fs::remove(vexa_out);
        const child_run v = run_child({program, script.string(), input.string()}, work);
        const child_run m = run_child(
            {"mutool", "run", BENCH_DIR "/nup_replay_mutool.js", input.string(), mutool_out.string()}, work);
        if (!v.ok || !m.ok || !fs::exists(vexa_out) || (with_before && !b.ok)) {
            state.SkipWithError(v.ok ? "mutool run failed" : "the replay failed");
            fs::remove_all(work);
            return;
        }
        best_vexa.wall_ms = std::min(best_vexa.wall_ms, v.wall_ms);
        best_mutool.wall_ms = std::min(best_mutool.wall_ms, m.wall_ms);
        pairs.add(v, m);
        if (with_before)
            before_pairs.add(b, m);
    }
    if (with_before) {
        state.counters["before_median_ms"] = replay_support::median(before_pairs.ours_ms);
        state.counters["before_median_ratio"] = replay_support::median(before_pairs.ratios);
        state.counters["before_peak_MiB"] = static_cast<double>(before_pairs.ours_peak_kib) / 1024.0;
    }
    state.counters["vexa_ms"] = best_vexa.wall_ms;
    state.counters["mutool_ms"] = best_mutool.wall_ms;
    state.counters["vexa_vs_mutool"] = best_vexa.wall_ms / best_mutool.wall_ms;
    state.counters["vexa_median_ms"] = replay_support::median(pairs.ours_ms);
    state.counters["mutool_median_ms"] = replay_support::median(pairs.peer_ms);
    state.counters["median_ratio"] = replay_support::median(pairs.ratios);
    state.counters["vexa_peak_MiB"] = static_cast<double>(pairs.ours_peak_kib) / 1024.0;
    state.counters["mutool_peak_MiB"] = static_cast<double>(pairs.peer_peak_kib) / 1024.0;
    state.counters["vexa_out_KiB"] = static_cast<double>(fs::file_size(vexa_out)) / 1024.0;
    state.counters["mutool_out_KiB"] = static_cast<double>(fs::file_size(mutool_out)) / 1024.0;
    state.counters["input_KiB"] = static_cast<double>(fs::file_size(input)) / 1024.0;
    fs::remove_all(work);
}

// Argument: the vocabulary of the page text (18 = very light pages, 2000 = running text).
BENCHMARK(BM_nup_replay_vs_mutool)->Arg(18)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(5, 1));

} // namespace

int main(int argc, char** argv)
{
    return replay_support::run_own_benchmarks(argc, argv, "BM_nup_replay");
}

#pragma once
// What the whole-program replay benchmarks share beside bench_support.h's child runs: the
// run_script to measure, the median of a series of runs and the pairs of ours and a peer's
// runs, and a main() that runs only the program's own benchmarks. Include after
// <benchmark/benchmark.h>.
#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace replay_support {

/// The run_script to measure: $VEXA_RUN_SCRIPT (another build, for a before/after
/// comparison in one run) or the one built with this benchmark.
inline std::string run_script_program()
{
    if (const char* other = std::getenv("VEXA_RUN_SCRIPT"); other != nullptr && *other != '\0')
        return other;
    return RUN_SCRIPT;
}

/// `argv` run on the CPUs `cpus` names (taskset's list, "0-3"), or as it is when `cpus` is
/// empty.
inline std::vector<std::string> pinned(std::vector<std::string> argv, const std::string& cpus)
{
    if (!cpus.empty())
        argv.insert(argv.begin(), {"taskset", "-c", cpus});
    return argv;
}

/// The median of `values` (the mean of the middle two for an even count); 0 when empty.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

/// Ours and a peer run one after the other, `pairs` times: the medians of each, the median
/// of the pairs' ratios (steadier than the ratio of medians on a loaded machine) and the
/// peak memory of each.
struct paired_runs {
    using child_run = bench_support::child_run;

    std::vector<double> ours_ms, peer_ms, ratios, ours_cpu_ms, peer_cpu_ms;
    long ours_peak_kib = 0, peer_peak_kib = 0;

    void add(const child_run& ours, const child_run& peer)
    {
        ours_ms.push_back(ours.wall_ms);
        peer_ms.push_back(peer.wall_ms);
        ratios.push_back(ours.wall_ms / peer.wall_ms);
        ours_cpu_ms.push_back(ours.cpu_ms);
        peer_cpu_ms.push_back(peer.cpu_ms);
        ours_peak_kib = std::max(ours_peak_kib, ours.peak_kib);
        peer_peak_kib = std::max(peer_peak_kib, peer.peak_kib);
    }
};

/// A benchmark program's main(): only the benchmarks whose names start with `own` unless
/// a filter is given (the engine benchmark these programs take their input maker from is
/// registered too).
inline int run_own_benchmarks(int argc, char** argv, const std::string& own)
{
    std::vector<char*> args(argv, argv + argc);
    std::string filter = "--benchmark_filter=" + own;
    if (std::none_of(args.begin() + 1, args.end(),
                     [](const char* a) { return std::string_view(a).starts_with("--benchmark_filter"); }))
        args.push_back(filter.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace replay_support

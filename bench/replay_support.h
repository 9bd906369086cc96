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
#include <fstream>
#include <functional>
#include <sstream>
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

/// The CPUs a pinned run takes: $VEXA_BENCH_CPUS (taskset's list), "0-3" unless told; empty
/// (the whole machine) when `pin` is false.
inline std::string bench_cpus(bool pin)
{
    if (!pin)
        return {};
    const char* cpus = std::getenv("VEXA_BENCH_CPUS");
    return cpus != nullptr && *cpus != '\0' ? cpus : "0-3";
}

/// The CPU time (ms) the CPUs of `cpus` (taskset's list: "12-15", "0,2,4-7") have been
/// busy since the system started, whoever kept them busy; -1 when it cannot be read.
inline double cpus_busy_ms(const std::string& cpus)
{
    std::vector<bool> listed;
    std::stringstream list(cpus);
    for (std::string item; std::getline(list, item, ',');) {
        const auto dash = item.find('-');
        const int from = std::atoi(item.c_str());
        const int to = dash == std::string::npos ? from : std::atoi(item.c_str() + dash + 1);
        if (from < 0 || to < from || to > 4095)
            return -1;
        if (listed.size() <= static_cast<std::size_t>(to))
            listed.resize(static_cast<std::size_t>(to) + 1);
        for (int c = from; c <= to; ++c)
            listed[static_cast<std::size_t>(c)] = true;
    }
    std::ifstream stat("/proc/stat");
    const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    double busy = 0;
    for (std::string line; std::getline(stat, line);) {
        if (!line.starts_with("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        std::istringstream fields(line.substr(3));
        std::size_t cpu = 0;
        double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0;
        fields >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq;
        if (cpu < listed.size() && listed[cpu])
            busy += (user + nice + system + irq + softirq) * tick_ms;
    }
    return busy;
}

/// $VEXA_RUN_SCRIPT_BEFORE, an older build measured in the same iterations; empty when unset.
inline std::string run_script_before()
{
    const char* older = std::getenv("VEXA_RUN_SCRIPT_BEFORE");
    return older != nullptr ? older : "";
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

/// What one iteration of a replay benchmark runs: the older build (when `before` is given),
/// ours, then the peer, each of ours paired with that same peer run.
struct replay_sides {
    std::vector<std::string> ours;   // the command line of ours
    std::vector<std::string> before; // the older build's; empty: none
    /// Runs one of the two command lines of ours; ok only when it made what it should.
    std::function<bench_support::child_run(const std::vector<std::string>&)> run_ours;
    /// Runs the peer; ok only when it made what it should.
    std::function<bench_support::child_run()> run_peer;
    std::string peer_failed; // the error when it did not ("... failed (is it installed?)")
};

/// The pairs of a replay benchmark's iterations, and on pinned runs how many of the pinned
/// CPUs other processes of the machine kept busy meanwhile (their busy time less that of
/// the runs, over the iteration's wall time), each iteration.
struct replay_pairs {
    paired_runs ours, before;
    std::vector<double> others_load;
};

/// Runs the iterations of `state` as `sides` says, ours timing each (manual time). Stops the
/// benchmark with an error at the first run that fails.
inline replay_pairs alternate(benchmark::State& state, const replay_sides& sides, const std::string& cpus = {})
{
    replay_pairs pairs;
    const bool with_before = !sides.before.empty();
    for (auto _ : state) {
        const double busy_from = cpus.empty() ? -1 : cpus_busy_ms(cpus);
        const auto from = std::chrono::steady_clock::now();
        bench_support::child_run b;
        if (with_before)
            b = sides.run_ours(sides.before);
        const bench_support::child_run v = sides.run_ours(sides.ours);
        const bench_support::child_run p = sides.run_peer();
        if (!v.ok || (with_before && !b.ok) || !p.ok) {
            state.SkipWithError(!p.ok ? sides.peer_failed.c_str() : "the replay failed");
            break;
        }
        state.SetIterationTime(v.wall_ms / 1000);
        pairs.ours.add(v, p);
        if (with_before)
            pairs.before.add(b, p);
        const double busy_to = busy_from < 0 ? -1 : cpus_busy_ms(cpus);
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        if (busy_to >= 0 && wall > 0)
            pairs.others_load.push_back(std::max(0.0, busy_to - busy_from - b.cpu_ms - v.cpu_ms - p.cpu_ms) / wall);
    }
    return pairs;
}

/// The counters of ours against the peer, `ratio` the name of the median ratio's: `ours`_s
/// and `peer`_s (the median wall times), the ratio with the best and worst pair, the CPU
/// times and peak memory of each, on pinned runs `others_load` (the median of the iterations'
/// CPUs kept busy by other processes: the figures are worth little when it is far from 0);
/// the older build's as "before_s", `before_ratio`, "before_cpu_s" and "before_peak_MiB"
/// when it ran.
inline void count_pairs(benchmark::State& state, const replay_pairs& pairs, const std::string& ours,
                        const std::string& peer, const std::string& ratio, const std::string& before_ratio)
{
    const paired_runs& p = pairs.ours;
    if (p.ratios.empty())
        return;
    if (!pairs.before.ratios.empty()) {
        state.counters["before_s"] = median(pairs.before.ours_ms) / 1000;
        state.counters[before_ratio] = median(pairs.before.ratios);
        state.counters["before_cpu_s"] = median(pairs.before.ours_cpu_ms) / 1000;
        state.counters["before_peak_MiB"] = static_cast<double>(pairs.before.ours_peak_kib) / 1024.0;
    }
    state.counters[ours + "_s"] = median(p.ours_ms) / 1000;
    state.counters[peer + "_s"] = median(p.peer_ms) / 1000;
    state.counters[ratio] = median(p.ratios);
    state.counters["best_ratio"] = *std::min_element(p.ratios.begin(), p.ratios.end());
    state.counters["worst_ratio"] = *std::max_element(p.ratios.begin(), p.ratios.end());
    state.counters[ours + "_cpu_s"] = median(p.ours_cpu_ms) / 1000;
    state.counters[peer + "_cpu_s"] = median(p.peer_cpu_ms) / 1000;
    if (!pairs.others_load.empty())
        state.counters["others_load"] = median(pairs.others_load);
    state.counters[ours + "_peak_MiB"] = static_cast<double>(p.ours_peak_kib) / 1024.0;
    state.counters[peer + "_peak_MiB"] = static_cast<double>(p.peer_peak_kib) / 1024.0;
}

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

#pragma once
// What the whole-program replay benchmarks share: running `run_script` (or a peer program)
// as a child process with fresh preferences, its wall time, CPU time and peak memory, and
// the median of a series of runs. Include after <benchmark/benchmark.h>.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace replay_support {

struct child_run {
    bool ok = false;
    double wall_ms = 0;
    double cpu_ms = 0; // user + system
    long peak_kib = 0;
};

/// Runs `argv` with its output thrown away and XDG_DATA_HOME and HOME under `home`, so the
/// program starts with fresh preferences.
inline child_run run_child(const std::vector<std::string>& argv, const std::filesystem::path& home)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("HOME", (home / "home").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (std::FILE* null = std::freopen("/dev/null", "w", stdout))
            (void)null;
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    child_run r;
    r.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.cpu_ms = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    r.peak_kib = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

/// The run_script to measure: $VEXA_RUN_SCRIPT (another build, for a before/after
/// comparison in one run) or the one built with this benchmark.
inline std::string run_script_program()
{
    if (const char* other = std::getenv("VEXA_RUN_SCRIPT"); other != nullptr && *other != '\0')
        return other;
    return RUN_SCRIPT;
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

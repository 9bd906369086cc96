// The combine tool's interleave on two files of 2000 A4 pages each (the pages of
// bench_engine_impose, running text): 4000 pages, a1 b1 a2 b2 ..., written, checked and put
// in place, beside qpdf doing the same in one run (`qpdf --empty --collate --pages a b --`).
// Each run is a child process; best wall time of the iterations, the children's CPU time,
// their peak memory and the output sizes, and the writer's time over qpdf's.
#include <benchmark/benchmark.h>

// The engine benchmark's input maker, its benchmark and its main().
#include "engine_impose.cpp"

#include "pagetools/combine/combine_writer.h"

#include <QString>

#include <chrono>
#include <functional>

namespace {

struct child_run {
    double wall_ms = 0, cpu_ms = 0, peak_mib = 0;
    bool ok = false;
};

// Runs `work` in a child process (its exit code says whether it worked).
child_run in_child(const std::function<int()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
        _exit(work());
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    child_run r;
    r.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    r.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

void BM_interleave_two_files_beside_qpdf(benchmark::State& state)
{
    const fs::path in = input_file(2000);
    const fs::path dir = bench_support::own_folder() / "vexa-bench-combine";
    fs::create_directories(dir);
    const fs::path a = dir / "a.pdf", b = dir / "b.pdf", qpdf_out = dir / "qpdf-collated.pdf";
    fs::copy_file(in, a, fs::copy_options::overwrite_existing);
    fs::copy_file(in, b, fs::copy_options::overwrite_existing);
    const QStringList files = {QString::fromStdString(a.string()), QString::fromStdString(b.string())};
    child_run best_vexa{1e18}, best_qpdf{1e18};
    for (auto _ : state) {
        const child_run vexa = in_child([&] {
            engine::pdf_engine pdf;
            return pagetools::do_int(pdf, files).ok ? 0 : 1;
        });
        const child_run qpdf = in_child([&] {
            execlp("qpdf", "qpdf", "--empty", "--collate", "--pages", a.c_str(), b.c_str(), "--", qpdf_out.c_str(),
                   static_cast<char*>(nullptr));
            return 127;
        });
        if (!vexa.ok || !qpdf.ok) {
            state.SkipWithError(vexa.ok ? "qpdf failed" : "the interleave failed");
            return;
        }
        if (vexa.wall_ms < best_vexa.wall_ms)
            best_vexa = vexa;
        if (qpdf.wall_ms < best_qpdf.wall_ms)
            best_qpdf = qpdf;
    }
    state.counters["vexa_ms"] = best_vexa.wall_ms;
    state.counters["vexa_cpu_ms"] = best_vexa.cpu_ms;
    state.counters["vexa_peak_MiB"] = best_vexa.peak_mib;
    state.counters["qpdf_ms"] = best_qpdf.wall_ms;
    state.counters["qpdf_cpu_ms"] = best_qpdf.cpu_ms;
    state.counters["qpdf_peak_MiB"] = best_qpdf.peak_mib;
    state.counters["vexa_vs_qpdf"] = best_vexa.wall_ms / best_qpdf.wall_ms;
    state.counters["vexa_KiB"] = static_cast<double>(fs::file_size(dir / "a_Combined.pdf")) / 1024.0;
    state.counters["qpdf_KiB"] = static_cast<double>(fs::file_size(qpdf_out)) / 1024.0;
}

BENCHMARK(BM_interleave_two_files_beside_qpdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(5, 1));

} // namespace

// Outputs as large as their jobs, along the path users take: the whole program (run_script,
// the real runner, the tool's window and writer, as a child process) replays one step over
// a generated file of N A6 pages, each with a small content stream of its own, for N =
// 10,000, 50,000 and 150,000: n-up 2 x 2 (four copies of each page on a sheet of its own),
// combine of two files of N / 2 pages, and page selection (every page, listed 1-N). Wall
// and CPU time, peak resident memory (maxrss) and what it comes to per page; beside
// combine and selection, qpdf doing the same job in the same iteration (`--empty --pages`),
// which holds the whole input in memory as we do.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench_support::child_run;
using bench_support::run_child;

// N pages of 298 x 420 pt, each with a content stream of its own that draws its number's
// worth of boxes, written straight out.
void write_pages(const fs::path& file, int pages, int first = 1)
{
    std::ofstream out(file, std::ios::binary);
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int p = 0; p < pages; ++p)
        kids += std::to_string(3 + 2 * p) + " 0 R ";
    object("<< /Type /Pages /MediaBox [0 0 298 420] /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
    for (int p = 0; p < pages; ++p) {
        object("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(4 + 2 * p) + " 0 R >>");
        std::string content;
        for (int n = first + p, k = 0; n > 0; n /= 10, ++k)
            content += std::to_string(20 + 30 * k) + " " + std::to_string(20 + 30 * (n % 10)) + " 20 20 re f\n";
        object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t at : offsets) {
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    out << pdf;
}

struct job {
    std::string step;
    int files; // the inputs the step takes: one of N pages, or two of N / 2
    bool qpdf_peer;
};

void measure(benchmark::State& state, const job& j)
{
    const int pages = static_cast<int>(state.range(0));
    bench_support::scratch_folder work("vexa-bench-large-outputs");
    fs::create_directories(work.path() / "data");
    fs::create_directories(work.path() / "home");
    std::vector<std::string> inputs;
    for (int k = 0; k < j.files; ++k) {
        inputs.push_back((work.path() / ("in" + std::to_string(k + 1) + ".pdf")).string());
        write_pages(inputs.back(), pages / j.files, 1 + k * (pages / j.files));
    }
    const fs::path script = work.path() / "step.sts";
    std::string step = j.step;
    if (const auto at = step.find("@N"); at != std::string::npos)
        step.replace(at, 2, std::to_string(pages));
    std::ofstream(script, std::ios::binary) << step;
    std::vector<std::string> ours{bench_support::run_script_program(RUN_SCRIPT), "--yes", script.string()};
    ours.insert(ours.end(), inputs.begin(), inputs.end());
    std::vector<std::string> peer{"qpdf", "--empty", "--pages"};
    peer.insert(peer.end(), inputs.begin(), inputs.end());
    peer.push_back("--");
    peer.push_back((work.path() / "qpdf.pdf").string());

    child_run vexa{}, qpdf{};
    for (auto _ : state) {
        vexa = run_child(ours, work.path());
        if (!vexa.ok) {
            state.SkipWithError("the replayed step failed");
            return;
        }
        state.SetIterationTime(vexa.wall_ms / 1e3);
        if (j.qpdf_peer) {
            qpdf = run_child(peer, work.path());
            if (!qpdf.ok) {
                state.SkipWithError("qpdf failed");
                return;
            }
        }
    }
    state.counters["pages"] = pages;
    state.counters["cpu_s"] = vexa.cpu_ms / 1e3;
    state.counters["peak_MiB"] = static_cast<double>(vexa.peak_kib) / 1024.0;
    state.counters["KiB_per_page"] = static_cast<double>(vexa.peak_kib) / pages;
    if (j.qpdf_peer) {
        state.counters["qpdf_s"] = qpdf.wall_ms / 1e3;
        state.counters["qpdf_peak_MiB"] = static_cast<double>(qpdf.peak_kib) / 1024.0;
    }
}

void BM_large_nup(benchmark::State& state)
{
    measure(state, {"ups\r\nauto~1|columns~2|rows~2|\r\n", 1, false});
}

void BM_large_combine(benchmark::State& state)
{
    measure(state, {"combine\r\nname_sort~0|odd_even~0|\r\n", 2, true});
}

void BM_large_selection(benchmark::State& state)
{
    measure(state, {"page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~1-@N|back~0|last_page~0|inter_pages~1|\r\n", 1, true});
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(bench_support::smoke_or(10000, 100))->Arg(50000)->Arg(150000);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

} // namespace

BENCHMARK(BM_large_nup)->Apply(sizes);
BENCHMARK(BM_large_combine)->Apply(sizes);
BENCHMARK(BM_large_selection)->Apply(sizes);
BENCHMARK_MAIN();

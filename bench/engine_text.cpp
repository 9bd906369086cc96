// A numbering job: 10,000 short lines of text in one font across 1,000 pages, then the file is
// written (fonts subset and embedded). Prints wall time per run, file size and peak memory.
#include "bench_support.h"
#include "engine/pdf_engine.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Each iteration builds the whole document anew at the same path, so creating and closing it are
// part of the measured time. A failure leaves before the counters are set.
void numbering_job(benchmark::State& state)
{
    const auto out = bench_support::own_folder() / "vexa_bench_engine_text.pdf";
    constexpr int pages = 1000, lines_per_page = 10;
    for (auto _ : state) {
        engine::pdf_engine pdf;
        if (!pdf.create_document(out)) {
            state.SkipWithError(pdf.last_error().c_str());
            return;
        }
        // Restarts with each document and runs on across its pages: the third page begins with
        // "No. 000021" and the last line is "No. 010000".
        int number = 1;
        for (int page = 0; page < pages; ++page) {
            pdf.append_page();
            pdf.set_font("Helvetica", 0, 10);
            for (int line = 0; line < lines_per_page; ++line) {
                char text[32];
                std::snprintf(text, sizeof text, "No. %06d", number++);
                // Right-aligns the line at x = 550: a text 50 wide starts at 500. Baselines step
                // down from 800 to 800 - 20 * 9 = 620.
                const double width = pdf.text_width(text);
                pdf.write_text(550 - width, 800 - 20.0 * line, text);
            }
        }
        if (!pdf.close_document()) {
            state.SkipWithError(pdf.last_error().c_str());
            return;
        }
    }
    rusage usage{};
    // The peak covers the process's whole life, not one iteration.
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = pages;
    state.counters["lines"] = pages * lines_per_page;
    // The size has to be read before the file is removed below.
    state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(out)) / 1024.0;
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove(out);
}

} // namespace

BENCHMARK(numbering_job)->Unit(benchmark::kMillisecond)->Iterations(bench_support::smoke_or(3, 1));
BENCHMARK_MAIN();

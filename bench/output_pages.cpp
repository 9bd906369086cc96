// Outputs with many pages: a one-page A4 file given N - 1 blank pages after it (the blank
// pages tool), and cut into N parts of 1 pt (the split tool), up to the 100,000 pages a
// typed count may make. Peak memory against the page count shows what one output page costs while the
// engine holds the document and writes it. Each run is a child process, so its peak
// memory is its own.
#include "bench_support.h"
#include "engine/pdf_engine.h"
#include "pagetools/blank/blank_writer.h"
#include "pagetools/split/split_writer.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

const fs::path& one_page_input()
{
    static const fs::path file = [] {
        const fs::path f = bench_support::own_folder() / "vexa-bench-output-pages.pdf";
        engine::pdf_engine pdf;
        pdf.create_document(f);
        pdf.append_page();
        pdf.rectangle(50, 50, 400, 600, engine::paint::fill);
        pdf.close_document();
        return f;
    }();
    return file;
}

// Runs the writer in a child process and reports its peak resident memory and the
// memory it took per output page.
void run_in_children(benchmark::State& state, const std::function<bool()>& writer)
{
    long peak_kib = 0;
    bool ok = true;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0)
            _exit(writer() ? 0 : 1);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        peak_kib = std::max(peak_kib, usage.ru_maxrss);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!ok) {
        state.SkipWithError("the writer failed");
        return;
    }
    state.counters["pages"] = static_cast<double>(state.range(0));
    state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
    state.counters["KiB_per_page"] = static_cast<double>(peak_kib) / static_cast<double>(state.range(0));
}

void BM_blank_pages(benchmark::State& state)
{
    const QString input = QString::fromStdString(one_page_input().string());
    pagetools::blank_settings s;
    s.lblanks = state.range(0) - 1;
    run_in_children(state, [&] {
        engine::pdf_engine pdf;
        return pagetools::write_blank_pages(s, pdf, input).ok;
    });
}

void BM_split_parts(benchmark::State& state)
{
    // Parts of 1 pt each, the page cut across its width (parts past its edge show white).
    pagetools::split_settings s;
    s.pdf_in = QString::fromStdString(one_page_input().string());
    s.val_type = pagetools::split_value::length;
    s.pref_unit = QStringLiteral("pt");
    s.parts = pagetools::split_parts(QStringList(static_cast<qsizetype>(state.range(0)), QStringLiteral("1")),
                                     s.val_type, s.pref_unit);
    run_in_children(state, [&] {
        engine::pdf_engine pdf;
        return pagetools::write_split(s, pdf, {}).ok;
    });
}

} // namespace

BENCHMARK(BM_blank_pages)
    ->Arg(bench_support::smoke_or(10000, 100))
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_split_parts)
    ->Arg(bench_support::smoke_or(10000, 100))
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_MAIN();

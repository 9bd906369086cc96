// The n-up writer on 2000 A4 pages, 2 x 2 onto A3 with cut marks (each page fitted into a
// quarter of the sheet, one sheet per page), beside the engine's own imposition of the
// same file (bench_engine_impose, included here so both run on the same input in one run).
// Two baselines: the engine benchmark itself (500 sheets of four different pages) and the
// same output as the writer made by bare engine calls (2000 sheets, four copies each).
// Each writer and baseline run is a child process, so its peak memory is its own.
#include <benchmark/benchmark.h>

// Take the engine benchmark's input maker and its benchmark, not its main().
#undef BENCHMARK_MAIN
#define BENCHMARK_MAIN() static_assert(true)
#include "engine_impose.cpp"
#undef BENCHMARK_MAIN

#include "imposition/nup/nup_writer.h"

#include <QString>

#include <algorithm>

namespace {

// What the child processes of one benchmark used: the largest peak, and CPU time (user and
// system), which a loaded machine disturbs less than wall time.
struct child_usage {
    long peak_kib = 0;
    double cpu_ms = 0;
    int runs = 0;
    void report(benchmark::State& state) const
    {
        state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
        state.counters["cpu_ms"] = runs > 0 ? cpu_ms / runs : 0;
    }
};

double milliseconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// Runs `job` in a child process; false when it fails.
template <typename Job>
bool in_child(Job&& job, child_usage& used)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(job() ? 0 : 1);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    used.peak_kib = std::max(used.peak_kib, usage.ru_maxrss);
    used.cpu_ms += milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    ++used.runs;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same output made by bare engine calls: one A3 sheet per page, four copies of the
// page, each fitted into a quarter of the sheet; no marks, no checks.
void BM_engine_same_sheets(benchmark::State& state)
{
    const fs::path in = input_file(static_cast<int>(state.range(0)));
    const fs::path out = bench_support::own_folder() / "vexa-bench-nup-engine-out.pdf";
    bool ok = true;
    child_usage used;
    for (auto _ : state) {
        ok = in_child(
                 [&] {
            engine::pdf_engine pdf;
            if (pdf.open_import_file(in) < 0 || !pdf.create_document(out))
                return false;
            const int pages = pdf.in_page_count();
            for (int p = 1; p <= pages; ++p) {
                pdf.append_page();
                pdf.set_page_width(a3_w);
                pdf.set_page_height(a3_h);
                const int t = pdf.import_page(p);
                for (int cell = 0; cell < 4; ++cell)
                    pdf.place_template(t, (cell % 2) * a3_w / 2, (cell / 2) * a3_h / 2, a3_w / 2, a3_h / 2);
            }
            return pdf.close_document();
                 },
                 used) &&
            ok;
    }
    if (!ok) {
        state.SkipWithError("the engine run failed");
        return;
    }
    used.report(state);
    state.counters["output_KiB"] = static_cast<double>(fs::file_size(out)) / 1024.0;
    state.counters["sheets"] = page_total;
}

BENCHMARK(BM_engine_same_sheets)->Arg(18)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(3, 1));

void BM_nup_writer_2x2_onto_a3(benchmark::State& state)
{
    const fs::path in = input_file(static_cast<int>(state.range(0)));
    const fs::path out = fs::path(in).replace_extension().concat("_ups.pdf");
    imposition::nup_settings s;
    s.unit = "mm";
    toolkit::settings_from_record(imposition::nup_table(),
                                  toolkit::script_record::parse("sh_wd~297|prt_wd~297|sh_ht~420|prt_ht~420|"
                                                                "columns~2|rows~2|bleed_length~3|bleed_offset~1|"),
                                  s, s.unit);
    s.fit_page = true;
    s.cut_marks = true;
    bool ok = true;
    child_usage used;
    for (auto _ : state) {
        ok = in_child(
                 [&] {
            engine::pdf_engine pdf;
            toolkit::reporter quiet;
            imposition::nup_result result;
            return imposition::write_nup(s, pdf, quiet, QString::fromStdString(in.string()), result) &&
                   result.sheets == page_total;
                 },
                 used) &&
            ok;
    }
    if (!ok) {
        state.SkipWithError("the n-up writer failed");
        return;
    }
    const double in_size = static_cast<double>(fs::file_size(in));
    const double out_size = static_cast<double>(fs::file_size(out));
    used.report(state);
    state.counters["input_KiB"] = in_size / 1024.0;
    state.counters["output_KiB"] = out_size / 1024.0;
    state.counters["sheets"] = page_total;
}

BENCHMARK(BM_nup_writer_2x2_onto_a3)->Arg(18)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(3, 1));

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The join writer on the 2000 A4 pages of bench_engine_impose, joined two by two side by
// side with a 2 mm gutter and 5 mm cut marks: 1000 joined pages, output checked and put
// in place. Beside it, the engine benchmark itself on the same input (500 A3 sheets of
// four pages each, bare engine calls) as the baseline.
#include <benchmark/benchmark.h>

// The engine benchmark's input maker, its benchmark and its main().
#include "engine_impose.cpp"

#include "pagetools/join/join_writer.h"

#include <QString>

namespace {

void BM_join_two_up_with_marks(benchmark::State& state)
{
    const fs::path in = input_file(static_cast<int>(state.range(0)));
    const fs::path work = bench_support::own_folder() / "vexa-bench-join.pdf";
    fs::copy_file(in, work, fs::copy_options::overwrite_existing);
    pagetools::join_settings s;
    s.jpages = "2";
    s.g_x = 5.67;
    s.bleed_len = 14.17;
    s.stroke_col = pagetools::join_colour_from_text("0 0 0 1");
    toolkit::write_result result;
    for (auto _ : state) {
        engine::pdf_engine pdf;
        result = pagetools::write_joined(s, pdf, QString::fromStdString(work.string()));
        if (!result.ok) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
    }
    count_peak_and_output(state, result.output.toStdString());
    state.counters["pages"] = page_total;
}

BENCHMARK(BM_join_two_up_with_marks)->Arg(18)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(3, 1));

} // namespace

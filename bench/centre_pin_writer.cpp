// The centre-pin writer on the 2000 A4 pages of bench_engine_impose as one saddle-stitched
// booklet, side by side, with creep 0.1 mm a sheet, cut marks and a slug: 1000 sheet
// sides, output checked and put in place; then those sides cut back into reading order.
// Beside them, the engine benchmark itself on the same input as the baseline.
#include <benchmark/benchmark.h>

// The engine benchmark's input maker, its benchmark and its main().
#include "engine_impose.cpp"

#include "imposition/centre_pin/centre_pin_writer.h"
#include "pagetools/ss_perfect/ss_perfect_writer.h"

#include <QString>

namespace {

template <class Write>
void run_writer(benchmark::State& state, const fs::path& work, Write write)
{
    toolkit::write_result result;
    for (auto _ : state) {
        engine::pdf_engine pdf;
        result = write(pdf, QString::fromStdString(work.string()));
        if (!result.ok) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
    }
    count_peak_and_output(state, result.output.toStdString());
    state.counters["pages"] = page_total;
}

void BM_centre_pin_booklet(benchmark::State& state)
{
    const fs::path work = bench_support::own_folder() / "vexa-bench-centre-pin.pdf";
    fs::copy_file(input_file(static_cast<int>(state.range(0))), work, fs::copy_options::overwrite_existing);
    imposition::centre_pin_settings s;
    s.cut_marks = true;
    s.thick = 0.28;
    s.desc = "[filename]";
    run_writer(state, work, [&](engine::pdf_engine& pdf, const QString& in) {
        return toolkit::write_result(imposition::write_centre_pin(s, pdf, in));
    });
}

void BM_perfect_order(benchmark::State& state)
{
    const fs::path work = bench_support::own_folder() / "vexa-bench-perfect.pdf";
    fs::copy_file(input_file(static_cast<int>(state.range(0))), work, fs::copy_options::overwrite_existing);
    engine::pdf_engine pdf;
    const imposition::centre_pin_result imposed = imposition::write_centre_pin({}, pdf,
                                                                               QString::fromStdString(work.string()));
    if (!imposed.ok) {
        state.SkipWithError(imposed.error.toStdString().c_str());
        return;
    }
    run_writer(state, imposed.output.toStdString(),
               [](engine::pdf_engine& pdf, const QString& in) { return pagetools::write_perfect({}, pdf, in); });
}

BENCHMARK(BM_centre_pin_booklet)->Arg(18)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(3, 1));
BENCHMARK(BM_perfect_order)->Arg(18)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(3, 1));

} // namespace

// The signature writer on the 2000 A4 pages of bench_engine_impose, folded "16 Portrait"
// (two sides of 2 x 4 pages per 16-page section): 250 sheet sides of eight pages, the top
// row turned, with cut marks, collating bars and the job text, output checked and put in
// place. Beside it, the engine benchmark itself on the same input as the baseline.
#include <benchmark/benchmark.h>

// The engine benchmark's input maker, its benchmark and its main().
#include "engine_impose.cpp"

#include "imposition/signature/signature_templates.h"
#include "imposition/signature/signature_writer.h"

#include <QString>

namespace {

void BM_signature_sixteen_portrait(benchmark::State& state)
{
    const fs::path in = input_file(static_cast<int>(state.range(0)));
    const fs::path work = bench_support::own_folder() / "vexa-bench-signature.pdf";
    fs::copy_file(in, work, fs::copy_options::overwrite_existing);
    imposition::signature_settings s;
    const auto t = imposition::library_template(5); // "16 Portrait"
    s.signature_type = 5;
    s.sides = 2;
    s.rows = 2;
    s.columns = 4;
    s.sec_pages = 16;
    s.custom = t->sides.join(u'\n');
    s.bleed_length = 2.83;
    s.bleed_offset = 2.83;
    s.sec_color = "0 0 0 1";
    imposition::signature_result result;
    for (auto _ : state) {
        engine::pdf_engine pdf;
        if (!imposition::write_signature(s, pdf, {}, QString::fromStdString(work.string()), result)) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
    }
    count_peak_and_output(state, result.output.toStdString());
    state.counters["sheets"] = static_cast<double>(result.sheets);
}

BENCHMARK(BM_signature_sixteen_portrait)
    ->Arg(18)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench_support::smoke_or(3, 1));

} // namespace

// The gang writer on 2000 pages of four sizes in duplex pairs (A5, A6, DL and a 90 x 50 mm
// card, each page a filled box and a line of text), height-wise onto 450 x 320 mm sheets
// with cut marks, beside bare engine calls placing the same pages at the same places (the
// planner's plan, no marks, no checks). Both in one run on the same input; wall time and
// output size.
#include "bench_support.h"
#include <benchmark/benchmark.h>

#include "engine/pdf_engine.h"
#include "imposition/gang/gang_writer.h"

#include <QString>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const int page_total = bench_support::smoke_or(2000, 40);
const double sizes[4][2] = {{419.53, 595.28}, {297.64, 419.53}, {283.46, 155.91}, {255.12, 141.73}};

fs::path input_file()
{
    // Named by its page count: the small input of a smoke run is never taken for the whole one.
    const fs::path file = bench_support::own_folder() / ("vexa-bench-gang-in-" + std::to_string(page_total) + ".pdf");
    if (fs::exists(file))
        return file;
    engine::pdf_engine pdf;
    pdf.create_document(file);
    for (int p = 0; p < page_total; ++p) {
        const double* s = sizes[(p / 2) % 4];
        pdf.append_page();
        pdf.set_page_width(s[0]);
        pdf.set_page_height(s[1]);
        pdf.set_fill_color({0.1 * (p % 7), 0.5, 0.2, 0.0});
        pdf.rectangle(10, 10, s[0] - 20, s[1] - 20, engine::paint::fill);
        pdf.set_font("Helvetica", 0, 12);
        pdf.set_fill_color({0.0, 0.0, 0.0, 1.0});
        pdf.write_text(20, 20, "Page " + std::to_string(p + 1));
    }
    pdf.close_document();
    return file;
}

imposition::gang_settings settings()
{
    imposition::gang_settings s;
    s.sh_wd = 1275.59; // 450 x 320 mm
    s.sh_ht = 907.09;
    s.prt_wd = 1247.24;
    s.prt_ht = 878.74;
    s.xg = s.yg = 8.5;
    s.bleed_length = 8.5;
    s.bleed_offset = 2.83;
    s.duplex = true;
    return s;
}

void BM_gang_writer(benchmark::State& state)
{
    const fs::path in = input_file();
    const QString input = QString::fromStdString(in.string());
    bool ok = true;
    QString output;
    for (auto _ : state) {
        engine::pdf_engine pdf;
        const toolkit::write_result r = imposition::write_gang(settings(), pdf, input, {});
        ok = ok && r.ok;
        output = r.output;
    }
    if (!ok)
        state.SkipWithError("the writer failed");
    state.counters["output_KiB"] = static_cast<double>(fs::file_size(output.toStdString())) / 1024.0;
}

// The writer's placements made by bare engine calls.
void BM_engine_same_plan(benchmark::State& state)
{
    const fs::path in = input_file();
    const fs::path out = bench_support::own_folder() / "vexa-bench-gang-engine-out.pdf";
    const imposition::gang_settings s = settings();
    const imposition::gang_values v = imposition::gang_values_from(s);
    std::vector<imposition::gang_page> pages;
    for (int p = 0; p < page_total; ++p)
        pages.push_back({sizes[(p / 2) % 4][0], sizes[(p / 2) % 4][1]});
    const imposition::gang_plan plan = imposition::plan_gang(pages, v.layout, {false, true, false, true});
    bool ok = plan.error.isEmpty();
    for (auto _ : state) {
        engine::pdf_engine pdf;
        ok = ok && pdf.open_import_file(in) >= 0 && pdf.create_document(out);
        for (const imposition::gang_side& side : plan.sides) {
            pdf.append_page();
            pdf.set_page_width(v.layout.osx);
            pdf.set_page_height(v.layout.osy);
            for (const imposition::gang_place& p : side.pages)
                pdf.place_template(pdf.import_page(p.page), p.x, p.y, p.width, p.height);
        }
        ok = ok && pdf.close_document();
    }
    if (!ok)
        state.SkipWithError("the baseline failed");
    state.counters["sheets"] = static_cast<double>(plan.sides.size());
    state.counters["output_KiB"] = static_cast<double>(fs::file_size(out)) / 1024.0;
}

} // namespace

BENCHMARK(BM_engine_same_plan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(5, 1));
BENCHMARK(BM_gang_writer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(5, 1));
BENCHMARK_MAIN();

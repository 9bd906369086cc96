// The resize writers on A4 pages of boxes and text: margins with fill, cut marks and a slug
// line; the mirrored bleed as vector copies; the mirrored bleed as strips of a 200 dpi
// rendering (CMYK pages, so CMYK renderings and strips). Wall time per page, output size.
#include "bench_support.h"
#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/pdf_engine.h"
#include "pagetools/resize/resize_writer.h"

namespace {

namespace fs = std::filesystem;

// A4 pages in CMYK: a grid of tinted boxes and a few lines of text.
fs::path input_file(int pages)
{
    const fs::path file = bench_support::own_folder() / ("vexa-bench-resize-" + std::to_string(pages) + ".pdf");
    if (fs::exists(file))
        return file;
    engine::pdf_engine pdf;
    pdf.create_document(file);
    for (int p = 0; p < pages; ++p) {
        pdf.append_page();
        pdf.set_page_width(595.28);
        pdf.set_page_height(841.89);
        pdf.set_color_space(engine::device_space::cmyk);
        for (int i = 0; i < 60; ++i) {
            pdf.set_fill_color({(i % 5) / 5.0, (i % 7) / 7.0, (i % 3) / 3.0, (p % 4) / 10.0});
            pdf.rectangle((i % 6) * 99.2, (i / 6) * 84.2, 99.2, 84.2, engine::paint::fill);
        }
        pdf.set_font("DejaVu Sans", 0, 11);
        pdf.set_fill_color({0, 0, 0, 1});
        for (int line = 0; line < 20; ++line)
            pdf.write_text(40, 780 - line * 14, "Page " + std::to_string(p + 1) + ", line " + std::to_string(line));
    }
    pdf.close_document();
    pdf.free_document();
    return file;
}

void run(benchmark::State& state, pagetools::resize_settings s)
{
    const int pages = static_cast<int>(state.range(0));
    s.pdf_in = QString::fromStdString(input_file(pages).string());
    engine::pdf_engine pdf;
    toolkit::reporter report;
    toolkit::write_result result;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        result = pagetools::write_resize(s, pdf, report);
        if (!result.ok) {
            state.SkipWithError(result.error.toStdString().c_str());
            return;
        }
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    state.counters["ms_per_page"] = spent.count() / static_cast<double>(state.iterations() * pages);
    state.counters["output_KiB"] = static_cast<double>(fs::file_size(result.output.toStdString())) / 1024.0;
}

void BM_resize_margins(benchmark::State& state)
{
    pagetools::resize_settings s;
    s.topm = s.bottomm = s.leftm = s.rightm = 14.17;
    s.fill_col = pagetools::border_colour_from_text("0 0 0 .2");
    s.cut_mark_length = 8.5;
    s.desc = "[filename] p[page]";
    s.default_font = "DejaVu Sans";
    run(state, s);
}

void BM_bleed_vector(benchmark::State& state)
{
    pagetools::resize_settings s;
    s.as_bleed_pdf = true;
    s.topm = s.bottomm = s.leftm = s.rightm = 5.67;
    run(state, s);
}

void BM_bleed_rendered(benchmark::State& state)
{
    pagetools::resize_settings s;
    s.as_bleed_jpeg = true;
    s.topm = s.bottomm = s.leftm = s.rightm = 5.67;
    run(state, s);
}

} // namespace

BENCHMARK(BM_resize_margins)->Arg(bench_support::smoke_or(500, 10))->Unit(benchmark::kMillisecond)->Iterations(bench_support::smoke_or(3, 1));
BENCHMARK(BM_bleed_vector)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_bleed_rendered)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();

// PDF TO JPEG: 200 A4 pages at 150 dpi through the tool's writer (pages rendered and
// encoded on one worker per core), beside MuPDF's own command-line renderer drawing the
// same pages to PNM and PNG files in one run. mutool draw writes no JPEG; PNM is its
// fastest output (no encoding at all).
#include "bench_support.h"
#include "brochure_page.h"
#include "engine/pdf_engine.h"
#include "pagetools/pdf_jpeg/pdf_jpeg_writer.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

const int pages = bench_support::smoke_or(200, 4);
constexpr int dpi = 150;

// A brochure: each A4 page a photograph-like picture, boxes in four colours and a column
// of text.
std::filesystem::path make_brochure(const std::filesystem::path& folder)
{
    engine::raster photo;
    photo.width = 800;
    photo.height = 500;
    photo.channels = 3;
    photo.pixels.resize(std::size_t(photo.width) * photo.height * 3);
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            auto* p = &photo.pixels[(std::size_t(y) * photo.width + x) * 3];
            p[0] = std::uint8_t(x * 255 / photo.width);
            p[1] = std::uint8_t((x ^ y) & 0xFF);
            p[2] = std::uint8_t(y * 255 / photo.height);
        }
    const auto file = folder / "brochure.pdf";
    bench_brochure::brochure(file, pages, 760,
                             [&](engine::pdf_engine& pdf, int) { pdf.insert_raster(photo, 50, 420, 495, 310); });
    return file;
}

struct scratch {
    bench_support::scratch_folder folder{"vexa-bench-pdf-jpeg"};
    std::filesystem::path brochure = make_brochure(folder.path());
};

scratch& files()
{
    static scratch s;
    return s;
}

void report(benchmark::State& state, double wall_ms)
{
    const double per_run = wall_ms / static_cast<double>(state.iterations());
    state.counters["seconds_per_run"] = per_run / 1000.0;
    state.counters["ms_per_page"] = per_run / pages;
}

void BM_pdf_jpeg_tool(benchmark::State& state)
{
    const QString input = QString::fromStdString(files().brochure.string());
    pagetools::pdf_jpeg_settings s;
    s.jpeg_res = dpi;
    s.folder_choice = pagetools::jpeg_folder::current;
    double wall_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto r = pagetools::write_page_jpegs(s, input, {}, {});
        wall_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!r.ok) {
            state.SkipWithError(r.error.toStdString().c_str());
            return;
        }
    }
    state.counters["workers"] = std::max(1u, std::thread::hardware_concurrency());
    report(state, wall_ms);
}

void run_mutool(benchmark::State& state, const std::string& format)
{
    double wall_ms = 0;
    for (auto _ : state) {
        const double ms = bench_support::mutool_draw_ms(files().brochure, files().folder.path() / ("mutool_" + format),
                                                        format, dpi);
        if (ms < 0) {
            state.SkipWithError("mutool draw failed (is mutool installed?)");
            return;
        }
        wall_ms += ms;
    }
    report(state, wall_ms);
}

void BM_mutool_draw_pnm(benchmark::State& state)
{
    run_mutool(state, "pnm");
}

void BM_mutool_draw_png(benchmark::State& state)
{
    run_mutool(state, "png");
}

} // namespace

BENCHMARK(BM_pdf_jpeg_tool)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_mutool_draw_pnm)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_mutool_draw_png)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();

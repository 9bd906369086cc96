// The viewer's rendering: 100 A4 pages (text, tinted boxes, a photograph) shown one after
// another at 150 dpi through the viewer's page queue (its worker thread, own renderer,
// the next page rendered ahead, pictures handed over as images), beside MuPDF's own
// command-line renderer drawing the same file at the same resolution, in the same run.
#include "engine/pdf_engine.h"
#include "engine/raster.h"
#include "engine/render.h"
#include "pdftools/page_view_queue.h"

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

const int page_total = bench_support::smoke_or(100, 4);
constexpr double dpi = 150;

std::filesystem::path make_job(const std::filesystem::path& folder)
{
    engine::raster photo;
    photo.width = 600;
    photo.height = 400;
    photo.channels = 3;
    std::mt19937 noise(7);
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            photo.pixels.push_back(static_cast<std::uint8_t>(x * 255 / 599));
            photo.pixels.push_back(static_cast<std::uint8_t>(y * 255 / 399));
            photo.pixels.push_back(static_cast<std::uint8_t>(noise() % 256));
        }
    const auto file = folder / "job.pdf";
    engine::pdf_engine pdf;
    pdf.create_document(file);
    for (int p = 1; p <= page_total; ++p) {
        pdf.append_page();
        pdf.set_page_width(595.28);
        pdf.set_page_height(841.89);
        pdf.set_stroke_color({0.0, 0.0, 0.0, 1.0});
        pdf.rectangle(30, 30, 535.28, 781.89, engine::paint::stroke);
        pdf.set_fill_color({0.1, 0.6, 0.0, 0.0});
        pdf.rectangle(40, 700, 240, 100, engine::paint::fill);
        pdf.set_fill_color({0.0, 0.8, 0.9, 0.0});
        pdf.rectangle(300, 700, 250, 100, engine::paint::fill);
        pdf.insert_raster(photo, 47, 340, 500, 333);
        pdf.set_fill_color({0.0, 0.0, 0.0, 1.0});
        pdf.set_font("DejaVu Sans", 0, 9);
        for (int line = 0; line < 27; ++line)
            pdf.write_text(40, 320 - 11 * line,
                           "Page " + std::to_string(p) + ", line " + std::to_string(line) +
                               ": The quick brown fox jumps over the lazy dog 0123456789.");
    }
    pdf.close_document();
    return file;
}

struct scratch {
    bench_support::scratch_folder folder{"vexa-bench-view"};
    std::filesystem::path job = make_job(folder.path());
};

scratch& files()
{
    static scratch s;
    return s;
}

double elapsed_ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A user paging from the first page to the last, each page waited for before the next.
void BM_viewer_page_queue(benchmark::State& state)
{
    std::mutex m;
    std::condition_variable arrived;
    int shown = 0;
    bool ok = true;
    double wall_ms = 0;
    const std::filesystem::path job = files().job; // made before the clock starts
    for (auto _ : state) {
        pdftools::page_view_queue queue([&](const pdftools::page_picture& p) {
            const std::lock_guard<std::mutex> lock(m);
            ok = ok && !p.image.isNull();
            shown = p.page;
            arrived.notify_all();
        });
        const auto start = std::chrono::steady_clock::now();
        queue.set_file(job, page_total);
        for (int page = 1; page <= page_total; ++page) {
            if (const auto cached = queue.show(page, dpi)) {
                ok = ok && !cached->image.isNull();
                continue;
            }
            std::unique_lock<std::mutex> lock(m);
            arrived.wait(lock, [&] { return shown == page; });
        }
        wall_ms += elapsed_ms(start);
    }
    if (!ok)
        state.SkipWithError("a page could not be rendered");
    state.counters["wall_ms_per_page"] = wall_ms / (page_total * static_cast<double>(state.iterations()));
}

// The engine's renderer alone on this thread, page after page: what the queue adds.
void BM_renderer_alone(benchmark::State& state)
{
    const std::filesystem::path job = files().job;
    bool ok = true;
    double wall_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine::page_renderer renderer;
        ok = renderer.open(job);
        for (int page = 1; page <= page_total && ok; ++page)
            ok = renderer.render(page, dpi).has_value();
        wall_ms += elapsed_ms(start);
    }
    if (!ok)
        state.SkipWithError("a page could not be rendered");
    state.counters["wall_ms_per_page"] = wall_ms / (page_total * static_cast<double>(state.iterations()));
}

// MuPDF's renderer on the same file at the same resolution, to uncompressed PNM (no
// encoding cost to speak of), one process for all pages.
void BM_mutool_draw(benchmark::State& state)
{
    bool ok = true;
    double wall_ms = 0;
    for (auto _ : state) {
        const double ms = bench_support::mutool_draw_ms(files().job, files().folder.path() / "mutool", "pnm", 150);
        ok = ok && ms >= 0;
        wall_ms += ms;
    }
    if (!ok)
        state.SkipWithError("mutool draw failed (is mupdf-tools installed?)");
    state.counters["wall_ms_per_page"] = wall_ms / (page_total * static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(BM_viewer_page_queue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_renderer_alone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_mutool_draw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();

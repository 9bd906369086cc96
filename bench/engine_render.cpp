// Page rendering: 100 A4 pages at 150 dpi to JPEG files, on one thread and with one worker
// (and one MuPDF context) per core, beside MuPDF's own command-line renderer on the same file.
#include "engine/picture.h"
#include "engine/render.h"

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const int page_total = bench_support::smoke_or(100, 4);
// Must stay a whole number: the JPEG writer and mutool get it cast to int, so 150.5 would reach
// the renderer unchanged but them as 150.
constexpr double dpi = 150;
constexpr int jpeg_quality = 90;

// A print job: every A4 page has 45 lines of text, coloured boxes, a stroked frame and a
// 600 x 400 pixel photograph (one image shared by all pages).
std::filesystem::path make_job(const std::filesystem::path& folder)
{
    QPDF pdf;
    pdf.emptyPDF();
    std::string pixels;
    // The fixed seed gives the same bytes on every run, so timings compare; the noise in the blue
    // channel keeps the picture from compressing to almost nothing.
    std::mt19937 noise(7);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            pixels += static_cast<char>(x * 255 / 599);
            pixels += static_cast<char>(y * 255 / 399);
            pixels += static_cast<char>(noise() % 256);
        }
    auto photo = QPDFObjectHandle::newStream(&pdf, pixels);
    // The raw data must fit this dictionary: 600 x 400 pixels of three 8-bit samples are 720,000
    // bytes. Changing the loops above means changing /Width and /Height too.
    photo.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 600 /Height 400 "
                                              "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    auto resources = QPDFObjectHandle::parse(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>");
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    // getKey returns a handle to the same dictionary, so the image entry lands inside resources.
    resources.getKey("/XObject").replaceKey("/Im1", pdf.makeIndirectObject(photo));
    resources = pdf.makeIndirectObject(resources);
    QPDFPageDocumentHelper pages(pdf);
    for (int p = 1; p <= page_total; ++p) {
        // The frame sits 30 points in from each edge: 595.28 - 60 = 535.28 wide, 841.89 - 60 =
        // 781.89 high.
        std::string content = "0 0 0 1 k 1 w 30 30 535.28 781.89 re S\n";
        content += "0.1 0.6 0 0 k 40 700 240 100 re f 0 0.8 0.9 0 k 300 700 250 100 re f\n";
        // q and Q keep the image's scaling matrix away from the text that follows. The last k sets
        // black again, since the second box left its own fill colour behind.
        content += "q 500 0 0 333 47 340 cm /Im1 Do Q\nBT /F1 9 Tf 11 TL 40 320 Td 0 0 0 1 k\n";
        // The ' operator moves down one 11-point leading before it shows its string, so the
        // baselines run from 320 - 11 = 309 to 320 - 27 * 11 = 23.
        for (int line = 0; line < 27; ++line)
            content += "(Page " + std::to_string(p) + ", line " + std::to_string(line) +
                       ": The quick brown fox jumps over the lazy dog 0123456789.) '\n";
        content += "ET\n";
        auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595.28 841.89] >>");
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    const auto file = folder / "job.pdf";
    const std::string name = file.string();
    QPDFWriter writer(pdf, name.c_str());
    writer.setCompressStreams(true);
    writer.write();
    return file;
}

// Members are initialised in declaration order and each later one reads the one above it, so
// reordering them would use a member before it is constructed.
struct scratch {
    bench_support::scratch_folder dir{"vexa-bench-render"};
    std::filesystem::path folder = dir.path();
    std::filesystem::path job = make_job(folder);
};

// Builds the job on the first call and hands out the same one afterwards. Both engine benchmarks
// call it before their loops, which keeps making the file out of their times.
scratch& files()
{
    static scratch s;
    return s;
}

struct timing {
    double render_ms = 0;
    double jpeg_ms = 0;
    bool ok = true;
};

double elapsed_ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// One thread, one renderer: render and JPEG time measured apart.
void BM_engine_single_thread(benchmark::State& state)
{
    const auto out = files().folder / "engine_1";
    std::filesystem::create_directories(out);
    timing total;
    double wall_ms = 0;
    for (auto _ : state) {
        // Wall time starts before the renderer is built and the file opened, so it holds that cost
        // on top of the render and JPEG sums.
        const auto start = std::chrono::steady_clock::now();
        engine::page_renderer renderer;
        total.ok = total.ok && renderer.open(files().job);
        for (int page = 1; page <= page_total && total.ok; ++page) {
            const auto begin = std::chrono::steady_clock::now();
            const auto picture = renderer.render(page, dpi, engine::pixel_format::rgb);
            total.render_ms += elapsed_ms(begin);
            const auto rendered = std::chrono::steady_clock::now();
            std::string error;
            // A missing picture is caught before it is dereferenced, and a failure of either step
            // ends the page loop through its condition.
            total.ok = picture && engine::write_jpeg(*picture, out / ("page_" + std::to_string(page) + ".jpg"),
                                                     jpeg_quality, &error, static_cast<int>(dpi));
            total.jpeg_ms += elapsed_ms(rendered);
        }
        wall_ms += elapsed_ms(start);
    }
    if (!total.ok)
        state.SkipWithError("a page could not be rendered or written");
    const double pages = static_cast<double>(page_total) * static_cast<double>(state.iterations());
    state.counters["wall_ms_per_page"] = wall_ms / pages;
    state.counters["render_ms_per_page"] = total.render_ms / pages;
    state.counters["jpeg_ms_per_page"] = total.jpeg_ms / pages;
}

// The engine's parallel page renderer: one worker, with its own MuPDF context, per core.
void BM_engine_worker_per_core(benchmark::State& state)
{
    const auto out = files().folder / "engine_all";
    std::filesystem::create_directories(out);
    // Built once outside the timed loop; later iterations write to the same paths again.
    std::vector<engine::jpeg_page> jobs;
    for (int page = 1; page <= page_total; ++page)
        jobs.push_back({page, out / ("page_" + std::to_string(page) + ".jpg")});
    bool ok = true;
    double wall_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& r :
             engine::render_pages_to_jpeg(files().job, jobs, dpi, engine::pixel_format::rgb, jpeg_quality))
            ok = ok && r.ok;
        wall_ms += elapsed_ms(start);
    }
    if (!ok)
        state.SkipWithError("a page could not be rendered or written");
    // The wall time is a sum over the iterations, so it is divided by the pages of all of them:
    // 100 pages in 2 iterations make 200.
    const double pages = static_cast<double>(page_total) * static_cast<double>(state.iterations());
    // hardware_concurrency may return 0 when the count is unknown; that is reported as 1. The
    // figure is worked out here, not returned by the renderer.
    state.counters["workers"] = std::max(1u, std::thread::hardware_concurrency());
    state.counters["wall_ms_per_page"] = wall_ms / pages;
}

// MuPDF's own renderer on the same file (it writes no JPEG: PNG and uncompressed PNM).
void run_mutool(benchmark::State& state, const std::string& format)
{
    bool ok = true;
    double wall_ms = 0;
    for (auto _ : state) {
        const double ms = bench_support::mutool_draw_ms(files().job, files().folder / ("mutool_" + format), format,
                                                        static_cast<int>(dpi));
        // A negative time means that the run failed. It still enters the sum, but ok stays false
        // and the benchmark is marked as an error.
        ok = ok && ms >= 0;
        wall_ms += ms;
    }
    if (!ok)
        state.SkipWithError("mutool draw failed (is mupdf-tools installed?)");
    const double pages = static_cast<double>(page_total) * static_cast<double>(state.iterations());
    state.counters["wall_ms_per_page"] = wall_ms / pages;
}

void BM_mutool_draw_png(benchmark::State& state)
{
    run_mutool(state, "png");
}
void BM_mutool_draw_pnm(benchmark::State& state)
{
    run_mutool(state, "pnm");
}

} // namespace

// Real time is used because work done in other threads or processes does not show in the main
// thread's CPU time.
BENCHMARK(BM_engine_single_thread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_engine_worker_per_core)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_mutool_draw_png)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_mutool_draw_pnm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();

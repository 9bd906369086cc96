// The whole program replaying one OPTIMIZE PDF step, "Convert PDF to Gray Scale" alone,
// beside Ghostscript's own grey pass on the same file, on three inputs: `/0` a paper of 23 A4
// pages (running text, coloured headings and rules, and on every third page a figure: an
// RGB photograph, a bar chart and a blend), `/1` a brochure of 12 A4 pages, each a JPEG
// photograph of 2400 x 1600 pixels (quality 90) under a coloured heading, `/2` the same
// brochure with each photograph a JPEG 2000 picture (RGB, lossy, a twentieth of its
// samples). The peer:
//
//   gs -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sColorConversionStrategy=Gray
//      -dProcessColorModel=/DeviceGray -sOutputFile=out in
//
// `run_script` (the real runner, the tool's window and writer, as a child process) and the
// peer run one after the other, five pairs. Counters: the medians of both wall times, the
// median of the pairs' ratios (`ratio`, ours over Ghostscript's; the goal is at most 1.5),
// the medians of the CPU times, the peak memory of each (maxrss), the input's size and the
// output sizes.
//
// VEXA_RUN_SCRIPT names another run_script to measure; VEXA_RUN_SCRIPT_BEFORE names a second
// one (an older build) that runs in the same iterations, each of its runs paired with the
// same peer run, for a before/after comparison at the same load (counters "before_...").
#include <benchmark/benchmark.h>

#include "replay_support.h"

#include "../tests/common/jpx_encoder.h"

#include "engine/picture.h"
#include "engine/raster.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <fstream>

namespace {

namespace fs = std::filesystem;

using bench_support::child_run;
using bench_support::run_child;

// An A4 page of `content` drawn with `resources`, after the pages `pdf` has.
void add_a4_page(QPDF& pdf, QPDFObjectHandle resources, const std::string& content)
{
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 595.28, 841.89)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
}

void write_pdf(QPDF& pdf, const fs::path& file)
{
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
}

// The paper: `pages` A4 pages of Helvetica text in black, a blue heading and a red rule on
// each; every third page a figure of a 600 x 400 RGB photograph (smooth gradients), a bar
// chart of five colours and a green-to-red blend.
void write_paper(const fs::path& file, int pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    std::string pixels;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) {
            const double r = 0.5 + 0.5 * std::sin(x / 40.0), g = 0.5 + 0.5 * std::cos(y / 30.0),
                         b = 0.5 + 0.5 * std::sin((x + y) / 55.0);
            pixels += static_cast<char>(std::lround(r * 255));
            pixels += static_cast<char>(std::lround(g * 255));
            pixels += static_cast<char>(std::lround(b * 255));
        }
    QPDFObjectHandle photo = QPDFObjectHandle::newStream(&pdf, pixels);
    photo.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 600 /Height 400 "
                                              "/BitsPerComponent 8 /ColorSpace /DeviceRGB >>"));
    QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> /F2 << "
        "/Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >> >> /Shading << /Sh1 << "
        "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 "
        "0.6 0] /C1 [0.9 0 0] /N 1 >> >> >> >>"));
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey("/Im1", photo);
    for (int p = 1; p <= pages; ++p) {
        std::string content = "BT 0.1 0.2 0.7 rg /F2 16 Tf 56 790 Td (" + std::to_string(p) +
                              ". Section heading of the paper) Tj ET\n0.8 0 0 RG 1 w 56 780 m 539 780 l S\n";
        const bool figure = p % 3 == 1;
        const int lines = figure ? 24 : 52;
        content += "BT 0 g /F1 10 Tf 13 TL 56 760 Td\n";
        for (int line = 1; line <= lines; ++line)
            content += "(Line " + std::to_string(line) +
                       " of the running text, set in ten point type as papers are, with a few more words.) '\n";
        content += "ET\n";
        if (figure) {
            content += "q 240 0 0 160 56 56 cm /Im1 Do Q\n";
            const char* bars[] = {"0.9 0.1 0.1", "0.1 0.6 0.1", "0.1 0.2 0.9", "0.9 0.7 0", "0.5 0 0.6"};
            for (int b = 0; b < 5; ++b)
                content += std::string(bars[b]) + " rg " + std::to_string(320 + b * 40) + " 56 30 " +
                           std::to_string(40 + b * 25) + " re f\n";
            content += "q 320 240 200 40 re W n 1 0 0 1 320 0 cm /Sh1 sh Q\n";
        }
        add_a4_page(pdf, resources, content);
    }
    write_pdf(pdf, file);
}

// The brochure: `pages` A4 pages, each a photograph of its own (an RGB JPEG of 2400 x 1600
// pixels at quality 90, smooth gradients and fine detail; with `jpx`, a JPEG 2000 picture of
// the same, at a twentieth of its size) filling most of it, under a heading in blue.
void write_brochure(const fs::path& file, int pages, bool jpx = false)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"));
    for (int p = 1; p <= pages; ++p) {
        engine::raster photo;
        photo.width = 2400;
        photo.height = 1600;
        photo.channels = 3;
        photo.pixels.resize(static_cast<std::size_t>(photo.width) * static_cast<std::size_t>(photo.height) * 3);
        for (int y = 0; y < photo.height; ++y)
            for (int x = 0; x < photo.width; ++x) {
                std::uint8_t* px = photo.pixels.data() + (static_cast<std::size_t>(y) * photo.width + x) * 3;
                px[0] = static_cast<std::uint8_t>(128 + 127 * std::sin((x + 97 * p) / 150.0));
                px[1] = static_cast<std::uint8_t>(128 + 127 * std::cos(y / 110.0 + p));
                px[2] = static_cast<std::uint8_t>((x * y / 40 + ((x / 3 + y / 3) % 2) * 20) & 0xFF);
            }
        vexa_test::jpx_options lossy;
        lossy.ratio = 20;
        const auto data = jpx ? vexa_test::encode_jpx(photo, lossy) : engine::encode_jpeg(photo, 90, nullptr);
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, data.value_or(std::string()));
        image.replaceDict(QPDFObjectHandle::parse(
            std::string("<< /Type /XObject /Subtype /Image /Width 2400 /Height 1600 /BitsPerComponent 8 /ColorSpace "
                        "/DeviceRGB /Filter ") +
            (jpx ? "/JPXDecode" : "/DCTDecode") + " >>"));
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
        resources.getKey("/Font").replaceKey("/F1", font);
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        resources.getKey("/XObject").replaceKey("/Im1", image);
        const std::string content = "BT 0.1 0.2 0.7 rg /F1 24 Tf 56 790 Td (Page " + std::to_string(p) +
                                    " of the brochure) Tj ET\nq 483 0 0 322 56 420 cm /Im1 Do Q\n";
        add_a4_page(pdf, resources, content);
    }
    write_pdf(pdf, file);
}

// Grey alone, as the window records it.
const char* const grey_step = "optimize_pdf\r\nflatten~0|convert_gray~1|text_outline~0|low_res~0|image_res~|"
                              "jpeg_quality~90|\r\n";

void BM_optimize_grey_replay_vs_ghostscript(benchmark::State& state)
{
    const bench_support::scratch_folder scratch("vexa-bench-optimize");
    const fs::path& work = scratch.path();
    fs::create_directories(work / "data");
    fs::create_directories(work / "home");
    const bool brochure = state.range(0) >= 1, jpx = state.range(0) == 2;
    const std::string name = jpx ? "jpx_brochure" : brochure ? "brochure" : "paper";
    state.SetLabel(name);
    const fs::path input = work / (name + ".pdf");
    if (brochure)
        write_brochure(input, bench_support::smoke_or(12, 1), jpx);
    else
        write_paper(input, bench_support::smoke_or(23, 2));
    const fs::path script = work / "step.sts";
    std::ofstream(script, std::ios::binary) << grey_step;
    const fs::path ours_out = work / (name + "_Optimized.pdf");
    const fs::path peer_out = work / "gs.pdf";

    replay_support::replay_sides sides;
    sides.ours = {replay_support::run_script_program(), script.string(), input.string()};
    if (const std::string before = replay_support::run_script_before(); !before.empty()) {
        sides.before = sides.ours;
        sides.before.front() = before;
    }
    sides.run_ours = [&](const std::vector<std::string>& argv) {
        fs::remove(ours_out);
        child_run r = run_child(argv, work);
        r.ok = r.ok && fs::exists(ours_out);
        return r;
    };
    const std::vector<std::string> peer = {"gs",
                                           "-q",
                                           "-dBATCH",
                                           "-dNOPAUSE",
                                           "-dSAFER",
                                           "-sDEVICE=pdfwrite",
                                           "-sColorConversionStrategy=Gray",
                                           "-dProcessColorModel=/DeviceGray",
                                           "-sOutputFile=" + peer_out.string(),
                                           input.string()};
    sides.run_peer = [&] {
        fs::remove(peer_out);
        child_run r = run_child(peer, work);
        r.ok = r.ok && fs::exists(peer_out);
        return r;
    };
    sides.peer_failed = "Ghostscript failed (is it installed?)";
    const replay_support::replay_pairs pairs = replay_support::alternate(state, sides, replay_support::bench_cpus(true));
    replay_support::count_pairs(state, pairs, "vexa", "gs", "ratio", "before_ratio");
    state.counters["goal"] = 1.5;
    state.counters["input_KiB"] = static_cast<double>(fs::file_size(input)) / 1024.0;
    if (fs::exists(ours_out) && fs::exists(peer_out)) {
        state.counters["vexa_out_KiB"] = static_cast<double>(fs::file_size(ours_out)) / 1024.0;
        state.counters["gs_out_KiB"] = static_cast<double>(fs::file_size(peer_out)) / 1024.0;
    }
}

BENCHMARK(BM_optimize_grey_replay_vs_ghostscript)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench_support::smoke_or(5, 1));

} // namespace

int main(int argc, char** argv)
{
    return replay_support::run_own_benchmarks(argc, argv, "BM_optimize_grey_replay");
}

// OPTIMIZE PDF as users run it: the whole program replaying a recorded "optimize_pdf" step
// (`run_script`: the real runner, the tool's window and writer, as a child process) beside
// Ghostscript's own pass on the same job (`gs -sDEVICE=pdfwrite` with the options that ask
// for it), ours and the peer alternating in one run, both pinned to the same CPUs
// (VEXA_BENCH_CPUS, "0-3" unless told). One benchmark per option:
//
//   outlines   a 14-page paper (letter, two columns of 9 point text under a heading, set
//              in five embedded Type 1 fonts)        gs -dNoOutputFonts
//   low_res    a 20-page brochure (A4, a photograph of 1600 x 1067 on each page, boxes and
//              30 lines of text), to 72 dpi at quality 90
//                                                    gs with the same downsampling
//   flatten    a 20-page form (A4, text and boxes, on each page a filled text field, a
//              ticked check box, a note and a square, each with its appearance)
//                                                    gs -dPreserveAnnots=false
//
// Counters: the medians of our and the peer's wall times, the median of the pairs' ratios
// (`ratio`, goal at most 1.5), the medians of the CPU times, the peak memory of each and the
// output sizes. Environment: VEXA_OPTIMIZE_PAIRS (pairs, 5), VEXA_BENCH_CPUS, VEXA_RUN_SCRIPT
// and VEXA_RUN_SCRIPT_BEFORE (as in the other replays).
#include "brochure_page.h"

#include <benchmark/benchmark.h>

#include "replay_support.h"
#include "../tests/common/numbered_objects_pdf.h"
#include "../tests/common/type1_font.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int env_int(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

using vexa_test::pdf_object;
const auto classic_file = vexa_test::numbered_objects_pdf;

// A line of body text, different on every line of every page.
std::string body_line(int page, int line, int words)
{
    static const char* const vocabulary[] = {"press", "plate", "ink",  "sheet", "margin", "bleed",  "trim",
                                             "proof", "paper", "fold", "grain", "screen", "colour", "register"};
    std::string text;
    for (int w = 0; w < words; ++w)
        text += std::string(vocabulary[(page * 31 + line * 7 + w * w) % 14]) + (w + 1 < words ? " " : "");
    return text;
}

// The paper: two columns of 9 point text in URW's Type 1 fonts (those Ghostscript comes
// with), embedded as a typesetter embeds them, under a bold heading; some lines in italics,
// bold or the typewriter face.
std::string paper(int pages)
{
    const char* fonts[] = {"NimbusRoman-Regular", "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusSans-Bold",
                           "NimbusMonoPS-Regular"};
    std::vector<pdf_object> objects = {{"<< /Type /Catalog /Pages 2 0 R >>"}, {}};
    std::string font_resources;
    for (int f = 0; f < 5; ++f) {
        const int at = static_cast<int>(objects.size()) + 1;
        const std::vector<pdf_object> font = vexa_test::embedded_type1_objects(fonts[f], at);
        if (font.empty())
            return {};
        font_resources += " /F" + std::to_string(f) + " " + std::to_string(at) + " 0 R";
        objects.insert(objects.end(), font.begin(), font.end());
    }
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        std::string content = "BT /F3 14 Tf 72 740 Td (" + std::to_string(p + 1) + ". " + body_line(p, 99, 4) +
                              ") Tj ET\n0 0 0.5 rg 72 730 468 1 re f 0 g\n";
        for (int column = 0; column < 2; ++column)
            for (int line = 0; line < 62; ++line) {
                const int font = line % 17 == 16 ? 2 : line % 23 == 22 ? 1 : line % 29 == 28 ? 4 : 0;
                content += "BT /F" + std::to_string(font) + " 9 Tf " + std::to_string(72 + column * 240) + " " +
                           std::to_string(715 - line * 10.5) + " Td (" + body_line(p, line + 62 * column, 7) +
                           ") Tj ET\n";
            }
        objects.push_back({"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font <<" +
                           font_resources + " >> >> /Contents " + std::to_string(page + 1) + " 0 R >>"});
        objects.push_back({"<< >>", content});
    }
    objects[1].dict = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return classic_file(objects);
}

// The form: on each page text and boxes, a filled text field, a ticked check box, a note and
// a square, each with its appearance.
std::string form(int pages)
{
    std::vector<pdf_object> objects = {{}, {}};
    const auto add = [&](pdf_object o) {
        objects.push_back(std::move(o));
        return std::to_string(objects.size()) + " 0 R";
    };
    const std::string helvetica = add({"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                                       "/WinAnsiEncoding >>"});
    const std::string dingbats = add({"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"});
    std::string kids, fields;
    for (int p = 0; p < pages; ++p) {
        const std::string n = std::to_string(p + 1);
        std::string content = "0 0 0 1 k 50 780 495 2 re f 0.2 0 0 0 k 50 600 240 150 re f 0 0 0 1 k\n";
        for (int line = 0; line < 30; ++line)
            content += "BT /F 10 Tf 50 " + std::to_string(560 - line * 14) + " Td (" + body_line(p, line, 9) +
                       ") Tj ET\n";
        const std::string text_shown = add({"<< /Type /XObject /Subtype /Form /BBox [0 0 200 24] /Resources << "
                                            "/Font << /Helv " +
                                                helvetica + " >> >> >>",
                                            "/Tx BMC q BT /Helv 12 Tf 0 g 2 7 Td (Customer " + n + ") Tj ET Q EMC"});
        const std::string tick_shown = add({"<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << "
                                            "/Font << /ZaDb " +
                                                dingbats + " >> >> >>",
                                            "q BT /ZaDb 14 Tf 0 g 4 5 Td (4) Tj ET Q"});
        const std::string note_shown = add({"<< /Type /XObject /Subtype /Form /BBox [0 0 180 40] /Resources << "
                                            "/Font << /Helv " +
                                                helvetica + " >> >> >>",
                                            "1 1 0.6 rg 0 0 180 40 re f BT /Helv 11 Tf 0 g 4 14 Td (Check the bleed "
                                            "on page " +
                                                n + ") Tj ET"});
        const std::string square_shown = add({"<< /Type /XObject /Subtype /Form /BBox [0 0 100 60] >>",
                                              "1 0 0 RG 2 w 1 1 98 58 re S"});
        const std::string page_ref = std::to_string(objects.size() + 1) + " 0 R";
        const std::string text_field =
            std::to_string(objects.size() + 2) + " 0 R", tick_field = std::to_string(objects.size() + 3) + " 0 R";
        add({"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /Font << /F " + helvetica +
                 " >> >> /Contents " + std::to_string(objects.size() + 6) + " 0 R /Annots [" + text_field + " " +
                 tick_field + " " + std::to_string(objects.size() + 4) + " 0 R " + std::to_string(objects.size() + 5) +
                 " 0 R] >>"});
        add({"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name" + n + ") /V (Customer " + n +
             ") /DA (/Helv 12 Tf 0 g) /F 4 /Rect [320 700 520 724] /P " + page_ref + " /AP << /N " + text_shown +
             " >> >>"});
        add({"<< /Type /Annot /Subtype /Widget /FT /Btn /T (tick" + n + ") /V /Yes /AS /Yes /F 4 /Rect [320 660 340 "
             "680] /P " + page_ref + " /MK << /CA (4) >> /DA (/ZaDb 0 Tf 0 g) /AP << /N << /Yes " + tick_shown +
             " >> >> >>"});
        add({"<< /Type /Annot /Subtype /FreeText /F 4 /Rect [340 600 520 640] /DA (/Helv 11 Tf 0 g) /Contents "
             "(Check the bleed on page " +
             n + ") /AP << /N " + note_shown + " >> >>"});
        add({"<< /Type /Annot /Subtype /Square /F 4 /Rect [60 620 160 680] /C [1 0 0] /AP << /N " + square_shown +
             " >> >>"});
        add({"<< >>", content});
        kids += page_ref + " ";
        fields += text_field + " " + tick_field + " ";
    }
    objects[0].dict = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
                      "] /DR << /Font << /Helv " + helvetica + " /ZaDb " + dingbats + " >> >> >> >>";
    objects[1].dict = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return classic_file(objects);
}

struct option_row {
    const char* name;
    const char* settings; // the recorded step's parameter line
    std::vector<std::string> peer_options;
};

const option_row rows[] = {
    {"outlines", "flatten~0|convert_gray~0|text_outline~1|low_res~0|image_res~72|jpeg_quality~90|", {"-dNoOutputFonts"}},
    {"low_res",
     "flatten~0|convert_gray~0|text_outline~0|low_res~1|image_res~72|jpeg_quality~90|",
     {"-dDownsampleColorImages=true", "-dDownsampleGrayImages=true", "-dColorImageResolution=72",
      "-dGrayImageResolution=72", "-dColorImageDownsampleType=/Bicubic", "-dGrayImageDownsampleType=/Bicubic",
      "-dColorImageDownsampleThreshold=1", "-dGrayImageDownsampleThreshold=1", "-dAutoFilterColorImages=false",
      "-dAutoFilterGrayImages=false", "-dColorImageFilter=/DCTEncode", "-dGrayImageFilter=/DCTEncode", "-dJPEGQ=90",
      "-dPassThroughJPEGImages=false"}},
    {"flatten", "flatten~1|convert_gray~0|text_outline~0|low_res~0|image_res~72|jpeg_quality~90|",
     {"-dPreserveAnnots=false"}},
};

void BM_optimize_replay_vs_ghostscript(benchmark::State& state)
{
    const option_row& row = rows[static_cast<std::size_t>(state.range(0))];
    const std::string cpus = replay_support::bench_cpus(true);
    state.SetLabel(std::string(row.name) + ", CPUs " + cpus);

    const bench_support::scratch_folder work("vexa-bench-optimize-replay");
    fs::create_directories(work.path() / "data");
    fs::create_directories(work.path() / "home");
    const fs::path input = work.path() / (std::string(row.name) + ".pdf");
    const std::string name = row.name;
    if (name == "outlines")
        std::ofstream(input, std::ios::binary) << paper(bench_support::smoke_or(14, 2));
    else if (name == "low_res")
        bench_brochure::photo_brochure(input, bench_support::smoke_or(20, 2));
    else
        std::ofstream(input, std::ios::binary) << form(bench_support::smoke_or(20, 2));
    if (fs::file_size(input) < 1000) {
        state.SkipWithError("the input could not be made (are URW's Type 1 fonts installed?)");
        return;
    }
    const fs::path script = work.path() / "optimize.sts";
    std::ofstream(script, std::ios::binary) << "optimize_pdf\r\n" << row.settings << "\r\n";
    const fs::path ours_output = work.path() / (std::string(row.name) + "_Optimized.pdf");
    const fs::path peer_output = work.path() / "peer.pdf";

    replay_support::replay_sides sides;
    sides.ours = replay_support::pinned({replay_support::run_script_program(), script.string(), input.string()}, cpus);
    if (const std::string older = replay_support::run_script_before(); !older.empty())
        sides.before = replay_support::pinned({older, script.string(), input.string()}, cpus);
    std::vector<std::string> peer = {"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite"};
    peer.insert(peer.end(), row.peer_options.begin(), row.peer_options.end());
    peer.insert(peer.end(), {"-sOutputFile=" + peer_output.string(), input.string()});
    peer = replay_support::pinned(peer, cpus);

    std::uintmax_t ours_bytes = 0, peer_bytes = 0;
    sides.run_ours = [&](const std::vector<std::string>& program) {
        bench_support::child_run run = bench_support::run_child(program, work.path());
        std::error_code none;
        ours_bytes = fs::file_size(ours_output, none);
        run.ok = run.ok && !none;
        fs::remove(ours_output, none);
        return run;
    };
    sides.run_peer = [&] {
        bench_support::child_run run = bench_support::run_child(peer, work.path());
        std::error_code none;
        peer_bytes = fs::file_size(peer_output, none);
        run.ok = run.ok && !none;
        fs::remove(peer_output, none);
        return run;
    };
    sides.peer_failed = "Ghostscript failed (is ghostscript installed?)";
    const replay_support::replay_pairs pairs = replay_support::alternate(state, sides, cpus);
    replay_support::count_pairs(state, pairs, "vexa", "gs", "ratio", "before_ratio");
    if (pairs.ours.ratios.empty())
        return;
    state.counters["goal"] = 1.5;
    state.counters["vexa_KiB"] = static_cast<double>(ours_bytes) / 1024.0;
    state.counters["gs_KiB"] = static_cast<double>(peer_bytes) / 1024.0;
}

BENCHMARK(BM_optimize_replay_vs_ghostscript)
    ->ArgName("option")
    ->DenseRange(0, static_cast<int>(std::size(rows)) - 1)
    ->Iterations(std::max(1, env_int("VEXA_OPTIMIZE_PAIRS", bench_support::smoke_or(5, 1))))
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

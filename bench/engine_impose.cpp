// Imposition through the engine: 2000 A4 pages, 2 x 2 onto A3 sheets. Every page is imported
// as a template and placed stretched into its cell, then the file is written.
// Counters: peak memory (getrusage maxrss), input and output size and their ratio.
#include "bench_support.h"
#include "engine/pdf_engine.h"

#include <benchmark/benchmark.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const int page_total = bench_support::smoke_or(2000, 40);
constexpr double a4_w = 595.28, a4_h = 841.89, a3_w = 841.89, a3_h = 1190.55;

// Forty lines of Helvetica text that differ from page to page, compressed with object streams.
// The words come from a vocabulary of `vocabulary` words: a small one gives very light pages
// (about 0.8 KB of content each), a larger one pages closer to running text (about 1.3 KB).
void write_input(const fs::path& file, int vocabulary)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", font);
    resources.replaceKey("/Font", fonts);
    resources = pdf.makeIndirectObject(resources);
    static const char* syllables[] = {"pre", "ss",  "she", "et",  "ble",  "ed",  "pro", "of",  "pla", "te",
                                      "in",  "k",   "cy",  "an",  "ma",   "gen", "ta",  "yel", "low", "bla",
                                      "ck",  "pa",  "per", "fol", "ding", "tri", "m",   "sig", "na",  "tu",
                                      "re",  "bin", "reg", "is",  "ter",  "scr", "een", "off", "set"};
    constexpr int syllable_count = sizeof syllables / sizeof *syllables;
    std::vector<std::string> words;
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int i = 0; i < vocabulary; ++i) {
        std::string word;
        for (unsigned n = 1 + next() % 3; n > 0; --n)
            word += syllables[next() % syllable_count];
        words.push_back(word);
    }
    for (int p = 0; p < page_total; ++p) {
        std::string content = "BT /F1 10 Tf 12 TL 56 780 Td\n";
        for (int line = 0; line < 40; ++line) {
            content += "(Page " + std::to_string(p + 1) + " line " + std::to_string(line + 1) + ":";
            for (int w = 0; w < 9; ++w) {
                content += " ";
                content += words[next() % words.size()];
            }
            content += ") '\n";
        }
        content += "ET\n0 0 1 RG 2 w 20 20 555.28 801.89 re S\n";
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, a4_w, a4_h)));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        pdf.addPage(pdf.makeIndirectObject(page), false);
    }
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.setCompressStreams(true);
    w.setObjectStreamMode(qpdf_o_generate);
    w.write();
}

// Made once, in a child process, so its memory does not count in the peak measured here.
fs::path input_file(int vocabulary)
{
    const fs::path file = bench_support::own_folder() /
                          ("vexa-bench-impose-" + std::to_string(page_total) + "-a4-" + std::to_string(vocabulary) + ".pdf");
    if (fs::exists(file))
        return file;
    const fs::path tmp = fs::path(file).concat(".part");
    pid_t child = fork();
    if (child == 0) {
        try {
            write_input(tmp, vocabulary);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        fs::rename(tmp, file);
    return file;
}

// What every benchmark over this input reports: the process's peak memory and the size
// of what it wrote.
void count_peak_and_output(benchmark::State& state, const fs::path& output)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["output_KiB"] = static_cast<double>(fs::file_size(output)) / 1024.0;
}

void BM_impose_2x2_onto_a3(benchmark::State& state)
{
    const fs::path in = input_file(static_cast<int>(state.range(0)));
    const fs::path out = bench_support::own_folder() / "vexa-bench-impose-out.pdf";
    const double cw = a3_w / 2, ch = a3_h / 2;
    for (auto _ : state) {
        engine::pdf_engine pdf;
        if (pdf.open_import_file(in) < 0 || !pdf.create_document(out)) {
            state.SkipWithError(pdf.last_error().c_str());
            return;
        }
        const int pages = pdf.in_page_count();
        for (int p = 1; p <= pages; ++p) {
            const int cell = (p - 1) % 4;
            if (cell == 0) {
                pdf.append_page();
                pdf.set_page_width(a3_w);
                pdf.set_page_height(a3_h);
            }
            const int t = pdf.import_page(p);
            // Cells in reading order: top-left, top-right, bottom-left, bottom-right.
            pdf.place_template(t, (cell % 2) * cw, (cell < 2 ? 1 : 0) * ch, cw, ch);
        }
        if (!pdf.close_document()) {
            state.SkipWithError(pdf.last_error().c_str());
            return;
        }
    }
    count_peak_and_output(state, out);
    const double in_size = static_cast<double>(fs::file_size(in));
    const double out_size = static_cast<double>(fs::file_size(out));
    state.counters["input_KiB"] = in_size / 1024.0;
    state.counters["output_vs_input"] = out_size / in_size;
    state.counters["pages"] = page_total;
}

// Argument: the vocabulary of the page text (18 = very light pages, 2000 = running text).
BENCHMARK(BM_impose_2x2_onto_a3)->Arg(18)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(3, 1));

} // namespace

BENCHMARK_MAIN();

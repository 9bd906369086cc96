// What a replayed step costs the whole program apart from its work: `run_script` (the real
// runner, the ROTATE / FLIP window and its writer, as a child process) replays one rotate step,
// and four rotate steps, on a small file (four A4 pages); `qpdf --rotate=+90` rotates the same
// file. The three run one after another in each iteration, so all see the same load.
// The argument is how many other files the folder of the input and outputs holds (0, and
// 10,000 as in the output folder of a hot folder that has run for a while): a step must
// not pay for every file beside its own.
// Counters: the median wall time and CPU time (user + system) of each, the fixed cost of one
// more step (the four-step run less the one-step run, over three) and the one-step run against
// qpdf, and the median peak memory of the one-step run and of qpdf (on four pages that is
// what a start holds). A hot folder pays the one-step run for every file it takes.
//
// VEXA_RUN_SCRIPT names another `run_script` to measure; VEXA_RUN_SCRIPT_BEFORE names a second
// one (an older build) that runs in the same iterations, for a before/after comparison at the
// same load (its counters begin with "before_").
#include <benchmark/benchmark.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;

using bench_support::child_run;
using bench_support::run_child;

// Four A4 pages of a few lines of Helvetica text each.
void write_input(const fs::path& file)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
    for (int p = 1; p <= 4; ++p) {
        std::string content = "BT /F1 12 Tf 14 TL 56 780 Td\n";
        for (int line = 1; line <= 10; ++line)
            content += "(Page " + std::to_string(p) + ", line " + std::to_string(line) + ") '\n";
        content += "ET\n";
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 595.28, 841.89)));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        pdf.addPage(pdf.makeIndirectObject(page), false);
    }
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.write();
}

// The recorded step: every page turned 90 degrees clockwise.
const char* const rotate_step = "rotate\r\n"
                                "rotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n";

std::string from_environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The wall and CPU times and the peak memory (maxrss, MiB) of one program's runs.
struct samples {
    std::vector<double> wall, cpu, peak;
    bool add(const child_run& r)
    {
        wall.push_back(r.wall_ms);
        cpu.push_back(r.cpu_ms);
        peak.push_back(static_cast<double>(r.peak_kib) / 1024.0);
        return r.ok;
    }
};

void BM_step_replay_vs_qpdf(benchmark::State& state)
{
    const bench_support::scratch_folder work("vexa-bench-step-replay");
    const fs::path& dir = work.path();
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "home");
    const fs::path input = dir / "pages.pdf";
    write_input(input);
    for (int64_t i = 0; i < state.range(0); ++i)
        std::ofstream(dir / ("result " + std::to_string(i) + ".pdf"), std::ios::binary);
    const fs::path one = dir / "one.sts";
    const fs::path four = dir / "four.sts";
    std::ofstream(one, std::ios::binary) << rotate_step;
    std::ofstream(four, std::ios::binary) << rotate_step << rotate_step << rotate_step << rotate_step;
    const std::string program = bench_support::run_script_program(RUN_SCRIPT);
    const std::string before = from_environment("VEXA_RUN_SCRIPT_BEFORE");
    const std::string qpdf_out = (dir / "qpdf.pdf").string();

    samples one_step, four_steps, qpdf, before_one, before_four;
    for (auto _ : state) {
        bool ok = one_step.add(run_child({program, one.string(), input.string()}, dir));
        ok = qpdf.add(run_child({"qpdf", "--rotate=+90", input.string(), qpdf_out}, dir)) && ok;
        ok = four_steps.add(run_child({program, four.string(), input.string()}, dir)) && ok;
        if (!before.empty()) {
            ok = before_one.add(run_child({before, one.string(), input.string()}, dir)) && ok;
            ok = before_four.add(run_child({before, four.string(), input.string()}, dir)) && ok;
        }
        if (!ok || !fs::exists(dir / "pages_rotated.pdf")) {
            state.SkipWithError("a run failed");
            return;
        }
    }
    const auto report = [&state](const std::string& prefix, const samples& one_run, const samples& four_runs) {
        state.counters[prefix + "one_step_ms"] = median(one_run.wall);
        state.counters[prefix + "four_steps_ms"] = median(four_runs.wall);
        state.counters[prefix + "per_step_ms"] = (median(four_runs.wall) - median(one_run.wall)) / 3;
        state.counters[prefix + "one_step_cpu_ms"] = median(one_run.cpu);
        state.counters[prefix + "per_step_cpu_ms"] = (median(four_runs.cpu) - median(one_run.cpu)) / 3;
        state.counters[prefix + "one_step_peak_MiB"] = median(one_run.peak);
    };
    report("", one_step, four_steps);
    state.counters["qpdf_ms"] = median(qpdf.wall);
    state.counters["qpdf_peak_MiB"] = median(qpdf.peak);
    state.counters["vexa_vs_qpdf"] = median(one_step.wall) / median(qpdf.wall);
    if (!before.empty()) {
        report("before_", before_one, before_four);
        state.counters["before_vs_qpdf"] = median(before_one.wall) / median(qpdf.wall);
    }
}

BENCHMARK(BM_step_replay_vs_qpdf)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench_support::smoke_or(11, 1));

} // namespace

BENCHMARK_MAIN();

// Execute on damaged input, where every line or file gives something to tell: a
// script file of N lines that are no steps (a binary file read as a script), and a
// run over N input files that do not exist (N different messages). The time per line
// or file should stay level from 10,000 to 160,000 (linear cost): the notes are
// gathered through a set, and a long run of bad lines is told as its first few and a
// count.
#include "bench_support.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/program_state.h"
#include "script/runner.h"
#include "ui/services.h"

namespace {

void junk_script_lines(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString script = QDir(dir.path()).filePath("junk.sts");
    const QString input = QDir(dir.path()).filePath("a.pdf");
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        for (int64_t i = 0; i < state.range(0); ++i)
            f.write("\x01\x9c junk line " + QByteArray::number(i) + "\r\n");
        f.write("info\r\n\r\n"); // one step, so that the whole file is replayed
        QFile in(input);
        in.open(QIODevice::WriteOnly);
        in.write("%PDF-1.4\n");
    }
    ui::unattended_services quiet;
    const ui::services_scope scope(quiet);
    for (auto _ : state) {
        const script::execute_result r = script::execute({.script = "junk", .script_file = script, .files = {input}});
        benchmark::DoNotOptimize(r.messages.size());
    }
    state.counters["lines"] = static_cast<double>(state.range(0));
    state.counters["per_line"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void missing_input_files(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString script = QDir(dir.path()).filePath("info.sts");
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("info\r\nhello\r\n");
    }
    QStringList files;
    for (int64_t i = 0; i < state.range(0); ++i)
        files << QDir(dir.path()).filePath("gone" + QString::number(i) + ".pdf");
    ui::unattended_services quiet;
    const ui::services_scope scope(quiet);
    for (auto _ : state) {
        quiet.forget_told();
        const script::execute_result r = script::execute({.script = "info", .script_file = script, .files = files});
        benchmark::DoNotOptimize(r.messages.size());
    }
    state.counters["files"] = static_cast<double>(state.range(0));
    state.counters["per_file"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(junk_script_lines)->Arg(bench_support::smoke_or(10'000, 1'000))->Arg(40'000)->Arg(160'000)->Unit(benchmark::kMillisecond);
BENCHMARK(missing_input_files)->Arg(bench_support::smoke_or(10'000, 1'000))->Arg(40'000)->Arg(160'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

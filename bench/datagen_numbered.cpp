// One million numbered rows ("N0000001" ...) written as a data file, streamed to disk.
// Prints the wall time per run and the process's peak resident memory, which stays
// small because no row is held after it is written.
#include "bench_support.h"
#include "datagen/numbered_data.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double peak_memory_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

void numbered_million_rows(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("data.txt"));
    datagen::numbered_settings settings;
    settings.start_num = QStringLiteral("1");
    settings.no_digits = QStringLiteral("7");
    settings.num_count = QString::number(state.range(0));
    settings.num_prefix = QStringLiteral("N");
    settings.field_name = QStringLiteral("Code");
    core::random_source source(1);
    for (auto _ : state) {
        const datagen::result r = datagen::generate_data(settings, path, source);
        if (!r.ok)
            state.SkipWithError(r.message.toStdString().c_str());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_MiB"] = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = peak_memory_mib();
}

} // namespace

BENCHMARK(numbered_million_rows)->Arg(bench_support::smoke_or(1'000'000, 10'000))->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

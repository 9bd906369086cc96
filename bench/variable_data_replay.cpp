// The variable-data run as users take it: the whole program (`run_script`, the real runner,
// the VARIABLE DATA window and its run, as a child process) replays a recorded
// "variable_data" step on a business-card template and a data file. The cards are those of
// bench_variable_data_run: an 85 x 55 mm template, a Variable and three Text fields, 10
// cards per A4 sheet (2 x 5) with cut marks; `variable_data_replay_barcodes` adds a Code 128
// of the card number and a QR Code of the name and number to every card.
//
// Counters: wall time of the whole process (best of the iterations), `cards_per_s`, the
// child's peak resident memory (maxrss, the largest of the iterations) and its CPU time,
// and the output's size. `VEXA_RUN_SCRIPT` names another run_script to measure (an older
// build, for a before/after comparison in one run).
#include "bench_support.h"

#include <benchmark/benchmark.h>

// Take the run benchmark's template and data makers, not its benchmarks or main().
#undef BENCHMARK_MAIN
#define BENCHMARK_MAIN() static_assert(true)
#include "variable_data_run.cpp"
#undef BENCHMARK_MAIN

#include "replay_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench_support::child_run;
using bench_support::run_child;

// The step as the window records it: the field rows (cells by tabs, rows by '#') and the
// layout of bench_variable_data_run's business cards.
QString recorded_step(bool barcodes)
{
    QStringList rows{
        QStringLiteral("Variable\tline\t*\t*\t*\t*\t*\t[Title] - [$number]\t*\t*\t*\t*"),
        QStringLiteral("Text\t6\t25\t*\t0\t70\t*\t[Name]\tDejaVu Sans*Bold\t11\t0 0 0 1,None,.25,100,100,0\t*"),
        QStringLiteral("Text\t6\t18\t*\t0\t*\t*\t[line]\tDejaVu Sans\t8\t0 0.2 0 0.8,None,.25,100,100,0\t*"),
        QStringLiteral("Text\t-6\t6\tR\t0\t*\t*\tTel. [Phone]\tDejaVu Sans\t7\t0 0 0 1,None,.25,100,100,0\t*"),
    };
    if (barcodes)
        rows << QStringLiteral("Code 128\t52\t30\t*\t0\t28\t8\t[$number]\tDejaVu Sans\t0\tNone,0 0 0 1,,100,100,0\t*")
             << QStringLiteral("QR Code\t60\t8\t*\t0\t18\t*\t[Name] [$number]\tDejaVu Sans\t0\tNone,0 0 0 1,,100,100,0\t*");
    const QStringList items{
        QStringLiteral("variable_box~") + rows.join(u'#'),
        QStringLiteral("num_start~1"), QStringLiteral("digits~5"), QStringLiteral("prefix_text~No. "),
        QStringLiteral("use_as_template~1"), QStringLiteral("pg_no~1"), QStringLiteral("layout~1"),
        QStringLiteral("sheetx~210"), QStringLiteral("sheety~297"), QStringLiteral("cols~2"), QStringLiteral("rows~5"),
        QStringLiteral("cardx~85"), QStringLiteral("cardy~55"), QStringLiteral("gutterx~5"), QStringLiteral("guttery~2"),
        QStringLiteral("marginl~15"), QStringLiteral("marginb~7"), QStringLiteral("bleed~0"),
        QStringLiteral("reg_mark~2"), QStringLiteral("rm_width~4"), QStringLiteral("rm_height~4"),
        QStringLiteral("rm_offset~2"), QStringLiteral("qty_per_file~"), QStringLiteral("var_start~["),
        QStringLiteral("var_end~]"), QStringLiteral("pref_unit~mm"), QStringLiteral("data_heading~1"),
    };
    return QStringLiteral("variable_data\r\n") + items.join(u'|') + QStringLiteral("|\r\n");
}

void replay(benchmark::State& state, bool barcodes)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir temp;
    const QDir dir(temp.path());
    dir.mkpath(QStringLiteral("data"));
    dir.mkpath(QStringLiteral("home"));
    const QString card = make_template(dir);
    const QString data = make_data(dir, count);
    const QString script = dir.filePath(QStringLiteral("cards.sts"));
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(recorded_step(barcodes).toUtf8());
    }
    const QString output = dir.filePath(QStringLiteral("card_people_%1_variable.pdf").arg(count));
    const std::string program = bench_support::run_script_program(RUN_SCRIPT);

    double best_ms = 1e300, best_cpu_ms = 1e300;
    long peak_kib = 0;
    for (auto _ : state) {
        QFile::remove(output);
        const child_run r = run_child({program, script.toStdString(), card.toStdString(), data.toStdString()},
                                      temp.path().toStdString());
        if (!r.ok || !QFileInfo::exists(output)) {
            state.SkipWithError("the replayed step failed");
            return;
        }
        best_ms = std::min(best_ms, r.wall_ms);
        best_cpu_ms = std::min(best_cpu_ms, r.cpu_ms);
        peak_kib = std::max(peak_kib, r.peak_kib);
    }
    state.counters["cards"] = count;
    state.counters["wall_ms"] = best_ms;
    state.counters["cpu_ms"] = best_cpu_ms;
    state.counters["cards_per_s"] = count / (best_ms / 1000.0);
    state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
    state.counters["output_MiB"] = static_cast<double>(QFileInfo(output).size()) / (1024.0 * 1024.0);
}

void variable_data_replay(benchmark::State& state)
{
    replay(state, false);
}

void variable_data_replay_barcodes(benchmark::State& state)
{
    replay(state, true);
}

BENCHMARK(variable_data_replay)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(variable_data_replay_barcodes)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Only this program's benchmarks unless a filter is given (the run benchmark it takes
    // its makers from is registered too).
    return replay_support::run_own_benchmarks(argc, argv, "variable_data_replay");
}

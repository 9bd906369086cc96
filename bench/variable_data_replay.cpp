// The variable-data run as users take it: the whole program (`run_script`, the real runner,
// the VARIABLE DATA window and its run, as a child process) replays a recorded
// "variable_data" step on a business-card template and a data file. The cards are those of
// bench_variable_data_run: an 85 x 55 mm template, a Variable and three Text fields, 10
// cards per A4 sheet (2 x 5) with cut marks; `variable_data_replay_barcodes` adds a Code 128
// of the card number and a QR Code of the name and number to every card.
//
// `variable_data_replay` runs rounds of 1, 10,000, 50,000 and 100,000 cards
// (`VEXA_VD_ROUNDS`, 6) and reports the fixed cost, the cost per card and how level it
// stays (see there);
// `variable_data_replay_large` replays 300,000 and 1,000,000 cards once each, to show how
// far memory grows; the barcode case runs 10,000 and 100,000 cards. Wall and CPU time of
// the whole process, the child's peak resident memory (maxrss) and the output's size.
// `VEXA_RUN_SCRIPT` names another run_script to measure; `VEXA_RUN_SCRIPT_BEFORE` names a
// second one (an older build) that replays every job just before it, in the same rounds, so
// the two alternate on the shared machine: its figures are the `before_` counters.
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

// One replayed job in a folder: the template, a data file of `count` records and the
// recorded step; `output` is the file the step writes.
struct replay_job {
    std::string script, card, data;
    QString output;
};

replay_job make_job(const QDir& dir, int count, bool barcodes)
{
    replay_job job;
    job.card = make_template(dir).toStdString();
    job.data = make_data(dir, count).toStdString();
    const QString script = dir.filePath(QStringLiteral("cards_%1.sts").arg(barcodes ? "barcodes" : "plain"));
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(recorded_step(barcodes).toUtf8());
    }
    job.script = script.toStdString();
    job.output = dir.filePath(QStringLiteral("card_people_%1_variable.pdf").arg(count));
    return job;
}

// The build compared with in the same run (VEXA_RUN_SCRIPT_BEFORE); empty when none.
std::string before_program()
{
    const char* older = std::getenv("VEXA_RUN_SCRIPT_BEFORE");
    return older != nullptr ? older : "";
}

// The whole program (the one measured, or `program`) replaying the job once, from a fresh
// start; ok only when the step succeeded and wrote its output.
child_run replay_once(const replay_job& job, const QTemporaryDir& home, const std::string& program = {})
{
    QFile::remove(job.output);
    child_run r = run_child({program.empty() ? bench_support::run_script_program(RUN_SCRIPT) : program, job.script,
                             job.card, job.data},
                            home.path().toStdString());
    r.ok = r.ok && QFileInfo::exists(job.output);
    return r;
}

double mib(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

// The program's fixed cost, its cost per card and how level that stays: each round replays
// 1, 10,000, 50,000 and 100,000 cards one after the other, the next round in the opposite
// order (so a load that rises or falls on the shared machine falls on all counts alike). The cost per card is the slope between two counts, (t(b) - t(a)) / (b - a),
// from 10,000 to 50,000 and from 50,000 to 100,000; `linear` is the median of the rounds'
// ratios of the second slope to the first (1.0 = linear, the goal is within 10 %), on wall
// time and on CPU time (`linear_cpu`, steadier on a loaded machine). A slope leaves out
// what a run pays once whatever its count: `fixed_ms` is the line's intercept through the
// 10,000 and 100,000 points, and `startup_ms` a 1-card run (start-up, the window, the
// template, writing and checking a file, exit). Medians of the rounds; peaks are the
// largest.
void variable_data_replay(benchmark::State& state)
{
    QTemporaryDir temp;
    const QDir dir(temp.path());
    dir.mkpath(QStringLiteral("data"));
    dir.mkpath(QStringLiteral("home"));
    const std::vector<int> counts{1, 10000, 50000, 100000};
    std::vector<replay_job> jobs;
    for (int count : counts)
        jobs.push_back(make_job(dir, count, false));
    std::vector<std::vector<double>> wall(counts.size()), cpu(counts.size());
    std::vector<long> peak(counts.size(), 0);
    const std::string before = before_program();
    std::vector<std::vector<double>> before_wall(counts.size()), before_cpu(counts.size());
    std::vector<long> before_peak(counts.size(), 0);
    std::vector<double> low, high, linear, low_cpu, high_cpu, linear_cpu, fixed;
    bool rising = true;
    for (auto _ : state) {
        std::vector<double> w(counts.size()), c(counts.size());
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const std::size_t i = rising ? k : counts.size() - 1 - k;
            if (!before.empty()) {
                const child_run b = replay_once(jobs[i], temp, before);
                if (!b.ok) {
                    state.SkipWithError("the older build's replayed step failed");
                    return;
                }
                before_wall[i].push_back(b.wall_ms);
                before_cpu[i].push_back(b.cpu_ms);
                before_peak[i] = std::max(before_peak[i], b.peak_kib);
            }
            const child_run r = replay_once(jobs[i], temp);
            if (!r.ok) {
                state.SkipWithError("the replayed step failed");
                return;
            }
            wall[i].push_back(r.wall_ms);
            cpu[i].push_back(r.cpu_ms);
            peak[i] = std::max(peak[i], r.peak_kib);
            w[i] = r.wall_ms;
            c[i] = r.cpu_ms;
        }
        rising = !rising;
        const auto slope_us = [&](const std::vector<double>& t, std::size_t a, std::size_t b) {
            return (t[b] - t[a]) * 1000.0 / (counts[b] - counts[a]);
        };
        low.push_back(slope_us(w, 1, 2));
        high.push_back(slope_us(w, 2, 3));
        linear.push_back(high.back() / low.back());
        low_cpu.push_back(slope_us(c, 1, 2));
        high_cpu.push_back(slope_us(c, 2, 3));
        linear_cpu.push_back(high_cpu.back() / low_cpu.back());
        fixed.push_back(w[1] - counts[1] * slope_us(w, 1, 3) / 1000.0);
    }
    using replay_support::median;
    state.counters["startup_ms"] = median(wall[0]);
    state.counters["startup_cpu_ms"] = median(cpu[0]);
    state.counters["fixed_ms"] = median(fixed);
    state.counters["wall_ms_10k"] = median(wall[1]);
    state.counters["cpu_ms_10k"] = median(cpu[1]);
    state.counters["wall_ms_100k"] = median(wall[3]);
    state.counters["cpu_ms_100k"] = median(cpu[3]);
    state.counters["us_per_card_10k_50k"] = median(low);
    state.counters["us_per_card_50k_100k"] = median(high);
    state.counters["linear"] = median(linear);
    state.counters["cpu_us_per_card_10k_50k"] = median(low_cpu);
    state.counters["cpu_us_per_card_50k_100k"] = median(high_cpu);
    state.counters["linear_cpu"] = median(linear_cpu);
    state.counters["peak_MiB_1"] = mib(peak[0]);
    state.counters["peak_MiB_10k"] = mib(peak[1]);
    state.counters["peak_MiB_50k"] = mib(peak[2]);
    state.counters["peak_MiB_100k"] = mib(peak[3]);
    state.counters["output_MiB_100k"] = static_cast<double>(QFileInfo(jobs[3].output).size()) / (1024.0 * 1024.0);
    if (!before.empty()) {
        state.counters["before_wall_ms_10k"] = median(before_wall[1]);
        state.counters["before_cpu_ms_10k"] = median(before_cpu[1]);
        state.counters["before_wall_ms_100k"] = median(before_wall[3]);
        state.counters["before_cpu_ms_100k"] = median(before_cpu[3]);
        state.counters["before_peak_MiB_10k"] = mib(before_peak[1]);
        state.counters["before_peak_MiB_50k"] = mib(before_peak[2]);
        state.counters["before_peak_MiB_100k"] = mib(before_peak[3]);
    }
}

// One job of `count` cards (with the barcodes or not), best wall time of the iterations,
// the child's CPU time and peak memory (the largest of the iterations).
void replay(benchmark::State& state, bool barcodes)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir temp;
    const QDir dir(temp.path());
    dir.mkpath(QStringLiteral("data"));
    dir.mkpath(QStringLiteral("home"));
    const replay_job job = make_job(dir, count, barcodes);
    double best_ms = 1e300, best_cpu_ms = 1e300;
    long peak_kib = 0;
    const std::string before = before_program();
    double before_ms = 1e300, before_cpu_ms = 1e300;
    long before_peak_kib = 0;
    for (auto _ : state) {
        if (!before.empty()) {
            const child_run b = replay_once(job, temp, before);
            if (!b.ok) {
                state.SkipWithError("the older build's replayed step failed");
                return;
            }
            before_ms = std::min(before_ms, b.wall_ms);
            before_cpu_ms = std::min(before_cpu_ms, b.cpu_ms);
            before_peak_kib = std::max(before_peak_kib, b.peak_kib);
        }
        const child_run r = replay_once(job, temp);
        if (!r.ok) {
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
    state.counters["peak_MiB"] = mib(peak_kib);
    state.counters["output_MiB"] = static_cast<double>(QFileInfo(job.output).size()) / (1024.0 * 1024.0);
    if (!before.empty()) {
        state.counters["before_wall_ms"] = before_ms;
        state.counters["before_cpu_ms"] = before_cpu_ms;
        state.counters["before_peak_MiB"] = mib(before_peak_kib);
    }
}

// Counts past the rounds' 100,000 (one run each): how far memory still grows.
void variable_data_replay_large(benchmark::State& state)
{
    replay(state, false);
}

void variable_data_replay_barcodes(benchmark::State& state)
{
    replay(state, true);
}

int rounds()
{
    const char* n = std::getenv("VEXA_VD_ROUNDS");
    return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 6;
}

BENCHMARK(variable_data_replay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds());
BENCHMARK(variable_data_replay_large)
    ->Arg(300000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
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

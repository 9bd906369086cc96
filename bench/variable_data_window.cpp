// A variable-data job along the path users take: the whole program (`run_script
// --variable-data`, as a child process) opens VARIABLE DATA, loads a settings file with the
// window's Load, chooses the data file with Select Data File on the data tab (its first
// line a heading), and presses the run button with the template as its dialog's answer;
// the process ends once the run's end has reached the window. Wall and CPU time of the whole
// process, its peak resident memory (maxrss) and the output's size.
//
// `variable_data_window_cards`: the business cards of bench_variable_data_run (an 85 x 55 mm
// template, a Variable and three Text fields, 10 cards per A4 sheet with cut marks), in
// rounds of 1, 10,000, 100,000 and 1,000,000 cards (`VEXA_VD_ROUNDS`, 3), each round in the
// opposite order of the one before (so a load that rises or falls on the shared machine falls
// on all counts alike): the 1-card run is the fixed cost (start-up, the window, the template,
// a file written and checked, exit), `beyond_startup_ms_10k` what 10,000 cards add to it, the
// cost per card the slope between two counts and `linear` the later slope (100,000 to
// 1,000,000) over the earlier (10,000 to 100,000), on wall and on CPU time; medians of the
// rounds, peaks the largest. `run_alone_ms_10k`: the 10,000 cards through the run alone
// (bench_variable_data_run's, in this process, no start-up and no window) once a round, for
// what the window's path adds to the run.
// `variable_data_window_letters`: one-page letters on an A4 letterhead, one record a page,
// every page in one file (no quantity per file): an address block, a reference with the
// record's number, a salutation and three lines of text; 100,000 and 1,000,000 letters once.
// `variable_data_window_vs_label_program`: 1,000 cards beside the label program's batch
// printer (glabels-3-batch) merging the same records onto the same sheets, five pairs.
// `variable_data_window_barcodes`: the cards with a Code 128 of the card number and a QR Code
// of the name and number added, 10,000 and 100,000 cards once.
//
// `VEXA_RUN_SCRIPT` names another run_script to measure. With VEXA_BENCH_SMOKE set (the
// tests' run) the rounds hold the 1-card job alone, once.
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
#include <string>
#include <vector>

namespace {

using bench_support::child_run;
using bench_support::run_child;

// A settings file as the window's Save writes it: "variable_data" and the parameter line of
// `items`, and field rows (cells by tabs, rows by '#').
void write_settings(const QString& path, const QStringList& rows, const QStringList& items)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write((QStringLiteral("variable_data\r\nvariable_box~") + rows.join(u'#') + u'|' + items.join(u'|') +
             QStringLiteral("|\r\n"))
                .toUtf8());
}

// The business cards of bench_variable_data_run as a settings file; with `barcodes` a Code
// 128 of the card number and a QR Code of the name and number added to every card.
QString card_settings(const QDir& dir, bool barcodes = false)
{
    const QString path = dir.filePath(barcodes ? QStringLiteral("cards_barcodes.txt") : QStringLiteral("cards.txt"));
    QStringList rows{
        QStringLiteral("Variable\tline\t*\t*\t*\t*\t*\t[Title] - [$number]\t*\t*\t*\t*"),
        QStringLiteral("Text\t6\t25\t*\t0\t70\t*\t[Name]\tDejaVu Sans*Bold\t11\t0 0 0 1,None,.25,100,100,0\t*"),
        QStringLiteral("Text\t6\t18\t*\t0\t*\t*\t[line]\tDejaVu Sans\t8\t0 0.2 0 0.8,None,.25,100,100,0\t*"),
        QStringLiteral("Text\t-6\t6\tR\t0\t*\t*\tTel. [Phone]\tDejaVu Sans\t7\t0 0 0 1,None,.25,100,100,0\t*")};
    if (barcodes)
        rows << QStringLiteral("Code 128\t52\t30\t*\t0\t28\t8\t[$number]\tDejaVu Sans\t0\tNone,0 0 0 1,,100,100,0\t*")
             << QStringLiteral("QR Code\t60\t8\t*\t0\t18\t*\t[Name] [$number]\tDejaVu Sans\t0\tNone,0 0 0 1,,100,100,0\t*");
    write_settings(
        path, rows,
        {QStringLiteral("num_start~1"), QStringLiteral("digits~5"), QStringLiteral("prefix_text~No. "),
         QStringLiteral("use_as_template~1"), QStringLiteral("pg_no~1"), QStringLiteral("layout~1"),
         QStringLiteral("sheetx~210"), QStringLiteral("sheety~297"), QStringLiteral("cols~2"),
         QStringLiteral("rows~5"), QStringLiteral("cardx~85"), QStringLiteral("cardy~55"),
         QStringLiteral("gutterx~5"), QStringLiteral("guttery~2"), QStringLiteral("marginl~15"),
         QStringLiteral("marginb~7"), QStringLiteral("bleed~0"), QStringLiteral("reg_mark~2"),
         QStringLiteral("rm_width~4"), QStringLiteral("rm_height~4"), QStringLiteral("rm_offset~2"),
         QStringLiteral("qty_per_file~"), QStringLiteral("var_start~["), QStringLiteral("var_end~]"),
         QStringLiteral("pref_unit~mm")});
    return path;
}

QString letter_data(const QDir& dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("addresses_%1.txt").arg(count));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    static const char* const towns[] = {"11001 Pune", "40001 Mumbai", "56001 Bengaluru", "60001 Chennai"};
    f.write("Name\tStreet\tTown\n");
    for (int i = 0; i < count; ++i)
        f.write(QStringLiteral("Person %1 Surname\t%2 Long Street\t%3\n")
                    .arg(i)
                    .arg(1 + i % 180)
                    .arg(QLatin1String(towns[i % 4]))
                    .toUtf8());
    return path;
}

// The letters as a settings file: an A4 letterhead is the template, one record a page.
QString letter_settings(const QDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("letters.txt"));
    const auto text = [](const char* x, const char* y, const char* what, const char* font, const char* size) {
        return QStringLiteral("Text\t%1\t%2\t*\t0\t*\t*\t%3\t%4\t%5\t0 0 0 1,None,.25,100,100,0\t*")
            .arg(QLatin1String(x), QLatin1String(y), QString::fromUtf8(what), QLatin1String(font),
                 QLatin1String(size));
    };
    write_settings(path,
                   {text("25", "245", "[Name]", "DejaVu Sans*Bold", "11"),
                    text("25", "240", "[Street]", "DejaVu Sans", "10"),
                    text("25", "235", "[Town]", "DejaVu Sans", "10"),
                    text("140", "215", "Reference [$number]", "DejaVu Sans", "9"),
                    text("25", "200", "Dear [Name],", "DejaVu Sans", "10"),
                    text("25", "190", "Thank you for your order. Your cards are printed and on their way.", "DejaVu Sans",
                         "10"),
                    text("25", "185", "Please find the invoice enclosed; it is due within thirty days.", "DejaVu Sans",
                         "10"),
                    text("25", "170", "With kind regards, the print shop", "DejaVu Sans", "10")},
                   {QStringLiteral("num_start~1"), QStringLiteral("digits~7"), QStringLiteral("prefix_text~L-"),
                    QStringLiteral("use_as_template~1"), QStringLiteral("pg_no~1"), QStringLiteral("layout~0"),
                    QStringLiteral("qty_per_file~"), QStringLiteral("var_start~["), QStringLiteral("var_end~]"),
                    QStringLiteral("pref_unit~mm")});
    return path;
}

// One job in a folder: the settings file, the template and the data file.
struct window_job {
    std::string settings, template_pdf, data;
};

// The whole program working the window on `job` once, from a fresh start; ok only when it
// exited with 0 (the run wrote its outputs) and the output is there.
child_run work_once(const window_job& job, const QString& output, const QTemporaryDir& home)
{
    QFile::remove(output);
    child_run r = run_child({bench_support::run_script_program(RUN_SCRIPT), "--variable-data", "--yes", job.settings,
                             job.template_pdf, job.data},
                            home.path().toStdString());
    r.ok = r.ok && QFileInfo::exists(output);
    return r;
}

double mib(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

double file_mib(const QString& path)
{
    return static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// The iterations of `state` working the window on `job`: the best wall time, its CPU time
// and peak, per `what` (cards, letters) of `count`, and the output's size.
void count_once(benchmark::State& state, const window_job& job, const QString& output, const std::string& what,
                int count)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("data"));
    QDir(home.path()).mkpath(QStringLiteral("home"));
    child_run best;
    best.wall_ms = 1e300;
    for (auto _ : state) {
        const child_run r = work_once(job, output, home);
        if (!r.ok) {
            state.SkipWithError("the run from the window failed");
            return;
        }
        if (r.wall_ms < best.wall_ms)
            best = r;
    }
    state.counters[what] = count;
    state.counters["wall_ms"] = best.wall_ms;
    state.counters["cpu_ms"] = best.cpu_ms;
    state.counters["us_per_" + what.substr(0, what.size() - 1)] = best.wall_ms * 1000.0 / count;
    state.counters["peak_MiB"] = mib(best.peak_kib);
    state.counters["output_MiB"] = file_mib(output);
}

// The label program's document of the same cards: the 2 x 5 layout with crop marks, the
// card's band, logo and frame drawn by it (it places no PDF), the three texts from the
// fields of `data` (a tab-separated file, its first line the names), the card number a
// field of its own (it counts nothing).
QString label_program_cards(const QDir& dir, const QString& data)
{
    const QString path = dir.filePath(QStringLiteral("cards.glabels"));
    const QString identity = QStringLiteral(R"(a0="1" a1="0" a2="0" a3="1" a4="0" a5="0")");
    const auto text = [&](const char* x, const char* y, const char* w, const char* justify, const char* size,
                          const char* weight, const char* colour, const QString& spans) {
        return QStringLiteral(R"(<Object-text x="%1" y="%2" w="%3" h="6mm" justify="%4" valign="Top" auto_shrink="False" %5>)"
                              R"(<Span font_family="DejaVu Sans" font_size="%6" font_weight="%7" font_italic="False" )"
                              R"(color="%8" line_spacing="1">%9</Span></Object-text>)")
            .arg(QLatin1String(x), QLatin1String(y), QLatin1String(w), QLatin1String(justify), identity,
                 QLatin1String(size), QLatin1String(weight), QLatin1String(colour), spans);
    };
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral(
                R"(<?xml version="1.0"?>)"
                "\n"
                R"(<Glabels-document xmlns="http://glabels.org/xmlns/3.0/" version="4.0">)"
                R"(<Template brand="Bench" part="cards-2x5" size="A4" description="Business cards 2 x 5">)"
                R"(<Meta category="business-card"/>)"
                R"(<Label-rectangle id="0" width="85mm" height="55mm" round="0mm" x_waste="0mm" y_waste="0mm">)"
                R"(<Markup-margin size="0mm"/><Layout nx="2" ny="5" x0="15mm" y0="7mm" dx="90mm" dy="57mm"/>)"
                R"(</Label-rectangle></Template>)"
                R"(<Objects id="0" rotate="False">)"
                R"(<Object-box x="0mm" y="0mm" w="85mm" h="30pt" line_width="0" line_color="0x00000000" )"
                R"(fill_color="0x1a99ffff" %1/>)"
                R"(<Object-ellipse x="70.9mm" y="1.76mm" w="7.06mm" h="7.06mm" line_width="0" )"
                R"(line_color="0x00000000" fill_color="0xff331aff" %1/>)"
                R"(<Object-box x="4pt" y="4pt" w="82.18mm" h="52.18mm" line_width="1pt" line_color="0x808080ff" )"
                R"(fill_color="0x00000000" %1/>)")
                .arg(identity)
                .toUtf8());
    f.write(text("6mm", "26mm", "70mm", "Left", "11", "Bold", "0x000000ff", QStringLiteral(R"(<Field name="Name"/>)"))
                .toUtf8());
    f.write(text("6mm", "34mm", "70mm", "Left", "8", "Regular", "0x333333ff",
                 QStringLiteral(R"(<Field name="Title"/> - <Field name="Number"/>)"))
                .toUtf8());
    f.write(text("40mm", "46.5mm", "39mm", "Right", "7", "Regular", "0x000000ff",
                 QStringLiteral(R"(Tel. <Field name="Phone"/>)"))
                .toUtf8());
    f.write(QStringLiteral(R"(</Objects><Merge type="Text/Tab/Line1Keys" src="%1"/></Glabels-document>)"
                           "\n")
                .arg(data.toHtmlEscaped())
                .toUtf8());
    return path;
}

// The cards' data file with the card number ("No. 00001" ...) as a field of its own, for the
// label program.
QString numbered_data(const QDir& dir, const QString& data)
{
    const QString path = dir.filePath(QStringLiteral("people_numbered.txt"));
    QFile in(data), out(path);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    out.write(in.readLine().trimmed() + "\tNumber\n");
    for (int n = 1; !in.atEnd(); ++n)
        out.write(in.readLine().trimmed() + QStringLiteral("\tNo. %1\n").arg(n, 5, 10, QLatin1Char('0')).toUtf8());
    return path;
}

int rounds()
{
    if (bench_support::smoke_run())
        return 1;
    const char* n = std::getenv("VEXA_VD_ROUNDS");
    return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 3;
}

void variable_data_window_cards(benchmark::State& state)
{
    QTemporaryDir temp;
    const QDir dir(temp.path());
    dir.mkpath(QStringLiteral("data"));
    dir.mkpath(QStringLiteral("home"));
    const std::vector<int> counts =
        bench_support::smoke_run() ? std::vector<int>{1} : std::vector<int>{1, 10000, 100000, 1000000};
    const QString card = make_template(dir);
    const QString settings = card_settings(dir);
    std::vector<window_job> jobs;
    std::vector<QString> outputs, data_files;
    for (int count : counts) {
        data_files.push_back(make_data(dir, count));
        jobs.push_back({settings.toStdString(), card.toStdString(), data_files.back().toStdString()});
        outputs.push_back(dir.filePath(QStringLiteral("card_people_%1_variable.pdf").arg(count)));
    }
    std::vector<std::vector<double>> wall(counts.size()), cpu(counts.size());
    std::vector<long> peak(counts.size(), 0);
    std::vector<double> run_alone;
    bool rising = true;
    for (auto _ : state) {
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const std::size_t i = rising ? k : counts.size() - 1 - k;
            const child_run r = work_once(jobs[i], outputs[i], temp);
            if (!r.ok) {
                state.SkipWithError("the run from the window failed");
                return;
            }
            wall[i].push_back(r.wall_ms);
            cpu[i].push_back(r.cpu_ms);
            peak[i] = std::max(peak[i], r.peak_kib);
        }
        rising = !rising;
        if (counts.size() < 4)
            continue;
        // The 10,000 cards through the run alone, in this process, in the same round.
        const auto from = std::chrono::steady_clock::now();
        QString error;
        if (run_once(card, data_files[1], {}, false, error).isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        run_alone.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
    }
    using replay_support::median;
    state.counters["startup_ms"] = median(wall[0]);
    state.counters["startup_cpu_ms"] = median(cpu[0]);
    state.counters["peak_MiB_1"] = mib(peak[0]);
    if (counts.size() < 4)
        return;
    // The slopes of each round, from its own runs.
    std::vector<double> low, high, linear, low_cpu, high_cpu, linear_cpu, beyond;
    for (std::size_t r = 0; r < wall[0].size(); ++r) {
        const auto slope_us = [&](const std::vector<std::vector<double>>& t, std::size_t a, std::size_t b) {
            return (t[b][r] - t[a][r]) * 1000.0 / (counts[b] - counts[a]);
        };
        low.push_back(slope_us(wall, 1, 2));
        high.push_back(slope_us(wall, 2, 3));
        linear.push_back(high.back() / low.back());
        low_cpu.push_back(slope_us(cpu, 1, 2));
        high_cpu.push_back(slope_us(cpu, 2, 3));
        linear_cpu.push_back(high_cpu.back() / low_cpu.back());
        beyond.push_back(wall[1][r] - wall[0][r]);
    }
    state.counters["beyond_startup_ms_10k"] = median(beyond);
    state.counters["run_alone_ms_10k"] = median(run_alone);
    const char* const names[] = {"1", "10k", "100k", "1M"};
    for (std::size_t i = 1; i < counts.size(); ++i) {
        state.counters[std::string("wall_ms_") + names[i]] = median(wall[i]);
        state.counters[std::string("cpu_ms_") + names[i]] = median(cpu[i]);
        state.counters[std::string("peak_MiB_") + names[i]] = mib(peak[i]);
    }
    state.counters["us_per_card_10k_100k"] = median(low);
    state.counters["us_per_card_100k_1M"] = median(high);
    state.counters["linear"] = median(linear);
    state.counters["cpu_us_per_card_10k_100k"] = median(low_cpu);
    state.counters["cpu_us_per_card_100k_1M"] = median(high_cpu);
    state.counters["linear_cpu"] = median(linear_cpu);
    state.counters["output_MiB_1M"] = file_mib(outputs[3]);
}

void variable_data_window_letters(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir temp;
    const QDir dir(temp.path());
    dir.mkpath(QStringLiteral("data"));
    dir.mkpath(QStringLiteral("home"));
    const window_job job{letter_settings(dir).toStdString(), make_template(dir, QStringLiteral("letter.pdf"), 210, 297, 60).toStdString(),
                         letter_data(dir, count).toStdString()};
    const QString output = dir.filePath(QStringLiteral("letter_addresses_%1_variable.pdf").arg(count));
    count_once(state, job, output, "letters", count);
}

// The cards with the two barcodes, 10,000 and 100,000 once each.
void variable_data_window_barcodes(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir temp;
    const QDir dir(temp.path());
    dir.mkpath(QStringLiteral("data"));
    dir.mkpath(QStringLiteral("home"));
    const window_job job{card_settings(dir, true).toStdString(), make_template(dir).toStdString(),
                         make_data(dir, count).toStdString()};
    const QString output = dir.filePath(QStringLiteral("card_people_%1_variable.pdf").arg(count));
    count_once(state, job, output, "cards", count);
}

// 1,000 cards from the window beside the label program's batch printer (glabels-3-batch)
// merging the same records into the same 2 x 5 sheets with crop marks, one after the other in
// each of five pairs: `vexa_vs_glabels` the median of the pairs' ratios.
void variable_data_window_vs_label_program(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir temp;
    const QDir dir(temp.path());
    dir.mkpath(QStringLiteral("data"));
    dir.mkpath(QStringLiteral("home"));
    const QString data = make_data(dir, count);
    const window_job job{card_settings(dir).toStdString(), make_template(dir).toStdString(), data.toStdString()};
    const QString output = dir.filePath(QStringLiteral("card_people_%1_variable.pdf").arg(count));
    const QString labels = label_program_cards(dir, numbered_data(dir, data));
    const std::string peer_output = dir.filePath(QStringLiteral("glabels.pdf")).toStdString();
    replay_support::replay_sides sides;
    sides.ours = {bench_support::run_script_program(RUN_SCRIPT)};
    sides.run_ours = [&](const std::vector<std::string>&) { return work_once(job, output, temp); };
    sides.run_peer = [&] {
        std::filesystem::remove(peer_output);
        child_run r = run_child({"glabels-3-batch", "-C", "-o", peer_output, labels.toStdString()},
                                temp.path().toStdString());
        r.ok = r.ok && std::filesystem::exists(peer_output);
        return r;
    };
    sides.peer_failed = "glabels-3-batch failed (is it installed?)";
    const replay_support::replay_pairs pairs = replay_support::alternate(state, sides);
    if (pairs.ours.ratios.empty())
        return; // a run failed: the benchmark already says which, and there is no file to size
    replay_support::count_pairs(state, pairs, "vexa", "glabels", "vexa_vs_glabels", "before_vs_glabels");
    state.counters["vexa_out_KiB"] = static_cast<double>(QFileInfo(output).size()) / 1024.0;
    state.counters["glabels_out_KiB"] = static_cast<double>(std::filesystem::file_size(peer_output)) / 1024.0;
}

BENCHMARK(variable_data_window_cards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds());
BENCHMARK(variable_data_window_letters)
    ->Arg(bench_support::smoke_or(100000, 10))
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(variable_data_window_vs_label_program)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench_support::smoke_or(5, 1));
BENCHMARK(variable_data_window_barcodes)
    ->Arg(bench_support::smoke_or(10000, 10))
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Only this program's benchmarks unless a filter is given (the run benchmark it takes
    // its makers from is registered too).
    return replay_support::run_own_benchmarks(argc, argv, "variable_data_window");
}

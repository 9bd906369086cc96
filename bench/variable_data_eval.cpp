// Evaluating a 12-field variable-data job over many records: markers in every field,
// three "@@" functions and a data filter per record. Reports records per second; run
// at 10,000 and 100,000 records to see that the cost grows linearly.
#include "bench_support.h"
#include "variable_data/template_eval.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// Each row is one tab-separated string whose parts follow the order of the column names passed to
// the store. Row 12, for example, is Name 12, Pune, 12.12, 5 and C-95028.
std::shared_ptr<vd::record_store> make_records(int count)
{
    static const char* const cities[] = {"Pune",  "Delhi",  "Mumbai", "Chennai", "Kolkata", "Jaipur",
                                         "Surat", "Nagpur", "Indore", "Bhopal",  "Patna",   "Agra"};
    QStringList data;
    data.reserve(count);
    for (int i = 0; i < count; ++i) {
        data << QStringLiteral("Name %1\t%2\t%3.%4\t%5\tC-%6")
                    .arg(i)
                    .arg(QLatin1String(cities[i % 12]))
                    .arg(i % 9973)
                    .arg(i % 100, 2, 10, QLatin1Char('0'))
                    .arg(i % 7)
                    .arg(i * 7919 % 100000);
    }
    return std::make_shared<vd::record_store>(QStringList{"Name", "City", "Amount", "Qty", "Code"}, data);
}

const QStringList job_fields = {
    "[$number] [Name]",
    "@@upper{[City]}",
    "Total: @@format{[Amount]~1~2~r} EUR",
    "@@count{City~=~[City]} cards for [City]",
    "[Name], [City]",
    "Qty [Qty]",
    "Code [Code]",
    "Card [$card] on page [$page]",
    "[Amount]",
    "[$prefix][Code][$suffix]",
    "[Qty] x [Amount]",
    "[Name] / [Code] / [Qty]",
};

void BM_EvaluateJob(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto records = make_records(count);
    int64_t printed = 0;
    for (auto _ : state) {
        // A new context per iteration keeps page_no and cv from carrying on from the previous
        // pass.
        vd::eval_context ctx;
        ctx.set_records(records);
        ctx.numbering.digits = "5";
        ctx.numbering.prefix_text = "No. ";
        for (const QString& record : records->filedata()) {
            ctx.set_record(record);
            // Both counters advance before the filter, so a skipped record still uses up a number.
            ++ctx.page_no;
            ++ctx.cv;
            // Qty is i % 7, so every seventh record from the first on has 0 and fails this test:
            // 1,429 of 10,000.
            if (!vd::get_filter(ctx, "[Qty]<>0"))
                continue;
            for (const QString& field : job_fields)
                printed += vd::evaluate(ctx, field).size();
        }
    }
    // Using the summed lengths keeps the compiler from dropping the evaluations as dead code.
    benchmark::DoNotOptimize(printed);
    state.counters["records"] = count;
    // The rate counts filtered-out records too.
    state.counters["records_per_second"] = benchmark::Counter(static_cast<double>(count),
                                                              benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_EvaluateJob)->Arg(bench_support::smoke_or(10000, 100))->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(bench_support::smoke_run() ? 0.01 : 1.0);

} // namespace

BENCHMARK_MAIN();

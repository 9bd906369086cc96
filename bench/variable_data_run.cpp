// Business cards through the variable-data run: a one-page card template, a data file of
// N records (name, title, phone), three text fields and a variable, 10 cards per A4
// sheet (2 x 5) with cut marks, CMYK. Timed: reading the data file and the whole run,
// output written and checked. Prints cards per second, the output size and the process's
// peak resident memory (the 10,000 case runs first, so its peak is its own).
//
// variable_data_code128 adds a Code 128 field of the card number, and with argument 1 a
// photo per record (50 distinct 600 x 400 JPEGs named by the data file, cycled).
#include "bench_support.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"
#include "variable_data/run_report.h"
#include "variable_data/data_file.h"
#include "variable_data/variable_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sys/resource.h>

namespace {

double peak_memory_mib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB
}

// A one-page template of `w_mm` x `h_mm` with a frame, a band of colour `band` pt high along
// the top and a logo in it: the 85 x 55 mm business card unless told.
QString make_template(const QDir& dir, const QString& name = QStringLiteral("card.pdf"), double w_mm = 85,
                      double h_mm = 55, double band = 30)
{
    const QString path = dir.filePath(name);
    engine::pdf_engine pdf;
    pdf.create_document(path.toStdString());
    pdf.append_page();
    const double w = w_mm / 25.4 * 72, h = h_mm / 25.4 * 72;
    pdf.set_page_width(w);
    pdf.set_page_height(h);
    pdf.set_color_space(engine::device_space::cmyk);
    pdf.set_fill_color({0.9, 0.4, 0, 0});
    pdf.rectangle(0, h - band, w, band, engine::paint::fill);
    pdf.set_fill_color({0, 0.8, 0.9, 0});
    pdf.circle(w - band, h - band / 2, band / 3, engine::paint::fill);
    pdf.set_stroke_color({0, 0, 0, 0.5});
    pdf.rectangle(4, 4, w - 8, h - 8, engine::paint::stroke);
    pdf.close_document();
    return path;
}

QString make_data(const QDir& dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("people_%1.txt").arg(count));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    static const char* const titles[] = {"Director", "Manager", "Engineer", "Designer", "Printer", "Sales"};
    f.write("Name\tTitle\tPhone\tPhoto\n");
    for (int i = 0; i < count; ++i)
        f.write(QStringLiteral("Person %1 Surname\t%2\t+91 20 %3\tphoto%4\n")
                    .arg(i)
                    .arg(QLatin1String(titles[i % 6]))
                    .arg(10000000 + i * 7919 % 89999999)
                    .arg(i % 50)
                    .toUtf8());
    return path;
}

// photo0.jpg ... photo49.jpg beside the template, each 600 x 400 of its own shade.
void make_photos(const QDir& dir)
{
    for (int k = 0; k < 50; ++k) {
        engine::raster r;
        r.width = 600;
        r.height = 400;
        r.channels = 3;
        r.pixels.resize(600 * 400 * 3);
        for (std::size_t i = 0; i < r.pixels.size(); ++i)
            r.pixels[i] = static_cast<std::uint8_t>((i / 3 % 600) / 3 + k * (i % 3 + 1));
        engine::write_jpeg(r, dir.filePath(QStringLiteral("photo%1.jpg").arg(k)).toStdString(), 85, nullptr);
    }
}

vd::field_row row(std::initializer_list<const char*> cells)
{
    vd::field_row r;
    for (const char* c : cells)
        r << QString::fromUtf8(c);
    return r;
}

vd::run_job business_cards(const QString& card, const QString& data, bool text_kinds)
{
    vd::run_job job;
    job.input_file = card;
    job.data_file = data;
    job.pref_unit = "mm";
    job.m_use_as_template = true;
    job.m_pg_no = "1";
    job.m_digits = "5";
    job.m_prefix_text = "No. ";
    job.m_layout = true;
    job.m_sheetx = "210";
    job.m_sheety = "297";
    job.m_cols = "2";
    job.m_rows = "5";
    job.m_marginl = "15";
    job.m_marginb = "7";
    job.m_gutterx = "5";
    job.m_guttery = "2";
    job.m_cardx = "85";
    job.m_cardy = "55";
    job.m_reg_mark = "Cut Marks";
    job.m_rm_offset = "2";
    job.m_rm_width = "4";
    const char* font = "DejaVu Sans*Bold";
    const char* black = "0 0 0 1,None,.25,100,100,0";
    job.m_var = {
        row({"Variable", "line", "", "", "", "", "", "[Title] - [$number]", "", "", "", ""}),
        row({"Text", "6", "25", "", "0", "70", "", "[Name]", font, "11", black, ""}),
        row({"Text", "6", "18", "", "0", "", "", "[line]", "DejaVu Sans", "8", "0 0.2 0 0.8,None,.25,100,100,0", ""}),
        row({"Text", "-6", "6", "R", "0", "", "", "Tel. [Phone]", "DejaVu Sans", "7", black, ""}),
    };
    if (text_kinds) // one field of each transformed, repeated and formatted kind
        job.m_var << row({"Text Transform", "6", "40", "L", "0", "60", "0,0.3,1", "[Name]|[Title]", font, "9", black,
                          ""})
                  << row({"Start Clip"})
                  << row({"Text Clip", "50", "30", "L", "0", "", "", "[Title]", font, "14", "", ""})
                  << row({"Text Fill", "50", "30", "LB", "0", "30", "6", "[$number] ", "DejaVu Sans", "4", black, ""})
                  << row({"End Clip"})
                  << row({"Text Repeat", "0", "2", "L", "0", "85", "1", "[Title] ", "DejaVu Sans", "3", black, ""})
                  << row({"Text Swing", "60", "45", "C", "0", "", "5,1", "[Title]", "DejaVu Sans", "6",
                          "Random,None,.25,100,100,0", ""})
                  << row({"Text Split", "3", "10", "", "90", "", "", "[$number]", "DejaVu Sans", "5", black, ""})
                  << row({"Text Vertical", "80", "50", "LT", "40", "", "", "[Phone]", "DejaVu Sans", "4", black, ""})
                  << row({"Text Para", "6", "12", "", "0", "50", "", "\\FT(,Bold,6)[Name]|\\FS(5)[Title]",
                          "DejaVu Sans", "5,L", black, ""});
    job.m_orient = vd::card_orientations(true, job.m_cols, job.m_rows, {});
    return job;
}

// The data file read and the cards of `card` with `extra` fields added run on it, the output
// written and checked: the output, or empty with `error` told.
QString run_once(const QString& card, const QString& data, const QList<vd::field_row>& extra, bool text_kinds,
                 QString& error)
{
    vd::data_read_options options;
    const vd::data_read_result read = vd::read_data_file(data, options, [](const QString&) { return true; });
    vd::run_job job = business_cards(card, data, text_kinds);
    job.m_var << extra;
    job.records = std::make_shared<vd::record_store>(read.head, read.filedata);
    job.m_pg_qty = QString::number(read.filedata.size());
    engine::pdf_engine pdf;
    vd::kept_report report;
    const vd::run_outcome out = vd::run_variable_data(job, pdf, report);
    if (report.status != vd::kept_report::state::finished || out.outputs.size() != 1) {
        error = report.message.isEmpty() ? QStringLiteral("the run failed") : report.message;
        return {};
    }
    return out.outputs.first();
}

// The business cards with `extra` fields added (and with one field of each transformed,
// repeated and formatted text kind when `text_kinds`).
void run_cards(benchmark::State& state, int count, const QList<vd::field_row>& extra, bool photos, bool text_kinds)
{
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString card = make_template(dir);
    const QString data = make_data(dir, count);
    if (photos)
        make_photos(dir);
    QString output;
    for (auto _ : state) {
        QString error;
        output = run_once(card, data, extra, text_kinds, error);
        if (output.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    // VEXA_VD_KEEP names a folder to keep the last output in (for comparing outputs).
    if (const char* keep = std::getenv("VEXA_VD_KEEP"); keep && *keep) {
        const QString kept = QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("cards%1_extra%2_photos%3_kinds%4.pdf").arg(count).arg(extra.size()).arg(int(photos)).arg(int(text_kinds)));
        QFile::remove(kept);
        QFile::copy(output, kept);
    }
    state.counters["cards"] = count;
    state.counters["cards_per_s"] = benchmark::Counter(static_cast<double>(count),
                                                       benchmark::Counter::kIsIterationInvariantRate);
    state.counters["output_MiB"] = static_cast<double>(QFileInfo(output).size()) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peak_memory_mib();
}

void variable_data_business_cards(benchmark::State& state)
{
    run_cards(state, static_cast<int>(state.range(0)), {}, false, false);
}

// The same cards with one field of each transformed, repeated and formatted text kind added.
void variable_data_text_kinds(benchmark::State& state)
{
    run_cards(state, static_cast<int>(state.range(0)), {}, false, true);
}

void variable_data_code128(benchmark::State& state)
{
    const bool photos = state.range(1) != 0;
    QList<vd::field_row> extra{
        row({"Code 128", "52", "30", "", "0", "28", "8", "[$number]", "DejaVu Sans", "0", "None,0 0 0 1,,100,100,0", ""})};
    if (photos)
        extra << row({"Image", "52", "6", "", "0", "28", "0", "[Photo].jpg", "Y", "0", "None,None,1,100,100,0", ""});
    run_cards(state, static_cast<int>(state.range(0)), extra, photos, false);
}

} // namespace

BENCHMARK(variable_data_code128)->Args({bench_support::smoke_or(10000, 100), 0})->Args({10000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(variable_data_business_cards)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(variable_data_text_kinds)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

// The photo album: N photographs of 24 megapixels (6000 x 4000, made by the benchmark, about
// 10 MB of JPEG each) into one album of 300 x 200 mm pages, two to a 320 x 450 mm sheet, with
// descriptions, crop and OPA marks, at 200 ppi: the run with a pool of photo workers and with
// none (one thread). Each run is a child process: wall time, `cpu_s` (the child's user and
// system time), `peak_MiB` (the child's maxrss), output size. The photos go to a folder under the system's temporary folder, deleted at the end.
//
// Environment: VEXA_ALBUM_PHOTOS (default 500), VEXA_ALBUM_WORKERS (default: cores less one),
// VEXA_ALBUM_SINGLE (photos for the one-thread run; default the same N, 0 skips it).
#include "bench_support.h"
#include "album/album_job.h"
#include "album/album_photos.h"
#include "album/album_run.h"
#include "album_bench_photos.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An unset or empty variable gives the fallback. Text that atoi cannot read as a number counts as
// 0, the same as an explicit "0".
int env_int(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Both constants are set before main runs. The folder's name takes the process id once, here, so
// the forked children inherit the parent's path instead of deriving one from their own ids.
const int photo_count = env_int("VEXA_ALBUM_PHOTOS", bench_support::smoke_or(500, 2));
const fs::path photo_folder = fs::temp_directory_path() / ("vexa-album-bench-" + std::to_string(getpid()));

// Builds the job from file names and sizes alone, without opening a photo. The 300 x 200 at 508
// given for each image must match what make_photos writes: 6000 pixels / 508 x 25.4 = 300 mm.
album::album_job make_job(int photos, const fs::path& out)
{
    album::album_job job;
    for (int i = 0; i < photos; ++i)
        job.images.push_back({QString::fromStdString(album_bench::photo_name(photo_folder, i).string()),
                              300, 200, 508, 1, {}});
    // The page count is asked of the job itself, so the images must already be in it. The page
    // array, the sides and both lists below all follow from this number.
    const auto pages = job.total_pages();
    job.pages.resize(static_cast<std::size_t>(pages));
    job.pgo = album::page_sides(pages, false);
    // For three pages the group becomes "1 2 3 " and the list ",1,2,3,": the list starts with a
    // comma, so each number has one on both sides.
    QString group, list = QStringLiteral(",");
    for (std::int64_t i = 1; i <= pages; ++i) {
        group += QString::number(i) + QLatin1Char(' ');
        list += QString::number(i) + QLatin1Char(',');
    }
    job.groups << group;
    job.group_names << QString();
    job.m_select_pages = job.m_ex_pages = list;
    job.m_alb_wd = QStringLiteral("300");
    job.m_alb_ht = QStringLiteral("200");
    job.m_bind_margin = 10;
    job.m_sh_wd = QStringLiteral("320");
    job.m_sh_ht = QStringLiteral("450");
    job.m_gutter_x = job.m_gutter_y = 5;
    job.m_desc_margin = 8;
    job.m_desc = QStringLiteral("[album]^[pageof]^[filename]^^^^^[order] [sheet]/[sheets]^");
    job.m_cut_marks = true;
    job.m_opa_cnc = 1;
    job.m_opa_dia = 4;
    job.m_s_margin = 3;
    job.m_t_margin = 10;
    job.m_w_margin = 2;
    // At 200 ppi a 300 mm page needs about 2362 of the photo's 6000 pixels, so scaling down is
    // part of the work measured.
    job.m_max_res = 200;
    job.m_max_quality = 90;
    job.m_output_folder_name = QString::fromStdString(out.string());
    job.user_text = QStringLiteral("Bench~1~Customer");
    job.m_font_name = job.default_font = QStringLiteral("DejaVu Sans");
    return job;
}

// The defaults stand for a failed run, which is what run_child returns when it gets no pipe.
struct child_result {
    double seconds = 0;
    double cpu_seconds = 0; // the child's user and system time: steadier than wall time here
    double peak_mib = 0;
    double output_mib = 0;
    bool ok = false;
};

child_result run_child(int photos, int workers)
{
    const fs::path out = photo_folder / "out";
    fs::create_directories(out);
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0)
        return {};
    // The clock starts before the fork, so the wall time also covers starting the child, building
    // the job and the child's exit.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fd[0]);
        const auto job = make_job(photos, out);
        album::kept_report report;
        album::album_result result;
        album::run_options options;
        options.threads = workers;
        album::run_album(job, report, result, options);
        const char ok = report.status() == album::kept_report::state::finished ? 1 : 0;
        if (!ok)
            std::fprintf(stderr, "album run: %s\n", qPrintable(report.message()));
        (void)!write(pipe_fd[1], &ok, 1);
        // Leaves without running the exit handlers and static destructors inherited from the
        // parent.
        _exit(0);
    }
    // The parent must drop its own write end before reading. Otherwise a child that dies without
    // writing would leave the read waiting forever; this way it ends at once and `ok` stays 0.
    close(pipe_fd[1]);
    char ok = 0;
    (void)!read(pipe_fd[0], &ok, 1);
    close(pipe_fd[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier runs and the making of the photos do
    // not enter its figures. Linux gives ru_maxrss in KiB, hence the division by 1024 below.
    wait4(child, &status, 0, &usage);
    child_result r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_mib = usage.ru_maxrss / 1024.0;
    r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.ok = ok == 1;
    // Measured after the clock has stopped. Removing the folder afterwards keeps one run's output
    // from being counted in the next.
    std::error_code code;
    for (const auto& e : fs::directory_iterator(out, code))
        r.output_mib += static_cast<double>(fs::file_size(e.path(), code)) / (1024.0 * 1024.0);
    fs::remove_all(out, code);
    return r;
}

void BM_album(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    const int photos = static_cast<int>(state.range(1));
    child_result last;
    for (auto _ : state) {
        last = run_child(photos, workers);
        // The benchmarks are registered with UseManualTime, so this value, taken inside run_child,
        // is the time reported.
        state.SetIterationTime(last.seconds);
        if (!last.ok)
            state.SkipWithError("the album run failed");
    }
    state.counters["photos"] = photos;
    state.counters["workers"] = workers;
    state.counters["seconds"] = last.seconds;
    // Elapsed time shared out over the photos, not the time one photo takes: 500 photos in 60 s
    // give 120 ms, however many workers ran side by side.
    state.counters["ms_per_photo"] = last.seconds * 1000 / photos;
    state.counters["cpu_s"] = last.cpu_seconds;
    state.counters["cpu_ms_per_photo"] = last.cpu_seconds * 1000 / photos;
    state.counters["peak_MiB"] = last.peak_mib;
    state.counters["output_MiB"] = last.output_mib;
}

} // namespace

int main(int argc, char** argv)
{
    std::fprintf(stderr, "making %d photos of 6000 x 4000 in %s\n", photo_count, photo_folder.c_str());
    album_bench::make_photos(photo_folder, photo_count);
    // Summed before the first run, while run_child has not yet put its "out" folder among the
    // photos.
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(photo_folder))
        bytes += e.file_size();
    std::fprintf(stderr, "%.0f MB of photos\n", static_cast<double>(bytes) / 1e6);
    const int workers = env_int("VEXA_ALBUM_WORKERS", album::photo_pipeline::default_threads());
    const int single = env_int("VEXA_ALBUM_SINGLE", photo_count);
    // Registered at run time with the arguments in the order BM_album reads them: workers, then
    // photos.
    benchmark::RegisterBenchmark("BM_album", BM_album)
        ->Args({workers, photo_count})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    // Zero or less leaves the one-thread case out. A larger number than was made is capped: 800
    // asked with 500 photos runs 500.
    if (single > 0)
        benchmark::RegisterBenchmark("BM_album", BM_album)
            ->Args({0, std::min(single, photo_count)})
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code code;
    fs::remove_all(photo_folder, code);
    return 0;
}

#pragma once
// What several benchmarks share: a scratch folder removed afterwards, and running a
// peer program (mutool, qpdf) with an argument vector, its output discarded.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace bench_support {

/// Whether the benchmark runs as the tests' smoke run (VEXA_BENCH_SMOKE set): its smallest
/// case once, to show that it still runs, its figures worth nothing.
inline bool smoke_run()
{
    const char* smoke = std::getenv("VEXA_BENCH_SMOKE");
    return smoke != nullptr && *smoke != '\0';
}

/// `full` in a measuring run, `smoke` in the smoke run (a count, a number of iterations).
inline int smoke_or(int full, int smoke)
{
    return smoke_run() ? smoke : full;
}

/// A fresh folder under the system's temporary folder, removed with everything in it. It
/// is made under a name no other folder has, and only its user may enter it: what a
/// benchmark writes there never meets the files of another benchmark running at the same
/// time (the tests run them side by side), nor those another user left, which may not be
/// replaced.
class scratch_folder {
public:
    explicit scratch_folder(const std::string& name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error("cannot make a scratch folder", pattern,
                                                    std::error_code(errno, std::generic_category()));
        path_ = pattern;
    }
    ~scratch_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// The program's own scratch folder, made on first use and removed as the program ends: the
/// files a benchmark writes and the inputs it makes once and takes again go there.
inline const std::filesystem::path& own_folder()
{
    static const scratch_folder folder("vexa-bench");
    return folder.path();
}

/// Runs a program with an argument vector (no shell); its exit code, -1 when it did not run.
inline int run_program(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// A whole program run as a child process: whether it exited with 0, its wall time, its
/// user and system time, and its peak resident memory (maxrss).
/// The run_script to measure: the one named by VEXA_RUN_SCRIPT (an older build, for a
/// before/after comparison in one run), else `built`.
inline std::string run_script_program(const char* built)
{
    if (const char* other = std::getenv("VEXA_RUN_SCRIPT"); other != nullptr && *other != '\0')
        return other;
    return built;
}

struct child_run {
    bool ok = false;
    double wall_ms = 0;
    double cpu_ms = 0;
    long peak_kib = 0;
};

namespace detail {

// Starts `argv` with its standard output thrown away and XDG_DATA_HOME and HOME under `home`.
inline pid_t start_child(const std::vector<std::string>& argv, const std::filesystem::path& home)
{
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("HOME", (home / "home").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (std::FILE* null = std::freopen("/dev/null", "w", stdout))
            (void)null;
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}

// Waits for `child` and adds its CPU time to `r` and its peak to r's (the largest).
inline void wait_child(pid_t child, child_run& r)
{
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    r.cpu_ms += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    r.peak_kib = std::max(r.peak_kib, static_cast<long>(usage.ru_maxrss));
    r.ok = r.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace detail

/// Runs `argv` with its standard output thrown away and XDG_DATA_HOME and HOME under
/// `home` ("data", "home"), so the program starts with fresh preferences.
inline child_run run_child(const std::vector<std::string>& argv, const std::filesystem::path& home)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = detail::start_child(argv, home);
    child_run r;
    r.ok = true;
    detail::wait_child(child, r);
    r.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return r;
}

/// Runs several programs at once (as run_child does each): ok when all exit with 0, the wall
/// time until the last has ended, their CPU times summed and the largest of their peaks.
inline child_run run_children(const std::vector<std::vector<std::string>>& programs,
                              const std::filesystem::path& home)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (const auto& argv : programs)
        children.push_back(detail::start_child(argv, home));
    child_run r;
    r.ok = true;
    for (const pid_t child : children)
        detail::wait_child(child, r);
    r.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return r;
}

/// `mutool draw` of every page of `pdf` at `dpi` into `folder` as "page_<n>.<format>"
/// (png or pnm): its wall time in milliseconds, -1 when it failed.
inline double mutool_draw_ms(const std::filesystem::path& pdf, const std::filesystem::path& folder,
                             const std::string& format, int dpi)
{
    std::filesystem::create_directories(folder);
    const auto start = std::chrono::steady_clock::now();
    const int code = run_program({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-c", "rgb", "-o",
                                  (folder / ("page_%d." + format)).string(), pdf.string()});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return code == 0 ? ms : -1;
}

} // namespace bench_support

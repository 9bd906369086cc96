#pragma once
// A program of the project run as its own process and asked to end (SIGTERM) at a chosen
// moment: what it read, what it has open, how much more it read after the signal, and how
// long it took to end. Whether a stop was heard is best judged by what the program did
// after it (the reading it still did), which a busy machine does not change; the seconds
// only guard against a program that does not end.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vexa_test {

struct stopped_process {
    bool signalled = false;    // the signal was sent
    int exit_code = -1;        // -1: not ended by itself
    std::string output;        // what it printed
    double seconds_to_end = 0; // from the signal to the program's end
    std::int64_t read_at_signal = -1; // the bytes it had read (bytes_read) when the signal was sent
    std::int64_t read_at_end = -1;    // the bytes it had read when last seen running
};

/// The bytes the program has read so far (its reads of files and pipes), -1 when unknown.
inline std::int64_t bytes_read(pid_t child)
{
    std::ifstream io("/proc/" + std::to_string(child) + "/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

/// Runs `command` (the program first) and sends it SIGTERM once `due` (asked every 2 ms with
/// the child's process id while it runs) answers true, until the program has ended; after
/// three minutes it is killed. Standard error goes to /dev/null.
inline stopped_process stop_when(std::vector<std::string> command, const std::function<bool(pid_t)>& due)
{
    stopped_process run;
    std::vector<char*> argv;
    for (std::string& a : command)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    int status = 0;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    auto signalled_at = std::chrono::steady_clock::now();
    while (!ended && std::chrono::steady_clock::now() < until) {
        if (!run.signalled && due(child)) {
            run.read_at_signal = bytes_read(child);
            ::kill(child, SIGTERM);
            run.signalled = true;
            signalled_at = std::chrono::steady_clock::now();
        }
        if (run.signalled) {
            // Asked before the program is reaped, while its counts can still be read.
            const std::int64_t read = bytes_read(child);
            if (read >= 0)
                run.read_at_end = read;
        }
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            ::usleep(2000);
    }
    if (run.signalled)
        run.seconds_to_end = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled_at).count();
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    } else if (WIFEXITED(status)) {
        run.exit_code = WEXITSTATUS(status);
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    return run;
}

/// Whether the program has `file` open.
inline bool has_open(pid_t child, const std::filesystem::path& file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd", ec)) {
        std::error_code link_ec;
        if (fs::read_symlink(entry.path(), link_ec) == file)
            return true;
    }
    return false;
}

} // namespace vexa_test

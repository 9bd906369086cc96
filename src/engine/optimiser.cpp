#include "engine/optimiser.h"

#include "engine/area_scale.h"
#include "engine/cores.h"
#include "engine/picture.h"
#include "engine/render.h"
#include "engine/shared_library.h"

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace engine {

namespace {

std::mutex ghostscript_mutex; // Ghostscript allows one library instance per process

struct run_log {
    std::string errors;
};

int GSDLLCALL no_input(void*, char*, int)
{
    return 0;
}
int GSDLLCALL drop_output(void*, const char*, int length)
{
    return length;
}
int GSDLLCALL keep_errors(void* handle, const char* text, int length)
{
    try {
        auto* log = static_cast<run_log*>(handle);
        if (log->errors.size() < 16384)
            log->errors.append(text, static_cast<std::size_t>(length));
    } catch (...) {
    }
    return length;
}

// Ghostscript reads "%" in an output name as a page-number format.
std::string escape_percent(const std::string& path)
{
    std::string out;
    for (char c : path) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

// JPEG quality (1-100) to the DCT quantisation factor Ghostscript takes (IJG scaling).
double q_factor(int quality)
{
    quality = std::clamp(quality, 1, 100);
    const double scale = quality < 50 ? 5000.0 / quality : 200.0 - 2.0 * quality;
    return std::max(scale, 1.0) / 100.0;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::vector<std::string> arguments(const std::filesystem::path& input, const std::filesystem::path& output,
                                   const optimiser_settings& settings)
{
    std::vector<std::string> args = {
        "vexa-optimise",           "-dBATCH", "-dNOPAUSE", "-dSAFER", "-dQUIET", "-sDEVICE=pdfwrite",
        "-dAutoRotatePages=/None", // pages keep the orientation they have
        "-dMaxInlineImageSize=0",  // every image an object of its own, which can be told apart and kept
        // Annotations are neither drawn into the pages nor written: the input's are put back
        // as they are (one without an appearance was drawn there and kept as well, twice).
        "-dShowAnnots=false",
    };
    if (settings.text_to_outlines)
        args.push_back("-dNoOutputFonts");
    if (settings.content_uncompressed)
        args.push_back("-dCompressPages=false");
    if (!settings.to_gray) {
        // Colours stay in the spaces and values the file gives them.
        args.push_back("-sColorConversionStrategy=LeaveColorUnchanged");
    } else {
        args.push_back("-sColorConversionStrategy=Gray");
        args.push_back("-dProcessColorModel=/DeviceGray");
        // Without colour management's grey curve: a 100 % K black stays solid black
        // (0 g) instead of turning an 87.5 % grey.
        args.push_back("-dUseFastColor=true");
    }
    std::string qfactor;
    if (settings.downsample) {
        const int target = std::max(settings.image_dpi, 1);
        const double threshold = std::max(1.0, static_cast<double>(settings.min_image_dpi) / target);
        for (const char* kind : {"Color", "Gray"}) {
            const std::string k = kind;
            args.push_back("-dDownsample" + k + "Images=true");
            args.push_back("-d" + k + "ImageDownsampleType=/Bicubic");
            args.push_back("-d" + k + "ImageResolution=" + std::to_string(target));
            args.push_back("-d" + k + "ImageDownsampleThreshold=" + number(threshold));
            args.push_back("-dAutoFilter" + k + "Images=false");
            args.push_back("-d" + k + "ImageFilter=/DCTEncode");
        }
        args.push_back("-dPassThroughJPEGImages=false");
        args.push_back("-dPassThroughJPXImages=false");
        qfactor = number(q_factor(settings.jpeg_quality));
    } else {
        // Images keep their resolution, JPEG and JPEG 2000 pictures their data, and lossless
        // ones stay lossless.
        args.push_back("-dPassThroughJPEGImages=true");
        args.push_back("-dPassThroughJPXImages=true");
        for (const char* kind : {"Color", "Gray", "Mono"}) {
            const std::string k = kind;
            args.push_back("-dDownsample" + k + "Images=false");
        }
        for (const char* kind : {"Color", "Gray"}) {
            const std::string k = kind;
            args.push_back("-dAutoFilter" + k + "Images=false");
            args.push_back("-d" + k + "ImageFilter=/FlateEncode");
        }
    }
    args.push_back("-sOutputFile=" + escape_percent(output.string()));
    if (!qfactor.empty()) {
        // The JPEG quality goes in as distiller parameters; only numbers are put in the code.
        args.push_back("-c");
        args.push_back("<< /ColorImageDict << /QFactor " + qfactor +
                       " /Blend 1 /HSamples [1 1 1 1] /VSamples [1 1 1 1] >> /GrayImageDict << /QFactor " + qfactor +
                       " /Blend 1 /HSamples [1 1 1 1] /VSamples [1 1 1 1] >> >> setdistillerparams");
    }
    args.push_back("-f");
    args.push_back(input.string());
    return args;
}

// Ghostscript's library, opened the first time it runs: it brings the printing system's
// libraries (CUPS, Kerberos, GnuTLS ...) with it, which every start of the program paid
// for when it was linked. Never closed.
struct ghostscript_library {
    decltype(&gsapi_new_instance) new_instance = nullptr;
    decltype(&gsapi_set_stdio) set_stdio = nullptr;
    decltype(&gsapi_set_arg_encoding) set_arg_encoding = nullptr;
    decltype(&gsapi_init_with_args) init_with_args = nullptr;
    decltype(&gsapi_exit) exit = nullptr;
    decltype(&gsapi_delete_instance) delete_instance = nullptr;
    std::string error; // why it could not be opened
};

const ghostscript_library& ghostscript()
{
    static const ghostscript_library opened = [] {
        ghostscript_library gs;
        shared_library library(VEXA_GHOSTSCRIPT_LIBRARY);
        library.find("gsapi_new_instance", gs.new_instance);
        library.find("gsapi_set_stdio", gs.set_stdio);
        library.find("gsapi_set_arg_encoding", gs.set_arg_encoding);
        library.find("gsapi_init_with_args", gs.init_with_args);
        library.find("gsapi_exit", gs.exit);
        library.find("gsapi_delete_instance", gs.delete_instance);
        gs.error = library.error();
        return gs;
    }();
    return opened;
}

/// Runs Ghostscript in this process; its result code, its error output in `messages`.
int run_ghostscript_here(std::vector<std::string>& args, std::string& messages)
{
    const ghostscript_library& gs = ghostscript();
    if (!gs.error.empty()) {
        messages = "cannot start Ghostscript (" + gs.error + ")";
        return gs_error_Fatal;
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    run_log log;
    void* instance = nullptr;
    int code = gs.new_instance(&instance, &log);
    if (code < 0) {
        messages = "cannot start Ghostscript (" + std::to_string(code) + ")";
        return code;
    }
    gs.set_stdio(instance, no_input, drop_output, keep_errors);
    gs.set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    code = gs.init_with_args(instance, static_cast<int>(argv.size()), argv.data());
    const int exit_code = gs.exit(instance);
    if (code == 0 || code == gs_error_Quit)
        code = exit_code;
    gs.delete_instance(instance);
    messages = log.errors;
    return code;
}

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_all(int fd, std::string& into)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        into.append(buffer, static_cast<std::size_t>(n));
    }
}

// A Ghostscript worker is this program started again with the descriptor it talks
// through named in its environment; it reads the argument vector (each argument ended by
// a zero byte), runs Ghostscript, writes back the result code and the error output, and
// ends, before main() and before anything else of the program runs. A fresh process
// holds none of the locks that the program's other threads may hold. It ends with the
// process that started it: a run killed midway leaves no Ghostscript working on.
constexpr const char* worker_variable = "VEXA_GHOSTSCRIPT_WORKER";
constexpr int worker_descriptor = 3;

[[maybe_unused]] const bool worker_done = [] {
    const char* descriptor = std::getenv(worker_variable);
    if (descriptor == nullptr)
        return false;
    // "<descriptor> <id of the process that started it>"
    char* rest = nullptr;
    const int fd = static_cast<int>(std::strtol(descriptor, &rest, 10));
    const long starter = std::strtol(rest, nullptr, 10);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (starter > 0 && ::getppid() != starter)
        ::_exit(2); // it ended before the line above
    std::string request;
    if (!read_all(fd, request))
        ::_exit(2);
    std::vector<std::string> args;
    for (std::size_t at = 0; at < request.size();) {
        const std::size_t zero = request.find('\0', at);
        if (zero == std::string::npos)
            break;
        args.push_back(request.substr(at, zero - at));
        at = zero + 1;
    }
    std::string errors;
    const std::int32_t code = run_ghostscript_here(args, errors);
    write_all(fd, reinterpret_cast<const char*>(&code), sizeof code);
    write_all(fd, errors.data(), errors.size());
    ::_exit(0);
}();

/// Starts a Ghostscript worker; its process id, or -1. `channel` is this side of the
/// connection to it. Ghostscript keeps its own scratch files in `scratch` when one is given.
pid_t start_worker(int& channel, const std::filesystem::path& scratch)
{
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return -1;
    // The worker's end goes to its descriptor 3; a copy above it keeps dup2 from being a no-op.
    const int worker_end = ::fcntl(sockets[1], F_DUPFD_CLOEXEC, 10);
    ::close(sockets[1]);
    if (worker_end < 0) {
        ::close(sockets[0]);
        return -1;
    }
    std::vector<std::string> environment;
    const std::string prefix = std::string(worker_variable) + "=";
    constexpr std::string_view folder_variable = "TMPDIR=";
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0 &&
            (scratch.empty() || std::string_view(*e).substr(0, folder_variable.size()) != folder_variable))
            environment.emplace_back(*e);
    environment.push_back(prefix + std::to_string(worker_descriptor) + " " + std::to_string(::getpid()));
    if (!scratch.empty())
        environment.push_back(std::string(folder_variable) + scratch.string());
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "vexa-ghostscript";
    char* argv[] = {name, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, worker_end, worker_descriptor);
    pid_t child = -1;
    const int failed = ::posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(worker_end);
    if (failed != 0) {
        ::close(sockets[0]);
        return -1;
    }
    channel = sockets[0];
    return child;
}

enum class run_end { finished, stopped, out_of_time, out_of_memory };

// The most memory a Ghostscript run may take, in KiB: a page's pictures decoded whole fit;
// a few bytes of JBIG2 that claim a bitmap of gigabytes are refused at once instead of
// being decoded for minutes.
constexpr long ghostscript_memory_kib = 1024L * 1024;

// Whether Ghostscript's messages tell that it was refused memory (its own VMerror, or a
// decoder that could not have the room for a picture): what it wrote then lacks that part.
bool ran_out_of_memory(const std::string& messages)
{
    return messages.find("VMerror") != std::string::npos || messages.find("failed to allocate") != std::string::npos ||
           messages.find("out of memory") != std::string::npos;
}

// A folder of this program's temporary naming in the system's temporary folder, made for
// one Ghostscript run and removed with what it holds; none (an empty path) where it cannot
// be made.
class scratch_folder {
public:
    scratch_folder()
    {
        std::error_code code;
        const auto temporary = std::filesystem::temp_directory_path(code);
        if (code)
            return;
        const auto folder = temporary_beside(temporary / (std::string(scratch_prefix) + "gs"));
        if (::mkdir(folder.c_str(), 0700) == 0)
            path_ = folder;
    }
    ~scratch_folder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Runs Ghostscript in a worker process, so that it can be ended whatever it does: by
/// `stop` (asked about 30 times a second) or when `limit` has passed. Where no worker can
/// be started it runs here, to its end.
int run_ghostscript(std::vector<std::string>& args, std::string& messages, const std::function<bool()>& stop,
                    std::chrono::milliseconds limit, run_end& end)
{
    end = run_end::finished;
    // Ghostscript's own bound of the memory it takes ("-K", in KiB), before anything it reads.
    if (args.size() < 2 || args[1].rfind("-K", 0) != 0)
        args.insert(args.begin() + (args.empty() ? 0 : 1), "-K" + std::to_string(ghostscript_memory_kib));
    // Ghostscript's own scratch files (pdfwrite's "gs_" files) go in a folder of this run,
    // which goes when the worker has ended, however it ended; one a killed run leaves
    // carries the id of its maker and is removed by the next run (remove_stale_scratch).
    const scratch_folder scratch;
    int channel = -1;
    const pid_t child = start_worker(channel, scratch.path());
    if (child < 0) {
        const std::lock_guard<std::mutex> lock(ghostscript_mutex);
        const int code = run_ghostscript_here(args, messages);
        if (ran_out_of_memory(messages))
            end = run_end::out_of_memory;
        return code;
    }
    std::string request;
    for (const std::string& a : args)
        request.append(a).push_back('\0');
    // A worker that ended at once must not end this program with SIGPIPE.
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(channel, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(channel, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string reply;
    for (;;) {
        if (stop && stop()) {
            end = run_end::stopped;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            end = run_end::out_of_time;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd ready{channel, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 33)));
        if (polled < 0 && errno != EINTR)
            break;
        if (polled <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(channel, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the child has ended
        if (reply.size() < 65536)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel);
    if (end != run_end::finished)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (end != run_end::finished)
        return gs_error_Fatal;
    std::int32_t code = gs_error_Fatal;
    if (reply.size() >= sizeof code) {
        std::memcpy(&code, reply.data(), sizeof code);
        messages = reply.substr(sizeof code);
        if (ran_out_of_memory(messages))
            end = run_end::out_of_memory;
    } else {
        messages = WIFSIGNALED(status) ? "Ghostscript ended abnormally (signal " + std::to_string(WTERMSIG(status)) + ")"
                                       : std::string("Ghostscript ended abnormally");
    }
    return code;
}

// The pictures of a file that Ghostscript's pamcmyk32 or pgmraw device wrote, one a page,
// one after the other; false where the file is not that.
bool read_pictures(const std::string& bytes, std::vector<raster>& pictures)
{
    std::size_t at = 0;
    // The next blank-separated word of a header, comments ("#" to the line's end) skipped.
    const auto word = [&]() {
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
                ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        const std::size_t from = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        return bytes.substr(from, at - from);
    };
    const auto whole = [](const std::string& text) {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        return end != text.c_str() && *end == '\0' && value > 0 && value < 100000 ? static_cast<int>(value) : 0;
    };
    while (at < bytes.size()) {
        raster picture;
        const std::string magic = word();
        if (magic.empty())
            break;
        if (magic == "P7") {
            for (std::string key = word(); key != "ENDHDR"; key = word()) {
                if (key.empty())
                    return false;
                const std::string value = word();
                if (key == "WIDTH")
                    picture.width = whole(value);
                else if (key == "HEIGHT")
                    picture.height = whole(value);
                else if (key == "DEPTH")
                    picture.channels = whole(value);
                else if (key == "MAXVAL" && value != "255")
                    return false;
            }
        } else if (magic == "P5") {
            picture.width = whole(word());
            picture.height = whole(word());
            picture.channels = 1;
            if (word() != "255")
                return false;
        } else {
            return false;
        }
        ++at; // the one blank that ends the header
        const std::size_t size = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) *
                                 static_cast<std::size_t>(picture.channels);
        if (size == 0 || (picture.channels != 1 && picture.channels != 4) || at + size > bytes.size())
            return false;
        picture.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        pictures.push_back(std::move(picture));
    }
    return true;
}

// A block of pixels two renders of a page print otherwise in; `blank` where the first of
// them (the input's) has no ink there.
struct block_place {
    int x = 0, y = 0, width = 0, height = 0;
    bool blank = false;
};

// Where two renders of a page print otherwise: in blocks of `check.block` pixels a side,
// those where a plate's average differs by more than `check.most_difference` (at most
// `most_places` of them); renders of other sizes (more than a pixel either way for rounding)
// give one block of the whole page. Edges drawn a little otherwise (text drawn as outlines,
// an image brought down) stay within that; a colour that changed, a box that appeared, do not.
std::vector<block_place> places_printed_otherwise(const raster& a, const raster& b, const print_check& check,
                                                  std::size_t most_places = 64,
                                                  const std::function<bool(const block_place&)>& set_aside = {})
{
    if (a.channels != b.channels || a.channels < 1 || std::abs(a.width - b.width) > 1 ||
        std::abs(a.height - b.height) > 1)
        return {{0, 0, std::max(a.width, b.width), std::max(a.height, b.height), false}};
    std::vector<block_place> found;
    const int block = std::max(check.block, 1);
    const int most = check.most_difference;
    const int width = std::min(a.width, b.width);
    const int height = std::min(a.height, b.height);
    for (int by = 0; by < height; by += block)
        for (int bx = 0; bx < width; bx += block) {
            const int w = std::min(block, width - bx);
            const int h = std::min(block, height - by);
            for (int c = 0; c < a.channels; ++c) {
                long difference = 0;
                for (int y = by; y < by + h; ++y)
                    for (int x = bx; x < bx + w; ++x)
                        difference += static_cast<long>(a.at(x, y)[c]) - static_cast<long>(b.at(x, y)[c]);
                if (std::labs(difference) > static_cast<long>(most) * w * h) {
                    // Ink is 0 on a plate, 255 in grey, where nothing is drawn.
                    const int none = a.channels == 1 ? 255 : 0;
                    bool blank = true;
                    for (int y = by; y < by + h && blank; ++y)
                        for (int x = bx; x < bx + w && blank; ++x)
                            for (int k = 0; k < a.channels && blank; ++k)
                                blank = std::abs(a.at(x, y)[k] - none) <= 2;
                    if (set_aside && set_aside({bx, by, w, h, blank}))
                        break;
                    found.push_back({bx, by, w, h, blank});
                    if (found.size() >= most_places)
                        return found;
                    break;
                }
            }
        }
    return found;
}

// What the input draws where a page prints otherwise: text (missing or moved), else an
// image, else a drawing. Where the input draws nothing, what appeared there is counted as a
// drawing only when nothing else changed (text moved appears where it went). Places are in
// pixels at `dpi`, the boxes in points.
unsigned changes_at(const std::vector<block_place>& places, const page_renderer::content_boxes& content, double dpi)
{
    const auto overlaps =
        [](const std::vector<page_renderer::content_boxes::box>& boxes, double x0, double y0, double x1, double y1) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const page_renderer::content_boxes::box& b) {
            return b.x0 < x1 && x0 < b.x1 && b.y0 < y1 && y0 < b.y1;
        });
    };
    unsigned changes = 0;
    bool appeared = false;
    const double points = 72.0 / dpi;
    for (const block_place& p : places) {
        const double x0 = p.x * points, y0 = p.y * points;
        const double x1 = (p.x + p.width) * points, y1 = (p.y + p.height) * points;
        if (overlaps(content.text, x0, y0, x1, y1))
            changes |= text_changed;
        else if (overlaps(content.images, x0, y0, x1, y1))
            changes |= image_changed;
        else if (p.blank)
            appeared = true;
        else
            changes |= drawing_changed;
    }
    return changes == print_alike && appeared ? drawing_changed : changes;
}

// Glyphs whose font is at least this tall (in points) are judged as marks of their own: the
// outlines Ghostscript makes of them may lie a fraction of a percent of their size away
// from the font's own (its TrueType outlines come out a little smaller), which on a glyph an
// inch tall or more is more than the finer blocks allow of an edge.
constexpr double large_glyph_points = 72;
// A large glyph whose ink moved by this much (in points) or more, beside what a glyph drawn
// a little larger or smaller from its origin moves, or whose ink grew or shrank by more than
// this share, prints otherwise.
constexpr double large_glyph_move = 0.8;
constexpr double large_glyph_ink = 0.02;

using content_box = page_renderer::content_boxes::box;
using content_glyph = page_renderer::content_boxes::glyph;

// The large glyphs of `content`, their boxes widened by a point and a half on every side (so
// a glyph moved by a point stays within its box), and the boxes of its other glyphs.
void glyphs_by_size(const page_renderer::content_boxes& content, std::vector<content_glyph>& large,
                    std::vector<content_box>& small)
{
    constexpr double margin = 1.5;
    for (const content_glyph& g : content.glyphs)
        if (g.at.y1 - g.at.y0 >= large_glyph_points)
            large.push_back({{g.at.x0 - margin, g.at.y0 - margin, g.at.x1 + margin, g.at.y1 + margin}, g.x, g.y});
        else
            small.push_back(g.at);
}

// Whether `place` (pixels at `dpi`) overlaps one of `boxes` (points).
template <typename Boxes, typename Box_of>
bool place_overlaps(const block_place& place, const Boxes& boxes, double dpi, Box_of box_of)
{
    const double points = 72.0 / dpi;
    const double x0 = place.x * points, y0 = place.y * points;
    const double x1 = (place.x + place.width) * points, y1 = (place.y + place.height) * points;
    return std::any_of(boxes.begin(), boxes.end(), [&](const auto& item) {
        const content_box& b = box_of(item);
        return b.x0 < x1 && x0 < b.x1 && b.y0 < y1 && y0 < b.y1;
    });
}

// The pixels of a render `width` x `height` at `pixels` a point that box `b` (points) covers,
// widened by `widen` pixels on every side, kept within the render (a box may lie far off the
// page, or at no number).
struct pixel_box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

pixel_box pixels_of(const content_box& b, double pixels, int width, int height, int widen = 0)
{
    const auto within = [](double at, int most) {
        return std::isfinite(at) ? static_cast<int>(std::clamp(at, 0.0, static_cast<double>(most))) : 0;
    };
    return {within(std::floor(b.x0 * pixels) - widen, width), within(std::floor(b.y0 * pixels) - widen, height),
            within(std::ceil(b.x1 * pixels) + widen, width), within(std::ceil(b.y1 * pixels) + widen, height)};
}

// The ink of a render within a box of pixels: its sum over the plates (or the grey's
// darkness) and where its centre of weight lies.
struct ink_weight {
    double mass = 0, x = 0, y = 0;
};

ink_weight ink_within(const raster& r, int x0, int y0, int x1, int y1)
{
    ink_weight ink;
    for (int y = std::max(y0, 0); y < std::min(y1, r.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, r.width); ++x) {
            const std::uint8_t* p = r.at(x, y);
            double v = 0;
            if (r.channels == 1)
                v = 255 - p[0];
            else
                for (int c = 0; c < r.channels; ++c)
                    v += p[c];
            ink.mass += v;
            ink.x += v * (x + 0.5);
            ink.y += v * (y + 0.5);
        }
    if (ink.mass > 0) {
        ink.x /= ink.mass;
        ink.y /= ink.mass;
    }
    return ink;
}

// The places of the large glyphs (of `large`, points) that two renders at `dpi` print
// otherwise: a glyph whose ink grew or shrank by more than large_glyph_ink of it, or whose
// ink moved by large_glyph_move or more beside where the same glyph drawn from its origin at
// the size its ink gives would have it. An edge drawn a little otherwise does neither.
std::vector<block_place> large_glyphs_printed_otherwise(const raster& a, const raster& b,
                                                        const std::vector<content_glyph>& large, double dpi)
{
    std::vector<block_place> found;
    if (a.channels != b.channels || a.width != b.width || a.height != b.height)
        return found;
    const double pixels = dpi / 72.0;
    for (const content_glyph& g : large) {
        const auto [x0, y0, x1, y1] = pixels_of(g.at, pixels, a.width, a.height);
        if (x1 <= x0 || y1 <= y0)
            continue;
        const ink_weight before = ink_within(a, x0, y0, x1, y1), after = ink_within(b, x0, y0, x1, y1);
        const double most = std::max(before.mass, after.mass);
        if (most < 255 * 4) // less ink than four pixels: nothing of a large glyph
            continue;
        bool otherwise = before.mass <= 0 || after.mass <= 0 ||
                         std::abs(before.mass - after.mass) > large_glyph_ink * most;
        if (!otherwise) {
            // Drawn larger or smaller by `scale` from its origin, the glyph's ink would be here.
            const double scale = std::sqrt(after.mass / before.mass);
            const double ox = g.x * pixels, oy = g.y * pixels;
            const double x = ox + scale * (before.x - ox), y = oy + scale * (before.y - oy);
            otherwise = std::hypot(after.x - x, after.y - y) >= large_glyph_move * pixels;
        }
        if (otherwise)
            found.push_back({x0, y0, x1 - x0, y1 - y0, false});
    }
    return found;
}

// Where two renders of a page print otherwise, in blocks as `blocks` gives them, where the
// input draws large glyphs judged as marks of their own: the blocks that lie among large
// glyphs (of `large`) and no smaller text (`small`) are set aside, and each large glyph is
// judged by its ink instead (large_glyphs_printed_otherwise).
std::vector<block_place> places_beside_large_glyphs(const raster& before, const raster& after,
                                                    const print_check& blocks,
                                                    const std::vector<content_glyph>& large,
                                                    const std::vector<content_box>& small)
{
    const auto among_large_glyphs = [&](const block_place& p) {
        return place_overlaps(p, large, blocks.dpi, [](const content_glyph& g) -> const content_box& { return g.at; }) &&
               !place_overlaps(p, small, blocks.dpi, [](const content_box& b) -> const content_box& { return b; });
    };
    std::vector<block_place> places = places_printed_otherwise(before, after, blocks, 64, among_large_glyphs);
    const std::vector<block_place> glyphs = large_glyphs_printed_otherwise(before, after, large, blocks.dpi);
    places.insert(places.end(), glyphs.begin(), glyphs.end());
    return places;
}

using picture_placed = page_renderer::picture_placed;

// Whether a place of `shown` or `printed` (pixels at `dpi`) lies on a picture of `content`.
bool meets_pictures(const std::vector<block_place>& shown, const std::vector<block_place>& printed,
                    const page_renderer::content_boxes& content, double dpi)
{
    const auto on_picture = [&](const block_place& p) {
        return place_overlaps(p, content.images, dpi, [](const content_box& b) -> const content_box& { return b; });
    };
    return std::any_of(shown.begin(), shown.end(), on_picture) ||
           std::any_of(printed.begin(), printed.end(), on_picture);
}

// Two pictures are placed alike when each corner of the one's unit square, and of the part
// of it its clips leave, lies within this (in points) of the other's: the rounding of the
// numbers Ghostscript writes, far under the point a mark may not move.
constexpr double pictures_placed_within = 0.1;

// The boxes (points) of what prints of the pictures of `before` that `after` draws alike: a
// picture of the same fingerprint (the same decoded samples and mask, drawn at the same
// opacity in the same groups) placed and clipped alike. A picture without a fingerprint has
// none like it.
std::vector<content_box> pictures_drawn_alike(const std::vector<picture_placed>& before,
                                              const std::vector<picture_placed>& after)
{
    std::multimap<std::uint64_t, const picture_placed*> by_samples;
    for (const picture_placed& p : after)
        if (p.samples != 0)
            by_samples.emplace(p.samples, &p);
    const auto corner = [](const picture_placed& p, double u, double v) {
        return std::pair{p.a * u + p.c * v + p.e, p.b * u + p.d * v + p.f};
    };
    const auto placed_alike = [&](const picture_placed& p, const picture_placed& other) {
        for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
            const auto [x0, y0] = corner(p, u, v);
            const auto [x1, y1] = corner(other, u, v);
            if (!(std::hypot(x1 - x0, y1 - y0) <= pictures_placed_within))
                return false;
        }
        const content_box &a = p.shown, &b = other.shown;
        return std::abs(a.x0 - b.x0) <= pictures_placed_within && std::abs(a.y0 - b.y0) <= pictures_placed_within &&
               std::abs(a.x1 - b.x1) <= pictures_placed_within && std::abs(a.y1 - b.y1) <= pictures_placed_within;
    };
    std::vector<content_box> alike;
    for (const picture_placed& p : before) {
        if (p.samples == 0)
            continue;
        const auto [from, to] = by_samples.equal_range(p.samples);
        const bool found = std::any_of(from, to, [&](const auto& other) { return placed_alike(p, *other.second); });
        const content_box& box = p.shown;
        if (found && std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1))
            alike.push_back(box);
    }
    return alike;
}

// A picture drawn alike on both sides may still be drawn a pixel wider or narrower, its
// edges fitted to the pixel grid from numbers that differ in their last digit (MuPDF widens
// an image to whole pixels, so a picture of a pixel and a half covers two or three), which
// shifts its samples by up to a pixel. Within the boxes `alike` (points at `dpi`) widened by
// a pixel, and outside the glyphs of `glyphs`, each plate of `after` is set to `before`'s
// where either lies within what the other has in the pixels around it: what a shift of a
// pixel at most explains. A picture whose pixels changed, a part of it cut away or faded,
// still prints otherwise.
void forgive_picture_shifts(const raster& before, raster& after, const std::vector<content_box>& alike,
                            const std::vector<content_glyph>& glyphs, double dpi)
{
    if (before.width != after.width || before.height != after.height || before.channels != after.channels)
        return;
    const int width = before.width, height = before.height;
    const double pixels = dpi / 72.0;
    const auto index = [width](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    };
    std::vector<bool> inside(index(0, height), false);
    const auto mark = [&](const content_box& b, bool on) {
        const auto [x0, y0, x1, y1] = pixels_of(b, pixels, width, height, on ? 1 : 0);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                inside[index(x, y)] = on;
    };
    for (const content_box& b : alike)
        mark(b, true);
    for (const content_glyph& g : glyphs)
        mark(g.at, false);
    const raster drawn = after; // as it was drawn, for the pixels around each
    // The least and most of plate `c` of `r` in the pixels around (x, y), itself included.
    const auto around = [&](const raster& r, int x, int y, int c) {
        int least = 255, most = 0;
        for (int v = std::max(y - 1, 0); v <= std::min(y + 1, height - 1); ++v)
            for (int u = std::max(x - 1, 0); u <= std::min(x + 1, width - 1); ++u) {
                least = std::min<int>(least, r.at(u, v)[c]);
                most = std::max<int>(most, r.at(u, v)[c]);
            }
        return std::pair{least, most};
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!inside[index(x, y)])
                continue;
            for (int c = 0; c < before.channels; ++c) {
                const int was = before.at(x, y)[c], is = drawn.at(x, y)[c];
                if (was == is)
                    continue;
                const auto [least_before, most_before] = around(before, x, y, c);
                const auto [least_after, most_after] = around(drawn, x, y, c);
                if ((is >= least_before && is <= most_before) || (was >= least_after && was <= most_after))
                    after.pixels[index(x, y) * static_cast<std::size_t>(after.channels) + static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>(was);
            }
        }
}

// A CMYK picture in grey by the plain formula (black less the plates' weighted sum), as
// the optimiser's grey is made.
raster grey_of_plates(const raster& plates)
{
    raster grey;
    grey.width = plates.width;
    grey.height = plates.height;
    grey.channels = 1;
    grey.pixels.reserve(static_cast<std::size_t>(plates.width) * static_cast<std::size_t>(plates.height));
    for (int y = 0; y < plates.height; ++y)
        for (int x = 0; x < plates.width; ++x) {
            const std::uint8_t* p = plates.at(x, y);
            const double ink = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] + p[3];
            grey.pixels.push_back(static_cast<std::uint8_t>(255 - std::lround(std::min(ink, 255.0))));
        }
    return grey;
}

// A picture at half its resolution, by the engine's area average.
raster halved(const raster& picture)
{
    raster half;
    half.width = std::max(picture.width / 2, 1);
    half.height = std::max(picture.height / 2, 1);
    half.channels = picture.channels;
    const std::size_t row = static_cast<std::size_t>(half.width) * static_cast<std::size_t>(half.channels);
    half.pixels.resize(row * static_cast<std::size_t>(half.height) + 1); // the scaler writes one more sample
    area_scaler scaler(picture.pixels.data(), picture.width, picture.height, picture.channels,
                       static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.channels),
                       half.width, half.height);
    for (int y = 0; y < half.height; ++y)
        scaler.row(y, half.pixels.data() + row * static_cast<std::size_t>(y));
    half.pixels.pop_back();
    return half;
}

// Pages `first` to `last` of `file` as Ghostscript prints them (the annotations that print
// drawn): CMYK plates or grey, drawn at twice the check's resolution and brought down to it,
// so that the hinting that Ghostscript gives glyphs at small sizes (stems snapped to whole
// pixels) weighs no more than an edge does.
bool ghostscript_pictures(const std::filesystem::path& file, int first, int last, const print_check& check,
                          std::vector<raster>& pictures, std::string& error)
{
    std::error_code code;
    const auto target = temporary_beside(std::filesystem::temp_directory_path() / (std::string(scratch_prefix) + "check.pnm"));
    std::vector<std::string> args = {
        "vexa-check", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-dQUIET",
        check.grey ? "-sDEVICE=pgmraw" : "-sDEVICE=pamcmyk32", "-r" + number(2 * check.dpi), "-dTextAlphaBits=4",
        "-dGraphicsAlphaBits=4", "-dFirstPage=" + std::to_string(first), "-dLastPage=" + std::to_string(last),
        "-dPrinted", // the annotations that print, and optional content as it prints
        "-sOutputFile=" + escape_percent(target.string()),
        // Fills cover what their outlines cover: Ghostscript otherwise widens every fill by
        // a third of a pixel, which at these resolutions makes small text drawn as outlines
        // look far bolder than the same text drawn in its font.
        "-c", "0 0 .setfilladjust2", "-f", std::filesystem::absolute(file).string(),
    };
    if (check.grey) // grey by the plain formulas, as the optimiser made it
        args.insert(args.begin() + 5, "-dUseFastColor=true");
    const double seconds = (check.time_limit_seconds > 0
                                ? check.time_limit_seconds
                                : default_time_limit(last - first + 1, std::filesystem::file_size(file, code))) *
                           optimiser_time_scale;
    std::string messages;
    run_end end = run_end::finished;
    const int result = run_ghostscript(args, messages, check.stop,
                                       std::chrono::milliseconds(static_cast<long long>(std::max(seconds, 0.0) * 1000.0)),
                                       end);
    std::string bytes;
    const bool read = end == run_end::finished && result >= 0 && read_whole_file(target, bytes);
    std::filesystem::remove(target, code);
    if (end == run_end::stopped) {
        error = "cancelled";
        return false;
    }
    std::vector<raster> printed;
    if (!read || !read_pictures(bytes, printed) || printed.size() != static_cast<std::size_t>(last - first + 1)) {
        error = "Ghostscript could not print " + file.filename().string() +
                (end == run_end::out_of_time     ? std::string(" in time")
                 : end == run_end::out_of_memory ? " within the " + std::to_string(ghostscript_memory_kib / 1024) +
                                                       " MB of memory it may take"
                                                 : std::string());
        return false;
    }
    for (const raster& picture : printed)
        pictures.push_back(halved(picture));
    return true;
}

// Ghostscript's renders of pages `first` to `last` of a file, made in a worker of their own.
struct render_job {
    std::filesystem::path file;
    int first = 1, last = 1;
    std::vector<raster> pictures;
    std::string error;
    bool ok = false;
};

// Runs the Ghostscript renders of `jobs` at once, each in a worker process of its own; the
// calling thread meanwhile runs `meanwhile` (false: it failed, and the renders are stopped)
// and then asks `check.stop` until every render has ended. True when all were made.
bool render_at_once(std::vector<render_job>& jobs, const print_check& check, const std::function<bool()>& meanwhile,
                    std::string& error)
{
    std::atomic<bool> abandon{false};
    std::mutex lock;
    std::condition_variable ended;
    std::size_t running = 0;
    print_check each = check;
    each.stop = [&abandon] { return abandon.load(); };
    const auto render = [&](render_job& job) {
        job.ok = ghostscript_pictures(job.file, job.first, job.last, each, job.pictures, job.error);
    };
    std::vector<std::thread> threads;
    std::vector<render_job*> here; // those no thread could be started for
    for (render_job& job : jobs) {
        try {
            {
                const std::lock_guard<std::mutex> counting(lock);
                ++running;
            }
            threads.emplace_back([&, job = &job] {
                render(*job);
                const std::lock_guard<std::mutex> counting(lock);
                --running;
                ended.notify_all();
            });
        } catch (const std::system_error&) {
            const std::lock_guard<std::mutex> counting(lock);
            --running;
            here.push_back(&job);
        }
    }
    bool stopped = false, failed = false;
    if (!meanwhile()) {
        failed = true;
        abandon = true;
    }
    {
        std::unique_lock<std::mutex> waiting(lock);
        while (running > 0) {
            ended.wait_for(waiting, std::chrono::milliseconds(30));
            if (!abandon && check.stop && check.stop()) {
                stopped = true;
                abandon = true;
            }
        }
    }
    for (std::thread& t : threads)
        t.join();
    if (!abandon)
        for (render_job* job : here) {
            print_check asked = check;
            job->ok = ghostscript_pictures(job->file, job->first, job->last, asked, job->pictures, job->error);
            if (!job->ok && job->error == "cancelled")
                stopped = true;
        }
    if (stopped) {
        error = "cancelled";
        return false;
    }
    if (failed)
        return false;
    for (const render_job& job : jobs)
        if (!job.ok) {
            error = job.error;
            return false;
        }
    return true;
}

} // namespace

std::string print_change_text(unsigned changes)
{
    std::string text;
    const auto add = [&](unsigned change, const char* words) {
        if (changes & change)
            text += (text.empty() ? "" : "; ") + std::string(words);
    };
    add(image_changed, "an image changed");
    add(drawing_changed, "a drawing changed");
    add(text_changed, "text missing or moved");
    add(colour_kept, "colour where grey was asked");
    return text;
}

namespace {

constexpr int check_batch = 25; // pages a Ghostscript render holds at a time

// A renderer of the check: pages as they print (the annotations that print drawn), colours
// by the plain formulas where grey was asked, as the optimiser made them; text drawn as
// its glyphs' outlines where MuPDF would draw it otherwise than those outlines print as
// paths (large glyphs, which its cache of glyphs places at a whole pixel, and stroked
// ones, which it strokes thinner).
bool open_for_check(page_renderer& renderer, const std::filesystem::path& file, const print_check& check)
{
    renderer.set_as_printed(true);
    if (!renderer.open(file))
        return false;
    if (check.grey)
        renderer.set_colour_management(false);
    renderer.set_text_as_outlines(true);
    return true;
}

// One file's side of a batch of the check: its MuPDF renderer, the pages MuPDF drew and
// those Ghostscript printed.
struct check_side {
    std::filesystem::path file;
    page_renderer* renderer = nullptr;
    check_renders renders;
};

// Renders pages `first` to `last` of each side: Ghostscript each side in as many parts as
// there are cores for them, all at once, while MuPDF renders them here.
bool render_batch(std::vector<check_side*>& sides, int first, int last, const print_check& check, std::string& error)
{
    const int count = last - first + 1;
    const int parts = std::min(std::max(1, usable_cores() / 2), count);
    std::vector<render_job> jobs;
    for (const check_side* side : sides)
        for (int part = 0; part < parts; ++part) {
            render_job job;
            job.file = side->file;
            job.first = first + part * count / parts;
            job.last = first + (part + 1) * count / parts - 1;
            jobs.push_back(std::move(job));
        }
    std::string shown_error;
    // MuPDF's own grey render paints a page that names a spot colour too dark (every
    // process colour on it too): grey is taken from its plates instead.
    const auto render_here = [&] {
        for (int page = first; page <= last; ++page)
            for (check_side* side : sides) {
                if (check.stop && check.stop()) {
                    shown_error = "cancelled";
                    return false;
                }
                auto picture = side->renderer->render(page, check.dpi, pixel_format::cmyk);
                if (!picture) {
                    shown_error = side->renderer->last_error();
                    return false;
                }
                side->renders.shown.push_back(check.grey ? grey_of_plates(*picture) : std::move(*picture));
            }
        return true;
    };
    if (!render_at_once(jobs, check, render_here, error)) {
        if (!shown_error.empty())
            error = shown_error;
        return false;
    }
    for (render_job& job : jobs) {
        if (job.pictures.size() != static_cast<std::size_t>(job.last - job.first + 1)) {
            error = "Ghostscript could not print " + job.file.filename().string();
            return false;
        }
        for (check_side* side : sides)
            if (side->file == job.file)
                for (raster& picture : job.pictures)
                    side->renders.printed.push_back(std::move(picture));
    }
    for (check_side* side : sides) {
        side->renders.first = first;
        side->renders.last = last;
    }
    return true;
}

} // namespace

int check_renders_ahead(int pages)
{
    return std::min(pages, check_batch);
}

bool render_for_check(const std::filesystem::path& file, int last, const print_check& check, check_renders& renders,
                      std::string* error)
{
    std::string reason;
    try {
        page_renderer renderer;
        if (!open_for_check(renderer, file, check)) {
            reason = renderer.last_error();
        } else {
            check_side side{file, &renderer, {}};
            std::vector<check_side*> sides{&side};
            if (render_batch(sides, 1, std::min(last, renderer.page_count()), check, reason)) {
                renders = std::move(side.renders);
                return true;
            }
        }
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (error)
        *error = reason;
    return false;
}

std::vector<unsigned> pages_print_alike(const std::filesystem::path& before, const std::filesystem::path& after,
                                        const print_check& check, std::string* error, check_renders* ahead)
{
    std::string reason;
    const auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return std::vector<unsigned>{};
    };
    try {
        page_renderer first_renderer, second_renderer;
        if (!open_for_check(first_renderer, before, check))
            return fail(first_renderer.last_error());
        if (!open_for_check(second_renderer, after, check))
            return fail(second_renderer.last_error());
        const int pages = first_renderer.page_count();
        if (pages != second_renderer.page_count())
            return fail("the optimised file has " + std::to_string(second_renderer.page_count()) + " pages, not " +
                        std::to_string(pages));
        std::vector<unsigned> changes(static_cast<std::size_t>(pages), print_alike);
        for (int first = 1; first <= pages; first += check_batch) {
            const int last = std::min(pages, first + check_batch - 1);
            check_side one{before, &first_renderer, {}}, other{after, &second_renderer, {}};
            std::vector<check_side*> sides{&other};
            // The input's renders made ahead, while Ghostscript rewrote it.
            if (ahead && ahead->first == first && ahead->last == last &&
                ahead->shown.size() == static_cast<std::size_t>(last - first + 1) &&
                ahead->printed.size() == ahead->shown.size())
                one.renders = std::move(*ahead);
            else
                sides.insert(sides.begin(), &one);
            if (!render_batch(sides, first, last, check, reason))
                return fail(reason);
            for (int page = first; page <= last; ++page) {
                if (check.stop && check.stop())
                    return fail("cancelled");
                const std::size_t i = static_cast<std::size_t>(page - first);
                const raster& shown_before = one.renders.shown[i];
                const raster& printed_before = one.renders.printed[i];
                raster &shown_after = other.renders.shown[i], &printed_after = other.renders.printed[i];
                print_check finer = check;
                finer.block = check.shown_block > 0 ? check.shown_block : check.block;
                finer.most_difference = check.shown_block > 0 ? check.shown_most_difference : check.most_difference;
                std::vector<block_place> places = places_printed_otherwise(shown_before, shown_after, finer);
                std::vector<block_place> printed = places_printed_otherwise(printed_before, printed_after, check);
                if (places.empty() && printed.empty())
                    continue;
                // What changed is told by what the input draws there.
                const auto content = first_renderer.content_of(page);
                // Where pictures lie, those drawn alike on both sides are judged by what they
                // hold and where they are placed: their shift by a pixel at most in the
                // renders is no change.
                if (content && !content->images.empty() && meets_pictures(places, printed, *content, check.dpi)) {
                    const auto pictures_before = first_renderer.pictures_of(page);
                    const auto pictures_after = second_renderer.pictures_of(page);
                    const std::vector<content_box> alike = pictures_before && pictures_after
                                                               ? pictures_drawn_alike(*pictures_before, *pictures_after)
                                                               : std::vector<content_box>{};
                    if (!alike.empty()) {
                        forgive_picture_shifts(shown_before, shown_after, alike, content->glyphs, check.dpi);
                        forgive_picture_shifts(printed_before, printed_after, alike, content->glyphs, check.dpi);
                        places = places_printed_otherwise(shown_before, shown_after, finer);
                        printed = places_printed_otherwise(printed_before, printed_after, check);
                        if (places.empty() && printed.empty())
                            continue;
                    }
                }
                std::vector<content_glyph> large;
                std::vector<content_box> small;
                if (content)
                    glyphs_by_size(*content, large, small);
                if (!large.empty()) {
                    // MuPDF's renders keep the check's own blocks everywhere.
                    if (!places.empty()) {
                        places = places_beside_large_glyphs(shown_before, shown_after, finer, large, small);
                        if (check.shown_block > 0) {
                            const std::vector<block_place> coarse =
                                places_printed_otherwise(shown_before, shown_after, check);
                            places.insert(places.end(), coarse.begin(), coarse.end());
                        }
                    }
                    if (!printed.empty())
                        printed = places_beside_large_glyphs(printed_before, printed_after, check, large, small);
                }
                places.insert(places.end(), printed.begin(), printed.end());
                if (places.empty())
                    continue;
                changes[static_cast<std::size_t>(page - 1)] =
                    content ? changes_at(places, *content, check.dpi) : drawing_changed;
            }
        }
        return changes;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

double default_time_limit(int pages, std::uintmax_t file_bytes)
{
    return 60.0 + std::min(2.0 * std::max(pages, 0), static_cast<double>(file_bytes) / 10240.0);
}

double optimiser_time_scale = 1.0;

void remove_stale_scratch()
{
    std::error_code no_folder;
    if (const auto scratch = std::filesystem::temp_directory_path(no_folder); !no_folder)
        remove_stale_temporaries(scratch, {}, scratch_prefix, true);
}

bool optimise_file(const std::filesystem::path& input, const std::filesystem::path& output,
                   const optimiser_settings& settings, std::string* error)
{
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    try {
        std::error_code code;
        if (!std::filesystem::is_regular_file(input, code))
            return fail("cannot open " + input.string() + ": the file does not exist");
        // Ghostscript makes a file out of almost anything, so the input is checked first and
        // the output must keep every page.
        page_renderer reader;
        if (!reader.open(input))
            return fail(reader.last_error());
        const int pages = reader.page_count();
        reader.close();
        if (pages < 1)
            return fail("cannot optimise " + input.string() + ": the file has no pages");
        // Absolute names never start with "-", so Ghostscript cannot take one for an option.
        const auto source = std::filesystem::absolute(input);
        const auto target = std::filesystem::absolute(output);
        const auto temporary = temporary_beside(target);
        auto args = arguments(source, temporary, settings);
        std::string messages;
        const double seconds =
            (settings.time_limit_seconds > 0 ? settings.time_limit_seconds
                                             : default_time_limit(pages, std::filesystem::file_size(source, code))) *
            optimiser_time_scale;
        run_end end = run_end::finished;
        const int result = run_ghostscript(
            args, messages, settings.stop,
            std::chrono::milliseconds(static_cast<long long>(std::max(seconds, 0.0) * 1000.0)), end);
        if (end != run_end::finished) {
            std::filesystem::remove(temporary, code);
            if (end == run_end::stopped)
                return fail("cannot optimise " + input.string() + ": cancelled");
            if (end == run_end::out_of_memory)
                return fail("cannot optimise " + input.string() + ": Ghostscript needed more than the " +
                            std::to_string(ghostscript_memory_kib / 1024) + " MB of memory it may take");
            char limit_text[32];
            std::snprintf(limit_text, sizeof limit_text, "%.0f", seconds);
            return fail("cannot optimise " + input.string() + ": Ghostscript did not finish within " + limit_text +
                        " seconds and was stopped");
        }
        const bool written = std::filesystem::file_size(temporary, code) > 0 && !code;
        if (result < 0 || !written) {
            std::filesystem::remove(temporary, code);
            while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r'))
                messages.pop_back();
            return fail("cannot optimise " + input.string() + " (Ghostscript error " + std::to_string(result) + ")" +
                        (messages.empty() ? "" : ": " + messages));
        }
        if (!reader.open(temporary) || reader.page_count() != pages) {
            reader.close();
            std::filesystem::remove(temporary, code);
            return fail("cannot optimise " + input.string() + ": the optimised file is incomplete" +
                        (messages.empty() ? "" : ": " + messages));
        }
        reader.close();
        std::filesystem::rename(temporary, target, code);
        if (code) {
            std::filesystem::remove(temporary, code);
            return fail("cannot write " + output.string() + ": " + code.message());
        }
        return true;
    } catch (const std::exception& e) {
        return fail(std::string("cannot optimise ") + input.string() + ": " + e.what());
    }
}

} // namespace engine

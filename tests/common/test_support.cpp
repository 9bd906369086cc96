/*
 * Gives the tests their common tools: throwaway folders, ways to run other programs and judge
 * their output, writers of small PDF files and encoded streams, and limits put on the process for
 * a while. Calls to outside programs mostly go through one QProcess helper; the measured run and
 * the child-process helper fork by themselves. The PDF writers build on one function that lays out
 * objects and their cross-reference table and can shift its offsets on request. Changes to the
 * running process are either undone afterwards or meant to be made in a forked child, where they
 * end with it.
 */
#include "common/test_support.h"

#include <clocale>
#include <csignal>
#include <sched.h>
#include <sys/resource.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>

namespace vexa_test {

// Makes a folder that did not exist before, so that the destructor can delete the whole of it
// without touching anybody else's files. Throws after 100 names without success.
temp_dir::temp_dir()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("vexa-test-" + std::to_string(rd()));
        std::error_code ec;
        // An existing folder of that name makes this answer false, which leads to another random
        // number instead of a folder shared with another test.
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

temp_dir::~temp_dir()
{
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {

// Gives up, for this process and every program it runs from now on, the powers by which a
// process reads, writes and enters what a file's mode forbids; the user stays the same.
// Only system calls: it runs between fork and exec. 0, or the errno of the call that failed.
int give_up_file_mode_powers()
{
    // Without this a program root runs gets every power back as it starts.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return errno;
    // Version 3 of this interface splits the 64 capability bits over two 32-bit structures; the 0
    // means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, sets) != 0)
        return errno;
    // Starts from the sets just read, so every other capability stays as it was. A power's number
    // picks the structure and the bit: CAP_DAC_READ_SEARCH is 2, so it is bit 1 << 2 = 4 of
    // sets[0].
    for (const int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        __user_cap_data_struct& set = sets[power / 32];
        const auto bit = static_cast<__u32>(1u << (power % 32));
        set.effective &= ~bit;
        // Dropped from the permitted set as well, since a power left there could be raised into
        // the effective set again.
        set.permitted &= ~bit;
        set.inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, sets) == 0 ? 0 : errno;
}

// Runs argv[0] with the remaining entries as its arguments, no shell between, and collects
// standard output and error in one text. An empty argv or a program that does not start gives the
// result as it was constructed. A program ended by a signal has exit code -1.
command_result run_process(const std::vector<std::string>& argv, int timeout_ms, bool as_plain_user)
{
    command_result result;
    if (argv.empty())
        return result;
    QProcess process;
    // The modifier runs in the child between fork and exec, so the test process keeps its own
    // powers. If they cannot be given up, the child ends with 77 rather than run the program with
    // them; _exit skips the exit handlers copied from the parent.
    if (as_plain_user)
        process.setChildProcessModifier([] {
            if (give_up_file_mode_powers() != 0)
                _exit(77);
        });
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    process.start(QString::fromStdString(argv[0]), args);
    if (!process.waitForStarted(10000))
        return result;
    process.waitForFinished(timeout_ms);
    result.output = process.readAll().toStdString();
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace

command_result run_command(const std::vector<std::string>& argv, int timeout_ms)
{
    return run_process(argv, timeout_ms, false);
}

// Names only, without descending into subfolders. Sorted because a directory is listed in no
// particular order, which would make comparisons differ between machines.
std::vector<std::string> folder_entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Answers an empty text when programs can be run without the powers, and otherwise the reason why
// not. The trial takes place in a child because a process cannot take back the powers it has given
// up.
std::string plain_user::unavailable(const std::filesystem::path& program)
{
    const temp_dir folder;
    const std::filesystem::path closed = folder / "closed";
    // The temporary stream is closed at the end of this statement, so the text is written before
    // the next line takes all permissions away.
    std::ofstream(closed) << "closed";
    std::filesystem::permissions(closed, std::filesystem::perms::none);
    const child_result tried = in_child([&]() -> std::string {
        if (const int why = give_up_file_mode_powers(); why != 0)
            return std::string("the system does not let a process give up the powers that pass file modes by (") +
                   std::strerror(why) + ")";
        if (const int fd = ::open(closed.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            ::close(fd);
            return "a file of mode 000 can still be read here without the powers that pass file modes by";
        }
        if (::access(program.c_str(), X_OK) != 0)
            return program.string() + " cannot be run without the powers that pass file modes by (" +
                   std::strerror(errno) + "): a folder on its way is closed to this user";
        return {};
    });
    // The child ends with 0 once its text has been handed over, even when that text is a reason;
    // another code means that the trial itself did not take place.
    if (tried.exit_code != 0)
        return "no child process could be started to try a run without the powers that pass file modes by";
    return tried.text;
}

command_result plain_user::run(const std::vector<std::string>& argv, int timeout_ms)
{
    return run_process(argv, timeout_ms, true);
}

// Reads one number from this process's status, for example "VmRSS" from a line like "VmRSS:   5120
// kB" gives 5120. The colon in the key keeps a field from matching a longer name that begins
// alike. -1 when there is no such line.
long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

// Forks and waits by itself because wait4 reports the resources of this one child, whereas the
// usual total for children would hold the largest of all those run so far.
measured_command run_measured(const std::vector<std::string>& argv)
{
    measured_command result;
    if (argv.empty())
        return result;
    temp_dir dir;
    const std::string output = (dir.path() / "output").string();
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return result;
    if (child == 0) {
        // Standard output and error go to one file, read once the child has ended.
        std::FILE* out = std::fopen(output.c_str(), "w");
        // 127 is what a shell reports for a command it cannot run. _exit is used so that the child
        // does not flush buffers or run exit handlers inherited from the test program.
        if (!out || dup2(fileno(out), STDOUT_FILENO) < 0 || dup2(fileno(out), STDERR_FILENO) < 0)
            _exit(127);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return result;
    result.output = read_file(output);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peak_kib = usage.ru_maxrss; // KiB on Linux
    return result;
}

// Renders one page into separate ink plates and returns the bytes of each file by ink name; the
// map is empty when Ghostscript fails. The files are removed after reading, so the same folder can
// serve the next page.
std::map<std::string, std::string> ghostscript_plates(const std::filesystem::path& pdf,
                                                      const std::filesystem::path& folder, int dpi, int page,
                                                      std::string* messages)
{
    std::filesystem::create_directories(folder);
    const std::string p = std::to_string(page);
    // The date is kept out of the TIFF files so that two runs with equal plates give equal bytes.
    const auto r = run_command({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffsep",
                                "-r" + std::to_string(dpi), "-dFirstPage=" + p, "-dLastPage=" + p,
                                "-dTIFFDateTime=false", "-sOutputFile=" + (folder / "plate.tif").string(),
                                pdf.string()});
    if (messages)
        *messages = r.output;
    std::map<std::string, std::string> plates;
    if (r.exit_code != 0)
        return plates;
    // The composite is "plate.tif", each plate "plate(Name).tif".
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("plate(") && name.ends_with(").tif")) {
            // Cuts off "plate(" (6 characters) and ").tif" (5): "plate(Cyan).tif" has 15
            // characters, so 15 - 11 = 4 are kept, "Cyan".
            plates[name.substr(6, name.size() - 11)] = read_file(entry.path());
            std::filesystem::remove(entry.path());
        }
    }
    std::filesystem::remove(folder / "plate.tif");
    return plates;
}

// Lists the streams that name a filter but hold no bytes at all, each as a space and its object,
// such as " 12 0 R"; an empty text means there are none. Streams are left undecoded, so it is the
// stored data that is judged. Any non-zero exit of qpdf counts as unreadable.
std::string empty_filtered_streams(const std::filesystem::path& pdf)
{
    const auto json = run_command({"qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                                   "--decode-level=none", pdf.string()});
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.output));
    if (json.exit_code != 0 || !doc.isObject())
        return " unreadable";
    // The second element of the "qpdf" array maps object names to objects; the first holds general
    // data about the file.
    const QJsonObject objects = doc.object().value("qpdf").toArray().at(1).toObject();
    std::string found;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject s = it.value().toObject().value("stream").toObject();
        if (!s.isEmpty() && s.value("data").toString().isEmpty() && s.value("dict").toObject().contains("/Filter"))
            found += " " + it.key().mid(4).toStdString(); // "obj:N 0 R"
    }
    return found;
}

// An empty name returns the folder itself, since joining an empty path would add a trailing
// separator.
std::filesystem::path test_data(const std::string& name)
{
    std::filesystem::path p = VEXA_TEST_DATA_DIR;
    return name.empty() ? p : p / name;
}

int font_count(const std::filesystem::path& pdf)
{
    const auto result = run_command({"pdffonts", pdf.string()});
    if (result.exit_code != 0)
        return -1;
    std::istringstream lines(result.output);
    std::string line;
    int count = 0;
    bool table = false; // font rows follow the heading's rule of dashes
    while (std::getline(lines, line)) {
        if (table && !line.empty())
            ++count;
        // Set after the count above, so the rule of dashes is not itself counted as a font.
        table = table || line.rfind("---", 0) == 0;
    }
    return count;
}

// Returns the bytes unchanged. A file that cannot be opened gives an empty text, just as an empty
// file does.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits each line at its tabs and skips empty lines and those starting with '#'. Empty cells are
// kept: "a", two tabs and "b" give three cells, the middle one empty.
std::vector<std::vector<std::string>> table_rows(const std::filesystem::path& path)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(read_file(path));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string>& row = rows.emplace_back();
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            row.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
    }
    return rows;
}

// Empties the file identifier so that files differing only in it compare equal. The result is for
// comparison: its length changes, so offsets in it may no longer fit.
std::string read_pdf_without_id(const std::filesystem::path& path)
{
    static const std::regex id("/ID ?\\[<[0-9a-fA-F]*><[0-9a-fA-F]*>\\]");
    return std::regex_replace(read_file(path), id, "/ID []");
}

// Objects 1 and 2 are the catalog and the page tree; page p, from 0, is object 3 + 2p and its
// content 4 + 2p, so two pages use 3 to 6. The numbers written here must match the order in which
// the objects are pushed. Each path ends in "n" and paints nothing.
std::string lined_pdf(int pages, int lines, pdf_damage damage)
{
    std::string content;
    for (int i = 0; i < lines; ++i)
        content += "0 0 m 1 1 l n\n";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int p = 0; p < pages; ++p)
        kids += std::to_string(3 + 2 * p) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int p = 0; p < pages; ++p) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                          std::to_string(4 + 2 * p) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    return classic_pdf(objects, damage == pdf_damage::object_offsets ? 7 : 0, damage == pdf_damage::startxref ? 3 : 0);
}

// Each call moves the time on by one step and returns it, so the first answer is one step after
// the clock's epoch. Copies of the function share the same time through the pointer.
std::function<std::chrono::steady_clock::time_point()> stepping_clock(std::chrono::microseconds step)
{
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    return [now, step] { return *now += step; };
}

// Puts the filter type in front of each row, as PNG predictors expect. The type is the byte value
// 2, not the digit; with it each byte becomes its difference from the one above, and with any
// other value the bytes stay as they are. `columns` must not be 0.
std::string png_rows(std::string text, std::size_t columns, char type)
{
    // Pads the last row with spaces: 12 bytes in 5 columns get (5 - 2) % 5 = 3 more, while 10
    // bytes get (5 - 0) % 5 = 0.
    text.append((columns - text.size() % columns) % columns, ' ');
    std::string out, above(columns, '\0');
    for (std::size_t at = 0; at < text.size(); at += columns) {
        const std::string row = text.substr(at, columns);
        out += type;
        for (std::size_t k = 0; k < columns; ++k)
            out += type == 2 ? static_cast<char>(row[k] - above[k]) : row[k];
        // The row before filtering is kept, because a reader adds the difference to the decoded
        // row above.
        above = row;
    }
    return out;
}

// TIFF prediction for one byte per pixel: the first byte of a row stays whole and each other one
// becomes its difference from its left neighbour, so "abd" turns into 'a', 1, 2.
std::string tiff_rows(std::string text, std::size_t columns)
{
    text.append((columns - text.size() % columns) % columns, ' ');
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at)
        out += at % columns == 0 ? text[at] : static_cast<char>(text[at] - text[at - 1]);
    return out;
}

// Writes literal runs only: a byte holding the length less one, then up to 128 bytes. 300 bytes
// become runs of 128, 128 and 44, led by 127, 127 and 43. The byte 0x80 marks the end of the data,
// and is left off when `end` is false.
std::string run_length(const std::string& bytes, bool end)
{
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 128) {
        const std::string run = bytes.substr(at, 128);
        out += static_cast<char>(run.size() - 1) + run;
    }
    return end ? out + "\x80" : out;
}

// Valid LZW without any compression: a clear code (256), each byte as its own code, then the end
// code (257). Only the code widths need care, since a reader fills its table even though no entry
// is used here.
std::string lzw_literals(const std::string& bytes, bool early_change)
{
    const int early = early_change ? 1 : 0;
    std::string out;
    std::uint64_t bits = 0;
    int held = 0;
    // Packs codes with the highest bit first. Fewer than 8 bits wait between calls; bits already
    // written stay higher up in the number and are masked off.
    const auto put = [&](int code, int width) {
        bits = (bits << width) | static_cast<std::uint64_t>(code);
        held += width;
        while (held >= 8) {
            out += static_cast<char>((bits >> (held - 8)) & 0xFF);
            held -= 8;
        }
    };
    put(256, 9);
    int width = 9;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        put(static_cast<unsigned char>(bytes[k]), width);
        // Each code after the first adds an entry; the next is read as wide as that makes it.
        if (k > 0) {
            // The second byte (k = 1) makes entry 258. With early change codes grow to 10 bits
            // once entry 510 exists, at k = 253; without it at entry 511, k = 254.
            const int last = 257 + static_cast<int>(k);
            width = last >= 2047 - early ? 12 : last >= 1023 - early ? 11 : last >= 511 - early ? 10 : 9;
        }
    }
    put(257, width);
    // The last bits are moved to the top of their byte and the rest filled with zeros.
    if (held > 0)
        out += static_cast<char>((bits << (8 - held)) & 0xFF);
    return out;
}

// Lines of '%', 30 digits and a newline, 32 bytes each. The generator starts from a fixed number,
// so the text is the same on every run; digits come from its upper bits, as the low ones repeat
// after short cycles.
std::string digit_comments(int lines)
{
    std::string out;
    std::uint32_t x = 12345;
    for (int line = 0; line < lines; ++line) {
        out += "%";
        for (int k = 0; k < 30; ++k) {
            x = x * 1103515245u + 12345u;
            out += static_cast<char>('0' + (x >> 16) % 10);
        }
        out += "\n";
    }
    return out;
}

// Writes the objects numbered from 1 in their order, so the first must be the catalog that the
// trailer names as root. The shifts are added to the recorded positions, not to the objects: 0 for
// both gives a correct table.
std::string classic_pdf(const std::vector<std::string>& objects, std::size_t offset_shift, std::size_t startxref_shift)
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        // A table entry is exactly 20 bytes, including the space before the newline, because
        // readers find entries by multiplying; the 21st is for the terminating zero.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset + offset_shift);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref + startxref_shift) + "\n%%EOF\n";
    return pdf;
}

namespace {

// The numbers may have gaps, such as 2, 3 and 6, when the process was itself started under a
// limit.
std::vector<int> allowed_cpus()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &mask))
                cpus.push_back(cpu);
    return cpus;
}

} // namespace

int cpu_limit::allowed()
{
    return static_cast<int>(allowed_cpus().size());
}

// Confines the calling thread, and the threads and programs it starts afterwards, to the first
// `count` CPUs it may use. A count below 1 or above the allowed number changes nothing, and the
// destructor then restores nothing.
cpu_limit::cpu_limit(int count)
{
    const std::vector<int> cpus = allowed_cpus();
    if (count < 1 || count > static_cast<int>(cpus.size()))
        return;
    before_.resize(sizeof(cpu_set_t));
    auto* before = reinterpret_cast<cpu_set_t*>(before_.data());
    if (sched_getaffinity(0, sizeof(cpu_set_t), before) != 0)
        return;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int i = 0; i < count; ++i)
        CPU_SET(cpus[static_cast<std::size_t>(i)], &some);
    ok_ = sched_setaffinity(0, sizeof some, &some) == 0;
}

cpu_limit::~cpu_limit()
{
    if (ok_)
        sched_setaffinity(0, sizeof(cpu_set_t), reinterpret_cast<const cpu_set_t*>(before_.data()));
}

// Runs `body` in a fork and brings its text back through a pipe, so what it changes in its process
// does not reach the test. Only the calling thread exists in the child.
child_result in_child(const std::function<std::string()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string text = body();
        const ssize_t written = ::write(fds[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    // The parent's copy of the writing end must be closed, or the loop below would never see the
    // end. Reading comes before waiting because a text larger than the pipe holds would otherwise
    // block the child for good.
    close(fds[1]);
    child_result result;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        result.text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Moves the calling process into its own mount namespace and does not bring it back, so it belongs
// in a child such as the one in_child makes. A new user namespace also requires a process with a
// single thread.
bool mount_small_disk(const std::filesystem::path& folder, const std::string& size)
{
    if (unshare(CLONE_NEWNS) != 0) {
        // Not root: a user namespace of our own may mount.
        const uid_t uid = getuid();
        // Both ids are read before the new namespace, where they would show as unmapped. Groups
        // must be denied before an ordinary user may write the group map.
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Keeps the mount from spreading to the namespace the process came from.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

void with_file_size_limit(unsigned long bytes, const std::function<void()>& f)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Without this the signal would end the process at the limit; ignored, it lets the write fail
    // with EFBIG.
    const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so that it can be raised again without privileges.
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    f();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_signal);
}

// Runs `f` while C number formatting uses a decimal comma (1,5), in a German locale built for the
// occasion, so that the machine need not have one installed. False, without calling `f`, when the
// locale cannot be set.
bool with_comma_numbers(const std::function<void()>& f)
{
    const temp_dir folder;
    run_command({"localedef", "-i", "de_DE", "-f", "UTF-8", (folder / "de_DE.UTF-8").string()});
    // Copied, since the text returned may be overwritten by the next setlocale; the old LOCPATH is
    // copied below for the same reason.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* old_path = std::getenv("LOCPATH");
    const std::string kept_path = old_path ? old_path : "";
    setenv("LOCPATH", folder.path().c_str(), 1);
    const bool made = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (made)
        f();
    std::setlocale(LC_NUMERIC, before.c_str());
    if (old_path)
        setenv("LOCPATH", kept_path.c_str(), 1);
    else
        unsetenv("LOCPATH");
    return made;
}

} // namespace vexa_test

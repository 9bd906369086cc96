// run_script asked to end (kill -TERM) while a step writes a large output: the write stops
// soon, nothing of the unfinished file stays, and what the run had finished is told as its
// outputs. A stopped run never leaves a file it does not tell of.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <set>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/damaged_pdfs.h"
#include "common/stopped_process.h"
#include "common/test_support.h"
#include "tools/run_script_home.h"

namespace {

namespace fs = std::filesystem;

// A PDF of `pages` pages, each showing an image of `image_bytes` bytes that do not compress
// (noise): copying it takes long enough to be caught midway.
std::string noisy_pdf(int pages, std::size_t image_bytes)
{
    std::mt19937 noise(7);
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    const std::string content = "q 500 0 0 400 50 50 cm /Im0 Do Q";
    for (int p = 0; p < pages; ++p) {
        std::string data(image_bytes, '\0');
        for (char& byte : data)
            byte = static_cast<char>(noise() & 0xff);
        const int image = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image_bytes / 3 / 100) +
                          " /Height 100 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                          std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                          std::to_string(image + 1) + " 0 R /Resources << /XObject << /Im0 " + std::to_string(image) +
                          " 0 R >> >> >>");
        kids += std::to_string(image + 2) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return vexa_test::classic_pdf(objects);
}

struct stopped_run : vexa_test::stopped_process {
    std::int64_t largest = 0; // the most bytes an unfinished output was seen to hold
};

// The files the program has open in `folder` for writing an output: its own files there
// that are not among `before`, with their sizes.
std::vector<std::int64_t> outputs_being_written(pid_t child, const fs::path& folder, const QStringList& before)
{
    std::vector<std::int64_t> sizes;
    std::error_code ec;
    const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
    for (const auto& entry : fs::directory_iterator(fds, ec)) {
        std::error_code link_ec;
        std::string target = fs::read_symlink(entry.path(), link_ec).string();
        if (link_ec)
            continue;
        const std::string deleted = " (deleted)";
        if (target.size() > deleted.size() && target.ends_with(deleted))
            target.resize(target.size() - deleted.size());
        const fs::path file(target);
        if (file.parent_path() != folder || before.contains(QString::fromStdString(file.filename().string())))
            continue;
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            sizes.push_back(st.st_size);
    }
    return sizes;
}

// Runs run_script over `args` and sends it SIGTERM once `due` answers true (see
// vexa_test::stop_when).
stopped_run stop_when(const std::vector<std::string>& args, const std::function<bool(pid_t)>& due)
{
    std::vector<std::string> command{RUN_SCRIPT};
    command.insert(command.end(), args.begin(), args.end());
    stopped_run run;
    static_cast<vexa_test::stopped_process&>(run) = vexa_test::stop_when(std::move(command), due);
    return run;
}

// Runs run_script over `args`, sends SIGTERM once an output in `folder` holds more than
// `begun` bytes, and watches the unfinished outputs grow until the program has ended.
stopped_run stop_midway(const std::vector<std::string>& args, const fs::path& folder, std::int64_t begun)
{
    const QStringList before = QDir(QString::fromStdString(folder.string())).entryList(QDir::Files | QDir::Hidden);
    std::int64_t largest = 0;
    stopped_run run = stop_when(args, [&](pid_t child) {
        const std::vector<std::int64_t> sizes = outputs_being_written(child, folder, before);
        for (const std::int64_t size : sizes)
            largest = std::max(largest, size);
        return std::any_of(sizes.begin(), sizes.end(), [&](std::int64_t s) { return s > begun; });
    });
    run.largest = largest;
    return run;
}

// The files run_script printed as outputs, by name.
QStringList told_outputs(const std::string& printed)
{
    QStringList names;
    for (const QString& line : QString::fromStdString(printed).split('\n'))
        if (line.startsWith("output: "))
            names << QFileInfo(line.mid(8)).fileName();
    names.sort();
    return names;
}

struct stop_case {
    const char* name;
    const char* step;
    int inputs; // copies of the large input the step takes
};

class StoppedWrite : public vexa_test::run_script_home<> {
protected:
    fs::path job() const { return dir_.path() / "job"; }
    QStringList files() const
    {
        QStringList names = QDir(QString::fromStdString(job().string())).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }
    QStringList made_since(const QStringList& before) const
    {
        QStringList made;
        for (const QString& name : files())
            if (!before.contains(name))
                made << name;
        return made;
    }

    static constexpr int pages = 160;
    static constexpr std::size_t image_bytes = 200 * 1000;
};

const stop_case stop_cases[] = {
    {"page_reverse", "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n", 1},
    {"rotate", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n", 1},
    {"opacity", "opacity\r\nstroke_opacity_value~40|fill_opacity_value~40|same_value~1|ex_pages~|\r\n", 1},
    {"optimize", "optimize_pdf\r\nflatten~0|convert_gray~0|text_outline~0|low_res~0|image_res~|jpeg_quality~90|\r\n",
     1},
    {"join", "join\r\ng_x~6.35mm|bleed~3.00mm|\r\n", 1},
    {"combine", "combine\r\nname_sort~0|odd_even~0|\r\n", 2},
    {"combine_interleave", "combine\r\nname_sort~0|odd_even~1|\r\n", 2},
    {"combine_place", "combine\r\nname_sort~0|odd_even~0|place~1|pages~|\r\n", 2},
    {"combine_replace", "combine\r\nname_sort~0|odd_even~0|last_replace~1|replace_page~1-100|\r\n", 2},
};

class StoppedWriteOf : public StoppedWrite, public ::testing::WithParamInterface<stop_case> {};

// Every tool whose output is written at the end, in one piece after its pages were made,
// and those that write their pages as they go: the write stops soon after the signal,
// long before its end, and the unfinished output is gone.
TEST_P(StoppedWriteOf, AStepStoppedWhileItWritesLeavesNothingItDoesNotTell)
{
    const stop_case& c = GetParam();
    fs::create_directories(job());
    const std::string pdf = noisy_pdf(pages, image_bytes);
    for (const char* name : {"a.pdf", "b.pdf"})
        std::ofstream(job() / name, std::ios::binary) << pdf;
    const auto input_size = static_cast<std::int64_t>(pdf.size());
    const fs::path script = dir_.path() / "step.sts";
    std::ofstream(script, std::ios::binary) << c.step;
    std::vector<std::string> args{script.string()};
    for (int k = 0; k < c.inputs; ++k)
        args.push_back((job() / (k == 0 ? "a.pdf" : "b.pdf")).string());
    const QStringList before = files();
    const stopped_run run = stop_midway(args, job(), 2'000'000);
    ASSERT_TRUE(run.signalled) << "the output's write was not seen\n" << run.output;
    EXPECT_EQ(run.exit_code, 1) << run.output;
    const QStringList made = made_since(before);
    EXPECT_TRUE(made.isEmpty()) << made.join(", ").toStdString() << "\n" << run.output;
    EXPECT_EQ(told_outputs(run.output), made) << run.output;
    // Stopped soon: what was written when it ended is far from a whole output.
    EXPECT_LT(run.largest, input_size * 3 / 4) << run.largest << " of " << input_size;
}

INSTANTIATE_TEST_SUITE_P(Tools, StoppedWriteOf, ::testing::ValuesIn(stop_cases),
                         [](const ::testing::TestParamInfo<stop_case>& info) { return std::string(info.param.name); });

// A step over two files stopped while it writes the second: the first's output is
// finished, in place and told; nothing of the second's stays.
TEST_F(StoppedWrite, AStoppedRunTellsTheOutputsItFinished)
{
    fs::create_directories(job());
    std::ofstream(job() / "small.pdf", std::ios::binary) << noisy_pdf(2, 3000);
    std::ofstream(job() / "large.pdf", std::ios::binary) << noisy_pdf(pages, image_bytes);
    const fs::path script = dir_.path() / "reverse.sts";
    std::ofstream(script, std::ios::binary)
        << "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n";
    const QStringList before = files();
    const stopped_run run =
        stop_midway({script.string(), (job() / "small.pdf").string(), (job() / "large.pdf").string()}, job(), 2'000'000);
    ASSERT_TRUE(run.signalled) << run.output;
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_EQ(made_since(before), QStringList{"small_Reverse.pdf"}) << run.output;
    EXPECT_EQ(told_outputs(run.output), QStringList{"small_Reverse.pdf"}) << run.output;
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", (job() / "small_Reverse.pdf").string()}).exit_code, 0);
}

// Names in `folder` that begin with `prefix`.
std::set<std::string> named_in(const fs::path& folder, const std::string& prefix)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            names.insert(entry.path().filename().string());
    return names;
}

// OPTIMIZE grey works through a page of 20 MiB of content in a spot colour itself, without
// Ghostscript: a stop that arrives once it has the input open is heard, nothing is written,
// Ghostscript is never started, and none of the optimiser's scratch files stays in the
// temporary folder.
TEST_F(StoppedWrite, AStopIsHeardWhileGreyWorksThroughALongPage)
{
    fs::create_directories(job());
    const fs::path scratch = dir_.path() / "tmp";
    fs::create_directories(scratch);
    std::string moves = "/CS1 cs 1 scn\n";
    for (int k = 0; k < 20 * 1024 * 1024 / 6; ++k)
        moves += "0 0 m\n";
    std::ofstream(job() / "spot.pdf", std::ios::binary) << vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /ColorSpace << /CS1 "
        "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >> "
        ">> >>",
        "<< /Length " + std::to_string(moves.size()) + " >>\nstream\n" + moves + "\nendstream",
    });
    const fs::path script = dir_.path() / "grey.sts";
    std::ofstream(script, std::ios::binary)
        << "optimize_pdf\r\nflatten~0|convert_gray~1|text_outline~0|low_res~0|image_res~|jpeg_quality~90|\r\n";
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(scratch.string()));
    bool ghostscript = false; // a file for Ghostscript was seen
    const stopped_run run = stop_when({script.string(), (job() / "spot.pdf").string()}, [&](pid_t child) {
        ghostscript = ghostscript || !named_in(scratch, ".vexa-optimise-").empty();
        return !outputs_being_written(child, job(), {}).empty(); // the input is open
    });
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    ASSERT_TRUE(run.signalled) << run.output;
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_FALSE(ghostscript) << "the stop was heard only once Ghostscript worked";
    const std::set<std::string> left = named_in(scratch, ".vexa-optimise-");
    EXPECT_TRUE(left.empty()) << *left.begin();
    EXPECT_FALSE(fs::exists(job() / "spot_Optimized.pdf"));
}

// Whether one of the program's threads is named `name`.
bool has_thread(pid_t child, const std::string& name)
{
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(child) + "/task", ec)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name)
            return true;
    }
    return false;
}

// PDF TO JPEG over a page that takes minutes to draw, stopped once the page is being drawn
// (the renderer's watch of its renders has begun): the page ends at once, long before its
// time limit of a minute, and neither a JPEG, nor a hidden temporary, nor the folder the
// run made for its pictures stays.
TEST_F(StoppedWrite, AStopWhileAPageIsDrawnEndsPdfToJpegWithNothingLeft)
{
    fs::create_directories(job());
    const fs::path input = job() / "endless.pdf";
    std::ofstream(input, std::ios::binary) << vexa_test::endless_page();
    const fs::path script = dir_.path() / "jpeg.sts";
    std::ofstream(script, std::ios::binary) << "pdf_jpeg\r\npg_no~|jpeg_res~300|cspace~0|folder_choice~1|\r\n";
    const QStringList before = files();
    const stopped_run run =
        stop_when({script.string(), input.string()}, [](pid_t child) { return has_thread(child, "page watch"); });
    ASSERT_TRUE(run.signalled) << run.output;
    EXPECT_EQ(run.exit_code, 1) << run.output;
    // Ended within a second or two when idle; a page heard only at its time limit would take
    // a minute.
    EXPECT_LT(run.seconds_to_end, 30.0) << "the stop was heard only at the end of the page";
    EXPECT_EQ(files(), before) << run.output;
    EXPECT_FALSE(fs::exists(job() / "JPEGS from endless")) << run.output;
    EXPECT_TRUE(told_outputs(run.output).isEmpty()) << run.output;
}

using vexa_test::bytes_read;
using vexa_test::has_open;

// A PDF of `pages` pages showing the content stream `content` (its dictionary and data):
// each page its own copy of it, or (`shared`) all of them one.
std::string pages_showing(int pages, const std::string& content, bool shared)
{
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    if (shared)
        objects.push_back(content);
    std::string kids;
    for (int p = 0; p < pages; ++p) {
        if (!shared)
            objects.push_back(content);
        const std::size_t stream = shared ? 3 : objects.size();
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents " + std::to_string(stream) +
                          " 0 R >>");
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return vexa_test::classic_pdf(objects);
}

// 200 pages, each with a content stream of its own that decodes to some 60 MB (a path
// begun over and over) and is stored in a few kilobytes: reading every page's content
// takes seconds, drawing one takes little.
std::string pages_of_long_content()
{
    std::string moves;
    for (int k = 0; k < 60 * 1000 * 1000 / 6; ++k)
        moves += "0 0 m\n";
    const std::string data = qCompress(QByteArray::fromStdString(moves), 9).mid(4).toStdString();
    return pages_showing(
        200, "<< /Length " + std::to_string(data.size()) + " /Filter /FlateDecode >>\nstream\n" + data + "\nendstream",
        false);
}

// 200,000 small pages that share one content stream: opening them takes seconds.
std::string many_small_pages()
{
    return pages_showing(200000, "<< /Length 27 >>\nstream\n0 0 1 rg 10 10 80 80 re f\nendstream", true);
}

struct long_read_case {
    const char* name;
    const char* step;
    std::string (*input)();
};

void PrintTo(const long_read_case& c, std::ostream* out)
{
    *out << c.name;
}

// Where a tool reads its whole input before it writes anything: PDF TO JPEG reads every
// chosen page's content before the first picture is drawn; every tool lists an input's
// pages as it opens it; the marks tool reads the page tree, each page's boxes and
// resources with its own reader, and reads every page's content.
const long_read_case long_read_cases[] = {
    {"content_of_every_page", "pdf_jpeg\r\npg_no~All|jpeg_res~20|cspace~2|folder_choice~0|\r\n", pages_of_long_content},
    {"pages_listed", "ups\r\nauto~1|columns~2|rows~2|side_lay~1|\r\n", many_small_pages},
    {"pages_read_for_marks", "opa_marks\r\nx~|\r\n", many_small_pages},
};

class StoppedLongRead : public StoppedWrite, public ::testing::WithParamInterface<long_read_case> {};

// A stop that arrives once the program has read more than half the input (past its
// cross-reference table) is heard at once: the program reads little more of the input,
// ends by itself, and nothing is written. (The marks tool's own reader takes its input in
// whole before the signal; its stop is told by what it wrote and by the program's end.)
TEST_P(StoppedLongRead, AStopIsHeardBeforeTheInputsEndAndNothingIsWritten)
{
    const long_read_case& c = GetParam();
    fs::create_directories(job());
    const fs::path input = job() / "long.pdf";
    std::ofstream(input, std::ios::binary) << c.input();
    const fs::path script = dir_.path() / "step.sts";
    std::ofstream(script, std::ios::binary) << c.step;
    const QStringList before = files();
    const auto size = static_cast<std::int64_t>(fs::file_size(input));
    std::int64_t opened_at = -1; // what the program had read when it first opened the input
    const stopped_run run = stop_when({script.string(), input.string()}, [&](pid_t child) {
        if (opened_at < 0 && has_open(child, input))
            opened_at = bytes_read(child);
        return opened_at >= 0 && bytes_read(child) - opened_at > size * 6 / 10;
    });
    ASSERT_TRUE(run.signalled) << run.output;
    EXPECT_EQ(run.exit_code, 1) << run.output;
    ASSERT_GE(run.read_at_signal, 0);
    EXPECT_LT(run.read_at_end - run.read_at_signal, size / 5)
        << "the stop was heard only once the whole input was read";
    // Against a program that does not end: ten times what it takes on an idle machine.
    EXPECT_LT(run.seconds_to_end, 20.0) << "the program did not end after the stop";
    EXPECT_TRUE(made_since(before).isEmpty()) << made_since(before).join(", ").toStdString() << "\n" << run.output;
    EXPECT_TRUE(told_outputs(run.output).isEmpty()) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Tools, StoppedLongRead, ::testing::ValuesIn(long_read_cases),
                         [](const ::testing::TestParamInfo<long_read_case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

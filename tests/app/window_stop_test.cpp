// The system ends the program (logout, shutdown: SIGTERM) while a window works through a
// large file by hand, outside any run: reading a data file into VARIABLE DATA, reshaping
// one in DATA GENERATOR, analysing a PDF in ANALYZE PDF, reading its page sizes in PDF INFO.
// The work gives up before the file's end, the program ends by itself, and nothing is left
// written. Whether the stop was heard is judged by what the work did, not by the clock, so
// that a busy machine gives the same answer.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/stopped_process.h"
#include "common/test_support.h"

namespace {

namespace fs = std::filesystem;

// A million records of six fields (some 65 MB): reading them takes seconds.
void write_records(const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    for (int i = 0; i < 1000000; ++i) {
        const std::string n = std::to_string(i);
        chunk += n + "\tName " + n + "\tStreet " + n + "\tCity\t" + n + "\tsome more text here\r\n";
        if (chunk.size() > (1 << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk;
}

// 200,000 pages, each its own object (some 24 MB): analysing their sizes takes seconds.
void write_pages(const fs::path& path)
{
    constexpr int pages = 200000;
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                     "<< /Length 25 >>\nstream\n0 0 1 rg 10 10 80 80 re f\nendstream"};
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 3 0 R >>");
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    std::ofstream(path, std::ios::binary) << vexa_test::classic_pdf(objects);
}

struct window_case {
    const char* name;
    const char* work;      // program_run --read-in-window WORK
    const char* input;     // its file's name
    // The work reads the file a piece at a time as it goes (PDF INFO's engine reads each
    // page's object as it walks the page tree), else whole before it works on it.
    bool streamed;
    void (*write)(const fs::path&);
    // The most the program may take to end after the signal: ten times what it takes on an
    // idle machine, against a hang; a stop not heard is told by the work, not by this.
    double seconds = 10;
};

void PrintTo(const window_case& c, std::ostream* out)
{
    *out << c.name;
}

const window_case window_cases[] = {
    {"data_file_for_variable_data", "data file", "records.txt", true, write_records},
    {"tab_to_line", "tab to line", "records.txt", true, write_records},
    {"pdf_analysis", "analyze", "pages.pdf", false, write_pages},
    // The engine stops at its next read of the file, then gives back every object it read
    // (a second and more in the sanitizer build).
    {"page_information", "page info", "pages.pdf", true, write_pages, 20},
};

class WindowStop : public ::testing::TestWithParam<window_case> {};

// The signal comes once a tenth of a streamed file is read, so that most of the work is
// still to come in any build, or a second after a file read whole was taken in (the rest
// of the work took 3 to 18 seconds in the sanitizer build before it listened); the window
// must give its work up, holding nothing of the file, and read little more of it.
TEST_P(WindowStop, AStopEndsTheWorkBeforeTheFilesEndAndTheProgramWithIt)
{
    const window_case& c = GetParam();
    vexa_test::temp_dir tmp;
    const fs::path input = tmp / c.input;
    c.write(input);
    const auto size = static_cast<std::int64_t>(fs::file_size(input));
    const QString folder = QString::fromStdString(tmp.path().string());
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", (folder + "/home").toUtf8());
    qputenv("XDG_DATA_HOME", (folder + "/data").toUtf8());
    std::int64_t opened_at = -1; // what the program had read when it first had the input open
    std::optional<std::chrono::steady_clock::time_point> taken_in;
    const vexa_test::stopped_process run =
        vexa_test::stop_when({PROGRAM_RUN, "--read-in-window", c.work, input.string()}, [&](pid_t child) {
            const std::int64_t read = vexa_test::bytes_read(child);
            if (c.streamed) {
                if (opened_at < 0 && vexa_test::has_open(child, input))
                    opened_at = read;
                return opened_at >= 0 && read - opened_at > size / 10;
            }
            // Start-up reads far less than the file.
            if (!taken_in && read > size)
                taken_in = std::chrono::steady_clock::now();
            return taken_in && std::chrono::steady_clock::now() - *taken_in > std::chrono::seconds(1);
        });
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", data);

    ASSERT_TRUE(run.signalled) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("message: read\nwork: given up\n"), std::string::npos)
        << "the stop was heard only once the work was done: " << run.output;
    if (c.streamed) {
        ASSERT_GE(run.read_at_signal, 0);
        EXPECT_LT(run.read_at_end - run.read_at_signal, size / 2)
            << "the work read on towards the file's end after the signal";
    }
    EXPECT_LT(run.seconds_to_end, c.seconds) << "the program did not end after its work was given up";
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowStop, ::testing::ValuesIn(window_cases),
                         [](const ::testing::TestParamInfo<window_case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// Every tool's replayed step writes, byte for byte, the file it wrote before from the same
// small awkward inputs (tests/data/fidelity: boxes, turns and resources inherited through
// the page tree, boxes with many decimals, negative, huge and reversed corners, sixty page
// sizes, object streams). The program is the real run_script, as a child process; the
// steps are in tool_steps.txt and what each wrote (the SHA-256 of its bytes with the /ID
// blanked) in tool_outputs.txt. Speed work on the engine, the writers and the formatting
// of numbers must leave these as they are: the print shop sends the files to press unseen.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "run_script_home.h"
#include "tool_steps.h"

namespace {

namespace fs = std::filesystem;

fs::path data_folder()
{
    return vexa_test::test_data("fidelity");
}

struct output_case {
    std::string name;   // the step's name, "__", its inputs joined by "+"
    std::string step;   // the script's text
    std::vector<std::string> inputs;
    std::string output; // the file the step writes beside its first input
    std::string sha256; // of the output with its /ID blanked
};

void PrintTo(const output_case& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<output_case> cases()
{
    const std::map<std::string, std::string> steps = vexa_test::tool_steps();
    std::vector<output_case> table;
    for (vexa_test::pinned_output& pinned : vexa_test::pinned_outputs()) {
        output_case c;
        c.name = pinned.name;
        const auto step = steps.find(pinned.step_name);
        c.step = step != steps.end() ? step->second : std::string();
        c.inputs = std::move(pinned.inputs);
        c.output = pinned.output;
        c.sha256 = pinned.sha256;
        table.push_back(std::move(c));
    }
    return table;
}

using ToolOutputs = vexa_test::run_script_home<::testing::TestWithParam<output_case>>;

TEST(ToolOutputsTable, EveryCaseHasItsStepAndInputs)
{
    const std::vector<output_case> table = cases();
    EXPECT_GE(table.size(), 80u);
    for (const output_case& c : table) {
        EXPECT_FALSE(c.step.empty()) << c.name;
        for (const std::string& input : c.inputs)
            EXPECT_TRUE(fs::exists(data_folder() / input)) << c.name << ": " << input;
    }
}

// The step replayed by run_script on copies of the inputs in `folder`/job.
vexa_test::command_result replayed(const fs::path& folder, const std::string& step,
                                   const std::vector<std::string>& inputs)
{
    const fs::path job = folder / "job";
    fs::create_directories(job);
    std::vector<std::string> argv{RUN_SCRIPT, "--yes", (folder / "step.sts").string()};
    {
        QFile script(QString::fromStdString(argv.back()));
        if (!script.open(QIODevice::WriteOnly))
            return {};
        script.write(step.data(), static_cast<qint64>(step.size()));
    }
    for (const std::string& input : inputs) {
        fs::copy_file(data_folder() / input, job / input);
        argv.push_back((job / input).string());
    }
    return vexa_test::run_command(argv);
}

TEST_P(ToolOutputs, TheReplayedStepWritesTheFileItWroteBefore)
{
    const output_case& c = GetParam();
    ASSERT_FALSE(c.step.empty()) << c.name;
    const auto run = replayed(dir_.path(), c.step, c.inputs);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const fs::path output = dir_.path() / "job" / c.output;
    ASSERT_TRUE(fs::exists(output)) << run.output;
    const std::string bytes = vexa_test::read_pdf_without_id(output);
    const QByteArray sha = QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(sha.toStdString(), c.sha256) << c.output << " is no longer the file it was (" << bytes.size() << " bytes)";
}

INSTANTIATE_TEST_SUITE_P(Replayed, ToolOutputs, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<output_case>& info) {
    return vexa_test::case_test_name(info.param.name);
});

// Every page of a PDF drawn by mutool at 30 dpi, one page's pixels after the other.
std::string drawn(const fs::path& pdf)
{
    const fs::path pages = pdf.parent_path() / (pdf.stem().string() + "-drawn");
    fs::create_directories(pages);
    const auto r = vexa_test::run_command({"mutool", "draw", "-q", "-r", "30", "-o", (pages / "%04d.pnm").string(),
                                           pdf.string()});
    if (r.exit_code != 0)
        return {};
    std::vector<fs::path> files(fs::directory_iterator(pages), fs::directory_iterator{});
    std::sort(files.begin(), files.end());
    std::string all;
    for (const fs::path& file : files)
        all += vexa_test::read_file(file);
    return all;
}

// hashes_objstm.pdf is hashes.pdf as qpdf rewrote it, its names with a "#" written with a
// bare "#" ("/F#1" for "F#1"). Through the page tools and the imposition tools it gives a
// file that reads back cleanly and draws what the same step makes of hashes.pdf.
using StrayHashNames = vexa_test::run_script_home<::testing::TestWithParam<const char*>>;

TEST_P(StrayHashNames, TheStepWritesWhatItWritesFromTheEscapedNames)
{
    const std::string step = vexa_test::tool_steps()[GetParam()];
    ASSERT_FALSE(step.empty()) << GetParam();
    const auto output_of = [](const fs::path& job, const std::string& input) {
        for (const auto& entry : fs::directory_iterator(job))
            if (entry.path().extension() == ".pdf" && entry.path().filename() != input)
                return entry.path();
        return fs::path();
    };
    const auto escaped_run = replayed(dir_.path() / "escaped", step, {"hashes.pdf"});
    ASSERT_EQ(escaped_run.exit_code, 0) << escaped_run.output;
    const auto stray_run = replayed(dir_.path() / "stray", step, {"hashes_objstm.pdf"});
    ASSERT_EQ(stray_run.exit_code, 0) << stray_run.output;
    const fs::path escaped = output_of(dir_.path() / "escaped" / "job", "hashes.pdf");
    const fs::path stray = output_of(dir_.path() / "stray" / "job", "hashes_objstm.pdf");
    ASSERT_FALSE(stray.empty()) << stray_run.output;
    const auto check = vexa_test::run_command({"qpdf", "--check", stray.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    const std::string picture = drawn(escaped);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(drawn(stray), picture) << stray.filename() << " draws otherwise than " << escaped.filename();
}

INSTANTIATE_TEST_SUITE_P(Replayed, StrayHashNames,
                         ::testing::Values("rotate", "select", "reverse", "duplicate2", "split", "tile", "ups", "gang",
                                           "centre_pin"));

} // namespace

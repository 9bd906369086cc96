// A file of a few hundred bytes whose update section defines object 2,147,483,646 (the
// largest number a PDF may use) or 2,000,000,000, which page 1 refers to, through every
// tool's step as a replay (the real run_script, as a child process): the memory each step
// takes follows what the file holds, not its object numbers, and the step writes its
// output as for any file. Tables by object number once took 2 GiB for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "every_tool_step.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

using tools_test::tool_case;

// Far more than any of these steps takes for a small file, sanitizers' overhead included
// (some 200 MiB), and a tenth of what a table by object number takes.
constexpr long most_kib = 640 * 1024;

class HugeObjectNumberReplay : public vexa_test::run_script_home<::testing::TestWithParam<tool_case>> {};

} // namespace

TEST(HugeObjectNumberFixture, IsASmallFileQpdfChecksClean)
{
    const std::string pdf = vexa_test::huge_object_number();
    EXPECT_LT(pdf.size(), 1200u);
    vexa_test::temp_dir dir;
    const fs::path file = dir.path() / "job.pdf";
    std::ofstream(file, std::ios::binary) << pdf;
    const auto check = vexa_test::run_command({"qpdf", "--check", file.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    const auto shown = vexa_test::run_command({"qpdf", "--show-object=3", file.string()});
    EXPECT_NE(shown.output.find("/E " + std::to_string(vexa_test::largest_object_number) + " 0 R"), std::string::npos)
        << shown.output;
}

TEST_P(HugeObjectNumberReplay, TheStepTakesTheMemoryOfASmallFileAndWritesItsOutput)
{
    const tool_case& c = GetParam();
    // The largest number leaves none for an object of an output made of the file's own
    // document: the pages are copied. With a smaller one the file's own document is taken
    // where the tool takes it.
    for (const long long number : {vexa_test::largest_object_number, 2000000000LL}) {
        const fs::path job = dir_.path() / std::to_string(number);
        fs::create_directories(job);
        std::ofstream(job / "job.pdf", std::ios::binary) << vexa_test::huge_object_number(number);
        const auto run = vexa_test::run_measured(tools_test::step_command(c, dir_.path(), job));
        EXPECT_EQ(run.exit_code, 0) << number << ": " << run.output;
        EXPECT_GT(run.peak_kib, 0) << number;
        EXPECT_LT(run.peak_kib, most_kib) << number << ": KiB at most";
        const fs::path output = job / c.output;
        EXPECT_NE(run.output.find("output: " + output.string() + "\n"), std::string::npos)
            << number << ": " << run.output;
        const auto check = vexa_test::run_command({"qpdf", "--check", output.string()});
        EXPECT_EQ(check.exit_code, 0) << number << ": " << check.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Replayed, HugeObjectNumberReplay, ::testing::ValuesIn(tools_test::every_tool_step),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });

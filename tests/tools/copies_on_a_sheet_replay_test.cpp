// A page a hundredth or a thousandth of a point wide through the single-copy step on a
// 450 x 320 mm print area, as a replay (the real run_script, as a child process): the
// copies such a page would make on a sheet (billions, past any 32-bit count) are refused
// as n-up refuses them, with no output and in the memory of a small job.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/test_support.h"
#include "every_tool_step.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

// Far more than the step takes for a small file, sanitizers' overhead included.
constexpr long most_kib = 640 * 1024;

using CopiesOnASheetReplay = vexa_test::run_script_home<::testing::Test>;

TEST_F(CopiesOnASheetReplay, ATinyPageIsRefusedAtTheBoundOfCopiesOnASheet)
{
    const auto single_copy = std::find_if(
        std::begin(tools_test::every_tool_step), std::end(tools_test::every_tool_step),
        [](const tools_test::tool_case& c) { return c.name == std::string("single_copy"); });
    ASSERT_NE(single_copy, std::end(tools_test::every_tool_step));
    for (const char* side : {"0.01", "0.001"}) {
        SCOPED_TRACE(side);
        const fs::path job = dir_.path() / side;
        fs::create_directories(job);
        const std::string content = "0 0 0 rg 0 0 1 1 re f";
        std::ofstream(job / "job.pdf", std::ios::binary) << vexa_test::classic_pdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ") + side + " " + side + "] /Contents 4 0 R >>",
             "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"});
        const auto run = vexa_test::run_measured(tools_test::step_command(*single_copy, dir_.path(), job));
        EXPECT_EQ(run.exit_code, 1) << run.output;
        EXPECT_NE(run.output.find("More than 10000 copies on one sheet: please check the rows, columns and scale."),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("output: "), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(job / single_copy->output));
        EXPECT_GT(run.peak_kib, 0);
        EXPECT_LT(run.peak_kib, most_kib) << "KiB at most";
    }
}

} // namespace

// A page tree 20,000 levels deep (a file of 2 MB that qpdf --check reads clean) through
// every tool's step as a replay (the real run_script, as a child process): each step
// writes its output as it does for the same two pages under one node, printing the same,
// qpdf --check clean. Once the tools crashed on it, running out of stack as qpdf walked
// the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "every_tool_step.h"
#include "rendered_pages.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

using tools_test::tool_case;

constexpr int deep = 20000;

class DeepPageTreeReplay : public vexa_test::run_script_home<::testing::TestWithParam<tool_case>> {
protected:
    // The case's step replayed in folder `name` over job.pdf (the two pages under a tree
    // `levels` deep), with good.pdf when the case has two inputs; the output's path.
    fs::path replay(const std::string& name, int levels)
    {
        return tools_test::replay_over(GetParam(), dir_.path(), name, vexa_test::deep_page_tree(levels));
    }
};

} // namespace

TEST_P(DeepPageTreeReplay, TheStepWritesWhatItWritesForTheSamePagesUnderOneNode)
{
    const fs::path flat = replay("flat", 1);
    const fs::path deep_output = replay("deep", deep);
    ASSERT_TRUE(fs::exists(deep_output));
    const auto check = vexa_test::run_command({"qpdf", "--check", deep_output.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    const std::string flat_pages = tools_test::render(QString::fromStdString(flat.string()),
                                                      QString::fromStdString((dir_.path() / "flat_page").string()));
    ASSERT_FALSE(flat_pages.empty());
    EXPECT_EQ(tools_test::render(QString::fromStdString(deep_output.string()),
                                 QString::fromStdString((dir_.path() / "deep_page").string())),
              flat_pages)
        << "the output prints otherwise than the same pages' under one node";
}

INSTANTIATE_TEST_SUITE_P(Replayed, DeepPageTreeReplay, ::testing::ValuesIn(tools_test::every_tool_step),
                         [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); });

// Steps that render their input read the deep tree too.
class DeepPageTreeRendered : public vexa_test::run_script_home<> {};

// PDF TO JPEG draws each page of the deep tree as it draws the same page under one node.
TEST_F(DeepPageTreeRendered, PdfToJpegDrawsEachPageAsUnderOneNode)
{
    const tool_case jpegs{"pdf_jpeg", "pdf_jpeg\r\npg_no~|jpeg_res~20|cspace~0|folder_choice~0|\r\n", "job_2.jpg"};
    std::vector<std::string> drawn[2];
    for (const int levels : {1, deep}) {
        const fs::path job = dir_.path() / std::to_string(levels);
        fs::create_directories(job);
        std::ofstream(job / "job.pdf", std::ios::binary) << vexa_test::deep_page_tree(levels);
        const auto run = vexa_test::run_command(tools_test::step_command(jpegs, dir_.path(), job));
        EXPECT_EQ(run.exit_code, 0) << levels << ": " << run.output;
        for (const char* name : {"job_1.jpg", "job_2.jpg"}) {
            EXPECT_TRUE(fs::exists(job / name)) << levels << ": " << name << "\n" << run.output;
            drawn[levels == 1 ? 0 : 1].push_back(vexa_test::read_file(job / name));
        }
    }
    EXPECT_TRUE(drawn[0] == drawn[1]) << "the deep tree's pages are drawn otherwise";
    EXPECT_FALSE(drawn[0][0].empty());
}

// The page tool's black-and-colour split judges each page from its rendering: both pages
// (blue squares) go to the colour file, as under one node.
TEST_F(DeepPageTreeRendered, TheBlackAndColourSplitJudgesEachPageAsUnderOneNode)
{
    const tool_case split{"black_and_colour",
                          "page\r\neven_odd~0,0,0,0,0,0,0,0,1|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n",
                          "job_Color.pdf"};
    std::string shown[2];
    for (const int levels : {1, deep}) {
        const fs::path job = dir_.path() / std::to_string(levels);
        fs::create_directories(job);
        std::ofstream(job / "job.pdf", std::ios::binary) << vexa_test::deep_page_tree(levels);
        const auto run = vexa_test::run_command(tools_test::step_command(split, dir_.path(), job));
        EXPECT_EQ(run.exit_code, 0) << levels << ": " << run.output;
        ASSERT_TRUE(fs::exists(job / split.output)) << levels << ": " << run.output;
        shown[levels == 1 ? 0 : 1] =
            tools_test::render(QString::fromStdString((job / split.output).string()),
                               QString::fromStdString((dir_.path() / ("page" + std::to_string(levels))).string()));
    }
    EXPECT_FALSE(shown[0].empty());
    EXPECT_TRUE(shown[0] == shown[1]) << "the colour file of the deep tree prints otherwise";
}

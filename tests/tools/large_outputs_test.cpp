// An output as large as its job is written: more than 100,000 pages where that count
// comes from the input's pages (page tools, n-up, combine of two large files, variable
// data numbered over a template file), replayed by run_script on a generated file. A
// count the user types is still held to the limit: duplicating, adding blank pages or
// filling up to a multiple may make at most 100,000 pages, or as many as the input has.
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "run_script_home.h"
#include "tool_steps.h"

namespace {

namespace fs = std::filesystem;

constexpr int large = 100001;

// A file of `pages` A6 pages that share one small content stream, written straight out
// so that the test makes it in a moment.
void write_pages(const fs::path& file, int pages)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    kids.reserve(static_cast<std::size_t>(pages) * 10);
    for (int p = 0; p < pages; ++p)
        kids += std::to_string(4 + p) + " 0 R ";
    objects.push_back("<< /Type /Pages /MediaBox [0 0 298 420] /Count " + std::to_string(pages) + " /Kids [" +
                      kids + "] >>");
    const std::string content = "10 10 100 100 re f";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    for (int p = 0; p < pages; ++p)
        objects.push_back("<< /Type /Page /Parent 2 0 R /Contents 3 0 R >>");
    std::ofstream(file, std::ios::binary) << vexa_test::classic_pdf(objects);
}

int page_count(const fs::path& file)
{
    const vexa_test::command_result shown = vexa_test::run_command({"qpdf", "--show-npages", file.string()});
    return shown.exit_code == 0 ? std::stoi(shown.output) : -1;
}

struct large_case {
    const char* name;
    std::string step;
    std::vector<int> inputs;    // the pages of each input, in.pdf, in2.pdf, ...
    std::string output;         // beside the first input; empty when the step is refused
    int pages;                  // of the output
    std::string refusal;        // the message of a refused step
};

void PrintTo(const large_case& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<large_case> cases()
{
    return {
        {"rotate", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n", {large},
         "in_rotated.pdf", large, ""},
        {"reverse", "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n", {large},
         "in_Reverse.pdf", large, ""},
        {"ups", "ups\r\nauto~1|columns~2|rows~2|\r\n", {large}, "in_ups.pdf", large, ""},
        {"combine", "combine\r\nname_sort~0|odd_even~0|\r\n", {60000, 60000}, "in_Combined.pdf", 120000, ""},
        {"variable_data",
         "variable_data\r\nvariable_box~Text\t6\t25\t*\t0\t70\t*\tNo. [$number]\tDejaVu Sans\t11\t0 0 0 1,None,.25,100,100,0\t*"
         "|num_start~1|digits~6|use_as_template~0|qty_per_file~|var_start~[|var_end~]|pref_unit~mm|\r\n",
         {large}, "in_variable.pdf", large, ""},
        // Typed counts: the pages they add are held to the limit.
        {"duplicate typed", "duplicate\r\npg_no~|delete_others~0|times~2|page_wise~0|\r\n", {large}, "", 0,
         "Duplicating in.pdf 2 times would write more than 100001 pages."},
        {"blank pages typed", "blank_page\r\nfblanks~100000|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~|\r\n",
         {2}, "", 0, "The output would have 100,002 pages; an output may have at most 100,000 pages."},
        {"combine multiples typed", "combine\r\nname_sort~0|add_blank~1|multiples~60000|odd_even~0|\r\n", {1, 1}, "",
         0, "The output would have 120,000 pages; an output may have at most 100,000 pages."},
        {"variable data multiples typed",
         "variable_data\r\nvariable_box~Text\t6\t25\t*\t0\t70\t*\tNo. [$number]\tDejaVu Sans\t11\t0 0 0 1,None,.25,100,100,0\t*"
         "|num_start~1|digits~6|use_as_template~0|multiples~2147483647|qty_per_file~|var_start~[|var_end~]|pref_unit~mm|\r\n",
         {1}, "", 0, "The output would have 2,147,483,647 pages; an output may have at most 100,000 pages."},
    };
}

using LargeOutputs = vexa_test::run_script_home<::testing::TestWithParam<large_case>>;

TEST_P(LargeOutputs, AJobsOwnSizeIsWrittenAndATypedCountIsHeldToTheLimit)
{
    const large_case& c = GetParam();
    const fs::path job = dir_.path() / "job", script = dir_.path() / "step.sts";
    fs::create_directories(job);
    std::ofstream(script, std::ios::binary) << c.step;
    std::vector<std::string> argv{RUN_SCRIPT, "--yes", script.string()};
    for (std::size_t k = 0; k < c.inputs.size(); ++k) {
        const fs::path input = job / (k == 0 ? std::string("in.pdf") : "in" + std::to_string(k + 1) + ".pdf");
        write_pages(input, c.inputs[k]);
        argv.push_back(input.string());
    }
    // A sanitizer build takes minutes for such a job on a busy machine.
    const vexa_test::command_result run = vexa_test::run_command(argv, 840000);
    if (c.output.empty()) {
        EXPECT_EQ(run.exit_code, 1) << run.output;
        EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("output: "), std::string::npos) << run.output;
        return;
    }
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("output: " + (job / c.output).string()), std::string::npos) << run.output;
    ASSERT_TRUE(fs::exists(job / c.output));
    EXPECT_EQ(page_count(job / c.output), c.pages);
    const vexa_test::command_result check = vexa_test::run_command({"qpdf", "--check", (job / c.output).string()});
    EXPECT_EQ(check.exit_code, 0) << check.output.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Tools, LargeOutputs, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return vexa_test::case_test_name(info.param.name); });

} // namespace

// What stands in a tool's way at the file level is told with the file's name and the true
// reason, on every kind of writer: an input the user may not read, a folder where the
// output goes, an older output marked read-only or in a folder the user may not change,
// a file cut short. Nothing is written and an older output stays as it was. The program
// is the real run_script, run without the powers over file modes that root holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "every_tool_step.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;
using tools_test::tool_case;

// One writer of each kind: the frame's one input and several, imposition, the marks tool's
// own writer, the variable-data run, the picture files of PDF TO JPEG.
std::vector<tool_case> writers()
{
    std::vector<tool_case> chosen;
    for (const tool_case& c : tools_test::every_tool_step)
        for (const char* name : {"rotate", "combine", "ups", "opa_marks"})
            if (std::string(c.name) == name)
                chosen.push_back(c);
    chosen.push_back({"variable_data",
                      "variable_data\r\nvariable_box~Text\t6\t25\t*\t0\t70\t*\tNo. [$number]\tDejaVu Sans\t11\t0 0 0 "
                      "1,None,.25,100,100,0\t*|num_start~1|digits~5|use_as_template~0|qty_per_file~|var_start~[|var_end~]|"
                      "pref_unit~mm|\r\n",
                      "job_variable.pdf"});
    chosen.push_back({"pdf_jpeg", "pdf_jpeg\r\npg_no~|jpeg_res~20|cspace~0|folder_choice~0|\r\n", "job_1.jpg"});
    return chosen;
}

enum class cause { unreadable_input, folder_at_output, read_only_output, read_only_folder, cut_input };

struct cause_case {
    const char* name;
    cause what;
    std::vector<std::string> told; // each in the messages; "{out}" stands for the output's name
};

const cause_case causes[] = {
    {"unreadable_input", cause::unreadable_input, {" job.pdf: permission to read it is denied."}},
    {"folder_at_output", cause::folder_at_output, {"Unable to write {out}: a folder of that name stands in its place."}},
    {"read_only_output", cause::read_only_output, {"Unable to delete existing {out}\\n", "The file is read-only."}},
    {"read_only_folder", cause::read_only_folder,
     {"Unable to delete existing {out}\\n", "Permission to change the folder ", " is denied."}},
    {"cut_input", cause::cut_input, {"job.pdf", "damaged"}},
};

std::string with_output(std::string text, const std::string& output)
{
    if (const auto at = text.find("{out}"); at != std::string::npos)
        text.replace(at, 5, output);
    return text;
}

struct blocked_case {
    tool_case tool;
    cause_case why;
};

void PrintTo(const blocked_case& c, std::ostream* out)
{
    *out << c.tool.name << " " << c.why.name;
}

// run_script's home, whose runs of the program bow to file modes; a test skips, saying
// why, where the system gives no such run.
template <class Base = ::testing::Test>
class plain_user_home : public vexa_test::run_script_home<Base> {
protected:
    void SetUp() override
    {
        vexa_test::run_script_home<Base>::SetUp();
        if (const std::string why = vexa_test::plain_user::unavailable(RUN_SCRIPT); !why.empty())
            GTEST_SKIP() << why;
    }
};

std::vector<blocked_case> blocked_cases()
{
    std::vector<blocked_case> table;
    for (const tool_case& tool : writers())
        for (const cause_case& why : causes) {
            // The marks tool's own structure reader tells a damaged file in its own words.
            if (std::string(tool.name) == "opa_marks" && why.what == cause::cut_input)
                continue;
            table.push_back({tool, why});
            // The variable-data run makes its error log beside the template first.
            if (std::string(tool.name) == "variable_data" && why.what == cause::read_only_folder)
                table.back().why.told = {"Unable to create ", "error.txt: permission to write in the folder ",
                                         " is denied."};
        }
    return table;
}

using FailureReasons = plain_user_home<::testing::TestWithParam<blocked_case>>;

TEST_P(FailureReasons, TheMessageNamesTheFileAndTheTrueReasonAndNothingIsWritten)
{
    const blocked_case& c = GetParam();
    const fs::path job = dir_.path() / "job";
    fs::create_directories(job);
    tools_test::write_square_pages((job / "job.pdf").string(), 1);
    const std::vector<std::string> argv = tools_test::step_command(c.tool, dir_.path(), job);
    const fs::path output = job / c.tool.output;
    const std::string old_output = "an approved proof\n";
    switch (c.why.what) {
    case cause::unreadable_input: fs::permissions(job / "job.pdf", fs::perms::none); break;
    case cause::folder_at_output:
        fs::create_directories(output);
        std::ofstream(output / "kept.txt") << "someone's file";
        break;
    case cause::read_only_output:
    case cause::read_only_folder: std::ofstream(output, std::ios::binary) << old_output; break;
    case cause::cut_input: {
        const std::string whole = vexa_test::read_file(job / "job.pdf");
        std::ofstream(job / "job.pdf", std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() * 2 / 5);
        break;
    }
    }
    if (c.why.what == cause::read_only_output)
        fs::permissions(output, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (c.why.what == cause::read_only_folder)
        fs::permissions(job, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::vector<std::string> before = vexa_test::folder_entries(job);

    const vexa_test::command_result run = vexa_test::plain_user::run(argv);
    fs::permissions(job, fs::perms::owner_all, fs::perm_options::add);

    EXPECT_EQ(run.exit_code, 1) << run.output;
    for (const std::string& part : c.why.told)
        EXPECT_NE(run.output.find(with_output(part, c.tool.output)), std::string::npos) << part << "\n" << run.output;
    EXPECT_EQ(run.output.find("not a readable PDF file"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("output: "), std::string::npos) << run.output;
    EXPECT_EQ(vexa_test::folder_entries(job), before) << run.output;
    if (c.why.what == cause::read_only_output || c.why.what == cause::read_only_folder)
        EXPECT_EQ(vexa_test::read_file(output), old_output);
    if (c.why.what == cause::folder_at_output)
        EXPECT_TRUE(fs::exists(output / "kept.txt"));
}

INSTANTIATE_TEST_SUITE_P(Tools, FailureReasons, ::testing::ValuesIn(blocked_cases()),
                         [](const ::testing::TestParamInfo<blocked_case>& info) {
                             return std::string(info.param.tool.name) + "_" + info.param.why.name;
                         });

// Of the files of one run, the message names the one at fault: a job of two inputs where
// the second may not be read, and a run of one tool over two files.
using SeveralInputs = plain_user_home<>;

TEST_F(SeveralInputs, TheMessageNamesTheFileAtFault)
{
    const fs::path job = dir_.path() / "job";
    fs::create_directories(job);
    tools_test::write_square_pages((job / "good.pdf").string(), 1);
    tools_test::write_square_pages((job / "job.pdf").string(), 1);
    fs::create_directories(job / "other.pdf");
    fs::permissions(job / "job.pdf", fs::perms::none);
    const fs::path script = dir_.path() / "step.sts";
    struct run_case {
        const char* step;
        std::vector<std::string> files;
        std::string told;
        std::string written; // the output of the good file, when it has one of its own
    };
    const run_case runs[] = {
        {"combine\r\nname_sort~0|odd_even~0|\r\n", {"good.pdf", "job.pdf"},
         "Unable to open job.pdf: permission to read it is denied.", ""},
        {"rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n", {"good.pdf", "job.pdf"},
         "Unable to open job.pdf: permission to read it is denied.", "good_rotated.pdf"},
        {"rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n", {"other.pdf"},
         "Input file is a folder, not a file: " + (job / "other.pdf").string(), ""},
    };
    for (const run_case& r : runs) {
        SCOPED_TRACE(r.step);
        std::ofstream(script, std::ios::binary | std::ios::trunc) << r.step;
        std::vector<std::string> argv{RUN_SCRIPT, "--yes", script.string()};
        for (const std::string& file : r.files)
            argv.push_back((job / file).string());
        const vexa_test::command_result run = vexa_test::plain_user::run(argv);
        EXPECT_EQ(run.exit_code, 1) << run.output;
        EXPECT_NE(run.output.find(r.told), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Unable to open good.pdf"), std::string::npos) << run.output;
        if (!r.written.empty())
            EXPECT_TRUE(fs::exists(job / r.written)) << run.output;
        for (const char* none : {"good_Combined.pdf", "job_rotated.pdf"})
            EXPECT_FALSE(fs::exists(job / none)) << none;
    }
}

// A script file the user may not read is told so, before any step runs.
using UnreadableScript = plain_user_home<>;

TEST_F(UnreadableScript, IsToldWithTheReason)
{
    const fs::path job = dir_.path() / "job";
    fs::create_directories(job);
    tools_test::write_square_pages((job / "job.pdf").string(), 1);
    const fs::path script = dir_.path() / "step.sts";
    std::ofstream(script, std::ios::binary) << tools_test::every_tool_step[0].step;
    fs::permissions(script, fs::perms::none);
    const vexa_test::command_result run =
        vexa_test::plain_user::run({RUN_SCRIPT, "--yes", script.string(), (job / "job.pdf").string()});
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("Unable to open script file step.sts: permission to read it is denied."), std::string::npos)
        << run.output;
    EXPECT_EQ(vexa_test::folder_entries(job), std::vector<std::string>{"job.pdf"}) << run.output;
}

} // namespace

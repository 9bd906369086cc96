// A step that reads several files into one output and meets a damaged one names that file
// as the one it could not process, whichever place it has in the list; the good file is
// not named, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "rendered_pages.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

struct operation_case {
    const char* name;
    // Goes into the script verbatim as the line after "combine", so it must stay a single line.
    const char* items; // the combine step's record line
};

struct order_case {
    operation_case operation;
    bool damaged_first;
};

// GoogleTest finds this overload through the parameter's own namespace, so it has to stay beside
// order_case; a failing case then prints as "insert damaged last" instead of raw bytes.
void PrintTo(const order_case& c, std::ostream* out)
{
    *out << c.operation.name << (c.damaged_first ? " damaged first" : " damaged last");
}

// Every row runs the same "combine" step and differs only in its settings, which is why one
// expected message fits them all. The name is just a label for test names and failure output.
const operation_case operations[] = {
    {"combine", "name_sort~0|odd_even~0|"},
    {"interleave", "name_sort~0|odd_even~1|"},
    {"each_with_the_last", "name_sort~0|odd_even~0|last_pdf~1|"},
    {"insert", "name_sort~0|odd_even~0|last_insert~1|after~1|"},
    {"replace", "name_sort~0|odd_even~0|last_replace~1|replace_page~1|"},
    {"join_on_a_side", "name_sort~0|odd_even~0|left_side~1|"},
    {"side_by_side", "name_sort~0|odd_even~0|join_hor~1|gx~5.00mm|"},
    {"one_above_the_other", "name_sort~0|odd_even~0|join_ver~1|gx~5.00mm|"},
    {"place", "name_sort~0|odd_even~0|place~1|plx~10mm|ply~10mm|"},
};

// Pairs each operation with both file orders, so the nine rows give eighteen tests and a new row
// adds two.
std::vector<order_case> order_cases()
{
    std::vector<order_case> cases;
    for (const operation_case& operation : operations)
        for (const bool first : {true, false})
            cases.push_back({operation, first});
    return cases;
}

using DamagedInputNamed = vexa_test::run_script_home<::testing::TestWithParam<order_case>>;

TEST_P(DamagedInputNamed, TheRunnerNamesTheDamagedFileAndNothingIsWritten)
{
    const order_case& c = GetParam();
    // The script stays one level up, outside this folder, so the final listing holds only the
    // inputs and whatever the run leaves beside them.
    const fs::path job = dir_.path() / "job";
    fs::create_directories(job);
    tools_test::write_square_pages((job / "good.pdf").string(), 1);
    // The header looks like a PDF but no objects follow. The temporary stream closes at the end of
    // the statement, so the bytes are on disk before the command starts.
    std::ofstream(job / "bad.pdf", std::ios::binary) << "%PDF-1.4\nnot a PDF body at all\n";
    std::ofstream(dir_.path() / "s.sts", std::ios::binary) << "combine\r\n" << c.operation.items << "\r\n";
    const std::string good = (job / "good.pdf").string(), bad = (job / "bad.pdf").string();
    const auto r = vexa_test::run_command({RUN_SCRIPT, "--yes", (dir_.path() / "s.sts").string(),
                                           c.damaged_first ? bad : good, c.damaged_first ? good : bad});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("message: Unable to open bad.pdf: it is not a readable PDF file.\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("message: Step 1 (combine) could not process bad.pdf; the rest of that run was stopped.\n"),
              std::string::npos)
        << r.output;
    // Searches the whole output, so even a harmless progress line mentioning the good file would
    // fail the test.
    EXPECT_EQ(r.output.find("good.pdf"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("output: "), std::string::npos) << r.output;
    EXPECT_EQ(vexa_test::folder_entries(job), (std::vector<std::string>{"bad.pdf", "good.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(Operations, DamagedInputNamed, ::testing::ValuesIn(order_cases()),
                         [](const ::testing::TestParamInfo<order_case>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, as in "place_damaged_first"; operation names
                             // must follow that too.
                             return std::string(info.param.operation.name) +
                                    (info.param.damaged_first ? "_damaged_first" : "_damaged_last");
                         });

} // namespace

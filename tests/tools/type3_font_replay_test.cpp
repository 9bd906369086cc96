// A Type 3 font whose own resources (a dictionary inside the font) name the font itself,
// through every tool's step as a replay (the real run_script, as a child process): each step
// writes its output as it does for the same font whose resources name nothing, printing the
// same, qpdf --check clean. Once most of the steps crashed on it, out of stack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "every_tool_step.h"
#include "rendered_pages.h"
#include "run_script_home.h"

namespace {

namespace fs = std::filesystem;

using tools_test::tool_case;

class Type3FontReplay : public vexa_test::run_script_home<::testing::TestWithParam<tool_case>> {
protected:
    // The case's step replayed in folder `name` over job.pdf (the font's resources naming it
    // or not), with good.pdf when the case has two inputs; the output's path.
    fs::path replay(const std::string& name, bool self_named)
    {
        return tools_test::replay_over(GetParam(), dir_.path(), name,
                                       vexa_test::type3_font_in_its_own_resources(self_named));
    }
};

// Variable data numbers the file's pages, each drawn as its template.
const tool_case variable_data_step[] = {
    {"variable_data",
     "variable_data\r\nvariable_box~Text\t6\t25\t*\t0\t70\t*\tNo. [$number]\tDejaVu Sans\t11\t0 0 0 1,None,.25,100,100,0\t*"
     "|num_start~1|digits~5|use_as_template~0|qty_per_file~|var_start~[|var_end~]|pref_unit~mm|\r\n",
     "job_variable.pdf"},
};

const auto case_name = [](const ::testing::TestParamInfo<tool_case>& info) { return std::string(info.param.name); };

} // namespace

TEST_P(Type3FontReplay, TheStepWritesWhatItWritesForTheFontWhoseResourcesNameNothing)
{
    const fs::path plain = replay("plain", false);
    const fs::path self_named = replay("self_named", true);
    ASSERT_TRUE(fs::exists(self_named));
    const auto check = vexa_test::run_command({"qpdf", "--check", self_named.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    const std::string plain_pages = tools_test::render(QString::fromStdString(plain.string()),
                                                       QString::fromStdString((dir_.path() / "plain_page").string()));
    ASSERT_FALSE(plain_pages.empty());
    EXPECT_EQ(tools_test::render(QString::fromStdString(self_named.string()),
                                 QString::fromStdString((dir_.path() / "self_named_page").string())),
              plain_pages)
        << "the output prints otherwise than the same font's whose resources name nothing";
}

INSTANTIATE_TEST_SUITE_P(Replayed, Type3FontReplay, ::testing::ValuesIn(tools_test::every_tool_step), case_name);
INSTANTIATE_TEST_SUITE_P(Template, Type3FontReplay, ::testing::ValuesIn(variable_data_step), case_name);

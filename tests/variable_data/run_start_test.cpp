// What the window checks before a run: the checks on its texts and the files dropped on
// its action button.
#include "run_fixtures.h"

#include "variable_data/run_start.h"

#include <gtest/gtest.h>

using namespace vd_test;

struct check_case {
    bool layout;
    qsizetype orientation_rows;
    const char *cols, *rows, *qty_per_file, *pg_set, *message;
};

class StartChecks : public ::testing::TestWithParam<check_case> {};

TEST_P(StartChecks, RefuseAMismatchedGridOrSet)
{
    const check_case& c = GetParam();
    EXPECT_EQ(vd::start_check(c.layout, c.orientation_rows, c.cols, c.rows, c.qty_per_file, c.pg_set).toStdString(),
              c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartChecks,
    ::testing::Values(check_case{true, 6, "2", "3", "", "", ""},
                      check_case{true, 5, "2", "3", "", "", "Imporper Orientation details"},
                      check_case{true, 0, "2", "3", "", "", ""}, check_case{false, 5, "2", "3", "", "", ""},
                      check_case{false, 0, "2", "2", "10", "3",
                                 "Quantity per file is not an exact multiple of Quantity per set."},
                      check_case{false, 0, "2", "2", "24", "3", ""}, check_case{false, 0, "2", "2", "12.7", "1", ""},
                      check_case{false, 0, "", "2", "10", "3", ""}));

TEST(StartRun, DropsAndDragsOnTheActionButton)
{
    EXPECT_EQ(vd::check_dropped_files({"/jobs/CARDS.PDF"}), "");
    EXPECT_EQ(vd::check_dropped_files({"/jobs/list.txt", "/jobs/cards.pdf"}), "Template is not a PDF file.");
    EXPECT_EQ(vd::check_dropped_files({"/jobs/cards.pdf", "/jobs/list.txt"}), "");
    EXPECT_EQ(vd::check_dropped_files({"/jobs/noextension"}), "Template is not a PDF file.");
    EXPECT_TRUE(vd::drag_shows_pdf("/jobs/cards.pdf"));
    // A dot in a folder's name turns the caption red, though the drop is taken.
    EXPECT_FALSE(vd::drag_shows_pdf("/jobs/v1.2/cards.pdf"));
    EXPECT_EQ(vd::check_dropped_files({"/jobs/v1.2/cards.pdf"}), "");
}

// The output is named after the template, the data file and the back side, numbered with a
// quantity per file, and goes beside the data file when there is one; the log stays beside
// the template.
TEST(StartRun, OutputAndLogNames)
{
    // The first output of a run of cards.pdf in /jobs, and its log beside the template.
    const auto first_output = [](const char* data_file, bool back, const char* qty_per_file) {
        vd::run_job job;
        job.input_file = "/jobs/cards.pdf";
        job.data_file = data_file;
        job.m_reverse = back;
        job.m_qty_per_file = qty_per_file;
        const vd::run_files files = vd::run_file_names(job);
        EXPECT_EQ(files.error_log, "/jobs/error.txt");
        return files.first_output.toStdString();
    };
    EXPECT_EQ(first_output("", false, ""), "/jobs/cards_variable.pdf");
    EXPECT_EQ(first_output("/lists/list.txt", true, "50"), "/lists/cards_list_Back_variable_1.pdf");
    EXPECT_EQ(first_output("", false, "0"), "/jobs/cards_variable.pdf");
    EXPECT_EQ(first_output("", false, "0.4"), "/jobs/cards_variable.pdf");
    EXPECT_EQ(first_output("", true, "10"), "/jobs/cards_Back_variable_1.pdf");
    // A negative quantity per file never splits, but the file is numbered all the same.
    EXPECT_EQ(first_output("/lists/list.txt", false, "-3"), "/lists/cards_list_variable_1.pdf");
}

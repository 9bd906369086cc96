// What the window calls around a run: the checks on its texts, the data question, the
// start on a worker (a second start refused while one runs) and the timer's relay.
#include "run_fixtures.h"

#include "ui/scripted_services.h"
#include "ui/window.h"
#include "variable_data/run_start.h"

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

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

TEST(StartRun, TheDataQuestionIsAskedOnlyWhenFieldsNeedData)
{
    ui::scripted_services answers;
    vd::run_job job;
    job.fields = {row({"Text", "", "", "", "", "", "", "[$page] [$counter+2]"})};
    EXPECT_TRUE(vd::confirm_data(job, answers));
    EXPECT_TRUE(answers.texts("yes_no").isEmpty());

    job.fields << row({"Text", "", "", "", "", "", "", "[NAME]"});
    answers.yes_no_answers.push_back(false);
    EXPECT_FALSE(vd::confirm_data(job, answers));
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Data file not selected. Proceed ?"});

    job.data_file = "/data/list.txt";
    EXPECT_TRUE(vd::confirm_data(job, answers));

    job.var_start.clear();
    EXPECT_FALSE(vd::confirm_data(job, answers));
    EXPECT_EQ(answers.messages(), QStringList{"Variable markers cannot be empty."});
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

namespace {

// `quantity` pages, each numbered.
vd::run_job numbered_job(const vexa_test::temp_dir& dir, const char* quantity)
{
    vd::run_job job;
    job.input_file = make_card_pdf(dir / "cards.pdf");
    job.use_as_template = true;
    job.pg_no = "1";
    job.pg_qty = quantity;
    job.fields = {row({"Text", "10", "10", "", "0", "", "", "[$number]", "DejaVu Sans", "10", "0 0 0 1", ""})};
    return job;
}

} // namespace

TEST(StartRun, OneRunAtATimeAndTheRelayShowsTheEnd)
{
    vexa_test::temp_dir dir;
    const vd::run_job job = numbered_job(dir, "2000");

    ui::window owner;
    ui::background_run run(owner);
    ASSERT_TRUE(vd::start_variable_run(run, job));
    EXPECT_FALSE(vd::start_variable_run(run, job)); // the first is still going
    while (run.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    ui::scripted_services answers;
    const vd::run_files files = vd::run_file_names(job);
    ASSERT_TRUE(QFile::exists(files.error_log));
    const vd::relay_step step = vd::relay_tick(run.channel(), files, answers);
    EXPECT_TRUE(step.finished);
    EXPECT_EQ(step.progress, 2000);
    EXPECT_EQ(answers.messages(), QStringList{"cards_variable.pdf created."});
    EXPECT_FALSE(QFile::exists(files.error_log)); // no error: the log goes
    EXPECT_TRUE(QFile::exists(files.first_output));
}

TEST(StartRun, ACancelledRunLeavesNoFile)
{
    vexa_test::temp_dir dir;
    const vd::run_job job = numbered_job(dir, "100000");
    ui::window owner;
    ui::background_run run(owner);
    ASSERT_TRUE(vd::start_variable_run(run, job));
    while (run.channel().progress < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    run.stop_and_wait();
    EXPECT_EQ(run.channel().status(), "ERROR");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "cards.pdf" || name == "error.txt") << name;
    }
}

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

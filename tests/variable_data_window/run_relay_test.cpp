// What the window does around a run: the data question, the start on a worker (a second
// start refused while one runs) and the timer's relay of what the run reported.
#include "run_fixtures.h"

#include "ui/scripted_services.h"
#include "ui/window.h"
#include "variable_data_window/run_relay.h"
#include "variable_data_window/variable_data_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace vd_test;

TEST(StartRun, TheDataQuestionIsAskedOnlyWhenFieldsNeedData)
{
    ui::scripted_services answers;
    vd::run_job job;
    job.m_var = {row({"Text", "", "", "", "", "", "", "[$page] [$counter+2]"})};
    EXPECT_TRUE(vd::confirm_data(job, answers));
    EXPECT_TRUE(answers.texts("yes_no").isEmpty());

    job.m_var << row({"Text", "", "", "", "", "", "", "[NAME]"});
    answers.yes_no_answers.push_back(false);
    EXPECT_FALSE(vd::confirm_data(job, answers));
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Data file not selected. Proceed ?"});

    job.data_file = "/data/list.txt";
    EXPECT_TRUE(vd::confirm_data(job, answers));

    // An empty marker: no message, no question, the run goes on (with or without a data file).
    for (const bool with_data : {true, false}) {
        job.data_file = with_data ? QStringLiteral("/data/list.txt") : QString();
        for (const auto& [start, end] : {std::pair{"", "]"}, std::pair{"[", ""}}) {
            job.m_var_start = start;
            job.m_var_end = end;
            EXPECT_TRUE(vd::confirm_data(job, answers)) << start << end;
        }
    }
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(answers.texts("yes_no").size(), 1);
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

namespace {

// `quantity` pages, each numbered.
vd::run_job numbered_job(const vexa_test::temp_dir& dir, const char* quantity)
{
    vd::run_job job;
    job.input_file = make_card_pdf(dir / "cards.pdf");
    job.m_use_as_template = true;
    job.m_pg_no = "1";
    job.m_pg_qty = quantity;
    job.m_var = {row({"Text", "10", "10", "", "0", "", "", "[$number]", "DejaVu Sans", "10", "0 0 0 1", ""})};
    return job;
}

} // namespace

// The window's run thread body, called by name on the thread that calls it: it writes the
// job's cards, counts them on the channel and hands the outcome over before "END".
TEST(StartRun, TheRunThreadsBodyIsTheWindowsCreateVariableRun)
{
    vexa_test::temp_dir dir;
    const vd::run_job job = numbered_job(dir, "3");
    ui::run_channel channel;
    channel.restart();
    auto outcome = std::make_shared<vd::run_outcome>();
    vd::variable_data_window::create_variable_Run(job, channel, outcome);
    EXPECT_EQ(channel.status(), "END") << channel.message();
    EXPECT_EQ(channel.progress, 3);
    ASSERT_EQ(outcome->outputs.size(), 1);
    EXPECT_TRUE(QFile::exists(outcome->outputs.first()));
}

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

// What the outputs could not keep of the template reaches the user by hand before the
// end's message, once for the run however many files it wrote; a sound template gets no
// such word.
TEST(StartRun, WhatTheOutputsCouldNotKeepOfTheTemplateIsToldOnceBeforeTheEnd)
{
    for (const bool damaged : {true, false}) {
        vexa_test::temp_dir dir;
        vd::run_job job = numbered_job(dir, "3");
        job.input_file = make_card_naming_a_state(dir / "cards.pdf", damaged ? "G#00x" : "Gx");
        job.m_qty_per_file = "1";
        ui::window owner;
        ui::background_run run(owner);
        auto outcome = std::make_shared<vd::run_outcome>();
        ASSERT_TRUE(vd::start_variable_run(run, job, outcome));
        while (run.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(run.channel().status(), "END") << run.channel().message();
        ASSERT_EQ(outcome->outputs.size(), 3);

        ui::scripted_services answers;
        vd::run_files files = vd::run_file_names(job);
        files.first_output = outcome->outputs.first();
        const vd::relay_step step = vd::relay_tick(run.channel(), files, answers, outcome.get());
        const QString created = QFileInfo(files.first_output).fileName() + " created.";
        if (damaged)
            EXPECT_EQ(answers.messages(),
                      (QStringList{"WARNING : cards.pdf holds damaged dictionaries: entries whose names could not be read "
                                   "are missing from the output, and the pages that use them may not print as they should.",
                                   created}));
        else
            EXPECT_EQ(answers.messages(), QStringList{created});
        EXPECT_EQ(step.warnings.size(), damaged ? 1 : 0);
    }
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

// Each run draws its random values afresh: two runs of the same job differ.
TEST(StartRun, EachRunHandsOutRandomValuesOfItsOwn)
{
    std::string texts[2];
    for (std::string& text : texts) {
        vexa_test::temp_dir dir;
        vd::run_job job = numbered_job(dir, "1");
        job.m_var[0][7] = "@@randomn{16~}";
        ui::window owner;
        ui::background_run run(owner);
        ASSERT_TRUE(vd::start_variable_run(run, job));
        while (run.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(run.channel().status(), "END") << run.channel().message();
        text = pdf_text(vd::run_file_names(job).first_output);
        ASSERT_NE(text.find_first_of("0123456789"), std::string::npos) << text;
    }
    EXPECT_NE(texts[0], texts[1]);
}

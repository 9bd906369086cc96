#pragma once
// A test of the run_script program as a child process: a folder of its own, with the
// child's data folder ($XDG_DATA_HOME) and Desktop ($HOME) in it while the test runs.
#include <QByteArray>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/test_support.h"

namespace vexa_test {

template <class Base = ::testing::Test>
class run_script_home : public Base {
protected:
    void SetUp() override
    {
        for (const char* var : {"XDG_DATA_HOME", "HOME"})
            saved_.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir_.path() / "data").string()));
        qputenv("HOME", QByteArray::fromStdString((dir_.path() / "home").string()));
    }
    void TearDown() override
    {
        for (const auto& [var, value] : saved_)
            qputenv(var, value);
    }

    // `pdf` written as job/job.pdf in the test's folder, and `step` (a script's text)
    // replayed over it by run_script, answering every question "Yes".
    command_result replay_over_job(const std::string& pdf, const std::string& step)
    {
        const std::filesystem::path job = dir_.path() / "job", script = dir_.path() / "step.sts";
        std::filesystem::create_directories(job);
        std::ofstream(job / "job.pdf", std::ios::binary) << pdf;
        std::ofstream(script, std::ios::binary) << step;
        return run_command({RUN_SCRIPT, "--yes", script.string(), (job / "job.pdf").string()});
    }

    temp_dir dir_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

} // namespace vexa_test

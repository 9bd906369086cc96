#pragma once
// A test of the run_script program as a child process: a folder of its own, with the
// child's data folder ($XDG_DATA_HOME) and Desktop ($HOME) in it while the test runs.
#include <QByteArray>
#include <gtest/gtest.h>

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

    temp_dir dir_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

} // namespace vexa_test

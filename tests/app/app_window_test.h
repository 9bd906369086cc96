#pragma once
// The fixture of the tests that open windows of several tools: a fresh program
// state in millimetres and a scripts folder of its own.
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"

class app_window_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::reset_program_state();
        core::pref_unit = "mm";
        core::scripts_folder = QString::fromStdString(dir.path().string());
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::reset_program_state();
    }
    vexa_test::temp_dir dir;
};

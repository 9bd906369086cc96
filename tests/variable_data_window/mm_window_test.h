#pragma once
// The fixture of the VARIABLE DATA window's tests: window_test with the preferred unit
// "mm" for the test, the program's unit restored afterwards.
#include "common/window_test.h"
#include "core/program_state.h"

class mm_window_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        saved_unit_ = core::pref_unit;
        core::pref_unit = QStringLiteral("mm");
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::pref_unit = saved_unit_;
    }

private:
    QString saved_unit_;
};

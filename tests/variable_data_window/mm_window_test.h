#pragma once
// The fixture of the VARIABLE DATA window's tests: window_test with the preferred unit
// "mm" for the test, the font families, style names and default font as the start window
// sets them (the tests' fonts are DejaVu's), no input files, the program's values restored
// afterwards.
#include "common/window_test.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"

class mm_window_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        saved_unit_ = core::pref_unit;
        saved_styles_ = core::style_names;
        saved_font_ = core::default_font;
        saved_families_ = core::font_names;
        saved_inputs_ = core::input_files;
        core::input_files.clear();
        core::pref_unit = QStringLiteral("mm");
        core::style_names = {"Normal", "Bold", "Italic", "BoldItalic"};
        core::default_font = QStringLiteral("DejaVu Sans");
        core::font_names.clear();
        for (const std::string& family : engine::pdf_engine::system_font_families())
            core::font_names << QString::fromStdString(family);
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::pref_unit = saved_unit_;
        core::style_names = saved_styles_;
        core::default_font = saved_font_;
        core::font_names = saved_families_;
        core::input_files = saved_inputs_;
    }

private:
    QString saved_unit_;
    QStringList saved_styles_;
    QString saved_font_;
    QStringList saved_families_;
    QStringList saved_inputs_;
};

// Recorded add_text (and shapes) steps replayed through run_script write the same pages,
// pixel for pixel, as the writers run directly with the steps' settings.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "pagetools/add_text/add_text_writer.h"
#include "pagetools/shapes/shapes_writer.h"
#include "rendered_pages.h"

namespace {

using tools_test::render;

// Three A4 pages, each with a blue square.
void make_input(const QString& file)
{
    tools_test::write_square_pages(file.toStdString(), 3);
}

// The reference is written under ref/ and the replay at the top of the same temporary folder, so
// both inputs can be called x.pdf without one overwriting the other. A failed ASSERT in
// expect_same_pixels returns from that helper alone, which is why each test calls it last.
class Replay : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = QString::fromStdString(tmp_.path().string());
        QDir().mkpath(dir_ + "/ref");
        // A child process inherits the environment, so both variables must point into the
        // temporary folder before run_script is started.
        qputenv("XDG_DATA_HOME", (dir_ + "/data").toUtf8());
        qputenv("HOME", (dir_ + "/home").toUtf8());
    }
    // Runs the one-step script on a copy of the input and compares its pages with the
    // reference output's.
    void expect_same_pixels(const QString& word, const QString& line, const QString& reference,
                            const QString& output_name)
    {
        QFile script(dir_ + "/s.sts");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // A script is the tool's word on one line and its recorded settings on the next, each
        // ended by CR LF.
        script.write((word + "\r\n" + line + "\r\n").toUtf8());
        // Closing flushes the text to disk; the child opens the file by its path and could
        // otherwise read it incomplete.
        script.close();
        const QString input = dir_ + "/x.pdf";
        make_input(input);
        const auto r = vexa_test::run_command({RUN_SCRIPT, (dir_ + "/s.sts").toStdString(), input.toStdString()});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const QString out = dir_ + "/" + output_name;
        // The whole printed text is compared, so one extra line, such as a warning, fails the test
        // as well.
        EXPECT_EQ(r.output, "output: " + out.toStdString() + "\n");
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", out.toStdString()}).exit_code, 0);
        const std::string want = render(reference, dir_ + "/ref/page");
        // Two empty renderings would compare equal, so the reference must have drawn something
        // first.
        ASSERT_FALSE(want.empty());
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print the raw pixel data.
        EXPECT_TRUE(want == render(out, dir_ + "/page")) << "the replay draws the same pixels";
    }

    vexa_test::temp_dir tmp_;
    QString dir_;
};

// The row of a font family in the window's font menu (the engine's list in a script run).
int font_row(const std::string& family)
{
    // Rows count from 0 in the engine's own order; a family that isn't installed gives -1.
    const auto families = engine::pdf_engine::system_font_families();
    const auto it = std::find(families.begin(), families.end(), family);
    return it == families.end() ? -1 : int(it - families.begin());
}

TEST_F(Replay, AnAddTextStepWritesWhatItsWriterWrites)
{
    const int row = font_row("DejaVu Sans");
    // The row depends on the fonts installed, so it is looked up at run time and put in place of
    // %1 in the record.
    ASSERT_GE(row, 0);
    const QString line =
        QString("field~|d_page~|num_start~3|of_pages~1|digits~1|only_selected~0|prefix_text~Folio |"
                "suffix_text~ [filename]$second line|p_x~-20|p_y~30|text_align~2|rot~10|p_lead~8|p_kern~|"
                "kern_align~0|font_name~%1|text_size~24|increase_by~0|text_color_picker~12|text_col~Gradient|"
                "fill_opacity~80|stroke_color_picker~3|stroke_col~0 1 1 0|stroke_opacity~100|stroke_width~0.5|"
                "linear~1|radial~0|ang_menu~0|ang_rad~0|gradient_box~1 0 0 0,0^0 0 1 0,1|odd_even~0,0,1,0|"
                "first_page~0|pg_no~All|pg_qty~")
            .arg(row);
    pagetools::add_text_settings s;
    toolkit::settings_from_record(pagetools::add_text_table(), toolkit::script_record::parse(line), s, "mm");
    // The record carries the font only as a row number, so the direct writer is given the family
    // by name.
    s.font_name = "DejaVu Sans";
    make_input(dir_ + "/ref/x.pdf");
    engine::pdf_engine pdf;
    const toolkit::write_result direct = pagetools::write_text(s, pdf, dir_ + "/ref/x.pdf");
    // Stops here on failure, because direct.output is the reference compared below.
    ASSERT_TRUE(direct.ok) << direct.error.toStdString();
    expect_same_pixels("add_text", line, direct.output, "x_text.pdf");
}

TEST_F(Replay, AShapesStepWritesWhatItsWriterWrites)
{
    const QString line = "line_box~0,1,0,0,0|anchor~4|p_x1~40|p_y1~-60|p_x2~60|p_y2~30|p_a~15|p_r~5|r_n~2|"
                         "r_x~0|r_y~-40|stroke_color_picker~3|stroke_opacity~100|fill_color_picker~12|"
                         "fill_opacity~100|stroke_col~0 1 1 0|fill_col~Gradient|p_t~2|dash~1|dash_string~2 1,0|"
                         "linear~0|radial~1|ang_menu~0|ang_rad~1.02|gradient_box~1 0 0 0^0$0 0 1 0^1|"
                         "odd_even~0,0,0,1|pg_no~1,3";
    pagetools::shapes_settings s;
    // Parses the very string the script will hold, so both routes start from the same settings.
    toolkit::settings_from_record(pagetools::shapes_table(), toolkit::script_record::parse(line), s,
                                  pagetools::shapes_unit);
    make_input(dir_ + "/ref/x.pdf");
    engine::pdf_engine pdf;
    const toolkit::write_result direct = pagetools::write_shapes(s, pdf, dir_ + "/ref/x.pdf");
    ASSERT_TRUE(direct.ok) << direct.error.toStdString();
    expect_same_pixels("shapes", line, direct.output, "x_shapes.pdf");
}

} // namespace

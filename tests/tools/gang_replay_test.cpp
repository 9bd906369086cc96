// A recorded gang step replayed through run_script writes the same pages, pixel for
// pixel, as the gang writer run directly with the step's settings.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine/fonts.h"
#include "imposition/gang/gang_writer.h"
#include "rendered_pages.h"

namespace {

using tools_test::render;

// Six pages in duplex pairs of three sizes, each pair a colour of its own.
void make_input(const QString& file)
{
    engine::pdf_engine pdf;
    pdf.create_document(file.toStdString());
    const double sizes[3][2] = {{300, 150}, {250, 200}, {400, 210}};
    const double colours[3][3] = {{1, 0, 0}, {0, 0.6, 0}, {0, 0, 1}};
    for (int p = 0; p < 6; ++p) {
        pdf.append_page();
        pdf.set_page_width(sizes[p / 2][0]);
        pdf.set_page_height(sizes[p / 2][1]);
        pdf.set_fill_color({colours[p / 2][0], colours[p / 2][1], colours[p / 2][2]});
        pdf.rectangle(0, 0, sizes[p / 2][0], sizes[p / 2][1], engine::paint::fill);
        pdf.set_fill_color({0.0, 0.0, 0.0});
        pdf.rectangle(0, 0, 30, 30, engine::paint::fill);
    }
    pdf.close_document();
}

} // namespace

TEST(GangReplay, ARecordedStepReplaysToTheSamePixels)
{
    vexa_test::temp_dir tmp;
    const QString dir = QString::fromStdString(tmp.path().string());
    QDir().mkpath(dir + "/ref");
    const QString reference_input = dir + "/ref/x.pdf";
    const QString input = dir + "/x.pdf";
    make_input(reference_input);
    make_input(input);

    // The step's settings, as a recording in millimetres writes them: sheet and plate
    // furniture on, so the comparison covers marks, patches and both lines.
    imposition::gang_settings s;
    s.unit = "mm";
    toolkit::script_record given;
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"sh_wd", "1000pt"},
             {"sh_ht", "700pt"},
             {"prt_wd", "900pt"},
             {"prt_ht", "620pt"},
             {"xg", "10pt"},
             {"yg", "10pt"},
             {"bleed_length", "3"},
             {"bleed_offset", "2"},
             {"r_offset", "3"},
             {"job_desc", "[filename] side [page]"},
         })
        given.add(key, QString::fromUtf8(value));
    toolkit::settings_from_record(imposition::gang_table(), given, s, s.unit);
    s.r_mark = true;
    s.top_strip = true;
    s.sheet_outline = true;
    s.lmark = true; // the window keeps OPA dots and L marks apart
    // The recorded run read its fields as the record holds them (millimetres, two
    // decimals): that is the run the replay must repeat.
    const toolkit::script_record first = toolkit::record_from_settings(imposition::gang_table(), s, s.unit);
    imposition::gang_settings recorded;
    recorded.unit = "mm";
    toolkit::settings_from_record(imposition::gang_table(), toolkit::script_record::parse(first.line()), recorded,
                                  recorded.unit);
    const toolkit::script_record record = toolkit::record_from_settings(imposition::gang_table(), recorded, "mm");
    ASSERT_EQ(record.line(), first.line());

    // The replay's window passes the default font that start-up chose.
    recorded.default_font = QString::fromStdString(engine::default_font_family());
    engine::pdf_engine pdf;
    const toolkit::write_result direct = imposition::write_gang(recorded, pdf, reference_input, {});
    ASSERT_TRUE(direct.ok) << "[" << direct.error.toStdString() << "]";

    QFile script(dir + "/gang.sts");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("gang\r\n" + record.line() + "\r\n").toUtf8());
    script.close();
    qputenv("XDG_DATA_HOME", (dir + "/data").toUtf8());
    qputenv("HOME", (dir + "/home").toUtf8());
    const auto r = vexa_test::run_command({RUN_SCRIPT, (dir + "/gang.sts").toStdString(), input.toStdString()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "output: " + (dir + "/x_gang_ht.pdf").toStdString() + "\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", (dir + "/x_gang_ht.pdf").toStdString()}).exit_code, 0);

    const std::string want = render(direct.output, dir + "/ref/page");
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(want == render(dir + "/x_gang_ht.pdf", dir + "/page")) << "the replay draws the same pixels";
}

// A replayed step that ticks "Auto Sheet Size" is refused with the reason the step holds,
// and writes nothing: without rows and columns above 0, the message a user's tick gets; with
// them, the run's own refusal of an automatic sheet in a gang run. No message is shown for a
// step that goes on to write its output.
TEST(GangReplay, AReplayedAutoSheetSizeRefusesTheStepWithItsReason)
{
    const struct {
        const char* counts;
        const char* refusal;
    } cases[] = {
        {"", "Rows and Columns should be more than 0"},
        {"rows~2|columns~3|",
         "Auto Sheet Size cannot be used for gang printing. Please untick it and specify Sheet size and Print area"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        vexa_test::temp_dir tmp;
        const QString dir = QString::fromStdString(tmp.path().string());
        const QString input = dir + "/x.pdf";
        make_input(input);
        QFile script(dir + "/gang.sts");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("gang\r\nauto~1|sh_wd~480.00mm|sh_ht~330.00mm|prt_wd~470.00mm|prt_ht~320.00mm|") +
                     c.counts + "\r\n");
        script.close();
        qputenv("XDG_DATA_HOME", (dir + "/data").toUtf8());
        qputenv("HOME", (dir + "/home").toUtf8());
        const auto r = vexa_test::run_command({RUN_SCRIPT, (dir + "/gang.sts").toStdString(), input.toStdString()});
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(r.output, "message: " + std::string(c.refusal) +
                                "\nmessage: Step 1 (gang) could not process x.pdf; the rest of that run was stopped.\n");
        EXPECT_FALSE(QFile::exists(dir + "/x_gang_ht.pdf"));
    }
}

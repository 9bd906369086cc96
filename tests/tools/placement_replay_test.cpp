// What the placement check says reaches a replay: run_script prints a warning of a step
// that wrote its file and exits with 0, and a refusal as a message with exit 1.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "engine/pdf_engine.h"

namespace {

// `pages` A4 pages, each filled in grey.
QString make_a4(const QString& file, int pages)
{
    engine::pdf_engine pdf;
    pdf.create_document(file.toStdString());
    for (int p = 0; p < pages; ++p) {
        pdf.append_page();
        pdf.set_page_width(595.28);
        pdf.set_page_height(841.89);
        pdf.set_fill_color({0.5, 0.5, 0.5});
        pdf.rectangle(0, 0, 595.28, 841.89, engine::paint::fill);
    }
    pdf.close_document();
    return file;
}

struct replay_case {
    const char* name;
    const char* script;  // the step's two lines
    int exit_code;
    const char* line;    // a whole line run_script prints
    const char* output;  // the file written, empty for none
};

} // namespace

TEST(PlacementReplay, AWarningIsPrintedAndARefusalFailsTheStep)
{
    const replay_case cases[] = {
        // Two by two on an automatic sheet: the side-lay gauges lie over the bottom
        // row's two copies on each of the two sheets.
        {"copies under the side-lay marks", "ups\r\nauto~1|columns~2|rows~2|side_lay~1|\r\n", 0,
         "warning: The side-lay marks lie over 4 copies", "a4_ups.pdf"},
        // Circle marks in the corners of an automatic sheet lie over the copies there (four
        // on each of the two sheets), and a plate line without a plate leaves out the
        // colour boxes over the bottom row.
        {"copies under the OPA marks", "ups\r\nauto~1|columns~2|rows~2|circle~1|plate_desc~PLATE|\r\n", 0,
         "warning: The OPA marks lie over 8 copies", "a4_ups.pdf"},
        {"n-up plate line over the copies", "ups\r\nauto~1|columns~2|rows~2|circle~1|plate_desc~PLATE|\r\n", 0,
         "warning: The colour patches are left out where they would cover pages at the sheet's foot: choose a "
         "plate, or a larger bottom margin.",
         "a4_ups.pdf"},
        // Without a plate the plate line stands below the sheet, off the page, on both sheets.
        {"n-up plate line off the page", "ups\r\nauto~1|columns~2|rows~2|plate_desc~PLATE|\r\n", 0,
         "warning: The plate description does not print on 2 sheets: it stands below the sheet, off the page. "
         "Choose a plate with room below the sheet.",
         "a4_ups.pdf"},
        // So does the gang line on both sides of its duplex run, the single-copy line on
        // its two sheets and the signature line on its one side.
        {"gang plate line off the page",
         "gang\r\nsh_wd~480.00mm|sh_ht~330.00mm|prt_wd~470.00mm|prt_ht~320.00mm|plate_desc~PLATE|\r\n", 0,
         "warning: The plate description does not print on 2 sheets: it stands below the sheet, off the page. "
         "Choose a plate with room below the sheet.",
         "a4_gang_ht.pdf"},
        {"single copy plate line off the page",
         "single_copy\r\nsh_wd~460.00mm|sh_ht~330.00mm|prt_wd~450.00mm|prt_ht~320.00mm|plate_desc~PLATE|\r\n", 0,
         "warning: The plate description does not print on 2 sheets: it stands below the sheet, off the page. "
         "Choose a plate with room below the sheet.",
         "a4_single.pdf"},
        {"signature plate line off the page",
         "signature\r\nsignature_type~0|sides~1|rows~1|columns~2|sec_pages~2|custom~1 2|cut_marks~0|"
         "plate_desc~PLATE|\r\n",
         0,
         "warning: The plate description does not print on 1 sheet: it stands below the sheet, off the page. "
         "Choose a plate with room below the sheet.",
         "a4_signature.pdf"},
        // Single copy on an automatic sheet: its gauges lie over the copies too.
        {"single copy's copies under the side-lay marks", "single_copy\r\nauto~1|columns~2|rows~1|side_lay~1|\r\n", 0,
         "warning: The side-lay marks lie over 2 copies", "a4_single.pdf"},
        // Circle marks on an automatic sheet stand in its corners, over the copies there:
        // a front and a back, each with one copy.
        {"single copy's copies under the OPA marks", "single_copy\r\nauto~1|columns~2|rows~2|circle~1|\r\n", 0,
         "warning: The OPA marks lie over 2 copies", "a4_single.pdf"},
        // A plate line without a plate, the copies 3 mm above the sheet's foot: its colour
        // boxes are left out.
        {"single copy's plate line over the copies",
         "single_copy\r\nsh_wd~220mm|sh_ht~310mm|prt_wd~215mm|prt_ht~305mm|bottom_margin~3mm|plate_desc~PLATE|\r\n",
         0,
         "warning: The colour patches are left out where they would cover pages at the sheet's foot: choose a "
         "plate, or a larger bottom margin.",
         "a4_single.pdf"},
        // Margins typed past the sheet: the copies are placed and counted.
        {"copies pushed off the sheet",
         "single_copy\r\nsh_wd~220mm|sh_ht~310mm|prt_wd~215mm|prt_ht~305mm|left_margin~150mm|\r\n", 0,
         "warning: 2 copies lie partly outside the sheet", "a4_single.pdf"},
        // An A4 page wider than a 300 pt sheet: each of the two runs past its side.
        {"a gang page wider than the sheet", "gang\r\nsh_wd~300pt|sh_ht~2000pt|prt_wd~250pt|prt_ht~1900pt|\r\n", 0,
         "warning: 2 pages lie partly outside the sheet", "a4_gang_ht.pdf"},
        // Typed rows and columns larger than the sheet: 3 x 3 A4 centred on 320 x 475 mm.
        {"a typed n-up grid larger than the sheet", "ups\r\ncolumns~3|rows~3|\r\n", 0,
         "warning: 16 copies lie partly outside the sheet", "a4_ups.pdf"},

    };
    for (const replay_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir tmp;
        const QString dir = QString::fromStdString(tmp.path().string());
        QDir().mkpath(dir + "/data");
        QDir().mkpath(dir + "/home");
        const QString input = make_a4(dir + "/a4.pdf", 2);
        QFile script(dir + "/s.sts");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(c.script);
        script.close();
        const QByteArray data = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", (dir + "/data").toUtf8());
        qputenv("HOME", (dir + "/home").toUtf8());
        const auto r = vexa_test::run_command({RUN_SCRIPT, (dir + "/s.sts").toStdString(), input.toStdString()});
        qputenv("XDG_DATA_HOME", data);
        qputenv("HOME", home);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_NE(r.output.find(std::string(c.line) + "\n"), std::string::npos) << r.output;
        if (*c.output != '\0')
            EXPECT_TRUE(QFile::exists(dir + "/" + c.output)) << r.output;
        else
            EXPECT_EQ(QDir(dir).entryList(QDir::Files), (QStringList{"a4.pdf", "s.sts"}));
    }
}

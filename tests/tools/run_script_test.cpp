// The run_script driver: arguments, what it prints and its exit codes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <fstream>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <regex>

#include "common/damaged_pdfs.h"
#include "common/test_support.h"
#include "core/program_state.h"
#include "engine/pdf_engine.h"
#include "imposition/centre_pin/centre_pin_writer.h"
#include "imposition/centre_pin_test_support.h"
#include "pagetools/ss_perfect/ss_perfect_writer.h"

namespace {

class RunScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* var : {"XDG_DATA_HOME", "HOME"})
            saved_.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", (dir() + "/data").toUtf8());
        qputenv("HOME", (dir() + "/home").toUtf8());
    }
    void TearDown() override
    {
        for (const auto& [var, value] : saved_)
            qputenv(var, value);
    }
    QString dir() const { return QString::fromStdString(tmp_.path().string()); }
    QString write(const QString& name, const QByteArray& text) const
    {
        QFile f(dir() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return dir() + "/" + name;
    }
    static vexa_test::command_result run(const QStringList& args)
    {
        std::vector<std::string> argv{RUN_SCRIPT};
        for (const QString& a : args)
            argv.push_back(a.toStdString());
        return vexa_test::run_command(argv);
    }

    vexa_test::temp_dir tmp_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(RunScript, BadArgumentsExitWithTwo)
{
    for (const QStringList& args : {QStringList{}, QStringList{"--batch"}, QStringList{"--batch", "x", "s.sts"},
                                    QStringList{"--batch", "0", "s.sts"}, QStringList{"--frobnicate", "s.sts"}})
        EXPECT_EQ(run(args).exit_code, 2) << args.join(' ').toStdString();
}

TEST_F(RunScript, PrintsMessagesAndOutputsOfARun)
{
    // Every step word has its tool in this program; a step of a tool that is not there is
    // told by the runner's own tests.
    const QString script = write("show.sts", "Description~d\r\ninfo\r\nfirst|second\r\nnew\r\n");
    const QString a = write("a.pdf", "%PDF-1.4\n");
    const QString b = write("b.pdf", "%PDF-1.4\n");
    const auto r = run({"--batch", "1", script, a, b});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // An info message breaks each "|" with a line feed and a carriage return: two breaks as shown.
    EXPECT_EQ(r.output, "message: first\\n\\nsecond\n"
                        "message: first\\n\\nsecond\n"
                        "output: " +
                            a.toStdString() +
                            "\n"
                            "output: " +
                            b.toStdString() + "\n");
}

TEST_F(RunScript, AMissingScriptOrInputExitsWithOne)
{
    const auto missing = run({dir() + "/none.sts"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.output, "message: The script \"none\" does not exist.\n");
    const QString script = write("s.sts", "info\r\nhello\r\n");
    const auto no_input = run({script, dir() + "/gone.pdf"});
    EXPECT_EQ(no_input.exit_code, 1);
    EXPECT_EQ(no_input.output, "message: Input file not found: " + dir().toStdString() + "/gone.pdf\n");
}

TEST_F(RunScript, AnNupStepImposesSixFilesTwoAtATime)
{
    const QString script = write("nup.sts", "ups\r\njob_desc~JOB 7|\r\n");
    QStringList args{"--batch", "2", script};
    std::string expected;
    for (int i = 1; i <= 6; ++i) {
        args << write(QString("f%1.pdf").arg(i), core::start_pdf_bytes());
        expected += "output: " + dir().toStdString() + "/f" + std::to_string(i) + "_ups.pdf\n";
    }
    const auto r = run(args);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, expected) << "a replay shows no success message";
    for (int i = 1; i <= 6; ++i) {
        const std::string out = dir().toStdString() + "/f" + std::to_string(i) + "_ups.pdf";
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", out}).exit_code, 0) << out;
        EXPECT_NE(vexa_test::run_command({"pdftotext", out, "-"}).output.find("JOB 7"), std::string::npos);
    }
}

// A three-page A4 file with a blue square near the top left of each page.
QByteArray marked_pdf()
{
    QByteArray out = "%PDF-1.4\n";
    QStringList objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                           "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
    const QString mark = "0 0 1 rg 50 700 100 100 re f";
    for (int i = 0; i < 3; ++i) {
        objects << QString("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %1 0 R >>").arg(4 + 2 * i)
                << QString("<< /Length %1 >>\nstream\n%2\nendstream").arg(mark.size()).arg(mark);
    }
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QString("%1 0 obj\n%2\nendobj\n").arg(i + 1).arg(objects[i]).toUtf8();
    }
    const qsizetype xref = out.size();
    out += QString("xref\n0 %1\n0000000000 65535 f \n").arg(objects.size() + 1).toUtf8();
    for (qsizetype o : offsets)
        out += QString("%1 00000 n \n").arg(o, 10, 10, QChar('0')).toUtf8();
    out += QString("trailer\n<< /Size %1 /Root 1 0 R >>\nstartxref\n%2\n%%%%EOF\n")
               .arg(objects.size() + 1)
               .arg(xref)
               .toUtf8();
    return out;
}

std::string pdfinfo_of(const QString& file)
{
    return vexa_test::run_command({"pdfinfo", "-f", "1", "-l", "2", file.toStdString()}).output;
}

// Blank pages, rotate, opacity, split and scale chained in one script: each step
// works on the previous step's outputs.
TEST_F(RunScript, PageToolStepsChainTheirOutputs)
{
    const QString script = write("pages.sts",
                                 "blank_page\r\nfblanks~1|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~|\r\n"
                                 "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n"
                                 "opacity\r\nstroke_opacity_value~50|fill_opacity_value~50|same_value~1|\r\n"
                                 "split\r\nhor_ver~1,0|parts~1,1|\r\n"
                                 "scale\r\ns_width~100|s_height~|\r\n");
    const QString a = write("a.pdf", marked_pdf());
    const QString b = write("b.pdf", marked_pdf());
    const auto r = run({"--batch", "1", script, a, b});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const QString suffix = "_blank_rotated_opacity_split_scaled.pdf";
    EXPECT_EQ(r.output, "output: " + (dir() + "/a" + suffix).toStdString() + "\n" +
                            "output: " + (dir() + "/b" + suffix).toStdString() + "\n");

    const QString blank = dir() + "/a_blank.pdf";
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--show-npages", blank.toStdString()}).output, "4\n");
    EXPECT_NE(pdfinfo_of(dir() + "/a_blank_rotated.pdf").find("Page    2 rot:   90"), std::string::npos);
    const QString last = dir() + "/a" + suffix;
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--show-npages", last.toStdString()}).output, "8\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", last.toStdString()}).exit_code, 0);
    const std::string info = vexa_test::run_command({"pdfinfo", last.toStdString()}).output;
    EXPECT_NE(info.find("Page size:       283.46 x"), std::string::npos) << info;
}

// Document Pages steps as recorded: pages 3, 1, 3 selected, that output reversed, then
// its pages in calendar order.
TEST_F(RunScript, PageStepsReplayTheirRecordedOperations)
{
    const QString script = write("pages.sts",
                                 "page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~3,1,3,2|back~0|last_page~0|inter_pages~1|\r\n"
                                 "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n"
                                 "page\r\neven_odd~0,0,0,0,0,0,0,1,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n");
    const QString a = write("a.pdf", marked_pdf());
    const auto r = run({script, a});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const QString last = dir() + "/a_Selected_Reverse_Calendar.pdf";
    EXPECT_EQ(r.output, "output: " + last.toStdString() + "\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--show-npages", last.toStdString()}).output, "4\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", last.toStdString()}).exit_code, 0);
}

// A combine step with a constant cover and a place for each input of the batch, then a
// page step on its output: the cover and the input interleaved, then reversed.
TEST_F(RunScript, CombineStepsKeepTheirConstantFilesAndHandOnTheOutput)
{
    const QString cover = write("cover.pdf", marked_pdf());
    const QString script = write("combine.sts", ("combine\r\nname_sort~0|file_list~cover.pdf^" + cover +
                                                 "@^^|odd_even~1|\r\n"
                                                 "page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|"
                                                 "inter_pages~1|\r\n")
                                                    .toUtf8());
    const QString a = write("a.pdf", marked_pdf());
    const auto r = run({script, a});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const QString last = dir() + "/cover_Combined_Reverse.pdf";
    EXPECT_EQ(r.output, "output: " + last.toStdString() + "\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--show-npages", last.toStdString()}).output, "6\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", last.toStdString()}).exit_code, 0);
}

// Duplicate and tile steps as recorded: page 2 twice, then each A4 page in four A5
// tiles (lengths recorded with their unit, so the replay needs no preferences).
TEST_F(RunScript, DuplicateAndTileStepsReplay)
{
    const QString script = write("poster.sts",
                                 "duplicate\r\npg_no~2|delete_others~1|times~2|page_wise~0|\r\n"
                                 "tile\r\nset_names~-1|sh_wd~148mm|sh_ht~210mm|prt_wd~138mm|prt_ht~200mm|overlap~10mm|"
                                 "info_space~0mm|duplex~0|auto_rotate~1|\r\n");
    const QString a = write("a.pdf", marked_pdf());
    const auto r = run({script, a});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const QString last = dir() + "/a_duplicated_tile.pdf";
    EXPECT_EQ(r.output, "output: " + last.toStdString() + "\n");
    const QString duplicated = dir() + "/a_duplicated.pdf";
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--show-npages", duplicated.toStdString()}).output, "2\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--show-npages", last.toStdString()}).output, "8\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", last.toStdString()}).exit_code, 0);
    const std::string info = vexa_test::run_command({"pdfinfo", last.toStdString()}).output;
    EXPECT_NE(info.find("Page size:       419.53 x 595.28"), std::string::npos) << info;
}

// Resize steps as the window records them: a common size taken from the largest page
// ("max" kept as recorded), then a 2 mm mirrored bleed on that output, with its boxes.
TEST_F(RunScript, ResizeStepsReplayTheirRecordedSettings)
{
    const QString items = "as_bleed_pdf~%1|as_bleed_jpeg~0|common~0|set_size~%2|crop_page~0|topm~%3|leftm~%4|"
                          "rightm~%5|bottomm~%3|cut_mark_length~|fill_color_picker~2|fill_col~0 0 0 0|font_size~10|"
                          "desc~|anchor~0,0,0,0,1,0,0,0,0|sides~0,0,1,0|pg_no~All\r\n";
    const QString script = write("resize.sts", ("resize\r\n" + items.arg("0", "1", "", "max", "300mm") + "resize\r\n" +
                                                items.arg("1", "0", "2.00mm", "2.00mm", "2.00mm"))
                                                   .toUtf8());
    const QString a = write("a.pdf", marked_pdf());
    const auto r = run({script, a});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const QString last = dir() + "/a_resized_bleed.pdf";
    EXPECT_EQ(r.output, "output: " + last.toStdString() + "\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", last.toStdString()}).exit_code, 0);
    const QString info =
        QString::fromStdString(vexa_test::run_command({"pdfinfo", "-box", last.toStdString()}).output).simplified();
    for (const char* line :
         {"Page size: 606.34 x 861.73 pts", "BleedBox: 0.00 0.00 606.34 861.73", "TrimBox: 5.67 5.67 600.67 856.06"})
        EXPECT_TRUE(info.contains(line)) << line << "\n" << info.toStdString();
}

// A step whose tool cannot process a file stops that run: the next step never
// sees a mix of outputs and unprocessed inputs.
TEST_F(RunScript, AFailedStepStopsItsRunAndExitsWithOne)
{
    const QString script = write("fail.sts",
                                 "ups\r\nsh_wd~|\r\n"
                                 "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n");
    const QString a = write("a.pdf", marked_pdf());
    const auto r = run({script, a});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(r.output, "message: Please specify Sheet size and Print area\n"
                        "message: Step 1 (ups) could not process a.pdf; the rest of that run was stopped.\n");
    EXPECT_FALSE(QFile::exists(dir() + "/a_rotated.pdf"));
}

// A page tool that cannot read its input stops the run the same way.
TEST_F(RunScript, ABrokenInputStopsAPageToolStep)
{
    const QString script = write("broken.sts",
                                 "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n"
                                 "blank_page\r\nfblanks~1|\r\n");
    const QString bad = write("bad.pdf", "not a PDF at all");
    const auto r = run({script, bad});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("message: Unable to open bad.pdf"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Step 1 (rotate) could not process bad.pdf"), std::string::npos) << r.output;
    EXPECT_FALSE(QFile::exists(dir() + "/bad_rotated.pdf"));
    EXPECT_FALSE(QFile::exists(dir() + "/bad_blank.pdf"));
}

// A tool that cannot process one file of a run goes on with the others: the story
// says so, and every file the step wrote is listed, though the later steps never ran.
TEST_F(RunScript, AStepThatGoesOnPastABadFileListsWhatItWrote)
{
    const QString script = write("two.sts",
                                 "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n"
                                 "blank_page\r\nfblanks~1|\r\n");
    const QString a = write("a.pdf", marked_pdf());
    const QString bad = write("bad.pdf", "not a PDF at all");
    const QString c = write("c.pdf", marked_pdf());
    const auto r = run({script, a, bad, c});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    const std::string story = "message: Step 1 (rotate) could not process bad.pdf; it wrote a_rotated.pdf and "
                              "c_rotated.pdf from its other files, and the steps after it were not done in that run.\n";
    EXPECT_NE(r.output.find(story), std::string::npos) << r.output;
    const std::string listed = "output: " + (dir() + "/a_rotated.pdf").toStdString() + "\noutput: " +
                               (dir() + "/c_rotated.pdf").toStdString() + "\n";
    EXPECT_TRUE(r.output.ends_with(listed)) << r.output;
    EXPECT_FALSE(QFile::exists(dir() + "/a_rotated_blank.pdf"));
}

// run_script sets the data folder up as the program does, "defaults.txt" included: a
// step that names a plate preset gets it; without the preset the step is refused and
// says why, rather than imposing with no plate.
TEST_F(RunScript, APlatePresetComesFromDefaultsAndAMissingOneIsReported)
{
    const QString record =
        "plate_names~1|set_names~0|unit~0|auto~0|sh_wd~320.00mm|sh_ht~475.00mm|prt_wd~310.00mm|"
        "prt_ht~450.00mm|flexible_height~0|bleed~0.00mm|fold_h~0|fold_v~0|bleed_length~1.00mm|"
        "bleed_offset~1.00mm|spine~|cut_color_picker~1|cut_mark_color~0 0 0 1|job_color_picker~0|"
        "job_color~0 0 0 1|rows~1|columns~1|fit_page~0|c_hor~0|c_ver~0|equal_margins~0|scale_x~|scale_y~|"
        "percent~0|xg~|yg~|left_margin~|bottom_margin~|r_mark~0|r_offset~3.00mm|top_strip~0|plate_desc~|"
        "plate_desc_size~36|job_desc~|job_location~0|job_desc_size~10|mixed~0|flip_back~0|auto_rotate~1|"
        "head~0|rotate_alternate~0|turn~0|tumble~0|duplex~1|fill_blanks~0|cg~|cut_marks~1|inner~0|rect~0|"
        "circle~0|lmark~0|toyo~0|opa_dia~4.00mm|s_margin~3.00mm|t_margin~12.50mm|w_margin~2.00mm|"
        "place_template~1|sheet_outline~0|side_lay~0|sheet_centre~0|align_gripper~0|";
    const QString script = write("plate.sts", ("ups\r\n" + record + "\r\n").toUtf8());
    const QString a = write("a.pdf", marked_pdf());

    const auto missing = run({script, a});
    EXPECT_EQ(missing.exit_code, 1) << missing.output;
    EXPECT_NE(missing.output.find("message: The step names a menu row that does not exist: plate_names~1"),
              std::string::npos)
        << missing.output;
    EXPECT_FALSE(QFile::exists(dir() + "/a_ups.pdf"));

    QDir().mkpath(dir() + "/data/Vexa PDF PRO");
    write("data/Vexa PDF PRO/defaults.txt",
          "default_font~Helvetica,Normal,10\r\nSM52:type:plate\rSM52:pref_unit:mm\rSM52:pl_wd:1030\rSM52:pl_ht:790\r"
          "SM52:pl_o:20\rSM52:pl_g:10\r\n");
    const auto r = run({script, a});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string out = r.output.substr(r.output.rfind("output: ") + 8);
    const std::string info = vexa_test::run_command({"pdfinfo", out.substr(0, out.size() - 1)}).output;
    EXPECT_NE(info.find("Page size:       2919.69 x 2239.37 pts"), std::string::npos) << info;
}

// No output of a script run replaces one of its inputs, whichever batch or step
// meets it: the run is refused with the two files named, and the input is kept.
TEST_F(RunScript, NoOutputReplacesAnInputOfTheScriptRun)
{
    const char* rotate = "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n";
    const char* blank = "blank_page\r\nfblanks~1|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~|\r\n";
    struct collision {
        const char* what;
        QByteArray script;
        QString batch;  // files at a time; empty: all in one run
        QString second; // the input that an output would replace
        QString from;   // the input whose output it would be
    };
    const QList<collision> cases = {
        {"an output of batch 1 over an input of batch 2", rotate, "1", "x_rotated.pdf", "x.pdf"},
        {"an output of step 2 over an input of step 1", QByteArray(blank) + rotate, "", "x_blank_rotated.pdf",
         "x_blank.pdf"},
    };
    for (const collision& c : cases) {
        SCOPED_TRACE(c.what);
        const QString script = write("s.sts", c.script);
        const QString x = write("x.pdf", marked_pdf());
        const QByteArray original = marked_pdf() + "% the user's own file, not an output\n";
        const QString second = write(c.second, original);
        QStringList args{script, x, second};
        if (!c.batch.isEmpty())
            args = QStringList{"--batch", c.batch} + args;
        const auto r = run(args);
        EXPECT_EQ(r.exit_code, 1) << r.output;
        QFile kept(second);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), original);
        EXPECT_NE(r.output.find(("Unable to write " + c.second + ": it is an input file of this run.").toStdString()),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find((" could not process " + c.from + ";").toStdString()), std::string::npos) << r.output;
    }
}

// A tool word on the last line runs its tool with the settings its window sets up on
// opening (ROTATE's: a quarter turn), a record line whose last item lost its "~" runs with
// that setting empty, and a script of no step, empty or only its description, hands its
// input on unchanged: each is told as a warning and exits with 0.
TEST_F(RunScript, AStepWithoutItsRecordLineRunsAndAScriptOfNoStepEndsAtOnce)
{
    struct no_record_case {
        const char* file;
        QByteArray text;
        std::string told;
        const char* output; // beside a.pdf
    };
    const no_record_case cases[] = {
        {"cut.sts", "rotate\r\n",
         "Step 1 (rotate) has no record line: the file ends after its word, so the tool ran with the settings its "
         "window sets up on opening.",
         "a_rotated.pdf"},
        // The page list's key without "~" is the list emptied: every page is turned.
        {"bare.sts", "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages\r\n",
         "Step 1 (rotate): its record line holds \"ex_pages\" with no \"~\" and no value, cut short or damaged; the "
         "tool applied it as that setting with an empty value, and what the line does not set keeps the settings its "
         "window sets up on opening.",
         "a_rotated.pdf"},
        {"empty.sts", "", "The script \"empty\" holds no steps: nothing was done to the files.", "a.pdf"},
        {"described.sts", "Description~only this\r\n",
         "The script \"described\" holds no steps: nothing was done to the files.", "a.pdf"},
    };
    const QString a = write("a.pdf", marked_pdf());
    for (const no_record_case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString script = write(c.file, c.text);
        const auto r = run({script, a});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const QString output = dir() + "/" + c.output;
        EXPECT_EQ(r.output, "message: " + c.told + "\nwarning: " + c.told + "\noutput: " + output.toStdString() + "\n");
        EXPECT_EQ(pdfinfo_of(output).find("Page    1 rot:   90") != std::string::npos, output != a) << pdfinfo_of(output);
    }
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", (dir() + "/a_rotated.pdf").toStdString()}).exit_code, 0);
}

// A step window that is no tool window tells a damaged line the same way: each step's
// key without "~" is applied as that setting emptied, other text is passed over.
TEST_F(RunScript, ABareKeyIsToldAsAppliedInEveryKindOfStepWindow)
{
    struct bare_case {
        const char* word;
        const char* line;
        const char* key; // a key of the step, with no "~"
    };
    const bare_case cases[] = {
        {"rotate", "rotate_flip~1,0|hor_ver~1,0|rot~0|ex_pages|nonsense", "ex_pages"},
        {"variable_data", "num_start~1|digits|nonsense", "digits"},
    };
    const QString a = write("a.pdf", marked_pdf());
    for (const bare_case& c : cases) {
        SCOPED_TRACE(c.word);
        const QString script = write("bare.sts", QByteArray(c.word) + "\r\n" + c.line + "\r\n");
        const auto r = run({script, a});
        const std::string told = std::string("message: Step 1 (") + c.word + "): its record line holds \"" + c.key +
                                 "\" with no \"~\" and no value, which the tool applied as that setting with an empty "
                                 "value, and text that is no setting (\"nonsense\"), which was passed over: the line is "
                                 "cut short or damaged, and what it does not set keeps the settings its window sets up "
                                 "on opening.\n";
        EXPECT_NE(r.output.find(told), std::string::npos) << r.output;
    }
}

// A file whose name is not valid UTF-8 is there, but no text path can name it: the
// message says so instead of calling it missing.
TEST_F(RunScript, AFileNameThatIsNotUtf8IsToldForWhatItIs)
{
    const QString script = write("s.sts", "info\r\nhello\r\n");
    const std::string raw = dir().toStdString() + "/caf\xe9.pdf";
    {
        std::ofstream(raw, std::ios::binary) << "%PDF-1.4\n";
    }
    const auto r = vexa_test::run_command({RUN_SCRIPT, script.toStdString(), raw});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output.find("Input file not found"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("is not valid UTF-8 text, so the file cannot be opened under it; rename the file."),
              std::string::npos)
        << r.output;
}

// A recorded join step (the line the join window writes) replayed by the runner: the
// three-page file joined two by two with a gutter and cut marks, the same file again
// when the step runs a second time; a page the file lacks stops the step.
TEST_F(RunScript, AJoinStepJoinsPagesAndReplaysToTheSameFile)
{
    const QString line = "jpages~1,2;3|left_right~0|right_left~0|facing~0|cover~0|constant_start~0|"
                         "constant_end~0|template_oe~0|template_oe_f~0|template~0|template_f~0|mpages~|"
                         "hor_ver~1,0,0|g_x~2|g_y~0|bleed~0|cut_marks~5|stroke_color_picker~1|"
                         "stroke_col~0 0 0 1|";
    const QString script = write("join.sts", ("join\r\n" + line + "\r\n").toUtf8());
    const QString a = write("a.pdf", marked_pdf());
    const QString out = dir() + "/a_joined.pdf";
    const auto first = run({script, a});
    EXPECT_EQ(first.exit_code, 0) << first.output;
    EXPECT_EQ(first.output, "output: " + out.toStdString() + "\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--show-npages", out.toStdString()}).output, "2\n");
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", out.toStdString()}).exit_code, 0);
    // Two pages, a 2 mm gutter and a 5 mm mark margin all round.
    const std::string info = vexa_test::run_command({"pdfinfo", out.toStdString()}).output;
    EXPECT_NE(info.find("Page size:       1224.01 x 870.34 pts"), std::string::npos) << info;
    const std::string again = dir().toStdString() + "/first.pdf";
    QFile::rename(out, QString::fromStdString(again));
    EXPECT_EQ(run({script, a}).exit_code, 0);
    // Every writing gets a new file identifier; nothing else may differ.
    const auto without_id = [](const std::string& file) {
        return std::regex_replace(vexa_test::read_file(file), std::regex("/ID ?\\[<[0-9a-fA-F]*><[0-9a-fA-F]*>\\]"), "");
    };
    EXPECT_TRUE(without_id(again) == without_id(out.toStdString())) << "the step writes the same file again";

    const QString wrong = write("wrong.sts", "join\r\njpages~1,4|\r\n");
    const auto refused = run({wrong, a});
    EXPECT_EQ(refused.exit_code, 1) << refused.output;
    EXPECT_NE(refused.output.find("message: Join pages: page 4 is named, but the file has 3 pages."), std::string::npos)
        << refused.output;
}

// A centre-pin step and a perfect-order step, replayed through the real windows: each
// writes what its writer writes from the same record, and the second gives the book back
// in reading order (the booklet padded with two blank pages once the user agrees).
TEST_F(RunScript, CentrePinAndPerfectStepsReplayToTheirWritersOutputs)
{
    const QString centre_pin =
        "hor~0,1|last_rotate~1|add_blanks~0|before_last~0|sec_pages~|custom_sec~|right_binding~0|sec_mark~0|"
        "scut_color_picker~0|scut_color~None|sm_width~3.00mm|min_pages~|odd_sec_no~1|desc~|bleed~|centre_bleed~0|"
        "extra~0mm|thick~0mm|creep_scale~0|cut_marks~0|cut_color_picker~0|cut_color~None|ecut_marks~0|"
        "ecut_color_picker~0|ecut_color~None|";
    const QString perfect = "ss_or_perfect~1,0|ex_pages~|hor_ver~0,1|last_rotate~1|";
    const QString script = write("book.sts", ("centre_pin\r\n" + centre_pin + "\r\nss_perfect\r\n" + perfect + "\r\n").toUtf8());
    const QString book = centre_pin_test::make_book(dir() + "/book.pdf", 10);
    const auto r = run({"--yes", script, book});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "question: Add 2 blank pages at the end and proceed ? Yes\noutput: " + dir().toStdString() +
                            "/book_imposed_perfect.pdf\n");

    // The writers, headless, from the same records, on a copy of the book elsewhere.
    QDir(dir()).mkdir("ref");
    const QString ref = dir() + "/ref/book.pdf";
    ASSERT_TRUE(QFile::copy(book, ref));
    imposition::centre_pin_settings cp;
    toolkit::settings_from_record(imposition::centre_pin_table(), toolkit::script_record::parse(centre_pin), cp, "mm");
    engine::pdf_engine pdf;
    toolkit::reporter agree;
    agree.ask_yes_no = [](const QString&) { return true; };
    const imposition::centre_pin_result imposed = imposition::write_centre_pin(cp, pdf, ref, agree);
    ASSERT_TRUE(imposed.ok) << imposed.error.toStdString();
    pagetools::ss_perfect_settings ss;
    toolkit::settings_from_record(pagetools::ss_perfect_table(), toolkit::script_record::parse(perfect), ss, "mm");
    const toolkit::write_result back = pagetools::write_perfect(ss, pdf, imposed.output);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    for (const char* name : {"book_imposed.pdf", "book_imposed_perfect.pdf"}) {
        SCOPED_TRACE(name);
        const std::string replayed = vexa_test::read_pdf_without_id((dir() + "/" + name).toStdString());
        EXPECT_FALSE(replayed.empty());
        EXPECT_TRUE(replayed == vexa_test::read_pdf_without_id((dir() + "/ref/" + name).toStdString()));
    }

    const QString out = dir() + "/book_imposed_perfect.pdf";
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        const QImage page = centre_pin_test::render_area(out, k, 9, 0, 0, centre_pin_test::a5_w,
                                                         centre_pin_test::a5_h, centre_pin_test::a5_h);
        EXPECT_EQ(centre_pin_test::page_of(page.pixelColor(page.width() / 2, page.height() / 2)), k <= 10 ? k : 0);
        // The corner square at the lower left: every page upright, the back cover too.
        EXPECT_EQ(centre_pin_test::black(page.pixelColor(1, page.height() - 2)), k <= 10);
    }
}

} // namespace

namespace {

// A PDF to JPEG step hands every image it made on, each input's in page order; the images
// are grey at the recorded resolution, beside the PDF.
TEST_F(RunScript, APdfJpegStepConvertsTheChosenPages)
{
    const QString script = write("jpeg.sts", "pdf_jpeg\r\npg_no~Odd|jpeg_res~20|cspace~2|folder_choice~0|\r\n");
    const QString a = write("a.pdf", marked_pdf());
    const QString b = write("b.pdf", marked_pdf());
    const auto r = run({script, a, b});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    std::string listed;
    for (const char* name : {"a_1.jpg", "a_3.jpg", "b_1.jpg", "b_3.jpg"})
        listed += "output: " + (dir() + "/" + name).toStdString() + "\n";
    EXPECT_EQ(r.output, listed);
    for (const char* name : {"a_1.jpg", "a_3.jpg", "b_1.jpg", "b_3.jpg"})
        EXPECT_TRUE(QFile::exists(dir() + "/" + name)) << name;
    EXPECT_FALSE(QFile::exists(dir() + "/a_2.jpg"));
}

// A page written without an image the renderer could not draw is told on a warning line,
// and its picture is handed on.
TEST_F(RunScript, APdfJpegStepTellsAPageDrawnInPart)
{
    const QString script = write("jpeg.sts", "pdf_jpeg\r\npg_no~|jpeg_res~36|cspace~0|folder_choice~0|\r\n");
    const QString wide =
        write("wide.pdf", QByteArray::fromStdString(vexa_test::lossy_page(vexa_test::lossy_content::oversized_image)));
    const auto r = run({script, wide});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string told = "Page 1 was converted in part, without what could not be drawn: an image of 70000 x 1 "
                             "pixels is larger than can be drawn (at most 65536 pixels a side).";
    EXPECT_EQ(r.output, "message: Step 1 (pdf_jpeg), wide.pdf: " + told + "\nwarning: " + told + "\noutput: " +
                            (dir() + "/wide_1.jpg").toStdString() + "\n");
    EXPECT_TRUE(QFile::exists(dir() + "/wide_1.jpg"));
}

// run_script is ended while a step writes its pages: asked to (kill -TERM), the step stops,
// what it began is removed, and run_script ends by itself, as the program does; killed
// outright (kill -KILL), what it left goes when the next run comes to the folder.
TEST_F(RunScript, AStepEndedWhileItWritesLeavesNothingHalfMadeOnceTheNextRunLooks)
{
    const QString script = write("jpeg.sts", "pdf_jpeg\r\npg_no~|jpeg_res~200|cspace~0|folder_choice~0|\r\n");
    const QString first = write("first.sts", "pdf_jpeg\r\npg_no~1|jpeg_res~20|cspace~0|folder_choice~0|\r\n");
    const QString input = dir() + "/long.pdf";
    {
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(input.toStdString()));
        for (int i = 0; i < 400; ++i) {
            pdf.append_page();
            pdf.rectangle(10, 10, 400, 700, engine::paint::fill);
        }
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
    }
    const auto files = [&] { return QDir(dir()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    const auto hidden = [&] { return files().filter(QRegularExpression("^\\.")); };
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        const std::string program = RUN_SCRIPT, script_arg = script.toStdString(), input_arg = input.toStdString();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(script_arg.c_str()),
                        const_cast<char*>(input_arg.c_str()), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program.c_str(), &quiet, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&quiet);
        // Sent once the step has begun writing its pages.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        bool ended = false;
        while (hidden().isEmpty() && std::chrono::steady_clock::now() < until)
            if ((ended = waitpid(child, &status, WNOHANG) == child))
                break;
        ASSERT_FALSE(ended) << "the step ended before it could be stopped";
        ASSERT_FALSE(hidden().isEmpty()) << "no page was begun";
        ASSERT_EQ(::kill(child, signal), 0);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (signal == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by run_script";
            if (WIFEXITED(status))
                EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_EQ(files(), (QStringList{"first.sts", "jpeg.sts", "long.pdf"}));
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        const auto next = run({first, input});
        EXPECT_EQ(next.exit_code, 0) << next.output;
        EXPECT_EQ(files(), (QStringList{"first.sts", "jpeg.sts", "long.pdf", "long_001.jpg"}));
    }
}

// An optimise step hands on its outputs; a blank PDF step asks where to save, and the
// driver, answering every dialog as cancelled, gets no file from it.
TEST_F(RunScript, OptimizeAndBlankPdfStepsReplay)
{
    const QString script = write(
        "opt.sts", "optimize_pdf\r\nflatten~0|convert_gray~1|text_outline~0|low_res~0|image_res~|jpeg_quality~90|\r\n");
    const QString a = write("a.pdf", marked_pdf());
    const auto r = run({script, a});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // A replay tells no outcome of its own: the output is named, and only that it came out
    // larger than its input would be said of it, as a message and a warning (in grey this
    // small file comes out smaller).
    const std::string named = "output: " + (dir() + "/a_Optimized.pdf").toStdString() + "\n";
    const qint64 before = QFileInfo(a).size(), after = QFileInfo(dir() + "/a_Optimized.pdf").size();
    ASSERT_LE(after, before);
    EXPECT_EQ(r.output, named) << r.output;
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", (dir() + "/a_Optimized.pdf").toStdString()}).exit_code, 0);

    const QString blank = write("blank.sts", "blank_pdf\r\npage_width~100mm|page_height~50mm|page_nos~2|\r\n");
    const auto b = run({blank});
    EXPECT_EQ(b.exit_code, 0) << b.output;
    EXPECT_NE(b.output.find("dialog: "), std::string::npos) << b.output;
    EXPECT_EQ(b.output.find("output: "), std::string::npos) << b.output;
}

} // namespace

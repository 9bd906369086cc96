// A recorded "opa_marks" step replayed through the real runner and window: the
// marked file and the batch file are written beside the input, and the inputs
// stay the step's files.
#include <QFile>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_support.h"
#include "rendered_pages.h"

namespace {

std::string stream_object(int number, const std::string& data)
{
    return std::to_string(number) + " 0 obj\n<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream\nendobj\n";
}

// Two A4 pages with a little content, written with a classic table; the content object
// given or a red square.
std::string two_pages(const std::string& content = stream_object(5, "1 0 0 rg 200 300 100 100 re f"))
{
    std::vector<std::string> objects = {
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
        "2 0 obj\n<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 595.276 841.89] >>\nendobj\n",
        "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>\nendobj\n",
        "4 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>\nendobj\n",
        content,
    };
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (const std::string& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const std::size_t xref = out.size();
    out += "xref\n0 6\n0000000000 65535 f \n";
    for (const std::size_t at : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        out += line;
    }
    return out + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// OPA marks without bar codes.
const char* const plain_step = "opa_marks\r\nopa_cnc~1|opa_dia~4|top_margin~13.5|side_margin~3|white~2|opa_color~0|"
                               "opa_value~0 0 0 1|bar_code~0|\r\n";

// Writes `bytes` to `path`.
void put(const std::string& path, const std::string& bytes)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(bytes));
}

// The script `step` (the file "marks.sts" in `folder`) run by run_script over `inputs`,
// with the data folder and the Desktop in `folder`.
vexa_test::command_result replayed(const std::string& folder, const std::string& step,
                                   const std::vector<std::string>& inputs)
{
    const std::string script = folder + "/marks.sts";
    put(script, step);
    const QByteArray data_home = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder + "/data"));
    qputenv("HOME", QByteArray::fromStdString(folder + "/home"));
    std::vector<std::string> argv{RUN_SCRIPT, script};
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    const auto run = vexa_test::run_command(argv);
    qputenv("XDG_DATA_HOME", data_home);
    qputenv("HOME", home);
    return run;
}

} // namespace

TEST(opa_marks_replay, recorded_step_marks_the_files_and_names_the_marked_file_as_the_output)
{
    vexa_test::temp_dir dir;
    const std::string folder = dir.path().string();
    const std::string input = folder + "/job.pdf";
    put(input, two_pages());
    const auto run = replayed(
        folder,
        "Description~marks\r\nopa_marks\r\n"
        "opa_cnc~1|opa_dia~4|top_margin~13.5|side_margin~3|white~2|opa_color~0|opa_value~0 0 0 1|bar_code~1|"
        "sheet_width~210|sheet_height~297|batch_string~B7-|batch_no~41|"
        "bar_box~X mm^207^200.5^Y mm^20^13.5^Width^15^15^Height^4^4^Align^Left^Right^Rotate^90^0\r\n",
        {input});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // The marked file does not take the input's place for a next step, but it is what the
    // run made, with the batch file the finishing device reads beside it.
    EXPECT_EQ(run.output, "output: " + folder + "/job_opa.pdf\noutput: " + folder + "/job_csv.csv\n");

    const std::string marked = folder + "/job_opa.pdf";
    const auto check = vexa_test::run_command({"qpdf", "--check", marked});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    EXPECT_EQ(vexa_test::read_file(folder + "/job_csv.csv"), "ScodixPage,ScodixBarcode\r\n1,B7-41\r\n2,B7-42");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/data/Vexa PDF PRO/opa_defaults.txt")))
        << "the defaults file is made empty on first opening";
}

// Each marked file is followed by its batch file among the run's outputs, also when a later
// step works on the unmarked inputs; that step's warning names the marked files only.
TEST(opa_marks_replay, every_batch_file_goes_with_its_marked_file)
{
    vexa_test::temp_dir dir;
    const std::string folder = dir.path().string();
    const std::string a = folder + "/a.pdf", b = folder + "/b.pdf";
    put(a, two_pages());
    put(b, two_pages());
    const std::string marks =
        "opa_marks\r\nopa_cnc~1|opa_dia~4|top_margin~13.5|side_margin~3|white~2|opa_color~0|opa_value~0 0 0 1|"
        "bar_code~1|sheet_width~210|sheet_height~297|batch_string~B|batch_no~1|"
        "bar_box~X mm^207^200.5^Y mm^20^13.5^Width^15^15^Height^4^4^Align^Left^Right^Rotate^90^0\r\n";
    const auto alone = replayed(folder, marks, {a, b});
    EXPECT_EQ(alone.exit_code, 0) << alone.output;
    EXPECT_EQ(alone.output, "output: " + folder + "/a_opa.pdf\noutput: " + folder + "/a_csv.csv\noutput: " + folder +
                                "/b_opa.pdf\noutput: " + folder + "/b_csv.csv\n");

    const auto then_rotated =
        replayed(folder, marks + "rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n", {a});
    EXPECT_EQ(then_rotated.exit_code, 0) << then_rotated.output;
    EXPECT_NE(then_rotated.output.find("which are in a_opa.pdf only."), std::string::npos) << then_rotated.output;
    EXPECT_NE(then_rotated.output.find("output: " + folder + "/a_opa.pdf\noutput: " + folder +
                                       "/a_csv.csv\noutput: " + folder + "/a_rotated.pdf\n"),
              std::string::npos)
        << then_rotated.output;
}

// Inputs "a_opa.pdf" and "a.pdf" in one run: marking "a.pdf" would replace the
// other input. The step refuses that file, names it, and keeps the input.
TEST(opa_marks_replay, no_marked_file_replaces_another_input_of_the_run)
{
    vexa_test::temp_dir dir;
    const std::string folder = dir.path().string();
    const std::string a = folder + "/a.pdf", a_opa = folder + "/a_opa.pdf";
    const std::string own = two_pages() + "% the user's own file, not an output\n";
    put(a, two_pages());
    put(a_opa, own);
    const auto run = replayed(folder, plain_step, {a_opa, a});
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("Unable to write a_opa.pdf: it is an input file of this run."), std::string::npos)
        << run.output;
    EXPECT_EQ(vexa_test::read_file(a_opa), own);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/a_opa_opa.pdf"))) << "the other input is marked";
}

// A file whose page content says it is Flate data but is not: the step refuses it as a
// file that cannot be read, names the page, and writes nothing.
TEST(opa_marks_replay, content_that_does_not_decode_fails_the_step_and_writes_nothing)
{
    vexa_test::temp_dir dir;
    const std::string folder = dir.path().string();
    const std::string input = folder + "/damaged.pdf";
    put(input, two_pages("5 0 obj\n<< /Length 10 /Filter /FlateDecode >>\nstream\nnotflate!!\nendstream\nendobj\n"));
    const auto run = replayed(folder, plain_step, {input});
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("Unable to open damaged.pdf: it is not a readable PDF file (the content of page 1 is "
                              "damaged: its compressed data do not decode)."),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("could not process damaged.pdf"), std::string::npos) << run.output;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/damaged_opa.pdf")));
}

// A file whose table gives the content's place wrong is read as qpdf repairs it: the
// pages are marked with their content, as the sound file's are, and the step tells the
// repair; a sound file gets no such word. A file cut short that the repair cannot read
// either fails the step, with nothing written.
TEST(opa_marks_replay, a_damaged_file_is_marked_as_repaired_or_fails_the_step)
{
    vexa_test::temp_dir dir;
    const std::string folder = dir.path().string();
    const std::string sound = two_pages();
    std::string damaged = sound;
    const std::size_t entry = damaged.find("0000000000 65535 f \n") + 20 * 5;
    char moved[21];
    std::snprintf(moved, sizeof moved, "%010lld", std::stoll(damaged.substr(entry, 10)) + 4);
    damaged.replace(entry, 10, moved);
    const std::string input = folder + "/job.pdf", marked = folder + "/job_opa.pdf";
    std::string sound_drawn;
    for (const bool broken : {false, true}) {
        put(input, broken ? damaged : sound);
        const auto run = replayed(folder, plain_step, {input});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_TRUE(QFile::exists(QString::fromStdString(marked))) << run.output;
        EXPECT_EQ(run.output.find("warning: WARNING : job.pdf was damaged and has been repaired") != std::string::npos,
                  broken)
            << run.output;
        EXPECT_EQ(run.output.find("warning:") != std::string::npos, broken) << run.output;
        const std::string drawn = tools_test::render(QString::fromStdString(marked), QString::fromStdString(
                                                                                          folder + "/drawn"));
        ASSERT_FALSE(drawn.empty());
        if (broken) {
            EXPECT_TRUE(drawn == sound_drawn) << "the repaired file's pages carry their content";
        }
        sound_drawn = drawn;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".ppm")
                std::filesystem::remove(e.path());
        QFile::remove(QString::fromStdString(marked));
    }
    put(input, sound.substr(0, sound.size() * 2 / 5));
    const auto cut = replayed(folder, plain_step, {input});
    EXPECT_NE(cut.exit_code, 0) << cut.output;
    EXPECT_NE(cut.output.find("message: Not a standard PDF file."), std::string::npos) << cut.output;
    EXPECT_NE(cut.output.find("could not process job.pdf"), std::string::npos) << cut.output;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(marked)));
}

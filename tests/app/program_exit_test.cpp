// The program's main body ends cleanly after a tool has written a file.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace {

/// A rotate script and a one-page input in `dir`, run by program_run with `options`
/// before them, HOME and the data folder in `dir`.
vexa_test::command_result run_rotate(const QString& dir, const std::vector<std::string>& options,
                                     const QString& input_name)
{
    const QString script = dir + "/rotate.sts";
    const QString input = dir + "/" + input_name;
    {
        QFile s(script);
        EXPECT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n");
        QFile in(input);
        EXPECT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(QByteArray::fromStdString(vexa_test::read_file(vexa_test::test_data("pdf_reader/b.pdf"))));
    }
    const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", (dir + "/home").toUtf8());
    qputenv("XDG_DATA_HOME", (dir + "/data").toUtf8());
    std::vector<std::string> command{PROGRAM_RUN};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(script.toStdString());
    command.push_back(input.toStdString());
    const auto r = vexa_test::run_command(command);
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", data);
    return r;
}

TEST(ProgramExit, QuittingAfterAToolHasWrittenAFileExitsWithZero)
{
    vexa_test::temp_dir tmp;
    const QString dir = QString::fromStdString(tmp.path().string());
    const auto r = run_rotate(dir, {}, "a.pdf");
    EXPECT_EQ(r.output.rfind("output: " + (dir + "/a_rotated.pdf").toStdString() + "\n", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", (dir + "/a_rotated.pdf").toStdString()}).exit_code, 0);
    EXPECT_EQ(r.exit_code, 0) << "the program ended by a signal or an error";
}

// The system ends the program (logout, shutdown: SIGTERM) while a hot-folder cycle
// works on a file: the step stops, nothing half made is left, the file goes back to
// hot1_in to wait, and the program exits cleanly.
TEST(ProgramExit, SigtermDuringAHotFolderCycleEndsCleanlyWithTheFileBackInPlace)
{
    vexa_test::temp_dir tmp;
    const QString dir = QString::fromStdString(tmp.path().string());
    const auto r = run_rotate(dir, {"--hot-then-term"}, "job.pdf");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
    const QString hot = dir + "/home/Desktop/hot folders";
    const auto files = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(files(hot + "/hot1_in"), QStringList{"job.pdf"});
    EXPECT_TRUE(files(hot + "/hot_temp").isEmpty()) << files(hot + "/hot_temp").join(", ").toStdString();
    EXPECT_TRUE(files(hot + "/hot1_out").isEmpty());
    EXPECT_TRUE(files(hot + "/hot1_ok").isEmpty());
    QFile log(hot + "/hot_log.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << r.output;
    EXPECT_TRUE(log.readAll().contains("\tjob.pdf\tProcessing was stopped before its end; the file was put back in "
                                       "hot1_in."));
    EXPECT_EQ(r.output.find("question: "), std::string::npos) << "nobody was asked: " << r.output;
}

} // namespace

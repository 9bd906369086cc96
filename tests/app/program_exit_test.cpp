// The program's main body ends cleanly after a tool has written a file.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace {

TEST(ProgramExit, QuittingAfterAToolHasWrittenAFileExitsWithZero)
{
    vexa_test::temp_dir tmp;
    const QString dir = QString::fromStdString(tmp.path().string());
    const QString script = dir + "/rotate.sts";
    const QString input = dir + "/a.pdf";
    {
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n");
        QFile in(input);
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(QByteArray::fromStdString(vexa_test::read_file(vexa_test::test_data("pdf_reader/b.pdf"))));
    }
    const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", (dir + "/home").toUtf8());
    qputenv("XDG_DATA_HOME", (dir + "/data").toUtf8());
    const auto r = vexa_test::run_command({PROGRAM_RUN, script.toStdString(), input.toStdString()});
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", data);
    EXPECT_EQ(r.output.rfind("output: " + (dir + "/a_rotated.pdf").toStdString() + "\n", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", (dir + "/a_rotated.pdf").toStdString()}).exit_code, 0);
    EXPECT_EQ(r.exit_code, 0) << "the program ended by a signal or an error";
}

} // namespace

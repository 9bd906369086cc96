// The run_script driver: arguments, what it prints and its exit codes.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "core/program_state.h"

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
    const QString script = write("show.sts", "Description~d\r\ninfo\r\nfirst|second\r\ngang\r\nx~2|\r\nnew\r\n");
    const QString a = write("a.pdf", "%PDF-1.4\n");
    const QString b = write("b.pdf", "%PDF-1.4\n");
    const auto r = run({"--batch", "1", script, a, b});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "message: first\\nsecond\n"
                        "message: first\\nsecond\n"
                        "message: Step 2 (gang) was skipped: the tool \"gang\" is not available.\n"
                        "output: " + a.toStdString() + "\n"
                        "output: " + b.toStdString() + "\n");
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

TEST_F(RunScript, AnNupStepImposesFiveFilesTwoAtATime)
{
    const QString script = write("nup.sts", "ups\r\njob_desc~JOB 7|\r\n");
    QStringList args{"--batch", "2", script};
    std::string expected;
    for (int i = 1; i <= 5; ++i) {
        args << write(QString("f%1.pdf").arg(i), core::start_pdf_bytes());
        expected += "output: " + dir().toStdString() + "/f" + std::to_string(i) + "_ups.pdf\n";
    }
    const auto r = run(args);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, expected) << "a replay shows no success message";
    for (int i = 1; i <= 5; ++i) {
        const std::string out = dir().toStdString() + "/f" + std::to_string(i) + "_ups.pdf";
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", out}).exit_code, 0) << out;
        EXPECT_NE(vexa_test::run_command({"pdftotext", out, "-"}).output.find("JOB 7"), std::string::npos);
    }
}

} // namespace

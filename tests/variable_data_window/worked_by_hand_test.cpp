// The VARIABLE DATA window worked by hand through the script test driver
// (`run_script --variable-data SETTINGS TEMPLATE DATA`): its Load, Select Data File and run
// button, what it shows printed, the cards checked by what the output prints.
#include "common/test_support.h"
#include "run_fixtures.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class variable_data_by_hand : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* var : {"XDG_DATA_HOME", "HOME"})
            saved_.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        qputenv("HOME", QFile::encodeName(path("home")));
        card_ = vd_test::make_card_pdf(dir_ / "card.pdf", 250, 160);
        write("people.txt", "Name\tTitle\tPhone\nAnna Berg\tDirector\t111\nBob Carr\tManager\t222\n"
                            "Cleo Dahl\tPrinter\t333\n");
        // Two Text fields of the data's fields, one card per page.
        write("settings.txt",
              "variable_data\r\nvariable_box~Text\t6\t25\t*\t0\t70\t*\t[Name] [Title]\tDejaVu Sans*Bold\t11\t"
              "0 0 0 1,None,.25,100,100,0\t*#Text\t6\t10\t*\t0\t*\t*\tTel. [Phone]\tDejaVu Sans\t8\t"
              "0 0 0 1,None,.25,100,100,0\t*|use_as_template~1|pg_no~1|pref_unit~mm|\r\n");
    }
    void TearDown() override
    {
        for (const auto& [var, value] : saved_)
            qputenv(var, value);
    }
    QString path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static vexa_test::command_result drive(const std::vector<QString>& args)
    {
        std::vector<std::string> argv{RUN_SCRIPT};
        for (const QString& a : args)
            argv.push_back(a.toStdString());
        return vexa_test::run_command(argv);
    }

    vexa_test::temp_dir dir_;
    QString card_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(variable_data_by_hand, ThreeRecordsPrintThreeCardsWithTheirValues)
{
    const auto r = drive({"--variable-data", "--yes", path("settings.txt"), card_, path("people.txt")});
    const QString out = path("card_people_variable.pdf");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Load's dialog, Select Data File's dialog and its heading question, the run button's
    // dialog, the run's end as the window tells it, and the file written.
    EXPECT_EQ(r.output, "dialog: \ndialog: \nquestion: Name\tTitle\tPhone\\nIs this a heading ? Yes\n"
                        "dialog: Select Template PDF file\nmessage: card_people_variable.pdf created.\noutput: " +
                            out.toStdString() + "\n");
    const auto check = vexa_test::run_command({"qpdf", "--check", out.toStdString()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    const auto text = vexa_test::run_command({"mutool", "draw", "-q", "-F", "txt", out.toStdString()});
    ASSERT_EQ(text.exit_code, 0) << text.output;
    const char* const cards[][2] = {
        {"Anna Berg Director", "Tel. 111"}, {"Bob Carr Manager", "Tel. 222"}, {"Cleo Dahl Printer", "Tel. 333"}};
    std::size_t from = 0;
    for (const auto& card : cards) {
        for (const char* line : card) {
            const std::size_t at = text.output.find(line, from);
            ASSERT_NE(at, std::string::npos) << line << " after offset " << from << " in\n" << text.output;
            from = at;
        }
    }
    EXPECT_EQ(vd_test::count(text.output, "Tel. "), 3);
    EXPECT_FALSE(QFile::exists(path("error.txt")));
}

// What stops the work before or during the run: the window's message, exit code 1, no
// output told.
TEST_F(variable_data_by_hand, ARefusedStageOrAFailedRunExitsWithOneAndItsMessage)
{
    write("not_a_pdf.pdf", "plain text");
    write("words.txt", "variable_data\r\nName Title Phone\r\n");
    struct stage {
        const char* what;
        std::vector<QString> args;
        std::string message;
    };
    const std::vector<stage> stages{
        {"settings file missing", {path("none.txt"), card_, path("people.txt")}, "message: Unable to read none.txt\n"},
        {"data file missing", {path("settings.txt"), card_, path("none.txt")}, "message: Unable to read none.txt\n"},
        {"settings line of no setting",
         {path("words.txt"), card_, path("people.txt")},
         "message: The settings file words.txt is damaged: its second line holds no setting. Nothing was changed.\n"},
        {"template no PDF",
         {path("settings.txt"), path("not_a_pdf.pdf"), path("people.txt")},
         "message: Unable to read not_a_pdf.pdf: the file is not a PDF file.\n"},
    };
    for (const stage& s : stages) {
        std::vector<QString> args{"--variable-data", "--yes"};
        args.insert(args.end(), s.args.begin(), s.args.end());
        const auto r = drive(args);
        EXPECT_EQ(r.exit_code, 1) << s.what << "\n" << r.output;
        EXPECT_NE(r.output.find(s.message), std::string::npos) << s.what << "\n" << r.output;
        EXPECT_EQ(r.output.find("output: "), std::string::npos) << s.what << "\n" << r.output;
    }
}

TEST_F(variable_data_by_hand, WrongArgumentsExitWithTwo)
{
    for (const std::vector<QString>& args :
         {std::vector<QString>{"--variable-data", path("settings.txt"), card_},
          std::vector<QString>{"--variable-data", path("settings.txt"), card_, path("people.txt"), card_},
          std::vector<QString>{"--variable-data", "--batch", "2", path("settings.txt"), card_, path("people.txt")}})
        EXPECT_EQ(drive(args).exit_code, 2);
}

} // namespace

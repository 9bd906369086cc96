// The VARIABLE DATA window worked by hand through the script test driver
// (`run_script --variable-data SETTINGS TEMPLATE DATA`): its Load, Select Data File and run
// button, what it shows printed, the cards checked by what the output prints.
#include "common/test_support.h"
#include "engine/picture.h"
#include "run_fixtures.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the script driver as a separate command on files in a temporary folder and judges it from
// outside: exit code, printed lines, the PDF written and error.txt. Before each test the fixture
// makes a template, a three-record data file and a settings file, and points two environment
// variables into the folder; afterwards it puts their values back. Tests add their own inputs with
// write(), start the command with drive(), and look for the results in that same folder. Exit
// codes tell outcomes apart: 0 for a finished run, even one with logged errors, 1 for a refused or
// failed one, 2 for wrong arguments.
class variable_data_by_hand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old values must be read before the two qputenv calls below, or TearDown would put
        // back the temporary paths.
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
    // The assertion leaves only this helper: when the file cannot be opened the test is marked
    // failed, but the caller goes on. The bytes reach the disk when `f` closes at the end of the
    // scope.
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static vexa_test::command_result drive(const std::vector<QString>& args)
    {
        // Each argument is its own element, so tabs or spaces in one need no quoting here.
        std::vector<std::string> argv{RUN_SCRIPT};
        for (const QString& a : args)
            argv.push_back(a.toStdString());
        return vexa_test::run_command(argv);
    }

    vexa_test::temp_dir dir_;
    QString card_;
    // The names are string literals, so keeping bare pointers to them until TearDown is sound.
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(variable_data_by_hand, ThreeRecordsPrintThreeCardsWithTheirValues)
{
    // With --yes the heading question is answered Yes, so the first line of people.txt gives the
    // field names and the other three lines give the cards.
    const auto r = drive({"--variable-data", "--yes", path("settings.txt"), card_, path("people.txt")});
    // The output is named after both inputs: card.pdf and people.txt give
    // card_people_variable.pdf.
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
    // Each search starts where the last one matched, so the six strings must come in record order:
    // "Tel. 111" has to follow "Anna Berg Director" and precede "Bob Carr Manager". Finding them
    // in any order would not be enough.
    std::size_t from = 0;
    for (const auto& card : cards) {
        for (const char* line : card) {
            const std::size_t at = text.output.find(line, from);
            ASSERT_NE(at, std::string::npos) << line << " after offset " << from << " in\n" << text.output;
            from = at;
        }
    }
    // Exactly three rules out an extra card, such as one made from the heading line, which would
    // print "Tel. Phone".
    EXPECT_EQ(vd_test::count(text.output, "Tel. "), 3);
    EXPECT_FALSE(QFile::exists(path("error.txt")));
}

// What stops the work before or during the run: the window's message, exit code 1, no
// output told.
TEST_F(variable_data_by_hand, ARefusedStageOrAFailedRunExitsWithOneAndItsMessage)
{
    write("not_a_pdf.pdf", "plain text");
    // The first line is the right one, so reading gets as far as the second, which has no
    // name~value pair.
    write("words.txt", "variable_data\r\nName Title Phone\r\n");
    struct stage {
        const char* what;
        std::vector<QString> args;
        std::string message;
    };
    // Each row spoils one of the three files, in the order settings, template, data, and leaves
    // the other two good, so the message can be traced to that file.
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
        // A search, not a comparison, because the dialogs reached before the failing stage may
        // print lines of their own first.
        EXPECT_NE(r.output.find(s.message), std::string::npos) << s.what << "\n" << r.output;
        EXPECT_EQ(r.output.find("output: "), std::string::npos) << s.what << "\n" << r.output;
    }
}

// A photo cut short and a placed PDF whose content does not decode, each named by one
// record: their cards are logged with the reason and made without them, the other cards
// are made with theirs, and the run tells the log.
TEST_F(variable_data_by_hand, ACutPhotoAndADamagedPlacedPdfAreLoggedForTheirCardsOnly)
{
    vd_test::make_black_pdf(dir_ / "logo.pdf", {{40, 20}});
    engine::raster blue;
    blue.width = 400;
    blue.height = 300;
    blue.channels = 3;
    // Pixels are stored as interleaved red, green and blue bytes, so the loop appends 400 * 300 *
    // 3 = 360000 bytes of plain blue.
    for (int i = 0; i < blue.width * blue.height; ++i)
        blue.pixels.insert(blue.pixels.end(), {0, 0, 255});
    std::string error;
    const auto jpeg = engine::encode_jpeg(blue, 90, &error);
    ASSERT_TRUE(jpeg) << error;
    write("photo.jpg", QByteArray::fromStdString(*jpeg));
    // The first half keeps the JPEG's start, so the file is still recognised as a picture and
    // fails only when its data run out.
    write("half.jpg", QByteArray::fromStdString(jpeg->substr(0, jpeg->size() / 2)));
    write("damaged.pdf", QByteArray::fromStdString(vd_test::undecodable_content_pdf(40, 20)));
    // Card 1 has both parts good, card 2 only its logo and card 3 only its photo, so each fault
    // meets a good part on the same card.
    write("cards.txt", "Name\tPhoto\tLogo\nAnna\tphoto.jpg\tlogo.pdf\nBob\thalf.jpg\tlogo.pdf\n"
                       "Cleo\tphoto.jpg\tdamaged.pdf\n");
    write("photos.txt", "variable_data\r\nvariable_box~Image\t10\t10\tLB\t0\t30\t0\t[Photo]\t*\t0\t"
                        "None,None,1,100,100,0\t*#PDF\t60\t10\tLB\t0\t40\t0\t[Logo]\t*\t*\t*\t*|use_as_template~1|"
                        "pg_no~1|pref_unit~mm|\r\n");
    const auto r = drive({"--variable-data", "--yes", path("photos.txt"), card_, path("cards.txt")});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const QString out = path("card_cards_variable.pdf");
    EXPECT_NE(r.output.find("message: card_cards_variable.pdf created with 2 errors. Please check error.txt for "
                            "details.\noutput: " +
                            out.toStdString() + "\n"),
              std::string::npos)
        << r.output;
    // Comparing the whole log also proves that card 1 and the good parts of cards 2 and 3 left no
    // entry.
    const std::string logged = vexa_test::read_file(dir_ / "error.txt");
    EXPECT_EQ(logged, "Card 2 Line 1 : Failed to import image : half.jpg: the picture is damaged (Premature end of JPEG "
                      "file)\n"
                      "Card 3 Line 2 : Unable to read damaged.pdf: the content of page 1 is damaged: its compressed data "
                      "do not decode\n");
    const auto check = vexa_test::run_command({"qpdf", "--check", out.toStdString()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    const std::string file = vd_test::page_content(out);
    // The character after "/Page" is part of both patterns so that the page tree's "/Type /Pages"
    // is not counted. The sum covers either way of ending the entry.
    EXPECT_EQ(vd_test::count(file, "/Type /Page\n") + vd_test::count(file, "/Type /Page "), 3);
    // Cards 1 and 3 both show photo.jpg, yet one image object is expected: the picture is stored
    // once and shared, and the cut photo adds none.
    EXPECT_EQ(vd_test::count(file, "/Subtype /Image"), 1);
}

TEST_F(variable_data_by_hand, WrongArgumentsExitWithTwo)
{
    // One file too few, one too many, then the right three files with "--batch 2" added, so there
    // the option alone causes the refusal.
    for (const std::vector<QString>& args :
         {std::vector<QString>{"--variable-data", path("settings.txt"), card_},
          std::vector<QString>{"--variable-data", path("settings.txt"), card_, path("people.txt"), card_},
          std::vector<QString>{"--variable-data", "--batch", "2", path("settings.txt"), card_, path("people.txt")}})
        EXPECT_EQ(drive(args).exit_code, 2);
}

} // namespace

// Data folder set-up, the title and the font lists of the start-up sequence.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "core/program_state.h"
#include "engine/fonts.h"
#include "engine/pdf_engine.h"
#include "start/start_files.h"

namespace {

// These tests run the start-up functions on real files in a temporary folder and read the outcome
// back from the program-wide values in core. Setting up the data folder comes first and stores the
// file paths there; the preset and preference files are then read from that folder, and the font
// families are handed over in a later, separate call. The fixture starts that shared state before
// a test and resets it afterwards. The StartFonts tests need no fixture, since they work on family
// lists passed in and on what the engine reports.
QString qpath(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

// The framework builds a new fixture for each test, so each starts with its own folder. TearDown
// also runs when an ASSERT ends the body early, so a failed test does not leave its core values to
// the next one.
class StartFiles : public ::testing::Test {
protected:
    void SetUp() override { core::start_program(); }
    void TearDown() override { core::reset_program_state(); }
    vexa_test::temp_dir dir;
};

TEST_F(StartFiles, FirstStartCreatesTheFoldersAndTheWarmUpFile)
{
    // Neither "deep" nor the folder below it exists yet, so the set-up has to make the parent as
    // well.
    const QString folder = qpath(dir / "deep" / "Vexa PDF PRO");
    ASSERT_TRUE(start::set_up_data_folder(folder));
    EXPECT_TRUE(QFileInfo(folder + "/default_jpegs").isDir());
    EXPECT_TRUE(QFileInfo(folder + "/scripts").isDir());
    QFile pdf(folder + "/start_pdfo.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The size is pinned on its own because the comparison below would still hold if the file and
    // start_pdf_bytes changed together.
    EXPECT_EQ(bytes.size(), 334);
    EXPECT_EQ(bytes, core::start_pdf_bytes());
    // Set-up stores these as paths only. The entry count at the end is three, the two folders and
    // the PDF, so none of the text files has been created.
    EXPECT_EQ(core::pref_file, folder + "/pref.txt");
    EXPECT_EQ(core::defaults_file, folder + "/defaults.txt");
    EXPECT_EQ(core::spot_file, folder + "/spot.txt");
    EXPECT_EQ(core::default_jpegs_folder, folder + "/default_jpegs");
    // Nothing else is made.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
}

TEST_F(StartFiles, LaterStartKeepsAReplacedWarmUpFile)
{
    const QString folder = qpath(dir.path());
    ASSERT_TRUE(start::set_up_data_folder(folder));
    QFile pdf(folder + "/start_pdfo.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("not a pdf");
    pdf.close();
    // A second set-up has to succeed on folders that already exist, and it leaves the PDF alone
    // even though its content is no longer a PDF.
    ASSERT_TRUE(start::set_up_data_folder(folder));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), QByteArray("not a pdf"));
}

// The program-wide values start-up sets before any window opens: the presets of
// "defaults.txt", the preferences and the fixed lists (what the test drivers use too).
TEST_F(StartFiles, SetUpProgramReadsDefaultsPreferencesAndTheLists)
{
    const QString folder = qpath(dir.path());
    QDir().mkpath(folder);
    QFile defaults(folder + "/defaults.txt");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    // Within a preset the items are parted by a bare \r, and \r\n ends the preset. The type item
    // decides the list: A3 is a sheet and SM52 a plate.
    defaults.write("default_font~Courier,Bold,12\r\nA3:type:sheet\rA3:pref_unit:mm\rA3:sh_wd:297\r\n"
                   "SM52:type:plate\rSM52:pref_unit:mm\rSM52:pl_wd:1030\r\n");
    defaults.close();
    QFile prefs(folder + "/pref.txt");
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    // The unit here differs from the "mm" in both presets, so finding "in" afterwards shows that
    // it came from this file.
    prefs.write("pref_unit~in|tolerance~2|view_imposed~1\r\n");
    prefs.close();
    // A leftover entry, so that the empty list checked below proves set-up cleared it.
    core::open_windows = {"ups"};
    ASSERT_TRUE(start::set_up_program(folder));
    EXPECT_EQ(core::sheet_names, QStringList{"A3"});
    EXPECT_EQ(core::plate_names, QStringList{"SM52"});
    EXPECT_EQ(core::default_font_style, "Bold");
    EXPECT_EQ(core::pref_unit, "in");
    EXPECT_EQ(core::tolerance, 2);
    EXPECT_TRUE(core::view_imposed);
    EXPECT_EQ(core::unit_names, (QStringList{"mm", "in", "cm", "pt"}));
    EXPECT_EQ(core::style_names, (QStringList{"Normal", "Bold", "Italic", "BoldItalic"}));
    EXPECT_EQ(core::positions.size(), 10);
    EXPECT_TRUE(core::open_windows.isEmpty());
    EXPECT_TRUE(core::font_names.isEmpty()) << "the families come with the engine";
    start::take_font_families({"Courier", ".Hidden", "Helvetica", "Courier"});
    EXPECT_EQ(core::font_names, (QStringList{"Courier", "Helvetica"}));
    // Helvetica wins although defaults.txt names Courier and Courier comes first in the list.
    EXPECT_EQ(core::default_font, "Helvetica");
}

TEST_F(StartFiles, FailsWhenTheFolderCannotBeMade)
{
    // A plain file stands where the folder should be.
    QFile blocker(qpath(dir / "Vexa PDF PRO"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(start::set_up_data_folder(blocker.fileName()));
    // And where default_jpegs should be.
    const QString folder = qpath(dir / "other");
    // The folder itself is made beforehand, so the plain file at default_jpegs is what makes this
    // second set-up fail.
    QDir().mkpath(folder);
    QFile jpegs(folder + "/default_jpegs");
    ASSERT_TRUE(jpegs.open(QIODevice::WriteOnly));
    jpegs.close();
    EXPECT_FALSE(start::set_up_data_folder(folder));
}

TEST_F(StartFiles, TitleCarriesTheVersion)
{
    // The title is put together from these core values, which the test fills in itself because it
    // does not call set_up_program.
    core::product_name = "Vexa PDF PRO";
    core::version_text = core::app().version_numbers_text();
    core::bitness_text = " - 64 Bit";
    EXPECT_EQ(start::window_title(), "Vexa PDF PRO Utilities - Version : 5.0.0 - 64 Bit");
    core::app().stage_code = 2;
    EXPECT_EQ(start::window_title(), "Vexa PDF PRO Utilities - Beta Version : 5.0.0 - 64 Bit");
    core::app().stage_code = 3;
}

TEST(StartFonts, FamiliesOnceInOrderWithoutHiddenOnes)
{
    // The first occurrence fixes the place: Zapf stays ahead of Arial, so the list is not sorted,
    // and the later repeats are dropped.
    EXPECT_EQ(start::font_family_list({"Zapf", "Arial", ".Hidden", "Zapf", "Arial", "Bodoni"}),
              (QStringList{"Zapf", "Arial", "Bodoni"}));
    EXPECT_TRUE(start::font_family_list({}).isEmpty());
}

TEST(StartFonts, TheDefaultFontIsTheEnginesOwnChoice)
{
    // With Helvetica, Arial and Courier absent under those names, the list's first family:
    // a stand-in the system would draw in Helvetica's place is no Helvetica.
    const QStringList families = start::font_family_list(engine::pdf_engine::system_font_families());
    if (families.isEmpty())
        GTEST_SKIP() << "no system fonts";
    // Two separate choices have to agree on whatever machine runs this: the one made from the list
    // and the engine's own.
    EXPECT_EQ(start::choose_default_font(families).toStdString(), engine::default_font_family());
    const std::optional<std::string> stand_in = engine::installed_family("Helvetica");
    // This part runs only where the system answers a request for Helvetica with another family;
    // elsewhere the test ends here without checking it.
    if (stand_in && *stand_in != "Helvetica") {
        EXPECT_EQ(start::choose_default_font({"C059", QString::fromStdString(*stand_in), "Courier"}), "Courier");
        EXPECT_EQ(start::choose_default_font({"C059", QString::fromStdString(*stand_in)}), "C059");
    }
}

TEST(StartFonts, DefaultFontChoice)
{
    struct row {
        QStringList families;
        QString expected;
    };
    // The first row lists the three known names in reverse order of preference, so the result
    // depends on the name and not on its position.
    const row rows[] = {
        {{"Courier", "Arial", "Helvetica"}, "Helvetica"},
        {{"Courier", "Arial"}, "Arial"},
        {{"Zapf", "Courier"}, "Courier"},
        {{"Zapf", "Bodoni"}, "Zapf"},
        {{"Nimbus Sans", "Liberation Sans", "Liberation Mono"}, "Nimbus Sans"}, // stand-ins do not count
        {{"Zapf", "helvetica", "ARIAL"}, "Zapf"},                              // nor other spellings
        {{}, "Helvetica"}, // no font at all: the engine's own substitute
    };
    for (const row& r : rows)
        EXPECT_EQ(start::choose_default_font(r.families), r.expected) << r.families.join(",").toStdString();
}

TEST_F(StartFiles, OpaPreferencesFirstTwoLines)
{
    core::opa_pref_file = qpath(dir / "opa_pref.txt");
    start::read_opa_pref(); // missing: unchanged
    EXPECT_TRUE(core::opa_pref_1.isEmpty());
    QFile f(core::opa_pref_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1,2,3\r\n");
    f.close();
    start::read_opa_pref();
    // The line ending is not part of the value, and a file with a single line leaves the second
    // value empty.
    EXPECT_EQ(core::opa_pref_1, "1,2,3");
    EXPECT_EQ(core::opa_pref_2, "");
    // Opening with WriteOnly empties the file, so the earlier line is gone and the next read must
    // replace the old values.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\r\nb\r\nc\r\n");
    f.close();
    start::read_opa_pref();
    EXPECT_EQ(core::opa_pref_1, "a");
    EXPECT_EQ(core::opa_pref_2, "b");
    EXPECT_EQ(core::opa_pref_3, "c") << "the PLUS-MARK line is the third";
}

} // namespace

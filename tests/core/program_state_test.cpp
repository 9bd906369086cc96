/*
 * Checks the program-wide variables in core and what is built around them: reset, start-up, the
 * application object with its random source, the built-in blank PDF and font dictionary, and the
 * script file streams. The variables outlive a single test, so the fixture resets them on both
 * sides of each one. The file tests work in temporary folders and hand the blank PDF to the
 * external programs qpdf and mutool.
 */
#include "core/program_state.h"
#include "core/file_types.h"
#include "core/text_helpers.h"

#include "common/test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qt_print.h"

#include <gtest/gtest.h>


namespace {

// Resetting before as well as after keeps a test independent of values left by code that ran
// outside this fixture.
struct program_state : ::testing::Test {
    void SetUp() override { core::reset_program_state(); }
    void TearDown() override { core::reset_program_state(); }
};

TEST_F(program_state, start_values)
{
    // Each variable gets a value unlike its start value, so the checks after the reset pass only
    // if the reset really restored it.
    core::input_files << "a.pdf";
    core::pref_unit = "in";
    core::tolerance = 2;
    core::view_imposed = true;
    core::script_mode = "r";
    core::wait_flag = true;
    core::cmyk_text = "0 0 0 1";
    core::copied_color = QColor(1, 2, 3);
    core::view_margins_1 << 1.0;
    core::album_logo_file = "logo.jpg";
    core::reset_program_state();
    EXPECT_TRUE(core::input_files.isEmpty());
    EXPECT_TRUE(core::pref_unit.isEmpty());
    EXPECT_EQ(core::tolerance, 0.0);
    EXPECT_FALSE(core::view_imposed);
    EXPECT_TRUE(core::script_mode.isEmpty());
    EXPECT_FALSE(core::wait_flag);
    EXPECT_TRUE(core::cmyk_text.isEmpty());
    EXPECT_EQ(core::copied_color, QColor(0, 0, 0));
    EXPECT_TRUE(core::view_margins_1.isEmpty());
    EXPECT_TRUE(core::album_logo_file.isEmpty());
    EXPECT_EQ(core::shared_pdf, nullptr);
    EXPECT_EQ(core::fin, nullptr);
    // The program's pi has five decimals. A fuller value would fail this comparison and shift the
    // results computed from it.
    EXPECT_DOUBLE_EQ(core::pi_value, 3.14159);
    EXPECT_EQ(core::pdf_delimiter_text(), QString("</> \n\r"));
}

TEST_F(program_state, start_up)
{
    // The leftover entry shows that start_program clears old state itself, without a reset before
    // it.
    core::input_files << "left over";
    core::start_program();
    EXPECT_TRUE(core::input_files.isEmpty());
    EXPECT_NE(core::app().randomizer, nullptr);
    EXPECT_EQ(core::file_type_list().size(), 7);
}

// Under a desktop whose locale writes a decimal comma, the C library's numbers (which the
// engine's dash patterns and the optimiser's arguments go through) still use a point.
TEST_F(program_state, numbers_keep_a_decimal_point_under_any_desktop_locale)
{
    std::string written;
    double read = 0;
    // start_program has to run inside the callback, while the comma locale is in force, as it is
    // the call that must bring the decimal point back. A false return means that no such locale
    // could be set up, so the test is skipped rather than failed.
    if (!vexa_test::with_comma_numbers([&] {
            core::start_program();
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", 1.5);
            written = text;
            read = std::strtod("1.5", nullptr);
        }))
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    EXPECT_EQ(written, "1.5");
    EXPECT_EQ(read, 1.5);
}

TEST_F(program_state, application_object)
{
    core::App& a = core::app();
    EXPECT_EQ(a.version_numbers_text(), "5.0.0");
    EXPECT_TRUE(a.is_final());
    // After a reset there is no random source. Event_Open creates it, so code that draws numbers
    // must run after that call.
    EXPECT_EQ(a.randomizer, nullptr);
    a.Event_Open();
    ASSERT_NE(a.randomizer, nullptr);

    // Seeded sources repeat their sequence.
    core::random_source one(42), two(42);
    for (int i = 0; i < 20; ++i) {
        const auto v = one.in_range(1, 6);
        // The bounds may come in either order: 6 to 1 draws the same number as 1 to 6. Both
        // sources must also use up their sequence at the same pace, or the later passes would
        // differ.
        EXPECT_EQ(v, two.in_range(6, 1));
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 6);
        const double d = one.number();
        EXPECT_EQ(d, two.number());
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    // Seeding again restarts the sequence, so the first draw after each seed is the same.
    a.randomizer->seed(7);
    const auto first = a.randomizer->in_range(0, 1000000);
    a.randomizer->seed(7);
    EXPECT_EQ(a.randomizer->in_range(0, 1000000), first);
}

TEST_F(program_state, the_blank_pdf_is_a_valid_one_page_a4_file)
{
    // The stored text has two characters for each byte of the file, 668 for 334.
    EXPECT_EQ(std::strlen(core::start_pdf_data), 668u);
    const QByteArray pdf = core::start_pdf_bytes();
    ASSERT_EQ(pdf.size(), 334);
    // A PDF's cross-reference table holds the byte offsets of its objects, and startxref gives the
    // offset of the table itself, here 194. Adding or removing a single byte before these places
    // makes the stored numbers wrong.
    EXPECT_EQ(pdf.indexOf("1 0 obj"), 9);
    EXPECT_EQ(pdf.indexOf("2 0 obj"), 56);
    EXPECT_EQ(pdf.indexOf("3 0 obj"), 107);
    EXPECT_EQ(pdf.indexOf("xref"), 194);
    EXPECT_EQ(pdf.count('\n'), 1);
    EXPECT_TRUE(pdf.endsWith("startxref\r194\r%%EOF"));

    vexa_test::temp_dir dir;
    const auto path = dir / "start_pdfo.pdf";
    QFile f(QString::fromStdString(path.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    const auto check = vexa_test::run_command({"qpdf", "--check", path.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    // A4 is 210 by 297 mm. At 72 points to 25.4 mm that is 595.28 by 841.89 points.
    const auto info = vexa_test::run_command({"mutool", "info", path.string()});
    EXPECT_NE(info.output.find("595.28 841.89"), std::string::npos) << info.output;
}

TEST_F(program_state, the_font_dictionary_holds_256_widths)
{
    const QString dict = QString::fromLatin1(core::manual_font_dict);
    EXPECT_EQ(dict.size(), 1163);
    EXPECT_TRUE(dict.startsWith("<</Subtype/TrueType/FontDescriptor *FX1* 0 R/LastChar 255/Widths["));
    EXPECT_TRUE(dict.endsWith("]/BaseFont/OpenSans-Bold/FirstChar 0/Encoding/WinAnsiEncoding/Type/Font>>"));
    const auto m = QRegularExpression("/Widths\\[([^\\]]*)\\]").match(dict);
    ASSERT_TRUE(m.hasMatch());
    // The list runs from FirstChar 0 to LastChar 255, so a width's index is its character code.
    // One entry lost or added would shift the width of every later character.
    const QStringList widths = m.captured(1).split(' ');
    ASSERT_EQ(widths.size(), 256);
    // WinAnsiEncoding leaves codes such as 127, 129 and 141 unused and shows them as a bullet,
    // which is why they share the width 376 with the bullet at 149.
    const std::pair<int, int> expected[] = {{0, 600},    {31, 600},  {32, 260},   {48, 571},  {57, 571},
                                            {65, 690},   {87, 967},  {105, 305},  {109, 982}, {127, 376},
                                            {129, 376},  {141, 376}, {143, 376},  {144, 376}, {157, 376},
                                            {137, 1281}, {149, 376}, {151, 1000}, {255, 569}};
    for (auto [code, width] : expected)
        EXPECT_EQ(widths[code].toInt(), width) << code;
}

TEST_F(program_state, script_streams_read_lines_and_commit_on_close)
{
    vexa_test::temp_dir dir;
    const QString path = QString::fromStdString((dir / "s.sts").string());
    {
        // The file object lives only in this block, so its data is flushed and closed before the
        // stream opens the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The four lines end in CR LF, CR, LF and CR LF. Each counts as one line end, and the last
        // one starts no extra empty line.
        f.write("ups\r\nrows~2|\rjoin\nlast\r\n");
    }
    auto in = core::text_file_stream::open_read(path);
    ASSERT_NE(in, nullptr);
    QStringList lines;
    while (!in->at_end())
        lines << in->read_line();
    EXPECT_EQ(lines, (QStringList{"ups", "rows~2|", "join", "last"}));
    // Reading past the end gives an empty text, the same as a blank line would, so a reading loop
    // has to ask at_end.
    EXPECT_EQ(in->read_line(), "");
    EXPECT_EQ(core::text_file_stream::open_read(path + ".missing"), nullptr);

    const QString out_path = QString::fromStdString((dir / "rec.sts").string());
    auto out = core::text_file_stream::open_write(out_path);
    ASSERT_NE(out, nullptr);
    out->write_line("split");
    out->write_line("a~1|");
    EXPECT_FALSE(QFile::exists(out_path)); // nothing half-written is visible
    // The file appears under its own name only at close, so a caller must look at the result to
    // know that the script was stored.
    EXPECT_TRUE(out->close());
    EXPECT_EQ(vexa_test::read_file((dir / "rec.sts")), "split\r\na~1|\r\n");

    // A script that cannot be created gives no stream and nothing to clean up.
    EXPECT_EQ(core::text_file_stream::open_write(path + ".missing_folder/x.sts"), nullptr);

    // A recording cut short (a file-size limit refuses it as a full disk does) fails and
    // leaves the script as it was, with no temporary file beside it.
    auto cut = core::text_file_stream::open_write(out_path);
    ASSERT_NE(cut, nullptr);
    // Twenty lines of 34 characters plus CR LF come to 720 bytes, well beyond the limit of 64 set
    // below.
    for (int i = 0; i < 20; ++i)
        cut->write_line("rotate_flip~1,0|hor_ver~1,0|rot~0|");
    bool stored = true;
    // The limit holds only during close, so the failure has to show in what close returns.
    vexa_test::with_file_size_limit(64, [&] { stored = cut->close(); });
    EXPECT_FALSE(stored);
    EXPECT_EQ(vexa_test::read_file((dir / "rec.sts")), "split\r\na~1|\r\n");
    // The listing is sorted by name, and a leftover temporary file would appear as a third entry.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files), (QStringList{"rec.sts", "s.sts"}));
}

} // namespace

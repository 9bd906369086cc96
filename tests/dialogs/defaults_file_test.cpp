// "defaults.txt": grouping lines into presets, the font line, writing and the
// start-up reader.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "dialogs/defaults_file.h"

namespace {

// Builds one preset as fourteen "name:key:value" lines joined by CR, with no CR at the end. Tests
// compare this text directly with the parsed settings.
QString record(const QString& name, const QString& type, const QString& sh_wd = "320.00")
{
    QStringList lines;
    // Values pair with preset_keys() by position, so a change in the order of the keys must be
    // repeated here. The seventh value is the sheet width, the one a caller can vary.
    const QStringList values = {type,     "mm",     "",       "",     "",     "",     sh_wd,
                                "475.00", "315.00", "450.00", "0.00", "1.00", "1.00", "Black"};
    for (int i = 0; i < 14; ++i)
        lines << name + ":" + dialogs::preset_keys()[i] + ":" + values[i];
    return lines.join('\r');
}

// Flattens records into the plain line list that the parser takes. The borders between records are
// lost, so the parser has to find them again from the lines themselves.
QStringList lines_of(const QStringList& records)
{
    QStringList out;
    for (const QString& r : records)
        out << r.split('\r');
    return out;
}

TEST(DefaultsFile, ReadsFontLineAndPresetsInOrder)
{
    const QString a = record("A", "sheet"), b = record("B", "sheet"), p = record("P", "plate");
    const auto c = dialogs::parse_defaults(QStringList{"default_font~Arial,Bold,10.5"} + lines_of({a, b, p}));
    EXPECT_TRUE(c.has_font_line);
    EXPECT_EQ(c.font, "Arial");
    EXPECT_EQ(c.style, "Bold");
    EXPECT_DOUBLE_EQ(c.size, 10.5);
    EXPECT_EQ(c.sheet_names, (QStringList{"A", "B"}));
    // Equality with the original records shows that the parser puts the split lines back together
    // with CR.
    EXPECT_EQ(c.sheet_settings, (QStringList{a, b}));
    EXPECT_EQ(c.plate_names, QStringList{"P"});
    EXPECT_EQ(c.plate_settings, QStringList{p});
}

TEST(DefaultsFile, FontLineVariants)
{
    struct row {
        QString line;
        QString font, style;
        double size;
    };
    // Missing parts come back as empty text and size 0. The key matches in any letter case, and
    // text after the number, as in "12pt", does not spoil the size.
    const row rows[] = {
        {"default_font~", "", "", 0},
        {"default_font~Arial", "Arial", "", 0},
        {"DEFAULT_FONT~Arial,Normal,12pt", "Arial", "Normal", 12},
        {"default_font~Arial,Normal,10~x", "Arial", "Normal", 10},
    };
    for (const row& r : rows) {
        const auto c = dialogs::parse_defaults({r.line});
        EXPECT_TRUE(c.has_font_line);
        EXPECT_EQ(c.font, r.font) << r.line.toStdString();
        EXPECT_EQ(c.style, r.style);
        EXPECT_DOUBLE_EQ(c.size, r.size);
    }
}

TEST(DefaultsFile, OddFilesKeepTheListsParallel)
{
    // No font line: the first line is a preset line.
    const QString a = record("A", "sheet");
    auto c = dialogs::parse_defaults(a.split('\r'));
    EXPECT_FALSE(c.has_font_line);
    EXPECT_EQ(c.sheet_settings, QStringList{a});

    // Plates before sheets, a blank line, a line without ":".
    const QString p = record("P", "plate");
    c = dialogs::parse_defaults(QStringList{"default_font~F,Normal,10"} + p.split('\r') + QStringList{""} +
                                a.split('\r') + QStringList{"stray"});
    // A line without ":" serves as both name and settings, and having no sheet type it lands among
    // the plates.
    EXPECT_EQ(c.plate_names, (QStringList{"P", "stray"}));
    EXPECT_EQ(c.plate_settings, (QStringList{p, "stray"}));
    EXPECT_EQ(c.sheet_names, QStringList{"A"});

    // A plate that follows a sheet of the same name (any case) stays a preset of its own.
    const QString x = record("X", "sheet"), x2 = record("x", "plate");
    c = dialogs::parse_defaults(lines_of({x, x2}));
    EXPECT_EQ(c.sheet_settings, QStringList{x});
    EXPECT_EQ(c.plate_settings, QStringList{x2});

    // The same name twice, not adjacent: two entries.
    c = dialogs::parse_defaults(lines_of({x, a, x}));
    EXPECT_EQ(c.sheet_names, (QStringList{"X", "A", "X"}));
    // Names and settings must have equal counts, since an index into one list is used for the
    // other.
    EXPECT_EQ(c.sheet_settings.size(), 3);
}

// Gives each test a reset program state and a defaults file path inside its own temporary folder.
// The state is global, so it is reset both before and after a test to keep values from leaking
// into the next one.
class DefaultsFileOnDisk : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::reset_program_state();
        // Set after the reset, so that the reset cannot undo it.
        core::defaults_file = QString::fromStdString((dir / "defaults.txt").string());
    }
    void TearDown() override
    {
        core::reset_program_state();
        window_test::TearDown();
    }
    // Replaces the whole file with exactly these bytes, without line end conversion. The file is
    // closed when f goes out of scope, so a reader called afterwards finds everything written. A
    // failed ASSERT leaves only this helper, not the calling test.
    void write(const QByteArray& bytes)
    {
        QFile f(core::defaults_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    vexa_test::temp_dir dir;
};

TEST_F(DefaultsFileOnDisk, WrittenTextReadsBackTheSame)
{
    core::default_font = "Helvetica";
    core::default_font_style = "Italic";
    core::default_font_size = 10.5;
    core::sheet_names = {"A", "B"};
    // The two sheets differ in width as well as name, so settings filed under the wrong name would
    // show up.
    core::sheet_settings = {record("A", "sheet", "210.00"), record("B", "sheet")};
    core::plate_names = {"P"};
    core::plate_settings = {record("P", "plate")};
    const QString text = dialogs::defaults_text(false);
    // Two line ends are at work: CR between the lines of one record, CR LF after the font line and
    // at the end of the text.
    EXPECT_TRUE(text.startsWith("default_font~Helvetica,Italic,10.5\r\nA:type:sheet\rA:pref_unit:mm\r"));
    EXPECT_TRUE(text.endsWith("P:cut_mark_color:Black\r\n"));
    // Passing true puts a heading line before the font line; the rest of the round trip uses the
    // form without it.
    EXPECT_TRUE(dialogs::defaults_text(true).startsWith("Vexa PDF PRO Defaults\r\ndefault_font~"));
    ASSERT_TRUE(dialogs::write_text_file(core::defaults_file, text));

    // Copied before the reset, which empties the global lists that the reloaded ones are compared
    // with.
    const QStringList sheets = core::sheet_settings, plates = core::plate_settings;
    core::reset_program_state();
    // The path belongs to the state just reset, so it is set again before loading.
    core::defaults_file = QString::fromStdString((dir / "defaults.txt").string());
    dialogs::load_defaults_file();
    EXPECT_EQ(core::default_font, "Helvetica");
    EXPECT_EQ(core::default_font_style, "Italic");
    EXPECT_DOUBLE_EQ(core::default_font_size, 10.5);
    EXPECT_EQ(core::sheet_names, (QStringList{"A", "B"}));
    EXPECT_EQ(core::sheet_settings, sheets);
    EXPECT_EQ(core::plate_settings, plates);
}

TEST_F(DefaultsFileOnDisk, StartUpReaderCases)
{
    core::default_font = "Kept";
    dialogs::load_defaults_file(); // missing: nothing read, nothing said
    EXPECT_EQ(core::default_font, "Kept");

    write(""); // empty file: empty font, size 10
    dialogs::load_defaults_file();
    // Unlike a missing file, an empty one does overwrite the font.
    EXPECT_EQ(core::default_font, "");
    // The loader settles on 10 here, whereas parse_defaults reports 0 for a font line without a
    // size.
    EXPECT_DOUBLE_EQ(core::default_font_size, 10);
    EXPECT_TRUE(core::sheet_names.isEmpty());

    // LF line ends read like CR LF; the records are joined by CR.
    write("default_font~Arial,Normal,9\nA:type:sheet\nA:pref_unit:mm\n");
    dialogs::load_defaults_file();
    EXPECT_EQ(core::default_font, "Arial");
    // A record need not carry all fourteen keys; the two lines present are kept as they are.
    EXPECT_EQ(core::sheet_settings, QStringList{"A:type:sheet\rA:pref_unit:mm"});
    // Covers all three loads above: missing, empty and LF-ended files are each read without a
    // message.
    EXPECT_TRUE(answers.messages().isEmpty());
}

// A defaults file that is there but cannot be read is told, and the start goes on with
// empty lists and the font values as they were.
TEST_F(DefaultsFileOnDisk, AFileThatCannotBeOpenedIsTold)
{
    // A folder under the file's name makes the path exist while opening it as a file fails.
    ASSERT_TRUE(QDir().mkpath(core::defaults_file));
    core::default_font = "Kept";
    core::default_font_size = 7;
    dialogs::load_defaults_file();
    EXPECT_EQ(answers.messages(), QStringList{"Unable to open defaults folder"});
    EXPECT_EQ(core::default_font, "Kept");
    // Still 7 and not 10, which tells a failed open apart from an empty file.
    EXPECT_DOUBLE_EQ(core::default_font_size, 7);
    EXPECT_TRUE(core::sheet_names.isEmpty() && core::plate_names.isEmpty());
}

TEST_F(DefaultsFileOnDisk, FailedWriteKeepsTheOldFile)
{
    write("old");
    // The target's folder is gone: nothing is written and false comes back.
    EXPECT_FALSE(dialogs::write_text_file(QString::fromStdString((dir / "none" / "x.txt").string()), "new"));
    EXPECT_EQ(vexa_test::read_file(dir / "defaults.txt"), "old");
}

} // namespace

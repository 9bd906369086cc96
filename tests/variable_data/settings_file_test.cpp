// The settings file: writing, reading back byte for byte, refusals, the older layout
// and appending field rows.
#include "variable_data/settings_file.h"
#include "variable_data/settings_job.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Joins a name to the test's temporary folder without creating anything, so it also serves for
// files that must be missing and for a path through folders that do not exist.
QString path_in(const vexa_test::temp_dir& dir, const char* name)
{
    return QString::fromStdString((dir / name).string());
}

// Builds a field row as the reader returns it: cells decoded from UTF-8 and short lists padded
// with empty cells up to vd::field_columns. Without the padding a comparison with a row read back
// would fail on the length alone. A longer list is not cut.
QStringList row(std::initializer_list<const char*> cells)
{
    QStringList r;
    for (const char* c : cells)
        r << QString::fromUtf8(c);
    while (r.size() < vd::field_columns)
        r << QString();
    return r;
}

// Settings that are hard to store yet can all be saved: "~", "|", the three kinds of line break, a
// letter outside ASCII and empty cells. The refusal cases change this job by index (up to field
// row 3, konstant row 1 and angle 1), so keep the order of its rows when adding to it.
vd::settings_data sample_job()
{
    vd::settings_data s;
    s.variable_box << row({"Text", "10", "-15", "", "", "", "", "[$number] [Name]", "DejaVu Sans*Bold", "",
                           "0 0 0 1,None,.25,100,100,0", ""})
                   << row({"Variable", "tot", "", "", "", "", "", "@@format{@@mul{[Amount]~1.1}~1~2~r}"})
                   << row({"Text", "-10", "20", "R", "", "", "", "Total: [tot] EUR\r\nline|two\rthree\nZoë"})
                   << row({"Text Random", "10", "10", "", "", "0,1x5,", "", "[City]", "", "", "", "[Qty]<>0"});
    // Gives each plain key a value, such as "num1" for num_start, so that one lost on the way
    // shows up. The three list keys are skipped because their values live in members of their own.
    for (const QString& key : vd::settings_keys())
        if (key != "variable_box" && key != "orientation" && key != "konstants")
            s.set(key, key == "pref_unit" ? "mm" : key.left(3) + "1");
    s.orientation = {"90", "0", "180"};
    // A konstant's value may hold "~", which is written as a grave, and may be empty, which still
    // writes the "^" after the name.
    s.konstants = {{"Price", "10"}, {"Note", "a~b"}, {"Empty", ""}};
    return s;
}

TEST(SettingsFile, WrittenAndReadBackIsByteIdentical)
{
    vexa_test::temp_dir dir;
    const QString first = path_in(dir, "job.txt");
    const QString second = path_in(dir, "again.txt");
    ASSERT_EQ(vd::write_settings_file(first, sample_job()), "");

    const vd::settings_file_text read = vd::read_settings_file(first);
    ASSERT_EQ(read.error, "");
    // From here the job is rebuilt from the line alone; nothing of the first job is carried over.
    const vd::settings_data back = vd::settings_from_line(read.parameter_line);
    EXPECT_EQ(back.variable_box, sample_job().variable_box);
    EXPECT_EQ(back.konstants, sample_job().konstants);
    EXPECT_EQ(back.orientation, sample_job().orientation);
    // Keys are looked up without regard to case.
    EXPECT_EQ(back.value("PREF_UNIT"), "mm");
    ASSERT_EQ(vd::write_settings_file(second, back), "");
    // Comparing the two files also covers the plain settings, which are not compared one by one
    // above.
    EXPECT_EQ(vexa_test::read_file(first.toStdString()), vexa_test::read_file(second.toStdString()));

    const std::string bytes = vexa_test::read_file(first.toStdString());
    // rfind with position 0 matches only at the start of the file. Empty cells are stored as "*".
    EXPECT_EQ(bytes.rfind("variable_data\r\nvariable_box~Text\t10\t-15\t*\t*\t*\t*\t[$number] [Name]\t", 0), 0u);
    // In the Text column CR LF becomes "^2^", a lone CR "^1^", a lone LF "^3^" and "|" becomes
    // "&&", so the row stays within one item of one line. Other letters are stored as UTF-8.
    EXPECT_NE(bytes.find("Total: [tot] EUR^2^line&&two^1^three^3^Zo\xC3\xAB"), std::string::npos);
    EXPECT_NE(bytes.find("|orientation~90#0#180|konstants~Price^10#Note^a`b#Empty^|\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(SettingsFile, LineForEmptyListsAndItemOrder)
{
    vd::settings_data s;
    s.set("reg_mark", "5");
    s.set("of_pages", "1");
    const QString line = vd::settings_parameter_line(s).line;
    // Keys that were never set are still written, with an empty value, and in a fixed order:
    // reg_mark was set first here, yet of_pages stands at its own place.
    EXPECT_TRUE(line.startsWith("variable_box~|num_start~|digits~|skip~|of_pages~1|"));
    // The layout's keys, the unit the lengths are in, the two lists last.
    EXPECT_TRUE(line.endsWith("|ignore_linebreak~|pref_unit~|orientation~|konstants~|"));
    EXPECT_TRUE(line.contains("|reg_mark~5|"));
    // Read, but not written: the heading question is asked at every pick. The data file's
    // reading and the run's filter and numbering switches are the window's: neither
    // written nor read.
    for (const char* unwritten : {"stroke_opacity", "data_heading", "in_file_encoding", "field_sep", "text_sep",
                                  "filter", "number_selected", "save_number"}) {
        EXPECT_FALSE(line.contains(QLatin1String(unwritten))) << unwritten;
        // The std::string makes this compare characters; "==" between two const char* would
        // compare addresses.
        EXPECT_EQ(vd::is_settings_key(QLatin1String(unwritten)),
                  std::string(unwritten) == "stroke_opacity" || std::string(unwritten) == "data_heading")
            << unwritten;
    }
    // One item for each key: the "|" that ends the line does not start another, empty item.
    EXPECT_EQ(vd::parse_parameter_line(line).size(), vd::settings_keys().size());

    s.variable_box = {row({"Text", "1", "2", "", "", "", "", "x"}), row({"Text"}), row({"Text"})};
    // Only the first item is taken, so that a "#" elsewhere in the line cannot be counted. Three
    // rows give two "#", as the sign stands between rows and not after the last.
    const QString rows = vd::settings_parameter_line(s).line.section('|', 0, 0);
    EXPECT_EQ(rows.count('#'), 2);
    EXPECT_TRUE(rows.startsWith("variable_box~Text\t1\t2\t*\t*\t*\t*\tx\t*\t*\t*\t*#"));
}

TEST(SettingsFile, RefusesValuesTheLineCannotCarry)
{
    struct refusal_case {
        const char* what;
        std::function<void(vd::settings_data&)> change;
        const char* message;
    };
    // Rows in the messages count from 1 while the indexes count from 0: variable_box[3][11] is
    // "Row 4, column If". Refused texts are those that would read back differently. With "~"
    // stored as "^^", "a^~b" would become "a^^^b" and read as "a~^b"; with "|" stored as "&&",
    // "R&|D" would read as "R|&D". A lone "*" would read as an empty cell, and a grave in a
    // konstant as "~".
    const refusal_case cases[] = {
        {"# in Text", [](auto& s) { s.variable_box[0][7] = "Invoice #[No]"; },
         "Row 1, column Text: \"#\" cannot be saved in a settings file."},
        {"tab in Font", [](auto& s) { s.variable_box[1][8] = "A\tB"; },
         "Row 2, column Font: a tab cannot be saved in a settings file."},
        {"~ in If", [](auto& s) { s.variable_box[3][11] = "@@left{[x]~2}=ab"; },
         "Row 4, column If: \"~\" cannot be saved in a settings file."},
        {"escape in Text", [](auto& s) { s.variable_box[0][7] = "a^^b"; },
         "Row 1, column Text: \"^^\" cannot be saved in a settings file."},
        {"ambiguous ^", [](auto& s) { s.variable_box[0][7] = "a^~b"; },
         "Row 1, column Text: \"^\" cannot be saved in a settings file."},
        {"& before |", [](auto& s) { s.variable_box[0][7] = "R&|D"; },
         "Row 1, column Text: \"&|\" cannot be saved in a settings file."},
        {"lone *", [](auto& s) { s.variable_box[0][9] = "*"; },
         "Row 1, column Size: \"*\" cannot be saved in a settings file."},
        {"line break in X", [](auto& s) { s.variable_box[2][1] = "1\n2"; },
         "Row 3, column X: a line break cannot be saved in a settings file."},
        {"| in a setting", [](auto& s) { s.set("prefix_text", "a|b"); },
         "Setting prefix_text: \"|\" cannot be saved in a settings file."},
        {"^ in a konstant name", [](auto& s) { s.konstants[1].name = "a^b"; },
         "Konstant row 2, column Name: \"^\" cannot be saved in a settings file."},
        {"# in a konstant value", [](auto& s) { s.konstants[0].value = "#1"; },
         "Konstant row 1, column Value: \"#\" cannot be saved in a settings file."},
        {"grave in a konstant value", [](auto& s) { s.konstants[0].value = "it`s"; },
         "Konstant row 1, column Value: \"`\" cannot be saved in a settings file."},
        {"# in an angle", [](auto& s) { s.orientation[1] = "9#0"; },
         "Orientation row 2, column Angle: \"#\" cannot be saved in a settings file."},
    };
    vexa_test::temp_dir dir;
    const QString path = path_in(dir, "job.txt");
    // A good file has to be there first, so that each refusal can be shown to leave it as it was.
    ASSERT_EQ(vd::write_settings_file(path, sample_job()), "");
    const std::string good = vexa_test::read_file(path.toStdString());
    for (const refusal_case& c : cases) {
        // Each case starts from a fresh job; otherwise the first bad value would be refused again
        // in all later cases.
        vd::settings_data s = sample_job();
        c.change(s);
        EXPECT_EQ(vd::write_settings_file(path, s).toStdString(), c.message) << c.what;
        EXPECT_EQ(vexa_test::read_file(path.toStdString()), good) << c.what; // the old file stays
    }
    // A file that cannot be made is told with the system's reason.
    EXPECT_EQ(vd::write_settings_file(path_in(dir, "no/such/folder/job.txt"), sample_job()),
              "Unable to write job.txt: No such file or directory.");
}

TEST(SettingsFile, ReaderTakesItemsApart)
{
    // Covers an item with a second "~", one with no "~" (a key with an empty value), one with an
    // empty key, and a key the settings do not have. At this stage all four are kept; unknown keys
    // are dropped only when the settings are filled.
    const auto items = vd::parse_parameter_line("num_start~12~more|layout|~x|Unknown~1|");
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].value, "12");
    EXPECT_EQ(items[1].key, "layout");
    EXPECT_EQ(items[1].value, "");

    // The row has thirteen cells, one more than a row holds, and the last is dropped. The eighth
    // cell, Text, has its escapes undone, while "^^" in the ninth stays as it is. A lone "*" means
    // empty, but "**" is ordinary text.
    const vd::settings_data s = vd::settings_from_line(
        "NUM_START~3|num_start~4|unknown~z|stroke_opacity~80|"
        "variable_box~a\tb\tc\td\te\tf\tg\ta^2^b^^c&&d^1^e^3^f\t^^\t**\t*\t*\t13th|"
        "konstants~N^a`b#M^#X#Y^1^2|orientation~90#0#180|");
    EXPECT_EQ(s.value("num_start"), "4"); // a repeated key is applied again
    EXPECT_EQ(s.value("stroke_opacity"), "80");
    EXPECT_EQ(s.value("unknown"), "");
    ASSERT_EQ(s.variable_box.size(), 1);
    EXPECT_EQ(s.variable_box[0],
              (QStringList{"a", "b", "c", "d", "e", "f", "g", "a\r\nb~c|d\re\nf", "^^", "**", "", ""}));
    // A konstant with no "^" gets an empty value, and a second "^" ends the value: "Y^1^2" gives
    // "1".
    EXPECT_EQ(s.konstants, (QList<vd::konstant_row>{{"N", "a~b"}, {"M", ""}, {"X", ""}, {"Y", "1"}}));
    EXPECT_EQ(s.orientation, (QStringList{"90", "0", "180"}));

    const vd::settings_data four = vd::settings_from_line("variable_box~Text\t1\t2\tC|");
    // A row with too few cells is filled up to full width. value(0) gives an empty row if nothing
    // was read, so the test then fails instead of reading out of range.
    EXPECT_EQ(four.variable_box.value(0), row({"Text", "1", "2", "C"}));
    // An empty list item means no rows, not one blank row.
    EXPECT_TRUE(vd::settings_from_line("variable_box~|konstants~|").variable_box.isEmpty());
}

// A second "~" ends an item's value; the item says so, for the reader to tell what it
// did not read.
TEST(SettingsFile, AnItemTellsWhenASecondTildeEndedItsValue)
{
    struct item_case {
        const char* item;
        const char* value;
        bool cut;
    };
    // The second "~" counts even with nothing after it, as in "num_start~12~". In "~x" the only
    // "~" is the first, so nothing is cut. In the last case the cut also takes the second row,
    // since "#" splits rows only within the value that is left.
    const item_case cases[] = {
        {"num_start~12", "12", false},
        {"num_start~12~more", "12", true},
        {"num_start~12~", "12", true},
        {"layout", "", false},
        {"~x", "x", false},
        {"variable_box~Text\tAB~pCD\tx#Text", "Text\tAB", true},
    };
    for (const item_case& c : cases) {
        const auto items = vd::parse_parameter_line(QString::fromUtf8(c.item) + u'|');
        ASSERT_EQ(items.size(), 1) << c.item;
        EXPECT_EQ(items[0].value, QString::fromUtf8(c.value)) << c.item;
        EXPECT_EQ(items[0].cut, c.cut) << c.item;
    }
}

TEST(SettingsFile, OlderLayoutStillReads)
{
    const vd::settings_file_text file = vd::read_settings_file(
        QString::fromStdString(vexa_test::test_data("variable_data/old_layout_settings.txt").string()));
    ASSERT_EQ(file.error, "");
    // The second argument selects the reader for the older layout; the text of the file does not
    // switch it.
    const vd::settings_data s = vd::settings_from_line(file.parameter_line, true);
    ASSERT_EQ(s.variable_box.size(), 2);
    EXPECT_EQ(s.variable_box[0], row({"Text", "10", "-15", "", "", "", "", "Price: ~ [Amount] | more", "Arial*Bold",
                                      "12", "0 0 0 1,None,.25,100,100,0", ""}));
    EXPECT_EQ(s.variable_box[1][7], "@@sum{[a]~[b]}");
    EXPECT_EQ(s.value("stroke_opacity"), "80");
    EXPECT_EQ(s.value("stroke_color_picker"), "Linear gradient");
    EXPECT_EQ(s.value("prefix_text"), "No. ");
    EXPECT_EQ(s.konstants, (QList<vd::konstant_row>{{"Price", "10"}, {"Note", "a~b"}}));

    // Keys of the current layout only are passed over by the older reader; a current
    // row without "^" lands whole in the Type column.
    const vd::settings_data mixed = vd::settings_from_line("qty_per_file~9|orientation~90|variable_box~Text\t1\t2|",
                                                           true);
    EXPECT_EQ(mixed.value("qty_per_file"), "");
    EXPECT_TRUE(mixed.orientation.isEmpty());
    EXPECT_EQ(mixed.variable_box.value(0).value(0), "Text\t1\t2");

    // A current-layout file from before "pref_unit" reads as it always did.
    const vd::settings_data current = vd::settings_from_line("variable_box~Text\t1|sheetx~210|konstants~|");
    EXPECT_EQ(current.value("sheetx"), "210");
    EXPECT_EQ(current.value("pref_unit"), "");
}

TEST(SettingsFile, AppendTakesOnlyFieldRows)
{
    const QString line = "num_start~5|variable_box~A\tx#B|konstants~K^v|variable_box~C|";
    // Rows come from both variable_box items, in the order of the line: A and B from the first, C
    // from the second. The other settings and the konstants are left out.
    const auto rows = vd::appended_field_rows(line);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], row({"A", "x"}));
    EXPECT_EQ(rows[2][0], "C");
    EXPECT_TRUE(vd::appended_field_rows("num_start~5|").isEmpty());
    EXPECT_TRUE(vd::appended_field_rows("").isEmpty());
}

TEST(SettingsFile, FirstLineMustNameTheTool)
{
    vexa_test::temp_dir dir;
    // The file is opened without text mode, so the bytes land exactly as given. It is closed when
    // the lambda returns, which puts them on disk before the reader opens it. EXPECT_TRUE is used
    // because ASSERT_TRUE cannot stand in a function that returns a value.
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = path_in(dir, name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    // One space after the name is enough to refuse the file: the line is not trimmed, though its
    // case is ignored.
    EXPECT_EQ(vd::read_settings_file(write("a.txt", "variable_data \nx~1|")).error, "Invalid file.");
    EXPECT_EQ(vd::read_settings_file(write("b.txt", "n_up\nx~1|")).error, "Invalid file.");
    const auto upper = vd::read_settings_file(write("c.txt", "VARIABLE_DATA\nnum_start~2|\n"));
    EXPECT_EQ(upper.error, "");
    EXPECT_EQ(upper.parameter_line, "num_start~2|");
    // A missing second line is no error; it gives an empty parameter line.
    const auto one_line = vd::read_settings_file(write("d.txt", "variable_data\n"));
    EXPECT_EQ(one_line.error, "");
    EXPECT_EQ(one_line.parameter_line, "");
    EXPECT_EQ(vd::read_settings_file(path_in(dir, "missing.txt")).error, "Unable to read missing.txt");
}

// A stored check is ticked when it reads as the whole number 1 or is the text "1".
TEST(settings_job, ChecksReadAsTheWholeNumberOne)
{
    // "01" and "1x" are ticked because their leading digits read as 1; "true" has no leading
    // digits and is not.
    const struct {
        const char* value;
        bool ticked;
    } cases[] = {{"1", true}, {"01", true}, {"1x", true}, {"0", false}, {"true", false}, {"", false}};
    for (const auto& c : cases) {
        const vd::run_job job = vd::job_from_settings(
            vd::settings_from_line(QStringLiteral("of_pages~") + QLatin1String(c.value) + u'|'), vd::job_inputs{});
        EXPECT_EQ(job.m_of_pages, c.ticked) << c.value;
    }
}

// The marks' line width is the number its text begins with, 0 when it begins with none.
TEST(settings_job, StrokeReadsTheLeadingNumber)
{
    // Leading spaces are skipped and reading stops at the first character that cannot belong to
    // the number. A comma is not a decimal point, so "1,5" gives 1.
    const std::pair<const char*, double> cases[] = {
        {"0.5", 0.5}, {"2 pt", 2}, {" 1.5", 1.5}, {"1,5", 1}, {"3mm", 3}, {"abc", 0}, {"", 0}};
    for (const auto& [text, width] : cases) {
        const vd::run_job job = vd::job_from_settings(
            vd::settings_from_line(QStringLiteral("rm_stroke~") + QLatin1String(text) + u'|'), vd::job_inputs{});
        EXPECT_DOUBLE_EQ(job.m_rm_stroke, width) << text;
    }
}

} // namespace

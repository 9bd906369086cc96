/*
 * Checks the functions that split a file into parts, turn lines into rows and back, and append
 * files, by writing a small input to a temporary folder and comparing the files and messages that
 * come out. split_file asks its questions through a reporter, which the tests answer by script.
 * Two tests at the end chain the functions, so that the output of one is the input of the next and
 * the original text must come back.
 */
#include "datagen/combine_data.h"
#include "datagen/reshape_data.h"
#include "datagen_test_util.h"

#include <gtest/gtest.h>

#include <functional>

using namespace datagen;
using namespace datagen_test;

namespace {

// Joins c1, c2 and so on with line ends between them and none at the end; a count of 0 gives an
// empty text.
std::string numbered_lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "\r\n" : "") + std::string("c") + std::to_string(i);
    return text;
}

// Makes a reporter that answers without a user. The heading question is known by how it ends, and
// anything else gets the overwrite answer, so a change to that wording would silently switch the
// answers.
reporter answering(bool heading, bool overwrite = true)
{
    reporter report;
    report.ask_yes_no = [=](const QString& question) {
        return question.endsWith("Are these field names ?") ? heading : overwrite;
    };
    return report;
}

// Directory iteration has no set order, so the names are sorted before they are compared.
std::vector<std::string> folder_names(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(split_file, cuts_the_records_into_parts_of_a_fixed_size)
{
    struct split_case {
        const char* name;
        int lines;
        const char* per_file;
        std::vector<std::string> parts;
        std::string message;
    };
    // The message gives the full file name, but the folder and parts are named by what comes
    // before the first dot: cards.list.txt gives cards_001.txt. 11 lines by 5 need a third part
    // for the one left over, and an empty file still gets its folder, with no parts.
    const std::vector<split_case> cases = {
        {"10 lines by 5", 10, "5", {"cards_001.txt", "cards_002.txt"}, "cards.list.txt split into 2 files."},
        {"11 lines by 5",
         11,
         "5",
         {"cards_001.txt", "cards_002.txt", "cards_003.txt"},
         "cards.list.txt split into 3 files."},
        {"no lines", 0, "5", {}, "cards.list.txt split into 0 files."},
    };
    for (const auto& c : cases) {
        vexa_test::temp_dir dir;
        write_text(dir / "cards.list.txt", numbered_lines(c.lines));
        const result r = split_file(q(dir / "cards.list.txt"), {c.per_file, false}, answering(false));
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.message.toStdString(), c.message);
        const auto folder = dir / "Split Files from cards";
        EXPECT_EQ(folder_names(folder), c.parts) << c.name;
    }
    vexa_test::temp_dir dir;
    write_text(dir / "cards.txt", numbered_lines(11));
    ASSERT_TRUE(split_file(q(dir / "cards.txt"), {"5", false}, answering(false)).ok);
    const auto folder = dir / "Split Files from cards";
    EXPECT_EQ(vexa_test::read_file(folder / "cards_001.txt"), crlf({"c1", "c2", "c3", "c4", "c5"}));
    EXPECT_EQ(vexa_test::read_file(folder / "cards_003.txt"), "c11");
}

TEST(split_file, heads_every_part_with_a_confirmed_heading)
{
    vexa_test::temp_dir dir;
    write_text(dir / "d.txt", "Name\tNo\nAnn\t1\nBob\t2\nCy\t3");
    // The heading does not count towards the size: parts of 2 hold two records below the repeated
    // heading, so the first has three lines.
    ASSERT_TRUE(split_file(q(dir / "d.txt"), {"2", false}, answering(true)).ok);
    const auto folder = dir / "Split Files from d";
    EXPECT_EQ(vexa_test::read_file(folder / "d_001.txt"), crlf({"Name\tNo", "Ann\t1", "Bob\t2"}));
    EXPECT_EQ(vexa_test::read_file(folder / "d_002.txt"), crlf({"Name\tNo", "Cy\t3"}));

    // An empty confirmed heading heads no part.
    write_text(dir / "e.txt", "\na\nb");
    ASSERT_TRUE(split_file(q(dir / "e.txt"), {"5", false}, answering(true)).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "Split Files from e" / "e_001.txt"), crlf({"a", "b"}));
}

TEST(split_file, asks_before_replacing_the_folder)
{
    vexa_test::temp_dir dir;
    write_text(dir / "d.txt", "a\nb");
    const auto folder = dir / "Split Files from d";
    std::filesystem::create_directories(folder);
    write_text(folder / "old.txt", "old");
    QStringList questions;
    reporter report;
    // Records the questions and says no to each, so the order of asking can be checked: first the
    // heading, then the folder.
    report.ask_yes_no = [&](const QString& question) {
        questions << question;
        return false;
    };
    const result declined = split_file(q(dir / "d.txt"), {"1", false}, report);
    EXPECT_FALSE(declined.ok);
    // Declining is not reported as an error, so ok is false but there is no message to show.
    EXPECT_TRUE(declined.message.isEmpty());
    EXPECT_EQ(questions,
              (QStringList{"a\rAre these field names ?", "Split Files from d Folder already exists. Overwrite ?"}));
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"old.txt"}));

    ASSERT_TRUE(split_file(q(dir / "d.txt"), {"1", false}, answering(false, true)).ok);
    // old.txt is gone, so agreeing replaces the folder and does not just add to it.
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"d_001.txt", "d_002.txt"}));
}

TEST(split_file, names_parts_after_their_first_field_safely)
{
    vexa_test::temp_dir dir;
    // Covers the awkward first fields: slashes become underscores, an empty field falls back to
    // the part number 005, and the second 1001 gets its number 006 added so that it does not
    // overwrite the first.
    write_text(dir / "d.txt", "1001\tAnn\n1002\nBob\n../../escape\tx\n\tempty\n1001\tagain");
    const result r = split_file(q(dir / "d.txt"), {"1", true}, answering(false));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "d.txt split into 6 files.");
    EXPECT_EQ(folder_names(dir / "Split Files from d"),
              (std::vector<std::string>{"d_.._.._escape.txt", "d_005.txt", "d_1001.txt", "d_1001_006.txt", "d_1002.txt",
                                        "d_Bob.txt"}));
    // Nothing may land beside the folder, which a name with ../ kept as it is could cause.
    EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"Split Files from d", "d.txt"}));
}

// Three digits are a least width: 999 is followed by 1000, not by a cut or repeated number.
TEST(split_file, numbers_parts_past_999_with_all_their_digits)
{
    vexa_test::temp_dir dir;
    write_text(dir / "n.txt", numbered_lines(1000));
    ASSERT_TRUE(split_file(q(dir / "n.txt"), {"1", false}, answering(false)).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "Split Files from n" / "n_999.txt"), "c999");
    EXPECT_EQ(vexa_test::read_file(dir / "Split Files from n" / "n_1000.txt"), "c1000");
}

TEST(split_file, refuses_fewer_than_one_line_per_part)
{
    vexa_test::temp_dir dir;
    write_text(dir / "d.txt", "a");
    for (const char* per_file : {"0", "", "x", "-2"})
        EXPECT_FALSE(split_file(q(dir / "d.txt"), {per_file, false}, answering(false)).ok) << per_file;
    // The refusal comes before the folder is made, so none is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "Split Files from d"));
}

TEST(reshape, turns_lines_into_rows_and_rows_into_lines)
{
    struct reshape_case {
        const char* name;
        std::string input;
        // Takes the input path and has the other arguments bound already, so three functions with
        // different parameters fit one table.
        std::function<result(const QString&)> run;
        const char* output;
        std::string expected;
        std::string message;
    };
    const auto line_tab = [](const char* n) { return [n](const QString& in) { return line_to_tab(in, n); }; };
    // The first flag keeps blank fields as lines, the second puts a blank line between rows.
    const auto tab_line = [](bool blanks, bool separator) {
        return [=](const QString& in) { return tab_to_line(in, blanks, separator); };
    };
    const auto number_tab = [](const QString& in) { return number_to_tab(in); };
    // For line_to_tab an empty or zero count ends rows at blank lines; any other count makes blank
    // lines into fields. The columns reported are those of the widest row. number_to_tab keeps the
    // field and adds a column per character, so 0457 gives five. It splits by character, not byte,
    // which the UTF-8 and Latin-1 cases show.
    const std::vector<reshape_case> cases = {
        {"blank lines end rows", "a\nb\n\nc\nd", line_tab(""), "in_tab.txt", crlf({"a\tb", "c\td"}),
         "in_tab.txt : Created with 2 rows and 2 columns."},
        {"two blank lines give an empty row", "a\nb\n\n\nc\nd", line_tab("0"), "in_tab.txt", crlf({"a\tb", "", "c\td"}),
         "in_tab.txt : Created with 3 rows and 2 columns."},
        {"rows of three lines", "1\n2\n3\n4\n5\n6\n7", line_tab("3"), "in_tab.txt", crlf({"1\t2\t3", "4\t5\t6", "7"}),
         "in_tab.txt : Created with 3 rows and 3 columns."},
        {"blank lines are fields with a count", "a\n\nb", line_tab("2"), "in_tab.txt", crlf({"a\t", "b"}),
         "in_tab.txt : Created with 2 rows and 2 columns."},
        {"negative count makes one row", "a\n\nb", line_tab("-1"), "in_tab.txt", "a\t\tb",
         "in_tab.txt : Created with 1 rows and 3 columns."},
        {"line to tab of nothing", "", line_tab(""), "in_tab.txt", "",
         "in_tab.txt : Created with 0 rows and 0 columns."},
        {"tab to line", "a\tb\tc\nd\te", tab_line(false, false), "in_line.txt", crlf({"a", "b", "c", "d", "e"}),
         "in_line.txt : Created with 2 sets of data.\rMaximum lines : 3"},
        {"tab to line with separator", "a\tb\tc\nd\te", tab_line(false, true), "in_line.txt",
         crlf({"a", "b", "c", "", "d", "e"}), "in_line.txt : Created with 2 sets of data.\rMaximum lines : 3"},
        {"blank fields left out", "\t a\t\tb \nc", tab_line(false, false), "in_line.txt", crlf({" a", "b ", "c"}),
         "in_line.txt : Created with 2 sets of data.\rMaximum lines : 2"},
        {"blank fields kept", "\ta\t", tab_line(true, false), "in_line.txt", crlf({"", "a", ""}),
         "in_line.txt : Created with 1 sets of data.\rMaximum lines : 3"},
        {"a row with nothing to write still counts", "a\n\t\nb", tab_line(false, false), "in_line.txt",
         crlf({"a", "", "b"}), "in_line.txt : Created with 3 sets of data.\rMaximum lines : 1"},
        {"tab to line of nothing", "", tab_line(false, false), "in_line.txt", "",
         "in_line.txt : Created with 0 sets of data.\rMaximum lines : 1"},
        {"number to tab", "0457\n\n\xc3\xa9\xe2\x82\xac", number_tab, "in_tab.txt",
         crlf({"0457\t0\t4\t5\t7", "", "\xc3\xa9\xe2\x82\xac\t\xc3\xa9\t\xe2\x82\xac"}),
         "in_tab.txt : Created with 3 rows and 5 columns."},
        {"number to tab of latin-1 bytes", "\xe9x", number_tab, "in_tab.txt", "\xe9x\t\xe9\tx",
         "in_tab.txt : Created with 1 rows and 3 columns."},
        {"number to tab of nothing", "", number_tab, "in_tab.txt", "",
         "in_tab.txt : Created with 0 rows and 0 columns."},
    };
    for (const auto& c : cases) {
        vexa_test::temp_dir dir;
        write_text(dir / "in.txt", c.input);
        const result r = c.run(q(dir / "in.txt"));
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.message.toStdString(), c.message) << c.name;
        EXPECT_EQ(vexa_test::read_file(dir / c.output), c.expected) << c.name;
    }
}

// The separator is what makes the way back possible: line_to_tab with an empty count needs the
// blank lines to see where a row ends. The rows have no blank fields, as those would be dropped on
// the way.
TEST(reshape, tab_to_line_and_line_to_tab_round_trip)
{
    vexa_test::temp_dir dir;
    const std::string rows = crlf({"Ann\tSmith\t12", "Bob\tJones\t7", "Cy\tLee\t301"});
    write_text(dir / "rows.txt", rows);
    ASSERT_TRUE(tab_to_line(q(dir / "rows.txt"), false, true).ok);
    std::filesystem::rename(dir / "rows_line.txt", dir / "lines.txt");
    ASSERT_TRUE(line_to_tab(q(dir / "lines.txt"), "").ok);
    EXPECT_EQ(vexa_test::read_file(dir / "lines_tab.txt"), rows);
}

TEST(reshape, split_then_append_gives_back_the_records)
{
    vexa_test::temp_dir dir;
    const std::string input = numbered_lines(23);
    write_text(dir / "all.txt", input);
    ASSERT_TRUE(split_file(q(dir / "all.txt"), {"5", false}, answering(false)).ok);
    QStringList parts;
    // Name order is record order here, because the part numbers are padded with zeros.
    for (const auto& name : folder_names(dir / "Split Files from all"))
        parts << q(dir / "Split Files from all" / name);
    // 23 records by 5 make four full parts and one of three.
    ASSERT_EQ(parts.size(), 5);
    ASSERT_TRUE(append_files(parts, q(dir / "joined.txt")).ok);
    // The joined file must match exactly, so appending puts one line end between parts and none
    // after the last.
    EXPECT_EQ(vexa_test::read_file(dir / "joined.txt"), input);
}

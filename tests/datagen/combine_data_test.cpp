#include "datagen/combine_data.h"
#include "datagen_test_util.h"

#include <gtest/gtest.h>

using namespace datagen;
using namespace datagen_test;

namespace {

struct combine_case {
    const char* name;
    std::vector<std::string> inputs;
    std::string row_wise;
    std::string interleave;
};

QStringList write_inputs(const vexa_test::temp_dir& dir, const std::vector<std::string>& contents)
{
    QStringList paths;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const auto path = dir / ("in" + std::to_string(i) + ".txt");
        write_text(path, contents[i]);
        paths << q(path);
    }
    return paths;
}

} // namespace

TEST(combine, sets_lines_side_by_side_or_in_turn)
{
    const std::vector<combine_case> cases = {
        {"files of different lengths",
         {"a1\r\na2\r\na3", "b1", "c1\nc2\n"},
         crlf({"a1\tb1\tc1", "a2\t\tc2", "a3\t\t"}),
         crlf({"a1\rb1\rc1", "a2\r\rc2", "a3\r\r"})},
        {"a line blank in every file is dropped",
         {"a1\n\na3", "b1\n  \nb3"},
         crlf({"a1\tb1", "a3\tb3"}),
         crlf({"a1\rb1", "a3\rb3"})},
        {"a line blank in some files keeps its separators",
         {"\nx", "b1\n"},
         crlf({"\tb1", "x\t"}),
         crlf({"\rb1", "x\r"})},
        {"one file writes its non-blank lines", {"a\r\n\r\nb\r\n"}, crlf({"a", "b"}), crlf({"a", "b"})},
        {"two lines of A and three of B",
         {"A1\nA2\nA3", "B1\nB2"},
         crlf({"A1\tB1", "A2\tB2", "A3\t"}),
         crlf({"A1\rB1", "A2\rB2", "A3\r"})},
    };
    for (const auto& c : cases) {
        vexa_test::temp_dir dir;
        const QStringList inputs = write_inputs(dir, c.inputs);
        result r = combine_row_wise(inputs, q(dir / "datac.txt"));
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.message, "Data file datac.txt created.");
        EXPECT_EQ(vexa_test::read_file(dir / "datac.txt"), c.row_wise) << c.name;
        ASSERT_TRUE(combine_interleave(inputs, q(dir / "datac.txt")).ok) << c.name;
        EXPECT_EQ(vexa_test::read_file(dir / "datac.txt"), c.interleave) << c.name;
    }
}

TEST(combine, appends_whole_files_keeping_their_line_ends)
{
    vexa_test::temp_dir dir;
    const QStringList inputs = write_inputs(dir, {"a\r\nb\r\n", "c\nd", "\xe9"});
    ASSERT_TRUE(append_files(inputs, q(dir / "datac.txt")).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "datac.txt"), "a\r\nb\r\n\r\nc\nd\r\n\xe9");
    ASSERT_TRUE(append_files({inputs[0]}, q(dir / "datac.txt")).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "datac.txt"), "a\r\nb\r\n");
}

TEST(combine, may_write_over_one_of_its_inputs)
{
    vexa_test::temp_dir dir;
    const QStringList inputs = write_inputs(dir, {"a1\na2", "b1\nb2"});
    ASSERT_TRUE(combine_row_wise(inputs, inputs[0]).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "in0.txt"), crlf({"a1\tb1", "a2\tb2"}));
    const QStringList again = write_inputs(dir, {"a", "b"});
    ASSERT_TRUE(append_files(again, again[1]).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "in1.txt"), "a\r\nb");
}

TEST(combine, joins_column_files_into_rows)
{
    // Column files set side by side give the rows of a data file.
    vexa_test::temp_dir dir;
    const QStringList inputs = write_inputs(dir, {"Name\nAnn\nBob", "Code\n01\n02"});
    ASSERT_TRUE(combine_row_wise(inputs, q(dir / "rows.txt")).ok);
    EXPECT_EQ(lines_of(dir / "rows.txt"), (std::vector<std::string>{"Name\tCode", "Ann\t01", "Bob\t02"}));
}

namespace {

struct collate_case {
    const char* name;
    std::string input;
    bool heading;
    const char* cards;
    const char* pages;
    std::string one_per_line;
    std::string page_wise;
    const char* warning; // appended to the message, or empty
};

std::string records(int from, int to)
{
    std::string text;
    for (int r = from; r <= to; ++r)
        text += (r > from ? "\n" : "") + std::string("r") + std::to_string(r);
    return text;
}

} // namespace

TEST(collate, reorders_records_in_sets_of_cards_and_pages)
{
    const std::vector<collate_case> cases = {
        {"the worked example", records(1, 8), false, "2", "3", crlf({"r1", "r4", "r2", "r5", "r3", "r6", "r7", "r8"}),
         crlf({"r1\tr4", "r2\tr5", "r3\tr6", "r7\tr8"}), "\rWarning : Last set has only 1 pages."},
        {"whole sets, no warning", records(1, 4), false, "2", "2", crlf({"r1", "r3", "r2", "r4"}),
         crlf({"r1\tr3", "r2\tr4"}), ""},
        {"one card, one page keeps the order", records(1, 3), false, "1", "1", crlf({"r1", "r2", "r3"}),
         crlf({"r1", "r2", "r3"}), ""},
        {"short last set over two pages", records(1, 5), false, "3", "4", crlf({"r1", "r3", "r5", "r2", "r4", ""}),
         crlf({"r1\tr3\tr5", "r2\tr4\t"}), "\rWarning : Last set has only 2 pages."},
        {"last set fills all its pages", records(1, 5), false, "2", "3", crlf({"r1", "r4", "r2", "r5", "r3", ""}),
         crlf({"r1\tr4", "r2\tr5", "r3\t"}), ""},
        {"heading written once", "H1\tH2\n" + records(1, 4), true, "2", "2", crlf({"H1\tH2", "r1", "r3", "r2", "r4"}),
         crlf({"H1\tH2", "r1\tr3", "r2\tr4"}), ""},
        {"only the heading", "H", true, "2", "2", "H\r\n", "H\r\n", ""},
        {"empty input, yes", "", true, "1", "1", "\r\n", "\r\n", ""},
        {"empty input, no", "", false, "1", "1", "", "", ""},
        {"fractions are cut", records(1, 4), false, "2.9", "2.5", crlf({"r1", "r3", "r2", "r4"}),
         crlf({"r1\tr3", "r2\tr4"}), ""},
    };
    for (const auto& c : cases) {
        for (const bool page_wise : {false, true}) {
            vexa_test::temp_dir dir;
            write_text(dir / "in.txt", c.input);
            QString asked;
            reporter report;
            report.ask_yes_no = [&](const QString& question) {
                asked = question;
                return c.heading;
            };
            const result r = collate_data(q(dir / "in.txt"), q(dir / "data.txt"), {c.cards, c.pages, page_wise},
                                          report);
            ASSERT_TRUE(r.ok) << c.name;
            const std::string first_line = c.input.substr(0, c.input.find('\n'));
            EXPECT_EQ(asked, QString::fromStdString(first_line) + "\rAre these field names ?") << c.name;
            EXPECT_EQ(r.message, QStringLiteral("Data file data.txt created.") + c.warning) << c.name;
            EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), page_wise ? c.page_wise : c.one_per_line)
                << c.name << (page_wise ? " page wise" : "");
        }
    }
}

TEST(collate, puts_a_line_end_between_page_wise_sets)
{
    vexa_test::temp_dir dir;
    write_text(dir / "in.txt", records(1, 6));
    ASSERT_TRUE(collate_data(q(dir / "in.txt"), q(dir / "data.txt"), {"2", "1", true}).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), crlf({"r1\tr2", "r3\tr4", "r5\tr6"}));
}

TEST(collate, refuses_sets_that_cannot_hold_a_record)
{
    vexa_test::temp_dir dir;
    write_text(dir / "in.txt", "a");
    for (const auto& [cards, pages] :
         std::vector<std::pair<const char*, const char*>>{{"0", "1"}, {"1", ""}, {"0.5", "2"}, {"x", "x"}}) {
        const result r = collate_data(q(dir / "in.txt"), q(dir / "data.txt"), {cards, pages, false});
        EXPECT_FALSE(r.ok) << cards << "/" << pages;
        EXPECT_FALSE(r.message.isEmpty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "data.txt"));
}

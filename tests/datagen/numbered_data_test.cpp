/*
 * Runs generate_data and generate_skip_data on a file in a temporary folder and compares what they
 * leave there with the expected bytes. Fixed output is checked by tables that pass through
 * run_cases, where a callable changes a fresh numbered_settings and the file may be given earlier
 * content. Random output has no fixed text to compare with, so its length, alphabet and uniqueness
 * are checked instead. Random sources are built from constant seeds, which keeps a failing run
 * repeatable. Refusals are checked twice over, by the start of the message and by the file keeping
 * its old content.
 */
#include "datagen/numbered_data.h"
#include "datagen_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

using namespace datagen;
using namespace datagen_test;

namespace {

// One row of a table. The callable names just the fields that matter to the case, and the other
// settings keep their defaults.
struct numbered_case {
    const char* name;
    std::function<void(numbered_settings&)> set;
    // No value means that the file does not exist, while an empty string creates an empty file.
    // The two give different results to check, so a case must pick {} or "" with care.
    std::optional<std::string> existing; // the chosen file's content before the run
    std::string expected;
};

// Starts from default settings for each call, so nothing set by one case reaches the next. The
// expected texts lean on those defaults: a case that leaves the start number and digits alone
// expects 1, 2, 3 without padding.
numbered_settings settings_with(const std::function<void(numbered_settings&)>& set)
{
    numbered_settings s;
    set(s);
    return s;
}

// Runs each case through the generator picked by skip_generator and checks the message, the file
// content and the folder. It uses EXPECT throughout, so a failing case is reported by name and the
// remaining ones still run.
void run_cases(const std::vector<numbered_case>& cases, bool skip_generator)
{
    for (const auto& c : cases) {
        // A new folder per case keeps old output away and makes the count of entries below
        // meaningful.
        vexa_test::temp_dir dir;
        const auto path = dir / "data.txt";
        // Tests whether a value is present, not whether the text is empty, so "" still writes a
        // file.
        if (c.existing)
            write_text(path, *c.existing);
        const numbered_settings s = settings_with(c.set);
        // Handed to generate_data alone, because generate_skip_data takes no random source.
        core::random_source source(1);
        const result r = skip_generator ? generate_skip_data(s, q(path)) : generate_data(s, q(path), source);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(r.message, "Data file data.txt created.") << c.name;
        EXPECT_EQ(vexa_test::read_file(path), c.expected) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "xtemp.txt")) << c.name;
        // The data file must be the one entry left, which also catches a temporary file under some
        // other name than the one checked above.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << c.name;
    }
}

} // namespace

TEST(generate_data, writes_running_numbers_as_the_settings_ask)
{
    // repeat_each counts extra copies: 2 writes the number 1 three times, and a count of 5 cuts
    // the group of 2s short. repeat_after 3 starts again at 1 after three numbers. When merging,
    // the lines of the file decide how many codes are written, so two names get two codes although
    // no count is set. With add_column a field name makes the first line a heading, while
    // add_to_data puts the field name on a new line above. Adding rows puts a line end after the
    // old text even if it has one, hence the blank line.
    run_cases(
        {
            {"prefix and zeros",
             [](auto& s) {
        // The zeros go between prefix and number: 1 padded to three digits with prefix N gives
        // N001.
        s.no_digits = "3", s.num_count = "4", s.num_prefix = "N";
             },
             {},
             crlf({"N001", "N002", "N003", "N004"})},
            {"numbers outgrow the zeros",
             [](auto& s) { s.start_num = "9", s.no_digits = "2", s.num_count = "3"; },
             {},
             crlf({"09", "10", "11"})},
            {"suffix",
             [](auto& s) {
        // The digits are a least width and never cut a number, so 98 and 99 are followed by 100
        // with three digits.
        s.start_num = "98", s.no_digits = "2", s.num_count = "3", s.num_suffix = "/x";
             },
             {},
             crlf({"98/x", "99/x", "100/x"})},
        {"repeat each", [](auto& s) { s.repeat_each = "2", s.num_count = "5"; }, {}, crlf({"1", "1", "1", "2", "2"})},
        {"repeat after",
         [](auto& s) { s.repeat_after = "3", s.num_count = "7"; },
         {},
         crlf({"1", "2", "3", "1", "2", "3", "1"})},
        {"repeat after equal to count",
         [](auto& s) { s.repeat_after = "3", s.num_count = "3"; },
         {},
         crlf({"1", "2", "3"})},
        {"digits as columns",
         [](auto& s) {
        // The prefix takes the first column and each digit of the padded number one more, so 7 at
        // three digits becomes A, 0, 0, 7.
        s.start_num = "7", s.no_digits = "3", s.num_count = "2", s.num_prefix = "A", s.digit_column = true;
         },
         {},
         crlf({"A\t0\t0\t7", "A\t0\t0\t8"})},
        {"empty digits leave the number out",
         [](auto& s) { s.no_digits = "", s.num_prefix = "X", s.num_count = "3"; },
         {},
         crlf({"X", "X", "X"})},
        {"field name and count 0", [](auto& s) { s.field_name = "Code", s.num_count = "0"; }, {}, "Code\r\n"},
        {"fractional count", [](auto& s) { s.num_count = "2.5"; }, {}, crlf({"1", "2"})},
        {"negative count", [](auto& s) { s.num_count = "-4"; }, {}, ""},
        {"non-ascii prefix written as utf-8",
         [](auto& s) { s.num_prefix = QStringLiteral("\u00c5-"), s.num_count = "1"; },
         {},
         "\xc3\x85-1"},
        {"replaces an existing file", [](auto& s) { s.num_count = "2"; }, "old\r\nlines", crlf({"1", "2"})},
        {"add column with a heading", [](auto& s) { s.add_column = true, s.field_name = "Code", s.no_digits = "2"; },
         "Name\r\nAnn\r\nBob", crlf({"Name\tCode", "Ann\t01", "Bob\t02"})},
        {"add column without a heading: the first line gets the first code", [](auto& s) { s.add_column = true; },
         "a\nb\nc\n", crlf({"a\t1", "b\t2", "c\t3"})},
        {"add to data with a heading", [](auto& s) { s.add_to_data = true, s.field_name = "F", s.num_prefix = "-"; },
         "x\r\ny", crlf({"F", "x-1", "y-2"})},
        {"add column on an empty file", [](auto& s) { s.add_column = true; }, "", "\t1"},
        {"add to data on an empty file", [](auto& s) { s.add_to_data = true; }, "", "1"},
        {"add rows after a file without a final line end",
         [](auto& s) { s.add_rows = true, s.num_count = "2", s.start_num = "5"; }, "old", crlf({"old", "5", "6"})},
        {"add rows after a file with a final line end",
         [](auto& s) { s.add_rows = true, s.num_count = "1", s.field_name = "H"; }, "old\r\n",
         crlf({"old", "", "H", "1"})},
        {"add rows to a file that is not there", [](auto& s) { s.add_rows = true; }, {}, crlf({"", "1"})},
        }, false);
}

// Checks the form of random codes. unique_digits forbids a repeated character inside one code,
// while unique forbids the same code on two lines; the last three checks in the loop and after it
// depend on keeping these apart.
TEST(generate_data, draws_random_codes_of_the_asked_form)
{
    struct random_case {
        const char* name;
        std::function<void(numbered_settings&)> set;
        int length;
        // The characters a code may contain; they need not all turn up.
        std::string alphabet;
    };
    const std::vector<random_case> cases = {
        {"range numbers 0001 to 9999", [](auto& s) { s.random_numbers = true, s.start_num = "1", s.no_digits = "4"; },
         4, "0123456789"},
        {"distinct digits", [](auto& s) { s.random_numbers = true, s.unique_digits = true, s.no_digits = "10"; }, 10,
         "0123456789"},
        {"mixed codes", [](auto& s) { s.random_alpha = true, s.no_digits = "8"; }, 8,
         "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"mixed codes without a repeated character",
         [](auto& s) { s.random_alpha = true, s.unique_digits = true, s.no_digits = "36"; }, 36,
         "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const auto& c : cases) {
        vexa_test::temp_dir dir;
        numbered_settings s = settings_with(c.set);
        // Set after the case's own callable, so these values hold for each case. 500 distinct
        // codes fit easily: even the smallest set, 0001 to 9999, has 9999.
        s.num_count = "500";
        s.unique = true;
        s.num_prefix = "P";
        core::random_source source(7);
        ASSERT_TRUE(generate_data(s, q(dir / "data.txt"), source).ok) << c.name;
        const auto lines = lines_of(dir / "data.txt");
        ASSERT_EQ(lines.size(), 500u) << c.name;
        std::set<std::string> codes;
        for (const auto& line : lines) {
            // Must be an ASSERT, because substr(1) below throws on an empty line.
            ASSERT_EQ(line.substr(0, 1), "P") << c.name;
            const std::string code = line.substr(1);
            EXPECT_EQ(code.size(), static_cast<std::size_t>(c.length)) << c.name << " " << code;
            EXPECT_EQ(code.find_first_not_of(c.alphabet), std::string::npos) << c.name << " " << code;
            if (s.unique_digits) {
                EXPECT_EQ(std::set<char>(code.begin(), code.end()).size(), code.size()) << c.name << " " << code;
            }
            codes.insert(code);
        }
        EXPECT_EQ(codes.size(), 500u) << c.name << ": codes are unique";
        // Matters for the range case, whose start number 1 is the lower bound and so rules out
        // 0000. The other cases make longer codes.
        EXPECT_EQ(codes.count("0000"), 0u);
    }
}

TEST(generate_data, is_repeatable_with_a_seeded_source_and_exhausts_a_small_range)
{
    vexa_test::temp_dir dir;
    numbered_settings s;
    // An empty start number lets the range begin at 0, so one digit gives ten codes, 0 to 9.
    // Asking for ten unique ones uses up the range, which must still succeed; one more is refused
    // in the test of refusals.
    s.random_numbers = true, s.start_num = "", s.no_digits = "1", s.num_count = "10", s.unique = true;
    // Each run gets its own source with the same seed, so both start from the same state.
    core::random_source a(3), b(3);
    ASSERT_TRUE(generate_data(s, q(dir / "a.txt"), a).ok);
    ASSERT_TRUE(generate_data(s, q(dir / "b.txt"), b).ok);
    EXPECT_EQ(vexa_test::read_file(dir / "a.txt"), vexa_test::read_file(dir / "b.txt"));
    const auto lines = lines_of(dir / "a.txt");
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 10u); // all of 0 to 9
}

TEST(generate_data, merges_one_random_code_per_line_ignoring_count)
{
    vexa_test::temp_dir dir;
    write_text(dir / "data.txt", "Name\r\nAnn\r\nBob\r\nCy");
    numbered_settings s;
    // The count is left empty on purpose: the three lines below the heading set the number of
    // codes.
    s.add_column = true, s.field_name = "Code", s.random_alpha = true, s.no_digits = "5", s.num_count = "";
    core::random_source source(11);
    ASSERT_TRUE(generate_data(s, q(dir / "data.txt"), source).ok);
    const auto lines = lines_of(dir / "data.txt");
    // Stops the test here if lines are missing, since lines[3] is read below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Name\tCode");
    EXPECT_EQ(lines[3].substr(0, 3), "Cy\t");
    // Two letters, a tab and a code of five characters make eight.
    EXPECT_EQ(lines[3].size(), 8u);
}

// Each case asks for something impossible or out of range. The file is filled beforehand, so a
// generator that began writing before it had checked its settings would show up as changed
// content.
TEST(generate_data, refuses_what_cannot_be_met_and_leaves_the_file_alone)
{
    // The text is the beginning of the expected message, so wording after it may change without
    // breaking the test.
    const std::vector<std::pair<std::function<void(numbered_settings&)>, std::string>> cases =
        {
            {[](auto& s) {
        // Digits 0 to 9 give ten codes, one fewer than the 11 asked for.
        s.random_numbers = true, s.no_digits = "1", s.num_count = "11", s.unique = true, s.start_num = "";
             },
             "Only 10 different codes"},
            {[](auto& s) {
        // The start number is the lower bound: 10 to 99 holds 90 codes, and 91 are asked for.
        s.random_numbers = true, s.no_digits = "2", s.num_count = "91", s.unique = true, s.start_num = "10";
             },
             "Only 90 different codes"},
                                                                                       {[](auto& s) {
        // Ten different digits cannot fill 11 places without a repeat.
        s.random_numbers = true, s.unique_digits = true, s.no_digits = "11";
                                                                                        },
                                                                                        "A code of 11 characters"},
        {[](auto& s) { s.random_alpha = true, s.unique_digits = true, s.no_digits = "37"; }, "A code of 37 characters"},
        {[](auto& s) { s.random_numbers = true, s.no_digits = "2", s.start_num = "500"; },
         "The Start Number is larger"},
        {[](auto& s) { s.random_numbers = true, s.no_digits = "19"; }, "Random numbers can have at most 18 digits."},
        {[](auto& s) { s.add_column = true, s.random_alpha = true, s.no_digits = "1", s.unique = true; },
         "Only 36 different codes"}, // 40 lines to merge
        {[](auto& s) { s.calendar = true, s.add_column = true; }, "A calendar cannot be added"},
        {[](auto& s) { s.calendar = true, s.num_prefix = "1-1-99999"; }, "The date 1-1-99999 is out of range."},
        {[](auto& s) { s.no_digits = "100000"; }, "Digits should not be more than"},
        };
    // Serves as the content to protect, and as the line count for the merge case: 40 lines need 40
    // unique codes, but one character offers 36.
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "line\r\n";
    for (const auto& [set, message] : cases) {
        vexa_test::temp_dir dir;
        write_text(dir / "data.txt", forty);
        core::random_source source(1);
        const result r = generate_data(settings_with(set), q(dir / "data.txt"), source);
        EXPECT_FALSE(r.ok) << message;
        EXPECT_TRUE(r.message.startsWith(QString::fromStdString(message))) << r.message.toStdString();
        EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), forty) << message;
    }
}

TEST(generate_data, reports_progress_while_streaming)
{
    vexa_test::temp_dir dir;
    numbered_settings s;
    s.num_count = "10000", s.no_digits = "5";
    // Starting at 0 means that the first report must already have a positive count.
    qint64 last = 0;
    int calls = 0;
    reporter report;
    // The total must stay the full count, and done must grow strictly, so a report repeated at the
    // same position fails.
    report.progress = [&](qint64 done, qint64 total, bool) {
        EXPECT_EQ(total, 10000);
        EXPECT_GT(done, last);
        last = done;
        ++calls;
    };
    core::random_source source(1);
    ASSERT_TRUE(generate_data(s, q(dir / "data.txt"), source, report).ok);
    // 10000 records pass 4096 and 8192, which gives two calls; there is no closing call at 10000.
    EXPECT_EQ(calls, 2); // every 4096 records
    const auto lines = lines_of(dir / "data.txt");
    ASSERT_EQ(lines.size(), 10000u);
    EXPECT_EQ(lines.back(), "10000");
}

TEST(generate_skip_data, leaves_gaps_in_the_numbering)
{
    // Builds the settings for a given count. The inner lambda keeps the bare pointer, which is
    // fine for the string literals passed here.
    const auto example = [](const char* count) {
        return [count](numbered_settings& s) {
            s.start_num = "1", s.num_count = count, s.skip = "2", s.skip_after = "3", s.no_digits = "3",
            s.num_prefix = "A";
        };
    };
    // The count limits the numbering, gaps included, not the records written. With 2 skipped after
    // 3, the numbers 4, 5, 9 and 10 drop out, so count 12 gives eight records and count 10 ends at
    // 8. Merges go on until the lines run out instead, so three names get 1, 2 and 4. An after
    // value below 1 puts the gap first: 1 and 3 are skipped, leaving 2 and 4.
    run_cases(
        {
            {"the example", example("12"), {}, crlf({"A001", "A002", "A003", "A006", "A007", "A008", "A011", "A012"})},
            {"count 11 ends with A011",
             example("11"),
             {},
             crlf({"A001", "A002", "A003", "A006", "A007", "A008", "A011"})},
            {"count 10 ends with A008", example("10"), {}, crlf({"A001", "A002", "A003", "A006", "A007", "A008"})},
            {"skip 0 runs on",
             [](auto& s) { s.num_count = "4", s.skip = "0", s.skip_after = "1"; },
             {},
             crlf({"1", "2", "3", "4"})},
            {"empty digits",
             [](auto& s) { s.num_count = "3", s.skip = "1", s.skip_after = "1", s.no_digits = "", s.num_prefix = "X"; },
             {},
             crlf({"X", "X"})},
            {"digits as columns",
             [](auto& s) {
        // A count of 1 ends the run before the first gap, so this case shows the column form
        // alone.
        s.num_count = "1", s.skip = "1", s.skip_after = "1", s.no_digits = "3", s.num_prefix = "A",
        s.digit_column = true;
             },
             {},
             "A\t0\t0\t1"},
            {"add column",
             [](auto& s) {
        // The gap falls between lines, not on them: Bob has 2, 3 is skipped and Cy gets 4.
        s.add_column = true, s.field_name = "No", s.skip = "1", s.skip_after = "2", s.no_digits = "2";
             },
             "Name\r\nAnn\r\nBob\r\nCy", crlf({"Name\tNo", "Ann\t01", "Bob\t02", "Cy\t04"})},
        {"add to data with a field name",
         [](auto& s) { s.add_to_data = true, s.field_name = "F", s.skip = "1", s.skip_after = "1"; }, "a\nb",
         crlf({"F", "a1", "b3"})},
        {"add rows",
         [](auto& s) { s.add_rows = true, s.num_count = "3", s.skip = "1", s.skip_after = "2", s.field_name = "H"; },
         "old", crlf({"old", "H", "1", "2"})},
        {"after below 1: a gap before every record",
         [](auto& s) { s.num_count = "4", s.skip = "1", s.skip_after = "0.5", s.field_name = "H"; },
         {},
         crlf({"H", "", "2", "4"})},
        {"random gives only the heading",
         [](auto& s) { s.random_numbers = true, s.skip_after = "1", s.field_name = "H"; },
         {},
         "H\r\n"},
    },
        true);
}

TEST(generate_skip_data, refuses_a_skip_that_never_ends_and_random_merges)
{
    vexa_test::temp_dir dir;
    write_text(dir / "data.txt", "keep");
    numbered_settings s;
    // After three records a skip of -3 returns to the number where the block began, so the run
    // would never reach the count.
    s.num_count = "5", s.skip = "-3", s.skip_after = "3";
    result r = generate_skip_data(s, q(dir / "data.txt"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("Skip should be more than -3")) << r.message.toStdString();
    s.skip = "-2"; // numbers go back, but the position still moves on
    EXPECT_TRUE(generate_skip_data(s, q(dir / "data.txt")).ok);
    // Each block of three starts one higher than the last: after 3 the next number would be 4, and
    // going back 2 makes it 2. The run ends when it reaches 5.
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), crlf({"1", "2", "3", "2", "3", "4", "3", "4", "5"}));

    // The run above replaced the content, so it is put back before the next refusal is checked.
    write_text(dir / "data.txt", "keep");
    numbered_settings merge;
    // Random codes without a merge give just a heading in the skip generator, but merged into
    // existing lines they are refused.
    merge.add_column = true, merge.random_alpha = true, merge.skip_after = "1";
    r = generate_skip_data(merge, q(dir / "data.txt"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), "keep");
}

TEST(generate_data, chooses_the_skip_generator_by_after)
{
    // The choice rests on a positive number at the start of the text: "2x" counts as 2, while "x"
    // and the empty text count as 0.
    for (const auto& [after, skips] : std::vector<std::pair<const char*, bool>>{
             {"", false}, {"0", false}, {"-1", false}, {"x", false}, {"0.5", true}, {"2x", true}}) {
        numbered_settings s;
        s.skip_after = after;
        EXPECT_EQ(uses_skip_generator(s), skips) << after;
    }
}

TEST(generate_data, takes_extreme_field_values_without_failing)
{
    // Far beyond the range of qint64, so a plain integer conversion could not hold it.
    const std::string huge = "9999999999999999999999999999999";
    struct extreme_case {
        const char* name;
        std::function<void(numbered_settings&)> set;
        // Picks the generator by hand, without asking uses_skip_generator.
        bool skips;
        std::string expected;
    };
    // The huge skip writes 1 and then leaps past the count of 5. The huge start number comes out
    // as the double nearest to it, written in full, which is why its later digits are no longer
    // nines.
    const std::vector<extreme_case> cases =
        {
            {"huge negative digits write plain numbers",
             [&](auto& s) { s.no_digits = QString::fromStdString("-" + huge), s.num_count = "2"; }, false,
             crlf({"1", "2"})},
            {"a calendar ignores huge digits",
             [&](auto& s) {
        // In calendar mode the prefix and suffix carry the dates. Giving both the same day yields
        // one row under the heading.
        s.no_digits = QString::fromStdString(huge), s.calendar = true, s.num_prefix = "1-1-2024",
        s.num_suffix = "1-1-2024";
             },
             false, crlf({"date\tday\tday_num\tmonth\tmon_num\tyear", "1\tMonday\t2\tJanuary\t1\t2024"})},
            {"a huge skip ends the run",
             [&](auto& s) { s.skip = QString::fromStdString(huge), s.skip_after = "1", s.num_count = "5"; }, true, "1"},
            {"a huge start number",
             [&](auto& s) { s.start_num = QString::fromStdString(huge), s.no_digits = "2", s.num_count = "1"; }, false,
             "9999999999999999635896294965248"},
    };
    for (const auto& c : cases) {
        vexa_test::temp_dir dir;
        core::random_source source(1);
        const numbered_settings s = settings_with(c.set);
        const result r = c.skips ? generate_skip_data(s, q(dir / "data.txt"))
                                 : generate_data(s, q(dir / "data.txt"), source);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(vexa_test::read_file(dir / "data.txt"), c.expected) << c.name;
    }
}

/*
 * Generates calendar files through generate_data and compares their lines with known dates. A
 * helper writes each calendar to a temporary folder and returns its lines, with the heading first
 * and then one record for each day from start to end, both included. The cases cover the turn of
 * the year, leap and common years, empty ranges and day or month numbers that run over.
 */
#include "datagen/numbered_data.h"
#include "datagen_test_util.h"

#include <gtest/gtest.h>

using namespace datagen;
using namespace datagen_test;

namespace {

// The weekday number counts from Sunday as 1 to Saturday as 7.
const std::string heading = "date\tday\tday_num\tmonth\tmon_num\tyear";

// Runs a calendar from `start` to `end` and returns the file's lines.
std::vector<std::string> calendar(const QString& start, const QString& end, const QString& field_name = {})
{
    vexa_test::temp_dir dir;
    numbered_settings s;
    // Calendar mode has no date fields of its own here: the start goes in num_prefix and the end
    // in num_suffix.
    s.calendar = true, s.num_prefix = start, s.num_suffix = end, s.field_name = field_name;
    // generate_data takes a random source for every kind of run, so a calendar has to pass one
    // too.
    core::random_source source(1);
    const result r = generate_data(s, q(dir / "data.txt"), source);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty()); // a calendar run shows no message
    return lines_of(dir / "data.txt");
}

} // namespace

TEST(calendar, writes_one_record_per_day_across_the_new_year)
{
    EXPECT_EQ(
        calendar("30-12-2023", "2-1-2024"),
        (std::vector<std::string>{heading, "30\tSaturday\t7\tDecember\t12\t2023", "31\tSunday\t1\tDecember\t12\t2023",
                                  "1\tMonday\t2\tJanuary\t1\t2024", "2\tTuesday\t3\tJanuary\t1\t2024"}));
}

TEST(calendar, handles_single_days_empty_ranges_headings_and_carried_fields)
{
    EXPECT_EQ(calendar("5-3-2024", "5-3-2024"), (std::vector<std::string>{heading, "5\tTuesday\t3\tMarch\t3\t2024"}));
    // An end before the start is not an error: the run succeeds and writes the heading alone.
    EXPECT_EQ(calendar("5-3-2024", "4-3-2024"), (std::vector<std::string>{heading}));
    // A field name adds a line of its own above the heading, which moves every record down by one.
    EXPECT_EQ(calendar("1-1-2024", "1-1-2024", "Days"),
              (std::vector<std::string>{"Days", heading, "1\tMonday\t2\tJanuary\t1\t2024"}));
    // Day 32 of January is 1 February; month 13 is January of the next year; day 0 is
    // the last day of the month before.
    EXPECT_EQ(calendar("32-1-2024", "32-1-2024")[1], "1\tThursday\t5\tFebruary\t2\t2024");
    EXPECT_EQ(calendar("1-13-2023", "1-13-2023")[1], "1\tMonday\t2\tJanuary\t1\t2024");
    // 1900 divides by 100 but not by 400, so it is no leap year and its February ends on the 28th.
    EXPECT_EQ(calendar("0-3-1900", "0-3-1900")[1], "28\tWednesday\t4\tFebruary\t2\t1900");
}

TEST(calendar, gives_a_leap_year_its_29th_of_february_and_every_month_its_first_weekday)
{
    const auto lines = calendar("1-1-2024", "31-12-2024");
    // The lines are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(lines.size(), 367u); // heading and 366 days
    EXPECT_EQ(lines[60], "29\tThursday\t5\tFebruary\t2\t2024");
    EXPECT_EQ(lines[61], "1\tFriday\t6\tMarch\t3\t2024");

    // 2024's months begin on every weekday: the first of each month and its length.
    struct month {
        const char* first;
        int days;
    };
    const std::vector<month> months = {
        {"1\tMonday\t2\tJanuary\t1\t2024", 31},   {"1\tThursday\t5\tFebruary\t2\t2024", 29},
        {"1\tFriday\t6\tMarch\t3\t2024", 31},     {"1\tMonday\t2\tApril\t4\t2024", 30},
        {"1\tWednesday\t4\tMay\t5\t2024", 31},    {"1\tSaturday\t7\tJune\t6\t2024", 30},
        {"1\tMonday\t2\tJuly\t7\t2024", 31},      {"1\tThursday\t5\tAugust\t8\t2024", 31},
        {"1\tSunday\t1\tSeptember\t9\t2024", 30}, {"1\tTuesday\t3\tOctober\t10\t2024", 31},
        {"1\tFriday\t6\tNovember\t11\t2024", 30}, {"1\tSunday\t1\tDecember\t12\t2024", 31},
    };
    std::size_t line = 1;
    for (const auto& m : months) {
        EXPECT_EQ(lines[line], m.first);
        const std::string last = lines[line + m.days - 1];
        // The text before the first tab is the day number, which on a month's last line equals the
        // month's length.
        EXPECT_EQ(last.substr(0, last.find('\t')), std::to_string(m.days)) << m.first;
        line += m.days;
    }
    // After December the index is 1 + 366 = 367, one past the last line, so no record is left
    // over.
    EXPECT_EQ(line, lines.size());
}

TEST(calendar, has_no_29th_of_february_in_a_common_year)
{
    const auto lines = calendar("28-2-2023", "1-3-2023");
    EXPECT_EQ(lines, (std::vector<std::string>{heading, "28\tTuesday\t3\tFebruary\t2\t2023",
                                               "1\tWednesday\t4\tMarch\t3\t2023"}));
}

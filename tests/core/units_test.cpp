/*
 * Checks the reading and writing of numbers and the conversion between points and the user's
 * preferred unit. The unit is a program-wide text, so the tests set it before converting and the
 * fixture clears it afterwards. Some functions also take a unit as an argument, which then
 * replaces the program-wide one for that call.
 */
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"

#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

struct unit_fixture : ::testing::Test {
    void SetUp() override { core::reset_program_state(); }
    void TearDown() override { core::reset_program_state(); }
};

using units = unit_fixture;

TEST(number_text, number_value_reads_the_leading_number)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12", 12},  {"1,5", 1}, {"-3.5mm", -3.5}, {" 7", 7},      {"abc", 0}, {"", 0},   {".5", 0.5},
                 {"10.", 10}, {"-", 0},   {"+2", 2},        {"2.9-4", 2.9}, {"1e5", 1}, {"W12", 0}};
    // Reading stops at the first character that does not fit, and text without a leading number
    // gives 0. Commas and exponents are not part of a number: "1,5" and "1e5" both give 1.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(core::number_value(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(number_text, short_and_fixed_forms)
{
    EXPECT_EQ(core::short_number_text(72), "72");
    EXPECT_EQ(core::short_number_text(28.35), "28.35");
    // Negative zero must not show its sign.
    EXPECT_EQ(core::short_number_text(-0.0), "0");
    EXPECT_EQ(core::short_number_text(8.5), "8.5");
    // All seven digits are written out, where a general format with six digits would switch to an
    // exponent.
    EXPECT_EQ(core::short_number_text(1234567.0), "1234567");
    EXPECT_EQ(core::fixed_decimal_text(3), "3.00");
    EXPECT_EQ(core::fixed_decimal_text(-3.5), "-3.50");
    // The value rounds to zero, and the minus sign goes with it.
    EXPECT_EQ(core::fixed_decimal_text(-0.001), "0.00");
    EXPECT_EQ(core::fixed_decimal_text(1.234), "1.23");
    EXPECT_EQ(core::fixed_decimal_text(0.1, 3), "0.100");
}

TEST_F(units, points_from_the_preferred_unit)
{
    core::pref_unit = "mm";
    // 10 mm is 10 * 72 / 25.4 = 28.3465 points, written with two decimals.
    EXPECT_EQ(core::to_points_text(10), "28.35");
    // This form drops the sign, and the signed form below keeps it.
    EXPECT_EQ(core::to_points_text(-10), "28.35");
    EXPECT_EQ(core::to_points_signed_text(-10), "-28.35");
    EXPECT_EQ(core::to_points_text(210), "595.28");
    EXPECT_EQ(core::to_points_text(297), "841.89");
    // 595.28 points are 210.0016 mm, so the exact 210 depends on the result being rounded.
    EXPECT_DOUBLE_EQ(core::to_pref_unit(595.28), 210);
    EXPECT_EQ(core::to_pref_unit_text(841.89), "297.00");

    core::pref_unit = "pt";
    EXPECT_EQ(core::to_points_text(12.3456), "12.35");
    EXPECT_EQ(core::to_points_text(-0.004), "0");
    // The case of the unit does not matter.
    core::pref_unit = "IN";
    EXPECT_EQ(core::to_points_text(1), "72");
    core::pref_unit = "cm";
    EXPECT_EQ(core::to_points_text(2.54), "72");
    EXPECT_EQ(core::to_pref_unit_text(72), "2.54");

    EXPECT_EQ(core::mm_to_points_text(3), "8.5");
    // 3 mm is 8.5039 points. The short form drops the trailing zero of 8.50 and the fixed form
    // keeps it.
    EXPECT_EQ(core::mm_to_points_fixed(3), "8.50");
    EXPECT_EQ(core::mm_to_points_fixed(-9), "-25.51");
    EXPECT_DOUBLE_EQ(core::round_to(8.503937, 2), 8.5);
    EXPECT_DOUBLE_EQ(core::round_to(28.346456, 1), 28.3);
}

TEST_F(units, an_unknown_unit_gives_empty_texts_and_zero)
{
    core::pref_unit = "px";
    EXPECT_EQ(core::to_points_text(10), "");
    EXPECT_EQ(core::to_points_signed_text(10), "");
    EXPECT_EQ(core::to_pref_unit(10), 0);
    EXPECT_EQ(core::to_pref_unit_text(10), "");
    EXPECT_EQ(core::convert_measure_text("5mm"), "");
    // A number without a unit needs no conversion, so it is formatted even when the preferred unit
    // is unknown.
    EXPECT_EQ(core::convert_measure_text("5"), "5.00");
}

TEST_F(units, typed_lengths_are_normalised)
{
    const struct {
        const char* unit;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"mm", "12", "12.00"},    {"mm", "1in", "25.40"},   {"mm", "72pt", "25.40"}, {"mm", "2cm", "20.00"},
        {"mm", "-5mm", "-5.00"},  {"mm", "5 in", "127.00"}, {"mm", "5MM", "5.00"},   {"in", "2.54cm", "1.00"},
        {"in", "25.4mm", "1.00"}, {"in", "36pt", "0.50"},   {"pt", "1in", "72.00"},  {"cm", "10mm", "1.00"},
        {"mm", "mm", ""},         {"mm", " in ", ""},       {"mm", "5px", "0"},      {"mm", "10.", "0"},
        {"mm", "5mm ", "0"},      {"mm", "", "0"},          {"mm", "x", "0"},
    };
    // A bare number is taken in the preferred unit, and a typed unit is converted to it: 72pt
    // becomes 25.40 mm. A unit without a number gives an empty text, while input that cannot be
    // read gives "0". A blank is accepted before the unit but not after it.
    for (const auto& c : cases) {
        core::pref_unit = c.unit;
        EXPECT_EQ(core::convert_measure_text(QString::fromUtf8(c.typed)), c.shown) << c.typed << " in " << c.unit;
    }
    core::pref_unit = "mm";
    EXPECT_EQ(core::convert_measure_text_decimals("0.1mm", 3), "0.100");
    EXPECT_EQ(core::convert_measure_text_decimals("12", 3), "12.000");
    // The "0" for unreadable input carries no decimals, whatever number of them is asked for.
    EXPECT_EQ(core::convert_measure_text_decimals("5px", 3), "0");
}

} // namespace

namespace {

TEST_F(units, a_copied_unit_gives_the_same_results)
{
    core::pref_unit = "mm";
    // The unit passed in wins over the preferred mm: 10 inches are 720 points.
    EXPECT_EQ(core::to_points_text(10, "in"), "720");
    EXPECT_EQ(core::to_points_signed_text(-1, "cm"), "-28.35");
    EXPECT_DOUBLE_EQ(core::to_pref_unit(72, "in"), 1);
    EXPECT_EQ(core::to_pref_unit_text(72, "pt"), "72.00");
    EXPECT_EQ(core::convert_measure_text_decimals("1in", 2, "cm"), "2.54");
    EXPECT_EQ(core::to_points_text(10), "28.35"); // the program-wide unit is untouched
}

} // namespace

/*
 * Drives code_maker directly, without a file, in its three forms: a number from a range, distinct
 * digits, and mixed digits and capitals with or without repeats. Codes are random, so the tests
 * sort them, count characters or use bounds that leave one result. A maker also tells how many
 * codes it can make and whether its settings are impossible.
 */
#include "datagen/random_codes.h"

#include <gtest/gtest.h>

#include <set>

using namespace datagen;

namespace {
// Leaves the range bounds and zeros at their defaults; tests that need them set them afterwards.
code_settings codes(bool random_numbers, bool unique_digits, qint64 length)
{
    code_settings s;
    s.random_numbers = random_numbers, s.unique_digits = unique_digits, s.length = length;
    return s;
}
} // namespace

TEST(code_maker, makes_every_kind_of_code)
{
    core::random_source source(5);
    // Ten distinct digits are an arrangement of all ten.
    code_maker digits(codes(true, true, 10), source);
    QString code = digits.get_number();
    // Sorting removes the random order, so a missing or repeated digit shows.
    std::sort(code.begin(), code.end());
    EXPECT_EQ(code, "0123456789");
    // 36 distinct characters are every digit and every capital once.
    code_maker mixed(codes(false, true, 36), source);
    code = mixed.get_number();
    std::sort(code.begin(), code.end());
    EXPECT_EQ(code, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Equal bounds always give that bound, padded by the pattern.
    code_settings range = codes(true, false, 0);
    range.lower = range.upper = 42, range.zeros = 4;
    code_maker fixed(range, source);
    EXPECT_EQ(fixed.get_number(), "0042");
    EXPECT_EQ(fixed.distinct_codes(), 1);
    // No length, or a negative one, makes the empty code.
    for (const qint64 length : {0, -3}) {
        EXPECT_EQ(code_maker(codes(false, false, length), source).get_number(), "");
        EXPECT_EQ(code_maker(codes(true, true, length), source).get_number(), "");
    }
}

TEST(code_maker, mixes_digits_and_capital_letters_only)
{
    core::random_source source(9);
    code_maker mixed(codes(false, false, 2000), source);
    const QString code = mixed.get_number();
    std::set<QChar> seen(code.begin(), code.end());
    for (const QChar c : seen)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) << int(c.unicode());
    EXPECT_EQ(seen.size(), 36u);
    // Half the characters are digits.
    const auto digit_count = std::count_if(code.begin(), code.end(), [](QChar c) { return c.isDigit(); });
    // An even draw from 36 characters would give about 556 digits and fail here.
    EXPECT_NEAR(digit_count, 1000, 150);
}

TEST(code_maker, counts_the_codes_it_can_make_and_refuses_impossible_ones)
{
    core::random_source source(1);
    // Without repeats the choices shrink: 10 * 9 * 8 = 720, and 36 * 35 = 1260 below against 36 *
    // 36 = 1296.
    EXPECT_EQ(code_maker(codes(true, true, 3), source).distinct_codes(), 720);
    EXPECT_EQ(code_maker(codes(false, false, 2), source).distinct_codes(), 1296);
    EXPECT_EQ(code_maker(codes(false, true, 2), source).distinct_codes(), 1260);
    // 36 to the power 40 overflows, so the count stops at the largest qint64.
    EXPECT_EQ(code_maker(codes(false, false, 40), source).distinct_codes(), std::numeric_limits<qint64>::max());
    EXPECT_TRUE(code_maker(codes(true, true, 11), source).refusal().has_value());
    EXPECT_TRUE(code_maker(codes(false, true, 37), source).refusal().has_value());
    // Length 37 is possible once characters may repeat.
    EXPECT_FALSE(code_maker(codes(false, false, 37), source).refusal().has_value());
    code_settings backwards = codes(true, false, 0);
    backwards.lower = 10, backwards.upper = 9;
    EXPECT_TRUE(code_maker(backwards, source).refusal().has_value());
}

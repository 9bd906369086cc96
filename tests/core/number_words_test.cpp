/*
 * Checks the wording of amounts, of digit strings and of Roman numerals. Amounts are read as
 * numbers and rounded to two decimals, while digit strings are spelled out character by character,
 * so the same input can give different words. Both take a word for the letter case and return an
 * empty text for one they do not know.
 */
#include "core/number_words.h"

#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

TEST(number_words, amounts_in_words)
{
    // Groups are thousand, lakh (100,000), crore (10,000,000) and billion. 1234567890 splits into
    // 1 billion, 23 crores, 45 lakhs, 67 thousand and 890. Only lakh and crore take a plural s.
    // Decimals are rounded to two and left out when both are zero: 1.5 ends in "Five Zero", and
    // 7.999 becomes "Eight". An amount that rounds to zero loses its minus sign. Reading stops at
    // the first character that is no part of a number, so "1,234" is "One".
    const struct {
        const char* number;
        const char* words;
    } cases[] = {
        {"0", "Zero"},
        {"7", "Seven"},
        {"15", "Fifteen"},
        {"20", "Twenty"},
        {"21", "Twenty One"},
        {"100", "One Hundred"},
        {"105", "One Hundred Five"},
        {"110", "One Hundred Ten"},
        {"1000", "One Thousand"},
        {"1001", "One Thousand One"},
        {"99999", "Ninety Nine Thousand Nine Hundred Ninety Nine"},
        {"100000", "One Lakh"},
        {"200000", "Two Lakhs"},
        {"123456", "One Lakh Twenty Three Thousand Four Hundred Fifty Six"},
        {"1000000", "Ten Lakhs"},
        {"10000000", "One Crore"},
        {"25000000", "Two Crores Fifty Lakhs"},
        {"123456789", "Twelve Crores Thirty Four Lakhs Fifty Six Thousand Seven Hundred Eighty Nine"},
        {"1000000000", "One Billion"},
        {"1234567890.25", "One Billion Twenty Three Crores Forty Five Lakhs Sixty Seven "
                          "Thousand Eight Hundred Ninety Point Two Five"},
        {"99999999999.99", "Ninety Nine Billion Ninety Nine Crores Ninety Nine Lakhs Ninety "
                           "Nine Thousand Nine Hundred Ninety Nine Point Nine Nine"},
        {"1.5", "One Point Five Zero"},
        {"1.05", "One Point Zero Five"},
        {"7.999", "Eight"},
        {"-3", "Minus Three"},
        {"-1234.5", "Minus One Thousand Two Hundred Thirty Four Point Five Zero"},
        {"abc", "Zero"},
        {"1,234", "One"},
        // Amounts the plain fields could not name.
        {"0.5", "Zero Point Five Zero"},
        {"-0.5", "Minus Zero Point Five Zero"},
        {"0.001", "Zero"},
        {"-0.001", "Zero"},
        {"-100000", "Minus One Lakh"},
        {"-99999999999.99", "Minus Ninety Nine Billion Ninety Nine Crores Ninety Nine Lakhs "
                            "Ninety Nine Thousand Nine Hundred Ninety Nine Point Nine Nine"},
        {"100000000000", "One Hundred Billion"},
        {"123456789012", "One Hundred Twenty Three Billion Forty Five Crores Sixty Seven "
                         "Lakhs Eighty Nine Thousand Twelve"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::number_in_words(QString::fromUtf8(c.number), "Title"), c.words) << c.number;
}

TEST(number_words, letter_case_words)
{
    EXPECT_EQ(core::number_in_words("123456", "Upper"), "ONE LAKH TWENTY THREE THOUSAND FOUR HUNDRED FIFTY SIX");
    EXPECT_EQ(core::number_in_words("123456", "Lower"), "one lakh twenty three thousand four hundred fifty six");
    EXPECT_EQ(core::number_in_words("0", "Lower"), "zero");
    EXPECT_EQ(core::number_in_words("0", "Upper"), "ZERO");
    // "Sentence" is not a known case word, so even zero gives an empty text.
    EXPECT_EQ(core::number_in_words("0", "Sentence"), "");
    EXPECT_EQ(core::number_in_words("12", "Sentence"), "");
    // The case words are read without regard to letter case, as every text is compared.
    const struct {
        const char* word;
        const char* amount;
        const char* digits;
    } words[] = {{"upper", "TWELVE", "ONE TWO"}, {"LOWER", "twelve", "one two"}, {"title", "Twelve", "One Two"}};
    for (const auto& w : words) {
        EXPECT_EQ(core::number_in_words("12", w.word), w.amount) << w.word;
        EXPECT_EQ(core::digits_in_words("12", w.word), w.digits) << w.word;
    }
    EXPECT_EQ(core::number_in_words("0", "lower"), "zero");
}

TEST(number_words, digits_in_words)
{
    // Unlike an amount, the text is neither rounded nor padded: "12.5" ends in "Five", leading
    // zeros are spoken and a comma is named. Text that is empty or all zeros gives a single
    // "Zero", and the letter in "1a" is not spoken.
    const struct {
        const char* number;
        const char* letter_case;
        const char* words;
    } cases[] = {
        {"12.50", "Title", "One Two Point Five Zero"},
        {"1,234", "Title", "One Comma Two Three Four"},
        {"007", "Title", "Zero Zero Seven"},
        {"000", "Title", "Zero"},
        {"", "Title", "Zero"},
        {"-5", "Title", "Minus Five"},
        {"1a", "Title", "One"},
        {"12.5", "Upper", "ONE TWO POINT FIVE"},
        {"12.5", "Lower", "one two point five"},
        {"12.5", "other", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::digits_in_words(QString::fromUtf8(c.number), c.letter_case), c.words) << c.number;
}

TEST(number_words, roman_numerals)
{
    // "R" gives capitals, while "r" and an empty style give small letters. Zero and negative
    // numbers have no numeral and become "?". From 4000 on, further Ms are added.
    const struct {
        std::int64_t n;
        const char* style;
        const char* letters;
    } cases[] = {
        {0, "R", "?"},       {-5, "R", "?"},    {4, "R", "IV"},         {4, "r", "iv"},
        {14, "R", "XIV"},    {49, "R", "XLIX"}, {1994, "R", "MCMXCIV"}, {3999, "R", "MMMCMXCIX"},
        {4000, "R", "MMMM"}, {9, "", "ix"},     {INT64_MAX, "R", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::roman_numeral(c.n, c.style), c.letters) << c.n;
    // Each thousand costs one M, so INT64_MAX would need about 9.2 quadrillion letters. The limit
    // prevents that: its own numeral is exactly 1000 letters long.
    EXPECT_EQ(core::roman_numeral(core::roman_numeral_limit, "R").size(), 1000);
}

} // namespace

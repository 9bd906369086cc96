// The "@@" template functions, one table row per documented example.
#include "variable_data/template_eval.h"
#include "variable_data/text_number.h"

#include <gtest/gtest.h>

#include <cctype>

#include <QDate>
#include <QSet>

namespace {

// Feeds template texts through vd::evaluate and compares the text that comes back. Functions with
// a fixed result are rows of fn_case tables grouped by kind, and every table is instantiated into
// the one parameterised test, so adding a row adds a test. Random draws, count limits and the
// default date have tests of their own, which mostly check sizes, bounds or sets of values. An
// eval_context holds the date source, the random generator and the unique values already handed
// out, so tests that reuse one context call reset_unique to start a fresh pass.
struct fn_case {
    const char* input;
    const char* expected;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// fn_case; without it the two pointers would be printed as raw bytes. "@@upper{ab}" becomes
// "__upper_ab_". The cast is needed because isalnum is undefined for negative values, which the
// bytes of UTF-8 letters can be where char is signed.
void PrintTo(const fn_case& c, std::ostream* os)
{
    // Test names carry this text: letters and digits only.
    for (const char* p = c.input; *p; ++p)
        *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class TemplateFunctions : public ::testing::TestWithParam<fn_case> {};

TEST_P(TemplateFunctions, GivesDocumentedResult)
{
    vd::eval_context ctx;
    // A fixed date keeps the "@@date" rows independent of the day they run on.
    ctx.date_text = [] { return QStringLiteral("09-01-2026"); };
    const fn_case& c = GetParam();
    EXPECT_EQ(vd::evaluate(ctx, QString::fromUtf8(c.input)).toStdString(), std::string(c.expected))
        << "input: " << c.input;
}

// clang-format off
const fn_case evaluator_cases[] = {
    {"@@upper{ab}-@@lower{CD}", "AB-cd"},
    {"@@upper{@@trim{ ab }}", "AB"},
    {"@@UPPER{ab}", "AB"},
    {"x @@foo{1} @@upper{a}", "x @@foo{1} @@upper{a}"},
    {"@@upper{a} @@foo{1} @@upper{b}", "A @@foo{1} @@upper{b}"},
    {"{note} @@upper{a}", "{note} @@upper{a}"},
    {"@@upper{a{b}", "A{B"},
    {"plain {x} text", "plain {x} text"},
    {"@@upper}", "@@upper}"},
    {"@@date{}", "09-01-2026"},
    {"@@date{abc}", "09-01-2026"},
};
// An unknown function ends the evaluation where it stands: calls before it are already replaced,
// calls after it stay as typed. A plain "{note}" ahead of a call has the same effect. In
// "@@upper{a{b}" the first "}" closes the call, so the inner "{" is ordinary text.
INSTANTIATE_TEST_SUITE_P(Evaluator, TemplateFunctions, ::testing::ValuesIn(evaluator_cases));

// Counts are in characters, not bytes: "Zoë" is three characters but four bytes of UTF-8.
// Positions start at 1, so "@@mid{Hello~2~3}" takes "ell". Both field and replace match without
// regard to case: "aXbxc" split at "x" has three fields. The chr_hex rows with a bad digit fit
// that digit counting as -1: "4G" is 4 x 16 - 1 = 63, which is "?".
const fn_case text_cases[] = {
    {"@@left{Hello~2}", "He"}, {"@@right{Hello~3}", "llo"}, {"@@mid{Hello~2~3}", "ell"},
    {"@@left{Hello~9}", "Hello"}, {"@@left{Hello~x}", ""}, {"@@left{Hello~-2}", ""},
    {"@@mid{Hello~9~2}", ""}, {"@@mid{Hello~x~3}", "Hel"},
    {"@@left{Zoë Müller~3}", "Zoë"}, {"@@right{日本語テキスト~2}", "スト"},
    {"@@field{a,b,c~,~2}", "b"}, {"@@field{a,b,c~,~4}", ""}, {"@@field{a,b,c~~1}", ""},
    {"@@field{aXbxc~x~2}", "b"}, {"@@field{aXbxc~X~3}", "c"},
    {"@@replace{Hello~l~L}", "HeLLo"}, {"@@replace{Hello~L~x}", "Hexxo"}, {"@@replace{Hello~l~}", "Heo"},
    {"@@replace{Hello~~x}", "Hello"},
    {"@@upper{a~b}", "A~B"}, {"@@title{hello big world}", "Hello Big World"},
    {"@@chr{65}", "A"}, {"@@chr{65.9}", "A"}, {"@@chr{-5}", ""},
    {"@@chr_hex{41}", "A"}, {"@@chr_hex{041}", "A"}, {"@@chr_hex{0041}", "A"}, {"@@chr_hex{4a}", "J"},
    {"@@chr_hex{20AC}", "€"}, {"@@chr_hex{12345}", ""}, {"@@chr_hex{zz}", ""},
    {"@@chr_hex{4G}", "?"}, {"@@chr_hex{1g41}", "\u0F41"}, {"@@chr_hex{G}", ""},
    {"@@asc_hex{ABC}", "65"}, {"@@hex{ABC}", "0041"}, {"@@hex{é}", "00E9"}, {"@@hex{€}", "20AC"},
    {"@@chr_hex{@@hex{é}}", "é"},
    {"@@single_space{a    b  c}", "a b c"}, {"@@single_space{a\t\tb}", "a\t\tb"},
    {"@@no_space{a b c}", "abc"},
    {"@@trim{  ab  }", "ab"}, {"@@ltrim{  ab  }", "ab  "}, {"@@rtrim{  ab  }", "  ab"},
    {"@@reverse_text{abc}", "cba"}, {"@@reverse_text{}", ""}, {"@@upper{}", ""}, {"@@left{}", ""},
};
INSTANTIATE_TEST_SUITE_P(Text, TemplateFunctions, ::testing::ValuesIn(text_cases));

// Grouping is by lakh and crore, yet 1000000000 reads as a billion. A fraction is read as two
// digits, so 0.5 ends in "Five Zero", and one that comes to 00 is left out, as in 2.001. The spell
// rows can be exact because swapping a two-letter text has one possible outcome.
const fn_case word_cases[] = {
    {"@@in_words{1234567.89}", "Twelve Lakhs Thirty Four Thousand Five Hundred Sixty Seven Point Eight Nine"},
    {"@@in_words_upper{15}", "FIFTEEN"}, {"@@in_words_lower{0}", "zero"},
    {"@@in_words{2}", "Two"}, {"@@in_words{2.001}", "Two"}, {"@@in_words{-40}", "Minus Forty"},
    {"@@in_words{10000000}", "One Crore"}, {"@@in_words{20000000}", "Two Crores"},
    {"@@in_words{100000}", "One Lakh"}, {"@@in_words{1000}", "One Thousand"},
    {"@@in_words{1000000000}", "One Billion"}, {"@@in_words{abc}", "Zero"},
    {"@@in_words{0.5}", "Zero Point Five Zero"}, {"@@in_words{0.001}", "Zero"},
    {"@@in_digits{12.5}", "One Two Point Five"}, {"@@in_digits{1,000}", "One Comma Zero Zero Zero"},
    {"@@in_digits{0.00}", "Zero"}, {"@@in_digits_upper{7}", "SEVEN"},
    {"@@in_digits_lower{7}", "seven"},
    {"@@spell{ab~1}", "ba"}, {"@@spell{a~5}", "a"}, {"@@spell{abcd~-2}", "abcd"},
};
INSTANTIATE_TEST_SUITE_P(Words, TemplateFunctions, ::testing::ValuesIn(word_cases));

// Operands of mod lose their fractions first: 7.9 and 2.9 give 7 mod 2 = 1. Too large a number is
// held at the 64-bit maximum, 9223372036854775807, hence the 7 for mod 10. The smallest 64-bit
// value with -1 has a row because the plain C++ remainder overflows there. Where modv divides
// evenly it gives the divisor as typed ("04"), and min and max return the winning argument's own
// text, "9 " with its blank.
const fn_case arithmetic_cases[] = {
    {"@@sum{1~2~3.5}", "6.5"}, {"@@sum{abc~2}", "2"}, {"@@sum{12pcs~1}", "13"},
    {"@@mul{2~~3}", "0"}, {"@@mul{2~3~4}", "24"},
    {"@@div{100~2~5}", "10"}, {"@@div{5}", "5"}, {"@@div{1~0}", "INF"}, {"@@div{0~0}", "NaN"},
    {"@@mod{7.9~2.9}", "1"}, {"@@mod{-7~3}", "-1"}, {"@@mod{7~-3}", "1"}, {"@@mod{5~0}", "0"},
    {"@@mod{7}", "0"}, {"@@mod{-9223372036854775808~-1}", "0"}, {"@@mod{99999999999999999999~10}", "7"},
    {"@@modv{8~4}", "4"}, {"@@modv{9~4}", "1"}, {"@@modv{12~04}", "04"}, {"@@modv{5~0}", "0"},
    {"@@modv{5~}", ""}, {"@@modv{5}", ""}, {"@@modv{5~x}", "x"},
    {"@@abs{-2.5}", "2.5"}, {"@@abs{-3~4}", "3"}, {"@@abs{}", "0"},
    {"@@floor{7~2}", "3"}, {"@@floor{-7~2}", "-4"}, {"@@ceil{7~2}", "4"}, {"@@ceil{-7~2}", "-3"},
    {"@@floor{7~2~9}", "3"},
    {"@@min{5~abc~3}", "abc"}, {"@@max{3~7~7.0}", "7"}, {"@@max{1~9 }", "9 "}, {"@@min{42}", "42"},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, TemplateFunctions, ::testing::ValuesIn(arithmetic_cases));

// The two sides are compared as texts, so "10" is not greater than "9". Blanks around the sides
// are dropped, but those in the chosen branch are kept. A condition with a second operator gives
// the "no" branch.
const fn_case if_cases[] = {
    {"@@if{5>0~yes~no}", "yes"}, {"@@if{10>9~yes~no}", "no"},
    {"@@if{a=>a~y~n}", "y"}, {"@@if{5=<4~y~n}", "n"}, {"@@if{a<>b~y~n}", "y"},
    {"@@if{ a = a ~y~n}", "y"}, {"@@if{a=a~ y ~n}", " y "},
    {"@@if{x=~empty~set}", "set"}, {"@@if{=~empty~set}", "empty"},
    {"@@if{a=b^a~y~n}", "n"}, {"@@if{a=b=a~y~n}", "n"}, {"@@if{a<b=>c~y~n}", "n"},
    {"@@if{1=1~@@upper{a}~@@lower{B}}", "A"}, {"@@if{1=1~y~n~z}", "y"},
    {"@@if{1=2~y}", ""},
    // No operator: the call stays as written and the evaluation ends.
    {"@@if{abc~y~n} @@upper{a}", "@@if{abc~y~n} @@upper{a}"},
};
INSTANTIATE_TEST_SUITE_P(If, TemplateFunctions, ::testing::ValuesIn(if_cases));

// The arguments are the value, the least number of whole digits, the decimals and an optional "r"
// in either case. Without "r" the surplus decimals are cut, so 3.14159 gives "03.141"; with it
// 12.75 gives "12.8". The minus sign is not counted as a digit: "-007.2".
const fn_case format_cases[] = {
    {"@@format{3.14159~2~3~}", "03.141"}, {"@@format{2.5~1~3~}", "2.500"},
    {"@@format{-7.25~3~1~}", "-007.2"}, {"@@format{12.7~1~0~}", "12"}, {"@@format{-0.5~1~1~}", "-0.5"},
    {"@@format{12.75~1~1~r}", "12.8"}, {"@@format{7~3~2~r}", "007.00"}, {"@@format{-12.7~3~0~r}", "-013"},
    {"@@format{2.26~1~1~R}", "2.3"}, {"@@format{2.26~1~1~r}", "2.3"},
    {"@@format{5~1}", "5"}, {"@@format{2.5~1~3}", "2.500"},
};
INSTANTIATE_TEST_SUITE_P(Format, TemplateFunctions, ::testing::ValuesIn(format_cases));
// clang-format on

TEST(TemplateFunctionDate, IsTodayByDefault)
{
    vd::eval_context ctx;
    EXPECT_EQ(vd::evaluate(ctx, "@@date{}"), QDate::currentDate().toString("dd-MM-yyyy"));
}

// A minus sign is read as "Minus", as the application core spells it, not as
// the "Zero" of any other character that is not a digit.
TEST(TemplateFunctionWords, SignOfANumberReadsAsMinus)
{
    vd::eval_context ctx;
    EXPECT_EQ(vd::evaluate(ctx, "@@in_digits{-5}"), "Minus Five");
}

TEST(TemplateFunctionLimits, HugeCountsAreCapped)
{
    vd::eval_context ctx;
    EXPECT_EQ(vd::evaluate(ctx, "@@format{1~1000000000~0~}").size(), vd::max_count);
    EXPECT_EQ(vd::evaluate(ctx, "@@randomn{1000000000~}").size(), vd::max_count);
    // Swapping never changes the length, so this row mainly shows that a huge count still
    // finishes.
    EXPECT_EQ(vd::evaluate(ctx, "@@spell{abcdef~1000000000000}").size(), 6);
    // Past the cap a count still swaps an odd or even number of times as asked.
    struct swaps {
        const char* text;
        const char* result;
    };
    // Each swap of a two-letter text turns it round, so the result shows whether the number of
    // swaps was odd or even.
    for (const swaps& c : {swaps{"@@spell{ab~10001}", "ba"}, swaps{"@@spell{ab~1000000000001}", "ba"},
                           swaps{"@@spell{ab~10002}", "ab"}, swaps{"@@spell{ab~1000000000000}", "ab"}})
        EXPECT_EQ(vd::evaluate(ctx, c.text), c.result) << c.text;
}

TEST(RandomFunctions, DrawWithinBoundsAndRepeatWithTheSameSeed)
{
    vd::eval_context a;
    vd::eval_context b;
    a.rng.seed(42);
    b.rng.seed(42);
    // All four random functions are in one text, so a draw taken from anywhere but the context's
    // generator would make the two results differ.
    const QString text = "@@randomr{1~75~}|@@randomn{6~}|@@randoma{8~}|@@spell{abcdef~3}";
    EXPECT_EQ(vd::evaluate(a, text), vd::evaluate(b, text));

    core::random_source program(7);
    vd::eval_context c;
    vd::eval_context d;
    // Both contexts are seeded from the same source, one after the other, and must still get
    // different seeds.
    c.seed_from(program);
    d.seed_from(program);
    EXPECT_NE(vd::evaluate(c, "@@randomn{12~}"), vd::evaluate(d, "@@randomn{12~}")); // a fresh seed per run

    vd::eval_context ctx;
    QSet<QString> seen;
    // With seven possible values, 400 draws leave practically no chance of missing one.
    for (int i = 0; i < 400; ++i) {
        const QString r = vd::evaluate(ctx, "@@randomr{-3~3~}");
        ASSERT_GE(r.toInt(), -3);
        ASSERT_LE(r.toInt(), 3);
        seen.insert(r);
        const QString alnum = vd::evaluate(ctx, "@@randoma{6~U}");
        ASSERT_EQ(alnum.size(), 6);
        for (QChar c : alnum)
            ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) << alnum.toStdString();
    }
    EXPECT_EQ(seen.size(), 7); // both bounds are drawn
    QSet<QString> truncated;
    for (int i = 0; i < 200; ++i)
        truncated.insert(vd::evaluate(ctx, "@@randomr{1.9~3.9~}"));
    // Bounds are cut to whole numbers, 1.9 to 1 and 3.9 to 3; rounding them would give 2 to 4.
    EXPECT_EQ(truncated, (QSet<QString>{"1", "2", "3"}));
    EXPECT_EQ(vd::evaluate(ctx, "@@randomr{5~5~}"), "5");
    EXPECT_EQ(vd::evaluate(ctx, "@@randomr{a~b~}"), "0");
    EXPECT_EQ(vd::evaluate(ctx, "@@randomn{0~}"), "");
    EXPECT_EQ(vd::evaluate(ctx, "@@randoma{-2~}"), "");
    EXPECT_EQ(vd::evaluate(ctx, "@@randomn{5}").size(), 5);
}

TEST(RandomFunctions, UniqueModeHandsOutEachValueOncePerPass)
{
    vd::eval_context ctx;
    for (int pass = 0; pass < 3; ++pass) {
        ctx.reset_unique();
        QSet<QString> values;
        for (int i = 0; i < 6; ++i)
            values.insert(vd::evaluate(ctx, "@@randomr{1~6~u}"));
        EXPECT_EQ(values, (QSet<QString>{"1", "2", "3", "4", "5", "6"}));
        // Exhausted: the evaluation still ends, with the empty text.
        EXPECT_EQ(vd::evaluate(ctx, "@@randomr{1~6~u}"), "");
    }
    // A unique randomr value blocks the same text in randomn.
    for (int round = 0; round < 20; ++round) {
        ctx.reset_unique();
        // The memory of used values belongs to the context and is shared by the random functions,
        // not kept for each one.
        const QString r = vd::evaluate(ctx, "@@randomr{0~9~u}");
        EXPECT_NE(vd::evaluate(ctx, "@@randomn{1~u}"), r);
    }
    // Values are compared as texts: "05" and "5" are different values.
    for (int round = 0; round < 200; ++round) {
        ctx.reset_unique();
        // The range 5 to 5 holds one value, which puts "5" in the memory before randomn draws its
        // two digits.
        if (vd::evaluate(ctx, "@@randomr{5~5~u}") != "5" || vd::evaluate(ctx, "@@randomn{2~u}") == "5")
            FAIL();
    }
    bool zero_five = false; // "05" may follow a unique "5" in the same pass
    // "05" is one of a hundred two-digit texts, so 2000 rounds miss it about twice in a billion
    // runs; the loop stops at the first hit.
    for (int round = 0; round < 2000 && !zero_five; ++round) {
        ctx.reset_unique();
        vd::evaluate(ctx, "@@randomr{5~5~u}");
        zero_five = vd::evaluate(ctx, "@@randomn{2~u}") == "05";
    }
    EXPECT_TRUE(zero_five);
    // "$reset" empties the memory.
    ctx.reset_unique();
    vd::evaluate(ctx, "@@randomr{1~1~u}");
    EXPECT_EQ(vd::evaluate(ctx, "@@randomr{1~1~u}"), "");
    EXPECT_EQ(vd::evaluate(ctx, "[$reset]@@randomr{1~1~u}"), "1");
}

TEST(RandomFunctions, SpellSwapsAdjacentCharacters)
{
    vd::eval_context ctx;
    int bac = 0;
    for (int i = 0; i < 600; ++i) {
        const QString r = vd::evaluate(ctx, "@@spell{abc~1}");
        ASSERT_TRUE(r == "bac" || r == "acb") << r.toStdString();
        bac += r == "bac";
    }
    // The share of "bac" is one third, not one half. The tolerance is about four standard
    // deviations for 600 draws, yet narrow enough to reject an even split.
    EXPECT_NEAR(bac / 600.0, 1.0 / 3, 0.08);
    int changed = 0;
    for (int i = 0; i < 50; ++i)
        changed += vd::evaluate(ctx, "@@spell{abcd}") != "abcd";
    EXPECT_EQ(changed, 50); // exactly one swap, which always changes four distinct letters
}

} // namespace

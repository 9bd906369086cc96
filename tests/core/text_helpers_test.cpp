/*
 * Checks the small text, number and date helpers, mostly at their edges: mixed line ends, zero and
 * negative counts, characters outside the basic plane and rounded trigonometry. The helpers are
 * called directly and need no set-up.
 */
#include "core/text_helpers.h"

#include <QDate>
#include <QRegularExpression>

#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

TEST(text_helpers, texts)
{
    EXPECT_EQ(core::squeeze_spaces(" a\tb\r\nc  d \n"), "a b c d");
    EXPECT_EQ(core::squeeze_spaces("   "), "");
    // Only blanks, tabs, line feeds and carriage returns are trimmed at the ends.
    EXPECT_EQ(core::squeeze_spaces(QString::fromUtf8("\xC2\xA0" "a b\f")), QString::fromUtf8("\xC2\xA0" "a b\f"));
    // A vertical tab counts as white space within the text but is not trimmed at the ends. The tab
    // becomes a blank, and both outer characters stay.
    EXPECT_EQ(core::squeeze_spaces("\va\t\v"), "\va \v");
    // CR LF is taken as one line end before a lone CR is, so "\r\r\n" gives two line feeds and not
    // three.
    EXPECT_EQ(core::normalize_line_ends("a\r\nb\rc\r\r\n"), "a\nb\nc\n\n");
    // A line end at the very end leaves an empty last line in the list.
    EXPECT_EQ(core::split_lines("a\r\nb\r\n"), (QStringList{"a", "b", ""}));
    EXPECT_EQ(core::split_lines("one"), QStringList{"one"});
    EXPECT_EQ(core::normalize_line_ends("\r"), "\n");
    EXPECT_EQ(core::normalize_line_ends("\n\r\r\n\r"), "\n\n\n\n");
    EXPECT_EQ(core::normalize_line_ends("no line end"), "no line end");
    {
        // Long texts, past any batch a replacement works in.
        QString text, expected;
        for (int i = 0; i < 5000; ++i) {
            const QString line = "line " + QString::number(i);
            text += line + (i % 3 == 0 ? "\r" : "\r\n");
            expected += line + "\n";
        }
        EXPECT_EQ(core::normalize_line_ends(text), expected);
        // 5000 line ends give 5001 entries, the last of them empty.
        EXPECT_EQ(core::split_lines(text).size(), 5001);
    }
    EXPECT_EQ(core::repeat_text("0", 3), "000");
    EXPECT_EQ(core::repeat_text("0", 0), "");
    EXPECT_EQ(core::repeat_text("0", -2), "");
    // Two characters repeated this often would overflow a 64-bit length, and the answer is an
    // empty text.
    EXPECT_EQ(core::repeat_text("ab", INT64_MAX), "");
    EXPECT_EQ(core::reverse_text(""), "");
    EXPECT_EQ(core::reverse_text("abc"), "cba");
    // The emoji takes two UTF-16 units, which must keep their order. Reversing unit by unit would
    // break the character.
    EXPECT_EQ(core::reverse_text(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                                   "b")),
              QString::fromUtf8("b\xF0\x9F\x98\x80"
                                "a"));
    EXPECT_EQ(core::to_binary_text(5, 8), "00000101");
    EXPECT_EQ(core::to_binary_text(0, 9), "000000000");
    // The width is a minimum: 255 needs eight digits and keeps them all, though only four were
    // asked for.
    EXPECT_EQ(core::to_binary_text(255, 4), "11111111");
    // Any width is filled, however wide.
    const QString wide = core::to_binary_text(5, 5000);
    EXPECT_EQ(wide.size(), 5000);
    EXPECT_EQ(wide, QString(4997, u'0') + "101");
}

TEST(text_helpers, numbers_and_dates)
{
    const struct {
        double degrees, sine, cosine;
    } angles[] = {{0, 0, 1},  {30, 0.5, 0.866}, {45, 0.7071, 0.7071}, {60, 0.866, 0.5},
                  {90, 1, 0}, {180, 0, -1},     {1, 0.0175, 0.9998}};
    // The rounding is part of the result: the sine of 60 must be 0.866, and the fuller 0.8660254
    // would fail.
    for (const auto& a : angles) {
        EXPECT_DOUBLE_EQ(core::sin_degrees(a.degrees), a.sine) << a.degrees;
        EXPECT_DOUBLE_EQ(core::cos_degrees(a.degrees), a.cosine) << a.degrees;
    }
    EXPECT_DOUBLE_EQ(core::degrees_to_radians(180), 3.14159);
    EXPECT_EQ(core::least_common_multiple(4, 6), 12);
    EXPECT_EQ(core::least_common_multiple(6, 4), 12);
    EXPECT_EQ(core::least_common_multiple(5, 5), 5);
    EXPECT_EQ(core::least_common_multiple(3, 7), 21);
    // A zero on either side gives 0.
    EXPECT_EQ(core::least_common_multiple(0, 5), 0);
    EXPECT_EQ(core::least_common_multiple(5, 0), 0);

    const QString stamp = core::date_stamp();
    EXPECT_TRUE(QRegularExpression("^\\d\\d-\\d\\d-\\d{4}$").match(stamp).hasMatch()) << stamp.toStdString();
    EXPECT_EQ(stamp, QDate::currentDate().toString("dd-MM-yyyy"));
}

} // namespace

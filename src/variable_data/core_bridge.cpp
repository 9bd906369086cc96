#include "variable_data/core_bridge.h"

#include "variable_data/text_number.h"

#include <QStringList>
#include <algorithm>

namespace vd::core_bridge {

QString repeat_text(const QString& text, int64_t count)
{
    if (count < 1 || text.isEmpty())
        return {};
    return text.repeated(static_cast<qsizetype>(std::min<int64_t>(count, max_count)));
}

QString reverse_text(const QString& text)
{
    std::u32string chars = text.toStdU32String();
    std::reverse(chars.begin(), chars.end());
    return QString::fromStdU32String(chars);
}

QString date_stamp(const QDate& date) { return date.toString(QStringLiteral("dd-MM-yyyy")); }

QString roman_numeral(int64_t n, const QString& style)
{
    if (n < 1)
        return QStringLiteral("?");
    static const std::pair<int64_t, const char*> table[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},   {4, "IV"},   {1, "I"}};
    QString result;
    // Thousands beyond the length cap are not written out.
    int64_t rest = std::min<int64_t>(n, 1000 * max_count);
    for (const auto& [value, numeral] : table) {
        while (rest >= value) {
            result += QLatin1String(numeral);
            rest -= value;
        }
    }
    const bool capitals = !style.isEmpty() && style.at(0) == u'R';
    return capitals ? result : result.toLower();
}

namespace {

const char* const small_words[] = {"Zero",    "One",     "Two",       "Three",    "Four",
                                   "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                   "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                   "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const tens_words[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                  "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

QString apply_case(const QString& words, const QString& letter_case)
{
    if (letter_case == QLatin1String("Title"))
        return words;
    if (letter_case == QLatin1String("Upper"))
        return words.toUpper();
    if (letter_case == QLatin1String("Lower"))
        return words.toLower();
    return {};
}

QString zero_word(const QString& letter_case) { return apply_case(QStringLiteral("Zero"), letter_case); }

void add_word(QString& result, const QString& word)
{
    if (!result.isEmpty())
        result += u' ';
    result += word;
}

QString two_digit_words(int value)
{
    if (value < 20)
        return QLatin1String(small_words[value]);
    QString words = QLatin1String(tens_words[value / 10]);
    if (value % 10 != 0)
        words += u' ' + QLatin1String(small_words[value % 10]);
    return words;
}

int digits_at(const QString& text, qsizetype pos, qsizetype len)
{
    return text.mid(pos, len).toInt();
}

} // namespace

QString number_in_words(const QString& number, const QString& letter_case)
{
    const double value = number_value(number);
    if (value == 0)
        return zero_word(letter_case);
    QString text = format_number(value, QStringLiteral("-0.00"));
    QString result;
    if (text.startsWith(u'-')) {
        result = QStringLiteral("Minus");
        text.remove(0, 1);
    }
    const qsizetype dot = text.indexOf(u'.');
    QString whole = text.left(dot);
    const QString decimals = text.mid(dot + 1, 2);
    if (whole == QLatin1String("0") && decimals == QLatin1String("00"))
        return {};
    if (whole.size() < 11)
        whole = QString(11 - whole.size(), u'0') + whole;

    struct group {
        qsizetype pos;
        const char* one;
        const char* many;
    };
    static const group groups[] = {
        {0, " Billion", " Billion"}, {2, " Crore", " Crores"}, {4, " Lakh", " Lakhs"}, {6, " Thousand", " Thousand"}};
    for (const group& g : groups) {
        const int v = digits_at(whole, g.pos, 2);
        if (v > 0)
            add_word(result, two_digit_words(v) + QLatin1String(v > 1 ? g.many : g.one));
    }
    const int hundreds = digits_at(whole, 8, 1);
    if (hundreds > 0)
        add_word(result, QLatin1String(small_words[hundreds]) + QStringLiteral(" Hundred"));
    const int last = digits_at(whole, 9, 2);
    if (last > 0)
        add_word(result, two_digit_words(last));
    if (decimals.toInt() > 0) {
        result += QStringLiteral(" Point ") + QLatin1String(small_words[decimals.at(0).digitValue()]) + u' '
                  + QLatin1String(small_words[decimals.at(1).digitValue()]);
    }
    return apply_case(result, letter_case);
}

QString digits_in_words(const QString& number, const QString& letter_case)
{
    if (number_value(number) == 0)
        return zero_word(letter_case);
    QStringList words;
    for (QChar c : number) {
        if (c == u'.')
            words << QStringLiteral("Point");
        else if (c == u',')
            words << QStringLiteral("Comma");
        else if (c >= u'0' && c <= u'9')
            words << QLatin1String(small_words[c.digitValue()]);
        else
            words << QStringLiteral("Zero");
    }
    return apply_case(words.join(u' '), letter_case);
}

} // namespace vd::core_bridge

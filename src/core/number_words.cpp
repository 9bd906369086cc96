#include "core/number_words.h"

#include "core/text_helpers.h"

#include <QStringList>

#include <cmath>

namespace core {

namespace {

const char* const units_words[20] = {"Zero",     "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                                     "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                                     "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const tens_words[10] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                    "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

enum class letters { title, upper, lower, none };

letters letters_of(const QString& word)
{
    if (word.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0)
        return letters::title;
    if (word.compare(QLatin1String("Upper"), Qt::CaseInsensitive) == 0)
        return letters::upper;
    if (word.compare(QLatin1String("Lower"), Qt::CaseInsensitive) == 0)
        return letters::lower;
    return letters::none;
}

QString apply_letters(const QString& text, letters l)
{
    switch (l) {
    case letters::title: return text;
    case letters::upper: return text.toUpper();
    case letters::lower: return text.toLower();
    case letters::none: break;
    }
    return {};
}

int digit_at(const QString& digits, qsizetype i)
{
    return digits[i].unicode() - u'0';
}

// Words of a field of one or two digits, value 1 to 99.
QString two_digit_words(int value)
{
    if (value < 20)
        return QLatin1String(units_words[value]);
    QString words = QLatin1String(tens_words[value / 10]);
    if (value % 10 != 0)
        words += u' ' + QLatin1String(units_words[value % 10]);
    return words;
}

void add_words(QString& result, const QString& words)
{
    if (!result.isEmpty())
        result += u' ';
    result += words;
}

// Words of a whole number written as decimal digits without sign; empty for 0.
QString whole_words(const QString& digits)
{
    QString d = digits;
    while (d.size() < 11)
        d.prepend(u'0');
    // Everything left of the last nine digits counts billions.
    QString billions = d.left(d.size() - 9);
    const QString below = d.right(9);
    while (billions.startsWith(u'0'))
        billions.remove(0, 1);
    QString result;
    if (!billions.isEmpty()) {
        add_words(result, billions.size() <= 2 ? two_digit_words(billions.toInt()) : whole_words(billions));
        result += QLatin1String(" Billion");
    }
    const int crores = below.mid(0, 2).toInt();
    const int lakhs = below.mid(2, 2).toInt();
    const int thousands = below.mid(4, 2).toInt();
    const int hundreds = digit_at(below, 6);
    const int last_two = below.mid(7, 2).toInt();
    if (crores > 0)
        add_words(result, two_digit_words(crores) + (crores > 1 ? QLatin1String(" Crores") : QLatin1String(" Crore")));
    if (lakhs > 0)
        add_words(result, two_digit_words(lakhs) + (lakhs > 1 ? QLatin1String(" Lakhs") : QLatin1String(" Lakh")));
    if (thousands > 0)
        add_words(result, two_digit_words(thousands) + QLatin1String(" Thousand"));
    if (hundreds > 0)
        add_words(result, QLatin1String(units_words[hundreds]) + QLatin1String(" Hundred"));
    if (last_two > 0)
        add_words(result, two_digit_words(last_two));
    return result;
}

} // namespace

QString number_in_words(const QString& number, const QString& letter_case)
{
    const letters l = letters_of(letter_case);
    const double v = number_value(number);
    QString text = QString::number(v, 'f', 2);
    QString result;
    if (text.startsWith(u'-')) {
        result = QStringLiteral("Minus");
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(u'.');
    const QString whole = text.left(point);
    const QString decimals = text.mid(point + 1, 2);
    const bool whole_zero = whole.count(u'0') == whole.size();
    const bool decimals_zero = decimals == QLatin1String("00");
    if (whole_zero && decimals_zero) // 0, and amounts that round to 0.00
        return l == letters::lower   ? QStringLiteral("zero")
               : l == letters::upper ? QStringLiteral("ZERO")
               : l == letters::title ? QStringLiteral("Zero")
                                     : QString();
    if (whole_zero)
        add_words(result, QLatin1String(units_words[0]));
    else
        add_words(result, whole_words(whole));
    if (!decimals_zero) {
        result += QLatin1String(" Point ");
        result += QLatin1String(units_words[digit_at(decimals, 0)]);
        result += u' ';
        result += QLatin1String(units_words[digit_at(decimals, 1)]);
    }
    return apply_letters(result, l);
}

QString digits_in_words(const QString& number, const QString& letter_case)
{
    const letters l = letters_of(letter_case);
    if (number_value(number) == 0.0)
        return apply_letters(QStringLiteral("Zero"), l);
    QStringList words;
    for (QChar c : number) {
        if (c == u'.')
            words << QStringLiteral("Point");
        else if (c == u',')
            words << QStringLiteral("Comma");
        else if (c == u'-')
            words << QStringLiteral("Minus");
        else if (c >= u'0' && c <= u'9')
            words << QLatin1String(units_words[c.unicode() - u'0']);
    }
    return apply_letters(words.join(u' '), l);
}

QString beyond_roman_message()
{
    return QStringLiteral("Numbers above ") + QString::number(roman_numeral_limit) +
           QStringLiteral(" have no Roman numeral here: they are written \"?\".");
}

QString roman_numeral(std::int64_t n, const QString& style)
{
    if (n < 1 || n > roman_numeral_limit)
        return QStringLiteral("?");
    static const struct {
        int value;
        const char* letters;
    } table[13] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                   {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    QString result;
    for (const auto& entry : table) {
        while (n >= entry.value) {
            result += QLatin1String(entry.letters);
            n -= entry.value;
        }
    }
    if (style.startsWith(u'R'))
        return result;
    return result.toLower();
}

} // namespace core

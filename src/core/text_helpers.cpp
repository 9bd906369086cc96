#include "core/text_helpers.h"

#include <QDate>

#include <charconv>
#include <cmath>
#include <numeric>

namespace core {

bool begins_with_number(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i < n && text[i] == u'.')
        ++i;
    return i < n && text[i] >= u'0' && text[i] <= u'9';
}

double number_value(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digits_start = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    qsizetype digit_count = i - digits_start;
    if (i < n && text[i] == u'.') {
        const qsizetype frac_start = ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        digit_count += i - frac_start;
    }
    if (digit_count == 0)
        return 0.0;
    // The number is plain ASCII ([sign] digits [. digits]): short ones are read in place.
    if (const qsizetype length = i - start; length < 64) {
        char buffer[64];
        qsizetype k = 0;
        for (qsizetype j = start; j < i; ++j)
            if (!(j == start && text[j] == u'+'))
                buffer[k++] = static_cast<char>(text[j].unicode());
        if (k > 0 && buffer[k - 1] == '.')
            --k;
        double value = 0;
        const auto [end, error] = std::from_chars(buffer, buffer + k, value);
        if (error == std::errc() && end == buffer + k && std::isfinite(value))
            return value;
    }
    bool ok = false;
    QString number = text.mid(start, i - start);
    if (number.endsWith(u'.'))
        number.chop(1);
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString short_number_text(double value, int max_decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(value, 'f', std::max(0, max_decimals));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString fixed_decimal_text(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    QString text = QString::number(value, 'f', std::max(0, decimals));
    if (text.startsWith(u'-')) {
        bool all_zero = true;
        for (qsizetype i = 1; i < text.size(); ++i)
            if (text[i] != u'0' && text[i] != u'.')
                all_zero = false;
        if (all_zero)
            text.remove(0, 1);
    }
    return text;
}

QString squeeze_spaces(const QString& text)
{
    // Only blanks, tabs, line feeds and carriage returns are trimmed from the ends; a
    // no-break space, form feed or vertical tab there is part of the text.
    const auto is_end_space = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && is_end_space(text[first]))
        ++first;
    while (last > first && is_end_space(text[last - 1]))
        --last;
    QString result = text.mid(first, last - first);
    result.replace(QChar(9), u' ');
    result.replace(QChar(10), u' ');
    result.replace(QChar(13), u' ');
    while (result.contains(QLatin1String("  ")))
        result.replace(QLatin1String("  "), QLatin1String(" "));
    return result;
}

QString normalize_line_ends(const QString& text)
{
    qsizetype cr = text.indexOf(u'\r');
    if (cr < 0)
        return text;
    // One pass over the text, copying what lies between the line ends: replacing every
    // CR LF in place moves the rest of the text again and again, which grows with the
    // square of a long file's size.
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (; cr >= 0; cr = text.indexOf(u'\r', from)) {
        result.append(QStringView(text).mid(from, cr - from));
        result.append(u'\n');
        from = cr + 1;
        if (from < text.size() && text[from] == u'\n')
            ++from;
    }
    result.append(QStringView(text).mid(from));
    return result;
}

QStringList split_lines(const QString& text)
{
    return normalize_line_ends(text).split(u'\n');
}

QString repeat_text(const QString& text, std::int64_t count)
{
    if (count <= 0 || text.isEmpty())
        return {};
    // A text longer than any page or data file could hold is not built.
    if (count > repeat_text_limit / text.size())
        return {};
    return text.repeated(static_cast<qsizetype>(count));
}

QString reverse_text(const QString& text)
{
    // Characters, not UTF-16 units: keep surrogate pairs together.
    const auto code_points = text.toUcs4();
    QString result;
    result.reserve(text.size());
    for (auto it = code_points.crbegin(); it != code_points.crend(); ++it)
        result.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&*it), 1));
    return result;
}

QString to_binary_text(std::int64_t value, std::int64_t width)
{
    QString bits = QString::number(static_cast<qulonglong>(value), 2);
    // Zeros are put in front up to any width a text can hold (repeat_text's bound).
    if (width > bits.size() && width <= repeat_text_limit)
        bits.prepend(QString(static_cast<qsizetype>(width) - bits.size(), u'0'));
    return bits;
}

QString date_stamp()
{
    return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
}

double degrees_to_radians(double degrees)
{
    return degrees * 0.017453277777777776;
}

static double round4(double value)
{
    return std::round(value * 10000.0) / 10000.0 + 0.0; // + 0.0 turns -0 into 0
}

double sin_degrees(double degrees)
{
    return round4(std::sin(degrees / 180.0 * pi_value));
}

double cos_degrees(double degrees)
{
    return round4(std::cos(degrees / 180.0 * pi_value));
}

std::int64_t least_common_multiple(std::int64_t a, std::int64_t b)
{
    if (a <= 0 || b <= 0)
        return 0;
    // The same first common multiple the step-by-step search finds, without the walk.
    return a / std::gcd(a, b) * b;
}

} // namespace core

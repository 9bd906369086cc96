/*
 * Converts between doubles, 64-bit integers and their texts without undefined casts or unbounded
 * padding. Text goes through number_value and then the double overload of whole_number, which
 * saturates. Going the other way, special values are handled first and padding is capped at
 * max_count.
 */
#include "variable_data/text_number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vd {

int64_t whole_number(double value)
{
    // NaN compares false with both limits below, so it has to be caught before the cast.
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    // As a double this constant rounds up to 2^63, the first value that does not fit, hence ">=".
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}

int64_t whole_number(const QString& text)
{
    return whole_number(number_value(text));
}

QString number_text(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Below 1e15 a whole number has at most 15 digits and prints in full; 1e15 itself becomes
    // "1e+15".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    return QString::number(value, 'g', 15);
}

// Example: 3.14159 with "00.00" gives "03.14", and -2.5 with "-000.0" gives "-002.5". Only the "0"
// places are counted, and an integer part longer than its places is kept whole.
QString format_number(double value, const QString& pattern)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const bool show_minus = pattern.startsWith(u'-');
    const qsizetype point = pattern.indexOf(u'.');
    const QString int_pattern = point < 0 ? pattern : pattern.left(point);
    const QString dec_pattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int64_t int_places = std::min<int64_t>(int_pattern.count(u'0'), max_count);
    const int64_t dec_places = std::min<int64_t>(dec_pattern.count(u'0'), max_count);

    const int precision = static_cast<int>(std::min<int64_t>(dec_places, 60));
    const QString fixed = QString::number(std::fabs(value), 'f', precision);
    const qsizetype dot = fixed.indexOf(u'.');
    QString int_part = dot < 0 ? fixed : fixed.left(dot);
    QString dec_part = dot < 0 ? QString() : fixed.mid(dot + 1);
    if (int_part.size() < int_places)
        int_part = QString(int_places - int_part.size(), u'0') + int_part;
    if (dec_part.size() < dec_places)
        dec_part += QString(dec_places - dec_part.size(), u'0');

    QString result = int_part;
    if (point >= 0)
        result += u'.' + dec_part;
    // The sign is decided on the rounded digits, so -0.04 with "-0.0" gives "0.0".
    bool all_zero = true;
    for (QChar c : result)
        if (c != u'0' && c != u'.')
            all_zero = false;
    if (show_minus && value < 0 && !all_zero)
        result.prepend(u'-');
    return result;
}

int64_t saturating_add(int64_t a, int64_t b)
{
    int64_t r = 0;
    // An addition overflows only when both operands have the same sign, so the sign of b tells
    // which limit was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

QString number_with_mask(int64_t n, int64_t digits)
{
    // The sign is not counted among the digits: -7 with 3 digits gives "-007". Longer numbers are
    // not cut.
    const QString text = QString::number(std::llabs(n))
                             .rightJustified(static_cast<int>(std::clamp<int64_t>(digits, 0, max_count)), u'0');
    return n < 0 ? u'-' + text : text;
}

} // namespace vd

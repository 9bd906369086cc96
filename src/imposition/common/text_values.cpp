#include "imposition/common/text_values.h"

#include "core/text_helpers.h"
#include "core/units.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace imposition {

namespace {

// A text that ends in a unit word is converted into `unit` first, as the length fields do.
double length_number(const QString& text, const QString& unit)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 2 && core::is_unit_word(trimmed.right(2)))
        return core::number_value(core::convert_measure_text_decimals(trimmed, 6, unit));
    return core::number_value(trimmed);
}

} // namespace

double number_points(double value, const QString& unit)
{
    return core::number_value(core::to_points_text(value, unit));
}

double length_points(const QString& text, const QString& unit)
{
    return number_points(length_number(text, unit), unit);
}

double signed_length_points(const QString& text, const QString& unit)
{
    return core::number_value(core::to_points_signed_text(length_number(text, unit), unit));
}

double mm_points(double mm)
{
    return core::number_value(core::mm_to_points_text(mm));
}

double text_number(const QString& text)
{
    return core::number_value(text);
}

std::int64_t text_count(const QString& text)
{
    const double n = std::trunc(core::number_value(text));
    if (!std::isfinite(n))
        return 0;
    if (n > 9.0e18)
        return INT64_MAX;
    if (n < -9.0e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(n);
}

std::array<double, 4> cmyk_from_text(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral(" +"));
    const QStringList fields = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    std::array<double, 4> cmyk{0, 0, 0, 0};
    for (qsizetype i = 0; i < 4 && i < fields.size(); ++i)
        cmyk[static_cast<std::size_t>(i)] = core::number_value(fields[i]);
    return cmyk;
}

QString expand_markers(const QString& text, const QString& file_name, const QString& date,
                       std::int64_t page, std::int64_t page_count)
{
    QString out = text;
    out.replace(QStringLiteral("[filename]"), file_name, Qt::CaseInsensitive);
    out.replace(QStringLiteral("[date]"), date, Qt::CaseInsensitive);
    out.replace(QStringLiteral("[page]"), QString::number(page), Qt::CaseInsensitive);
    out.replace(QStringLiteral("[pageof]"),
                QString::number(page) + QStringLiteral(" of ") + QString::number(page_count),
                Qt::CaseInsensitive);
    return out;
}

} // namespace imposition

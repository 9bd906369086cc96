/*
 * Prepares values for the writers without any state kept between calls. Lengths pass through a
 * text in points and are read back as numbers, so they carry just the digits that text holds;
 * colour texts and description markers are read on their own.
 */
#include "imposition/common/text_values.h"

#include "core/text_helpers.h"
#include "core/units.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace imposition {

double number_points(double value, const QString& unit)
{
    return core::number_value(core::to_points_text(value, unit));
}

double mm_points(double mm)
{
    return core::number_value(core::mm_to_points_text(mm));
}

std::array<double, 4> cmyk_from_text(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral(" +"));
    const QStringList fields = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    std::array<double, 4> cmyk{0, 0, 0, 0};
    // Stops at four components or at the last typed field, whichever comes first: "0 0.5" gives 0,
    // 0.5, 0, 0.
    for (qsizetype i = 0; i < 4 && i < fields.size(); ++i)
        cmyk[static_cast<std::size_t>(i)] = core::number_value(fields[i]);
    return cmyk;
}

bool draws_no_mark(const QString& colour)
{
    const QString word = colour.trimmed();
    for (const char* none : {"None", "Gradient", "Random"})
        if (word.compare(QLatin1String(none), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString expand_markers(const QString& text, const QString& file_name, const QString& date, std::int64_t page,
                       std::int64_t page_count, bool replace_pageof)
{
    // Each step works on the result of the one before. "[page]" cannot match inside "[pageof]",
    // because the closing bracket has to follow directly; page 3 of 12 turns the latter into "3 of
    // 12".
    QString out = text;
    out.replace(QStringLiteral("[filename]"), file_name, Qt::CaseInsensitive);
    out.replace(QStringLiteral("[date]"), date, Qt::CaseInsensitive);
    out.replace(QStringLiteral("[page]"), QString::number(page), Qt::CaseInsensitive);
    if (replace_pageof)
        out.replace(QStringLiteral("[pageof]"),
                    QString::number(page) + QStringLiteral(" of ") + QString::number(page_count), Qt::CaseInsensitive);
    return out;
}

} // namespace imposition

#pragma once
// A step's record line with every length item read as its value: "sh_wd~320mm" and
// "sh_wd~320.00mm" say the same. For tests that replay a line and record it again, where
// a replayed length shows the usual decimals of its field.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vexa_test {

inline QString record_by_value(const QString& line)
{
    static const QRegularExpression length(QStringLiteral("^([+-]?(?:\\d+\\.?\\d*|\\.\\d+))(mm|in|cm|pt)$"));
    QStringList items = line.split(u'|');
    for (QString& item : items) {
        const qsizetype tilde = item.indexOf(u'~');
        if (tilde < 0)
            continue;
        const QRegularExpressionMatch m = length.match(item.mid(tilde + 1));
        if (m.hasMatch())
            item = item.left(tilde + 1) + QString::number(m.captured(1).toDouble(), 'g', 15) + m.captured(2);
    }
    return items.join(u'|');
}

} // namespace vexa_test

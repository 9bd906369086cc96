#include "variable_data/spot_file.h"

#include "variable_data/text_number.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace vd {

std::optional<spot_colour> parse_spot_line(const QString& line)
{
    const QString name = line.section(u'|', 0, 0);
    const QString colour = line.section(u'|', 1, 1);
    // A blank line would define a colour without a name that no field can ask for.
    if (name.isEmpty() || colour.section(u'-', 0, 0) == QLatin1String("0"))
        return std::nullopt;
    // Every blank and every comma separates: two in a row leave an empty value (0).
    static const QRegularExpression separator(QStringLiteral("[ ,]"));
    const QStringList values = colour.section(u'-', 1, 1).split(separator);
    spot_colour s;
    s.spot_name = name;
    for (int k = 0; k < 4; ++k)
        s.cmyk[static_cast<std::size_t>(k)] = number_value(values.value(k));
    return s;
}

QList<spot_colour> read_spot_file(const QString& path)
{
    QList<spot_colour> spots;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return spots;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line))
        if (auto s = parse_spot_line(line))
            spots << *s;
    return spots;
}

} // namespace vd

#pragma once
// Rendered pixels of CMYK paint as pdftoppm shows it: cyan and yellow, and a colour as text.
#include <QColor>
#include <QString>
#include <string>

namespace pagetools_test {

inline bool cyanish(const QColor& c)
{
    return c.red() < 80 && c.green() > 120 && c.blue() > 180;
}

inline bool yellowish(const QColor& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 80;
}

inline std::string rgb(const QColor& c)
{
    return QString("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

} // namespace pagetools_test

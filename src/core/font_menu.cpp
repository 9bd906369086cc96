#include "core/font_menu.h"

#include "engine/fonts.h"

namespace core {

namespace {

qsizetype row_of(const QStringList& families, const QString& name)
{
    for (qsizetype i = 0; i < families.size(); ++i)
        if (families[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

qsizetype font_menu_row(const QStringList& families, const QString& name)
{
    if (name.isEmpty())
        return -1;
    if (const qsizetype row = row_of(families, name); row >= 0)
        return row;
    const std::optional<std::string> installed = engine::installed_family(name.toStdString());
    return installed ? row_of(families, QString::fromStdString(*installed)) : -1;
}

} // namespace core

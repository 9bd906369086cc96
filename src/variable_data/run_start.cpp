/*
 * Judges by the path's text alone, without opening anything, whether a dropped or dragged file is
 * a PDF template.
 */
#include "variable_data/run_start.h"

namespace vd {

QString check_dropped_files(const QStringList& files)
{
    if (files.isEmpty())
        return {};
    const QString& first = files.first();
    const qsizetype dot = first.lastIndexOf(u'.');
    // A path without a dot gets the empty extension and is refused.
    const QString extension = dot < 0 ? QString() : first.mid(dot + 1);
    if (extension.compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Template is not a PDF file.");
    return {};
}

bool drag_shows_pdf(const QString& path)
{
    return path.section(u'.', 1, 1).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

} // namespace vd

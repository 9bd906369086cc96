/*
 * Holds the place of the shared stock file and judges whether a proposed place will do. The
 * defaults are derived from the data folder and copied over the place in use, so setting them must
 * come before a stored or chosen place is applied. The remaining functions depend on their
 * arguments alone, and no file is opened or folder made here.
 */
#include "core/shared_stock.h"

#include <QDir>
#include <QFileInfo>

#include "core/program_state.h"

namespace core {

QString default_shared_jobs_volume;
QString default_shared_stock_folder;
QString saved_shared_jobs_volume;
QString saved_shared_stock_folder;

void set_shared_stock_defaults(const QString& data_folder)
{
    const QString folder = QDir::cleanPath(QFileInfo(data_folder).absoluteFilePath());
    default_shared_jobs_volume = folder;
    default_shared_stock_folder = QDir(folder).filePath(QStringLiteral("shared_stock"));
    shared_jobs_volume = default_shared_jobs_volume;
    shared_stock_folder = default_shared_stock_folder;
}

QString full_path_or_none(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) ? path : QString();
}

QString stock_file_in(const QString& folder)
{
    const QString full = full_path_or_none(folder);
    return full.isEmpty() ? QString() : QDir(full).filePath(QStringLiteral("ostock.txt"));
}

QString shared_stock_refusal(const QString& volume, const QString& folder)
{
    if (full_path_or_none(volume).isEmpty())
        return QStringLiteral("The shared jobs volume must be given as a full path.");
    if (full_path_or_none(folder).isEmpty())
        return QStringLiteral("The shared stock folder must be given as a full path.");
    // Cleaning resolves ".." first, so "/jobs/../other" is compared as "/other".
    const QString v = QDir::cleanPath(volume), f = QDir::cleanPath(folder);
    // The closing slash keeps siblings out: "/jobs2" starts with "/jobs" but not with "/jobs/". A
    // root such as "/" already ends in one.
    const QString within = v.endsWith(u'/') ? v : v + u'/';
    if (f != v && !f.startsWith(within))
        return QStringLiteral("The shared stock folder ") + QDir::toNativeSeparators(f) +
               QStringLiteral(" does not lie on the shared jobs volume ") + QDir::toNativeSeparators(v) +
               QStringLiteral(".");
    return {};
}

} // namespace core

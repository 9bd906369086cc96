/*
 * Puts a written file in place of its target only after a checked flush, and words read and save
 * failures as message endings.
 */
#include "core/saved_file.h"

#include "engine/file_reasons.h"

#include <filesystem>

namespace core {

bool commit_saved(QSaveFile& file)
{
    // A file already committed is closed, so a second call ends here.
    if (!file.isOpen())
        return false;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return false;
    }
    return file.commit();
}

QString unreadable_suffix(const QString& path)
{
    const std::string why = engine::unreadable_reason(std::filesystem::path(path.toStdU16String()));
    return why.empty() ? QString() : QStringLiteral(": ") + QString::fromStdString(why) + QStringLiteral(".");
}

QString unsaved_suffix(const QSaveFile& file)
{
    const QString why = file.errorString();
    // Qt's "Unknown error" tells the user nothing, so it counts as no reason.
    if (file.error() == QFileDevice::NoError || why.isEmpty() || why == QStringLiteral("Unknown error"))
        return {};
    return QStringLiteral(": ") + why + QStringLiteral(".");
}

} // namespace core

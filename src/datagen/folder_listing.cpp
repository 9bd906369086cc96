#include "datagen/folder_listing.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace datagen {

result list_folder(const QString& folder, const QString& ftypes, const QString& path)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {false, QStringLiteral("Unable to read the folder ") + folder + QStringLiteral(".")};
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
    // The output is written under a temporary name and renamed at the end; a new output
    // in this folder is an entry of it all the same.
    const QFileInfo output(path);
    if (QFileInfo(output.absolutePath()) == QFileInfo(dir.absolutePath()) && !names.contains(output.fileName())) {
        names.append(output.fileName());
    }
    names.sort(Qt::CaseInsensitive);

    const QStringList wanted = ftypes.split(u',');
    data_writer out(path);
    if (!out.open())
        return {false, out.error()};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (name.startsWith(u'.'))
            continue;
        if (!ftypes.isEmpty() && !wanted.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive))
            continue;
        out.write(name);
        if (i + 1 < names.size())
            out.line_end();
    }
    if (!out.commit())
        return {false, out.error()};
    return {true, file_name(path) + QStringLiteral(" created.")};
}

} // namespace datagen

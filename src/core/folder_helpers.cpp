#include "core/folder_helpers.h"

#include "ui/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {

namespace {

void tell_user(const message_sink& tell, const QString& text)
{
    if (tell)
        tell(text);
}

void walk(const QString& folder, folder_tree& tree)
{
    tree.tree_folders.append(folder);
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            walk(entry.filePath(), tree);
        else
            tree.tree_files.append(entry.filePath());
    }
}

bool is_folder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

} // namespace

void collect_files(const QString& folder, folder_tree& tree, const message_sink& tell)
{
    if (!is_folder(QFileInfo(folder))) {
        tell_user(tell, QStringLiteral("Not a Directory"));
        return;
    }
    walk(folder, tree);
}

bool delete_folder_tree(const QString& folder, const message_sink& tell)
{
    // Something that is not a folder is told and left alone: nothing was collected, so
    // nothing failed to go.
    folder_tree tree;
    collect_files(folder, tree, tell);
    for (const QString& file : std::as_const(tree.tree_files)) {
        if (!QFile::remove(file)) {
            tell_user(tell, QStringLiteral("Aborting process. Unable to delete ") + QFileInfo(file).fileName());
            return false;
        }
    }
    for (auto it = tree.tree_folders.crbegin(); it != tree.tree_folders.crend(); ++it) {
        if (!QDir().rmdir(*it)) {
            tell_user(tell, QStringLiteral("Aborting process. Unable to delete ") + QFileInfo(*it).fileName());
            return false;
        }
    }
    return true;
}

bool delete_folder_tree(const QString& folder)
{
    return delete_folder_tree(folder, [](const QString& text) { ui::message(text); });
}

} // namespace core

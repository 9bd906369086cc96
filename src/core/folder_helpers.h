#pragma once
// Removing an output folder with everything in it before a tool writes it again.
#include <QString>
#include <QStringList>

#include <functional>

namespace core {

/// Where the two messages of the walk go ("Not a Directory", "Aborting process. Unable
/// to delete " and a name). Worker threads pass their own sink (their run channel);
/// an empty sink shows nothing.
using message_sink = std::function<void(const QString&)>;

/// The items of one walk: every non-folder entry in walk order, and the given folder
/// and every folder below it, each folder before the folders inside it. Each call of
/// delete_folder_tree has its own pair, so overlapping calls never share them.
struct folder_tree {
    QStringList tree_files;
    QStringList tree_folders;
};

/// Appends the folder and everything below it to `tree`. A symbolic link is an entry
/// like a file and is never followed. When `folder` is not a folder (a plain file or
/// nothing) "Not a Directory" is told and nothing is appended.
void collect_files(const QString& folder, folder_tree& tree, const message_sink& tell);

/// Deletes every file of the tree, then every folder from the deepest to the given one.
/// True when everything went. False after the first delete that failed ("Aborting
/// process. Unable to delete " and the item's name is told; nothing after it is
/// attempted). When the path names no folder (a plain file, a link or nothing),
/// "Not a Directory" is told, nothing is deleted and the result is true.
bool delete_folder_tree(const QString& folder, const message_sink& tell);
/// As above, telling the user in message boxes (user-interface thread only).
bool delete_folder_tree(const QString& folder);

} // namespace core

#pragma once
// Folder listing: the names of a folder's direct entries (files and sub-folders), one a
// line, for variable-data printing.
//
// Entries are taken in name order, ignoring letter case. Names that begin with "." are
// left out; with `ftypes` not empty, so is every entry whose name extension (the part
// after the last ".", without the dot) is not one of the items of `ftypes` split at ","
// (items taken exactly as typed, so ".pdf" or " jpg" match nothing, and an empty item
// matches names without an extension; compared ignoring letter case). Each name is
// followed by CR LF, except the name of the folder's last entry. An output saved into
// the listed folder is listed like any other entry.
#include "datagen/data_file.h"

#include <QString>

namespace datagen {

/// Writes the listing of `folder` to `path`. Reports "<name> created.".
result list_folder(const QString& folder, const QString& ftypes, const QString& path);

} // namespace datagen

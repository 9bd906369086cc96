#pragma once
// Finishing a file written through a temporary file beside its target.
#include <QSaveFile>

namespace core {

/// Flushes what `file` still buffers and checks it before the temporary file replaces
/// the target: QSaveFile::commit() lets a failed last flush through, so a file cut
/// short by a full disk would replace the old one. True when the target now holds
/// everything written; false, leaving the old file as it was, when anything failed.
bool commit_saved(QSaveFile& file);

/// ": " and why `path` cannot be read as a file ("permission to read it is denied", "it is
/// a folder, not a file"), with a full stop; empty when no such reason is known. Put after
/// a message that names the file.
QString unreadable_suffix(const QString& path);

/// ": " and the system's reason `file` was not saved, with a full stop; empty when it
/// gives none.
QString unsaved_suffix(const QSaveFile& file);

} // namespace core

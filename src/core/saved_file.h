#pragma once
// Finishing a file written through a temporary file beside its target.
#include <QSaveFile>

namespace core {

/// Flushes what `file` still buffers and checks it before the temporary file replaces
/// the target: QSaveFile::commit() lets a failed last flush through, so a file cut
/// short by a full disk would replace the old one. True when the target now holds
/// everything written; false, leaving the old file as it was, when anything failed.
bool commit_saved(QSaveFile& file);

} // namespace core

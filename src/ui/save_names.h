#pragma once
// The name a save dialog saves under, for the callers that take the dialog's answer further.
#include "ui/services.h"

namespace ui {

/// `path` as a save dialog of `types` saves it: a name typed without an extension of the
/// types gets the first type's, as the desktop's dialogs add it for their file type.
/// Unchanged when it has one, when it is empty, or when a type takes every file.
QString with_type_suffix(const QString& path, const std::vector<file_type>& types);

} // namespace ui

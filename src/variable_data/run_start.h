#pragma once
// What the variable-data window checks when files are dropped on its action button.
#include <QString>
#include <QStringList>

namespace vd {

/// A drop on the action button: "Template is not a PDF file." when the first file's
/// extension (after its last ".") is not "pdf" in any case; empty when the drop is taken.
QString check_dropped_files(const QStringList& files);

/// The caption colour while a file is dragged over the button: true (green) when the
/// path's second "."-separated piece is "pdf", false (red) otherwise.
bool drag_shows_pdf(const QString& path);

} // namespace vd

#pragma once
// "View Imposed PDF": showing a run's output to the user once the run has ended.
#include <QString>
#include <functional>

namespace toolkit {

/// What the user is told when nothing could show an output.
QString no_viewer_message(const QString& output);

/// The program's own PDF viewer, which the start-up code sets: opens a PDF in it and
/// answers whether it could be shown. Empty until set.
std::function<bool(const QString& pdf)>& own_pdf_viewer();

/// Opens an output with the desktop's default application for its type; a PDF that no
/// application answers for opens in the program's own viewer; otherwise the user is
/// told it could not be shown.
void show_output(const QString& output);

} // namespace toolkit

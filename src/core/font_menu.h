#pragma once
// Font menus show the family the PDF engine will draw with: a name the system does
// not have (Helvetica on a system without it) is shown as the installed family the
// system puts in its place, as the engine resolves it.
#include <QString>
#include <QStringList>

namespace core {

/// The row of `families` (a font menu's rows) for `name`: the row of that name
/// (letter case ignored), else the row of the installed family that stands in for
/// it; -1 when neither is listed.
qsizetype font_menu_row(const QStringList& families, const QString& name);

} // namespace core

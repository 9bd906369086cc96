#pragma once
// The fixed help texts of the tools' help windows, and which tools show and
// close each window.
#include <QString>
#include <QStringList>

namespace dialogs {

struct help_entry {
    QString name;          // the help window's name, e.g. "help_ups"
    QString title;         // its title bar
    int text_top = 14;     // top edge of the text area
    QString text;          // lines joined by CR LF, no line break after the last
    QStringList shown_by;  // tool windows whose HELP shows it
    QStringList closed_by; // tool windows whose closing closes it
};

/// Every help window, in a fixed order.
const QList<help_entry>& help_catalogue();

/// The entry named `name`, or nullptr.
const help_entry* find_help(const QString& name);

/// The help window that the HELP button of `tool` shows, or nullptr.
const help_entry* help_for_tool(const QString& tool);

} // namespace dialogs

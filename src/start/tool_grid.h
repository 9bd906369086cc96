#pragma once
// The start window's tool buttons and the windows they open.
//
// The grid of 34 buttons is fixed (index, caption, tool name). A tool that is
// built registers itself in the tool kit's registry (toolkit/tool_registry.h);
// its button opens the window of that entry. A button whose tool has not
// registered is shown disabled. Opening goes through open_tool(): a tool listed in
// core::open_windows is not opened again; otherwise its name is listed first,
// then its window is shown, and the call returns when the window has closed
// (its close handler removes the name from core::open_windows).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ui {
class window;
}

namespace start {

struct tool_button {
    int index;       // the button's index in the start window's set `menu`
    QString caption; // as the button shows it
    QString tool;    // the tool's name in open_windows, the same as its window's
};

/// The 34 buttons by ascending index.
const std::vector<tool_button>& tool_buttons();
/// The button of an index, or nullptr (121, 122 and 124 have none).
const tool_button* tool_button_at(int index);
/// The button of a tool name, or nullptr.
const tool_button* tool_button_of(const QString& tool);

/// True when the tool is registered (its button is enabled).
bool has_tool_button(const QString& tool);

/// Opens a tool at most once (see above, toolkit::open_tool); returns when its window has
/// closed, or at once when the tool is already open or not registered.
void open_tool(const QString& tool);

/// The window open_tool() showed for a tool while it is still open, else nullptr.
ui::window* shown_tool_window(const QString& tool);

/// The open window of a listed tool: the one open_tool() showed, else the one
/// its accessor returns. nullptr when the tool is not registered.
ui::window* tool_window_of(const QString& tool);

} // namespace start

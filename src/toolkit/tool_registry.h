#pragma once
// The program's one list of tools. Each tool registers one entry, from an explicit
// registration function of its own that register_all_tools() calls (no static
// initialisers): its word (the name in open_windows, the start grid's key and, for a
// tool window, its script step word), its caption on the start grid, and the factory
// that opens its window. The start grid enables the button of every registered tool;
// the script runner opens the entries that take script steps.
//
//   void register_rotate_tool()
//   {
//       toolkit::register_tool_window<rotate>("rotate", "ROTATE / FLIP");
//   }
#include <QString>
#include <QStringList>
#include <functional>

#include "ui/window.h"

namespace toolkit {

class tool_window;

/// Returns the tool's open window, or makes and opens a new one.
using window_factory = std::function<ui::window*()>;

struct tool_entry {
    QString word;    // letter case is ignored when it is looked up
    QString caption; // the start grid's button caption
    window_factory open;
    bool script_step = false; // the window is a tool_window that a script step opens
    // The window reads no script line and leaves the run's files alone, so it may be
    // opened by hand while a script replays.
    bool opens_during_replay = false;
    // For a step window that is no tool_window: whether its step line reads a key (a
    // tool_window answers that itself, tool_window::reads_record_key).
    std::function<bool(const QString& key)> reads_record_key{};
};

/// Registers a tool (a later entry of the same word replaces the earlier one).
void register_tool(tool_entry entry);

/// Registers a tool window W, opened by ui::instance<W>(), for the start grid and as
/// a script step.
template <class W>
void register_tool_window(const QString& word, const QString& caption)
{
    register_tool({word, caption, [] { return ui::instance<W>(); }, true});
}

/// The entry of a word, or nullptr.
const tool_entry* find_tool(const QString& word);
/// True when the word names a registered tool that takes script steps.
bool has_tool(const QString& word);
/// Opens the tool window of a script step (and returns it), or nullptr when no tool
/// of that word takes script steps.
tool_window* open_tool_window(const QString& word);
/// Opens the window of a script step of any kind (a window that runs its step on a
/// background thread is no tool_window), or nullptr when no tool of that word takes
/// script steps.
ui::window* open_step_window(const QString& word);
/// Opens a tool's window at most once, as the start grid's buttons do: a tool listed in
/// core::open_windows is not opened again (nor, during a script's replay, one that is not
/// marked opens_during_replay, which is told); otherwise its word is listed first, then its window is shown, and the call
/// returns when the window has closed (its close handler removes the word from
/// core::open_windows). Returns at once when the tool is open or not registered.
void open_tool(const QString& word);
/// The window open_tool() showed for a tool while it is still open, else nullptr.
ui::window* shown_tool_window(const QString& word);
/// The words of the registered tools that take script steps, in alphabetical order.
QStringList step_words();
/// Forgets every registered tool (tests start from an empty registry).
void clear_tools();

} // namespace toolkit

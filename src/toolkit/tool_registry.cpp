#include "toolkit/tool_registry.h"

#include <QMap>
#include <QPointer>

#include "core/program_state.h"
#include "toolkit/tool_window.h"
#include "ui/services.h"

namespace toolkit {

namespace {

QMap<QString, tool_entry>& entries()
{
    static QMap<QString, tool_entry> map;
    return map;
}

// The window open_tool() showed last, by tool.
QMap<QString, QPointer<ui::window>>& shown_windows()
{
    static QMap<QString, QPointer<ui::window>> map;
    return map;
}

} // namespace

void register_tool(tool_entry entry)
{
    const QString key = entry.word.toLower();
    entries()[key] = std::move(entry);
}

const tool_entry* find_tool(const QString& word)
{
    const auto it = entries().constFind(word.toLower());
    return it == entries().constEnd() ? nullptr : &*it;
}

bool has_tool(const QString& word)
{
    const tool_entry* entry = find_tool(word);
    return entry != nullptr && entry->script_step;
}

tool_window* open_tool_window(const QString& word)
{
    const tool_entry* entry = find_tool(word);
    if (entry == nullptr || !entry->script_step || !entry->open)
        return nullptr;
    auto* w = dynamic_cast<tool_window*>(entry->open());
    if (w != nullptr && !w->is_open())
        w->open();
    return w;
}

ui::window* open_step_window(const QString& word)
{
    const tool_entry* entry = find_tool(word);
    if (entry == nullptr || !entry->script_step || !entry->open)
        return nullptr;
    ui::window* w = entry->open();
    if (w != nullptr && !w->is_open())
        w->open();
    return w;
}

void open_tool(const QString& word)
{
    if (core::open_windows.contains(word))
        return;
    const tool_entry* entry = find_tool(word);
    // A tool opened by hand during a replay would read the script's next line
    // as its own settings and run on the replay's files.
    if (core::script_mode == "r" && (entry == nullptr || !entry->opens_during_replay)) {
        ui::message("Please wait until the script has finished.");
        return;
    }
    if (entry == nullptr || !entry->open)
        return;
    const window_factory factory = entry->open;
    core::open_windows.append(word);
    QPointer<ui::window> w = factory();
    if (w == nullptr || w->is_closed()) {
        // Nothing to wait for: the tool could not open (its own open handler may
        // have closed it and removed its name already).
        core::open_windows.removeOne(word);
        return;
    }
    shown_windows()[word] = w;
    w->show_blocking();
}

ui::window* shown_tool_window(const QString& word)
{
    const auto it = shown_windows().constFind(word);
    if (it != shown_windows().constEnd() && *it && !(*it)->is_closed())
        return *it;
    return nullptr;
}

QStringList step_words()
{
    QStringList words;
    for (const tool_entry& entry : std::as_const(entries()))
        if (entry.script_step)
            words << entry.word;
    return words;
}

void clear_tools()
{
    entries().clear();
}

} // namespace toolkit

#include "toolkit/tool_registry.h"

#include <QMap>

#include "toolkit/tool_window.h"

namespace toolkit {

namespace {

QMap<QString, tool_entry>& entries()
{
    static QMap<QString, tool_entry> map;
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

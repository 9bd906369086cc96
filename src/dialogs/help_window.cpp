#include "dialogs/help_window.h"

#include <QMap>
#include <QPointer>

#include <algorithm>

#include "core/program_state.h"

namespace dialogs {

namespace {

QMap<QString, QPointer<help_window>>& open_windows_by_name()
{
    static QMap<QString, QPointer<help_window>> windows;
    return windows;
}

} // namespace

help_window::help_window(const help_entry& entry) : name_(entry.name)
{
    build({.title = entry.title, .width = 600, .height = 400, .minimise_box = false}, layout_for(entry));
    frame()->setFixedSize(600, 400);
    TextArea1()->hide_selection_without_focus();
    // The text scrolls up and down only: every line, even one long word, wraps at the
    // area's width.
    TextArea1()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1()->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

std::vector<ui::control_record> help_window::layout_for(const help_entry& entry)
{
    using ui::kind;
    using ui::record;
    return {
        // The text keeps its height wherever its top is: from top 20 it reaches 6 pixels
        // into the notice line's band, and the notice, made after it, is drawn over it.
        record(kind::text_area, "TextArea1", 20, entry.text_top, 560, 366).caption(entry.text).locked(),
        record(kind::label, "copyright_label", 439, 380, 141, 20).align(ui::align::right),
    };
}

void help_window::Event_Open()
{
    copyright_label()->set_text(core::copyright_text);
}

help_window* open_help_window(const QString& name)
{
    const QPointer<help_window> w = open_windows_by_name().value(name);
    return w && !w->is_closed() ? w.data() : nullptr;
}

help_window* help_instance(const QString& name)
{
    help_window* w = open_help_window(name);
    if (w == nullptr) {
        const help_entry* entry = find_help(name);
        Q_ASSERT(entry != nullptr);
        w = new help_window(*entry);
        open_windows_by_name()[name] = w;
        w->open();
    }
    return w;
}

void show_help(const QString& tool)
{
    if (const help_entry* entry = help_for_tool(tool))
        help_instance(entry->name)->show_blocking();
}

void close_help(const QString& tool)
{
    // Only an open help window can be closed; with none open (every replayed step) the
    // catalogue of help texts is not built.
    const auto& windows = open_windows_by_name();
    if (std::none_of(windows.begin(), windows.end(), [](const QPointer<help_window>& w) { return w && !w->is_closed(); }))
        return;
    for (const help_entry& entry : help_catalogue()) {
        if (!entry.closed_by.contains(tool))
            continue;
        if (help_window* w = open_help_window(entry.name))
            w->close();
    }
}

} // namespace dialogs

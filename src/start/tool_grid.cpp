#include "start/tool_grid.h"

#include <QMap>
#include <QPointer>

#include "core/program_state.h"
#include "toolkit/tool_registry.h"
#include "ui/services.h"
#include "ui/window.h"

namespace start {

namespace {

// The window open_tool() showed last, by tool.
QMap<QString, QPointer<ui::window>>& shown_windows()
{
    static QMap<QString, QPointer<ui::window>> map;
    return map;
}

} // namespace

const std::vector<tool_button>& tool_buttons()
{
    static const std::vector<tool_button> buttons = {
        {101, "SET DEFAULTS", "defaults"},
        {102, "MULTIPLE COPIES", "ups"},
        {103, "CENTRE PIN", "centre_pin"},
        {104, "SINGLE COPY", "single_copy"},
        {105, "GANG", "gang"},
        {106, "COMBINE", "combine"},
        {107, "SPLIT", "split"},
        {108, "JOIN", "join"},
        {109, "TILE", "tile"},
        {110, "ADD TEXT", "add_text"},
        {111, "SCALE", "scale"},
        {112, "RESIZE", "resize"},
        {113, "PAGES", "page"},
        {114, "BLANKS", "blank_page"},
        {115, "PDF INFO", "pdf_info"},
        {116, "ANALYZE PDF", "pdf_analyzer"},
        {117, "DUPLICATE", "duplicate"},
        {118, "ROTATE / FLIP", "rotate"},
        {119, "SIGNATURE", "signature"},
        {120, "SS - PERFECT", "ss_perfect"},
        {123, "SHAPES", "shapes"},
        {125, "IMAGE TO PDF", "image_pdf"},
        {126, "OPACITY", "opacity"},
        {127, "VARIABLE DATA", "variable_data"},
        {128, "BLANK PDF", "blank_pdf"},
        {129, "OPA", "opa_marks"},
        {130, "DATA GENERATOR", "data_generator"},
        {131, "MANUAL", "manual"},
        {132, "PDF TO JPEG", "pdf_jpeg"},
        {133, "LIST PDF", "list_pdf"},
        {134, "OPTIMIZE PDF", "optimize_pdf"},
        {135, "LABELS", "labels"},
        {199, "SCRIPT", "script"},
        {200, "PDF VIEW", "pdf_view"},
    };
    return buttons;
}

const tool_button* tool_button_at(int index)
{
    for (const tool_button& b : tool_buttons())
        if (b.index == index)
            return &b;
    return nullptr;
}

const tool_button* tool_button_of(const QString& tool)
{
    for (const tool_button& b : tool_buttons())
        if (b.tool == tool)
            return &b;
    return nullptr;
}

bool has_tool_button(const QString& tool)
{
    const toolkit::tool_entry* entry = toolkit::find_tool(tool);
    return entry != nullptr && entry->open;
}

void open_tool(const QString& tool)
{
    if (core::open_windows.contains(tool))
        return;
    // A tool opened by hand during a replay would read the script's next line
    // as its own settings and run on the replay's files.
    if (core::script_mode == "r") {
        ui::message("Please wait until the script has finished.");
        return;
    }
    const toolkit::tool_entry* entry = toolkit::find_tool(tool);
    if (entry == nullptr || !entry->open)
        return;
    const toolkit::window_factory factory = entry->open;
    core::open_windows.append(tool);
    QPointer<ui::window> w = factory();
    if (w == nullptr || w->is_closed()) {
        // Nothing to wait for: the tool could not open (its own open handler may
        // have closed it and removed its name already).
        core::open_windows.removeOne(tool);
        return;
    }
    shown_windows()[tool] = w;
    w->show_blocking();
}

ui::window* shown_tool_window(const QString& tool)
{
    const auto it = shown_windows().constFind(tool);
    if (it != shown_windows().constEnd() && *it && !(*it)->is_closed())
        return *it;
    return nullptr;
}

ui::window* tool_window_of(const QString& tool)
{
    if (ui::window* shown = shown_tool_window(tool))
        return shown;
    const toolkit::tool_entry* entry = toolkit::find_tool(tool);
    return entry != nullptr && entry->open ? entry->open() : nullptr;
}

} // namespace start

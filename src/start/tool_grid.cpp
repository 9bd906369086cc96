/*
 * Links a fixed table of buttons to the registry of tools, with the tool's name as the key between
 * them. tool_button_at() and tool_button_of() search the table alone; the functions after them ask
 * the registry, so a button can be in the table while no tool stands behind it.
 */
#include "start/tool_grid.h"

#include "toolkit/tool_registry.h"
#include "ui/window.h"

namespace start {

const std::vector<tool_button>& tool_buttons()
{
    // Built once, on the first call, and constant from then on. The lookups below return pointers
    // into it, and these stay valid until the program ends.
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
    // The index is not the position in the table, because the numbers have gaps: 101 is at
    // position 0, but 123 is at position 20 and 199 at position 32. Hence the search.
    for (const tool_button& b : tool_buttons())
        if (b.index == index)
            return &b;
    return nullptr;
}

const tool_button* tool_button_of(const QString& tool)
{
    // The match is exact, letter case included: "gang" is found, "Gang" is not.
    for (const tool_button& b : tool_buttons())
        if (b.tool == tool)
            return &b;
    return nullptr;
}

bool has_tool_button(const QString& tool)
{
    const toolkit::tool_entry* entry = toolkit::find_tool(tool);
    // An entry whose open is not set counts as no tool, the same test that tool_window_of() makes
    // before it calls open.
    return entry != nullptr && entry->open;
}

void open_tool(const QString& tool)
{
    toolkit::open_tool(tool);
}

ui::window* shown_tool_window(const QString& tool)
{
    return toolkit::shown_tool_window(tool);
}

ui::window* tool_window_of(const QString& tool)
{
    // The window already shown takes precedence; the entry's open is called only when there is
    // none.
    if (ui::window* shown = shown_tool_window(tool))
        return shown;
    const toolkit::tool_entry* entry = toolkit::find_tool(tool);
    return entry != nullptr && entry->open ? entry->open() : nullptr;
}

} // namespace start

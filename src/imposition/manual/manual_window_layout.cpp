// The form of the manual imposition window: window-level controls, then the one tab's
// settings column, the sheet editor and the page grid. Positions are window
// coordinates, also for the controls on the tab.
#include "imposition/manual/manual_window.h"

#include "imposition/common/tool_form.h"

namespace imposition {

namespace {

using ui::kind;
using ui::record;
using namespace form;

const QColor green(0, 160, 0);
const QColor red(255, 0, 0);

ui::control_record arrows(const QString& name, int l, int t)
{
    return on_tab(record(kind::up_down_arrows, name, l, t, 20, 26));
}

} // namespace

const std::vector<ui::control_record>& manual::layout()
{
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "help_button", 1070, 19, 50, 20).caption("HELP"),
        record(kind::tab_panel, "TabPanel1", 20, 29, 1110, 585).items({"MANUAL IMPOSITION"}).selected(0),

        // Sheet settings.
        row_label("Label1", 35, 65, 85, 20, "Sheet Size"),
        row_field("sh_wd", 125, 64, 70, 22),
        row_field("sh_ht", 200, 64, 70, 22),
        row_label("unit_label", 275, 65, 40, 20, "mm").member(0),
        row_label("Label2", 35, 93, 85, 20, "Print Size"),
        row_field("prt_wd", 125, 92, 70, 22),
        row_field("prt_ht", 200, 92, 70, 22),
        row_label("unit_label", 275, 93, 40, 20, "mm").member(1),
        row_label("lm_label", 35, 121, 40, 20, "L M").color(red),
        row_field("left_m", 80, 120, 60, 22),
        row_label("bm_label", 160, 121, 40, 20, "T M").color(red),
        row_field("top_m", 205, 120, 60, 22),
        row_label("Label3", 35, 149, 70, 20, "Gutter X"),
        row_field("g_x", 110, 148, 50, 22),
        row_label("Label4", 170, 149, 70, 20, "Gutter Y"),
        row_field("g_y", 245, 148, 50, 22),
        row_label("Label5", 35, 177, 70, 20, "Bleed"),
        row_field("bleed", 110, 176, 50, 22),
        row_label("Label6", 170, 177, 70, 20, "Offset"),
        row_field("bleed_offset", 245, 176, 60, 22),

        // Sheet and selected page.
        row_label("Label7", 35, 211, 70, 20, "Sheet"),
        row_field("sheet_no", 110, 210, 50, 22, "1").disabled(),
        arrows("sheet_arrows", 165, 208),
        row_label("Label34", 35, 245, 20, 20, "X").color(green),
        row_field("loc_x", 58, 244, 80, 22),
        row_label("Label17", 150, 245, 20, 20, "Y").color(green),
        row_field("loc_y", 173, 244, 80, 22),

        // Shift, turn, scale and layers.
        row_label("shift_label", 35, 281, 100, 20, "Hor/Ver Shift").color(red),
        row_field("shift_amt", 140, 280, 50, 22, "1.00"),
        arrows("hor_shift", 195, 278),
        arrows("ver_shift", 220, 278),
        row_label("all_label", 250, 281, 40, 20, "All"),
        row_label("Label8", 35, 315, 60, 20, "Layer"),
        arrows("layer", 100, 312),
        row_box("free", 150, 314, 120, 20, "Free Rotate"),

        // Sides, copies, layouts.
        row_box("duplex", 35, 349, 90, 20, "Duplex"),
        row_box("back_side", 130, 349, 100, 20, "Back Side"),
        row_box("centre_page", 232, 349, 95, 20, "Auto Centre"),
        row_box("auto_fill_sheet", 35, 406, 125, 20, "Auto Fill Sheet"),
        row_box("auto_fill_pages", 165, 406, 150, 20, "Auto Fill all Pages"),
        on_tab(record(kind::push_button, "add_button", 35, 381, 30, 22).caption("+")),
        row_field("times", 70, 381, 40, 22, "1"),
        on_tab(record(kind::push_button, "new_button", 118, 381, 60, 22).caption("NEW")),
        on_tab(record(kind::push_button, "PushButton2", 183, 381, 60, 22).caption("Save")),
        on_tab(record(kind::push_button, "PushButton3", 248, 381, 60, 22).caption("Load")),

        // Run area.
        on_tab(record(kind::bevel_button, "action_button", 35, 430, 280, 70).caption("Impose Pages").no_focus()),
        record(kind::progress_bar, "progress", 45, 475, 260, 18).range(0, 100, 0).inside("action_button"),
        row_label("Label9", 35, 505, 280, 20, "Drop a PDF on the button or click it", ui::align::centre),

        // Repeating and renumbering rows.
        on_tab(record(kind::push_button, "rep_button", 35, 550, 35, 22).caption("+R")),
        row_field("every", 75, 550, 50, 22),
        on_tab(record(kind::push_button, "PushButton4", 130, 550, 65, 22).caption("Repeat")),
        row_menu("PopupMenu1", 200, 550, 115, 22, {"Reorder", "Cut Stack", "Center Pin"}, 0),

        // The sheet editor and the page grid.
        on_tab(record(kind::canvas, "sheets", 330, 64, 320, 475).accepts({"pdf"})),
        on_tab(record(kind::list_box, "page_details", 665, 64, 445, 475)
                   .columns(8, "40,60,60,45,35,60,60,60")
                   .caption("Page\tWidth\tHeight\tSheet\tR\tX\tY\tScale")),
        row_label("sort_order", 665, 551, 100, 20, "Page Wise", ui::align::left).color(red),
    };
    return rows;
}

} // namespace imposition

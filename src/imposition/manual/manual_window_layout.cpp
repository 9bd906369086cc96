// The form of the manual imposition window, row for row: the tab with the sheet editor,
// the sheet, page and placement controls, then the repeating, ordering and layout-file
// controls, and the window-level controls. Positions are window coordinates, also for
// the controls on the tab.
#include "imposition/manual/manual_window.h"

#include "imposition/common/tool_form.h"

namespace imposition {

namespace {

using ui::align;
using ui::kind;
using ui::record;
using namespace form;

// The coloured labels act as switches or buttons: red marks lm_label, bm_label and shift_label,
// whose clicks go to their MouseDown handlers, and the greens and all_red below mark Label34,
// Label17 and all_label in the same way. sort_order also takes a click but has no colour set here.
const QColor red(0xFF, 0x00, 0x00);
const QColor x_green(0x00, 0x71, 0x33);
const QColor y_green(0x00, 0x88, 0x42);
const QColor all_red(0xCC, 0x09, 0x20);
// Used for Label11 alone, whose long sentence has a single strip of 429 by 20 pixels under the
// action button.
constexpr int drop_note_size = 11;

// Takes window coordinates, like the rows around it, so a caller does not subtract the tab panel's
// corner: navigate is given as 472, 73 although the panel starts at 46, 23.
ui::control_record arrows(const QString& name, int l, int t, int w, int h)
{
    return on_tab(record(kind::up_down_arrows, name, l, t, w, h));
}

// For buttons that belong to the tab. PushButton1 lies inside the panel's rectangle too (46 to 846
// across, 23 to 548 down) but is a window-level control, so its row is built without this helper.
ui::control_record button(const QString& name, int l, int t, int w, int h, const QString& caption)
{
    return on_tab(record(kind::push_button, name, l, t, w, h).caption(caption));
}

} // namespace

// The names are the link to the class: the accessors look controls up by these strings, so a name
// changed here must change there as well. unit_label occurs twice and is told apart by its member
// number, 0 for the sheet size and 1 for the print size. Some captions are state too: sort_data
// takes its key from the text of sort_order, so "Page Wise" is also the starting order.
const std::vector<ui::control_record>& manual::layout()
{
    // Built once, on the first call. Row order matters where controls overlap: Rectangle1 comes
    // before the canvas and is one pixel larger on each side (322 by 477 around 320 by 475), which
    // leaves its border visible as a frame. The starting sizes agree with the preview: a 320 by
    // 475 mm sheet in 320 by 475 pixels gives a scale of 1. right_m and bottom_m are locked
    // because they are derived: with a print size of 317 by 450 and zero left and top margins they
    // come to 3 and 25. The page_details headings must stay in step with its eight widths and with
    // the column numbers its handlers receive.
    static const std::vector<ui::control_record> rows = {
        record(kind::tab_panel, "TabPanel1", 46, 23, 800, 525).items({"MANUAL IMPOSITION"}).selected(0),
        // The fields of a margin pair share one place; the one made later (left, top)
        // lies above until its label shows the other.
        row_field("right_m", 399, 297, 60, 22).locked(),
        on_tab(record(kind::bevel_button, "action_button", 399, 439, 429, 52).caption("Impose Pages").no_focus()),
        row_field("pdf_file", 529, 414, 299, 22, {}, align::left).disabled(),
        row_label("Label1", 417, 414, 100, 20, "PDF Filename"),
        row_label("Label11", 399, 493, 429, 20,
                  "Drop pdf files into the above button or Click the button to select pdf files", align::centre)
            .form_font(drop_note_size),
        row_menu("set_names", 590, 111, 164, 14),
        row_label("Label33", 618, 83, 88, 20, "Sheet Size"),
        row_box("cut_mark", 726, 393, 91, 20, "Cut Marks", true),
        on_tab(record(kind::list_box, "page_details", 553, 197, 257, 174)
                   .columns(8, "40,60,60,45,35,60,60,60")
                   .caption("Page\tWidth\tHeight\tSheet\tR\tX\tY\tScale")),
        row_field("sh_ht", 730, 135, 65, 22, "475.00"),
        row_label("unit_label", 696, 136, 31, 20, "mm", align::centre).member(0),
        row_field("sh_wd", 629, 135, 65, 22, "320.00"),
        row_label("Label32", 553, 136, 68, 20, "Sheet Size"),
        on_tab(record(kind::rectangle, "Rectangle1", 65, 59, 322, 477).fill(Qt::white).border(Qt::black, 1)),
        on_tab(record(kind::canvas, "sheets", 66, 60, 320, 475)),
        row_field("sheet_no", 418, 74, 48, 22, {}, align::left),
        arrows("navigate", 472, 73, 13, 23),
        row_label("Label12", 426, 54, 44, 20, "Sheet", align::centre),
        button("del_button", 495, 61, 70, 20, "CLEAR"),
        row_box("below", 400, 217, 63, 20, "Below"),
        row_box("above", 475, 217, 66, 20, "Above"),
        row_field("bleed", 400, 385, 60, 22, "0"),
        row_label("Label13", 400, 365, 60, 20, "Bleed", align::centre),
        row_field("bleed_offset", 475, 385, 60, 22, "0"),
        row_label("Label14", 475, 365, 60, 20, "Offset", align::centre),
        row_field("g_x", 400, 340, 60, 22, "0"),
        row_label("Label15", 400, 320, 60, 20, "Gutter X"),
        row_field("g_y", 475, 340, 60, 22, "0"),
        row_label("Label16", 475, 320, 60, 20, "Gutter Y", align::centre),
        row_box("auto_fill_sheet", 400, 157, 119, 20, "Auto Fill Sheet"),
        row_field("loc_x", 400, 257, 60, 22),
        row_label("Label34", 400, 238, 60, 20, "X", align::centre).color(x_green),
        row_field("loc_y", 475, 257, 60, 22),
        row_label("Label17", 475, 238, 60, 20, "Y", align::centre).color(y_green),
        row_box("auto_fill_pages", 400, 137, 136, 20, "Auto Fill all Pages"),
        button("add_button", 814, 287, 26, 20, "+"),
        button("new_button", 590, 58, 70, 22, "NEW"),
        row_box("lside", 399, 197, 67, 20, "L Side"),
        row_box("rside", 475, 197, 67, 20, "R Side"),
        row_box("back_side", 628, 393, 87, 20, "Back Side"),
        row_box("auto_fill", 400, 177, 77, 20, "Auto Fill"),
        row_field("prt_ht", 730, 165, 65, 22, "450.00"),
        row_label("unit_label", 696, 165, 31, 20, "mm", align::centre).member(1),
        row_field("prt_wd", 629, 165, 65, 22, "317.00"),
        row_label("Label35", 553, 165, 68, 20, "Print Size"),
        row_field("left_m", 399, 297, 60, 22),
        row_label("lm_label", 399, 277, 60, 20, "L M", align::centre).color(red),
        row_field("bottom_m", 474, 297, 60, 22).locked(),
        row_label("bm_label", 474, 277, 60, 20, "T M", align::centre).color(red),
        row_box("free", 668, 61, 100, 20, "Free Rotate"),
        arrows("hor_shift", 446, 109, 13, 23),
        arrows("ver_shift", 465, 109, 13, 23),
        row_field("shift_amt", 391, 110, 50, 22, "1.00"),
        row_label("shift_label", 482, 111, 81, 20, "Hor/Ver Shift", align::left).color(red),
        arrows("layer", 818, 225, 15, 23),
        row_box("overlap", 707, 374, 105, 20, "View Overlap"),
        row_box("arbitrary", 478, 177, 78, 20, "Random"),
        row_field("top_m", 474, 297, 60, 22),

        // Repeating, ordering and the layout file.
        button("rep_button", 810, 197, 32, 20, "+R"),
        row_label("sort_order", 551, 374, 100, 20, "Page Wise", align::left),
        row_label("all_label", 392, 88, 24, 20, "All", align::left).color(all_red),
        row_box("centre_page", 495, 83, 100, 20, "Auto Centre"),
        row_box("duplex", 550, 393, 72, 20, "Duplex"),
        row_field("times", 806, 257, 40, 22, "1").reaches_panel_edge(), // out to the panel's own edge
        button("PushButton2", 710, 520, 50, 20, "Save"),
        button("PushButton3", 776, 520, 50, 20, "Load"),
        button("PushButton4", 399, 520, 103, 20, "Repeat every"),
        row_field("every", 509, 520, 47, 22),
        row_menu("PopupMenu1", 567, 520, 103, 20, {"Reorder", "Cut Stack", "Center Pin"}, 0),

        // The window's own controls.
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        record(kind::push_button, "PushButton1", 814, 321, 26, 20).caption("C"),
    };
    // Hands out the one shared table by reference; it lives until the program ends, so a caller
    // may keep the reference. As the function is static, the rows can be read without a window.
    return rows;
}

} // namespace imposition

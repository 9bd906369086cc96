// The form of the single-copy window, row for row in the order the controls are made (which
// is also the order they are drawn in): the tab panel first, then the controls of its one
// tab, then HELP, the notice, the timer and the replay's button on the window itself.
// Positions are window coordinates, also for the controls on the tab and for the progress
// bar inside the action button.
#include "imposition/common/tool_form.h"
#include "imposition/single_copy/single_copy_window.h"

namespace imposition {

namespace {

using ui::align;
using ui::kind;
using ui::record;
using namespace form;

// Colour of the "Job" caption alone, the label in front of job_desc. It is a lighter green than
// the one for "Plate" (green part 138 against 121), so the two captions, one right above the
// other, do not share a constant.
const QColor job_green(0x00, 0x8A, 0x39);
// Colour of the "Plate" caption alone, in front of plate_desc. Changing it leaves the "Job"
// caption as it is.
const QColor plate_green(0x00, 0x79, 0x36);
// Form font size of the three hint lines: the two "Leave blank" notes under the fields they
// explain and the list of substitution markers. The marker list is the longest of them and has a
// row of 303 pixels, so a larger size has to be checked against that row first.
constexpr int note_size = 10;
// Used by the drop hint under the action button and nothing else. The width of that row was chosen
// for this size, so the two change together.
constexpr int drop_note_size = 11;

// Makes one of the unit labels, with l and t as its left and top in the window. The index is given
// by hand because the rows do not come in index order: the table makes 5, 4, 3, 2, 1, 0, 10, 6, 7,
// 8, 9, 11. Each index from 0 to 11 is used once, and a new label needs a free one. Centring suits
// a label between two fields: xg ends at 585 + 60 = 645 and yg begins at 684, so the label at 649,
// 31 wide, ends at 680 with 4 pixels free on either side. The labels that only follow a field pass
// align::left.
ui::control_record unit_at(int index, int l, int t, align a = align::centre)
{
    // All the unit labels carry the same name, and only the member index tells them apart. The
    // caption is the unit in which the form's starting values are to be read, such as the sheet of
    // 320.00 by 475.00, so a different starting unit means new starting values in the table as
    // well.
    return row_label("unit_label", l, t, 31, 20, "mm", a).member(index);
}

} // namespace

// Gives the form as one shared table, built on the first call and handed out again on later ones.
// Row order matters where controls overlap: HELP spans 19 to 39 from the top while the tab panel
// begins at 23, so HELP has to come after the panel or the panel would be drawn over it. Since
// positions are not relative to a parent, moving a control does not move what stands in it: the
// progress bar runs from 259 to 633 inside a button from 248 to 644, and both rows must shift by
// the same amount.
const std::vector<ui::control_record>& single_copy::layout()
{
    // The margin, rows and columns fields start without text on purpose: their hints give blank a
    // meaning (centre, maximize), and a "0" there would count as typed. The gutters do start at
    // "0". Hidden rows are part of the table and keep their starting values, as cut_mark_color
    // does with "0 0 0 1"; the picker beside it has its own starting entry, set separately. The
    // rows marked reaches_panel_edge end at 845, for example 805 + 40 or 765 + 80, one pixel short
    // of the panel's right edge at 46 + 800 = 846.
    static const std::vector<ui::control_record> rows = {
        // The first batch: the tab and the run area, margins, gutters, grid and cut marks.
        record(kind::tab_panel, "TabPanel1", 46, 23, 800, 525).items({"IMPOSE SINGLE COPY"}).selected(0),
        on_tab(record(kind::bevel_button, "action_button", 248, 444, 396, 78).caption("Impose Single Copy").no_focus()),
        record(kind::progress_bar, "progress", 259, 497, 374, 20).range(0, 100, 0).inside("action_button"),
        row_field("pdf_file", 345, 417, 299, 22, {}, align::left).disabled(),
        row_label("Label1", 233, 418, 100, 20, "PDF Filename"),
        // Centred under the 396-pixel action button, two pixels wider on either side: the
        // sentence needs 400 at its size.
        row_label("Label11", 246, 524, 400, 20,
                  "Drop pdf files into the above button or Click the button to select pdf files", align::centre)
            .form_font(drop_note_size),
        row_box("auto_rotate", 410, 395, 100, 20, "Auto Rotate", true),
        row_label("Label12", 588, 248, 157, 20, "Leave blank to centre", align::centre).form_font(note_size),
        row_label("Label13", 752, 229, 43, 20, "Bottom", align::left),
        row_field("bottom_margin", 684, 229, 60, 22),
        unit_at(5, 649, 229),
        row_field("left_margin", 585, 229, 60, 22),
        row_label("Label15", 494, 229, 81, 20, "Margin Left"),
        row_label("Label16", 751, 201, 31, 21, "Y", align::left),
        row_field("yg", 684, 200, 60, 22, "0"),
        unit_at(4, 649, 201),
        row_field("xg", 585, 201, 60, 22, "0"),
        row_label("Label18", 505, 201, 68, 20, "Gutter X"),
        row_field("columns", 684, 121, 60, 22),
        row_label("Label19", 652, 121, 31, 20, "Cols", align::left),
        row_field("rows", 584, 121, 60, 22),
        row_label("Label20", 505, 121, 68, 20, "Rows"),
        row_label("Label21", 588, 145, 157, 20, "Leave blank to maximize", align::centre).form_font(note_size),
        row_field("cut_mark_color", 336, 300, 60, 22, "0 0 0 1", align::left).hidden(),
        row_label("Label23", 52, 271, 102, 20, "Cut Mark Color"),
        row_label("Label24", 317, 240, 43, 20, "offset", align::left),
        row_field("bleed_offset", 263, 240, 50, 22, "1.00"),
        unit_at(3, 222, 240),
        row_field("bleed_length", 164, 240, 50, 22, "1.00"),
        row_label("Label28", 73, 240, 81, 20, "Cut Mark"),

        // The second batch: bleed, print and sheet size, presets, units, packing, layout and folds.
        unit_at(2, 222, 209),
        row_field("bleed", 164, 208, 50, 22, "0.00"),
        row_label("Label30", 52, 210, 100, 20, "Bleed"),
        unit_at(1, 230, 177),
        row_field("prt_ht", 265, 176, 65, 22, "450.00"),
        row_field("prt_wd", 164, 176, 65, 22, "315.00"),
        row_label("Label32", 86, 179, 68, 20, "Print Size"),
        unit_at(0, 230, 146),
        row_field("sh_ht", 265, 145, 65, 22, "475.00"),
        row_field("sh_wd", 164, 145, 65, 22, "320.00"),
        row_label("Label34", 86, 148, 68, 20, "Sheet Size"),
        row_box("duplex", 300, 370, 70, 20, "Duplex", true),
        row_box("inner", 611, 395, 62, 20, "Inner"),
        row_label("Label35", 66, 115, 88, 20, "Sheet Size"),
        row_menu("set_names", 164, 115, 164, 20),
        row_label("Label2", 115, 55, 39, 20, "Units").hidden(),
        row_menu("cut_color_picker", 164, 271, 97, 20, eight_colours(), 0),
        on_tab(record(kind::bevel_button, "BevelButton1", 340, 145, 57, 22).caption("Switch").no_focus()),
        row_box("cut_marks", 517, 395, 92, 20, "Cut Marks", true),
        row_menu("unit", 164, 50, 130, 20, {"Change Units to", "mm", "in", "cm"}, 0).hidden(),
        row_box("cut_stack", 410, 370, 191, 20, "Cut && Stack", true),
        row_box("auto", 335, 116, 120, 18, "Auto Sheet Size").hidden(),
        row_field("layout", 723, 516, 109, 22, {}, align::left),
        row_label("Label36", 723, 492, 97, 20, "Manual Layout"),
        row_field("fold_h", 395, 176, 40, 22, "0"),
        row_field("fold_v", 460, 177, 40, 22, "0"),
        row_label("Label37", 342, 177, 54, 20, "Folds H", align::left),
        row_label("Label38", 442, 177, 17, 20, "V", align::left),
        row_field("plate_desc", 487, 324, 315, 22, {}, align::left),

        // The third batch: descriptions, plate, sheet marks, colours, scale, fitting and the OPA margins.
        row_field("job_desc", 487, 299, 185, 22, {}, align::left),
        row_label("Label39", 446, 324, 37, 20, "Plate").color(plate_green),
        row_label("Label40", 446, 299, 37, 20, "Job").color(job_green),
        row_box("equal_margins", 659, 93, 111, 20, "Equal Margins"),
        row_field("plate_desc_size", 805, 324, 40, 22, "36").reaches_panel_edge(),
        row_field("job_desc_size", 805, 299, 40, 22, "10").reaches_panel_edge(),
        row_label("Label41", 71, 84, 88, 20, "Plate Size"),
        row_menu("plate_names", 164, 83, 164, 20),
        row_label("plate_label", 335, 83, 124, 20, {}, align::left),
        row_box("top_strip", 723, 275, 111, 20, "Top Color Strip"),
        row_label("Label42", 501, 350, 303, 20, "[filename], [page], [pagefb], [pageof], [date] for substitution",
                  align::left)
            .form_font(note_size),
        on_tab(record(kind::push_button, "PushButton7", 765, 396, 80, 20).caption("Load Desc.").hidden().reaches_panel_edge()),
        on_tab(record(kind::push_button, "PushButton6", 765, 372, 80, 20).caption("Save Desc.").hidden().reaches_panel_edge()),
        row_box("side_lay", 171, 330, 118, 20, "Side Lay Marks"),
        row_box("sheet_centre", 273, 272, 169, 20, "Sheet Centre Mark"),
        row_box("sheet_outline", 60, 330, 104, 20, "Sheet Outline"),
        row_field("job_color", 268, 300, 60, 22, "0 0 0 1", align::left).hidden(),
        row_menu("job_color_picker", 164, 300, 97, 20, eight_colours(), 0),
        row_label("Label43", 52, 300, 105, 20, "Job ID Color"),
        row_field("scale_x", 584, 168, 60, 22),
        row_field("scale_y", 684, 168, 60, 22),
        row_label("Label44", 505, 168, 68, 20, "Scale X"),
        unit_at(10, 649, 169),
        row_box("percent", 757, 169, 55, 20, "%"),
        row_field("no_pg", 637, 66, 41, 22),
        row_box("fit_page", 580, 68, 58, 18, "Fit to"),
        row_label("Label45", 683, 66, 46, 20, "sheet", align::left),
        row_box("flip_back", 300, 395, 100, 20, "Flip Back"),
        row_field("s_margin", 154, 448, 40, 22, "3"),
        row_field("t_margin", 155, 473, 40, 22, "13.5"),

        // The fourth batch: OPA, register mark, stacking, repeat, OPA kinds, spine and turning.
        row_label("opalabel1", 66, 445, 78, 20, "Side Margin"),
        row_label("opalabel2", 68, 473, 78, 20, "Top Margin"),
        unit_at(6, 200, 449, align::left),
        unit_at(7, 200, 473, align::left),
        row_field("w_margin", 155, 498, 40, 22, "2"),
        row_label("opalabel3", 66, 498, 80, 20, "White Margin"),
        unit_at(8, 200, 498, align::left),
        row_field("opa_dia", 155, 422, 40, 22, "4"),
        row_label("opalabel4", 69, 422, 78, 20, "OPA Dia"),
        unit_at(9, 201, 423, align::left),
        row_box("fit_to_page", 747, 123, 95, 18, "Fit to Page"),
        unit_at(11, 690, 275, align::left),
        row_box("r_mark", 487, 275, 160, 20, "Side Reg. Mark Offset"),
        row_field("r_offset", 648, 275, 37, 22, {}, align::left),
        row_field("pages_per_stack", 611, 369, 57, 22).hidden(),
        row_menu("repeat", 302, 345, 113, 20, {"Repeat Off", "Repeat On", "Page Wise", "Column Wise", "Row Wise"}, 0),
        row_box("circle", 155, 402, 56, 20, "Circle"),
        row_box("lmark", 65, 402, 76, 20, "L Marks"),
        row_box("toyo", 71, 377, 67, 20, "Toyo"),
        row_field("spine", 406, 240, 40, 22, "0"),
        row_label("Label46", 364, 240, 43, 20, "Spine", align::left),
        row_box("place_template", 66, 524, 123, 20, "Place Template", true),
        row_box("top_down", 655, 420, 106, 20, "Top Down"),
        row_box("rotate_alternate", 655, 445, 90, 20, "Rotate Alt."),
        row_box("c_hor", 551, 92, 49, 20, "Hor."),
        row_label("Label47", 458, 92, 86, 20, "Centre Page"),
        row_box("c_ver", 603, 92, 49, 20, "Ver."),
        row_box("head_to_head", 655, 470, 117, 20, "Head to Head"),
        row_box("align_gripper", 60, 355, 127, 20, "Align to Gripper"),
        row_box("ext_bleed", 263, 209, 129, 20, "Ext. Bleed only"),

        // The fifth batch: the last OPA kind and the job line's place, then the window's own controls.
        row_box("rect", 154, 382, 87, 20, "Rectangle"),
        row_menu("job_location", 684, 301, 114, 20, {"Right Bottom", "Bottom Right"}, 0),
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        record(kind::push_button, "script_button", 46, 10, 80, 20).caption("SCRIPT").hidden(),
    };
    // The table is static, so the reference stays valid after the call and a caller may keep it.
    // It is also const and the same for every caller: a change meant for one window belongs on
    // that window's controls or on a copy of the rows.
    return rows;
}

} // namespace imposition

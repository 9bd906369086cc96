// The form of the gang window, row for row in the order the controls are made (which is
// also the order they are drawn in): the tab panel first, then the controls of its one
// tab, then HELP, the notice, the timer and the replay's button on the window itself.
// Positions are window coordinates, also for the controls on the tab and for the
// progress bar inside the action button.
#include "imposition/gang/gang_window.h"

#include "imposition/common/tool_form.h"

namespace imposition {

namespace {

using ui::align;
using ui::kind;
using ui::record;
using namespace form;

const QColor job_green(0, 138, 57);
const QColor plate_green(0, 121, 54);
constexpr int note_size = 10;
constexpr int drop_note_size = 11;

// The labels beside the sheet, bleed, gutter and scale fields are centred; those after
// the OPA fields and the register-mark offset stand left.
ui::control_record row_unit_label(int index, int l, int t)
{
    const bool centred = index <= 5 || index == 10;
    return row_label("unit_label", l, t, 31, 20, "mm", centred ? align::centre : align::left).member(index);
}

} // namespace

const std::vector<ui::control_record>& gang::layout()
{
    static const std::vector<ui::control_record> rows = {
        // The first batch: the tab and the run area, the margins, gutters, grid and cut marks.
        record(kind::tab_panel, "TabPanel1", 46, 23, 800, 525).items({"IMPOSE GANG PRINTING"}).selected(0),
        on_tab(
            record(kind::bevel_button, "action_button", 243, 451, 396, 78).caption("Impose Gang Printing").no_focus()),
        record(kind::progress_bar, "progress", 254, 504, 374, 20).range(0, 100, 0).inside("action_button"),
        row_field("pdf_file", 345, 417, 299, 22, {}, align::left).disabled(),
        row_label("Label1", 233, 418, 100, 20, "PDF Filename"),
        // The sentence needs 400 pixels at 11 points: two more on either side of its centre
        // than 396. Two rows lower than 524, its line clears the button's lower edge.
        row_label("Label11", 246, 526, 400, 20,
                  "Drop pdf files into the above button or Click the button to select pdf files", align::centre)
            .form_font(drop_note_size),
        row_label("Label12", 588, 248, 157, 20, "Leave blank to centre", align::centre).form_font(note_size),
        row_label("Label13", 752, 229, 43, 20, "Bottom", align::left),
        row_field("bottom_margin", 684, 229, 60, 22),
        row_unit_label(5, 649, 229),
        row_field("left_margin", 585, 229, 60, 22),
        row_label("Label15", 494, 229, 81, 20, "Margin Left"),
        row_label("Label16", 751, 201, 31, 21, "Y", align::left),
        row_field("yg", 684, 201, 60, 22, "0"),
        row_unit_label(4, 649, 201),
        row_field("xg", 585, 201, 60, 22, "0"),
        row_label("Label18", 505, 201, 68, 20, "Gutter X"),
        row_box("centre_page", 499, 96, 169, 20, "Center Individual page").hidden(),
        row_field("columns", 684, 121, 60, 22).hidden(),
        row_label("Label19", 652, 121, 31, 20, "Cols", align::left).hidden(),
        row_field("rows", 584, 121, 60, 22).hidden(),
        row_label("Label20", 505, 121, 68, 20, "Rows").hidden(),
        row_label("Label21", 588, 145, 157, 20, "Leave blank to maximize", align::centre).form_font(note_size).hidden(),
        row_field("cut_mark_color", 336, 300, 60, 22, "0 0 0 1", align::left).hidden(),
        row_label("Label23", 52, 271, 102, 20, "Cut Mark Color"),
        row_label("Label24", 332, 243, 43, 20, "offset", align::left),
        row_field("bleed_offset", 263, 242, 65, 22, "1.00"),
        row_unit_label(3, 230, 243),
        row_field("bleed_length", 164, 242, 65, 22, "1.00"),
        row_label("Label28", 73, 245, 81, 20, "Cut Mark"),

        // The second batch: bleed, print and sheet size, presets, packing, folds, descriptions.
        row_unit_label(2, 230, 209),
        row_field("bleed", 164, 208, 65, 22, "0.00"),
        row_label("Label30", 52, 210, 100, 20, "Bleed"),
        row_unit_label(1, 230, 177),
        row_field("prt_ht", 265, 176, 65, 22, "450.00"),
        row_field("prt_wd", 164, 176, 65, 22, "315.00"),
        row_label("Label32", 86, 179, 68, 20, "Print Size"),
        row_unit_label(0, 230, 146),
        row_field("sh_ht", 265, 145, 65, 22, "475.00"),
        row_field("sh_wd", 164, 145, 65, 22, "320.00"),
        row_label("Label34", 86, 148, 68, 20, "Sheet Size"),
        row_box("inner", 560, 395, 62, 20, "Inner").hidden(),
        row_label("Label35", 66, 115, 88, 20, "Sheet Size"),
        row_menu("set_names", 164, 115, 164, 20),
        row_label("Label2", 115, 55, 39, 20, "Units").hidden(),
        row_menu("cut_color_picker", 164, 271, 97, 20, eight_colours(), 0),
        on_tab(record(kind::bevel_button, "BevelButton1", 340, 145, 57, 22).caption("Switch").no_focus()),
        row_box("cut_marks", 455, 395, 92, 20, "Cut Marks", true),
        row_menu("unit", 164, 50, 130, 20, {"Change Units to", "mm", "in", "cm"}, 0).hidden(),
        row_box("height_wise", 345, 372, 96, 20, "Height Wise", true),
        row_box("auto", 335, 116, 120, 18, "Auto Sheet Size"),
        row_field("layout", 723, 476, 109, 22, {}, align::left),
        row_label("Label36", 723, 452, 97, 20, "Manual Layout"),
        row_field("fold_h", 327, 209, 33, 22, "0"),
        row_field("fold_v", 390, 209, 33, 22, "0"),
        row_label("Label37", 272, 209, 54, 20, "Folds H", align::left),
        row_label("Label38", 372, 209, 17, 20, "V", align::left),
        row_field("plate_desc", 487, 324, 315, 22, {}, align::left),
        row_field("job_desc", 487, 299, 315, 22, {}, align::left),

        // The third batch: descriptions, plate, sheet marks, colours, scales, OPA.
        row_label("Label39", 446, 324, 37, 20, "Plate").color(plate_green),
        row_label("Label40", 446, 299, 37, 20, "Job").color(job_green),
        row_box("equal_margins", 665, 96, 111, 20, "Equal Margins").hidden(),
        row_field("plate_desc_size", 805, 324, 40, 22, "36"),
        row_field("job_desc_size", 805, 299, 40, 22, "10"),
        row_label("Label41", 71, 84, 88, 20, "Plate Size"),
        row_menu("plate_names", 164, 83, 164, 20),
        row_label("plate_label", 335, 83, 124, 20, {}, align::left),
        row_box("top_strip", 723, 275, 111, 20, "Top Color Strip"),
        row_label("Label42", 522, 349, 242, 20, "[filename], [page], [date] for substitution", align::centre)
            .form_font(note_size),
        on_tab(record(kind::push_button, "PushButton7", 765, 372, 80, 20).caption("Load Desc.")),
        on_tab(record(kind::push_button, "PushButton6", 765, 348, 80, 20).caption("Save Desc.")),
        row_box("side_lay", 171, 330, 118, 20, "Side Lay Marks", true),
        row_box("sheet_centre", 273, 272, 169, 20, "Sheet Centre Mark").hidden(),
        row_box("sheet_outline", 60, 330, 104, 20, "Sheet Outline"), // its caption needs 4 more than 100 gives
        row_field("job_color", 268, 300, 60, 22, "0 0 0 1", align::left).hidden(),
        row_menu("job_color_picker", 164, 300, 97, 20, eight_colours(), 0),
        row_label("Label43", 52, 300, 105, 20, "Job ID Color"),
        row_field("scale_x", 584, 168, 60, 22).hidden(),
        row_field("scale_y", 684, 168, 60, 22).hidden(),
        row_label("Label44", 505, 168, 68, 20, "Scale X").hidden(),
        row_unit_label(10, 649, 169).hidden(),
        row_box("percent", 757, 169, 55, 20, "%").hidden(),
        row_field("no_pg", 637, 66, 41, 22).hidden(),
        row_box("fit_page", 580, 68, 58, 18, "Fit to").hidden(),
        row_label("Label45", 683, 66, 46, 20, "sheet", align::left).hidden(),
        row_box("opa", 71, 399, 56, 20, "OPA"),
        row_field("s_margin", 154, 448, 40, 22, "3"),
        row_field("t_margin", 155, 473, 40, 22, "13.5"),
        row_label("opalabel1", 68, 448, 78, 20, "Side Margin"),

        // The fourth batch: OPA, register mark, packing boxes, then the window's own controls.
        row_label("opalabel2", 68, 473, 78, 20, "Top Margin"),
        row_unit_label(6, 200, 449),
        row_unit_label(7, 200, 473),
        row_field("w_margin", 155, 498, 40, 22, "2"),
        row_label("opalabel3", 66, 498, 80, 20, "White Margin"),
        row_unit_label(8, 200, 498),
        row_box("lmark", 139, 399, 76, 20, "L Marks"),
        row_field("opa_dia", 155, 422, 40, 22, "4"),
        row_label("opalabel4", 69, 422, 78, 20, "OPA Dia"),
        row_unit_label(9, 201, 423),
        row_box("fit_to_page", 747, 123, 95, 18, "Fit to Page").hidden(),
        row_unit_label(11, 690, 275),
        row_box("r_mark", 487, 275, 160, 20, "Side Reg. Mark Offset"),
        row_field("r_offset", 648, 275, 37, 22, {}, align::left),
        row_box("width_wise", 455, 372, 96, 20, "Width Wise"),
        row_box("reverse", 560, 372, 76, 20, "Reverse"),
        row_box("auto_rotate", 680, 404, 100, 20, "Auto Rotate").hidden(),
        row_box("cut_stack", 680, 427, 100, 20, "Cut && Stack").hidden(),
        row_box("repeat", 692, 499, 100, 20, "Repeat").hidden(),
        row_box("page_wise", 692, 523, 100, 20, "Page Wise").hidden(),
        row_box("duplex", 345, 395, 100, 20, "Duplex"),
        row_box("back", 275, 395, 100, 20, "Back").hidden(),
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
        record(kind::push_button, "script_button", 46, 10, 80, 20).caption("SCRIPT").hidden(),
    };
    return rows;
}

} // namespace imposition

// The form of the gang window, row for row: window-level controls first, then the
// controls of the one tab. Positions are window coordinates, also for the controls on
// the tab and for the progress bar inside the action button.
#include "imposition/gang/gang_window.h"

#include "imposition/common/tool_form.h"

namespace imposition {

namespace {

using ui::align;
using ui::kind;
using ui::record;
using namespace form;

const QColor dark_green(0, 138, 57);
constexpr int note_size = 10;
constexpr int drop_note_size = 11;
constexpr int opa_field_width = 48;

ui::control_record row_unit_label(int index, int l, int t)
{
    return row_label("unit_label", l, t, 31, 20, "mm", align::left).member(index);
}

} // namespace

const std::vector<ui::control_record>& gang::layout()
{
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::push_button, "script_button", 46, 10, 80, 20).caption("SCRIPT").hidden(),
        record(kind::tab_panel, "TabPanel1", 46, 23, 800, 525).items({"IMPOSE GANG PRINTING"}).selected(0),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),

        // Run area.
        on_tab(
            record(kind::bevel_button, "action_button", 252, 452, 396, 78).caption("Impose Gang Printing").no_focus()),
        record(kind::progress_bar, "progress", 263, 504, 374, 20).range(0, 100, 0).inside("action_button"),
        row_label("Label1", 237, 422, 100, 20, "PDF Filename"),
        row_field("pdf_file", 349, 422, 299, 22, {}, align::left).disabled(),
        row_label("Label11", 240, 528, 420, 19,
                  "Drop pdf files into the above button or Click the button to select pdf files", align::centre)
            .form_font(drop_note_size),

        // Hidden unit menu.
        row_label("Label2", 110, 59, 39, 20, "Units").hidden(),
        row_menu("unit", 161, 58, 130, 20, {"Change Units to", "mm", "in", "cm"}, 0).hidden(),

        // Plate, sheet presets, sheet and print size.
        row_label("Label41", 62, 88, 88, 20, "Plate Size"),
        row_menu("plate_names", 164, 88, 164, 20),
        row_label("plate_label", 337, 88, 124, 20, {}, align::left),
        row_label("Label35", 63, 115, 88, 20, "Sheet Size"),
        row_menu("set_names", 164, 114, 164, 20),
        row_box("auto", 337, 116, 120, 18, "Auto Sheet Size"),
        row_label("Label34", 86, 146, 68, 20, "Sheet Size"),
        row_field("sh_wd", 164, 146, 60, 22, "320.00"),
        row_unit_label(0, 228, 146),
        row_field("sh_ht", 265, 146, 60, 22, "475.00"),
        on_tab(record(kind::bevel_button, "BevelButton1", 340, 146, 57, 22).caption("Switch").no_focus()),
        row_label("Label32", 86, 177, 68, 20, "Print Size"),
        row_field("prt_wd", 164, 177, 60, 22, "315.00"),
        row_unit_label(1, 228, 177),
        row_field("prt_ht", 265, 177, 60, 22, "450.00"),

        // Bleed and cut marks.
        row_label("Label30", 86, 209, 68, 20, "Bleed"),
        row_field("bleed", 164, 209, 60, 22, "0.00"),
        row_unit_label(2, 228, 209),
        row_label("Label37", 263, 209, 54, 20, "Folds H", align::left),
        row_field("fold_h", 321, 209, 40, 22, "0"),
        row_label("Label38", 369, 209, 17, 20, "V", align::left),
        row_field("fold_v", 387, 209, 40, 22, "0"),
        row_label("Label28", 86, 243, 68, 20, "Cut Mark"),
        row_field("bleed_length", 164, 243, 60, 22, "1.00"),
        row_unit_label(3, 228, 243),
        row_label("Label24", 263, 243, 44, 20, "offset", align::left),
        row_field("bleed_offset", 311, 243, 60, 22, "1.00"),
        row_label("Label23", 52, 275, 102, 20, "Cut Mark Color"),
        row_menu("cut_color_picker", 164, 275, 130, 20, eight_colours(), 0),
        row_field("cut_mark_color", 300, 275, 90, 22, "0 0 0 1", align::left).hidden(),
        row_label("Label43", 52, 303, 102, 20, "Job ID Color"),
        row_menu("job_color_picker", 164, 303, 130, 20, eight_colours(), 0),
        row_field("job_color", 300, 303, 90, 22, "0 0 0 1", align::left).hidden(),

        // Gutters and the margins a gang run does not use.
        row_label("Label18", 480, 201, 100, 20, "Gutter X"),
        row_field("xg", 589, 201, 50, 22, "0"),
        row_unit_label(4, 708, 201),
        row_label("Label16", 641, 201, 12, 20, "Y", align::left),
        row_field("yg", 655, 201, 50, 22, "0"),
        row_label("Label15", 480, 229, 100, 20, "Margin Left"),
        row_field("left_margin", 589, 229, 50, 22),
        row_unit_label(5, 708, 229),
        row_label("Label13", 641, 229, 12, 20, "B", align::left),
        row_field("bottom_margin", 655, 229, 50, 22),
        row_label("Label12", 560, 251, 160, 20, "Leave blank to centre", align::centre).form_font(note_size),

        // Hidden grid controls, kept for the script record.
        row_box("fit_page", 480, 88, 60, 20, "Fit to").hidden(),
        row_field("no_pg", 545, 88, 40, 22).hidden(),
        row_label("Label45", 590, 88, 50, 20, "sheet", align::left).hidden(),
        row_box("centre_page", 480, 112, 180, 20, "Center Individual page").hidden(),
        row_box("equal_margins", 665, 112, 120, 20, "Equal Margins").hidden(),
        row_label("Label20", 480, 140, 40, 20, "Rows").hidden(),
        row_field("rows", 525, 140, 40, 22).hidden(),
        row_label("Label19", 570, 140, 40, 20, "Cols").hidden(),
        row_field("columns", 615, 140, 40, 22).hidden(),
        row_label("Label21", 480, 163, 180, 20, "Leave blank to maximize", align::left).hidden(),
        row_box("fit_to_page", 665, 140, 100, 20, "Fit to Page").hidden(),
        row_label("Label44", 480, 175, 60, 20, "Scale X").hidden(),
        row_field("scale_x", 545, 175, 40, 22).hidden(),
        row_unit_label(10, 590, 175).hidden(),
        row_field("scale_y", 625, 175, 40, 22).hidden(),
        row_box("percent", 670, 175, 40, 20, "%").hidden(),
        row_box("cut_stack", 665, 88, 120, 20, "Cut && Stack").hidden(),

        // Sheet marks.
        row_box("sheet_outline", 480, 275, 130, 20, "Sheet Outline"),
        row_box("side_lay", 620, 275, 130, 20, "Side Lay Marks", true),
        row_box("sheet_centre", 620, 323, 150, 20, "Sheet Centre Mark").hidden(),
        row_box("r_mark", 480, 299, 160, 20, "Side Reg. Mark Offset"),
        row_field("r_offset", 645, 299, 50, 22),
        row_unit_label(11, 699, 299),
        row_box("top_strip", 480, 323, 130, 20, "Top Color Strip"),

        // Descriptions.
        row_label("Label40", 52, 333, 37, 20, "Job").color(dark_green),
        row_field("job_desc", 95, 333, 315, 22, {}, align::left),
        row_field("job_desc_size", 415, 333, 40, 22, "10"),
        row_label("Label39", 52, 360, 37, 20, "Plate").color(dark_green),
        row_field("plate_desc", 95, 360, 315, 22, {}, align::left),
        row_field("plate_desc_size", 415, 360, 40, 22, "36"),
        row_label("Label42", 95, 383, 315, 20, "[filename], [page], [date] for substitution", align::centre)
            .form_font(note_size),
        on_tab(record(kind::push_button, "PushButton7", 480, 360, 80, 20).caption("Load Desc.")),
        on_tab(record(kind::push_button, "PushButton6", 570, 360, 80, 20).caption("Save Desc.")),

        // Packing and sides.
        row_box("height_wise", 480, 390, 100, 20, "Height Wise", true),
        row_box("width_wise", 585, 390, 100, 20, "Width Wise"),
        row_box("reverse", 690, 390, 80, 20, "Reverse"),
        row_box("duplex", 660, 416, 70, 20, "Duplex"),
        row_box("cut_marks", 740, 416, 95, 20, "Cut Marks", true),
        row_label("Label36", 723, 452, 97, 20, "Manual Layout", align::left),
        row_field("layout", 723, 476, 109, 22, {}, align::left),
        row_box("back", 480, 60, 60, 20, "Back").hidden(),
        row_box("inner", 545, 60, 60, 20, "Inner").hidden(),
        row_box("auto_rotate", 610, 60, 100, 20, "Auto Rotate").hidden(),
        row_box("repeat", 715, 60, 80, 20, "Repeat").hidden(),

        // OPA marks.
        row_box("opa", 63, 416, 60, 20, "OPA"),
        row_box("lmark", 130, 416, 80, 20, "L Marks"),
        row_label("opalabel4", 60, 440, 80, 20, "OPA Dia"),
        row_field("opa_dia", 150, 440, opa_field_width, 22, "4"),
        row_unit_label(9, 200, 440),
        row_label("opalabel1", 60, 464, 80, 20, "Side Margin"),
        row_field("s_margin", 150, 464, opa_field_width, 22, "3"),
        row_unit_label(6, 200, 464),
        row_label("opalabel2", 60, 488, 80, 20, "Top Margin"),
        row_field("t_margin", 150, 488, opa_field_width, 22, "13.5"),
        row_unit_label(7, 200, 488),
        row_label("opalabel3", 60, 512, 80, 20, "White Margin"),
        row_field("w_margin", 150, 512, opa_field_width, 22, "2"),
        row_unit_label(8, 200, 512),
    };
    return rows;
}

} // namespace imposition

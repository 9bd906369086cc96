// The form of the n-up window, row for row: window-level controls first, then
// the controls of the one tab in the order the form draws them. Positions are
// window coordinates, also for the controls on the tab and for the progress bar
// inside the action button.
#include "imposition/nup/ups_window.h"

#include "core/length_fields.h"
#include "imposition/common/tool_form.h"

namespace imposition {

namespace {

using ui::align;
using ui::kind;
using ui::record;
using namespace form;

// Colours the "Job" and "Plate" captions of the two description rows and no other control in the
// table. The three numbers are red, green and blue from 0 to 255.
const QColor dark_green(0, 138, 57);

// The notes' sizes in the form's points (drawn in proportion to the system font).
constexpr int note_size = 10;
// Sets the sentence below the action button, while the three other notes use the 10 points above.
// The boxes of these notes are cut close to their text, so a larger size here, or a longer
// sentence, means widening the row as well. When a row is widened, its left edge has to move by
// half the added width to keep the note centred.
constexpr int drop_note_size = 11;

// Makes one of the twelve unit labels. They share one name and differ by index, so an index may be
// used once, and the number rather than the position in the table tells which field a label
// belongs to. The numbers do not run down the window: 10 stands beside opa_dia at the top of the
// OPA fields, then come 7, 8 and 9 for the three margins below it. Label 7 starts at 195, just
// right of s_margin, which covers 150 to 190.
ui::control_record row_unit_label(int index, int l, int t, align a)
{
    // The width of 31 fits the narrowest gap between two paired fields. Label 1 starts at 231 and
    // ends at 262, and prt_ht begins at 263, so a wider label would run into that field. The text
    // "mm" matches the starting values in the table, such as the 320.00 by 475.00 sheet, so a
    // different starting unit needs those numbers converted too.
    return row_label("unit_label", l, t, 31, 20, "mm", a).member(index);
}

} // namespace

// Describes every control by name, place, size and starting content, and creates none itself.
// Since positions count from the window and not from a parent, related rows must be moved
// together: the progress bar spans 263 to 637 inside a button spanning 252 to 648, and shifting
// the button alone would leave the bar behind. Rows marked reaches_panel_edge end exactly at the
// tab panel's right edge, 50 + 800 = 850, as 729 + 121 does for top_strip and 770 + 80 for Save
// Desc.; a change to the panel's width affects them.
const std::vector<ui::control_record>& ups::layout()
{
    // Built on the first call and kept for the rest of the run, so helpers such as eight_colours()
    // run only once for this table. It holds starting values alone: being const and shared by all
    // callers, it cannot carry what a user has typed or ticked. In captions such as "Work && Turn"
    // the ampersand is doubled because Qt takes a single one in a button's text as the mark of a
    // shortcut key.
    static const std::vector<ui::control_record> rows = {
        // Window-level controls.
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        record(kind::tab_panel, "TabPanel1", 50, 29, 800, 525).items({"MULTIPLE COPIES"}).selected(0),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),

        // Run area.
        on_tab(record(kind::bevel_button, "action_button", 252, 452, 396, 78).caption("Impose Pages").no_focus()),
        record(kind::progress_bar, "progress", 263, 504, 374, 20).range(0, 100, 0).inside("action_button"),
        row_label("Label1", 237, 420, 100, 20, "PDF Filename"),
        row_field("pdf_file", 349, 420, 299, 22, {}, align::left).disabled(),
        // The note reaches a little past its place in the form, centred on it, so that
        // its sentence shows in full at its size.
        row_label("Label11", 250, 533, 400, 20,
                  "Drop pdf files into the above button or Click the button to select pdf files", align::centre)
            .form_font(drop_note_size),

        // Hidden unit menu.
        row_label("Label2", 110, 59, 39, 20, "Units").hidden(),
        row_menu("unit", 161, 58, 130, 20, {"Change Units to", "mm", "in", "cm"}, 0).hidden(),

        // Presets, sheet size and print size.
        row_label("Label36", 62, 88, 88, 20, "Plate Size"),
        row_menu("plate_names", 164, 92, 164, 20),
        row_label("plate_label", 337, 88, 124, 20, {}, align::left),
        row_label("Label33", 63, 115, 88, 20, "Sheet Size"),
        row_menu("set_names", 161, 114, 164, 20),
        row_box("auto", 337, 116, 120, 18, "Auto Sheet Size"),
        row_label("Label32", 86, 147, 68, 20, "Sheet Size"),
        row_field("sh_wd", 164, 147, 65, 22, "320.00"),
        row_field("sh_ht", 265, 147, 65, 22, "475.00"),
        on_tab(record(kind::bevel_button, "BevelButton1", 340, 147, 57, 22).caption("Switch").no_focus()),
        row_label("Label30", 86, 181, 68, 20, "Print Size"),
        row_field("prt_wd", 164, 178, 65, 22, "315.00"),
        row_field("prt_ht", 263, 178, 65, 22, "450.00"),
        row_box("flexible_height", 337, 178, 122, 20, "Flexible Height"),

        // Bleed, cut marks, folds and spine.
        row_label("Label28", 52, 212, 100, 20, "Bleed"),
        row_field("bleed", 164, 210, 50, 22, "0.00"),
        row_label("Label34", 263, 210, 54, 20, "Folds H", align::left),
        row_field("fold_h", 321, 210, 40, 22, "0"),
        row_label("Label35", 369, 210, 17, 20, "V", align::left),
        row_field("fold_v", 387, 210, 40, 22, "0"),
        row_label("Label26", 73, 247, 81, 20, "Cut Mark"),
        row_field("bleed_length", 164, 244, 50, 22, "1.00"),
        row_field("bleed_offset", 263, 244, 50, 22, "1.00"),
        row_label("Label24", 318, 245, 40, 20, "offset", align::left),
        row_label("Label43", 367, 245, 40, 20, "Spine", align::left),
        row_field("spine", 407, 246, 40, 22),

        // Grid, scaling, gutters, margins and centring.
        row_label("Label41", 454, 72, 86, 20, "Centre Page"),
        row_box("c_hor", 547, 72, 49, 20, "Hor."),
        row_box("c_ver", 599, 72, 49, 20, "Ver."),
        row_box("equal_margins", 662, 72, 114, 20, "Equal Margins"),
        row_label("Label21", 569, 94, 157, 20, "Leave blank to maximize", align::centre).form_font(note_size),
        row_label("Label20", 489, 114, 68, 20, "Rows"),
        row_field("rows", 568, 114, 60, 22),
        row_label("Label19", 636, 114, 31, 20, "Cols", align::left),
        row_field("columns", 670, 114, 60, 22),
        row_box("fit_page", 741, 115, 95, 18, "Fit to Page"),
        row_label("Label42", 489, 146, 68, 20, "Scale X"),
        row_field("scale_x", 568, 146, 60, 22),
        row_field("scale_y", 668, 146, 60, 22),
        row_box("percent", 741, 147, 55, 20, "%"),
        row_label("Label18", 457, 179, 100, 20, "Gutter X"),
        row_field("xg", 569, 179, 60, 22),
        row_field("yg", 668, 179, 60, 22),
        row_label("Label16", 735, 179, 37, 21, "Y", align::left),
        row_label("Label15", 478, 210, 81, 20, "Margin Left"),
        row_field("left_margin", 569, 210, 60, 22),
        row_field("bottom_margin", 668, 210, 60, 22),
        row_label("Label13", 736, 210, 52, 20, "Bottom", align::left),
        row_label("Label12", 572, 233, 157, 20, "Leave blank to centre", align::centre).form_font(note_size),

        // Unit labels beside the length fields.
        row_unit_label(0, 231, 147, align::centre),
        row_unit_label(1, 231, 178, align::centre),
        row_unit_label(2, 219, 211, align::centre),
        row_unit_label(3, 222, 245, align::centre),
        row_unit_label(4, 633, 179, align::centre),
        row_unit_label(5, 633, 210, align::centre),
        row_unit_label(6, 633, 147, align::centre),
        row_unit_label(7, 195, 443, align::left),
        row_unit_label(8, 195, 467, align::left),
        row_unit_label(9, 195, 492, align::left),
        row_unit_label(10, 195, 417, align::left),
        row_unit_label(11, 687, 260, align::left),

        // Sheet marks and mark colours.
        row_label("Label23", 52, 275, 102, 20, "Cut Mark Color"),
        row_menu("cut_color_picker", 164, 275, 97, 20, eight_colours(), 0),
        row_box("sheet_centre", 263, 277, 154, 20, "Sheet Centre Mark"),
        row_label("Label40", 52, 307, 105, 20, "Job ID Color"),
        row_menu("job_color_picker", 164, 307, 97, 20, eight_colours(), 0),
        row_field("job_color", 268, 307, 60, 22, "0 0 0 1", align::left).hidden(),
        row_field("cut_mark_color", 337, 307, 60, 22, "0 0 0 1", align::left).hidden(),
        row_box("sheet_outline", 60, 335, 104, 20, "Sheet Outline"), // its caption needs 4 more than 100 gives
        row_box("side_lay", 170, 335, 121, 20, "Side Lay Marks"),
        row_box("align_gripper", 298, 335, 121, 20, "Align to Gripper"),

        // Side registration mark and top strip.
        row_box("r_mark", 485, 260, 160, 20, "Side Reg. Mark Offset"),
        row_field("r_offset", 646, 260, 37, 22, {}, align::left),
        row_box("top_strip", 729, 260, 121, 20, "Top Color Strip").reaches_panel_edge(),

        // Job and plate descriptions.
        row_label("Label38", 443, 285, 37, 20, "Job").color(dark_green),
        row_field("job_desc", 489, 285, 182, 22, {}, align::left),
        row_menu("job_location", 684, 288, 114, 20, {"Right Bottom", "Bottom Right"}, 0),
        row_field("job_desc_size", 807, 285, 40, 22, "10"),
        // The note needs 255 pixels at 10 points, where the form gives 242: 256 keeps its
        // centre.
        row_label("Label39", 518, 306, 254, 20, "[filename], [page], [pageof], [date] for substitution", align::centre)
            .form_font(note_size),
        row_label("Label37", 443, 326, 37, 20, "Plate").color(dark_green),
        row_field("plate_desc", 489, 326, 315, 22, {}, align::left),
        row_field("plate_desc_size", 807, 326, 40, 22, "36"),
        // Save Desc. reaches the tab panel's right edge, as in the form.
        on_tab(record(kind::push_button, "PushButton7", 681, 353, 80, 20).caption("Load Desc.")),
        on_tab(record(kind::push_button, "PushButton6", 770, 353, 80, 20).caption("Save Desc.").reaches_panel_edge()),

        // Printing-mode options.
        row_box("flip_back", 335, 360, 113, 20, "Flip Back Side"),
        row_box("head", 464, 360, 100, 20, "Head-Head"),
        row_box("rotate_alternate", 572, 360, 95, 20, "Rotate Alt."),
        row_box("mixed", 221, 385, 109, 21, "Mixed Layout"),
        row_box("duplex", 335, 385, 68, 20, "Duplex", true),
        row_box("auto_rotate", 412, 385, 100, 20, "Auto Rotate", true),
        row_box("cut_marks", 520, 385, 89, 20, "Cut Marks", true),
        row_box("inner", 616, 385, 64, 20, "Inner"),
        row_box("turn", 695, 385, 106, 20, "Work && Turn"),
        row_box("tumble", 695, 410, 121, 20, "Work && Tumble"),
        row_box("fill_blanks", 695, 435, 100, 20, "Fill Blanks"),
        row_label("cg_label", 678, 461, 76, 21, "Centre Gap"),
        row_field("cg", 763, 460, 60, 22),

        // OPA marks.
        row_box("toyo", 63, 367, 56, 20, "Toyo"),
        row_box("rect", 137, 367, 88, 20, "Rectangle"),
        row_box("lmark", 63, 392, 74, 20, "L Marks"),
        row_box("circle", 137, 392, 56, 20, "Circle"),
        row_label("opalabel4", 63, 416, 78, 20, "OPA Dia"),
        row_field("opa_dia", 150, 416, 40, 22),
        row_label("opalabel1", 62, 442, 78, 20, "Side Margin"),
        row_field("s_margin", 150, 442, 40, 22),
        row_label("opalabel2", 62, 468, 78, 20, "Top Margin"),
        row_field("t_margin", 150, 467, 40, 22),
        row_label("opalabel3", 60, 492, 80, 20, "White Margin"),
        row_field("w_margin", 150, 492, 40, 22),
        row_box("place_template", 62, 526, 126, 20, "Place Template", true),
    };
    // Hands out a reference to the one table, which stays valid after the call because the table
    // is static. Callers get the same object each time and have to copy it before altering a row.
    return rows;
}

} // namespace imposition

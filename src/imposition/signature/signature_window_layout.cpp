// The form of the signature window, row for row: window-level controls first, then the
// controls of the one tab. Positions are window coordinates, also for the controls on
// the tab and for the progress bar inside the action button.
#include "imposition/signature/signature_window.h"

#include "imposition/common/tool_form.h"

namespace imposition {

namespace {

using ui::align;
using ui::kind;
using ui::record;

// Red, green and blue, each from 0 to 255. In this layout only the "Job" and "Plate" captions,
// Label38 and Label37, take this colour, which sets them apart as the headings of the two
// description rows; the other labels keep the colour their helper gives them.
const QColor dark_green(0, 138, 57);

using form::on_tab;
using form::row_box;
using form::row_field;
using form::row_label;
using form::row_menu;

// Builds the unit captions that stand behind number fields. Only the corner varies; the size is
// fixed at 31 by 20, so the caller must leave room for it. For the sheet width, sh_wd runs from
// 164 to 229, the caption from 231 to 262, and sh_ht starts at 265. The callers pass a top one
// lower than the field's, 139 against 138, and the indexes 0 to 3 once each: sheet size, print
// size, bleed and cut mark.
ui::control_record row_unit_label(int index, int l, int t)
{
    // These captions all carry the same control name, so the member index is what tells them
    // apart; a new one needs an index not yet taken. The text is only the starting one, and it has
    // to agree with the unit in which the starting sizes below are written, such as "320.00" by
    // "475.00" for the sheet.
    return row_label("unit_label", l, t, 31, 20, "mm", align::centre).member(index);
}

using form::eight_colours;

} // namespace

// Gives the window's controls as data, one record each. Plain records come from record(), on_tab()
// wraps those that belong to the tab, and the row_ helpers make the labels, fields, boxes and
// menus. Since tab controls keep window coordinates, moving TabPanel1 from its corner at 50, 20
// means shifting each of their rows by the same amount. The progress bar follows the same rule: it
// spans 263 to 637 inside a button spanning 252 to 648, leaving 11 on either side, so the two must
// move together.
const std::vector<ui::control_record>& signature::layout()
{
    // Built on the first call and kept, so later calls cost nothing; the language guarantees a
    // single construction even when threads call at once. The names serve as keys, so renaming one
    // here also affects whatever looks it up. Some starting texts carry meaning: job_desc holds
    // markers of the kind that replace_description_markers fills for each side, where side 3 of
    // a.pdf gives "a.pdf Plate : 2 Front", because (3 + 1) / 2 is 2 and 3 is odd.
    static const std::vector<ui::control_record> rows = {
        // Window-level controls.
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        // Shown: pressed by hand it runs the tool on the program's input files and closes.
        record(kind::push_button, "script_button", 50, 0, 80, 18).caption("SCRIPT"),
        record(kind::tab_panel, "TabPanel1", 50, 20, 800, 525).items({"FOLDED SIGNATURES"}).selected(0),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),

        // Run area.
        on_tab(record(kind::bevel_button, "action_button", 252, 440, 396, 74)
                   .caption("Impose Folded Signatures")
                   .no_focus()),
        record(kind::progress_bar, "progress", 263, 488, 374, 20).range(0, 100, 0).inside("action_button"),
        row_label("Label1", 237, 410, 100, 20, "PDF Filename"),
        row_field("pdf_file", 349, 410, 299, 22, {}, align::left).disabled(),
        row_box("add_blanks", 656, 470, 185, 20, "Add blank pages at end"),
        row_label("Label11", 240, 518, 420, 20,
                  "Drop pdf files into the above button or Click the button to select pdf files", align::centre)
            .form_font(11),

        // Hidden unit menu.
        row_label("Label2", 62, 52, 88, 20, "Units").hidden(),
        row_menu("unit", 164, 52, 130, 20, {"Change Units to", "mm", "in", "cm"}, 0).hidden(),

        // Plate, sheet and print size.
        row_label("Label36", 62, 80, 88, 20, "Plate Size"),
        row_menu("plate_names", 164, 80, 164, 20),
        row_label("plate_label", 337, 80, 100, 20, {}, align::left),
        row_label("Label34", 62, 108, 88, 20, "Sheet Size"),
        row_menu("set_names", 164, 108, 164, 20),
        row_label("Label39", 62, 138, 88, 20, "Sheet Size"),
        row_field("sh_wd", 164, 138, 65, 22, "320.00").disabled(),
        row_unit_label(0, 231, 139),
        row_field("sh_ht", 265, 138, 65, 22, "475.00").disabled(),
        on_tab(record(kind::bevel_button, "BevelButton1", 340, 138, 57, 22).caption("Switch").no_focus()),
        row_label("Label30", 62, 168, 88, 20, "Print Size").hidden(),
        row_field("prt_wd", 164, 168, 65, 22, "315.00").hidden(),
        row_unit_label(1, 231, 169).hidden(),
        row_field("prt_ht", 265, 168, 65, 22, "450.00").hidden(),

        // Bleed, cut marks and colours.
        row_label("Label28", 62, 198, 88, 20, "Bleed"),
        row_field("bleed", 164, 198, 50, 22, "0.00"),
        row_unit_label(2, 219, 199),
        row_label("Label26", 62, 228, 88, 20, "Cut Mark"),
        row_field("bleed_length", 164, 228, 50, 22, "1.00"),
        row_unit_label(3, 219, 229),
        row_field("bleed_offset", 263, 228, 50, 22, "1.00"),
        row_label("Label24", 318, 229, 40, 20, "offset", align::left),
        row_label("Label23", 52, 260, 102, 20, "Cut Mark Color"),
        row_menu("cut_color_picker", 164, 260, 97, 20, eight_colours(), 0),
        row_field("cut_mark_color", 268, 260, 60, 22, "0 0 0 1", align::left).hidden(),
        row_label("Label40", 52, 290, 102, 20, "Sec. Mark Color"),
        row_menu("sec_color_picker", 164, 290, 97, 20, eight_colours(), 0),
        row_field("sec_color", 268, 290, 60, 22, "0 0 0 1", align::left).hidden(),
        row_box("draw_sheet", 164, 318, 140, 20, "Sheet Reference"),
        on_tab(record(kind::text_area, "template", 62, 345, 40, 20).hidden()),

        // The template.
        on_tab(record(kind::push_button, "load_from", 660, 52, 85, 20).caption("Load from")),
        on_tab(record(kind::push_button, "save_as", 755, 52, 85, 20).caption("Save as")),
        on_tab(record(kind::push_button, "join_button", 450, 80, 90, 20).caption("Save Join").hidden()),
        row_menu("signature_type", 550, 80, 290, 20),
        row_label("Label21", 450, 108, 40, 20, "Sides"),
        row_field("sides", 494, 108, 40, 22).locked().no_tab_stop(),
        row_label("Label20", 540, 108, 40, 20, "Rows"),
        row_field("rows", 584, 108, 40, 22).locked().no_tab_stop(),
        row_label("Label19", 630, 108, 40, 20, "Cols"),
        row_field("columns", 674, 108, 40, 22).locked().no_tab_stop(),
        row_label("Label41", 720, 108, 50, 20, "Pages"),
        row_field("sec_pages", 774, 108, 50, 22).locked().no_tab_stop(),
        row_box("last_section", 774, 134, 60, 20, "Last"),
        row_label("page_order_label", 450, 134, 100, 20, "Page Order", align::left),
        row_label("page_order_help_label", 450, 154, 300, 18, "One line per side", align::left).font(9),
        on_tab(record(kind::text_area, "custom", 450, 174, 290, 70).locked()),
        on_tab(record(kind::push_button, "copy_to_custom", 540, 198, 110, 20).caption("Copy to Custom")),
        row_label("Label42", 750, 176, 90, 20, "Odd Section", align::left),
        row_field("odd_section", 750, 198, 50, 22, {}, align::left).no_tab_stop(),
        row_label("Label43", 750, 222, 95, 20, "e.g M or L or 3", align::left).form_font(10),

        // Section gap, registration mark and strip.
        row_label("Label33", 440, 252, 120, 20, "Section Gap  Hor"),
        row_field("h_gap", 564, 252, 50, 22).no_tab_stop(),
        row_label("Label31", 618, 252, 30, 20, "Ver", align::left),
        row_field("v_gap", 650, 252, 50, 22).no_tab_stop(),
        row_box("align_gripper", 710, 252, 130, 20, "Align to Gripper"),
        row_box("r_mark", 450, 280, 125, 20, "Side Reg. Mark"),
        row_field("r_offset", 578, 280, 50, 22, "3.00"),
        row_box("top_strip", 710, 280, 130, 20, "Top Color Strip"),

        // Job and plate descriptions.
        row_label("Label38", 440, 310, 40, 20, "Job").color(dark_green),
        row_field("job_desc", 484, 310, 310, 22, "[filename] Plate : [pagefb]", align::left),
        row_field("job_desc_size", 800, 310, 40, 22, "6"),
        row_label("Label37", 440, 338, 40, 20, "Plate").color(dark_green),
        row_field("plate_desc", 484, 338, 310, 22, {}, align::left),
        row_field("plate_desc_size", 800, 338, 40, 22, "36"),

        // The row of mark boxes.
        row_box("cut_marks", 62, 372, 95, 20, "Cut Marks", true),
        row_box("inner", 160, 372, 64, 20, "Inner", true),
        row_box("pageno", 228, 372, 64, 20, "Page"),
        row_label("Label44", 296, 372, 70, 20, "Sec.Mark"),
        row_field("sec_width", 370, 371, 110, 22, {}, align::left).no_tab_stop(),
        row_box("side_lay", 490, 372, 125, 20, "Side Lay Marks"),
        on_tab(record(kind::push_button, "PushButton7", 755, 366, 85, 20).caption("Load Desc.")),
        on_tab(record(kind::push_button, "PushButton6", 755, 390, 85, 20).caption("Save Desc.")),
    };
    // The reference stays valid until the program's static objects are destroyed, so callers may
    // keep it without copying. They all share this one list and can't change it through the
    // reference; state that belongs to one window, such as typed text or a control being shown,
    // has to live elsewhere.
    return rows;
}

} // namespace imposition

// The form of the IMPOSE LABELS window, row for row, in the order the form creates them
// (also the keyboard order): the tab and its controls, then the window's own. Positions are window
// coordinates, also for the controls on the tab and for the progress bar inside the
// action button.
#include "imposition/labels/labels_window.h"

namespace imposition {

namespace {

using ui::align;
using ui::kind;
using ui::record;

// Makes the control a child of TabPanel1 by name. The panel's own record must therefore keep that
// name; in layout() it stands ahead of every record passed through here.
ui::control_record on_tab(ui::control_record r)
{
    return r.inside("TabPanel1", 1);
}

// Right alignment is the default so that the text ends just before the control it describes:
// Label32 starts at 425 and is 68 wide, so it ends at 493, and sh_wd begins at 503. Label35 passes
// centre instead.
ui::control_record caption(const QString& name, int l, int t, int w, const QString& text, align a = align::right)
{
    return on_tab(record(kind::label, name, l, t, w, 20).caption(text).align(a));
}

// The text is what the field starts with. Without it the record gives an empty field, as for xg
// and yg, while sh_wd starts with "320.00".
ui::control_record field(const QString& name, int l, int t, int w, const QString& text = {})
{
    return on_tab(record(kind::text_field, name, l, t, w, 22).caption(text).align(align::right));
}

// These labels all share one name, so the index alone tells them apart, and
// labels::unit_label(index) looks them up by the same pair. Each index from 0 to 5 is used once;
// they need not follow the order of the rows, where 5 comes first.
ui::control_record unit(int index, int l, int t, int w, align a = align::centre)
{
    return on_tab(record(kind::label, "unit_label", l, t, w, 20).member(index).caption("mm").align(a));
}

// For push buttons on the tab only: HELP and SCRIPT stand outside it and are built from record()
// directly.
ui::control_record button(const QString& name, int l, int t, int w, const QString& text)
{
    return on_tab(record(kind::push_button, name, l, t, w, 20).caption(text));
}

} // namespace

// The names in these rows are the strings the accessors of the class look up, so a control must be
// renamed in both places.
const std::vector<ui::control_record>& labels::layout()
{
    // Built once, on the first call, and shared by later ones. The file_list row must agree with
    // the column enum: six widths, and five tabs in the caption that make six headings. The last,
    // path_column, has an empty heading and width 0, so the path is kept in the row without being
    // seen. The progress bar spans 263 to 637 across and 511 to 531 down, within the action
    // button's 252 to 648 and 462 to 540.
    static const std::vector<ui::control_record> rows = {
        record(kind::tab_panel, "TabPanel1", 50, 23, 800, 525).items({"IMPOSE LABELS"}),
        on_tab(record(kind::bevel_button, "action_button", 252, 462, 396, 78).caption("Impose Labels").no_focus()),
        record(kind::progress_bar, "progress", 263, 511, 374, 20).range(0, 100, 0).hidden().inside("action_button"),
        on_tab(record(kind::list_box, "file_list", 198, 302, 500, 100)
                   .caption("Files to impose\tRepeat\tWidth\tHeight\tRotate\t")
                   .columns(6, "257,50,65,65,46,0")
                   .accepts({"pdf"})),
        button("PushButton1", 746, 350, 30, "-"),
        button("PushButton2", 704, 350, 30, "^"),
        button("PushButton3", 704, 378, 30, "v"),
        button("PushButton4", 317, 270, 267, "Select files to impose"),
        button("PushButton5", 592, 270, 30, "C"),
        field("total_width", 504, 409, 70),
        caption("Label1", 392, 409, 100, "Total Width"),
        unit(5, 579, 410, 28, align::left),
        field("sh_wd", 503, 81, 65, "320.00"),
        caption("Label32", 425, 81, 68, "Sheet Size"),
        on_tab(record(kind::popup_menu, "set_names", 249, 80, 164, 20)),
        caption("Label33", 151, 81, 88, "Sheet Name"),
        on_tab(record(kind::bevel_button, "BevelButton1", 679, 81, 57, 22).caption("Switch").no_focus()),
        unit(0, 570, 81, 31),
        field("sh_ht", 604, 81, 65, "475.00"),
        field("yg", 507, 137, 60),
        field("bottom_margin", 507, 171, 60),
        field("bleed", 221, 136, 50, "0.00"),
        caption("Label28", 158, 138, 51, "Bleed"),
        unit(1, 276, 137, 31),
        caption("Label18", 315, 137, 86, "X & Y Gutter"),
        unit(2, 472, 137, 31),
        caption("Label15", 257, 171, 146, "Left & Bottom Margin"),
        unit(3, 472, 171, 31),
        field("left_margin", 408, 171, 60),
        field("xg", 408, 137, 60),
        on_tab(record(kind::popup_menu, "row_align", 696, 137, 88, 20)
                   .items({"Top", "Centre", "Bottom", "Random"})
                   .selected(0)),
        on_tab(record(kind::canvas, "pdf_canvas", 70, 302, 100, 100).no_focus()),
        on_tab(record(kind::popup_menu, "reg_mark", 221, 210, 98, 20)
                   .items({"None", "Cut Marks", "Rectangle", "Circle", "Cross Hair"})
                   .selected(0)),
        field("rm_height", 490, 210, 40),
        caption("Label19", 331, 210, 96, "Width & Height"),
        unit(4, 539, 210, 31),
        field("rm_width", 439, 210, 40),
        caption("Label20", 580, 210, 50, "Offset"),
        field("rm_offset", 635, 210, 40),
        on_tab(record(kind::popup_menu, "rm_align", 684, 210, 128, 20)
                   .items({"Die Top", "Design Top", "Die Bottom", "Design Bottom"})
                   .selected(0)),
        caption("Label21", 86, 210, 118, "Registration Mark"),
        caption("Label34", 588, 137, 100, "Row Alignment"),
        caption("Label35", 687, 187, 122, "Location", align::centre),
        on_tab(record(kind::push_button, "max_button", 704, 315, 48, 20).caption("Max").disabled()),
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
    };
    // The returned reference outlives the call only because the table is static.
    return rows;
}

} // namespace imposition

/*
 * Builds the tool's window, keeps its controls consistent with each other and reads them into a
 * rotate_settings. The constructor lays out the controls from layout(), wire() connects the
 * handlers, and open_tool() selects the starting choices. From then on the handlers carry a choice
 * in one button set over to the page list, the angle menu and what is visible. settings() reads
 * the controls through rotate_table(), with sindex, the last page button handled, as its fallback.
 */
#include "pagetools/rotate/rotate_window.h"

#include "core/page_list_fields.h"
#include "core/program_state.h"

namespace pagetools {

rotate::rotate()
    : page_tool_window({.word = "rotate",
                        .open_dialog_title = "Select PDF files to be modified",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Rotate or Flip Pages", .width = 900, .height = 600}, layout());
}

const std::vector<ui::control_record>& rotate::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    // The member number, not the row's place in the list, identifies a button: "All Pages" is
    // listed first among the sides but is member 2. sides_Action() switches on these numbers and
    // settings() casts 4 and 5 to page_set, so renumbering a button means changing both.
    static const std::vector<ui::control_record> rows = {
        help_row(),
        copyright_row(),
        record(kind::tab_panel, tab, 50, 29, 800, 525).items({"ROTATE OR FLIP PAGES"}),
        record(kind::bevel_button, "action_button", 252, 380, 396, 78).caption("Rotate Pages").no_focus().inside(tab),
        record(kind::progress_bar, "progress", 263, 433, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 340, 297, 22).disabled().inside(tab),
        record(kind::label, "Label1", 240, 340, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(252, 463, tab),
        record(kind::radio_button, "sides", 290, 210, 100, 20).member(2).caption("All Pages").selected(1).inside(tab),
        record(kind::radio_button, "sides", 510, 210, 110, 20).member(1).caption("Even Pages").inside(tab),
        record(kind::radio_button, "sides", 400, 210, 100, 20).member(0).caption("Odd Pages").inside(tab),
        record(kind::label, "Label12", 250, 170, 60, 20).caption("Rotate").align(align::right).inside(tab),
        record(kind::radio_button, "sides", 400, 240, 120, 20).member(3).caption("Select Pages").inside(tab),
        record(kind::popup_menu, "rot", 318, 168, 80, 24).items({"90", "180", "270"}).selected(0).inside(tab),
        record(kind::label, "Label13", 400, 292, 100, 20)
            .caption("e.g. 1,5-7,10")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::text_field, "ex_pages", 252, 268, 396, 22).inside(tab),
        record(kind::radio_button, "sides", 420, 170, 100, 20).member(4).caption("Landscape").inside(tab),
        record(kind::radio_button, "sides", 530, 170, 100, 20).member(5).caption("Portrait").inside(tab),
        record(kind::placard, "Placard1", 340, 80, 220, 34).inside(tab),
        record(kind::radio_button, "rotate_flip", 360, 87, 80, 20).member(0).caption("Rotate").inside("Placard1"),
        record(kind::radio_button, "rotate_flip", 460, 87, 80, 20).member(1).caption("Flip").inside("Placard1"),
        record(kind::placard, "Placard2", 340, 122, 220, 34).inside(tab),
        record(kind::radio_button, "hor_ver", 355, 129, 95, 20).member(0).caption("Horizontal").inside("Placard2"),
        record(kind::radio_button, "hor_ver", 460, 129, 90, 20).member(1).caption("Vertical").inside("Placard2"),
        timer_row(),
        record(kind::push_button, "script_button", 39, 8, 80, 20).caption("OK").hidden(),
    };
    return rows;
}

void rotate::wire()
{
    tool_window::wire();
    core::page_list::attach(ex_pages());
    // The loop bounds follow the member numbers in layout(); a button added there stays without a
    // handler until its bound grows.
    for (int i = 0; i <= 5; ++i)
        sides(i)->on_action = [this, i] { sides_Action(i); };
    for (int i = 0; i <= 1; ++i) {
        rotate_flip(i)->on_action = [this, i] { rotate_flip_Action(i); };
        hor_ver(i)->on_action = [this, i] { hor_ver_Action(i); };
    }
    ex_pages()->on_got_focus = [this] { ex_pages_GotFocus(); };
}

void rotate::open_tool()
{
    // The choices below equal the defaults of rotate_settings: all pages, rotate, horizontal.
    page_tool_window::open_tool();
    sides(0)->set_value(false);
    sides(1)->set_value(false);
    sides(2)->set_value(true);
    rotate_flip(0)->set_value(true);
    hor_ver(0)->set_value(true);
}

// Mirrors the chosen button in the page list: Even (1) writes "Even" and locks the field, while
// Select Pages (3) writes "1" and opens it for typing.
void rotate::sides_Action(int index)
{
    sindex = index;
    switch (index) {
    case 0: ex_pages()->set_text("Odd"); break;
    case 1: ex_pages()->set_text("Even"); break;
    case 3: ex_pages()->set_text("1"); break;
    case 4:
    case 5:
        // Rows count from 0, so row 2 is "270"; this replaces any angle picked before.
        rot()->set_list_index(2);
        ex_pages()->set_text("All");
        break;
    default: ex_pages()->set_text("All"); break;
    }
    // Enabling comes before focusing, since a disabled field cannot take the keyboard focus.
    ex_pages()->setEnabled(index == 3);
    if (index == 3)
        ex_pages()->focus_and_select();
}

void rotate::ex_pages_GotFocus()
{
    ex_pages()->selectAll();
}

void rotate::rotate_flip_Action(int index)
{
    const bool turning = index == 0;
    Label12()->setVisible(turning);
    rot()->setVisible(turning);
    sides(4)->setVisible(turning);
    sides(5)->setVisible(turning);
    Placard2()->setVisible(!turning);
    hor_ver(0)->setVisible(!turning);
    hor_ver(1)->setVisible(!turning);
    // Each switch to Flip starts at Horizontal, so an earlier Vertical is not kept.
    if (!turning)
        hor_ver(0)->set_value(true);
    show_resting_caption();
}

// The mode is read from flipping(), so call this after the mode has changed.
void rotate::show_resting_caption()
{
    show_stage(flipping() ? "Flip Pages" : "Rotate Pages");
}

rotate_settings rotate::settings() const
{
    rotate_settings s;
    // If this leaves sides at none while sindex is 5, the result is page_set value 5, Portrait;
    // with sindex 1 it stays none.
    toolkit::read_controls(*this, rotate_table(), s, core::pref_unit);
    // "Landscape" or "Portrait", chosen last, still picks the pages by their shape when a
    // script line has left every page button clear.
    if (s.sides == page_set::none && (sindex == 4 || sindex == 5))
        s.sides = static_cast<page_set>(sindex);
    return s;
}

} // namespace pagetools

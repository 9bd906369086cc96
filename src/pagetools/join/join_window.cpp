/*
 * Builds the Join Pages form and keeps its options consistent: facing pages, a constant last page
 * and the overlays exclude one another, and ticking one of them also resets the page text and the
 * layout. wire() hooks the handlers, open_tool() sets the starting state, and settings() reads the
 * controls through join_table() for the writer. One choice is held outside the controls: sindex,
 * the layout button acted on last. Handlers set controls that have handlers of their own, so the
 * order of the calls within them matters.
 */
#include "pagetools/join/join_window.h"

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "pagetools/common/stamp_form.h"

namespace pagetools {

join::join()
    : page_tool_window({.word = "join",
                        .open_dialog_title = "Select PDF files to be Joined",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Join Pages", .width = 900, .height = 600}, layout());
    black_after_file_by_hand = true;
}

// Rows with the same name form a group told apart by member(): hor_ver 0, 1 and 2 are Horizontal,
// Vertical and Merge, the same numbers as in join_layout. Hidden rows are needed too, since wire()
// hooks handlers to them and join_table() reads and replays them.
const std::vector<ui::control_record>& join::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    // In the order the controls are made: the tab's controls first, HELP, the notice,
    // the replay's OK button and its timer last.
    static const std::vector<ui::control_record> rows = {
        record(kind::tab_panel, tab, 50, 29, 800, 525).items({"JOIN PAGES"}),
        record(kind::bevel_button, "action_button", 252, 440, 396, 78).caption("Join Pages").no_focus().inside(tab),
        record(kind::progress_bar, "progress", 263, 493, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 412, 297, 22).disabled().inside(tab),
        record(kind::label, "Label1", 240, 412, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(252, 521, tab),
        record(kind::text_field, "jpages", 252, 100, 250, 22).inside(tab),
        record(kind::label, "Label20", 140, 100, 105, 20).caption("Join pages").align(align::right).inside(tab),
        record(kind::radio_button, "hor_ver", 330, 66, 110, 20).member(0).caption("Horizontal").selected(1).inside(tab),
        record(kind::radio_button, "hor_ver", 450, 66, 110, 20).member(1).caption("Vertical").inside(tab),
        // Labels show "&" as typed (only buttons and boxes read "&&" as one).
        record(kind::label, "Label21", 60, 132, 780, 20)
            .caption("e.g 3 for every 3 pages or 1,3,4 for joining pages 1,3 & 4 or 1,2,3;4,5,6 for joining "
                     "pages 1,2 & 3 and 4,5 & 6 or blank for joining all pages")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::text_field, "g_x", 252, 344, 60, 22).caption("0").align(align::right).inside(tab),
        record(kind::label, "Label23", 140, 344, 105, 20).caption("Gutter X,Y").align(align::right).inside(tab),
        record(kind::check_box, "constant_start", 252, 210, 300, 20)
            .caption("Join last page before each page")
            .hidden()
            .inside(tab),
        record(kind::check_box, "constant_end", 252, 232, 300, 20)
            .caption("Join last page after each page")
            .hidden()
            .inside(tab),
        record(kind::check_box, "facing", 252, 188, 130, 20).caption("Facing Pages").inside(tab),
        record(kind::check_box, "cover", 390, 188, 140, 20).caption("Cover included").inside(tab),
        record(kind::check_box, "right_left", 640, 100, 130, 20).caption("Right && Left").inside(tab),
        record(kind::check_box, "left_right", 510, 100, 125, 20).caption("Left && Right").inside(tab),
        record(kind::text_field, "bleed", 480, 344, 60, 22).caption("0").align(align::right).inside(tab),
        record(kind::label, "Label27", 430, 344, 45, 20).caption("Bleed").align(align::right).inside(tab),
        record(kind::label, "unit_label", 316, 344, 30, 20).member(0).caption("mm").inside(tab),
        record(kind::label, "unit_label", 544, 344, 30, 20).member(1).caption("mm").inside(tab),
        record(kind::text_field, "bleed_len", 670, 344, 60, 22).caption("0").align(align::right).inside(tab),
        record(kind::label, "Label28", 575, 344, 90, 20).caption("Mark Length").align(align::right).inside(tab),
        record(kind::label, "unit_label", 734, 344, 30, 20).member(2).caption("mm").inside(tab),
        record(kind::popup_menu, "stroke_color_picker", 560, 378, 130, 22).inside(tab),
        record(kind::label, "Label29", 440, 378, 115, 20).caption("Cut Mark Color").align(align::right).inside(tab),
        record(kind::text_field, "stroke_col", 700, 378, 100, 22).caption("0 0 0 1").hidden().inside(tab),
        record(kind::label, "Label22", 60, 156, 780, 20)
            .caption("You can specifiy rotation of 90,180 or 270 for a page. e.g. To rotate page 3 by 90, "
                     "specifying the page as 3R90")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::radio_button, "hor_ver", 570, 66, 90, 20).member(2).caption("Merge").hidden().inside(tab),
        record(kind::label, "Label26", 252, 320, 250, 20).caption("or 1,5-10,20").hidden().form_font(10).inside(tab),
        record(kind::label, "Label25", 510, 298, 250, 20)
            .caption("e.g. blank for all pages or Odd or Even")
            .hidden()
            .form_font(10)
            .inside(tab),
        record(kind::text_field, "mpages", 252, 298, 250, 22).hidden().inside(tab),
        record(kind::label, "Label24", 140, 298, 105, 20).caption("to pages").hidden().align(align::right).inside(tab),
        record(kind::check_box, "template_f", 600, 276, 130, 20).caption("as foreground").hidden().inside(tab),
        record(kind::check_box, "template", 252, 276, 340, 20)
            .caption("Merge last page as background")
            .hidden()
            .inside(tab),
        record(kind::check_box, "template_oe_f", 600, 254, 130, 20).caption("as foreground").hidden().inside(tab),
        record(kind::check_box, "template_oe", 252, 254, 340, 20)
            .caption("Merge last two pages as background (Odd / Even)")
            .hidden()
            .inside(tab),
        record(kind::popup_menu, "fill_color_picker", 252, 378, 130, 22).inside(tab),
        record(kind::label, "Label30", 140, 378, 105, 20).caption("Fill Color").align(align::right).inside(tab),
        record(kind::text_field, "fill_col", 805, 378, 40, 22).caption("0 0 0 1").hidden().inside(tab),
        record(kind::text_field, "g_y", 350, 344, 60, 22).caption("0").align(align::right).inside(tab),
        help_row(),
        copyright_row(),
        record(kind::push_button, "script_button", 39, 8, 80, 20).caption("OK").hidden(),
        timer_row(),
    };
    return rows;
}

void join::wire()
{
    tool_window::wire();
    // These four are the length rows of join_table(); a new length field belongs in both places.
    for (ui::text_field* f : {g_x(), g_y(), bleed(), bleed_len()})
        core::measure::attach(f);
    core::page_list::attach(mpages());
    core::color_picker::attach(stroke_color_picker());
    core::color_picker::attach(fill_color_picker());
    jpages()->on_text_change = [this] { jpages_TextChange(); };
    // The index is captured by value, because the loop variable is gone by the time a button is
    // pressed.
    for (int i = 0; i <= 2; ++i)
        hor_ver(i)->on_action = [this, i] { hor_ver_Action(i); };
    left_right()->on_action = [this] { left_right_Action(); };
    right_left()->on_action = [this] { right_left_Action(); };
    facing()->on_action = [this] { facing_Action(); };
    constant_start()->on_action = [this] { constant_start_Action(); };
    constant_end()->on_action = [this] { constant_end_Action(); };
    template_bg()->on_action = [this] { template_Action(); };
    template_f()->on_action = [this] { template_f_Action(); };
    template_oe()->on_action = [this] { template_oe_Action(); };
    template_oe_f()->on_action = [this] { template_oe_f_Action(); };
    stroke_color_picker()->on_change = [this] { stroke_color_picker_Change(); };
    fill_color_picker()->on_change = [this] { fill_color_picker_Change(); };
}

void join::open_tool()
{
    page_tool_window::open_tool();
    show_chosen_pages(false);
    // The rows are made with "mm"; the labels have to name core::pref_unit, the unit in which
    // settings() reads the lengths.
    for (int i = 0; i <= 2; ++i)
        unit_label(i)->set_text(core::pref_unit);
    jpages()->set_text("");
    // The pickers chose their first row, "None", before their handlers were hooked.
    stroke_color_picker_Change();
    fill_color_picker_Change();
}

// Changes visibility only. Text left in mpages stays there while the field is hidden, so a caller
// that wants the list dropped must also clear it, as overlay_Action() does.
void join::show_chosen_pages(bool shown)
{
    for (const char* name : {"Label24", "Label25", "Label26"})
        label(name)->setVisible(shown);
    mpages()->setVisible(shown);
}

void join::jpages_TextChange()
{
    // Every edit of the page text unticks both order boxes, so an order has to be chosen after the
    // text is typed, and a record has to set "jpages" before them.
    left_right()->set_value(false);
    right_left()->set_value(false);
    // The order boxes choose how pairs alternate: they mean something for "2" only.
    const bool pairs = jpages()->text() == "2";
    // The match is exact: "2" enables the boxes, while "12", "2,1" or "2 " disables them.
    left_right()->setEnabled(pairs);
    right_left()->setEnabled(pairs);
}

void join::hor_ver_Action(int index)
{
    // Stored ahead of the range check; settings() reads any value other than 1 and 2 as
    // horizontal.
    sindex = index;
    // One pair for each hor_ver member, where "&&" shows as a single "&": member 1 gives "Top &
    // Bottom". Only the wording changes, so that box is still the setting left_right.
    static const char* const captions[3][2] = {
        {"Left && Right", "Right && Left"}, {"Top && Bottom", "Bottom && Top"}, {"Back && Front", "Front && Back"}};
    if (index < 0 || index > 2)
        return;
    left_right()->setText(captions[index][0]);
    right_left()->setText(captions[index][1]);
}

void join::left_right_Action()
{
    // Acts on a tick alone, so both boxes may be clear but a tick here clears the other. Should
    // clearing it run right_left_Action(), that handler finds its box unticked and stops, and the
    // two cannot call each other in a loop.
    if (left_right()->value())
        right_left()->set_value(false);
}

void join::right_left_Action()
{
    if (right_left()->value())
        left_right()->set_value(false);
}

void join::facing_Action()
{
    if (!facing()->value()) {
        // Unticking opens the page text for typing again but does not bring back the text that
        // ticking removed. The cover box goes with facing pages, so it is cleared and locked here.
        jpages()->setEnabled(true);
        cover()->setEnabled(false);
        cover()->set_value(false);
        return;
    }
    // Emptied before it is locked; otherwise an old text such as "1,2;3,4" would stay in a field
    // the user can no longer edit.
    jpages()->set_text("");
    jpages()->setEnabled(false);
    cover()->setEnabled(true);
    cover()->set_value(false);
    for (ui::check_box* box :
         {template_oe(), template_oe_f(), template_bg(), template_f(), constant_start(), constant_end()})
        box->set_value(false);
    // Selected after the loop, so Horizontal holds whichever overlay had chosen Merge before.
    hor_ver(0)->set_value(true);
}

void join::constant_start_Action()
{
    constant_Action(constant_start(), constant_end());
}

void join::constant_end_Action()
{
    constant_Action(constant_end(), constant_start());
}

// Shared by the two constant-page boxes: `box` is the one acted on, `other` its partner, which is
// cleared so that the last page goes before or after each page but not both. Unticking returns at
// once and leaves the page text and the layout as they are.
void join::constant_Action(ui::check_box* box, ui::check_box* other)
{
    if (!box->value())
        return;
    jpages()->set_text("");
    jpages()->setEnabled(false);
    for (ui::check_box* b : {facing(), cover(), template_oe(), template_oe_f(), template_bg(), template_f(), other})
        b->set_value(false);
    // Comes last for the same reason as in facing_Action(): a cleared overlay box may have left
    // Merge selected.
    hor_ver(0)->set_value(true);
}

void join::template_Action()
{
    overlay_Action(template_bg());
}

void join::template_f_Action()
{
    overlay_Action(template_f());
}

void join::template_oe_Action()
{
    overlay_Action(template_oe());
}

void join::template_oe_f_Action()
{
    overlay_Action(template_oe_f());
}

// Shared by the four overlay boxes, of which at most one stays ticked. Ticking moves the form to
// Merge with page text "1"; unticking returns it to Horizontal and drops the chosen pages, so no
// list stays behind in a hidden field.
void join::overlay_Action(ui::check_box* box)
{
    if (!box->value()) {
        hor_ver(0)->set_value(true);
        mpages()->set_text("");
        show_chosen_pages(false);
        return;
    }
    // The other boxes are cleared before anything else is set. Clearing one can run this method
    // for that box, and its unticked branch selects Horizontal, empties mpages and hides it; done
    // later, that would undo the steps below.
    for (ui::check_box* b : {template_bg(), template_f(), template_oe(), template_oe_f()})
        if (b != box)
            b->set_value(false);
    hor_ver(2)->set_value(true);
    // One page per group, each to be overlaid with the constant page or pages. As the text is not
    // "2", jpages_TextChange() also disables the order boxes.
    jpages()->set_text("1");
    // The list of chosen pages belongs to the single-page overlays, "template" and "template_f".
    // The odd / even pair picks its page by the parity of each page instead.
    const bool chosen_pages = box == template_bg() || box == template_f();
    if (chosen_pages) {
        show_chosen_pages(true);
        // The field is made visible first, then focused with its text selected, so a new list can
        // be typed straight over the old one.
        mpages()->focus_and_select();
    } else {
        // An empty list stands for every page, so a list typed for another overlay does not carry
        // over to the odd / even one.
        mpages()->set_text("");
        show_chosen_pages(false);
    }
    for (ui::check_box* b : {facing(), cover(), constant_start(), constant_end()})
        b->set_value(false);
}

void join::stroke_color_picker_Change()
{
    // open_tool() also calls this directly, to bring the colour field in line with the row the
    // picker already shows.
    stamp_form::take_colour(stroke_color_picker(), stroke_col());
}

void join::fill_color_picker_Change()
{
    stamp_form::take_colour(fill_color_picker(), fill_col());
}

join_settings join::settings() const
{
    join_settings s;
    toolkit::read_controls(*this, join_table(), s, core::pref_unit);
    // sindex has no row in join_table(), so read_controls() does not fill it and it is copied by
    // hand: 1 gives vertical, 2 gives merge, anything else horizontal. It serves as the layout
    // when hor_ver reads none.
    s.sindex = sindex == 1 ? join_layout::vertical : sindex == 2 ? join_layout::merge : join_layout::horizontal;
    return s;
}

void join::help_button_Action()
{
    show_help_window(dialogs::help_join_instance());
}

} // namespace pagetools

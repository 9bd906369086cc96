/*
 * Lays out the window as a table of control records, connects the handlers and turns the controls
 * into the page_settings that a run works from. Choosing an option goes through even_odd_Action(),
 * which resets and shows the fields that option needs and keeps its number in ex_index. settings()
 * later takes the operation from that number, not from the buttons. Controls are looked up by
 * name, so the names in the table, the header's accessors and page_table() must agree.
 */
#include "pagetools/page/page_window.h"

#include "core/program_state.h"

namespace pagetools {

// The names "progress", "pdf_file" and "even_odd" refer to rows of layout(); renaming a row means
// renaming it here too.
page::page()
    : page_tool_window({.word = "page",
                        .open_dialog_title = "Select PDF files to be modified",
                        .progress_bar = "progress",
                        .current_file = "pdf_file",
                        .plain_keys = {"even_odd"}, // the option flags are never a variable
                        .record_end = toolkit::line_end::bar})
{
    build({.title = "Document Pages", .width = 900, .height = 600}, layout());
}

// The rows are built on the first call and shared afterwards. The member number of an even_odd row
// is also its page_operation value, so member 6 runs the split; renumbering a button changes what
// it does.
const std::vector<ui::control_record>& page::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    static const std::vector<ui::control_record> rows = {
        help_row(),
        copyright_row(),
        record(kind::tab_panel, tab, 50, 23, 800, 525).items({"DOCUMENT PAGES"}),
        record(kind::bevel_button, "action_button", 252, 366, 396, 78).caption("Extract PDF").no_focus().inside(tab),
        record(kind::progress_bar, "progress", 263, 419, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 334, 299, 22).disabled().inside(tab),
        record(kind::label, "Label1", 236, 334, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(252, 446, tab),
        record(kind::text_field, "ex_pages", 252, 257, 396, 22).inside(tab),
        // 26 pixels wider than the form's 760, on the same centre: the split hint needs
        // 786 at its size.
        record(kind::label, "Label13", 57, 283, 786, 20)
            .caption("\"" + select_hint + "\"")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::radio_button, "even_odd", 167, 189, 100, 20).member(0).caption("Select Pages").inside(tab),
        record(kind::radio_button, "even_odd", 167, 154, 92, 20).member(1).caption("Even Pages").inside(tab),
        record(kind::radio_button, "even_odd", 282, 154, 91, 20).member(2).caption("Odd Pages").inside(tab),
        record(kind::radio_button, "even_odd", 397, 154, 117, 20).member(3).caption("Reverse Pages").inside(tab),
        record(kind::radio_button, "even_odd", 522, 154, 85, 20).member(4).caption("Interleave").inside(tab),
        record(kind::radio_button, "even_odd", 282, 189, 100, 20).member(5).caption("Delete Pages").inside(tab),
        record(kind::radio_button, "even_odd", 397, 189, 128, 20).member(6).caption("Split into N Files").inside(tab),
        record(kind::radio_button, "even_odd", 632, 154, 119, 20).member(7).caption("Calendar Order").inside(tab),
        record(kind::radio_button, "even_odd", 522, 189, 225, 20)
            .member(8)
            .caption("Separate B&&W and Color Pages")
            .inside(tab),
        record(kind::check_box, "last_page", 397, 229, 85, 20).caption("Last Page").inside(tab),
        record(kind::check_box, "back", 252, 229, 106, 20).caption("Include Back").inside(tab),
        record(kind::text_field, "inter_pages", 609, 229, 39, 22).caption("2").align(align::right).inside(tab),
        record(kind::label, "sec_label", 545, 229, 59, 20).caption("Sections").align(align::right).inside(tab),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        timer_row(),
    };
    return rows;
}

void page::wire()
{
    tool_window::wire();
    // Each handler keeps its own copy of i, which is gone once the loop ends. The bound must
    // follow the highest member number in layout().
    for (int i = 0; i <= 8; ++i)
        even_odd(i)->on_action = [this, i] { even_odd_Action(i); };
    ex_pages()->on_key_up = [this](const QString& key) { ex_pages_KeyUp(key); };
    ex_pages()->on_got_focus = [this] { ex_pages_GotFocus(); };
    last_page()->on_action = [this] { last_page_Action(); };
    back()->on_action = [this] { back_Action(); };
}

void page::open_tool()
{
    page_tool_window::open_tool();
    even_odd(0)->set_value(true);
    ex_pages()->set_text("");
    ex_pages()->setVisible(true);
    Label13()->setVisible(true);
}

void page::even_odd_Action(int index)
{
    // Everything optional is hidden first, so a case below only shows what its option needs.
    back()->setVisible(false);
    last_page()->setVisible(false);
    sec_label()->setVisible(false);
    inter_pages()->setVisible(false);
    last_page()->set_value(false);
    ex_index = index;
    // The page field and its hint for the options that read a page list or a form.
    const bool listed = index == 0 || index == 5 || index == 6;
    ex_pages()->setVisible(listed);
    Label13()->setVisible(listed);
    // A list typed for Select Pages survives a change to Delete Pages. Elsewhere the text must go
    // even though the field is hidden: write_order() checks any centre-pin code it is handed, so a
    // leftover "CP8+8" would make Reverse Pages refuse a 10 page file.
    if (!listed || index == 6)
        ex_pages()->set_text("");
    switch (index) {
    case 0:
    case 5:
        Label13()->set_text("\"" + (index == 0 ? select_hint : delete_hint) + "\"");
        back()->setVisible(true);
        back()->set_value(false);
        break;
    case 6: Label13()->set_text("\"" + split_hint + "\""); break;
    case 8:
        Label13()->set_text("");
        back()->setVisible(true);
        // Sheets stay whole by default here: if only page 4 has colour, pages 3 and 4 both go to
        // the colour file.
        back()->set_value(true);
        break;
    case 4:
        last_page()->setVisible(true);
        sec_label()->setVisible(true);
        inter_pages()->setVisible(true);
        inter_pages()->set_text("2");
        break;
    case 7:
        sec_label()->setVisible(true);
        inter_pages()->setVisible(true);
        // For the calendar this field holds the pages dealt per turn, 1 or 2, not a number of
        // sections.
        inter_pages()->set_text("1");
        break;
    default: inter_pages()->set_text("1"); break;
    }
    if (!listed)
        Label13()->set_text("");
    // Focus comes last, when the field is visible and holds its final text, so the selection
    // covers that text.
    if (listed)
        ex_pages()->focus_and_select();
    else if (index == 4 || index == 7)
        inter_pages()->focus_and_select();
}

void page::ex_pages_KeyUp(const QString& key)
{
    // The key has been typed; a shortcut letter replaces the whole text.
    const QString k = key.toUpper();
    // Either case matches, so "c" and "C" both give "CP8+8". Any other key gives an empty string
    // and leaves the typed text alone.
    const QString text = k == "O" || k == "E" ? "O,E" : k == "P" || k == "L" ? "PL" : k == "C" ? "CP8+8" : QString();
    if (!text.isEmpty())
        ex_pages()->set_text(text);
}

void page::ex_pages_GotFocus()
{
    ex_pages()->selectAll();
}

void page::last_page_Action()
{
    // Pairing every page with the last one needs no section count. The visibility test keeps focus
    // off the field when the box is cleared under an option that hides it.
    inter_pages()->setEnabled(!last_page()->value());
    if (!last_page()->value() && inter_pages()->isVisible())
        inter_pages()->focus_and_select();
}

void page::back_Action()
{
    if (back()->value())
        last_page()->set_value(false);
}

void page::show_resting_caption()
{
    show_stage(page_tool_caption);
}

page_settings page::settings() const
{
    page_settings s;
    // This fills even_odd from the buttons too, so the assignment from ex_index has to come after
    // it.
    toolkit::read_controls(*this, page_table(), s, core::pref_unit);
    // The operation is the option chosen last, also when a replayed step cleared its button.
    s.even_odd = static_cast<page_operation>(ex_index);
    return s;
}

void page::help_button_Action()
{
    show_help_window(dialogs::help_page_instance());
}

} // namespace pagetools

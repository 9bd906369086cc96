/*
 * Builds the window from a table of control rows, keeps its fields consistent while they are
 * edited, and turns them into a blank_settings value for the run. Blanks after every group of
 * pages exclude blanks at the beginning, at the end and after selected pages, so a positive entry
 * on one side empties the other. The handlers hold that rule in the fields alone; settings() reads
 * whatever they show.
 */
#include "pagetools/blank/blank_window.h"

#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"

namespace pagetools {

blank_page::blank_page()
    : page_tool_window({.word = "blank_page", .open_dialog_title = "Select PDF files to insert blank pages"})
{
    build({.title = "Blank Pages", .width = 900, .height = 600}, layout());
}

// The control names here must match those the header's accessors and blank_table() look up. The
// rows are built once, at the first call, and shared from then on.
const std::vector<ui::control_record>& blank_page::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    static const std::vector<ui::control_record> rows = {
        help_row(),
        copyright_row(),
        timer_row(),
        record(kind::push_button, "script_button", 39, 8, 80, 20).caption("SCRIPT").hidden(),
        record(kind::tab_panel, tab, 50, 29, 800, 525).items({"BLANK PAGES"}),
        record(kind::bevel_button, "action_button", 255, 374, 396, 76)
            .caption("Add Blank Pages")
            .no_focus()
            .inside(tab),
        record(kind::progress_bar, "progress", 266, 427, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 340, 302, 22).disabled().inside(tab),
        record(kind::label, "Label1", 241, 340, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(252, 453, tab),
        record(kind::label, "Label12", 294, 155, 100, 20).caption("Add").align(align::right).inside(tab),
        record(kind::text_field, "fblanks", 407, 153, 50, 22).align(align::right).inside(tab),
        record(kind::label, "Label13", 469, 155, 194, 20).caption("blank pages at the beginning").inside(tab),
        record(kind::label, "Label14", 469, 189, 152, 20).caption("pages at the end").inside(tab),
        record(kind::text_field, "lblanks", 407, 187, 50, 22).align(align::right).inside(tab),
        record(kind::label, "Label15", 294, 189, 100, 20).caption("Add").align(align::right).inside(tab),
        record(kind::label, "Label16", 469, 223, 77, 20).caption("pages after").inside(tab),
        record(kind::text_field, "ablanks", 407, 221, 50, 22).align(align::right).inside(tab),
        record(kind::label, "Label17", 294, 223, 100, 20).caption("Add").align(align::right).inside(tab),
        record(kind::text_field, "pg_after", 552, 221, 175, 22).inside(tab),
        record(kind::label, "vlabel1", 469, 255, 118, 20).caption("pages after every").inside(tab),
        record(kind::text_field, "vblanks", 407, 255, 50, 22).align(align::right).inside(tab),
        record(kind::label, "Label19", 294, 257, 100, 20).caption("Add").align(align::right).inside(tab),
        record(kind::label, "Label20", 739, 221, 91, 20).caption("e.g. 10,20,25,L-1").form_font(10).inside(tab),
        record(kind::text_field, "vpage", 592, 255, 34, 22).align(align::right).inside(tab),
        record(kind::label, "vlabel2", 638, 255, 77, 20).caption("pages").inside(tab),
        record(kind::text_field, "mblanks", 406, 289, 50, 22).align(align::right).inside(tab),
        record(kind::label, "Label21", 170, 291, 224, 20)
            .caption("Add blanks to make it multiples of")
            .align(align::right)
            .inside(tab),
        record(kind::label, "vlabel3", 469, 291, 77, 20).caption("pages").inside(tab),
    };
    return rows;
}

// mblanks gets no handler because filling up to a multiple combines with either way of placing
// blanks.
void blank_page::wire()
{
    tool_window::wire();
    core::page_list::attach(pg_after());
    fblanks()->on_text_change = [this] { fblanks_TextChange(fblanks()); };
    lblanks()->on_text_change = [this] { lblanks_TextChange(lblanks()); };
    ablanks()->on_text_change = [this] { ablanks_TextChange(); };
    vblanks()->on_text_change = [this] { vblanks_TextChange(); };
    vpage()->on_text_change = [this] { vpage_TextChange(); };
}

// ---- field handlers -----------------------------------------------------------------

void blank_page::fblanks_TextChange(ui::text_field* field)
{
    if (core::number_value(field->text()) > 0)
        vblanks()->set_text("");
}

// pg_after means nothing without a count, so a count of 0 empties the page list. In a script
// record ablanks therefore has to stand before pg_after, as it does in blank_table().
void blank_page::ablanks_TextChange()
{
    if (core::number_value(ablanks()->text()) > 0)
        vblanks()->set_text("");
    else
        pg_after()->set_text("");
}

void blank_page::vblanks_TextChange()
{
    const double value = core::number_value(vblanks()->text());
    // Zero and negative values stop here, as does NaN, for which the comparison is false. The
    // other fields then keep their contents, including when another handler has just emptied
    // vblanks.
    if (!(value > 0))
        return;
    vlabel1()->set_text(value > 1 ? "pages after every" : "page after every");
    fblanks()->set_text("");
    lblanks()->set_text("");
    ablanks()->set_text("");
    pg_after()->set_text("");
    // Every positive edit of vblanks puts the group size back to 1, so vpage has to be filled in
    // afterwards. A record with vblanks 2 and then vpage 4 ends with 2 blanks after every 4 pages;
    // in the reverse order the 4 would be replaced by 1.
    vpage()->set_text("1");
}

void blank_page::vpage_TextChange()
{
    // Only the label follows the group size; the other fields stay as they are.
    vlabel2()->set_text(core::number_value(vpage()->text()) == 1 ? "page" : "pages");
}

blank_settings blank_page::settings() const
{
    blank_settings s;
    // One pass over the table fills every member, so a new setting needs a row there to reach the
    // writer.
    toolkit::read_controls(*this, blank_table(), s, core::pref_unit);
    return s;
}

} // namespace pagetools

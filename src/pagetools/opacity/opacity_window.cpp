/*
 * Builds the opacity window, keeps its controls consistent while the user works, and turns them
 * into the settings the writer takes. The constructor builds the controls from layout(), and
 * wire() then ties their events to the handlers below. A slider and its text field drive one
 * another through change events, while the page buttons fill or open the page field. The run reads
 * nothing from the sliders: settings() goes through opacity_table(), which names the text fields,
 * so a value reaches the writer only once it stands in its field.
 */
#include "pagetools/opacity/opacity_window.h"

#include <cmath>

#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"

namespace pagetools {

// "progress" and "pdf_file" must stay the names of rows in layout(): the base is told of these
// controls by name alone.
opacity::opacity()
    : page_tool_window({.word = "opacity",
                        .open_dialog_title = "Select PDF files to insert blank pages",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Set Opacity of Pages", .width = 900, .height = 600}, layout());
}

const std::vector<ui::control_record>& opacity::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    // Built on the first call and kept, so the returned reference stays valid. The member numbers
    // of "sides" (0 odd, 1 even, 2 all, 3 select) are what sides_Action receives, whatever the
    // order of the rows. The starting state, both values 100, the box ticked and all pages,
    // matches the defaults of opacity_settings.
    static const std::vector<ui::control_record> rows = {
        help_row(),
        copyright_row(),
        timer_row(),
        record(kind::push_button, "script_button", 50, 7, 80, 20).caption("OK").hidden(),
        record(kind::tab_panel, tab, 50, 29, 796, 525).items({"SET OPACITY OF PAGES"}),
        record(kind::bevel_button, "action_button", 252, 412, 396, 78)
            .caption("Set Page Opacity")
            .no_focus()
            .inside(tab),
        record(kind::progress_bar, "progress", 263, 465, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 380, 297, 22).disabled().inside(tab),
        record(kind::label, "Label1", 240, 380, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(252, 493, tab),
        record(kind::radio_button, "sides", 290, 228, 84, 20).member(2).caption("All Pages").selected(1).inside(tab),
        record(kind::radio_button, "sides", 510, 228, 100, 20).member(1).caption("Even Pages").inside(tab),
        record(kind::radio_button, "sides", 400, 228, 94, 20).member(0).caption("Odd Pages").inside(tab),
        record(kind::radio_button, "sides", 400, 262, 100, 20).member(3).caption("Select Pages").inside(tab),
        record(kind::label, "Label13", 393, 312, 100, 20)
            .caption("e.g. 1,5-7,10")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::text_field, "ex_pages", 250, 287, 396, 22).inside(tab),
        record(kind::label, "Label14", 290, 135, 119, 20).caption("Stroke Opacity %").align(align::right).inside(tab),
        record(kind::slider, "stroke_opacity_slider", 471, 136, 100, 23).range(0, 100, 100).steps(1, 1).inside(tab),
        record(kind::text_field, "stroke_opacity_value", 421, 134, 38, 22)
            .caption("100")
            .align(align::right)
            .inside(tab),
        record(kind::label, "Label15", 290, 168, 119, 20).caption("Fill Opacity %").align(align::right).inside(tab),
        record(kind::slider, "fill_opacity_slider", 471, 169, 100, 23).range(0, 100, 100).steps(1, 1).inside(tab),
        record(kind::text_field, "fill_opacity_value", 421, 167, 38, 22).caption("100").align(align::right).inside(tab),
        record(kind::check_box, "same_value", 582, 150, 114, 20).caption("Same Opacity").ticked().inside(tab),
    };
    return rows;
}

void opacity::wire()
{
    tool_window::wire();
    core::page_list::attach(ex_pages());
    // The index is captured by value, since the handlers outlive the loop.
    for (int i = 0; i <= 3; ++i)
        sides(i)->on_action = [this, i] { sides_Action(i); };
    ex_pages()->on_got_focus = [this] { ex_pages_GotFocus(); };
    stroke_opacity_slider()->on_value_changed = [this] { stroke_opacity_slider_ValueChanged(); };
    fill_opacity_slider()->on_value_changed = [this] { fill_opacity_slider_ValueChanged(); };
    stroke_opacity_value()->on_text_change = [this] { stroke_opacity_value_TextChange(); };
    fill_opacity_value()->on_text_change = [this] { fill_opacity_value_TextChange(); };
}

// Choosing a button replaces whatever page list was there, so code that restores a list has to set
// it after the button.
void opacity::sides_Action(int index)
{
    sindex = index;
    if (index == 3) {
        // Enabled first, because a disabled widget cannot take the focus.
        ex_pages()->setEnabled(true);
        ex_pages()->set_text("");
        ex_pages()->focus_and_select();
        return;
    }
    ex_pages()->setEnabled(false);
    ex_pages()->set_text(index == 0 ? "Odd" : index == 1 ? "Even" : "All");
}

void opacity::ex_pages_GotFocus()
{
    ex_pages()->selectAll();
}

// The four handlers keep each slider and its field in step, and both pairs
// together while "Same Opacity" is ticked. Setting a control to the value it
// holds raises nothing, which ends the chain.

void opacity::stroke_opacity_slider_ValueChanged()
{
    const QString t = QString::number(stroke_opacity_slider()->value());
    stroke_opacity_value()->set_text(t);
    // The box is read at each change, so the side changed last sets both: with 40 and 70 standing,
    // moving this slider to 45 makes both 45.
    if (same_value()->value())
        fill_opacity_value()->set_text(t);
}

void opacity::fill_opacity_slider_ValueChanged()
{
    const QString t = QString::number(fill_opacity_slider()->value());
    fill_opacity_value()->set_text(t);
    if (same_value()->value())
        stroke_opacity_value()->set_text(t);
}

namespace {

// A typed value as a whole number, cut toward zero; the slider keeps it in its range.
int typed_whole(const QString& text)
{
    // Limited before the cast, as converting a double beyond the range of int is undefined; 37.9
    // gives 37, and 5000 gives 1000.
    const double v = std::trunc(core::number_value(text));
    return static_cast<int>(std::clamp(v, -1000.0, 1000.0));
}

} // namespace

void opacity::stroke_opacity_value_TextChange()
{
    const int n = typed_whole(stroke_opacity_value()->text());
    stroke_opacity_slider()->set_value(n);
    // Set here as well as through the slider's own handler, which stays silent when the slider
    // already holds n: typing 40.5 with it at 40 still brings the fill slider to 40.
    if (same_value()->value())
        fill_opacity_slider()->set_value(n);
}

void opacity::fill_opacity_value_TextChange()
{
    const int n = typed_whole(fill_opacity_value()->text());
    fill_opacity_slider()->set_value(n);
    if (same_value()->value())
        stroke_opacity_slider()->set_value(n);
}

opacity_settings opacity::settings() const
{
    opacity_settings s;
    toolkit::read_controls(*this, opacity_table(), s, core::pref_unit);
    return s;
}

void opacity::help_button_Action()
{
    show_help_window(dialogs::help_opacity_instance());
}

} // namespace pagetools

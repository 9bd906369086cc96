/*
 * Builds the tool's window from a table of control rows, keeps the dependent controls in step
 * while the user types or clicks, and hands the writers a snapshot of it all as
 * centre_pin_settings. wire() has to run before open_tool(), which calls the hooked menu handlers
 * directly. Much of the state lives in the controls themselves: the handlers read one field and
 * set others, and a changed text runs that field's own handler in the middle of the first one. The
 * order of the calls inside a handler therefore decides which values remain.
 */
#include "imposition/centre_pin/centre_pin_window.h"

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"

namespace imposition {

namespace {

using ui::align;
using ui::kind;
using ui::record;

// Both the panel's own row in layout() and on_tab() use this name, so the controls find their
// parent by it.
const QString tab = "TabPanel1";

// Takes a finished record and returns it with its parent set, so it can wrap a whole chain of
// calls.
ui::control_record on_tab(ui::control_record r)
{
    return r.inside(tab);
}

ui::control_record tab_label(const QString& name, int l, int t, int w, const QString& caption, align a = align::left)
{
    return on_tab(record(kind::label, name, l, t, w, 20).caption(caption).align(a));
}

// Right-aligned for numbers. Fields that hold free text, such as `desc` and `custom_sec`, are
// built directly in layout() to keep the default alignment.
ui::control_record tab_field(const QString& name, int l, int t, int w, const QString& text = {})
{
    return on_tab(record(kind::text_field, name, l, t, w, 22).caption(text).align(align::right));
}

ui::control_record tab_box(const QString& name, int l, int t, int w, const QString& caption)
{
    return on_tab(record(kind::check_box, name, l, t, w, 20).caption(caption));
}

// Holds the CMYK text the writer reads. It is locked and hidden because the user chooses through
// the menu beside it; copy_picked_colour fills it in.
ui::control_record colour_text(const QString& name, int l, int t)
{
    return on_tab(record(kind::text_field, name, l, t, 100, 22).caption("0 0 0 1").locked().hidden());
}

// A colour menu's row into its hidden colour text. No row, and a cancelled custom colour,
// keep the text as it was.
void copy_picked_colour(ui::popup_menu* picker, ui::text_field* colour)
{
    const int row = picker->list_index();
    if (row < 0)
        return;
    const QString value = core::color_picker::of(picker)->color_value(row);
    if (!value.isEmpty())
        colour->set_text(value);
}

// Picks by name, so the caller need not know at which row "Black" or "None" stands.
void pick_colour(ui::popup_menu* picker, const QString& name)
{
    core::color_picker::of(picker)->set_color(name);
}

} // namespace

// The progress bar and the current-file field are given by name and must match their rows in
// layout().
centre_pin::centre_pin()
    : tool_window({.word = "centre_pin",
                   .open_dialog_title = "Select PDF files to be modified",
                   .progress_bar = "progress",
                   .current_file = "pdf_file"})
{
    build({.title = "Centre Pin Books & Sections", .width = 900, .height = 600}, layout());
}

// One row per control, with left, top and width after the name. Controls that share a name are
// told apart by their member number: `hor` 0 is side by side and 1 is one above the other;
// `unit_label` 0 belongs to the bleed, 1 to the extra space, 2 to the creep and 3 to the marker
// width.
const std::vector<ui::control_record>& centre_pin::layout()
{
    static const std::vector<ui::control_record> rows = {
        record(kind::tab_panel, tab, 50, 29, 800, 525).items({"CENTRE PIN BOOK && SECTIONS"}),
        on_tab(record(kind::text_field, "pdf_file", 349, 420, 298, 22).disabled()),
        tab_label("Label1", 240, 421, 100, "PDF Filename", align::right),
        on_tab(record(kind::label, "Label11", 240, 531, 420, 20)
                   .caption("Drop pdf files into the above button or Click the button to select pdf files")
                   .align(align::centre)
                   .form_font(11)),
        tab_field("sec_pages", 130, 140, 40),
        tab_label("Label12", 176, 141, 110, "Pages / section"),
        tab_field("extra", 370, 320, 40, "0"),
        tab_box("cut_marks", 130, 355, 110, "Cut Marks"),
        tab_box("ecut_marks", 130, 385, 160, "External Cut Marks"),
        on_tab(record(kind::canvas, "Canvas2", 200, 70, 520, 58)),
        record(kind::radio_button, "hor", 215, 76, 60, 20).member(0).caption("Hor").selected(1).inside("Canvas2"),
        record(kind::radio_button, "hor", 285, 76, 60, 20).member(1).caption("Ver").inside("Canvas2"),
        record(kind::check_box, "last_rotate", 360, 76, 160, 20).caption("Rotate Last Page").inside("Canvas2"),
        record(kind::check_box, "before_last", 360, 102, 200, 20).caption("Blanks before last page").inside("Canvas2"),
        record(kind::check_box, "add_blanks", 215, 102, 140, 20).caption("Blanks at last").inside("Canvas2"),
        tab_label("Label14", 290, 356, 40, "Color", align::right),
        colour_text("ecut_color", 440, 385),
        tab_label("Label15", 290, 386, 40, "Color", align::right),
        colour_text("cut_color", 440, 355),
        on_tab(record(kind::popup_menu, "cut_color_picker", 335, 355, 97, 20)),
        on_tab(record(kind::popup_menu, "ecut_color_picker", 335, 385, 97, 20)),
        tab_box("sec_mark", 130, 240, 130, "Section marker"),
        on_tab(record(kind::popup_menu, "scut_color_picker", 265, 240, 97, 20)),
        colour_text("scut_color", 500, 240),
        tab_label("unit_label", 457, 241, 31, "mm").member(3).hidden(),
        tab_label("unit_label", 158, 321, 31, "mm").member(0),
        tab_label("unit_label", 598, 321, 31, "mm").member(2),
        record(kind::label, "unit_label", 415, 321, 31, 20).caption("mm").member(1),
        tab_field("sm_width", 416, 240, 36, "1"),
        tab_label("Label17", 366, 241, 45, "Width", align::right),
        on_tab(record(kind::text_field, "min_pages", 130, 185, 40, 22).align(align::right).disabled()),
        tab_label("Label19", 176, 186, 200, "Min. pages in the odd section"),
        tab_label("Label20", 60, 321, 50, "Bleed", align::right),
        tab_field("bleed", 115, 320, 40, "0"),
        tab_label("Label22", 280, 321, 85, "Extra Space", align::right),
        on_tab(record(kind::text_field, "odd_sec_no", 390, 185, 34, 22).caption("1").disabled()),
        tab_label("Label23", 430, 186, 160, "section before last"),
        tab_label("Label13", 65, 89, 130, "SADDLE STITCH", align::centre),
        tab_label("Label25", 300, 141, 110, "Custom Sections", align::right),
        tab_label("Label26", 60, 281, 90, "Description", align::right),
        on_tab(record(kind::text_field, "desc", 155, 280, 260, 22)),
        on_tab(record(kind::label, "Label27", 415, 164, 143, 18)
                   .caption("e.g. 8x16,1x8,1x16")
                   .align(align::centre)
                   .form_font(10)),
        on_tab(record(kind::label, "Label24", 390, 208, 250, 18).caption("Leave blank for middle section").form_font(10)),
        on_tab(record(kind::label, "Label28", 420, 281, 300, 20)
                   .caption("[filename] for name of file, [date] for date.")
                   .form_font(10)),
        tab_field("thick", 545, 320, 50, "0"),
        tab_label("Label30", 450, 321, 90, "Creep Value", align::right),
        tab_box("creep_scale", 632, 320, 70, "Scale"),
        tab_box("centre_bleed", 190, 320, 80, "Centre"),
        on_tab(record(kind::text_field, "custom_sec", 415, 140, 143, 22)),
        on_tab(record(kind::bevel_button, "action_button", 252, 452, 396, 78).caption("Impose Pages").no_focus()),
        record(kind::progress_bar, "progress", 263, 505, 374, 20).range(0, 100, 0).inside("action_button"),
        tab_box("right_binding", 570, 140, 130, "Right Binding"),
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::label, "copyright_label", 705, 560, 141, 20).align(align::right),
        record(kind::push_button, "script_button", 39, 8, 80, 20).caption("SCRIPT").hidden(),
        record(kind::timer, "Timer1").runs(ui::timer_mode::once, 100),
    };
    return rows;
}

void centre_pin::wire()
{
    tool_window::wire();
    // Length fields and colour menus get their class's behaviour before any handler of the
    // window is hooked, so filling them runs none.
    core::measure::attach(extra());
    // Bleed and creep are not attached here: their own change handlers convert a typed unit, and
    // also switch the box that depends on them.
    core::measure::attach(sm_width());
    for (const char* picker : {"cut_color_picker", "ecut_color_picker", "scut_color_picker"})
        core::color_picker::attach(menu(picker));

    sec_pages()->on_text_change = [this] { sec_pages_TextChange(); };
    min_pages()->on_text_change = [this] { min_pages_TextChange(); };
    odd_sec_no()->on_text_change = [this] { odd_sec_no_TextChange(); };
    custom_sec()->on_text_change = [this] { custom_sec_TextChange(); };
    bleed()->on_text_change = [this] { bleed_TextChange(); };
    thick()->on_text_change = [this] { thick_TextChange(); };
    desc()->on_got_focus = [this] { desc_GotFocus(); };
    cut_marks()->on_action = [this] { cut_marks_Action(); };
    ecut_marks()->on_action = [this] { ecut_marks_Action(); };
    sec_mark()->on_action = [this] { sec_mark_Action(); };
    // The index is captured by value, since the handler runs long after the loop has ended.
    for (int i = 0; i <= 1; ++i)
        hor(i)->on_action = [this, i] { hor_Action(i); };
    cut_color_picker()->on_change = [this] { cut_color_picker_Change(); };
    ecut_color_picker()->on_change = [this] { ecut_color_picker_Change(); };
    scut_color_picker()->on_change = [this] { scut_color_picker_Change(); };
}

// The three colour handlers differ only in the pair they join. The record and the writer use the
// text, so a menu without this copy would change nothing on the sheet.
void centre_pin::cut_color_picker_Change()
{
    copy_picked_colour(cut_color_picker(), cut_color());
}

void centre_pin::ecut_color_picker_Change()
{
    copy_picked_colour(ecut_color_picker(), ecut_color());
}

void centre_pin::scut_color_picker_Change()
{
    copy_picked_colour(scut_color_picker(), scut_color());
}

void centre_pin::desc_GotFocus()
{
    desc()->selectAll();
}

// Puts the window in its starting state: side by side, no bleed, no creep and a saddle-stitched
// booklet.
void centre_pin::open_tool()
{
    copyright_label()->set_text(core::copyright_text);
    core::pdf_delimiters = core::pdf_delimiter_text();
    hor(0)->set_value(true);
    // Called directly, so that "Rotate Last Page" is set to suit the layout whether or not setting
    // the button raises an action.
    hor_Action(0);
    last_rotate()->set_value(false);
    last_rotate()->setEnabled(false);
    progress()->setVisible(false);
    for (int i = 0; i <= 3; ++i)
        unit_label(i)->set_text(core::pref_unit);
    sm_width()->set_text("1mm");
    // The layout gives bleed and creep a "0", so emptying them is a change and runs their
    // handlers, which untick and disable "Centre" and "Scale".
    bleed()->set_text(QString());
    thick()->set_text(QString());
    sec_pages()->set_text(QString());
    // The field was empty already, so no change was raised: the window opens as an empty
    // pages-per-section field leaves it.
    sec_pages_TextChange();
    // The colour texts follow their menus from the start ("None" until a mark is on).
    for (const char* picker : {"cut_color_picker", "ecut_color_picker", "scut_color_picker"})
        menu(picker)->on_change();
}

// Saddle stitching needs both section fields to be without effect: a "0" in sec_pages counts as
// empty, while any text in custom_sec makes the book sewn. With 16 pages per section, or with
// "8x16" as custom sections, the heading reads SECTION SEWED.
void centre_pin::mode_heading()
{
    const bool saddle = core::number_value(sec_pages()->text()) == 0 && custom_sec()->text().isEmpty();
    Label13()->set_text(saddle ? "SADDLE STITCH" : "SECTION SEWED");
}

// Shows or hides the marker's box, width, unit and label together, and ticks the box when shown.
// The colour menu is left to the callers. The width is written in either case, so a width typed by
// the user is replaced whenever a section field leads here.
void centre_pin::show_marker_options(bool shown, const QString& width)
{
    sec_mark()->setVisible(shown);
    sec_mark()->set_value(shown);
    unit_label(3)->setVisible(shown);
    sm_width()->setVisible(shown);
    sm_width()->set_text(width);
    Label17()->setVisible(shown);
}

void centre_pin::sec_pages_TextChange()
{
    mode_heading();
    if (core::number_value(sec_pages()->text()) > 0) {
        // Changing this text runs min_pages_TextChange at once, which sets the marker's width and
        // colour row in its own way. The marker calls further down must stay after it so that
        // their values are the final ones.
        min_pages()->set_text("4");
        min_pages()->setEnabled(true);
        odd_sec_no()->setEnabled(true);
        custom_sec()->set_text(QString());
        custom_sec()->setEnabled(false);
        show_marker_options(true, core::convert_measure_text("3mm"));
        pick_colour(scut_color_picker(), "Black");
        scut_color_picker()->setVisible(true);
        // Only the vertical layout can have this box ticked, as hor_Action clears it for the
        // other.
        if (hor(1)->value())
            last_rotate()->set_value(false);
    } else if (custom_sec()->text().isEmpty()) {
        // Reached only when neither field asks for sections. While custom_sec is filled, an empty
        // sec_pages changes nothing but the heading, because the custom list still describes a
        // sewn book. As above, emptying min_pages runs its handler first, and the marker calls
        // below then have the last word.
        min_pages()->set_text(QString());
        min_pages()->setEnabled(false);
        odd_sec_no()->setEnabled(false);
        show_marker_options(false, core::convert_measure_text("3mm"));
        pick_colour(scut_color_picker(), "None");
        scut_color_picker()->setVisible(false);
        custom_sec()->set_text(QString());
        custom_sec()->setEnabled(true);
    }
}

// A minimum above 1 belongs to a sewn book, so it brings up the section marker. Otherwise the
// marker goes only if sec_pages is below 2 as well: with 16 pages per section, emptying the
// minimum leaves the marker as it was.
void centre_pin::min_pages_TextChange()
{
    if (core::number_value(min_pages()->text()) > 1) {
        show_marker_options(true, "3");
        scut_color_picker()->set_list_index(0);
        scut_color_picker()->setVisible(true);
        if (hor(1)->value())
            last_rotate()->set_value(false);
    } else if (core::number_value(sec_pages()->text()) < 2) {
        show_marker_options(false, "3");
        scut_color_picker()->set_list_index(0);
        scut_color_picker()->setVisible(false);
    }
}

// Only a value of 1 takes the singular; an empty field gets the plural.
void centre_pin::odd_sec_no_TextChange()
{
    const bool one = core::number_value(odd_sec_no()->text()) == 1;
    Label23()->set_text(one ? "section before last" : "sections before last");
}

// Looks only at whether there is text, not at what it says, so a half-typed list such as "8x"
// already switches the window to a sewn book. The sizes are checked by sections_problem() when the
// run starts.
void centre_pin::custom_sec_TextChange()
{
    mode_heading();
    if (!custom_sec()->text().isEmpty()) {
        min_pages()->set_text("4");
        min_pages()->setEnabled(true);
        odd_sec_no()->setEnabled(true);
        show_marker_options(true, "3");
        scut_color_picker()->set_list_index(0);
        scut_color_picker()->setVisible(true);
    } else if (core::number_value(sec_pages()->text()) < 2) {
        // Back to a booklet, unless sec_pages still asks for sections. When sec_pages_TextChange
        // empties this field with 16 typed, neither branch runs and the values that handler sets
        // are kept.
        min_pages()->set_text(QString());
        min_pages()->setEnabled(false);
        odd_sec_no()->setEnabled(false);
        show_marker_options(false, "3");
        scut_color_picker()->set_list_index(0);
        scut_color_picker()->setVisible(false);
    }
}

void centre_pin::cut_marks_Action()
{
    const bool on = cut_marks()->value();
    pick_colour(cut_color_picker(), on ? "Black" : "None");
    // External marks come on with the cut marks only if there is extra space: 5 ticks the box, 0
    // or an empty field unticks it. Switching the cut marks off unticks it too.
    ecut_marks()->set_value(on && core::number_value(extra()->text()) > 0);
}

void centre_pin::ecut_marks_Action()
{
    pick_colour(ecut_color_picker(), ecut_marks()->value() ? "Black" : "None");
}

// An unticked box turns the menu to "None", which is how the colour text says that nothing is to
// be drawn.
void centre_pin::sec_mark_Action()
{
    pick_colour(scut_color_picker(), sec_mark()->value() ? "Black" : "None");
}

// Rotating the last page applies to the vertical layout only, so the other layout clears and locks
// the box.
void centre_pin::hor_Action(int index)
{
    if (index == 0) {
        last_rotate()->set_value(false);
        last_rotate()->setEnabled(false);
        return;
    }
    // Starts ticked for a booklet and unticked when sec_pages is 2 or more, such as 16; the user
    // may still change it.
    last_rotate()->set_value(core::number_value(sec_pages()->text()) < 2);
    last_rotate()->setEnabled(true);
}

// Converts as soon as the last two characters form a unit: "5m" is left alone, "5mm" is converted.
// The converted text must not end in a unit itself, or the handler would call itself without end.
void centre_pin::bleed_TextChange()
{
    ui::text_field* length = bleed();
    const QString unit = length->text().right(2).toLower();
    if (unit == "in" || unit == "mm" || unit == "cm") {
        length->set_text(core::convert_typed_length(length->text())); // runs this handler again
        return;
    }
    // "Centre" follows the bleed on every edit: above 0 it is ticked and available, otherwise it
    // is cleared and locked. A tick the user removed returns when a bleed above 0 is edited.
    const bool some = core::number_value(length->text()) > 0;
    centre_bleed()->set_value(some);
    centre_bleed()->setEnabled(some);
}

void centre_pin::thick_TextChange()
{
    ui::text_field* length = thick();
    const QString unit = length->text().right(2).toLower();
    if (unit == "in" || unit == "mm" || unit == "cm") {
        length->set_text(core::convert_typed_length(length->text(), 3));
        return;
    }
    // "Scale" is the user's to tick; a creep only makes it available.
    if (core::number_value(length->text()) > 0) {
        creep_scale()->setEnabled(true);
    } else {
        // Cleared as well as disabled, because settings() would still read a tick left in a greyed
        // box.
        creep_scale()->set_value(false);
        creep_scale()->setEnabled(false);
    }
}

// Taken afresh by each write_pdf_hor or write_pdf_ver call, so every file of a run is imposed with
// the controls as they stand at that moment.
centre_pin_settings centre_pin::settings() const
{
    centre_pin_settings s;
    s.unit = core::pref_unit;
    s.tolerance = core::tolerance;
    // With no font set in the program, the struct's own default stays.
    if (!core::default_font.isEmpty())
        s.default_font = core::default_font;
    // The unit has to be filled in before this call, which uses it to turn the length fields into
    // points.
    toolkit::read_controls(*this, centre_pin_table(), s, s.unit);
    return s;
}

void centre_pin::file_done()
{
    show_ready();
    // Emptied before it is hidden, so the bar does not reappear with the last file's progress.
    progress()->set_value(0);
    progress()->setVisible(false);
}

} // namespace imposition

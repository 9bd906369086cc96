/*
 * Builds the Duplicate Page form from one list of control records, hooks its handlers, and runs
 * the writer with what the controls hold. duplicate_table() ties the controls to
 * duplicate_settings, and the same table serves the run, the script record and its replay, so all
 * three agree on the names. No settings are kept between calls: settings() reads the controls
 * afresh. Of the handlers written here, the page list's is the one that changes another control,
 * which is why the order of a replayed record matters.
 */
#include "pagetools/duplicate/duplicate_window.h"

#include "core/page_list_fields.h"
#include "core/program_state.h"

namespace pagetools {

// "progress" and "pdf_file" name rows of layout(), so a row renamed there must be renamed here
// too.
duplicate::duplicate()
    : page_tool_window({.word = "duplicate",
                        .open_dialog_title = "Select PDF files to duplicate pages",
                        .progress_bar = "progress",
                        .current_file = "pdf_file"})
{
    build({.title = "Duplicate Page", .width = 900, .height = 600}, layout());
}

const std::vector<ui::control_record>& duplicate::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    // Built on the first call and shared by later ones. The names are keys: the accessors and
    // duplicate_table() find a control by its row's name. The bar lies within its button, which
    // spans y 372 to 450 while the bar spans 425 to 445.
    static const std::vector<ui::control_record> rows = {
        help_row(),
        copyright_row(),
        record(kind::tab_panel, tab, 50, 29, 800, 525).items({"DUPLICATE PAGE"}),
        record(kind::bevel_button, "action_button", 252, 372, 396, 78)
            .caption("Duplicate Pages")
            .no_focus()
            .inside(tab),
        record(kind::progress_bar, "progress", 263, 425, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 340, 299, 22).disabled().inside(tab),
        record(kind::label, "Label1", 237, 340, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(252, 453, tab),
        record(kind::text_field, "times", 353, 300, 54, 22).caption("2").align(align::right).inside(tab),
        record(kind::label, "Label12", 399, 210, 100, 20).caption("Duplicate pages").align(align::right).inside(tab),
        record(kind::label, "Label13", 412, 300, 40, 20).caption("times").inside(tab),
        record(kind::text_field, "pg_no", 352, 237, 191, 22).inside(tab),
        record(kind::label, "Label14", 301, 260, 297, 20)
            .caption("e.g. 1,5-7,10 or Odd or Even or blank for all pages")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::check_box, "page_wise", 456, 300, 90, 20).caption("Page Wise").inside(tab),
        record(kind::check_box, "delete_others", 577, 238, 146, 20).caption("Delete other pages").inside(tab),
        timer_row(),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
    };
    return rows;
}

void duplicate::wire()
{
    tool_window::wire();
    core::page_list::attach(pg_no());
    times()->on_got_focus = [this] { times_GotFocus(times()); };
    pg_no()->on_got_focus = [this] { pg_no_GotFocus(pg_no()); };
    page_wise()->on_action = [this] { page_wise_Action(); };
    pg_no()->on_text_change = [this] { pg_no_TextChange(); };
}

void duplicate::open_tool()
{
    page_tool_window::open_tool();
    core::pdf_delimiters = core::pdf_delimiter_text();
    times()->setFocus();
    pg_no()->set_text(""); // a field already empty does not change: "Delete other pages" stays enabled
}

void duplicate::pg_no_TextChange()
{
    // Runs for every change of the text, so a tick made too early is lost: tick after "1", then
    // type ",3", and the box is clear again. An empty list means every page, which leaves no other
    // page to delete, so the box is then disabled as well as cleared.
    delete_others()->setEnabled(!pg_no()->text().isEmpty());
    delete_others()->set_value(false);
}

duplicate_settings duplicate::settings() const
{
    duplicate_settings s;
    toolkit::read_controls(*this, duplicate_table(), s, core::pref_unit);
    return s;
}

toolkit::write_result duplicate::write_pdf(const toolkit::reporter& report, const QStringList& inputs) const
{
    return write_duplicated(settings(), core::shared_pdf_engine(), pdf_in, report, inputs);
}

void duplicate::do_action()
{
    run_files(
        [this](const toolkit::reporter& report, const QStringList& inputs) {
        // Read inside the callback, so each call takes the controls as they then stand. Both
        // branches end in write_duplicated(); write_pdf_pages() only forces page_wise on first.
        const duplicate_settings s = settings();
        return s.page_wise ? write_pdf_pages(s, core::shared_pdf_engine(), pdf_in, report, inputs)
                           : write_pdf(report, inputs);
        },
        [this](int files, const QString& output) {
        // The count is the field's text when the message is made, not the parsed number: with "3"
        // typed, one file reads "... page duplicated 3 times."
        return files == 1 ? output + " file created with page duplicated " + times()->text() + " times."
                          : "Pages duplicated from " + QString::number(files) + " files.";
        },
        // The run is summed up only when its last file was written. While a script records
        // or replays the button and the bar stay as the writer left them.
        {.summary_needs_last_file = true,
         .last_stage_stays_when_scripted = true,
         .view = toolkit::viewed_output::last_named});
}

void duplicate::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, duplicate_table(), record);
}

void duplicate::read_record(const toolkit::script_record& record)
{
    // In the record's order: "pg_no" unticks "delete_others" before its own item ticks it.
    for (const toolkit::record_item& item : record.items())
        toolkit::apply_item(*this, duplicate_table(), item);
}

} // namespace pagetools

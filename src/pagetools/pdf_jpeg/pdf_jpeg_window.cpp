/*
 * Builds the PDF to JPEG window from a table of control rows, converts the input files and carries
 * the choices to and from a script record. The page list, resolution and colour space pass through
 * pdf_jpeg_table(); the folder choice travels beside it in fc. do_action() settles the destination
 * first, then run_files() calls write_pdf(), which reads the controls again through settings() for
 * each file it writes.
 */
#include "pagetools/pdf_jpeg/pdf_jpeg_window.h"

#include <QDir>
#include <QFileInfo>

#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"

namespace pagetools {

pdf_jpeg::pdf_jpeg()
    : page_tool_window({.word = "pdf_jpeg",
                        .open_dialog_title = "Select PDF files to convert to JPEG",
                        .progress_bar = "progress",
                        .current_file = "pdf_file",
                        .record_end = toolkit::line_end::bar})
{
    build({.title = "PDF TO JPEG", .width = 900, .height = 600}, layout());
    black_after_file_by_hand = true;
}

const std::vector<ui::control_record>& pdf_jpeg::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    // The rows are built on the first call and shared by every later one, so nothing that differs
    // between windows belongs here. Positions are not relative to the enclosing control: the
    // progress bar spans x 263 to 637 within the button's 252 to 648, so moving the button means
    // moving the bar too.
    static const std::vector<ui::control_record> rows = {
        help_row(),
        copyright_row(),
        record(kind::tab_panel, tab, 50, 29, 800, 525).items({"PDF TO JPEG"}),
        record(kind::bevel_button, "action_button", 252, 404, 396, 78)
            .caption("Convert Pages to JPEG")
            .inside(tab),
        record(kind::progress_bar, "progress", 263, 457, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 372, 299, 22).disabled().inside(tab),
        record(kind::label, "Label1", 237, 372, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(252, 485, tab),
        record(kind::label, "Label12", 365, 173, 170, 20)
            .caption("Convert pages to JPEG")
            .align(align::centre)
            .inside(tab),
        record(kind::text_field, "pg_no", 349, 205, 191, 22).inside(tab),
        record(kind::label, "Label14", 301, 228, 297, 20)
            .caption("e.g. 1,5-7,10 or Odd or Even or blank for all pages")
            .align(align::centre)
            .form_font(10)
            .inside(tab),
        record(kind::label, "Label15", 366, 267, 106, 20).caption("JPEG Resolution").align(align::right).inside(tab),
        record(kind::text_field, "jpeg_res", 478, 266, 47, 22).caption("200").align(align::right).inside(tab),
        record(kind::radio_button, "folder_choice", 291, 337, 120, 20).member(0).caption("Current Folder").inside(tab),
        record(kind::radio_button, "folder_choice", 421, 337, 120, 20)
            .member(1)
            .caption("Default Folder")
            .selected(1)
            .inside(tab),
        record(kind::radio_button, "folder_choice", 547, 337, 120, 20).member(2).caption("Select Folder").inside(tab),
        record(kind::label, "Label16", 341, 299, 100, 20).caption("Color Space").align(align::right).inside(tab),
        record(kind::popup_menu, "cspace", 447, 298, 80, 20).items({"RGB", "CMYK", "GRAY"}).selected(0).inside(tab),
        timer_row(),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
    };
    return rows;
}

void pdf_jpeg::wire()
{
    page_tool_window::wire();
    core::page_list::attach(pg_no());
    // Each handler captures i by value and so keeps its own index after the loop ends.
    for (int i = 0; i <= 2; ++i)
        folder_choice(i)->on_action = [this, i] { folder_choice_Action(i); };
    pg_no()->on_got_focus = [this] { pg_no_GotFocus(); };
    // Unlike the other tools' drop buttons, this one is on the Tab key's way: Tab leads
    // from it through the tab's fields to HELP.
    action_button()->setFocusPolicy(Qt::TabFocus);
}

void pdf_jpeg::open_tool()
{
    page_tool_window::open_tool();
    core::pdf_delimiters = core::pdf_delimiter_text();
    pg_no()->set_text("");
    // The button and fc are set together because settings(), do_action() and write_record() read
    // fc, not the buttons. Index 1 is jpeg_folder::own_folder.
    folder_choice(1)->set_value(true);
    fc = 1;
}

void pdf_jpeg::pg_no_GotFocus()
{
    // With the whole page list selected, typing replaces it.
    pg_no()->selectAll();
}

pdf_jpeg_settings pdf_jpeg::settings() const
{
    pdf_jpeg_settings s;
    toolkit::read_controls(*this, pdf_jpeg_table(), s, core::pref_unit);
    // The table has no row for the folder choice, so it is filled in here. The cast relies on the
    // buttons and jpeg_folder sharing one order: 0 current, 1 own_folder, 2 chosen.
    s.folder_choice = static_cast<jpeg_folder>(fc);
    return s;
}

toolkit::write_result pdf_jpeg::write_pdf(const toolkit::reporter& report, const QStringList&) const
{
    // nf is passed on whatever the folder choice, though do_action() asks for it only when the
    // choice is 2.
    return write_page_jpegs(settings(), pdf_in, nf, report);
}

void pdf_jpeg::do_action()
{
    // The folder is asked for once, before the first file, so the whole run shares it. The dialog
    // starts beside the first input, or with an empty path when there are no inputs.
    if (fc == 2) {
        const QString first = core::input_files.isEmpty() ? QString()
                                                          : QFileInfo(core::input_files.first()).absolutePath();
        nf = ui::choose_folder({.title = "Destination Folder Selection",
                                .start_folder = first,
                                .action_caption = "Select as Destination Folder"});
        // An empty answer ends the action before any file is converted.
        if (nf.isEmpty())
            return;
    }
    // Every write overwrites this flag, so after run_files() it tells how the last written file
    // ended; it stays false if none was written.
    bool aborted = false;
    run_files(
        [this, &aborted](const toolkit::reporter& report, const QStringList& inputs) {
        toolkit::write_result r = write_pdf(report, inputs);
        aborted = r.cancelled;
        return r;
        },
        [](int, const QString&) { return QStringLiteral("PDF converted to JPEGS"); },
        // The summary comes while the writer's last stage still shows; a script's run
        // leaves that stage to the end.
        {.summary_needs_last_file = true,
         .tell_empty_errors = false,
         .last_stage_stays_when_scripted = true,
         .summary_before_rest = true,
         .view = toolkit::viewed_output::last_named});
    if (aborted) {
        // Stopped by the user: the window is ready for the next run, and says why not
        // every page was converted (a replay shows nothing).
        progress()->set_value(0);
        progress()->setVisible(false);
        pdf_file()->set_text(QString());
        if (core::script_mode != QLatin1String("r"))
            ui::message(QStringLiteral("Process aborted."));
    }
}

void pdf_jpeg::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, pdf_jpeg_table(), record);
    // Added after the table's items, the same place pdf_jpeg_record() gives it.
    record.add("folder_choice", fc);
}

void pdf_jpeg::read_record(const toolkit::script_record& record)
{
    for (const toolkit::record_item& item : record.items()) {
        if (item.key.compare("folder_choice", Qt::CaseInsensitive) == 0) {
            // A choice the window has no button for keeps the one set at opening.
            const int choice = toolkit::parse_row(item.value);
            if (choice >= 0 && choice <= 2)
                folder_choice(choice)->set_value(true);
            // repaint() draws at once instead of waiting for the event loop. All three buttons are
            // redrawn because choosing one also clears another.
            for (int i = 0; i <= 2; ++i)
                folder_choice(i)->repaint();
        } else {
            // Items are applied one by one, so a control the record does not mention keeps its
            // value.
            toolkit::apply_item(*this, pdf_jpeg_table(), item);
        }
    }
}

} // namespace pagetools

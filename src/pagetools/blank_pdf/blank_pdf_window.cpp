#include "pagetools/blank_pdf/blank_pdf_window.h"

#include <QFileInfo>

#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/units.h"
#include "ui/save_names.h"

namespace pagetools {

blank_pdf::blank_pdf()
    : page_tool_window(
          {.word = "blank_pdf", .open_dialog_title = {}, .needs_input_files = false, .opens_file_dialog = false})
{
    build({.title = "BLANK PDF", .width = 900, .height = 600}, layout());
}

const std::vector<ui::control_record>& blank_pdf::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    static const std::vector<ui::control_record> rows = {
        record(kind::push_button, "help_button", 785, 20, 50, 19).caption("HELP"),
        copyright_row(),
        timer_row(),
        record(kind::push_button, "script_button", 50, 7, 80, 20).caption("OK").hidden(),
        record(kind::tab_panel, tab, 50, 29, 800, 525).items({"BLANK PDF"}),
        record(kind::text_field, "pdf_file", 349, 340, 299, 22).disabled().inside(tab),
        record(kind::label, "Label1", 238, 340, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        record(kind::label, "Label13", 297, 236, 50, 20).caption("Width").align(align::right).inside(tab),
        record(kind::text_field, "page_width", 350, 236, 70, 22).caption("320").align(align::right).inside(tab),
        record(kind::label, "Label14", 455, 236, 55, 20).caption("Height").align(align::right).inside(tab),
        record(kind::text_field, "page_height", 514, 236, 70, 22).caption("475").align(align::right).inside(tab),
        record(kind::label, "Label15", 297, 271, 50, 20).caption("Pages").align(align::right).inside(tab),
        record(kind::text_field, "page_nos", 350, 271, 50, 22).caption("1").align(align::right).inside(tab),
        record(kind::label, "Label16", 423, 236, 30, 20).caption("mm").inside(tab),
        record(kind::label, "Label17", 587, 236, 47, 20).caption("mm").inside(tab),
        record(kind::bevel_button, "action_button", 252, 372, 396, 78)
            .caption("Create BLANK PDF")
            .no_focus()
            .inside(tab),
        record(kind::progress_bar, "progress", 263, 425, 374, 20).range(0, 100, 0).inside("action_button"),
    };
    return rows;
}

void blank_pdf::wire()
{
    page_tool_window::wire();
    core::measure::attach(page_width());
    core::measure::attach(page_height());
    // The tool reads no file: the button takes drops of no kind (an extension no file
    // name has) and shows no drag; a press runs it at once (the tool opens no file dialog).
    action_button()->accept_files({QStringLiteral("\x01")});
    action_button()->on_drag_enter = nullptr;
    action_button()->on_drag_exit = nullptr;
}

void blank_pdf::open_tool()
{
    page_tool_window::open_tool();
    Label16()->set_text(core::pref_unit);
    Label17()->set_text(core::pref_unit);
    page_width()->set_text(core::convert_measure_text("320mm"));
    page_height()->set_text(core::convert_measure_text("475mm"));
}

blank_pdf_settings blank_pdf::settings() const
{
    blank_pdf_settings s;
    toolkit::read_controls(*this, blank_pdf_table(), s, core::pref_unit);
    return s;
}

void blank_pdf::do_action()
{
    // Every run starts the shared engine afresh.
    core::shared_pdf = std::make_shared<engine::pdf_engine>();
    core::input_files.clear();
    const blank_pdf_settings s = settings();
    const QString refusal = blank_pdf_refusal(s);
    if (!refusal.isEmpty()) {
        // No file is made: a script run stops here instead of going on without one.
        tell(refusal);
        file_failed({});
        return;
    }
    const auto& pdf = core::pdf_file_type();
    const std::vector<ui::file_type> types{{pdf.name, {"pdf"}}};
    const QString chosen = ui::save_file({.types = types, .default_name = "Untitled.pdf", .own_folder = true});
    // A name typed without ".pdf" is saved with it; the dialog asked about the name as
    // typed, so a file already there under the full name is asked about here.
    pdf_out = ui::with_type_suffix(chosen, types);
    if (pdf_out.isEmpty())
        return;
    if (pdf_out != chosen && QFileInfo::exists(pdf_out) &&
        !ui::ask_yes_no(QFileInfo(pdf_out).fileName() + " already exists.\nDo you want to replace it?")) {
        pdf_out.clear();
        return;
    }
    const toolkit::write_result r = write_blank_pdf(s, core::shared_pdf_engine(), pdf_out, {});
    pdf_file()->set_text("");
    if (!r.ok) {
        tell(r.error);
        file_failed(pdf_out);
        return;
    }
    if (!replaying() && !recording())
        show_resting_caption();
    else
        core::input_files = {pdf_out};
    run_finished("PDF " + QFileInfo(pdf_out).fileName() + " file created.", pdf_out);
}

void blank_pdf::write_record(toolkit::script_record& record) const
{
    // Lengths with their unit ("320.00mm"), so a replay under another unit gives the
    // same page.
    record = toolkit::record_from_controls(*this, blank_pdf_table(), core::pref_unit);
}

void blank_pdf::read_record(const toolkit::script_record& record)
{
    toolkit::apply_to_controls(*this, blank_pdf_table(), record);
}

} // namespace pagetools

#include "pagetools/optimize/optimize_window.h"

#include "core/program_state.h"

namespace pagetools {

optimize_pdf::optimize_pdf()
    : page_tool_window({.word = "optimize_pdf",
                        .open_dialog_title = "Select PDF files to optimize",
                        .progress_bar = "progress",
                        .current_file = "pdf_file",
                        .record_end = toolkit::line_end::bar})
{
    build({.title = "Optimize PDF", .width = 900, .height = 600}, layout());
}

const std::vector<ui::control_record>& optimize_pdf::layout()
{
    using ui::align;
    using ui::kind;
    using ui::record;
    const QString tab = "TabPanel1";
    static const std::vector<ui::control_record> rows = {
        record(kind::tab_panel, tab, 50, 30, 800, 525).items({"OPTIMIZE PDF"}),
        record(kind::bevel_button, "action_button", 252, 373, 396, 78).caption("Optimize PDF").no_focus().inside(tab),
        record(kind::progress_bar, "progress", 263, 426, 374, 20).range(0, 100, 0).inside("action_button"),
        record(kind::text_field, "pdf_file", 349, 341, 299, 22).disabled().inside(tab),
        record(kind::label, "Label1", 236, 341, 100, 20).caption("PDF Filename").align(align::right).inside(tab),
        drop_note_row(252, 453, tab),
        record(kind::check_box, "convert_gray", 350, 151, 220, 20).caption("Convert PDF to Gray Scale").inside(tab),
        record(kind::check_box, "text_outline", 350, 197, 220, 20).caption("Convert Text to Outlines").inside(tab),
        record(kind::check_box, "low_res", 349, 241, 220, 20).caption("Low Resolution PDF").inside(tab),
        record(kind::label, "Label12", 360, 273, 72, 20).caption("Resolution").align(align::right).inside(tab),
        record(kind::text_field, "image_res", 444, 273, 42, 22).caption("72").align(align::right).inside(tab),
        record(kind::label, "Label13", 494, 273, 30, 20).caption("dpi").inside(tab),
        record(kind::label, "Label14", 360, 305, 72, 20).caption("Quality").align(align::right).inside(tab),
        record(kind::text_field, "jpeg_quality", 444, 305, 42, 22).caption("90").align(align::right).inside(tab),
        record(kind::label, "Label15", 494, 305, 30, 20).caption("%").inside(tab),
        record(kind::check_box, "flatten", 350, 108, 220, 20).caption("Flatten Annots && Forms").inside(tab),
        help_row(),
        copyright_row(),
        record(kind::push_button, "script_button", 50, 10, 80, 20).caption("SCRIPT").hidden(),
        timer_row(),
    };
    return rows;
}

void optimize_pdf::wire()
{
    page_tool_window::wire();
    low_res()->on_action = [this] { low_res_Action(); };
}

void optimize_pdf::open_tool()
{
    page_tool_window::open_tool();
    low_res()->set_value(false);
}

void optimize_pdf::low_res_Action()
{
    const bool on = low_res()->value();
    image_res()->set_text(on ? "72" : "");
    jpeg_quality()->set_text("90");
    image_res()->setEnabled(on);
    jpeg_quality()->setEnabled(on);
}

optimize_settings optimize_pdf::settings() const
{
    optimize_settings s;
    toolkit::read_controls(*this, optimize_table(), s, core::pref_unit);
    return s;
}

void optimize_pdf::file_started(const QString& input)
{
    page_tool_window::file_started(input);
    cfn = next_file_++;
}

void optimize_pdf::do_action()
{
    const optimize_settings s = settings();
    next_file_ = 0;
    // Each file's outcome is told as it is written, never in a replay; no summary. Each
    // output takes its input's place in the list, by hand as in a script. The view after
    // the run is of the output the last file was to get, written or not.
    run_files(
        [this, s](const toolkit::reporter& report, const QStringList& run_inputs) {
        toolkit::write_result r = optimize_pages(s, core::shared_pdf_engine(), pdf_in, report, run_inputs);
        // "optimized and saved as" tells how the file went, not a warning: a replay,
        // which tells no outcome, leaves it out (a file left as it was is still told).
        if (replaying() && r.ok && r.warnings.value(0) == optimized_message(pdf_in, r.output))
            r.warnings.removeFirst();
        return r;
        },
        [](int, const QString&) { return QString(); },
        {.missing_files_fail = true,
         .hand_on_by_hand = true,
         .writer_shows_file = true,
         .view = toolkit::viewed_output::last_named_once_open});
}

void optimize_pdf::write_record(toolkit::script_record& record) const
{
    toolkit::add_control_texts(*this, optimize_table(), record);
}

void optimize_pdf::read_record(const toolkit::script_record& record)
{
    // In the record's order: "low_res" comes before the two fields it would reset.
    toolkit::apply_to_controls(*this, optimize_table(), record);
}

void optimize_pdf::help_button_Action()
{
    show_help_window(dialogs::help_optimize_pdf_instance());
}

} // namespace pagetools

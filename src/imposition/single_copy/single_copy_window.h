#pragma once
// `single_copy`: the window "Impose Single Copy". The user sets up the sheet and print
// area (or a sheet preset), the plate, the grid of copies (rows and columns, fitting,
// centring, scale, gutters and margins), the repeat mode, duplex and cut and stack, the
// cut, sheet and OPA marks and the job and plate lines, then drops PDF files on the
// action button or chooses them.
//
// Many options depend on one another; the handlers keep them consistent whether the
// user, the opening, a preset or a replayed step changes a control. A run copies the
// controls into a single_copy_form through its one table and hands each input file to
// the single-copy writer (or, with a stack size, to the stack-file writer).
#include <memory>

#include "imposition/common/chosen_plate.h"
#include "imposition/common/description_panel.h"
#include "imposition/common/file_run.h"
#include "imposition/single_copy/single_copy_settings.h"
#include "imposition/single_copy/single_copy_writer.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

namespace imposition {

class single_copy : public toolkit::tool_window {
public:
    single_copy();
    static const std::vector<ui::control_record>& layout();

    ui::text_field* field(const QString& name) const { return text_field(name); }
    ui::check_box* box(const QString& name) const { return check_box(name); }
    ui::popup_menu* menu(const QString& name) const { return popup(name); }
    ui::label* unit_label(int index) const { return find<ui::label>("unit_label", index); }
    ui::progress_bar* progress() const { return progress_bar("progress"); }

    // ---- handlers ---------------------------------------------------------------
    // The action button: without the sheet and print sizes a click or a drop only says so.
    void action_button_Action();
    void action_button_DropObject(const QStringList& files);
    void rows_TextChange();
    void columns_TextChange() { rows_TextChange(); } // one body: it reads both fields
    void auto_Action();
    void fit_page_Action();
    void fit_to_page_Action();
    void no_pg_TextChange();
    void duplex_Action();
    void cut_stack_Action();
    void layout_TextChange();
    void cut_marks_Action();
    void equal_margins_Action();
    void c_hor_Action();
    void c_ver_Action() { c_hor_Action(); } // one body: it reads both boxes
    bool Label47_MouseDown();
    void percent_Action();
    // The OPA mark kinds: the ticked kind unticks the other three and fills the four mark
    // fields with its captions and defaults; "Place Template" ends ticked and shown.
    void circle_Action();
    void lmark_Action();
    void toyo_Action();
    void rect_Action();
    void BevelButton1_Action();
    void set_names_Change();
    void plate_names_Change();
    void unit_Change();
    void cut_color_picker_Change();
    void job_color_picker_Change();
    bool Label39_MouseDown(); // "Plate": the plate text in the text dialog while it is enabled
    bool Label40_MouseDown(); // "Job": the job text in the text dialog
    void PushButton6_Action(); // "Save Desc."
    void PushButton7_Action(); // "Load Desc."
    void top_strip_Action();    // does nothing
    void job_desc_TextChange(); // the body of top_strip_Action

    /// The run over core::input_files.
    void do_action() override;
    /// pdf_in imposed into pdf_out, or with a stack size into the stack folder nf holding
    /// file_count stack files, with the run's settings (the window's as they stand when
    /// called outside a run); a scale that a "Fit to" sheet count chose is shown in
    /// "Scale X" with "%" ticked. True when the output was written, else the run tells why.
    bool write_pdf();

    QString pdf_in, pdf_out;
    QString nf;         // the stack folder of the last call with a stack size; empty without one
    int file_count = 1; // the stack files that run wrote (1 without a stack size)
    // The page table of the last file, as far as its run read it (single_copy_page_table).
    std::vector<int> p_p;
    std::vector<double> p_w, p_h, p_r;
    /// The window's lengths, unit labels and plate in the unit the "unit" menu shows,
    /// which becomes the preferred unit.
    void load_units();
    QString start_unit; // the preferred unit when the window opened, put back when it closes
    /// The controls as the window's table reads them.
    single_copy_form form() const;
    /// Empty when the sheet fields let a run start; else the message that refuses them.
    QString sheet_problem() const;
    /// The first of those checks alone, which a click or a drop makes before taking files.
    QString sheet_size_missing() const;
    /// The script record's items, and setting the controls from a record (as a replay).
    void write_script_record(toolkit::script_record& record) const { write_record(record); }
    void read_script_record(const toolkit::script_record& record) { read_record(record); }

protected:
    void wire() override;
    void open_tool() override;
    void close_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
    void file_started(const QString& input) override { pdf_in = input; }
    void file_done() override;
    void run_stopped() override { file_done(); }

private:
    bool sheet_sizes_given() const; // else tells which is missing
    void opa_kind_changed(const QString& kind); // the body of the four OPA mark handlers
    void init_defaults();
    void load_defaults(const QString& set_name);
    void load_plate(const QString& name);
    // The gutter and margin fields emptied and greyed (centring, equal margins) or open.
    void lock_spacing(bool locked);

    form::chosen_plate plate_;
    bool applying_record_ = false;
    file_run<single_copy_settings, single_copy_stacks> file_run_; // the run's current file
    std::unique_ptr<description_panel> descriptions_;
};

/// The window's one instance: the open one, or a new one made and opened.
inline single_copy* single_copy_instance()
{
    return ui::instance<single_copy>();
}

/// Registers the tool: the start window's SINGLE COPY button opens it, and the script
/// runner opens it for a step "single_copy".
inline void register_single_copy_tool()
{
    toolkit::register_tool({"single_copy", "SINGLE COPY", [] { return single_copy_instance(); }, true});
}

} // namespace imposition

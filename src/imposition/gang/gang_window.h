#pragma once
// `gang`: the gang-run tool's window, "Impose Gang Printing". The user sets up the sheet
// and print area (or a sheet preset), the plate, gutters, cut marks, sheet and OPA
// marks, the job and plate descriptions, and how the pages are packed (height-wise or
// width-wise, reversed, duplex), then drops PDF files on the action button.
//
// A run copies the controls into an imposition::gang_settings and hands each input file
// to the gang writer. Lengths in the fields are in the window's unit, the program's
// `pref_unit`. Several controls of the form are hidden and kept only for the script
// record (rows, columns, scale, margins): a gang run does not use them.
#include <memory>
#include <vector>

#include "imposition/common/chosen_plate.h"
#include "imposition/common/description_panel.h"
#include "imposition/gang/gang_settings.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

namespace imposition {

class gang : public toolkit::tool_window {
public:
    gang();
    static const std::vector<ui::control_record>& layout();

    ui::text_field* field(const QString& name) const { return text_field(name); }
    ui::check_box* box(const QString& name) const { return check_box(name); }
    ui::popup_menu* menu(const QString& name) const { return popup(name); }
    ui::label* unit_label(int index) const { return find<ui::label>("unit_label", index); }
    ui::popup_menu* set_names() const { return popup("set_names"); }
    ui::popup_menu* plate_names() const { return popup("plate_names"); }
    ui::progress_bar* progress() const { return progress_bar("progress"); }

    // ---- handlers ---------------------------------------------------------------
    void height_wise_Action();
    void width_wise_Action();
    void centre_page_Action();
    void equal_margins_Action();
    void rows_TextChange();
    void columns_TextChange() { rows_TextChange(); } // one body: it reads both fields
    void auto_Action();
    void fit_to_page_Action();
    void fit_page_Action();
    void no_pg_TextChange();
    void layout_TextChange();
    void percent_Action();
    void BevelButton1_Action();
    void cut_marks_Action();
    void opa_Action();
    void lmark_Action();
    void set_names_Change();
    void plate_names_Change();
    void unit_Change();
    void cut_color_picker_Change();
    void job_color_picker_Change();
    bool Label39_MouseDown(); // "Plate": the plate text in the text dialog while it is enabled
    bool Label40_MouseDown(); // "Job": the job text in the text dialog
    void PushButton6_Action(); // "Save Desc."
    void PushButton7_Action(); // "Load Desc."
    void job_desc_TextChange(); // does nothing
    void top_strip_Action();    // does nothing

    /// The run over core::input_files.
    void do_action() override;
    /// The file being ganged (or last ganged) and the output its run was to write.
    QString pdf_in, pdf_out;
    QString start_unit; // the preferred unit when the window opened, put back when it closes
    // The page tables of the last file, as far as its run read it (gang_page_table).
    std::vector<double> p_w, p_h, p_r;
    /// The controls as the writer takes them.
    gang_settings settings() const;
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

private:
    void init_defaults();
    void lock_gutters_and_margins(bool lock);
    void load_defaults(const QString& set_name);
    void load_plate(const QString& name);
    void load_units();

    form::chosen_plate plate_;
    bool applying_record_ = false; // read_record is setting the controls
    // Why the replayed step cannot run as its line asks (a ticked "Auto Sheet Size" whose
    // rows and columns are not above 0), told and refused when it runs; empty: none.
    QString replay_refusal_;
    std::unique_ptr<description_panel> descriptions_;
};

/// The window's one instance: the open one, or a new one made and opened.
inline gang* gang_instance()
{
    return ui::instance<gang>();
}

/// Registers the tool: the start window's GANG button opens it, and the script runner
/// opens it for a step "gang".
inline void register_gang_tool()
{
    toolkit::register_tool({"gang", "GANG", [] { return gang_instance(); }, true});
}

} // namespace imposition

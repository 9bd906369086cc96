#pragma once
// `ups`: the n-up tool's window, "MULTIPLE COPIES". The user sets up the sheet
// (size, print area, plate), the grid of copies, gutters, margins and centring,
// bleed and cut marks, side-lay, registration and OPA marks, the job and plate
// descriptions and the printing mode (duplex, mixed layout, work and turn, work
// and tumble), then drops PDF files on the action button or chooses them.
//
// The handlers keep the settings consistent with one another whether the user,
// a preset or a replayed script step changes them: a change made by code runs
// the control's handler exactly as the user's change does.
//
// A run copies the controls into an imposition::nup_settings and hands each
// input file to the n-up writer (or the work-and-turn / work-and-tumble writer).
// Lengths in the fields are in the window's unit, the program's `pref_unit`.
#include <functional>
#include <memory>

#include "imposition/common/chosen_plate.h"
#include "imposition/common/description_panel.h"
#include "imposition/common/file_run.h"
#include "imposition/nup/nup_settings.h"
#include "imposition/nup/nup_writer.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

namespace imposition {

class ups : public toolkit::tool_window {
public:
    ups();
    static const std::vector<ui::control_record>& layout();

    // ---- controls -------------------------------------------------------------
    ui::text_field* field(const QString& name) const { return text_field(name); }
    ui::check_box* box(const QString& name) const { return check_box(name); }
    ui::popup_menu* menu(const QString& name) const { return popup(name); }
    ui::label* unit_label(int index) const { return find<ui::label>("unit_label", index); }

    ui::check_box* auto_() const { return check_box("auto"); }
    ui::text_field* sh_wd() const { return text_field("sh_wd"); }
    ui::text_field* sh_ht() const { return text_field("sh_ht"); }
    ui::text_field* prt_wd() const { return text_field("prt_wd"); }
    ui::text_field* prt_ht() const { return text_field("prt_ht"); }
    ui::text_field* rows() const { return text_field("rows"); }
    ui::text_field* columns() const { return text_field("columns"); }
    ui::text_field* pdf_file() const { return text_field("pdf_file"); }
    ui::progress_bar* progress() const { return progress_bar("progress"); }
    ui::popup_menu* set_names() const { return popup("set_names"); }
    ui::popup_menu* plate_names() const { return popup("plate_names"); }
    ui::popup_menu* unit() const { return popup("unit"); }
    ui::label* plate_label() const { return label("plate_label"); }
    ui::text_field* job_desc() const { return text_field("job_desc"); }
    ui::text_field* plate_desc() const { return text_field("plate_desc"); }
    ui::check_box* flexible_height() const { return check_box("flexible_height"); }
    ui::check_box* c_hor() const { return check_box("c_hor"); }
    ui::check_box* c_ver() const { return check_box("c_ver"); }
    ui::check_box* equal_margins() const { return check_box("equal_margins"); }
    ui::check_box* fit_page() const { return check_box("fit_page"); }
    ui::check_box* percent() const { return check_box("percent"); }
    ui::check_box* sheet_centre() const { return check_box("sheet_centre"); }
    ui::check_box* sheet_outline() const { return check_box("sheet_outline"); }
    ui::check_box* side_lay() const { return check_box("side_lay"); }
    ui::check_box* align_gripper() const { return check_box("align_gripper"); }
    ui::check_box* r_mark() const { return check_box("r_mark"); }
    ui::check_box* top_strip() const { return check_box("top_strip"); }
    ui::check_box* flip_back() const { return check_box("flip_back"); }
    ui::check_box* head() const { return check_box("head"); }
    ui::check_box* rotate_alternate() const { return check_box("rotate_alternate"); }
    ui::check_box* mixed() const { return check_box("mixed"); }
    ui::check_box* duplex() const { return check_box("duplex"); }
    ui::check_box* auto_rotate() const { return check_box("auto_rotate"); }
    ui::check_box* cut_marks() const { return check_box("cut_marks"); }
    ui::check_box* turn() const { return check_box("turn"); }
    ui::check_box* tumble() const { return check_box("tumble"); }
    ui::check_box* fill_blanks() const { return check_box("fill_blanks"); }
    ui::check_box* toyo() const { return check_box("toyo"); }
    ui::check_box* rect() const { return check_box("rect"); }
    ui::check_box* lmark() const { return check_box("lmark"); }
    ui::check_box* circle() const { return check_box("circle"); }
    ui::check_box* place_template() const { return check_box("place_template"); }
    ui::text_field* bleed() const { return text_field("bleed"); }
    ui::text_field* bleed_length() const { return text_field("bleed_length"); }
    ui::text_field* bleed_offset() const { return text_field("bleed_offset"); }
    ui::text_field* scale_x() const { return text_field("scale_x"); }
    ui::text_field* scale_y() const { return text_field("scale_y"); }
    ui::text_field* xg() const { return text_field("xg"); }
    ui::text_field* yg() const { return text_field("yg"); }
    ui::text_field* left_margin() const { return text_field("left_margin"); }
    ui::text_field* bottom_margin() const { return text_field("bottom_margin"); }
    ui::text_field* job_color() const { return text_field("job_color"); }
    ui::text_field* cut_mark_color() const { return text_field("cut_mark_color"); }
    ui::text_field* r_offset() const { return text_field("r_offset"); }
    ui::text_field* job_desc_size() const { return text_field("job_desc_size"); }
    ui::text_field* plate_desc_size() const { return text_field("plate_desc_size"); }
    ui::text_field* cg() const { return text_field("cg"); }
    ui::popup_menu* cut_color_picker() const { return popup("cut_color_picker"); }
    ui::popup_menu* job_color_picker() const { return popup("job_color_picker"); }
    ui::popup_menu* job_location() const { return popup("job_location"); }
    ui::label* cg_label() const { return label("cg_label"); }
    ui::bevel_button* BevelButton1() const { return bevel_button("BevelButton1"); }
    // The rest of the form's controls, each by its own name.
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::timer* Timer1() const { return find<ui::timer>("Timer1"); }
    ui::push_button* script_button() const { return push_button("script_button"); }
    ui::tab_panel* TabPanel1() const { return find<ui::tab_panel>("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::label* Label12() const { return label("Label12"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::label* Label16() const { return label("Label16"); }
    ui::label* Label18() const { return label("Label18"); }
    ui::label* Label19() const { return label("Label19"); }
    ui::label* Label20() const { return label("Label20"); }
    ui::label* Label21() const { return label("Label21"); }
    ui::label* Label23() const { return label("Label23"); }
    ui::label* Label24() const { return label("Label24"); }
    ui::label* Label26() const { return label("Label26"); }
    ui::label* Label28() const { return label("Label28"); }
    ui::label* Label30() const { return label("Label30"); }
    ui::label* Label32() const { return label("Label32"); }
    ui::check_box* inner() const { return check_box("inner"); }
    ui::label* Label33() const { return label("Label33"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::text_field* fold_h() const { return text_field("fold_h"); }
    ui::text_field* fold_v() const { return text_field("fold_v"); }
    ui::label* Label34() const { return label("Label34"); }
    ui::label* Label35() const { return label("Label35"); }
    ui::label* Label36() const { return label("Label36"); }
    ui::label* Label37() const { return label("Label37"); }
    ui::label* Label38() const { return label("Label38"); }
    ui::label* Label39() const { return label("Label39"); }
    ui::text_field* s_margin() const { return text_field("s_margin"); }
    ui::text_field* t_margin() const { return text_field("t_margin"); }
    ui::label* opalabel1() const { return label("opalabel1"); }
    ui::label* opalabel2() const { return label("opalabel2"); }
    ui::text_field* w_margin() const { return text_field("w_margin"); }
    ui::label* opalabel3() const { return label("opalabel3"); }
    ui::push_button* PushButton6() const { return push_button("PushButton6"); }
    ui::push_button* PushButton7() const { return push_button("PushButton7"); }
    ui::label* Label40() const { return label("Label40"); }
    ui::label* Label42() const { return label("Label42"); }
    ui::text_field* opa_dia() const { return text_field("opa_dia"); }
    ui::label* opalabel4() const { return label("opalabel4"); }
    ui::text_field* spine() const { return text_field("spine"); }
    ui::label* Label43() const { return label("Label43"); }
    ui::label* Label41() const { return label("Label41"); }

    // ---- handlers ---------------------------------------------------------------
    /// The action button's press and drop: the sheet and print area are checked first
    /// (unless the sheet size is automatic); then the kit's press or drop.
    void action_button_Action();
    void action_button_DropObject(const QStringList& files);
    void rows_TextChange();
    void columns_TextChange();
    void auto_Action();
    void fit_page_Action();
    void BevelButton1_Action();
    void equal_margins_Action();
    void c_hor_Action();
    void c_ver_Action() { c_hor_Action(); } // one body for both boxes
    bool Label41_MouseDown();
    // The descriptions: a click on "Plate" (Label37) or "Job" (Label38) edits that text
    // in the larger dialog; "Save Desc." (PushButton6) and "Load Desc." (PushButton7).
    bool Label37_MouseDown() { return descriptions_->edit_plate(); }
    bool Label38_MouseDown() { return descriptions_->edit_job(); }
    void PushButton6_Action() { descriptions_->save(); }
    void PushButton7_Action() { descriptions_->load(); }
    void flexible_height_Action();
    void percent_Action();
    void set_names_Change();
    void unit_Change();
    void plate_names_Change();
    void mixed_Action();
    void turn_Action();
    void tumble_Action();
    void head_Action();
    void duplex_Action();
    // The mark-type boxes: the ticked type unticks the other three and fills the four
    // mark fields with its captions and defaults; "Place Template" ends ticked.
    void circle_Action();
    void lmark_Action();
    void toyo_Action();
    void rect_Action();
    void top_strip_Action(); // does nothing
    void cut_marks_Action();
    void cut_color_picker_Change();
    void job_color_picker_Change();

    // ---- settings members ---------------------------------------------------------
    void init_defaults();
    void load_defaults(const QString& set_name);
    void load_plate(const QString& name);
    void load_units();
    void do_switch();
    void do_action() override;
    /// The run over context.files, as do_action() runs it over the program's files.
    void run_nup(toolkit::run_context& context);

    /// The controls as the writers read them.
    nup_settings settings() const;

    /// pdf_in imposed with the run's settings by the n-up, the work-and-turn or the
    /// work-and-tumble writer; each sets pdf_out, ocol, orow and total and returns true
    /// when the output was written (else the run tells the user why). A run calls the
    /// one its printing mode asks for: turn, else tumble, else n-up.
    bool write_pdf();
    bool write_turn();
    bool write_tumble();

    using file_writer = std::function<bool(const nup_settings&, engine::pdf_engine&, const toolkit::reporter&,
                                           const QString&, nup_result&, const QStringList&)>;
    /// Tests put a writer of their own in the place of all three.
    file_writer writer;

    // ---- state of the last run ------------------------------------------------------
    QString pdf_in, pdf_out;
    qint64 ocol = 0, orow = 0, total = 0;
    QString start_unit; // the preferred unit when the window opened, put back when it closes

    description_panel& descriptions() { return *descriptions_; }
    /// The record this window writes, for tests.
    void write_record_for_test(toolkit::script_record& record) const { write_record(record); }

protected:
    void wire() override;
    void open_tool() override;
    void close_tool() override;

    // The run's view: between files by hand and after a failure the resting caption, the
    // bar hidden; after a recording the bar hidden.
    void file_started(const QString& input) override { pdf_in = input; }
    void file_done() override;
    void run_stopped() override { file_done(); }
    void run_finished(const QString& message, const QString& output_to_view = {}) override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;

private:
    bool sheet_given() const;
    bool write_with(const file_writer& own);
    void set_centred_state(bool centred);
    void mark_type_changed(const QString& box_name); // the body of the four mark-type handlers

    std::unique_ptr<description_panel> descriptions_;
    // The chosen plate, in the unit in force when it was applied; the run converts it
    // into the window's unit of that moment.
    form::chosen_plate plate_;
    file_run<nup_settings, nup_result> file_run_; // the run's current file
    bool placing_ = false;         // a placement handler is setting its boxes
    bool applying_record_ = false; // a script step is being applied: no messages
};

/// The window's one instance: the open one, or a new one made and opened.
inline ups* ups_instance()
{
    return ui::instance<ups>();
}

/// Registers the n-up window as the start window's "MULTIPLE COPIES" button
/// and under its script word "ups".
inline void register_nup_tool()
{
    toolkit::register_tool({"ups", "MULTIPLE COPIES", [] { return ups_instance(); }, true});
}

} // namespace imposition

#pragma once
// `signature`: the folded-signature tool's window, "Folded Signatures". The user chooses a
// folding template from the library (or types a custom one, saved to and loaded from a
// template file), the sheet or plate, cut marks, section marks and sheet marks, the job
// and plate descriptions, then drops PDF files on the action button or chooses them.
// "Save Join" writes the template's page order as a join list for the bindery.
//
// A run copies the controls into an imposition::signature_settings and hands each input
// to the signature writer.
#include <QHash>

#include <functional>
#include <memory>

#include "imposition/common/chosen_plate.h"
#include "imposition/common/description_panel.h"
#include "imposition/nup/nup_presets.h"
#include "imposition/signature/signature_settings.h"
#include "imposition/common/file_run.h"
#include "imposition/signature/signature_writer.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

namespace imposition {

class signature : public toolkit::tool_window {
public:
    signature();
    static const std::vector<ui::control_record>& layout();

    ui::text_field* field(const QString& name) const { return text_field(name); }
    ui::check_box* box(const QString& name) const { return check_box(name); }
    ui::popup_menu* menu(const QString& name) const { return popup(name); }
    ui::text_area* custom() const { return find<ui::text_area>("custom"); }
    ui::popup_menu* signature_type() const { return popup("signature_type"); }
    ui::progress_bar* progress() const { return progress_bar("progress"); }
    ui::label* unit_label(int index) const { return find<ui::label>("unit_label", index); }
    // The rest of the form's controls, each by its own name ("template" with a trailing _).
    ui::tab_panel* TabPanel1() const { return find<ui::tab_panel>("TabPanel1"); }
    ui::text_field* pdf_file() const { return text_field("pdf_file"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::check_box* cut_marks() const { return check_box("cut_marks"); }
    ui::text_field* columns() const { return text_field("columns"); }
    ui::label* Label19() const { return label("Label19"); }
    ui::text_field* rows() const { return text_field("rows"); }
    ui::label* Label20() const { return label("Label20"); }
    ui::check_box* inner() const { return check_box("inner"); }
    ui::text_field* sides() const { return text_field("sides"); }
    ui::label* Label21() const { return label("Label21"); }
    ui::push_button* save_as() const { return push_button("save_as"); }
    ui::push_button* load_from() const { return push_button("load_from"); }
    ui::label* page_order_help_label() const { return label("page_order_help_label"); }
    ui::text_area* template_() const { return find<ui::text_area>("template"); }
    ui::check_box* pageno() const { return check_box("pageno"); }
    ui::text_field* h_gap() const { return text_field("h_gap"); }
    ui::text_field* v_gap() const { return text_field("v_gap"); }
    ui::label* Label31() const { return label("Label31"); }
    ui::label* Label33() const { return label("Label33"); }
    ui::text_field* plate_desc() const { return text_field("plate_desc"); }
    ui::text_field* job_desc() const { return text_field("job_desc"); }
    ui::label* Label37() const { return label("Label37"); }
    ui::label* Label38() const { return label("Label38"); }
    ui::check_box* r_mark() const { return check_box("r_mark"); }
    ui::text_field* job_desc_size() const { return text_field("job_desc_size"); }
    ui::text_field* plate_desc_size() const { return text_field("plate_desc_size"); }
    ui::check_box* top_strip() const { return check_box("top_strip"); }
    ui::push_button* PushButton6() const { return push_button("PushButton6"); }
    ui::push_button* PushButton7() const { return push_button("PushButton7"); }
    ui::check_box* side_lay() const { return check_box("side_lay"); }
    ui::text_field* bleed() const { return text_field("bleed"); }
    ui::text_field* bleed_length() const { return text_field("bleed_length"); }
    ui::text_field* bleed_offset() const { return text_field("bleed_offset"); }
    ui::text_field* cut_mark_color() const { return text_field("cut_mark_color"); }
    ui::text_field* prt_ht() const { return text_field("prt_ht"); }
    ui::text_field* prt_wd() const { return text_field("prt_wd"); }
    ui::label* Label30() const { return label("Label30"); }
    ui::text_field* sh_ht() const { return text_field("sh_ht"); }
    ui::text_field* sh_wd() const { return text_field("sh_wd"); }
    ui::label* Label39() const { return label("Label39"); }
    ui::popup_menu* set_names() const { return popup("set_names"); }
    ui::popup_menu* unit() const { return popup("unit"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::popup_menu* cut_color_picker() const { return popup("cut_color_picker"); }
    ui::bevel_button* BevelButton1() const { return bevel_button("BevelButton1"); }
    ui::popup_menu* plate_names() const { return popup("plate_names"); }
    ui::label* plate_label() const { return label("plate_label"); }
    ui::label* Label26() const { return label("Label26"); }
    ui::label* Label24() const { return label("Label24"); }
    ui::label* Label34() const { return label("Label34"); }
    ui::label* Label36() const { return label("Label36"); }
    ui::label* Label28() const { return label("Label28"); }
    ui::label* Label23() const { return label("Label23"); }
    ui::label* page_order_label() const { return label("page_order_label"); }
    ui::check_box* draw_sheet() const { return check_box("draw_sheet"); }
    ui::text_field* sec_color() const { return text_field("sec_color"); }
    ui::popup_menu* sec_color_picker() const { return popup("sec_color_picker"); }
    ui::label* Label40() const { return label("Label40"); }
    ui::text_field* r_offset() const { return text_field("r_offset"); }
    ui::text_field* sec_pages() const { return text_field("sec_pages"); }
    ui::label* Label41() const { return label("Label41"); }
    ui::check_box* last_section() const { return check_box("last_section"); }
    ui::check_box* add_blanks() const { return check_box("add_blanks"); }
    ui::push_button* join_button() const { return push_button("join_button"); }
    ui::check_box* align_gripper() const { return check_box("align_gripper"); }
    ui::text_field* odd_section() const { return text_field("odd_section"); }
    ui::label* Label42() const { return label("Label42"); }
    ui::label* Label43() const { return label("Label43"); }
    ui::text_field* sec_width() const { return text_field("sec_width"); }
    ui::label* Label44() const { return label("Label44"); }
    ui::push_button* copy_to_custom() const { return push_button("copy_to_custom"); }
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::timer* Timer1() const { return find<ui::timer>("Timer1"); }
    ui::push_button* script_button() const { return push_button("script_button"); }

    // ---- handlers ----------------------------------------------------------------
    void signature_type_Change();
    /// The page-order hint for the template fields; rows, sides, sec_pages and
    /// odd_section share this body.
    void columns_TextChange();
    void rows_TextChange();
    void sides_TextChange();
    void sec_pages_TextChange();
    void odd_section_TextChange();
    void h_gap_TextChange(); // one body with v_gap_TextChange, on the field that changed
    void v_gap_TextChange();
    void copy_to_custom_Action();
    void save_as_Action();
    void load_from_Action();
    void join_button_Action();
    void set_names_Change();
    void plate_names_Change();
    void sh_wd_SelChange();
    void sh_ht_SelChange();
    void BevelButton1_Action();
    void unit_Change();
    void cut_color_picker_Change();
    void sec_color_picker_Change();
    bool Label37_MouseDown(); // "Plate"
    bool Label38_MouseDown(); // "Job"
    void PushButton6_Action(); // "Save Desc."
    void PushButton7_Action(); // "Load Desc."
    void r_mark_Action();    // does nothing
    void top_strip_Action(); // does nothing

    // ---- settings members ----------------------------------------------------------
    void init_defaults();
    void load_defaults(const QString& set_name);
    void load_plate(const QString& name);
    /// The window's lengths and unit labels in the unit chosen in "unit".
    void load_units();
    void load_signature_template();
    void do_action() override;

    /// The controls as the writer reads them.
    signature_settings settings() const;

    /// The writer a run calls for each file; tests put their own in its place.
    std::function<bool(const signature_settings&, engine::pdf_engine&, const toolkit::reporter&, const QString&,
                       signature_result&, const QStringList&, std::optional<std::int64_t>)>
        writer = [](const signature_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& r, const QString& in,
                    signature_result& out, const QStringList& inputs,
                    std::optional<std::int64_t> stored) { return write_signature(s, pdf, r, in, out, inputs, stored); };

    /// pdf_in imposed as folded signatures into pdf_out, with the run's settings (the
    /// window's as they stand when called outside a run); true when the output was
    /// written, else the run tells the user why.
    bool write_pdf();

    QString pdf_in, pdf_out;
    QString start_unit; // the preferred unit when the window opened, put back when it closes
    bool rotatepage = false;
    QStringList sig_template; // the lines of the template library text
    std::int64_t sheet = 0;   // sides of the template on show: its page-order lines
    // Set by "Copy to Custom" until a library template is chosen: "Custom" then keeps the
    // template on show for editing.
    bool copy_template = false;

protected:
    void wire() override;
    void open_tool() override;
    void close_tool() override;
    void file_started(const QString& input) override { pdf_in = input; }
    void file_done() override;
    void run_stopped() override { file_done(); }
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
    // "section": the older key of the section-mark text.
    QStringList other_record_keys() const override { return {QStringLiteral("section")}; }

private:
    void set_template_editable(bool editable);
    void gap_changed(ui::text_field* gap);
    void sheet_changed(bool width);

    std::unique_ptr<description_panel> descriptions_;
    form::chosen_plate plate_; // the chosen plate, in the unit when it was applied
    bool sheet_by_code_ = false; // the window itself is setting the sheet fields, no edit of the sheet
    file_run<signature_settings, signature_result> file_run_; // the run's current file

    // Where the last run of each input in this window laid its odd section aside
    // (absolute paths): what a later "Last" run of the same input imposes. A window
    // opened afresh has none.
    std::optional<std::int64_t> stored_odd_section(const QString& input) const;
    void store_odd_section(const QString& input, std::optional<std::int64_t> start);
    QHash<QString, std::int64_t> odd_sections_;
};

/// The window's one instance: the open one, or a new one made and opened.
inline signature* signature_instance()
{
    return ui::instance<signature>();
}

/// Registers the window as the start window's "SIGNATURE" button and its script word
/// "signature".
inline void register_signature_tool()
{
    toolkit::register_tool({"signature", "SIGNATURE", [] { return signature_instance(); }, true});
}

} // namespace imposition

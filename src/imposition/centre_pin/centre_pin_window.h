#pragma once
// `centre_pin`: the window "Centre Pin Books & Sections". The user chooses a saddle stitch
// or sections (by pages per section or a custom list), side by side or one above the
// other, blanks, binding, section marker, bleed, creep and marks, then drops PDF files on
// the action button or chooses them. The handlers keep dependent options consistent
// whether the user, the opening or a replayed step changes a control; a run copies the
// controls into centre_pin_settings and hands each file to the writer.
#include "imposition/centre_pin/centre_pin_settings.h"
#include "imposition/centre_pin/centre_pin_writer.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

namespace imposition {

class centre_pin : public toolkit::tool_window {
public:
    centre_pin();
    static const std::vector<ui::control_record>& layout();

    ui::text_field* field(const QString& name) const { return text_field(name); }
    ui::check_box* box(const QString& name) const { return check_box(name); }
    ui::popup_menu* menu(const QString& name) const { return popup(name); }

    // The controls, each by its own name, in the order they are made (action_button() is
    // the tool window's). `extra` and `sm_width` are length fields, the three pickers
    // colour menus.
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::text_field* pdf_file() const { return text_field("pdf_file"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::text_field* sec_pages() const { return text_field("sec_pages"); }
    ui::label* Label12() const { return label("Label12"); }
    ui::text_field* extra() const { return text_field("extra"); }
    ui::check_box* cut_marks() const { return check_box("cut_marks"); }
    ui::check_box* ecut_marks() const { return check_box("ecut_marks"); }
    ui::canvas* Canvas2() const { return canvas("Canvas2"); }
    /// 0 "Hor", 1 "Ver".
    ui::radio_button* hor(int index) const { return radio_button("hor", index); }
    ui::check_box* last_rotate() const { return check_box("last_rotate"); }
    ui::check_box* before_last() const { return check_box("before_last"); }
    ui::check_box* add_blanks() const { return check_box("add_blanks"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::text_field* ecut_color() const { return text_field("ecut_color"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::text_field* cut_color() const { return text_field("cut_color"); }
    ui::popup_menu* cut_color_picker() const { return popup("cut_color_picker"); }
    ui::popup_menu* ecut_color_picker() const { return popup("ecut_color_picker"); }
    ui::check_box* sec_mark() const { return check_box("sec_mark"); }
    ui::popup_menu* scut_color_picker() const { return popup("scut_color_picker"); }
    ui::text_field* scut_color() const { return text_field("scut_color"); }
    ui::label* unit_label(int index) const { return label("unit_label", index); }
    ui::text_field* sm_width() const { return text_field("sm_width"); }
    ui::label* Label17() const { return label("Label17"); }
    ui::text_field* min_pages() const { return text_field("min_pages"); }
    ui::label* Label19() const { return label("Label19"); }
    ui::label* Label20() const { return label("Label20"); }
    ui::text_field* bleed() const { return text_field("bleed"); }
    ui::label* Label22() const { return label("Label22"); }
    ui::text_field* odd_sec_no() const { return text_field("odd_sec_no"); }
    ui::label* Label23() const { return label("Label23"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::label* Label25() const { return label("Label25"); }
    ui::label* Label26() const { return label("Label26"); }
    ui::text_field* desc() const { return text_field("desc"); }
    ui::label* Label27() const { return label("Label27"); }
    ui::label* Label24() const { return label("Label24"); }
    ui::label* Label28() const { return label("Label28"); }
    ui::text_field* thick() const { return text_field("thick"); }
    ui::label* Label30() const { return label("Label30"); }
    ui::check_box* creep_scale() const { return check_box("creep_scale"); }
    ui::check_box* centre_bleed() const { return check_box("centre_bleed"); }
    ui::text_field* custom_sec() const { return text_field("custom_sec"); }
    ui::progress_bar* progress() const { return progress_bar("progress"); }
    ui::check_box* right_binding() const { return check_box("right_binding"); }
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::push_button* script_button() const { return push_button("script_button"); }
    ui::timer* Timer1() const { return timer("Timer1"); }

    // ---- handlers (the action button's, HELP's, SCRIPT's, the timer's and the window's
    // own Open and Close are the tool window's)
    void sec_pages_TextChange();
    void cut_marks_Action();
    void ecut_marks_Action();
    void hor_Action(int index);
    void cut_color_picker_Change();
    void ecut_color_picker_Change();
    void sec_mark_Action();
    void scut_color_picker_Change();
    void min_pages_TextChange();
    void bleed_TextChange();
    void odd_sec_no_TextChange();
    void desc_GotFocus();
    void thick_TextChange();
    void custom_sec_TextChange();

    /// Imposes pdf_in with the two pages of a sheet side side by side, as the controls
    /// stand; names the output in pdf_out and keeps the file's section plan (sec_details),
    /// page table and page pairs. ok: the file was imposed.
    toolkit::write_result write_pdf_hor(const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
    void do_action() override;
    /// The same with the two pages of a side one above the other.
    toolkit::write_result write_pdf_ver(const toolkit::reporter& report = {}, const QStringList& run_inputs = {});
    /// The controls as the writer reads them.
    centre_pin_settings settings() const;
    /// Empty when the section fields may run; else the message that refuses them.
    QString sections_problem() const;

    QString pdf_in, pdf_out;
    QString sec_details; // the section plan of the file being imposed (or of the last one)
    // The page table of the last file, as far as its run read it (centre_pin_page_table),
    // and the page pairs of the last book laid out side by side.
    std::vector<std::int64_t> p_p;
    std::vector<double> p_w, p_h, p_r;
    QStringList ipage;

    /// The record this window writes, for tests.
    void write_record_for_test(toolkit::script_record& record) const { write_record(record); }

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;

    void file_started(const QString& input) override
    {
        pdf_in = input;
        sec_details.clear();
    }
    void file_done() override;
    void run_stopped() override { file_done(); }

private:
    // What one file's imposition hands back to the window.
    toolkit::write_result keep(const centre_pin_result& result);
    void mode_heading();
    // The section-marker options shown (ticked) or hidden (unticked), with their width.
    void show_marker_options(bool shown, const QString& width);
};

/// The window's one instance: the open one, or a new one made and opened.
inline centre_pin* centre_pin_instance()
{
    return ui::instance<centre_pin>();
}

/// Registers the window as the start window's "CENTRE PIN" button and under its script
/// word "centre_pin".
inline void register_centre_pin_tool()
{
    toolkit::register_tool({"centre_pin", "CENTRE PIN", [] { return centre_pin_instance(); }, true});
}

} // namespace imposition

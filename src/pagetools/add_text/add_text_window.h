#pragma once
// The Add Text window: the stamp's prefix, number and suffix, a data file whose lines go
// one to a page, the stamp's place, font, colours and gradient, and the pages it goes
// on. Run by hand or from a script step ("add_text").
#include <memory>

#include "pagetools/add_text/add_text_writer.h"
#include "pagetools/common/gradient_editor.h"
#include "pagetools/common/page_tool_window.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class add_text : public page_tool_window {
public:
    add_text();
    ~add_text() override;
    static const std::vector<ui::control_record>& layout();

    // The controls, in the order they are made (HELP, the copyright line, the action
    // button, its progress bar, the file name, the script button and the timer come
    // with every page tool).
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::popup_menu* text_color_picker() const { return popup("text_color_picker"); }
    ui::label* Label12() const { return label("Label12"); }
    ui::text_field* text_size() const { return text_field("text_size"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::popup_menu* font_name() const { return popup("font_name"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::popup_menu* text_align() const { return popup("text_align"); }
    ui::label* Label16() const { return label("Label16"); }
    ui::text_field* p_y() const { return text_field("p_y"); }
    ui::label* Label17() const { return label("Label17"); }
    ui::text_field* p_x() const { return text_field("p_x"); }
    ui::label* Label18() const { return label("Label18"); }
    ui::text_field* suffix_text() const { return text_field("suffix_text"); }
    ui::label* Label19() const { return label("Label19"); }
    ui::text_field* prefix_text() const { return text_field("prefix_text"); }
    ui::label* Label20() const { return label("Label20"); }
    ui::text_field* num_start() const { return text_field("num_start"); }
    ui::label* Label23() const { return label("Label23"); }
    ui::text_field* field() const { return text_field("field"); }
    ui::label* field_label() const { return label("field_label"); }
    ui::push_button* data_file() const { return push_button("data_file"); }
    /// 0 "Odd Pages", 1 "Even Pages", 2 "All Pages", 3 "Selected".
    ui::radio_button* odd_even(int i) const { return radio_button("odd_even", i); }
    ui::label* Label24() const { return label("Label24"); }
    ui::label* qty_label() const { return label("qty_label"); }
    ui::text_field* pg_qty() const { return text_field("pg_qty"); }
    ui::text_field* digits() const { return text_field("digits"); }
    ui::label* Label22() const { return label("Label22"); }
    ui::text_field* rot() const { return text_field("rot"); }
    ui::label* Label21() const { return label("Label21"); }
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::text_field* text_col() const { return text_field("text_col"); }
    ui::text_field* p_lead() const { return text_field("p_lead"); }
    ui::label* Label25() const { return label("Label25"); }
    ui::label* Label26() const { return label("Label26"); }
    ui::check_box* first_page() const { return check_box("first_page"); }
    ui::label* Label27() const { return label("Label27"); }
    ui::text_field* fill_opacity() const { return text_field("fill_opacity"); }
    ui::slider* fill_opacity_slider() const { return slider("fill_opacity_slider"); }
    ui::popup_menu* stroke_color_picker() const { return popup("stroke_color_picker"); }
    ui::label* Label28() const { return label("Label28"); }
    ui::label* Label29() const { return label("Label29"); }
    ui::text_field* stroke_opacity() const { return text_field("stroke_opacity"); }
    ui::slider* stroke_opacity_slider() const { return slider("stroke_opacity_slider"); }
    ui::text_field* stroke_col() const { return text_field("stroke_col"); }
    ui::label* Label30() const { return label("Label30"); }
    ui::text_field* stroke_width() const { return text_field("stroke_width"); }
    ui::label* Label31() const { return label("Label31"); }
    ui::check_box* of_pages() const { return check_box("of_pages"); }
    ui::label* pg_label() const { return label("pg_label"); }
    ui::text_field* increase_by() const { return text_field("increase_by"); }
    ui::label* Label32() const { return label("Label32"); }
    ui::text_field* p_kern() const { return text_field("p_kern"); }
    ui::label* Label33() const { return label("Label33"); }
    ui::label* Label34() const { return label("Label34"); }
    ui::popup_menu* kern_align() const { return popup("kern_align"); }
    ui::text_field* d_page() const { return text_field("d_page"); }
    ui::label* page_label() const { return label("page_label"); }
    ui::list_box* gradient_box() const { return list_box("gradient_box"); }
    ui::label* Label35() const { return label("Label35"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::check_box* linear() const { return check_box("linear"); }
    ui::check_box* Radial() const { return check_box("Radial"); }
    ui::label* ang_rad_label() const { return label("ang_rad_label"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    ui::check_box* only_selected() const { return check_box("only_selected"); }
    ui::popup_menu* font_type() const { return popup("font_type"); }
    ui::text_field* ang_rad() const { return text_field("ang_rad"); }
    ui::popup_menu* ang_menu() const { return popup("ang_menu"); }
    ui::push_button* gr_del() const { return push_button("gr_del"); }
    ui::push_button* gr_add() const { return push_button("gr_add"); }
    ui::label* Label36() const { return label("Label36"); }
    ui::label* Label37() const { return label("Label37"); }
    gradient_editor& gradient() const { return *gradient_; }

    void odd_even_Action();
    void pg_no_TextChange();
    /// A length typed with "in", "mm" or "cm" becomes the same length in the program's unit.
    void p_x_TextChange() { length_TextChange(p_x()); }
    void p_y_TextChange() { length_TextChange(p_y()); }
    void p_lead_TextChange() { length_TextChange(p_lead()); }
    void p_kern_TextChange() { length_TextChange(p_kern()); }
    /// The field that takes the focus has its whole text selected: typing replaces it.
    void p_y_GotFocus() { select_whole(p_y()); }
    void p_x_GotFocus() { select_whole(p_x()); }
    void prefix_text_GotFocus() { select_whole(prefix_text()); }
    void num_start_GotFocus() { select_whole(num_start()); }
    void pg_qty_GotFocus() { select_whole(pg_qty()); }
    void digits_GotFocus() { select_whole(digits()); }
    void p_lead_GotFocus() { select_whole(p_lead()); }
    void p_kern_GotFocus() { select_whole(p_kern()); }
    /// The opacity fields move their sliders; the sliders write their values back.
    void fill_opacity_TextChange();
    void stroke_opacity_TextChange();
    void fill_opacity_slider_ValueChanged();
    void stroke_opacity_slider_ValueChanged();
    void num_start_TextChange();
    void text_color_picker_Change();
    void stroke_color_picker_Change();
    void data_file_Action();
    void PushButton4_Action();
    /// The gradient editor's buttons, boxes, angle menu and stop list: "C" clears the
    /// stops, "+" adds one, "-" removes the selected one.
    void PushButton3_Action() { gradient_->clear(); }
    void gr_add_Action() { gradient_->add_stop(); }
    void gr_del_Action() { gradient_->remove_stop(); }
    void linear_Action() { gradient_->linear_Action(); }
    void Radial_Action() { gradient_->radial_Action(); }
    void ang_menu_Change() { gradient_->ang_menu_Change(); }
    bool gradient_box_CellClick(int row, int column) { return gradient_->cell_click(row, column); }

    /// The run over core::input_files.
    void do_action() override;
    /// The controls and the loaded data file as the writer takes them.
    add_text_settings settings() const;

    // The data file's records and the page each names (when `d_page` was filled first).
    std::vector<QStringList> filedata;
    std::vector<std::int64_t> filepage;
    std::int64_t datacount = 0; // the lines read from the last data file, shown in Qty

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
    // "filedata": written only while a data file is loaded.
    QStringList other_record_keys() const override { return {QStringLiteral("filedata")}; }

private:
    void length_TextChange(ui::text_field* field);
    static void select_whole(ui::text_field* field);
    /// The data file's records (one line each, fields split at tabs) and, with `d_page`
    /// filled in, the page number each names.
    void take_records(std::vector<QStringList> records);
    std::unique_ptr<gradient_editor> gradient_;
};

/// The window's one instance: the open one, or a new one made and opened.
inline add_text* add_text_instance()
{
    return ui::instance<add_text>();
}

/// Registers the tool: the start window's button opens it, and the script runner opens
/// it for a step "add_text".
inline void register_add_text_tool()
{
    toolkit::register_tool({"add_text", "ADD TEXT", [] { return add_text_instance(); }, true});
}

} // namespace pagetools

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

    /// 0 "Odd Pages", 1 "Even Pages", 2 "All Pages", 3 "Selected".
    ui::radio_button* odd_even(int i) const { return radio_button("odd_even", i); }
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::text_field* pg_qty() const { return text_field("pg_qty"); }
    ui::text_field* num_start() const { return text_field("num_start"); }
    ui::text_field* digits() const { return text_field("digits"); }
    ui::text_field* field() const { return text_field("field"); }
    ui::text_field* d_page() const { return text_field("d_page"); }
    ui::popup_menu* text_color_picker() const { return popup("text_color_picker"); }
    ui::popup_menu* stroke_color_picker() const { return popup("stroke_color_picker"); }
    ui::text_field* text_col() const { return text_field("text_col"); }
    ui::text_field* stroke_col() const { return text_field("stroke_col"); }
    ui::text_field* fill_opacity() const { return text_field("fill_opacity"); }
    ui::slider* fill_opacity_slider() const { return slider("fill_opacity_slider"); }
    ui::text_field* stroke_opacity() const { return text_field("stroke_opacity"); }
    ui::slider* stroke_opacity_slider() const { return slider("stroke_opacity_slider"); }
    ui::text_field* stroke_width() const { return text_field("stroke_width"); }
    ui::popup_menu* font_name() const { return popup("font_name"); }
    ui::popup_menu* font_type() const { return popup("font_type"); }
    gradient_editor& gradient() const { return *gradient_; }

    void odd_even_Action();
    void pg_no_TextChange();
    /// A length typed with "in", "mm" or "cm" becomes the same length in the program's unit.
    void p_x_TextChange() { length_TextChange(text_field("p_x")); }
    void p_y_TextChange() { length_TextChange(text_field("p_y")); }
    void p_lead_TextChange() { length_TextChange(text_field("p_lead")); }
    void p_kern_TextChange() { length_TextChange(text_field("p_kern")); }
    /// The field that takes the focus has its whole text selected: typing replaces it.
    void p_y_GotFocus() { select_whole(text_field("p_y")); }
    void p_x_GotFocus() { select_whole(text_field("p_x")); }
    void prefix_text_GotFocus() { select_whole(text_field("prefix_text")); }
    void num_start_GotFocus() { select_whole(num_start()); }
    void pg_qty_GotFocus() { select_whole(pg_qty()); }
    void digits_GotFocus() { select_whole(digits()); }
    void p_lead_GotFocus() { select_whole(text_field("p_lead")); }
    void p_kern_GotFocus() { select_whole(text_field("p_kern")); }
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

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;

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

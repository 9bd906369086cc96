#pragma once
// The Join Pages window: which pages of each input go onto one joined page, side by side
// or one above the other, with gutters, bleed, cut marks, a gutter fill and facing pages.
// The "Merge" layout and the last-page options stay hidden: only a replayed script step
// (or another option's handler) sets them.
#include "dialogs/help_window.h"
#include "pagetools/common/page_tool_window.h"
#include "pagetools/join/join_writer.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class join : public page_tool_window {
public:
    join();
    static const std::vector<ui::control_record>& layout();

    ui::text_field* jpages() const { return text_field("jpages"); }
    /// 0 "Horizontal", 1 "Vertical", 2 "Merge" (hidden).
    ui::radio_button* hor_ver(int index) const { return radio_button("hor_ver", index); }
    ui::text_field* g_x() const { return text_field("g_x"); }
    ui::text_field* g_y() const { return text_field("g_y"); }
    ui::check_box* constant_start() const { return check_box("constant_start"); }
    ui::check_box* constant_end() const { return check_box("constant_end"); }
    ui::check_box* facing() const { return check_box("facing"); }
    ui::check_box* cover() const { return check_box("cover"); }
    ui::check_box* right_left() const { return check_box("right_left"); }
    ui::check_box* left_right() const { return check_box("left_right"); }
    ui::text_field* bleed() const { return text_field("bleed"); }
    ui::label* unit_label(int index) const { return label("unit_label", index); }
    ui::text_field* bleed_len() const { return text_field("bleed_len"); }
    ui::popup_menu* stroke_color_picker() const { return popup("stroke_color_picker"); }
    ui::text_field* stroke_col() const { return text_field("stroke_col"); }
    ui::text_field* mpages() const { return text_field("mpages"); }
    ui::check_box* template_f() const { return check_box("template_f"); }
    ui::check_box* template_bg() const { return check_box("template"); }
    ui::check_box* template_oe_f() const { return check_box("template_oe_f"); }
    ui::check_box* template_oe() const { return check_box("template_oe"); }
    ui::popup_menu* fill_color_picker() const { return popup("fill_color_picker"); }
    ui::text_field* fill_col() const { return text_field("fill_col"); }

    void jpages_TextChange();
    void hor_ver_Action(int index);
    void left_right_Action();
    void right_left_Action();
    void facing_Action();
    void constant_start_Action();
    void constant_end_Action();
    void template_Action();
    void template_f_Action();
    void template_oe_Action();
    void template_oe_f_Action();
    void stroke_color_picker_Change();
    void fill_color_picker_Change();

    /// "HELP": the tool's help window, until it closes.
    void help_button_Action() override;
    /// The run over core::input_files.
    void do_action() override;
    /// The choices as the writer takes them.
    join_settings settings() const;
    /// Joins pdf_in with the window's choices (the run's writer for each listed file).
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs) const;

    int sindex = 0; // the `hor_ver` button chosen last

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;

private:
    void show_chosen_pages(bool shown);
    /// The shared body of the two last-page boxes and of the four merge boxes.
    void constant_Action(ui::check_box* box, ui::check_box* other);
    void overlay_Action(ui::check_box* box);
};

/// The window's one instance: the open one, or a new one made and opened.
inline join* join_instance()
{
    return ui::instance<join>();
}

/// Registers the tool: the start window's JOIN button opens it, and the script runner
/// opens it for a step "join".
inline void register_join_tool()
{
    toolkit::register_tool({"join", "JOIN", [] { return join_instance(); }, true});
}

} // namespace pagetools

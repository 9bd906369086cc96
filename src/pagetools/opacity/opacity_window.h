#pragma once
// The Set Opacity of Pages window: a stroke and a fill opacity in per cent, the
// pages to change, and the action button that takes the PDF files.
#include "pagetools/opacity/opacity_writer.h"
#include "dialogs/help_window.h"
#include "pagetools/common/page_tool_window.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class opacity : public page_tool_window {
public:
    opacity();
    static const std::vector<ui::control_record>& layout();

    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    /// 0 "Odd Pages", 1 "Even Pages", 2 "All Pages", 3 "Select Pages".
    ui::radio_button* sides(int index) const { return radio_button("sides", index); }
    ui::label* Label13() const { return label("Label13"); }
    ui::text_field* ex_pages() const { return text_field("ex_pages"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::slider* stroke_opacity_slider() const { return slider("stroke_opacity_slider"); }
    ui::text_field* stroke_opacity_value() const { return text_field("stroke_opacity_value"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::slider* fill_opacity_slider() const { return slider("fill_opacity_slider"); }
    ui::text_field* fill_opacity_value() const { return text_field("fill_opacity_value"); }
    ui::check_box* same_value() const { return check_box("same_value"); }

    void sides_Action(int index);
    void ex_pages_GotFocus();
    void stroke_opacity_slider_ValueChanged();
    void fill_opacity_slider_ValueChanged();
    void stroke_opacity_value_TextChange();
    void fill_opacity_value_TextChange();

    /// "HELP": the tool's help window, until it closes.
    void help_button_Action() override;
    /// Writes pdf_in with the chosen pages faded; `inputs` are the run's inputs, which
    /// no output may replace.
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs) const;
    /// The run over core::input_files.
    void do_action() override;
    /// The controls as the writer takes them.
    opacity_settings settings() const;

    int sindex = 0; // the `sides` button pressed last

protected:
    void wire() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
};

/// The window's one instance: the open one, or a new one made and opened.
inline opacity* opacity_instance()
{
    return ui::instance<opacity>();
}

/// Registers the tool: the start window\'s button opens it, and the script runner
/// opens it for a step "opacity".
inline void register_opacity_tool()
{
    toolkit::register_tool({"opacity", "OPACITY", [] { return opacity_instance(); }, true});
}

} // namespace pagetools

#pragma once
// The Add Shapes window: the shape's kind, place, size, angle and repeats, its outline,
// fill and gradient, and the pages it goes on; every length in millimetres. Run by hand
// or from a script step ("shapes").
#include <memory>

#include "pagetools/common/gradient_editor.h"
#include "dialogs/help_window.h"
#include "pagetools/common/page_tool_window.h"
#include "pagetools/shapes/shapes_writer.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class shapes : public page_tool_window {
public:
    shapes();
    ~shapes() override;
    static const std::vector<ui::control_record>& layout();

    /// 0 "Line", 1 "Box", 2 "Circle", 3 "Oval", 4 "Triangle".
    ui::radio_button* line_box(int i) const { return radio_button("line_box", i); }
    /// 0 "Odd Pages", 1 "Even Pages", 2 "All Pages", 3 "Selected".
    ui::radio_button* odd_even(int i) const { return radio_button("odd_even", i); }
    ui::popup_menu* anchor() const { return popup("anchor"); }
    ui::popup_menu* fill_color_picker() const { return popup("fill_color_picker"); }
    ui::popup_menu* stroke_color_picker() const { return popup("stroke_color_picker"); }
    ui::text_field* fill_col() const { return text_field("fill_col"); }
    ui::text_field* stroke_col() const { return text_field("stroke_col"); }
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::text_field* fill_opacity() const { return text_field("fill_opacity"); }
    ui::slider* fill_opacity_slider() const { return slider("fill_opacity_slider"); }
    ui::text_field* stroke_opacity() const { return text_field("stroke_opacity"); }
    ui::slider* stroke_opacity_slider() const { return slider("stroke_opacity_slider"); }
    ui::check_box* dash() const { return check_box("dash"); }
    gradient_editor& gradient() const { return *gradient_; }

    void line_box_Action(int index);
    void odd_even_Action(int index);
    void anchor_Change();
    void r_n_TextChange();
    void p_a_TextChange();
    void dash_Action();
    void fill_color_picker_Change();
    void stroke_color_picker_Change();
    /// The line width takes the focus with its whole text selected: typing replaces it.
    void p_t_GotFocus() { text_field("p_t")->selectAll(); }
    /// The gradient editor's buttons, boxes, angle menu and stop list: "C" clears the
    /// stops, "+" adds one, "-" removes the selected one.
    void PushButton3_Action() { gradient_->clear(); }
    void PushButton1_Action() { gradient_->add_stop(); }
    void PushButton2_Action() { gradient_->remove_stop(); }
    void linear_Action() { gradient_->linear_Action(); }
    void Radial_Action() { gradient_->radial_Action(); }
    void ang_menu_Change() { gradient_->ang_menu_Change(); }
    bool gradient_box_CellClick(int row, int column) { return gradient_->cell_click(row, column); }
    /// Each stop's cell is drawn with its left and top hairlines under its text.
    bool gradient_box_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    /// The opacity fields move their sliders; the sliders write their values back.
    void fill_opacity_TextChange();
    void stroke_opacity_TextChange();
    void fill_opacity_slider_ValueChanged();
    void stroke_opacity_slider_ValueChanged();

    /// The fields back at their defaults (the window's opening, and after a recorded run).
    void blank();
    /// The gradient settings text of the controls as they stand.
    QString get_gradient() const;

    /// "HELP": the tool's help window, until it closes.
    void help_button_Action() override;
    void do_action() override;
    shapes_settings settings() const;

    int lbc = 0;    // the shape kind chosen last
    int sindex = 0; // the page button pressed last
    QString ali;    // the shape's anchor code

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
    void run_finished(const QString& message, const QString& output_to_view = {}) override;

private:
    std::unique_ptr<gradient_editor> gradient_;
};

/// The window's one instance: the open one, or a new one made and opened.
inline shapes* shapes_instance()
{
    return ui::instance<shapes>();
}

/// Registers the tool: the start window's button opens it, and the script runner opens
/// it for a step "shapes".
inline void register_shapes_tool()
{
    toolkit::register_tool({"shapes", "SHAPES", [] { return shapes_instance(); }, true});
}

} // namespace pagetools

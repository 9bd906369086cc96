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

    // The controls, in the order they are made (HELP, the copyright line, the action
    // button, its progress bar, the file name, the script button and the timer come
    // with every page tool).
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::placard* Placard1() const { return placard("Placard1"); }
    ui::popup_menu* anchor() const { return popup("anchor"); }
    ui::label* Label32() const { return label("Label32"); }
    ui::text_field* p_a() const { return text_field("p_a"); }
    ui::label* type_def7() const { return label("type_def7"); }
    ui::text_field* p_x1() const { return text_field("p_x1"); }
    ui::label* Label18() const { return label("Label18"); }
    ui::text_field* p_y1() const { return text_field("p_y1"); }
    ui::label* Label17() const { return label("Label17"); }
    ui::label* Label21() const { return label("Label21"); }
    ui::text_field* p_x2() const { return text_field("p_x2"); }
    ui::label* type_def1() const { return label("type_def1"); }
    ui::text_field* p_y2() const { return text_field("p_y2"); }
    ui::label* type_def2() const { return label("type_def2"); }
    ui::label* Label22() const { return label("Label22"); }
    ui::text_field* p_r() const { return text_field("p_r"); }
    ui::label* type_def4() const { return label("type_def4"); }
    ui::label* Label30() const { return label("Label30"); }
    ui::text_field* p_t() const { return text_field("p_t"); }
    ui::label* type_def3() const { return label("type_def3"); }
    ui::label* Label23() const { return label("Label23"); }
    ui::text_field* r_n() const { return text_field("r_n"); }
    ui::label* type_def5() const { return label("type_def5"); }
    ui::label* type_def6() const { return label("type_def6"); }
    ui::text_field* r_x() const { return text_field("r_x"); }
    ui::text_field* r_y() const { return text_field("r_y"); }
    ui::label* rx_label() const { return label("rx_label"); }
    ui::label* ry_label() const { return label("ry_label"); }
    ui::popup_menu* fill_color_picker() const { return popup("fill_color_picker"); }
    ui::label* Label12() const { return label("Label12"); }
    ui::text_field* fill_col() const { return text_field("fill_col"); }
    ui::popup_menu* stroke_color_picker() const { return popup("stroke_color_picker"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::text_field* stroke_col() const { return text_field("stroke_col"); }
    ui::label* Label27() const { return label("Label27"); }
    ui::text_field* fill_opacity() const { return text_field("fill_opacity"); }
    ui::slider* fill_opacity_slider() const { return slider("fill_opacity_slider"); }
    ui::label* Label29() const { return label("Label29"); }
    ui::text_field* stroke_opacity() const { return text_field("stroke_opacity"); }
    ui::slider* stroke_opacity_slider() const { return slider("stroke_opacity_slider"); }
    ui::check_box* dash() const { return check_box("dash"); }
    ui::text_field* dash_string() const { return text_field("dash_string"); }
    ui::list_box* gradient_box() const { return list_box("gradient_box"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::label* Label31() const { return label("Label31"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::check_box* linear() const { return check_box("linear"); }
    ui::check_box* Radial() const { return check_box("Radial"); }
    ui::label* ang_rad_label() const { return label("ang_rad_label"); }
    ui::text_field* ang_rad() const { return text_field("ang_rad"); }
    ui::popup_menu* ang_menu() const { return popup("ang_menu"); }
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::label* pg_label() const { return label("pg_label"); }
    /// 0 "Line", 1 "Box", 2 "Circle", 3 "Oval", 4 "Triangle".
    ui::radio_button* line_box(int i) const { return radio_button("line_box", i); }
    /// 0 "Odd Pages", 1 "Even Pages", 2 "All Pages", 3 "Selected".
    ui::radio_button* odd_even(int i) const { return radio_button("odd_even", i); }
    gradient_editor& gradient() const { return *gradient_; }

    void line_box_Action(int index);
    void odd_even_Action(int index);
    /// A new page list changes nothing else on the form: the writer reads it when it runs.
    void pg_no_TextChange() {}
    void anchor_Change();
    void r_n_TextChange();
    void p_a_TextChange();
    void dash_Action();
    void fill_color_picker_Change();
    void stroke_color_picker_Change();
    /// The line width takes the focus with its whole text selected: typing replaces it.
    void p_t_GotFocus() { p_t()->selectAll(); }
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
    /// Adds the window's shapes to pdf_in (the run's writer for each listed file).
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs) const;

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

#pragma once
// The scale tool's window "Scale Pages": the user gives the size the pages are brought
// to (typed, the largest or smallest page, or a percentage), how they are fitted, and
// the pages concerned, and runs the tool by hand or from a script step ("scale"). Its
// "Memory" takes over the percentages the split tool left.
#include "pagetools/common/page_tool_window.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

struct scale_settings;

class scale : public page_tool_window {
public:
    scale();
    static const std::vector<ui::control_record>& layout();

    // ---- controls
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::check_box* exact_size() const { return check_box("exact_size"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::label* Label16() const { return label("Label16"); }
    ui::label* Label17() const { return label("Label17"); }
    ui::text_field* s_width() const { return text_field("s_width"); }
    ui::check_box* max() const { return check_box("max"); }
    ui::check_box* min() const { return check_box("min"); }
    ui::radio_button* sides(int i) const { return radio_button("sides", i); }
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::label* pg_label() const { return label("pg_label"); }
    ui::check_box* values() const { return check_box("values"); }
    ui::check_box* Percentage() const { return check_box("Percentage"); }
    ui::check_box* crop_size() const { return check_box("crop_size"); }
    ui::check_box* stretch_size() const { return check_box("stretch_size"); }
    ui::check_box* repeat_size() const { return check_box("repeat_size"); }
    ui::check_box* stretch_side() const { return check_box("stretch_side"); }
    ui::popup_menu* fill_color_picker() const { return popup("fill_color_picker"); }
    ui::text_field* fill_col() const { return text_field("fill_col"); }
    ui::text_field* s_height() const { return text_field("s_height"); }
    ui::label* fill_label() const { return label("fill_label"); }
    ui::text_field* p_height() const { return text_field("p_height"); }
    ui::push_button* scale_load() const { return push_button("scale_load"); }
    ui::text_field* p_width() const { return text_field("p_width"); }

    // ---- fields
    double max_wd = 0, max_ht = 0, min_wd = 0, min_ht = 0;

    // ---- handlers
    void exact_size_Action();
    void size_field_TextChange(ui::text_field* field);
    void percentage_field_TextChange(ui::text_field* field);
    void s_width_TextChange() { size_field_TextChange(s_width()); }
    void s_height_TextChange() { size_field_TextChange(s_height()); }
    void p_width_TextChange() { percentage_field_TextChange(p_width()); }
    void p_height_TextChange() { percentage_field_TextChange(p_height()); }
    void max_Action();
    void min_Action();
    void sides_Action(int index);
    void values_Action();
    void Percentage_Action();
    void crop_size_Action();
    void stretch_size_Action();
    void repeat_size_Action();
    void stretch_side_Action();
    void fill_color_picker_Change();
    void scale_load_Action();

    /// Scales pdf_in into "<name>_scaled.pdf"; the largest and smallest page sizes it
    /// met go to max_wd .. min_ht and, when it worked them out, into the size fields.
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs);
    void do_action() override;
    /// The controls as the writer reads them.
    scale_settings settings() const;

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& r) const override;
    void read_record(const toolkit::script_record& r) override;

private:
    void field_refresh(ui::text_field* width, ui::text_field* height, bool keep_crop_tick);
    void box_refresh();
    void max_min_changed(ui::check_box* changed, ui::check_box* other);
    void show_fitting(bool shown);
    void set_fill_shown(bool shown);
};

/// The window's one instance: the open one, or a new one made and opened.
inline scale* scale_instance()
{
    return ui::instance<scale>();
}

/// Registers the tool with the start window's button and the script runner ("scale").
inline void register_scale_tool()
{
    toolkit::register_tool({"scale", "SCALE", [] { return scale_instance(); }, true});
}

} // namespace pagetools

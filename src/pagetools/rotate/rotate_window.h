#pragma once
// The Rotate or Flip Pages window: rotate chosen pages by 90, 180 or 270 degrees,
// or mirror them horizontally or vertically.
#include "pagetools/rotate/rotate_writer.h"
#include "pagetools/common/page_tool_window.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class rotate : public page_tool_window {
public:
    rotate();
    static const std::vector<ui::control_record>& layout();

    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    /// 0 "Odd Pages", 1 "Even Pages", 2 "All Pages", 3 "Select Pages", 4 "Landscape", 5 "Portrait".
    ui::radio_button* sides(int index) const { return radio_button("sides", index); }
    ui::label* Label12() const { return label("Label12"); }
    ui::popup_menu* rot() const { return popup("rot"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::text_field* ex_pages() const { return text_field("ex_pages"); }
    ui::placard* Placard1() const { return placard("Placard1"); }
    /// 0 "Rotate", 1 "Flip".
    ui::radio_button* rotate_flip(int index) const { return radio_button("rotate_flip", index); }
    ui::placard* Placard2() const { return placard("Placard2"); }
    /// 0 "Horizontal", 1 "Vertical".
    ui::radio_button* hor_ver(int index) const { return radio_button("hor_ver", index); }

    void sides_Action(int index);
    void ex_pages_GotFocus();
    void rotate_flip_Action(int index);
    void hor_ver_Action(int) {} // the flip writer reads the axis when it runs

    /// Turns pdf_in's chosen pages by the chosen angle into "<name>_rotated.pdf".
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs) const;
    /// Mirrors pdf_in's chosen pages on the chosen axis into "<name>_flipped.pdf".
    toolkit::write_result write_pdf_flip(const toolkit::reporter& report, const QStringList& inputs) const;
    /// The run over core::input_files.
    void do_action() override;
    /// The choices as the writers take them.
    rotate_settings settings() const;
    /// Only "Rotate" rotates: with neither button selected (a replayed line can leave
    /// both clear) the pages are flipped.
    bool flipping() const { return !rotate_flip(0)->value(); }

    qint64 sindex = 0; // the `sides` button chosen last; "Landscape" and "Portrait" filter the pages

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;

    void show_resting_caption() override;
};

/// The window's one instance: the open one, or a new one made and opened.
inline rotate* rotate_instance()
{
    return ui::instance<rotate>();
}

/// Registers the tool: the start window\'s button opens it, and the script runner
/// opens it for a step "rotate".
inline void register_rotate_tool()
{
    toolkit::register_tool({"rotate", "ROTATE / FLIP", [] { return rotate_instance(); }, true});
}

} // namespace pagetools

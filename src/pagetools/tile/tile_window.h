#pragma once
// The Tile Pages window: print pages larger than the press's print area over several
// sheets, as overlapping tiles.
#include "dialogs/help_window.h"
#include "pagetools/common/page_tool_window.h"
#include "pagetools/tile/tile_writer.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class tile : public page_tool_window {
public:
    tile();
    static const std::vector<ui::control_record>& layout();

    ui::popup_menu* set_names() const { return popup("set_names"); }
    ui::text_field* sh_wd() const { return text_field("sh_wd"); }
    ui::text_field* sh_ht() const { return text_field("sh_ht"); }
    ui::text_field* prt_wd() const { return text_field("prt_wd"); }
    ui::text_field* prt_ht() const { return text_field("prt_ht"); }
    ui::text_field* overlap() const { return text_field("overlap"); }
    ui::text_field* info_space() const { return text_field("info_space"); }
    ui::check_box* duplex() const { return check_box("duplex"); }
    ui::check_box* auto_rotate() const { return check_box("auto_rotate"); }
    /// 0 beside the sheet size, 1 the print size, 2 the overlap; nullptr for others.
    ui::label* unit_label(int index) const { return find<ui::label>("unit_label", index); }

    /// Fills the preset menu from the program's sheet presets and applies the first,
    /// or the built-in sizes when there is none.
    void init_defaults();
    /// Applies the sheet preset `name` ("Custom" or empty: the built-in sizes); the
    /// overlap goes back to 10 mm.
    void load_defaults(const QString& name);
    /// "Switch": sheet and print area from upright to across, and back.
    void do_switch();

    /// The preset menu's change: applies the preset chosen (with none chosen, nothing).
    void set_names_Change();
    /// "Switch" pressed.
    void BevelButton1_Action();

    /// "HELP": the tool's help window, until it closes.
    void help_button_Action() override;
    /// The run over core::input_files.
    void do_action() override;
    /// The choices as the writer takes them.
    tile_settings settings() const;
    /// Tiles pdf_in with the window's choices (the run's writer for each listed file), and
    /// keeps the sizes of its pages in p_w, p_h and p_r.
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs);

    // The pages of the last file tiled, as far as its run read them (tile_page_table).
    std::vector<double> p_w, p_h, p_r;

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
    // After a run the button tells what was done.
    void show_resting_caption() override { show_stage("Tiled Pages"); }
};

/// The window's one instance: the open one, or a new one made and opened.
inline tile* tile_instance()
{
    return ui::instance<tile>();
}

/// Registers the tool: the start window's button opens it, and the script runner
/// opens it for a step "tile".
inline void register_tile_tool()
{
    toolkit::register_tool({"tile", "TILE", [] { return tile_instance(); }, true});
}

} // namespace pagetools

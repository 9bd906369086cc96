#pragma once
// The Optimize PDF window: each dropped or chosen PDF rewritten into
// "<name>_Optimized.pdf" with its annotations flattened, in grey, with text as outlines
// or with images at a lower resolution.
#include <cstdint>

#include "dialogs/help_window.h"
#include "pagetools/common/page_tool_window.h"
#include "pagetools/optimize/optimize_writer.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class optimize_pdf : public page_tool_window {
public:
    optimize_pdf();
    static const std::vector<ui::control_record>& layout();

    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::check_box* convert_gray() const { return check_box("convert_gray"); }
    ui::check_box* text_outline() const { return check_box("text_outline"); }
    ui::check_box* low_res() const { return check_box("low_res"); }
    ui::label* Label12() const { return label("Label12"); }
    ui::text_field* image_res() const { return text_field("image_res"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::text_field* jpeg_quality() const { return text_field("jpeg_quality"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::check_box* flatten() const { return check_box("flatten"); }

    /// Ticked: "72" dpi and "90" % offered and the fields enabled; unticked: the
    /// resolution emptied and both fields disabled.
    void low_res_Action();

    /// "HELP": the tool's help window, until it closes.
    void help_button_Action() override;
    void do_action() override;
    optimize_settings settings() const;

    /// The place in core::input_files, from 0, of the file the run is working on.
    std::int64_t cfn = 0;

protected:
    void file_started(const QString& input) override;
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;

private:
    std::int64_t next_file_ = 0; // the place of the file the run takes next
};

/// The window's one instance: the open one, or a new one made and opened.
inline optimize_pdf* optimize_pdf_instance()
{
    return ui::instance<optimize_pdf>();
}

/// Registers the tool: the start window's "OPTIMIZE PDF" button opens it, and the script
/// runner opens it for a step "optimize_pdf".
inline void register_optimize_pdf_tool()
{
    toolkit::register_tool({"optimize_pdf", "OPTIMIZE PDF", [] { return optimize_pdf_instance(); }, true});
}

} // namespace pagetools

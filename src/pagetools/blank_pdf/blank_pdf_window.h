#pragma once
// The BLANK PDF window: a new PDF of a chosen number of empty pages of one size, saved
// where the user says.
#include "pagetools/blank_pdf/blank_pdf_writer.h"
#include "pagetools/common/page_tool_window.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class blank_pdf : public page_tool_window {
public:
    blank_pdf();
    static const std::vector<ui::control_record>& layout();

    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::text_field* page_width() const { return text_field("page_width"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::text_field* page_height() const { return text_field("page_height"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::text_field* page_nos() const { return text_field("page_nos"); }
    ui::label* Label16() const { return label("Label16"); } // the width's unit
    ui::label* Label17() const { return label("Label17"); } // the height's unit

    /// The run: asks where to save and writes the file there.
    void do_action() override;
    blank_pdf_settings settings() const;

    QString pdf_out; // the file chosen by the latest run

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
};

/// The window's one instance: the open one, or a new one made and opened.
inline blank_pdf* blank_pdf_instance()
{
    return ui::instance<blank_pdf>();
}

/// Registers the tool: the start window's "BLANK PDF" button opens it, and the script
/// runner opens it for a step "blank_pdf".
inline void register_blank_pdf_tool()
{
    toolkit::register_tool({"blank_pdf", "BLANK PDF", [] { return blank_pdf_instance(); }, true});
}

} // namespace pagetools

#pragma once
// The PDF TO JPEG window: the chosen pages of each PDF rendered to JPEG files, in RGB,
// CMYK or grey, beside the PDF, in a "JPEGS from <name>" folder or in one chosen folder.
#include "pagetools/common/page_tool_window.h"
#include "pagetools/pdf_jpeg/pdf_jpeg_writer.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class pdf_jpeg : public page_tool_window {
public:
    pdf_jpeg();
    static const std::vector<ui::control_record>& layout();

    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::label* Label12() const { return label("Label12"); }
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::text_field* jpeg_res() const { return text_field("jpeg_res"); }
    /// 0 "Current Folder", 1 "Default Folder", 2 "Select Folder".
    ui::radio_button* folder_choice(int index) const { return radio_button("folder_choice", index); }
    ui::label* Label16() const { return label("Label16"); }
    ui::popup_menu* cspace() const { return popup("cspace"); }

    void folder_choice_Action(int index) { fc = index; }
    void pg_no_GotFocus();

    /// Renders pdf_in's chosen pages to JPEG files in the folder of the folder choice;
    /// the output named is the JPEG of the last page written.
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs) const;
    void do_action() override;
    pdf_jpeg_settings settings() const;

    int fc = 0; // the folder choice
    QString nf; // the folder chosen for "Select Folder"

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
};

/// The window's one instance: the open one, or a new one made and opened.
inline pdf_jpeg* pdf_jpeg_instance()
{
    return ui::instance<pdf_jpeg>();
}

/// Registers the tool: the start window's "PDF TO JPEG" button opens it, and the script
/// runner opens it for a step "pdf_jpeg".
inline void register_pdf_jpeg_tool()
{
    toolkit::register_tool({"pdf_jpeg", "PDF TO JPEG", [] { return pdf_jpeg_instance(); }, true});
}

} // namespace pagetools

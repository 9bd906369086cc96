#pragma once
// The Blank Pages window: how many blank pages go where, and the action button
// that takes the PDF files and runs the tool.
#include "pagetools/blank/blank_writer.h"
#include "pagetools/common/page_tool_window.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class blank_page : public page_tool_window {
public:
    blank_page();
    static const std::vector<ui::control_record>& layout();

    ui::text_field* fblanks() const { return text_field("fblanks"); }
    ui::text_field* lblanks() const { return text_field("lblanks"); }
    ui::text_field* ablanks() const { return text_field("ablanks"); }
    ui::text_field* pg_after() const { return text_field("pg_after"); }
    ui::label* vlabel1() const { return label("vlabel1"); }
    ui::text_field* vblanks() const { return text_field("vblanks"); }
    ui::text_field* vpage() const { return text_field("vpage"); }
    ui::label* vlabel2() const { return label("vlabel2"); }
    ui::text_field* mblanks() const { return text_field("mblanks"); }

    // Field handlers: they keep "after every N pages" apart from the other places.
    void fblanks_TextChange(ui::text_field* field);
    void lblanks_TextChange(ui::text_field* field) { fblanks_TextChange(field); }
    void ablanks_TextChange();
    void vblanks_TextChange();
    void vpage_TextChange();

    /// The run over core::input_files.
    void do_action() override;
    /// The fields as the writer takes them.
    blank_settings settings() const;

protected:
    void wire() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
};

/// The window's one instance: the open one, or a new one made and opened.
inline blank_page* blank_page_instance()
{
    return ui::instance<blank_page>();
}

/// Registers the tool: the start window\'s button opens it, and the script runner
/// opens it for a step "blank_page".
inline void register_blank_page_tool()
{
    toolkit::register_tool({"blank_page", "BLANKS", [] { return blank_page_instance(); }, true});
}

} // namespace pagetools

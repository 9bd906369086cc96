#pragma once
// The Duplicate Page window: repeat chosen pages of PDF files a number of times, page by
// page or as a whole set.
#include "pagetools/common/page_tool_window.h"
#include "pagetools/duplicate/duplicate_writer.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class duplicate : public page_tool_window {
public:
    duplicate();
    static const std::vector<ui::control_record>& layout();

    ui::text_field* times() const { return text_field("times"); }
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::check_box* page_wise() const { return check_box("page_wise"); }
    ui::check_box* delete_others() const { return check_box("delete_others"); }

    /// Focus in "times" or the page list selects the field's whole text (one handler).
    void times_GotFocus(ui::text_field* field) { field->selectAll(); }
    void pg_no_GotFocus(ui::text_field* field) { times_GotFocus(field); }
    /// Page Wise changes nothing on the form: the run reads the box.
    void page_wise_Action() {}
    /// Leaving out the other pages means something only while pages are listed.
    void pg_no_TextChange();

    /// The run over core::input_files.
    void do_action() override;
    /// The choices as the writer takes them.
    duplicate_settings settings() const;
    /// Duplicates pdf_in set-wise with the window's choices; write_pdf_pages is the
    /// page-wise writer "Page Wise" chooses instead.
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs) const;

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
    void show_resting_caption() override { show_stage("Duplicate Pages"); }
};

/// The window's one instance: the open one, or a new one made and opened.
inline duplicate* duplicate_instance()
{
    return ui::instance<duplicate>();
}

/// Registers the tool: the start window's button opens it, and the script runner
/// opens it for a step "duplicate".
inline void register_duplicate_tool()
{
    toolkit::register_tool({"duplicate", "DUPLICATE", [] { return duplicate_instance(); }, true});
}

} // namespace pagetools

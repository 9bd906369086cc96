#pragma once
// The Document Pages window: one of nine page operations (select, even, odd, reverse,
// interleave, delete, split, calendar, black and colour), the page field or the
// sections field it needs, and the run over the dropped or chosen files.
#include "dialogs/help_window.h"
#include "pagetools/common/page_tool_window.h"
#include "pagetools/page/page_writer.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class page : public page_tool_window {
public:
    page();
    static const std::vector<ui::control_record>& layout();

    /// 0 "Select Pages", 1 "Even Pages", 2 "Odd Pages", 3 "Reverse Pages", 4 "Interleave",
    /// 5 "Delete Pages", 6 "Split into N Files", 7 "Calendar Order", 8 black and colour.
    ui::radio_button* even_odd(int index) const { return radio_button("even_odd", index); }
    ui::text_field* ex_pages() const { return text_field("ex_pages"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::check_box* last_page() const { return check_box("last_page"); }
    ui::check_box* back() const { return check_box("back"); }
    ui::text_field* inter_pages() const { return text_field("inter_pages"); }
    ui::label* sec_label() const { return label("sec_label"); }

    void even_odd_Action(int index);
    /// The page field's shortcut keys; true when the key replaced the text.
    void ex_pages_KeyUp(const QString& key);
    void ex_pages_GotFocus();
    void last_page_Action();
    void back_Action();

    /// "HELP": the tool's help window, until it closes.
    void help_button_Action() override;
    /// The run over core::input_files.
    void do_action() override;
    /// The choices as the writers take them.
    page_settings settings() const;

    int ex_index = 0; // the option chosen last
    std::int64_t cfn = 0; // the place in core::input_files of the file being worked on
    QString cpin;         // the centre-pin code the selection reorders by; empty otherwise

    static inline const QString select_hint = QStringLiteral(
        "e.g. 1,5-7,10 or 1,3... or CP8 (CP8+8) to reorder 16 pages for 8 page section centre pin binding");
    static inline const QString delete_hint = QStringLiteral("e.g. 1,5-7,10 or 1,3...");
    static inline const QString split_hint =
        QStringLiteral("30 (Split into 30 page files) or 1-20,35-60,70-80 to split into three files, S2 to split "
                       "as odd and even, Sn to split into n sections, PL for Portrait and Landscale");

protected:
    void wire() override;
    void open_tool() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;
    void show_resting_caption() override;
};

/// The message after `operation` wrote a file: `input` and `output` name the input and
/// its output (file names). The black-and-colour separation tells once, after the run:
/// see separation_summary().
QString page_summary(page_operation operation, const QString& input, const QString& output);
/// The message after a separation run that separated `files` files, the last `input`.
QString separation_summary(int files, const QString& input);
/// The line that follows a file's failure.
QString page_failure(const page_settings& settings, const QString& input);

/// The window's one instance: the open one, or a new one made and opened.
inline page* page_instance()
{
    return ui::instance<page>();
}

/// Registers the tool: the start window's PAGES button opens it, and the script runner
/// opens it for a step "page".
inline void register_page_tool()
{
    toolkit::register_tool({"page", "PAGES", [] { return page_instance(); }, true});
}

} // namespace pagetools

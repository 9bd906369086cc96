#pragma once
// The OPA & CNC Registration Marks window: OPA circles or CNC corner marks,
// their sizes and colour, the two Code 128 barcodes with their batch text, the
// pages to mark, and the action button that takes the PDF files. The marks are
// written by the program's own reader and writer (pdfreader/marks_writer.h).
#include "dialogs/help_window.h"
#include "pagetools/common/page_tool_window.h"
#include "pagetools/opa_marks/opa_marks_settings.h"
#include "toolkit/tool_registry.h"

namespace pagetools {

class opa_marks : public page_tool_window {
public:
    opa_marks();
    static const std::vector<ui::control_record>& layout();

    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::label* Label3() const { return label("Label3"); }
    ui::label* Label4() const { return label("Label4"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::label* Label5() const { return label("Label5"); }
    ui::label* Label6() const { return label("Label6"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::push_button* PushButton17() const { return push_button("PushButton17"); }
    ui::label* Label16() const { return label("Label16"); }
    ui::label* Label17() const { return label("Label17"); }
    ui::label* Label18() const { return label("Label18"); }
    ui::label* Label19() const { return label("Label19"); }
    ui::label* Label20() const { return label("Label20"); }
    ui::label* Label21() const { return label("Label21"); }
    ui::label* Label23() const { return label("Label23"); }
    ui::label* Label22() const { return label("Label22"); }
    ui::push_button* PushButton18() const { return push_button("PushButton18"); }
    /// 0 "OPA", 1 "CNC".
    ui::radio_button* opa_cnc(int index) const { return radio_button("opa_cnc", index); }
    ui::text_field* opa_dia() const { return text_field("opa_dia"); }
    ui::text_field* top_margin() const { return text_field("top_margin"); }
    ui::text_field* side_margin() const { return text_field("side_margin"); }
    ui::text_field* white() const { return text_field("white"); }
    ui::popup_menu* opa_color() const { return popup("opa_color"); }
    ui::popup_menu* cnc_color() const { return popup("cnc_color"); }
    ui::text_field* opa_value() const { return text_field("opa_value"); }
    ui::check_box* bar_code() const { return check_box("bar_code"); }
    ui::text_field* batch_string() const { return text_field("batch_string"); }
    ui::text_field* batch_no() const { return text_field("batch_no"); }
    ui::list_box* bar_box() const { return list_box("bar_box"); }
    ui::push_button* default_button() const { return push_button("default_button"); }
    ui::popup_menu* align_menu() const { return popup("align_menu"); }
    ui::text_field* sheet_width() const { return text_field("sheet_width"); }
    ui::text_field* sheet_height() const { return text_field("sheet_height"); }
    ui::text_field* ex_pages() const { return text_field("ex_pages"); }

    void opa_cnc_Action(int index);
    void set_defaults();
    void set_barcode();
    void bar_code_Action();
    void opa_color_Change();
    void cnc_color_Change();
    bool bar_box_CellClick(int row, int column);
    void default_button_Action();
    void side_margin_TextChange();
    void top_margin_TextChange();
    void opa_dia_TextChange();
    void sheet_width_TextChange();
    /// The page field takes the focus with its whole text selected: typing replaces it.
    void ex_pages_GotFocus() { ex_pages()->selectAll(); }
    bool bar_box_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    void PushButton17_Action(); // "Save Default"
    void PushButton18_Action(); // "Load Default"
    /// The controls from "opa_defaults.txt" (made empty when there is none).
    void read_defaults();
    /// The controls into "opa_defaults.txt".
    void write_defaults();

    /// "HELP": the tool's help window, until it closes.
    void help_button_Action() override;
    /// The run over core::input_files; the files stay as they were for the next step.
    void do_action() override;
    /// The controls as the writer takes them.
    pdf_reader::marks_settings settings() const;
    /// Marks pdf_in with the window's choices (the run's writer for each listed file).
    toolkit::write_result write_pdf(const toolkit::reporter& report, const QStringList& inputs) const;
    /// The settings line of the record and of "opa_defaults.txt".
    toolkit::script_record settings_record() const;
    void apply_settings_record(const toolkit::script_record& record);

    int opa = 0; // 0 OPA circles, 1 CNC lines
    QList<QStringList> default_value; // the barcode table as laid out when the window opened

protected:
    void wire() override;
    void open_tool() override;
    void show_resting_caption() override;
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;

private:
    QString defaults_path() const;
    QList<QStringList> table_rows() const;
    void set_table_rows(const QList<QStringList>& rows);
};

/// The window's one instance: the open one, or a new one made and opened.
inline opa_marks* opa_marks_instance()
{
    return ui::instance<opa_marks>();
}

/// Registers the tool: the start window's OPA button opens it, and the script
/// runner opens it for a step "opa_marks".
inline void register_opa_marks_tool()
{
    toolkit::register_tool({"opa_marks", "OPA", [] { return opa_marks_instance(); }, true});
}

} // namespace pagetools

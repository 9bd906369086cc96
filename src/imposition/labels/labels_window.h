#pragma once
// The IMPOSE LABELS window: a list of label designs (one PDF file each, page 1 the
// label) with their Repeat and Rotate, the sheet, gutters, row alignment and marks, a
// preview of a clicked design, and the action button that imposes the whole list into
// one "<first design>_labels.pdf".
//
// The tool is no script step: a recording writes nothing for it and it reads no record
// line. Its run hands on the one output as the program's input file.
#include <QImage>
#include <QStringList>

#include <vector>

#include "engine/pdf_engine.h"
#include "imposition/common/file_run.h"
#include "imposition/labels/labels_plan.h"
#include "imposition/labels/labels_settings.h"
#include "imposition/labels/labels_writer.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

namespace imposition {

class labels : public toolkit::tool_window {
public:
    labels();
    static const std::vector<ui::control_record>& layout();

    // The list's columns.
    enum column { name_column = 0, repeat_column, width_column, height_column, rotate_column, path_column };

    // The controls, each by its own name (action_button() is the tool window's).
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::progress_bar* progress() const { return progress_bar("progress"); }
    ui::list_box* file_list() const { return list_box("file_list"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    ui::push_button* PushButton5() const { return push_button("PushButton5"); }
    ui::text_field* total_width() const { return text_field("total_width"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* unit_label(int index) const { return find<ui::label>("unit_label", index); }
    ui::text_field* sh_wd() const { return text_field("sh_wd"); }
    ui::label* Label32() const { return label("Label32"); }
    ui::popup_menu* set_names() const { return popup("set_names"); }
    ui::label* Label33() const { return label("Label33"); }
    ui::bevel_button* BevelButton1() const { return bevel_button("BevelButton1"); }
    ui::text_field* sh_ht() const { return text_field("sh_ht"); }
    ui::text_field* yg() const { return text_field("yg"); }
    ui::text_field* bottom_margin() const { return text_field("bottom_margin"); }
    ui::text_field* bleed() const { return text_field("bleed"); }
    ui::label* Label28() const { return label("Label28"); }
    ui::label* Label18() const { return label("Label18"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::text_field* left_margin() const { return text_field("left_margin"); }
    ui::text_field* xg() const { return text_field("xg"); }
    ui::popup_menu* row_align() const { return popup("row_align"); }
    ui::canvas* pdf_canvas() const { return canvas("pdf_canvas"); }
    ui::popup_menu* reg_mark() const { return popup("reg_mark"); }
    ui::text_field* rm_height() const { return text_field("rm_height"); }
    ui::label* Label19() const { return label("Label19"); }
    ui::text_field* rm_width() const { return text_field("rm_width"); }
    ui::label* Label20() const { return label("Label20"); }
    ui::text_field* rm_offset() const { return text_field("rm_offset"); }
    ui::popup_menu* rm_align() const { return popup("rm_align"); }
    ui::label* Label21() const { return label("Label21"); }
    ui::label* Label34() const { return label("Label34"); }
    ui::label* Label35() const { return label("Label35"); }
    ui::push_button* max_button() const { return push_button("max_button"); }
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::push_button* script_button() const { return push_button("script_button"); }
    ui::timer* Timer1() const { return timer("Timer1"); }

    // Handlers.
    void action_button_Action(); // runs the list (no file dialog)
    void file_list_DropObject(const QStringList& files);
    bool file_list_CellClick(int row, int column);
    void file_list_CellTextChange(int row, int column);
    void file_list_Change();
    void PushButton1_Action(); // "-": removes the current row
    void PushButton2_Action(); // "^"
    void PushButton3_Action(); // "v"
    void PushButton4_Action(); // "Select files to impose"
    void PushButton5_Action(); // "C": clears the list
    void set_names_Change();
    void BevelButton1_Action(); // "Switch"
    void xg_SelChange();
    void row_align_Change();
    void pdf_canvas_Paint(QPainter& p);
    void reg_mark_Change();
    void rm_width_SelChange();  // the body of xg_SelChange
    void rm_offset_SelChange(); // the body of xg_SelChange
    void max_button_Action();

    /// The list imposed into pdf_out: in rows aligned as `row_align` says, or in the lanes
    /// of "Random"; true when the output was written (else the run tells the user why).
    bool impose_labels();
    bool impose_labels_random();

    /// The run over the list: impose_labels_random for "Random", else impose_labels.
    void do_action() override;
    /// The window's settings and the list's designs, as the writer takes them.
    labels_settings settings() const;

    /// Fills the sheet menu ("Custom" and the sheet presets) and chooses the first preset.
    void init_defaults();
    /// Applies the sheet preset `name` ("Custom": 320 x 475 mm) to the sheet size.
    void load_defaults(const QString& name);
    /// Measures the listed designs, rewrites their Width and Height and the total width,
    /// and warns when the row is wider than the sheet.
    void do_check();

    int crow = 0;                     // the current row of the list
    QString pdf_out;                  // the output of the last run
    std::vector<design_size> sizes;   // per row: the design's upright size, as last measured
    QImage pdf_page;                  // the preview picture
    double canvas_w = 100, canvas_h = 100;

protected:
    void wire() override;
    void open_tool() override;

private:
    using labels_writer = labels_result (*)(const labels_settings&, engine::pdf_engine&, const toolkit::reporter&,
                                             const QStringList&);
    bool impose_with(labels_writer writer);

    file_run<labels_settings, labels_result> labels_run_; // the run's list

    void add_rows(const QStringList& files, bool select);
    void swap_rows(int a, int b);
    /// Empties the list; Max follows when a selection was cleared.
    void remove_all_rows();
    /// Shows the row's width and height as laid (a quarter turn exchanges them).
    void show_row_size(int row);
    /// Recomputes "Total Width" and warns when it exceeds the sheet width.
    void refresh_total_width();
    void preview_row(int row);
    void clear_after_run();

    engine::pdf_engine view_pdf_; // measuring and previews: this window's own engine
    QStringList repair_told_;     // designs whose preview has told that they were repaired
};

/// The window's one instance: the open one, or a new one made and opened.
inline labels* labels_instance()
{
    return ui::instance<labels>();
}

/// Registers the tool for the start window's LABELS button; no script step opens it.
inline void register_labels_tool()
{
    toolkit::register_tool({"labels", "LABELS", [] { return labels_instance(); }, false});
}

} // namespace imposition

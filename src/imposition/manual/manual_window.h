#pragma once
// `manual`: the window "Manual Imposition". The operator loads a PDF (its pages fill the
// page table, the page grid), picks a page in the grid and places it on the sheet shown
// in the editor with the mouse, aligns it to a margin, shifts, turns, scales and copies
// it, moves between sheets, lays out the backs, keeps the layout in a file and writes
// the imposed PDF.
//
// The layout itself is a manual_layout: every handler changes it and then shows it
// (the table row or rows it changed, the fields, the editor). The editor draws the
// print area and each placed page of the sheet shown as an outline with its label.
#include "imposition/manual/manual_layout.h"
#include "imposition/manual/manual_writer.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

#include <QRect>

#include <functional>

namespace imposition {

class manual : public toolkit::tool_window {
public:
    manual();
    ~manual() override;
    static const std::vector<ui::control_record>& layout();

    // ---- controls -------------------------------------------------------------
    ui::text_field* field(const QString& name) const { return text_field(name); }
    ui::check_box* box(const QString& name) const { return check_box(name); }
    ui::list_box* page_details() const { return list_box("page_details"); }
    ui::canvas* sheets() const { return canvas("sheets"); }
    ui::label* unit_label(int index) const { return find<ui::label>("unit_label", index); }
    // One accessor per control of the form, named like the control.
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::text_field* right_m() const { return text_field("right_m"); }
    ui::text_field* pdf_file() const { return text_field("pdf_file"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::popup_menu* set_names() const { return popup("set_names"); }
    ui::label* Label33() const { return label("Label33"); }
    ui::check_box* cut_mark() const { return check_box("cut_mark"); }
    ui::text_field* sh_ht() const { return text_field("sh_ht"); }
    ui::text_field* sh_wd() const { return text_field("sh_wd"); }
    ui::label* Label32() const { return label("Label32"); }
    ui::shape* Rectangle1() const { return shape("Rectangle1"); }
    ui::text_field* sheet_no() const { return text_field("sheet_no"); }
    ui::up_down_arrows* navigate() const { return up_down("navigate"); }
    ui::label* Label12() const { return label("Label12"); }
    ui::push_button* del_button() const { return push_button("del_button"); }
    ui::check_box* below() const { return check_box("below"); }
    ui::check_box* above() const { return check_box("above"); }
    ui::text_field* bleed() const { return text_field("bleed"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::text_field* bleed_offset() const { return text_field("bleed_offset"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::text_field* g_x() const { return text_field("g_x"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::text_field* g_y() const { return text_field("g_y"); }
    ui::label* Label16() const { return label("Label16"); }
    ui::check_box* auto_fill_sheet() const { return check_box("auto_fill_sheet"); }
    ui::text_field* loc_x() const { return text_field("loc_x"); }
    ui::label* Label34() const { return label("Label34"); }
    ui::text_field* loc_y() const { return text_field("loc_y"); }
    ui::label* Label17() const { return label("Label17"); }
    ui::check_box* auto_fill_pages() const { return check_box("auto_fill_pages"); }
    ui::push_button* add_button() const { return push_button("add_button"); }
    ui::push_button* new_button() const { return push_button("new_button"); }
    ui::check_box* lside() const { return check_box("lside"); }
    ui::check_box* rside() const { return check_box("rside"); }
    ui::check_box* back_side() const { return check_box("back_side"); }
    ui::check_box* auto_fill() const { return check_box("auto_fill"); }
    ui::text_field* prt_ht() const { return text_field("prt_ht"); }
    ui::text_field* prt_wd() const { return text_field("prt_wd"); }
    ui::label* Label35() const { return label("Label35"); }
    ui::text_field* left_m() const { return text_field("left_m"); }
    ui::label* lm_label() const { return label("lm_label"); }
    ui::text_field* bottom_m() const { return text_field("bottom_m"); }
    ui::label* bm_label() const { return label("bm_label"); }
    ui::check_box* free() const { return check_box("free"); }
    ui::up_down_arrows* hor_shift() const { return up_down("hor_shift"); }
    ui::up_down_arrows* ver_shift() const { return up_down("ver_shift"); }
    ui::text_field* shift_amt() const { return text_field("shift_amt"); }
    ui::label* shift_label() const { return label("shift_label"); }
    ui::up_down_arrows* layer() const { return up_down("layer"); }
    ui::check_box* overlap() const { return check_box("overlap"); }
    ui::check_box* arbitrary() const { return check_box("arbitrary"); }
    ui::text_field* top_m() const { return text_field("top_m"); }
    ui::push_button* rep_button() const { return push_button("rep_button"); }
    ui::label* sort_order() const { return label("sort_order"); }
    ui::label* all_label() const { return label("all_label"); }
    ui::check_box* centre_page() const { return check_box("centre_page"); }
    ui::check_box* duplex() const { return check_box("duplex"); }
    ui::text_field* times() const { return text_field("times"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    ui::text_field* every() const { return text_field("every"); }
    ui::popup_menu* PopupMenu1() const { return popup("PopupMenu1"); }
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::push_button* script_button() const { return push_button("script_button"); }
    ui::timer* Timer1() const { return timer("Timer1"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }

    // ---- the model ------------------------------------------------------------
    const manual_layout& model() const { return model_; }
    /// Preview scale, pixels per millimetre: the sheet fits 320 x 475 pixels.
    double zoom() const { return zoom_; }
    QString pdf_in, pdf_out;
    int page_count() const { return page_count_; }

    // ---- handlers -----------------------------------------------------------------
    void page_details_Change();
    /// A click in the page grid, routed by its column and the placement options: the
    /// Sheet column moves the page between sheets; Random scatters, the sheet fills lay
    /// pages in rows; the R column turns or includes the page; Scale (with Free Rotate)
    /// opens the cell; any other click places the page beside the one selected before.
    /// True when the click is handled (no selection change).
    bool page_details_CellClick(int row, int column);
    void page_details_CellTextChange(int row, int column);
    void centre_page_Action();
    void rep_button_Action();
    void PushButton4_Action(); // Repeat every
    void PopupMenu1_Change();  // Cut Stack, Center Pin
    void sort_order_MouseDown();
    /// The placement options: ticking one unticks those it excludes.
    void option_Action(const QString& name);
    void below_Action() { option_Action(QStringLiteral("below")); }
    void above_Action() { option_Action(QStringLiteral("above")); }
    void auto_fill_sheet_Action() { option_Action(QStringLiteral("auto_fill_sheet")); }
    void auto_fill_pages_Action() { option_Action(QStringLiteral("auto_fill_pages")); }
    void lside_Action() { option_Action(QStringLiteral("lside")); }
    void rside_Action() { option_Action(QStringLiteral("rside")); }
    void auto_fill_Action() { option_Action(QStringLiteral("auto_fill")); }
    void arbitrary_Action() { option_Action(QStringLiteral("arbitrary")); } // Random
    void cut_mark_Action() {} // nothing reads the box: ticking it changes nothing
    /// The sheet and print sizes: one handler, which fits the preview to the sheet.
    void sh_wd_TextChange();
    void sh_ht_TextChange() { sh_wd_TextChange(); }
    void prt_wd_TextChange() { sh_wd_TextChange(); }
    void prt_ht_TextChange() { sh_wd_TextChange(); }
    /// The typed margins set the derived ones: right_m (bottom_m) is the sheet width
    /// (height) less the left (top) margin and the print width (height).
    void left_m_TextChange();
    void top_m_TextChange();
    /// The margin labels show one field of their pair and choose the margin the "X" and
    /// "Y" labels align to.
    bool lm_label_MouseDown(int x, int y);
    bool bm_label_MouseDown(int x, int y);
    /// "X" ("Y"): puts the current page against the margin lm_label (bm_label) shows.
    bool Label34_MouseDown(int x, int y);
    bool Label17_MouseDown(int x, int y);
    void sheet_no_TextChange();
    void overlap_Action() { sheet_no_TextChange(); } // View Overlap: redraws
    /// The list's thin grid: the cell's left and top edges; false: the text is drawn too.
    bool page_details_CellTextPaint(QPainter& p, int row, int column, const QRect& cell);
    /// The preview paints its whole area itself: nothing erases it first.
    void sheets_Open();
    void free_Action();
    void set_names_Change();
    void init_defaults();
    void load_defaults(const QString& set_name);
    /// Turns the sheet a quarter: the sheet's width and height exchange their texts (the
    /// print size stays as it is).
    void do_switch();
    bool sheets_MouseDown(int x, int y);
    void sheets_MouseDrag(int x, int y);
    void sheets_Paint(QPainter& p);
    void navigate_Up();
    void navigate_Down();
    void del_button_Action(); // CLEAR
    /// Return in loc_x or loc_y moves the current page to the position typed in both.
    void loc_x_KeyUp(const QString& key);
    void loc_y_KeyUp(const QString& key) { loc_x_KeyUp(key); }
    void hor_shift_Up() { shift_arrow(true, true); }
    void hor_shift_Down() { shift_arrow(true, false); }
    void ver_shift_Up() { shift_arrow(false, true); }
    void ver_shift_Down() { shift_arrow(false, false); }
    bool shift_label_MouseDown(); // Hor/Ver Shift or Angle/Scale
    bool all_label_MouseDown();   // All or One
    void layer_Up() { layer_arrow(true); }
    void layer_Down() { layer_arrow(false); }
    void add_button_Action();
    void new_button_Action();
    void back_side_Action();
    void duplex_Action(); // Duplex: the choice Cut Stack, Save and Load read
    void PushButton1_Action(); // "C": forget the loaded document
    void PushButton2_Action(); // Save
    void PushButton3_Action(); // Load
    /// Writes the layout beside pdf_in (setting pdf_out) and tells the user; true when
    /// the output was written.
    bool write_pdf();
    void do_action() override;
    /// The preview scale and the editor's size follow the sheet size.
    void change_sheet();
    /// Orders the page table by the key the label `sort_order` shows (page, width or
    /// height), largest first, each row moved whole; the selection and the preview stay.
    void sort_data();
    // Sheet stepping is navigate_Up and navigate_Down; these take no part in it.
    void go_current() {}
    void go_first() {}
    void go_last() {}
    void go_next() {}
    void go_prev() {}

    /// The random source of the scatter; tests put their own in its place.
    std::function<int(int lo, int hi)> random_draw;

    /// The writer a run calls; tests put their own in its place.
    std::function<bool(const manual_write_settings&, engine::pdf_engine&, const toolkit::reporter&, const QString&,
                       toolkit::write_result&, const QStringList&)>
        writer = [](const manual_write_settings& s, engine::pdf_engine& pdf, const toolkit::reporter& r,
                    const QString& input, toolkit::write_result& result, const QStringList& inputs) {
            return write_manual(s, pdf, r, input, result, inputs);
        };

protected:
    void wire() override;
    void open_tool() override;
    // After a run the button reads what its next press does, not the kit's caption.
    void file_done() override;
    void run_stopped() override { file_done(); }
    void show_caption_after_run() override { file_done(); }

private:
    void shift_arrow(bool horizontal, bool up);
    void layer_arrow(bool up);
    void load_input(const QString& path);
    void show_fields();
    void show_margins();
    void show_row(int row);
    /// Writes the model's rows into the table; `redraw`: the preview is drawn afresh too.
    void show_rows(bool redraw = true);
    void set_caption(const QString& caption);
    /// Puts the selected row's anchor corner under the canvas point; `redraw`: the preview
    /// is drawn afresh.
    bool point_at(int x, int y, bool redraw);

    manual_layout model_;
    double zoom_ = 1.0;
    int page_count_ = 0;
    bool load_next_ = true; // the action button's next run loads a PDF (else it writes)
    QString ready_caption_ = QStringLiteral("Impose Pages");
    bool showing_ = false; // fields are being set from the model: their handlers do nothing
};

/// The manual imposition window's one instance: the open one, or a new one made and
/// opened.
inline manual* manual_instance()
{
    return ui::instance<manual>();
}

/// Registers the window as the start window's "MANUAL" button; it takes no script step.
inline void register_manual_tool()
{
    toolkit::register_tool({"manual", "MANUAL", [] { return manual_instance(); }, false});
}

} // namespace imposition

#pragma once
// The VARIABLE DATA window: the field list with its editor, the template view where
// clicks measure points, the data tab (view, sort, correct and save records), the print
// layout, settings files, and the run on a background thread.
//
// The window keeps its controls consistent and hands plain values to the headless parts
// of src/variable_data: a run starts from the same settings items a settings file holds
// (job_from_settings), so a run from the window and a replayed settings file give the
// same output. Messages and questions go through ui::services.
#include "ui/ui.h"

#include "engine/pdf_engine.h"
#include "toolkit/tool_registry.h"
#include "variable_data/settings_file.h"
#include "variable_data/settings_job.h"
#include "variable_data/run_job.h"
#include "variable_data/run_report.h"
#include "ui/run_channel.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <memory>

namespace vd {

class template_viewer;
class print_layout;

class variable_data_window : public ui::window {
public:
    variable_data_window();
    ~variable_data_window() override;
    /// The window's control table, in creation order.
    static const std::vector<ui::control_record>& layout_table();

    // ---- the controls -----------------------------------------------------------
    // One accessor per control, named as the control; each call looks it up again.
    // The lengths, page lists and colour menus are the text fields and menus their
    // behaviours are attached to. frame() with no index is still the top-level widget.
    // label
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label11() const { return label("Label11"); }
    ui::label* Label12() const { return label("Label12"); }
    ui::label* Label19() const { return label("Label19"); }
    ui::label* Label20() const { return label("Label20"); }
    ui::label* Label23() const { return label("Label23"); }
    ui::label* qty_label() const { return label("qty_label"); }
    ui::label* Label22() const { return label("Label22"); }
    ui::label* pg_label() const { return label("pg_label"); }
    ui::label* Label35() const { return label("Label35"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::label* Label21() const { return label("Label21"); }
    ui::label* Label36() const { return label("Label36"); }
    ui::label* Label37() const { return label("Label37"); }
    ui::label* Label27() const { return label("Label27"); }
    ui::label* p1_label() const { return label("p1_label"); }
    ui::label* p2_label() const { return label("p2_label"); }
    ui::label* Label6() const { return label("Label6"); }
    ui::label* Label7() const { return label("Label7"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::label* unit_label() const { return label("unit_label"); }
    ui::label* Label28() const { return label("Label28"); }
    ui::label* Label38() const { return label("Label38"); }
    ui::label* Label39() const { return label("Label39"); }
    ui::label* ang_rad_label() const { return label("ang_rad_label"); }
    ui::label* Label15() const { return label("Label15"); }
    ui::label* Label40() const { return label("Label40"); }
    ui::label* Label4() const { return label("Label4"); }
    ui::label* Label5() const { return label("Label5"); }
    ui::label* Label42() const { return label("Label42"); }
    ui::label* Label8() const { return label("Label8"); }
    ui::label* Label10() const { return label("Label10"); }
    ui::label* Label29() const { return label("Label29"); }
    ui::label* Label30() const { return label("Label30"); }
    ui::label* Label31() const { return label("Label31"); }
    ui::label* lunits1() const { return label("lunits1"); }
    ui::label* lunits2() const { return label("lunits2"); }
    ui::label* Label24() const { return label("Label24"); }
    ui::label* max_x() const { return label("max_x"); }
    ui::label* max_y() const { return label("max_y"); }
    ui::label* Label44() const { return label("Label44"); }
    ui::label* stroke_label() const { return label("stroke_label"); }
    ui::label* Label49() const { return label("Label49"); }
    ui::label* Label50() const { return label("Label50"); }
    ui::label* Label51() const { return label("Label51"); }
    ui::label* lunits3() const { return label("lunits3"); }
    ui::label* Label52() const { return label("Label52"); }
    ui::label* card_label() const { return label("card_label"); }
    ui::label* card_label1() const { return label("card_label1"); }
    ui::label* text_label() const { return label("text_label"); }
    ui::label* qty_label1() const { return label("qty_label1"); }
    ui::label* Label57() const { return label("Label57"); }
    ui::label* encoding_label() const { return label("encoding_label"); }
    ui::label* Label41() const { return label("Label41"); }
    ui::label* Label56() const { return label("Label56"); }
    ui::label* Label48() const { return label("Label48"); }
    ui::label* Label53() const { return label("Label53"); }
    ui::label* Label54() const { return label("Label54"); }
    ui::label* Label55() const { return label("Label55"); }
    ui::label* Label59() const { return label("Label59"); }
    ui::label* Label60() const { return label("Label60"); }
    ui::label* Label61() const { return label("Label61"); }
    ui::label* Label62() const { return label("Label62"); }
    ui::label* field_label() const { return label("field_label"); }
    ui::label* multiples_label() const { return label("multiples_label"); }
    ui::label* Label43() const { return label("Label43"); }
    ui::label* Label9() const { return label("Label9"); }
    ui::label* datafile() const { return label("datafile"); }
    // text field
    ui::text_field* filter() const { return text_field("filter"); }
    ui::text_field* prefix_text() const { return text_field("prefix_text"); }
    ui::text_field* num_start() const { return text_field("num_start"); }
    ui::text_field* pg_qty() const { return text_field("pg_qty"); }
    ui::text_field* digits() const { return text_field("digits"); }
    ui::text_field* text_col() const { return text_field("text_col"); }
    ui::text_field* fill_opacity() const { return text_field("fill_opacity"); }
    ui::text_field* stroke_opacity() const { return text_field("stroke_opacity"); }
    ui::text_field* stroke_col() const { return text_field("stroke_col"); }
    ui::text_field* stroke_width() const { return text_field("stroke_width"); }
    ui::text_field* suffix_text() const { return text_field("suffix_text"); }
    ui::text_field* ang_rad() const { return text_field("ang_rad"); }
    ui::text_field* skip() const { return text_field("skip"); }
    ui::text_field* px_1() const { return text_field("px_1"); }
    ui::text_field* py_1() const { return text_field("py_1"); }
    ui::text_field* px_2() const { return text_field("px_2"); }
    ui::text_field* py_2() const { return text_field("py_2"); }
    ui::text_field* px_3() const { return text_field("px_3"); }
    ui::text_field* py_3() const { return text_field("py_3"); }
    ui::text_field* px_0() const { return text_field("px_0"); }
    ui::text_field* py_0() const { return text_field("py_0"); }
    ui::text_field* view_res() const { return text_field("view_res"); }
    ui::text_field* pdf_file1() const { return text_field("pdf_file1"); }
    ui::text_field* page_field() const { return text_field("page_field"); }
    ui::text_field* xy_step() const { return text_field("xy_step"); }
    ui::text_field* cols() const { return text_field("cols"); }
    ui::text_field* rows() const { return text_field("rows"); }
    ui::text_field* pg_set() const { return text_field("pg_set"); }
    ui::text_field* group() const { return text_field("group"); }
    ui::text_field* field_sep() const { return text_field("field_sep"); }
    ui::text_field* row_number() const { return text_field("row_number"); }
    ui::text_field* text_sep() const { return text_field("text_sep"); }
    ui::text_field* qty_field_name() const { return text_field("qty_field_name"); }
    ui::text_field* multiples() const { return text_field("multiples"); }
    ui::text_field* qty_per_file() const { return text_field("qty_per_file"); }
    ui::text_field* sort_fields() const { return text_field("sort_fields"); }
    ui::text_field* datafile_name() const { return text_field("datafile_name"); }
    // push button
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::push_button* script_button() const { return push_button("script_button"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::push_button* PushButton2() const { return push_button("PushButton2"); }
    ui::push_button* PushButton3() const { return push_button("PushButton3"); }
    ui::push_button* PushButton4() const { return push_button("PushButton4"); }
    ui::push_button* save_settings() const { return push_button("save_settings"); }
    ui::push_button* load_settings() const { return push_button("load_settings"); }
    ui::push_button* PushButton7() const { return push_button("PushButton7"); }
    ui::push_button* gr_del() const { return push_button("gr_del"); }
    ui::push_button* gr_add() const { return push_button("gr_add"); }
    ui::push_button* clear_button() const { return push_button("clear_button"); }
    ui::push_button* Prev_button() const { return push_button("Prev_button"); }
    ui::push_button* first_button() const { return push_button("first_button"); }
    ui::push_button* next_button() const { return push_button("next_button"); }
    ui::push_button* last_button() const { return push_button("last_button"); }
    ui::push_button* go_button() const { return push_button("go_button"); }
    ui::push_button* PushButton8() const { return push_button("PushButton8"); }
    ui::push_button* centrebutton() const { return push_button("centrebutton"); }
    ui::push_button* switch_button() const { return push_button("switch_button"); }
    ui::push_button* max_button() const { return push_button("max_button"); }
    ui::push_button* orient_button() const { return push_button("orient_button"); }
    ui::push_button* view_data_button() const { return push_button("view_data_button"); }
    ui::push_button* data_button() const { return push_button("data_button"); }
    ui::push_button* PushButton11() const { return push_button("PushButton11"); }
    ui::push_button* PushButton10() const { return push_button("PushButton10"); }
    ui::push_button* PushButton9() const { return push_button("PushButton9"); }
    ui::push_button* reat_text() const { return push_button("reat_text"); }
    ui::push_button* sort_button() const { return push_button("sort_button"); }
    ui::push_button* PushButton12() const { return push_button("PushButton12"); }
    // popup menu
    ui::popup_menu* variable_type() const { return popup("variable_type"); }
    ui::popup_menu* font_name() const { return popup("font_name"); }
    ui::popup_menu* field_names() const { return popup("field_names"); }
    ui::popup_menu* vtext_align() const { return popup("vtext_align"); }
    ui::popup_menu* ang_menu() const { return popup("ang_menu"); }
    ui::popup_menu* font_type() const { return popup("font_type"); }
    ui::popup_menu* anchor() const { return popup("anchor"); }
    ui::popup_menu* measure_mode() const { return popup("measure_mode"); }
    ui::popup_menu* set_names() const { return popup("set_names"); }
    ui::popup_menu* variable_header() const { return popup("variable_header"); }
    ui::popup_menu* function_names() const { return popup("function_names"); }
    ui::popup_menu* reg_mark() const { return popup("reg_mark"); }
    ui::popup_menu* rm_align() const { return popup("rm_align"); }
    ui::popup_menu* in_file_encoding() const { return popup("in_file_encoding"); }
    ui::popup_menu* read_file_encoding() const { return popup("read_file_encoding"); }
    ui::popup_menu* colrow() const { return popup("colrow"); }
    ui::popup_menu* start() const { return popup("start"); }
    ui::popup_menu* text_styles() const { return popup("text_styles"); }
    ui::popup_menu* mtext_align() const { return popup("mtext_align"); }
    ui::popup_menu* htext_align() const { return popup("htext_align"); }
    ui::popup_menu* system_variables() const { return popup("system_variables"); }
    // check box
    ui::check_box* of_pages() const { return check_box("of_pages"); }
    ui::check_box* Radial() const { return check_box("Radial"); }
    ui::check_box* linear() const { return check_box("linear"); }
    ui::check_box* live() const { return check_box("live"); }
    ui::check_box* over_print() const { return check_box("over_print"); }
    ui::check_box* use_as_template() const { return check_box("use_as_template"); }
    ui::check_box* number_selected() const { return check_box("number_selected"); }
    ui::check_box* layout() const { return check_box("layout"); }
    ui::check_box* place_template() const { return check_box("place_template"); }
    ui::check_box* enter_x() const { return check_box("enter_x"); }
    ui::check_box* enter_y() const { return check_box("enter_y"); }
    ui::check_box* auto_rotate() const { return check_box("auto_rotate"); }
    ui::check_box* variable_height() const { return check_box("variable_height"); }
    ui::check_box* cut_stack() const { return check_box("cut_stack"); }
    ui::check_box* copy_color() const { return check_box("copy_color"); }
    ui::check_box* old_script() const { return check_box("old_script"); }
    ui::check_box* save_number() const { return check_box("save_number"); }
    ui::check_box* ignore_linebreak() const { return check_box("ignore_linebreak"); }
    ui::check_box* reverse() const { return check_box("reverse"); }
    ui::check_box* enter_a() const { return check_box("enter_a"); }
    // length fields, whole lengths
    ui::text_field* cardx() const { return text_field("cardx"); }
    ui::text_field* cardy() const { return text_field("cardy"); }
    ui::text_field* printx() const { return text_field("printx"); }
    ui::text_field* printy() const { return text_field("printy"); }
    ui::text_field* gutterx() const { return text_field("gutterx"); }
    ui::text_field* guttery() const { return text_field("guttery"); }
    ui::text_field* marginl() const { return text_field("marginl"); }
    ui::text_field* marginb() const { return text_field("marginb"); }
    ui::text_field* sheetx() const { return text_field("sheetx"); }
    ui::text_field* sheety() const { return text_field("sheety"); }
    // length fields
    ui::text_field* rm_height() const { return text_field("rm_height"); }
    ui::text_field* rm_width() const { return text_field("rm_width"); }
    ui::text_field* rm_offset() const { return text_field("rm_offset"); }
    ui::text_field* bleed() const { return text_field("bleed"); }
    ui::text_field* var_start() const { return text_field("var_start"); }
    ui::text_field* var_end() const { return text_field("var_end"); }
    ui::text_field* missing_glyph() const { return text_field("missing_glyph"); }
    ui::text_field* rm_stroke() const { return text_field("rm_stroke"); }
    // bevel button
    ui::bevel_button* action_button() const { return bevel_button("action_button"); }
    ui::bevel_button* pdf_view_button() const { return bevel_button("pdf_view_button"); }
    ui::bevel_button* template_button() const { return bevel_button("template_button"); }
    ui::bevel_button* edit_button() const { return bevel_button("edit_button"); }
    ui::bevel_button* BevelButton1() const { return bevel_button("BevelButton1"); }
    ui::bevel_button* save_button() const { return bevel_button("save_button"); }
    // list box
    ui::list_box* variable_box() const { return list_box("variable_box"); }
    ui::list_box* gradient_box() const { return list_box("gradient_box"); }
    ui::list_box* orientation() const { return list_box("orientation"); }
    ui::list_box* data_list() const { return list_box("data_list"); }
    ui::list_box* konstants() const { return list_box("konstants"); }
    // slider
    ui::slider* stroke_opacity_slider() const { return slider("stroke_opacity_slider"); }
    ui::slider* fill_opacity_slider() const { return slider("fill_opacity_slider"); }
    ui::slider* zoom() const { return slider("zoom"); }
    // page lists
    ui::text_field* pg_no() const { return text_field("pg_no"); }
    ui::text_field* view_rows() const { return text_field("view_rows"); }
    // colour menus
    ui::popup_menu* stroke_color_picker() const { return popup("stroke_color_picker"); }
    ui::popup_menu* text_color_picker() const { return popup("text_color_picker"); }
    // canvas
    ui::canvas* Canvas1() const { return canvas("Canvas1"); }
    ui::canvas* pdf_canvas() const { return canvas("pdf_canvas"); }
    // scroll bar
    ui::scroll_bar* hor() const { return scroll_bar("hor"); }
    ui::scroll_bar* ver() const { return scroll_bar("ver"); }
    // timer
    ui::timer* Timer1() const { return timer("Timer1"); }
    ui::timer* thread_timer() const { return timer("thread_timer"); }
    // lines, by index (0 to 3; nullptr past the last)
    ui::line* box_line(int i) const { return find<ui::line>("box_line", i); }
    ui::line* frame(int i) const { return find<ui::line>("frame", i); }
    using ui::window::frame;
    // tab panel
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    // progress bar
    ui::progress_bar* progress() const { return progress_bar("progress"); }
    // up-down arrows
    ui::up_down_arrows* UpDownArrows1() const { return up_down("UpDownArrows1"); }
    // rectangle
    ui::shape* copied_color() const { return shape("copied_color"); }
    // the run's thread
    ui::background_run& create_variable() { return run_; }

    // ---- settings ----------------------------------------------------------------
    /// The items a settings file holds, from the controls.
    settings_data current_settings() const;
    /// Applies a settings line's items in line order (as a user's changes, with no dialog),
    /// the quantity per file last so that the pages-per-set handler cannot overwrite it.
    /// `old_layout`: the line of an older file, whose field cells are joined by "^" and
    /// which knows fewer keys (the others keep their values).
    void apply_settings(const QString& parameter_line, bool old_layout = false);
    /// The readers "Load" chooses between: the current layout into an empty field list,
    /// the older layout (replacing the list and the settings), and the field rows alone
    /// appended to a list that holds rows.
    void load_script(const QString& parameter_line) { apply_settings(parameter_line); }
    void load_script_old(const QString& parameter_line) { apply_settings(parameter_line, true); }
    void append_script(const QString& parameter_line);
    /// "Save" and "Load": a file dialog, then the file written or read; a failure is told.
    void save_settings_Action();
    void load_settings_Action();
    /// Writes the settings file ("variable_data" and the parameter line) from the
    /// controls; the error text, or empty.
    QString write_script(const QString& path);
    /// Reads a settings file into the window by the reader the "Old" box and the field
    /// list choose; the text to tell: why nothing was read, or what of the file was not
    /// read (the rest is loaded); empty when it was read whole.
    QString load_settings_file(const QString& path);

    // ---- the run -----------------------------------------------------------------
    job_inputs inputs() const;
    /// What the run works on, copied from the controls, the lists and the records: the
    /// run reads nothing else.
    run_job load_memory() const;
    /// The checks on the texts, the data question, the snapshot and the start, on the
    /// current input files (asking for them when there are none); false when no run
    /// started.
    bool start_run();
    /// A replayed step: the template is the step's first input file, the run started
    /// with no dialog; the window closes when the run has ended.
    void script_button_Action();
    bool replaying() const { return replay_; }
    bool run_going() const { return run_.running(); }
    /// What the run last started wrote, filled in as it ended (no outputs while it goes, or
    /// after it failed or was cancelled); null before the first run started.
    const run_outcome* last_outcome() const { return outcome_.get(); }
    /// Drops on the action button: the files of the next run, the first its template.
    void drop_template(const QStringList& files);

    // ---- the action button ----------------------------------------------------------
    /// A press: the open dialog (the step's files while a replay waits), then the run.
    void action_button_Action();
    /// Green or red caption for a dragged file; never refuses the drag.
    bool action_button_DragEnter(const QStringList& files);
    void action_button_DragExit();
    /// A drop: the caption black again, then the dropped files are taken and run.
    void action_button_DropObject(const QStringList& files);

    // ---- window-level buttons and the replay timer -----------------------------
    void help_button_Action();
    /// In a replay, presses the hidden SCRIPT button.
    void Timer1_Action();

    // ---- numbering ---------------------------------------------------------------
    /// The least digit count follows the start number.
    void num_start_TextChange();
    /// "A", "O", "E" are written out as "All", "Odd", "Even".
    void pg_no_TextChange();
    // These fields select their whole text as they take the focus.
    void prefix_text_GotFocus();
    void num_start_GotFocus();
    void pg_qty_GotFocus();
    void digits_GotFocus();

    // ---- field list --------------------------------------------------------------
    void PushButton1_Action(); // "+"
    /// "-": the selected rows removed; no row is current, measuring back to "1 Point".
    void PushButton2_Action();
    void PushButton3_Action(); // "New"
    void PushButton4_Action(); // "++"
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    /// The font or style chosen: both go into the current row's Font cell.
    void font_name_Change();
    // The colour editor.
    void text_color_picker_Change();
    void stroke_color_picker_Change();
    void fill_opacity_TextChange();
    void stroke_opacity_TextChange();
    void fill_opacity_slider_ValueChanged();
    void stroke_opacity_slider_ValueChanged();
    /// The chosen angle goes into the angle field.
    void ang_menu_Change();
    void Radial_Action();
    void linear_Action();
    void PushButton7_Action(); // "C": every stop removed
    /// A click in a Loc cell opens it for typing.
    bool gradient_box_CellClick(int row, int column);
    bool gradient_box_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    /// "+": a row of the type menu's type (a header field when `header`) after the
    /// current row, which becomes the new row.
    void add_field(bool header = false);
    /// "++": copies of the selected rows, stepped by the step text.
    void duplicate_fields();
    QList<field_row> field_rows() const;
    /// The row becomes the current one and fills the editor; `highlight`: the list's
    /// selection becomes that row alone.
    void select_field_row(int row, bool highlight = true);

    // ---- template view -----------------------------------------------------------
    /// Opens the template in the viewer's own engine object and shows its first page.
    QString open_template(const QString& path);
    /// A click on the canvas: the page point under it in the preferred unit.
    QPointF canvas_to_page(int x, int y) const;
    /// Canvas pixels per point of the page at zoom 1.
    double view_scale() const;
    /// The shown page, rendered at the resolution of "Resolution".
    const QImage& page_picture() const;
    template_viewer& viewer() { return *view_; }

    // ---- data tab ----------------------------------------------------------------
    /// Reads the data file (asking for one when none is chosen) one line per record, or
    /// as many lines as the group text's leading number; false when nothing was read.
    bool select_datafile();
    /// The same, grouped as the group text asks; false when nothing was read.
    bool group_datafile();
    /// Reads a data file, asking whether its first line is a heading. `plain`: one line
    /// per record (or as many as the group text's leading number), never grouped by key.
    QString select_data(const QString& path, bool plain = false);
    /// The last answer to "Is this a heading ?" (stored with the job).
    // The data tab's handlers.
    void data_button_Action();
    void in_file_encoding_Change();
    void field_sep_TextChange();
    void view_data_button_Action();
    /// A click makes the row the one UPDATE writes back and names its record.
    bool data_list_CellClick(int row, int column);
    void row_number_TextChange();
    void edit_button_Action();
    /// UPDATE: the row last clicked back into the record "Row Number" names.
    void BevelButton1_Action();
    void save_button_Action();
    void qty_field_name_TextChange();
    void PushButton12_Action();
    bool datafile_MouseDown(int x, int y);
    void sort_button_Action();
    // The konstants and the markers.
    bool konstants_CellClick(int row, int column);
    /// The field list, the record list and the konstants list draw their grid: each
    /// cell's left and top edge in a quarter-point black line, under the background.
    bool variable_box_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool data_list_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    bool konstants_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    // The field editor's handlers.
    /// A click on a field row loads it into the editor and makes it the current row.
    bool variable_box_CellClick(int row, int column);
    /// A typed change in a cell: the cells of that row corrected as the type needs, the
    /// align menus following an X or Y cell.
    void variable_box_CellTextChange(int row, int column);
    void stroke_width_TextChange();
    /// "Over Print": a gradient written back into the current row, else the colour cell.
    void over_print_Action();
    /// A stop of the text colour added to the gradient list, the stops spread evenly.
    void gr_add_Action();
    /// The selected stop removed, the rest spread evenly, the last one selected.
    void gr_del_Action();
    // The quantity fields select their whole text as they take the focus.
    void qty_field_name_GotFocus();
    void multiples_GotFocus();
    void qty_per_file_GotFocus();
    // Changes with nothing to do of their own: the gradient's angle or radius typed, the
    // measuring boxes ticked, a data field chosen (a click in the Text cell takes it).
    void ang_rad_TextChange();
    void enter_y_Action();
    void enter_a_Action();
    void field_names_Change();
    /// The style chosen: the font and style go into the current row's Font cell.
    void font_type_Change();
    void PushButton9_Action();  // "+"
    void PushButton10_Action(); // "-": the row last clicked
    void PushButton11_Action(); // "C"
    void reat_text_Action();    // "Read text from file"
    /// The end marker becomes the start marker's mirror; the hint shows both.
    void var_start_SelChange();
    void var_end_SelChange();
    void show_marker_hint(); // "ABC ", the start marker, "Var. Field", the end marker
    QString save_data(const QString& path);
    void clear_data();
    const record_list& records() const { return filedata_; }
    const QStringList& heading() const { return head_; }

    /// The run thread's body: reads only the job's copies, never a control; reports through
    /// `channel`, and puts the outcome into `written` (when given) before "END".
    static void create_variable_Run(const run_job& job, ui::run_channel& channel,
                                    const std::shared_ptr<run_outcome>& written);

    // The window's own mouse handlers: a rubber band over the template page, drawn only in
    // a measuring mode whose row the menu does not have, so its sides stay hidden.
    /// Inside the page in that mode: the band starts there, its sides shown; true, so
    /// that the drag and the release come to the window.
    bool Event_MouseDown(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp(int x, int y);
    /// The four sides `box_line` 0 to 3 of the band from its origin with its size.
    void draw_box();

    // ---- print layout ------------------------------------------------------------
    void maximum_grid();
    vd::print_layout& print_layout() { return *layout_; }

    /// The unit the window's lengths are in: the preferred unit ("mm" when none is set),
    /// or the unit a loaded or replayed job was written in.
    QString unit() const;
    /// The window's lengths are in `unit` from now on (labels and headings follow).
    void set_unit(const QString& unit);

    bool var_add = false; // filling the editor from a row: its handlers write nothing back
    bool no_disp = false; // applying settings: no dialog opens
    int crow = -1;        // the field list's current row
    int ccrow = 0;        // the konstants row last clicked (adding, removing or loading rows leaves it)
    // The current field markers: the hint and the field list's handlers read these, set by
    // the marker fields' handlers, "New" and the start of a run.
    QString v_start = QStringLiteral("[");
    QString v_end = QStringLiteral("]");
    int next_page = 2;     // the template page offered to the next "Next Page" or "Add Pages" field
    std::vector<int> drow; // the record (from 1) shown on each row of the data grid

protected:
    void wire() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void thread_timer_Action();
    void relay_channel();
    static QStringList choose_template();
    void editor_to_row();
    void set_check(const QString& name, bool ticked);

    /// The files chosen or dropped become the input files and the run starts on them.
    bool take_template(const QStringList& files);
    /// The start checks, the snapshot, the data question and the start of the run
    /// thread, on the current input files (a replayed step when `replay`); false when no
    /// run started.
    /// `replay`: a replayed step runs by itself; `resumed`: the user runs a paused step
    /// with RESUME. Both tell what of the step's settings line could not be read.
    bool do_action(bool replay, bool resumed = false);
    void replay_failed();
    bool read_chosen_data(bool plain);

    ui::background_run run_{*this};
    bool replay_ = false;   // this run was started by a replayed step
    bool resumed_ = false;  // this run was started with RESUME in a paused replayed step
    QStringList step_inputs_; // a paused replayed step's files: each RESUME runs on them
    bool relaying_ = false; // thread_timer_Action is on the stack
    run_files files_;
    std::shared_ptr<run_outcome> outcome_; // what the run wrote, filled before "END"
    QString unit_;                         // empty: the preferred unit
    // The template view renders on an engine object of its own: the run and the
    // Template button never touch it.
    std::unique_ptr<template_viewer> view_;
    std::unique_ptr<vd::print_layout> layout_;
    QString data_path_;
    QStringList head_;
    record_list filedata_;
    int data_row_ = -1;     // the grid row last clicked, which UPDATE writes back; none after View Data
    QString old_pref_unit; // the preferred unit found at opening, put back at closing
    QString m_field_sep;   // the field separator of the last read
    QString step_line_;    // the settings line of a replayed step, as read
    QString run_template_; // the template of the run last started or refused
    // The rubber band, in window coordinates: its origin, the last point dragged to, and
    // its size (either side may be negative).
    int o_x = 0, o_y = 0, prev_x = 0, prev_y = 0;
    int drect_width = 0, drect_height = 0;
    bool edit_mode_ = false; // the data grid's cells open for editing on a click
};

/// The one VARIABLE DATA window, made and opened when none is open.
inline variable_data_window* variable_data_instance()
{
    return ui::instance<variable_data_window>();
}
inline void register_variable_data_tool()
{
    toolkit::register_tool({.word = "variable_data",
                            .caption = "VARIABLE DATA",
                            .open = [] { return variable_data_instance(); },
                            .script_step = true,
                            .reads_record_key = [](const QString& key) { return is_settings_key(key); }});
}

} // namespace vd

#pragma once
// IMAGE TO PDF: the photo-album window. The user lists images (by dialog or by folder),
// sets the album and sheet sizes and the options of its five tabs, and "Convert IMAGES to
// PDF" copies everything the run reads into an album job, asks what must be asked (the
// warnings, the blank page of a duplex album, the album name) and starts the album run
// on the window's worker. A one-second timer shows the run's progress, answers its
// questions and shows its report; closing the window cancels the run and waits for it.
//
// The JPEG-only window is the same window with JPEG captions and intake (jpeg_pdf).
#include "album/album_job.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"
#include "ui/run_channel.h"

#include <QImage>

#include <array>
#include <memory>
#include <vector>

class QPainter;
class QRect;

namespace album_ui {

struct size_warnings;

class album_window : public toolkit::tool_window {
public:
    static const std::vector<ui::control_record>& layout(bool jpeg);

    bool jpeg_only() const { return jpeg_; }
    /// The substrate and lamination names as the DEFAULTS tab's lists hold them now;
    /// taken when the window opens and when the company defaults are saved or imported.
    /// Pages, page groups and the run's checks go by these until the next take.
    void take_paper_lists(bool substrates = true, bool laminations = true);

    // ---- intake ------------------------------------------------------------------
    /// "Select IMAGE files": replaces the list with the chosen images.
    void PushButton4_Action();
    /// "Select IMAGE folder": replaces the list with the images of a folder.
    void PushButton19_Action();
    /// Replaces the image list with `files` (the steps both buttons share), or, with
    /// `append`, adds them after the rows the list holds (a drop).
    void take_images(const QStringList& files, bool append = false);
    /// "x": removes the current row. The arrows move it up (-1) or down (1).
    void PushButton1_Action();
    void move_row(int step);
    void UpDownArrows1_Up() { move_row(-1); }
    void UpDownArrows1_Down() { move_row(1); }
    /// The row the row buttons act on (clicked last, or added last by an intake), which
    /// the list shows selected and scrolled into view.
    int current_row() const { return crow; }
    void set_current_row(int row);
    /// "Clear Saved": forgets the pages printed before; the page selection "All".
    void PushButton9_Action();
    void select_pages_TextChange();
    /// The registration mark kind the "opa_cnc" buttons choose: 0 none, 1 OPA, 2 L mark,
    /// 3 plus mark (0 while none is chosen).
    int chosen_mark_kind() const;
    /// The sheet size fields' one handler: a unit typed is converted, the registration
    /// marks follow the sheet size. `field` is the field whose text changed.
    void sh_wd_TextChange(ui::text_field* field);
    void sh_ht_TextChange(ui::text_field* field) { sh_wd_TextChange(field); }
    /// The album size fields' one handler: a unit typed is converted, the size check,
    /// the split default and the blank-page menu follow the album size.
    void alb_wd_TextChange(ui::text_field* field);
    void alb_ht_TextChange(ui::text_field* field) { alb_wd_TextChange(field); }
    /// "EDIT": its red caption is the list's edit mode.
    void edit_button_Action();
    bool edit_mode() const { return edit_mode_; }
    /// The rows of the image list, every column.
    std::vector<QStringList> image_rows() const;

    // ---- PAGE INFO (album_page_info.cpp) ----------------------------------------------
    /// A press on a heading of the page table fills its column; true: the list does not sort.
    bool var_list_HeaderPressed(int column);
    /// A click in the page table writes its column's choice into the row (every row with
    /// "All Pages"); false: the list goes on and selects the row.
    bool var_list_CellClick(int row, int column);

    /// "Clear Data": the page table made again from the image list, one row per page.
    void PushButton10_Action();
    /// The fill colour chosen: its colour text into the hidden "fill_col".
    void fill_color_picker_Change();
    /// The chosen background image's file (empty: none).
    QString bg_folder;
    /// "Save by substrate" and "Save by lamination": the one ticked unticks the other.
    void separate_substrate_Action();
    void separate_lamination_Action();
    /// A press on "Background Image" chooses its JPEG (none when cancelled). False: the
    /// press goes on as an ordinary one.
    bool bg_name_MouseDown();
    /// A JPEG dropped on "Background Image" is the background picture.
    void bg_name_DropObject(const QString& file);
    /// The output choice `index`: 0 "Default Folder" empties the output field, 1 "Desktop"
    /// puts in the Desktop's path.
    void output_Action(int index);
    /// A press on the output field with "Custom Folder" chooses the folder (cancelled:
    /// "Default Folder" again); on the print field, the print folder. False: the press
    /// goes on as an ordinary one.
    bool output_folder_name_MouseDown();
    bool print_folder_name_MouseDown();

    // ---- list editing (album_list_edit.cpp) -------------------------------------------
    /// Files dropped on the image list: the images are added after its rows, the rest
    /// refused by name.
    void file_list_DropObject(const QStringList& files);
    /// Files dropped on the single-page list: every file is taken as a picture and added
    /// after the image list's rows, with blank rows ("D" where a default page is asked
    /// for) before and after; out-of-proportion rows may be stretched to the album size.
    void file_list_single_DropObject(const QStringList& files);
    /// A click in the image list records the cell; in edit mode column 0 sets or clears
    /// a default page and the size cells (Split while "Split Images" is ticked) open.
    void file_list_CellClick(int row, int column);
    /// A click in the single-page list acts on the image list's row of that index,
    /// whatever the edit mode: column 0 offers to reset the sizes, the size cells (Split
    /// while "Split Images" is ticked) open. False: the list goes on and selects the row.
    bool file_list_single_CellClick(int row, int column);
    /// An edited cell's text changed: a bold row turns plain, a Split edit recounts.
    void file_list_CellTextChange(int row, int column);
    /// Return in a Width, Height or Res cell being edited: the other two sizes follow.
    void file_list_CellKeyDown(int row, int column);
    /// The single-page list's cells are edited as the image list's are.
    void file_list_single_CellKeyDown(int row, int column) { file_list_CellKeyDown(row, column); }
    void file_list_single_CellTextChange(int row, int column) { file_list_CellTextChange(row, column); }
    /// "Split Images": every row one page or a spread.
    void split_jpeg_Action();
    /// "+Blank": a blank page at the current row, or at the end with "At End".
    void PushButton17_Action();
    /// "Combine Images" unticked: the options of a combined album are cleared.
    void combine_jpegs_Action();

    // ---- SETTINGS (album_settings.cpp) --------------------------------------------------
    /// "Rotate": the Column/Row choice is open while it is ticked.
    void head_Action();
    /// "Centre Page" ticked empties the gutters.
    void centre_page_Action();
    /// "Cut && Stack" stays ticked only with Duplex or at least two sheets in "Fit in".
    void cut_stack_Action();
    /// "Centre Image" ticked puts the description at top and bottom, unless it sits in
    /// the binding margin.
    void centre_image_Action();
    /// "Auto Fit" needs rows and columns.
    void auto_fit_Action();
    /// Entering an empty "Fit in" keeps the album size, binding margin and extension the
    /// fitting starts from.
    void fit_page_GotFocus();
    /// "Fit in": the pages across and down a sheet and the album size that fit the album
    /// onto that many sheets.
    void fit_page_TextChange();
    /// The description margin follows the font size while there is a description.
    void font_size_TextChange();
    /// A description gets a margin when it has none; no description, no margin.
    void desc_TextChange();
    /// The chosen family becomes the program's default font.
    void font_name_Change();
    /// "Clear": every description text, after a question.
    void PushButton21_Action();

    // ---- templates (album_templates.cpp) -------------------------------------------
    /// The company defaults and the templates of "album_format.txt" into the window (when
    /// the file exists), the picker on its first row, Save disabled. An unreadable file is
    /// said, and the window keeps the values it shows.
    void read_defaults();
    /// The template picker filled from the store, on its first row ("Album Format").
    void show_template_picker();
    /// The picker: row 0 starts a new album, a template row applies that template.
    void set_names_Change();
    /// "NEW": a new album, also when row 0 is already chosen.
    void PushButton5_Action();
    /// The settings of a new album.
    void load_new();
    /// Applies the stored template `name`; an empty name gives the new-album settings.
    void load_defaults(const QString& name);
    /// The template record of the window's settings under `name`.
    QString template_record(const QString& name) const;
    /// "Save / Replace Template" and "Delete".
    void save_template_Action();
    void delete_template_Action();

    // ---- REGISTRATION MARKS (album_preferences.cpp) -----------------------------------
    /// The length-field rule the mark lengths, the gutters, the description margin and
    /// the image extension share: a length typed with "in", "mm" or "cm" becomes the
    /// preferred unit's. `field` is the field whose text changed.
    void s_margin_TextChange(ui::text_field* field);
    void t_margin_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void w_margin_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void opa_dia_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void gutter_x_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void gutter_y_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void desc_margin_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void extend_image_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void rows_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void columns_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void left_margin_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    void top_margin_TextChange(ui::text_field* field) { s_margin_TextChange(field); }
    /// "Save Preferences": the chosen mark's lengths and sides into "opa_pref.txt".
    void save_opa_button_Action();
    /// The captions, lengths and sides saved for the chosen mark kind, or its defaults.
    void load_opa();
    /// "Select Pages": a text beginning with "a" becomes "All".
    void ex_pages_TextChange();
    /// "Select Pages" takes the focus with its whole text selected.
    void ex_pages_GotFocus();
    /// The side menus: the sides the marks of the run's following sheets take.
    void left_right_Change();
    void top_bottom_Change();

    // ---- DEFAULTS (album_defaults.cpp, album_default_pages.cpp) ------------------------
    /// The company name and the two default page texts: a change enables Save.
    void co_name_TextChange();
    void dp_textf_TextChange();
    void dp_textb_TextChange() { dp_textf_TextChange(); }
    /// The code sizes: a length typed with a unit becomes the preferred unit's; a change
    /// enables Save. `field` is the field whose text changed.
    void bc_w_TextChange(ui::text_field* field);
    void bc_h_TextChange(ui::text_field* field) { bc_w_TextChange(field); }
    void bc_s_TextChange(ui::text_field* field) { bc_w_TextChange(field); }
    /// "Save", "Export" and "Import" of the company defaults.
    void save_button_Action() { save_all_defaults(); }
    void export_button_Action();
    void import_button_Action();
    /// "Delete Defaults": after a question, both default pages go and the defaults are saved.
    void PushButton18_Action();
    /// "Company Logo": the JPEG chosen is the logo (none when the choice is cancelled).
    void logo_image_Action();
    /// Draws the logo 100 pixels wide at its own proportions.
    void logo_canvas_Paint(QPainter& p);
    /// "Front Default" and "Back Default": choose, replace or remove the default page.
    void default_front_Action();
    void default_back_Action();
    /// The previews of the default pages.
    void default_canvas_front_Paint(QPainter& p);
    void default_canvas_back_Paint(QPainter& p);
    /// "Default Front Text" and "Default Back Text": the text edited in the page
    /// description dialog. False: the press goes on as an ordinary one.
    bool olap_label3_MouseDown();
    bool olap_label4_MouseDown();

    // ---- the substrate and lamination lists (album_defaults.cpp) ----------------------
    // Each change enables Save; nothing is written until it is pressed.
    /// "+": an empty row at the end of the list, opened for typing; the selection stays.
    void PushButton11_Action() { name_list_add("substrate_list"); }
    void PushButton13_Action() { name_list_add("lamination_list"); }
    /// "x": the selected row goes, without a question.
    void PushButton12_Action() { name_list_remove("substrate_list"); }
    void PushButton14_Action() { name_list_remove("lamination_list"); }
    /// "E": the selected row opened for typing.
    void PushButton15_Action() { name_list_edit("substrate_list"); }
    void PushButton16_Action() { name_list_edit("lamination_list"); }
    /// The arrows: the selected name changes places with its neighbour and stays selected.
    void UpDownArrows2_Up() { name_list_move("substrate_list", -1); }
    void UpDownArrows2_Down() { name_list_move("substrate_list", 1); }
    void UpDownArrows3_Up() { name_list_move("lamination_list", -1); }
    void UpDownArrows3_Down() { name_list_move("lamination_list", 1); }

    // ---- page description (page_description_dialog.cpp) -----------------------------
    /// "Edit": the description in the page description dialog.
    void PushButton20_Action();
    /// Edits a description field's text in the page description dialog; OK puts the
    /// edited text back, CANCEL leaves the field. The captions "Default Front Text" and
    /// "Default Back Text" open it on their fields.
    void edit_description(ui::text_field* field);

    // ---- the lists' cells ------------------------------------------------------------
    /// The five lists draw the program's thin grid under each cell's background: the left
    /// and top edges in a quarter-point black line. False: the background is drawn too.
    bool file_list_CellBackgroundPaint(QPainter& p, int row, int column, const QRect& cell);
    bool file_list_single_CellBackgroundPaint(QPainter& p, int row, int column, const QRect& cell)
    {
        return file_list_CellBackgroundPaint(p, row, column, cell);
    }
    bool var_list_CellBackgroundPaint(QPainter& p, int row, int column, const QRect& cell)
    {
        return file_list_CellBackgroundPaint(p, row, column, cell);
    }
    bool substrate_list_CellBackgroundPaint(QPainter& p, int row, int column, const QRect& cell)
    {
        return file_list_CellBackgroundPaint(p, row, column, cell);
    }
    bool lamination_list_CellBackgroundPaint(QPainter& p, int row, int column, const QRect& cell)
    {
        return file_list_CellBackgroundPaint(p, row, column, cell);
    }

    // ---- the run -------------------------------------------------------------------
    /// The action button pressed: the checks of the window's settings, then do_action(). True
    /// when a run started.
    bool action_button_Action();
    /// The questions, the job's copy of the controls and the start of the run, without the
    /// button's checks (a replayed step comes here directly). job_started() tells whether a
    /// run started.
    void do_action() override;
    bool job_started() const { return job_started_; }
    /// One tick of the run timer.
    void thread_timer_Action();
    /// "Default" of the JPEG-only window: the standard description, when the user agrees.
    void PushButton22_Action();
    /// CANCEL: asks the running album to stop.
    void PushButton23_Action();
    /// True while an album run of this window goes on.
    bool album_running() const { return run_ && run_->running(); }
    /// The job of the run going on or run last (the window's copy of its controls).
    const album::album_job& job() const { return job_; }
    /// The job the window's controls give now.
    album::album_job job_from_controls() const;
    /// Pages printed by the window's earlier runs, each once.
    QStringList pdf_pages_saved;
    /// The album's page count as last counted, shown under "PAGE COUNT".
    std::int64_t total_pages = 0;


    /// "Save": the company defaults as the DEFAULTS tab shows them and the templates into
    /// "album_format.txt", then Save disabled; refuses a list name the file could not keep
    /// (naming the list). True when written; otherwise `unable` is said.
    bool save_all_defaults(const QString& unable = "Unable to save the album defaults in album_format.txt.");

    /// The registration mark kind last chosen: 0 none, 1 OPA, 2 L mark, 3 plus mark.
    std::int64_t opa_mark = 0;
    /// The output choice last selected: 0 "Default Folder", 1 "Desktop", 2 "Custom Folder".
    std::int64_t m_output = 0;
    /// The substrate and lamination names as last taken (take_paper_lists).
    QStringList paper, lamination;
    /// The unit the unit labels show, taken when the window opens.
    QString cunit;
    /// The JPEG quality a new album and a template without one start from.
    static constexpr int default_quality = 90;
    /// The description the company defaults give.
    QString default_desc;
    /// The pictures of the default front and back pages (kept small for the previews;
    /// each names the file it was decoded from), and of the company logo.
    QImage default_picture_front, default_picture_back, logo_picture;

    /// Writes the window's step into the script being recorded, under "jpeg_pdf" in both
    /// album windows (in place of the tool window's own, which writes the window's word).
    void write_script() const;
    /// The hidden OK a replay presses: the step's images into the list, then the album.
    void script_button_Action();

protected:
    explicit album_window(bool jpeg);
    void wire() override;
    void open_tool() override;
    void close_tool() override;
    // The "jpeg_pdf" step (album_step.cpp).
    void write_record(toolkit::script_record& record) const override;
    void read_record(const toolkit::script_record& record) override;

private:
    void name_list_add(const char* list_name);
    void name_list_remove(const char* list_name);
    void name_list_edit(const char* list_name);
    void name_list_move(const char* list_name, int step);
    void wire_list_editing();
    void wire_templates();
    void wire_descriptions();
    void wire_settings();
    /// The end every intake shares: sort, rows into the list, bold warnings, selection,
    /// current row and the album direction.
    void finish_intake(std::vector<QStringList>& rows, size_warnings& warnings, const std::vector<int>& bold_before,
                       bool split);
    /// The rows of the image list shown bold (each has a warning).
    std::vector<int> bold_rows() const;
    /// The Width and Height of every row from the album size and the row's Split.
    void refresh_list_sizes();
    /// "Reset sizes to original ?" for a row of the image list: Yes puts its measured
    /// sizes back.
    void ask_reset_sizes(int row);
    /// Opens a size cell of the image list (Split while "Split Images" is ticked).
    void open_size_cell(int row, int column);
    // The sizes "Fit in" starts from, kept when the empty field was entered: album
    // width and height, binding margin, extension; `scale_change` while they are kept.
    QString old_wd, old_ht, old_bm, old_ext;
    bool scale_change = false;
    /// Shows the Split column's page total under "PAGE COUNT" after a recount.
    void show_split_total();
    void set_row_style(int row, bool italic);
    /// Fills the "{name}" variables of the description and the default page texts
    /// through the variables dialog; the filled texts stay in their fields.
    void fill_description_variables();
    /// The text as the variables dialog, titled `title`, leaves its placeholders.
    static QString filled_placeholders(const QString& text, const QString& title);
    int ccol = -1;
    int template_row_ = 0; // the picker's row before its last change

    void show_pages();
    /// The first image of the list (its full path); empty when it holds none.
    QString first_job_image() const;
    /// A replayed step that failed names what it could not take or use: `failed_photos` (those
    /// the run could not place), then the inputs the list left out; its first image when
    /// there are none.
    void name_failed_files(const QStringList& failed_photos);
    /// A note that does not stop the album (a file left out, sizes out of proportion),
    /// about `file` when it concerns one: told by hand, handed to the runner in a replay.
    void album_warning(const QString& text, const QString& file);
    void set_rows(const std::vector<QStringList>& rows);
    void finish_run();
    void reset_progress(); // the bar back to 0 and hidden, once a run's end has been told
    void duplex_Action();
    void bind_margin_TextChange();
    void opa_cnc_Action();
    /// A length typed with "in", "mm", "cm" or "pt" becomes the preferred unit's; true when
    /// the text was replaced.
    bool convert_typed_unit(ui::text_field* field);
    /// Rows shown bold: each has a warning.
    int warning_rows() const;
    QString output_folder() const;
    QStringList substrates() const;
    QStringList laminations() const;

    bool jpeg_;
    std::unique_ptr<ui::background_run> run_;
    album::album_job job_;
    std::shared_ptr<album::album_result> result_;
    // The print folder field's text, for the run that copies its outputs there at its end.
    std::shared_ptr<album::shared_text> print_folder_now_ = std::make_shared<album::shared_text>();
    // The registration mark kind chosen, for the run that marks its sheets as it goes.
    std::shared_ptr<album::shared_count> opa_cnc_now_ = std::make_shared<album::shared_count>();
    // The mark sides chosen, for the run likewise.
    std::shared_ptr<album::shared_count> lr = std::make_shared<album::shared_count>();
    std::shared_ptr<album::shared_count> tb = std::make_shared<album::shared_count>();
    long long bar_maximum_ = 0;
    QString last_folder; // where the two add dialogs open
    QString default_folder;
    double cor_wd = 0, cor_ht = 0;   // one album page, as the last intake took it
    double cor_wd2 = 0, cor_ht2 = 0; // the area of a picture split over two facing pages
    bool close_when_done_ = false;
    /// Whether the last do_action() started a run.
    bool job_started_ = false;
    bool start_job();
    int crow = 0; // the first row is the current one until a row is chosen
    QStringList opf; // images out of proportion: their pages get a white fill
    QStringList left_out_; // inputs the list was given and left out (full paths)
    bool edit_mode_ = false;
    // The album name, order and customer a replayed step gives ("album~order~customer");
    // empty: the first image's name.
    QString step_names_;
};

/// The album window that takes JPEG, PNG and TIFF images.
class image_pdf : public album_window {
public:
    image_pdf();
};

/// The JPEG-only album window.
class jpeg_pdf : public album_window {
public:
    jpeg_pdf();
};

/// The one album window, made when none is open.
inline image_pdf* image_pdf_instance()
{
    return ui::instance<image_pdf>();
}

/// The one JPEG-only album window, made when none is open.
inline jpeg_pdf* jpeg_pdf_instance()
{
    return ui::instance<jpeg_pdf>();
}

/// The message that refuses a second start while an album is being made.
inline constexpr const char* run_going_on = "An album is being made. Wait for it to end or press CANCEL.";

/// The description "Default" puts in: order and date, substrate and lamination, page.
inline constexpr const char* default_description =
    "[r]Order No. [order]   Date - [date]^Substrate-[substrate]     Lamination-[lamination]^[r]PAGE [page]";

inline void register_album_tools()
{
    // The start grid's IMAGE TO PDF. Both windows record their step as "jpeg_pdf", which
    // a replay opens in the JPEG-only window.
    toolkit::register_tool({"image_pdf", "IMAGE TO PDF", [] { return image_pdf_instance(); }, false});
    toolkit::register_tool({"jpeg_pdf", "JPEG to PDF", [] { return jpeg_pdf_instance(); }, true});
}

} // namespace album_ui

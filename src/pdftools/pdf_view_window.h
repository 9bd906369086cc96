#pragma once
// The page viewer "PDF VIEW": one PDF at a time, a page rendered off the window's
// thread and fitted into the canvas, zoomed and scrolled without rendering again;
// points, distances, angles, white and coloured space measured on the page in the
// preferred unit; each page's margins measured into the program-wide margin table
// (which the resize tool reads) and kept in "<name>_m.txt"; successive parts for the
// split and scale tools' "Memory"; a colour picked for the CMYK dialog's COPY.
#include <QImage>
#include <QPoint>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "pdftools/page_view_queue.h"
#include "ui/ui.h"

namespace pdftools {

struct pixel_margins;

class pdf_view : public ui::window {
public:
    pdf_view();
    ~pdf_view() override;
    static const std::vector<ui::control_record>& layout();

    // Controls.
    ui::push_button* help_button() const { return push_button("help_button"); }
    ui::label* copyright_label() const { return label("copyright_label"); }
    ui::tab_panel* TabPanel1() const { return tab_panel("TabPanel1"); }
    ui::slider* zoom() const { return slider("zoom"); }
    ui::check_box* live() const { return check_box("live"); }
    ui::text_field* px(int i) const { return text_field("px_" + QString::number(i)); }
    ui::text_field* py(int i) const { return text_field("py_" + QString::number(i)); }
    ui::text_field* px_0() const { return px(0); }
    ui::text_field* py_0() const { return py(0); }
    ui::text_field* px_1() const { return px(1); }
    ui::text_field* py_1() const { return py(1); }
    ui::text_field* px_2() const { return px(2); }
    ui::text_field* py_2() const { return py(2); }
    ui::text_field* px_3() const { return px(3); }
    ui::text_field* py_3() const { return py(3); }
    ui::label* Label7() const { return label("Label7"); }
    ui::label* p1_label() const { return label("p1_label"); }
    ui::label* p2_label() const { return label("p2_label"); }
    ui::label* Label6() const { return label("Label6"); }
    ui::push_button* clear_button() const { return push_button("clear_button"); }
    ui::scroll_bar* hor() const { return scroll_bar("hor"); }
    ui::scroll_bar* ver() const { return scroll_bar("ver"); }
    ui::text_field* view_res() const { return text_field("view_res"); }
    ui::label* Label13() const { return label("Label13"); }
    ui::text_field* pdf_file1() const { return text_field("pdf_file1"); }
    ui::label* Label2() const { return label("Label2"); }
    ui::text_field* page_field() const { return text_field("page_field"); }
    ui::push_button* Prev_button() const { return push_button("Prev_button"); }
    ui::push_button* first_button() const { return push_button("first_button"); }
    ui::push_button* next_button() const { return push_button("next_button"); }
    ui::push_button* last_button() const { return push_button("last_button"); }
    ui::push_button* go_button() const { return push_button("go_button"); }
    ui::label* unit_label() const { return label("unit_label"); }
    ui::canvas* pdf_canvas() const { return canvas("pdf_canvas"); }
    ui::label* Label28() const { return label("Label28"); }
    ui::bevel_button* pdf_view_button() const { return bevel_button("pdf_view_button"); }
    ui::label* Label1() const { return label("Label1"); }
    ui::label* Label14() const { return label("Label14"); }
    ui::check_box* successive() const { return check_box("successive"); }
    ui::popup_menu* measure_mode() const { return popup("measure_mode"); }
    ui::popup_menu* anchor() const { return popup("anchor"); }
    ui::line* Frame(int i) const { return line("Frame", i); }
    ui::check_box* all_pages() const { return check_box("all_pages"); }
    ui::push_button* copy_margins() const { return push_button("copy_margins"); }
    ui::check_box* bounding() const { return check_box("bounding"); }
    ui::push_button* clear_margins() const { return push_button("clear_margins"); }
    ui::list_box* margin_box() const { return list_box("margin_box"); }
    /// The eight range fields: side 0 left, 1 right, 2 top, 3 bottom.
    ui::text_field* min_field(int side) const;
    ui::text_field* max_field(int side) const;
    ui::text_field* min_lm() const { return min_field(0); }
    ui::text_field* min_rm() const { return min_field(1); }
    ui::text_field* min_tm() const { return min_field(2); }
    ui::text_field* min_bm() const { return min_field(3); }
    ui::text_field* max_lm() const { return max_field(0); }
    ui::text_field* max_rm() const { return max_field(1); }
    ui::text_field* max_tm() const { return max_field(2); }
    ui::text_field* max_bm() const { return max_field(3); }
    ui::label* Label15() const { return label("Label15"); }
    ui::label* Label16() const { return label("Label16"); }
    ui::group_box* GroupBox1() const { return group_box("GroupBox1"); }
    ui::bevel_button* get_range() const { return bevel_button("get_range"); }
    ui::radio_button* o_e(int i) const { return radio_button("o_e", i); }
    ui::push_button* read_margins() const { return push_button("read_margins"); }
    ui::popup_menu* align_menu() const { return popup("align_menu"); }
    ui::push_button* PushButton1() const { return push_button("PushButton1"); }
    ui::popup_menu* align_change() const { return popup("align_change"); }
    ui::check_box* snap_edge() const { return check_box("snap_edge"); }
    ui::check_box* copy_color() const { return check_box("copy_color"); }
    ui::shape* copied_color() const { return shape("copied_color"); }
    ui::push_button* reset_margins() const { return push_button("reset_margins"); }
    ui::label* Label29() const { return label("Label29"); }
    ui::popup_menu* ssign() const { return popup("ssign"); }
    ui::push_button* last_part() const { return push_button("last_part"); }
    ui::push_button* save_data() const { return push_button("save_data"); }
    ui::push_button* load_data() const { return push_button("load_data"); }
    ui::push_button* script_button() const { return push_button("script_button"); }
    ui::timer* Timer1() const { return timer("Timer1"); }
    ui::progress_bar* progress1() const { return progress_bar("progress1"); }

    // Handlers: loading and showing.
    void help_button_Action();
    void pdf_view_button_Action();
    void pdf_view_button_DropObject(const QStringList& files);
    bool pdf_view_button_DragEnter(const QStringList& files);
    void pdf_view_button_DragExit();
    void pdf_canvas_DropObject(const QStringList& files);
    void pdf_canvas_Paint(QPainter& p);
    void zoom_ValueChanged();
    void live_Action();
    void hor_ValueChanged();
    void ver_ValueChanged();
    void page_field_KeyUp(const QString& key);
    void first_button_Action();
    void Prev_button_Action();
    void next_button_Action();
    void last_button_Action();
    void go_button_Action();
    // Measuring.
    bool p1_label_MouseDown();
    bool p2_label_MouseDown();
    bool Label6_MouseDown();
    void clear_button_Action();
    bool pdf_canvas_MouseDown(int x, int y);
    void pdf_canvas_MouseDrag(int x, int y);
    void pdf_canvas_MouseUp(int x, int y);
    void measure_mode_Change();
    void anchor_Change();
    void successive_Action();
    void ssign_Change();
    void last_part_Action();
    // Margins.
    void read_margins_Action();
    /// Measures the margins of the page shown, or of every page, into the margin table.
    void get_margins();
    void copy_margins_Action();
    void clear_margins_Action();
    void reset_margins_Action();
    void align_menu_Change();
    void PushButton1_Action();
    bool margin_box_CellClick(int row, int column);
    /// The program's shared cell lines: each cell's left and top edge.
    bool margin_box_CellBackgroundPaint(QPainter& p, int row, int column, const QRect& cell);
    /// A press on a read-only range field selects the rows whose margin on that side it shows.
    bool min_lm_MouseDown();
    bool min_rm_MouseDown();
    bool min_tm_MouseDown();
    bool min_bm_MouseDown();
    bool max_lm_MouseDown();
    bool max_rm_MouseDown();
    bool max_tm_MouseDown();
    bool max_bm_MouseDown();
    bool range_field_MouseDown(int side, bool maximum);
    /// A press on the colour swatch: the picked colour is white again, here and program-wide.
    bool copied_color_MouseDown();
    void get_range_Action();
    void o_e_Action(int index);
    void save_data_Action();
    void load_data_Action();
    void Timer1_Action();
    /// The viewer takes no part in scripts: its hidden script button does nothing.
    void script_button_Action();

    /// Takes `file` for viewing as the three ways in do (`from_button`: the margin file name
    /// is emptied first) and runs do_view_action; false when the file could not be opened.
    bool load(const QString& file, bool from_button);
    /// Opens `view_pdf`, shows its page count on the file button, enables the page buttons,
    /// gives the margin table one default row per page, shows page 1 and makes the file the
    /// margin table's.
    void do_view_action();
    void clear_points();
    void set_point_color();
    /// "White Space": the band of whole columns and of whole rows in the swatch's colour
    /// around the pixel last pressed, into the Space X,Y row.
    void read_white_space();
    /// "Color Space": the block of inked columns around the pixel last pressed and the
    /// inked height of the page there, into the Space X,Y row.
    void read_color_space();
    void enable_nav();
    void disable_nav();

    // What tests and the benchmark look at.
    bool viewing() const { return viewing_; }
    int page_count() const { return page_count_; }
    const QImage& pdf_page() const { return pdf_page_; }
    int shown_page() const { return shown_page_; }
    /// The resolution of the picture shown (the typed one unless the pixel cap applied).
    double picture_dpi() const { return picture_dpi_; }
    /// True while the page last asked for has not arrived from the renderer.
    bool waiting_for_page() const { return wanted_page_ != 0 && wanted_page_ != shown_page_; }
    int rendered_pages() const { return queue_->rendered_pages(); }
    double z_value() const { return z_value_; }
    QSizeF image_size() const { return {img_width, img_height}; }
    /// The canvas size and the typed resolution as last taken (at a load and at each press
    /// and release on the page).
    QSizeF taken_canvas_size() const { return {pcw, pch}; }
    double taken_resolution() const { return pres; }
    /// How near the canvas's border a press snaps onto it (set at each press while Snap to
    /// Edge is ticked; 0 until then).
    double snap_distance() const { return snapm; }
    int c_point() const { return c_point_; }

protected:
    void wire() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    /// The page in the page field, rendered (or taken from the cache), fitted, painted.
    void page_display();
    /// The resolution typed in "Resolution", or nothing (the user told why) when it is not a
    /// number above 0. Any larger value renders: a picture too large to hold is drawn within
    /// the viewer's pixel limit.
    std::optional<double> typed_resolution() const;
    /// Past a million pixels an inch every page is drawn at the pixel limit anyway; asking
    /// no more keeps a picture's pixel count a finite number for any typed value.
    static constexpr double max_requested_dpi = 1e6;
    void picture_ready(const page_picture& picture);
    /// Tells the user once per file opened that the file could be read only by repairing
    /// it, when the open or the rendering of `picture` found so.
    void tell_repair(const page_picture& picture);
    void scale_pic();
    void set_nav_enabled(bool on);
    /// The current page number, the field's text truncated (0 for no number).
    int field_page() const;
    /// The margin-table row of the page in the page field: its number less one, cut toward
    /// zero ("0.5" is row 0, "2.7" row 1).
    int field_row() const;
    /// Distances of a canvas point from the page's four edges, in picture pixels.
    struct edge_distances {
        double left, right, top, bottom;
    };
    edge_distances distances(double x, double y) const;
    QString unit_text(double pixels) const;
    void write_point(int which, const edge_distances& d, bool from_right, bool from_bottom);
    void pick_color(const edge_distances& d);
    void two_point_results(int mode);
    void record_part();
    /// Writes a band of `band` picture pixels into the Space X,Y row in the preferred unit.
    void show_space(QSize band);
    void flip_sign();
    /// Rows of the margin table and list that a Copy or Clear reaches: the shown page's,
    /// or every page's; only rows the table and the list both have.
    std::pair<int, int> row_range(bool every_page) const;
    /// Rows that the six arrays of the margin table and the list all have.
    int table_rows() const;
    void set_table_row(int row, const double margins[4]);
    /// Writes a measured row: margins of `pm` pixels on a `picture` rendered at `dpi`.
    void set_measured_row(int row, const pixel_margins& pm, QSize picture, double dpi);
    void empty_range_fields();
    /// Appends a row to the margin list, its four margins right-aligned.
    void add_margin_row(const QStringList& cells);
    /// Takes the canvas's size into `pcw` and `pch` and the number typed in Resolution into
    /// `pres` (0 when it is none).
    void take_view_sizes();
    QList<QStringList> list_rows() const;

    std::unique_ptr<page_view_queue> queue_;
    std::filesystem::path view_pdf;
    bool viewing_ = false;
    int page_count_ = 0;
    int wanted_page_ = 0;
    double wanted_res_ = 0;
    int shown_page_ = 0;
    bool cap_told_ = false;
    repair_notice repair_;

    QImage pdf_page_;
    double picture_dpi_ = 0;
    double pdf_width = 0, pdf_height = 0; // the picture's size in pixels, as last fitted
    double cmax_w = 0, cmax_h = 0;
    double pcw = 0, pch = 0, pres = 0; // canvas size and typed resolution, see take_view_sizes()
    double snapm = 0;                  // snapping distance in canvas pixels
    double img_width = 0, img_height = 0;
    double z_value_ = 1;
    double pic_x = 0, pic_y = 0, pc_x = 0, pc_y = 0;
    double p_x = 0, p_y = 0, pw_width = 0, pw_height = 0;

    int c_point_ = 0;
    int o_x = 0, o_y = 0, prev_x = 0, prev_y = 0, drect_width = 0, drect_height = 0;
    QString splitsign;
    double lastpart_x = 0, lastpart_y = 0;
    int o_e_index = 0;
    QPoint clicked_pixel_; // the picture pixel under the last press on the page
};

/// The open viewer, or a new one.
pdf_view* pdf_view_instance();

} // namespace pdftools

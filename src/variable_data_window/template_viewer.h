#pragma once
// The VIEW TEMPLATE page of the VARIABLE DATA window: a template PDF shown one page at a
// time, zoomed and panned, on which clicks measure points, centres, distances and angles
// in the preferred unit and can write them into the selected field row.
//
// The geometry is headless. `template_viewer` is the page's window half; it renders on
// a renderer of its own, so neither a run nor the print layout's Template button can
// free the document it shows.
#include "engine/pdf_engine.h"
#include "engine/render.h"
#include "pdftools/page_view_queue.h"

#include "ui/control_record.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace ui {
class bevel_button;
}

namespace vd {

class variable_data_window;

/// The largest display area of a page picture, in canvas pixels.
inline constexpr int view_max_w = 320;
inline constexpr int view_max_h = 460;

/// A picture of pic_w x pic_h pixels fitted into a display area of max_w x max_h,
/// proportions kept; a page exactly as tall as the area counts as height-limited.
QSizeF fit_picture(double pic_w, double pic_h, double max_w = view_max_w, double max_h = view_max_h);

/// The scroll range that lets a view zoomed by `zoom` move from one edge of a picture
/// `length` pixels long to the other: -m..m with m cut to a whole number.
int zoom_scroll_limit(double length, double zoom);

/// Distances in picture pixels of a canvas click from the picture's four edges, for the
/// visible part (x, y, w, h in picture pixels) stretched over a canvas_w x canvas_h canvas.
struct edge_distances {
    double left = 0, right = 0, top = 0, bottom = 0;
};
edge_distances click_distances(double x, double y, double canvas_w, double canvas_h, const QRectF& visible,
                               const QSizeF& picture);

/// The measuring origin ("Top Left", "Top Right", "Bottom Left", "Bottom Right").
QPointF from_corner(const edge_distances& d, int corner);

/// A distance of `pixels` picture pixels at `res` pixels per inch as the measuring fields
/// show it in `unit`: "0.00".
QString measured_text(double pixels, double res, const QString& unit);

/// The page's side of `pixels` picture pixels at `res` pixels per inch as the paper size
/// shows it in `unit`: 72 / res times the pixel count in the unit, "0.00".
QString paper_size_text(double pixels, double res, const QString& unit);

/// The result pair of a two-point measurement in `mode` (0 "1 Point", 1 "Centre of 2
/// Points", 2 "Distance of 2 Points", 3 "Ang && Dist. of 2 Points").
std::pair<QString, QString> two_point_result(int mode, double x1, double y1, double x2, double y2);

/// The direction from point 1 to point 2, counter-clockwise from +X, "000.0"; "000.0" for
/// two coincident points.
QString direction_text(double x1, double y1, double x2, double y2);

/// "PDF Loaded - 1 page", "PDF Loaded - 12 pages".
QString loaded_caption(int pages);

/// The controls of the page, for the window's layout table.
const std::vector<ui::control_record>& template_view_records();

class template_viewer {
public:
    explicit template_viewer(variable_data_window& w);
    ~template_viewer();
    void wire();
    /// The window opened: "1 Point", "Bottom Left", live zoom.
    void opened();

    /// Opens a template (after releasing the one shown) and shows its first page; the
    /// error text, or empty. A drop on the file button also sets the colour swatch back
    /// to white.
    QString open(const QString& path, bool white_swatch = false);
    /// Lets the viewed template go (before a run):
    /// navigation stops, the last picture stays.
    void close_template();
    void release();

    /// Asks for a page; its picture arrives from the renderer's thread and is shown then
    /// (the window stays responsive meanwhile).
    void show_page(int page);
    /// A template is open for viewing.
    bool viewing_template() const { return viewing; }
    /// A page was asked for and its picture has not arrived yet.
    bool rendering() const { return wanted_page_ != 0; }
    void zoom_ValueChanged();
    void measure_mode_Change();
    void clear_points();
    void set_point_color();
    /// A press on the page measures there; the press is not kept for further mouse events.
    bool pdf_canvas_MouseDown(int x, int y);
    /// Moving over the page changes nothing: measuring happens on a press.
    void pdf_canvas_MouseMove(int x, int y);
    /// The hidden button: tells the text on page 1 of the viewed template inside the
    /// rectangle spanned by points 1 and 2, or "ERROR" when it cannot be read.
    void PushButton8_Action();
    /// The template page choice: one page ("1") repeated, or the fields on "All" pages.
    void use_as_template_Action();
    /// "Copy Color": every click takes one point; ticked, the measuring choices are off.
    void copy_color_Action();
    void pdf_canvas_Paint(QPainter& p);
    void anchor_Change();
    void live_Action();
    bool p1_label_MouseDown(int x, int y);
    bool p2_label_MouseDown(int x, int y);
    void clear_button_Action();
    void hor_ValueChanged();
    void ver_ValueChanged();
    /// A click on the swatch sets the picked colour back to white.
    bool copied_color_MouseDown(int x, int y);

    /// The click's point from the bottom-left corner of the page, in the preferred unit.
    QPointF page_point(int x, int y) const;
    double display_scale() const; // canvas pixels per point at zoom 1
    const QImage& picture() const { return pdf_page; }
    QRectF visible() const { return {p_x, p_y, pw_width, pw_height}; }
    int c_point = 0; // the point the next click sets: 1 or 2 (1 once the window is open)

private:
    double res() const;
    void scale_pic();
    void update_visible();
    void pdf_view_button_Action();
    /// Green caption for a PDF file, red for any other; never refuses the drag.
    bool pdf_view_button_DragEnter(const QStringList& files);
    void pdf_view_button_DragExit();
    void pdf_view_button_DropObject(const QStringList& files);
    void pdf_canvas_DropObject(const QStringList& files);
    void dropped(const QStringList& files, bool on_button);
    void open_and_tell(const QString& path, bool white_swatch);
    /// Loads `view_pdf`, shows its page count on the file button, enables navigation
    /// and presses "<<"; the error text, or empty.
    QString do_view_action();
    void enable_nav();
    void disable_nav();
    void first_button_Action();
    void Prev_button_Action();
    void next_button_Action();
    void last_button_Action();
    void go_button_Action();
    void page_field_KeyUp(const QString& key);
    int page_count() const;
    void show_typed_page();
    void pick_color();
    /// The text of page 1 inside the rectangle of points 1 and 2; none when it cannot be read.
    std::optional<std::string> text_between_points();
    void set_cell(int column, const QString& text);
    void picture_ready(const pdftools::page_picture& picture);

    variable_data_window& w_;
    engine::page_renderer renderer_; // the page count
    // Pictures are rendered on the queue's own threads and renderers.
    std::unique_ptr<pdftools::page_view_queue> queue_;
    int wanted_page_ = 0; // the page whose picture is awaited (0: none)
    double wanted_dpi_ = 0, wanted_w_pt_ = 0;
    bool fresh_ = false; // the next picture is the first of a newly opened file
    pdftools::repair_notice repair_;
    engine::pdf_engine boxes_; // the page boxes, read as imposition reads them
    bool viewing = false;
    QString view_pdf;
    QImage pdf_page;
    double page_w_pt_ = 0;
    double z_value = 1;
    double cmax_w = view_max_w, cmax_h = view_max_h; // the largest canvas the page is fitted into
    double pdf_width = 0, pdf_height = 0;            // the picture's size in pixels
    double img_width = 0, img_height = 0;            // the canvas's size once fitted
    double pic_x = 0, pic_y = 0, pc_x = 0, pc_y = 0;
    double p_x = 0, p_y = 0, pw_width = 0, pw_height = 0;
};

} // namespace vd

/*
 * Shows a template PDF in the data window and turns clicks on it into lengths, angles and colours
 * for the field table. A dialog or a drop leads through open to do_view_action; pages are then
 * drawn on a queue's threads, and picture_ready takes each result on the window's thread, where
 * scale_pic fits the canvas to it. Scrolling, zooming, painting and measuring share one visible
 * rectangle, kept in picture pixels by update_visible. The controls act only once wire has run,
 * and opened gives them their starting values.
 */
#include "variable_data_window/template_viewer.h"

#include "core/saved_file.h"
#include "core/file_types.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "pdftools/page_view_queue.h"
#include "ui/press_filter.h"
#include "toolkit/page_sizes.h"
#include "variable_data_window/variable_data_window.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace vd {

namespace {

// The canvas's place in the window: the frame lines are drawn around it there.
constexpr int canvas_left = 60;
// Both values must match the place of the pdf_canvas record below (60, 67): scale_pic draws the
// frame lines from them but takes the width and height from the canvas itself.
constexpr int canvas_top = 67;

// Rendering limits: outside them the picture shown stays as it was.
constexpr double max_view_res = 1200;
constexpr double max_picture_pixels = pdftools::view_pixel_cap;

// Names are looked up with find by enable_nav and disable_nav, and the result is used directly, so
// each must be the name of a control in template_view_records.
const QStringList& nav_controls()
{
    static const QStringList names = {"first_button", "Prev_button", "next_button",
                                      "last_button",  "go_button",   "page_field"};
    return names;
}

// Only the part after the last dot counts, in either case: "card.PDF" passes and "card" does not.
// The content is first tested when the renderer opens the file.
bool is_pdf_name(const QString& file)
{
    return QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The full width is tried first, and the height decides when that would be too tall. In a box of
// 300 by 400, a 600 by 600 picture becomes 300 by 300; a 600 by 1200 one would need a height of
// 600, so it becomes 200 by 400. Small pictures are enlarged by the same rule. A picture without
// size gives 0 by 0, which the paint handler tests for.
QSizeF fit_picture(double pic_w, double pic_h, double max_w, double max_h)
{
    if (pic_w <= 0 || pic_h <= 0)
        return {0, 0};
    const double h = pic_h / pic_w * max_w;
    if (max_h > h)
        return {max_w, h};
    return {pic_w / pic_h * max_h, max_h};
}

// How far the centre of the view can move either way before the visible part leaves the picture. A
// length of 1000 at zoom 4 shows 250, so the limit is (1000 - 250) / 2 = 375; at zoom 1 it is 0
// and there is nothing to scroll.
int zoom_scroll_limit(double length, double zoom)
{
    if (zoom <= 0)
        return 0;
    return int(std::trunc((length - length / zoom) / 2));
}

// The click is taken as a fraction of the canvas, then placed in the visible part of the picture,
// so the results are picture pixels whatever the zoom. Canvas 300 by 400, click at 150, 100,
// visible part 600 by 800 from 100, 200 in a 1200 by 1600 picture: left 400, right 800, top 400,
// bottom 1200. Opposite distances add up to the picture's size.
edge_distances click_distances(double x, double y, double canvas_w, double canvas_h, const QRectF& visible,
                               const QSizeF& picture)
{
    const double fx = canvas_w > 0 ? x / canvas_w : 0;
    const double fy = canvas_h > 0 ? y / canvas_h : 0;
    edge_distances d;
    d.left = fx * visible.width() + visible.x();
    d.right = picture.width() - visible.x() - fx * visible.width();
    d.top = fy * visible.height() + visible.y();
    d.bottom = picture.height() - visible.y() - fy * visible.height();
    return d;
}

// The cases follow the order of the "anchor" menu: Top Left, Top Right, Bottom Left, Bottom Right.
// Bottom Left, index 2, shares the default with an index outside the menu.
QPointF from_corner(const edge_distances& d, int corner)
{
    switch (corner) {
    case 0: return {d.left, d.top};
    case 1: return {d.right, d.top};
    case 3: return {d.right, d.bottom};
    default: return {d.left, d.bottom};
    }
}

QString measured_text(double pixels, double res, const QString& unit)
{
    // The pixel count goes through the unit's rounding before the resolution applies,
    // as the program has always shown it.
    if (res <= 0)
        return core::fixed_decimal_text(0);
    // Dividing by the resolution gives inches and 72 turns them into points: apart from the unit
    // and its rounding, 300 pixels at 150 per inch come to 144.
    return core::fixed_decimal_text(core::to_pref_unit(pixels, unit) / res * 72);
}

// The angle runs from 0 along growing x towards growing y, both counted from the anchor's corner.
// From (0, 0) to (10, 10) it is "045.0", from (10, 0) to (0, 10) "135.0". The text is padded with
// zeros to five characters.
QString direction_text(double x1, double y1, double x2, double y2)
{
    // Equal points are answered first, because 0 / 0 below would give no number. A vertical line
    // may go on: its division gives infinity, and the arc tangent of that is 90 degrees.
    const double dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    if (dx == 0 && dy == 0)
        return QStringLiteral("000.0");
    const double t = std::atan(dy / dx) * 180 / core::pi_value;
    double angle;
    // The arc tangent of the absolute differences gives only 0 to 90 degrees; the signs choose the
    // quadrant. A vertical line falls in the first branch, so it reads 90 when y grows and 270
    // when it shrinks.
    if (x2 >= x1)
        angle = y1 > y2 ? 360 - t : t;
    else
        angle = y2 > y1 ? 180 - t : 180 + t;
    return QStringLiteral("%1").arg(angle, 5, 'f', 1, QLatin1Char('0'));
}

QString paper_size_text(double pixels, double res, const QString& unit)
{
    // The factor 72 / res first, then the pixel count as the unit rounds it: the
    // measured distances divide by the resolution first, which can end a hundredth apart.
    if (res <= 0)
        return core::fixed_decimal_text(0);
    return core::fixed_decimal_text(72 / res * core::to_pref_unit(pixels, unit));
}

// The mode is the index in the "measure_mode" menu, and the pair fills the two result fields. For
// the points (10, 20) and (40, 60), mode 1 gives the centre 25 and 40, mode 3 the angle 053.1 and
// the distance 50, and the other modes the differences 30 and 40.
std::pair<QString, QString> two_point_result(int mode, double x1, double y1, double x2, double y2)
{
    switch (mode) {
    case 1: return {core::fixed_decimal_text((x1 + x2) / 2), core::fixed_decimal_text((y1 + y2) / 2)};
    case 3: return {direction_text(x1, y1, x2, y2), core::fixed_decimal_text(std::hypot(x1 - x2, y1 - y2))};
    default: return {core::fixed_decimal_text(std::abs(x2 - x1)), core::fixed_decimal_text(std::abs(y2 - y1))};
    }
}

QString loaded_caption(int pages)
{
    return pages == 1 ? QStringLiteral("PDF Loaded - 1 page")
                      : QStringLiteral("PDF Loaded - ") + QString::number(pages) + QStringLiteral(" pages");
}

// The list is built at the first call and shared from then on, so callers get a reference that
// stays valid. Menu items are matched by index in the code below: changing the order of "anchor"
// or "measure_mode" changes what from_corner, two_point_result and the mouse handler do.
const std::vector<ui::control_record>& template_view_records()
{
    using ui::kind;
    using ui::record;
    const auto right = ui::align::right;
    const auto centre = ui::align::centre;
    // Puts a record on page 2 of the tab panel; the page hint at the end of the list belongs to
    // page 1 and is therefore added without it.
    auto on = [](ui::control_record r) { return r.inside(QStringLiteral("TabPanel1"), 2); };
    static const std::vector<ui::control_record> rows = [&] {
        std::vector<ui::control_record> v = {
            on(record(kind::bevel_button, "pdf_view_button", 434, 143, 396, 78)
                   .caption("Select PDF")
                   .accepts({"pdf"})
                   .no_focus()),
            // Two pixels wider than the button on either side: what the sentence needs.
            on(record(kind::label, "Label28", 432, 225, 400, 20)
                   .caption("Drop pdf files into the above button or Click the button to select pdf files")
                   .align(centre)
                   .form_font(11)),
            on(record(kind::label, "Label2", 477, 119, 100, 20).caption("PDF Filename").align(right)),
            on(record(kind::text_field, "pdf_file1", 589, 118, 170, 22).disabled()),
            on(record(kind::push_button, "first_button", 591, 258, 40, 20).caption("<<")),
            on(record(kind::push_button, "Prev_button", 639, 256, 40, 20).caption("<")),
            on(record(kind::text_field, "page_field", 688, 257, 40, 22).caption("1").align(right)),
            on(record(kind::push_button, "next_button", 737, 258, 40, 20).caption(">")),
            on(record(kind::push_button, "last_button", 782, 256, 40, 20).caption(">>")),
            on(record(kind::push_button, "go_button", 688, 285, 40, 20).caption("GO")),
            on(record(kind::label, "Label13", 453, 259, 68, 20).caption("Resolution")),
            on(record(kind::text_field, "view_res", 525, 257, 38, 22).caption("150").align(right)),
            on(record(kind::check_box, "live", 453, 293, 100, 20).caption("LIve Zoom").ticked()),
            on(record(kind::slider, "zoom", 410, 322, 171, 23).range(100, 1000, 100).steps(1, 50).with_ticks()),
            on(record(kind::label, "unit_label", 669, 317, 134, 20).caption("Units : mm").align(centre)),
            on(record(kind::popup_menu, "anchor", 410, 390, 120, 20)
                   .items({"Top Left", "Top Right", "Bottom Left", "Bottom Right"})
                   .selected(2)
                   .disabled()),
            on(record(kind::canvas, "pdf_canvas", 60, 67, view_max_w, view_max_h).accepts({"pdf"}).no_focus()),
            on(record(kind::scroll_bar, "hor", 60, 529, 320, 15).range(0, 100, 0).steps(5, 1)),
            on(record(kind::scroll_bar, "ver", 385, 67, 15, 460).range(0, 100, 0).steps(5, 20)),
        };
        // The rubber band's sides first, from the last one, then the frame's.
        const int box[4][4] = {{771, 57, 831, 117}, {756, 57, 816, 117}, {743, 57, 803, 117}, {728, 57, 788, 117}};
        // The member number, not the place in the list, tells the four lines of a name apart, so
        // the records can be added from 3 down to 0.
        for (int i = 3; i >= 0; --i)
            v.push_back(on(record(kind::line, "box_line", box[i][0], box[i][1], 0, 0)
                               .member(i)
                               .to(box[i][2], box[i][3])
                               .hidden()));
        // These ends are placeholders for hidden lines: scale_pic lays each frame line along one
        // side of the canvas and makes it visible when a picture arrives.
        const int frame[4][4] = {
            {688, 518, 716, 544}, {719, 518, 751, 544}, {756, 518, 788, 544}, {800, 518, 831, 544}};
        for (int i = 0; i < 4; ++i)
            v.push_back(on(record(kind::line, "frame", frame[i][0], frame[i][1], 0, 0)
                               .member(i)
                               .to(frame[i][2], frame[i][3])
                               .hidden()));
        const std::vector<ui::control_record> panel = {
            on(record(kind::label, "Label38", 665, 338, 60, 20).caption("X").align(centre)),
            on(record(kind::label, "Label39", 737, 338, 60, 20).caption("Y").align(centre)),
            on(record(kind::label, "Label7", 590, 360, 67, 20).caption("Paper Size").align(right)),
            on(record(kind::text_field, "px_0", 665, 360, 60, 22).locked().align(right)),
            on(record(kind::text_field, "py_0", 740, 360, 60, 22).locked().align(right)),
            on(record(kind::label, "p1_label", 542, 390, 115, 20).caption("Point 1").align(right)),
            on(record(kind::text_field, "px_1", 665, 390, 60, 22).locked().align(right)),
            on(record(kind::text_field, "py_1", 740, 390, 60, 22).locked().align(right)),
            on(record(kind::label, "p2_label", 542, 420, 115, 20).caption("Point 2").align(right)),
            on(record(kind::text_field, "px_2", 665, 420, 60, 22).locked().align(right)),
            on(record(kind::text_field, "py_2", 740, 420, 60, 22).locked().align(right)),
            on(record(kind::label, "Label6", 542, 450, 116, 20).caption("Distance").align(right)),
            on(record(kind::text_field, "px_3", 665, 450, 60, 22).locked().align(right)),
            on(record(kind::text_field, "py_3", 740, 450, 60, 22).locked().align(right)),
            on(record(kind::push_button, "clear_button", 807, 450, 35, 20).caption("C")),
            // Wide enough for its longest row ("Ang & Dist. of 2 Points" takes 134 pixels,
            // where 120 leave 95): on the result's row it would cover the start of that
            // row's longest caption ("Angle & Distance"), so it sits a row higher, beside
            // "Point 2", whose caption ends at the right.
            on(record(kind::popup_menu, "measure_mode", 410, 420, 164, 20)
                   .items({"1 Point", "Centre of 2 Points", "Distance of 2 Points", "Ang & Dist. of 2 Points"})
                   .selected(1)),
            on(record(kind::check_box, "enter_x", 410, 475, 120, 20).caption("Enter X").ticked()),
            on(record(kind::check_box, "enter_y", 410, 495, 120, 20).caption("Enter Y").ticked()),
            on(record(kind::check_box, "enter_a", 410, 515, 120, 20).caption("Enter Angle").ticked()),
            on(record(kind::push_button, "PushButton8", 688, 482, 80, 20).caption("Button").hidden()),
            on(record(kind::check_box, "copy_color", 410, 361, 95, 20).caption("Copy Color")),
            on(record(kind::rectangle, "copied_color", 505, 360, 20, 20).fill(Qt::white).border(Qt::black, 1)),
        };
        v.insert(v.end(), panel.begin(), panel.end());
        // The hint under the template page choice, on the settings page.
        v.push_back(record(kind::label, "pg_label", 352, 394, 203, 20)
                        .caption("e.g. All or Even or Odd or 1,5-10,12 etc.")
                        .align(centre)
                        .form_font(10)
                        .inside(QStringLiteral("TabPanel1"), 1));
        return v;
    }();
    return rows;
}

// ---- the window half -------------------------------------------------------------------

double template_viewer::res() const
{
    // Read from the field at each use, so a newly typed value counts at once. Zero or less means
    // no usable resolution, and the code that divides by it tests for that first.
    return core::number_value(w_.view_res()->text());
}

template_viewer::template_viewer(variable_data_window& w) : w_(w) {}

// Defined here, where the queue's header is included, since destroying queue_ needs the complete
// type.
template_viewer::~template_viewer() = default;

// Must run once the controls exist and before they are used. The handlers capture this object, so
// it has to live as long as the controls can call them.
void template_viewer::wire()
{
    ui::bevel_button* button = w_.pdf_view_button();
    button->on_action = [this] { pdf_view_button_Action(); };
    // A drop that offers a PDF hands on all its files: the first one decides.
    button->hand_on_every_file(true);
    button->on_drop_object = [this](const QStringList& files) { pdf_view_button_DropObject(files); };
    button->on_drag_enter = [this](const QStringList& files) { return pdf_view_button_DragEnter(files); };
    button->on_drag_exit = [this] { pdf_view_button_DragExit(); };
    w_.pdf_canvas()->hand_on_every_file(true);
    w_.pdf_canvas()->on_drop_object = [this](const QStringList& files) { pdf_canvas_DropObject(files); };
    // A click on the swatch sets the picked colour back to white, here and program-wide.
    new ui::press_filter(w_.copied_color(), [this] { w_.dispatch([this] { copied_color_MouseDown(0, 0); }); });
    w_.pdf_canvas()->on_paint = [this](QPainter& p) { pdf_canvas_Paint(p); };
    w_.pdf_canvas()->on_mouse_down = [this](int x, int y) { return pdf_canvas_MouseDown(x, y); };
    w_.pdf_canvas()->on_mouse_move = [this](int x, int y) { pdf_canvas_MouseMove(x, y); };
    w_.PushButton8()->on_action = [this] { PushButton8_Action(); };
    w_.first_button()->on_action = [this] { first_button_Action(); };
    w_.Prev_button()->on_action = [this] { Prev_button_Action(); };
    w_.next_button()->on_action = [this] { next_button_Action(); };
    w_.last_button()->on_action = [this] { last_button_Action(); };
    w_.go_button()->on_action = [this] { go_button_Action(); };
    w_.page_field()->on_key_up = [this](const QString& key) { page_field_KeyUp(key); };
    // The zoom slider marks its steps under its groove.
    w_.zoom()->setTickPosition(QSlider::TicksBelow);
    // The slider reports its value when the thumb is let go, until "LIve Zoom" changes.
    w_.zoom()->setTracking(false);
    w_.zoom()->on_value_changed = [this] { zoom_ValueChanged(); };
    w_.live()->on_action = [this] { live_Action(); };
    w_.hor()->on_value_changed = [this] { hor_ValueChanged(); };
    w_.ver()->on_value_changed = [this] { ver_ValueChanged(); };
    w_.measure_mode()->on_change = [this] { measure_mode_Change(); };
    w_.anchor()->on_change = [this] { anchor_Change(); };
    w_.p1_label()->on_mouse_down = [this](int x, int y) { return p1_label_MouseDown(x, y); };
    w_.p2_label()->on_mouse_down = [this](int x, int y) { return p2_label_MouseDown(x, y); };
    w_.clear_button()->on_action = [this] { clear_button_Action(); };
    core::page_list::attach(w_.pg_no());
    w_.use_as_template()->on_action = [this] { use_as_template_Action(); };
    w_.copy_color()->on_action = [this] { copy_color_Action(); };
}

bool template_viewer::copied_color_MouseDown(int, int)
{
    // The picked colour back to white, here and program-wide.
    w_.copied_color()->set_fill(Qt::white);
    core::copied_color = Qt::white;
    return false;
}

void template_viewer::live_Action()
{
    // The slider reports while it is dragged only with "LIve Zoom" ticked.
    w_.zoom()->setTracking(w_.live()->value());
}

void template_viewer::hor_ValueChanged()
{
    // The bar counts from the middle of the picture, so 0 is the centred view. With a width of
    // 1000 at zoom 4 the bar runs from -375 to 375 and the centre from 125 to 875, which puts the
    // left edge of the visible part between 0 and 750.
    pc_x = w_.hor()->value() + pic_x;
    update_visible();
    w_.pdf_canvas()->refresh();
}

void template_viewer::ver_ValueChanged()
{
    // Picture rows count downwards, so a positive value moves the view down.
    pc_y = w_.ver()->value() + pic_y;
    update_visible();
    w_.pdf_canvas()->refresh();
}

void template_viewer::anchor_Change()
{
    // Coordinates are distances from the anchor's corner, so points taken from the former corner
    // no longer fit the new one; measuring starts again at point 1.
    clear_points();
    c_point = 1;
    set_point_color();
}

bool template_viewer::p1_label_MouseDown(int, int)
{
    // Starts a new measurement with zeros in the fields, where clear_points alone leaves them
    // empty.
    clear_points();
    for (ui::text_field* f : {w_.px_1(), w_.py_1(), w_.px_2(), w_.py_2(), w_.px_3(), w_.py_3()})
        f->set_text(QStringLiteral("0"));
    c_point = 1;
    set_point_color();
    return false;
}

bool template_viewer::p2_label_MouseDown(int, int)
{
    // Lets the second point be taken again while the first stays. A single-point mode, index 0,
    // has no second point to choose here.
    if (w_.measure_mode()->list_index() > 0) {
        c_point = 2;
        set_point_color();
    }
    return false;
}

void template_viewer::clear_button_Action()
{
    // Only the fields are emptied; the point that the next click sets stays the same.
    clear_points();
}

void template_viewer::copy_color_Action()
{
    // Picking a colour takes single points: every click is a point 1.
    const bool on = w_.copy_color()->value();
    w_.measure_mode()->set_list_index(0);
    // The boxes are set after the mode, so whatever the mode change did to them is overwritten.
    // While picking, "enter_x" and "enter_y" are both off: clicks then write no coordinates into
    // the row, and mode 0 does not move on to point 2.
    for (ui::check_box* b : {w_.enter_x(), w_.enter_y()}) {
        b->set_value(!on);
        b->setEnabled(!on);
    }
    w_.measure_mode()->setEnabled(!on);
}

void template_viewer::opened()
{
    // The largest size the canvas may take; scale_pic fits each picture into it, so both must be
    // set before the first picture arrives.
    cmax_w = view_max_w;
    cmax_h = view_max_h;
    z_value = 1;
    c_point = 0;
    // Index 2 is Bottom Left, the corner from which PDF coordinates usually count.
    w_.anchor()->set_list_index(2);
    w_.live()->set_value(true);
    // The scroll bars start at the range of zoom 1.
    for (ui::scroll_bar* bar : {w_.hor(), w_.ver()})
        bar->setRange(0, 0);
    w_.measure_mode()->set_list_index(0);
}

void template_viewer::pdf_view_button_Action()
{
    // A cancelled dialog gives an empty list, and the current template stays open. A chosen file
    // keeps the swatch's colour, unlike one dropped on the button.
    const QStringList files = ui::open_files({.title = QStringLiteral("Select the template PDF to view"),
                                              .types = {{core::pdf_file_type().name, {QStringLiteral("pdf")}}}});
    if (!files.isEmpty())
        open_and_tell(files.first(), false);
}

bool template_viewer::pdf_view_button_DragEnter(const QStringList& files)
{
    // Green announces that the drop will be taken and red that it will be refused. Only the first
    // file is judged, as in dropped.
    if (!files.isEmpty())
        w_.pdf_view_button()->set_text_color(is_pdf_name(files.first()) ? QColor(0, 255, 0) : QColor(255, 0, 0));
    return false;
}

void template_viewer::pdf_view_button_DragExit()
{
    w_.pdf_view_button()->set_text_color(Qt::black);
}

void template_viewer::pdf_view_button_DropObject(const QStringList& files)
{
    dropped(files, true);
}

void template_viewer::pdf_canvas_DropObject(const QStringList& files)
{
    dropped(files, false);
}

void template_viewer::dropped(const QStringList& files, bool on_button)
{
    // The same path serves both drop targets; on_button travels on as the wish for a white swatch,
    // so a drop on the canvas keeps the picked colour on show.
    if (files.isEmpty())
        return;
    if (!is_pdf_name(files.first())) {
        // Refused before anything is touched: the template being read stays viewed, with
        // its page, its navigation and its picture.
        ui::message(QStringLiteral("Template is not a PDF file."));
        return;
    }
    open_and_tell(files.first(), on_button);
}

void template_viewer::open_and_tell(const QString& path, bool white_swatch)
{
    // An empty text means the file was opened; anything else is the reason to show. Keeping the
    // box out of open lets a caller decide how the failure is told.
    const QString error = open(path, white_swatch);
    if (!error.isEmpty())
        ui::message(error);
}

QString template_viewer::open(const QString& path, bool white_swatch)
{
    // The former file is let go before view_pdf changes. The flag then goes up before loading,
    // because show_page does nothing without it and the first page is asked for inside
    // do_view_action. It stays up when loading fails, so the next release also closes a reader
    // that did open.
    release();
    viewing = true;
    view_pdf = path;
    w_.zoom()->set_value(100);
    // Set directly as well, so the zoom is 1 even if the slider was at 100 already and reports no
    // change.
    z_value = 1;
    if (white_swatch)
        w_.copied_color()->set_fill(Qt::white);
    return do_view_action();
}

QString template_viewer::do_view_action()
{
    const QString& path = view_pdf;
    // Two readers work on the same file: the renderer draws the pages and boxes_ supplies their
    // sizes. The second is not tried when the first fails, and both are needed before the queue is
    // made.
    const bool opened = renderer_.open(path.toStdString()) && boxes_.open_import_file(path.toStdString()) >= 0;
    const int pages = opened ? renderer_.page_count() : 0;
    if (opened) {
        // Pictures arrive on the queue's threads; the window takes them on its own.
        queue_ = std::make_unique<pdftools::page_view_queue>([this](const pdftools::page_picture& picture) {
            // The picture is captured by copy, because the reference is good only during the
            // callback while the queued call runs later. With the window as context, Qt runs the
            // call on the window's thread and drops it if the window is destroyed first.
            QMetaObject::invokeMethod(
                &w_, [this, picture] { w_.dispatch([this, picture] { picture_ready(picture); }); },
                Qt::QueuedConnection);
        });
        queue_->set_file(path.toStdString(), pages);
        repair_.opened(QFileInfo(path).fileName(), renderer_.repaired());
        // Marks the next picture as the first of this file, for which picture_ready has to set up
        // the scroll ranges.
        fresh_ = true;
    }
    w_.pdf_view_button()->set_caption(loaded_caption(pages));
    enable_nav();
    if (!opened)
        return QStringLiteral("Unable to open ") + QFileInfo(path).fileName() + core::unreadable_suffix(path);
    // Goes through the button's own action, which writes 1 into the page field and asks for that
    // page, so loading and navigating share one path.
    w_.first_button()->push();
    return {};
}

void template_viewer::release()
{
    if (!viewing)
        return;
    // The queue's threads finish the page they render and close their renderers.
    queue_.reset();
    // No request uses page 0, since show_page asks for 1 or more, so a picture still on its way
    // finds no match. pdf_page is not touched, which is why the last picture stays on the canvas.
    wanted_page_ = 0;
    renderer_.close();
    boxes_.close_import_file();
    viewing = false;
}

void template_viewer::close_template()
{
    // Navigation stops until the next template is opened; the last picture stays on
    // the canvas.
    if (!viewing)
        return;
    release();
    // Not part of release, because open calls that just before it loads the next file and enables
    // the controls again.
    disable_nav();
}

void template_viewer::enable_nav()
{
    for (const QString& name : nav_controls())
        w_.find(name)->widget()->setEnabled(true);
}

void template_viewer::disable_nav()
{
    for (const QString& name : nav_controls())
        w_.find(name)->widget()->setEnabled(false);
}

void template_viewer::first_button_Action()
{
    w_.page_field()->set_text(QStringLiteral("1"));
    show_typed_page();
}

void template_viewer::Prev_button_Action()
{
    // A fraction is kept in the text: 1.5 becomes 0.5, which is cut to 0 and shown as page 1. On
    // page 1 the number stays but the page is asked for again, so a newly typed resolution takes
    // effect.
    ui::text_field* field = w_.page_field();
    const double v = core::number_value(field->text());
    if (v > 1)
        field->set_text(QString::number(v - 1, 'g', 15));
    show_typed_page();
}

void template_viewer::next_button_Action()
{
    // Fifteen significant digits keep large page numbers out of exponent form, and the format adds
    // no decimals to whole numbers. A number at or past the last page is left as typed.
    ui::text_field* field = w_.page_field();
    const double v = core::number_value(field->text());
    if (v < page_count())
        field->set_text(QString::number(v + 1, 'g', 15));
    show_typed_page();
}

void template_viewer::last_button_Action()
{
    w_.page_field()->set_text(QString::number(page_count()));
    show_typed_page();
}

void template_viewer::go_button_Action()
{
    show_typed_page();
}

void template_viewer::page_field_KeyUp(const QString& key)
{
    // Return in the page field is GO, as the key comes up.
    if (key == QLatin1String("\r"))
        w_.go_button()->push();
}

int template_viewer::page_count() const
{
    // Zero when no template is being viewed, so Next does not count up and Last writes 0.
    return viewing ? renderer_.page_count() : 0;
}

void template_viewer::show_typed_page()
{
    // The page field is the one record of the current page: the navigation buttons write into it
    // and come here to have it read back. Decimals are cut, so 2.9 means page 2.
    show_page(int(std::trunc(core::number_value(w_.page_field()->text()))));
}

void template_viewer::show_page(int page)
{
    if (!viewing)
        return;
    const int count = renderer_.page_count();
    if (count < 1)
        return;
    // A page outside the document shows the nearest one; the typed text stays.
    page = std::clamp(page, 1, count);
    // From here on each refusal returns before the wanted values change, so a request already
    // under way can still be shown.
    const double r = res();
    // The crop box (the media box when it is missing or under 1 point wide), its sides
    // swapped for a quarter turn.
    const toolkit::page_size size = toolkit::read_page_size(boxes_, page);
    if (r <= 0 || r > max_view_res)
        return; // the picture shown stays
    // Page sizes are in points, 72 to the inch: 612 by 792 points at 150 per inch make 1275 by
    // 1650 pixels, about 2.1 million, and that product is held against the cap.
    const double w = std::trunc(r / 72 * size.width), h = std::trunc(r / 72 * size.height);
    if (w < 1 || h < 1 || w * h > max_picture_pixels)
        return;
    // Viewing can be on without a queue, namely when the file could not be opened.
    if (!queue_)
        return;
    // picture_ready compares page and resolution with these to recognise the answer. The width
    // waits here too and becomes page_w_pt_ only with its picture, so display_scale never mixes
    // two pages.
    wanted_page_ = page;
    wanted_dpi_ = r;
    wanted_w_pt_ = size.width;
    // A page already drawn is handed over at once; otherwise the queue's callback brings it later.
    // Both ways end in picture_ready, so the wanted values must be set before this call.
    if (const std::optional<pdftools::page_picture> cached = queue_->show(page, r))
        picture_ready(*cached);
}

void template_viewer::picture_ready(const pdftools::page_picture& picture)
{
    // Only the page asked for last is shown; a failed picture leaves the one shown.
    if (!viewing || picture.page != wanted_page_ || picture.requested_dpi != wanted_dpi_)
        return;
    // The request is answered, even by a failed picture; a second delivery of the same page finds
    // no match.
    wanted_page_ = 0;
    // Measuring turns pixels into lengths with the typed resolution, so a capped picture is passed
    // over just like an empty one.
    if (!picture.image.isNull() && !picture.capped()) {
        pdf_page = picture.image;
        page_w_pt_ = wanted_w_pt_;
        scale_pic();
        // Has to follow scale_pic, which sets the picture's centre that zoom_ValueChanged starts
        // from. It runs once for each opened file.
        if (fresh_) {
            fresh_ = false;
            zoom_ValueChanged(); // the scroll ranges of zoom 1 for this picture
        }
        w_.pdf_canvas()->refresh();
    }
    // Asked for after failed pictures too, so a warning about the file does not depend on a page
    // being shown.
    if (const QString warning = repair_.take(picture); !warning.isEmpty())
        ui::message(warning);
}

void template_viewer::scale_pic()
{
    pdf_width = pdf_page.width();
    pdf_height = pdf_page.height();
    // The canvas takes the shape of the page, so there are no empty margins and a click's fraction
    // of the canvas is also its fraction of the visible part.
    const QSizeF fitted = fit_picture(pdf_width, pdf_height, cmax_w, cmax_h);
    img_width = fitted.width();
    img_height = fitted.height();
    ui::canvas* canvas = w_.pdf_canvas();
    canvas->resize(int(img_width), int(img_height));
    // Read after the resize, because the bars are laid 5 pixels below and to the right of the new
    // canvas and take its width and height.
    const QRect c = canvas->geometry();
    ui::scroll_bar* hor = w_.hor();
    hor->setGeometry(hor->x(), c.y() + c.height() + 5, c.width(), hor->height());
    ui::scroll_bar* ver = w_.ver();
    ver->setGeometry(c.x() + c.width() + 5, ver->y(), ver->width(), c.height());
    // A new picture starts centred. pic_x and pic_y keep the middle as the zero point of the
    // scroll bars, while pc_x and pc_y move with them.
    pc_x = pic_x = pdf_width / 2;
    pc_y = pic_y = pdf_height / 2;
    update_visible();
    const double r = res();
    // 1275 pixels at 150 per inch give 612 points, shown in the window's unit. pick_color reads
    // both fields back to find a clicked place on the picture.
    w_.px_0()->set_text(paper_size_text(pdf_width, r, w_.unit()));
    w_.py_0()->set_text(paper_size_text(pdf_height, r, w_.unit()));
    const int L = canvas_left, T = canvas_top, W = c.width(), H = c.height();
    // In order the left, bottom, right and top side, each given as x1, y1, x2, y2 in the window's
    // coordinates.
    const int ends[4][4] = {{L, T, L, T + H}, {L, T + H, L + W, T + H}, {L + W, T + H, L + W, T}, {L + W, T, L, T}};
    for (int i = 0; i < 4; ++i) {
        ui::line* frame = w_.frame(i);
        frame->set_points(ends[i][0], ends[i][1], ends[i][2], ends[i][3]);
        frame->setVisible(true);
    }
}

void template_viewer::update_visible()
{
    // What the paint draws: measuring reads the same rectangle, painted or not.
    if (pdf_page.isNull())
        return;
    // The visible part shrinks with the zoom and lies around the centre: a 1200 by 1600 picture at
    // zoom 2, centred on 600, 800, shows 600 by 800 pixels from 300, 400.
    pw_width = pdf_page.width() / z_value;
    pw_height = pdf_page.height() / z_value;
    p_x = pc_x - pw_width / 2;
    p_y = pc_y - pw_height / 2;
}

void template_viewer::zoom_ValueChanged()
{
    if (view_pdf.isEmpty() || pdf_page.isNull())
        return;
    // The slider holds percent from 100 to 1000, so the factor runs from 1 to 10 and
    // zoom_scroll_limit gives no negative limit.
    z_value = w_.zoom()->value() / 100.0;
    const double lengths[2] = {double(pdf_page.width()), double(pdf_page.height())};
    ui::scroll_bar* const bars[2] = {w_.hor(), w_.ver()};
    for (int k = 0; k < 2; ++k) {
        ui::scroll_bar* bar = bars[k];
        // Back to 0 before the range changes: 0 lies within both the old and the new range, so
        // neither end moves the value. Each change of zoom therefore returns the view to the
        // middle of the picture.
        bar->set_value(0);
        const int limit = zoom_scroll_limit(lengths[k], z_value);
        bar->setMaximum(limit);
        bar->setMinimum(-limit);
    }
    pc_x = pic_x + w_.hor()->value();
    pc_y = pic_y + w_.ver()->value();
    update_visible();
    w_.pdf_canvas()->refresh();
}

void template_viewer::pdf_canvas_Paint(QPainter& p)
{
    if (img_width <= 0 || img_height <= 0)
        return; // no page fitted yet: a frame of no size would draw a speck
    p.fillRect(QRectF(0, 0, img_width, img_height), Qt::white);
    p.setPen(Qt::black);
    // One pixel less in each direction keeps the right and bottom lines inside the canvas.
    p.drawRect(QRectF(0, 0, img_width - 1, img_height - 1));
    if (pdf_page.isNull())
        return;
    update_visible();
    // The visible part is stretched over the whole fitted size, which is what makes the zoom.
    p.drawImage(QRectF(0, 0, img_width, img_height), pdf_page, visible());
}

void template_viewer::clear_points()
{
    // The paper size in px_0 and py_0 is left alone, since it belongs to the picture and not to a
    // measurement.
    for (ui::text_field* f : {w_.px_1(), w_.py_1(), w_.px_2(), w_.py_2(), w_.px_3(), w_.py_3()})
        f->set_text(QString());
}

void template_viewer::set_point_color()
{
    const QColor grey(160, 160, 160);
    // Any value other than 1 counts as the second point, as it does in the mouse handler.
    w_.p1_label()->set_text_color(c_point == 1 ? Qt::black : grey);
    w_.p2_label()->set_text_color(c_point == 1 ? grey : Qt::black);
}

void template_viewer::measure_mode_Change()
{
    clear_points();
    c_point = 1;
    set_point_color();
    // The boxes decide which results go into the field table, so they are off and locked until a
    // selected row is found further down.
    for (ui::check_box* b : {w_.enter_x(), w_.enter_y(), w_.enter_a()}) {
        b->set_value(false);
        b->setEnabled(false);
    }
    w_.p1_label()->set_text(QStringLiteral("Point 1"));
    w_.p2_label()->set_text(QStringLiteral("Point 2"));
    const int mode = w_.measure_mode()->list_index();
    // In the order of the "measure_mode" menu; an index outside it leaves the captions as they
    // are.
    static const char* results[4] = {"Point", "Centre Point", "Hor & Ver Dist.", "Angle & Distance"};
    if (mode >= 0 && mode < 4) {
        w_.Label6()->set_text(QLatin1String(results[mode]));
        w_.enter_x()->setText(QStringLiteral("Enter X,Y"));
        // In mode 3 the two boxes stand for distance and angle instead of horizontal and vertical
        // distance; the mouse handler chooses its columns to match.
        w_.enter_y()->setText(mode == 3 ? QStringLiteral("Enter Distance") : QStringLiteral("Enter Hor. Dist"));
        w_.enter_a()->setText(mode == 3 ? QStringLiteral("Enter Angle") : QStringLiteral("Enter Ver. Dist"));
    }
    // Position is ticked at once. "enter_y" starts ticked only in the two-point modes: in mode 0
    // that tick would make the next click a second point. "enter_a" is left for the user to tick.
    if (w_.variable_box()->row_count() > 0 && w_.crow > -1) {
        w_.enter_x()->set_value(true);
        w_.enter_x()->setEnabled(true);
        w_.enter_y()->set_value(mode != 0);
        w_.enter_y()->setEnabled(true);
        w_.enter_a()->setEnabled(true);
        w_.enter_a()->set_value(false);
    }
}

void template_viewer::set_cell(int column, const QString& text)
{
    // Writes to the selected row, so callers first make sure that crow names an existing one.
    w_.variable_box()->set_cell(w_.crow, column, text);
}

void template_viewer::pdf_canvas_MouseMove(int, int) {}

void template_viewer::PushButton8_Action()
{
    const std::optional<std::string> text = viewing ? text_between_points() : std::nullopt;
    ui::message(text ? QString::fromStdString(*text) : QStringLiteral("ERROR"));
}

std::optional<std::string> template_viewer::text_between_points()
{
    // The page as the viewer shows it: its whole crop box, as the pictures are drawn.
    if (!renderer_.show_whole_crop_box(1))
        return std::nullopt;
    const std::optional<engine::page_extent> page = renderer_.page_size(1);
    if (!page)
        return std::nullopt;
    // The points are lengths in the window's unit from the anchor's corner; the renderer
    // measures from the page's top-left corner, y down.
    const int corner = w_.anchor()->list_index();
    // The renderer counts from the top left, so a length from the right or bottom is taken from
    // the page's size: 100 points from the bottom of a page 792 high lie 692 down.
    const bool from_right = corner == 1 || corner == 3, from_top = corner == 0 || corner == 1;
    const auto points = [this](const ui::text_field* f) {
        return core::number_value(core::to_points_signed_text(core::number_value(f->text()), w_.unit()));
    };
    const auto across = [&](const ui::text_field* f) { return from_right ? page->width - points(f) : points(f); };
    const auto down = [&](const ui::text_field* f) { return from_top ? points(f) : page->height - points(f); };
    return renderer_.text_in(1, across(w_.px_1()), down(w_.py_1()), across(w_.px_2()), down(w_.py_2()));
}

QPointF template_viewer::page_point(int x, int y) const
{
    const QWidget* canvas = w_.pdf_canvas();
    // Unlike the mouse handler, this takes left and bottom whatever anchor is chosen. The lengths
    // are in the window's unit, and without a usable resolution the result is (0, 0).
    const edge_distances d = click_distances(x, y, canvas->width(), canvas->height(), visible(),
                                             QSizeF(pdf_page.width(), pdf_page.height()));
    const double r = res();
    if (r <= 0)
        return {};
    return {core::to_pref_unit(d.left, w_.unit()) / r * 72, core::to_pref_unit(d.bottom, w_.unit()) / r * 72};
}

double template_viewer::display_scale() const
{
    // Canvas pixels for each point of the page at zoom 1: a page 600 points wide, fitted to 300
    // pixels, gives 0.5. Before the first picture it is 1.
    return page_w_pt_ > 0 ? img_width / page_w_pt_ : 1;
}

void template_viewer::pick_color()
{
    // Needs the paper size from scale_pic and the point that the mouse handler has just written,
    // both in the same unit, so that their quotient is a plain fraction of the page.
    const double w0 = core::number_value(w_.px_0()->text());
    const double h0 = core::number_value(w_.py_0()->text());
    if (w0 == 0 || h0 == 0 || pdf_page.isNull())
        return; // no finite place on the picture
    const double rx = core::number_value(w_.px_1()->text()) / w0;
    const double ry = core::number_value(w_.py_1()->text()) / h0;
    // The height is turned over because picture rows count from the top. On paper of 612 by 792
    // with a picture of 1275 by 1650, the point 306, 594 gives the fractions 0.5 and 0.75 and so
    // pixel 637, 412. A point on the far edge would give 1275, one past the last column, and is
    // held at 1274.
    const int ix = std::clamp(int(std::trunc(pdf_page.width() * rx)), 0, pdf_page.width() - 1);
    const int iy = std::clamp(int(std::trunc(pdf_page.height() - pdf_page.height() * ry)), 0, pdf_page.height() - 1);
    w_.copied_color()->set_fill(pdf_page.pixelColor(ix, iy));
    core::copied_color = w_.copied_color()->fill();
}

bool template_viewer::pdf_canvas_MouseDown(int x, int y)
{
    if (pdf_page.isNull())
        return false; // nothing shown: nothing to measure
    const double r = res();
    if (r <= 0)
        return false;
    const QWidget* canvas = w_.pdf_canvas();
    const edge_distances d = click_distances(x, y, canvas->width(), canvas->height(), visible(),
                                             QSizeF(pdf_page.width(), pdf_page.height()));
    const QPointF at = from_corner(d, w_.anchor()->list_index());
    const int mode = w_.measure_mode()->list_index();
    // The selected row is tested against the current row count, since nothing may be written to a
    // row that is not there.
    const bool row = w_.crow >= 0 && w_.crow < w_.variable_box()->row_count();
    if (c_point == 1) {
        w_.px_1()->set_text(measured_text(at.x(), r, w_.unit()));
        w_.py_1()->set_text(measured_text(at.y(), r, w_.unit()));
        if (w_.copy_color()->value())
            pick_color();
        // A single point is its own result, so it is copied to the result fields; a second point
        // replaces it there.
        w_.px_3()->set_text(w_.px_1()->text());
        w_.py_3()->set_text(w_.py_1()->text());
        if (mode == 0 && w_.enter_x()->value() && row) {
            set_cell(1, w_.px_3()->text());
            set_cell(2, w_.py_3()->text());
        }
        // In mode 0 a ticked "enter_y" asks for a distance, which also needs a second point.
        if (w_.enter_y()->value() || mode > 0) {
            c_point = 2;
            set_point_color();
        }
    } else {
        // The second point stays active, so further clicks measure again from the same first point
        // until a label, the anchor or the mode starts anew.
        w_.px_2()->set_text(measured_text(at.x(), r, w_.unit()));
        w_.py_2()->set_text(measured_text(at.y(), r, w_.unit()));
        // Works from the rounded texts in the fields and not from the raw click, so the result
        // agrees with the numbers on show.
        const auto [rx, ry] = two_point_result(
            mode, core::number_value(w_.px_1()->text()), core::number_value(w_.py_1()->text()),
            core::number_value(w_.px_2()->text()), core::number_value(w_.py_2()->text()));
        w_.px_3()->set_text(rx);
        w_.py_3()->set_text(ry);
    }
    // Reached after either point; the second click writes the cells again, with both points known.
    if (!row)
        return false;
    // The results the ticked boxes name go into the selected field row.
    const double x1 = core::number_value(w_.px_1()->text()), y1 = core::number_value(w_.py_1()->text());
    const double x2 = core::number_value(w_.px_2()->text()), y2 = core::number_value(w_.py_2()->text());
    // Both are distances without sign, so the order in which the points were clicked does not
    // matter.
    const QString hor = core::fixed_decimal_text(std::abs(x1 - x2)), ver = core::fixed_decimal_text(std::abs(y1 - y2));
    // Columns 1 and 2 take the position, 4 the angle, and 5 and 6 the horizontal and vertical
    // distance; mode 3 puts its straight distance into 5.
    switch (mode) {
    case 0:
        if (w_.enter_y()->value())
            set_cell(5, hor);
        if (w_.enter_a()->value())
            set_cell(6, ver);
        break;
    case 1:
        // The position is the centre while the distances still span both points: (10, 20) and (40,
        // 60) enter 25 and 40 as position, 30 and 40 as distances.
        if (w_.enter_x()->value()) {
            set_cell(1, w_.px_3()->text());
            set_cell(2, w_.py_3()->text());
        }
        if (w_.enter_y()->value())
            set_cell(5, hor);
        if (w_.enter_a()->value())
            set_cell(6, ver);
        break;
    case 2:
        // The position is the first point clicked, and the result fields already hold the two
        // distances.
        if (w_.enter_x()->value()) {
            set_cell(1, w_.px_1()->text());
            set_cell(2, w_.py_1()->text());
        }
        if (w_.enter_y()->value())
            set_cell(5, w_.px_3()->text());
        if (w_.enter_a()->value())
            set_cell(6, w_.py_3()->text());
        break;
    case 3:
        if (w_.enter_x()->value()) {
            set_cell(1, w_.px_1()->text());
            set_cell(2, w_.py_1()->text());
        }
        // Follows the captions of this mode: "enter_a" is the angle, held in px_3, and "enter_y"
        // the distance, held in py_3.
        if (w_.enter_a()->value())
            set_cell(4, w_.px_3()->text());
        if (w_.enter_y()->value())
            set_cell(5, w_.py_3()->text());
        break;
    default: break;
    }
    return false;
}

void template_viewer::use_as_template_Action()
{
    // One template page repeated for a quantity, or the fields on every page.
    const bool one_page = w_.use_as_template()->value();
    w_.pg_no()->set_text(one_page ? QStringLiteral("1") : QStringLiteral("All"));
    if (one_page) {
        w_.qty_label()->setVisible(true);
        w_.pg_qty()->setVisible(true);
        w_.pg_qty()->setEnabled(true);
    }
    // The same words as in the label's record, so the hint reads alike whichever way the box was
    // switched.
    w_.pg_label()->set_text(QStringLiteral("e.g. All or Even or Odd or 1,5-10,12 etc."));
}

} // namespace vd

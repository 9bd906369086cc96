// The viewer's measuring: points, distances and angles on the page, white and coloured
// space, successive parts, the colour pick, and the per-page margin table with its file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>

#include "core/file_types.h"
#include "core/program_state.h"
#include "core/saved_file.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "pdftools/page_info_widgets.h"
#include "pdftools/pdf_view_window.h"
#include "pdftools/view_measure.h"

namespace pdftools {

namespace {

// The unit the list's margins are in (and the margin file records).
QString unit_name()
{
    return core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
}

// The values are compared with measure_mode()->list_index(), so their order must be that of the
// menu. Range tests such as "m >= centre && m <= angle" rely on it as well.
enum mode { one_point, centre, distance, ang_dist, angle, white_space, color_space, margins };

double value_of(const ui::text_field* field)
{
    return core::number_value(field->text());
}

QString two_decimals(double v)
{
    return core::fixed_decimal_text(v, 2);
}

// A length typed or shown in the preferred unit, as the margin table keeps it: points to
// two decimals, sign dropped.
double table_points(double unit_value)
{
    return core::number_value(core::to_points_text(unit_value));
}

QList<double>* margin_list(int side)
{
    // Sides are numbered 0 left, 1 right, 2 top, 3 bottom throughout; the list box shows side n in
    // column n + 1. In the point fields the same four are px(1), px(2), py(1) and py(2). The index
    // is not checked.
    static QList<double>* const lists[] = {&core::view_margins_1, &core::view_margins_2, &core::view_margins_3,
                                           &core::view_margins_4};
    return lists[side];
}

const QString select_pdf = "Please select PDF file.";

// A margin or band of `pixels` across a picture `size` pixels wide (or high) rendered at
// `dpi`, in the preferred unit: the picture's paper size as "Paper Size" shows it ("0.00"),
// times the share of the picture the margin covers.
double margin_share(double pixels, double size, double dpi)
{
    if (size <= 0)
        return 0;
    // The paper size is rounded before the share is taken, so margins agree with the size the user
    // reads. With a paper width of 8.27 and a picture 827 pixels wide, a margin of 100 pixels
    // gives 8.27 * 100 / 827 = 1.
    const double paper = core::number_value(two_decimals(pixels_to_unit(size, dpi)));
    return paper * pixels / size;
}

// The same length to two decimals, as the fields and the list show it.
double margin_length(double pixels, double size, double dpi)
{
    return core::number_value(two_decimals(margin_share(pixels, size, dpi)));
}

} // namespace

// ---- the point panel ----------------------------------------------------------------------

void pdf_view::clear_points()
{
    // Index 0 is left out on purpose: px(0) and py(0) hold the full size from which get_margins()
    // and successive_Action() subtract.
    for (int i = 1; i <= 3; ++i) {
        px(i)->set_text({});
        py(i)->set_text({});
    }
}

void pdf_view::set_point_color()
{
    const QColor black(0, 0, 0), grey(0xA0, 0xA0, 0xA0);
    // In color_space mode neither label is greyed, whichever point comes next; in the other modes
    // the black label tells the user which point the next press sets.
    const bool both = measure_mode()->list_index() == color_space;
    p1_label()->set_text_color(both || c_point_ == 1 ? black : grey);
    p2_label()->set_text_color(both || c_point_ != 1 ? black : grey);
}

bool pdf_view::p1_label_MouseDown()
{
    clear_points();
    if (!successive()->value()) {
        c_point_ = 1;
    } else {
        // A series of successive parts starts at the origin, so point 1 is given as 0,0 and the
        // next press is already point 2.
        for (int i = 1; i <= 3; ++i) {
            px(i)->set_text("0");
            py(i)->set_text("0");
        }
        c_point_ = 2;
    }
    set_point_color();
    return false;
}

bool pdf_view::p2_label_MouseDown()
{
    // In mode 0, one_point, there is no second point to choose, and the click is ignored.
    if (measure_mode()->list_index() > 0) {
        c_point_ = 2;
        set_point_color();
    }
    return false;
}

bool pdf_view::Label6_MouseDown()
{
    // The straight-line length of the X and Y results: 3 and 4 give "5.00".
    const double x = value_of(px(3)), y = value_of(py(3));
    ui::message("Aerial Distance : " + two_decimals(std::sqrt(x * x + y * y)));
    return false;
}

void pdf_view::clear_button_Action()
{
    clear_points();
}

// ---- a press on the page ---------------------------------------------------------------------

pdf_view::edge_distances pdf_view::distances(double x, double y) const
{
    // The part of the picture shown, as the paint draws it (also before the first paint).
    const double pw = pdf_page_.width() / z_value_, ph = pdf_page_.height() / z_value_;
    // pc_x and pc_y are the picture pixel at the centre of the view. For a picture 800 pixels wide
    // at zoom 2, 400 pixels are visible; with pc_x at 400 they start at 200. A press at 100 on a
    // view 400 wide then lies 300 from the left edge and 500 from the right. Left and right always
    // add up to the picture's width.
    const double left = pc_x - pw / 2, top = pc_y - ph / 2;
    const double along_x = pcw > 0 ? x / pcw * pw : 0;
    const double along_y = pch > 0 ? y / pch * ph : 0;
    return {left + along_x, (pdf_page_.width() - left) - along_x, top + along_y, (pdf_page_.height() - top) - along_y};
}

QString pdf_view::unit_text(double pixels) const
{
    return two_decimals(pixels_to_unit(pixels, picture_dpi_));
}

void pdf_view::write_point(int which, const edge_distances& d, bool from_right, bool from_bottom)
{
    px(which)->set_text(unit_text(from_right ? d.right : d.left));
    py(which)->set_text(unit_text(from_bottom ? d.bottom : d.top));
}

void pdf_view::pick_color(const edge_distances& d)
{
    // The pixel under the press itself, whatever corner the fields count from.
    const int column = std::clamp(static_cast<int>(d.left), 0, pdf_page_.width() - 1);
    // A press on the far edge gives a distance equal to the picture's height, one past its last
    // row: 1000 becomes 999. The clamp needs a picture that is not empty, which
    // pdf_canvas_MouseDown() has checked.
    const int row = std::clamp(static_cast<int>(d.top), 0, pdf_page_.height() - 1);
    const QColor colour = pdf_page_.pixelColor(column, row);
    copied_color()->set_fill(colour);
    core::copied_color = copied_color()->fill();
}

void pdf_view::two_point_results(int m)
{
    // The inputs are read back from the fields, so results are worked out from the two-decimal
    // figures the user sees and not from the exact press.
    const double x1 = value_of(px(1)), y1 = value_of(py(1)), x2 = value_of(px(2)), y2 = value_of(py(2));
    const double dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    switch (m) {
    case one_point:
        px(3)->set_text(px(1)->text());
        py(3)->set_text(py(1)->text());
        break;
    case centre:
        px(3)->set_text(two_decimals((x2 + x1) / 2));
        py(3)->set_text(two_decimals((y2 + y1) / 2));
        break;
    case distance:
        px(3)->set_text(two_decimals(dx));
        py(3)->set_text(two_decimals(dy));
        break;
    case ang_dist:
        // The length of the diagonal is a single figure, so the Y result is emptied rather than
        // left with an old value.
        px(3)->set_text(two_decimals(std::sqrt(dx * dx + dy * dy)));
        py(3)->set_text({});
        break;
    case angle: {
        const QString a = QString::number(angle_between(x1, y1, x2, y2), 'f', 1);
        // Padded with zeros to five characters, so 7.5 shows as "007.5" and 90 as "090.0". The
        // distance between the points goes into the Y field.
        px(3)->set_text(a.rightJustified(5, '0'));
        py(3)->set_text(two_decimals(std::sqrt(dx * dx + dy * dy)));
        break;
    }
    default: break;
    }
}

void pdf_view::flip_sign()
{
    // Only the two alternating patterns change sign after each part; with any other choice
    // splitsign stays as it was set.
    if (ssign()->text() == "+-" || ssign()->text() == "-+")
        splitsign = splitsign == "-" ? QString() : QString("-");
}

void pdf_view::record_part()
{
    // The part is subtracted before the sign is put in front of it, since the remainder shrinks by
    // the length whatever its sign. From a full width of 210, parts of 50 and 30 leave 160 and
    // then 130; with "+-" they are recorded as 50 and -30. The field must already hold the new
    // result, so this runs after two_point_results().
    lastpart_x -= value_of(px(3));
    lastpart_y -= value_of(py(3));
    px(3)->set_text(splitsign + px(3)->text());
    py(3)->set_text(splitsign + py(3)->text());
    core::measured_parts_1.append(value_of(px(3)));
    core::measured_parts_2.append(value_of(py(3)));
    flip_sign();
}

bool pdf_view::pdf_canvas_MouseDown(int x, int y)
{
    if (pdf_page_.isNull())
        return false;
    if (snap_edge()->value()) {
        // A press less than five pixels from an edge counts as on it. On a canvas 400 wide, 3
        // becomes 0 and 396 becomes 400, while 395 stays.
        snapm = 5;
        const int cw = pdf_canvas()->width(), ch = pdf_canvas()->height();
        x = x < snapm ? 0 : x > cw - snapm ? cw : x;
        y = y < snapm ? 0 : y > ch - snapm ? ch : y;
    }
    take_view_sizes();
    const int m = measure_mode()->list_index();
    if (m == margins) {
        // Each press in margins mode starts a new rectangle, so the press is always taken as point
        // 1 and the old right and bottom figures go.
        c_point_ = 1;
        set_point_color();
        px(2)->set_text({});
        py(2)->set_text({});
    }
    const edge_distances d = distances(x, y);
    const int corner = anchor()->list_index();
    // Corners are numbered 0 top left, 1 top right, 2 bottom left, 3 bottom right; distances count
    // from the chosen one.
    const bool from_right = corner == 1 || corner == 3;
    const bool from_bottom = corner == 2 || corner == 3;
    if (c_point_ == 1) {
        if (m == margins) {
            // Margins count from the left and top whatever corner is chosen, because
            // pdf_canvas_MouseUp() adds the distances to the right and bottom. The start is kept
            // in frame coordinates, as the drag handler works in them.
            write_point(1, d, false, false);
            const QPoint o = pdf_canvas()->mapTo(frame(), QPoint(0, 0));
            o_x = prev_x = o.x() + x;
            o_y = prev_y = o.y() + y;
            drect_width = drect_height = 0;
            c_point_ = 2;
            set_point_color();
            return true;
        }
        write_point(1, d, from_right, from_bottom);
        // The colour is picked before the space is read, because read_white_space() looks for the
        // colour in the swatch. With the option off, the colour picked earlier stays the one
        // looked for.
        if (copy_color()->value())
            pick_color(d);
        if (m == white_space || m == color_space) {
            clicked_pixel_ = QPoint(std::clamp(static_cast<int>(d.left), 0, pdf_page_.width() - 1),
                                    std::clamp(static_cast<int>(d.top), 0, pdf_page_.height() - 1));
            if (m == white_space)
                read_white_space();
            else
                read_color_space();
        }
        // The next press sets point 2. In one_point mode the state stays at 1, so each press
        // simply replaces the point.
        if (m >= centre && m <= angle) {
            c_point_ = 2;
            set_point_color();
        }
    } else {
        // The end of the last part becomes the start of this one. The state stays at 2 after any
        // second point, so further presses keep moving point 2 until point 1 is chosen again.
        if (successive()->value()) {
            px(1)->set_text(px(2)->text());
            py(1)->set_text(py(2)->text());
        }
        // Counting from the top left, point 2 takes the distances to the right and bottom, so the
        // four fields together hold the four margins that copy_margins_Action() reads. These modes
        // get here only after a click on the second label.
        if (corner == 0 && (m == white_space || m == color_space))
            write_point(2, d, true, true);
        else
            write_point(2, d, from_right, from_bottom);
    }
    if (m != white_space && m != color_space)
        two_point_results(m);
    if (successive()->value())
        record_part();
    return false;
}

void pdf_view::show_space(QSize band)
{
    px(3)->set_text(two_decimals(margin_length(band.width(), pdf_page_.width(), picture_dpi_)));
    py(3)->set_text(two_decimals(margin_length(band.height(), pdf_page_.height(), picture_dpi_)));
}

void pdf_view::read_white_space()
{
    // The swatch's colour is handed over along with the pressed pixel, so the result depends on
    // what was picked before; read_color_space() passes the pixel alone.
    show_space(band_of_colour(pdf_page_, clicked_pixel_.x(), clicked_pixel_.y(), copied_color()->fill().rgb()));
}

void pdf_view::read_color_space()
{
    show_space(inked_block(pdf_page_, clicked_pixel_.x(), clicked_pixel_.y()));
}

void pdf_view::pdf_canvas_MouseDrag(int x, int y)
{
    const QPoint o = pdf_canvas()->mapTo(frame(), QPoint(0, 0));
    // Clamped on the canvas first and then moved to frame coordinates, so a drag beyond the edge
    // stops there. The size adds up the steps from prev_x and prev_y, which the press has set, and
    // can turn negative: from 100 to 130 gives 30, then back to 90 gives -10.
    x = std::clamp(x, 0, pdf_canvas()->width()) + o.x();
    y = std::clamp(y, 0, pdf_canvas()->height()) + o.y();
    drect_width += x - prev_x;
    drect_height += y - prev_y;
    prev_x = x;
    prev_y = y;
    pdf_canvas()->refresh();
}

void pdf_view::pdf_canvas_MouseUp(int x, int y)
{
    take_view_sizes();
    x = std::clamp(x, 0, pdf_canvas()->width());
    y = std::clamp(y, 0, pdf_canvas()->height());
    const QPoint o = pdf_canvas()->mapTo(frame(), QPoint(0, 0));
    // The rectangle is reduced to nothing before the refresh, so the canvas is repainted without
    // it.
    o_x = o.x();
    o_y = o.y();
    drect_width = drect_height = 0;
    pdf_canvas()->refresh();
    const edge_distances d = distances(x, y);
    px(2)->set_text(unit_text(d.right));
    py(2)->set_text(unit_text(d.bottom));
    const int row = field_row();
    if (row < 0 || row >= table_rows())
        return; // no row of the table for this page
    // In the side order of margin_list(): left and top come from the press, right and bottom from
    // this release. Read back from the fields, they are the rounded lengths the user sees, and are
    // stored as points.
    const double values[4] = {value_of(px(1)), value_of(px(2)), value_of(py(1)), value_of(py(2))};
    for (int side = 0; side < 4; ++side)
        (*margin_list(side))[row] = table_points(values[side]);
}

// ---- modes ----------------------------------------------------------------------------------

void pdf_view::measure_mode_Change()
{
    // Everything optional is switched off first and each mode then enables what it uses, so no
    // mode has to undo another. Points are cleared because a figure left from the old mode would
    // be read with a new meaning.
    clear_points();
    c_point_ = 1;
    set_point_color();
    successive()->set_value(false);
    successive()->setEnabled(false);
    ssign()->setEnabled(false);
    last_part()->setEnabled(false);
    anchor()->setEnabled(true);
    p1_label()->set_text("Point 1");
    p2_label()->set_text("Point 2");
    Label6()->set_text("Distance");
    const std::initializer_list<QWidget*> margin_controls = {
        read_margins(), copy_margins(), clear_margins(), reset_margins(), align_menu(), all_pages(), bounding()};
    for (QWidget* w : margin_controls)
        w->setEnabled(false);
    switch (measure_mode()->list_index()) {
    case centre:
    case distance:
    case ang_dist:
        // The list's type is written out because these controls have different pointer types, from
        // which a bare braced list could not be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{successive(), ssign(), last_part()})
            w->setEnabled(true);
        break;
    case angle:
        Label6()->set_text("Angle & Dist.");
        // These buttons act on the page's angle in this mode: copy_margins_Action() and
        // clear_margins_Action() test for it.
        for (QWidget* w :
             std::initializer_list<QWidget*>{all_pages(), copy_margins(), clear_margins(), reset_margins()})
            w->setEnabled(true);
        break;
    case white_space:
    case color_space: Label6()->set_text("Space X,Y"); break;
    case margins:
        p1_label()->set_text("Left & Top");
        p2_label()->set_text("Right & Bottom");
        Label6()->set_text("Content");
        for (QWidget* w : margin_controls)
            w->setEnabled(true);
        break;
    default: break;
    }
}

void pdf_view::anchor_Change()
{
    // The fields hold distances from the former corner; mixing them with new ones would give wrong
    // lengths.
    clear_points();
    c_point_ = 1;
    set_point_color();
}

void pdf_view::successive_Action()
{
    if (successive()->value()) {
        px(1)->set_text("0");
        py(1)->set_text("0");
        c_point_ = 2;
        set_point_color();
        // A new series drops the parts of the previous one. Switching the series off clears only
        // the points, so the recorded parts stay available.
        core::measured_parts_1.clear();
        core::measured_parts_2.clear();
        splitsign = ssign()->text() == "-+" ? "-" : "";
        // The remainder starts as the full size, and record_part() takes each part away from it.
        lastpart_x = value_of(px(0));
        lastpart_y = value_of(py(0));
    } else {
        clear_points();
        c_point_ = 1;
        set_point_color();
    }
}

void pdf_view::ssign_Change()
{
    // The pattern starts afresh with the next part; parts already recorded keep their signs.
    if (successive()->value())
        splitsign = ssign()->text() == "-+" ? "-" : "";
}

void pdf_view::last_part_Action()
{
    // The last part needs no press: it is what the earlier ones leave over. A width of 210 with
    // parts of 50 and 30 gives "130.00", with the sign that is due.
    px(3)->set_text(splitsign + two_decimals(lastpart_x));
    py(3)->set_text(splitsign + two_decimals(lastpart_y));
    core::measured_parts_1.append(value_of(px(3)));
    core::measured_parts_2.append(value_of(py(3)));
    flip_sign();
}

// ---- the margin table ------------------------------------------------------------------------

void pdf_view::add_margin_row(const QStringList& cells)
{
    // A row has seven cells: page number, left, right, top, bottom, alignment and angle. The four
    // lengths are set to the right so that their decimals line up.
    ui::list_box* list = margin_box();
    list->add_row(cells);
    const int row = list->row_count() - 1;
    for (int column = 1; column <= 4; ++column)
        if (QTableWidgetItem* item = list->item(row, column))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void pdf_view::empty_range_fields()
{
    // The fields show the range found for an earlier state of the table, so the methods that
    // change its margins empty them until get_range_Action() runs again.
    for (int side = 0; side < 4; ++side)
        min_field(side)->set_text({});
    for (int side = 0; side < 4; ++side)
        max_field(side)->set_text({});
}

QList<QStringList> pdf_view::list_rows() const
{
    // Takes the text as displayed, so the ranges and the saved file follow the list's two-decimal
    // figures and alignments rather than the values kept in points.
    QList<QStringList> rows;
    ui::list_box* list = margin_box();
    for (int r = 0; r < list->row_count(); ++r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells.append(list->cell(r, c));
        rows.append(cells);
    }
    return rows;
}

int pdf_view::table_rows() const
{
    // The shortest of the six stored lists and the list box decides, so a row below this count can
    // be indexed in all seven. While one of them is empty the result is 0 and no row is written.
    // The cast gives std::min a single type to compare.
    return static_cast<int>(
        std::min({core::view_margins_1.size(), core::view_margins_2.size(), core::view_margins_3.size(),
                  core::view_margins_4.size(), core::view_page_align.size(), core::view_page_value.size(),
                  qsizetype(margin_box()->row_count())}));
}

std::pair<int, int> pdf_view::row_range(bool every_page) const
{
    // Only rows the table has: a page number outside the document reaches none.
    const int rows = table_rows();
    // Both ends are inclusive, and an empty range is {0, -1}, so a loop up to "last" does nothing.
    // With 12 pages but 10 rows, every page means {0, 9}.
    if (every_page)
        return {0, std::min(page_count_, rows) - 1};
    const int row = field_row();
    return row >= 0 && row < rows ? std::pair{row, row} : std::pair{0, -1};
}

void pdf_view::set_table_row(int row, const double margins[4])
{
    // The row is not checked here; callers take it from row_range().
    for (int side = 0; side < 4; ++side) {
        (*margin_list(side))[row] = table_points(margins[side]);
        margin_box()->set_cell(row, side + 1, two_decimals(margins[side]));
    }
}

void pdf_view::set_measured_row(int row, const pixel_margins& pm, QSize picture, double dpi)
{
    // The list shows each length to two decimals; the table keeps the length itself in
    // points (to two decimals of a point), not the rounded text converted.
    const int pixels[4] = {pm.left, pm.right, pm.top, pm.bottom};
    for (int side = 0; side < 4; ++side) {
        // Left and right are shares of the width, top and bottom of the height. For 33 pixels of
        // 1000 on paper 8.27 wide, the list shows "0.27" while the table converts 0.27291.
        const double size = side < 2 ? picture.width() : picture.height();
        (*margin_list(side))[row] = table_points(margin_share(pixels[side], size, dpi));
        margin_box()->set_cell(row, side + 1, two_decimals(margin_length(pixels[side], size, dpi)));
    }
}

void pdf_view::read_margins_Action()
{
    if (!viewing_) {
        ui::message(select_pdf);
        return;
    }
    measure_mode()->set_list_index(color_space);
    // Names the document the table belongs to. Saving and loading are refused while it is empty.
    core::view_file = QString::fromStdString(view_pdf.string());
    get_margins();
}

void pdf_view::get_margins()
{
    const bool bounding_margin = bounding()->value();
    // Bounding margins are the smallest over the whole document, so they need every page even when
    // all pages is not ticked.
    const bool every_page = all_pages()->value() || bounding_margin;
    const int shown = field_page();
    // A page number outside the document is brought to the nearest page: 99 in a document of 12
    // measures page 12. This needs at least one page.
    const int first = every_page ? 1 : std::clamp(shown, 1, page_count_);
    const int last = every_page ? page_count_ : first;
    // Each page converts at the resolution it was drawn at.
    const std::optional<double> typed = typed_resolution();
    if (!typed)
        return;
    const double dpi = *typed;
    const std::vector<page_scan> scans =
        scan_page_margins(view_pdf, first, last, std::min(dpi, max_requested_dpi));
    QStringList failed;
    pixel_margins least;
    double least_dpi = dpi;
    QSize least_size;        // the last page measured: its picture converts the bounding margins
    bool have_least = false; // a page with content has set the running minima
    const QString align = align_menu()->text();
    for (const page_scan& scan : scans) {
        const int row = scan.page - 1;
        if (!scan.error.isEmpty()) {
            // A page that fails keeps its old row and is named at the end; the others are still
            // measured.
            failed.append(QString::number(scan.page));
            continue;
        }
        if (row >= table_rows())
            continue;
        const pixel_margins& pm = scan.margins;
        if (bounding_margin) {
            // A white page has no content to enclose: it leaves the minima as they are
            // (its zero margins would take every page's margins to 0).
            if (pm.content) {
                // The first page with content sets the minima directly; compared with the initial
                // zeros, they could never rise above 0. Left margins of 40, 25 and 30 then give
                // 25.
                least.left = have_least ? std::min(least.left, pm.left) : pm.left;
                least.right = have_least ? std::min(least.right, pm.right) : pm.right;
                least.top = have_least ? std::min(least.top, pm.top) : pm.top;
                least.bottom = have_least ? std::min(least.bottom, pm.bottom) : pm.bottom;
                have_least = true;
            }
            least_dpi = scan.dpi;
            least_size = QSize(scan.width, scan.height);
        }
        set_measured_row(row, pm, QSize(scan.width, scan.height), scan.dpi);
        margin_box()->set_cell(row, 5, align);
        core::view_page_align[row] = align;
        if (scan.page == core::number_value(page_field()->text())) {
            // The list runs left, right, top, bottom, while point 1 is left and top and point 2
            // right and bottom, hence columns 1, 3, 2, 4.
            px(1)->set_text(margin_box()->cell(row, 1));
            py(1)->set_text(margin_box()->cell(row, 3));
            px(2)->set_text(margin_box()->cell(row, 2));
            py(2)->set_text(margin_box()->cell(row, 4));
            if (!all_pages()->value()) {
                // The content is the full size less both margins: 210 - 20 - 15 = 175.
                px(3)->set_text(two_decimals(value_of(px(0)) - value_of(px(1)) - value_of(px(2))));
                py(3)->set_text(two_decimals(value_of(py(0)) - value_of(py(1)) - value_of(py(2))));
            }
        }
    }
    if (bounding_margin && have_least) {
        // The minima are known only after all pages have been seen, so the rows are written a
        // second time. When no page has content this is skipped and the rows keep their own
        // figures.
        for (const page_scan& scan : scans)
            if (scan.error.isEmpty() && scan.page - 1 < table_rows())
                set_measured_row(scan.page - 1, least, least_size, least_dpi);
    }
    empty_range_fields();
    if (!failed.isEmpty())
        ui::message("These pages could not be measured: " + failed.join(", "));
    ui::message(bounding()->value()    ? QString("Bounding margins saved")
                : all_pages()->value() ? QString("Margins for all pages saved.")
                                       : QString("Current page margin saved."));
}

void pdf_view::copy_margins_Action()
{
    if (!viewing_) {
        ui::message(select_pdf);
        return;
    }
    if (measure_mode()->list_index() == angle) {
        const auto [row, last] = row_range(false); // the angle is the shown page's alone
        // The range is empty when the page field names no row of the table; nothing is stored
        // then.
        if (row <= last) {
            const double a = stored_angle(value_of(px(1)), value_of(py(1)), value_of(px(2)), value_of(py(2)),
                                          value_of(px(3)));
            core::view_page_value[row] = a;
            margin_box()->set_cell(row, 6, core::fixed_decimal_text(a, 2));
            // "ROTATE" takes the place of the page's alignment in both the table and the list,
            // beside the angle itself.
            core::view_page_align[row] = "ROTATE";
            margin_box()->set_cell(row, 5, "ROTATE");
        }
        c_point_ = 1;
        set_point_color();
        clear_points();
    } else {
        const bool every = all_pages()->value();
        if (!ui::ask_yes_no(every ? "Copy current margin to all pages ?" : "Copy current margin to current page ?"))
            return;
        const auto [first, last] = row_range(every);
        // Read once before the loop, in side order. The list receives the text exactly as it
        // stands in the fields, the table its value in points.
        const QString texts[4] = {px(1)->text(), px(2)->text(), py(1)->text(), py(2)->text()};
        for (int row = first; row <= last; ++row)
            for (int side = 0; side < 4; ++side) {
                (*margin_list(side))[row] = table_points(core::number_value(texts[side]));
                margin_box()->set_cell(row, side + 1, texts[side]);
            }
        empty_range_fields();
        ui::message(every ? "Current Margin copied to all pages" : "Current Margin copied to current pages");
    }
    core::view_file = QString::fromStdString(view_pdf.string());
}

void pdf_view::clear_margins_Action()
{
    const bool angles = measure_mode()->list_index() == angle;
    const bool every = all_pages()->value();
    const QString question = angles ? (every ? "Clear angles for all pages ?" : "Clear angles for current page ?")
                                    : (every ? "Clear margins for all pages ?" : "Clear margins for current page ?");
    if (!ui::ask_yes_no(question))
        return;
    const auto [first, last] = row_range(every);
    const QString align = align_menu()->text();
    const double zero[4] = {0, 0, 0, 0};
    for (int row = first; row <= last; ++row) {
        set_table_row(row, zero);
        // Runs after set_table_row(), which writes the zeros with two decimals; the cleared cells
        // are to show a plain "0".
        for (int side = 1; side <= 4; ++side)
            margin_box()->set_cell(row, side, "0");
        core::view_page_align[row] = align;
        margin_box()->set_cell(row, 5, align);
        if (angles) {
            core::view_page_value[row] = 0;
            margin_box()->set_cell(row, 6, {});
        }
    }
    if (angles) {
        ui::message(every ? "Angles for all pages cleared" : "Angle for current page cleared");
        c_point_ = 1;
        set_point_color();
        clear_points();
    } else {
        empty_range_fields();
        ui::message(every ? "Margins for all pages cleared" : "Margin for current page cleared");
    }
}

void pdf_view::reset_margins_Action()
{
    // With these lists empty table_rows() is 0, so measuring or copying finds no row to write
    // until the table is filled again.
    core::view_page_align.clear();
    for (int side = 0; side < 4; ++side)
        margin_list(side)->clear();
    core::view_file.clear();
    margin_box()->delete_all_rows();
    empty_range_fields();
    ui::message("All measurements cleared and reset");
}

void pdf_view::align_menu_Change()
{
    const int row = field_row();
    // The list box and the stored alignments can differ in length, so each is checked on its own
    // before it is written.
    if (row < 0 || row >= margin_box()->row_count())
        return;
    margin_box()->set_cell(row, 5, align_menu()->text());
    if (row < core::view_page_align.size())
        core::view_page_align[row] = align_menu()->text();
}

void pdf_view::PushButton1_Action()
{
    QList<int> selected;
    // The rows are gathered before the question because it states their number. A row counts only
    // when it is selected as a whole.
    for (int r = 0; r < margin_box()->row_count(); ++r)
        if (margin_box()->selectionModel()->isRowSelected(r, {}))
            selected.append(r);
    if (selected.isEmpty()) {
        ui::message("No pages selected.");
        return;
    }
    const QString word = selected.size() == 1 ? "page" : "pages";
    const QString k = QString::number(selected.size());
    if (!ui::ask_yes_no("Change to " + align_change()->text() + " for " + k + " selected " + word + " ?"))
        return;
    for (int r : selected)
        margin_box()->set_cell(r, 5, align_change()->text());
    ui::message("Alignment changed for " + k + " " + word);
}

bool pdf_view::margin_box_CellClick(int row, int column)
{
    // A click in the alignment column gives that row the alignment chosen in align_change(); other
    // columns do not react.
    if (column == 5)
        margin_box()->set_cell(row, 5, align_change()->text());
    return false;
}

bool pdf_view::copied_color_MouseDown()
{
    copied_color()->set_fill(Qt::white);
    // White also becomes the colour that read_white_space() looks for, until another is picked.
    core::copied_color = Qt::white;
    return false;
}

bool pdf_view::margin_box_CellBackgroundPaint(QPainter& p, int, int, const QRect& cell)
{
    draw_cell_grid(p, cell);
    return false;
}

bool pdf_view::min_lm_MouseDown()
{
    // The eight handlers differ only in the side, numbered as in margin_list(), and in whether the
    // smallest or the largest value is meant.
    return range_field_MouseDown(0, false);
}
bool pdf_view::min_rm_MouseDown()
{
    return range_field_MouseDown(1, false);
}
bool pdf_view::min_tm_MouseDown()
{
    return range_field_MouseDown(2, false);
}
bool pdf_view::min_bm_MouseDown()
{
    return range_field_MouseDown(3, false);
}
bool pdf_view::max_lm_MouseDown()
{
    return range_field_MouseDown(0, true);
}
bool pdf_view::max_rm_MouseDown()
{
    return range_field_MouseDown(1, true);
}
bool pdf_view::max_tm_MouseDown()
{
    return range_field_MouseDown(2, true);
}
bool pdf_view::max_bm_MouseDown()
{
    return range_field_MouseDown(3, true);
}

bool pdf_view::range_field_MouseDown(int side, bool maximum)
{
    // Selects the pages that have this value, so that PushButton1_Action() can then change their
    // alignment together; whole rows are selected because it counts no others. Values are compared
    // as text, so a cell matches only when written exactly as in the field.
    const QString wanted = (maximum ? max_field(side) : min_field(side))->text();
    ui::list_box* list = margin_box();
    list->clearSelection();
    for (int r = 0; r < list->row_count(); ++r)
        if (list->cell(r, side + 1) == wanted)
            list->selectionModel()->select(list->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return false;
}

void pdf_view::get_range_Action()
{
    const margin_range r = range_of(list_rows(), o_e_index);
    for (int side = 0; side < 4; ++side) {
        min_field(side)->set_text(two_decimals(r.minimum[side]));
        max_field(side)->set_text(two_decimals(r.maximum[side]));
    }
}

void pdf_view::o_e_Action(int index)
{
    o_e_index = index;
    // The figures shown were worked out for the previous choice, so they must not stay beside the
    // new one.
    empty_range_fields();
}

void pdf_view::save_data_Action()
{
    if (core::view_file.isEmpty() || !viewing_) {
        ui::message(select_pdf);
        return;
    }
    // Only the last extension is dropped: "a.b.pdf" suggests "a.b_m.txt".
    const QString suggested = QFileInfo(core::view_file).completeBaseName() + "_m.txt";
    const QString chosen = ui::save_file({.types = core::dialog_types(core::text_file_type().name),
                                          .start_folder = QFileInfo(core::view_file).absolutePath(),
                                          .default_name = suggested});
    if (chosen.isEmpty())
        return;
    // The absolute path is written into the file, and load_data_Action() compares it to tell
    // whether the margins belong to the open document.
    const QString document = QFileInfo(QString::fromStdString(view_pdf.string())).absoluteFilePath();
    // Written whole to a temporary file and renamed: a failure keeps the old file.
    QSaveFile out(chosen);
    // The steps stop at the first failure, so the commit is reached only after a complete write;
    // without it QSaveFile discards its temporary file.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(margin_file_text(QDir::toNativeSeparators(document), list_rows(), unit_name()).toUtf8()) < 0 ||
        !core::commit_saved(out))
        ui::message("The file " + QFileInfo(chosen).fileName() + " could not be written.");
}

void pdf_view::load_data_Action()
{
    if (core::view_file.isEmpty()) {
        ui::message(select_pdf);
        return;
    }
    const QStringList chosen = ui::open_files({.types = core::dialog_types(core::text_file_type().name),
                                               .start_folder = QFileInfo(core::view_file).absolutePath()});
    if (chosen.isEmpty())
        return;
    QFile in(chosen.first());
    if (!in.open(QIODevice::ReadOnly)) {
        ui::message("The file " + QFileInfo(chosen.first()).fileName() + " could not be read.");
        return;
    }
    const margin_file file = read_margin_file_text(QString::fromUtf8(in.readAll()), unit_name());
    const QString document = QDir::toNativeSeparators(QFileInfo(core::view_file).absoluteFilePath());
    // Letter case is ignored, but the whole path must agree: margins saved for the same PDF in
    // another folder are refused.
    if (file.document.compare(document, Qt::CaseInsensitive) != 0) {
        ui::message("Invalid Details");
        return;
    }
    // The table is replaced only by a file of this document: a cancelled or refused load
    // leaves it, and the list, as they were.
    core::view_page_align.clear();
    core::view_page_value.clear();
    for (int side = 0; side < 4; ++side)
        margin_list(side)->clear();
    margin_box()->delete_all_rows();
    for (int i = 0; i < file.rows.size(); ++i) {
        const QStringList& cells = file.rows[i];
        // Rows are numbered afresh from 1 and the file's own first cell is ignored. Each row must
        // have seven cells, as the sixth and seventh are read below. Every pass adds one entry to
        // each stored list and one row to the list box, which keeps them the same length for
        // table_rows().
        add_margin_row(QStringList{QString::number(i + 1)} + cells.mid(1, 6));
        for (int side = 0; side < 4; ++side)
            margin_list(side)->append(table_points(core::number_value(cells[side + 1])));
        core::view_page_align.append(cells[5]);
        core::view_page_value.append(core::number_value(cells[6]));
    }
}

} // namespace pdftools

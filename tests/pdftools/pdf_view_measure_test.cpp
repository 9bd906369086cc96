// Measuring in the viewer: distances and angles on a page with known lines, at two
// zooms; successive parts for the split and scale tools' "Memory"; the colour pick that
// the CMYK dialog's COPY takes over; each page's margins measured, saved as
// "<name>_m.txt", read back; and the resize tool cropping by the table it leaves.
#include <QTest>
#include <QFile>
#include <QHeaderView>
#include <QTimer>
#include <array>
#include <cmath>

#include "core/cmyk_values.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "engine/render.h"
#include "pagetools/resize/resize_window.h"
#include "pagetools/split/split_window.h"
#include "pdftools/view_measure.h"
#include "pdf_view_fixtures.h"

namespace {

using pdf_view_test::make_pdf;
using pdftools::pdf_view;

constexpr double mm = 72.0 / 25.4;

class PdfViewMeasure : public pdf_view_test::viewer_test {
protected:
    // Half a canvas pixel at the zoom shown, in mm, plus the fields' rounding.
    static double half_pixel_mm(pdf_view* w, double page_width)
    {
        return 0.5 * page_width / mm / (w->pdf_canvas()->width() * w->z_value()) + 0.005;
    }
    static double number(ui::text_field* f) { return core::number_value(f->text()); }
};

// A 200 x 300 pt page with a line from (40, 50) to (160, 250) and one at 30 degrees.
pdf_view_test::page lined_page()
{
    return {200, 300, [](engine::pdf_engine& pdf) {
                pdf.set_stroke_color({0.0, 0.0, 0.0});
                pdf.set_line_width(0.5);
                pdf.move_to(40, 50);
                pdf.line_to(160, 250);
                pdf.move_to(40, 20);
                pdf.line_to(40 + 120, 20 + 120 * std::tan(30 * M_PI / 180));
                pdf.paint_path(engine::paint::stroke);
            }};
}

TEST_F(PdfViewMeasure, DistancesAndAnglesMatchThePageWithinHalfAPixel)
{
    auto* w = open_with(make_pdf(path("lines.pdf"), {lined_page()}));
    for (int zoom : {100, 400}) {
        w->zoom()->set_value(zoom);
        if (zoom > 100) {
            // The view's middle part: the line ends are inside it.
            w->hor()->set_value(0);
            w->ver()->set_value(0);
        }
        const double tolerance = half_pixel_mm(w, 200);
        // Points within the view at this zoom.
        const double x1 = zoom == 100 ? 40 : 90, y1 = zoom == 100 ? 50 : 140;
        const double x2 = zoom == 100 ? 160 : 110, y2 = zoom == 100 ? 250 : 160;

        w->measure_mode()->set_list_index(2); // "Distance - 2 Points", anchor Bottom Left
        pdf_view_test::viewer_test::press(w, x1, y1, 300);
        pdf_view_test::viewer_test::press(w, x2, y2, 300);
        EXPECT_NEAR(number(w->px(1)), x1 / mm, tolerance) << zoom;
        EXPECT_NEAR(number(w->py(1)), y1 / mm, tolerance) << zoom;
        EXPECT_NEAR(number(w->px(2)), x2 / mm, tolerance) << zoom;
        EXPECT_NEAR(number(w->py(2)), y2 / mm, tolerance) << zoom;
        EXPECT_NEAR(number(w->px(3)), (x2 - x1) / mm, 2 * tolerance) << zoom;
        EXPECT_NEAR(number(w->py(3)), (y2 - y1) / mm, 2 * tolerance) << zoom;

        // From the top right corner the same point reads from the other edges.
        w->anchor()->set_list_index(1);
        pdf_view_test::viewer_test::press(w, x1, y1, 300);
        EXPECT_NEAR(number(w->px(1)), (200 - x1) / mm, tolerance + 0.5 / mm) << "the picture is whole pixels wide";
        EXPECT_NEAR(number(w->py(1)), (300 - y1) / mm, tolerance) << zoom;
        w->anchor()->set_list_index(2);
    }

    // The angle of the 30-degree line, at zoom 100: within what half a pixel at each end
    // turns it.
    w->zoom()->set_value(100);
    w->measure_mode()->set_list_index(4);
    const double rise = 120 * std::tan(30 * M_PI / 180);
    pdf_view_test::viewer_test::press(w, 40, 20, 300);
    pdf_view_test::viewer_test::press(w, 160, 20 + rise, 300);
    const double pixel_pt = 200.0 / w->pdf_canvas()->width();
    const double angle_tolerance = std::atan(pixel_pt / 120) * 180 / M_PI + 0.05;
    EXPECT_NEAR(w->px(3)->text().toDouble(), 30.0, angle_tolerance);
    EXPECT_EQ(w->px(3)->text().size(), 5) << "three digits before the point: " << w->px(3)->text().toStdString();
    EXPECT_NEAR(number(w->py(3)), std::hypot(120.0, rise) / mm, 2 * half_pixel_mm(w, 200));

    // Copy keeps the turn that makes the line level, for the resize tool's "R".
    w->copy_margins()->push();
    EXPECT_EQ(core::view_page_align, QStringList{"ROTATE"});
    ASSERT_EQ(core::view_page_value.size(), 1);
    EXPECT_NEAR(core::view_page_value[0], -30, angle_tolerance);
    EXPECT_EQ(w->margin_box()->cell(0, 5), "ROTATE");
}

// Snap to Edge: a press less than 5 pixels from the canvas's border is taken on the
// border; 5 pixels or more stays where it is.
TEST_F(PdfViewMeasure, SnapToEdgeTakesPressesNearTheBorderOntoIt)
{
    auto* w = open_with(make_pdf(path("snap.pdf"), {lined_page()}));
    EXPECT_EQ(w->snap_distance(), 0) << "not set before a press with the box ticked";
    w->anchor()->set_list_index(0); // Top Left
    w->snap_edge()->set_value(true);
    const int cw = w->pdf_canvas()->width(), ch = w->pdf_canvas()->height();
    w->pdf_canvas_MouseDown(4, 4);
    EXPECT_EQ(w->snap_distance(), 5);
    EXPECT_EQ(w->px(1)->text(), "0.00");
    EXPECT_EQ(w->py(1)->text(), "0.00");
    w->pdf_canvas_MouseDown(cw - 4, ch - 4);
    EXPECT_EQ(w->px(1)->text(), w->px(0)->text()) << "the bottom right corner is the page size";
    EXPECT_EQ(w->py(1)->text(), w->py(0)->text());
    w->pdf_canvas_MouseDown(5, 5);
    EXPECT_NE(w->px(1)->text(), "0.00") << "5 pixels in is not moved";
    w->pdf_canvas_MouseDown(cw - 5, ch - 5);
    EXPECT_NE(w->px(1)->text(), w->px(0)->text());
}

TEST_F(PdfViewMeasure, SuccessivePartsFillTheMemoryOfSplitAndScale)
{
    auto* w = open_with(make_pdf(path("lines.pdf"), {lined_page()}));
    w->measure_mode()->set_list_index(2);
    w->ssign()->set_list_index(2); // "+-"
    w->successive()->set_value(true);
    EXPECT_EQ(w->c_point(), 2);
    pdf_view_test::viewer_test::press(w, 50, 0, 300);
    pdf_view_test::viewer_test::press(w, 120, 0, 300);
    w->last_part()->push();
    ASSERT_EQ(core::measured_parts_1.size(), 3);
    const double tolerance = 2 * half_pixel_mm(w, 200);
    EXPECT_NEAR(core::measured_parts_1[0], 50 / mm, tolerance);
    EXPECT_NEAR(core::measured_parts_1[1], -70 / mm, tolerance) << "the second part carries the sign";
    EXPECT_NEAR(core::measured_parts_1[2], 80 / mm, tolerance) << "the rest of the width";
    EXPECT_EQ(core::measured_parts_2.size(), 3);
    w->close();

    // The split tool's "Memory" takes the parts over, horizontally.
    auto* s = open<pagetools::split>();
    ASSERT_TRUE(s->split_load()->isEnabled());
    s->hor_ver(0)->set_value(true);
    s->split_load()->push();
    ASSERT_EQ(s->parts()->row_count(), 3);
    EXPECT_EQ(s->split_into()->text(), "3");
    EXPECT_NEAR(core::number_value(s->parts()->cell(1, 0)), -70 / mm, tolerance) << "marked to be scaled";
}

TEST_F(PdfViewMeasure, APickedColourReachesTheCmykDialogsCopy)
{
    pdf_view_test::page red{200, 300, [](engine::pdf_engine& pdf) {
                                pdf.set_fill_color({1.0, 0.0, 0.0});
                                pdf.rectangle(20, 20, 60, 60, engine::paint::fill);
                            }};
    auto* w = open_with(make_pdf(path("red.pdf"), {red}));
    w->copy_color()->set_value(true);
    pdf_view_test::viewer_test::press(w, 50, 50, 300);
    EXPECT_EQ(core::copied_color, QColor(255, 0, 0));
    EXPECT_EQ(w->copied_color()->fill(), QColor(255, 0, 0));

    auto* dialog = open<core::cmyk_values>();
    dialog->PushButton3()->push(); // COPY
    EXPECT_EQ(dialog->cyan()->text(), "0");
    EXPECT_EQ(dialog->magenta()->text(), "100");
    EXPECT_EQ(dialog->yellow()->text(), "100");
    EXPECT_EQ(dialog->black()->text(), "0");
    dialog->close();

    // A press on the swatch makes the picked colour white again.
    QTest::mouseClick(w->copied_color(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->copied_color()->fill(), QColor(Qt::white));
    EXPECT_EQ(core::copied_color, QColor(Qt::white));
}

// Three pages with their content at known places: margins left, right, top, bottom in pt.
struct content_box {
    double left, right, top, bottom;
};
const std::vector<content_box> boxes = {{30, 20, 40, 50}, {12, 60, 25, 25}, {20, 20, 100, 10}};

QString boxed_pdf(const QString& file)
{
    std::vector<pdf_view_test::page> pages;
    for (const content_box& b : boxes)
        pages.push_back({200, 300, [b](engine::pdf_engine& pdf) {
                             pdf.set_fill_color({0.0, 0.0, 0.0});
                             pdf.rectangle(b.left, b.bottom, 200 - b.left - b.right, 300 - b.top - b.bottom,
                                           engine::paint::fill);
                         }});
    return make_pdf(file, pages);
}

TEST_F(PdfViewMeasure, MarginsAreMeasuredSavedReadBackAndCropTheResizedPages)
{
    const QString pdf = boxed_pdf(path("job.pdf"));
    auto* w = open_with(pdf);
    w->measure_mode()->set_list_index(7); // "margins"
    EXPECT_TRUE(w->read_margins()->isEnabled());
    w->all_pages()->set_value(true);
    w->read_margins()->push();
    EXPECT_EQ(answers.messages().last(), "Margins for all pages saved.");
    EXPECT_EQ(w->measure_mode()->text(), "Color Space");
    EXPECT_EQ(core::view_file, pdf);
    // One pixel at 150 dpi is 0.48 pt; the table keeps points to two decimals.
    const double pixel = 72.0 / 150 + 0.01;
    ASSERT_EQ(core::view_margins_1.size(), 3);
    // The four margin columns are right-aligned, the others keep the list's own alignment.
    const auto right_aligned = [w](int row, int column) {
        return (w->margin_box()->item(row, column)->textAlignment() & Qt::AlignRight) != 0;
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 7; ++column)
            EXPECT_EQ(right_aligned(row, column), column >= 1 && column <= 4) << row << "," << column;
    for (std::size_t p = 0; p < boxes.size(); ++p) {
        const qsizetype i = qsizetype(p);
        EXPECT_NEAR(core::view_margins_1[i], boxes[p].left, pixel) << "page " << p + 1;
        EXPECT_NEAR(core::view_margins_2[i], boxes[p].right, pixel) << "page " << p + 1;
        EXPECT_NEAR(core::view_margins_3[i], boxes[p].top, pixel) << "page " << p + 1;
        EXPECT_NEAR(core::view_margins_4[i], boxes[p].bottom, pixel) << "page " << p + 1;
        EXPECT_NEAR(core::number_value(w->margin_box()->cell(int(p), 1)), boxes[p].left / mm, pixel / mm);
    }
    const QList<double> measured[4] = {core::view_margins_1, core::view_margins_2, core::view_margins_3,
                                       core::view_margins_4};
    QStringList cells;
    for (int c = 0; c < 7; ++c)
        cells.append(w->margin_box()->cell(1, c));

    // SAVE DATA: the document's path, then the rows.
    answers.save_answers.push_back(path("job_m.txt"));
    w->save_data()->push();
    ASSERT_EQ(answers.texts("save").size(), 1);
    EXPECT_EQ(answers.calls().back().request.default_name, "job_m.txt");
    QFile saved(path("job_m.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.startsWith(pdf + "\r\n")) << text.toStdString();
    QStringList recorded = cells.mid(1);
    for (int c = 0; c < 4; ++c)
        recorded[c] += "mm"; // each margin with its unit
    EXPECT_TRUE(text.contains("~2^" + recorded.join('^') + "~3^")) << text.toStdString();
    EXPECT_FALSE(text.endsWith('\n'));

    // Cleared, then LOAD DATA brings list and table back.
    core::view_margins_1.fill(0);
    w->margin_box()->set_cell(1, 1, "0");
    answers.open_answers.push_back({path("job_m.txt")});
    w->load_data()->push();
    EXPECT_EQ(w->margin_box()->row_count(), 3);
    EXPECT_EQ(w->margin_box()->cell(1, 1), cells[1]);
    EXPECT_TRUE(right_aligned(1, 1) && right_aligned(2, 4) && !right_aligned(1, 5));
    for (int side = 0; side < 4; ++side)
        for (int p = 0; p < 3; ++p)
            EXPECT_NEAR((side == 0   ? core::view_margins_1
                         : side == 1 ? core::view_margins_2
                         : side == 2 ? core::view_margins_3
                                     : core::view_margins_4)[p],
                        measured[side][p], 0.02)
                << "side " << side << " page " << p + 1;

    // A margin file of another document is refused.
    QFile other(path("other_m.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("/elsewhere/other.pdf\r\n1^1^1^1^1^TOP CENTRE^");
    other.close();
    answers.open_answers.push_back({path("other_m.txt")});
    w->load_data()->push();
    EXPECT_EQ(answers.messages().last(), "Invalid Details");
    // Refused or cancelled, a load leaves the table and the list as they were.
    EXPECT_EQ(core::view_margins_1.size(), 3);
    EXPECT_EQ(core::view_page_align.size(), 3);
    EXPECT_NEAR(core::view_margins_1[1], measured[0][1], 0.02);
    answers.open_answers.push_back({});
    w->load_data()->push();
    EXPECT_EQ(core::view_margins_4.size(), 3);
    EXPECT_EQ(w->margin_box()->row_count(), 3);
    answers.open_answers.push_back({path("job_m.txt")});
    w->load_data()->push();
    // The file saved in millimetres, loaded while inches are preferred: the same points.
    core::pref_unit = "in";
    answers.open_answers.push_back({path("job_m.txt")});
    w->load_data()->push();
    for (int p = 0; p < 3; ++p)
        EXPECT_NEAR(core::view_margins_1[p], measured[0][p], 0.4) << "page " << p + 1;
    EXPECT_NEAR(core::number_value(w->margin_box()->cell(1, 1)), core::number_value(cells[1]) / 25.4, 0.006);
    core::pref_unit = "mm";
    answers.open_answers.push_back({path("job_m.txt")});
    w->load_data()->push();
    w->close();

    // RESIZE, "Crop Page": each page cut back to its content by the viewer's table.
    auto* r = open<pagetools::resize>();
    EXPECT_TRUE(r->crop_page()->isVisible()) << "the viewer holds a file";
    EXPECT_TRUE(r->rotate_page()->isVisible());
    r->crop_page()->set_value(true);
    EXPECT_EQ(r->topm()->text(), "M");
    answers.open_answers.push_back({pdf});
    r->action_button()->push();
    EXPECT_EQ(answers.messages().last(), "Resized job_resized.pdf file created.");
    engine::pdf_engine out;
    ASSERT_GE(out.open_import_file(path("job_resized.pdf").toStdString()), 0);
    ASSERT_EQ(out.in_page_count(), 3);
    engine::page_renderer shown;
    ASSERT_TRUE(shown.open(path("job_resized.pdf").toStdString()));
    for (int p = 1; p <= 3; ++p) {
        const content_box& b = boxes[std::size_t(p - 1)];
        const auto media = out.in_box(p, engine::box_kind::media);
        ASSERT_TRUE(media);
        EXPECT_NEAR(media->width(), 200 - b.left - b.right, 2 * pixel) << "page " << p;
        EXPECT_NEAR(media->height(), 300 - b.top - b.bottom, 2 * pixel) << "page " << p;
        // What is left is the content: black next to every edge.
        const auto picture = shown.render(p, 72.0);
        ASSERT_TRUE(picture);
        const int w2 = picture->width - 3, h2 = picture->height - 3;
        for (const QPoint& at : {QPoint(2, 2), QPoint(w2, 2), QPoint(2, h2), QPoint(w2, h2)})
            EXPECT_LT(picture->at(at.x(), at.y())[0], 60) << "page " << p << " at " << at.x() << "," << at.y();
    }
    const auto check = vexa_test::run_command({"qpdf", "--check", path("job_resized.pdf").toStdString()});
    EXPECT_EQ(check.exit_code, 0);
}

// A margin file that cannot be written whole (a full disk) leaves the file saved before
// and is told.
TEST_F(PdfViewMeasure, AMarginFileCutShortLeavesTheOldOne)
{
    const QString pdf = boxed_pdf(path("job.pdf"));
    auto* w = open_with(pdf);
    answers.save_answers.push_back(path("job_m.txt"));
    w->save_data()->push();
    const std::string saved = vexa_test::read_file(path("job_m.txt").toStdString());
    ASSERT_GT(saved.size(), 64u);
    const qsizetype told = answers.messages().size();

    w->margin_box()->set_cell(0, 1, "12.50");
    answers.save_answers.push_back(path("job_m.txt"));
    vexa_test::with_file_size_limit(64, [&] { w->save_data()->push(); });
    EXPECT_EQ(vexa_test::read_file(path("job_m.txt").toStdString()), saved);
    EXPECT_EQ(answers.messages().mid(told), QStringList{"The file job_m.txt could not be written."});
}

} // namespace

namespace {

TEST_F(PdfViewMeasure, AnAngleCopiedInTheViewerTurnsThePageInResize)
{
    // A thick line rising at 30 degrees from (40, 100), 120 pt long.
    const double rise = 120 * std::sin(30 * M_PI / 180), run = 120 * std::cos(30 * M_PI / 180);
    pdf_view_test::page tilted{300, 300, [=](engine::pdf_engine& pdf) {
                                   pdf.set_stroke_color({0.0, 0.0, 0.0});
                                   pdf.set_line_width(4);
                                   pdf.move_to(40, 100);
                                   pdf.line_to(40 + run, 100 + rise);
                                   pdf.paint_path(engine::paint::stroke);
                               }};
    const QString pdf = make_pdf(path("tilted.pdf"), {tilted});
    auto* w = open_with(pdf);
    w->measure_mode()->set_list_index(4); // "Angle - 2 Points"
    press(w, 40, 100, 300);
    press(w, 40 + run, 100 + rise, 300);
    w->copy_margins()->push();
    ASSERT_EQ(core::view_page_align, QStringList{"ROTATE"});
    EXPECT_EQ(core::view_file, pdf);
    w->close();

    auto* r = open<pagetools::resize>();
    ASSERT_TRUE(r->rotate_page()->isVisible());
    r->rotate_page()->set_value(true);
    EXPECT_EQ(r->leftm()->text(), "R");
    answers.open_answers.push_back({pdf});
    r->action_button()->push();
    ASSERT_EQ(answers.messages().last(), "Resized tilted_resized.pdf file created.");

    // Turned about the lower-left corner, the line lies level at its start's new height.
    const double a = -30 * M_PI / 180;
    const double x0 = 40 * std::cos(a) - 100 * std::sin(a), y0 = 40 * std::sin(a) + 100 * std::cos(a);
    engine::page_renderer shown;
    ASSERT_TRUE(shown.open(path("tilted_resized.pdf").toStdString()));
    const auto picture = shown.render(1, 72.0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 300) << "the page keeps its size";
    const int row = static_cast<int>(std::lround(300 - y0));
    for (double x = x0 + 10; x < x0 + 110; x += 20)
        EXPECT_LT(picture->at(static_cast<int>(x), row)[0], 100) << "on the level line at x " << x;
    EXPECT_GT(picture->at(static_cast<int>(40 + run), static_cast<int>(300 - 100 - rise))[0], 200)
        << "the line's old end is empty now";
}

} // namespace

namespace {

TEST_F(PdfViewMeasure, ModesCaptionTheRowsAndEnableTheirControls)
{
    auto* w = open<pdf_view>();
    struct mode_case {
        int mode;
        const char *p1, *p2, *result;
        bool successive, margins, copy;
    };
    const mode_case cases[] = {
        {2, "Point 1", "Point 2", "Distance", true, false, false},
        {4, "Point 1", "Point 2", "Angle & Dist.", false, false, true},
        {5, "Point 1", "Point 2", "Space X,Y", false, false, false},
        {6, "Point 1", "Point 2", "Space X,Y", false, false, false},
        {7, "Left & Top", "Right & Bottom", "Content", false, true, true},
        {0, "Point 1", "Point 2", "Distance", false, false, false},
    };
    // Until a mode is chosen the controls stand as the window makes them: all enabled.
    for (QWidget* c : std::initializer_list<QWidget*>{w->successive(), w->ssign(), w->last_part(), w->read_margins(),
                                                      w->copy_margins(), w->clear_margins(), w->reset_margins(),
                                                      w->align_menu(), w->all_pages(), w->bounding()})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    for (const mode_case& c : cases) {
        w->px(1)->set_text("1");
        w->measure_mode()->set_list_index(c.mode);
        EXPECT_EQ(w->p1_label()->text(), c.p1) << c.mode;
        EXPECT_EQ(w->p2_label()->text(), c.p2) << c.mode;
        EXPECT_EQ(w->Label6()->text(), c.result) << c.mode;
        EXPECT_EQ(w->successive()->isEnabled(), c.successive) << c.mode;
        EXPECT_EQ(w->read_margins()->isEnabled(), c.margins) << c.mode;
        EXPECT_EQ(w->bounding()->isEnabled(), c.margins) << c.mode;
        EXPECT_EQ(w->copy_margins()->isEnabled(), c.copy) << c.mode;
        EXPECT_EQ(w->px(1)->text(), "") << "a mode change clears the points";
        EXPECT_EQ(w->c_point(), 1);
        const bool both_black = c.mode == 6;
        EXPECT_EQ(w->p2_label()->palette().color(QPalette::WindowText) == QColor(0, 0, 0), both_black) << c.mode;
    }

    // The Distance label tells the straight-line distance of the result row.
    w->px(3)->set_text("3");
    w->py(3)->set_text("4");
    w->Label6_MouseDown();
    EXPECT_EQ(answers.messages().last(), "Aerial Distance : 5.00");
    w->clear_button()->push();
    w->Label6_MouseDown();
    EXPECT_EQ(answers.messages().last(), "Aerial Distance : 0.00");
}

TEST_F(PdfViewMeasure, TheMarginsBandStoresTheShownPagesMargins)
{
    // A4-sized 200 x 300 pages; the band from (30, 280) to (170, 20) in page points.
    auto* w = open_with(make_pdf(path("a.pdf"), std::vector<pdf_view_test::page>(2, pdf_view_test::page{200, 300})));
    w->next_button()->push();
    ASSERT_TRUE(wait_for_page(w, 2));
    w->measure_mode()->set_list_index(7);
    const QPoint from = canvas_point(w, 30, 280, 300), to = canvas_point(w, 170, 20, 300);
    ASSERT_TRUE(w->pdf_canvas_MouseDown(from.x(), from.y())) << "the band starts";
    w->pdf_canvas_MouseDrag((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    w->pdf_canvas_MouseUp(to.x(), to.y());
    // Half a canvas pixel is about a third of a point here; the page picture is 416 px
    // for 200 pt, so a right margin also carries the picture's cut-off fraction.
    const double tolerance = 0.5 * 200.0 / w->pdf_canvas()->width() + 0.5;
    EXPECT_NEAR(core::view_margins_1[1], 30, tolerance);
    EXPECT_NEAR(core::view_margins_2[1], 30, tolerance);
    EXPECT_NEAR(core::view_margins_3[1], 20, tolerance);
    EXPECT_NEAR(core::view_margins_4[1], 20, tolerance);
    EXPECT_EQ(core::view_margins_1[0], 0) << "only the page shown";
    EXPECT_EQ(w->margin_box()->cell(1, 1), "0") << "the list shows it after Copy";

    answers.yes_no_answers.push_back(true);
    w->copy_margins()->push();
    EXPECT_EQ(answers.messages().last(), "Current Margin copied to current pages");
    EXPECT_EQ(w->margin_box()->cell(1, 1), w->px(1)->text());

    // Clear for all pages, after the question.
    w->all_pages()->set_value(true);
    answers.yes_no_answers.push_back(true);
    w->clear_margins()->push();
    EXPECT_EQ(answers.texts("yes_no").last(), "Clear margins for all pages ?");
    EXPECT_EQ(answers.messages().last(), "Margins for all pages cleared");
    EXPECT_EQ(core::view_margins_1, QList<double>({0, 0}));
    EXPECT_EQ(w->margin_box()->cell(1, 1), "0");

    // A "No" changes nothing.
    w->margin_box()->set_cell(0, 1, "5.00");
    answers.yes_no_answers.push_back(false);
    w->clear_margins()->push();
    EXPECT_EQ(w->margin_box()->cell(0, 1), "5.00");

    // Reset empties the table and its file.
    w->reset_margins()->push();
    EXPECT_EQ(answers.messages().last(), "All measurements cleared and reset");
    EXPECT_TRUE(core::view_margins_1.isEmpty());
    EXPECT_TRUE(core::view_file.isEmpty());
    EXPECT_EQ(w->margin_box()->row_count(), 0);
    w->pdf_canvas_MouseDown(from.x(), from.y());
    w->pdf_canvas_MouseUp(to.x(), to.y()); // no row to write: nothing happens
    EXPECT_TRUE(core::view_margins_1.isEmpty());
}


// The page field names the table row by its number less one, cut toward zero: a copy
// with "0.5" typed there reaches page 1, one with "2.7" page 2.
TEST_F(PdfViewMeasure, ThePageFieldsNumberLessOneCutTowardZeroIsTheRow)
{
    auto* w = open_with(make_pdf(path("a.pdf"), std::vector<pdf_view_test::page>(2, pdf_view_test::page{200, 300})));
    const struct {
        const char* typed;
        int row;
    } cases[] = {{"0.5", 0}, {"2.7", 1}};
    for (const auto& c : cases) {
        w->page_field()->set_text(c.typed);
        w->px(1)->set_text("5");
        answers.yes_no_answers.push_back(true);
        w->copy_margins()->push();
        EXPECT_EQ(w->margin_box()->cell(c.row, 1), "5") << c.typed;
        EXPECT_NEAR(core::view_margins_1[c.row], 5 * mm, 0.01) << c.typed;
    }
}
// The margin list keeps its seven columns at their widths: the user cannot drag them.
TEST_F(PdfViewMeasure, TheMarginListsColumnsCannotBeResized)
{
    auto* w = open_with(make_pdf(path("a.pdf"), std::vector<pdf_view_test::page>(1, pdf_view_test::page{200, 300})));
    const QHeaderView* header = w->margin_box()->horizontalHeader();
    const int widths[] = {50, 100, 100, 100, 100, 100};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(header->sectionResizeMode(c), QHeaderView::Fixed) << c;
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(header->sectionSize(c), widths[c]) << c;
}

TEST_F(PdfViewMeasure, TheMarginsTabRangesSelectsAndChangesAlignments)
{
    auto* w = open_with(make_pdf(path("a.pdf"), std::vector<pdf_view_test::page>(3, pdf_view_test::page{200, 300})));
    const QStringList lefts = {"10.00", "4.00", "10.00"};
    for (int r = 0; r < 3; ++r)
        w->margin_box()->set_cell(r, 1, lefts[r]);
    w->get_range()->push();
    EXPECT_EQ(w->min_field(0)->text(), "4.00");
    EXPECT_EQ(w->max_field(0)->text(), "10.00");
    w->o_e(0)->set_value(true); // odd pages
    EXPECT_EQ(w->min_field(0)->text(), "") << "a new page set empties the range";
    w->get_range()->push();
    EXPECT_EQ(w->min_field(0)->text(), "10.00");

    // A press on a range field selects the rows holding its value.
    w->range_field_MouseDown(0, true);
    EXPECT_EQ(w->margin_box()->selectionModel()->selectedRows().size(), 2);
    w->align_change()->set_list_index(8); // "BOTTOM RIGHT"
    answers.yes_no_answers.push_back(true);
    w->PushButton1()->push();
    EXPECT_EQ(answers.texts("yes_no").last(), "Change to BOTTOM RIGHT for 2 selected pages ?");
    EXPECT_EQ(answers.messages().last(), "Alignment changed for 2 pages");
    EXPECT_EQ(w->margin_box()->cell(0, 5), "BOTTOM RIGHT");
    EXPECT_EQ(w->margin_box()->cell(1, 5), "TOP CENTRE");
    EXPECT_EQ(core::view_page_align[0], "TOP CENTRE") << "Change is the list's alone";

    // The alignment menu sets the shown page's row and table entry.
    w->measure_mode()->set_list_index(7);
    w->align_menu()->set_list_index(0);
    EXPECT_EQ(w->margin_box()->cell(0, 5), "TOP LEFT");
    EXPECT_EQ(core::view_page_align[0], "TOP LEFT");
    // A click in the Alignment column takes the Change menu's text.
    w->margin_box_CellClick(2, 5);
    EXPECT_EQ(w->margin_box()->cell(2, 5), "BOTTOM RIGHT");

    w->margin_box()->clearSelection();
    w->PushButton1()->push();
    EXPECT_EQ(answers.messages().last(), "No pages selected.");
}

} // namespace

namespace {

TEST_F(PdfViewMeasure, BoundingMarginsGiveEveryPageTheSmallestOfEachSide)
{
    auto* w = open_with(boxed_pdf(path("job.pdf")));
    w->measure_mode()->set_list_index(7);
    w->bounding()->set_value(true);
    w->read_margins()->push();
    EXPECT_EQ(answers.messages().last(), "Bounding margins saved");
    const double pixel = 72.0 / 150 + 0.01;
    for (int p = 0; p < 3; ++p) {
        EXPECT_NEAR(core::view_margins_1[p], 12, pixel) << "page " << p + 1;
        EXPECT_NEAR(core::view_margins_2[p], 20, pixel) << "page " << p + 1;
        EXPECT_NEAR(core::view_margins_3[p], 25, pixel) << "page " << p + 1;
        EXPECT_NEAR(core::view_margins_4[p], 10, pixel) << "page " << p + 1;
    }
    EXPECT_EQ(w->margin_box()->cell(0, 1), w->margin_box()->cell(2, 1));
    // The point fields show the page on display's own margins.
    EXPECT_NEAR(core::number_value(w->px(1)->text()), 30 / mm, pixel / mm);
}

// A white page has no content to enclose: the bounding margins are those of the pages
// with content, wherever the white page stands.
TEST_F(PdfViewMeasure, AWhitePageLeavesTheBoundingMarginsToThePagesWithContent)
{
    const auto block = [](double left, double bottom) {
        return [left, bottom](engine::pdf_engine& pdf) {
            pdf.set_fill_color({0.0, 0.0, 0.0});
            pdf.rectangle(left, bottom, 100, 150, engine::paint::fill);
        };
    };
    const auto white = [](engine::pdf_engine&) {};
    auto* w = open_with(make_pdf(path("blank.pdf"), {{200, 300, white}, {200, 300, block(30, 40)},
                                                     {200, 300, white}, {200, 300, block(50, 20)}}));
    w->measure_mode()->set_list_index(7);
    w->bounding()->set_value(true);
    w->read_margins()->push();
    const double pixels = 2 * 72.0 / 150 + 0.01; // an edge's grey pixel, and the paper size's rounding
    for (int p = 0; p < 4; ++p) {
        EXPECT_NEAR(core::view_margins_1[p], 30, pixels) << "page " << p + 1;
        EXPECT_NEAR(core::view_margins_2[p], 50, pixels) << "page " << p + 1;
        EXPECT_NEAR(core::view_margins_3[p], 110, pixels) << "page " << p + 1;
        EXPECT_NEAR(core::view_margins_4[p], 20, pixels) << "page " << p + 1;
    }
}

// "Measure" switches the mode to "Color Space", gives the table to the document shown
// and has get_margins measure; get_margins itself only measures.
TEST_F(PdfViewMeasure, GetMarginsMeasuresWhatMeasureHandsIt)
{
    const auto block = [](engine::pdf_engine& pdf) {
        pdf.set_fill_color({0.0, 0.0, 0.0});
        pdf.rectangle(30, 40, 100, 150, engine::paint::fill);
    };
    auto* w = open_with(make_pdf(path("one.pdf"), {{200, 300, block}}));
    w->measure_mode()->set_list_index(7);
    core::view_file.clear();
    w->get_margins();
    EXPECT_EQ(w->measure_mode()->list_index(), 7);
    EXPECT_TRUE(core::view_file.isEmpty());
    EXPECT_NEAR(core::view_margins_1[0], 30, 2 * 72.0 / 150 + 0.01);
    EXPECT_EQ(answers.messages().last(), "Current page margin saved.");
}

} // namespace

namespace {

// "Measure" writes each margin as the page's "Paper Size" times the share of the picture
// the margin covers, to two decimals; the table keeps that length itself (not the rounded
// text) in points. Margins are placed on whole pixels of the 150 dpi picture of an A4 page
// (1240 x 1753).
TEST_F(PdfViewMeasure, MeasuredMarginsAreThePaperSizeShareOfThePicture)
{
    using margins = std::array<int, 4>; // left, right, top, bottom, in pixels
    const std::vector<margins> wanted = {{99, 112, 128, 156}, {5, 9, 22, 24}, {37, 52, 66, 85}};
    const double sx = 595.28 / 1240, sy = 841.89 / 1753;
    std::vector<pdf_view_test::page> pages;
    for (const margins& m : wanted)
        pages.push_back({595.28, 841.89, [m, sx, sy](engine::pdf_engine& pdf) {
                             const double left = (m[0] + 0.5) * sx, right = 595.28 - (m[1] + 0.5) * sx;
                             const double top = 841.89 - (m[2] + 0.5) * sy, bottom = (m[3] + 0.5) * sy;
                             pdf.set_fill_color({0.0, 0.0, 0.0});
                             pdf.rectangle(left, bottom, right - left, top - bottom, engine::paint::fill);
                         }});
    const QString pdf = make_pdf(path("a4.pdf"), pages);
    auto* w = open_with(pdf);
    w->measure_mode()->set_list_index(7);
    w->all_pages()->set_value(true);
    w->read_margins()->push();
    const auto scans = pdftools::scan_page_margins(std::filesystem::path(pdf.toStdString()), 1, 3, 150);
    ASSERT_EQ(scans.size(), 3u);
    const double paper[4] = {number(w->px(0)), number(w->px(0)), number(w->py(0)), number(w->py(0))};
    const QList<double>* table[4] = {&core::view_margins_1, &core::view_margins_2, &core::view_margins_3,
                                     &core::view_margins_4};
    for (int p = 0; p < 3; ++p) {
        const auto& s = scans[std::size_t(p)];
        const int found[4] = {s.margins.left, s.margins.right, s.margins.top, s.margins.bottom};
        const double size[4] = {double(s.width), double(s.width), double(s.height), double(s.height)};
        for (int side = 0; side < 4; ++side) {
            const double length = paper[side] * found[side] / size[side];
            EXPECT_EQ(w->margin_box()->cell(p, side + 1), core::fixed_decimal_text(length, 2))
                << "page " << p + 1 << " side " << side;
            EXPECT_DOUBLE_EQ((*table[side])[p], core::number_value(core::to_points_text(length)))
                << "page " << p + 1 << " side " << side;
        }
    }
}

} // namespace

namespace {

// "White Space" and "Color Space" write the band they find as the page's "Paper Size" times
// the share of the picture the band covers, to two decimals. The A4 page is white up to
// column 112 of its 150 dpi picture and black from there to its right edge.
TEST_F(PdfViewMeasure, SpaceReadingsAreThePaperSizeShareOfThePicture)
{
    const double sx = 595.28 / 1240;
    const QString pdf = make_pdf(path("bar.pdf"), {{595.28, 841.89, [sx](engine::pdf_engine& pdf) {
                                                        const double left = 112.5 * sx;
                                                        pdf.set_fill_color({0.0, 0.0, 0.0});
                                                        pdf.rectangle(left, 0, 595.28 - left, 841.89,
                                                                      engine::paint::fill);
                                                    }}});
    auto* w = open_with(pdf);
    const auto scans = pdftools::scan_page_margins(std::filesystem::path(pdf.toStdString()), 1, 1, 150);
    ASSERT_EQ(scans.size(), 1u);
    const int white = scans[0].margins.left, width = scans[0].width;
    const double paper_w = number(w->px(0));
    struct reading {
        int mode;       // 5 "White Space", 6 "Color Space"
        double x;       // where the page is pressed, points from the left
        int columns;    // the band's width in pixels
        QString height; // the band's height
    };
    const reading readings[] = {{5, 20, white, "0.00"}, {6, 400, width - white, w->py(0)->text()}};
    for (const reading& r : readings) {
        w->measure_mode()->set_list_index(r.mode);
        press(w, r.x, 420, 841.89);
        EXPECT_EQ(w->px(3)->text(), core::fixed_decimal_text(paper_w * r.columns / width, 2)) << "mode " << r.mode;
        EXPECT_EQ(w->py(3)->text(), r.height) << "mode " << r.mode;
    }
}

} // namespace

namespace {

// "Measure" renders at whatever resolution is typed, however high: a picture too large
// to hold is drawn within the viewer's pixel limit, and the margins still come out in
// points. Only a resolution of 0 or less leaves nothing to measure.
TEST_F(PdfViewMeasure, MeasureTakesAnyResolutionAboveZero)
{
    const auto block = [](engine::pdf_engine& pdf) {
        pdf.set_fill_color({0.0, 0.0, 0.0});
        pdf.rectangle(6, 9, 10, 12, engine::paint::fill);
    };
    auto* w = open_with(make_pdf(path("small.pdf"), {{20, 30, block}}));
    w->measure_mode()->set_list_index(7);
    for (const QString& typed : {QString("12000"), "1" + QString(300, '0')}) {
        SCOPED_TRACE(typed.size());
        core::view_margins_1[0] = -1;
        w->view_res()->set_text(typed);
        w->measure_mode()->set_list_index(7);
        w->read_margins()->push();
        EXPECT_EQ(answers.messages().last(), "Current page margin saved.");
        EXPECT_NEAR(core::view_margins_1[0], 6, 0.1);
        EXPECT_NEAR(core::view_margins_4[0], 9, 0.1);
    }
    const qsizetype told = answers.messages().size();
    core::view_margins_1[0] = -1;
    w->view_res()->set_text("0");
    w->measure_mode()->set_list_index(7);
    w->read_margins()->push();
    EXPECT_EQ(answers.messages().mid(told), QStringList{"Please enter a resolution greater than 0."});
    EXPECT_EQ(core::view_margins_1[0], -1) << "nothing measured";
}

} // namespace

// The VIEW TEMPLATE page: the view geometry and the measuring arithmetic headless, then
// the page offscreen: opening and paging, zoom and scrolling, and clicks that land at the
// same page point at every zoom, in the preferred unit.
#include "variable_data_window/template_viewer.h"

#include "common/damaged_pdfs.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "core/units.h"
#include "mm_window_test.h"
#include "run_fixtures.h"
#include "variable_data_window/variable_data_window.h"
#include "window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <fstream>
#include <functional>

namespace {

TEST(template_view_geometry, PicturesFitTheDisplayAreaByTheirProportions)
{
    struct fit_case {
        double w, h, shown_w, shown_h;
    };
    const fit_case cases[] = {
        {1240, 1754, 320, 1754.0 / 1240 * 320}, // portrait: width-limited
        {1754, 1240, 320, 1240.0 / 1754 * 320}, // landscape
        {600, 1200, 230, 460},                  // narrow: height-limited
        {640, 920, 320, 460},                   // exactly the area's proportions
    };
    for (const fit_case& c : cases) {
        const QSizeF s = vd::fit_picture(c.w, c.h);
        EXPECT_NEAR(s.width(), c.shown_w, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(s.height(), c.shown_h, 1e-9) << c.w << "x" << c.h;
    }
    EXPECT_EQ(vd::fit_picture(0, 100), QSizeF(0, 0));
}

TEST(template_view_geometry, ZoomLetsTheViewReachEitherEdgeAndNoFurther)
{
    struct limit_case {
        double length, zoom;
        int limit;
    };
    const limit_case cases[] = {{1240, 2.5, 372}, {1754, 2.5, 526}, {1240, 10, 558}, {1241, 2, 310}, {1240, 1, 0}};
    for (const limit_case& c : cases)
        EXPECT_EQ(vd::zoom_scroll_limit(c.length, c.zoom), c.limit) << c.length << " at " << c.zoom;
}

TEST(template_view_geometry, ClicksMeasureFromTheChosenCorner)
{
    // A 600 x 900 picture at 150 pixels per inch on a 300 x 450 canvas, unit mm.
    const QSizeF picture(600, 900);
    const QRectF whole(0, 0, 600, 900);
    struct click_case {
        QRectF visible;
        double x, y;
        int corner;
        const char* px;
        const char* py;
    };
    const click_case cases[] = {
        {whole, 60, 90, 2, "20.32", "121.92"},
        {whole, 225, 300, 2, "76.20", "50.80"},
        {whole, 60, 90, 0, "20.32", "30.48"},                        // from the top
        {whole, 60, 90, 3, "81.28", "121.92"},                       // from the right
        {whole, 0, 0, 2, "0.00", "152.40"},                          // the top-left corner: the page height
        {QRectF(150, 225, 300, 450), 150, 225, 2, "50.80", "76.20"}, // zoom 2, the page centre
    };
    for (const click_case& c : cases) {
        const vd::edge_distances d = vd::click_distances(c.x, c.y, 300, 450, c.visible, picture);
        const QPointF at = vd::from_corner(d, c.corner);
        EXPECT_EQ(vd::measured_text(at.x(), 150, "mm"), c.px) << c.x << "," << c.y << " corner " << c.corner;
        EXPECT_EQ(vd::measured_text(at.y(), 150, "mm"), c.py) << c.x << "," << c.y << " corner " << c.corner;
    }
}

TEST(template_view_geometry, TwoPointsGiveCentreDistancesOrAngleAndDistance)
{
    struct mode_case {
        int mode;
        const char* first;
        const char* second;
    };
    const mode_case cases[] = {
        {0, "55.88", "71.12"}, {1, "48.26", "86.36"}, {2, "55.88", "71.12"}, {3, "308.2", "90.45"}};
    for (const mode_case& c : cases) {
        const auto [a, b] = vd::two_point_result(c.mode, 20.32, 121.92, 76.20, 50.80);
        EXPECT_EQ(a, c.first) << "mode " << c.mode;
        EXPECT_EQ(b, c.second) << "mode " << c.mode;
    }
    struct angle_case {
        double x2, y2;
        const char* text;
    };
    const angle_case angles[] = {{10, 0, "000.0"},  {0, 10, "090.0"},  {-10, 0, "180.0"},
                                 {0, -10, "270.0"}, {10, 10, "045.0"}, {0, 0, "000.0"}};
    for (const angle_case& c : angles)
        EXPECT_EQ(vd::direction_text(0, 0, c.x2, c.y2), c.text) << c.x2 << "," << c.y2;
}

TEST(template_view_geometry, TheCaptionCountsThePages)
{
    EXPECT_EQ(vd::loaded_caption(1), "PDF Loaded - 1 page");
    EXPECT_EQ(vd::loaded_caption(12), "PDF Loaded - 12 pages");
    EXPECT_EQ(vd::loaded_caption(0), "PDF Loaded - 0 pages");
}

class template_viewer_window_test : public mm_window_test {
protected:
    vd::variable_data_window* open_window()
    {
        vd::variable_data_window* w = open<vd::variable_data_window>();
        w->tab_panel("TabPanel1")->set_value(1);
        return w;
    }
    /// A click on the canvas at (x, y) from its top-left corner.
    static void click(vd::variable_data_window* w, double x, double y)
    {
        QTest::mouseClick(w->canvas("pdf_canvas"), Qt::LeftButton, {}, QPoint(int(x), int(y)));
    }
};

TEST_F(template_viewer_window_test, OpensWithOnePointAndTheBottomLeftCorner)
{
    vd::variable_data_window* w = open_window();
    EXPECT_EQ(w->popup("measure_mode")->text(), "1 Point");
    EXPECT_EQ(w->popup("anchor")->text(), "Bottom Left");
    EXPECT_FALSE(w->popup("anchor")->isEnabled());
    EXPECT_EQ(w->label("Label6")->text(), "Point");
    EXPECT_EQ(w->check_box("enter_y")->text(), "Enter Hor. Dist");
    for (const char* name : {"enter_x", "enter_y", "enter_a"}) {
        EXPECT_FALSE(w->check_box(name)->value()) << name; // no field row is selected
        EXPECT_FALSE(w->check_box(name)->isEnabled()) << name;
    }
    EXPECT_EQ(w->viewer().c_point, 1);
    EXPECT_EQ(w->bevel_button("pdf_view_button")->text(), "Select PDF");
    // With no page shown the canvas draws nothing, not even a frame a pixel wide.
    w->frame()->show();
    const QImage empty = w->canvas("pdf_canvas")->grab().toImage();
    int black = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            black += qGray(empty.pixel(x, y)) < 64;
    EXPECT_EQ(black, 0) << "a speck is drawn where no page is";
    // Zooming with nothing shown changes nothing but the slider.
    w->slider("zoom")->set_value(300);
    EXPECT_TRUE(w->page_picture().isNull());
    click(w, 10, 10);
    EXPECT_EQ(w->text_field("px_1")->text(), "");
    EXPECT_FALSE(w->viewer().pdf_canvas_MouseDown(10, 10)) << "a press is never kept for further mouse events";
}

TEST_F(template_viewer_window_test, PagesThroughATemplateOnItsOwnRenderer)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    const QString three = vd_test::make_card_pdf(dir / "three.pdf", 200, 300, 3);
    ASSERT_EQ(w->open_template(three), "");
    // The page is drawn on another thread: opening returns before its picture arrives.
    EXPECT_TRUE(w->viewer().rendering());
    EXPECT_TRUE(w->page_picture().isNull());
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->bevel_button("pdf_view_button")->text(), "PDF Loaded - 3 pages");
    // The file-name box stays as laid out: empty and disabled.
    EXPECT_EQ(w->text_field("pdf_file1")->text(), "");
    EXPECT_FALSE(w->text_field("pdf_file1")->isEnabled());
    EXPECT_EQ(w->text_field("page_field")->text(), "1");
    // 200 x 300 pt at 150 pixels per inch; the canvas takes the picture's proportions.
    EXPECT_EQ(w->page_picture().width(), 416);
    EXPECT_EQ(w->page_picture().height(), 625);
    EXPECT_EQ(w->canvas("pdf_canvas")->width(), 306);
    EXPECT_EQ(w->canvas("pdf_canvas")->height(), 460);
    EXPECT_EQ(w->text_field("px_0")->text(), "70.44"); // 416 px at 150 ppi, in mm
    EXPECT_EQ(w->text_field("py_0")->text(), "105.84");
    EXPECT_TRUE(w->line("frame", 0)->isVisibleTo(w->frame()));

    const QImage first = w->page_picture();
    w->push_button("next_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->text_field("page_field")->text(), "2");
    EXPECT_NE(w->page_picture(), first); // page 2 carries two squares
    w->push_button("last_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->text_field("page_field")->text(), "3");
    w->push_button("next_button")->push(); // the last page again, no message
    EXPECT_EQ(w->text_field("page_field")->text(), "3");
    w->text_field("page_field")->set_text("2.7");
    w->push_button("go_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->text_field("page_field")->text(), "2.7");
    const QImage second = w->page_picture();
    w->push_button("next_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->text_field("page_field")->text(), "3.7");
    w->text_field("page_field")->set_text("2");
    w->push_button("go_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->page_picture(), second);
    // A page beyond the document shows the last one; the typed text stays.
    w->text_field("page_field")->set_text("99");
    w->push_button("go_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->text_field("page_field")->text(), "99");
    // A resolution outside reason keeps the picture shown.
    w->text_field("view_res")->set_text("0");
    w->push_button("first_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_FALSE(w->page_picture().isNull());

    // Return in the page field is GO, as the key comes up.
    w->text_field("view_res")->set_text("150");
    w->text_field("page_field")->set_text("2");
    QTest::keyPress(w->text_field("page_field"), Qt::Key_Return);
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_NE(w->page_picture(), second) << "Return pressed, not yet released";
    QTest::keyRelease(w->text_field("page_field"), Qt::Key_Return);
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->page_picture(), second);

    vexa_test::save_screenshot(w->frame(), "variable_data-view_template");
    // A dropped file that is not a PDF is refused, on the button and on the canvas alike,
    // and the template being read stays: viewed, on the same page, with its navigation and
    // its picture.
    const QString one = vd_test::make_card_pdf(dir / "one.pdf", 100, 100);
    const QString notes = QString::fromStdString((dir / "notes.txt").string());
    const auto navigation_enabled = [&] {
        std::string on;
        for (const char* name : {"first_button", "Prev_button", "next_button", "last_button", "go_button", "page_field"})
            if (w->find(QLatin1String(name))->widget()->isEnabled())
                on += std::string(on.empty() ? "" : " ") + name;
        return on;
    };
    const std::function<void()> refusals[] = {
        [&] { w->bevel_button("pdf_view_button")->on_drop_object({notes}); },
        [&] { w->canvas("pdf_canvas")->on_drop_object({notes}); },
        // A drop whose first file is not a PDF is refused though a PDF comes after it.
        [&] { EXPECT_TRUE(vd_window::drop_files(w->bevel_button("pdf_view_button"), {notes, one})); },
        [&] { EXPECT_TRUE(vd_window::drop_files(w->canvas("pdf_canvas"), {notes, one})); },
    };
    for (std::size_t k = 0; k < std::size(refusals); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(w->open_template(three), "");
        ASSERT_TRUE(vd_window::shown(*w));
        w->push_button("next_button")->push();
        ASSERT_TRUE(vd_window::shown(*w));
        ASSERT_TRUE(w->viewer().viewing_template());
        ASSERT_EQ(navigation_enabled(), "first_button Prev_button next_button last_button go_button page_field");
        const QString page = w->text_field("page_field")->text();
        const QString caption = w->bevel_button("pdf_view_button")->text();
        const QImage before = w->page_picture();
        const qsizetype told = answers.messages().size();
        refusals[k]();
        EXPECT_EQ(answers.messages().mid(told), QStringList{"Template is not a PDF file."});
        EXPECT_TRUE(w->viewer().viewing_template());
        EXPECT_EQ(navigation_enabled(), "first_button Prev_button next_button last_button go_button page_field");
        EXPECT_EQ(w->text_field("page_field")->text(), page);
        EXPECT_EQ(w->bevel_button("pdf_view_button")->text(), caption);
        EXPECT_EQ(w->page_picture(), before);
        EXPECT_FALSE(w->viewer().rendering());
        // The template is still there to page through.
        w->push_button("first_button")->push();
        ASSERT_TRUE(vd_window::shown(*w));
        EXPECT_EQ(w->text_field("page_field")->text(), "1");
        EXPECT_NE(w->page_picture(), before);
    }
    // With nothing viewed a refused drop changes nothing either.
    w->viewer().close_template();
    const bool next_on = w->push_button("next_button")->isEnabled();
    w->canvas("pdf_canvas")->on_drop_object({notes});
    EXPECT_EQ(w->push_button("next_button")->isEnabled(), next_on);
    EXPECT_FALSE(w->viewer().viewing_template());

    // The button opens a template chosen in a dialog; a drop on the canvas opens one too.
    answers.open_answers.push_back({one});
    w->bevel_button("pdf_view_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->bevel_button("pdf_view_button")->text(), "PDF Loaded - 1 page");
    // The dialog offers one file of the program's PDF type.
    const ui::file_request& asked = answers.calls().back().request;
    ASSERT_EQ(asked.types.size(), 1u);
    EXPECT_EQ(asked.types[0].name, core::pdf_file_type().name);
    EXPECT_FALSE(asked.multiple);
    EXPECT_EQ(w->page_picture().width(), 208);
    EXPECT_TRUE(w->push_button("next_button")->isEnabled());
    w->canvas("pdf_canvas")->on_drop_object({three});
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->bevel_button("pdf_view_button")->text(), "PDF Loaded - 3 pages");
}

// The paper size is the picture's pixel count in the unit, times 72 over the resolution:
// 36 px at 96 ppi read 12.70 "mm", times 0.75 is 9.52 (a measured distance of 36 px, divided
// by the resolution first, reads 9.53).
TEST_F(template_viewer_window_test, ThePaperSizeIsTheUnitsPixelCountTimes72OverTheResolution)
{
    EXPECT_EQ(vd::paper_size_text(36, 96, "mm"), "9.52");
    EXPECT_EQ(vd::measured_text(36, 96, "mm"), "9.53");
    EXPECT_EQ(vd::paper_size_text(1240, 150, "mm"), "209.97");
    EXPECT_EQ(vd::paper_size_text(1754, 150, "mm"), "297.01");
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    w->text_field("view_res")->set_text("96");
    ASSERT_EQ(w->open_template(vd_test::make_card_pdf(dir / "narrow.pdf", 27, 300)), "");
    ASSERT_TRUE(vd_window::shown(*w));
    ASSERT_EQ(w->page_picture().width(), 36);
    EXPECT_EQ(w->text_field("px_0")->text(), "9.52");
}

// Dragging over the file button colours its caption by the file's kind; only a drop on the
// button sets the picked colour's swatch back to white.
TEST_F(template_viewer_window_test, TheFileButtonShowsTheDragAndADropOnItWhitensTheSwatch)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    ui::bevel_button* button = w->bevel_button("pdf_view_button");
    const auto caption = [&] { return button->palette().color(QPalette::ButtonText); };
    const struct {
        const char* file;
        QColor colour;
    } drags[] = {{"a.pdf", QColor(0, 255, 0)}, {"B.PDF", QColor(0, 255, 0)}, {"notes.txt", QColor(255, 0, 0)}};
    for (const auto& d : drags) {
        EXPECT_FALSE(button->on_drag_enter({QString::fromStdString((dir / d.file).string())})) << d.file;
        EXPECT_EQ(caption(), d.colour) << d.file;
        button->on_drag_exit();
        EXPECT_EQ(caption(), QColor(Qt::black)) << d.file;
    }
    EXPECT_FALSE(button->on_drag_enter({})) << "a drag without a file is never refused";
    EXPECT_EQ(caption(), QColor(Qt::black));

    const QString one = vd_test::make_card_pdf(dir / "one.pdf", 100, 100);
    ui::shape* swatch = w->copied_color();
    const QColor picked(10, 20, 30);
    const auto open_by = [&](const std::function<void()>& how) {
        swatch->set_fill(picked);
        how();
        EXPECT_TRUE(vd_window::shown(*w));
        EXPECT_EQ(w->bevel_button("pdf_view_button")->text(), "PDF Loaded - 1 page");
        return swatch->fill();
    };
    EXPECT_EQ(open_by([&] { w->canvas("pdf_canvas")->on_drop_object({one}); }), picked);
    EXPECT_EQ(open_by([&] {
                  answers.open_answers.push_back({one});
                  button->push();
              }),
              picked);
    EXPECT_EQ(open_by([&] { button->on_drop_object({one}); }), QColor(Qt::white));
    // A refused drop leaves the swatch as it is.
    swatch->set_fill(picked);
    button->on_drop_object({QString::fromStdString((dir / "notes.txt").string())});
    EXPECT_EQ(swatch->fill(), picked);
}

// A template read only by repairing it is shown, and the user is told so once each time it
// is opened, however many of its pages are shown; a sound template, or damage read past
// without rebuilding anything, gives no word.
TEST_F(template_viewer_window_test, ATemplateReadOnlyByRepairIsToldOnceEachTimeItIsOpened)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    const QString file = QString::fromStdString((dir / "card.pdf").string());
    const QString warning = pdftools::repair_notice::text("card.pdf");
    for (const vexa_test::damaged_pdf& d : vexa_test::repairable_damages(dir / "work")) {
        SCOPED_TRACE(d.name);
        std::ofstream(file.toStdString(), std::ios::binary | std::ios::trunc) << d.pdf;
        for (int opening = 1; opening <= 2; ++opening) {
            const qsizetype before = answers.messages().size();
            ASSERT_EQ(w->open_template(file), "");
            ASSERT_TRUE(vd_window::shown(*w));
            for (int page = 2; page <= 3; ++page) {
                w->push_button("next_button")->push();
                ASSERT_TRUE(vd_window::shown(*w));
            }
            EXPECT_EQ(w->text_field("page_field")->text(), "3");
            EXPECT_FALSE(w->page_picture().isNull());
            EXPECT_EQ(answers.messages().mid(before), d.repaired ? QStringList{warning} : QStringList{}) << opening;
        }
    }
}

TEST_F(template_viewer_window_test, ClicksLandAtThePagePointAtEveryZoom)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    // A 300 x 600 pt page: 625 x 1250 pixels at 150 ppi, shown 230 x 460.
    ASSERT_EQ(w->open_template(vd_test::make_card_pdf(dir / "tall.pdf", 300, 600)), "");
    ASSERT_TRUE(vd_window::shown(*w));
    ASSERT_EQ(w->canvas("pdf_canvas")->width(), 230);
    const QImage& picture = w->page_picture();
    const double canvas_per_point = 230.0 / 300;
    // The page point (120, 450) pt from the bottom-left corner: canvas pixel (92, 115) at
    // zoom 1, picture pixel (250, 312.5).
    const double px = 120, py = 450;
    auto expect_point = [&](const char* unit, const char* x, const char* y, const char* at) {
        EXPECT_EQ(w->text_field("px_1")->text(), x) << unit << " " << at;
        EXPECT_EQ(w->text_field("py_1")->text(), y) << unit << " " << at;
    };
    struct unit_case {
        const char* unit;
        const char* x;
        const char* y;
    };
    const unit_case units[] = {{"mm", "42.33", "158.75"}, {"in", "1.67", "6.25"}, {"pt", "120.00", "450.00"}};
    for (const unit_case& u : units) {
        core::pref_unit = u.unit;
        w->slider("zoom")->set_value(100);
        click(w, 92, 115);
        ASSERT_NEAR(px * canvas_per_point, 92, 1e-9);
        ASSERT_NEAR((600 - py) * canvas_per_point, 115, 1e-9);
        expect_point(u.unit, u.x, u.y, "zoom 1");

        // Zoom 2.5: the view shows 1/2.5 of the picture around its centre, moved by the
        // scroll bars; the same page point lies elsewhere on the canvas.
        w->slider("zoom")->set_value(250);
        EXPECT_EQ(w->scroll_bar("hor")->maximum(), vd::zoom_scroll_limit(picture.width(), 2.5));
        w->scroll_bar("hor")->set_value(-100);
        w->scroll_bar("ver")->set_value(-200);
        const QRectF v = w->viewer().visible();
        EXPECT_NEAR(v.width(), picture.width() / 2.5, 1e-9);
        EXPECT_NEAR(v.x(), picture.width() / 2.0 - 100 - v.width() / 2, 1e-9);
        const double per_point = 150.0 / 72; // picture pixels
        const double cx = (px * per_point - v.x()) / v.width() * 230;
        const double cy = ((600 - py) * per_point - v.y()) / v.height() * 460;
        ASSERT_GT(cx, 0);
        ASSERT_GT(cy, 0);
        click(w, std::round(cx), std::round(cy));
        // Within a canvas pixel of the point: 2.5 / 0.77 points at most.
        const double tolerance = core::to_pref_unit(72.0 / 150 / 2.5 * 625 / 230, u.unit) + 0.011;
        EXPECT_NEAR(w->text_field("px_1")->text().toDouble(), QString(u.x).toDouble(), tolerance) << u.unit;
        EXPECT_NEAR(w->text_field("py_1")->text().toDouble(), QString(u.y).toDouble(), tolerance) << u.unit;
    }
    vexa_test::save_screenshot(w->frame(), "variable_data-view_template_zoomed");
}

TEST_F(template_viewer_window_test, MeasureModesWriteTheirResultsIntoTheFieldRow)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    // 288 x 432 pt: 600 x 900 pixels at 150 ppi, shown 306 x 460.
    ASSERT_EQ(w->open_template(vd_test::make_card_pdf(dir / "page.pdf", 288, 432)), "");
    ASSERT_TRUE(vd_window::shown(*w));
    ASSERT_EQ(w->page_picture().size(), QSize(600, 900));
    ui::list_box* box = w->list_box("variable_box");
    box->add_row(vd_test::row({"Rectangle", "", "", "", "0", "", ""}));
    w->select_field_row(0);
    const double s = w->canvas("pdf_canvas")->width() / 600.0; // canvas pixels per picture pixel
    auto click_picture = [&](double x, double y) { click(w, std::round(x * s), std::round(y * s)); };

    // "Ang && Dist. of 2 Points": angle into the Angle cell, distance into the first
    // parameter, point 1 into X and Y.
    w->popup("measure_mode")->set_list_index(3);
    EXPECT_EQ(w->label("Label6")->text(), "Angle & Distance");
    EXPECT_TRUE(w->check_box("enter_x")->value());
    EXPECT_TRUE(w->check_box("enter_y")->value());
    EXPECT_FALSE(w->check_box("enter_a")->value());
    w->check_box("enter_a")->set_value(true);
    click_picture(100, 800); // point 1
    EXPECT_EQ(w->viewer().c_point, 2);
    click_picture(300, 600);                                // point 2: up and to the right
    EXPECT_EQ(w->text_field("px_3")->text().left(2), "04"); // up and to the right, about 45
    const double x1 = w->text_field("px_1")->text().toDouble(), y1 = w->text_field("py_1")->text().toDouble();
    const double x2 = w->text_field("px_2")->text().toDouble(), y2 = w->text_field("py_2")->text().toDouble();
    EXPECT_EQ(w->text_field("px_3")->text(), vd::direction_text(x1, y1, x2, y2));
    EXPECT_EQ(w->text_field("py_3")->text(), QString::number(std::hypot(x2 - x1, y2 - y1), 'f', 2));
    EXPECT_EQ(box->cell(0, 1), w->text_field("px_1")->text());
    EXPECT_EQ(box->cell(0, 2), w->text_field("py_1")->text());
    EXPECT_EQ(box->cell(0, 4), w->text_field("px_3")->text());
    EXPECT_EQ(box->cell(0, 5), w->text_field("py_3")->text());

    // "Centre of 2 Points": the centre into X and Y, the distances into both parameters.
    w->popup("measure_mode")->set_list_index(1);
    EXPECT_EQ(w->text_field("px_1")->text(), ""); // a mode change clears the points
    w->check_box("enter_a")->set_value(true);
    click_picture(100, 800);
    click_picture(300, 600);
    EXPECT_EQ(box->cell(0, 1), QString::number((x1 + x2) / 2, 'f', 2));
    EXPECT_EQ(box->cell(0, 2), QString::number((y1 + y2) / 2, 'f', 2));
    EXPECT_EQ(box->cell(0, 5), QString::number(std::abs(x2 - x1), 'f', 2));
    EXPECT_EQ(box->cell(0, 6), QString::number(std::abs(y2 - y1), 'f', 2));

    // "Point 1" zeroes the points; "C" empties them and keeps the point due.
    w->label("p1_label")->on_mouse_down(0, 0);
    EXPECT_EQ(w->text_field("py_3")->text(), "0");
    EXPECT_EQ(w->viewer().c_point, 1);
    w->label("p2_label")->on_mouse_down(0, 0);
    EXPECT_EQ(w->viewer().c_point, 2);
    w->push_button("clear_button")->push();
    EXPECT_EQ(w->text_field("px_1")->text(), "");
    EXPECT_EQ(w->viewer().c_point, 2);
    EXPECT_EQ(w->text_field("px_0")->text(), "101.60"); // the paper size stays
}

TEST_F(template_viewer_window_test, CopyColorPicksThePageColourUnderPointOne)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    ASSERT_EQ(w->open_template(vd_test::make_card_pdf(dir / "page.pdf", 288, 432)), "");
    ASSERT_TRUE(vd_window::shown(*w));
    w->check_box("copy_color")->set_value(true);
    EXPECT_EQ(w->popup("measure_mode")->list_index(), 0);
    EXPECT_FALSE(w->popup("measure_mode")->isEnabled());
    // Page 1 carries a black square 5..9 pt from the card's bottom-left corner: picture
    // pixels 10.4..18.75 across and 881.25..889.6 down.
    const double s = w->canvas("pdf_canvas")->width() / 600.0;
    click(w, std::round(14 * s), std::round(885 * s));
    const QColor picked = w->shape("copied_color")->fill();
    EXPECT_NE(picked, QColor(Qt::white));
    EXPECT_EQ(core::copied_color, picked);
    click(w, std::round(300 * s), std::round(450 * s)); // the white middle
    EXPECT_EQ(w->shape("copied_color")->fill(), QColor(Qt::white));
    // A click on the swatch sets the picked colour back to white, program-wide too.
    click(w, std::round(14 * s), std::round(885 * s));
    ASSERT_EQ(core::copied_color, picked);
    QTest::mouseClick(w->shape("copied_color"), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(w->shape("copied_color")->fill(), QColor(Qt::white));
    EXPECT_EQ(core::copied_color, QColor(Qt::white));
    // A template dropped on the button does too; one dropped on the canvas does not.
    click(w, std::round(14 * s), std::round(885 * s));
    const QString page = QString::fromStdString((dir / "page.pdf").string());
    w->canvas("pdf_canvas")->on_drop_object({page});
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->shape("copied_color")->fill(), picked);
    w->bevel_button("pdf_view_button")->on_drop_object({page});
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_EQ(w->shape("copied_color")->fill(), QColor(Qt::white));
    w->check_box("copy_color")->set_value(false);
    EXPECT_TRUE(w->popup("measure_mode")->isEnabled());
}

TEST_F(template_viewer_window_test, ARunStopsNavigationAndKeepsThePicture)
{
    vexa_test::temp_dir dir;
    ui::timer::time_scale = 0.02;
    vd::variable_data_window* w = open_window();
    const QString card = vd_test::make_card_pdf(dir / "card.pdf");
    ASSERT_EQ(w->open_template(card), "");
    ASSERT_TRUE(vd_window::shown(*w));
    const QImage shown = w->page_picture();
    w->list_box("variable_box")->add_row(vd_test::row({"Text", "10", "10", "", "0", "", "", "Card", "", "10"}));
    answers.yes_no_answers.push_back(true); // "Data file not selected. Proceed ?"
    core::input_files = {card};
    ASSERT_TRUE(w->start_run());
    EXPECT_FALSE(w->push_button("next_button")->isEnabled());
    EXPECT_FALSE(w->text_field("page_field")->isEnabled());
    EXPECT_EQ(w->page_picture(), shown);
    ASSERT_TRUE(wait_until([&] { return !w->run_going() && !answers.messages().isEmpty(); }, 60000));
    // Opening a template again pages as before.
    ASSERT_EQ(w->open_template(card), "");
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_TRUE(w->push_button("next_button")->isEnabled());
}

// A template whose first page carries "Upper" on its top half and "Lower" near its foot,
// and whose second page carries "Other": 200 x 100 points each.
QString make_worded_pdf(const std::filesystem::path& path)
{
    const auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const std::string font = "/Resources << /Font << /F1 7 0 R >> >>";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 5 0 R " + font + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 6 0 R " + font + " >>",
        stream("BT /F1 12 Tf 20 70 Td (Upper) Tj ET BT /F1 12 Tf 20 20 Td (Lower) Tj ET"),
        stream("BT /F1 12 Tf 20 70 Td (Other) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::ofstream(path, std::ios::binary) << vexa_test::classic_pdf(objects);
    return QString::fromStdString(path.string());
}

// The hidden button tells the text that lies on page 1 of the viewed template inside the
// rectangle spanned by points 1 and 2 (in the window's unit, from the anchor's corner), or
// "ERROR" when there is no such text to read.
TEST_F(template_viewer_window_test, TheHiddenButtonTellsTheTextOfPageOneBetweenThePoints)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    ui::push_button* button = w->PushButton8();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, w->find("PushButton8"));
    EXPECT_FALSE(button->isVisibleTo(w->frame()));
    const auto told = [&](const char* x1, const char* y1, const char* x2, const char* y2) {
        w->px_1()->set_text(x1);
        w->py_1()->set_text(y1);
        w->px_2()->set_text(x2);
        w->py_2()->set_text(y2);
        const qsizetype before = answers.messages().size();
        button->push();
        const QStringList said = answers.messages().mid(before);
        return said.size() == 1 ? said.first().toStdString() : "(" + std::to_string(said.size()) + " messages)";
    };
    EXPECT_EQ(told("0", "0", "70.56", "35.28"), "ERROR") << "no template is viewed";

    ASSERT_EQ(w->open_template(make_worded_pdf(dir / "worded.pdf")), "");
    ASSERT_TRUE(vd_window::shown(*w));
    w->push_button("last_button")->push(); // page 2 shown: the button still reads page 1
    ASSERT_TRUE(vd_window::shown(*w));
    struct area_case {
        const char *x1, *y1, *x2, *y2; // millimetres from the bottom-left corner
        const char* text;
    };
    const area_case cases[] = {
        {"0", "17.64", "70.56", "35.28", "Upper"}, // the top half: 50 to 100 points up
        {"70.56", "17.64", "0", "0", "Lower"},     // the foot, corners in either order
        {"0", "0", "70.56", "35.28", "Upper\nLower"},
        {"45", "0", "70.56", "35.28", ""}, // right of both words
    };
    for (const area_case& c : cases)
        EXPECT_EQ(told(c.x1, c.y1, c.x2, c.y2), c.text) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // Measured from the top-left corner the same rectangle holds the other word.
    w->anchor()->set_list_index(0);
    EXPECT_EQ(told("0", "17.64", "70.56", "35.28"), "Lower");

    // A refused drop keeps the template, so its text is still read; a template let go
    // leaves nothing to read.
    w->canvas("pdf_canvas")->on_drop_object({QString::fromStdString((dir / "notes.txt").string())});
    EXPECT_EQ(told("0", "17.64", "70.56", "35.28"), "Lower");
    w->viewer().close_template();
    EXPECT_EQ(told("0", "0", "70.56", "35.28"), "ERROR");
}

// Moving the pointer over the page is handled and changes nothing: measuring happens on a
// press.
TEST_F(template_viewer_window_test, MovingOverThePageChangesNothing)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    w->frame()->show();
    ASSERT_EQ(w->open_template(vd_test::make_card_pdf(dir / "card.pdf")), "");
    ASSERT_TRUE(vd_window::shown(*w));
    ui::canvas* canvas = w->pdf_canvas();
    ASSERT_TRUE(canvas->on_mouse_move) << "the canvas's mouse moves reach the window";
    click(w, 40, 50);
    const auto state = [&] {
        QStringList s;
        for (ui::text_field* f : {w->px_1(), w->py_1(), w->px_2(), w->py_2(), w->px_3(), w->py_3()})
            s << f->text();
        s << QString::number(w->viewer().c_point);
        return s.join(' ').toStdString();
    };
    const std::string before = state();
    const QImage picture = w->page_picture();
    QMouseEvent hover(QEvent::MouseMove, QPointF(90, 120), canvas->mapToGlobal(QPointF(90, 120)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(canvas, &hover);
    w->viewer().pdf_canvas_MouseMove(10, 10);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(w->page_picture(), picture);
    EXPECT_TRUE(answers.calls().empty());
}

// Closing the window releases a viewed template and stops its navigation; with none viewed
// the navigation stays as it was.
TEST_F(template_viewer_window_test, ClosingWithATemplateViewedStopsNavigation)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf");
    vd::variable_data_window* viewed = open_window();
    ASSERT_EQ(viewed->open_template(card), "");
    ASSERT_TRUE(vd_window::shown(*viewed));
    ASSERT_TRUE(viewed->push_button("next_button")->isEnabled());
    viewed->close();
    for (const char* nav : {"first_button", "Prev_button", "next_button", "last_button", "go_button", "page_field"})
        EXPECT_FALSE(viewed->find(QLatin1String(nav))->widget()->isEnabled()) << nav;

    vd::variable_data_window* idle = open_window();
    idle->push_button("next_button")->setEnabled(true);
    idle->close();
    EXPECT_TRUE(idle->push_button("next_button")->isEnabled());
}

// The viewed template is closed before the data question: declining the run leaves the
// viewer closed all the same, and pressing the button again asks again without a reopen.
TEST_F(template_viewer_window_test, ARunDeclinedAtTheDataQuestionHasClosedTheViewedTemplate)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    const QString card = vd_test::make_card_pdf(dir / "card.pdf");
    ASSERT_EQ(w->open_template(card), "");
    ASSERT_TRUE(vd_window::shown(*w));
    ASSERT_TRUE(w->push_button("next_button")->isEnabled());
    w->list_box("variable_box")->add_row(vd_test::row({"Text", "10", "10", "", "0", "", "", "[Name]", "", "10"}));
    answers.yes_no_answers.push_back(false); // "Data file not selected. Proceed ?"
    core::input_files = {card};
    EXPECT_FALSE(w->start_run());
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Data file not selected. Proceed ?"});
    EXPECT_FALSE(w->run_going());
    for (const char* nav : {"first_button", "Prev_button", "next_button", "last_button", "go_button"})
        EXPECT_FALSE(w->push_button(QLatin1String(nav))->isEnabled()) << nav;
    EXPECT_FALSE(w->text_field("page_field")->isEnabled());
}

TEST_F(template_viewer_window_test, TheTemplatePageChoiceAndThePointLabels)
{
    vd::variable_data_window* w = open_window();
    EXPECT_TRUE(w->check_box("use_as_template")->value());
    EXPECT_EQ(w->check_box("use_as_template")->text(), "Use selected page as Template");
    w->text_field("pg_no")->set_text("1,5-10,12");
    w->check_box("use_as_template")->set_value(false);
    EXPECT_EQ(w->text_field("pg_no")->text(), "All");
    w->check_box("use_as_template")->set_value(true);
    EXPECT_EQ(w->text_field("pg_no")->text(), "1");
    EXPECT_TRUE(w->text_field("pg_qty")->isEnabled());
    EXPECT_EQ(w->label("pg_label")->text(), "e.g. All or Even or Odd or 1,5-10,12 etc.");

    // The label of the point the next click sets is black, the other grey.
    const QColor grey(160, 160, 160);
    auto colour = [&](const char* name) { return w->label(name)->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour("p1_label"), QColor(Qt::black));
    EXPECT_EQ(colour("p2_label"), grey);
    w->popup("measure_mode")->set_list_index(2);
    w->label("p2_label")->on_mouse_down(0, 0);
    EXPECT_EQ(colour("p1_label"), grey);
    EXPECT_EQ(colour("p2_label"), QColor(Qt::black));
    // "Point 2" in "1 Point" changes nothing.
    w->popup("measure_mode")->set_list_index(0);
    w->label("p2_label")->on_mouse_down(0, 0);
    EXPECT_EQ(w->viewer().c_point, 1);
}

} // namespace

// The window's own mouse handlers draw a rubber band only in a measuring mode whose row
// the menu does not have: a press on the page or on the window itself starts none, and the
// band's four sides stay hidden; a drag sizes the sides from the band's origin and a
// release hides them.
TEST_F(template_viewer_window_test, TheWindowsMouseHandlersLeaveTheRubberBandHidden)
{
    vd::variable_data_window* w = open_window();
    const auto sides_hidden = [&] {
        for (int i = 0; i <= 3; ++i)
            if (!w->box_line(i)->isHidden())
                return false;
        return true;
    };
    const QPoint page = w->canvas("pdf_canvas")->mapTo(w->frame(), QPoint(10, 10));
    for (int mode = 0; mode < w->popup("measure_mode")->count(); ++mode) {
        w->popup("measure_mode")->set_list_index(mode);
        EXPECT_FALSE(w->Event_MouseDown(page.x(), page.y())) << mode;
        EXPECT_TRUE(sides_hidden()) << mode;
    }
    QTest::mousePress(w->frame(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w->frame(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(sides_hidden());

    w->Event_MouseDrag(50, 40);
    EXPECT_EQ(w->box_line(0)->points(), QLine(0, 0, 50, 0));
    EXPECT_EQ(w->box_line(1)->points(), QLine(50, 0, 50, 40));
    EXPECT_EQ(w->box_line(2)->points(), QLine(0, 40, 50, 40));
    EXPECT_EQ(w->box_line(3)->points(), QLine(0, 0, 0, 40));
    for (int i = 0; i <= 3; ++i)
        w->box_line(i)->setVisible(true);
    w->Event_MouseUp(50, 40);
    EXPECT_TRUE(sides_hidden());
}

// The viewer window: opening state, loading, the page fitted into the canvas, navigation
// by buttons, the page field and keys, zoom ranges, the guards (resolution, damaged and
// protected files, huge pages), paging through 1,000 pages while the window answers,
// HELP and the start button.
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QTest>

#include <fstream>
#include <functional>

#include "common/cell_hairlines.h"
#include "common/damaged_pdfs.h"
#include "common/screenshots.h"
#include "common/widened_controls.h"
#include "core/program_state.h"
#include "dialogs/help_window.h"
#include "pdf_view_fixtures.h"
#include "pdftools/pdftools_tools.h"
#include "start/tool_grid.h"
#include "toolkit/output_viewer.h"
#include "toolkit/tool_registry.h"
#include "ui/check_captions.h"
#include "ui/check_layout.h"

namespace {

using pdf_view_test::make_pdf;
using pdftools::pdf_view;

class PdfView : public pdf_view_test::viewer_test {};

TEST_F(PdfView, OpensEmptyWithASoundLayout)
{
    auto* w = open<pdf_view>();
    EXPECT_EQ((ui::check_layout(*w) + ui::check_captions(*w)).join("\n").toStdString(), "");
    // The drop note stands where the table puts it, its text clear of the button above, two
    // pixels wider than the button on either side: what its sentence needs. Narrower, it is cut.
    EXPECT_EQ(QRect(w->label("Label28")->mapTo(w->frame(), QPoint(0, 0)), w->label("Label28")->size()),
              QRect(432, 225, 400, 20));
    vexa_test::expect_widened_by_no_more(*w, {{"Label28", ui::no_index, {432, 225, 400, 20}, nullptr}});
    EXPECT_EQ(w->frame()->windowTitle(), "PDF VIEW");
    EXPECT_EQ(w->pdf_view_button()->text(), "Select PDF");
    for (QWidget* nav : std::initializer_list<QWidget*>{w->first_button(), w->Prev_button(), w->next_button(),
                                                        w->last_button(), w->go_button(), w->page_field()})
        EXPECT_FALSE(nav->isEnabled());
    EXPECT_EQ(w->anchor()->text(), "Bottom Left");
    EXPECT_EQ(w->measure_mode()->text(), "1 Point");
    EXPECT_TRUE(w->o_e(2)->value());
    EXPECT_EQ(w->unit_label()->text(), "Units : mm");
    EXPECT_EQ(w->align_menu()->text(), "TOP CENTRE");
    EXPECT_EQ(w->live()->text(), "LIve Zoom");
    EXPECT_EQ(w->zoom()->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(w->margin_box()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(w->margin_box()->showGrid()) << "the cells' own lines are the margin list's only grid";
    w->TabPanel1()->set_value(1);
    for (int r = 1; r <= 3; ++r)
        w->margin_box()->add_row({QString::number(r), "0", "0", "0", "0", "TOP CENTRE", ""});
    vexa_test::expect_hairlines_on_every_row(w->margin_box(), -1);
    w->margin_box()->delete_all_rows();
    w->TabPanel1()->set_value(0);
    EXPECT_EQ(w->view_res()->text(), "150");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(w->Frame(i)->isVisible()) << "no page fitted yet";
    // Where the hidden frame lines stand until a page is fitted.
    const QLine frame_at_start[] = {{599, 47, 659, 107}, {587, 47, 647, 107}, {575, 47, 635, 107}, {565, 47, 625, 107}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->Frame(i)->points(), frame_at_start[i]) << "Frame(" << i << ")";
    EXPECT_FALSE(w->pdf_canvas_MouseDown(10, 10)) << "no picture, nothing measured";
    w->zoom()->set_value(300);
    EXPECT_EQ(w->z_value(), 1) << "zoom does nothing before a page is shown";
}

// The two measuring menus stand wider than the window's table by just what their longest
// rows need: there every row shows whole, one pixel narrower one is cut.
TEST_F(PdfView, TheMeasuringMenusAreWiderOnlyByWhatTheirRowsNeed)
{
    auto* w = open<pdf_view>();
    const struct {
        ui::popup_menu* menu;
        QRect place;
    } menus[] = {{w->measure_mode(), {409, 435, 139, 20}}, {w->ssign(), {513, 465, 47, 20}}};
    for (const auto& [menu, place] : menus) {
        const std::string name = menu->objectName().toStdString();
        EXPECT_EQ(QRect(menu->mapTo(w->frame(), QPoint(0, 0)), menu->size()), place) << name;
        auto every_row_whole = [menu] {
            for (int i = 0; i < menu->row_count(); ++i)
                if (!menu->shows_whole(i))
                    return false;
            return true;
        };
        EXPECT_TRUE(every_row_whole()) << name;
        menu->resize(place.width() - 1, place.height());
        EXPECT_FALSE(every_row_whole()) << name << " one pixel narrower";
        menu->resize(place.size());
    }
}

// Each control is its own member's; each bound event reaches the handler named after its control.
TEST_F(PdfView, EachControlHasItsMemberAndEachEventItsHandler)
{
    auto* w = open<pdf_view>();
    const std::pair<QWidget*, const char*> members[] = {
        {w->px_0(), "px_0"},          {w->py_3(), "py_3"},           {w->Label7(), "Label7"},
        {w->Label13(), "Label13"},    {w->pdf_file1(), "pdf_file1"}, {w->Label2(), "Label2"},
        {w->Label28(), "Label28"},    {w->Label1(), "Label1"},       {w->Label14(), "Label14"},
        {w->min_lm(), "min_lm"},      {w->max_bm(), "max_bm"},       {w->Label15(), "Label15"},
        {w->Label16(), "Label16"},    {w->GroupBox1(), "GroupBox1"}, {w->Label29(), "Label29"},
        {w->progress1(), "progress1"}};
    for (const auto& [control, name] : members)
        EXPECT_EQ(control->objectName().toStdString(), name);
    EXPECT_EQ(w->Timer1(), w->timer("Timer1"));
    // The unused progress bar is never seen and stays at 0.
    EXPECT_FALSE(w->progress1()->isVisible());
    EXPECT_EQ(w->progress1()->value(), 0);

    w->pdf_view_button()->set_text_color(Qt::red);
    w->pdf_view_button()->on_drag_exit();
    EXPECT_EQ(w->pdf_view_button()->palette().color(QPalette::ButtonText), QColor(Qt::black)) << "a drag leaving";

    // A press on a MAX field selects the rows that hold its value.
    for (int r = 0; r < 3; ++r)
        w->margin_box()->add_row({QString::number(r + 1), r == 1 ? "4.00" : "10.00"});
    w->max_lm()->set_text("10.00");
    QTest::mousePress(w->max_lm(), Qt::LeftButton);
    QTest::mouseRelease(w->max_lm(), Qt::LeftButton);
    EXPECT_EQ(w->margin_box()->selectionModel()->selectedRows().size(), 2);
    w->min_bm()->set_text("99.00");
    EXPECT_FALSE(w->min_bm_MouseDown());
    EXPECT_EQ(w->margin_box()->selectionModel()->selectedRows().size(), 0);

    QImage cell(40, 20, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter p(&cell);
    EXPECT_FALSE(w->margin_box()->on_cell_background_paint(p, 0, 0, QRect(0, 0, 40, 20)));
    p.end();
    EXPECT_EQ(cell.pixelColor(0, 10), QColor(Qt::black)) << "the left edge";
    EXPECT_EQ(cell.pixelColor(20, 0), QColor(Qt::black)) << "the top edge";
    EXPECT_EQ(cell.pixelColor(20, 10), QColor(Qt::white));

    w->script_button()->push(); // does nothing
    EXPECT_FALSE(w->viewing());
}

// Built, the zoom reports its value only when its thumb is released; opening with LIve Zoom
// ticked makes it report while dragged.
TEST_F(PdfView, TheZoomGoesLiveWhenTheWindowOpens)
{
    auto* w = new pdf_view;
    keep(w);
    EXPECT_FALSE(w->zoom()->hasTracking());
    EXPECT_TRUE(w->live()->value());
    w->open();
    EXPECT_TRUE(w->zoom()->hasTracking());
    w->live()->set_value(false);
    EXPECT_FALSE(w->zoom()->hasTracking());
}

// Tab stops in the scroll bars and in Get Range; the view button and the page never take the focus.
TEST_F(PdfView, TheScrollBarsAndGetRangeAreOnTheTabKeysWay)
{
    auto* w = open<pdf_view>();
    for (QWidget* stop : std::initializer_list<QWidget*>{w->hor(), w->ver(), w->get_range()})
        EXPECT_TRUE(stop->focusPolicy() & Qt::TabFocus) << stop->objectName().toStdString();
    for (QWidget* passed : std::initializer_list<QWidget*>{w->pdf_view_button(), w->pdf_canvas()})
        EXPECT_EQ(passed->focusPolicy(), Qt::NoFocus) << passed->objectName().toStdString();
}

TEST_F(PdfView, LoadsTheFileAndFitsItsFirstPage)
{
    const QString pdf = make_pdf(path("a.pdf"), std::vector<pdf_view_test::page>(3));
    auto* w = open_with(pdf);
    EXPECT_EQ(w->pdf_view_button()->text(), "PDF Loaded - 3 pages");
    EXPECT_EQ(w->pdf_page().size(), QSize(1240, 1753)) << "A4 at 150 dpi";
    EXPECT_EQ(w->pdf_canvas()->size(), QSize(325, 459));
    EXPECT_EQ(w->px(0)->text(), "209.97");
    EXPECT_EQ(w->py(0)->text(), "296.84");
    EXPECT_EQ(w->taken_canvas_size(), QSizeF(320, 460)) << "taken as the load began, before page 1 was fitted";
    EXPECT_EQ(w->taken_resolution(), 150);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(w->Frame(i)->isVisible());
    EXPECT_EQ(w->Frame(1)->points(), QLine(w->Frame(0)->points().p2(), w->Frame(2)->points().p1()))
        << "the bottom line joins the left and right ones";
    ASSERT_EQ(w->margin_box()->row_count(), 3);
    EXPECT_EQ(w->margin_box()->cell(2, 0), "3");
    EXPECT_EQ(w->margin_box()->cell(2, 1), "0");
    EXPECT_EQ(w->margin_box()->cell(2, 5), "TOP CENTRE");
    EXPECT_EQ(w->margin_box()->cell(2, 6), "");
    EXPECT_EQ(core::view_margins_1, QList<double>(3, 0.0));
    EXPECT_EQ(core::view_page_align, QStringList(3, "TOP CENTRE"));
    EXPECT_EQ(core::view_file, pdf);
    vexa_test::save_screenshot(w->frame(), "pdf_view_window");

    // A one-page file in its place: its own table, and the singular caption.
    const QString one = make_pdf(path("one.pdf"), {{300, 600}});
    w->view_res()->set_text("3OO");
    w->pdf_view_button_DropObject({one});
    EXPECT_EQ(w->taken_canvas_size(), QSizeF(325, 459)) << "the size the last page's fit left";
    EXPECT_EQ(w->taken_resolution(), 3) << "the number the text begins with";
    w->view_res()->set_text("150");
    w->go_button()->push();
    ASSERT_TRUE(wait_for_page(w, 1));
    EXPECT_EQ(w->pdf_view_button()->text(), "PDF Loaded - 1 page");
    EXPECT_EQ(w->pdf_canvas()->size(), QSize(230, 460)) << "the height limits";
    w->view_res()->set_text("300");
    press(w, 100, 300, 600);
    EXPECT_EQ(w->taken_canvas_size(), QSizeF(230, 460)) << "taken again at the press";
    EXPECT_EQ(w->taken_resolution(), 300);
    w->view_res()->set_text("150");
    EXPECT_EQ(w->margin_box()->row_count(), 1);
    EXPECT_EQ(core::view_file, one);
    w->close();
    EXPECT_FALSE(core::open_windows.contains("pdf_view"));
    EXPECT_EQ(core::view_file, one) << "the table outlives the window";
}

TEST_F(PdfView, TheTitleAndTheFileNameFieldStayAsOpenedWhateverIsLoaded)
{
    const QString pdf = make_pdf(path("a_ups.pdf"), std::vector<pdf_view_test::page>(2));
    const QString one = make_pdf(path("one.pdf"), {{300, 600}});
    // An output the desktop cannot show opens here; then a drop on the button, one on the
    // canvas, and a file that cannot be shown.
    toolkit::own_pdf_viewer() = [](const QString& file) { return pdftools::pdf_view_instance()->load(file, true); };
    answers.viewer_result = false;
    toolkit::show_output(pdf);
    toolkit::own_pdf_viewer() = nullptr;
    auto* w = ui::existing_instance<pdf_view>();
    ASSERT_TRUE(w);
    keep(w);
    ASSERT_TRUE(wait_for_page(w, 1));
    std::ofstream(path("bad.pdf").toStdString()) << "not a PDF";
    struct step {
        const char* how;
        std::function<void()> load;
    };
    for (const step& s : std::initializer_list<step>{
             {"shown as an output", [] {}},
             {"dropped on the button", [&] { w->pdf_view_button_DropObject({one}); }},
             {"dropped on the canvas", [&] { w->pdf_canvas_DropObject({pdf}); }},
             {"not a PDF", [&] { EXPECT_FALSE(w->load(path("bad.pdf"), true)); }}}) {
        s.load();
        EXPECT_EQ(w->frame()->windowTitle(), "PDF VIEW") << s.how;
        EXPECT_EQ(w->text_field("pdf_file1")->text(), "") << s.how;
        EXPECT_EQ(w->text_field("pdf_file1")->toolTip(), "") << s.how;
    }
}

TEST_F(PdfView, ButtonsThePageFieldAndKeysNavigate)
{
    const QString pdf = make_pdf(path("a.pdf"), std::vector<pdf_view_test::page>(5, pdf_view_test::page{200, 300}));
    auto* w = open_with(pdf);
    struct step {
        const char* what;
        std::function<void()> act;
        int page;
        const char* field;
    };
    const step steps[] =
        {
            {">", [w] { w->next_button()->push(); }, 2, "2"},
            {">>", [w] { w->last_button()->push(); }, 5, "5"},
            {"> on the last page", [w] { w->next_button()->push(); }, 5, "5"},
            {"<", [w] { w->Prev_button()->push(); }, 4, "4"},
            {"<<", [w] { w->first_button()->push(); }, 1, "1"},
            {"< on the first page", [w] { w->Prev_button()->push(); }, 1, "1"},
            {"3.7 and GO",
             [w] {
        w->page_field()->set_text("3.7");
        w->go_button()->push();
             },
             3, "3.7"},
            {"> from 3.7", [w] { w->next_button()->push(); }, 4, "4.7"},
            // Return goes to the typed page as the key comes up.
            {"0 and Return pressed",
             [w] {
        w->page_field()->set_text("0");
        QTest::keyPress(w->page_field(), Qt::Key_Return);
             },
             4, "0"},
            {"Return released", [w] { QTest::keyRelease(w->page_field(), Qt::Key_Return); }, 1, "1"},
               {"999 and GO",
                [w] {
        w->page_field()->set_text("999");
        w->go_button()->push();
                },
                5, "5"},
        {"letters and GO",
         [w] {
        w->page_field()->set_text("abc");
        w->go_button()->push();
         },
         1, "1"},
        // The buttons are the way through the pages: no key of the window pages.
        {"Page Down", [w] { QTest::keyClick(w->frame(), Qt::Key_PageDown); }, 1, "1"},
        {"Ctrl+End", [w] { QTest::keyClick(w->frame(), Qt::Key_End, Qt::ControlModifier); }, 1, "1"},
        };
    w->frame()->activateWindow();
    for (const step& s : steps) {
        s.act();
        EXPECT_TRUE(wait_for_page(w, s.page)) << s.what;
        EXPECT_EQ(w->page_field()->text(), s.field) << s.what;
    }
    // Return goes to the page typed when the key is released, not while it is held.
    w->page_field()->set_text("2");
    QTest::keyPress(w->page_field(), Qt::Key_Return);
    EXPECT_FALSE(w->waiting_for_page());
    QTest::keyRelease(w->page_field(), Qt::Key_Return);
    EXPECT_TRUE(wait_for_page(w, 2));
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(PdfView, ZoomSetsScrollRangesAndRendersNothing)
{
    auto* w = open_with(make_pdf(path("a.pdf"), {pdf_view_test::page{}}));
    const int rendered = w->rendered_pages();
    struct zoom_case {
        int zoom, hor, ver;
    };
    for (const zoom_case& z :
         {zoom_case{200, 310, 438}, zoom_case{250, 372, 525}, zoom_case{1000, 558, 788}, zoom_case{100, 0, 0}}) {
        w->zoom()->set_value(z.zoom);
        EXPECT_EQ(w->hor()->maximum(), z.hor) << z.zoom;
        EXPECT_EQ(w->hor()->minimum(), -z.hor) << z.zoom;
        EXPECT_EQ(w->ver()->maximum(), z.ver) << z.zoom;
        EXPECT_EQ(w->ver()->minimum(), -z.ver) << z.zoom;
    }
    EXPECT_EQ(w->rendered_pages(), rendered) << "zoom only repaints";
}

TEST_F(PdfView, ABadResolutionKeepsThePictureAndSaysWhy)
{
    auto* w = open_with(make_pdf(path("a.pdf"), {pdf_view_test::page{}}));
    const QImage before = w->pdf_page();
    qsizetype told = 0;
    for (const char* res : {"0", "abc", "-150"}) {
        w->view_res()->set_text(res);
        w->go_button()->push();
        EXPECT_EQ(answers.messages().size(), ++told) << res;
        EXPECT_EQ(answers.messages().last(), "Please enter a resolution greater than 0.");
        EXPECT_EQ(w->pdf_page(), before) << res;
    }
    // A resolution beyond what a picture can hold still shows the page, within the limit.
    w->view_res()->set_text("100000");
    w->go_button()->push();
    ASSERT_TRUE(wait_until([w, &before] { return w->pdf_page() != before; }));
    EXPECT_TRUE(answers.messages().last().startsWith("This page is too large to show at 100000 dpi"))
        << answers.messages().last().toStdString();
    w->view_res()->set_text("300");
    w->go_button()->push();
    ASSERT_TRUE(wait_until([w] { return w->pdf_page().width() == 2480; }));
    EXPECT_EQ(w->pdf_canvas()->size(), QSize(325, 459)) << "the fit does not change with the resolution";
    EXPECT_EQ(w->px(0)->text(), "209.97");
}

TEST_F(PdfView, DamagedAndProtectedFilesGiveOneClearMessage)
{
    QFile broken(path("broken.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.4\nthis is not a PDF file\n");
    broken.close();
    const QString plain = make_pdf(path("plain.pdf"), {pdf_view_test::page{}});
    const auto r = vexa_test::run_command(
        {"qpdf", "--encrypt", "secret", "owner", "256", "--", plain.toStdString(), path("locked.pdf").toStdString()});
    ASSERT_EQ(r.exit_code, 0);

    auto* w = open<pdf_view>();
    qsizetype told = 0;
    for (const QString& file : {path("broken.pdf"), path("locked.pdf")}) {
        EXPECT_FALSE(w->load(file, true));
        ASSERT_EQ(answers.messages().size(), ++told) << file.toStdString();
        EXPECT_TRUE(answers.messages().last().contains("damaged or protected by a password"));
        EXPECT_FALSE(w->viewing());
        EXPECT_FALSE(w->next_button()->isEnabled());
        EXPECT_EQ(w->pdf_view_button()->text(), "Select PDF");
    }
    // A good file afterwards shows as usual.
    w->pdf_canvas_DropObject({plain});
    EXPECT_TRUE(wait_for_page(w, 1));
}

// A file read only by repairing it is shown as repaired, and the user is told so once each
// time it is opened, however many of its pages are shown; a sound file, or damage read past
// without rebuilding anything, gives no word; a file that cannot be read at all keeps its
// own message.
TEST_F(PdfView, AFileReadOnlyByRepairIsToldOnceEachTimeItIsOpened)
{
    const QString file = path("job.pdf");
    const QString warning =
        "WARNING : job.pdf was damaged and has been repaired: parts of it may be missing from what is shown.";
    auto* w = open<pdf_view>();
    for (const vexa_test::damaged_pdf& d : vexa_test::repairable_damages(dir / "work")) {
        SCOPED_TRACE(d.name);
        std::ofstream(file.toStdString(), std::ios::binary | std::ios::trunc) << d.pdf;
        for (int opening = 1; opening <= 2; ++opening) {
            const qsizetype before = answers.messages().size();
            w->pdf_canvas_DropObject({file});
            ASSERT_TRUE(wait_for_page(w, 1)) << opening;
            ASSERT_EQ(w->page_count(), 3) << opening;
            for (int page = 2; page <= 3; ++page) {
                w->next_button()->push();
                ASSERT_TRUE(wait_for_page(w, page)) << opening;
            }
            EXPECT_EQ(answers.messages().mid(before), d.repaired ? QStringList{warning} : QStringList{}) << opening;
        }
    }
    // What the engine's tools cannot repair (no trailer, no table, a cross-reference stream
    // that cannot be found) the renderer can, by finding the file's objects: shown, and told.
    for (const std::string& pdf : vexa_test::unrepairable_damages(dir / "work")) {
        std::ofstream(file.toStdString(), std::ios::binary | std::ios::trunc) << pdf;
        const qsizetype before = answers.messages().size();
        w->pdf_canvas_DropObject({file});
        ASSERT_TRUE(wait_for_page(w, 1));
        EXPECT_EQ(answers.messages().mid(before), QStringList{warning});
    }
    // A header and no object after it: nothing to show.
    std::ofstream(file.toStdString(), std::ios::binary | std::ios::trunc) << "%PDF-1.4\nthese bytes are no PDF file's\n";
    const qsizetype before = answers.messages().size();
    EXPECT_FALSE(w->load(file, true));
    EXPECT_EQ(answers.messages().mid(before),
              QStringList{"The PDF file job.pdf cannot be shown: it is damaged or protected by a password."});
}

// A page shown without an image the renderer could not draw says so, once each time the
// file is opened; a page drawn whole says nothing.
TEST_F(PdfView, APageShownWithoutWhatCouldNotBeDrawnIsToldOnceEachTimeItIsOpened)
{
    const QString wide = path("wide.pdf"), sound = path("sound.pdf");
    std::ofstream(wide.toStdString(), std::ios::binary)
        << vexa_test::lossy_page(vexa_test::lossy_content::oversized_image);
    std::ofstream(sound.toStdString(), std::ios::binary) << vexa_test::lossy_page(vexa_test::lossy_content::none);
    auto* w = open<pdf_view>();
    const QString warning = "WARNING : page 1 of wide.pdf is shown without what could not be drawn: an image of 70000 "
                            "x 1 pixels is larger than can be drawn (at most 65536 pixels a side).";
    for (int opening = 1; opening <= 2; ++opening) {
        const qsizetype before = answers.messages().size();
        w->pdf_canvas_DropObject({wide});
        ASSERT_TRUE(wait_for_page(w, 1)) << opening;
        EXPECT_EQ(answers.messages().mid(before), QStringList{warning}) << opening;
    }
    const qsizetype before = answers.messages().size();
    w->pdf_canvas_DropObject({sound});
    ASSERT_TRUE(wait_for_page(w, 1));
    EXPECT_TRUE(answers.messages().mid(before).isEmpty()) << answers.messages().mid(before).join('\n').toStdString();
}

// The page is sized by its crop box as it is given, also where it reaches past the media
// box; one under a point wide (or none) gives way to the media box, wherever the crop box
// is set; a quarter turn swaps the sides.
TEST_F(PdfView, APageIsSizedByItsCropBoxOrByItsMediaBoxWhenTheCropBoxIsUnderAPoint)
{
    const struct {
        const char* pages;  // the page tree node's own entries
        const char* page;   // the page's entries
        QSize picture;      // at 150 dpi
    } cases[] = {
        {"", "/MediaBox [0 0 200 300] /CropBox [0 0 0.5 0.5]", {416, 625}},
        {"", "/MediaBox [0 0 200 300] /CropBox [20 20 20.5 280]", {416, 625}},
        {"/CropBox [0 0 0.5 0.5]", "/MediaBox [0 0 200 300]", {416, 625}},
        {"", "/MediaBox [0 0 200 300] /CropBox [0 0 0.5 0.5] /Rotate 90", {625, 416}},
        {"", "/MediaBox [0 0 200 300] /CropBox [0 0 0.5 0.5] /Rotate 180", {416, 625}},
        {"", "/MediaBox [0 0 200 300]", {416, 625}},
        {"", "/MediaBox [0 0 200 300] /CropBox [10 10 110 60]", {208, 104}},
        {"", "/MediaBox [0 0 200 300] /CropBox [0 0 1 300]", {2, 625}},
        {"/MediaBox [0 0 200 300]", "/CropBox 5 0 R", {416, 625}},
        {"", "/MediaBox [0 0 200 300] /CropBox [0 0 300 200]", {625, 416}},
        {"", "/MediaBox [0 0 200 300] /CropBox [0 0 300 200] /Rotate 90", {416, 625}},
        {"", "/MediaBox [0 0 200 300] /CropBox [199.5 100 500 200]", {626, 208}},
    };
    auto* w = open<pdf_view>();
    int n = 0;
    for (const auto& c : cases) {
        const std::string content = "0 g 0 0 200 300 re f";
        const QString pdf = path(QString("crop%1.pdf").arg(++n));
        std::ofstream(pdf.toStdString(), std::ios::binary) << vexa_test::classic_pdf(
            {"<< /Type /Catalog /Pages 2 0 R >>",
             std::string("<< /Type /Pages /Kids [3 0 R] /Count 1 ") + c.pages + " >>",
             std::string("<< /Type /Page /Parent 2 0 R /Contents 4 0 R ") + c.page + " >>",
             "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
             "[0 0 0.5 0.5]"});
        w->pdf_canvas_DropObject({pdf});
        ASSERT_TRUE(wait_for_page(w, 1)) << c.page;
        EXPECT_EQ(w->pdf_page().size(), c.picture) << c.pages << c.page;
        EXPECT_EQ(qGray(w->pdf_page().pixel(0, w->pdf_page().height() / 2)), 0)
            << "the page's ink is shown: " << c.page;
    }
}

TEST_F(PdfView, AHugePageIsRenderedWithinThePixelCap)
{
    const QString pdf = make_pdf(path("huge.pdf"), {{14400, 14400}});
    auto* w = open<pdf_view>();
    w->view_res()->set_text("300");
    w->pdf_canvas_DropObject({pdf});
    ASSERT_TRUE(wait_for_page(w, 1));
    const QSize size = w->pdf_page().size();
    EXPECT_LE(double(size.width()) * size.height(), pdftools::view_pixel_cap);
    EXPECT_GT(double(size.width()) * size.height(), 0.9 * pdftools::view_pixel_cap) << "as large as the cap allows";
    EXPECT_LT(w->picture_dpi(), 300);
    EXPECT_EQ(answers.messages().size(), 1) << "told once that the resolution was lowered";
    EXPECT_NEAR(w->px(0)->text().toDouble(), 5080, 25.4 / w->picture_dpi())
        << "the paper size is the page's, to a pixel, whatever the resolution";
}

TEST_F(PdfView, PagingThroughAThousandPagesNeverBlocksTheWindow)
{
    // Pages that take the renderer a while: a grid of small shapes.
    pdf_view_test::page busy{200, 300, [](engine::pdf_engine& pdf) {
                                 pdf.set_fill_color({0.2, 0.4, 0.8});
                                 for (int i = 0; i < 30; ++i)
                                     for (int j = 0; j < 40; ++j)
                                         pdf.circle(5 + 6.5 * i, 5 + 7.2 * j, 2.5, engine::paint::fill);
                             }};
    // One page made, repeated a thousand times by qpdf.
    const QString one = make_pdf(path("one.pdf"), {busy});
    const QString pdf = path("long.pdf");
    QStringList repeated;
    for (int i = 0; i < 1000; ++i)
        repeated.append("1");
    const auto made = vexa_test::run_command(
        {"qpdf", "--empty", "--pages", one.toStdString(), repeated.join(',').toStdString(), "--", pdf.toStdString()});
    ASSERT_EQ(made.exit_code, 0);
    auto* w = open_with(pdf);
    ASSERT_EQ(w->page_count(), 1000);
    int answered = 0, returned_before_render = 0;
    for (int page = 2; page <= 1000; ++page) {
        w->next_button()->push();
        if (w->waiting_for_page())
            ++returned_before_render;
        // The window answers the next event at once, whatever the renderer is doing.
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        if (wait_until([&] { return fired; }))
            ++answered;
    }
    EXPECT_EQ(answered, 999);
    EXPECT_GT(returned_before_render, 0) << "the buttons return before their page is rendered";
    ASSERT_TRUE(wait_for_page(w, 1000));
    EXPECT_EQ(w->page_field()->text(), "1000");
    EXPECT_EQ(w->pdf_page().size(), QSize(416, 625));
    EXPECT_LT(w->rendered_pages(), 1000) << "pages passed by quickly are not all rendered";
}

TEST_F(PdfView, HelpAndTheStartButtonOpenIt)
{
    auto* w = open<pdf_view>();
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* help = dialogs::open_help_window("help_variable_data")) {
            title = help->frame()->windowTitle();
            help->close();
        }
    });
    w->help_button_Action();
    EXPECT_FALSE(title.isEmpty());
    w->close();
    flush();

    toolkit::clear_tools();
    pdftools::register_pdftools_tools();
    ASSERT_TRUE(start::has_tool_button("pdf_view"));
    bool listed = false;
    QTimer::singleShot(0, [&] {
        listed = core::open_windows.contains("pdf_view");
        if (auto* shown = ui::existing_instance<pdf_view>())
            shown->close();
    });
    start::open_tool("pdf_view");
    EXPECT_TRUE(listed);
    EXPECT_FALSE(core::open_windows.contains("pdf_view"));
}

} // namespace

// The manual imposition window: its form and start state, loading a PDF into the page
// grid, placing and dragging pages with synthesised mouse events, the layout file through
// its dialogs, the sheet editor's drawing, the written output, and the MANUAL button.
#include "ups_test_util.h"

#include "nup_writer_test_support.h"

#include "common/cell_hairlines.h"
#include "common/damaged_pdfs.h"
#include "common/screenshots.h"
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"
#include "imposition/manual/manual_window.h"
#include "pdftools/page_view_queue.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"

using imposition::manual;
using ups_test::ups_window_test;

namespace {

// PDF coordinates are points, 72 to the inch, while the window counts in millimetres, so probes
// into written files are scaled by this factor. The 320 mm sheet width becomes 320 * 72 / 25.4 =
// 907.09 points.
constexpr double pt_per_mm = 72.0 / 25.4;

// Holds the steps the tests share: making an input, loading it through the button, and sending the
// mouse events a user would cause. Dialogs are answered from the queues in `answers`, so a test
// has to queue an answer before the push that asks for it, and reads afterwards from the same
// object what the user was told.
class manual_window_test : public ups_window_test {
protected:
    // The input goes into the test's `data` folder, and the window writes its output beside the
    // input, so a test that loads "a5.pdf" finds the result as `data / "a5_manual.pdf"`.
    QString make_input(const char* name, int pages)
    {
        return nup_test::qpath(nup_test::make_a5_input(data / name, pages));
    }
    // Opens the window and loads `input` through the action button's open dialog.
    manual* open_loaded(const QString& input)
    {
        manual* w = open<manual>();
        // The answer has to be waiting before the push, because the dialog is asked for and
        // answered inside it. In a window with no document the button loads one; pushing it again
        // after this writes the output.
        answers.open_answers.push_back({input});
        w->action_button()->push();
        return w;
    }
    // A click in a cell of the page grid, as the user makes it.
    static void click_cell(manual* w, int row, int column)
    {
        // A cell's rectangle is given in viewport coordinates, so the cell is scrolled into view
        // before the rectangle is taken. Without that, a click on row 499 of a long list, or on a
        // column beyond the grid's width, would land outside the viewport and reach no cell.
        ui::list_box* list = w->page_details();
        list->scrollToItem(list->item(row, column));
        const QRect cell = list->visualItemRect(list->item(row, column));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // How often the preview is painted while `command` runs and the events it posts are
    // handled.
    static int preview_paints(manual* w, const std::function<void()>& command)
    {
        // The preview's paint callback is replaced by one that counts and then calls the original,
        // so the picture is still drawn as usual. The original is held by copy, since the member
        // it came from is overwritten on the next line.
        int paints = 0;
        const auto paint = w->sheets()->on_paint;
        w->sheets()->on_paint = [&paints, paint](QPainter& p) {
            ++paints;
            paint(p);
        };
        // Paints still pending from earlier steps are handled here and then taken out of the
        // count, so that what is returned belongs to `command` alone.
        QApplication::processEvents();
        paints = 0;
        command();
        // A widget's update request only posts a paint event. Without handling events once more, a
        // command that asks for a redraw would be counted as painting nothing.
        QApplication::processEvents();
        // The counting callback refers to the local `paints`, so it has to be taken off again
        // before the function returns; a later paint would otherwise write to a variable that is
        // gone.
        w->sheets()->on_paint = paint;
        return paints;
    }
    static void press(QWidget* target, int x, int y)
    {
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(x, y));
    }
    // A move changes no button but happens with one held, so the event names no button as its
    // cause and the left one as down, which is what makes it a drag. It follows a `press` on the
    // same widget, and `sendEvent` delivers it before returning, so a test may look at the table
    // on the next line.
    static void drag_to(QWidget* target, int x, int y)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), target->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    static void release(QWidget* target, int x, int y)
    {
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(x, y));
    }
    static QString read_text(const QString& path)
    {
        // A file that cannot be opened gives a null string, which compares equal to an empty one.
        // The bytes are read without text translation, so line ends are compared as they stand in
        // the file.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(manual_window_test, opens_in_millimetres_and_leaves_the_program_unit_as_it_is)
{
    // The program's unit is set to inches before the window opens, so the millimetre texts below
    // can come only from the window's own choice, and a window that changed the shared preference
    // would show in the check after opening and again after closing.
    core::pref_unit = "in";
    manual* w = open<manual>();
    EXPECT_TRUE(w->build_problems().isEmpty()) << w->build_problems().join('\n').toStdString();
    EXPECT_EQ(ui::check_layout(*w).join("\n").toStdString(), "");
    vexa_test::save_screenshot(w->frame(), "manual_window");
    EXPECT_EQ(core::pref_unit, "in"); // the window converts into millimetres itself
    EXPECT_EQ(w->action_button()->text(), "Impose Pages");
    // The margins follow from the sizes, with the print area in the middle of the sheet: (320 -
    // 315) / 2 = 2.50 at the left and right, (475 - 450) / 2 = 12.50 at the top and bottom.
    const std::pair<const char*, const char*> texts[] = {
        {"sh_wd", "320.00"},  {"sh_ht", "475.00"},     {"prt_wd", "315.00"},       {"prt_ht", "450.00"},
        {"left_m", "2.50"},   {"top_m", "12.50"},      {"right_m", "2.50"},        {"bottom_m", "12.50"},
        {"bleed", "0.00"},    {"bleed_offset", "1.00mm"}, {"sheet_no", "1"},       {"times", "1"},
        {"every", ""},        {"shift_amt", "1.00"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(w->field(name)->text(), text) << name;
    // The copy count beside the page list runs out to the tab panel's right edge.
    QWidget* times = w->field("times");
    // The field's position is mapped into the frame, since its own geometry counts from its parent
    // widget. Its right edge comes to 806 + 40 = 846.
    EXPECT_EQ(QRect(times->mapTo(w->frame(), QPoint(0, 0)), times->size()), QRect(806, 257, 40, 22));
    EXPECT_EQ(w->label("copyright_label")->text(), "(c) notice");
    EXPECT_EQ(w->popup("set_names")->text(), "None");
    EXPECT_EQ(w->popup("PopupMenu1")->text(), "Reorder");
    EXPECT_TRUE(w->box("cut_mark")->value());
    // X, Y and Scale lie beyond the grid's width, behind the bar across that opening gives it.
    EXPECT_EQ(w->page_details()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Only the bar across is switched on; the columns keep the widths the form gives them.
    EXPECT_EQ(w->page_details()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    ui::list_box* grid = w->page_details();
    QStringList widths;
    for (int column = 0; column < grid->columnCount(); ++column)
        widths << QString::number(grid->horizontalHeader()->sectionSize(column));
    EXPECT_EQ(widths.join(','), "40,60,60,45,35,60,60,60");
    // The user sizes no column of the grid.
    for (int column = 0; column < grid->columnCount(); ++column)
        EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(column), QHeaderView::Fixed) << column;
    EXPECT_FALSE(w->push_button("script_button")->isVisible());
    // The default sheet of 320 x 475 mm fills the preview's 320 x 475 pixels exactly, so one pixel
    // stands for one millimetre. Many mouse positions in the tests below rest on this.
    EXPECT_DOUBLE_EQ(w->zoom(), 1.0);
    // The editor keeps the sheet's proportions within 320 x 475 pixels.
    struct sheet_case {
        const char *width, *height;
        double zoom;
        QSize canvas;
    };
    // The scale is the smaller of 320 / width and 475 / height: for 210 x 297 it is the smaller of
    // 1.524 and 1.599. Pixel sizes are cut, not rounded, so 297 * 320 / 210 = 452.57 gives 452.
    // For 308 the product with 320 / 308 falls just short of 320 in floating point, hence 319.
    const sheet_case sheets[] = {
        {"640", "475", 0.5, {320, 237}},        {"320", "950", 0.5, {160, 475}},
        {"210", "297", 320.0 / 210, {320, 452}}, {"308", "400", 320.0 / 308, {319, 415}},
        {"640", "400", 0.5, {320, 200}},
    };
    // Width and height are typed one after the other and the preview follows each change, so
    // between the two lines it briefly shows a mixed sheet. The checks look at the state after
    // both.
    for (const sheet_case& c : sheets) {
        w->field("sh_wd")->set_text(c.width);
        w->field("sh_ht")->set_text(c.height);
        EXPECT_DOUBLE_EQ(w->zoom(), c.zoom) << c.width;
        EXPECT_EQ(w->sheets()->size(), c.canvas) << c.width;
        EXPECT_EQ(w->find("Rectangle1")->widget()->size(), c.canvas + QSize(2, 2)) << c.width;
    }
    // A side of 0 leaves the preview no height (or width) and its frame 2 pixels; with
    // both sides 0, or a negative side, the last scale stays.
    struct flat_case {
        const char *width, *height;
        double zoom;
        QSize canvas;
    };
    // The order of these rows matters, because a size that gives no new scale leaves what the row
    // before set. The empty width counts as 0 and gives 475 / 400 from the height alone; the two
    // rows after it expect that same scale and the same 0 x 475 canvas again.
    const flat_case flats[] = {
        {"640", "0", 0.5, {320, 0}},
        {"", "400", 475.0 / 400, {0, 475}},
        {"0", "0", 475.0 / 400, {0, 475}},
        {"-100", "400", 475.0 / 400, {0, 475}},
    };
    // The preview has to cope with each half-typed state on the way: going from the third row to
    // the fourth, the width is already -100 while the height is still 0.
    for (const flat_case& c : flats) {
        w->field("sh_wd")->set_text(c.width);
        w->field("sh_ht")->set_text(c.height);
        EXPECT_DOUBLE_EQ(w->zoom(), c.zoom) << c.width << " x " << c.height;
        EXPECT_EQ(w->sheets()->size(), c.canvas) << c.width << " x " << c.height;
        EXPECT_EQ(w->find("Rectangle1")->widget()->size(), c.canvas + QSize(2, 2)) << c.width;
    }
    w->close();
    flush();
    EXPECT_EQ(core::pref_unit, "in");
}

// Files are taken by the action button alone; the sheet preview takes no drop.
// Each control of the form is reached through the window's accessor of its name.
TEST_F(manual_window_test, every_control_has_an_accessor_of_its_name)
{
    // The accessors and the lookup by name have to lead to the same object, not just to controls
    // that look alike. A control added to the form needs its row in this table to be covered.
    manual* w = open<manual>();
    const std::pair<const char*, ui::control*> accessors[] = {
        {"TabPanel1", w->TabPanel1()},
        {"right_m", w->right_m()},
        {"pdf_file", w->pdf_file()},
        {"Label1", w->Label1()},
        {"Label11", w->Label11()},
        {"set_names", w->set_names()},
        {"Label33", w->Label33()},
        {"cut_mark", w->cut_mark()},
        {"sh_ht", w->sh_ht()},
        {"sh_wd", w->sh_wd()},
        {"Label32", w->Label32()},
        {"Rectangle1", w->Rectangle1()},
        {"sheet_no", w->sheet_no()},
        {"navigate", w->navigate()},
        {"Label12", w->Label12()},
        {"del_button", w->del_button()},
        {"below", w->below()},
        {"above", w->above()},
        {"bleed", w->bleed()},
        {"Label13", w->Label13()},
        {"bleed_offset", w->bleed_offset()},
        {"Label14", w->Label14()},
        {"g_x", w->g_x()},
        {"Label15", w->Label15()},
        {"g_y", w->g_y()},
        {"Label16", w->Label16()},
        {"auto_fill_sheet", w->auto_fill_sheet()},
        {"loc_x", w->loc_x()},
        {"Label34", w->Label34()},
        {"loc_y", w->loc_y()},
        {"Label17", w->Label17()},
        {"auto_fill_pages", w->auto_fill_pages()},
        {"add_button", w->add_button()},
        {"new_button", w->new_button()},
        {"lside", w->lside()},
        {"rside", w->rside()},
        {"back_side", w->back_side()},
        {"auto_fill", w->auto_fill()},
        {"prt_ht", w->prt_ht()},
        {"prt_wd", w->prt_wd()},
        {"Label35", w->Label35()},
        {"left_m", w->left_m()},
        {"lm_label", w->lm_label()},
        {"bottom_m", w->bottom_m()},
        {"bm_label", w->bm_label()},
        {"free", w->free()},
        {"hor_shift", w->hor_shift()},
        {"ver_shift", w->ver_shift()},
        {"shift_amt", w->shift_amt()},
        {"shift_label", w->shift_label()},
        {"layer", w->layer()},
        {"overlap", w->overlap()},
        {"arbitrary", w->arbitrary()},
        {"top_m", w->top_m()},
        {"rep_button", w->rep_button()},
        {"sort_order", w->sort_order()},
        {"all_label", w->all_label()},
        {"centre_page", w->centre_page()},
        {"duplex", w->duplex()},
        {"times", w->times()},
        {"PushButton2", w->PushButton2()},
        {"PushButton3", w->PushButton3()},
        {"PushButton4", w->PushButton4()},
        {"every", w->every()},
        {"PopupMenu1", w->PopupMenu1()},
        {"help_button", w->help_button()},
        {"copyright_label", w->copyright_label()},
        {"script_button", w->script_button()},
        {"Timer1", w->Timer1()},
        {"PushButton1", w->PushButton1()},
        {"page_details", w->page_details()},
        {"sheets", w->sheets()},
        {"action_button", w->action_button()},
    };
    for (const auto& [name, control] : accessors) {
        // Null is checked apart from the comparison below, because an accessor and a lookup that
        // both gave null would count as equal there.
        EXPECT_NE(control, nullptr) << name;
        EXPECT_EQ(control, w->find(name)) << name;
    }
    // The unit labels share one name and are told apart by an index, so they are checked here and
    // not in the table. An index past the end gives null rather than reading beyond the array.
    EXPECT_NE(w->unit_label(0), nullptr);
    EXPECT_NE(w->unit_label(1), nullptr);
    EXPECT_NE(w->unit_label(0), w->unit_label(1));
    EXPECT_EQ(w->unit_label(2), nullptr) << "the array has two elements";
}

TEST_F(manual_window_test, only_the_action_button_takes_dropped_files)
{
    // The drag carries the URL of a real PDF, so a refusal comes from the widget it is offered to
    // and not from an unusable file.
    const QString input = make_input("dropped.pdf", 2);
    manual* w = open<manual>();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(input)});
    struct drop_case {
        QWidget* target;
        bool taken;
    };
    for (const drop_case& c : {drop_case{w->sheets(), false}, drop_case{w->action_button(), true}}) {
        const QPoint at = c.target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        // A drag-enter event starts out ignored and counts as accepted only when a receiver says
        // so. Qt also offers it to the parent widgets when the target does not take it, so the
        // false expected for the preview means that no parent takes the file in its place.
        QCoreApplication::sendEvent(c.target, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken) << c.target->objectName().toStdString();
    }
}

// Every row of the page grid shows its black hairline along the top and the left edge,
// the selected row too.
TEST_F(manual_window_test, the_page_grid_rows_show_their_hairlines_selected_or_not)
{
    manual* w = open_loaded(make_input("a5.pdf", 3));
    ASSERT_EQ(w->page_details()->row_count(), 3);
    vexa_test::expect_hairlines_on_every_row(w->page_details(), 1);
    EXPECT_FALSE(w->page_details()->showGrid()) << "the cells' own lines are the page grid's only grid";
}

// Follows one page from the grid click through two drags at different scales to the written PDF.
// The table is the common ground: the mouse writes millimetres into it, the position fields repeat
// them, and the output has to show the page at the same numbers.
TEST_F(manual_window_test, a_page_picked_in_the_grid_is_placed_dragged_and_written_where_the_editor_shows_it)
{
    const QString input = make_input("a5.pdf", 4);
    manual* w = open_loaded(input);
    ASSERT_EQ(w->page_details()->row_count(), 4);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_width), "148");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_height), "210");
    EXPECT_EQ(w->action_button()->text(), "Create PDF");

    // A click in the grid puts the page on the sheet shown; the editor gives its place.
    click_cell(w, 0, imposition::col_page);
    // Being on a sheet and having a place on it are separate: the click fills the sheet cell,
    // while X stays empty until the pointer or the position fields give it a value.
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_sheet), "1");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "");
    ui::canvas* sheet = w->sheets();
    // A press puts the page's corner at the pointer (zoom 1: a pixel is a millimetre).
    press(sheet, 50, 300);
    release(sheet, 50, 300);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "50");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_y), "300");
    EXPECT_EQ(w->field("loc_x")->text(), "50.00");
    // A drag from (60, 290) to (110, 330) moves it 50 mm across and 40 mm down from
    // where the press put it.
    press(sheet, 60, 290);
    // The drag goes in two steps, so that a window which added the whole travel from the press
    // again at the second step would end beyond (110, 330).
    drag_to(sheet, 85, 310);
    drag_to(sheet, 110, 330);
    release(sheet, 110, 330);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "110");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_y), "330");
    EXPECT_EQ(w->field("loc_x")->text(), "110.00");
    EXPECT_EQ(w->field("loc_y")->text(), "330.00");

    // On a smaller scale the same travel is a longer way on the sheet: 10 pixels
    // across and 5 up are 20 mm and 10 mm.
    w->field("sh_wd")->set_text("640");
    w->field("sh_ht")->set_text("950");
    // The 640 x 950 mm sheet is shown at 0.5 pixels per millimetre, so pixel (50, 170) is the
    // point (100, 340) mm. Ending at (60, 165) gives (120, 330).
    press(sheet, 50, 170);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "100");
    drag_to(sheet, 60, 165);
    release(sheet, 60, 165);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "120");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_y), "330");
    // The sheet goes back to its first size before the output is written. The page keeps its place
    // in millimetres, so it now stands at (120, 330) on a 320 x 475 sheet.
    w->field("sh_wd")->set_text("320.00");
    w->field("sh_ht")->set_text("475.00");

    // The repaint is done at once rather than posted, so the screenshot shows the page in its
    // final place.
    sheet->repaint();
    vexa_test::save_screenshot(w->frame(), "manual_window_placed");

    w->action_button()->push();
    ASSERT_EQ(answers.messages(), QStringList{"a5_manual.pdf Created."});
    const auto out = data / "a5_manual.pdf";
    EXPECT_TRUE(nup_test::qpdf_clean(out));
    // Page 1 covers x 120..268 mm and 120..330 mm below the sheet's top.
    const nup_test::image img = nup_test::render(out, 1);
    // The table counts Y downwards from the sheet's top and PDF counts upwards from the bottom, so
    // a height y below the top is probed at `sh` minus y.
    const double sh = 475 * pt_per_mm;
    // The first probe is the middle of the page, 120 + 74 = 194 across and 330 - 105 = 225 down.
    // The four white ones lie 4 mm outside its edges, so a shift of more than that in any
    // direction shows.
    EXPECT_TRUE(nup_test::near(img.at(194 * pt_per_mm, sh - 225 * pt_per_mm), nup_test::page_rgb(1)));
    EXPECT_TRUE(nup_test::is_white(img.at(116 * pt_per_mm, sh - 225 * pt_per_mm)));
    EXPECT_TRUE(nup_test::is_white(img.at(272 * pt_per_mm, sh - 225 * pt_per_mm)));
    EXPECT_TRUE(nup_test::is_white(img.at(194 * pt_per_mm, sh - 334 * pt_per_mm)));
    EXPECT_TRUE(nup_test::is_white(img.at(194 * pt_per_mm, sh - 116 * pt_per_mm)));
    // The input draws a black marker in its lower-left corner. Finding it 2 mm inside that corner
    // tells a page placed upright from one that is turned or flipped but covers the same
    // rectangle.
    EXPECT_TRUE(nup_test::is_black(img.at(122 * pt_per_mm, sh - 328 * pt_per_mm)));
    EXPECT_EQ(w->action_button()->text(), "Create PDF");
}

// One window goes through saving, clearing, loading, loading with a row selected, and loading
// files that are too long or damaged. `saved` is the reference throughout: a round trip has to
// give it back exactly, and a refused file has to leave the model at it.
TEST_F(manual_window_test, the_layout_file_round_trips_through_its_dialogs_and_bad_ones_change_nothing)
{
    const QString input = make_input("a5.pdf", 4);
    manual* w = open_loaded(input);
    click_cell(w, 2, imposition::col_page);
    press(w->sheets(), 30, 250);
    release(w->sheets(), 30, 250);
    w->box("duplex")->set_value(true);
    const QString layout = QString::fromStdString((data / "layout.txt").string());
    answers.save_answers.push_back(layout);
    // The call log is marked after the PDF was opened, so the loop over the dialogs further down
    // looks at the layout dialogs and leaves the PDF's own open dialog out.
    const std::size_t before_layout_dialogs = answers.calls().size();
    w->push_button("PushButton2")->push();
    const QString saved = read_text(layout);
    EXPECT_EQ(saved, w->model().save_text());
    // The file has twelve lines of settings and then the whole table on one line, cells parted by
    // "~" and rows by "^". The last two settings, both 1 here, are Duplex and the number of
    // sheets. A row reads page, width, height, sheet, turn, X, Y, scale, so the third row stands
    // on sheet 1 at (30, 250) and the others on none.
    EXPECT_TRUE(saved.endsWith("\n1\n1\n1~148~210~~~~~1^2~148~210~~~~~1^3~148~210~1~~30~250~1^4~148~210~~~~~1"));

    // The yes answers NEW's question and lets it clear the rows, so the four rows seen after
    // loading come from the file and are not left over.
    answers.yes_no_answers.push_back(true);
    w->push_button("new_button")->push();
    EXPECT_EQ(w->page_details()->row_count(), 0);
    answers.open_answers.push_back({layout});
    w->push_button("PushButton3")->push();
    ASSERT_EQ(w->page_details()->row_count(), 4);
    EXPECT_EQ(w->page_details()->cell(2, imposition::col_x), "30");
    EXPECT_TRUE(w->box("duplex")->value());
    // Both dialogs are the system's own, with no title of the window's.
    for (std::size_t i = before_layout_dialogs; i < answers.calls().size(); ++i)
        if (answers.calls()[i].kind == "save" || answers.calls()[i].kind == "open") {
            EXPECT_EQ(answers.calls()[i].request.title, "") << answers.calls()[i].kind.toStdString();
            EXPECT_TRUE(answers.calls()[i].request.own_folder) << "the starting folder is the dialog's own";
        }
    // Saving the loaded layout again and comparing the two texts covers the settings too, which
    // the cell checks above do not look at.
    const QString again = QString::fromStdString((data / "again.txt").string());
    answers.save_answers.push_back(again);
    w->push_button("PushButton2")->push();
    EXPECT_EQ(read_text(again), saved);

    // The loaded table replaces the rows with no row selected: Return in the position
    // fields then writes into no row.
    click_cell(w, 1, imposition::col_page);
    // A row has to be selected before loading for the check to mean something: both the list's
    // index and the model's `current_page` must be reset, since either one left at 1 could send
    // the typed X into the new table.
    ASSERT_EQ(w->page_details()->list_index(), 1);
    answers.open_answers.push_back({layout});
    w->push_button("PushButton3")->push();
    EXPECT_EQ(w->page_details()->list_index(), -1);
    EXPECT_EQ(w->model().current_page, -1);
    w->field("loc_x")->set_text("77");
    QTest::keyClick(w->field("loc_x"), Qt::Key_Return);
    EXPECT_EQ(w->model().save_text(), saved);

    // A row's fields after the eighth are passed over.
    {
        const QString longer = QString::fromStdString((data / "longer.txt").string());
        QFile f(longer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Cutting after the last line break keeps the twelve settings lines and puts a single row
        // of ten fields in place of the table. The eighth field is the scale, so "extra" and
        // "more" have no column to go to.
        f.write((saved.left(saved.lastIndexOf('\n') + 1) + "3~148~210~1~90~30~250~1~extra~more").toUtf8());
        f.close();
        answers.open_answers.push_back({longer});
        w->push_button("PushButton3")->push();
        ASSERT_EQ(w->page_details()->row_count(), 1);
        EXPECT_EQ(w->page_details()->cell(0, imposition::col_r), "90");
        EXPECT_EQ(w->page_details()->cell(0, imposition::col_scale), "1");
        // The good layout is loaded again here, because the checks on damaged files below compare
        // the model with `saved` and need it as the starting state.
        answers.open_answers.push_back({layout});
        w->push_button("PushButton3")->push();
        ASSERT_EQ(w->page_details()->row_count(), 4);
    }
    struct bad_layout {
        QString text, message;
    };
    const bad_layout bad[] = {
        {"not a layout", "The layout file is damaged (line 1). Nothing was changed."},
        // A copy cut short within line 12.
        {saved.left(saved.lastIndexOf('\n')), "The layout file is damaged (line 12). Nothing was changed."},
    };
    for (const bad_layout& b : bad) {
        const QString path = QString::fromStdString((data / "bad.txt").string());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.text.toUtf8());
        f.close();
        answers.open_answers.push_back({path});
        w->push_button("PushButton3")->push();
        EXPECT_EQ(answers.messages().last(), b.message);
        // The model and the grid are both checked, because a loader that filled either one before
        // it had read the whole file would leave a mix of old and new values.
        EXPECT_EQ(w->model().save_text(), saved);
        EXPECT_EQ(w->page_details()->cell(2, imposition::col_y), "250");
    }
    // A layout kept for a longer document loads as it stands; the writer names the pages
    // this PDF lacks.
    {
        const QString path = QString::fromStdString((data / "longer_document.txt").string());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The four-page input has no page 9, yet loading says nothing about it: the table is taken
        // as data and is not compared with the open document.
        f.write((saved.left(saved.lastIndexOf('\n') + 1) + "1~148~210~~~~~1^9~148~210~1~~30~250~1").toUtf8());
        f.close();
        const auto told = answers.messages().size();
        answers.open_answers.push_back({path});
        w->push_button("PushButton3")->push();
        EXPECT_EQ(answers.messages().size(), told);
        ASSERT_EQ(w->page_details()->row_count(), 2);
        EXPECT_EQ(w->page_details()->cell(1, imposition::col_page), "9");
    }
}

TEST_F(manual_window_test, a_layout_whose_cells_hold_the_files_separators_is_not_saved)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    click_cell(w, 1, imposition::col_page);
    // A position field takes its text as typed, separators included, so saving is where such a
    // cell has to be caught. Written out, "1^2" would end the row in the middle of X and load as
    // two rows.
    w->field("loc_x")->set_text("1^2");
    QTest::keyClick(w->field("loc_x"), Qt::Key_Return);
    ASSERT_EQ(w->page_details()->cell(1, imposition::col_x), "1^2");
    const QString path = QString::fromStdString((data / "separators.txt").string());
    answers.save_answers.push_back(path);
    w->push_button("PushButton2")->push();
    // The refusal comes before the file is created, so no half-written layout is left behind. Rows
    // are counted from 1 for the user: list row 1 is "row 2" in the message.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_FALSE(answers.messages().isEmpty());
    EXPECT_EQ(answers.messages().last(),
              "The layout cannot be saved: row 2 holds \"~\" or \"^\", which the layout file keeps between cells "
              "and rows.");
}

TEST_F(manual_window_test, a_long_file_loads_at_once_and_takes_the_users_input)
{
    const QString input = make_input("long.pdf", 500);
    manual* w = open_loaded(input);
    ASSERT_EQ(w->page_details()->row_count(), 500);
    // The first, a middle and the last row are placed at X 20, 20 + 249 / 3 = 103 and 20 + 499 / 3
    // = 186, which also has the grid scroll over its whole length. Row 499 stays selected, so the
    // drag below moves that one.
    for (int row : {0, 249, 499}) {
        click_cell(w, row, imposition::col_page);
        press(w->sheets(), 20 + row / 3, 250);
        release(w->sheets(), 20 + row / 3, 250);
    }
    // A drag moves the page at once.
    press(w->sheets(), 200, 300);
    drag_to(w->sheets(), 210, 310);
    // No events are handled between the drag and this check, so the move has to be in the table by
    // the time the mouse event returns, however many rows the table has.
    EXPECT_EQ(w->page_details()->cell(499, imposition::col_x), "210");
    w->sheets()->repaint();
    EXPECT_EQ(w->page_details()->row_count(), 500);
}

// A file read only by repairing it loads as repaired and the user is told so as it loads;
// damage only in what loading does not read (a page's content, a font) is told when the
// output is written, and a sound file gives no word.
TEST_F(manual_window_test, a_file_read_only_by_repairing_it_is_told_as_it_loads)
{
    const QString input = nup_test::qpath(data / "job.pdf");
    for (const vexa_test::damaged_pdf& d : vexa_test::repairable_damages(data / "work")) {
        // The same file name is written anew for each kind of damage. The unnamed stream closes at
        // the end of the statement, so the file is complete before the window reads it.
        std::ofstream(input.toStdString(), std::ios::binary | std::ios::trunc) << d.pdf;
        // Messages gather over all rounds, so each round notes the count first and then looks only
        // at what was added.
        const qsizetype before = answers.messages().size();
        manual* w = open_loaded(input);
        EXPECT_EQ(w->page_details()->row_count(), 3) << d.name;
        EXPECT_EQ(answers.messages().mid(before),
                  d.repaired && !d.found_late ? QStringList{pdftools::repair_notice::text("job.pdf")} : QStringList{})
            << d.name;
        w->close();
    }
}

TEST_F(manual_window_test, back_side_with_duplex_passes_the_fronts_places_to_the_backs)
{
    const QString input = make_input("a5.pdf", 2);
    manual* w = open_loaded(input);
    // Duplex is ticked first, since it is what makes Back Side hand the fronts' places on. Without
    // Duplex, ticking Back Side turns the button to "Impose Pages", as the test for NEW further
    // down expects.
    w->box("duplex")->set_value(true);
    click_cell(w, 0, imposition::col_page);
    press(w->sheets(), 10, 220);
    release(w->sheets(), 10, 220);
    {
        // The button reads "Create PDF" while the file is written, and after it.
        caption_log log(w->action_button());
        // The front is written before Back Side is ticked, because ticking it moves the places
        // from page 1 to page 2 and leaves page 1 without one.
        w->action_button()->push();
        EXPECT_EQ(log.captions(), "");
    }
    w->box("back_side")->set_value(true);
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_x), "10");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "");
    EXPECT_EQ(w->action_button()->text(), "Create PDF");
    w->action_button()->push();
    // The back goes into a file of its own name, so the front written before is still there
    // afterwards.
    EXPECT_EQ(answers.messages(), (QStringList{"a5_manual.pdf Created.", "a5_manual_back.pdf Created."}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString((data / "a5_manual.pdf").string())));
    // Page 2 lies behind page 1: x 162 .. 310 mm on the back.
    const nup_test::image img = nup_test::render(data / "a5_manual_back.pdf", 1);
    // The page's lower edge is 220 mm down and the page 210 mm high, so its middle is at 115.
    // Across, the back is the front in mirror image: 320 - 10 - 148 = 162, which puts the middle
    // at 162 + 74 = 236 and the probe at 158 just outside the page.
    const double y = (475 - 115) * pt_per_mm;
    EXPECT_TRUE(nup_test::near(img.at(236 * pt_per_mm, y), nup_test::page_rgb(2)));
    EXPECT_TRUE(nup_test::is_white(img.at(158 * pt_per_mm, y)));
}

TEST_F(manual_window_test, the_manual_button_opens_the_window_and_help_works)
{
    // Registering adds the start button and an entry that `find_tool` can find, while the calls
    // that serve scripts keep treating "manual" as unknown. The window is therefore opened through
    // the entry's own `open`.
    imposition::register_manual_tool();
    EXPECT_TRUE(start::has_tool_button("manual"));
    // No script step opens it: the runner has no step word for it.
    EXPECT_FALSE(toolkit::has_tool("manual"));
    EXPECT_EQ(toolkit::open_tool_window("manual"), nullptr);
    EXPECT_FALSE(toolkit::step_words().contains("manual"));
    const toolkit::tool_entry* entry = toolkit::find_tool("manual");
    ASSERT_NE(entry, nullptr);
    manual* w = dynamic_cast<manual*>(entry->open());
    keep(w);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, imposition::manual_instance()) << "one instance";
    EXPECT_TRUE(w->is_open());
    QString title;
    // The timer is set before the help handler is called, because `title` is read directly after
    // that call and the timer can fire only while events are being handled inside it. Closing the
    // help window from the timer lets the handler return.
    QTimer::singleShot(0, [&] {
        if (auto* help = dialogs::open_help_window("help_manual")) {
            title = help->frame()->windowTitle();
            help->close();
        }
    });
    w->help_button_Action();
    EXPECT_EQ(title, "MANUAL IMPOSITION - Help");
}

TEST_F(manual_window_test, filling_all_pages_centres_them_and_the_output_matches)
{
    const QString input = make_input("a5.pdf", 4);
    manual* w = open_loaded(input);
    w->box("auto_fill_pages")->set_value(true);
    // Ticking the fill also ticks Auto Centre, which is why the group below stands in the middle
    // of the sheet and not in the print area's corner.
    EXPECT_TRUE(w->box("centre_page")->value());
    const QRect cell = w->page_details()->visualItemRect(w->page_details()->item(0, 0));
    QTest::mouseClick(w->page_details()->viewport(), Qt::LeftButton, {}, cell.center());
    // Two by two A5 pages make a group of 296 x 420 mm. Centred on 320 x 475 it leaves (320 - 296)
    // / 2 = 12 at the sides and (475 - 420) / 2 = 27.5 above and below, so the lower row stands at
    // 475 - 27.5 = 447.5 and the upper one at 447.5 - 210 = 237.5.
    const std::pair<QString, QString> want[] = {{"12", "447.5"}, {"160", "447.5"}, {"12", "237.5"}, {"160", "237.5"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->page_details()->cell(i, imposition::col_sheet), "1");
        EXPECT_EQ(w->page_details()->cell(i, imposition::col_x), want[i].first);
        EXPECT_EQ(w->page_details()->cell(i, imposition::col_y), want[i].second);
    }
    // The fill works once and then unticks itself, so a later click in the grid does not lay out
    // the pages again.
    EXPECT_FALSE(w->box("auto_fill_pages")->value());
    // The written file is not opened, whatever "View Imposed PDF" says.
    core::view_imposed = true;
    w->action_button()->push();
    core::view_imposed = false;
    EXPECT_EQ(answers.messages(), QStringList{"a5_manual.pdf Created."});
    EXPECT_EQ(answers.texts("viewer"), QStringList{});
    const auto out = data / "a5_manual.pdf";
    const nup_test::page_info info = nup_test::read_back(out);
    EXPECT_EQ(info.count, 1);
    EXPECT_NEAR(info.media.right - info.media.left, 907.09, 0.02);
    EXPECT_NEAR(info.media.top - info.media.bottom, 1346.46, 0.02);
    // Pages at (34.02, 77.95), (453.54, 77.95), (34.02, 673.23), (453.54, 673.23) points,
    // each 419.53 x 595.28 (the fill starts at the bottom left): each page's colour at its
    // middle, its corner marker at its lower-left corner, white around the group.
    const nup_test::image img = nup_test::render(out, 1);
    // These are the table's places in points from the bottom left: 12 and 160 mm give 34.02 and
    // 453.54, and 27.5 and 237.5 mm above the sheet's lower edge give 77.95 and 673.23. The index
    // modulo 2 picks the column and the index over 2 the row, so pages 1 and 2 are at the bottom.
    const double xs[] = {34.02, 453.54}, ys[] = {77.95, 673.23};
    for (int i = 0; i < 4; ++i) {
        const double x = xs[i % 2] + 419.53 / 2, y = ys[i / 2] + 595.28 / 2;
        EXPECT_TRUE(nup_test::near(img.at(x, y), nup_test::page_rgb(i + 1))) << i;
        EXPECT_TRUE(nup_test::is_black(img.at(xs[i % 2] + 6, ys[i / 2] + 6))) << i;
    }
    // The group spans 34.02 to 873.07 across and 77.95 to 1268.51 up, so these four points lie 6
    // to 8 points outside its left, right, lower and upper edges.
    EXPECT_TRUE(nup_test::is_white(img.at(28, 400)));
    EXPECT_TRUE(nup_test::is_white(img.at(880, 400)));
    EXPECT_TRUE(nup_test::is_white(img.at(400, 70)));
    EXPECT_TRUE(nup_test::is_white(img.at(400, 1275)));
}

TEST_F(manual_window_test, create_with_no_page_placed_writes_the_blank_sheet_and_auto_fill_places_and_draws_every_page)
{
    const QString input = make_input("a5.pdf", 6);
    manual* w = open_loaded(input);
    ASSERT_EQ(w->action_button()->text(), "Create PDF");
    // Nothing placed yet: the sheet is written blank, and told so, not as created.
    w->action_button()->push();
    EXPECT_EQ(answers.messages(),
              QStringList{"a5_manual.pdf written with 1 blank sheet: no page is placed on any sheet."});
    {
        const std::string blank = (data / "a5_manual.pdf").string();
        EXPECT_EQ(nup_test::read_back(blank).count, 1);
        EXPECT_TRUE(nup_test::qpdf_clean(blank));
        const nup_test::image img = nup_test::render(blank, 1);
        // Nine points, three across and three up, are spread over the 907 x 1346 point sheet; an
        // A5 page put on it in an upright position would cover at least one of them.
        for (const double x : {30.0, 450.0, 880.0})
            for (const double y : {30.0, 670.0, 1300.0})
                EXPECT_TRUE(nup_test::is_white(img.at(x, y))) << x << ", " << y;
    }

    // With "Auto Fill all Pages" ticked a click on a page row fills the sheets, four A5
    // pages a sheet, and the editor draws the sheet shown with its pages.
    w->box("auto_fill_pages")->set_value(true);
    click_cell(w, 0, imposition::col_page);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->page_details()->cell(i, imposition::col_sheet), i < 4 ? "1" : "2") << i;
    ui::canvas* sheet = w->sheets();
    // Zoom 1: a pixel is a millimetre; each page's anchor is its lower-left corner. A page
    // is drawn as its outline (red when selected), with its number in blue (red when
    // selected) just inside the anchor corner; with View Overlap unticked it is not filled.
    const QColor white(Qt::white), black(Qt::black), red(255, 0, 0), blue(0, 0, 255);
    const auto shown = [&] {
        sheet->repaint();
        return sheet->grab().toImage();
    };
    // Places may end in a half millimetre while pixels are whole, so the anchor is rounded to the
    // nearest one: 447.5 gives 448.
    const auto anchor = [&](int row) {
        return QPoint(qRound(w->page_details()->cell(row, imposition::col_x).toDouble()),
                      qRound(w->page_details()->cell(row, imposition::col_y).toDouble()));
    };
    const auto label_colours = [&](const QImage& image, int row) {
        QSet<QRgb> colours;
        // The area searched is 28 x 14 pixels above and to the right of the anchor. It starts 2
        // pixels in, so that the page's own outline is not taken for ink of the number.
        const QPoint a = anchor(row);
        for (int x = a.x() + 2; x < a.x() + 30; ++x)
            for (int y = a.y() - 16; y < a.y() - 2; ++y)
                if (image.pixelColor(x, y) != white)
                    colours << image.pixelColor(x, y).rgb();
        return colours;
    };
    const auto check_sheet = [&](std::initializer_list<int> rows) {
        const QImage image = shown();
        for (int row : rows) {
            const QPoint a = anchor(row);
            const bool selected = row == w->model().current_page;
            // Halfway up the left edge, 105 of 210 mm above the anchor, the outline is met away
            // from the corners and the number. The next probe, 74 of 148 mm further in, is the
            // middle of the page.
            EXPECT_EQ(image.pixelColor(a.x(), a.y() - 105), selected ? red : black) << "outline of row " << row;
            EXPECT_EQ(image.pixelColor(a.x() + 74, a.y() - 105), white) << "inside of row " << row;
            // The text is smoothed: its ink is the colour blended with white.
            const auto inked = [&](QRgb full) {
                // Blending pure red with white keeps red at 255 and raises green and blue equally,
                // so half-strength ink is about (255, 127, 127); blue behaves the same way round.
                // The limit of 0xe0 leaves out pixels so pale that they are nearly white.
                for (QRgb c : label_colours(image, row)) {
                    const QColor k(c);
                    const bool reddish = k.red() == 255 && k.green() == k.blue() && k.green() < 0xe0;
                    const bool bluish = k.blue() == 255 && k.red() == k.green() && k.red() < 0xe0;
                    if (full == red.rgb() ? reddish : bluish)
                        return true;
                }
                return false;
            };
            // Both colours are looked for, so a number drawn in the right colour over one left in
            // the other would fail too.
            EXPECT_TRUE(inked((selected ? red : blue).rgb())) << "label of row " << row;
            EXPECT_FALSE(inked((selected ? blue : red).rgb())) << "label of row " << row;
        }
    };
    // The last sheet filled is shown, then the first.
    EXPECT_EQ(w->field("sheet_no")->text(), "2");
    check_sheet({4, 5});
    vexa_test::save_screenshot(w->frame(), "manual_window_auto_filled");
    // The arrow's callback is called directly, which leaves the window to change the sheet number
    // and redraw, as a press on the arrow would.
    w->up_down("navigate")->on_down();
    EXPECT_EQ(w->field("sheet_no")->text(), "1");
    check_sheet({0, 1, 2, 3});
    // With View Overlap ticked every page is filled white.
    w->box("overlap")->set_value(true);
    check_sheet({0, 1, 2, 3});

    w->action_button()->push();
    // The first message is the one about the blank sheet, so it is skipped here. The file is
    // written again under the same name and now has two sheets.
    EXPECT_EQ(answers.messages().mid(1), QStringList{"a5_manual.pdf Created."});
    EXPECT_EQ(nup_test::read_back(data / "a5_manual.pdf").count, 2);
}

// Cut Stack, Center Pin and the sort renumber or reorder the table and leave the preview
// as it stands; "+R" draws it afresh.
// The write tells its caller whether the sheets were written, naming the output beside
// the input: blank before a page is placed (and told so), then with the pages.
TEST_F(manual_window_test, write_pdf_tells_whether_the_layout_was_written)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    // A blank sheet still counts as written, so the result is true; whether any page was placed is
    // told through the message alone.
    EXPECT_TRUE(w->write_pdf());
    EXPECT_EQ(answers.messages(),
              QStringList{"a5_manual.pdf written with 1 blank sheet: no page is placed on any sheet."});
    w->box("auto_fill_pages")->set_value(true);
    QTest::mouseClick(w->page_details()->viewport(), Qt::LeftButton, {},
                      w->page_details()->visualItemRect(w->page_details()->item(0, 0)).center());
    EXPECT_TRUE(w->write_pdf());
    EXPECT_EQ(answers.messages().mid(1), QStringList{"a5_manual.pdf Created."});
    // The window keeps the path of the output it wrote in `pdf_out`, so a caller can find the file
    // without building its name again.
    EXPECT_EQ(QFileInfo(w->pdf_out).fileName(), "a5_manual.pdf");
    EXPECT_TRUE(QFile::exists(nup_test::qpath(data / "a5_manual.pdf")));
}

TEST_F(manual_window_test, renumbering_and_sorting_leave_the_preview_undrawn)
{
    manual* w = open_loaded(make_input("a5.pdf", 8));
    // Each command runs inside the paint counter, while "every" is filled in between, outside it.
    // The "+R" at the end is the counter-check: it shows that a redraw would be counted if one
    // were asked for.
    const auto painted_by = [w](const std::function<void()>& command) { return preview_paints(w, command); };
    EXPECT_EQ(painted_by([w] { w->popup("PopupMenu1")->set_list_index(2); }), 0) << "Center Pin";
    w->field("every")->set_text("2x2");
    EXPECT_EQ(painted_by([w] { w->popup("PopupMenu1")->set_list_index(1); }), 0) << "Cut Stack";
    EXPECT_EQ(painted_by([w] { w->label("sort_order")->on_mouse_down(1, 1); }), 0) << "sort";
    EXPECT_GT(painted_by([w] { w->push_button("rep_button")->push(); }), 0) << "+R";
}

// A press on the preview moves the selected page in the table and leaves the picture to
// the first drag step, which draws it afresh.
TEST_F(manual_window_test, a_press_on_the_preview_moves_the_page_and_the_drag_draws_it)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    click_cell(w, 0, imposition::col_page);
    // The true returned by the press handler keeps the press for the drag that follows. The table
    // has the new X at once, although nothing was painted.
    EXPECT_EQ(preview_paints(w, [w] { EXPECT_TRUE(w->sheets()->on_mouse_down(30, 250)); }), 0);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "30");
    EXPECT_GT(preview_paints(w, [w] { w->sheets()->on_mouse_drag(40, 250); }), 0);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "40");
}

TEST_F(manual_window_test, renumbering_commands_refuse_counts_that_leave_pages_out)
{
    const QString input = make_input("a5.pdf", 8);
    manual* w = open_loaded(input);
    // Gives the page column from top to bottom, which is all that is needed to compare an order
    // after a command.
    auto pages = [w] {
        QStringList out;
        for (int i = 0; i < w->page_details()->row_count(); ++i)
            out << w->page_details()->cell(i, imposition::col_page);
        return out;
    };
    w->popup("PopupMenu1")->set_list_index(2); // Center Pin, one booklet of 8
    // A folded sheet carries four pages, and each neighbouring pair adds up to 9 in a booklet of
    // 8: 8 and 1 outside, 2 and 7 behind them, then 6 and 3, and 4 and 5 in the middle.
    EXPECT_EQ(pages(), (QStringList{"8", "1", "2", "7", "6", "3", "4", "5"}));
    // After a command has run, the menu goes back to its first entry, "Reorder", so the same
    // command can be picked again. A refused one leaves it where it is.
    EXPECT_EQ(w->popup("PopupMenu1")->list_index(), 0);
    w->field("every")->set_text("6");
    w->popup("PopupMenu1")->set_list_index(2);
    EXPECT_EQ(answers.messages().last(), "The pages per booklet must be a multiple of 4.");
    EXPECT_EQ(w->popup("PopupMenu1")->text(), "Center Pin") << "a refused command leaves the menu on it";
    w->popup("PopupMenu1")->set_list_index(1);
    EXPECT_EQ(answers.messages().last(), "Please enter rows x columns");
    EXPECT_EQ(w->popup("PopupMenu1")->text(), "Cut Stack");
    // The refused command left the menu on "Cut Stack", so it is put back by hand; picking that
    // entry below is then a change again.
    w->popup("PopupMenu1")->set_list_index(0);
    // Cut Stack two to a sheet; ticked, Duplex reaches its handler, and the backs mirror.
    w->field("every")->set_text("1x2");
    w->popup("PopupMenu1")->set_list_index(1);
    // Eight pages two to a sheet need four sheets, so sheet n takes pages n and n + 4. Cut down
    // the middle, the left pile holds 1 to 4 and the right one 5 to 8, and laid on one another
    // they run in order.
    EXPECT_EQ(pages(), (QStringList{"1", "5", "2", "6", "3", "7", "4", "8"}));
    w->box("duplex")->set_value(true);
    w->popup("PopupMenu1")->set_list_index(1);
    // With Duplex every second sheet is a back, and its two places are exchanged so that they lie
    // behind the right fronts: 2 and 6 become 6 and 2, 4 and 8 become 8 and 4.
    EXPECT_EQ(pages(), (QStringList{"1", "5", "6", "2", "3", "7", "8", "4"}));
    {
        const QSignalBlocker quiet(w->box("duplex")); // the box unticked without its event
        w->box("duplex")->set_value(false);
    }
    // The box was changed without its event, so the handler is called by name here and has to take
    // the new state from the box itself.
    w->duplex_Action();
    w->popup("PopupMenu1")->set_list_index(1);
    EXPECT_EQ(pages(), (QStringList{"1", "5", "2", "6", "3", "7", "4", "8"}));
    w->field("every")->set_text("");
    w->popup("PopupMenu1")->set_list_index(2); // back to the booklet order
    w->field("every")->set_text("9");
    const qsizetype told = answers.messages().size();
    // This button repeats units of "every" pages. With 9 typed and 8 rows there is no whole unit
    // to repeat, so the table stays as it is.
    w->push_button("PushButton4")->push();
    EXPECT_EQ(answers.messages().size(), told) << "a unit longer than the table repeats nothing, without a word";
    EXPECT_EQ(w->field("sheet_no")->text(), "0") << "and leaves no sheet counted";
    EXPECT_EQ(pages(), (QStringList{"8", "1", "2", "7", "6", "3", "4", "5"}));
    w->label("sort_order")->on_mouse_down(1, 1);
    EXPECT_EQ(w->label("sort_order")->text(), "Height Wise");
    // The label is both the caption and the choice of order: each press moves on to the next order
    // and sorts by it. From "Height Wise" two more presses lead to "Page Wise".
    w->label("sort_order")->on_mouse_down(1, 1);
    w->label("sort_order")->on_mouse_down(1, 1);
    EXPECT_EQ(w->label("sort_order")->text(), "Page Wise");
    EXPECT_EQ(pages(), (QStringList{"8", "7", "6", "5", "4", "3", "2", "1"})) << "largest first";

    // The sort itself follows the order the label shows and leaves the label as it is.
    w->field("every")->set_text("");
    // The booklet order is made again first, since `sort_data` would have nothing to show on a
    // table that is already sorted.
    w->popup("PopupMenu1")->set_list_index(2);
    EXPECT_EQ(pages(), (QStringList{"8", "1", "2", "7", "6", "3", "4", "5"}));
    w->sort_data();
    EXPECT_EQ(w->label("sort_order")->text(), "Page Wise");
    EXPECT_EQ(pages(), (QStringList{"8", "7", "6", "5", "4", "3", "2", "1"}));
}

TEST_F(manual_window_test, a_click_in_the_sheet_column_moves_the_page_to_the_sheet_shown)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    const QRect cell = w->page_details()->visualItemRect(w->page_details()->item(1, imposition::col_sheet));
    // The yes is queued before the click because the question comes up inside it. The page is on
    // no sheet yet, so the click offers to put it on the one shown; the second click finds it
    // there and offers to take it off.
    answers.yes_no_answers.push_back(true);
    QTest::mouseClick(w->page_details()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Change sheet number ?"});
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_sheet), "1");
    answers.yes_no_answers.push_back(true);
    QTest::mouseClick(w->page_details()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(answers.texts("yes_no").last(), "Remove from Sheet 1 ?");
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_sheet), "");
}

TEST_F(manual_window_test, placement_options_exclude_one_another_and_free_rotate_switches_the_form)
{
    manual* w = open<manual>();
    struct option_case {
        std::vector<const char*> tick; // in this order
        std::vector<const char*> ticked_after;
    };
    // Exclusion is not the same both ways. Ticking Auto Fill clears a side, but ticking a side
    // leaves Auto Fill on, and Random behaves likewise towards the left side. The two fills
    // exclude one another, the later one winning, and they bring Auto Centre with them.
    const option_case cases[] = {
        {{"auto_fill_pages", "auto_fill_sheet"}, {"auto_fill_sheet", "centre_page"}},
        {{"arbitrary", "lside"}, {"arbitrary", "lside"}},
        {{"lside", "auto_fill"}, {"auto_fill"}},
        {{"auto_fill", "lside"}, {"auto_fill", "lside"}},
        {{"rside", "below"}, {"below"}},
        {{"arbitrary", "auto_fill_sheet"}, {"auto_fill_sheet", "centre_page"}},
    };
    const char* all[] = {"auto_fill_pages", "auto_fill_sheet", "auto_fill", "arbitrary", "lside",
                         "rside",           "above",           "below",     "centre_page"};
    for (const option_case& c : cases) {
        // All boxes are cleared before each case, so what is ticked afterwards comes from this
        // case's own steps and not from the one before.
        for (const char* name : all)
            w->box(name)->set_value(false);
        for (const char* name : c.tick)
            w->box(name)->set_value(true);
        QStringList ticked;
        for (const char* name : all)
            if (w->box(name)->value())
                ticked << name;
        QStringList want;
        for (const char* name : c.ticked_after)
            want << name;
        // The boxes found ticked are gathered in the order of `all`, so the expected names are
        // sorted into the same order; the lists then compare equal however a case writes them.
        std::sort(want.begin(), want.end(), [&](const QString& a, const QString& b) {
            return std::find(std::begin(all), std::end(all), a) < std::find(std::begin(all), std::end(all), b);
        });
        EXPECT_EQ(ticked, want) << c.tick.front();
    }

    // Free Rotate: the fills and sides off and disabled, the gutters emptied and
    // disabled, Random enabled and Auto Centre disabled; and the other way round.
    w->field("g_x")->set_text("5");
    w->box("rside")->set_value(true);
    // The press switches the step arrows from moving to turning and scaling. In that mode they
    // work only with Free Rotate, so the horizontal arrow is off here and comes on when the box is
    // ticked.
    w->label("shift_label")->on_mouse_down(1, 1);
    EXPECT_EQ(w->label("shift_label")->text(), "Angle/Scale");
    EXPECT_FALSE(w->up_down("hor_shift")->isEnabled());
    w->box("free")->set_value(true);
    EXPECT_FALSE(w->box("rside")->value());
    EXPECT_FALSE(w->box("rside")->isEnabled());
    EXPECT_EQ(w->field("g_x")->text(), "");
    EXPECT_FALSE(w->field("g_x")->isEnabled());
    EXPECT_TRUE(w->up_down("hor_shift")->isEnabled());
    EXPECT_TRUE(w->box("arbitrary")->isEnabled());
    EXPECT_FALSE(w->box("centre_page")->isEnabled());
    w->box("free")->set_value(false);
    EXPECT_TRUE(w->box("rside")->isEnabled());
    EXPECT_TRUE(w->field("g_y")->isEnabled());
    EXPECT_FALSE(w->up_down("hor_shift")->isEnabled());
    EXPECT_FALSE(w->box("arbitrary")->isEnabled());
    EXPECT_TRUE(w->box("centre_page")->isEnabled());

    // The margin labels show one field of their pair; the right and bottom margins
    // follow the left and top ones.
    w->field("left_m")->set_text("10");
    // The right margin is what the sheet leaves over: 320 - 315 - 10 = -5.00. A negative rest is
    // shown as it is, which tells the user that the print area hangs over the edge.
    EXPECT_EQ(w->field("right_m")->text(), "-5.00");
    w->field("top_m")->set_text("12.5");
    EXPECT_EQ(w->field("bottom_m")->text(), "12.50");
    // At first both fields of a pair are there, the left (top) one above the right
    // (bottom) one.
    for (const char* name : {"left_m", "right_m", "top_m", "bottom_m"})
        EXPECT_TRUE(w->field(name)->isVisible()) << name;
    for (const auto& [upper, lower] : {std::pair{"left_m", "right_m"}, std::pair{"top_m", "bottom_m"}}) {
        QWidget* parent = w->field(upper)->parentWidget();
        ASSERT_EQ(parent, w->field(lower)->parentWidget());
        // `childAt` gives the topmost widget at a point, which may be a part inside the field, so
        // a descendant of the upper field counts as the field itself.
        QWidget* shown = parent->childAt(w->field(upper)->geometry().center());
        EXPECT_TRUE(shown == w->field(upper) || w->field(upper)->isAncestorOf(shown)) << upper;
    }
    w->label("lm_label")->on_mouse_down(1, 1);
    EXPECT_EQ(w->label("lm_label")->text(), "R M");
    EXPECT_TRUE(w->field("right_m")->isVisible());
    EXPECT_FALSE(w->field("left_m")->isVisible());
    w->label("bm_label")->on_mouse_down(1, 1);
    EXPECT_EQ(w->label("bm_label")->text(), "B M");
    EXPECT_TRUE(w->field("bottom_m")->isVisible());
    w->label("lm_label")->on_mouse_down(1, 1);
    EXPECT_EQ(w->label("lm_label")->text(), "L M");
    // A hidden field keeps its text: "10" is still there after switching to the right margin and
    // back.
    EXPECT_EQ(w->field("left_m")->text(), "10");
}

TEST_F(manual_window_test, pages_laid_side_by_side_from_the_grid_are_written_where_the_editor_shows_them)
{
    manual* w = open_loaded(make_input("a5.pdf", 4));
    w->field("g_x")->set_text("4");
    // Page 1 at the print area's bottom-left corner: a click in the grid, then the
    // editor.
    click_cell(w, 0, imposition::col_page);
    // The print area starts 2.5 mm from the left and ends 462.5 mm down, so (3, 462) is the
    // nearest whole pixel inside its lower-left corner.
    press(w->sheets(), 3, 462);
    release(w->sheets(), 3, 462);
    // Page 2 to its right, turned by a click in its R column.
    click_cell(w, 1, imposition::col_r);
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_r), "90");
    // Each click turns the page by another 90 degrees. The fourth in all completes the circle, and
    // the cell goes back to empty instead of showing 360.
    click_cell(w, 1, imposition::col_r);
    click_cell(w, 1, imposition::col_r);
    click_cell(w, 1, imposition::col_r);
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_r), "");
    // The new pages are laid beside the selected one, so page 1 is selected first as the page to
    // start from.
    w->page_details()->set_list_index(0);
    // Auto Fill has to be ticked before the side, because ticking it afterwards would untick the
    // side.
    w->box("auto_fill")->set_value(true);
    w->box("rside")->set_value(true); // leaves Auto Fill ticked
    EXPECT_TRUE(w->box("auto_fill")->value());
    click_cell(w, 1, imposition::col_page);
    // Page 2 at 3 + 148 + 4; page 3 would end at 455 > 317.5, so the run stops.
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_x), "155.00");
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_y), "462");
    EXPECT_EQ(w->page_details()->cell(2, imposition::col_sheet), "");
    EXPECT_FALSE(w->box("auto_fill")->value());
    EXPECT_FALSE(w->box("rside")->value());
    // Page 3 above page 1.
    w->page_details()->set_list_index(0);
    w->box("above")->set_value(true);
    click_cell(w, 2, imposition::col_page);
    EXPECT_EQ(w->page_details()->cell(2, imposition::col_x), "3");
    // Page 1's lower edge is at 462 and the page 210 mm high, so the page above it has its lower
    // edge at 462 - 210 = 252.
    EXPECT_EQ(w->page_details()->cell(2, imposition::col_y), "252.00");
    EXPECT_EQ(w->field("loc_x")->text(), "");

    w->action_button()->push();
    ASSERT_EQ(answers.messages(), QStringList{"a5_manual.pdf Created."});
    const nup_test::image img = nup_test::render(data / "a5_manual.pdf", 1);
    const double sh = 475 * pt_per_mm;
    struct probe {
        int page;
        double left, bottom; // millimetres from the sheet's left and top edges
    };
    for (const probe& p : {probe{1, 3, 462}, probe{2, 155, 462}, probe{3, 3, 252}}) {
        // From the lower-left corner the middle of an A5 page is 74 mm to the right and 105 mm up,
        // which is less in a Y that counts downwards.
        const double cx = (p.left + 74) * pt_per_mm, cy = sh - (p.bottom - 105) * pt_per_mm;
        EXPECT_TRUE(nup_test::near(img.at(cx, cy), nup_test::page_rgb(p.page))) << p.page;
        EXPECT_TRUE(nup_test::is_black(img.at((p.left + 2) * pt_per_mm, sh - (p.bottom - 2) * pt_per_mm))) << p.page;
    }
    // Page 1 ends at 3 + 148 = 151 mm and page 2 starts at 155, so 153 is the middle of the 4 mm
    // gap.
    EXPECT_TRUE(nup_test::is_white(img.at(153 * pt_per_mm, sh - 400 * pt_per_mm))); // the gutter
}

TEST_F(manual_window_test, sheets_are_stepped_cleared_and_positions_typed)
{
    manual* w = open_loaded(make_input("a5.pdf", 3));
    // Both clicks put their page on sheet 1, and the second leaves row 1 selected, which is the
    // row the typed position goes to.
    click_cell(w, 0, imposition::col_page);
    click_cell(w, 1, imposition::col_page);
    // Return in a position field writes both fields into the selected row as typed.
    w->field("loc_x")->set_text("12.5");
    w->field("loc_y")->set_text("300");
    // The position is written as the key comes up, not while it is held.
    QTest::keyPress(w->field("loc_x"), Qt::Key_Return);
    EXPECT_NE(w->page_details()->cell(1, imposition::col_x), "12.5");
    QTest::keyRelease(w->field("loc_x"), Qt::Key_Return);
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_x), "12.5");
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_y), "300");

    // Up past the last sheet asks first; down stops at 1; both untick Auto Centre.
    w->box("centre_page")->set_value(true);
    // The no comes first: it keeps the sheet at 1 but still unticks Auto Centre, so the box
    // follows the press on the arrow and not the answer.
    answers.yes_no_answers.push_back(false);
    w->up_down("navigate")->on_up();
    EXPECT_EQ(w->field("sheet_no")->text(), "1");
    EXPECT_FALSE(w->box("centre_page")->value());
    answers.yes_no_answers.push_back(true);
    w->up_down("navigate")->on_up();
    EXPECT_EQ(answers.texts("yes_no"), (QStringList{"Add one more sheet ?", "Add one more sheet ?"}));
    EXPECT_EQ(w->field("sheet_no")->text(), "2");
    click_cell(w, 2, imposition::col_page);
    EXPECT_EQ(w->page_details()->cell(2, imposition::col_sheet), "2");
    w->up_down("navigate")->on_down();
    // The first step leads from sheet 2 to sheet 1; the second has nowhere to go and leaves the
    // number at 1.
    w->up_down("navigate")->on_down();
    EXPECT_EQ(w->field("sheet_no")->text(), "1");
    // CLEAR takes the pages of sheet 1 off it and leaves sheet 2 alone.
    w->push_button("del_button")->push();
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_sheet), "");
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_x), "");
    EXPECT_EQ(w->page_details()->cell(2, imposition::col_sheet), "2");

    // Random scatters the pages from the clicked row on over the current sheet.
    std::vector<std::pair<int, int>> drawn;
    // The random source is replaced by one that notes its limits and returns the upper one, so the
    // places become predictable. Rows 1 and 2 need three numbers each, for turn, X and Y, which
    // makes six draws.
    w->random_draw = [&](int lo, int hi) {
        drawn.push_back({lo, hi});
        return hi;
    };
    w->box("arbitrary")->set_value(true);
    click_cell(w, 1, imposition::col_height);
    EXPECT_FALSE(w->box("arbitrary")->value());
    EXPECT_EQ(drawn.size(), 6u);
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_sheet), "1");
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_r), "360");
    // The upper limits are the print area's far edges cut to whole millimetres: 2.5 + 315 = 317.5
    // gives 317 and 12.5 + 450 = 462.5 gives 462.
    EXPECT_EQ(w->page_details()->cell(2, imposition::col_x), "317");
    EXPECT_EQ(w->page_details()->cell(2, imposition::col_y), "462");

    // "C", also by Escape, forgets the document but keeps the sheets.
    w->frame()->activateWindow();
    QTest::keyClick(w->frame(), Qt::Key_Escape);
    EXPECT_EQ(w->page_details()->row_count(), 0);
    EXPECT_EQ(w->action_button()->text(), "Impose Pages");
    EXPECT_EQ(w->field("sheet_no")->text(), "1");
    // Two sheets were made above and both remain, though sheet 1 is the one shown and the table is
    // empty.
    EXPECT_EQ(w->model().sheet_count, 2);
}

TEST_F(manual_window_test, no_sheet_is_added_past_the_last_an_output_may_have_and_the_user_is_told)
{
    manual* w = open_loaded(make_input("a5.pdf", 1));
    const QString path = QString::fromStdString((data / "most_sheets.txt").string());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The twelfth line sets the number of sheets, so a layout file brings the window to the limit
    // at once, without stepping the arrow up 100000 times.
    f.write("320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n100000\n1~148~210~~~~~1");
    f.close();
    answers.open_answers.push_back({path});
    w->push_button("PushButton3")->push();
    // Loading shows the last sheet of the layout, so the next press on the up arrow already asks
    // for a sheet past the end.
    ASSERT_EQ(w->field("sheet_no")->text(), "100000");
    const auto told = answers.messages().size();
    answers.yes_no_answers.push_back(true);
    w->up_down("navigate")->on_up();
    EXPECT_EQ(w->model().sheet_count, 100000);
    EXPECT_EQ(w->field("sheet_no")->text(), "100000");
    ASSERT_EQ(answers.messages().size(), told + 1);
    EXPECT_EQ(answers.messages().last(), "No sheet was added: an output has at most 100000 sheets.");
}

TEST_F(manual_window_test, sheet_presets_set_the_sizes_and_centre_the_print_area)
{
    // The presets have to be in place before the window opens, as its menu is expected to list
    // them from the start.
    core::sheet_names = {"SRA3"};
    core::sheet_settings = {preset("SRA3", {"pref_unit", "cm", "sh_wd", "32", "sh_ht", "45", "prt_wd", "30",
                                            "prt_ht", "42", "bleed", "9"})};
    manual* w = open<manual>();
    // Inches chosen at the start window while the window is open: its sizes stay millimetres.
    core::pref_unit = "in";
    ui::popup_menu* sets = w->popup("set_names");
    ASSERT_EQ(sets->row_count(), 3);
    EXPECT_EQ(sets->text(), "None");
    // The preset is in centimetres, so 32 becomes 320.00. Its margins are worked out and not read:
    // (320 - 300) / 2 = 10 and (450 - 420) / 2 = 15. The bleed of 9 it also holds is not taken
    // over.
    sets->set_list_index(1);
    const std::pair<const char*, const char*> texts[] = {
        {"sh_wd", "320.00"}, {"sh_ht", "450.00"}, {"prt_wd", "300.00"}, {"prt_ht", "420.00"},
        {"left_m", "10.00"}, {"top_m", "15.00"},  {"right_m", "10.00"}, {"bottom_m", "15.00"},
        {"bleed", "0.00"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(w->field(name)->text(), text) << name;
    // NEW goes back to the built-in sheet.
    answers.yes_no_answers.push_back(true);
    w->push_button("new_button")->push();
    EXPECT_EQ(sets->text(), "Custom");
    EXPECT_EQ(w->field("sh_ht")->text(), "475.00");
    EXPECT_EQ(w->field("left_m")->text(), "2.50");
    EXPECT_EQ(w->field("bottom_m")->text(), "12.50");
    EXPECT_EQ(w->field("g_x")->text(), "0");
}

TEST_F(manual_window_test, do_switch_exchanges_the_sheet_width_and_height)
{
    manual* w = open<manual>();
    w->field("sh_wd")->set_text("320");
    w->field("sh_ht")->set_text("640");
    w->field("prt_wd")->set_text("300");
    w->field("prt_ht")->set_text("600");
    // The print size is not exchanged, so after the turn it may be larger than the sheet in one
    // direction: here it is 600 high on a sheet of 320.
    w->do_switch();
    EXPECT_EQ(w->field("sh_wd")->text() + " x " + w->field("sh_ht")->text(), "640 x 320");
    EXPECT_EQ(w->field("prt_wd")->text() + " x " + w->field("prt_ht")->text(), "300 x 600") << "the print size stays";
    // The text-change handlers ran: the preview follows the turned sheet (320 / 640 px per mm).
    EXPECT_DOUBLE_EQ(w->zoom(), 0.5);
    // A second exchange brings back the first sizes, texts included, so no number is reformatted
    // on the way.
    w->do_switch();
    EXPECT_EQ(w->field("sh_wd")->text() + " x " + w->field("sh_ht")->text(), "320 x 640");
}

TEST_F(manual_window_test, sheet_preset_names_and_keys_match_with_their_letter_case)
{
    // Two names that differ only in case make sure that each picks its own sizes. The key "SH_HT"
    // stands after "sh_ht" in the second preset, so a lookup that ignored case and took the last
    // value would show 999.
    core::sheet_names = {"A4", "a4"};
    core::sheet_settings = {preset("A4", {"sh_wd", "210", "sh_ht", "297", "prt_wd", "200", "prt_ht", "287"}),
                            preset("a4", {"sh_wd", "300", "sh_ht", "400", "SH_HT", "999", "prt_wd", "290", "prt_ht",
                                          "390"})};
    manual* w = open<manual>();
    ui::popup_menu* sets = w->popup("set_names");
    // Entry 0 is "None", so the presets start at 1 and the second one is at 2.
    sets->set_list_index(2);
    ASSERT_EQ(sets->text(), "a4");
    const std::pair<const char*, const char*> texts[] = {
        {"sh_wd", "300.00"}, {"sh_ht", "400.00"}, {"prt_wd", "290.00"}, {"prt_ht", "390.00"},
        {"left_m", "5.00"},  {"top_m", "5.00"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(w->field(name)->text(), text) << name;
    sets->set_list_index(1);
    EXPECT_EQ(w->field("sh_wd")->text(), "210.00");
    EXPECT_EQ(w->field("sh_ht")->text(), "297.00");
}

TEST_F(manual_window_test, it_is_no_script_step_a_recording_writes_nothing_and_a_replay_reads_nothing)
{
    const QString input = make_input("a5.pdf", 2);
    const QString script = QString::fromStdString((data / "rec.sts").string());
    // A recording is set up as if the user had started one, and then the window goes through
    // loading, placing and writing; none of these may add a line to the script.
    core::script_file_out = core::text_file_stream::open_write(script);
    core::script_mode = "n";
    manual* w = open_loaded(input);
    click_cell(w, 0, imposition::col_page);
    press(w->sheets(), 10, 220);
    release(w->sheets(), 10, 220);
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"a5_manual.pdf Created."});
    EXPECT_EQ(core::input_files, QStringList{input});
    // The stream is closed before the script is read back, so a line still waiting in its buffer
    // would be in the file by then.
    ASSERT_TRUE(core::script_file_out->close());
    EXPECT_EQ(read_text(script), "");
    w->close();
    flush();

    // Opened by hand while a script replays, it leaves the script's next line alone.
    const QString steps = QString::fromStdString((data / "steps.sts").string());
    QFile f(steps);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("duplicate\r\ntimes~2\r\n");
    f.close();
    // The replay is set up with its lines unread. If opening the window took one, the read below
    // would give "times~2" and not "duplicate".
    core::fin = core::text_file_stream::open_read(steps);
    core::script_mode = "r";
    core::input_files.clear();
    manual* r = open<manual>();
    flush();
    EXPECT_TRUE(r->is_open());
    EXPECT_EQ(core::fin->read_line(), "duplicate");
    r->close();
    flush();
    // Both streams belong to the whole program, so they are let go here and no later test finds
    // itself recording or replaying.
    core::fin.reset();
    core::script_file_out.reset();
}

TEST_F(manual_window_test, the_back_is_drawn_and_pointed_at_in_mirror_image)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    // The click also selects row 0, and a selected page has a red outline, which is the colour the
    // probes below look for.
    click_cell(w, 0, imposition::col_page);
    w->field("loc_x")->set_text("10");
    w->field("loc_y")->set_text("300");
    QTest::keyClick(w->field("loc_y"), Qt::Key_Return);
    w->box("back_side")->set_value(true);
    // Page 1 (148 mm wide) at X 10 on the 320 mm sheet: pixels 162 to 310 on the back.
    const QImage img = w->sheets()->grab().toImage();
    const QColor red(255, 0, 0);
    // Both ends are the page's side edges: 320 - 10 - 148 = 162 and 320 - 10 = 310. Height 200 is
    // within the page, which reaches from 90 to 300.
    EXPECT_EQ(img.pixelColor(162, 200), red);
    EXPECT_EQ(img.pixelColor(310, 200), red);
    EXPECT_NE(img.pixelColor(150, 200), red);
    EXPECT_NE(img.pixelColor(20, 200), red);
    // The pointer puts the page where it points on the back as well.
    press(w->sheets(), 250, 320);
    release(w->sheets(), 250, 320);
    // On the back the pointer holds the corner that is the page's left one on the front, so X is
    // 320 - 250 = 70. The height is not mirrored.
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "70");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_y), "320");
}

TEST_F(manual_window_test, free_rotate_opens_the_angle_and_scale_for_typing)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    w->box("free")->set_value(true);
    struct typed_case {
        int column;
        const char* text;
        QString stored;
        QStringList messages;
    };
    // The third row builds on the second: the refused text leaves the turn at the 45 stored before
    // it.
    const typed_case cases[] = {
        {imposition::col_scale, "0.5", "0.5", {}},
        {imposition::col_r, "45", "45", {}},
        {imposition::col_r, "4~5", "45", {"A cell cannot hold \"~\" or \"^\"."}},
    };
    for (const typed_case& c : cases) {
        const qsizetype told = answers.messages().size();
        EXPECT_FALSE(w->page_details_CellClick(1, c.column)) << "the click's result is False";
        EXPECT_FALSE(w->up_down("layer")->isEnabled());
        // The cell is open for typing; what is typed arrives as the list's cell change.
        ASSERT_NE(w->page_details()->viewport()->findChild<QLineEdit*>(), nullptr);
        // The refused text is in the grid's cell for a moment. The change handler then has to put
        // the model's value back, or the grid and the table that gets saved would differ.
        w->page_details()->set_cell(1, c.column, c.text);
        w->page_details()->on_cell_text_change(1, c.column);
        flush();
        EXPECT_EQ(w->page_details()->cell(1, c.column), c.stored) << c.text;
        EXPECT_EQ(w->model().rows[1][static_cast<std::size_t>(c.column)], c.stored) << c.text;
        EXPECT_EQ(answers.messages().mid(told), c.messages) << c.text;
    }
}

// A layout whose rows have fewer than eight fields loads with their last cells empty; a row
// on the sheet without its X or Y is not drawn and is named, and sheets on which no page is
// placed are written blank and told so, not as created.
TEST_F(manual_window_test, short_rows_load_and_a_page_without_its_place_is_named_when_written)
{
    const QString input = make_input("a5.pdf", 2);
    manual* w = open_loaded(input);
    // All twelve settings lines end in a line break, so the table appended to them is the
    // thirteenth line, as in a saved file.
    const QString head = "320.00\n475.00\n315.00\n450.00\n2.50\n12.50\n0\n0\n0.00\n1.00mm\n0\n1\n";
    const struct {
        const char* table;
        QStringList rows;
        QStringList told;
    } cases[] = {
        {"1~105.83~148.17~1~~10~300~1^2~105.83~148.17~1~90",
         {"1~105.83~148.17~1~~10~300~1", "2~105.83~148.17~1~90~~~"},
         {"1 page has no place on its sheet and is not drawn (row 2)", "1 page is drawn at its row's size, not its own (row 1)",
          "a5_manual.pdf Created."}},
        {"1~148~2^2~148~210~1~~10",
         {"1~148~2~~~~~", "2~148~210~1~~10~~"},
         {"1 page has no place on its sheet and is not drawn (row 2)",
          "a5_manual.pdf written with 1 blank sheet: no page is placed on any sheet."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString path = QString::fromStdString((data / "short.txt").string());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((head + c.table).toUtf8());
        f.close();
        const auto told = answers.messages().size();
        answers.open_answers.push_back({path});
        w->push_button("PushButton3")->push();
        EXPECT_EQ(answers.messages().size(), told) << "Load tells nothing";
        QStringList rows;
        for (int r = 0; r < w->page_details()->row_count(); ++r) {
            QStringList cells;
            // The cells are joined with the file's own separator, so the rows read like lines of
            // the layout with the missing fields filled in as empty.
            for (int col = 0; col < imposition::column_count; ++col)
                cells << w->page_details()->cell(r, col);
            rows << cells.join(u'~');
        }
        EXPECT_EQ(rows, c.rows);
        w->action_button()->push();
        EXPECT_EQ(answers.messages().mid(told), c.told);
        EXPECT_TRUE(nup_test::qpdf_clean(data / "a5_manual.pdf"));
    }
    w->close();
    flush();
}

TEST_F(manual_window_test, a_page_typed_off_the_sheet_is_written_and_the_user_told_its_row)
{
    const QString input = make_input("a5.pdf", 2);
    manual* w = open_loaded(input);
    click_cell(w, 0, imposition::col_page);
    press(w->sheets(), 10, 220);
    release(w->sheets(), 10, 220);
    // X 500 mm on the 320 mm sheet: kept as typed, as the editor shows it.
    w->field("loc_x")->set_text("500");
    // Only Return writes the position: a line feed (Ctrl+J) is no Return.
    const QString before = w->page_details()->cell(0, imposition::col_x);
    // The handler is called with the key's text directly, so the two line-end characters can be
    // told apart: "\n" leaves the row alone, "\r" writes the position.
    w->field("loc_x")->on_key_up(QStringLiteral("\n"));
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), before);
    w->field("loc_x")->on_key_up(QStringLiteral("\r"));
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "500");
    w->action_button()->push();
    // Lying outside the sheet does not stop the writing; the page is named by its row, counted
    // from 1, before the output is reported.
    EXPECT_EQ(answers.messages(),
              (QStringList{"1 page lies wholly outside the sheet (row 1)", "a5_manual.pdf Created."}));
    EXPECT_TRUE(nup_test::qpdf_clean(data / "a5_manual.pdf"));
    w->close();
    flush();
}

TEST_F(manual_window_test, every_stored_geometry_of_a_page_lists_as_the_page_a_viewer_shows)
{
    // One page 320 x 440 points as shown (112.89 x 155.22 mm), stored in every way a
    // viewer shows alike.
    const char* const pages[] = {
        "/MediaBox [0 0 320 440]",
        "/MediaBox [0 0 440 320] /Rotate 90",
        "/MediaBox [0 0 440 320] /Rotate -270",
        "/MediaBox [0 0 320 440] /Rotate 540",
        "/MediaBox [0 0 160 220] /UserUnit 2",
        "/MediaBox [320 440 0 0]",
        "/MediaBox [-300 -150.5 20 289.5]",
        "/MediaBox [0 0 320 440] /CropBox [-30 -40 350 480]",
        "/MediaBox [0 0 320 440] /CropBox [10 10 10.5 400]",
        "/MediaBox [0 0 1000 1000] /CropBox [100 50 540 370] /Rotate 270",
    };
    // The catalog is object 1 and the page tree object 2. The tree's text is left empty for now,
    // because it lists the pages and their numbers are known only after the loop.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (const char* boxes : pages) {
        // Objects are numbered from 1, so the page about to be added gets the present size plus 1:
        // the first one is 3.
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back(std::string("<< /Type /Page /Parent 2 0 R ") + boxes + " >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(std::size(pages)) + " >>";
    const QString input = QString::fromStdString((data / "shown.pdf").string());
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(vexa_test::classic_pdf(objects)));
    f.close();

    manual* w = open_loaded(input);
    ASSERT_EQ(w->page_details()->row_count(), static_cast<int>(std::size(pages)));
    for (int row = 0; row < w->page_details()->row_count(); ++row) {
        SCOPED_TRACE(pages[row]);
        // 320 / 72 * 25.4 = 112.89. A turn of 90 or 270 swaps the sides, -270 is the same as 90,
        // and 540 the same as 180. UserUnit 2 doubles 160 x 220, and reversed or negative corners
        // count by their distance. A crop box reaching past the media box is cut to it, and one
        // half a point wide is passed over.
        EXPECT_EQ(w->page_details()->cell(row, imposition::col_width), "112.89");
        EXPECT_EQ(w->page_details()->cell(row, imposition::col_height), "155.22");
        // The stored /Rotate is already in the width and height, so the turn column, which holds
        // the user's own turns, stays empty.
        EXPECT_EQ(w->page_details()->cell(row, imposition::col_r), "");
    }
    w->close();
    flush();
}

TEST_F(manual_window_test, with_free_rotate_a_click_opens_the_r_and_scale_cells_for_typing)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    w->box("free")->set_value(true);
    for (int column : {imposition::col_r, imposition::col_scale}) {
        const QRect cell = w->page_details()->visualItemRect(w->page_details()->item(1, column));
        QTest::mouseClick(w->page_details()->viewport(), Qt::LeftButton, {}, cell.center());
        // The editor is looked for after the pending events have been handled, so it has to stay
        // open once the click is over and not just appear during it.
        QApplication::processEvents();
        EXPECT_NE(w->page_details()->viewport()->findChild<QLineEdit*>(), nullptr) << column;
        EXPECT_EQ(w->page_details()->currentColumn(), column);
        EXPECT_FALSE(w->up_down("layer")->isEnabled());
        // What is typed goes into the cell.
        QLineEdit* editor = w->page_details()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "45");
        // Return ends the editing and hands the text to the cell; after that the model's row has
        // to hold the same text as the grid, since saving reads the model.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(w->page_details()->cell(1, column), "45") << column;
        EXPECT_EQ(w->model().rows[1][static_cast<std::size_t>(column)], "45") << column;
    }
}

// NEW unticks Back Side last: with the rows kept, that makes the button read "Create PDF"
// again, as unticking Back Side does; with the rows gone it reads "Impose Pages".
TEST_F(manual_window_test, new_after_back_side_ends_with_the_caption_unticking_back_side_gives)
{
    struct new_case {
        bool clear_rows;
        const char* caption;
    };
    for (const new_case& c : {new_case{false, "Create PDF"}, new_case{true, "Impose Pages"}}) {
        manual* w = open_loaded(make_input("a5.pdf", 2));
        w->box("back_side")->set_value(true);
        ASSERT_EQ(w->action_button()->text(), "Impose Pages");
        // The flag is also the answer to NEW's question: yes clears the rows, no keeps them and
        // resets the rest of the form.
        answers.yes_no_answers.push_back(c.clear_rows);
        w->push_button("new_button")->push();
        EXPECT_FALSE(w->box("back_side")->value());
        EXPECT_EQ(w->action_button()->text(), c.caption) << c.clear_rows;
        w->close();
        flush();
    }
}

// The loader tells of oversize pages with the rows in the grid, before the button reads
// "Create PDF".
TEST_F(manual_window_test, oversize_pages_are_told_before_the_button_reads_create_pdf)
{
    // The hook of these services runs just before a message is shown, which gives a look at the
    // window in the middle of loading, a state that is gone when the push returns.
    watching_services watched;
    manual* w = open<manual>();
    w->field("prt_wd")->set_text("100");
    // A print area of 100 x 100 mm is smaller than A5 in both directions, so both pages have to be
    // named.
    w->field("prt_ht")->set_text("100");
    QString caption;
    int rows = -1;
    watched.before_message = [&] {
        caption = w->action_button()->text();
        rows = w->page_details()->row_count();
    };
    // The answer goes into the queue of the watching services, because they are the ones asked
    // during this push.
    watched.open_answers.push_back({make_input("a5.pdf", 2)});
    ui::set_services(&watched);
    w->action_button()->push();
    // The usual services are set again before `watched` goes out of scope, so the window is not
    // left asking an object that no longer exists.
    ui::set_services(&answers);
    EXPECT_EQ(watched.messages(),
              QStringList{"Pages 1,2 exceed the print size. You can ignore them or scale them.\r"});
    EXPECT_EQ(caption, "Impose Pages");
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(w->action_button()->text(), "Create PDF");
}

TEST_F(manual_window_test, a_turn_or_scale_step_of_no_number_rewrites_its_cell_as_a_plain_number)
{
    manual* w = open_loaded(make_input("a5.pdf", 1));
    click_cell(w, 0, imposition::col_page);
    ASSERT_EQ(w->page_details()->cell(0, imposition::col_r), "");
    // The press switches the arrows to turning and scaling even when the handler is called by
    // name, and the steps below depend on that.
    EXPECT_FALSE(w->shift_label_MouseDown()) << "the press is not kept for further mouse events";
    EXPECT_EQ(w->label("shift_label")->text(), "Angle/Scale");
    w->box("free")->set_value(true);
    w->field("shift_amt")->set_text("x"); // the value 0
    // Empty minus 0 is written back as "0", so a step rewrites its cell even when the amount
    // changes nothing.
    w->hor_shift_Down();
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_r), "0");
    w->up_down("hor_shift")->on_up();
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_r), "0");
    w->field("shift_amt")->set_text("0.25");
    w->up_down("ver_shift")->on_up();
    // The horizontal arrows turn and the vertical ones scale: the page's scale of 1 plus 0.25
    // gives 1.25. The empty amount after it counts as 0 and leaves the cell at 1.25.
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_scale), "1.25");
    w->field("shift_amt")->set_text("");
    w->up_down("ver_shift")->on_down();
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_scale), "1.25");
}

TEST_F(manual_window_test, plus_adding_fewer_copies_than_typed_says_so)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    click_cell(w, 0, imposition::col_page);
    const auto told = answers.messages().size();
    // The first round adds 2 + 3 = 5 rows in silence. The second asks for more than one push may
    // add, gets 10000 and is told so, so the number typed and the number added do not differ
    // unnoticed.
    w->field("times")->set_text("3");
    w->push_button("add_button")->push();
    EXPECT_EQ(w->page_details()->row_count(), 5);
    EXPECT_EQ(answers.messages().size(), told);
    w->field("times")->set_text("20000");
    w->push_button("add_button")->push();
    EXPECT_EQ(w->page_details()->row_count(), 5 + 10000);
    ASSERT_EQ(answers.messages().size(), told + 1);
    EXPECT_EQ(answers.messages().last(), "10000 copies were added, not 20000: \"+\" adds at most 10000 at a time.");
}

TEST_F(manual_window_test, the_file_name_field_stays_empty_while_loading_and_writing)
{
    watching_services watched;
    manual* w = open<manual>();
    QStringList shown; // what the field holds whenever a message is shown
    // The field is read while a message is up, so a name put there during the work and taken out
    // before its end would still be seen.
    watched.before_message = [&] { shown << w->field("pdf_file")->text(); };
    watched.open_answers.push_back({make_input("a5.pdf", 2)});
    ui::set_services(&watched);
    w->action_button()->push();
    EXPECT_EQ(w->field("pdf_file")->text(), "") << "after loading";
    click_cell(w, 0, imposition::col_page);
    press(w->sheets(), 50, 300);
    release(w->sheets(), 50, 300);
    w->action_button()->push();
    ui::set_services(&answers);
    EXPECT_EQ(watched.messages(), QStringList{"a5_manual.pdf Created."});
    // One entry stands for the one message, "Created.", so it also shows that loading gave no
    // message.
    EXPECT_EQ(shown, QStringList{""});
    EXPECT_EQ(w->field("pdf_file")->text(), "");
    EXPECT_FALSE(w->field("pdf_file")->isEnabled());
}

// Loading a front side deletes the input's earlier "_manual.pdf"; one that cannot be
// deleted (a folder of that name) is told so and nothing is loaded. A back side deletes
// nothing.
TEST_F(manual_window_test, loading_deletes_the_earlier_output_of_the_input)
{
    struct load_case {
        bool back_side;
        bool undeletable; // the earlier output is a folder holding a file
        bool output_left;
        const char* caption;
    };
    const QString input = make_input("leaflet.pdf", 2);
    const QString earlier = nup_test::qpath(data / "leaflet_manual.pdf");
    for (const load_case& c : {load_case{false, false, false, "Create PDF"}, load_case{true, false, true, "Create PDF"},
                               load_case{false, true, true, "Impose Pages"}}) {
        SCOPED_TRACE(c.back_side ? "back side" : c.undeletable ? "undeletable" : "front side");
        // The same path is a file in some rounds and a folder in another, so whatever the round
        // before left there is removed first.
        std::filesystem::remove_all(earlier.toStdString());
        if (c.undeletable) {
            // With a file inside, the folder cannot be removed the way a file is, which gives the
            // loader an earlier output it is unable to clear away.
            std::filesystem::create_directory(earlier.toStdString());
            std::ofstream(earlier.toStdString() + "/kept.txt") << "kept";
        } else {
            std::ofstream(earlier.toStdString()) << "an older layout";
        }
        manual* w = open<manual>();
        if (c.back_side)
            w->box("back_side")->set_value(true);
        const qsizetype before = answers.messages().size();
        answers.open_answers.push_back({input});
        w->action_button()->push();
        EXPECT_EQ(QFileInfo::exists(earlier), c.output_left);
        EXPECT_EQ(w->action_button()->text(), c.caption);
        const QStringList told = answers.messages().mid(before);
        if (c.undeletable) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told.front(), "Unable to write leaflet_manual.pdf: a folder of that name stands in its place.");
            // The load stops before it reads any page, so the grid stays empty and the button
            // still offers to load.
            EXPECT_EQ(w->page_details()->row_count(), 0);
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
        }
        w->close();
        flush();
    }
    std::filesystem::remove_all(earlier.toStdString());
}

// The sheet editor's controls answer through the window's own named handlers: each row
// raises the control's event as the user (or the code) does, then sets the control
// quietly and calls its handler by name, and sees the same effect both times.
// "X" puts the page against the left margin only while the margin label reads "L M";
// under any other caption it goes against the right margin.
TEST_F(manual_window_test, x_aligns_to_the_left_margin_only_under_l_m)
{
    manual* w = open_loaded(make_input("a5.pdf", 1));
    click_cell(w, 0, imposition::col_page);
    ASSERT_EQ(w->model().current_page, 0);
    const double width = w->page_details()->cell(0, imposition::col_width).toDouble();
    // At the right margin the page's left edge is at 320 - 2.5 - 148 = 169.50.
    const QString right = QString::number(320 - 2.5 - width, 'f', 2);
    for (const auto& [caption, x] : {std::pair<QString, QString>{"L M", "2.50"}, {"R M", right}, {"", right}}) {
        // Only the caption is set here, without a press on the label, so the margins keep their
        // 2.50 and the caption alone decides the side.
        w->label("lm_label")->set_text(caption);
        w->Label34_MouseDown(2, 2);
        EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), x) << caption.toStdString();
    }
}

TEST_F(manual_window_test, the_sheet_editors_controls_answer_through_their_named_handlers)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    click_cell(w, 0, imposition::col_page);
    ASSERT_EQ(w->model().current_page, 0);
    // With its signals blocked the control cannot call the handler by itself, so what the check
    // sees afterwards comes from the call by name.
    const auto quietly = [](QWidget* control, const std::function<void()>& change) {
        const QSignalBlocker blocker(control);
        change();
    };
    const auto set = [w](const char* name, const char* text) { w->field(name)->set_text(text); };
    const auto cell = [w](int column) { return w->page_details()->cell(0, column); };
    // Goes through the handler for Return, which writes both position fields into the selected
    // row; one call is enough for X and Y.
    const auto place_at = [w](const char* x, const char* y) {
        w->field("loc_x")->set_text(x);
        w->field("loc_y")->set_text(y);
        w->loc_x_KeyUp("\r");
    };
    int paints = 0;
    const auto sheet_size = [&] {
        set("sh_wd", "320");
        set("sh_ht", "475");
    };
    // `before` brings the window into a state where the effect is not there yet, `event` and
    // `by_name` are the two ways to cause it, and `check` looks for it. The members share `paints`
    // by reference, so a count taken in one can be read in the other.
    struct handler_row {
        const char* handler;
        std::function<void()> before, event, by_name, check;
    };
    const auto field_row = [&](const char* handler, const char* name, const char* text, void (manual::*member)(),
                               std::function<void()> before, std::function<void()> check) {
        // Builds a row for a field from its name and new text. By name, the text is first set
        // quietly and then the member is called, so the handler has to read the field itself, as
        // it gets no argument.
        return handler_row{handler, std::move(before), [=] { set(name, text); },
                           [=] {
                               quietly(w->field(name), [&] { set(name, text); });
                               (w->*member)();
                           },
                           std::move(check)};
    };
    const auto zoom_half = [w] { EXPECT_DOUBLE_EQ(w->zoom(), 0.5); };
    // The expected margins are what the sheet leaves: 320 - 300 - 5 = 15.00 and 450 - 440 - 3 =
    // 7.00. The zoom rows go from a sheet that fits at 1 to one twice as wide or high, hence 0.5.
    // Label17 under "T M" puts the page's top 10 mm down, so its lower edge is at 10 + 210 =
    // 220.00.
    std::vector<handler_row> rows = {
        field_row("left_m_TextChange", "left_m", "5", &manual::left_m_TextChange,
                  [&] { set("sh_wd", "320"), set("prt_wd", "300"), set("left_m", ""); },
                  [&] { EXPECT_EQ(w->field("right_m")->text(), "15.00"); }),
        field_row("top_m_TextChange", "top_m", "3", &manual::top_m_TextChange,
                  [&] { set("sh_ht", "450"), set("prt_ht", "440"), set("top_m", ""); },
                  [&] { EXPECT_EQ(w->field("bottom_m")->text(), "7.00"); }),
        field_row("sh_wd_TextChange", "sh_wd", "640", &manual::sh_wd_TextChange, sheet_size, zoom_half),
        field_row("sh_ht_TextChange", "sh_ht", "950", &manual::sh_ht_TextChange, sheet_size, zoom_half),
        // The print sizes run the same handler: it reads the sheet size typed before.
        field_row("prt_wd_TextChange", "prt_wd", "100", &manual::prt_wd_TextChange,
                  [&] { sheet_size(), quietly(w->field("sh_wd"), [&] { set("sh_wd", "640"); }); }, zoom_half),
        field_row("prt_ht_TextChange", "prt_ht", "100", &manual::prt_ht_TextChange,
                  [&] { sheet_size(), quietly(w->field("sh_ht"), [&] { set("sh_ht", "950"); }); }, zoom_half),
        {"lm_label_MouseDown", [&] { w->label("lm_label")->set_text("L M"); },
         [&] { press(w->label("lm_label"), 2, 2); },
         [&] { EXPECT_FALSE(w->lm_label_MouseDown(2, 2)); },
         [&] {
             EXPECT_EQ(w->label("lm_label")->text(), "R M");
             EXPECT_FALSE(w->field("right_m")->isHidden());
             EXPECT_TRUE(w->field("left_m")->isHidden());
         }},
        {"bm_label_MouseDown", [&] { w->label("bm_label")->set_text("T M"); },
         [&] { press(w->label("bm_label"), 2, 2); },
         [&] { EXPECT_FALSE(w->bm_label_MouseDown(2, 2)); },
         [&] {
             EXPECT_EQ(w->label("bm_label")->text(), "B M");
             EXPECT_FALSE(w->field("bottom_m")->isHidden());
             EXPECT_TRUE(w->field("top_m")->isHidden());
         }},
        {"Label34_MouseDown",
         [&] { w->label("lm_label")->set_text("L M"), set("left_m", "10"), place_at("50", "60"); },
         [&] { press(w->label("Label34"), 2, 2); }, [&] { EXPECT_FALSE(w->Label34_MouseDown(2, 2)); },
         [&] { EXPECT_EQ(cell(imposition::col_x), "10.00"); }},
        {"Label17_MouseDown",
         [&] { w->label("bm_label")->set_text("T M"), set("top_m", "10"), place_at("50", "60"); },
         [&] { press(w->label("Label17"), 2, 2); }, [&] { EXPECT_FALSE(w->Label17_MouseDown(2, 2)); },
         [&] { EXPECT_EQ(cell(imposition::col_y), "220.00"); }},
        {"loc_x_KeyUp", [&] { place_at("1", "2"), set("loc_x", "12.5"), set("loc_y", "30"); },
         [&] { QTest::keyClick(w->field("loc_x"), Qt::Key_Return); }, [&] { w->loc_x_KeyUp("\r"); },
         [&] { EXPECT_EQ(cell(imposition::col_x) + " " + cell(imposition::col_y), "12.5 30"); }},
        {"loc_y_KeyUp", [&] { place_at("1", "2"), set("loc_x", "12.5"), set("loc_y", "30"); },
         [&] { QTest::keyClick(w->field("loc_y"), Qt::Key_Return); }, [&] { w->loc_y_KeyUp("\r"); },
         [&] { EXPECT_EQ(cell(imposition::col_x) + " " + cell(imposition::col_y), "12.5 30"); }},
        {"sheet_no_TextChange", [&] { set("sheet_no", "1"); },
         [&] { paints = preview_paints(w, [&] { set("sheet_no", "2"); }); },
         [&] {
             // The new number is set quietly inside the counted command, so a redraw has to come
             // from the handler.
             paints = preview_paints(w, [&] {
                 quietly(w->field("sheet_no"), [&] { set("sheet_no", "2"); });
                 w->sheet_no_TextChange();
             });
         },
         [&] {
             EXPECT_EQ(w->model().sheet_no, "2");
             EXPECT_GT(paints, 0);
         }},
        {"overlap_Action", [] {}, [&] { paints = preview_paints(w, [&] { w->box("overlap")->set_value(true); }); },
         [&] { paints = preview_paints(w, [&] { w->overlap_Action(); }); }, [&] { EXPECT_GT(paints, 0); }},
        {"cut_mark_Action", [&] { w->box("cut_mark")->set_value(false), w->box("lside")->set_value(true); },
         [&] { w->box("cut_mark")->set_value(true); }, [&] { w->cut_mark_Action(); },
         [&] { EXPECT_TRUE(w->box("lside")->value()) << "the options stay as they are"; }},
    };
    // Each placement option, ticked, unticks one it excludes.
    const struct {
        const char* handler;
        const char* box;
        const char* excluded;
        void (manual::*member)();
    } options[] = {
        {"auto_fill_pages_Action", "auto_fill_pages", "auto_fill_sheet", &manual::auto_fill_pages_Action},
        {"auto_fill_sheet_Action", "auto_fill_sheet", "auto_fill_pages", &manual::auto_fill_sheet_Action},
        {"auto_fill_Action", "auto_fill", "lside", &manual::auto_fill_Action},
        {"arbitrary_Action", "arbitrary", "lside", &manual::arbitrary_Action},
        {"lside_Action", "lside", "rside", &manual::lside_Action},
        {"rside_Action", "rside", "lside", &manual::rside_Action},
        {"below_Action", "below", "above", &manual::below_Action},
        {"above_Action", "above", "below", &manual::above_Action},
    };
    for (const auto& o : options)
        rows.push_back({o.handler,
                        [w, o] {
                            // The option itself is cleared first and the excluded one ticked after
                            // it, so the tick that follows is a real change and has something to
                            // untick.
                            w->box(o.box)->set_value(false);
                            w->box(o.excluded)->set_value(true);
                        },
                        [w, o] { w->box(o.box)->set_value(true); },
                        [w, o, &quietly] {
                            quietly(w->box(o.box), [&] { w->box(o.box)->set_value(true); });
                            (w->*o.member)();
                        },
                        [w, o] { EXPECT_FALSE(w->box(o.excluded)->value()); }});
    // Each row runs through its control first and then by name. For View Overlap this order
    // counts: the first pass ticks the box, and the second finds it ticked and still has to
    // redraw.
    for (const handler_row& r : rows)
        for (const bool by_name : {false, true}) {
            SCOPED_TRACE(std::string(r.handler) + (by_name ? " by name" : " through its control"));
            // The starting state is made anew for both passes, since the first one has already
            // brought about the effect that the second is meant to show.
            r.before();
            (by_name ? r.by_name : r.event)();
            r.check();
        }

    // The grid's cell painter draws the cell's left and top edges and leaves the text to
    // the list; the preview paints its whole area, so nothing erases it first.
    vexa_test::expect_paints_hairlines(
        [w](QPainter& p, const QRect& cell) { return w->page_details_CellTextPaint(p, 0, 0, cell); });
    EXPECT_TRUE(w->sheets()->testAttribute(Qt::WA_OpaquePaintEvent));
}

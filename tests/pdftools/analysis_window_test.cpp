// The analysis window: the reader's commands behind its buttons, what the
// window shows of them, the standard copy, and its opening and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "toolkit/tool_registry.h"
#include "common/cell_hairlines.h"
#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/unfocused_selection.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "pdftools/analysis_window.h"
#include "pdftools/page_info_window.h"
#include "pdftools/pdftools_tools.h"
#include "start/tool_grid.h"

using pdftools::pdf_analyzer;

namespace {

// Expected word for word for a.pdf, b.pdf, its standard copy and e.pdf, so the spacing counts. The
// sizes read in millimetres only because SetUp sets the preferred unit to mm.
const QString a4_summary = "Page size : 210.00 x 297.00 mm     Pages : 3";

// Gives the path inside the shared test data. The tests that write a standard copy don't use it:
// the copy lands beside its input, so they first copy the input to a temporary directory.
QString fixture(const std::string& name)
{
    return QString::fromStdString(vexa_test::test_data("pdf_reader/" + name).string());
}

// Reads top to bottom, one entry for each row, so comparing the result with a list of expected
// cells also checks the number of rows.
QStringList column(const ui::list_box& list, int c)
{
    QStringList cells;
    for (int r = 0; r < list.row_count(); ++r)
        cells << list.cell(r, c);
    return cells;
}

// Follows the list's present columns, so the result changes with each kind of listing. Every
// column must have a header item, as its pointer is used unchecked.
QStringList headings(const ui::list_box& list)
{
    QStringList out;
    for (int c = 0; c < list.columnCount(); ++c)
        out << list.horizontalHeaderItem(c)->text();
    return out;
}

// Page 1 of a file rendered in grey at a low resolution, as bytes.
std::string rendered(const std::filesystem::path& pdf, int page)
{
    // The page number comes last on the command line, so mutool draws just that page, and "-o -"
    // sends the PGM bytes to standard output, where run_command picks them up.
    const auto r = vexa_test::run_command(
        {"mutool", "draw", "-q", "-r", "36", "-c", "gray", "-o", "-", "-F", "pgm", pdf.string(), std::to_string(page)});
    // A failed run gives an empty string. Callers must test for that before comparing two
    // renderings, or two failures would count as equal.
    return r.exit_code == 0 ? r.output : std::string();
}

// Puts the program-wide state these tests read into a known condition before each one, and offers
// a way to observe and close the page-information window from within the event loop.
class analysis_window : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::pref_unit = "mm";
        // This list is global, and some tests compare it whole or expect it to end empty, so
        // entries from an earlier test would break them.
        core::open_windows.clear();
    }

    /// The page-information window shown next: what `open_windows` lists while it is open;
    /// it is then closed as by its close box.
    struct info_shown {
        // Becomes null by itself when the window is destroyed, so a test can tell a window that is
        // gone from one that is merely hidden.
        QPointer<pdftools::pdf_info> window;
        QStringList listed;
    };
    // Call this before the press that opens the window: the zero timer fires once events are next
    // handled, when the window is up. The caller's `shown` is held by reference and must live
    // until then. If no window is found, `window` stays null and only the list is recorded.
    static void close_info_when_shown(info_shown& shown)
    {
        QTimer::singleShot(0, [&shown] {
            shown.window = ui::existing_instance<pdftools::pdf_info>();
            // Copied before the close below, since closing takes the window off the list.
            shown.listed = core::open_windows;
            if (shown.window)
                shown.window->close();
        });
    }
};

} // namespace

TEST_F(analysis_window, opens_with_its_two_pages_in_place)
{
    auto* w = open<pdf_analyzer>();
    // Joining the reported problems lets a failure print each of them on its own line; an empty
    // string means there were none.
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->title(), "PDF Analyze");
    EXPECT_EQ(w->TabPanel1()->value(), 0);
    EXPECT_FALSE(w->std_pdf()->isVisible());
    EXPECT_EQ(w->action_button()->text(), "Analyze PDF");
    EXPECT_EQ(w->search()->text(), "xref");
    EXPECT_EQ(headings(*w->objects_list()), (QStringList{"Object No.", "Location"}));
    EXPECT_EQ(headings(*w->page_box()), (QStringList{"Page", "Account", "Order"}));
    EXPECT_EQ(w->objects_list()->row_count(), 0);
    EXPECT_FALSE(w->pdf_file()->isEnabled());
    EXPECT_TRUE(w->display()->isReadOnly());
    vexa_test::save_screenshot(w->frame(), "pdf_analyzer_file_page");

    // Drag feedback on the drop button.
    const auto caption_colour = [&] { return w->action_button()->palette().color(QPalette::ButtonText); };
    // The colour follows the file's extension without regard to case: .PDF turns the caption green
    // and .png turns it red, until leaving the button restores black.
    w->action_button_DragEnter({"/tmp/x.PDF"});
    EXPECT_EQ(caption_colour(), QColor(0, 255, 0));
    w->action_button_DragEnter({"/tmp/x.png"});
    EXPECT_EQ(caption_colour(), QColor(255, 0, 0));
    w->action_button_DragExit();
    EXPECT_EQ(caption_colour(), QColor(Qt::black));

    // Commands before any file: nothing to show, no message.
    for (auto* b : {w->PushButton4(), w->PushButton6(), w->PushButton7(), w->PushButton18(), w->PushButton25(),
                    w->PushButton33(), w->PushButton34(), w->PushButton27(), w->PushButton26()})
        b->push();
    EXPECT_EQ(answers.unexpected, QStringList{});
}

// "Create Standard PDF" sets its caption at the start of the line, not in the middle.
TEST_F(analysis_window, standard_pdf_caption_starts_at_the_left)
{
    auto* w = open<pdf_analyzer>();
    ui::bevel_button* b = w->std_pdf();
    // The button is hidden when the window opens, so it is shown first to be drawn as the user
    // would see it.
    b->show();
    const QImage shot = b->grab().toImage();
    // The room the caption leaves over. With 40 pixels spare, a centred caption would begin near
    // 20, and the last check wants it to begin before 40 / 2 - 3 = 17.
    const int spare = b->width() - QFontMetrics(b->font()).horizontalAdvance(b->text());
    ASSERT_GT(spare, 12) << "the caption leaves room to tell left from centred";
    // The leftmost dark pixel of the caption, in the rows where the text stands, inside the frame.
    int first = -1;
    // Goes column by column from the left, so the first hit is the leftmost one. The break leaves
    // only the inner loop; the test on `first` in this condition ends the outer one. Starting
    // three pixels in keeps the button's frame from being taken for text.
    for (int x = 3; x < shot.width() - 3 && first < 0; ++x)
        for (int y = shot.height() / 2 - 3; y <= shot.height() / 2 + 3; ++y)
            if (qGray(shot.pixel(x, y)) < 100) {
                first = x;
                break;
            }
    // Still -1 if no dark pixel was found, which would otherwise pass the comparison below.
    ASSERT_GE(first, 0);
    EXPECT_LT(first, spare / 2 - 3) << "caption begins at " << first << " of " << b->width();
}

// Tab runs through each page in that page's order and passes the file summary by; in the
// working text it moves the focus on rather than typing a tab.
TEST_F(analysis_window, tab_runs_through_each_page_in_its_order)
{
    auto* w = open<pdf_analyzer>();
    vexa_test::expect_focus_order({w->PushButton16(), w->only_open(), w->page_box(), w->PushButton36()});
    vexa_test::expect_tab_passes_by(w->PushButton16(), {w->display(), w->pdf_file(), w->action_button()});
    // The order on the second page does not follow the numbers in the names: PushButton32 comes
    // before PushButton31, and PushButton35 before PushButton34.
    vexa_test::expect_focus_order({w->PushButton1(),  w->PushButton2(),  w->PushButton3(),  w->PushButton4(),
                                   w->PushButton6(),  w->PushButton7(),  w->object_no(),    w->PushButton18(),
                                   w->nchar(),        w->all(),          w->objects_list(), w->PushButton19(),
                                   w->PushButton20(), w->PushButton21(), w->PushButton22(), w->search(),
                                   w->set_pos(),      w->content(),      w->PushButton23(), w->decode_length(),
                                   w->PushButton24(), w->PushButton25(), w->PushButton26(), w->PushButton27(),
                                   w->PushButton29(), w->PushButton30(), w->PushButton32(), w->PushButton31(),
                                   w->PushButton33(), w->PushButton35(), w->PushButton34()});

    w->TabPanel1()->set_value(1);
    w->frame()->activateWindow();
    // Qt gives a widget the keyboard focus only in an active window, and activation may arrive
    // later than the request, so the key press has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->frame()));
    w->content()->set_text("<< /Type /Page >>");
    w->content()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w->content(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->PushButton23());
    // The text is unchanged, so the key moved the focus without also leaving a tab character
    // behind.
    EXPECT_EQ(w->content()->text(), "<< /Type /Page >>");
}

TEST_F(analysis_window, classic_file_with_an_update_shows_objects_pages_labels_images_and_fonts)
{
    auto* w = open<pdf_analyzer>();
    w->action_button_DropObject({fixture("a.pdf")});
    EXPECT_EQ(answers.messages(), QStringList{});
    EXPECT_EQ(w->pdf_file()->text(), "a.pdf");
    EXPECT_EQ(w->display()->text(), a4_summary);
    EXPECT_EQ(w->action_button()->text(), "Reading PDF") << "from the first drop on";
    EXPECT_EQ(w->TabPanel1()->value(), 0) << "a drop selects no tab";
    EXPECT_FALSE(w->std_pdf()->isVisible());
    // An analysed file fills the working text with the summary, a blank line, and one line for
    // each page: its number, a tab and the reference of its page object.
    EXPECT_EQ(w->content()->text(), a4_summary + "\n\n1\t3 0 R\n2\t4 0 R\n3\t5 0 R\n");
    EXPECT_EQ(w->search()->text(), "");

    // The update's object 4 is the one served; the raw list holds both versions.
    w->object_no()->set_text("4");
    w->PushButton7()->push();
    EXPECT_TRUE(w->content()->text().contains("/Contents 15 0 R"));
    w->PushButton25()->push();
    EXPECT_EQ(headings(*w->objects_list()), (QStringList{"Object No.", "Object Type & Subtype", "Location"}));
    // The object list is raw: object 4 stands in it twice, once from the original body and once
    // from the update, while the lookup by number above gave only the newer one.
    EXPECT_EQ(column(*w->objects_list(), 0).count("4"), 2);
    EXPECT_EQ(w->no_of_objects()->text(), QString::number(w->objects_list()->row_count()));

    // A click on a listed object reads it from its place.
    const int row = int(column(*w->objects_list(), 0).indexOf("1"));
    // The handler is called directly with the row found by object number, so the test does not
    // depend on where the list places object 1.
    w->objects_list_CellClick(row, 1, 0, 0);
    EXPECT_TRUE(w->content()->text().startsWith("1 0 obj"));
    EXPECT_EQ(w->search()->text(), "1 0 obj");
    EXPECT_EQ(answers.messages(), QStringList{}) << "the second column shows no box";
    // The first column reads it too, then shows the row's fifth cell: an empty box here.
    w->objects_list_CellClick(row, 0, 0, 0);
    EXPECT_TRUE(w->content()->text().startsWith("1 0 obj"));
    // Messages add up over the whole test, so each later comparison repeats the earlier ones. Here
    // the box came up although the row has only three columns and so no fifth cell.
    EXPECT_EQ(answers.messages(), QStringList{""});

    w->PushButton33()->push();
    ASSERT_EQ(w->objects_list()->row_count(), 1);
    EXPECT_EQ(headings(*w->objects_list()),
              (QStringList{"Object No.", "Image Color Space", "Width Px", "Height Px", "Pages"}));
    // One image used on two pages gives a single row that names both pages, not a row for each
    // use.
    EXPECT_EQ(column(*w->objects_list(), 4), QStringList{"1, 3"});
    EXPECT_EQ(w->image_count()->text(), "Image Count : 1");
    // A new listing clears the count of the one before: images empty the object count here, and
    // fonts empty the image count below.
    EXPECT_EQ(w->no_of_objects()->text(), "");
    w->objects_list_CellClick(0, 0, 0, 0);
    // The same click in the first column now has a fifth cell to show, the pages, so its text
    // fills the box.
    EXPECT_EQ(answers.messages(), (QStringList{"", "1, 3"}));

    w->PushButton34()->push();
    EXPECT_EQ(column(*w->objects_list(), 1), QStringList{"Helvetica"});
    EXPECT_EQ(w->font_count()->text(), "1");
    EXPECT_EQ(w->image_count()->text(), "");

    w->PushButton27()->push();
    EXPECT_EQ(w->content()->text(), "<< /Nums [0<< /S /D >> 2<< /S /r /St 1 >>] >>");

    w->nchar()->set_text("3");
    w->PushButton26()->push();
    // The list begins with object 3 itself, the number typed in, and the order of the rest is part
    // of what is checked.
    EXPECT_EQ(column(*w->objects_list(), 0), (QStringList{"3", "9", "8", "6", "10"}));

    w->PushButton6()->push();
    // In a classic table each section starts with its first object number and a count. "0 1" is
    // one entry from object 0 and "4 1" one entry from object 4, the object the update replaced.
    EXPECT_TRUE(w->content()->text().startsWith("xref\n0 1\n0000000000 65535 f\n4 1\n"));

    // Return in the position field makes it the reading position; a line feed
    // (Ctrl+J) is no Return and empties nothing.
    w->set_pos()->set_text("15");
    w->nchar()->set_text("5");
    w->search()->set_text("obj");
    w->set_pos_KeyDown("\n");
    EXPECT_EQ(w->nchar()->text(), "5");
    EXPECT_EQ(w->search()->text(), "obj");
    w->set_pos_KeyDown("\r");
    EXPECT_EQ(w->nchar()->text(), "");
    EXPECT_EQ(w->search()->text(), "");
    // Return has just emptied this field, so the length is set again: seven characters from
    // position 15 are exactly "1 0 obj".
    w->nchar()->set_text("7");
    w->PushButton18()->push();
    EXPECT_EQ(w->content()->text(), "1 0 obj");

    // Text typed into the area is what the ASCII85 buttons work on.
    w->content()->set_text("Man ");
    w->PushButton29()->push();
    // ASCII85 turns four bytes into five characters, and the trailing space is the fourth byte.
    // The bytes 4D 61 6E 20 make 1298230816, in base 85 the digits 24, 73, 80, 78, 61; adding 33
    // to each gives the codes of 9jqo^.
    EXPECT_EQ(w->content()->text(), "9jqo^");
    w->PushButton30()->push();
    EXPECT_EQ(w->content()->text(), "Man ");

    w->TabPanel1()->set_value(1);
    w->PushButton33()->push();
    vexa_test::save_screenshot(w->frame(), "pdf_analyzer_analyze_page");
    // Nothing since the click on the image row has shown a box, the second image scan included.
    EXPECT_EQ(answers.messages(), (QStringList{"", "1, 3"}));

    // Closed and opened again, the window knows nothing of the file.
    w->close();
    flush();
    auto* again = open<pdf_analyzer>();
    // The reader belongs to the window, so the new one starts with an empty document, and the
    // search field is back at its opening text.
    EXPECT_TRUE(again->reader().doc.mb.empty());
    EXPECT_EQ(again->display()->text(), "");
    EXPECT_EQ(again->search()->text(), "xref");
}

// "Get Images Info" shows each image's row as the scan finds it, before the scan ends
// and the count is told.
// Neither list lets the user drag its column edges: each listing's widths stand as set.
// Each command button's press reaches the handler named after the button.
TEST_F(analysis_window, each_command_has_its_own_handler)
{
    auto* w = open<pdf_analyzer>();
    w->action_button_DropObject({fixture("a.pdf")});
    // Pairs each handler with its button. A button wired to another command would leave a
    // different state from that of the handler called directly.
    const std::pair<void (pdf_analyzer::*)(), ui::push_button*> handlers[] = {
        {&pdf_analyzer::PushButton2_Action, w->PushButton2()},
        {&pdf_analyzer::PushButton3_Action, w->PushButton3()},
        {&pdf_analyzer::PushButton1_Action, w->PushButton1()},
        {&pdf_analyzer::PushButton6_Action, w->PushButton6()},
        {&pdf_analyzer::PushButton34_Action, w->PushButton34()},
        {&pdf_analyzer::PushButton33_Action, w->PushButton33()},
        {&pdf_analyzer::PushButton27_Action, w->PushButton27()},
        {&pdf_analyzer::PushButton35_Action, w->PushButton35()},
        {&pdf_analyzer::PushButton25_Action, w->PushButton25()}};
    for (const auto& [handler, button] : handlers) {
        // Emptied before the direct call and again before the press, so text left by the first
        // cannot pass for the result of the second.
        w->content()->set_text("");
        (w->*handler)();
        // One string holds the working text, the number of rows and both counts, so a command that
        // changes only the list or a count is compared as well.
        const QString by_handler = w->content()->text() + "|" + QString::number(w->objects_list()->row_count()) + "|" +
                                   w->image_count()->text() + "|" + w->font_count()->text();
        w->content()->set_text("");
        button->push();
        const QString by_press = w->content()->text() + "|" + QString::number(w->objects_list()->row_count()) + "|" +
                                 w->image_count()->text() + "|" + w->font_count()->text();
        EXPECT_EQ(by_handler.toStdString(), by_press.toStdString()) << button->objectName().toStdString();
    }
    // The loop shows only that press and handler agree. From here on the handlers are checked for
    // what they produce.
    w->content()->set_text("");
    w->PushButton2_Action();
    EXPECT_TRUE(w->content()->text().contains("/Catalog")) << "Root";
    w->PushButton3_Action();
    EXPECT_TRUE(w->content()->text().contains("/Root")) << "Trailer";
    w->PushButton6_Action();
    EXPECT_TRUE(w->content()->text().startsWith("xref")) << "xrefs";
    w->set_pos()->set_text("0");
    w->nchar()->set_text("4");
    w->PushButton18_Action();
    // Positions count from zero: four characters from 0 are the start of the file's header.
    EXPECT_EQ(w->content()->text(), "%PDF") << "Read";
    w->object_no()->set_text("4");
    w->PushButton7_Action();
    EXPECT_TRUE(w->content()->text().contains("/Contents 15 0 R")) << "Get Obj";
    EXPECT_EQ(answers.messages(), QStringList{});
}

// Both lists paint their cells' backgrounds through the window's handlers of their names:
// each cell draws its left and top edge and leaves the rest to the list.
TEST_F(analysis_window, the_lists_paint_their_grid_through_their_named_handlers)
{
    auto* w = open<pdf_analyzer>();
    // The first two checks go through the hooks installed on the lists, the last two through the
    // window's own handlers, so both the wiring and the painting are covered.
    vexa_test::expect_cell_hairlines(w->objects_list()->on_cell_background_paint);
    vexa_test::expect_cell_hairlines(w->page_box()->on_cell_background_paint);
    vexa_test::expect_cell_hairlines([w](QPainter& p, int row, int column, const QRect& cell) {
        return w->objects_list_CellBackgroundPaint(p, row, column, cell);
    });
    vexa_test::expect_cell_hairlines([w](QPainter& p, int row, int column, const QRect& cell) {
        return w->page_box_CellBackgroundPaint(p, row, column, cell);
    });
}

TEST_F(analysis_window, list_columns_keep_their_widths)
{
    // Gives the widths as text, or, at the first column that can be dragged, a single entry naming
    // it. That entry matches no expected width, so the comparison fails and says which column is
    // at fault.
    const auto fixed = [](const ui::list_box& list) {
        QStringList widths;
        for (int c = 0; c < list.columnCount(); ++c) {
            if (list.horizontalHeader()->sectionResizeMode(c) != QHeaderView::Fixed)
                return QStringList{"column " + QString::number(c) + " can be resized"};
            widths << QString::number(list.horizontalHeader()->sectionSize(c));
        }
        return widths;
    };
    auto* w = open<pdf_analyzer>();
    EXPECT_EQ(fixed(*w->page_box()), (QStringList{"60", "200", "100"}));
    // value(0) gives an empty string if there is no column, so the check fails instead of reading
    // past the end.
    EXPECT_EQ(fixed(*w->objects_list()).value(0), "100");
    w->action_button_DropObject({fixture("a.pdf")});
    struct listing {
        ui::push_button* button;
        // Only the leading columns are pinned. The image listing has five columns and four widths
        // here, so its Pages column must be fixed but may have any width.
        QStringList first_widths;
    };
    const listing listings[] = {
        {w->PushButton25(), {"100", "150"}},
        {w->PushButton33(), {"80", "150", "65", "65"}},
        {w->PushButton34(), {"100"}},
        {w->PushButton24(), {"100"}},
    };
    for (const listing& l : listings) {
        SCOPED_TRACE(l.button->text().toStdString());
        l.button->push();
        const QStringList widths = fixed(*w->objects_list());
        // mid() returns fewer entries if the list has too few columns, so a missing column fails
        // here too.
        EXPECT_EQ(widths.mid(0, l.first_widths.size()), l.first_widths) << widths.join(',').toStdString();
    }
    EXPECT_EQ(fixed(*w->page_box()), (QStringList{"60", "200", "100"}));
}

// The working text shows its selection only while it has the focus.
TEST_F(analysis_window, content_hides_its_selection_while_it_has_no_focus)
{
    auto* w = open<pdf_analyzer>();
    w->frame()->show();
    QApplication::setActiveWindow(w->frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->frame()));
    w->TabPanel1()->set_value(1);
    w->content()->set_text("1 0 obj << /Type /Catalog >> endobj");
    vexa_test::expect_selection_only_with_focus(w->content());
}

TEST_F(analysis_window, image_rows_show_while_the_scan_runs)
{
    auto* w = open<pdf_analyzer>();
    w->action_button_DropObject({fixture("a.pdf")});
    // Takes the count field's text each time rows are inserted. The slot runs directly inside the
    // insertion, so it sees the window as it stands at that moment of the scan.
    QStringList count_when_shown;
    QObject::connect(w->objects_list()->model(), &QAbstractItemModel::rowsInserted, w->frame(),
                     [&] { count_when_shown << w->image_count()->text(); });
    w->PushButton33()->push();
    // A single empty entry means one insertion, made before the count was written. Rows added
    // after the scan would have recorded "Image Count : 1".
    EXPECT_EQ(count_when_shown, QStringList{""}) << "the row showed while the scan ran, and only once";
    EXPECT_EQ(column(*w->objects_list(), 4), QStringList{"1, 3"});
    EXPECT_EQ(w->image_count()->text(), "Image Count : 1");
}

TEST_F(analysis_window, object_stream_file_gives_a_standard_copy_that_qpdf_accepts_and_renders_alike)
{
    vexa_test::temp_dir dir;
    const auto input = dir / "b.pdf";
    // The standard copy is written beside its input, so the input is moved into a temporary
    // directory to keep the test data unchanged.
    std::filesystem::copy_file(vexa_test::test_data("pdf_reader/b.pdf"), input);
    auto* w = open<pdf_analyzer>();
    // Queued before the press, because the Select button takes its file from this answer instead
    // of a real dialog.
    answers.open_answers.push_back({QString::fromStdString(input.string())});
    w->PushButton16()->push();
    EXPECT_EQ(w->display()->text(), a4_summary);
    // The copy is offered for this file, which uses object streams, and not for a.pdf, which has a
    // classic table. isVisibleTo asks about the button relative to the frame, whether or not the
    // frame itself is on the screen.
    ASSERT_TRUE(w->std_pdf()->isVisibleTo(w->frame()));
    vexa_test::save_screenshot(w->frame(), "pdf_analyzer_standard_copy");

    w->std_pdf()->push();
    EXPECT_EQ(answers.messages(), QStringList{"Standard version b_std.pdf creaed."});
    EXPECT_FALSE(w->std_pdf()->isVisibleTo(w->frame()));
    const auto copy = dir / "b_std.pdf";
    const auto check = vexa_test::run_command({"qpdf", "--check", copy.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    for (int page = 1; page <= 3; ++page) {
        const std::string original = rendered(input, page);
        // An empty string means the renderer failed; without this check, two failures would
        // compare as equal pages.
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(rendered(copy, page), original) << "page " << page;
    }

    // The copy has a classic table and analyses to the same summary.
    answers.open_answers.push_back({QString::fromStdString(copy.string())});
    w->PushButton16()->push();
    EXPECT_EQ(w->display()->text(), a4_summary);
    EXPECT_FALSE(w->std_pdf()->isVisibleTo(w->frame()));
    EXPECT_EQ(answers.messages().size(), 1);

    // A cancelled Select leaves no file to name a copy after: told, nothing written.
    answers.open_answers.push_back({QString::fromStdString(input.string())});
    w->PushButton16()->push();
    answers.open_answers.push_back({});
    w->PushButton16()->push();
    EXPECT_EQ(w->pdf_file()->text(), "");
    // The copy made earlier in the test has to go first, or the last check could not tell it from
    // a newly written one.
    std::filesystem::remove(copy);
    w->std_pdf()->push();
    EXPECT_EQ(answers.messages().last(), "There is no analysed file to write a standard version of.");
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(analysis_window, standard_copies_of_files_named_alike_keep_apart)
{
    vexa_test::temp_dir dir;
    auto* w = open<pdf_analyzer>();
    // Only the last extension is dropped: b.pdf gives b_std.pdf and b.pdf.pdf gives b.pdf_std.pdf.
    // Dropping both would give the two copies one name, and the second would take the place of the
    // first.
    for (const char* name : {"b.pdf", "b.pdf.pdf"}) {
        const auto input = dir / name;
        std::filesystem::copy_file(vexa_test::test_data("pdf_reader/b.pdf"), input);
        answers.open_answers.push_back({QString::fromStdString(input.string())});
        w->PushButton16()->push();
        w->std_pdf()->push();
    }
    EXPECT_EQ(answers.messages(),
              (QStringList{"Standard version b_std.pdf creaed.", "Standard version b.pdf_std.pdf creaed."}));
    EXPECT_TRUE(std::filesystem::exists(dir / "b_std.pdf"));
    EXPECT_TRUE(std::filesystem::exists(dir / "b.pdf_std.pdf"));
}

TEST_F(analysis_window, encrypted_and_damaged_files_end_in_one_message)
{
    auto* w = open<pdf_analyzer>();
    w->action_button_DropObject({fixture("e.pdf")});
    EXPECT_EQ(answers.messages(), QStringList{"Encrypted File."});
    // Encryption alone does not stop the analysis: this file still gives its summary after the
    // message, while the next one stops with an empty summary.
    EXPECT_EQ(w->display()->text(), a4_summary);

    w->action_button_DropObject({fixture("e_stream.pdf")});
    // The count runs on through the test and grows by one for each bad file, which is how a second
    // box for the same file would be noticed.
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages().last(), "This is an encrypted file.");
    EXPECT_EQ(w->display()->text(), ""); // nothing of the file before
    EXPECT_FALSE(w->std_pdf()->isVisibleTo(w->frame()));

    // Two hundred missing objects: one box that names the first few.
    w->action_button_DropObject({fixture("damaged/dangling.pdf")});
    EXPECT_EQ(answers.messages().size(), 3);
    EXPECT_TRUE(answers.messages().last().startsWith("Objects not found: 200, 201,"));

    w->action_button_DropObject({fixture("damaged/truncated.pdf")});
    EXPECT_EQ(answers.messages().size(), 4);
    EXPECT_EQ(w->display()->text(), "");

    // "Open PDF" loads without analysing: the lists keep the earlier file, and the page
    // shown stays.
    w->action_button_DropObject({fixture("a.pdf")});
    w->TabPanel1()->set_value(0);
    w->only_open()->set_value(true);
    w->action_button_DropObject({fixture("b.pdf")});
    EXPECT_EQ(w->TabPanel1()->value(), 0);
    EXPECT_EQ(w->pdf_file()->text(), "b.pdf");
    // The pages are loaded although the summary stays empty, which tells opening a file from
    // analysing it.
    EXPECT_EQ(w->reader().doc.pages.size(), 3u);
    EXPECT_EQ(w->display()->text(), "");
    // Neither the good file nor the one merely opened added a message.
    EXPECT_EQ(answers.messages().size(), 4);
}

TEST_F(analysis_window, pdf_info_button_closes_it_and_opens_the_page_information_window)
{
    // The registry is shared by the whole program, so it is emptied before the tools are
    // registered and again at the end, to leave nothing for other tests.
    toolkit::clear_tools();
    pdftools::register_pdftools_tools();
    EXPECT_TRUE(start::has_tool_button("pdf_analyzer"));
    EXPECT_TRUE(start::has_tool_button("pdf_info"));

    // The start window's button: listed once, a second press opens nothing.
    QPointer<pdf_analyzer> analyzer;
    info_shown info;
    // Queued before open_tool, so it runs when events are handled with the analyzer already up. A
    // failed ASSERT leaves only this lambda; the checks after open_tool still run.
    QTimer::singleShot(0, [&] {
        analyzer = ui::existing_instance<pdf_analyzer>();
        ASSERT_TRUE(analyzer);
        const QStringList before = core::open_windows;
        start::open_tool("pdf_analyzer");
        EXPECT_EQ(core::open_windows, before);
        // Must come before the press, so that the page-information window is closed again once it
        // appears.
        close_info_when_shown(info);
        analyzer->PushButton36()->push();
    });
    start::open_tool("pdf_analyzer");
    flush();
    // The list held only the new window while it was open, so the analyzer had already been taken
    // off it.
    EXPECT_EQ(info.listed, QStringList{"pdf_info"});
    EXPECT_TRUE(core::open_windows.isEmpty());
    EXPECT_TRUE(analyzer.isNull());
    EXPECT_TRUE(info.window.isNull());
    toolkit::clear_tools();
}

// The page-information window reads no script line and no run's files: PDF INFO opens it
// also while a script replays (the analyzer was open before the replay began).
TEST_F(analysis_window, pdf_info_button_opens_the_page_information_window_during_a_replay)
{
    toolkit::clear_tools();
    pdftools::register_pdftools_tools();
    auto* analyzer = open<pdf_analyzer>();
    // The raw pointer may not be used once the button has closed the window; this one turns null
    // and can still be checked.
    QPointer<pdf_analyzer> kept(analyzer);
    core::script_mode = "r";
    info_shown info;
    close_info_when_shown(info);
    analyzer->PushButton36()->push();
    flush();
    // Reset only after the events are handled, so that the closing and the opening both take place
    // under the replay mode, and before the checks, so that the mode does not reach later tests.
    core::script_mode.clear();
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join(" / ").toStdString();
    EXPECT_EQ(info.listed, QStringList{"pdf_info"});
    EXPECT_TRUE(kept.isNull()) << "the analyzer closed";
    EXPECT_TRUE(info.window.isNull());
    EXPECT_TRUE(core::open_windows.isEmpty());
    toolkit::clear_tools();
}

TEST_F(analysis_window, a_click_on_the_drop_button_opens_nothing)
{
    auto* w = open<pdf_analyzer>();
    w->action_button()->push();
    // No call of any kind was made, so no file dialog was asked for, and the checks below find the
    // window as it was when opened.
    EXPECT_TRUE(answers.calls().empty()) << "files come by a drop or by \"Select\"";
    EXPECT_EQ(w->pdf_file()->text(), "");
    EXPECT_EQ(w->TabPanel1()->value(), 0);
    EXPECT_EQ(w->action_button()->text(), "Analyze PDF");
}

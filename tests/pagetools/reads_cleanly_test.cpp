// What a user of the page tools sees: a page list that selects no page and blank
// pages with nothing to add write the file as it is and say so, "View Imposed
// PDF" says when no viewer is set up, the windows carry the program's Edit menu, and
// their notes, lists and captions read cleanly.
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include "page_tool_fixtures.h"
#include "common/screenshots.h"
#include "pagetools/blank/blank_window.h"
#include "pagetools/opacity/opacity_window.h"
#include "pagetools/rotate/rotate_window.h"
#include "pagetools/scale/scale_window.h"
#include "pagetools/split/split_window.h"
#include "start/menu_bar.h"
#include "toolkit/output_viewer.h"

namespace {

using namespace pagetools_test;

// These tests drop small PDFs on a page tool window and compare the messages it gives, the file it
// writes and its failed flag, or they measure the widgets of a freshly opened window. The
// fixture's `answers` records messages and viewer requests and supplies the viewer's reply, while
// `path` names the files. Messages pile up over several runs in one test, so loops note the count
// before each run. The view switch, the built-in viewer hook and the script state are
// program-wide, so a test that sets one puts it back.
class ReadsCleanly : public page_tool_test {};

TEST_F(ReadsCleanly, APageListTypesEveryLetterButItsShortcuts)
{
    auto* w = open<pagetools::rotate>();
    w->sides(3)->set_value(true);
    w->ex_pages()->clear();
    // Keys go in one at a time. The a lands first, b then replaces the whole text with
    // "Bottom,Top", which is why no a survives, and c joins whichever end the caret is at.
    QTest::keyClicks(w->ex_pages(), "abc");
    // b is the field's shortcut; a and c are typed (c beside the word, wherever the
    // insertion point stood after the replacement).
    const QString typed = w->ex_pages()->text();
    EXPECT_TRUE(typed == "Bottom,Topc" || typed == "cBottom,Top") << typed.toStdString();
    w->ex_pages()->clear();
    // The L and the x belong to the list here and must stay as typed; a shortcut acting on either
    // would replace the text around it.
    QTest::keyClicks(w->ex_pages(), "2-L-1,x5");
    EXPECT_EQ(w->ex_pages()->text().toStdString(), "2-L-1,x5");
}

TEST_F(ReadsCleanly, AFlipOfAPageListThatSelectsNoPageWritesThePagesUnflippedAndSaysSo)
{
    const QString a = make_pdf(path("a.pdf"), 3);
    auto* w = open<pagetools::rotate>();
    w->rotate_flip(1)->set_value(true);
    w->sides(3)->set_value(true);
    // Neither list selects anything in a file of 3 pages: the first is the text that typing a
    // letter after a shortcut can leave, the second starts at page 5.
    for (const char* list : {"Bottom,Topc", "5-9"}) {
        const qsizetype before = answers.messages().size();
        // With the last pass's output gone, the checks below can only be met by a file this pass
        // wrote.
        QFile::remove(path("a_flipped.pdf"));
        w->ex_pages()->set_text(list);
        w->action_button_DropObject({a});
        // The warning has to come before the creation message, and nothing else may be told in
        // this pass.
        EXPECT_EQ(answers.messages().mid(before),
                  (QStringList{QString("The page list \"%1\" selects no page of a.pdf, which has 3 pages: no page is "
                                       "flipped.")
                                   .arg(list),
                               "Flipped a_flipped.pdf file created."}))
            << list;
        EXPECT_EQ(read_pages(path("a_flipped.pdf")).size(), 3u) << list;
        // The sample lies close to a corner that is red on an unflipped page; mirroring would
        // carry that red away from it.
        EXPECT_TRUE(is_red(colour_at(render(path("a_flipped.pdf"), 1), 0.05, 0.95))) << list << ": not mirrored";
        // A list that selects nothing is a warning, not a failure, so the run still counts as
        // done.
        EXPECT_FALSE(w->last_run_failed()) << list;
    }
}

TEST_F(ReadsCleanly, BlankPagesWithNothingToAddWriteACopyAndSaySo)
{
    const QString a = make_pdf(path("a.pdf"), 2);
    auto* w = open<pagetools::blank_page>();
    const QString copy = "There are no blank pages to add: a.pdf is written as it is. Enter how many to add and where.";
    struct row {
        const char* name;
        const char* ablanks;
        const char* pg_after;
        const char* vblanks;
        const char* vpage;
        QString told; // the warning, or the refusal
        int pages;    // of the output; 0: none is written
    };
    // The file has 2 pages. A group size of 2 leaves no remainder, so nothing is added; 4 does not
    // divide 2, so the run is refused; pages 7 and 9 lie past the end.
    const row rows[] = {
        {"blanks after every ... pages, without the count", "", "", "2", "", copy, 2},
        {"a group size alone that divides the file", "", "", "", "2", copy, 2},
        // A group size still refuses a file it does not divide.
        {"a group size alone that does not divide the file", "", "", "", "4", "Number of pages not multiples of 4", 0},
        {"blanks after listed pages, none of which the file has", "1", "7,9", "", "",
         "The page list \"7,9\" selects no page of a.pdf, which has 2 pages: no blank page is added after a page.", 2},
    };
    for (const row& r : rows) {
        const qsizetype before = answers.messages().size();
        QFile::remove(path("a_blank.pdf"));
        // One window serves all rows, so each pass sets all four fields, empty ones included; a
        // value left from the row before would change the case.
        w->ablanks()->set_text(r.ablanks);
        w->pg_after()->set_text(r.pg_after);
        w->vblanks()->set_text(r.vblanks);
        w->vpage()->set_text(r.vpage);
        w->action_button_DropObject({a});
        // This stops the test before the next line indexes a message that was never given.
        ASSERT_GT(answers.messages().size(), before) << r.name;
        EXPECT_EQ(answers.messages().at(before), r.told) << r.name;
        // For the refused row the old output was removed and none is written, so 0 pages are read
        // back.
        EXPECT_EQ(read_pages(path("a_blank.pdf")).size(), size_t(r.pages)) << r.name;
        EXPECT_EQ(w->last_run_failed(), r.pages == 0) << r.name;
        if (r.pages > 0)
            EXPECT_EQ(answers.messages().last(), "a_blank.pdf file created with blank pages.") << r.name;
    }
    // The rule is checked here without a window: default settings add nothing, a count of blanks
    // after every group needs its group size too, and a count of 0 is the same as none.
    EXPECT_FALSE(pagetools::adds_blank_pages({}));
    EXPECT_TRUE(pagetools::adds_blank_pages({.mblanks = 4}));
    EXPECT_TRUE(pagetools::adds_blank_pages({.vblanks = 1, .vpage = pagetools::group_from_text("2")}));
    EXPECT_FALSE(pagetools::adds_blank_pages({.fblanks = 0, .lblanks = std::nullopt}));
}

TEST_F(ReadsCleanly, ViewImposedPdfSaysWhenNoViewerIsSetUp)
{
    const QString a = make_pdf(path("a.pdf"), 1);
    auto* w = open<pagetools::blank_page>();
    w->lblanks()->set_text("1");
    core::view_imposed = true;
    answers.viewer_result = false;
    w->action_button_DropObject({a});
    core::view_imposed = false;
    // The viewer is asked for the output even though it then answers that it cannot show it.
    EXPECT_EQ(answers.texts("viewer"), QStringList{path("a_blank.pdf")});
    EXPECT_EQ(answers.messages(), (QStringList{"a_blank.pdf file created with blank pages.",
                                               toolkit::no_viewer_message(path("a_blank.pdf"))}));
    // The wording is spelled out because the comparison above takes its text from the same
    // function that builds the message.
    EXPECT_EQ(answers.messages().last(), "No viewer is set up on this computer for a_blank.pdf, so it could not be shown.");
}

TEST_F(ReadsCleanly, ViewImposedPdfOpensThePdfInTheProgramsOwnViewerWhenTheDesktopHasNone)
{
    const QString a = make_pdf(path("a.pdf"), 1);
    auto* w = open<pagetools::blank_page>();
    w->lblanks()->set_text("1");
    QStringList shown_here;
    // The hook keeps a reference to the local list, so it must be cleared before this test
    // returns.
    toolkit::own_pdf_viewer() = [&](const QString& pdf) {
        shown_here << pdf;
        return true;
    };
    core::view_imposed = true;
    // The desktop's default application first; the own viewer only when none answers.
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.texts("viewer"), QStringList{path("a_blank.pdf")});
    EXPECT_TRUE(shown_here.isEmpty());
    QFile::remove(path("a_blank.pdf"));
    // From here the desktop refuses, so the second run falls through to the hook, which returns
    // true and so suppresses the message about a missing viewer.
    answers.viewer_result = false;
    w->action_button_DropObject({a});
    core::view_imposed = false;
    toolkit::own_pdf_viewer() = nullptr;
    EXPECT_EQ(shown_here, QStringList{path("a_blank.pdf")});
    EXPECT_EQ(answers.messages(), (QStringList{"a_blank.pdf file created with blank pages.",
                                               "a_blank.pdf file created with blank pages."}));

    // What is no PDF is never called one, and goes to no PDF viewer.
    answers.viewer_result = false;
    toolkit::show_output(path("a_1.jpg"));
    EXPECT_EQ(answers.messages().last(), "No viewer is set up on this computer for a_1.jpg, so it could not be shown.");
}

TEST_F(ReadsCleanly, ToolWindowsCarryTheEditMenu)
{
    start::MenuBar1_instance();
    auto* w = open<pagetools::split>();
    auto* bar = w->frame()->findChild<QMenuBar*>("MenuBar1");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions().first()->text(), "&Edit");
    QStringList items;
    // Separators become "-", so one comparison covers the items, their order and their grouping.
    for (QAction* a : bar->actions().first()->menu()->actions())
        items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"}));
    // It lies clear of the form's controls, in the corner left of the tab panel.
    EXPECT_LE(bar->geometry().right(), 50);
    vexa_test::save_screenshot(w->frame(), "split_window_with_edit_menu");
}

// Every label's text and every check box's caption fits its place, and the notes
// are drawn at the form's sizes, never above body text.
template <class W>
void expect_reads_cleanly(W* w, const std::vector<std::pair<QString, int>>& notes)
{
    // Controls that are neither a label nor a check box give null in both casts and are passed
    // over.
    for (ui::control* c : w->controls()) {
        QWidget* widget = c->widget();
        if (auto* label = dynamic_cast<QLabel*>(widget)) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << w->title().toStdString() << " " << label->objectName().toStdString();
        }
        if (auto* box = dynamic_cast<QCheckBox*>(widget)) {
            // The box must be 20 pixels wider than its caption: a caption of 100 pixels needs a
            // box of at least 120.
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 20, box->width())
                << w->title().toStdString() << " " << box->objectName().toStdString();
        }
    }
    // QFontInfo reports the font really in use, which may differ from the one requested, so both
    // sides of the comparison are sizes as drawn.
    const int body = QFontInfo(QApplication::font()).pixelSize();
    for (const auto& [name, points] : notes) {
        const int px = QFontInfo(w->label(name)->font()).pixelSize();
        EXPECT_EQ(px, ui::form_font_pixels(points)) << name.toStdString();
        EXPECT_LE(px, body) << name.toStdString();
        // The lower bound keeps a note at 10 pixels or more.
        EXPECT_GT(px, 9) << name.toStdString();
    }
}

TEST_F(ReadsCleanly, NotesAndCaptionsOfEveryPageTool)
{
    // Each pair names a note's label and its size on the form in points, which the helper converts
    // to pixels.
    expect_reads_cleanly(open<pagetools::blank_page>(), {{"Label11", 11}, {"Label20", 10}});
    expect_reads_cleanly(open<pagetools::rotate>(), {{"Label11", 11}, {"Label13", 10}});
    expect_reads_cleanly(open<pagetools::opacity>(), {{"Label11", 11}, {"Label13", 10}});
    expect_reads_cleanly(open<pagetools::scale>(), {{"Label11", 11}, {"pg_label", 10}});
    auto* split = open<pagetools::split>();
    expect_reads_cleanly(split, {{"Label11", 11}, {"pg_label", 10}, {"Label13", 12}});
    vexa_test::save_screenshot(split->frame(), "split_window_notes");
}

TEST_F(ReadsCleanly, SplitsPartsListShowsTwoPartsAndItsHeadingWithoutScrolling)
{
    auto* w = open<pagetools::split>();
    w->val_type_button(1)->set_value(true); // "%": the heading reads "Percentage"
    auto* list = w->parts();
    ASSERT_EQ(list->horizontalHeaderItem(0)->text(), "Percentage");
    ASSERT_EQ(list->row_count(), 2);
    // Pending layout and show events are handled first, so that the scroll bar's state is the
    // settled one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "two parts need no scroll bar";
    // The heading, two rows and the frame's upper and lower edges must fit together: with a
    // heading of 20, rows of 18 and a frame of 1, the list needs 20 + 36 + 2 = 58 pixels.
    EXPECT_LE(list->horizontalHeader()->height() + 2 * list->rowHeight(0) + 2 * list->frameWidth(), list->height());
    EXPECT_LE(list->fontMetrics().horizontalAdvance("Percentage") + 8, list->columnWidth(0));
    // This caps the row height, so the list cannot pass with rows much taller than their text.
    EXPECT_LE(list->rowHeight(0), list->fontMetrics().height() + 8);
    vexa_test::save_screenshot(w->frame(), "split_window_parts");
}

} // namespace

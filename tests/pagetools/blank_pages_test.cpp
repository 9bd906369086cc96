// The Blank Pages tool: where its writer puts blank pages, and its window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "page_tool_fixtures.h"
#include "common/screenshots.h"
#include "core/program_state.h"
#include "start/tool_grid.h"
#include "pagetools/blank/blank_window.h"
#include "pagetools/resize/resize_window.h"

namespace {

using namespace pagetools_test;

// Input page p is 200 + p points wide and has no crop box; a blank page has a crop box.
QString numbered_input(const QString& path, int pages)
{
    // The page width carries the page number through the tool: page 7 becomes 207 points wide, and
    // layout_of gets 7 back by taking 200 off. No crop box may be set here, since layout_of would
    // then report the page as blank.
    std::vector<page_spec> spec;
    for (int p = 1; p <= pages; ++p)
        spec.push_back({.width = 200.0 + p, .height = 300});
    return make_pdf(path, spec);
}

// The output's pages: "B" for a blank page, else the input's page number.
QString layout_of(const QString& output)
{
    // An output that can't be opened comes back as the word "unreadable", so the caller's
    // comparison fails with a readable text instead of reading pages from a file that isn't open.
    QStringList out;
    engine::pdf_engine pdf;
    if (pdf.open_import_file(output.toStdString()) < 0)
        return "unreadable";
    for (int p = 1; p <= pdf.in_page_count(); ++p) {
        // The crop box is looked at before the width because width alone can't tell a blank page
        // apart: it takes the size of the input's first page, 201 points, and would otherwise be
        // read as page 1.
        if (pdf.in_box(p, engine::box_kind::crop))
            out << "B";
        else
            out << QString::number(qRound(pdf.in_box(p, engine::box_kind::media)->width() - 200));
    }
    return out.join(' ');
}

// Builds an expected text in layout_of's notation for cases too long to write out, with one blank
// after each listed page. Numbers past the page count have no effect, and an empty list gives the
// bare page numbers.
QString pages_with_blanks_after(int pages, const QList<int>& after)
{
    QStringList out;
    for (int p = 1; p <= pages; ++p) {
        out << QString::number(p);
        if (after.contains(p))
            out << "B";
    }
    return out.join(' ');
}

// The seven fields as typed.
struct blank_fields {
    // The empty initializers let a case name just the fields it fills in. Designated initializers
    // must follow this declaration order, so reordering the fields breaks the test tables that use
    // them.
    QString fblanks{}, lblanks{}, ablanks{}, pg_after{}, vblanks{}, vpage{}, mblanks{};
};

// The fields read into the writer's settings as the window's controls are read.
pagetools::blank_settings typed(const blank_fields& f)
{
    // The texts go through a record and blank_table instead of straight into blank_settings, so
    // the tests also cover how text becomes numbers, such as "2.7" giving 2 and "x" giving none.
    // The record keys are the same words that name the window's fields.
    toolkit::script_record r;
    r.add("fblanks", f.fblanks);
    r.add("lblanks", f.lblanks);
    r.add("ablanks", f.ablanks);
    r.add("pg_after", f.pg_after);
    r.add("vblanks", f.vblanks);
    r.add("vpage", f.vpage);
    r.add("mblanks", f.mblanks);
    pagetools::blank_settings s;
    toolkit::settings_from_record(pagetools::blank_table(), r, s, "mm");
    return s;
}

// One row of the placement table; expected is in layout_of's notation and the settings are still
// text, to be passed through typed.
struct placement_case {
    const char* name;
    int pages;
    blank_fields settings;
    QString expected;
};

// Adds nothing to the shared fixture. Its tests call the writer directly, with no window, so their
// failures point at the page placing and not at the fields' handlers.
class BlankWriter : public page_tool_test {};

TEST_F(BlankWriter, PutsBlankPagesWhereTheFieldsSay)
{
    // In the hint's example L-1 of 30 pages is page 29. In " 2-4, 3,3 ,9" with 6 pages, page 3 is
    // named three times but gets one blank, and 9 lies past the end and is dropped. With "4.9" as
    // M, 4 is used: 10 pages are filled up to 12 by two blanks at the end, and the blank put in
    // front doesn't count towards the 12.
    const std::vector<placement_case> cases = {
        {"beginning and end", 10, {.fblanks = "2", .lblanks = "1"}, "B B 1 2 3 4 5 6 7 8 9 10 B"},
        {"after listed pages", 6, {.ablanks = "1", .pg_after = "3,5"}, "1 2 3 B 4 5 B 6"},
        {"the hint's example",
         30,
         {.ablanks = "1", .pg_after = "10,20,25,L-1"},
         pages_with_blanks_after(30, {10, 20, 25, 29})},
        {"ranges, repeats and blanks typed", 6, {.ablanks = "1", .pg_after = " 2-4, 3,3 ,9"}, "1 2 B 3 B 4 B 5 6"},
        {"after every page when no list", 3, {.ablanks = "2"}, "1 B B 2 B B 3 B B"},
        {"after every N pages", 12, {.vblanks = "1", .vpage = "4"}, pages_with_blanks_after(12, {4, 8, 12})},
        {"the list wins over every N", 3, {.ablanks = "1", .pg_after = "2", .vblanks = "1", .vpage = "1"}, "1 2 B 3"},
        {"up to a multiple of M", 10, {.mblanks = "4"}, "1 2 3 4 5 6 7 8 9 10 B B"},
        {"M counts the input's pages only", 10, {.fblanks = "1", .mblanks = "4.9"}, "B 1 2 3 4 5 6 7 8 9 10 B B"},
        {"already a multiple of M", 4, {.mblanks = "4"}, "1 2 3 4"},
        {"whole parts; negative and words add none", 2, {.fblanks = "2.7", .lblanks = "-3", .ablanks = "x"}, "B B 1 2"},
        {"every N with no group size is passed over", 2, {.vblanks = "2"}, "1 2"},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name depends on the page count alone, so cases with the same count write the same
        // input again and replace the earlier output.
        const QString input = numbered_input(path(QString("in%1.pdf").arg(c.pages)), c.pages);
        const toolkit::write_result r = pagetools::write_blank_pages(typed(c.settings), core::shared_pdf_engine(),
                                                                     input);
        // A failed assertion leaves the whole test, so the later cases don't run; the checks below
        // it let the loop go on to the next case.
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.output, path(QString("in%1_blank.pdf").arg(c.pages)));
        EXPECT_EQ(layout_of(r.output), c.expected);
        EXPECT_TRUE(qpdf_clean(r.output));
    }
}

// Fields that add nothing write a copy, and a list of no page adds no blank after a page
// while the other blanks still come: each told.
TEST_F(BlankWriter, WhatAddsNothingIsWrittenAndTold)
{
    // The shared end of the message for settings that add nothing. It follows the input's file
    // name, which is why each row joins the two itself.
    const QString copy = " is written as it is. Enter how many to add and where.";
    // A warning doesn't stop the write: these rows expect ok together with a message. "L" alone
    // selects no page, unlike L-1 above, so the one blank in that row comes from lblanks. The row
    // with just a group size uses 4 pages and a group of 2 because a count that doesn't divide
    // would be refused before any warning.
    const struct {
        const char* name;
        int pages;
        blank_fields settings;
        QString expected;
        QString warning;
    } cases[] = {
        {"a list of no page",
         12,
         {.fblanks = "2", .ablanks = "1", .pg_after = "40"},
         "B B " + pages_with_blanks_after(12, {}),
         "The page list \"40\" selects no page of in12.pdf, which has 12 pages: no blank page is added after a page."},
        {"L alone",
         3,
         {.lblanks = "1", .ablanks = "1", .pg_after = "L"},
         "1 2 3 B",
         "The page list \"L\" selects no page of in3.pdf, which has 3 pages: no blank page is added after a page."},
        {"every field empty", 3, {}, "1 2 3", "There are no blank pages to add: in3.pdf" + copy},
        {"negative and words",
         3,
         {.fblanks = "-2", .lblanks = "x", .mblanks = "0"},
         "1 2 3",
         "There are no blank pages to add: in3.pdf" + copy},
        {"a group size alone", 4, {.vpage = "2"}, "1 2 3 4", "There are no blank pages to add: in4.pdf" + copy},
        {"every N with no group size", 2, {.vblanks = "2"}, "1 2", "There are no blank pages to add: in2.pdf" + copy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = numbered_input(path(QString("in%1.pdf").arg(c.pages)), c.pages);
        const toolkit::write_result r = pagetools::write_blank_pages(typed(c.settings), core::shared_pdf_engine(),
                                                                     input);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Comparing the whole list also catches a second warning, not just a missing or wrong one.
        EXPECT_EQ(r.warnings, QStringList{c.warning});
        EXPECT_EQ(layout_of(r.output), c.expected);
        EXPECT_TRUE(qpdf_clean(r.output));
    }
}

// 10 pages make two groups of 4 with 2 left over, so the writer refuses. The second settings have
// a group size but no blank count, which shows that the division is checked even when no blank
// would be added.
TEST_F(BlankWriter, ACountThatIsNoMultipleOfTheGroupIsRefusedAndEndsTheRun)
{
    const QString input = numbered_input(path("ten.pdf"), 10);
    for (const blank_fields& s : {blank_fields{.vblanks = "1", .vpage = "4"}, blank_fields{.vpage = "4"}}) {
        const toolkit::write_result r = pagetools::write_blank_pages(typed(s), core::shared_pdf_engine(), input);
        EXPECT_FALSE(r.ok);
        // This flag sets a refusal apart from other failures: the window ends the run on it, while
        // a file that can't be opened is reported and the next one is still handled.
        EXPECT_TRUE(r.stop_run);
        EXPECT_EQ(r.error, "Number of pages not multiples of 4");
        EXPECT_FALSE(QFile::exists(path("ten_blank.pdf")));
    }
    // A group of 1 divides any page count, so it must not block the other fields. The window can
    // leave a 1 in vpage after vblanks has been emptied, and that state has to stay usable.
    EXPECT_TRUE(
        pagetools::write_blank_pages(typed({.lblanks = "1", .vpage = "1"}), core::shared_pdf_engine(), input).ok);
}

// The limit applies to the whole output, input pages included, and the message gives the total
// that would have resulted.
TEST_F(BlankWriter, AnOutputOverThePageLimitIsRefusedBeforeItsPagesAreMade)
{
    struct limit_case {
        const char* name;
        int pages;
        blank_fields settings;
        const char* total;
    };
    // In the first row 99,999,999 blanks after each of 3 pages are told as 300,003, which is 3 + 3
    // x 100,000: the count is capped at 100,000 before the sum is made. The others add up plainly:
    // 3 + 2 x 60,000 = 120,003, then 1 + 60,000 + 40,000 = 100,001, one page over the limit, and 4
    // + 2 x 50,000 = 100,004.
    const std::vector<limit_case> cases = {
        {"the most after every page", 3, {.ablanks = "99999999"}, "300,003"},
        {"after listed pages", 3, {.ablanks = "60000", .pg_after = "1,3"}, "120,003"},
        {"before and after", 1, {.fblanks = "60000", .lblanks = "40000"}, "100,001"},
        {"after every N pages", 4, {.vblanks = "50000", .vpage = "2"}, "100,004"},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = numbered_input(path("in.pdf"), c.pages);
        int progress_shown = 0;
        toolkit::reporter report;
        // Counts the progress calls. A total of zero after the write shows that the refusal came
        // before the copying, not partway through it.
        report.progress = [&](qint64, qint64, bool) { ++progress_shown; };
        const toolkit::write_result r = pagetools::write_blank_pages(typed(c.settings), core::shared_pdf_engine(),
                                                                     input, report);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.toStdString(), std::string("The output would have ") + c.total +
                                             " pages; an output may have at most 100,000 pages.");
        EXPECT_FALSE(QFile::exists(path("in_blank.pdf")));
        EXPECT_EQ(progress_shown, 0) << "refused before any page was copied";
    }
}

TEST_F(BlankWriter, BlankPagesTakeTheFirstPagesShownSize)
{
    struct size_case {
        const char* name;
        page_spec first;
        double width, height;
    };
    // The crop box from 10 to 310 and from 20 to 420 gives 300 x 400. The second one is 0.5 points
    // wide, so the media box is used instead. A turn of 90 or 270 degrees swaps width and height,
    // and 180 leaves them as they are.
    const std::vector<size_case> cases = {
        {"crop box", {.width = 400, .height = 500, .crop = engine::rect{10, 20, 310, 420}}, 300, 400},
        {"crop box under 1 pt wide", {.width = 400, .height = 500, .crop = engine::rect{10, 20, 10.5, 420}}, 400, 500},
        {"turned a quarter", {.width = 400, .height = 500, .rotate = 90}, 500, 400},
        {"turned three quarters", {.width = 400, .height = 500, .rotate = 270}, 500, 400},
        {"turned half", {.width = 400, .height = 500, .rotate = 180}, 400, 500},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = make_pdf(path("first.pdf"), {c.first, page_spec{}});
        // The settings are given as numbers here, without typed, because this test is about the
        // page size and not about reading the fields.
        const auto r = pagetools::write_blank_pages({.fblanks = 1}, core::shared_pdf_engine(), input);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const auto pages = read_pages(r.output);
        // One blank and two input pages. The assertion also guards the pages[0] accesses below.
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_NEAR(pages[0].media_width, c.width, 0.01);
        EXPECT_NEAR(pages[0].media_height, c.height, 0.01);
        // The first page's turn is already in the swapped width and height, so a rotation on the
        // blank page as well would show it turned twice.
        EXPECT_EQ(pages[0].rotate, 0);
        // Both pages are sampled at the same spot. Red on page 3, the input's second page, shows
        // that the spot lies on drawn content, so white on page 1 means something.
        EXPECT_TRUE(is_white(colour_at(render(r.output, 1), 0.1, 0.9))) << "nothing is drawn on a blank page";
        EXPECT_TRUE(is_red(colour_at(render(r.output, 3), 0.1, 0.9))) << "the input's pages are unchanged";
    }
}

TEST_F(BlankWriter, ABrokenInputIsReportedAndAnOldOutputStays)
{
    const QString input = make_broken(path("bad.pdf"));
    {
        // The inner block destroys the file object, which closes and flushes it, before the writer
        // runs on the same path.
        QFile old(path("bad_blank.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old output");
    }
    const auto r = pagetools::write_blank_pages({.fblanks = 1}, core::shared_pdf_engine(), input);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("Unable to open bad.pdf")) << r.error.toStdString();
    EXPECT_EQ(vexa_test::read_file(path("bad_blank.pdf").toStdString()), "old output");
    // Hidden files are listed too, so a leftover with a hidden name would be counted. The two
    // expected files are bad.pdf and bad_blank.pdf.
    EXPECT_EQ(QDir(path("")).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file is left";

    // A good input replaces the old output.
    make_pdf(input, 2);
    // The broken file was overwritten under the same path with 2 good pages, so the same call now
    // succeeds and the output has 1 + 2 = 3 pages.
    ASSERT_TRUE(pagetools::write_blank_pages({.fblanks = 1}, core::shared_pdf_engine(), input).ok);
    EXPECT_EQ(read_pages(path("bad_blank.pdf")).size(), 3u);
}

// ---- the window ----------------------------------------------------------------------

class BlankWindow : public page_tool_test {
protected:
    // The action button of the Blank Pages and the Resize Pages windows: a drag tints its
    // caption by the first file's extension, leaving or dropping makes it black again; a
    // click asks for PDF files from the Desktop and replaces the input files with them in
    // the dialog's order, a cancelled dialog changes nothing, and while a replay waits a
    // click runs on the files it has, with no dialog.
    template <typename Window>
    void expect_action_button_takes_files(const char* title, const QString& made_three,
                                          const std::function<void(Window*)>& set_up)
    {
        SCOPED_TRACE(title);
        const QString a = numbered_input(path("a.pdf"), 1);
        const QString b = numbered_input(path("b.pdf"), 1);
        const QString c = numbered_input(path("c.pdf"), 1);
        auto* w = open<Window>();
        // Types one setting first, so that the runs below have work to do and end in the expected
        // success message.
        set_up(w);
        // A function and not a stored colour, because the palette has to be read again after each
        // drag event.
        const auto colour = [w] { return w->action_button()->palette().color(QPalette::ButtonText); };
        const QColor black(0, 0, 0), green(0, 255, 0), red(255, 0, 0);
        struct drag_case {
            QStringList files;
            QColor before, after;
        };
        // The rows form a chain: each starts from the colour the row before left behind, so they
        // can't be reordered freely. The empty drag follows a red one to show that red is kept.
        // The capital letters in the first row show that case doesn't matter, and the paths need
        // not exist since the name alone is judged.
        const drag_case drags[] = {
            {{"/x/report.PDF"}, black, green},
            {{"/x/notes.txt", "/x/b.pdf"}, green, red}, // the first file alone counts
            {{}, red, red},                            // no file: nothing changes
            {{"/x/a.pdf", "/x/notes.txt"}, red, green},
        };
        for (const drag_case& d : drags) {
            EXPECT_EQ(colour(), d.before) << d.files.join(",").toStdString();
            EXPECT_FALSE(w->action_button_DragEnter(d.files)) << "the drag is never refused";
            EXPECT_EQ(colour(), d.after) << d.files.join(",").toStdString();
        }
        w->action_button_DragExit();
        EXPECT_EQ(colour(), black);

        // The recorder keeps its entries for the whole test and this helper runs twice in one
        // test, so the checks below compare with these starting counts and not with fixed numbers.
        const std::size_t calls = answers.calls().size();
        const qsizetype told = answers.messages().size();
        core::input_files = {path("old.pdf")};
        // An empty list of files is how a cancelled dialog is answered. The answer has to be
        // queued before the push, which asks for it at once.
        answers.open_answers.push_back({});
        w->action_button()->push();
        ASSERT_EQ(answers.calls().size(), calls + 1);
        const ui::file_request& asked = answers.calls().back().request;
        EXPECT_EQ(asked.title, title);
        EXPECT_TRUE(asked.start_folder.isEmpty() && !asked.own_folder) << "the dialog opens on the Desktop";
        ASSERT_EQ(asked.types.size(), 1u);
        EXPECT_EQ(asked.types[0].extensions, QStringList{"pdf"}) << "only PDF files are offered";
        EXPECT_TRUE(asked.multiple);
        EXPECT_EQ(core::input_files, QStringList{path("old.pdf")}) << "a cancelled dialog changes nothing";
        EXPECT_EQ(answers.messages().size(), told) << "and runs nothing";

        // The files are deliberately out of alphabetical order, so a sorted list would fail the
        // check below.
        answers.open_answers.push_back({c, a, b});
        w->action_button()->push();
        EXPECT_EQ(core::input_files, (QStringList{c, a, b}));
        ASSERT_EQ(answers.messages().size(), told + 1) << "one run over the three files";
        EXPECT_EQ(answers.messages().back(), made_three);

        // The flag is shared by the whole program. It is set back right after the push, so that it
        // can't affect the drop further down or the second window's round.
        core::wait_flag = true;
        core::input_files = {a};
        const std::size_t before_paused = answers.calls().size();
        w->action_button()->push();
        core::wait_flag = false;
        // The recorder's calls include messages as well as dialogs, so exactly one new call,
        // together with one new message, leaves no room for a dialog.
        EXPECT_EQ(answers.calls().size(), before_paused + 1) << "no dialog, only the run's message";
        EXPECT_EQ(answers.messages().size(), told + 2);

        // The drag tints the caption green first. Without it the caption would still be black from
        // before, and the check after the drop would prove nothing.
        w->action_button_DragEnter({a});
        w->action_button_DropObject({b, a});
        EXPECT_EQ(colour(), black);
        EXPECT_EQ(core::input_files, (QStringList{b, a})) << "a drop replaces them in its order";
        EXPECT_EQ(answers.messages().size(), told + 3);
        w->close();
        flush();
    }
};

TEST_F(BlankWindow, OpensWithEmptyFieldsAndALayoutThatFits)
{
    // Set before the window opens, as the label is expected to show it straight after opening.
    core::copyright_text = "(c) Vexa";
    auto* w = open<pagetools::blank_page>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Blank Pages");
    EXPECT_EQ(w->action_button()->text(), "Add Blank Pages");
    EXPECT_EQ(w->copyright_label()->text(), "(c) Vexa");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_FALSE(w->script_button()->isVisible());
    EXPECT_FALSE(w->pdf_file()->isEnabled());
    for (const char* name : {"fblanks", "lblanks", "ablanks", "pg_after", "vblanks", "vpage", "mblanks"})
        EXPECT_EQ(w->text_field(name)->text(), "") << name;
    vexa_test::save_screenshot(w->frame(), "blank_pages_window");

    // The keyboard goes through the seven fields in reading order; the action button takes no focus.
    QStringList order;
    // Qt's focus chain also holds widgets that can't take the focus, so the inner loop skips those
    // and disabled ones. The chain is a ring, so the walk can't run off its end.
    QWidget* next = w->fblanks();
    for (int i = 0; i < 7; ++i, next = next->nextInFocusChain()) {
        while (next->focusPolicy() == Qt::NoFocus || !next->isEnabled())
            next = next->nextInFocusChain();
        order << next->objectName();
    }
    EXPECT_EQ(order, (QStringList{"fblanks", "lblanks", "ablanks", "pg_after", "vblanks", "vpage", "mblanks"}));
    EXPECT_EQ(w->action_button()->focusPolicy(), Qt::NoFocus);
}

// Tab moves through the seven fields in reading order.
TEST_F(BlankWindow, TabMovesThroughTheSevenFieldsInReadingOrder)
{
    auto* w = open<pagetools::blank_page>();
    std::vector<QWidget*> order;
    for (const char* name : {"fblanks", "lblanks", "ablanks", "pg_after", "vblanks", "vpage", "mblanks"})
        order.push_back(w->find<QWidget>(name));
    pagetools_test::expect_focus_order(order);
}

TEST_F(BlankWindow, EveryNPagesAndTheOtherPlacesExcludeEachOther)
{
    // The four places are filled first, then the every-N fields. In this order vpage ends as 1 and
    // the typed 4 is lost, whereas a group size typed after the count stays, as it does further
    // down. Tests that need both fields therefore type vblanks before vpage.
    auto* w = open<pagetools::blank_page>();
    w->fblanks()->set_text("3");
    w->lblanks()->set_text("1");
    w->ablanks()->set_text("2");
    w->pg_after()->set_text("4,6");
    w->vpage()->set_text("4");
    w->vblanks()->set_text("2");
    for (const char* name : {"fblanks", "lblanks", "ablanks", "pg_after"})
        EXPECT_EQ(w->text_field(name)->text(), "") << name;
    EXPECT_EQ(w->vpage()->text(), "1");
    EXPECT_EQ(w->vlabel1()->text(), "pages after every");
    EXPECT_EQ(w->vlabel2()->text(), "page");

    // Each label follows its own number: a count of 1 gives "page" and 2 gives "pages" in vlabel1,
    // while vlabel2 goes by the group size in the same way.
    w->vblanks()->set_text("1");
    EXPECT_EQ(w->vlabel1()->text(), "page after every");
    w->vpage()->set_text("3");
    EXPECT_EQ(w->vlabel2()->text(), "pages");

    // The exclusion works in the other direction too: filling one of the four places empties
    // vblanks.
    w->fblanks()->set_text("3");
    EXPECT_EQ(w->vblanks()->text(), "");
    EXPECT_EQ(w->vlabel1()->text(), "page after every") << "the label keeps its last words";

    // A list is kept while ablanks holds a count. Changing the count to 0 leaves nothing to put
    // after the listed pages, so the list goes as well.
    w->ablanks()->set_text("2");
    w->pg_after()->set_text("5");
    w->ablanks()->set_text("0");
    EXPECT_EQ(w->pg_after()->text(), "") << "no count after listed pages empties the list";
}

TEST_F(BlankWindow, ADropRunsTheToolAndSaysWhatWasMade)
{
    const QString a = numbered_input(path("a.pdf"), 3);
    auto* w = open<pagetools::blank_page>();
    w->fblanks()->set_text("1");
    // The drop runs the tool before it returns, so the messages and the output can be checked
    // without waiting.
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"a_blank.pdf file created with blank pages."});
    EXPECT_EQ(layout_of(path("a_blank.pdf")), "B 1 2 3");
    EXPECT_EQ(core::input_files, QStringList{a}) << "outside scripts the inputs stay";
    EXPECT_EQ(w->action_button()->text(), "Add Blank Pages");
    EXPECT_EQ(w->pdf_file()->text(), "");
}

TEST_F(BlankWindow, ABrokenFileIsReportedAndTheOthersAreWritten)
{
    const QString bad = make_broken(path("bad.pdf"));
    const QString good = numbered_input(path("good.pdf"), 2);
    auto* w = open<pagetools::blank_page>();
    w->lblanks()->set_text("1");
    // The broken file comes first on purpose: the good one is written just if the run goes on
    // after the failure.
    w->action_button_DropObject({bad, good});
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_TRUE(answers.messages()[0].startsWith("Unable to open bad.pdf"));
    EXPECT_EQ(answers.messages()[1], "good_blank.pdf file created with blank pages.");
    EXPECT_FALSE(QFile::exists(path("bad_blank.pdf")));
}

// The output for a.pdf would be named a_blank.pdf, which is the second input. That write is
// refused with a message, and the run still goes on to the second file.
TEST_F(BlankWindow, NoOutputReplacesAnotherInputOfTheRun)
{
    const QString a = numbered_input(path("a.pdf"), 2);
    const QString a_blank = numbered_input(path("a_blank.pdf"), 3);
    auto* w = open<pagetools::blank_page>();
    w->lblanks()->set_text("1");
    w->action_button_DropObject({a, a_blank});
    EXPECT_EQ(answers.messages(), (QStringList{"Unable to write a_blank.pdf: it is an input file of this run.",
                                               "a_blank_blank.pdf file created with blank pages."}));
    // Had the first output been written here, the file would read "1 2 B" and not "1 2 3".
    EXPECT_EQ(layout_of(a_blank), "1 2 3") << "the second input is left as it was";
    EXPECT_EQ(layout_of(path("a_blank_blank.pdf")), "1 2 3 B");
}

TEST_F(BlankWindow, ARefusedFileEndsTheRun)
{
    const QString ten = numbered_input(path("ten.pdf"), 10);
    const QString eight = numbered_input(path("eight.pdf"), 8);
    auto* w = open<pagetools::blank_page>();
    w->vblanks()->set_text("1");
    w->vpage()->set_text("4");
    // Eight pages divide by 4 and would have been accepted, so the missing eight_blank.pdf shows
    // that the refusal of the first file ended the run.
    w->action_button_DropObject({ten, eight});
    EXPECT_EQ(answers.messages(), QStringList{"Number of pages not multiples of 4"});
    EXPECT_FALSE(QFile::exists(path("eight_blank.pdf")));
}

TEST_F(BlankWindow, ReplaysItsStepAndHandsTheOutputsOn)
{
    const QString a = numbered_input(path("a.pdf"), 3);
    const QString b = numbered_input(path("b.pdf"), 2);
    // Names and values are matched by position, so {n} in the step below becomes 2. Both lists,
    // the step and the input files have to be in place before the window opens.
    core::script_var_names = {"n"};
    core::script_var_values = {"2"};
    replay("fblanks~{n}|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~3");
    core::input_files = {a, b};
    ui::timer::time_scale = 0.1;
    // The window closes itself when the replay ends and may be deleted. QPointer then turns null,
    // where a plain pointer would dangle in the wait below.
    QPointer<pagetools::blank_page> w = open<pagetools::blank_page>();
    EXPECT_EQ(w->fblanks()->text(), "2") << "the step is read when the window opens";
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    // A replayed step tells no success message, unlike a run started by hand.
    EXPECT_TRUE(answers.messages().isEmpty());
    // In a replay the outputs take the inputs' place, so the script's next step works on them.
    EXPECT_EQ(core::input_files, (QStringList{path("a_blank.pdf"), path("b_blank.pdf")}));
    EXPECT_EQ(layout_of(path("a_blank.pdf")), "B B 1 2 3");
    // mblanks 3 fills b's 2 pages up to 3 with one blank at the end, while a already has 3 pages
    // and gets none there.
    EXPECT_EQ(layout_of(path("b_blank.pdf")), "B B 1 2 B");
}

TEST_F(BlankWindow, ARecordReplaysTheFieldsThroughTheirHandlers)
{
    struct record_case {
        QString line;
        QStringList fields; // fblanks, lblanks, ablanks, pg_after, vblanks, vpage, mblanks
    };
    // The fields are set in the record's order, so their handlers can undo earlier ones: in the
    // third row fblanks empties vblanks but leaves the 1 in vpage. The last row shows that an
    // unknown name is passed over, that the case of a name doesn't matter, that a closing bar is
    // allowed and that "2.7" stays as typed.
    const std::vector<record_case> cases = {
        {"fblanks~2|lblanks~|ablanks~1|pg_after~3,5|vblanks~|vpage~|mblanks~", {"2", "", "1", "3,5", "", "", ""}},
        {"fblanks~|lblanks~|ablanks~|pg_after~|vblanks~3|vpage~4|mblanks~2", {"", "", "", "", "3", "4", "2"}},
        {"vblanks~2|fblanks~1", {"1", "", "", "", "", "1", ""}},
        {"colour~red|FBLANKS~2.7|", {"2.7", "", "", "", "", "", ""}},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        replay(c.line);
        // With no input files the opened window has nothing to run on, and just the fields are
        // tested.
        core::input_files.clear();
        auto* w = open<pagetools::blank_page>();
        QStringList fields;
        for (const char* name : {"fblanks", "lblanks", "ablanks", "pg_after", "vblanks", "vpage", "mblanks"})
            fields << w->text_field(name)->text();
        EXPECT_EQ(fields, c.fields);
        w->close();
        flush();
    }
}

TEST_F(BlankWindow, RecordingWritesTheStepAfterTheRun)
{
    const QString a = numbered_input(path("a.pdf"), 2);
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<pagetools::blank_page>();
    // The count goes in before the group size so that vpage keeps its 2, which also divides the
    // 2-page input.
    w->vblanks()->set_text("3");
    w->vpage()->set_text("2");
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"a_blank.pdf file created with blank pages."});
    EXPECT_EQ(core::input_files, QStringList{path("a_blank.pdf")}) << "recording hands the output on too";
    // The stream has to be closed before the file is read back, so that all the recorded text is
    // in it.
    ASSERT_TRUE(core::script_file_out->close());
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()),
              "blank_page\r\nfblanks~|lblanks~|ablanks~|pg_after~|vblanks~3|vpage~2|mblanks~\r\n");
}

TEST_F(BlankWindow, HelpViewerAndAPausedReplay)
{
    const QString a = numbered_input(path("a.pdf"), 1);
    const QString b = numbered_input(path("b.pdf"), 1);
    const QString c = numbered_input(path("c.pdf"), 1);
    auto* w = open<pagetools::blank_page>();
    EXPECT_EQ(help_title(w, "help_blank"), "BLANK PAGE - Help");

    core::view_imposed = true;
    w->lblanks()->set_text("1");
    w->action_button_DropObject({a, b, c});
    EXPECT_EQ(answers.texts("viewer"), QStringList{path("c_blank.pdf")}) << "only the last output is opened";
    // Three outputs are told as a number, while a run that makes a single output names the file.
    EXPECT_EQ(answers.messages(), QStringList{"3 files created with blank pages."});
    // Reset before the second half, because the setting is shared and would open the viewer for
    // the replay as well.
    core::view_imposed = false;
    w->close();
    flush();

    // Removes the output of the first half, since the check that nothing has run yet relies on
    // this file being absent.
    QFile::remove(path("a_blank.pdf"));
    replay("lblanks~2");
    // Set before the window opens, so that the replay waits for the button and doesn't run by
    // itself.
    core::wait_flag = true;
    core::input_files = {a};
    QPointer<pagetools::blank_page> paused = open<pagetools::blank_page>();
    paused->script_button_Action();
    EXPECT_EQ(paused->action_button()->text(), "RESUME");
    EXPECT_FALSE(QFile::exists(path("a_blank.pdf"))) << "nothing runs until the button is pressed";
    // The same button now resumes the step: it runs on the waiting input, clears the wait flag,
    // closes the window and hands the output on.
    paused->action_button()->push();
    EXPECT_EQ(layout_of(path("a_blank.pdf")), "1 B B");
    EXPECT_FALSE(core::wait_flag);
    EXPECT_TRUE(paused.isNull() || paused->is_closed());
    EXPECT_EQ(core::input_files, QStringList{path("a_blank.pdf")});
}

TEST_F(BlankWindow, BlankAndResizeActionButtonsTakeFilesAlike)
{
    // The two windows share one helper and differ in the dialog's title, the success message and
    // the field that gives the run something to do.
    expect_action_button_takes_files<pagetools::blank_page>(
        "Select PDF files to insert blank pages", "3 files created with blank pages.",
        [](pagetools::blank_page* w) { w->fblanks()->set_text("1"); });
    expect_action_button_takes_files<pagetools::resize>("Select PDF files to resize", "3 files resized",
                                                        [](pagetools::resize* w) { w->topm()->set_text("10"); });
}

TEST_F(BlankWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    // Both ways of opening depend on the tool's registration, so the register function is passed
    // along with the script word, the same word that heads a recorded step.
    expect_start_button_and_script_word_open<pagetools::blank_page>(pagetools::register_blank_page_tool, "blank_page");
}

} // namespace

// The Combine PDF window: its opening state, the file list and its buttons, the option
// boxes that keep each other apart, the run over the list with its messages, the
// recorded step with constant files and its replay, HELP and the start button.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QTableWidgetItem>

#include "common/cell_hairlines.h"
#include "common/run_in_mode.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "core/program_state.h"
#include "pagetools/combine/combine_window.h"
#include "page_tool_fixtures.h"

namespace {

using pagetools::combine;
using namespace pagetools_test;

// Opens the Combine PDF window, feeds its list and option boxes as a user or a replayed step
// would, presses the action button and checks what is told, what is handed on and what is written.
// Files usually enter through file_list_DropObject, an option is ticked, the run follows, and the
// results are read from the scripted answers' messages, core::input_files and the files in the
// test's folder. The core globals and the answer queues are shared, so they are set before the
// step that reads them. A window often serves several cases in turn, which works because a run
// empties the list.
class CombineWindow : public page_tool_test {
protected:
    void SetUp() override
    {
        page_tool_test::SetUp();
        core::pref_unit = "mm";
        core::copyright_text = "(c) Vexa";
    }
    // Reads column 0, the bare file names, from the top row down, so a comparison with its result
    // checks the order as well as the content. The full path stands in column 1.
    static QStringList names(combine* w)
    {
        QStringList n;
        for (int r = 0; r < w->file_list()->row_count(); ++r)
            n << w->file_list()->cell(r, 0);
        return n;
    }
    // Makes the file in the test's folder and returns its path, ready for the list. The page count
    // matters in many cases: a side piece must have one page, and interleaving files of unequal
    // length asks a question first. Later cases name a file already made with path() alone.
    QString pdf(const QString& name, int pages = 2) { return make_pdf(path(name), pages); }
};

// Describes the window before anything touches it. Some of this state does not come back by
// itself: the placing fields are enabled here, but a refused or unticked "place" empties and
// disables them.
TEST_F(CombineWindow, OpensWithNoOptionTickedAndItsFieldsReady)
{
    auto* w = open<combine>();
    // The layout complaints are joined into one text, so an empty text means there are none and a
    // failure prints them.
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Combine PDF");
    EXPECT_EQ(w->file_list()->row_count(), 0);
    for (const QString& name : combine::options())
        EXPECT_FALSE(w->option(name.toLatin1().constData())->value()) << name.toStdString();
    // Of the option fields looked at here, "multiples" alone starts disabled; ticking "add_blank"
    // enables it and fills in a 2.
    EXPECT_FALSE(w->field("multiples")->isEnabled());
    for (const char* name : {"after", "replace_page", "plx", "ply", "scale_factor"})
        EXPECT_TRUE(w->field(name)->isEnabled()) << name;
    EXPECT_EQ(w->field("scale_factor")->text(), "100");
    EXPECT_EQ(w->align()->text(), "Left Bottom");
    EXPECT_EQ(w->top_bottom()->text(), "as Foreground");
    // These three stay hidden when the window is opened by hand. "constant" appears when a script
    // is being recorded, and the progress bar appears while placing runs.
    EXPECT_FALSE(w->constant()->isVisible());
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_FALSE(w->script_button()->isVisible());
    EXPECT_EQ(w->copyright_label()->text(), "(c) Vexa");
    EXPECT_EQ(help_title(w, "help_combine"), "COMBINE - Help");
    vexa_test::save_screenshot(w->frame(), "combine_window");
}

// Follows crow, the current row, through drops, removals and moves. The steps build on one
// another, so a step put in between changes the rows that later ones act on.
TEST_F(CombineWindow, TheListTakesFilesMovesAndRemovesThem)
{
    auto* w = open<combine>();
    // Dropped files go to the end in the order given, without sorting, and the current row follows
    // to the last one: five files leave crow at 4.
    w->file_list_DropObject({pdf("c.pdf"), pdf("a.pdf")});
    w->file_list_DropObject({pdf("b.pdf"), pdf("d.pdf"), pdf("e.pdf")});
    EXPECT_EQ(names(w), (QStringList{"c.pdf", "a.pdf", "b.pdf", "d.pdf", "e.pdf"}));
    EXPECT_EQ(w->crow, 4);
    EXPECT_EQ(w->file_list()->cell(0, 1), path("c.pdf"));
    // Removes the current row, e.pdf at index 4, and leaves crow at 4. Four rows remain, so their
    // last index is 3 and the second press finds nothing to remove.
    w->PushButton1_Action();
    EXPECT_EQ(names(w), (QStringList{"c.pdf", "a.pdf", "b.pdf", "d.pdf"}));
    w->PushButton1_Action();
    EXPECT_EQ(names(w).size(), 4) << "no row at the current index any more";
    // The click makes row 2, b.pdf, the current one. Moving it up swaps it with a.pdf, and crow
    // goes along to 1, so further presses keep moving the same file.
    w->file_list_CellClick(2, 0);
    w->PushButton2_Action();
    EXPECT_EQ(names(w), (QStringList{"c.pdf", "b.pdf", "a.pdf", "d.pdf"}));
    EXPECT_EQ(w->crow, 1);
    // From row 1, b.pdf goes down to 2, then to 3, the last row; the third press has nowhere to go
    // and must leave the order alone.
    w->PushButton3_Action();
    w->PushButton3_Action();
    w->PushButton3_Action();
    EXPECT_EQ(names(w), (QStringList{"c.pdf", "a.pdf", "d.pdf", "b.pdf"}));
    w->name_sort()->set_value(true);
    // An empty answer stands for a dialog closed without a choice. It has to be queued before the
    // button is pressed, because the press asks for it at once.
    answers.open_answers.push_back({});
    w->PushButton4_Action();
    EXPECT_EQ(names(w), (QStringList{"a.pdf", "b.pdf", "c.pdf", "d.pdf"})) << "a cancelled dialog still sorts";

    // Options and fields are filled first so that the addition below has something to reset. The
    // added e.pdf lands last even with name sorting still on, since it also sorts last.
    w->option("odd_even")->set_value(true);
    w->field("after")->set_text("3");
    w->option("join_hor")->set_value(true);
    w->field("gx")->set_text("5");
    answers.open_answers.push_back({path("e.pdf")});
    w->PushButton4_Action();
    EXPECT_EQ(names(w).last(), "e.pdf");
    EXPECT_FALSE(w->option("join_hor")->value()) << "an addition resets the options";
    EXPECT_EQ(w->field("gx")->text(), "");
    // Emptying the list differs from adding to it: the rows go, but the ticked join stays.
    w->option("join_ver")->set_value(true);
    w->PushButton5_Action();
    EXPECT_EQ(w->file_list()->row_count(), 0);
    EXPECT_TRUE(w->option("join_ver")->value()) << "C keeps a join";
}

// Covers both sides of ticking an option: the refusals on an empty list, then which boxes give way
// to which once there are files.
TEST_F(CombineWindow, OptionsKeepEachOtherApartAndRefuseTooFewFiles)
{
    auto* w = open<combine>();
    struct refusal {
        const char* option;
        const char* message;
    };
    // The list is empty throughout this loop. The messages are compared letter by letter, their
    // differing spellings included, so a changed text in the window must be changed here too.
    for (const refusal& r : {refusal{"add_blank", "Atleast one file should be selected."},
                             refusal{"last_pdf", "Atlease two files should be selected."},
                             refusal{"odd_even", "Atleast two files should be selected."},
                             refusal{"join_hor", "Atleast two files should be selected."},
                             refusal{"left_side", "Atleast two files should be selected."},
                             refusal{"last_insert", "Two files should be selected."},
                             refusal{"place", "At least two files should be selected."}}) {
        // A refusal shows itself in two ways: the box is unticked again before set_value returns,
        // and the message is the newest one told. As the box ends unticked, the next case starts
        // with no option set.
        w->option(r.option)->set_value(true);
        EXPECT_FALSE(w->option(r.option)->value()) << r.option;
        EXPECT_EQ(answers.messages().last(), r.message) << r.option;
    }
    EXPECT_EQ(w->field("plx")->text(), "");
    EXPECT_FALSE(w->field("plx")->isEnabled()) << "a refused place empties and disables its fields";

    w->file_list_DropObject({pdf("a.pdf"), pdf("b.pdf")});
    // With two files the tick is accepted and readies its field with a 2. Ticking "place" then
    // takes over: it unticks "add_blank", disables that field again and starts both positions at
    // 0.
    w->option("add_blank")->set_value(true);
    EXPECT_EQ(w->field("multiples")->text(), "2");
    EXPECT_TRUE(w->field("multiples")->isEnabled());
    w->option("place")->set_value(true);
    EXPECT_FALSE(w->option("add_blank")->value());
    EXPECT_FALSE(w->field("multiples")->isEnabled());
    EXPECT_EQ(w->field("plx")->text(), "0");
    EXPECT_EQ(w->field("ply")->text(), "0");
    EXPECT_EQ(w->field("scale_factor")->text(), "100");
    // The order matters here. "join_hor" ticked after "left_side" leaves it alone, while
    // "right_side" ticked after both clears both.
    w->option("left_side")->set_value(true);
    w->option("join_hor")->set_value(true);
    EXPECT_TRUE(w->option("left_side")->value()) << "a row keeps the left side piece";
    w->option("right_side")->set_value(true);
    EXPECT_FALSE(w->option("join_hor")->value());
    EXPECT_FALSE(w->option("left_side")->value());

    // The third file takes the list past two. "last_replace" is accepted because "last_pdf" is
    // ticked at that moment, and in being accepted it clears "last_pdf".
    w->file_list_DropObject({pdf("c.pdf")});
    w->option("last_pdf")->set_value(true);
    w->option("last_replace")->set_value(true);
    EXPECT_TRUE(w->option("last_replace")->value()) << "with each-with-last ticked the count is not tested";
    EXPECT_FALSE(w->option("last_pdf")->value());
}

// Each option box reaches the window's handler of its name: ticking the box through its
// own wiring unticks the option ticked before, and the handler called by name does the
// same and readies the box's field. The list's cells are painted through the window's
// own handler, which draws their left and top hairlines.
TEST_F(CombineWindow, TheOptionBoxesAndTheListAnswerThroughTheirNamedHandlers)
{
    auto* w = open<combine>();
    w->file_list_DropObject({pdf("a.pdf"), pdf("b.pdf")});
    struct row {
        const char* option;
        // A pointer to a member function, so that the test can call the handler by itself and tell
        // its work apart from that of the box's wiring.
        void (combine::*handler)();
        const char* field; // the first field the tick enables, if any
    };
    // Gives one row to each option box. A new option needs a row here, with its handler and, where
    // ticking it enables one, its first field.
    const row rows[] = {{"add_blank", &combine::add_blank_Action, "multiples"},
                        {"odd_even", &combine::odd_even_Action, nullptr},
                        {"last_pdf", &combine::last_pdf_Action, nullptr},
                        {"join_hor", &combine::join_hor_Action, nullptr},
                        {"join_ver", &combine::join_ver_Action, nullptr},
                        {"left_side", &combine::left_side_Action, nullptr},
                        {"top_side", &combine::top_side_Action, nullptr},
                        {"right_side", &combine::right_side_Action, nullptr},
                        {"bottom_side", &combine::bottom_side_Action, nullptr},
                        {"last_insert", &combine::last_insert_Action, "after"},
                        {"last_replace", &combine::last_replace_Action, "replace_page"},
                        {"place", &combine::place_Action, "plx"}};
    // Stops the test at once if the window offers more or fewer options than the table has rows,
    // so an option cannot be added without being checked below.
    ASSERT_EQ(std::size(rows), combine::options().size());
    for (const row& r : rows) {
        ui::check_box* box = w->option(r.option);
        // "add_blank" serves as the option ticked before, except in its own row, where "odd_even"
        // stands in because a box cannot untick itself here. Comparing with a QString compares the
        // letters; two plain char pointers would compare addresses.
        ui::check_box* before = w->option(r.option == QString("add_blank") ? "odd_even" : "add_blank");
        before->set_value(true);
        box->set_value(true); // through the box's own wiring
        EXPECT_FALSE(before->value()) << r.option;
        // Unticking must empty and disable the field. This also prepares the second half, where an
        // enabled field then shows that the handler did it.
        box->set_value(false);
        if (r.field) {
            EXPECT_EQ(w->field(r.field)->text(), "") << r.option;
            EXPECT_FALSE(w->field(r.field)->isEnabled()) << r.option;
        }

        // The detachment lasts for the rest of the test. "add_blank" comes first in the table, so
        // in the later rows, where it is the option ticked before, it has no wiring of its own and
        // ticking it runs nothing.
        box->on_action = nullptr; // the handler alone, called by name
        before->set_value(true);
        box->set_value(true);
        // Shows that the box really is detached: both options are ticked at once. Without this
        // check the next expectation could pass through the wiring instead of the direct call.
        EXPECT_TRUE(before->value()) << r.option;
        (w->*r.handler)();
        EXPECT_FALSE(before->value()) << r.option;
        if (r.field)
            EXPECT_TRUE(w->field(r.field)->isEnabled()) << r.option;
        // The box has no action now, so this merely clears the tick and the field stays as the
        // handler left it.
        box->set_value(false);
    }

    // Paints the same cell through the named handler and then through the list's own callback.
    // Equal images show that the callback ends in the same drawing, not just in some hairlines.
    const QImage by_name = vexa_test::expect_paints_hairlines(
        [&](QPainter& g, const QRect& cell) { return w->file_list_CellBackgroundPaint(g, 0, 0, cell); });
    const QImage wired = vexa_test::expect_paints_hairlines(
        [&](QPainter& g, const QRect& cell) { return w->file_list()->on_cell_background_paint(g, 0, 0, cell); });
    EXPECT_EQ(wired, by_name);
}

// Only the placing position selects its "0" so that typing replaces it; the other
// fields take the caret and keep what the user typed there unselected.
TEST_F(CombineWindow, ATickedOptionSelectsOnlyThePlacingPositionOfItsField)
{
    auto* w = open<combine>();
    w->file_list_DropObject({pdf("a.pdf"), pdf("b.pdf")});
    // A null "typed" means the option fills the field itself when ticked, such as "2" for
    // multiples or "0" for plx. Otherwise the text is put in first, to see that the tick keeps it.
    struct test_case {
        const char* option;
        const char* field;
        const char* typed;
        bool selected;
    };
    for (const test_case& c : {test_case{"add_blank", "multiples", nullptr, false},
                               test_case{"last_insert", "after", "5", false},
                               test_case{"last_replace", "replace_page", "10-15", false},
                               test_case{"place", "plx", nullptr, true}}) {
        // The text has to be there before the tick, because what the tick does to existing text is
        // the thing checked.
        if (c.typed)
            w->field(c.field)->set_text(c.typed);
        w->option(c.option)->set_value(true);
        EXPECT_EQ(w->field(c.field)->hasSelectedText(), c.selected) << c.option;
        if (c.typed)
            EXPECT_EQ(w->field(c.field)->text(), c.typed) << c.option;
    }
}

TEST_F(CombineWindow, APlacingFieldThatHoldsNoNumberAnchorsAtZeroAndOnlyAnEmptyOneInTheMiddle)
{
    auto* w = open<combine>();
    struct test_case {
        QString text;
        std::optional<double> value;
    };
    // Pairs a typed text with the anchor it gives. An empty text gives no value at all, which the
    // writer takes as centred, while "abc" gives a real 0 at the edge.
    struct anchored {
        QString text;
        std::optional<double> value;
        bool far; // measured back from the right (top) edge
    };
    // Only a minus sign as the first character counts from the far edge: with a blank
    // before it the negative value is measured from the left (bottom) edge.
    for (const anchored& c : {anchored{"", std::nullopt, false}, anchored{"abc", 0.0, false},
                              anchored{"10", 28.35, false}, anchored{"-10", -28.35, true},
                              anchored{" -10", -28.35, false}, anchored{"-abc", -0.0, true}}) {
        // Both fields get the same text, so the horizontal and the vertical position are held to
        // the same reading.
        w->field("plx")->set_text(c.text);
        w->field("ply")->set_text(c.text);
        const pagetools::combine_settings s = w->settings();
        // The comparison is exact, so 10 mm must give 28.35 and not the finer 28.346. It cannot
        // tell -0.0 from 0.0, which are equal as doubles; for "-abc" the minus is therefore seen
        // through the far flag below.
        EXPECT_EQ(s.plx, c.value) << c.text.toStdString();
        EXPECT_EQ(s.ply, c.value) << c.text.toStdString();
        EXPECT_EQ(s.plx_far, c.far) << c.text.toStdString();
        EXPECT_EQ(s.ply_far, c.far) << c.text.toStdString();
    }
}

// Runs several operations in one window, one after another, on the three files made at the start.
// The page counts 3, 2 and 1 decide which of them succeed.
TEST_F(CombineWindow, ARunCombinesTheListTellsOnceAndEmptiesTheList)
{
    auto* w = open<combine>();
    w->file_list_DropObject({pdf("a.pdf", 3), pdf("b.pdf", 2), pdf("c.pdf", 1)});
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"3 PDFs combined in a_Combined.pdf"});
    // Combining appends the files whole, in list order: 3 + 2 + 1 pages make 6. The output takes
    // its name from the first file and becomes the program's one input file.
    EXPECT_EQ(read_pages(path("a_Combined.pdf")).size(), 6u);
    EXPECT_EQ(core::input_files, QStringList{path("a_Combined.pdf")});
    EXPECT_EQ(w->file_list()->row_count(), 0);

    struct run_case {
        const char* option;
        QStringList files;
        QString message;
    };
    // Interleaving 3 and 2 pages would repeat pages, and the queued "no" declines that. b.pdf has
    // two pages, so as a side piece it is refused, with the reason and the failure told as two
    // messages joined by a line break.
    const std::vector<run_case> cases = {
        {"odd_even", {path("a.pdf"), path("b.pdf")}, "Unable to interleave PDFs"},
        {"last_pdf", {path("a.pdf"), path("b.pdf"), path("c.pdf")}, "2 combined PDFs created."},
        {"join_ver", {path("a.pdf"), path("b.pdf")}, "Joined PDF named a_Join_Ver.pdf created."},
        {"left_side", {path("a.pdf"), path("b.pdf")}, "Last PDF should have only one page.\nUnable to join PDFs"},
        {"place", {path("a.pdf"), path("c.pdf")}, "Placed PDF named a_Placed.pdf created."},
    };
    for (const run_case& c : cases) {
        w->file_list_DropObject(c.files);
        w->option(c.option)->set_value(true);
        answers.yes_no_answers.push_back(false);
        // The messages pile up over the whole test, so their count is kept and the part added by
        // this run is compared.
        const qsizetype told = answers.messages().size();
        w->action_button()->push();
        EXPECT_EQ(answers.messages().mid(told).join('\n'), c.message) << c.option;
        // An operation that asks nothing leaves its answer in the queue; cleared here, it cannot
        // answer a question of the next case.
        answers.yes_no_answers.clear();
        EXPECT_EQ(w->file_list()->row_count(), 0);
    }
    EXPECT_TRUE(core::input_files.isEmpty() || QFile::exists(core::input_files.first()));
}

// The run empties the program's input files before its operation, which hands on only
// the output it wrote: after a refused interleave or a side piece of two pages no file
// goes on, by hand and in a replay alike (where the window closes after telling why).
TEST_F(CombineWindow, AFailedRunHandsOnNoFile)
{
    struct run_case {
        const char* option;
        QStringList files;
        QString message;
    };
    // The page counts pick the failures: 3 against 1 page makes interleaving ask whether pages may
    // repeat, and the two-page file is refused as a side piece.
    const QString a = pdf("a.pdf", 3), b = pdf("b.pdf", 1), two = pdf("two.pdf", 2);
    const std::vector<run_case> cases = {
        {"odd_even", {a, b}, "Unable to interleave PDFs"},
        {"left_side", {a, two}, "Last PDF should have only one page.\nUnable to join PDFs"},
        {"right_side", {a, two, two}, "Last PDF should have only one page.\nUnable to join PDFs"},
    };
    auto* w = open<combine>();
    for (const run_case& c : cases) {
        // These files are never made; their names are enough. With the list filled beforehand,
        // finding it empty after the run shows that the run cleared it.
        core::input_files = {path("kept.pdf"), path("also kept.pdf")};
        w->file_list_DropObject(c.files);
        w->option(c.option)->set_value(true);
        answers.yes_no_answers.push_back(false); // pages may not repeat
        const qsizetype told = answers.messages().size();
        w->action_button()->push();
        answers.yes_no_answers.clear();
        EXPECT_EQ(answers.messages().mid(told).join('\n'), c.message) << c.option;
        EXPECT_TRUE(core::input_files.isEmpty()) << c.option << ": " << core::input_files.join(", ").toStdString();
    }
    // The window used by hand is closed before the replay opens another, so that the checks below
    // concern the replaying one.
    w->close();

    // A replayed step that fails: its reason is told, the window closes, nothing goes on.
    replay("name_sort~0|file_list~^^@^^|odd_even~1|place~0|scale_factor~100");
    // The recorded list has two empty slots, written "^^", and these two inputs fill them. The
    // inputs, like the answer below, have to be in place before the window opens, because a replay
    // starts by itself.
    core::input_files = {a, b};
    answers.yes_no_answers.push_back(false);
    const qsizetype told = answers.messages().size();
    ui::timer::time_scale = 0.1;
    // A window that closes may also be deleted, and the QPointer then turns null instead of
    // dangling. The wait tests for null first and asks is_closed() only of a window that still
    // exists.
    QPointer<combine> replayed = open<combine>();
    ASSERT_TRUE(wait_until([&] { return replayed.isNull() || replayed->is_closed(); }));
    EXPECT_EQ(answers.messages().mid(told).join('\n'), "Unable to interleave PDFs");
    EXPECT_TRUE(core::input_files.isEmpty()) << core::input_files.join(", ").toStdString();
}

// The run button only runs: its files are the list's, and PDF files dragged onto it
// are refused (the program's input files stay as they were, nothing runs).
TEST_F(CombineWindow, TheRunButtonTakesNoDroppedFiles)
{
    auto* w = open<combine>();
    w->file_list_DropObject({pdf("a.pdf", 3), pdf("b.pdf", 2)});
    // This name differs from the dropped file and from those in the list, so taking over either
    // would show in the check after the drop.
    core::input_files = {path("kept.pdf")};
    // The events hold just a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pdf("c.pdf", 1))});
    const QPoint at = w->action_button()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w->action_button(), &enter);
    EXPECT_FALSE(enter.isAccepted()) << "the drag is refused";
    // Qt would not normally deliver a drop after a refused drag. It is sent directly all the same,
    // to show that the button ignores the drop itself and does not rely on the refusal.
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w->action_button(), &dropped);
    EXPECT_EQ(core::input_files, QStringList{path("kept.pdf")});
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('|').toStdString();
    EXPECT_EQ(w->file_list()->row_count(), 2);
    EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
}

// Services that note, at each message, which rows of the combine window's list are bold.
class watching_services : public ui::scripted_services {
public:
    // Stays null until a test sets it, which can happen only once the window is open. A message
    // that arrives without a window is noted with no bold rows.
    combine* window = nullptr;
    std::vector<QStringList> bold_at_message;
    // Looks at the rows while the message is being shown, because the run empties the list
    // afterwards and the marks go with it. One entry is added for each message, even if no row is
    // bold, so the entries can be counted as messages. The text then goes on to the base class,
    // which keeps it.
    void message(const QString& text) override
    {
        QStringList bold;
        for (int r = 0; window != nullptr && r < window->file_list()->row_count(); ++r)
            if (const QTableWidgetItem* cell = window->file_list()->item(r, 0); cell && cell->font().bold())
                bold << window->file_list()->cell(r, 0);
        bold_at_message.push_back(bold);
        scripted_services::message(text);
    }
};

TEST_F(CombineWindow, EachRowTurnsBoldOnceItsFileIsWorkedOn)
{
    watching_services watching;
    // The watching services replace the fixture's answers within this test, so that messages reach
    // the override above. They are put in place before the window opens.
    ui::services_scope use(watching);
    auto* w = open<combine>();
    watching.window = w;
    struct run_case {
        const char* option; // none: combine
        QStringList files;
        QStringList bold;
        size_t messages = 1;
    };
    // The elements of a braced list are made from left to right, so the first case creates a.pdf,
    // b.pdf and c.pdf with 3, 2 and 1 pages before later cases name them by path. With
    // "left_side", b.pdf as the last file is refused for its two pages, while c.pdf is accepted.
    const std::vector<run_case> cases = {
        {nullptr, {pdf("a.pdf", 3), pdf("b.pdf", 2), pdf("c.pdf", 1)}, {"a.pdf", "b.pdf", "c.pdf"}},
        // The tail's row is never marked.
        {"last_pdf", {path("a.pdf"), path("b.pdf"), path("c.pdf")}, {"a.pdf", "b.pdf"}},
        // Interleaving, inserting and the row or column join mark no row.
        {"odd_even", {pdf("d.pdf"), pdf("e.pdf")}, {}},
        {"join_hor", {path("a.pdf"), path("b.pdf"), path("c.pdf")}, {}},
        {"last_insert", {path("a.pdf"), path("b.pdf")}, {}},
        // Refused before any page is read: no row is worked on (the reason, then the failure).
        {"left_side", {path("a.pdf"), path("b.pdf")}, {}, 2},
        // The side piece's row is never marked.
        {"left_side", {path("a.pdf"), path("b.pdf"), path("c.pdf")}, {"a.pdf", "b.pdf"}},
        // Nor is the placed file's (the last case: the run leaves "Place last PDF at" ticked).
        {"place", {path("a.pdf"), path("b.pdf"), path("c.pdf")}, {"a.pdf", "b.pdf"}},
    };
    for (const run_case& c : cases) {
        w->file_list_DropObject(c.files);
        if (c.option != nullptr)
            w->option(c.option)->set_value(true);
        EXPECT_TRUE(names(w).size() == c.files.size());
        const size_t told = watching.bold_at_message.size();
        w->action_button()->push();
        // An assertion and not an expectation, because back() below belongs to this run only if
        // the run added entries. The refused side piece tells two messages, the other cases one.
        ASSERT_EQ(watching.bold_at_message.size(), told + c.messages) << (c.option ? c.option : "combine");
        QStringList bold = watching.bold_at_message.back();
        bold.sort();
        EXPECT_EQ(bold, c.bold) << (c.option ? c.option : "combine");
        EXPECT_EQ(w->file_list()->row_count(), 0) << "the list is emptied after the run";
    }
}

// Only placing steps the progress bar on the action button; every other operation
// leaves it hidden as the window lays it out.
TEST_F(CombineWindow, OnlyPlacingShowsTheProgressBarWhileItRuns)
{
    auto* w = open<combine>();
    // The bar is hidden again when the run ends, so its visibility afterwards says nothing about
    // what happened in between. The filter counts its appearances during the run.
    show_counter counter;
    w->progress()->installEventFilter(&counter);
    struct run_case {
        const char* option; // none: combine
        bool shown;
    };
    for (const run_case& c : {run_case{nullptr, false}, run_case{"odd_even", false}, run_case{"last_pdf", false},
                              run_case{"last_insert", false}, run_case{"last_replace", false},
                              run_case{"join_hor", false}, run_case{"join_ver", false}, run_case{"bottom_side", false},
                              run_case{"place", true}}) {
        w->file_list_DropObject({pdf("a.pdf", 3), pdf("b.pdf", 1)});
        if (c.option != nullptr)
            w->option(c.option)->set_value(true);
        // Inserting and replacing need a page that a.pdf has; of its three pages, 1 and 2 will do.
        if (c.option == QStringLiteral("last_insert"))
            w->field("after")->set_text("1");
        if (c.option == QStringLiteral("last_replace"))
            w->field("replace_page")->set_text("2");
        // Reset right before the press, so that the count covers this run alone.
        counter.shown = 0;
        // Three pages against one means that interleaving asks whether pages may repeat. Saying
        // yes lets it go through, so its case covers a full run and not a declined one.
        answers.yes_no_answers.push_back(true); // interleaving: pages may repeat
        w->action_button()->push();
        answers.yes_no_answers.clear();
        const char* name = c.option ? c.option : "combine";
        EXPECT_EQ(counter.shown > 0, c.shown) << name;
        EXPECT_FALSE(w->progress()->isVisible()) << name;
        EXPECT_EQ(w->progress()->value(), 0) << name;
        // Unticks the option so that the next case starts without it.
        if (c.option != nullptr)
            w->option(c.option)->set_value(false);
    }
    // Makes the hidden bar meaningful: an operation that failed early would not have shown it
    // either. b.pdf has a single page so that "bottom_side" and "place" can run as well.
    EXPECT_EQ(answers.messages().filter("Unable").join('|').toStdString(), "");
}

// The names take 482 pixels, at a width the user cannot change; the path column gets
// the narrow rest of the list, where a click with "Constant Files" ticked marks the
// path cell (no constant file).
TEST_F(CombineWindow, ThePathColumnIsTheNarrowRestOfTheList)
{
    // Recording mode is set just while the window opens, which is what makes "Constant Files"
    // available. It is cleared at once, so that the rest of the test records nothing.
    core::script_mode = "n";
    auto* w = open<combine>();
    core::script_mode.clear();
    QHeaderView* header = w->file_list()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 482);
    // Neither column can be resized by the user.
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_NE(header->sectionResizeMode(1), QHeaderView::Interactive);
    ASSERT_FALSE(header->isSectionHidden(1));
    EXPECT_GT(header->sectionSize(1), 0);
    // The path column has to end inside the visible area; a wider one would reach past the right
    // edge, where it could not be clicked without scrolling.
    EXPECT_LE(header->sectionViewportPosition(1) + header->sectionSize(1), w->file_list()->viewport()->width());
    w->file_list_DropObject({pdf("a.pdf")});
    w->constant()->set_value(true);
    // A click on the path column counts in file_count like one on a name, but the bold mark goes
    // to the path cell, and the name cell stays plain.
    w->file_list_CellClick(0, 1);
    EXPECT_EQ(w->file_count, 1);
    EXPECT_TRUE(w->file_list()->item(0, 1)->font().bold());
    EXPECT_FALSE(w->file_list()->item(0, 0)->font().bold());
}

TEST_F(CombineWindow, RecordingKeepsConstantFilesByNameAndPath)
{
    const QString cover = pdf("cover.pdf", 1), a = pdf("a.pdf"), back = pdf("back.pdf", 1);
    // The stream and the recording mode are both in place before the window opens, since the mode
    // decides on opening whether "constant" is shown.
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<combine>();
    EXPECT_TRUE(w->constant()->isVisible());
    w->file_list_DropObject({cover, a, back});
    w->constant()->set_value(true);
    // Follows file_count through the clicks: the two names make 2, the path cell of row 2 makes 3,
    // and the second click on that cell takes it back to 2. The back file stays constant because
    // its name is still marked.
    w->file_list_CellClick(0, 0);
    w->file_list_CellClick(2, 0);
    w->file_list_CellClick(2, 1);
    w->file_list_CellClick(2, 1);
    EXPECT_EQ(w->file_count, 2);
    w->action_button()->push();
    // Closing the stream brings the recorded text to disk; the file is read back right after this,
    // so the close has to succeed first.
    ASSERT_TRUE(core::script_file_out->close());
    // The row that was not clicked, a.pdf, is written as "^^", an empty slot for a replay to fill;
    // the constant rows keep name and path. Ticks are written as 0 or 1, untouched fields as
    // nothing, and the line ends in CR LF. The fields come in a fixed order, so a new one changes
    // this text.
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()),
              ("combine\r\nname_sort~0|file_list~cover.pdf^" + cover + "@^^@back.pdf^" + back +
               "|add_blank~0|multiples~|odd_even~0|last_pdf~0|gx~|join_hor~0|join_ver~0|alternate~0|reverse~0|"
               "left_side~0|right_side~0|top_side~0|bottom_side~0|last_insert~0|after~|last_replace~0|"
               "replace_page~|place~0|plx~|ply~|top_bottom~0|align~0|scale_factor~100|pages~|\r\n")
                  .toStdString());
}

TEST_F(CombineWindow, AReplayPutsConstantFilesBackAmongTheInputsAndHandsOnTheOutput)
{
    const QString cover = pdf("cover.pdf", 1), back = pdf("back.pdf", 1);
    const QString x = pdf("x.pdf", 3), y = pdf("y.pdf", 3), z = pdf("z.pdf", 3);
    replay("name_sort~0|file_list~cover.pdf^" + cover + "@^^@^^@back.pdf^" + back +
           "|add_blank~0|odd_even~0|join_hor~1|gx~10mm|place~0|scale_factor~100");
    // The list has four slots, with the cover first and the back last. x and y fill the two empty
    // ones between them, and z, for which no slot is left, goes after the back.
    core::input_files = {x, y, z};
    ui::timer::time_scale = 0.1;
    QPointer<combine> w = open<combine>();
    // Read before the wait, because the run that follows empties the list.
    EXPECT_EQ(names(w), (QStringList{"cover.pdf", "x.pdf", "y.pdf", "back.pdf", "z.pdf"}));
    EXPECT_TRUE(w->option("join_hor")->value());
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    // A replay that succeeds tells nothing; its output is handed on as the one input file instead,
    // named after the first row, the constant cover.
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(core::input_files, QStringList{path("cover_Join_Hor.pdf")});
    // In a row the files lie side by side, so the output has as many pages as the longest of them:
    // 3, although the cover and the back have one page each.
    EXPECT_EQ(read_pages(path("cover_Join_Hor.pdf")).size(), 3u);
}

TEST_F(CombineWindow, TheStartButtonAndTheScriptWordOpenIt)
{
    expect_start_button_and_script_word_open<combine>(pagetools::register_combine_tool, "combine");
}

// The controls are made in the order of the form's table.
TEST_F(CombineWindow, ItsControlsAreMadeInTheTablesOrder)
{
    auto* w = open<pagetools::combine>();
    // A control added to the window needs its name here at the place where it is made. The order
    // has an effect of its own: Qt takes the order of creation as the default tab order and stacks
    // later siblings over earlier ones.
    const QStringList table = {
        "TabPanel1",    "action_button", "progress",    "file_list",   "PushButton1", "PushButton2", "PushButton3",
        "PushButton4",  "PushButton5",   "name_sort",   "constant",    "odd_even",    "last_insert", "after",
        "replace_page", "last_replace",  "Label1",      "last_pdf",    "Label2",      "left_side",   "top_side",
        "Label3",       "right_side",    "bottom_side", "Label4",      "join_hor",    "join_ver",    "add_blank",
        "multiples",    "place",         "plx",         "ply",         "align",       "Label5",      "scale_factor",
        "Label6",       "Label7",        "top_bottom",  "alternate",   "reverse",     "gx",          "Label8",
        "pages",        "Label9",        "Label13",     "help_button", "copyright_label", "script_button", "Timer1"};
    EXPECT_EQ(made_in_order(*w), table.join(' ').toStdString());
}

// Every control of the form is reached through a member of its own name.
TEST_F(CombineWindow, EveryControlHasAMemberOfItsName)
{
    auto* w = open<pagetools::combine>();
    // Pairs a control's name with the accessor of the same name. Renaming or dropping an accessor
    // stops the test from compiling, and an accessor that returns another control is caught by the
    // name beside it.
    expect_members_named({{"TabPanel1", w->TabPanel1()},
                          {"action_button", w->action_button()},
                          {"progress", w->progress()},
                          {"file_list", w->file_list()},
                          {"PushButton1", w->PushButton1()},
                          {"PushButton2", w->PushButton2()},
                          {"PushButton3", w->PushButton3()},
                          {"PushButton4", w->PushButton4()},
                          {"PushButton5", w->PushButton5()},
                          {"name_sort", w->name_sort()},
                          {"constant", w->constant()},
                          {"odd_even", w->odd_even()},
                          {"last_insert", w->last_insert()},
                          {"after", w->after()},
                          {"replace_page", w->replace_page()},
                          {"last_replace", w->last_replace()},
                          {"Label1", w->Label1()},
                          {"last_pdf", w->last_pdf()},
                          {"Label2", w->Label2()},
                          {"left_side", w->left_side()},
                          {"top_side", w->top_side()},
                          {"Label3", w->Label3()},
                          {"right_side", w->right_side()},
                          {"bottom_side", w->bottom_side()},
                          {"Label4", w->Label4()},
                          {"join_hor", w->join_hor()},
                          {"join_ver", w->join_ver()},
                          {"add_blank", w->add_blank()},
                          {"multiples", w->multiples()},
                          {"place", w->place()},
                          {"plx", w->plx()},
                          {"ply", w->ply()},
                          {"align", w->align()},
                          {"Label5", w->Label5()},
                          {"scale_factor", w->scale_factor()},
                          {"Label6", w->Label6()},
                          {"Label7", w->Label7()},
                          {"top_bottom", w->top_bottom()},
                          {"alternate", w->alternate()},
                          {"reverse", w->reverse()},
                          {"gx", w->gx()},
                          {"Label8", w->Label8()},
                          {"pages", w->pages()},
                          {"Label9", w->Label9()},
                          {"Label13", w->Label13()},
                          {"help_button", w->help_button()},
                          {"copyright_label", w->copyright_label()},
                          {"script_button", w->script_button()}});
    // The timer is left out of the name check above and is merely required to exist.
    EXPECT_NE(w->Timer1(), nullptr);
    EXPECT_EQ(w->Label13()->text(), "e.g. 1,5-7,10");
    EXPECT_EQ(w->scale_factor()->text(), "100");
}

} // namespace

// What the action button reads when each message of a run is shown, and after the run,
// by hand, while a script records and while one replays: a written file rests before its
// summary, a failed operation keeps its stage on the button to the end.
TEST_F(CombineWindow, TheButtonRestsOnlyAfterAWrittenFile)
{
    // The caption is sampled at two moments: while a message is on screen, and once the run is
    // over. An empty at_messages means that the run must tell nothing at all, as a successful
    // replay does.
    struct run_case {
        const char* name;
        const char* option; // none: combine
        QString mode;
        QStringList at_messages; // the button's caption as each message is shown
        QString after;           // and after the run
        const char* field = nullptr; // a field the option reads, and its text
        QString text = {};
    };
    // The files have 3 and 2 pages. Interleaving them would repeat pages and is declined, the
    // second is refused as a side piece, page 9 does not exist to insert after, and pages 2-7
    // reach past the third page. The last three kinds tell a reason and then the failure, hence
    // the caption listed twice.
    const run_case cases[] = {
        {"combined by hand", nullptr, "", {"Combine PDF"}, "Combine PDF"},
        {"combined while recording", nullptr, "n", {"Combine PDF"}, "Combine PDF"},
        {"combined while replaying", nullptr, "r", {}, "Combine PDF"},
        {"interleaving declined by hand", "odd_even", "", {"Reading PDF"}, "Reading PDF"},
        {"interleaving declined while recording", "odd_even", "n", {"Reading PDF"}, "Reading PDF"},
        {"interleaving declined while replaying", "odd_even", "r", {"Reading PDF"}, "Reading PDF"},
        // Joining on a side and inserting or replacing show their working caption before
        // they open the files: a refusal is told under it.
        {"a side piece of two pages", "left_side", "", {"Merging PDFs", "Merging PDFs"}, "Merging PDFs"},
        {"inserting after a page the file lacks", "last_insert", "", {"Inserting PDFs", "Inserting PDFs"},
         "Inserting PDFs", "after", "9"},
        {"replacing pages the file lacks", "last_replace", "", {"Replacing PDFs", "Replacing PDFs"},
         "Replacing PDFs", "replace_page", "2-7"},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.name);
        core::input_files.clear(); // no output of an earlier case among the run's files
        auto* w = open<combine>();
        w->file_list_DropObject({pdf("a.pdf", 3), pdf("b.pdf", 2)});
        if (c.option != nullptr)
            w->option(c.option)->set_value(true);
        if (c.field != nullptr)
            w->field(c.field)->set_text(c.text);
        ::watching_services watch;
        QStringList at_messages;
        // Called before a message is handled, which catches the caption the user would see behind
        // it. Read after the run, a caption that had changed in the meantime would go unnoticed.
        watch.before_message = [&] { at_messages << w->action_button()->text(); };
        watch.yes_no_answers.push_back(false); // interleaving: pages would repeat
        // Takes over after the window is open and the option is ticked, so the captions collected
        // come from the run alone.
        ui::services_scope use(watch);
        // The mode holds around the press and not while the window opens, so the window is the
        // same one in all three modes and only the run differs.
        vexa_test::run_in_mode(c.mode, path("rec.sts"), [&] { w->action_button()->push(); });
        EXPECT_EQ(at_messages, c.at_messages) << watch.messages().join(" / ").toStdString();
        EXPECT_EQ(w->action_button()->text(), c.after);
        EXPECT_FALSE(w->progress()->isVisible());
        // Closes this case's window before the next one is opened. w is fetched anew by each case
        // and is not used after this.
        w->close();
        flush();
    }
}

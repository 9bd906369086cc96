// The small dialogs hand their text back on OK and leave it alone otherwise.
#include "common/cell_hairlines.h"
#include "common/screenshots.h"
#include "common/window_test.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/help_window.h"

#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

namespace {

// Fixture for the input dialogs. They trade text with their callers through globals in core
// (input_text, variables_text, user_text), so a test seeds a global, opens the dialog, presses a
// button and reads the global again. That state outlives a test, which is why it is reset on both
// sides of each one.
class InputDialogs : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        // Clears what an earlier test left in the globals, before this test seeds its own.
        core::reset_program_state();
        core::register_file_types();
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::reset_program_state();
    }
};

// "((x)" opens two brackets and closes one, so OK is refused: the message appears, the dialog
// stays open and core::input_text keeps its old value. With the brackets box unticked, the same
// text is accepted.
TEST_F(InputDialogs, GetInputChecksBracketsAndHandsTheTextBack)
{
    core::input_text = "a (b";
    auto* d = open<dialogs::get_input>();
    EXPECT_EQ(d->TextArea1()->text(), "a (b");
    EXPECT_TRUE(d->brackets()->value());
    d->TextArea1()->set_text("((x)");
    d->PushButton1()->push();
    EXPECT_EQ(answers.messages(), QStringList{"Brackets are not balanced."});
    EXPECT_FALSE(d->is_closed());
    EXPECT_EQ(core::input_text, "a (b");
    d->brackets()->set_value(false);
    d->PushButton1()->push();
    EXPECT_TRUE(d->is_closed());
    EXPECT_EQ(core::input_text, "((x)");

    // The check is looser than proper nesting: ")(" passes although the closing bracket comes
    // first, and the unclosed "[" and "{" are not counted against a text.
    EXPECT_TRUE(dialogs::brackets_balanced(")("));
    EXPECT_TRUE(dialogs::brackets_balanced("[ {"));
    EXPECT_TRUE(dialogs::brackets_balanced(""));
    EXPECT_FALSE(dialogs::brackets_balanced("("));
}

TEST_F(InputDialogs, GetInputCancelKeepsTheCallersTextAndFilePathReplacesTheSelection)
{
    core::input_text = "before";
    auto* d = open<dialogs::get_input>();
    d->TextArea1()->set_text("job: X end");
    // Counted from 0, the X of "job: X end" is character 5, so moving to 5 and then to 6 with the
    // anchor kept selects just that letter.
    QTextCursor c = d->TextArea1()->textCursor();
    c.setPosition(5);
    c.setPosition(6, QTextCursor::KeepAnchor);
    d->TextArea1()->setTextCursor(c);
    // The file dialog's answer is queued before the button is pushed, because the push asks for it
    // at once. The empty list queued further down stands for no file chosen and must leave the
    // text untouched.
    answers.open_answers.push_back({"/jobs/a.pdf"});
    d->PushButton3()->push();
    EXPECT_EQ(d->TextArea1()->text(), "job: /jobs/a.pdf end");
    EXPECT_TRUE(answers.calls().back().request.own_folder) << "the dialog sets no starting folder";
    answers.open_answers.push_back({});
    d->PushButton3()->push();
    EXPECT_EQ(d->TextArea1()->text(), "job: /jobs/a.pdf end");
    d->PushButton2()->push();
    EXPECT_TRUE(d->is_closed());
    EXPECT_EQ(core::input_text, "before");
}

TEST_F(InputDialogs, GetVariablesListsEachNameOnceAndFillsThemIn)
{
    core::variables_title = "Data for Job Description";
    // Three rows come from four pairs of braces: n, c and the empty name of "{}", in order of
    // first appearance. The second {n} shares the first one's row.
    core::variables_text = "Job {n} for {c}, again {n}; {}!";
    auto* d = open<dialogs::get_variables>();
    EXPECT_EQ(d->frame()->windowTitle(), "Data for Job Description");
    ASSERT_EQ(d->var_list()->row_count(), 3);
    EXPECT_EQ(d->v, (QStringList{"n", "c", ""}));
    // Key 80 wide, Value the rest; the user sizes neither column.
    EXPECT_EQ(d->var_list()->columnWidth(0), 80);
    EXPECT_EQ(d->var_list()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(d->var_list()->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    // Row 2 gets no value, so "{}" vanishes and leaves "; !". The "{x}" inside the second value
    // comes out as typed: filled-in values are not searched for names again.
    d->var_list()->set_cell(0, 1, "42");
    d->var_list()->set_cell(1, 1, "ACME {x}");
    d->PushButton1()->push();
    EXPECT_EQ(core::variables_text, "Job 42 for ACME {x}, again 42; !");

    // The names: a second "{" belongs to the name; a "{" with no "}" starts none.
    EXPECT_EQ(dialogs::variable_names("{a{b}c"), QStringList{"a{b"});
    // The name runs from the first "{" to the next "}", here "a{b", so the value V replaces all of
    // "{a{b}" and leaves "Vc". A stray "}" or an unclosed "{" stays in the text as it is.
    EXPECT_EQ(dialogs::fill_variables("{a{b}c", {"a{b"}, {"V"}), "Vc");
    EXPECT_EQ(dialogs::fill_variables("x} {open", {}, {}), "x} {open");
}

TEST_F(InputDialogs, GetVariablesCancelAndKeyCellGoThroughGetInput)
{
    core::variables_text = "{name}";
    auto* d = open<dialogs::get_variables>();
    // Clicking a key cell opens the Text Input dialog modally, so what happens inside it has to be
    // queued before the click. The cast to a reference throws if some other window opens instead.
    answers.modal_actions.push_back([](ui::window& w) {
        auto& input = dynamic_cast<dialogs::get_input&>(w);
        input.TextArea1()->set_text("Ann");
        input.PushButton1()->push();
    });
    d->var_list_CellClick(0, 0);
    // The click was on column 0, the key, yet the text lands in column 1, the value of the same
    // row.
    EXPECT_EQ(d->var_list()->cell(0, 1), "Ann");
    answers.modal_actions.push_back([](ui::window& w) { dynamic_cast<dialogs::get_input&>(w).PushButton2()->push(); });
    d->var_list_CellClick(0, 0);
    EXPECT_EQ(d->var_list()->cell(0, 1), "Ann") << "a cancelled edit keeps the value";
    d->PushButton2()->push();
    // CANCEL leaves the template unfilled even though the list already held a value for it.
    EXPECT_EQ(core::variables_text, "{name}");
}

// The list draws no grid of its own: its painter's thin black line along each cell's
// left and top edge is its only grid, the background left to the list.
TEST_F(InputDialogs, GetVariablesPaintsItsGridThroughItsNamedPainter)
{
    core::variables_text = "{a} {b} {c}";
    auto* d = open<dialogs::get_variables>();
    // Checks that the painter is attached to the list; the next check calls the handler directly
    // and would pass without that.
    EXPECT_TRUE(bool(d->var_list()->on_cell_background_paint));
    vexa_test::expect_cell_hairlines(
        [d](QPainter& g, int row, int column, const QRect& cell) { return d->var_list_CellBackgroundPaint(g, row, column, cell); });
    EXPECT_FALSE(d->var_list()->showGrid()) << "the cells' own lines are the list's only grid";
    vexa_test::expect_hairlines_on_every_row(d->var_list(), -1);
    d->PushButton2()->push();
}

TEST_F(InputDialogs, GetUserInputHandsBackOnOkOnly)
{
    core::user_text = "start";
    auto* d = open<dialogs::get_user_input>();
    EXPECT_EQ(d->input_string()->text(), "start");
    // An emptied area makes the cancel visible: had CANCEL handed its text back, user_text would
    // now be empty instead of "start".
    d->input_string()->set_text("");
    d->PushButton2()->push();
    EXPECT_EQ(core::user_text, "start");
    auto* e = open<dialogs::get_user_input>();
    e->input_string()->set_text("line 1\r\nline 2");
    e->PushButton1()->push();
    EXPECT_EQ(core::user_text, "line 1\nline 2"); // the area gives line feeds
}

TEST_F(InputDialogs, ReturnPressesTheUserTextOk)
{
    core::user_text = "start";
    auto* d = open<dialogs::get_user_input>();
    d->show();
    EXPECT_TRUE(d->PushButton1()->isDefault());
    EXPECT_FALSE(d->PushButton2()->isDefault());
    d->input_string()->set_text("typed");
    // Return typed where no control takes it (on a button) is the default button's.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the CANCEL button on purpose. Had that button acted on it, user_text would
    // still be "start"; "typed" shows that OK was pressed. sendEvent delivers before it returns,
    // so the result can be read straight away.
    QCoreApplication::sendEvent(d->PushButton2(), &press);
    EXPECT_EQ(core::user_text, "typed");
    EXPECT_TRUE(d->is_closed());
}

// The User Text and Text Input areas show their selection only while they have the focus.
TEST_F(InputDialogs, TextAreasHideTheirSelectionWithoutTheFocus)
{
    struct opened {
        ui::window* dialog;
        ui::text_area* area;
        QWidget* elsewhere;
    };
    // Functions rather than open dialogs, so that each dialog is opened in its own turn, after the
    // one before it was closed. Each sets its global first, since the dialog takes its text from
    // there when it opens.
    const std::function<opened()> dialogs_to_open[] = {
        [&] {
            core::user_text = "selected words";
            auto* d = open<dialogs::get_user_input>();
            return opened{d, d->input_string(), d->PushButton2()};
        },
        [&] {
            core::input_text = "selected words";
            auto* d = open<dialogs::get_input>();
            return opened{d, d->TextArea1(), d->PushButton2()};
        },
    };
    for (const auto& open_one : dialogs_to_open) {
        const opened o = open_one();
        SCOPED_TRACE(o.dialog->frame()->windowTitle().toStdString());
        o.dialog->show();
        o.dialog->frame()->activateWindow();
        // A widget has the keyboard focus only in the active window, so the focus checks below
        // mean nothing until activation has arrived.
        ASSERT_TRUE(QTest::qWaitForWindowActive(o.dialog->frame()));
        ui::text_area* area = o.area;
        area->selectAll();
        const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        // Looks at what is really drawn: one pixel of exactly the active highlight colour counts
        // as a visible selection.
        const auto highlighted = [&] {
            const QImage shot = area->viewport()->grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixelColor(x, y) == highlight)
                        return true;
            return false;
        };
        area->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(area->hasFocus());
        EXPECT_TRUE(highlighted());
        o.elsewhere->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(area->hasFocus());
        // The selection itself must survive the loss of focus; just its colour goes. Clearing the
        // selection would also remove the highlight, but fail here.
        EXPECT_TRUE(area->textCursor().hasSelection());
        EXPECT_FALSE(highlighted());
        o.dialog->close();
    }
}

// The keyboard's way through each dialog, from its first control, skipping what takes no focus.
QStringList focus_order(QWidget* first, int count)
{
    QStringList order;
    QWidget* next = first;
    for (int i = 0; i < count; ++i, next = next->nextInFocusChain()) {
        // Passes over disabled widgets, those without focus and unnamed ones, starting with the
        // first widget itself. Qt's focus chain is a ring, so at least one widget in the window
        // must qualify or this loop does not end, and a count above the number of such widgets
        // repeats names.
        while (next->focusPolicy() == Qt::NoFocus || !next->isEnabled() || next->objectName().isEmpty())
            next = next->nextInFocusChain();
        order << next->objectName();
    }
    return order;
}

TEST_F(InputDialogs, DialogsTakeTheKeyboardInTheirOrderAndUserTextHasNoCloseBox)
{
    auto* input = open<dialogs::get_input>();
    EXPECT_EQ(focus_order(input->TextArea1(), 5),
              (QStringList{"TextArea1", "PushButton1", "PushButton2", "brackets", "PushButton3"}));
    auto* variables = open<dialogs::get_variables>();
    EXPECT_EQ(focus_order(variables->var_list(), 4),
              (QStringList{"var_list", "TextArea1", "PushButton1", "PushButton2"}));
    auto* user = open<dialogs::get_user_input>();
    EXPECT_EQ(focus_order(user->PushButton1(), 3), (QStringList{"PushButton1", "input_string", "PushButton2"}));

    // User Text is left by OK or CANCEL only, and its centred text shows no scroll bars.
    EXPECT_FALSE(user->frame()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(input->frame()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(variables->frame()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(user->input_string()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(user->input_string()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The Variable Input Form alone can be sized and maximised; its controls keep their places.
    EXPECT_TRUE(variables->frame()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(variables->frame()->size(), QSize(600, 294));
    EXPECT_EQ(variables->frame()->minimumSize(), QSize(64, 64));
    // The form grows by 200 x 106, and the button below must still be at its old place: nothing is
    // anchored to the right or bottom edge there.
    variables->frame()->resize(800, 400);
    EXPECT_EQ(variables->frame()->size(), QSize(800, 400));
    EXPECT_EQ(variables->PushButton1()->geometry(), QRect(414, 254, 80, 20));
    // The list's type is spelled out because the two pointers have different classes, from which
    // no common element type can be deduced.
    for (ui::window* fixed : std::initializer_list<ui::window*>{input, user}) {
        EXPECT_FALSE(fixed->frame()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(fixed->frame()->minimumSize(), fixed->frame()->maximumSize());
    }
}

TEST_F(InputDialogs, MessagesBecomeOneScriptLine)
{
    // The results fit a simple rule: each CR and each LF becomes a bar, then each pair of bars
    // becomes one in a single pass. CR LF CR LF gives four bars and then two, keeping the blank
    // line; three CRs give three bars and then two. Bars already in the message are paired in the
    // same way, so "y||z" loses one.
    EXPECT_EQ(dialogs::message_to_script_line("a\r\nb"), "a|b");
    EXPECT_EQ(dialogs::message_to_script_line("a\r\n\r\nb"), "a||b");
    EXPECT_EQ(dialogs::message_to_script_line("a\r\rb"), "a|b");
    EXPECT_EQ(dialogs::message_to_script_line("a\r\r\rb"), "a||b");
    EXPECT_EQ(dialogs::message_to_script_line("x|y||z"), "x|y|z");
}

TEST_F(InputDialogs, DialogsAndHelpWindowsMatchTheirLayouts)
{
    // Set before the help windows open, so that their notice line has this text to show.
    core::copyright_text = "(c) Vexa";
    for (ui::window* w : std::initializer_list<ui::window*>{
             open<dialogs::get_input>(), open<dialogs::get_variables>(), open<dialogs::get_user_input>(),
             open<dialogs::help_window>(*dialogs::find_help("help_ups"))}) {
        w->show();
        // An empty list of differences joins to ""; otherwise the failure prints them one to a
        // line.
        EXPECT_EQ(ui::check_layout(*w).join('\n'), "") << w->settings().title.toStdString();
        vexa_test::save_screenshot(w->frame(), "dialog-" + w->settings().title); // for the eye
    }
    auto* help = open<dialogs::help_window>(*dialogs::find_help("help_single"));
    EXPECT_EQ(help->copyright_label()->text(), "(c) Vexa");
    EXPECT_TRUE(help->TextArea1()->isReadOnly());
    EXPECT_EQ(help->TextArea1()->geometry().top(), 20);
    // The text keeps its 560 x 366 wherever its top is; from top 20 it reaches 6 pixels
    // under the notice line, which is drawn over it.
    for (const char* name : {"help_single", "help_combine"}) {
        auto* h = open<dialogs::help_window>(*dialogs::find_help(name));
        EXPECT_EQ(h->TextArea1()->geometry().size(), QSize(560, 366)) << name;
    }
}

TEST_F(InputDialogs, SharedHelpClosesWithEitherToolAndBlankPdfKeepsItsOwn)
{
    dialogs::help_window* help = nullptr;
    // show_help does not return while its window is open, so the closing has to be scheduled first
    // and runs inside that call. The pointer is kept just to prove that the window was found; the
    // window is closed by the time it is tested, so it must not be dereferenced.
    QTimer::singleShot(0, [&] {
        help = dialogs::open_help_window("help_single");
        dialogs::close_help("gang"); // the other tool of the pair closes it
    });
    dialogs::show_help("single_copy");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(dialogs::open_help_window("help_single"), nullptr);

    // Starts as false, so the test also fails if the timer's function does not run.
    bool still_open = false;
    QTimer::singleShot(0, [&] {
        dialogs::close_help("blank_pdf");
        auto* w = dialogs::open_help_window("help_blank_pdf");
        // close_help has to leave this window open, as its catalogue entry names no tool that
        // closes it. The explicit close then lets show_help return; without it the test would
        // hang.
        still_open = w != nullptr;
        if (w)
            w->close();
    });
    dialogs::show_help("blank_pdf");
    EXPECT_TRUE(still_open);
}

} // namespace

// "Album Page Description": its nine texts from and back into core::input_text, the
// bracket check, placeholders, CLEAR and "Default"; opened from the album window's Edit.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QMouseEvent>

#include "album_window/album_window.h"
#include "album_window/page_description_dialog.h"
#include "common/screenshots.h"
#include "common/window_test.h"
#include "core/program_state.h"

#include <tuple>

namespace {

using album_ui::get_album_desc;
using namespace vexa_test;

// The cases fix the rule as well as the wording: each kind of bracket is balanced by itself, so
// "([)]" passes although its pairs cross, while order within one kind counts, so ")(" fails with
// equal numbers of both.
TEST(page_description, brackets_balance_kind_by_kind)
{
    struct bracket_case {
        QString text, result;
    };
    // Where two kinds are wrong one message is expected. A closing bracket without its opener
    // outranks one left open, so "(]" names the square kind; with both left open, as in "([", the
    // curved kind is named.
    const bracket_case cases[] = {
        {"", "ok"},
        {"(word)", "ok"},
        {")(", "Curved brackets not balanced"},
        {"(", "Curved brackets not balanced"},
        {"(]", "Square brackets not balanced"},
        {"([", "Curved brackets not balanced"},
        {"([)]", "ok"},
        {"{user variable}", "ok"},
        {"}{", "Flower brackets not balanced"},
        {"[r]Order No. [order]   Date - [date]", "ok"},
    };
    for (const bracket_case& c : cases)
        EXPECT_EQ(album_ui::check_brackets(c.text), c.result) << c.text.toStdString();
}

// The list has nine entries whatever the number of carets: a short description is filled up with
// empty texts, and what follows the ninth text is dropped, so callers can index 0 to 8 without a
// check.
TEST(page_description, a_description_is_nine_texts)
{
    EXPECT_EQ(album_ui::description_fields(""), QStringList(9, QString()));
    QStringList one(9, QString());
    one[0] = "whole";
    EXPECT_EQ(album_ui::description_fields("whole"), one);
    const QStringList eleven = album_ui::description_fields("1^2^3^4^5^6^7^8^9^10^11");
    EXPECT_EQ(eleven.size(), 9);
    EXPECT_EQ(eleven.last(), "9");
    // The index runs by rows of three: index / 3 picks Bottom, Top or Sheet and index % 3 picks
    // Left, Centre or Right. Index 4 gives 1 and 1, hence Top Centre.
    EXPECT_EQ(album_ui::description_place(0), "Bottom Left Aligned");
    EXPECT_EQ(album_ui::description_place(4), "Top Centre Aligned");
    EXPECT_EQ(album_ui::description_place(8), "Sheet Right Aligned");
    // These are indexed like the rows of the dialog's menu, where row 0 is "Select", so 23 entries
    // end at row 22. The picks by number in the tests below depend on this order.
    EXPECT_EQ(album_ui::description_placeholders().size(), 23);
    EXPECT_EQ(album_ui::description_placeholders()[22], "{user variable}");
}

// core::input_text is a global that carries the description into the dialog and back, so a text
// left by one test would fill the next test's dialog. It is emptied before each test, which the
// test of "Default" also needs to start without a given description.
class page_description_test : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::input_text.clear();
    }
};

TEST_F(page_description_test, ok_hands_the_texts_back_and_cancel_leaves_them)
{
    struct round_trip {
        // edited_area1 is typed into area(0), the first text. A null string, written {} in the
        // table, means that nothing is typed.
        QString given, edited_area1, back;
    };
    // OK writes all nine texts, so each result has exactly eight carets: an empty description
    // comes back as "^^^^^^^^", and the tenth text "j" is lost.
    const round_trip cases[] = {
        {"", {}, "^^^^^^^^"},
        {"only", {}, "only^^^^^^^^"},
        {"a^b^c^d^e^f^g^h^i", {}, "a^b^c^d^e^f^g^h^i"},
        {"a^b^c^d^e^f^g^h^i^j", {}, "a^b^c^d^e^f^g^h^i"},
        {"", "two\nlines", "two|lines^^^^^^^^"}, // a typed line break is the description's new line
        {"", "three\r\nlines\rhere", "three|lines|here^^^^^^^^"},
    };
    for (const round_trip& c : cases) {
        // Set before the dialog opens, because the dialog takes its texts from here on opening.
        core::input_text = c.given;
        auto* d = open<get_album_desc>();
        // isNull, not isEmpty: only a null string leaves the text as the dialog filled it.
        if (!c.edited_area1.isNull())
            d->area(0)->setPlainText(c.edited_area1);
        d->PushButton1_Action();
        EXPECT_EQ(core::input_text, c.back) << c.given.toStdString();
        flush();
    }
    core::input_text = "kept";
    auto* d = open<get_album_desc>();
    d->area(0)->set_text("changed");
    d->PushButton2_Action();
    EXPECT_EQ(core::input_text, "kept");
}

// A refused OK leaves the dialog usable and core::input_text unchanged, so one dialog goes through
// three refusals and then an accepted OK.
TEST_F(page_description_test, ok_refuses_unbalanced_brackets_and_a_caret_by_their_place)
{
    core::input_text = "^^^^^^^^";
    auto* d = open<get_album_desc>();
    EXPECT_TRUE(d->brackets()->value());
    d->area(6)->set_text("(");
    // Filled after area 6 yet reported first: the texts are checked by index, and the first
    // failure ends the check with a single message.
    d->area(3)->set_text("(]");
    d->PushButton1_Action();
    EXPECT_EQ(answers.messages().last(), "Square brackets not balanced in Top Left Aligned description.");
    // Crossed pairs count as balanced, so the check now gets past area 3 and reaches the "(" in
    // area 6.
    d->area(3)->set_text("([)]");
    d->PushButton1_Action();
    EXPECT_EQ(answers.messages().last(), "Curved brackets not balanced in Sheet Left Aligned description.");
    EXPECT_EQ(core::input_text, "^^^^^^^^");
    // The caret separates the texts, so "a^b" would be read back as two and push every later text
    // one place on. It is reported here although the "(" in area 6 still stands.
    d->area(2)->set_text("a^b");
    d->PushButton1_Action();
    EXPECT_EQ(answers.messages().last(),
              "A description text may not hold \"^\": remove it from the Bottom Right Aligned description.");
    d->area(2)->set_text("ab");
    // With the bracket check off, the lone "(" is handed back as it is, and no fourth message
    // appears.
    d->brackets()->set_value(false);
    d->PushButton1_Action();
    EXPECT_EQ(core::input_text, "^^ab^([)]^^^(^^");
    EXPECT_EQ(answers.messages().size(), 3);
}

// Two things decide where a pick goes: cfield (l, c or r) together with the shown tab chooses the
// text, and ix is the character position in it.
TEST_F(page_description_test, placeholders_go_in_at_the_remembered_place_and_clear_empties)
{
    core::input_text = "text^xy^^four^five^six";
    auto* d = open<get_album_desc>();
    save_screenshot(d->frame(), "album_page_description");
    EXPECT_EQ(d->cfield(), "l");
    // The first pick goes in at position 0 and moves ix on by the six characters of "[date]", so
    // the second lands behind it and the cursor ends at 6 + 6 = 12.
    d->PopupMenu1()->set_list_index(6); // "Date"
    d->PopupMenu1()->set_list_index(7); // "Page Nunber"
    EXPECT_EQ(d->area(0)->text(), "[date][page]text");
    EXPECT_EQ(d->area(0)->textCursor().position(), 12);
    // A press between two characters of the centre text, then "Red" and "Black".
    d->TextArea2_GotFocus();
    // The handler takes pixels, so the point is worked out from the cursor's rectangle at position
    // 1, between "x" and "y", and holds for any font.
    QTextCursor between(d->area(1)->document());
    between.setPosition(1);
    const QPoint at = d->area(1)->cursorRect(between).center();
    EXPECT_FALSE(d->TextArea2_MouseDown(d->area(1), at.x(), at.y()));
    EXPECT_EQ(d->ix(), 1);
    // Picked at 1, "[r]" moves the place to 4, where "[k]" follows, which leaves "y" last.
    d->PopupMenu1()->set_list_index(14);
    d->PopupMenu1()->set_list_index(20);
    EXPECT_EQ(d->area(1)->text(), "x[r][k]y");
    // A key in a text: the next placeholder goes at its end; the place is the tab's.
    EXPECT_FALSE(d->TextArea2_KeyDown(d->area(1), "a"));
    // The column is still "c" from the centre text of the first tab; with tab 1 shown that makes 1
    // * 3 + 1 = area 4. The remembered place lies beyond the end of "five", so the placeholder is
    // appended.
    d->TabPanel1()->set_value(1);
    d->PopupMenu1()->set_list_index(22);
    EXPECT_EQ(d->area(4)->text(), "five{user variable}");
    d->PopupMenu1()->set_list_index(0); // "Select" puts nothing in
    EXPECT_EQ(d->area(4)->text(), "five{user variable}");

    d->PushButton6_Action(); // CLEAR: the centre text of "Top"
    EXPECT_EQ(d->area(4)->text(), "");
    EXPECT_EQ(d->area(3)->text(), "four");
    // With this box set, CLEAR empties the texts of the shown tab; area 1, on the "Bottom" tab,
    // keeps its text.
    d->clear_all()->set_value(true);
    d->PushButton6_Action();
    EXPECT_EQ(d->area(3)->text(), "");
    EXPECT_EQ(d->area(5)->text(), "");
    EXPECT_EQ(d->area(1)->text(), "x[r][k]y");
}

TEST_F(page_description_test, a_press_moves_the_insertion_place_only_in_the_bottom_texts)
{
    core::input_text = "abcd^^^efgh";
    auto* d = open<get_album_desc>();
    // One event serves both presses. The point lies in the top left corner, before the first
    // character, so a press that is heeded gives place 0. It is sent to the viewport, which is the
    // widget that receives the mouse in a Qt text edit.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // "efgh" has four characters and the key about to be typed counts as one more, so ix becomes
    // 5. Turning the tab and taking the focus both leave it at that.
    d->TextArea4_KeyDown(d->area(3), "a"); // the next pick goes at the end
    d->TabPanel1()->set_value(1);
    d->TextArea4_GotFocus();
    QCoreApplication::sendEvent(d->area(3)->viewport(), &press);
    EXPECT_EQ(d->ix(), 5) << "a press in a \"Top\" text leaves the place";
    d->PopupMenu1()->set_list_index(1);
    EXPECT_EQ(d->area(3)->text(), "efgh[album]");
    d->TabPanel1()->set_value(0);
    d->TextArea1_GotFocus();
    QCoreApplication::sendEvent(d->area(0)->viewport(), &press);
    EXPECT_EQ(d->ix(), 0) << "a press at the start of a \"Bottom\" text";
    d->PopupMenu1()->set_list_index(2);
    EXPECT_EQ(d->area(0)->text(), "[filename]abcd");
}

// Each text's focus and keys reach the dialog's handlers of its name, and a press in a
// "Bottom" text reaches its mouse handler: the focus names the text's place, a key sets
// the next placeholder after the text's end, a press sets it where it puts the cursor;
// neither key nor press is held back.
TEST_F(page_description_test, the_texts_answer_through_their_named_handlers)
{
    using focus = void (get_album_desc::*)();
    using key = bool (get_album_desc::*)(ui::text_area*, const QString&);
    using press = bool (get_album_desc::*)(ui::text_area*, int, int);
    // The place repeats l, c, r because the focus handlers record only the column; the row comes
    // from the tab.
    const struct {
        focus got_focus;
        key key_down;
        press mouse_down; // the "Bottom" texts only
        QString place;
    } areas[] = {
        {&get_album_desc::TextArea1_GotFocus, &get_album_desc::TextArea1_KeyDown, &get_album_desc::TextArea1_MouseDown, "l"},
        {&get_album_desc::TextArea2_GotFocus, &get_album_desc::TextArea2_KeyDown, &get_album_desc::TextArea2_MouseDown, "c"},
        {&get_album_desc::TextArea3_GotFocus, &get_album_desc::TextArea3_KeyDown, &get_album_desc::TextArea3_MouseDown, "r"},
        {&get_album_desc::TextArea4_GotFocus, &get_album_desc::TextArea4_KeyDown, nullptr, "l"},
        {&get_album_desc::TextArea5_GotFocus, &get_album_desc::TextArea5_KeyDown, nullptr, "c"},
        {&get_album_desc::TextArea6_GotFocus, &get_album_desc::TextArea6_KeyDown, nullptr, "r"},
        {&get_album_desc::TextArea7_GotFocus, &get_album_desc::TextArea7_KeyDown, nullptr, "l"},
        {&get_album_desc::TextArea8_GotFocus, &get_album_desc::TextArea8_KeyDown, nullptr, "c"},
        {&get_album_desc::TextArea9_GotFocus, &get_album_desc::TextArea9_KeyDown, nullptr, "r"},
    };
    auto* d = open<get_album_desc>();
    for (int i = 0; i < 9; ++i) {
        const auto& a = areas[i];
        ui::text_area* t = d->area(i);
        const QString name = "TextArea" + QString::number(i + 1);
        // The length differs from text to text (2 for the first, 10 for the last), so the expected
        // ix belongs to this text alone and cannot be left over from the one before.
        t->set_text(QString(i + 2, 'w'));
        // Called by name.
        (d->*areas[(i + 1) % 9].got_focus)();
        (d->*a.got_focus)();
        // The next text's handler ran just before and is always of another column, even when the
        // last wraps round to the first, so the right letter can only come from this text's own
        // handler.
        EXPECT_EQ(d->cfield(), a.place) << name.toStdString();
        EXPECT_FALSE((d->*a.key_down)(t, "k")) << name.toStdString();
        // Length plus one, for the character still to come: with "ww" the place is 3. The call by
        // name types nothing, so the text keeps its length for the events below.
        EXPECT_EQ(d->ix(), i + 3) << name.toStdString();
        if (a.mouse_down) {
            EXPECT_FALSE((d->*a.mouse_down)(t, 0, 0)) << name.toStdString();
            EXPECT_EQ(d->ix(), 0) << name.toStdString();
        }
        // Through the text's own events.
        (d->*areas[(i + 1) % 9].got_focus)();
        // Sent directly, so the result does not hang on whether the test's window is active or the
        // text's tab is shown.
        QFocusEvent focus_in(QEvent::FocusIn);
        QCoreApplication::sendEvent(t, &focus_in);
        EXPECT_EQ(d->cfield(), a.place) << name.toStdString();
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k");
        QCoreApplication::sendEvent(t, &typed);
        EXPECT_EQ(d->ix(), i + 3) << name.toStdString();
        // One character more than was set: the handler's false let the key through to the text.
        EXPECT_EQ(t->text().size(), i + 3) << "the key is typed: " << name.toStdString();
        if (a.mouse_down) {
            QMouseEvent pressed(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(t->viewport(), &pressed);
            EXPECT_EQ(d->ix(), 0) << name.toStdString();
        }
    }
}

// What counts is the description given at opening, not what has been typed since: area 7 holds
// "typed", yet the default replaces all without asking.
TEST_F(page_description_test, default_asks_only_when_the_opener_gave_a_description)
{
    auto* d = open<get_album_desc>();
    d->area(7)->set_text("typed");
    d->PushButton22_Action(); // no question
    EXPECT_EQ(d->area(0)->text(), "[r]Order No. [order]   Date - [date]");
    EXPECT_EQ(d->area(1)->text(), "Substrate-[substrate]     Lamination-[lamination]");
    EXPECT_EQ(d->area(2)->text(), "[r]PAGE [page]");
    EXPECT_EQ(d->area(7)->text(), "");
    // The placeholder menu inserts the same texts after the default as before it.
    EXPECT_EQ(d->verbs, album_ui::description_placeholders());
    EXPECT_EQ(d->verbs.size(), 23);
    d->PushButton1_Action();
    // The default holds three texts and so two carets; six more make up the eight.
    EXPECT_EQ(core::input_text, QString(album_ui::default_description) + "^^^^^^");
    flush();

    core::input_text = "mine";
    d = open<get_album_desc>();
    // The answer must be queued before the button is pushed, as the question is asked within the
    // action.
    answers.yes_no_answers = {false};
    d->PushButton22_Action();
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Replace description with default description ?"});
    EXPECT_EQ(d->area(0)->text(), "mine");
}

TEST_F(page_description_test, the_album_windows_edit_opens_it_on_the_description)
{
    auto* w = open<album_ui::image_pdf>();
    w->text_field("desc")->set_text("[album]^^[page]");
    // The dialog is modal, so its actions are queued first and run while push() has it open. The
    // cast to a reference throws if another kind of window opens.
    answers.modal_actions.push_back([](ui::window& dialog) {
        auto& d = dynamic_cast<get_album_desc&>(dialog);
        EXPECT_EQ(d.area(2)->text(), "[page]");
        d.area(1)->set_text("[customer]");
        d.PushButton1_Action();
    });
    w->push_button("PushButton20")->push();
    EXPECT_EQ(w->text_field("desc")->text(), "[album]^[customer]^[page]^^^^^^");
    // CANCEL keeps the field.
    answers.modal_actions.push_back([](ui::window& dialog) {
        auto& d = dynamic_cast<get_album_desc&>(dialog);
        d.area(1)->set_text("lost");
        d.PushButton2_Action();
    });
    w->push_button("PushButton20")->push();
    EXPECT_EQ(w->text_field("desc")->text(), "[album]^[customer]^[page]^^^^^^");

    // The captions of the default page texts open it on their fields, and their presses go on.
    // Pressed, and called by the window's member of the caption's name.
    using press_handler = bool (album_ui::album_window::*)();
    for (const auto& [caption, field, member] :
         {std::tuple<const char*, const char*, press_handler>{"olap_label3", "dp_textf",
                                                              &album_ui::album_window::olap_label3_MouseDown},
          {"olap_label4", "dp_textb", &album_ui::album_window::olap_label4_MouseDown}}) {
        // Each pass sets the field afresh, since the pass before wrote "[date]" into it, and
        // queues one action for the one dialog it opens.
        for (const bool pressed : {true, false}) {
            w->text_field(field)->set_text("Order [order]");
            answers.modal_actions.push_back([](ui::window& dialog) {
                auto& d = dynamic_cast<get_album_desc&>(dialog);
                EXPECT_EQ(d.area(0)->text(), "Order [order]");
                d.area(2)->set_text("[date]");
                d.PushButton1_Action();
            });
            EXPECT_FALSE(pressed ? w->label(caption)->on_mouse_down(3, 3) : (w->*member)());
            EXPECT_EQ(w->text_field(field)->text(), "Order [order]^^[date]^^^^^^") << field << pressed;
        }
    }
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

} // namespace

/*
 * Tests the CMYK colour dialog, the text and colour conversions behind it, and the two colour
 * pop-up menus that can open it. The dialog takes its start colour from core::cmyk_text and leaves
 * its result there: OK writes fractions such as "0 .50 1 .05", Cancel an empty text. The picker
 * fixture builds on the dialog fixture, because choosing Custom in a picker runs that dialog and
 * takes its text as the colour. Messages and questions go to scripted services, so an answer has
 * to be queued before the call that asks for it. Program state is global and is reset before and
 * after each dialog or picker test.
 */
#include "core/cmyk_values.h"
#include "core/color_pickers.h"
#include "core/program_state.h"

#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "qt_print.h"
#include "ui/scripted_services.h"
#include "ui/ui.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct cmyk_dialog : ::testing::Test {
    ui::scripted_services answers;
    // Held by pointer so that the scope can begin in SetUp and end at a chosen point in TearDown,
    // after the windows are gone.
    std::unique_ptr<ui::services_scope> use;
    core::cmyk_values* dialog = nullptr;

    void SetUp() override
    {
        core::reset_program_state();
        use = std::make_unique<ui::services_scope>(answers);
        answers.on_unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    }
    void TearDown() override
    {
        if (auto* open = ui::existing_instance<core::cmyk_values>())
            open->close();
        // No event loop runs here, so closed windows are deleted by sending their deferred
        // deletions by hand. This comes before use.reset(), while the scripted services are still
        // in place for whatever the destructors do.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        use.reset();
        core::reset_program_state();
    }
    // The text has to be set before the instance is asked for, as the dialog fills its fields from
    // it. The fixture does not own the dialog: the pointer stays usable after OK or Cancel has
    // closed it, which is how tests can check is_closed(), but not once the deferred deletions
    // have run.
    core::cmyk_values* open_with(const QString& start)
    {
        core::cmyk_text = start;
        dialog = core::cmyk_values_instance();
        return dialog;
    }
    QStringList fields() const
    {
        return {dialog->cyan()->text(), dialog->magenta()->text(), dialog->yellow()->text(), dialog->black()->text()};
    }
    QList<int> sliders() const
    {
        return {dialog->cyan_slider()->value(), dialog->magenta_slider()->value(), dialog->yellow_slider()->value(),
                dialog->black_slider()->value()};
    }
    // Takes exactly four texts in the order cyan, magenta, yellow, black. They go in as typed, so
    // a test can pass text that is out of range or no number.
    void set_fields(const QStringList& v)
    {
        dialog->cyan()->set_text(v[0]);
        dialog->magenta()->set_text(v[1]);
        dialog->yellow()->set_text(v[2]);
        dialog->black()->set_text(v[3]);
    }
};

TEST(cmyk_texts, components_preview_and_copy)
{
    // Percent becomes a fraction rounded to two decimals, without a leading zero: 12.3 gives ".12"
    // and 33.9 gives ".34". Results that round to a whole number lose the decimals (99.6 gives
    // "1", 0.4 gives "0"), and values outside 0 to 100 are held to the ends.
    const struct {
        double percent;
        const char* text;
    } components[] = {{0, "0"},   {50, ".50"}, {100, "1"},    {5, ".05"}, {12.3, ".12"}, {99.6, "1"},
                      {0.4, "0"}, {25, ".25"}, {33.9, ".34"}, {150, "1"}, {-5, "0"}};
    for (const auto& c : components)
        EXPECT_EQ(core::cmyk_component_text(c.percent), c.text) << c.percent;

    EXPECT_EQ(core::cmyk_preview_color(0, 0, 0, 100), QColor(0, 0, 0));
    // Black is added to each ink rather than multiplied in: green is 255 * (1 - .50 - .05) =
    // 114.75, so 115, where multiplying would give 121. Blue's inks add up to 105% and stop at 0.
    EXPECT_EQ(core::cmyk_preview_color(0, 50, 100, 5), QColor(242, 115, 0));
    EXPECT_EQ(core::cmyk_preview_color(40, 0, 0, 0).red(), 153);
    EXPECT_EQ(core::cmyk_preview_color(-50, 0, 0, 0).red(), 255);

    // Percentages are cut off, not rounded: for (0, 128, 255) magenta is 127 / 255 = 49.8% and
    // gives 49. In (200, 150, 100) magenta is 50 / 200, exactly 25%, yet 24 is expected, so a
    // rewrite with rounding or in whole numbers would change results.
    const struct {
        QColor rgb;
        std::array<int, 4> cmyk;
    } copies[] = {
        {QColor(255, 255, 255), {0, 0, 0, 0}},  {QColor(255, 0, 0), {0, 100, 100, 0}},
        {QColor(0, 128, 255), {100, 49, 0, 0}}, {QColor(200, 150, 100), {0, 24, 50, 21}},
        {QColor(128, 128, 128), {0, 0, 0, 49}}, {QColor(0, 0, 0), {0, 0, 0, 100}},
    };
    for (const auto& c : copies)
        EXPECT_EQ(core::cmyk_percent_of(c.rgb), c.cmyk) << c.rgb.name().toStdString();
}

TEST_F(cmyk_dialog, opens_from_the_hand_over_text)
{
    open_with("");
    EXPECT_EQ(dialog->frame()->windowTitle(), "CMYK Color Values");
    // An empty text opens as full black, unlike a text that is no colour, such as "Gradient"
    // below, which opens with four zeros.
    EXPECT_EQ(fields(), (QStringList{"0", "0", "0", "100"}));
    EXPECT_EQ(sliders(), (QList<int>{0, 0, 0, 100}));
    EXPECT_EQ(dialog->color_box()->fill(), QColor(0, 0, 0));
    EXPECT_TRUE(dialog->enter_values()->value());
    EXPECT_TRUE(dialog->cyan()->isEnabled());
    EXPECT_FALSE(dialog->cyan_slider()->isEnabled());
    EXPECT_TRUE(ui::check_layout(*dialog).isEmpty()) << ui::check_layout(*dialog).join("\n").toStdString();
    dialog->PushButton2()->push();
    EXPECT_EQ(core::cmyk_text, "0 0 0 1");
    // Black at 100% with no other ink is accepted without a question.
    EXPECT_TRUE(answers.texts("yes_no").isEmpty());
    EXPECT_TRUE(dialog->is_closed());
}

// Splitting at each single blank would turn "0  0 0 1" into five pieces with an empty second one;
// the fourth would then be 0 and the black lost.
TEST_F(cmyk_dialog, reads_the_hand_over_text_at_runs_of_blanks)
{
    // A colour typed with a doubled or a leading blank is the colour the writers print.
    for (const char* start : {"0  0 0 1", " 0 .5 1 .05", "0 .5  1   .05 "}) {
        open_with(start);
        const QStringList expected = QString(start).contains(".5") ? QStringList{"0", "50", "100", "5"}
                                                                   : QStringList{"0", "0", "0", "100"};
        EXPECT_EQ(fields(), expected) << start;
        dialog->PushButton1()->push();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(cmyk_dialog, fields_and_sliders_follow_the_mode)
{
    open_with("0 .5 1 .05");
    EXPECT_EQ(fields(), (QStringList{"0", "50", "100", "5"}));
    EXPECT_EQ(dialog->color_box()->fill(), QColor(242, 115, 0));
    dialog->frame()->show();
    vexa_test::save_screenshot(dialog->frame(), "cmyk_values");
    dialog->close();

    open_with(".29 .333 .25 0");
    EXPECT_EQ(fields(), (QStringList{"29", "33.3", "25", "0"}));
    // The slider takes the whole part of the percentage: .29 * 100 is slightly below 29 in
    // floating point, so cyan's slider stands at 28 while its field reads 29.
    EXPECT_EQ(sliders(), (QList<int>{28, 33, 25, 0}));
    dialog->close();

    open_with("Gradient");
    EXPECT_EQ(fields(), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(dialog->color_box()->fill(), QColor(255, 255, 255));

    dialog->cyan()->set_text("33.9");
    EXPECT_EQ(dialog->cyan_slider()->value(), 33);
    // The preview follows the slider's whole number, not the typed 33.9: 255 * .33 = 84.15 takes
    // 84 off red, where 33.9 would take off 86.
    EXPECT_EQ(dialog->color_box()->fill().red(), 255 - 84);

    // Switching the mode changes neither fields nor sliders.
    dialog->enter_values()->set_value(false);
    EXPECT_EQ(dialog->cyan()->text(), "33.9");
    EXPECT_EQ(dialog->cyan_slider()->value(), 33);
    EXPECT_FALSE(dialog->magenta()->isEnabled());
    EXPECT_TRUE(dialog->magenta_slider()->isEnabled());
    dialog->magenta_slider()->set_value(37);
    EXPECT_EQ(dialog->magenta()->text(), "37");

    // COPY in slider mode changes the fields only.
    core::copied_color = QColor(255, 0, 0);
    dialog->PushButton3()->push();
    EXPECT_EQ(fields(), (QStringList{"0", "100", "100", "0"}));
    EXPECT_EQ(dialog->magenta_slider()->value(), 37);

    // OK reads the fields: magenta is written as 1 from its field's 100, although its slider still
    // stands at 37.
    dialog->PushButton2()->push();
    EXPECT_EQ(core::cmyk_text, "0 1 1 0");
}

TEST_F(cmyk_dialog, ok_writes_the_program_number_form)
{
    open_with("");
    set_fields({"0", "50", "100", "5"});
    dialog->PushButton2()->push();
    EXPECT_EQ(core::cmyk_text, "0 .50 1 .05");

    open_with("");
    set_fields({"12.3", "0", "0", "0"});
    dialog->PushButton2()->push();
    EXPECT_EQ(core::cmyk_text, ".12 0 0 0");

    open_with("");
    // Black of 99.6 is written as 1 but raises no question, so the check looks at the typed value
    // and not at the rounded text.
    set_fields({"10", "0", "0", "99.6"});
    dialog->PushButton2()->push();
    EXPECT_EQ(core::cmyk_text, ".10 0 0 1");
    EXPECT_TRUE(answers.texts("yes_no").isEmpty());

    open_with("");
    // Out-of-range values are held to 0 and 1 when written, and text that is no number counts as
    // 0.
    set_fields({"150", "-5", "abc", "0"});
    dialog->PushButton2()->push();
    EXPECT_EQ(core::cmyk_text, "1 0 0 0");
}

TEST_F(cmyk_dialog, full_black_with_colour_asks_first)
{
    open_with("");
    set_fields({"20", "0", "0", "100"});
    // Refusing keeps the dialog open with its values, so the second OK asks again and needs an
    // answer of its own.
    answers.yes_no_answers.push_back(false);
    dialog->PushButton2()->push();
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Black is 100%. Ok to proceed ?"});
    EXPECT_FALSE(dialog->is_closed());
    EXPECT_EQ(core::cmyk_text, "");
    answers.yes_no_answers.push_back(true);
    dialog->PushButton2()->push();
    EXPECT_EQ(core::cmyk_text, ".20 0 0 1");
    EXPECT_TRUE(dialog->is_closed());
}

TEST_F(cmyk_dialog, cancel_and_copy_of_black)
{
    open_with("0 0 0 1");
    // COPY with the start colour (black) divides nothing by zero.
    dialog->PushButton3()->push();
    EXPECT_EQ(fields(), (QStringList{"0", "0", "0", "100"}));
    core::copied_color = QColor(200, 150, 100);
    dialog->PushButton3()->push();
    EXPECT_EQ(fields(), (QStringList{"0", "24", "50", "21"}));
    // In typing mode COPY moves the sliders along with the fields, unlike in slider mode.
    EXPECT_EQ(dialog->magenta_slider()->value(), 24);
    dialog->PushButton1()->push();
    // Cancel empties the text instead of restoring the start colour "0 0 0 1"; a caller reads the
    // empty text as no colour chosen.
    EXPECT_EQ(core::cmyk_text, "");
    EXPECT_TRUE(dialog->is_closed());
}

// Tab follows the order the controls are made in: each colour's field and slider, Cancel,
// OK, "Enter Values" and COPY; in typing mode it passes the greyed sliders by.
TEST_F(cmyk_dialog, tab_follows_the_order_of_the_controls)
{
    open_with("");
    auto* d = dialog;
    vexa_test::expect_focus_order({d->cyan(), d->cyan_slider(), d->magenta(), d->magenta_slider(), d->yellow(),
                                   d->yellow_slider(), d->black(), d->black_slider(), d->PushButton1(),
                                   d->PushButton2(), d->enter_values(), d->PushButton3()});
    d->frame()->show();
    vexa_test::expect_tab_passes_by(d->cyan(),
                                    {d->cyan_slider(), d->magenta_slider(), d->yellow_slider(), d->black_slider()});
    EXPECT_EQ(vexa_test::tab_from(d->black()), d->PushButton1());
    d->enter_values()->set_value(false);
    EXPECT_EQ(vexa_test::tab_from(d->black()), d->black_slider());
}

TEST_F(cmyk_dialog, return_presses_ok)
{
    open_with(".5 0 0 0");
    dialog->frame()->show();
    // The window has to be shown and active for the field to take the keyboard focus. The start
    // text ".5" comes back as ".50", which shows that OK ran and rewrote it.
    QApplication::setActiveWindow(dialog->frame());
    dialog->cyan()->setFocus();
    QTest::keyClick(dialog->cyan(), Qt::Key_Return);
    EXPECT_EQ(core::cmyk_text, ".50 0 0 0");
}

// ----- colour pickers ------------------------------------------------------------------

class picker_window : public ui::window {
public:
    picker_window()
    {
        using ui::kind;
        // The items "x" and "y" and the selected row are placeholders that attaching the picker
        // replaces with its own list.
        static const std::vector<ui::control_record> rows = {
            ui::record(kind::popup_menu, "cut_color_picker", 20, 20, 120, 22).items({"x", "y"}).selected(1),
            ui::record(kind::popup_menu, "fill_color_picker", 20, 50, 120, 22),
            ui::record(kind::text_field, "cut_color", 150, 20, 100, 22),
        };
        build({.title = "pickers", .width = 300, .height = 120}, rows);
    }
    ui::popup_menu* cut_color_picker() const { return popup("cut_color_picker"); }
    ui::popup_menu* fill_color_picker() const { return popup("fill_color_picker"); }
    ui::text_field* cut_color() const { return text_field("cut_color"); }
    core::color_picker* cut() const { return core::color_picker::of(cut_color_picker()); }
    core::color_picker* fill() const { return core::color_picker::of(fill_color_picker()); }
    int changes = 0;

protected:
    void wire() override
    {
        // The handler is set before the picker is attached, so that a row chosen while attaching
        // already reaches the cut_color field.
        cut_color_picker()->on_change = [this] { cut_color_picker_Change(); };
        core::color_picker::attach(cut_color_picker());
        core::album_color_picker::attach(fill_color_picker());
    }
    // The row may be -1, for which color_value gives an empty text. On the Custom row color_value
    // runs the dialog, so this handler returns after the dialog has closed.
    void cut_color_picker_Change()
    {
        ++changes;
        cut_color()->set_text(cut()->color_value(cut_color_picker()->list_index()));
    }
};

struct pickers : cmyk_dialog {
    picker_window* w = nullptr;
    void SetUp() override
    {
        // The base goes first, so that the window is made with the scripted services and fresh
        // state. TearDown runs the other way round: it closes the window, and the base then
        // deletes it.
        cmyk_dialog::SetUp();
        w = ui::instance<picker_window>();
    }
    void TearDown() override
    {
        w->close();
        cmyk_dialog::TearDown();
    }
};

TEST_F(pickers, rows_and_values)
{
    EXPECT_EQ(w->cut_color_picker()->row_count(), 14);
    EXPECT_EQ(w->cut_color_picker()->text(), "None");
    EXPECT_EQ(w->cut_color()->text(), "None");
    EXPECT_EQ(w->fill_color_picker()->row_count(), 15);
    EXPECT_EQ(w->fill_color_picker()->text(), "Black");
    EXPECT_EQ(w->fill_color_picker()->row(14), "None");

    // The fill list has None at its end instead of its start, so shared colours stand one row
    // earlier there: Gray 50 is row 10 for cut and row 9 for fill.
    EXPECT_EQ(w->cut()->color_value(1), "0 0 0 1");
    EXPECT_EQ(w->cut()->color_value(0), "None");
    EXPECT_EQ(w->fill()->color_value(0), "0 0 0 1");
    EXPECT_EQ(w->cut()->color_value(9), "0 0 0 .2");
    EXPECT_EQ(w->fill()->color_value(9), "0 0 0 .5");
    EXPECT_EQ(w->cut()->color_value(12), "Gradient");
    EXPECT_EQ(w->cut()->color_value(13), "Random");
    EXPECT_EQ(w->fill()->color_value(13), "Jpeg");
    EXPECT_EQ(w->cut()->color_value(-1), "");
    EXPECT_EQ(w->cut()->color_value(14), "");

    w->cut()->set_color("Gray 50");
    EXPECT_EQ(w->cut_color_picker()->list_index(), 10);
    EXPECT_EQ(w->cut_color()->text(), "0 0 0 .5");
    w->fill()->set_color("Gray 50");
    EXPECT_EQ(w->fill_color_picker()->list_index(), 9);
    w->cut()->set_color("black");
    EXPECT_EQ(w->cut_color_picker()->text(), "Black");
    // set_color looks for a row's name, in any case of letters, not for its value, so "0 0 0 1"
    // matches nothing. Choosing Red first makes each step a real change to row -1, which empties
    // the field.
    for (const char* value : {"0 0 0 1", "", "Jpeg"}) {
        w->cut()->set_color("Red");
        w->cut()->set_color(value);
        EXPECT_EQ(w->cut_color_picker()->list_index(), -1) << value;
        EXPECT_EQ(w->cut_color()->text(), ""); // row -1 reads as no colour, never past the list
    }
}

TEST_F(pickers, custom_opens_the_dialog_except_in_a_replay)
{
    core::script_mode = "r";
    EXPECT_EQ(w->cut()->color_value(11), "");
    EXPECT_TRUE(answers.calls().empty());

    core::script_mode = "";
    // Queued before set_color, because the dialog opens and ends inside that call. Black is set to
    // 0 so that the cyan cannot meet full black and raise a question with no answer queued.
    answers.modal_actions.push_back([](ui::window& d) {
        auto& dialog = dynamic_cast<core::cmyk_values&>(d);
        dialog.cyan()->set_text("25");
        dialog.black()->set_text("0");
        dialog.PushButton2()->push();
    });
    w->cut()->set_color("Custom");
    EXPECT_EQ(answers.texts("modal"), QStringList{"CMYK Color Values"});
    EXPECT_EQ(w->cut_color()->text(), ".25 0 0 0");

    answers.modal_actions.push_back([](ui::window& d) { dynamic_cast<core::cmyk_values&>(d).PushButton1()->push(); });
    // Custom is row 10 in the fill list; cancelling the dialog gives an empty colour.
    EXPECT_EQ(w->fill()->color_value(10), "");
    EXPECT_EQ(core::cmyk_text, "");
}

} // namespace

// The centre-pin window: its opening state, the handlers that keep its options
// consistent, the run's checks and summaries, its script step recorded and replayed,
// HELP and the start button.
#include "imposition/centre_pin/centre_pin_window.h"

#include "centre_pin_test_support.h"
#include "ups_test_util.h" // made_in_order
#include "nup_writer_test_support.h" // readable QString values

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include "common/screenshots.h"
#include "common/widened_controls.h"
#include "common/window_test.h"
#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "dialogs/help_window.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"

namespace {

using imposition::centre_pin;
using namespace centre_pin_test;

// Reads a PDF with its file identifier left out, so that two runs which write the same content can
// be compared byte for byte.
std::string without_file_id(const QString& file)
{
    return vexa_test::read_pdf_without_id(file.toStdString());
}

// Gives each test a window environment and a directory of its own. The program state is global
// (unit, input files, script mode and streams), so it is reset on both sides of a test to keep one
// test's settings out of the next.
class CentrePinWindow : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::reset_program_state();
        // Set after the reset, so that the reset cannot undo them. The expected texts of this
        // file, such as "3.00" and "12.70", are lengths in millimetres.
        core::pref_unit = "mm";
        core::copyright_text = "(c) notice";
    }
    void TearDown() override
    {
        window_test::TearDown();
        // The two script streams outlive a window because they are global. They are let go here,
        // before the directory that holds their files is destroyed along with the fixture.
        core::fin.reset();
        core::script_file_out.reset();
        core::reset_program_state();
    }
    QString path(const QString& name) const { return QString::fromStdString((dir_ / name.toStdString()).string()); }

    // isVisible is true only when the control and everything around it are shown, so this helper
    // is of use once the window is open.
    static bool shown(ui::control* c) { return c->widget()->isVisible(); }

    vexa_test::temp_dir dir_;
};

// Checks the state after the opening code has run, which differs from the state the controls are
// made in: the mark width goes from "1" to "3.00" and the three colour texts from "0 0 0 1" to
// "None".
TEST_F(CentrePinWindow, OpensAsASaddleStitchWithNoMarks)
{
    centre_pin* w = open<centre_pin>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Centre Pin Books & Sections");
    EXPECT_EQ(w->label("Label13")->text(), "SADDLE STITCH");
    EXPECT_TRUE(w->hor(0)->value());
    EXPECT_FALSE(w->box("last_rotate")->value());
    EXPECT_FALSE(w->box("last_rotate")->isEnabled());
    EXPECT_EQ(w->field("min_pages")->text(), "");
    EXPECT_FALSE(w->field("min_pages")->isEnabled());
    EXPECT_FALSE(w->field("odd_sec_no")->isEnabled());
    EXPECT_TRUE(w->field("custom_sec")->isEnabled());
    EXPECT_FALSE(shown(w->box("sec_mark")));
    EXPECT_FALSE(w->box("sec_mark")->value());
    EXPECT_EQ(w->field("sm_width")->text(), "3.00");
    for (const char* colour : {"cut_color", "ecut_color", "scut_color"})
        EXPECT_EQ(w->field(colour)->text(), "None") << colour;
    EXPECT_FALSE(w->box("centre_bleed")->isEnabled());
    EXPECT_FALSE(w->box("creep_scale")->isEnabled());
    EXPECT_FALSE(shown(w->progress()));
    EXPECT_EQ(w->action_button()->text(), "Impose Pages");
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(w->unit_label(i)->text(), "mm");
    vexa_test::save_screenshot(w->frame(), "centre_pin_window");

    QString title;
    // Queued before the help button is pressed, since help_button_Action has to run the event loop
    // for the help window to be reached. The lambda takes the title and closes that window. If no
    // window opens, the title stays empty and the check below fails.
    QTimer::singleShot(0, [&] {
        if (auto* help = dialogs::open_help_window("help_centre_pin")) {
            title = help->frame()->windowTitle();
            help->close();
        }
    });
    w->help_button_Action();
    EXPECT_EQ(title, "CENTRE PIN & SECTIONS- Help");
}

// The controls are made in the order of the window's accessors: each caption and hint
// right after the control it belongs with, the unit labels 3, 0, 2, 1.
TEST_F(CentrePinWindow, MakesItsControlsInTheOrderOfItsAccessors)
{
    centre_pin* w = open<centre_pin>();
    // The two layout buttons are one set and share a name, so "hor" stands here twice. The unit
    // labels carry their index, which shows that they are made in the order 3, 0, 2, 1.
    const std::string order =
        "TabPanel1 pdf_file Label1 Label11 sec_pages Label12 extra cut_marks ecut_marks Canvas2 hor hor last_rotate "
        "before_last add_blanks Label14 ecut_color Label15 cut_color cut_color_picker ecut_color_picker sec_mark "
        "scut_color_picker scut_color unit_label3 unit_label0 unit_label2 unit_label1 sm_width Label17 min_pages "
        "Label19 Label20 bleed Label22 odd_sec_no Label23 Label13 Label25 Label26 desc Label27 Label24 Label28 "
        "thick Label30 creep_scale centre_bleed custom_sec action_button progress right_binding help_button "
        "copyright_label script_button Timer1";
    EXPECT_EQ(ups_test::made_in_order(*w), order);
}

// Every control is reached through the member of its own name; those members, in the
// order the class declares them (each set's members in the order they are made), give
// the window's controls in the order it made them.
TEST_F(CentrePinWindow, EveryControlIsReachedThroughTheMemberOfItsName)
{
    centre_pin* w = open<centre_pin>();
    const std::vector<std::pair<ui::control*, QString>> members = {
        {w->TabPanel1(), "TabPanel1"},
        {w->pdf_file(), "pdf_file"},
        {w->Label1(), "Label1"},
        {w->Label11(), "Label11"},
        {w->sec_pages(), "sec_pages"},
        {w->Label12(), "Label12"},
        {w->extra(), "extra"},
        {w->cut_marks(), "cut_marks"},
        {w->ecut_marks(), "ecut_marks"},
        {w->Canvas2(), "Canvas2"},
        {w->hor(0), "hor"},
        {w->hor(1), "hor"},
        {w->last_rotate(), "last_rotate"},
        {w->before_last(), "before_last"},
        {w->add_blanks(), "add_blanks"},
        {w->Label14(), "Label14"},
        {w->ecut_color(), "ecut_color"},
        {w->Label15(), "Label15"},
        {w->cut_color(), "cut_color"},
        {w->cut_color_picker(), "cut_color_picker"},
        {w->ecut_color_picker(), "ecut_color_picker"},
        {w->sec_mark(), "sec_mark"},
        {w->scut_color_picker(), "scut_color_picker"},
        {w->scut_color(), "scut_color"},
        {w->unit_label(3), "unit_label"},
        {w->unit_label(0), "unit_label"},
        {w->unit_label(2), "unit_label"},
        {w->unit_label(1), "unit_label"},
        {w->sm_width(), "sm_width"},
        {w->Label17(), "Label17"},
        {w->min_pages(), "min_pages"},
        {w->Label19(), "Label19"},
        {w->Label20(), "Label20"},
        {w->bleed(), "bleed"},
        {w->Label22(), "Label22"},
        {w->odd_sec_no(), "odd_sec_no"},
        {w->Label23(), "Label23"},
        {w->Label13(), "Label13"},
        {w->Label25(), "Label25"},
        {w->Label26(), "Label26"},
        {w->desc(), "desc"},
        {w->Label27(), "Label27"},
        {w->Label24(), "Label24"},
        {w->Label28(), "Label28"},
        {w->thick(), "thick"},
        {w->Label30(), "Label30"},
        {w->creep_scale(), "creep_scale"},
        {w->centre_bleed(), "centre_bleed"},
        {w->custom_sec(), "custom_sec"},
        {w->action_button(), "action_button"},
        {w->progress(), "progress"},
        {w->right_binding(), "right_binding"},
        {w->help_button(), "help_button"},
        {w->copyright_label(), "copyright_label"},
        {w->script_button(), "script_button"},
        {w->Timer1(), "Timer1"},
    };
    // The sizes are compared first, so that the loop's index stays inside both lists and a control
    // that was made but is not listed here is noticed.
    ASSERT_EQ(members.size(), w->controls().size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        ASSERT_NE(members[i].first, nullptr) << members[i].second.toStdString();
        EXPECT_EQ(members[i].first->name(), members[i].second);
        // The name alone could not tell the two "hor" buttons or the four unit labels apart, so
        // the control itself is compared with the one made at this position.
        EXPECT_EQ(members[i].first, w->controls()[i]) << members[i].second.toStdString();
    }
    EXPECT_NE(core::measure::of(w->extra()), nullptr);
    EXPECT_NE(core::measure::of(w->sm_width()), nullptr);
    for (ui::popup_menu* picker : {w->cut_color_picker(), w->ecut_color_picker(), w->scut_color_picker()})
        EXPECT_NE(core::color_picker::of(picker), nullptr);
    EXPECT_EQ(w->Label1()->text(), "PDF Filename");
    EXPECT_EQ(w->help_button()->text(), "HELP");
    EXPECT_EQ(w->script_button()->text(), "SCRIPT");
}

// As made, before it opens: each control in its first state, the hints in their sizes,
// the two layout buttons one exclusive pair by their grouping alone.
TEST_F(CentrePinWindow, IsMadeWithEachControlInItsFirstState)
{
    // The window is made with new and handed to keep, not opened through open, so the opening code
    // has not yet changed the first values.
    auto* w = new centre_pin;
    keep(w);
    // Nothing is visible before the window is shown, so isVisible would be false for every
    // control. isHidden tells which ones were hidden on purpose.
    const auto hidden = [](ui::control* c) { return c->widget()->isHidden(); };
    EXPECT_TRUE(w->hor(0)->value());
    EXPECT_FALSE(w->hor(1)->value());
    EXPECT_TRUE(hidden(w->unit_label(3)));
    EXPECT_FALSE(hidden(w->sm_width()));
    for (int i = 0; i <= 2; ++i)
        EXPECT_FALSE(hidden(w->unit_label(i))) << i;
    // Unit label 1 is the one label of the set that has no parent panel; the other three sit in
    // TabPanel1.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(w->unit_label(i)->record().parent, i == 1 ? "" : "TabPanel1") << i;
    const std::pair<ui::text_field*, const char*> texts[] = {
        {w->pdf_file(), ""}, {w->sec_pages(), ""},   {w->extra(), "0"}, {w->sm_width(), "1"}, {w->min_pages(), ""},
        {w->bleed(), "0"},   {w->odd_sec_no(), "1"}, {w->desc(), ""},   {w->thick(), "0"},    {w->custom_sec(), ""},
    };
    for (const auto& [field, text] : texts)
        EXPECT_EQ(field->text(), text) << field->name().toStdString();
    for (ui::text_field* off : {w->pdf_file(), w->min_pages(), w->odd_sec_no()})
        EXPECT_FALSE(off->isEnabled()) << off->name().toStdString();
    // The colour texts are made black and hidden; it is the opening code that sets them to "None".
    // They are read-only, so their value comes from the picker handlers and the mark options and
    // not from typing.
    for (ui::text_field* colour : {w->cut_color(), w->ecut_color(), w->scut_color()}) {
        EXPECT_EQ(colour->text(), "0 0 0 1");
        EXPECT_TRUE(colour->isReadOnly());
        EXPECT_TRUE(hidden(colour));
    }
    for (ui::check_box* box : {w->cut_marks(), w->ecut_marks(), w->last_rotate(), w->before_last(), w->add_blanks(),
                               w->sec_mark(), w->creep_scale(), w->centre_bleed(), w->right_binding()})
        EXPECT_FALSE(box->value()) << box->name().toStdString();
    EXPECT_TRUE(hidden(w->script_button()));
    EXPECT_EQ(w->progress()->maximum(), 100);
    EXPECT_EQ(w->progress()->value(), 0);
    EXPECT_EQ(w->Timer1()->mode(), ui::timer_mode::once);
    EXPECT_EQ(w->Timer1()->period(), 100);
    const std::pair<ui::label*, int> hints[] = {
        {w->Label24(), 10}, {w->Label27(), 10}, {w->Label28(), 10}, {w->Label11(), 11}};
    for (const auto& [hint, size] : hints)
        EXPECT_EQ(hint->record().font_size, size) << hint->name().toStdString();
    for (ui::control* right : {static_cast<ui::control*>(w->sec_pages()), static_cast<ui::control*>(w->extra()),
                               static_cast<ui::control*>(w->sm_width()), static_cast<ui::control*>(w->min_pages()),
                               static_cast<ui::control*>(w->bleed()), static_cast<ui::control*>(w->thick())})
        EXPECT_EQ(right->record().alignment, ui::align::right) << right->name().toStdString();

    w->hor(1)->setChecked(true);
    EXPECT_FALSE(w->hor(0)->value());
    w->before_last()->set_value(true); // the check boxes beside them take no part
    EXPECT_TRUE(w->hor(1)->value());
}

// Each hidden colour text stands right of the control before it in its row, clear of it.
TEST_F(CentrePinWindow, EachHiddenColourTextStandsRightOfItsMenu)
{
    centre_pin* w = open<centre_pin>();
    // The section mark's colour text is measured against unit label 3 and not against its picker,
    // because that label is the control before it in the row.
    const std::pair<ui::control*, ui::control*> rows[] = {
        {w->find("cut_color_picker"), w->find("cut_color")},
        {w->find("ecut_color_picker"), w->find("ecut_color")},
        {w->find("unit_label", 3), w->find("scut_color")},
    };
    for (const auto& [before, colour] : rows) {
        ASSERT_NE(before, nullptr);
        ASSERT_NE(colour, nullptr);
        EXPECT_GE(colour->record().left, before->record().left + before->record().width) << colour->name().toStdString();
    }
}

// Follows one window through its three section modes. The steps build on each other, so each block
// starts from the state the block before it left.
TEST_F(CentrePinWindow, SectionFieldsSwitchBetweenSaddleStitchAndSections)
{
    centre_pin* w = open<centre_pin>();
    w->hor(1)->set_value(true);
    // The two buttons share their box: "Ver" on turns "Hor" off; the boxes beside them
    // are no part of that.
    EXPECT_FALSE(w->hor(0)->value());
    w->box("add_blanks")->set_value(true);
    EXPECT_TRUE(w->hor(1)->value());
    w->box("add_blanks")->set_value(false);
    EXPECT_TRUE(w->box("last_rotate")->value());
    EXPECT_TRUE(w->box("last_rotate")->isEnabled());

    // Typing a section size does several things through the field's handler: it fills in a minimum
    // of 4, opens the two fields that refine the sections, closes the custom plan, shows and ticks
    // the section mark in black, and turns last_rotate off again although "Ver" is still on.
    w->field("sec_pages")->set_text("16");
    EXPECT_EQ(w->label("Label13")->text(), "SECTION SEWED");
    EXPECT_EQ(w->field("min_pages")->text(), "4");
    EXPECT_TRUE(w->field("min_pages")->isEnabled());
    EXPECT_TRUE(w->field("odd_sec_no")->isEnabled());
    EXPECT_FALSE(w->field("custom_sec")->isEnabled());
    EXPECT_TRUE(shown(w->box("sec_mark")));
    EXPECT_TRUE(w->box("sec_mark")->value());
    EXPECT_EQ(w->menu("scut_color_picker")->text(), "Black");
    EXPECT_EQ(w->field("scut_color")->text(), "0 0 0 1");
    EXPECT_FALSE(w->box("last_rotate")->value());

    // Emptying the size takes the window back to a saddle stitch: the minimum is cleared, the mark
    // is hidden and its colour returns to "None".
    w->field("sec_pages")->set_text("");
    EXPECT_EQ(w->label("Label13")->text(), "SADDLE STITCH");
    EXPECT_EQ(w->field("min_pages")->text(), "");
    EXPECT_FALSE(shown(w->box("sec_mark")));
    EXPECT_EQ(w->field("scut_color")->text(), "None");

    // A custom plan leads to the same sewn state as a section size, with the minimum of 4 and the
    // section mark. The mark width is now the plain text "3", where the window opened with "3.00".
    w->field("custom_sec")->set_text("8x16");
    EXPECT_EQ(w->label("Label13")->text(), "SECTION SEWED");
    EXPECT_EQ(w->field("min_pages")->text(), "4");
    EXPECT_TRUE(shown(w->box("sec_mark")));
    EXPECT_EQ(w->field("sm_width")->text(), "3");

    // The caption follows the number in the field: the plural for 2, the singular for 1.
    w->field("odd_sec_no")->set_text("2");
    EXPECT_EQ(w->label("Label23")->text(), "sections before last");
    w->field("odd_sec_no")->set_text("1");
    EXPECT_EQ(w->label("Label23")->text(), "section before last");
}

// The colour menus and the description field answer through the window's own named
// handlers: each picker's handler copies its row's colour into its colour text, and the
// description selects its whole text when it takes the focus.
TEST_F(CentrePinWindow, ColourMenusAndTheDescriptionAnswerThroughTheirHandlers)
{
    centre_pin* w = open<centre_pin>();
    const struct {
        const char* picker;
        const char* text;
        void (centre_pin::*handler)();
    } rows[] = {{"cut_color_picker", "cut_color", &centre_pin::cut_color_picker_Change},
                {"ecut_color_picker", "ecut_color", &centre_pin::ecut_color_picker_Change},
                {"scut_color_picker", "scut_color", &centre_pin::scut_color_picker_Change}};
    for (const auto& r : rows) {
        // With on_change removed, setting the picker to Black cannot fill the colour text by
        // itself. The "x" written next can then only be replaced by the handler called by name.
        w->menu(r.picker)->on_change = nullptr; // the handler alone, called by name
        core::color_picker::of(w->menu(r.picker))->set_color("Black");
        w->field(r.text)->set_text("x");
        (w->*r.handler)();
        EXPECT_EQ(w->field(r.text)->text(), "0 0 0 1") << r.picker;
    }
    w->field("desc")->set_text("[filename] proof");
    // Any selection left from setting the text is dropped first, so that the selected text checked
    // below comes from desc_GotFocus.
    w->field("desc")->deselect();
    w->desc_GotFocus();
    EXPECT_EQ(w->field("desc")->selectedText(), "[filename] proof");
}

// The extra space stands at the form's width: the extra spaces the options' examples give
// (2 mm, 5 mm, and 5 mm in points), as the field shows them once typed, show whole there.
TEST_F(CentrePinWindow, TheExtraSpaceShowsItsLengthsAtTheFormsWidth)
{
    const std::pair<const char*, const char*> typed[] = {{"mm", "2"}, {"mm", "5"}, {"pt", "14.17"}, {"in", "0.2"}};
    for (const auto& [unit, text] : typed) {
        // The unit is global and is set before each window opens, so that the extra space is typed
        // and shown in that unit.
        core::pref_unit = unit;
        centre_pin* w = open<centre_pin>();
        ui::text_field* extra = w->field("extra");
        extra->set_text(text);
        // Stands in for leaving the field: the measure then rewrites the typed length in the form
        // the field shows, and it is this longer text that has to fit.
        core::measure::of(extra)->Event_LostFocus();
        vexa_test::expect_form_size_showing_its_text(*w, {{"extra", {370, 320, 40, 22}}},
                                                     QString("%1 typed in %2").arg(text, unit));
        w->close();
    }
}

TEST_F(CentrePinWindow, MarkBleedAndCreepOptionsFollowTheirFields)
{
    centre_pin* w = open<centre_pin>();
    // A length typed with a unit of its own is converted to the window's unit: 0.5 in is 0.5 x
    // 25.4 = 12.70 mm. A bleed also enables and ticks centre_bleed, and emptying the field unticks
    // it.
    w->field("bleed")->set_text("0.5in");
    EXPECT_EQ(w->field("bleed")->text(), "12.70");
    EXPECT_TRUE(w->box("centre_bleed")->value());
    EXPECT_TRUE(w->box("centre_bleed")->isEnabled());
    w->field("bleed")->set_text("");
    EXPECT_FALSE(w->box("centre_bleed")->value());

    // The thickness shows three decimals where the bleed shows two. It only makes creep_scale
    // available, whereas a bleed ticks its option as well.
    w->field("thick")->set_text("0.1mm");
    EXPECT_EQ(w->field("thick")->text(), "0.100");
    EXPECT_TRUE(w->box("creep_scale")->isEnabled());
    EXPECT_FALSE(w->box("creep_scale")->value());

    // The extra space has to be there before the cut marks go on for ecut_marks to be ticked along
    // with them. With an extra space of 0, as in the recording test further down, ecut_marks stays
    // off.
    w->field("extra")->set_text("2");
    w->box("cut_marks")->set_value(true);
    EXPECT_EQ(w->field("cut_color")->text(), "0 0 0 1");
    EXPECT_TRUE(w->box("ecut_marks")->value());
    EXPECT_EQ(w->field("ecut_color")->text(), "0 0 0 1");
    // Turning the cut marks off takes ecut_marks with it, and both colours go back to "None".
    w->box("cut_marks")->set_value(false);
    EXPECT_FALSE(w->box("ecut_marks")->value());
    EXPECT_EQ(w->field("cut_color")->text(), "None");
    EXPECT_EQ(w->field("ecut_color")->text(), "None");
}

TEST_F(CentrePinWindow, RunsRefuseSizesThatAreNotMultiplesOfFour)
{
    const QString book = make_book(path("book.pdf"), 8);
    centre_pin* w = open<centre_pin>();
    struct row {
        const char* sec_pages;
        const char* min_pages;
        const char* custom;
        const char* message;
    };
    // The second row is wrong in both fields and expects the message about the section size, so
    // that check comes before the one on the minimum. The last row hides its bad size, 10, behind
    // a good first item, so each item of the plan has to be checked.
    const row rows[] = {
        {"18", "", "", "Pages per section should be in multiples of 4."},
        {"18", "6", "", "Pages per section should be in multiples of 4."},
        {"", "6", "", "Minimum pages per section should be in multiples of 4."},
        {"", "", "8x16,1x10", "Pages/Section should be in multiples of 4."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.message);
        // The order matters: changing sec_pages makes its handler rewrite min_pages, so the
        // minimum under test is typed last or it would be lost.
        w->field("custom_sec")->set_text(r.custom);
        w->field("sec_pages")->set_text(r.sec_pages);
        w->field("min_pages")->set_text(r.min_pages);
        // The same window serves every row and its messages add up, so the count is taken here to
        // show that this run told exactly one.
        const qsizetype before = answers.messages().size();
        w->action_button_DropObject({book});
        ASSERT_EQ(answers.messages().size(), before + 1);
        EXPECT_EQ(answers.messages().last(), r.message);
        EXPECT_FALSE(QFile::exists(path("book_imposed.pdf")));
    }
}

TEST_F(CentrePinWindow, RunsImposeEachFileAndSummarise)
{
    const QString ten = make_book(path("ten.pdf"), 10);
    const QString sewn = make_book(path("sewn.pdf"), 40);
    centre_pin* w = open<centre_pin>();

    // The answer is queued before the run, because the question comes up while the file is being
    // processed. 10 pages need 2 blanks to reach 12, and "no" leaves the file alone without a
    // further message.
    answers.yes_no_answers.push_back(false);
    w->action_button_DropObject({ten});
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Add 2 blank pages at the end and proceed ?"});
    EXPECT_TRUE(answers.messages().isEmpty()) << "a declined padding tells nothing";
    EXPECT_FALSE(QFile::exists(path("ten_imposed.pdf")));
    EXPECT_EQ(w->action_button()->text(), "Impose Pages");

    // With add_blanks on, the same file is padded without a question, so no answer is queued.
    w->box("add_blanks")->set_value(true);
    w->action_button_DropObject({ten});
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0], "Imposed file ten_imposed.pdf created.");

    w->field("sec_pages")->set_text("16");
    w->field("min_pages")->set_text("8");
    w->action_button_DropObject({sewn});
    ASSERT_EQ(answers.messages().size(), 2);
    // 40 pages are two sections of 16 and 8 left over, and one full section goes after the small
    // one, which gives 1x16,1x8,1x16. The carriage return puts the details on a line of their own
    // under the file's message.
    EXPECT_EQ(answers.messages()[1], "Imposed file sewn_imposed.pdf created.\rSection details : 1x16,1x8,1x16");

    w->action_button_DropObject({sewn, make_book(path("other.pdf"), 24)});
    ASSERT_EQ(answers.messages().size(), 3);
    // A run of several files tells one message with their number in place of a message for each.
    // The window still keeps section details from the run.
    EXPECT_EQ(answers.messages()[2], "2 files imposed.");
    EXPECT_FALSE(w->sec_details.isEmpty());

    // Each file starts with no section details: one refused before its plan leaves none.
    w->action_button_DropObject({make_book(path("mixed.pdf"), {{}, {a5_h, a5_w}})});
    ASSERT_EQ(answers.messages().size(), 4);
    // The second page of mixed.pdf has its width and height swapped, so the size check refuses the
    // file before a plan is made. The details left by the run before must not survive that.
    EXPECT_EQ(w->sec_details, QString());
}

// After each file the window holds the page table its run read, the blank pages in their
// places, and, from the last book laid out side by side, the two pages of every side.
// The window's two writers impose the file being processed (pdf_in) with the window's
// choices, whichever of "Hor" and "Ver" is on: write_pdf_hor lays a side's two pages
// side by side, write_pdf_ver one above the other; each names its output in pdf_out.
TEST_F(CentrePinWindow, ItsTwoWritersImposeTheFileBeingProcessed)
{
    centre_pin* w = open<centre_pin>();
    // The input is set directly, without a run, so each writer is seen working from pdf_in alone.
    w->pdf_in = make_book(path("four.pdf"), 4);
    // Gives the media box size of the first output page, or 0 by 0 when there is no such box,
    // which then fails the size checks.
    const auto first_sheet = [](const QString& file) {
        engine::pdf_engine pdf;
        EXPECT_GE(pdf.open_import_file(file.toStdString()), 0);
        const auto box = pdf.in_box(1, engine::box_kind::media);
        return box ? std::pair{box->width(), box->height()} : std::pair{0.0, 0.0};
    };
    // The order of the two cases matters: the vertical writer goes first, while ipage is still
    // empty, to show that it records no pairs. The horizontal writer then fills it. Two A5 pages
    // one above the other double the height, and side by side they double the width.
    const struct {
        toolkit::write_result (centre_pin::*writer)(const toolkit::reporter&, const QStringList&);
        double width, height;
        bool pairs_kept;
    } cases[] = {
        {&centre_pin::write_pdf_ver, a5_w, 2 * a5_h, false},
        {&centre_pin::write_pdf_hor, 2 * a5_w, a5_h, true},
    };
    for (const auto& c : cases) {
        // Both writers produce the same file name, so the file and pdf_out are cleared each time.
        // Otherwise the second case could pass on what the first one left.
        QFile::remove(path("four_imposed.pdf"));
        w->pdf_out.clear();
        const toolkit::write_result r = (w->*c.writer)({}, {w->pdf_in});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(w->pdf_out, path("four_imposed.pdf"));
        const auto [width, height] = first_sheet(w->pdf_out);
        EXPECT_NEAR(width, c.width, 0.1);
        EXPECT_NEAR(height, c.height, 0.1);
        // Entry 0 of the page table is a filler, so that positions count from 1. Four pages need
        // no blanks and stand at positions 1 to 4.
        EXPECT_EQ(w->p_p, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(!w->ipage.isEmpty(), c.pairs_kept);
    }
    // The "Hor" button stayed on through both cases, so the layout came from the writer that was
    // called and not from the button.
    EXPECT_TRUE(w->hor(0)->value());
}

TEST_F(CentrePinWindow, KeepsTheLastRunsPageTableAndSideBySidePagePairs)
{
    centre_pin* w = open<centre_pin>();
    EXPECT_TRUE(w->p_p.empty());
    EXPECT_TRUE(w->ipage.isEmpty());

    // Six pages need two blanks, and before_last both settles their place and saves the question.
    // The table becomes 1 to 5, two blanks, then page 6 at position 8.
    w->box("before_last")->set_value(true);
    w->action_button_DropObject({make_book(path("six.pdf"), 6)});
    EXPECT_EQ(w->p_p, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 0, 0, 6}));
    // Eight positions and the unused entry 0 make nine. The blank positions have a size too, the
    // same as the pages around them.
    ASSERT_EQ(w->p_w.size(), 9u);
    EXPECT_EQ(w->p_w[0], 0.0);
    for (std::size_t k = 1; k < w->p_w.size(); ++k) {
        EXPECT_NEAR(w->p_w[k], a5_w, 0.01) << k;
        EXPECT_NEAR(w->p_h[k], a5_h, 0.01) << k;
    }
    EXPECT_EQ(w->p_r, std::vector<double>(9, 0.0));
    // The eight positions are paired 8 with 1, 2 with 7, 6 with 3 and 4 with 5. Position 8 holds
    // page 6, and positions 6 and 7 are blank, so the sides read 6,1 then 2,0 then 0,3 then 4,5.
    const QStringList pairs{"6,1", "2,0", "0,3", "4,5"};
    EXPECT_EQ(w->ipage, pairs);

    // One above the other: a new table, the side-by-side pairs kept.
    w->hor(1)->set_value(true);
    w->action_button_DropObject({make_book(path("turned.pdf"), 4, {a5_w, a5_h, 90})});
    EXPECT_EQ(w->p_p, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    // The turn of each page is kept beside its number, again with a filler at entry 0. The pairs
    // below are those of six.pdf, since a vertical run leaves ipage as it is.
    EXPECT_EQ(w->p_r, (std::vector<double>{0, 90, 90, 90, 90}));
    EXPECT_EQ(w->ipage, pairs);

    // A page of another size stops the check: the table holds the pages before it.
    w->action_button_DropObject({make_book(path("mixed.pdf"), {{}, {a5_h, a5_w}})});
    EXPECT_EQ(w->p_p, (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(w->ipage, pairs);
}

// Dragged over the action button, a PDF file turns its caption green and any other file
// red, also a drag that holds no PDF at all; leaving or letting go turns it black, and
// nothing but PDF files is ever dropped.
TEST_F(CentrePinWindow, ADragColoursTheCaptionByItsFirstFile)
{
    centre_pin* w = open<centre_pin>();
    ui::bevel_button* button = w->action_button();
    // Reads the button's palette anew at each call, since every event below may change the
    // caption's colour.
    const auto caption = [&] { return button->palette().color(QPalette::ButtonText); };
    // Sends the enter event straight to the button, so it has been handled when sendEvent returns
    // and data need not outlive the lambda. The returned flag tells whether the button accepted
    // the drag.
    const auto enter = [&](const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(enter(path("book.pdf")));
    EXPECT_EQ(caption(), QColor(0, 255, 0));
    QDragLeaveEvent leave;
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(caption(), QColor(0, 0, 0));

    enter(path("notes.txt"));
    EXPECT_EQ(caption(), QColor(255, 0, 0));
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(caption(), QColor(0, 0, 0));

    // The leave event has turned the caption black, so the file enters again to make it red. The
    // black seen after the drop is then the drop's doing.
    enter(path("notes.txt"));
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(path("notes.txt"))});
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    EXPECT_FALSE(move.isAccepted()) << "a text file may not be dropped";
    QDropEvent drop(QPointF(6, 6), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &drop);
    EXPECT_EQ(caption(), QColor(0, 0, 0));
    // The file was let go over the button, but it is no PDF, so it must reach neither the list of
    // input files nor a run.
    EXPECT_TRUE(core::input_files.isEmpty());
    EXPECT_TRUE(answers.messages().isEmpty()) << "nothing ran";
}

// The step a recording writes for a run, and the same file written again from it.
TEST_F(CentrePinWindow, RecordsItsStepAndReplaysIt)
{
    const QString book = make_book(path("book.pdf"), 10);
    // The recording stream and the mode are in place before the window opens, and the run itself
    // then writes the step to the stream.
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    centre_pin* w = open<centre_pin>();
    w->hor(1)->set_value(true);
    w->box("add_blanks")->set_value(true);
    w->box("cut_marks")->set_value(true);
    w->field("thick")->set_text("0.2");
    w->field("desc")->set_text("[filename] proof");
    w->action_button_DropObject({book});
    // After a run the global input list names the files it produced, ready to be the input of a
    // next step.
    EXPECT_EQ(core::input_files, QStringList{path("book_imposed.pdf")});
    // The stream is closed before the file is read back, so that everything written has reached
    // the disk.
    ASSERT_TRUE(core::script_file_out->close());
    // Each item is name~value and the items are joined by "|"; the set of two buttons gives both
    // states, "0,1" for "Ver". Lengths carry their unit, as in 0.2mm, while an empty bleed stays
    // empty. last_rotate is 1 because "Ver" turned it on, and ecut_marks is 0 because there is no
    // extra space.
    const std::string line =
        "hor~0,1|last_rotate~1|add_blanks~1|before_last~0|sec_pages~|custom_sec~|right_binding~0|sec_mark~0|"
        "scut_color_picker~0|scut_color~None|sm_width~3.00mm|min_pages~|odd_sec_no~1|desc~[filename] proof|"
        "bleed~|centre_bleed~0|extra~0mm|thick~0.2mm|creep_scale~0|cut_marks~1|cut_color_picker~1|"
        "cut_color~0 0 0 1|ecut_marks~0|ecut_color_picker~0|ecut_color~None";
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()), "centre_pin\r\n" + line + "\r\n");
    const std::string recorded = without_file_id(path("book_imposed.pdf"));
    ASSERT_FALSE(recorded.empty());
    w->close();
    flush();
    // The recorded output is moved away, so the file found after the replay can only have been
    // written by the replay.
    QFile::rename(path("book_imposed.pdf"), path("recorded.pdf"));

    // Replayed: the settings come back, the blanks are added unasked, the file is the same.
    QFile step(path("step.sts"));
    ASSERT_TRUE(step.open(QIODevice::WriteOnly));
    step.write(QByteArray::fromStdString(line) + "\r\n");
    step.close();
    // The stream, the mode and the input file are all set before the window opens, because from
    // then on the window reads the step and runs it by itself; the test presses no button.
    core::fin = core::text_file_stream::open_read(path("step.sts"));
    core::script_mode = "r";
    core::input_files = {book};
    ui::timer::time_scale = 0.1;
    // A replaying window closes when its step is done and may be deleted while the test waits. The
    // QPointer then turns null, so the wait below tests for that before it asks whether the window
    // is closed.
    QPointer<centre_pin> r = open<centre_pin>();
    // These checks stand before the wait, so the recorded settings have to be in the controls by
    // the time open returns, ahead of the run.
    EXPECT_TRUE(r->hor(1)->value());
    EXPECT_TRUE(r->box("last_rotate")->value());
    EXPECT_EQ(r->field("thick")->text(), "0.200"); // as recorded, with the field's decimals
    EXPECT_EQ(r->field("cut_color")->text(), "0 0 0 1");
    ASSERT_TRUE(wait_until([&] { return r.isNull() || r->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("book_imposed.pdf")});
    // The two files are compared inside EXPECT_TRUE, so that a difference prints the short message
    // and not the contents of two PDFs.
    EXPECT_TRUE(without_file_id(path("book_imposed.pdf")) == recorded) << "the replayed step writes the same file";
}

// A replayed step asks before it pads a booklet, as a run by hand does.
TEST_F(CentrePinWindow, AReplayAsksBeforeItPadsABooklet)
{
    const QString book = make_book(path("ten.pdf"), 10);
    QFile step(path("step.sts"));
    ASSERT_TRUE(step.open(QIODevice::WriteOnly));
    // The step names only four items, with both ways of settling the blanks turned off, so the 10
    // pages bring up the question.
    step.write("hor~0,1|add_blanks~0|before_last~0|cut_marks~0\r\n");
    step.close();
    core::fin = core::text_file_stream::open_read(path("step.sts"));
    core::script_mode = "r";
    core::input_files = {book};
    ui::timer::time_scale = 0.1;
    // Queued before the window opens, since the replay starts by itself and asks while the test is
    // waiting.
    answers.yes_no_answers.push_back(false);
    QPointer<centre_pin> r = open<centre_pin>();
    // The window closes even though the padding was declined, so a refused file does not leave a
    // replay hanging.
    ASSERT_TRUE(wait_until([&] { return r.isNull() || r->is_closed(); }));
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Add 2 blank pages at the end and proceed ?"});
    EXPECT_FALSE(QFile::exists(path("ten_imposed.pdf")));
}

// Whatever the window holds comes back from its record: the handlers that the items run
// (sections, marks, bleed, creep, orientation) leave every control as it was recorded.
TEST_F(CentrePinWindow, EveryRecordedSettingComesBack)
{
    // Variant 0 takes the section fields with "Ver", variant 1 a custom plan with marks and right
    // binding. Both end with values that go against what a handler sets by itself: sec_mark off
    // after a custom plan ticked it, centre_bleed off after a bleed, ecut_marks off after the cut
    // marks with an extra space.
    const auto set_up = [](centre_pin* w, int variant) {
        if (variant == 0) {
            w->hor(1)->set_value(true);
            w->field("sec_pages")->set_text("16");
            w->field("min_pages")->set_text("8");
            w->field("odd_sec_no")->set_text("");
            w->field("sm_width")->set_text("2");
            core::color_picker::of(w->menu("scut_color_picker"))->set_color("Red");
            w->field("bleed")->set_text("3");
            w->box("centre_bleed")->set_value(false);
            w->field("thick")->set_text("0.1");
            w->box("creep_scale")->set_value(true);
        } else {
            w->field("custom_sec")->set_text("2x8,1x4");
            w->box("sec_mark")->set_value(false);
            w->box("right_binding")->set_value(true);
            w->box("before_last")->set_value(true);
            w->field("extra")->set_text("5");
            w->box("cut_marks")->set_value(true);
            w->box("ecut_marks")->set_value(false);
            w->field("desc")->set_text("Job [date]");
        }
    };
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        // An empty mode means that the window neither records nor replays while the variant is
        // being set up by hand.
        core::script_mode = "";
        centre_pin* w = open<centre_pin>();
        set_up(w, variant);
        toolkit::script_record record;
        w->write_record_for_test(record);
        // The settings are kept as a value of their own, so they can still be compared after this
        // window has closed and the second one has opened.
        const imposition::centre_pin_settings wanted = w->settings();
        w->close();
        flush();

        QFile step(path("step.sts"));
        ASSERT_TRUE(step.open(QIODevice::WriteOnly));
        step.write(record.line().toUtf8() + "\r\n");
        step.close();
        core::fin = core::text_file_stream::open_read(path("step.sts"));
        core::script_mode = "r";
        core::input_files.clear(); // the window stays open: nothing to run
        centre_pin* r = open<centre_pin>();
        // Cleared as soon as the step has been read into the window, so that the next round does
        // not start in replay mode.
        core::script_mode = "";
        // Reading the items back runs the same handlers that typing does, and some of them
        // overwrite other fields. Equal settings show that each recorded value has the last word
        // over those side effects.
        EXPECT_TRUE(r->settings() == wanted) << record.line().toStdString();
        // The lengths come back in the window's unit as a length typed there shows ("2mm"
        // shows as 2.00).
        EXPECT_EQ(r->field("sm_width")->text(), variant == 0 ? "2.00" : "3.00");
        r->close();
        flush();
    }
}

// A record written before lengths carried their unit, with no "|" after its last item,
// reads as it always did.
TEST_F(CentrePinWindow, OlderRecordsStillRead)
{
    // Here the lengths are bare numbers, such as bleed~3 and thick~0.1, and are taken in the
    // preferred unit, which the fixture sets to millimetres.
    const QByteArray line =
        "hor~1,0|last_rotate~0|add_blanks~0|before_last~0|sec_pages~16|custom_sec~|right_binding~0|sec_mark~1|"
        "scut_color_picker~1|scut_color~0 0 0 1|sm_width~3.00|min_pages~4|odd_sec_no~1|desc~[filename] [date]|"
        "bleed~3|centre_bleed~1|extra~0|thick~0.1|creep_scale~0|cut_marks~1|cut_color_picker~1|"
        "cut_color~0 0 0 1|ecut_marks~0|ecut_color_picker~0|ecut_color~None";
    QFile step(path("step.sts"));
    ASSERT_TRUE(step.open(QIODevice::WriteOnly));
    step.write(line + "\r\n");
    step.close();
    core::fin = core::text_file_stream::open_read(path("step.sts"));
    core::script_mode = "r";
    centre_pin* w = open<centre_pin>();
    core::script_mode = "";
    const imposition::centre_pin_settings s = w->settings();
    EXPECT_EQ(s.hor, imposition::fold_layout::horizontal);
    EXPECT_EQ(s.sec_pages, "16");
    EXPECT_EQ(s.min_pages, "4");
    EXPECT_TRUE(s.sec_mark);
    EXPECT_EQ(s.scut_color, "0 0 0 1");
    // The settings hold lengths in points: 3 mm is 3 x 72 / 25.4 = 8.50, and the thickness of 0.1
    // mm below comes to 0.28. value_or(0) turns a length that was not read into a failed check.
    EXPECT_NEAR(s.sm_width.value_or(0), 8.5, 0.01);
    EXPECT_NEAR(s.bleed.value_or(0), 8.5, 0.01);
    EXPECT_TRUE(s.centre_bleed);
    EXPECT_NEAR(s.thick.value_or(0), 0.28, 0.01);
    EXPECT_TRUE(s.cut_marks);
    EXPECT_FALSE(s.ecut_marks);
    EXPECT_EQ(s.ecut_color, "None");
    EXPECT_EQ(s.desc, "[filename] [date]");
}

TEST_F(CentrePinWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    // The registry is shared by the whole program. Emptying it first means that the start button
    // and the window found below come from register_centre_pin_tool, and emptying it at the end
    // leaves nothing for later tests.
    toolkit::clear_tools();
    imposition::register_centre_pin_tool();
    EXPECT_TRUE(start::has_tool_button("centre_pin"));
    QPointer<toolkit::tool_window> w = toolkit::open_tool_window("centre_pin");
    ASSERT_TRUE(w);
    keep(w);
    // The window is opened by its script word and comes back as the general tool window, so the
    // cast is what shows that the word leads to this tool.
    EXPECT_NE(dynamic_cast<centre_pin*>(w.data()), nullptr);
    toolkit::clear_tools();
}

} // namespace

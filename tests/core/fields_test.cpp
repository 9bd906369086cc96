/*
 * Checks how length fields and page list fields treat text while it is typed, when focus leaves
 * and when a script is replayed. The plain tests call the text functions directly, with tables of
 * inputs. The fixture tests send real key clicks and focus changes to a small window whose fields
 * have the same behaviours attached. Both kinds depend on the global unit and script mode in the
 * program state, so they reset that state before they start.
 */
#include "core/length_fields.h"
#include "core/page_list_fields.h"
#include "core/program_state.h"

#include "qt_print.h"
#include "ui/ui.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A window with the shared fields as the tool windows place them.
class field_window : public ui::window {
public:
    field_window()
    {
        using ui::kind;
        static const std::vector<ui::control_record> rows = {
            ui::record(kind::text_field, "sh_wd", 20, 20, 80, 22),
            ui::record(kind::text_field, "bleed", 20, 50, 80, 22),
            ui::record(kind::text_field, "pages", 20, 80, 120, 22),
            ui::record(kind::text_field, "pages2", 20, 110, 120, 22),
            ui::record(kind::text_field, "other", 20, 140, 80, 22),
        };
        build({.title = "fields", .width = 300, .height = 200}, rows);
    }
    ui::text_field* sh_wd() const { return text_field("sh_wd"); }
    ui::text_field* bleed() const { return text_field("bleed"); }
    ui::text_field* pages() const { return text_field("pages"); }
    ui::text_field* pages2() const { return text_field("pages2"); }
    ui::text_field* other() const { return text_field("other"); }
    int sh_wd_changes = 0;

protected:
    // Two fields get the two length behaviours and two get the two page list behaviours; "other"
    // stays plain, as a place for the focus to go.
    void wire() override
    {
        core::measure::attach(sh_wd());
        core::measure_n::attach(bleed());
        core::page_list::attach(pages());
        core::page_list_only::attach(pages2());
        // Set after attach, so the typing test can show that conversion and the window's own
        // handler work side by side.
        sh_wd()->on_text_change = [this] { ++sh_wd_changes; };
    }
};

// Gives each test a fresh program state in millimetres and an active window, since focus events
// reach only an active one.
struct fields : ::testing::Test {
    field_window* w = nullptr;
    void SetUp() override
    {
        core::reset_program_state();
        core::pref_unit = "mm";
        w = ui::instance<field_window>();
        w->frame()->activateWindow();
        QApplication::setActiveWindow(w->frame());
    }
    void TearDown() override
    {
        w->close();
        // Carries out pending deleteLater calls now, without waiting for an event loop, so a
        // closed window does not linger into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::reset_program_state();
    }
    // Types the keys one after the other, as a user does.
    static void type(ui::text_field* f, const QString& keys)
    {
        // Gaining focus selects the whole text, so the first key replaces it. A field that already
        // has focus is not selected again, and further keys are added to its text.
        f->setFocus();
        QTest::keyClicks(f, keys);
    }
    void leave(ui::text_field* f)
    {
        // The text is normalised on focus loss, so the caller must have given f the focus
        // beforehand.
        w->other()->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(f->hasFocus());
    }
};

// A replay sets the recorded text ("210.00mm") into the field: it is converted with
// every decimal that counts, so the run reads the recorded length whatever the unit;
// by hand the field shows two decimals as ever.
TEST(length_field_texts, a_replayed_length_is_not_rounded_a_second_time)
{
    core::reset_program_state();
    // For example, 210 mm / 25.4 is 8.267716535433 in: by hand this shows as 8.27, in a replay
    // with twelve decimals. A result that needs fewer is still padded to two, as in 210.00.
    const struct {
        const char* unit;
        const char* recorded;
        const char* by_hand;
        const char* replayed;
    } cases[] = {
        {"in", "210.00mm", "8.27", "8.267716535433"},
        {"mm", "10.00pt", "3.53", "3.527777777778"},
        {"pt", "5.00mm", "14.17", "14.173228346457"},
        {"mm", "210.00mm", "210.00", "210.00"},
        {"in", "1in", "1.00", "1.00"}, // as recorded, with the usual decimals
    };
    for (const auto& c : cases) {
        core::pref_unit = c.unit;
        core::script_mode.clear();
        EXPECT_EQ(core::measure_typed_text(c.recorded), c.by_hand) << c.recorded << " in " << c.unit;
        core::script_mode = "r";
        EXPECT_EQ(core::measure_typed_text(c.recorded), c.replayed) << c.recorded << " in " << c.unit;
    }
    core::script_mode = "r";
    core::pref_unit = "in";
    // A word without a unit passes through unchanged, even in a replay.
    EXPECT_EQ(core::measure_typed_text("max"), "max");
    // In a replay the 3 is a minimum of decimals, not a limit: 0.1 mm is padded to 0.100, while
    // 0.1234 mm keeps its fourth decimal and 0.1 mm in inches gets twelve.
    EXPECT_EQ(core::convert_typed_length("0.1mm", 3), "0.003937007874");
    core::pref_unit = "mm";
    EXPECT_EQ(core::convert_typed_length("0.1mm", 3), "0.100");
    EXPECT_EQ(core::convert_typed_length("0.1234mm", 3), "0.1234"); // never rounded a second time
    core::script_mode = "n"; // recording is by hand
    EXPECT_EQ(core::convert_typed_length("0.1mm", 3), "0.100");
    core::reset_program_state();
}

TEST(length_field_texts, typing_and_leaving)
{
    core::reset_program_state();
    // Conversion waits for a complete unit at the very end: "25m" and "5mm " stay. "min" and
    // "Margin" end in the letters "in" but are not taken for inches, and a leading W or M also
    // keeps "W5mm" and "M2cm" as typed. A unit with no number leaves an empty text.
    const struct {
        const char* unit;
        const char* typed;
        const char* shown;
    } typing[] = {
        {"in", "25m", "25m"},   {"in", "25mm", "0.98"},   {"in", "25.4mm", "1.00"}, {"mm", "1in", "25.40"},
        {"mm", "2cm", "20.00"}, {"pt", "1in", "72.00"},   {"mm", "72pt", "25.40"},  {"in", "36pt", "0.50"},
        {"mm", "10pt", "3.53"}, {"mm", "min", "min"},     {"mm", "MAX", "MAX"},     {"mm", "mi", "mi"},
        {"mm", "mm", ""},       {"mm", "5mm ", "5mm "},   {"mm", "W5mm", "W5mm"},   {"mm", "Margin", "Margin"},
        {"mm", "M2cm", "M2cm"}, {"mm", "-3cm", "-30.00"}, {"mm", "5 in", "127.00"}, {"mm", "12", "12"},
    };
    for (const auto& c : typing) {
        core::pref_unit = c.unit;
        EXPECT_EQ(core::measure_typed_text(QString::fromUtf8(c.typed)), c.shown) << c.typed << " in " << c.unit;
    }

    // The two variants differ where the text comes to zero: measure leaves "0", "-" and "abc"
    // alone, while measure_n writes them with two decimals and keeps the minus sign. Empty text,
    // min, max, "r" and texts led by W or M survive in both. pref_unit is still mm here, from the
    // last typing case.
    const struct {
        const char* text;
        const char* measure;
        const char* measure_n;
    } leaving[] = {
        {"7", "7.00", "7.00"},
        {"-3.5", "-3.50", "-3.50"},
        {"1.234", "1.23", "1.23"},
        {"0", "0", "0.00"},
        {"-", "-", "-0.00"},
        {"-0", "-0", "-0.00"},
        {"abc", "abc", "0.00"},
        {"W12", "W12", "W12"},
        {"M5", "M5", "M5"},
        {"r", "r", "r"},
        {"", "", ""},
        {"max", "max", "max"},
        {"MIN", "MIN", "MIN"},
        {"5mm ", "5.00", "5.00"},
        {"0.0", "0.0", "0.00"},
    };
    for (const auto& c : leaving) {
        EXPECT_EQ(core::measure_lost_focus_text(QString::fromUtf8(c.text)), c.measure) << c.text;
        EXPECT_EQ(core::measure_n_lost_focus_text(QString::fromUtf8(c.text)), c.measure_n) << c.text;
    }
}

TEST_F(fields, typing_a_unit_converts_at_once)
{
    core::pref_unit = "in";
    // Typed in three steps to show the moment of conversion: "25m" is left alone, and only the
    // second m completes the unit and turns 25 mm into 0.98 in.
    type(w->sh_wd(), "25");
    EXPECT_EQ(w->sh_wd()->text(), "25");
    type(w->sh_wd(), "m");
    EXPECT_EQ(w->sh_wd()->text(), "25m");
    type(w->sh_wd(), "m");
    EXPECT_EQ(w->sh_wd()->text(), "0.98");

    w->sh_wd()->set_text("");
    type(w->sh_wd(), "25.4mm");
    EXPECT_EQ(w->sh_wd()->text(), "1.00");
    // The window's own change handler still runs.
    EXPECT_GT(w->sh_wd_changes, 0);

    w->bleed()->set_text("");
    type(w->bleed(), "36pt");
    EXPECT_EQ(w->bleed()->text(), "0.50");
}

TEST_F(fields, leaving_a_field_normalises_it)
{
    w->sh_wd()->set_text("");
    type(w->sh_wd(), "1.234");
    leave(w->sh_wd());
    EXPECT_EQ(w->sh_wd()->text(), "1.23");

    w->sh_wd()->set_text("W12");
    // Focus first, because set_text alone gives the field nothing to lose when leave runs.
    w->sh_wd()->setFocus();
    leave(w->sh_wd());
    EXPECT_EQ(w->sh_wd()->text(), "W12");

    w->bleed()->set_text("");
    type(w->bleed(), "0");
    leave(w->bleed());
    EXPECT_EQ(w->bleed()->text(), "0.00");

    // A lone minus sign counts as a negative zero in this field.
    w->bleed()->set_text("-");
    w->bleed()->setFocus();
    leave(w->bleed());
    EXPECT_EQ(w->bleed()->text(), "-0.00");

    w->bleed()->set_text("max");
    w->bleed()->setFocus();
    leave(w->bleed());
    EXPECT_EQ(w->bleed()->text(), "max");
}

TEST_F(fields, focus_selects_the_whole_text)
{
    w->sh_wd()->set_text("12.00");
    // Focus starts elsewhere so that the field really gains it. Were the old text not selected,
    // the 8 would be added to "12.00" instead of replacing it.
    w->other()->setFocus();
    w->sh_wd()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(w->sh_wd()->hasFocus());
    QTest::keyClicks(w->sh_wd(), "8");
    EXPECT_EQ(w->sh_wd()->text(), "8");
}

TEST_F(fields, shortcut_keys_and_pages)
{
    // One shortcut letter replaces the whole text, whatever the field held: "o" turns the list
    // into "Odd", then "B" turns that into "Bottom,Top".
    w->pages()->set_text("1,5-7");
    type(w->pages(), "o");
    EXPECT_EQ(w->pages()->text(), "Odd");
    type(w->pages(), "B");
    EXPECT_EQ(w->pages()->text(), "Bottom,Top");
    // Letters that are no shortcut are typed as they are: the word "All", the page
    // count in "L-1", or an item the tools will report as selecting no page.
    const struct {
        // In "abc" the b replaces what a left with "Bottom,Top", and the c is then added to it.
        const char* keys;
        const char* text;
    } typed[] = {{"All", "All"}, {"2-L-1", "2-L-1"}, {"x", "x"}, {"abc", "Bottom,Topc"}, {"ALl", "ALl"}};
    for (const auto& t : typed) {
        w->pages()->set_text("");
        type(w->pages(), t.keys);
        EXPECT_EQ(w->pages()->text(), t.text) << t.keys;
    }
    w->pages()->set_text("All");
    // The argument is the document's page count. The result has a comma at both ends, so a page
    // can be looked up as ",2," without matching 12.
    EXPECT_EQ(core::page_list::of(w->pages())->pages(3), ",1,2,3,");
    w->pages()->set_text("");
    type(w->pages(), "1,5-10,12");
    EXPECT_EQ(w->pages()->text(), "1,5-10,12");
    EXPECT_EQ(core::page_list::of(w->pages())->pages(12), ",1,5,6,7,8,9,10,12,");
    // With ten pages, page 12 drops out of the list without an error.
    EXPECT_EQ(core::page_list::of(w->pages())->pages(10), ",1,5,6,7,8,9,10,");
    // An empty list means every page here; the pages2 field below gives none for it.
    w->pages()->set_text("");
    EXPECT_EQ(core::page_list::of(w->pages())->pages(3), ",1,2,3,");
    // A range far past the end is cut to the page count.
    w->pages()->set_text("1-2000000000");
    EXPECT_EQ(core::page_list::of(w->pages())->pages(4), ",1,2,3,4,");

    // The same letter gives another word in this field: "Others" instead of "Odd".
    type(w->pages2(), "o");
    EXPECT_EQ(w->pages2()->text(), "Others");
    EXPECT_EQ(core::page_list::of(w->pages2())->pages(3), ",1,2,3,");
    type(w->pages2(), "a");
    EXPECT_EQ(w->pages2()->text(), "All");
    type(w->pages2(), "e"); // no shortcut in this field: typed as it is
    EXPECT_EQ(w->pages2()->text(), "Alle");
    w->pages2()->set_text("");
    EXPECT_EQ(core::page_list::of(w->pages2())->pages(3), "");
}

} // namespace

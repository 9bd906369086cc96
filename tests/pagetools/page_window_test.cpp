// The Document Pages window: its opening state, the options panel and the page
// field's keys, runs from the button with their messages, the recorded step and its
// replay, HELP and the start button.
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/widened_controls.h"
#include "core/program_state.h"
#include "pagetools/page/page_window.h"
#include "page_tool_fixtures.h"

namespace {

using pagetools::page;
using namespace pagetools_test;

class PageWindow : public page_tool_test {
protected:
    void SetUp() override
    {
        page_tool_test::SetUp();
        core::copyright_text = "(c) Vexa";
    }
    QString pages(int n, const QString& name)
    {
        return make_pdf(path(name), n);
    }
};

TEST_F(PageWindow, OpensOnSelectPagesWithItsHint)
{
    auto* w = open<page>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Document Pages");
    EXPECT_TRUE(w->even_odd(0)->value());
    EXPECT_EQ(w->ex_index, 0);
    EXPECT_EQ(w->ex_pages()->text(), "");
    EXPECT_TRUE(w->ex_pages()->isVisible());
    EXPECT_EQ(w->Label13()->text(), "\"" + page::select_hint + "\"");
    EXPECT_TRUE(w->back()->isVisible());
    EXPECT_FALSE(w->back()->value());
    EXPECT_FALSE(w->last_page()->isVisible());
    EXPECT_FALSE(w->inter_pages()->isVisible());
    EXPECT_FALSE(w->sec_label()->isVisible());
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_FALSE(w->script_button()->isVisible());
    EXPECT_EQ(w->action_button()->text(), "Extract PDF");
    EXPECT_EQ(w->copyright_label()->text(), "(c) Vexa");
    EXPECT_EQ(help_title(w, "help_page"), "PAGES - Help");
    vexa_test::save_screenshot(w->frame(), "page_window");
}

// Each hint the hint line shows fits it; the line is wider than the form's 760 pixels by
// just what the split hint needs at its size, and keeps its centre under the page field.
TEST_F(PageWindow, EachHintShowsWholeOnItsLine)
{
    auto* w = open<page>();
    for (const int option : {0, 5, 6}) {
        w->even_odd(option)->set_value(true);
        EXPECT_EQ(vexa_test::caption_problems(*w, *w->Label13()), "") << option;
    }
    EXPECT_EQ(w->Label13()->text(), "\"" + page::split_hint + "\"");
    vexa_test::expect_widened_by_no_more(*w, {{"Label13", ui::no_index, QRect(57, 283, 786, 20), nullptr}});
    const ui::control_record& line = w->Label13()->record();
    EXPECT_EQ(line.left + line.width / 2, 450) << "under the page field's centre";
}

TEST_F(PageWindow, EachOptionShowsTheFieldsItReads)
{
    auto* w = open<page>();
    w->ex_pages()->set_text("1,3");
    w->even_odd(5)->set_value(true);
    EXPECT_EQ(w->ex_pages()->text(), "1,3") << "delete keeps the list";
    EXPECT_EQ(w->Label13()->text(), "\"" + page::delete_hint + "\"");
    w->even_odd(0)->set_value(true);
    EXPECT_EQ(w->ex_pages()->text(), "1,3");
    w->even_odd(6)->set_value(true);
    EXPECT_EQ(w->ex_pages()->text(), "");
    EXPECT_EQ(w->Label13()->text(), "\"" + page::split_hint + "\"");
    EXPECT_FALSE(w->back()->isVisible());

    w->even_odd(8)->set_value(true);
    EXPECT_FALSE(w->ex_pages()->isVisible());
    EXPECT_TRUE(w->back()->isVisible());
    EXPECT_TRUE(w->back()->value());

    w->even_odd(4)->set_value(true);
    EXPECT_EQ(w->inter_pages()->text(), "2");
    EXPECT_TRUE(w->last_page()->isVisible());
    EXPECT_FALSE(w->back()->isVisible());
    EXPECT_TRUE(w->back()->value()) << "hidden, not unticked";
    w->inter_pages()->set_text("5");
    w->last_page()->set_value(true);
    EXPECT_FALSE(w->inter_pages()->isEnabled());
    w->last_page()->set_value(false);
    EXPECT_TRUE(w->inter_pages()->isEnabled());
    w->last_page()->set_value(true);
    w->even_odd(7)->set_value(true);
    EXPECT_EQ(w->inter_pages()->text(), "1");
    EXPECT_TRUE(w->inter_pages()->isEnabled());
    EXPECT_FALSE(w->last_page()->value());
    w->even_odd(1)->set_value(true);
    EXPECT_FALSE(w->inter_pages()->isVisible());
    EXPECT_EQ(w->inter_pages()->text(), "1");

    w->even_odd(4)->set_value(true);
    w->back()->set_value(true);
    w->last_page()->set_value(true);
    w->back()->set_value(false);
    w->back()->set_value(true);
    EXPECT_FALSE(w->last_page()->value()) << "Include Back unticks Last Page";
}

// Choosing an option moves the focus to the field it reads: the page field for a page list
// or split form, the sections field for Interleave and Calendar Order; the other options
// leave it where it was (here: on the option chosen).
TEST_F(PageWindow, EachOptionMovesTheFocusToTheFieldItReads)
{
    auto* w = open<page>();
    EXPECT_EQ(w->frame()->focusWidget(), w->ex_pages()) << "opening";
    struct choice {
        int option;
        bool tick_last_page; // "Last Page" ticked before the choice
        QWidget* focus;      // nullptr: the focus stays on the option
    };
    const choice choices[] = {
        {4, false, w->inter_pages()}, {1, true, nullptr},           {5, false, w->ex_pages()},
        {8, false, nullptr},          {7, false, w->inter_pages()}, {2, false, nullptr},
        {6, false, w->ex_pages()},    {4, false, w->inter_pages()}, {3, true, nullptr},
        {0, false, w->ex_pages()},    {4, false, w->inter_pages()}, {8, true, nullptr},
    };
    for (const choice& c : choices) {
        if (c.tick_last_page)
            w->last_page()->set_value(true);
        w->even_odd(c.option)->setFocus(Qt::MouseFocusReason);
        w->even_odd(c.option)->set_value(true);
        EXPECT_EQ(w->frame()->focusWidget(), c.focus ? c.focus : w->even_odd(c.option)) << "option " << c.option;
    }
}

TEST_F(PageWindow, ThePageFieldsKeysTypeWholeCodes)
{
    auto* w = open<page>();
    struct key_case {
        const char* key;
        const char* text;
    };
    w->ex_pages()->set_text("1,2");
    for (const key_case& c : {key_case{"c", "CP8+8"}, key_case{"p", "PL"}, key_case{"E", "O,E"},
                              key_case{"l", "PL"}, key_case{"o", "O,E"}, key_case{"C", "CP8+8"}}) {
        w->ex_pages_KeyUp(c.key);
        EXPECT_EQ(w->ex_pages()->text(), c.text) << c.key;
    }
    for (const char* typed : {"1", ",", "-", "x", "S"}) {
        w->ex_pages_KeyUp(typed);
        EXPECT_EQ(w->ex_pages()->text(), "CP8+8") << typed;
    }

    // Typed at the keyboard: the letter goes in, and its release replaces the text.
    w->ex_pages()->set_text("3,4");
    w->ex_pages()->setCursorPosition(3);
    QTest::keyClick(w->ex_pages(), Qt::Key_5);
    EXPECT_EQ(w->ex_pages()->text(), "3,45");
    QTest::keyPress(w->ex_pages(), Qt::Key_C);
    EXPECT_EQ(w->ex_pages()->text(), "3,45c") << "the key is typed when it goes down";
    QTest::keyRelease(w->ex_pages(), Qt::Key_C);
    EXPECT_EQ(w->ex_pages()->text(), "CP8+8") << "and the text replaced when it comes up";
}

TEST_F(PageWindow, ARunTellsEachFileAndNamesTheOutput)
{
    const QString a = pages(4, "a.pdf"), b = pages(3, "b.pdf");
    struct run_case {
        int option;
        QString ex_pages;
        QStringList files;
        QStringList messages;
        // The button's caption after the run: after a file that failed it stays as the
        // writer left it, at the option's stage once the input passed the centre-pin check.
        QString caption = "Extract PDF";
        // Whether the bar shows after the run: a refused page check leaves it shown.
        bool bar_shown = false;
    };
    const std::vector<run_case> cases = {
        {3, "", {a}, {"a.pdf created with pages in reverse order."}},
        {3, "", {a, b}, {"a.pdf created with pages in reverse order.", "b.pdf created with pages in reverse order."}},
        {0, "2,4", {a, b, a},
         {"a_Selected created with selected pages.", "Invalid page numbers.", "Unable to select pages in b.pdf",
          "a_Selected created with selected pages."}},
        {6, "1", {b, a},
         {"b.pdf split and saved as separated PDFs in a folder named 'Pages from b'",
          "a.pdf split and saved as separated PDFs in a folder named 'Pages from a'"}},
        {0, "2,1", {a}, {"a_Selected created with selected pages."}},
        {0, "2,7", {a}, {"Invalid page numbers.", "Unable to select pages in a.pdf"}, "Extracting Selected pages", true},
        {0, "4", {b}, {"Invalid page numbers.", "Unable to select pages in b.pdf"}, "Extracting Selected pages", true},
        {5, "4", {b}, {"Invalid page numbers.", "Unable to delete pages in b.pdf"}, "Deleting Selected pages", true},
        // Refused before its pages are checked: the caption and the bar stay as they were.
        {0, "CP4", {b}, {"Pages should be in multiples of four", "Unable to reorder pages for Centre Pin binding."},
         "Reading PDF", true},
        {0, "CP4", {a}, {"a_CP4 created with pages reordered for Centre Pin binding."}},
        {0, "CP4", {b, a},
         {"Pages should be in multiples of four", "Unable to reorder pages for Centre Pin binding.",
          "a_CP4 created with pages reordered for Centre Pin binding."}},
        {7, "", {b}, {"Insufficient number of pages.", "Unable to re-order pages in calendar format in b.pdf"},
         "Re-ordering pages in calendar format"},
        {8, "", {a}, {"a.pdf has no black page: a_Black.pdf was not written.", "a.pdf separated into B&W and Color pages."}},
        {8, "", {a, b},
         {"a.pdf has no black page: a_Black.pdf was not written.", "b.pdf has no black page: b_Black.pdf was not written.",
          "2 PDFs separated into B&W and Color pages."}},
        {6, "2", {a}, {"a.pdf split and saved as separated PDFs in a folder named 'Pages from a'"}},
    };
    auto* w = open<page>();
    for (const run_case& c : cases) {
        w->even_odd(c.option)->set_value(true);
        w->ex_pages()->set_text(c.ex_pages);
        answers.open_answers.push_back(c.files);
        answers.yes_no_answers.push_back(true);
        const qsizetype told = answers.messages().size();
        w->action_button()->push();
        EXPECT_EQ(answers.messages().mid(told), c.messages) << c.option;
        answers.yes_no_answers.clear();
        EXPECT_EQ(w->action_button()->text(), c.caption) << c.option;
        EXPECT_EQ(w->progress()->isVisible(), c.bar_shown) << c.option << " " << c.ex_pages.toStdString();
    }
    EXPECT_EQ(read_pages(path("a_CP4.pdf")).size(), 4u);
    EXPECT_TRUE(QFile::exists(path("Pages from a/a_3-4.pdf")));
}

// Services that note, at each message, the name in the current-file field.
class field_watch : public ui::scripted_services {
public:
    page* window = nullptr;
    QStringList field_at_message;
    void message(const QString& text) override
    {
        field_at_message << (window != nullptr ? window->pdf_file()->text() : QString());
        scripted_services::message(text);
    }
};

// The file's name shows once the input is open and its centre-pin sections (if any) fit
// it; a file refused before that, and the colour separation throughout, leave it empty.
TEST_F(PageWindow, TheCurrentFileShowsOnceTheInputPassesItsCentrePinCheck)
{
    const QString a = pages(4, "a.pdf"), b = pages(3, "b.pdf");
    field_watch watching;
    ui::services_scope use(watching);
    watching.on_unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    auto* w = open<page>();
    watching.window = w;
    struct field_case {
        int option;
        QString ex_pages;
        QString file;
        QStringList fields; // the field's text at each message
    };
    const std::vector<field_case> cases = {
        {0, "CP4", b, {"", ""}},
        {0, "2,7", a, {"a.pdf", "a.pdf"}},
        {0, "CP4", a, {"a.pdf"}},
        {6, "1", b, {"b.pdf"}},
        {8, "", a, {"", ""}},
    };
    for (const field_case& c : cases) {
        w->even_odd(c.option)->set_value(true);
        w->ex_pages()->set_text(c.ex_pages);
        watching.open_answers.push_back({c.file});
        watching.yes_no_answers.push_back(true);
        watching.field_at_message.clear();
        w->action_button()->push();
        watching.yes_no_answers.clear();
        EXPECT_EQ(watching.field_at_message, c.fields) << c.option << " " << c.ex_pages.toStdString();
        EXPECT_EQ(w->pdf_file()->text(), "") << "emptied at the end of a run by hand";
    }
}

TEST_F(PageWindow, ByHandEachSelectionHandsItsOutputOnInTheList)
{
    const QString a = pages(4, "a.pdf"), b = pages(3, "b.pdf");
    struct hand_case {
        int option;
        QString ex_pages;
        QStringList files;
        QStringList after;
    };
    const std::vector<hand_case> cases = {
        {0, "2,4", {a, b}, {path("a_Selected.pdf"), b}},
        {3, "", {b, a}, {path("b_Reverse.pdf"), path("a_Reverse.pdf")}},
        {6, "2", {a}, {a}},
        {8, "", {a}, {a}},
        {0, "CP4", {b, a}, {b, path("a_CP4.pdf")}},
    };
    auto* w = open<page>();
    for (const hand_case& c : cases) {
        w->even_odd(c.option)->set_value(true);
        w->ex_pages()->set_text(c.ex_pages);
        answers.open_answers.push_back(c.files);
        answers.yes_no_answers.push_back(true);
        w->action_button()->push();
        answers.yes_no_answers.clear();
        EXPECT_EQ(core::input_files, c.after) << c.option;
        // The last file worked on, and the centre-pin code only while the selection uses one.
        EXPECT_EQ(w->cfn, c.files.size() - 1) << c.option;
        EXPECT_EQ(w->cpin, c.ex_pages.startsWith("CP") ? c.ex_pages : QString()) << c.option;
    }
}

// The caption of each file: "Reading PDF" while it is opened, then the option's stage. The
// split shows each range's file with its range, the sections and the portrait file with
// "Splitting pages" alone; the landscape file keeps what the button shows.
TEST_F(PageWindow, EachOptionShowsItsStagesOnTheActionButton)
{
    const QString a = pages(4, "a.pdf");
    struct stage_case {
        int option;
        const char* spec;
        const char* stages;
    };
    const stage_case cases[] = {
        {6, "2", "Reading PDF | Splitting pages 1-2 | Splitting pages 3-4 | Extract PDF"},
        {6, "S2", "Reading PDF | Splitting pages | Extract PDF"},
        {6, "PL", "Reading PDF | Splitting pages | Extract PDF"},
        {0, "1-2", "Reading PDF | Extracting Selected pages | Extract PDF"},
        {1, "1-2", "Reading PDF | Extracting Even pages | Extract PDF"},
        {3, "1-2", "Reading PDF | Reversing Page order | Extract PDF"},
    };
    auto* w = open<page>();
    for (const stage_case& c : cases) {
        w->even_odd(c.option)->set_value(true);
        w->ex_pages()->set_text(c.spec);
        caption_log log(w->action_button());
        answers.open_answers.push_back({a});
        answers.yes_no_answers.push_back(true);
        w->action_button()->push();
        answers.yes_no_answers.clear();
        answers.messages();
        EXPECT_EQ(log.captions(), c.stages) << c.option << " " << c.spec;
    }
}

// A split that has written its files leaves the button at its own caption and the bar
// hidden, also while a script records, as the selections do.
TEST_F(PageWindow, ASplitEndsAtTheButtonsOwnCaptionWhileRecording)
{
    const QString a = pages(4, "a.pdf");
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<page>();
    for (const char* spec : {"2", "S2", "PL", "1-2,3-4"}) {
        w->even_odd(6)->set_value(true);
        w->ex_pages()->set_text(spec);
        answers.open_answers.push_back({a});
        answers.yes_no_answers.push_back(true);
        w->action_button()->push();
        answers.yes_no_answers.clear();
        EXPECT_EQ(w->action_button()->text(), "Extract PDF") << spec;
        EXPECT_FALSE(w->progress()->isVisible()) << spec;
    }
    EXPECT_TRUE(answers.unexpected.isEmpty());
    ASSERT_TRUE(core::script_file_out->close());
}

TEST_F(PageWindow, RecordingWritesTheStepInItsFixedOrder)
{
    const QString a = pages(4, "a.pdf");
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<page>();
    w->even_odd(4)->set_value(true);
    answers.open_answers.push_back({a});
    w->action_button()->push();
    EXPECT_EQ(core::input_files, QStringList{path("a_Interleave.pdf")});
    ASSERT_TRUE(core::script_file_out->close());
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()),
              "page\r\neven_odd~0,0,0,0,1,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~2|\r\n");
}

TEST_F(PageWindow, AReplayedStepPutsBackItsFieldsAfterTheOptionAndHandsOutputsOn)
{
    const QString a = pages(8, "a.pdf"), b = pages(6, "b.pdf");
    replay("even_odd~0,0,0,0,0,1,0,0,0|ex_pages~2,3|back~1|last_page~0|inter_pages~1");
    core::input_files = {a, b};
    ui::timer::time_scale = 0.1;
    QPointer<page> w = open<page>();
    EXPECT_TRUE(w->even_odd(5)->value());
    EXPECT_EQ(w->ex_pages()->text(), "2,3");
    EXPECT_TRUE(w->back()->value());
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(core::input_files, (QStringList{path("a_Deleted.pdf"), path("b_Deleted.pdf")}));
    EXPECT_EQ(read_pages(path("a_Deleted.pdf")).size(), 4u);
}

TEST_F(PageWindow, AReplayedStepDecodesItsTextsButNeverTheOptionFlags)
{
    core::script_var_names = {"flags", "list"};
    core::script_var_values = {"0,1,0,0,0,0,0,0,0", "2-3"};
    replay("even_odd~{flags}|ex_pages~{list}|back~0|last_page~0|inter_pages~1");
    core::input_files.clear(); // nothing to run: the window stays
    QPointer<page> w = open<page>();
    core::script_var_names.clear();
    core::script_var_values.clear();
    for (int i = 0; i <= 8; ++i)
        EXPECT_FALSE(w->even_odd(i)->value()) << "a flag list that is a variable's name switches nothing on";
    EXPECT_EQ(w->ex_index, 0) << "the option the window opened with stays the one that runs";
    EXPECT_EQ(w->ex_pages()->text(), "2-3");
}

TEST_F(PageWindow, EachReplayedFlagSelectsOrClearsItsButtonAndTheRunKeepsTheOptionChosenLast)
{
    struct row {
        const char* flags;
        int selected; // -1: no button
        const char* output;
        std::size_t pages;
    };
    const row rows[] = {
        {"0,0,0,0,0,0,0,0,0", -1, "a_Selected.pdf", 2}, // no "1": Select Pages runs on "2,3"
        {"0,0", -1, "a_Selected.pdf", 2},                // the first two cleared, the rest as they were
        {"0,0,1", 2, "a_Odd.pdf", 4},
        {"0,1,1,0,0,0,0,0,0", 2, "a_Odd.pdf", 4}, // the last "1" wins
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.flags);
        const QString a = pages(8, "a.pdf");
        QFile::remove(path(r.output));
        replay(QString("even_odd~%1|ex_pages~2,3|back~0|last_page~0|inter_pages~1").arg(r.flags));
        core::input_files = {a};
        ui::timer::time_scale = 0.1;
        QPointer<page> w = open<page>();
        for (int i = 0; i <= 8; ++i)
            EXPECT_EQ(w->even_odd(i)->value(), i == r.selected) << i;
        ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
        EXPECT_EQ(core::input_files, QStringList{path(r.output)});
        EXPECT_EQ(read_pages(path(r.output)).size(), r.pages);
    }
}

TEST_F(PageWindow, TheStartButtonAndTheScriptWordOpenIt)
{
    expect_start_button_and_script_word_open<page>(pagetools::register_page_tool, "page");
}

} // namespace

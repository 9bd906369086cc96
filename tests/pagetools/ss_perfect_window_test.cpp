// The Saddle Stitch to Perfect window: its opening state, the two choices, a run from the
// window, its script step recorded and replayed, HELP and the start button.
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

#include "common/screenshots.h"
#include "core/program_state.h"
#include "imposition/centre_pin/centre_pin_writer.h"
#include "imposition/centre_pin_test_support.h"
#include "page_tool_fixtures.h"
#include "pagetools/ss_perfect/ss_perfect_window.h"

namespace {

using namespace pagetools_test;

// Fixture for tests that drive a live window: a test opens it, sets controls or drops files, then
// reads the controls, the messages gathered in `answers` and the files written under path(). The
// script mode, the script stream and the input files are program-wide in `core`, so a test that
// changes the mode sets it back.
class SsPerfectWindow : public page_tool_test {
protected:
    // A saddle-stitched booklet of `pages` pages imposed two-up with no margin.
    QString booklet(const QString& name, int pages)
    {
        // This engine serves the booklet alone. The result carries the centre-pin writer's suffix,
        // so "one.pdf" comes back as "one_imposed.pdf" and the tool under test then writes
        // "one_imposed_perfect.pdf". Eight pages make two sheets, four sides and so eight halves.
        engine::pdf_engine pdf;
        const auto r = imposition::write_centre_pin({}, pdf, centre_pin_test::make_book(path(name), pages));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.output;
    }
};

TEST_F(SsPerfectWindow, OpensAsASaddleStitchCutSideBySide)
{
    auto* w = open<pagetools::ss_perfect>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Saddle Stitch to Perfect");
    EXPECT_TRUE(w->ss_or_perfect(0)->value());
    EXPECT_TRUE(w->hor_ver(0)->value());
    EXPECT_EQ(w->TabPanel1()->page_count(), 1);
    EXPECT_EQ(w->Label1()->text(), "PDF Filename");
    EXPECT_EQ(w->Label11()->text(), "Drop pdf files in the above box or Select pdf files");
    EXPECT_TRUE(w->Placard1()->widget()->isVisible());
    EXPECT_EQ(w->Label14()->text(), "Section Breakup");
    // The list names the base type so that controls of different classes fit in it. They are
    // hidden because the section fields belong to the sewn choice and the last-page turn to the
    // vertical cut, neither of which is chosen at opening.
    for (ui::control* hidden : std::initializer_list<ui::control*>{w->ex_pages(), w->Label13(), w->Label14(),
                                                                    w->last_rotate(), w->progress()})
        EXPECT_FALSE(hidden->widget()->isVisible()) << hidden->widget()->objectName().toStdString();
    EXPECT_EQ(w->action_button()->text(), "Saddle Stitch to Perfect");
    EXPECT_EQ(w->push_button("help_button")->height(), 15) << "HELP is no higher than the tab strip beside it";
    vexa_test::save_screenshot(w->frame(), "ss_perfect_window");
    EXPECT_EQ(help_title(w, "help_ss_perfect"), "EXTRACT - Help"); // the help window's own title

    // The text is put in while the field is still hidden, to show that choosing sewn sections
    // empties it. A breakup therefore has to be entered after that choice, by hand or by script.
    w->ex_pages()->set_text("2x8");
    w->ss_or_perfect(1)->set_value(true);
    EXPECT_TRUE(w->ex_pages()->widget()->isVisible());
    EXPECT_EQ(w->ex_pages()->text(), "");
    EXPECT_EQ(w->Label13()->text(), "e.g. 8x16,1x8+4,1x8");
    EXPECT_EQ(w->action_button()->text(), "Section Sewed Perfect to Perfect");
    // Qt's line edit stops at 32,767 characters by default, so a field left at that limit would
    // cut this text short.
    const QString long_breakup = QString("8x16,").repeated(8000); // 40,000 characters, taken whole
    w->ex_pages()->set_text(long_breakup);
    EXPECT_EQ(w->ex_pages()->text(), long_breakup);
    // Choosing the vertical cut both shows the box and ticks it. Going back to the horizontal cut
    // hides it but leaves the value, so a tick alone does not tell which cut is chosen.
    w->hor_ver(1)->set_value(true);
    EXPECT_TRUE(w->last_rotate()->widget()->isVisible());
    EXPECT_TRUE(w->last_rotate()->value());
    w->hor_ver(0)->set_value(true);
    EXPECT_FALSE(w->last_rotate()->widget()->isVisible());
    EXPECT_TRUE(w->last_rotate()->value()) << "the tick stays";
}

TEST_F(SsPerfectWindow, RunsSayWhatTheyWrote)
{
    const QString one = booklet("one.pdf", 8);
    const QString two = booklet("two.pdf", 4);
    auto* w = open<pagetools::ss_perfect>();
    w->action_button_DropObject({one});
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0], "one_imposed_perfect.pdf file created with pages in Perfect Order.");
    // Several files in one drop give a single message with their number in place of a file name.
    // The first run's output is still in place and does not stop the second run.
    w->action_button_DropObject({one, two});
    ASSERT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.messages()[1], "2 files created in Perect Order.");

    w->ss_or_perfect(1)->set_value(true);
    // Four of the eight halves are enough for a run: a breakup shorter than the file is accepted
    // and reported like a full one. An empty breakup is refused, and the writer's reason then
    // takes the place of the summary, so the message count still grows by one.
    w->ex_pages()->set_text("1x4");
    w->action_button_DropObject({one});
    ASSERT_EQ(answers.messages().size(), 3);
    EXPECT_EQ(answers.messages()[2], "one_imposed_perfect.pdf file created with pages in Perfect Order.");
    w->ex_pages()->set_text("");
    w->action_button_DropObject({one});
    ASSERT_EQ(answers.messages().size(), 4);
    EXPECT_EQ(answers.messages()[3], "Section Breakup holds 0 pages; the file has 8 half pages.");
}

// A run reads "Reading PDF" as it takes the file up, then the writer's stages, and the
// tool's caption again; only the cut one above the other shows its progress bar.
TEST_F(SsPerfectWindow, ARunShowsItsStagesAndOnlyAVerticalCutItsProgress)
{
    const QString book = booklet("book.pdf", 8);
    const struct {
        int cut; // hor_ver member
        bool progress_shown;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        auto* w = open<pagetools::ss_perfect>();
        w->hor_ver(c.cut)->set_value(true);
        // Both observers are set up after the cut is chosen and before the push, so that they see
        // the run and not the preparation. The queued answer stands in for the user's choice in
        // the file dialog.
        caption_log log(w->action_button());
        show_count bar(w->progress()->widget());
        answers.open_answers.push_back({book});
        w->action_button()->push();
        EXPECT_EQ(log.captions(), "Reading PDF | Reading page sizes. | Ordering pages. | Writing imposed PDF | "
                                  "Saddle Stitch to Perfect")
            << "cut " << c.cut;
        EXPECT_EQ(bar.shown > 0, c.progress_shown) << "cut " << c.cut;
        w->close();
        flush();
    }
}

// A file written by the vertical cut hides its bar again also while a script is recorded;
// one refused for its page sizes leaves it as it stood.
TEST_F(SsPerfectWindow, AWrittenFileHidesTheBarInEveryMode)
{
    const QString book = booklet("book.pdf", 8);
    // The second page is 500 points square and the first has the default size, so the writer
    // refuses this file for its mixed sizes.
    const QString mixed = centre_pin_test::make_book(path("mixed.pdf"), {{}, {500, 500}});
    // The stream is opened ahead of the loop because the cases in mode "n" record into it. It
    // stays open across the four windows and is closed at the end.
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    // The last two cases differ in the mode alone: the refused file leaves the bar hidden in the
    // ordinary mode "" and showing in the recording mode "n". The written book hides it in both.
    const struct {
        const char* mode;
        QString file;
        bool shown_after;
    } cases[] = {{"", book, false}, {"n", book, false}, {"", mixed, false}, {"n", mixed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.file.toStdString());
        core::script_mode = c.mode;
        auto* w = open<pagetools::ss_perfect>();
        w->hor_ver(1)->set_value(true);
        w->action_button_DropObject({c.file});
        EXPECT_EQ(w->progress()->widget()->isVisible(), c.shown_after);
        w->close();
        flush();
    }
    // The mode is shared by the whole program, so leaving "n" here would make later windows record
    // too.
    core::script_mode = "";
    core::script_file_out->close();
}

TEST_F(SsPerfectWindow, RecordsItsStepAndReplaysIt)
{
    const QString book = booklet("book.pdf", 8);
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<pagetools::ss_perfect>();
    w->ss_or_perfect(1)->set_value(true);
    w->ex_pages()->set_text("1x8");
    w->action_button_DropObject({book});
    // The stream is closed before the file is read back, so that the recorded lines are on disk.
    ASSERT_TRUE(core::script_file_out->close());
    // A group of choices is recorded as one 0 or 1 per member, so "0,1" means the second is
    // chosen. last_rotate is 0 because the vertical cut, which would tick it, was not chosen in
    // this run.
    const std::string line = "ss_or_perfect~0,1|ex_pages~1x8|hor_ver~1,0|last_rotate~0";
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()), "ss_perfect\r\n" + line + "\r\n");
    // The document ID is left out of the comparison, since it may differ between two writes of the
    // same pages.
    const std::string recorded = vexa_test::read_pdf_without_id(path("book_imposed_perfect.pdf").toStdString());
    ASSERT_FALSE(recorded.empty());
    w->close();
    flush();

    core::script_mode = "";
    // With the recorded output gone, the file compared at the end can have come from the replay
    // alone.
    QFile::remove(path("book_imposed_perfect.pdf"));
    replay(QString::fromStdString(line));
    core::input_files = {book};
    ui::timer::time_scale = 0.1;
    // The replay finishes after open() has returned, which leaves time to read the controls first.
    // The window closes itself and may be deleted, so a QPointer is used: it turns null where a
    // plain pointer would dangle. Afterwards input_files names the output in place of the book.
    QPointer<pagetools::ss_perfect> r = open<pagetools::ss_perfect>();
    EXPECT_TRUE(r->ss_or_perfect(1)->value());
    EXPECT_EQ(r->ex_pages()->text(), "1x8");
    ASSERT_TRUE(wait_until([&] { return r.isNull() || r->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("book_imposed_perfect.pdf")});
    EXPECT_EQ(vexa_test::read_pdf_without_id(path("book_imposed_perfect.pdf").toStdString()), recorded);
}

// A replayed line applies its items in their order, whatever the letter case of its keys,
// with script variables taken at replay time.
TEST_F(SsPerfectWindow, AReplayedLineSetsTheControlsInItsOwnOrder)
{
    core::script_var_names = {"sections"};
    core::script_var_values = {"2x8"};
    // Order decides three of these rows. "ex_pages~1x8|ss_or_perfect~0,1" ends with no sections,
    // because the later choice empties the field. "hor_ver~0,1" alone ends ticked, because the
    // vertical cut ticks the box, while a following "last_rotate~0" takes the tick away again. A
    // variable without a value, {nothing}, becomes empty text.
    const struct {
        const char* line;
        bool sewn, vertical, ticked;
        const char* sections;
    } cases[] = {
        {"ss_or_perfect~0,1|ex_pages~8x16,1x8|hor_ver~0,1|last_rotate~1", true, true, true, "8x16,1x8"},
        {"ss_or_perfect~0,1|ex_pages~1x8|hor_ver~0,1|last_rotate~0", true, true, false, "1x8"},
        {"SS_OR_PERFECT~0,1|Ex_Pages~1x8|HOR_VER~0,1|Last_Rotate~0", true, true, false, "1x8"},
        {"ss_or_perfect~0,1|ex_pages~{sections}", true, false, false, "2x8"},
        {"ss_or_perfect~0,1|ex_pages~{nothing}", true, false, false, ""},
        {"ex_pages~1x8|ss_or_perfect~0,1", true, false, false, ""},
        {"hor_ver~0,1", false, true, true, ""},
        {"", false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        replay(c.line);
        auto* w = open<pagetools::ss_perfect>();
        EXPECT_EQ(w->ss_or_perfect(1)->value(), c.sewn);
        EXPECT_EQ(w->ss_or_perfect(0)->value(), !c.sewn);
        EXPECT_EQ(w->hor_ver(1)->value(), c.vertical);
        EXPECT_EQ(w->hor_ver(0)->value(), !c.vertical);
        EXPECT_EQ(w->last_rotate()->value(), c.ticked);
        EXPECT_EQ(w->last_rotate()->widget()->isVisible(), c.vertical);
        EXPECT_EQ(w->ex_pages()->text(), c.sections);
        w->close();
        flush();
    }
    core::script_mode = "";
    core::script_var_names.clear();
    core::script_var_values.clear();
}

// Each split by its own name, on the window's one instance: the file beside the input, the
// order list, and every input page's size and turn as shown.
TEST_F(SsPerfectWindow, EachSplitWritesTheFileAndKeepsWhatItRead)
{
    using centre_pin_test::a5_h;
    using centre_pin_test::a5_w;
    using pagetools::ss_perfect;
    const QString three = centre_pin_test::make_book(path("three.pdf"), {{}, {a5_w, a5_h, 90}, {}});
    ss_perfect* w = pagetools::ss_perfect_instance();
    keep(w);
    EXPECT_EQ(pagetools::ss_perfect_instance(), w) << "one window at a time";
    // Three sides give six halves, listed side by side in pairs. For the horizontal cut they hold
    // pages 6 and 1, 2 and 5, 4 and 3; for the vertical cut the two pages of each pair change
    // places. The expected size is the side halved in width or in height.
    const struct {
        bool (ss_perfect::*split)();
        int cut; // hor_ver member the pairing follows
        std::vector<qint64> order;
        double width, height;
    } cases[] = {
        {&ss_perfect::split_objects_hor, 0, {6, 1, 2, 5, 4, 3}, a5_w / 2, a5_h},
        {&ss_perfect::split_objects_ver, 1, {1, 6, 5, 2, 3, 4}, a5_w, a5_h / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        w->hor_ver(c.cut)->set_value(true);
        // A drop would set the input; here the split is called directly, so the test has to do it.
        w->pdf_in = three;
        ASSERT_TRUE((w->*c.split)());
        EXPECT_EQ(w->pdf_out, path("three_perfect.pdf"));
        EXPECT_EQ(w->ipage, c.order);
        // Page numbers index these lists directly: entry 0 is a filler, and the 90 belongs to page
        // 2.
        EXPECT_EQ(w->p_r, (std::vector<qint64>{0, 0, 90, 0}));
        ASSERT_EQ(w->p_w.size(), 4u);
        ASSERT_EQ(w->p_h.size(), 4u);
        EXPECT_EQ(w->p_w[0], 0);
        EXPECT_EQ(w->p_h[0], 0);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_NEAR(w->p_w[n], a5_w, 0.01);
            EXPECT_NEAR(w->p_h[n], a5_h, 0.01);
        }
        // Both cases write three_perfect.pdf, so a new reader opens it in each pass. The page size
        // then proves that the second split replaced the first one's file.
        engine::pdf_engine reader;
        ASSERT_GE(reader.open_import_file(w->pdf_out.toStdString()), 0);
        ASSERT_EQ(reader.in_page_count(), 6);
        const auto box = reader.in_box(1, engine::box_kind::media);
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->width(), c.width, 0.01);
        EXPECT_NEAR(box->height(), c.height, 0.01);
    }
}

TEST_F(SsPerfectWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    // The script word is the same one that heads a recorded step, so a recorded script finds its
    // tool by it.
    expect_start_button_and_script_word_open<pagetools::ss_perfect>(pagetools::register_ss_perfect_tool,
                                                                    "ss_perfect");
}

} // namespace

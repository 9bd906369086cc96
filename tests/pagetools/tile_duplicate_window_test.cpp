// The Tile Pages and Duplicate Page windows: opening, presets and Switch, runs with
// their summaries, recording and replaying their steps, HELP and the start button.
#include <QFile>
#include <QPointer>
#include <QProgressBar>

#include "page_tool_fixtures.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "pagetools/duplicate/duplicate_window.h"
#include "pagetools/tile/tile_window.h"

namespace {

using namespace pagetools_test;

// Common base of the duplicate and tile tests. It adds a recording run to the inherited fixture,
// so that both tools' steps can be compared as text and then replayed.
class WindowTest : public built_in_sizes_test {
protected:
    // What a recording run wrote.
    QString recorded_after_drop(toolkit::tool_window* w, const QString& input)
    {
        // The stream has to be open before the mode is set to "n", since the drop writes its step
        // into it. It is closed before the file is read, and the mode is cleared so that whatever
        // the test does next is not recorded. The text returned holds the script word on one line
        // and the step on the next, both ending in CR LF.
        core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
        core::script_mode = "n";
        w->action_button_DropObject({input});
        EXPECT_TRUE(core::script_file_out->close());
        core::script_mode.clear();
        return QString::fromStdString(vexa_test::read_file(path("rec.sts").toStdString()));
    }
};

// ---- duplicate ----------------------------------------------------------------------

class DuplicateWindow : public WindowTest {};

// Adding 0.5 before the cast rounds to the nearest whole point, so 209.99 and 210.01 both read as
// 210. The widths can then be compared exactly and serve as page labels.
std::vector<int> widths(const QString& output)
{
    std::vector<int> w;
    for (const page_info& p : read_pages(output))
        w.push_back(static_cast<int>(p.media_width + 0.5));
    return w;
}

// The three widths differ, so the widths of an output tell which input page stands where and how
// often.
QString three_sizes(const QString& file)
{
    return make_pdf(file,
                    {{.width = 200, .height = 300}, {.width = 210, .height = 310}, {.width = 220, .height = 320}});
}

TEST_F(DuplicateWindow, OpensWithTwoCopiesOfEveryPage)
{
    // The delimiters are a program-wide value. Emptying them first proves that opening the window
    // fills them in.
    core::pdf_delimiters.clear();
    auto* w = open<pagetools::duplicate>();
    EXPECT_EQ(core::pdf_delimiters, "</> \n\r") << "the program's PDF reading delimiters";
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Duplicate Page");
    EXPECT_EQ(w->times()->text(), "2");
    EXPECT_EQ(w->pg_no()->text(), "");
    EXPECT_FALSE(w->page_wise()->value());
    EXPECT_FALSE(w->delete_others()->value());
    EXPECT_TRUE(w->delete_others()->isEnabled()) << "the page list starts empty, so it has not changed";
    EXPECT_EQ(w->action_button()->text(), "Duplicate Pages");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_FALSE(w->script_button()->isVisible());
    EXPECT_EQ(help_title(w, "help_duplicate"), "DUPLICATE - Help");
}

// The window's write_pdf is the set-wise writer: two copies of every page, page by page.
TEST_F(DuplicateWindow, WritePdfDuplicatesTheInputBeingProcessed)
{
    const QString input = make_pdf(path("two.pdf"),
                                   {{.width = 595.28, .height = 841.89}, {.width = 595.28, .height = 841.89}});
    auto* w = open<pagetools::duplicate>();
    // The input is set on the window as well as passed in the list, because no drop has run to set
    // it. Two pages at the opening count of two copies make the four pages expected.
    w->pdf_in = input;
    toolkit::reporter report;
    const toolkit::write_result r = w->write_pdf(report, {input});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(read_pages(r.output).size(), 4u);
}

TEST_F(DuplicateWindow, ChangingThePageListUnticksDeleteOtherPages)
{
    // The steps build on each other: a page list is typed first, then the tick is set, and the
    // next change of the list takes it away. An emptied list disables the box, unlike the
    // untouched empty list at opening. A script must therefore give pg_no before delete_others.
    auto* w = open<pagetools::duplicate>();
    w->pg_no()->set_text("2");
    EXPECT_TRUE(w->delete_others()->isEnabled());
    w->delete_others()->set_value(true);
    w->pg_no()->set_text("2,3");
    EXPECT_FALSE(w->delete_others()->value());
    w->pg_no()->set_text("");
    EXPECT_FALSE(w->delete_others()->isEnabled());
}

// A click into "times" or the page list selects its whole text, as Tab does.
TEST_F(DuplicateWindow, AClickIntoTimesOrThePageListSelectsItsText)
{
    auto* w = open<pagetools::duplicate>();
    vexa_test::expect_focus_selects_all(w->frame(), {w->times(), w->pg_no()}, "1-3");
}

// The focus of either field reaches the one handler, by name, which selects the text of
// the field that took the focus; Page Wise has a handler that changes nothing on the form.
TEST_F(DuplicateWindow, TheFieldsFocusAndPageWiseAnswerThroughTheirNamedHandlers)
{
    auto* w = open<pagetools::duplicate>();
    // Each field is paired with its own named handler, so that the handler can be called directly
    // and then reached through the field's focus callback.
    const std::pair<ui::text_field*, void (pagetools::duplicate::*)(ui::text_field*)> fields[] = {
        {w->times(), &pagetools::duplicate::times_GotFocus},
        {w->pg_no(), &pagetools::duplicate::pg_no_GotFocus},
    };
    for (const auto& [field, member] : fields) {
        field->set_text("1-3");
        // The selection is dropped before both calls; otherwise one left from setting the text or
        // from the first call would hide a handler that does nothing.
        field->deselect();
        (w->*member)(field);
        EXPECT_EQ(field->selectedText(), "1-3") << field->name().toStdString();
        field->deselect();
        field->on_got_focus();
        EXPECT_EQ(field->selectedText(), "1-3") << field->name().toStdString() << " through its focus";
    }
    // The callback is checked first, then the box is set and the handler is also called by name.
    // "1-3" is still in the times field from the loop above, and the tick was set after the page
    // list last changed, so a lost value could come from Page Wise alone.
    ASSERT_TRUE(w->page_wise()->on_action);
    w->delete_others()->set_value(true);
    w->page_wise()->set_value(true);
    w->page_wise_Action();
    EXPECT_EQ(w->times()->text(), "1-3");
    EXPECT_TRUE(w->delete_others()->value());
}

TEST_F(DuplicateWindow, ADropRunsTheWriterAndSaysWhatWasMade)
{
    const QString ps = three_sizes(path("ps.pdf"));
    const QString qs = three_sizes(path("qs.pdf"));
    auto* w = open<pagetools::duplicate>();
    // The count is cut to a whole number for the copies but shown as typed: 2.9 gives two copies
    // of each page, while the message says 2.9. With Page Wise on, the copies stand next to each
    // other, as 200, 200, 210, 210, 220, 220.
    w->times()->set_text("2.9");
    w->page_wise()->set_value(true);
    w->action_button_DropObject({ps});
    EXPECT_EQ(answers.messages(), QStringList{"ps_duplicated.pdf file created with page duplicated 2.9 times."})
        << "the count as typed";
    EXPECT_EQ(widths(path("ps_duplicated.pdf")), (std::vector<int>{200, 200, 210, 210, 220, 220}));
    EXPECT_EQ(w->action_button()->text(), "Duplicate Pages");
    EXPECT_FALSE(w->progress()->isVisible());

    w->action_button_DropObject({ps, qs});
    EXPECT_EQ(answers.messages().last(), "Pages duplicated from 2 files.");

    // A count below 1 would leave no page to write, so the run is refused before the earlier
    // output is touched. Its six pages, three times two, are still there afterwards.
    w->times()->set_text("-3");
    w->page_wise()->set_value(false);
    w->action_button_DropObject({ps});
    EXPECT_EQ(answers.messages().last(),
              "No page of ps.pdf would be written: the number of times is -3; type 1 or more.");
    EXPECT_EQ(widths(path("ps_duplicated.pdf")).size(), 6u) << "the refused run left the old output";
}

// Page by page the bar counts the input's pages; repeating the set shows no bar.
TEST_F(DuplicateWindow, OnlyThePageWiseRunShowsItsProgressOverTheInputPages)
{
    const QString ps = three_sizes(path("ps.pdf"));
    const struct {
        bool page_wise;
        bool shown;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        auto* w = open<pagetools::duplicate>();
        w->times()->set_text("2");
        w->page_wise()->set_value(c.page_wise);
        show_count bar(w->progress()->widget());
        // The bar's maximum is noted whenever its value rises above zero, which leaves out resets
        // to the start. The lambda holds `maxima` by reference, so the bar must not report after
        // this pass has ended; the window is closed and flushed first.
        QList<int> maxima;
        QObject::connect(w->progress(), &QProgressBar::valueChanged, w->progress(),
                         [&maxima, w](int value) {
            if (value > 0)
                maxima << w->progress()->maximum();
        });
        w->action_button_DropObject({ps});
        EXPECT_EQ(bar.shown > 0, c.shown) << "page wise " << c.page_wise;
        if (c.page_wise) {
            ASSERT_FALSE(maxima.isEmpty());
            EXPECT_EQ(maxima.last(), 3) << "the input's pages, not the six written";
        }
        w->close();
        flush();
    }
}

// The run is summed up only when its last file was written.
TEST_F(DuplicateWindow, TheSummaryComesOnlyWhenTheLastFileWasWritten)
{
    const QString good = three_sizes(path("good.pdf"));
    QFile bad(path("bad.pdf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a PDF file\n");
    bad.close();
    auto* w = open<pagetools::duplicate>();
    // The good file is written, but the bad one comes last, so its refusal is the one message and
    // no summary follows.
    w->action_button_DropObject({good, path("bad.pdf")});
    ASSERT_EQ(answers.messages().size(), 1) << answers.messages().join('|').toStdString();
    EXPECT_FALSE(answers.messages().first().contains("duplicated")) << answers.messages().first().toStdString();
    const qsizetype told = answers.messages().size();
    // In the other order two messages are added: the refusal, then a summary. Though two files
    // were dropped, that summary names the one written, in the wording for a single file.
    w->action_button_DropObject({path("bad.pdf"), good});
    ASSERT_EQ(answers.messages().size(), told + 2);
    EXPECT_EQ(answers.messages().last(), "good_duplicated.pdf file created with page duplicated 2 times.");
}

TEST_F(DuplicateWindow, RecordsItsStepAndAReplayGivesTheSamePages)
{
    const QString ps = three_sizes(path("ps.pdf"));
    auto* w = open<pagetools::duplicate>();
    w->pg_no()->set_text("2");
    // With the other pages deleted, page 2 remains and is written twice, hence the widths 210 and
    // 210. The tick comes after the page list because changing the list would take it away.
    w->delete_others()->set_value(true);
    EXPECT_EQ(recorded_after_drop(w, ps), "duplicate\r\npg_no~2|delete_others~1|times~2|page_wise~0\r\n");
    EXPECT_EQ(widths(path("ps_duplicated.pdf")), (std::vector<int>{210, 210}));
    w->close();
    flush();

    // The first output is removed so that the pages read at the end must come from the replay.
    QFile::remove(path("ps_duplicated.pdf"));
    replay("pg_no~2|delete_others~1|times~2|page_wise~0");
    core::input_files = {ps};
    ui::timer::time_scale = 0.1;
    // The window closes itself when the replay is done, so it is held by a QPointer that turns
    // null if it is deleted. The message count of 1 below is the summary of the recording run; the
    // replay adds none.
    QPointer<pagetools::duplicate> r = open<pagetools::duplicate>();
    EXPECT_EQ(r->pg_no()->text(), "2");
    EXPECT_TRUE(r->delete_others()->value()) << "the tick is applied after the page list unticked it";
    ASSERT_TRUE(wait_until([&] { return r.isNull() || r->is_closed(); }));
    EXPECT_EQ(answers.messages().size(), 1) << "a replay shows no summary";
    EXPECT_EQ(core::input_files, QStringList{path("ps_duplicated.pdf")});
    EXPECT_EQ(widths(path("ps_duplicated.pdf")), (std::vector<int>{210, 210}));
}

TEST_F(DuplicateWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    expect_start_button_and_script_word_open<pagetools::duplicate>(pagetools::register_duplicate_tool, "duplicate");
}

// ---- tile ---------------------------------------------------------------------------

class TileWindow : public WindowTest {};

TEST_F(TileWindow, OpensWithTheBuiltInSizesWhenThereIsNoPreset)
{
    auto* w = open<pagetools::tile>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Tile Pages");
    // An empty preset menu is the condition for the sizes below: with no preset to apply, the
    // window falls back on its built-in ones.
    EXPECT_EQ(w->set_names()->row_count(), 0);
    EXPECT_EQ(w->sh_wd()->text(), "320.00");
    EXPECT_EQ(w->sh_ht()->text(), "475.00");
    EXPECT_EQ(w->prt_wd()->text(), "315.00");
    EXPECT_EQ(w->prt_ht()->text(), "450.00");
    EXPECT_EQ(w->overlap()->text(), "10.00");
    EXPECT_EQ(w->info_space()->text(), "");
    EXPECT_FALSE(w->duplex()->value());
    EXPECT_TRUE(w->auto_rotate()->value());
    for (int i = 0; i <= 2; ++i)
        EXPECT_EQ(w->unit_label(i)->text(), "mm");
    // The unit labels are numbered 0 to 2, and an index past the last gives null.
    EXPECT_EQ(w->unit_label(3), nullptr);
    EXPECT_EQ(w->action_button()->text(), "Tile Pages");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_FALSE(w->script_button()->isVisible());
    EXPECT_EQ(help_title(w, "help_tile"), "TILE - Help");
}

// Tab moves from the overlap through the sizes, the preset, "Duplex", "Auto Rotate" and the
// info space; the drop button and "Switch" take no focus.
TEST_F(TileWindow, TabMovesThroughThePanelInItsOrder)
{
    auto* w = open<pagetools::tile>();
    // The names are listed in the expected Tab order, which runs differently from the order of the
    // recorded step. A control added to the panel needs its place in this list.
    std::vector<QWidget*> order;
    for (const char* name :
         {"overlap", "prt_ht", "prt_wd", "sh_ht", "sh_wd", "set_names", "duplex", "auto_rotate", "info_space"})
        order.push_back(w->find<QWidget>(name));
    pagetools_test::expect_focus_order(order);
    for (const char* name : {"action_button", "BevelButton1"})
        EXPECT_EQ(w->find<QWidget>(name)->focusPolicy(), Qt::NoFocus) << name;
}

TEST_F(TileWindow, APresetSetsTheSizesAndTheOverlapAndSwitchTurnsThem)
{
    // Names and settings are matched by position and must be in place before the window opens,
    // since opening applies the first preset. A setting is a run of name:key:value entries,
    // separated by CR or by LF. "Half" is given in centimetres, so its 25 shows as 250.00 in a
    // window set to millimetres.
    core::sheet_names = {"SRA3", "Half"};
    core::sheet_settings = {"SRA3:pref_unit:mm\rSRA3:sh_wd:320\rSRA3:sh_ht:450\rSRA3:prt_wd:310\rSRA3:prt_ht:440",
                            "Half:pref_unit:cm\nHalf:sh_wd:25\nHalf:sh_ht:35"};
    auto* w = open<pagetools::tile>();
    EXPECT_EQ(w->set_names()->row_count(), 2);
    EXPECT_EQ(w->set_names()->list_index(), 0);
    EXPECT_EQ(w->sh_wd()->text(), "320.00");
    EXPECT_EQ(w->prt_ht()->text(), "440.00");
    // Two values are changed by hand to tell them apart: choosing a preset puts the overlap back
    // to 10.00, though neither preset names it, and leaves the info space alone.
    w->overlap()->set_text("4");
    w->info_space()->set_text("6");
    w->set_names()->set_list_index(1);
    EXPECT_EQ(w->sh_wd()->text(), "250.00");
    EXPECT_EQ(w->sh_ht()->text(), "350.00");
    EXPECT_EQ(w->prt_wd()->text(), "310.00") << "a size the preset does not name stays";
    EXPECT_EQ(w->overlap()->text(), "10.00");
    EXPECT_EQ(w->info_space()->text(), "6");

    // The button's press reaches its handler, which switches.
    w->bevel_button("BevelButton1")->push();
    // Switch swaps width and height in both pairs: the sheet goes from 250 x 350 to 350 x 250 and
    // the print area from 310 x 440 to 440 x 310. A second call brings the first values back.
    EXPECT_EQ(w->sh_wd()->text(), "350.00");
    EXPECT_EQ(w->sh_ht()->text(), "250.00");
    EXPECT_EQ(w->prt_wd()->text(), "440.00");
    EXPECT_EQ(w->prt_ht()->text(), "310.00");
    w->BevelButton1_Action();
    EXPECT_EQ(w->sh_wd()->text(), "250.00");
    EXPECT_EQ(w->prt_wd()->text(), "310.00");
    // The menu's change handler applies the preset chosen.
    w->sh_wd()->set_text("1");
    // The same preset is still chosen, so this shows that the handler applies it again and
    // overwrites a size typed since.
    w->set_names_Change();
    EXPECT_EQ(w->sh_wd()->text(), "250.00");
}

// A2 onto A4 as the press shop would set it up: the sizes typed in millimetres.
void a4_sheet(pagetools::tile* w)
{
    // The sheet is A4 upright with a print area of 190 x 277, and both the overlap and the info
    // space are 10. The tests' sheet counts depend on these numbers.
    w->sh_wd()->set_text("210");
    w->sh_ht()->set_text("297");
    w->prt_wd()->set_text("190");
    w->prt_ht()->set_text("277");
    w->overlap()->set_text("10");
    w->info_space()->set_text("10");
}

TEST_F(TileWindow, ADropTilesThePosterAndRefusesAnOverlapAsLargeAsTheTile)
{
    const QString poster = make_pdf(path("poster.pdf"), {{.width = 1190.55, .height = 1683.78}});
    auto* w = open<pagetools::tile>();
    a4_sheet(w);
    w->action_button_DropObject({poster});
    EXPECT_EQ(answers.messages(), QStringList{"Tiled poster_tile.pdf file created."});
    const auto sheets = read_pages(path("poster_tile.pdf"));
    // The poster is 420 x 594 mm. Upright tiles with a 10 mm overlap would need 3 x 3 = 9 sheets,
    // turned ones 2 x 4 = 8, whichever side the info space is taken from. Auto Rotate is on from
    // the start, and the first sheet's width of 841.89 points shows that it is turned.
    ASSERT_EQ(sheets.size(), 8u);
    EXPECT_NEAR(sheets[0].media_width, 841.89, 0.01);
    EXPECT_EQ(w->action_button()->text(), "Tiled Pages");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_EQ(w->pdf_file()->text(), "");

    // Without the earlier output, the missing file at the end proves that the refused run wrote
    // nothing.
    QFile::remove(path("poster_tile.pdf"));
    // The tile is the print area less the info space, here 190 - 10 = 180 across. An overlap of
    // 190 would move each next tile by -10, so the poster could not be covered.
    w->overlap()->set_text("190");
    w->action_button_DropObject({poster});
    EXPECT_EQ(answers.messages().last(),
              "The overlap must be smaller than the tile (the print area less the info space).");
    EXPECT_FALSE(QFile::exists(path("poster_tile.pdf")));
}

// The window's write_pdf tiles the input being processed with the window's choices.
TEST_F(TileWindow, WritePdfTilesTheInputBeingProcessed)
{
    const QString poster = make_pdf(path("poster.pdf"), {{.width = 1190.55, .height = 1683.78}});
    auto* w = open<pagetools::tile>();
    a4_sheet(w);
    // As no drop has run, the input is set by hand. The tiling then leaves its measurements on the
    // window, in points and indexed by page number, which is why one page gives lists of two
    // entries.
    w->pdf_in = poster;
    toolkit::reporter report;
    const toolkit::write_result r = w->write_pdf(report, {poster});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(read_pages(r.output).size(), 8u);
    // The window keeps the page sizes the tiling measured, entry 0 a placeholder.
    EXPECT_EQ(w->p_w, (std::vector<double>{0, 1190.55}));
    EXPECT_EQ(w->p_h, (std::vector<double>{0, 1683.78}));
    EXPECT_EQ(w->p_r, (std::vector<double>{0, 0}));
}

// The tiling tells no stages of its own: the button shows only its resting captions, and
// the progress bar stays hidden throughout.
TEST_F(TileWindow, ARunShowsNoStagesAndNoProgress)
{
    const QString poster = make_pdf(path("poster.pdf"), {{.width = 1190.55, .height = 1683.78}});
    auto* w = open<pagetools::tile>();
    a4_sheet(w);
    // The log is split again below and compared caption by caption. An empty log would split into
    // one empty text and fail, so the test also proves that the caption was set at least once
    // during the run.
    caption_log log(w->action_button());
    show_count bar(w->progress()->widget());
    w->action_button_DropObject({poster});
    EXPECT_EQ(answers.messages(), QStringList{"Tiled poster_tile.pdf file created."});
    // The button rests on "Tiled Pages" once the file is tiled, also while the run's
    // message is shown.
    for (const QString& caption : QString::fromStdString(log.captions()).split(" | "))
        EXPECT_EQ(caption, "Tiled Pages");
    EXPECT_EQ(bar.shown, 0);
}

// The six lengths are plain length fields: a length typed with a minus counts as its size.
TEST_F(TileWindow, ALengthTypedWithAMinusCountsAsItsSize)
{
    const QString poster = make_pdf(path("poster.pdf"), {{.width = 1190.55, .height = 1683.78}});
    auto* w = open<pagetools::tile>();
    a4_sheet(w);
    w->overlap()->set_text("10");
    w->action_button_DropObject({poster});
    const auto plain = read_pages(path("poster_tile.pdf"));
    // The first output is removed, so the pages compared below can have come from the second run
    // alone.
    QFile::remove(path("poster_tile.pdf"));
    // Three of the six fields get a minus: the overlap, one sheet size and one print size. An
    // overlap really taken as -10 would leave gaps between the tiles, so equal sheet counts and
    // sizes show that the sign is dropped.
    for (ui::text_field* f : {w->overlap(), w->sh_wd(), w->prt_ht()})
        f->set_text("-" + f->text());
    w->action_button_DropObject({poster});
    EXPECT_EQ(answers.messages().last(), "Tiled poster_tile.pdf file created.");
    const auto signed_pages = read_pages(path("poster_tile.pdf"));
    ASSERT_EQ(signed_pages.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_NEAR(signed_pages[i].media_width, plain[i].media_width, 0.01) << i;
        EXPECT_NEAR(signed_pages[i].media_height, plain[i].media_height, 0.01) << i;
    }
    // The six fields must have a measure attached, and it must not be a measure_n. The null check
    // comes first because a dynamic_cast of a null pointer also gives null and would let a field
    // without a measure pass.
    for (ui::text_field* f : {w->sh_wd(), w->sh_ht(), w->prt_wd(), w->prt_ht(), w->overlap(), w->info_space()}) {
        ASSERT_NE(core::measure::of(f), nullptr) << f->objectName().toStdString();
        EXPECT_EQ(dynamic_cast<core::measure_n*>(core::measure::of(f)), nullptr) << f->objectName().toStdString();
    }
}

// The run is summed up only when its last file was tiled; a file with nothing to tile
// tells why.
TEST_F(TileWindow, TheSummaryComesOnlyWhenTheLastFileWasTiled)
{
    const QString poster = make_pdf(path("poster.pdf"), {{.width = 1190.55, .height = 1683.78}});
    // A page of 100 points is about 35 mm wide and high, well inside the print area of 190 x 277
    // mm.
    const QString small = make_pdf(path("small.pdf"), {{.width = 100, .height = 100}});
    const QString nothing = "No page of small.pdf is larger than the print area: there is nothing to tile.";
    struct run_case {
        QStringList files;
        QStringList messages;
    };
    auto* w = open<pagetools::tile>();
    a4_sheet(w);
    // When the small file comes last, its refusal is the one message, although the poster before
    // it was tiled. When it comes first, the refusal is followed by the poster's summary.
    for (const run_case& c : {run_case{{poster, small}, {nothing}},
                              run_case{{small, poster}, {nothing, "Tiled poster_tile.pdf file created."}}}) {
        // One window serves both cases and the messages add up, so each case compares just those
        // added since this count.
        const qsizetype told = answers.messages().size();
        w->action_button_DropObject(c.files);
        EXPECT_EQ(answers.messages().mid(told), c.messages) << c.files.join(' ').toStdString();
    }
}

TEST_F(TileWindow, RecordsLengthsWithTheirUnitSoAReplayUnderInchesGivesTheSameSheets)
{
    const QString poster = make_pdf(path("poster.pdf"), {{.width = 1190.55, .height = 1683.78}});
    auto* w = open<pagetools::tile>();
    a4_sheet(w);
    // The preset is recorded as -1 because none is chosen, and the lengths carry "mm", so the line
    // does not depend on the unit in use when it is replayed.
    EXPECT_EQ(recorded_after_drop(w, poster).toStdString(),
              "tile\r\nset_names~-1|sh_wd~210mm|sh_ht~297mm|prt_wd~190mm|prt_ht~277mm|overlap~10mm|info_space~10mm|"
              "duplex~0|auto_rotate~1\r\n");
    w->close();
    flush();
    // Renaming keeps the recorded sheets for comparison and frees the output name, so that the
    // replay has to write its own file.
    QFile::rename(path("poster_tile.pdf"), path("recorded.pdf"));

    // The unit has to change before the window opens, since the replayed lengths are converted
    // into it: 210 / 25.4 = 8.267716535433 inches. Two decimals would not do, as 8.27 inches is
    // 210.058 mm.
    core::pref_unit = "in";
    replay("set_names~-1|sh_wd~210mm|sh_ht~297mm|prt_wd~190mm|prt_ht~277mm|overlap~10mm|info_space~10mm|duplex~0|"
           "auto_rotate~1");
    core::input_files = {poster};
    ui::timer::time_scale = 0.1;
    QPointer<pagetools::tile> r = open<pagetools::tile>();
    EXPECT_EQ(r->sh_wd()->text(), "8.267716535433") << "the recorded 210 mm itself";
    ASSERT_TRUE(wait_until([&] { return r.isNull() || r->is_closed(); }));
    EXPECT_EQ(core::input_files, QStringList{path("poster_tile.pdf")});
    const auto recorded = read_pages(path("recorded.pdf")), replayed = read_pages(path("poster_tile.pdf"));
    ASSERT_EQ(replayed.size(), recorded.size());
    EXPECT_NEAR(replayed[0].media_width, recorded[0].media_width, 0.5);
    EXPECT_NEAR(replayed[0].media_height, recorded[0].media_height, 0.5);
}

TEST_F(TileWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    // The word passed here is the one that heads the tile step recorded above, so the same name
    // opens the window from a script.
    expect_start_button_and_script_word_open<pagetools::tile>(pagetools::register_tile_tool, "tile");
}

} // namespace

// The split window: its opening state, the parts list, the run from the window, the
// script step (recorded and replayed) and "Memory".
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QPointer>
#include <QLineEdit>
#include <QTest>

#include "common/cell_hairlines.h"
#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "ui/check_captions.h"
#include "pagetools/split/split_window.h"
#include "pagetools/split/split_writer.h"
#include "page_tool_fixtures.h"
#include "split_fixtures.h"

namespace {

using pagetools::split;

// Opens real split windows and drives them through their controls. Files, recorded answers and
// script state come from the page tool fixture.
class SplitWindow : public pagetools_test::page_tool_test {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the values below are the ones in force when a test
        // opens the window. Tests that want inches change the unit afterwards, before open().
        page_tool_test::SetUp();
        core::pref_unit = "mm";
        core::copyright_text = "(c) Vexa";
    }

    static QStringList rows(split* w) { return w->part_texts(); }
};

TEST_F(SplitWindow, OpensWithItsStartingStateAndASoundLayout)
{
    core::pref_unit = "in";
    // Scale advice left over from an earlier window. Opening must set both factors to 0, as
    // checked further down, while the page list stays "2,5".
    core::split_scale_h = 87.5;
    core::split_scale_v = 100;
    core::split_scale_pages = "2,5";
    auto* w = open<split>();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Split Pages");
    // "All Pages" reaches past the right edge of its group box with the empty room
    // right of its caption; the caption itself lies inside the box.
    QWidget* all = w->sides(2);
    EXPECT_EQ(QRect(all->mapTo(w->frame(), QPoint(0, 0)), all->size()), QRect(559, 350, 100, 20));
    EXPECT_TRUE(all->parentWidget()->rect().contains(ui::caption_area(*w->sides(2))))
        << "caption right edge " << ui::caption_area(*w->sides(2)).right() << ", box width "
        << all->parentWidget()->width();
    EXPECT_TRUE(w->hor_ver(0)->value());
    EXPECT_TRUE(w->direction(0)->value());
    EXPECT_FALSE(w->direction(1)->value());
    EXPECT_TRUE(w->val_type_button(0)->value());
    EXPECT_TRUE(w->sides(2)->value());
    EXPECT_FALSE(w->pg_no()->isEnabled());
    EXPECT_FALSE(w->ignore_other_pages()->isEnabled());
    EXPECT_TRUE(w->cover()->isEnabled());
    EXPECT_FALSE(w->cover()->value());
    // Two parts of equal share: the rows are proportions, so "1" and "1" halve the page.
    EXPECT_EQ(rows(w), (QStringList{"1", "1"}));
    EXPECT_EQ(w->split_into()->text(), "2");
    EXPECT_EQ(w->olap()->text(), "0");
    EXPECT_EQ(w->margin()->text(), "0");
    EXPECT_EQ(w->font_size()->text(), "10");
    EXPECT_EQ(w->val_type_button(2)->text(), "Value (in)");
    EXPECT_EQ(w->unit_label()->text(), "in");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_FALSE(w->script_button()->isVisible());
    EXPECT_FALSE(w->split_load()->isEnabled()) << "nothing measured";
    EXPECT_EQ(w->copyright_label()->text(), "(c) Vexa");
    EXPECT_EQ(core::split_scale_h, 0);
    EXPECT_EQ(core::split_scale_v, 0);
    EXPECT_EQ(core::split_scale_pages, "2,5");
    // The parts stand at the right of their column: the first row's "1" is drawn in
    // the right half of the cell.
    QApplication::processEvents();
    const QRect cell = w->parts()->visualRect(w->parts()->model()->index(0, 0));
    const QImage shot = w->parts()->viewport()->grab().toImage();
    int leftmost_ink = -1;
    // Goes through the columns from the left and stops at the first one with a dark pixel. The
    // rows next to the cell's top and bottom are skipped so that a grid line is not taken for
    // text. If nothing is dark the value stays -1, which fails the check below instead of passing
    // unseen.
    for (int x = cell.left(); x <= cell.right() && leftmost_ink < 0; ++x)
        for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
            if (qGray(shot.pixel(x, y)) < 100) {
                leftmost_ink = x;
                break;
            }
    EXPECT_GT(leftmost_ink, cell.center().x()) << "the part's text starts at " << leftmost_ink;
    vexa_test::save_screenshot(w->frame(), "split_window");
}

// The chain does not follow the index order: hor_ver(1) comes before hor_ver(0), and sides(3)
// before sides(0). A control moved or added in the window has to be placed in this list too.
TEST_F(SplitWindow, TabLeadsFromTheActionButtonThroughThePageToHelp)
{
    auto* w = open<split>();
    EXPECT_TRUE(w->action_button()->focusPolicy() & Qt::TabFocus);
    vexa_test::expect_focus_order({w->action_button(), w->pdf_file(), w->hor_ver(1), w->hor_ver(0), w->olap(),
                                   w->del_part(), w->add_part(), w->parts(), w->direction(0), w->direction(1),
                                   w->val_type_button(0), w->val_type_button(1), w->val_type_button(2),
                                   w->clear_parts(), w->split_into(), w->pg_no(), w->sides(3), w->sides(0),
                                   w->sides(1), w->sides(2), w->ignore_other_pages(), w->margin(), w->desc(),
                                   w->font_size(), w->cover(), w->total_size(), w->split_load(),
                                   w->help_button(), w->script_button()});
}

TEST_F(SplitWindow, TheValueTypesCountAndButtonsKeepTheListInStep)
{
    auto* w = open<split>();
    // The count is cut to a whole number, so 3.7 gives three rows. The cover choice goes off as
    // well, having been available with two parts.
    w->split_into()->set_text("3.7");
    EXPECT_EQ(rows(w), (QStringList{"1", "1", "1"}));
    EXPECT_FALSE(w->cover()->isEnabled());
    w->split_into()->set_text("abc");
    EXPECT_TRUE(rows(w).isEmpty());
    // Only the leading digits are read and the exponent is not, so this is one part and not a
    // thousand million.
    w->split_into()->set_text("1e9");
    EXPECT_EQ(rows(w).size(), 1) << "the number a text begins with";
    // A count above the limit is lowered to max_parts, which keeps the list at a size the window
    // can show.
    w->split_into()->set_text("5000");
    EXPECT_EQ(rows(w).size(), split::max_parts);

    w->split_into()->set_text("2");
    w->add_part()->push();
    w->parts()->set_cell(2, 0, "-1");
    // The count field follows the list here. Writing "3" into it must not rebuild the rows, as
    // typing a count does, or the "-1" would turn into "1".
    w->parts_CellTextChange(); // the user's edit of the new row
    EXPECT_EQ(w->split_into()->text(), "3");
    EXPECT_EQ(rows(w), (QStringList{"1", "1", "-1"})) << "the edited row is kept";

    // The second type counts in per cent, so the list starts again as two halves. The count field
    // becomes read-only because the number of rows now follows from the list.
    w->val_type_button(1)->set_value(true);
    EXPECT_EQ(rows(w), (QStringList{"50", "50"}));
    EXPECT_TRUE(w->split_into()->isReadOnly());
    EXPECT_TRUE(w->ignore_label()->isVisible());
    w->add_part()->push();
    // The new row takes what is left of 100, and 50 + 50 leave nothing.
    EXPECT_EQ(rows(w).last(), "0");
    EXPECT_FALSE(w->olap()->isVisible()) << "the overlap needs exactly two parts";
    // The sum is taken with signs and "?" adds nothing: 33.3 - 20 = 13.3, which leaves 86.7. The
    // fraction is cut off, not rounded, so the new row shows 86.
    w->parts()->set_cell(0, 0, "33.3");
    w->parts()->set_cell(1, 0, "-20");
    w->parts()->set_cell(2, 0, "?");
    w->add_part()->push();
    EXPECT_EQ(rows(w).last(), "86");
    w->del_part()->push();
    w->del_part()->push();
    EXPECT_EQ(rows(w), (QStringList{"33.3", "-20"}));
    EXPECT_TRUE(w->olap()->isVisible());

    // Lengths have no sensible default, so this type starts with an empty list and an empty count,
    // and "+" adds a rest part instead of a number.
    w->val_type_button(2)->set_value(true);
    EXPECT_TRUE(rows(w).isEmpty());
    EXPECT_EQ(w->split_into()->text(), "");
    w->add_part()->push();
    EXPECT_EQ(rows(w), QStringList{"?"});
    w->clear_parts()->push();
    EXPECT_TRUE(rows(w).isEmpty());
    w->del_part()->push(); // nothing to remove

    // Turning the split direction renames the second direction button and the margin label, and
    // also moves the choice to direction(1), so a test that wants the other order has to set it
    // after this.
    w->hor_ver(1)->set_value(true);
    EXPECT_EQ(w->direction(1)->text(), "T-B");
    EXPECT_TRUE(w->direction(1)->value());
    EXPECT_FALSE(w->direction(0)->value());
    EXPECT_EQ(w->margin_label()->text(), "Side Margin");
    // The two directions behave as a pair: releasing one selects the other, so the window is not
    // left without a direction.
    w->direction(1)->set_value(false);
    EXPECT_TRUE(w->direction(0)->value());
}

// The parts list paints its cells' backgrounds through the window's handler of its name:
// each cell draws its left and top edge and leaves the rest to the list.
TEST_F(SplitWindow, ThePartsListPaintsItsGridThroughItsNamedHandler)
{
    auto* w = open<split>();
    // Checked twice, first through the callback the list really uses and then by calling the
    // window's method directly, so that a callback bound to some other painter would be noticed.
    vexa_test::expect_cell_hairlines(w->parts()->on_cell_background_paint);
    vexa_test::expect_cell_hairlines([w](QPainter& g, int row, int column, const QRect& cell) {
        return w->parts_CellBackgroundPaint(g, row, column, cell);
    });
    EXPECT_FALSE(w->parts()->showGrid()) << "the cells' own lines are the parts list's only grid";
    vexa_test::expect_hairlines_on_every_row(w->parts(), -1);
}

TEST_F(SplitWindow, EachKeystrokeInAPartCellCountsTheRows)
{
    auto* w = open<split>();
    // Gives the text field open in a row, or null when the row is not being edited. The lambda
    // returns a value and can only EXPECT, so the callers ASSERT on the result before they use it.
    const auto typing_into = [w](int row) {
        auto* editor = qobject_cast<QLineEdit*>(w->parts()->indexWidget(w->parts()->model()->index(row, 0)));
        EXPECT_NE(editor, nullptr) << "row " << row << " is open for editing";
        return editor;
    };
    // Value type: "+" opens a "?" row, and the first keystroke sets the count.
    w->val_type_button(2)->set_value(true);
    EXPECT_EQ(w->split_into()->text(), "");
    w->add_part()->push();
    QLineEdit* editor = typing_into(0);
    ASSERT_NE(editor, nullptr);
    // The row opens with "?" in it. Selecting the text first lets the key replace it, otherwise
    // the cell would hold both characters.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_5);
    EXPECT_EQ(w->split_into()->text(), "1") << "before the cell is left";
    EXPECT_EQ(rows(w), (QStringList{"5"}));

    // Parts type: the count catches up with a third row while it is typed, which keeps it.
    w->val_type_button(0)->set_value(true);
    w->add_part()->push();
    editor = typing_into(2);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // A lone minus is not a number yet. It has to survive, because rebuilding the rows at this
    // moment would take the cell away from the user who is about to type "-1".
    QTest::keyClick(editor, Qt::Key_Minus);
    EXPECT_EQ(w->split_into()->text(), "3");
    EXPECT_EQ(rows(w), (QStringList{"1", "1", "-"}));
    EXPECT_FALSE(w->cover()->isEnabled());
}

TEST_F(SplitWindow, PageChoiceAndTheStampedTextsMargin)
{
    auto* w = open<split>();
    // A fixed choice writes its own word into the page field and locks it. Choosing sides(3)
    // empties the field again, so "Odd" is not left behind as if the user had typed it.
    w->sides(0)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "Odd");
    EXPECT_FALSE(w->pg_no()->isEnabled());
    EXPECT_TRUE(w->ignore_other_pages()->isEnabled());
    w->sides(3)->set_value(true);
    EXPECT_EQ(w->pg_no()->text(), "");
    EXPECT_TRUE(w->pg_no()->isEnabled());

    // The margin is still 0 here, which would leave no room for the text, so 5 mm are filled in.
    // Once the user has typed 3, a further change of the text leaves it alone.
    w->desc()->set_text("Job");
    EXPECT_EQ(w->margin()->text(), "5.00");
    w->margin()->set_text("3");
    w->desc()->set_text("Job 2");
    EXPECT_EQ(w->margin()->text(), "3");
    // Text without a size cannot be stamped, so emptying the size empties the text too.
    w->font_size()->set_text("");
    EXPECT_EQ(w->desc()->text(), "");
}

TEST_F(SplitWindow, ARunFromTheButtonSplitsEveryFileAndTellsOnce)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{792, 1224}});
    split_test::make_quarters_pdf(path("b.pdf"), {{595.28, 841.89}});
    auto* w = open<split>();
    w->val_type_button(2)->set_value(true);
    w->add_part()->push();
    // One inch is 72 points. With the unit set to mm, the run rewrites the cell as 25.40.
    w->parts()->set_cell(0, 0, "1in");
    w->add_part()->push();
    // The action button asks for its files at once, so the answer has to be waiting before it is
    // pushed.
    answers.open_answers.push_back({path("a.pdf"), path("b.pdf")});
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"2 split files created."});
    EXPECT_EQ(rows(w), (QStringList{"25.40", "?"})) << "a length with a unit is converted, \"?\" stays";
    const auto a = split_test::page_sizes(path("a_split.pdf"));
    const auto b = split_test::page_sizes(path("b_split.pdf"));
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // The "?" part takes what the first leaves: 792 - 72 = 720 points for the first file and
    // 523.28 for the second. A rest worked out once and reused would give the second file a wrong
    // width.
    EXPECT_NEAR(a[1].width, 792 - 72, 0.02);
    EXPECT_NEAR(b[1].width, 595.28 - 72, 0.02) << "the rest is worked out for each file's pages";
    EXPECT_EQ(w->action_button()->text(), "Split Pages");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_EQ(w->pdf_file()->text(), "");
    // A run by hand leaves the list with the inputs. Under recording or replay, as the later tests
    // show, the outputs take their place for the next step.
    EXPECT_EQ(core::input_files, (QStringList{path("a.pdf"), path("b.pdf")}));
}

// The window's write_pdf splits the input being processed with the window's choices.
TEST_F(SplitWindow, WritePdfSplitsTheInputBeingProcessed)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{792, 1224}, {792, 1224}});
    auto* w = open<split>();
    w->split_into()->set_text("3");
    // Set by hand because no run is started here; in a run the window does this for each file.
    w->pdf_in = path("a.pdf");
    toolkit::reporter report;
    const toolkit::write_result r = w->write_pdf(report, {path("a.pdf")});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.output, path("a_split.pdf"));
    EXPECT_EQ(split_test::page_sizes(r.output).size(), 6u) << "two pages in three parts each";
}

// A run first brings lengths typed with "in", "mm" or "cm" into the preferred unit, and
// only with the Value type; plain numbers, rest parts and "pt" lengths stay as typed. An
// empty list of files runs nothing but the rows are already converted.
TEST_F(SplitWindow, ARunConvertsTypedLengthsOnlyForTheValueType)
{
    core::pref_unit = "in";
    // One entry for each kind of text: 25.4mm and 2.54cm both come to one inch, written "1.00",
    // while the plain number, the two rest parts and the length in points have to come back letter
    // for letter.
    const QStringList typed = {"25.4mm", "12", "?", "-?", "72pt", "2.54cm"};
    struct type_case {
        int button;
        QStringList after;
    };
    const type_case cases[] = {
        {2, {"1.00", "12", "?", "-?", "72pt", "1.00"}},
        {0, typed},
        {1, typed},
    };
    for (const type_case& c : cases) {
        auto* w = open<split>();
        w->val_type_button(c.button)->set_value(true);
        // Comes after the type is chosen, since choosing it fills the list with that type's own
        // starting rows.
        w->parts()->delete_all_rows();
        for (const QString& t : typed)
            w->parts()->add_row({t});
        core::input_files.clear();
        w->do_action();
        EXPECT_EQ(rows(w), c.after) << "type " << c.button;
        // Both "?" and "-?" count as rest parts. The count is expected for all three types, even
        // though only one of them converts lengths.
        EXPECT_EQ(w->nun, 2) << "the rest parts are counted at the start of every run";
        EXPECT_TRUE(answers.messages().isEmpty());
        // The window is closed and its pending events are handled, so the next type begins with a
        // new window and not with this one's rows.
        w->close();
        flush();
    }
}

TEST_F(SplitWindow, AFileThatCannotBeSplitIsToldAndNotPassedOn)
{
    split_test::make_quarters_pdf(path("good.pdf"), {{792, 1224}});
    QFile bad(path("bad.pdf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file exists and can be read but holds no PDF, so the failure comes from opening it as
    // one and not from a missing path.
    bad.write("not a pdf");
    bad.close();
    // Recording is switched on because only then are outputs handed over. That makes the failure
    // visible in input_files: the good file is replaced by its output, while the bad one keeps its
    // own path.
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<split>();
    answers.open_answers.push_back({path("good.pdf"), path("bad.pdf")});
    w->action_button()->push();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].startsWith("Unable to open bad.pdf")) << "no \"created\" after a failure";
    EXPECT_EQ(core::input_files, (QStringList{path("good_split.pdf"), path("bad.pdf")}));
    EXPECT_FALSE(QFile::exists(path("bad_split.pdf")));
}

TEST_F(SplitWindow, RecordingWritesTheStepInItsFixedOrder)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{792, 1224}});
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<split>();
    w->split_into()->set_text("3");
    answers.open_answers.push_back({path("a.pdf")});
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"Split a_split.pdf file created."});
    EXPECT_EQ(core::input_files, QStringList{path("a_split.pdf")});
    EXPECT_EQ(w->action_button()->text(), "Writing split pdfo.") << "the writer's last caption stays";
    EXPECT_TRUE(w->progress()->isVisible()) << "the bar stays at its last value";
    EXPECT_EQ(w->pdf_file()->text(), "a.pdf") << "only by hand is the field emptied";
    // The recorder's file has to be closed before it is read back, so that text still held in its
    // buffer is on disk.
    ASSERT_TRUE(core::script_file_out->close());
    // The step is compared letter for letter, field order and line ends included, because saved
    // scripts depend on this form. Lengths carry their unit, as in "0mm", so that a script means
    // the same under another preferred unit.
    EXPECT_EQ(vexa_test::read_file(path("rec.sts").toStdString()),
              "split\r\nhor_ver~1,0|direction~1,0|val_type_button~1,0,0|parts~1,1,1|cover~0|olap~0mm|"
              "font_size~10|margin~0mm|desc~|sides~0,0,1,0|pg_no~|ignore_other_pages~0\r\n");
}

TEST_F(SplitWindow, AReplayedStepKeepsLeftOutRowsAndRestPartsAndHandsOutputsOn)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{792, 1224}});
    split_test::make_quarters_pdf(path("b.pdf"), {{595.28, 841.89}});
    core::script_var_names = {"t"};
    // The value contains the very sign that separates the fields. It arrives whole only if {t} is
    // filled in after the step has been split into fields; done before, the text would end at
    // "Job".
    core::script_var_values = {"Job|1"};
    replay("hor_ver~1,0|direction~0,1|val_type_button~1,0,0|parts~1,-1,1|cover~0|olap~0|font_size~10|"
           "margin~0|desc~{t}|sides~0,0,1,0|pg_no~|ignore_other_pages~0");
    // The inputs and the timer scale are set before the window opens, as a replayed step starts by
    // itself and asks for no files. The smaller scale shortens the wait.
    core::input_files = {path("a.pdf"), path("b.pdf")};
    ui::timer::time_scale = 0.1;
    // A replayed window closes itself and may be deleted while the test waits. The guarded pointer
    // then turns null, which the wait takes as finished instead of reading freed memory.
    QPointer<split> w = open<split>();
    EXPECT_EQ(rows(w), (QStringList{"1", "-1", "1"}));
    EXPECT_EQ(w->split_into()->text(), "3");
    EXPECT_TRUE(w->direction(1)->value());
    EXPECT_EQ(w->desc()->text(), "Job|1");
    // The step says margin 0, but it also brings a text, so the same 5 mm are filled in as when
    // the text is typed by hand.
    EXPECT_EQ(w->margin()->text(), "5.00");
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_EQ(core::input_files, (QStringList{path("a_split.pdf"), path("b_split.pdf")}));
    EXPECT_EQ(split_test::page_sizes(path("a_split.pdf")).size(), 2u) << "the middle part is left out";
}

TEST_F(SplitWindow, AReplayedValueStepSharesTheRestAsTheSameSettingsDoByHand)
{
    split_test::make_quarters_pdf(path("a.pdf"), {{792, 1224}});
    // The type is named before the parts, which matters since choosing a type empties the list.
    // Fields that are left out keep the window's starting values, and naming hor_ver last does not
    // disturb the rows already set.
    replay("val_type_button~0,0,1|parts~100,?|hor_ver~0,1");
    core::input_files = {path("a.pdf")};
    ui::timer::time_scale = 0.1;
    QPointer<split> w = open<split>();
    EXPECT_EQ(rows(w), (QStringList{"100", "?"}));
    EXPECT_EQ(w->direction(1)->text(), "T-B");
    ASSERT_TRUE(wait_until([&] { return w.isNull() || w->is_closed(); }));
    const auto sizes = split_test::page_sizes(path("a_split.pdf"));
    ASSERT_EQ(sizes.size(), 2u);
    // 100 mm are 283.46 points. The split now runs along the height, so the rest is 1224 - 283.46
    // = 940.54.
    EXPECT_NEAR(sizes[0].height, 283.46, 0.02);
    EXPECT_NEAR(sizes[1].height, 1224 - 283.46, 0.02);
    const split_test::rendered_page first(path("a_split.pdf"), 1);
    // The first piece is the strip cut from the top, from 940.54 upwards. Its point (100, 100) lay
    // at a height of 1040.54 on the whole page, in the upper left quarter, which is blue. Cut from
    // the bottom it would be red.
    EXPECT_EQ(split_test::named(first.at_points(100, 100)), split_test::colour::blue) << "top to bottom";
}

TEST_F(SplitWindow, MemoryTurnsMeasuredLengthsIntoPartsAndLeavesTheScaleAdvice)
{
    // Measured lengths in mm, the negative ones marked for scaling. They are set before the window
    // opens, which is when the button is enabled.
    core::measured_parts_1 = {100, -50, 100, -50};
    auto* w = open<split>();
    EXPECT_TRUE(w->split_load()->isEnabled());
    // Without a total size there is nothing to scale to, so the lengths are taken over with their
    // signs and no message appears.
    w->split_load()->push();
    EXPECT_EQ(rows(w), (QStringList{"100.00", "-50.00", "100.00", "-50.00"}));
    EXPECT_TRUE(answers.messages().isEmpty());

    // The unmarked parts fill 200 of the 400 mm, so the marked ones, 100 mm together, have to
    // cover the other 200: a factor of 200%. The rows lose their minus because these parts are cut
    // as measured and scaled later, as pages 2 and 4.
    w->total_size()->set_text("400");
    w->split_load()->push();
    EXPECT_EQ(rows(w), (QStringList{"100.00", "50.00", "100.00", "50.00"}));
    EXPECT_EQ(w->split_into()->text(), "4");
    EXPECT_EQ(answers.messages(), QStringList{"Please scale pages 2,4 horizontally by 200% after splitting"});
    EXPECT_EQ(core::split_scale_h, 200);
    EXPECT_EQ(core::split_scale_v, 100);
    EXPECT_EQ(core::split_scale_pages, "2,4");

    // Without a marked part there is no page to give advice for. The window asks for a mark and
    // leaves the earlier factors as they were.
    core::measured_parts_1 = {100, 50};
    w->split_load()->push();
    EXPECT_EQ(answers.messages().last(), "Please mark the parts to be scaled with a negative length.");
    EXPECT_EQ(core::split_scale_h, 200) << "nothing is handed over without a marked part";

    // The lengths in measured_parts_1 belong to the other split direction. For this one nothing
    // was measured, so the list is emptied instead of being filled with lengths taken along the
    // wrong side.
    w->hor_ver(1)->set_value(true);
    w->split_load()->push();
    EXPECT_EQ(answers.messages().last(), "No data available");
    EXPECT_TRUE(rows(w).isEmpty());
    EXPECT_TRUE(w->val_type_button(2)->value());
}

} // namespace

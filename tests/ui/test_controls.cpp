// The event rules the program's handlers rely on, kind by kind.
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QUrl>

#include "sample_window.h"
#include "ui/list_columns.h"
#include "ui_test.h"

using controls = ui_test;

TEST_F(controls, check_box_raises_for_code_and_user_changes_never_for_the_same_value)
{
    auto* w = open<sample_window>();
    w->cut_marks()->set_value(true); // already ticked
    EXPECT_EQ(w->count("cut_marks Action"), 0);
    w->cut_marks()->set_value(false);
    EXPECT_EQ(w->count("cut_marks Action"), 1);
    QTest::mouseClick(w->cut_marks(), Qt::LeftButton);
    EXPECT_EQ(w->count("cut_marks Action"), 2);
    EXPECT_TRUE(w->cut_marks()->value());
}

// Qt's combo box selects row 0 when the first row is added and reports
// clearing as a change; the program's menus do neither.
TEST_F(controls, popup_menu_filling_and_clearing_select_and_raise_nothing)
{
    auto* w = open<sample_window>();
    ui::popup_menu* menu = w->units();
    menu->delete_all_rows();
    EXPECT_EQ(menu->list_index(), -1);
    menu->add_row("A4");
    menu->add_row("A3");
    EXPECT_EQ(menu->list_index(), -1) << "adding the first row selects nothing";
    EXPECT_EQ(menu->text(), "");
    EXPECT_EQ(w->count("units Change"), 0);

    menu->set_list_index(1);
    EXPECT_EQ(w->count("units Change"), 1);
    menu->set_list_index(1);
    EXPECT_EQ(w->count("units Change"), 1) << "the row already selected";
    menu->insert_row(0, "Custom");
    EXPECT_EQ(menu->text(), "A3") << "the selection follows its row";
    menu->remove_row(2);
    EXPECT_EQ(menu->list_index(), -1);
    menu->set_list_index(0);
    menu->delete_all_rows();
    EXPECT_EQ(w->count("units Change"), 2);
    EXPECT_EQ(menu->row_count(), 0);
}

// A chosen row longer than the closed menu shows whole in the menu's tooltip; a row
// that fits leaves the tooltip empty, and a tooltip of the window's own stays.
TEST_F(controls, popup_menu_row_too_long_for_the_closed_menu_shows_whole_in_its_tooltip)
{
    auto* w = open<sample_window>();
    ui::popup_menu* menu = w->units();
    const QString formula = "@@count_all{c~tp~ti~ts} of the fields in the record";
    menu->add_row(formula);
    const int long_row = menu->row_count() - 1;
    EXPECT_FALSE(menu->shows_whole(long_row));
    EXPECT_TRUE(menu->shows_whole(0));
    menu->set_list_index(long_row);
    EXPECT_EQ(menu->toolTip(), formula);
    menu->set_list_index(0);
    EXPECT_EQ(menu->toolTip(), QString());
    menu->setToolTip("Change Units to");
    menu->set_list_index(long_row);
    EXPECT_EQ(menu->toolTip(), "Change Units to");
}

TEST_F(controls, popup_menu_user_choice_raises_change)
{
    auto* w = open<sample_window>();
    w->units()->setFocus();
    QTest::keyClick(w->units(), Qt::Key_Down);
    EXPECT_EQ(w->units()->list_index(), 1);
    EXPECT_EQ(w->count("units Change"), 1);
}

TEST_F(controls, radio_set_is_exclusive_and_reselecting_raises_again)
{
    auto* w = open<sample_window>();
    w->sides(2)->set_value(true); // already selected: raised again
    EXPECT_EQ(w->calls.mid(1), QStringList{"sides Action 2"});
    w->sides(0)->set_value(true);
    EXPECT_TRUE(w->sides(0)->value());
    EXPECT_FALSE(w->sides(2)->value());
    EXPECT_EQ(w->calls.last(), "sides Action 0") << "only the newly selected member";
    EXPECT_EQ(w->count("sides Action 2"), 1);
    QTest::mouseClick(w->sides(3), Qt::LeftButton);
    EXPECT_EQ(w->calls.last(), "sides Action 3");
    EXPECT_FALSE(w->sides(0)->value());
}

TEST_F(controls, text_field_raises_for_code_and_typing_never_for_the_same_text)
{
    auto* w = open<sample_window>();
    w->rows()->set_text("2");
    EXPECT_EQ(w->count("rows TextChange"), 0);
    w->rows()->set_text("3");
    EXPECT_EQ(w->count("rows TextChange"), 1);
    w->rows()->setFocus();
    w->rows()->end(false);
    QTest::keyClicks(w->rows(), "4x");
    EXPECT_EQ(w->rows()->text(), "34") << "the key handler refused x";
    EXPECT_EQ(w->count("rows TextChange"), 2);
    EXPECT_EQ(w->count("rows KeyDown x"), 1);
}

// A text too long for its field reads from its start when the program puts it there,
// whether it comes with the window's layout or later.
TEST_F(controls, text_field_shows_the_start_of_a_text_too_long_for_it)
{
    auto* w = open<sample_window>();
    w->show();
    ui::text_field* field = w->rows();
    const QString long_text = "Order No. [order]^[m][co_name]|Address line 1|Address line 2^^^^^^^";
    field->set_text(long_text);
    ASSERT_GT(field->fontMetrics().horizontalAdvance(long_text), field->text_room());
    EXPECT_EQ(field->cursorPosition(), 0) << "the field shows the end of its text";
}

// A text field takes a text of any length, set by code or typed at its end.
TEST_F(controls, text_field_takes_a_text_of_any_length)
{
    auto* w = open<sample_window>();
    ui::text_field* field = w->rows();
    const QString line = QString("1-4,").repeated(10000); // 40,000 characters
    field->set_text(line);
    EXPECT_EQ(field->text().size(), line.size());
    field->end(false);
    QTest::keyClicks(field, "9");
    EXPECT_EQ(field->text(), line + "9");
}

// A field the user cannot type in shows a text too long for it whole in its tooltip;
// one the user types in scrolls instead, and a tooltip of the window's own stays.
TEST_F(controls, text_field_too_short_for_a_text_it_shows_has_the_whole_text_in_its_tooltip)
{
    auto* w = open<sample_window>();
    ui::text_field* field = w->rows();
    const QString long_name = "/home/prepress/Jobs/2026/December/customer with a long name/"
                              "business cards front and back final approved.pdf";
    struct tip_case {
        bool enabled, read_only;
        QString text;
        bool tip;
    };
    const tip_case cases[] = {
        {true, false, long_name, false}, {false, false, long_name, true}, {true, true, long_name, true},
        {false, false, "a.pdf", false},  {true, true, "12", false},
    };
    for (const tip_case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.enabled ? " enabled" : " disabled") + (c.read_only ? " read-only" : ""));
        field->set_text(QString());
        field->setEnabled(c.enabled);
        field->setReadOnly(c.read_only);
        field->set_text(c.text);
        EXPECT_EQ(field->fontMetrics().horizontalAdvance(c.text) > field->text_room(), c.text == long_name);
        EXPECT_EQ(field->toolTip(), c.tip ? c.text : QString());
    }
    // Enabled again, the field takes no tip for its text; a tip of the window's own stays.
    field->setReadOnly(false);
    field->setEnabled(false);
    field->set_text(long_name);
    field->setEnabled(true);
    EXPECT_EQ(field->toolTip(), QString());
    field->setToolTip("1;2");
    field->setEnabled(false);
    EXPECT_EQ(field->toolTip(), "1;2");
}

// QPlainTextEdit reports setting the same text as a change.
TEST_F(controls, text_area_raises_for_code_changes_but_not_for_the_same_text)
{
    auto* w = open<sample_window>();
    w->notes()->set_text("first line");
    EXPECT_EQ(w->count("notes TextChange"), 0);
    w->notes()->set_text("first line\nsecond");
    w->notes()->append_text("!");
    EXPECT_EQ(w->notes()->text(), "first line\nsecond!");
    EXPECT_EQ(w->count("notes TextChange"), 2);
}

// Qt's table reports every item change; the list box raises cell-text change
// for the user's edits only.
TEST_F(controls, list_box_raises_cell_text_change_for_user_edits_only)
{
    auto* w = open<sample_window>();
    w->TabPanel1()->set_value(1);
    ui::list_box* list = w->file_list();
    list->add_row(QStringList{"a.pdf", "4"});
    list->add_row("b.pdf");
    list->set_cell(1, 1, "8");
    EXPECT_EQ(list->cell(1, 1), "8");
    EXPECT_EQ(w->count("file_list CellTextChange 1 1"), 0);

    list->edit_cell(0, 1);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "12");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(list->cell(0, 1), "12");
    EXPECT_EQ(w->count("file_list CellTextChange 0 1"), 1);
}

TEST_F(controls, list_box_clicks_and_selection)
{
    auto* w = open<sample_window>();
    w->TabPanel1()->set_value(1);
    ui::list_box* list = w->file_list();
    list->add_row(QStringList{"a.pdf", "4"});
    list->add_row(QStringList{"b.pdf", "2"});
    EXPECT_EQ(list->list_index(), -1);
    list->set_list_index(1);
    EXPECT_EQ(w->count("file_list Change"), 1);
    list->set_list_index(1);
    EXPECT_EQ(w->count("file_list Change"), 1);

    // A click the handler takes selects nothing; one it leaves selects the row.
    const QPoint second_column = list->visualRect(list->model()->index(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second_column);
    EXPECT_EQ(w->count("file_list CellClick 0 1"), 1);
    EXPECT_EQ(list->list_index(), 1);
    const QPoint first_column = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first_column);
    EXPECT_EQ(w->count("file_list CellClick 0 0"), 1);
    EXPECT_EQ(list->list_index(), 0);
    list->delete_all_rows();
    EXPECT_EQ(list->row_count(), 0);
}

// "*" columns share what the fixed ones leave, so a two-column key/value list
// laid out as "80,*" shows its value column whole inside the box.
TEST_F(controls, list_box_star_widths_fill_the_rest_of_the_box)
{
    auto* w = open<sample_window>();
    w->TabPanel1()->set_value(1);
    ui::list_box* list = w->file_list();
    list->set_column_widths("80,*");
    QApplication::processEvents();
    const int inside = list->viewport()->width();
    EXPECT_EQ(list->columnWidth(0), 80);
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), inside);

    // Fixed widths again: the starred column no longer stretches.
    list->set_column_widths("200,100");
    EXPECT_EQ(list->columnWidth(0), 200);
    EXPECT_EQ(list->columnWidth(1), 100);
}

// A cell too narrow for its text shows its start and its end around an ellipsis and,
// pointed at, its whole text in a tooltip; a cell that shows its text whole has none.
TEST_F(controls, list_box_cell_too_narrow_for_its_text_shows_it_whole_in_a_tooltip)
{
    auto* w = open<sample_window>();
    w->TabPanel1()->set_value(1);
    ui::list_box* list = w->file_list();
    list->set_column_widths("80,*");
    const QString path = "/home/prepress/Jobs/2026/December/customer with a long name/cards final.pdf";
    list->add_row({"cards.pdf", path});
    list->add_row({"business cards front and back.pdf", "/tmp"});
    QApplication::processEvents();
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    EXPECT_FALSE(list->wordWrap());
    EXPECT_EQ(list->full_text_tip(0, 0), QString());
    EXPECT_EQ(list->full_text_tip(0, 1), path);
    EXPECT_EQ(list->full_text_tip(1, 0), "business cards front and back.pdf");
    EXPECT_EQ(list->full_text_tip(1, 1), QString());

    const QRect cell = list->visualRect(list->model()->index(0, 1));
    QHelpEvent pointed(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &pointed);
    EXPECT_EQ(QToolTip::text(), path);
    QToolTip::hideText();
}

TEST_F(controls, label_mouse_down_reports_the_point)
{
    auto* w = open<sample_window>();
    QTest::mouseClick(w->Label41(), Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(w->count("Label41 MouseDown"), 1);
}

TEST_F(controls, slider_and_scroll_bar_raise_value_changed_once_per_change)
{
    auto* w = open<sample_window>();
    w->opacity()->set_value(100);
    EXPECT_EQ(w->count("opacity ValueChanged"), 0);
    w->opacity()->set_value(40);
    w->opacity()->setFocus();
    QTest::keyClick(w->opacity(), Qt::Key_Right);
    EXPECT_EQ(w->opacity()->value(), 41);
    EXPECT_EQ(w->count("opacity ValueChanged"), 2);
    w->scroller()->set_value(3);
    EXPECT_EQ(w->count("scroller ValueChanged"), 1);
}

TEST_F(controls, up_down_arrows_raise_up_and_down)
{
    auto* w = open<sample_window>();
    QTest::mouseClick(w->arrows()->up_button(), Qt::LeftButton);
    QTest::mouseClick(w->arrows()->down_button(), Qt::LeftButton);
    QTest::mouseClick(w->arrows()->down_button(), Qt::LeftButton);
    EXPECT_EQ(w->count("arrows Up"), 1);
    EXPECT_EQ(w->count("arrows Down"), 2);
}

TEST_F(controls, canvas_paints_and_follows_the_mouse_after_a_taken_press)
{
    auto* w = open<sample_window>();
    w->TabPanel1()->set_value(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->frame()));
    w->preview()->refresh_now();
    EXPECT_GE(w->count("preview Paint"), 1);
    ui::canvas* c = w->preview();
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(10, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(15, 25), c->mapToGlobal(QPointF(15, 25)), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(c, &move);
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(w->count("preview MouseDown 10 20"), 1);
    EXPECT_EQ(w->count("preview MouseDrag 15 25"), 1);
    EXPECT_EQ(w->count("preview MouseUp 30 40"), 1);
    EXPECT_EQ(w->count("preview MouseMove 15 25"), 0) << "a move in a taken press is a drag";
}

// The pointer moving over a canvas with no press it took raises MouseMove, also with no
// button down at all (the canvas follows the pointer without a press).
TEST_F(controls, canvas_tells_the_pointer_moving_over_it_outside_a_taken_press)
{
    auto* w = open<sample_window>();
    w->TabPanel1()->set_value(1);
    w->frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->frame()));
    ui::canvas* c = w->preview();
    EXPECT_TRUE(c->hasMouseTracking());
    QMouseEvent hover(QEvent::MouseMove, QPointF(12, 14), c->mapToGlobal(QPointF(12, 14)), Qt::NoButton,
                      Qt::NoButton, {});
    QApplication::sendEvent(c, &hover);
    EXPECT_EQ(w->count("preview MouseMove 12 14"), 1);
    EXPECT_EQ(w->count("preview MouseDrag 12 14"), 0);
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(10, 20));
    QApplication::sendEvent(c, &hover);
    EXPECT_EQ(w->count("preview MouseMove 12 14"), 2) << "after the release the moves are moves again";
}

namespace {

QMimeData* files_data(const QStringList& files)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    data->setUrls(urls);
    return data;
}

/// Drags files over a widget and drops them; true when the drag was accepted.
bool drop_files(QWidget* target, const QStringList& files)
{
    std::unique_ptr<QMimeData> data(files_data(files));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return true;
}

} // namespace

TEST_F(controls, bevel_button_takes_dropped_files_of_its_types_in_order)
{
    auto* w = open<sample_window>();
    drop_files(w->action_button(), {"/tmp/a.txt"}); // shown to the window, never dropped
    EXPECT_EQ(w->count("action_button DropObject"), 0) << "no file of an accepted type";
    EXPECT_TRUE(drop_files(w->action_button(), {"/tmp/b.PDF", "/tmp/a.txt", "/tmp/c.pdf"}));
    EXPECT_EQ(w->count("action_button DropObject"), 1);
    EXPECT_EQ(w->dropped, (QStringList{"/tmp/b.PDF", "/tmp/c.pdf"})) << "only files of its types reach the handler";
}

TEST_F(controls, push_from_code_raises_action_also_on_a_hidden_button)
{
    auto* w = open<sample_window>();
    int pressed = 0;
    w->push_button("script_button")->on_action = [&] { ++pressed; };
    w->push_button("script_button")->push();
    EXPECT_EQ(pressed, 1);
    w->push_button("script_button")->setEnabled(false);
    w->push_button("script_button")->push();
    EXPECT_EQ(pressed, 1);
}

TEST_F(controls, caption_colour_shows_while_the_handler_runs)
{
    auto* w = open<sample_window>();
    w->action_button()->set_text_color(Qt::green);
    EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(Qt::green));
}

TEST_F(controls, bevel_button_drag_enter_and_exit_reach_the_window)
{
    auto* w = open<sample_window>();
    QStringList entered;
    int exits = 0;
    bool refuse = false;
    w->action_button()->on_drag_enter = [&](const QStringList& files) {
        entered << files;
        return refuse;
    };
    w->action_button()->on_drag_exit = [&] { ++exits; };
    std::unique_ptr<QMimeData> data(files_data({"/tmp/a.pdf"}));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w->action_button(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(w->action_button(), &leave);
    EXPECT_EQ(entered, QStringList{"/tmp/a.pdf"});
    EXPECT_EQ(exits, 1);
    refuse = true;
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w->action_button(), &refused);
    EXPECT_FALSE(refused.isAccepted()) << "the handler refused the drag";
}

namespace {

/// Counts the paint events a widget receives.
class paint_counter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// A run on the user-interface thread shows its stages in the action button's
// caption: each must be drawn before the handler goes on.
TEST_F(controls, stage_caption_is_drawn_before_the_handler_returns)
{
    auto* w = open<sample_window>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->frame()));
    paint_counter counter;
    w->action_button()->installEventFilter(&counter);
    std::vector<int> paints_after_stage;
    w->action_button()->on_action = [&] {
        for (const char* stage : {"Reading page sizes.", "Laying out pages.", "Writing PDF"}) {
            w->action_button()->set_caption(stage);
            paints_after_stage.push_back(counter.paints);
        }
        w->action_button()->set_caption("Impose Pages");
    };
    w->action_button()->push();
    ASSERT_EQ(paints_after_stage.size(), 3u);
    EXPECT_GE(paints_after_stage[0], 1);
    EXPECT_GT(paints_after_stage[1], paints_after_stage[0]);
    EXPECT_GT(paints_after_stage[2], paints_after_stage[1]);
}

TEST_F(controls, list_box_cells_paint_their_background_through_the_window)
{
    auto* w = open<sample_window>();
    w->TabPanel1()->set_value(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->frame()));
    QStringList painted;
    w->file_list()->on_cell_background_paint = [&](QPainter& p, int row, int column, const QRect& cell) {
        painted << QString("%1 %2").arg(row).arg(column);
        p.fillRect(cell, Qt::yellow);
        return true;
    };
    w->file_list()->add_row(QStringList{"a.pdf", "4"});
    w->file_list()->viewport()->repaint();
    EXPECT_TRUE(painted.contains("0 0"));
    EXPECT_TRUE(painted.contains("0 1"));
}

// A column's text may stand a few pixels off its aligned place: the cell's background
// and selection stay where they are, only the text moves.
TEST_F(controls, list_box_column_text_moves_by_its_alignment_offset)
{
    auto* w = open<sample_window>();
    w->TabPanel1()->set_value(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->frame()));
    ui::list_box* list = w->file_list();
    list->set_column_widths("100,100");
    ui::align_list_column(*list, 0, Qt::AlignRight);
    ui::align_list_column(*list, 1, Qt::AlignRight, -2);
    EXPECT_EQ(ui::list_column_offset(*list, 0), 0);
    EXPECT_EQ(ui::list_column_offset(*list, 1), -2);
    list->add_row(QStringList{"8", "8"});
    list->add_row(QStringList{"8", "8"});
    list->set_list_index(1);
    QApplication::processEvents();
    const QImage shot = list->viewport()->grab().toImage();
    // How far left of the cell's right edge its text ends, by the text's own colour.
    const auto text_gap = [&](int row, int column) {
        const QRect cell = list->visualRect(list->model()->index(row, column));
        const QRgb ground = shot.pixel(cell.right() - 1, cell.center().y());
        for (int x = cell.right() - 1; x > cell.left(); --x)
            for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
                if (qAbs(qGray(shot.pixel(x, y)) - qGray(ground)) > 60)
                    return cell.right() - x;
        return -1;
    };
    for (int row : {0, 1}) {
        SCOPED_TRACE(row == 0 ? "plain row" : "selected row");
        const int plain = text_gap(row, 0);
        ASSERT_GT(plain, 0);
        EXPECT_EQ(text_gap(row, 1), plain + 2);
    }
}

// The manual imposition window: its form and start state, loading a PDF into the page
// grid, placing and dragging pages with synthesised mouse events, the layout file through
// its dialogs, thumbnails in the background, the written output, and the MANUAL button.
#include "ups_test_util.h"

#include "nup_writer_test_support.h"

#include "common/screenshots.h"
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"
#include "imposition/manual/manual_window.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"

using imposition::manual;
using ups_test::ups_window_test;

namespace {

constexpr double pt_per_mm = 72.0 / 25.4;

class manual_window_test : public ups_window_test {
protected:
    QString make_input(const char* name, int pages)
    {
        return nup_test::qpath(nup_test::make_a5_input(data / name, pages));
    }
    // Opens the window and loads `input` through the action button's open dialog.
    manual* open_loaded(const QString& input)
    {
        manual* w = open<manual>();
        answers.open_answers.push_back({input});
        w->action_button()->push();
        return w;
    }
    static void press(QWidget* target, int x, int y)
    {
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(x, y));
    }
    static void drag_to(QWidget* target, int x, int y)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), target->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    static void release(QWidget* target, int x, int y)
    {
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(x, y));
    }
    static QString read_text(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(manual_window_test, opens_in_millimetres_and_puts_the_unit_back_on_closing)
{
    core::pref_unit = "in";
    manual* w = open<manual>();
    EXPECT_TRUE(w->build_problems().isEmpty()) << w->build_problems().join('\n').toStdString();
    EXPECT_EQ(ui::check_layout(*w).join("\n").toStdString(), "");
    vexa_test::save_screenshot(w->frame(), "manual_window");
    EXPECT_EQ(core::pref_unit, "mm");
    EXPECT_EQ(w->action_button()->text(), "Impose Pages");
    const std::pair<const char*, const char*> texts[] = {
        {"sh_wd", "320.00"}, {"sh_ht", "475.00"}, {"prt_wd", "315.00"},   {"prt_ht", "450.00"},
        {"left_m", "2.50"},  {"top_m", "12.50"},  {"bleed_offset", "1.00mm"}, {"sheet_no", "1"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(w->field(name)->text(), text) << name;
    EXPECT_DOUBLE_EQ(w->zoom(), 1.0);
    w->field("sh_wd")->set_text("640");
    w->field("sh_ht")->set_text("400");
    EXPECT_DOUBLE_EQ(w->zoom(), 0.5);
    w->field("sh_ht")->set_text("0"); // a size of 0 keeps the last scale
    EXPECT_DOUBLE_EQ(w->zoom(), 0.5);
    w->close();
    flush();
    EXPECT_EQ(core::pref_unit, "in");
}

TEST_F(manual_window_test, a_page_picked_in_the_grid_is_placed_dragged_and_written_where_the_editor_shows_it)
{
    const QString input = make_input("a5.pdf", 4);
    manual* w = open_loaded(input);
    ASSERT_EQ(w->page_details()->row_count(), 4);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_width), "148");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_height), "210");
    EXPECT_EQ(w->action_button()->text(), "Create PDF");

    w->page_details()->set_list_index(0);
    ui::canvas* sheet = w->sheets();
    // The first press puts the picked page on the sheet, its corner at the pointer.
    press(sheet, 50, 300);
    release(sheet, 50, 300);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_sheet), "1");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "50.00");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_y), "300.00");
    // A drag moves it by the pointer's travel (zoom 1: a pixel is a millimetre).
    press(sheet, 60, 290);
    drag_to(sheet, 85, 310);
    drag_to(sheet, 110, 330);
    release(sheet, 110, 330);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "100.00");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_y), "340.00");
    EXPECT_EQ(w->field("loc_x")->text(), "100.00");

    // On a smaller scale the same drag is a longer way on the sheet.
    w->field("sh_wd")->set_text("640");
    w->field("sh_ht")->set_text("950");
    press(sheet, 50, 170);
    drag_to(sheet, 60, 165);
    release(sheet, 60, 165);
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "120.00");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_y), "330.00");
    w->field("sh_wd")->set_text("320.00");
    w->field("sh_ht")->set_text("475.00");

    // The editor's page picture arrives from the background.
    sheet->repaint();
    EXPECT_TRUE(wait_until([&] {
        sheet->repaint();
        return w->thumbnail_ready(1);
    }));
    vexa_test::save_screenshot(w->frame(), "manual_window_placed");

    w->action_button()->push();
    ASSERT_EQ(answers.messages(), QStringList{"a5_manual.pdf Created."});
    const auto out = data / "a5_manual.pdf";
    EXPECT_TRUE(nup_test::qpdf_clean(out));
    // Page 1 covers x 120..268 mm and 120..330 mm below the sheet's top.
    const nup_test::image img = nup_test::render(out, 1);
    const double sh = 475 * pt_per_mm;
    EXPECT_TRUE(nup_test::near(img.at(194 * pt_per_mm, sh - 225 * pt_per_mm), nup_test::page_rgb(1)));
    EXPECT_TRUE(nup_test::is_white(img.at(116 * pt_per_mm, sh - 225 * pt_per_mm)));
    EXPECT_TRUE(nup_test::is_white(img.at(272 * pt_per_mm, sh - 225 * pt_per_mm)));
    EXPECT_TRUE(nup_test::is_white(img.at(194 * pt_per_mm, sh - 334 * pt_per_mm)));
    EXPECT_TRUE(nup_test::is_white(img.at(194 * pt_per_mm, sh - 116 * pt_per_mm)));
    EXPECT_TRUE(nup_test::is_black(img.at(122 * pt_per_mm, sh - 328 * pt_per_mm)));
    EXPECT_EQ(w->action_button()->text(), "Create PDF");
}

TEST_F(manual_window_test, the_layout_file_round_trips_through_its_dialogs_and_bad_ones_change_nothing)
{
    const QString input = make_input("a5.pdf", 4);
    manual* w = open_loaded(input);
    w->page_details()->set_list_index(2);
    press(w->sheets(), 30, 250);
    release(w->sheets(), 30, 250);
    w->box("duplex")->set_value(true);
    const QString layout = QString::fromStdString((data / "layout.txt").string());
    answers.save_answers.push_back(layout);
    w->push_button("PushButton2")->push();
    const QString saved = read_text(layout);
    EXPECT_EQ(saved, w->model().save_text());
    EXPECT_TRUE(saved.endsWith("\n1\n1\n1~148~210~~~~~1^2~148~210~~~~~1^3~148~210~1~~30.00~250.00~1^4~148~210~~~~~1"));

    answers.yes_no_answers.push_back(true);
    w->push_button("new_button")->push();
    EXPECT_EQ(w->page_details()->row_count(), 0);
    answers.open_answers.push_back({layout});
    w->push_button("PushButton3")->push();
    ASSERT_EQ(w->page_details()->row_count(), 4);
    EXPECT_EQ(w->page_details()->cell(2, imposition::col_x), "30.00");
    EXPECT_TRUE(w->box("duplex")->value());
    const QString again = QString::fromStdString((data / "again.txt").string());
    answers.save_answers.push_back(again);
    w->push_button("PushButton2")->push();
    EXPECT_EQ(read_text(again), saved);

    struct bad_layout {
        QString text, message;
    };
    const bad_layout bad[] = {
        {"not a layout", "The layout file is damaged (line 1). Nothing was changed."},
        {saved.left(saved.lastIndexOf('\n') + 1) + "1~148~210^9~148~210",
         "The layout names page 9, but the PDF has only 4 pages. Nothing was changed."},
    };
    for (const bad_layout& b : bad) {
        const QString path = QString::fromStdString((data / "bad.txt").string());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.text.toUtf8());
        f.close();
        answers.open_answers.push_back({path});
        w->push_button("PushButton3")->push();
        EXPECT_EQ(answers.messages().last(), b.message);
        EXPECT_EQ(w->model().save_text(), saved);
        EXPECT_EQ(w->page_details()->cell(2, imposition::col_y), "250.00");
    }
}

TEST_F(manual_window_test, a_long_file_loads_at_once_and_its_pictures_follow_in_the_background)
{
    const QString input = make_input("long.pdf", 500);
    manual* w = open_loaded(input);
    ASSERT_EQ(w->page_details()->row_count(), 500);
    // Loading read the page sizes only; no page has been rendered for it.
    EXPECT_LT(w->thumbnails_rendered(), 500);
    for (int row : {0, 249, 499}) {
        w->page_details()->set_list_index(row);
        press(w->sheets(), 20 + row / 3, 250);
        release(w->sheets(), 20 + row / 3, 250);
    }
    EXPECT_TRUE(wait_until([&] {
        w->sheets()->repaint();
        return w->thumbnail_ready(1) && w->thumbnail_ready(250) && w->thumbnail_ready(500);
    }));
    EXPECT_LT(w->thumbnails_rendered(), 100);
}

TEST_F(manual_window_test, back_side_with_duplex_passes_the_fronts_places_to_the_backs)
{
    const QString input = make_input("a5.pdf", 2);
    manual* w = open_loaded(input);
    w->box("duplex")->set_value(true);
    w->page_details()->set_list_index(0);
    press(w->sheets(), 10, 220);
    release(w->sheets(), 10, 220);
    w->action_button()->push();
    w->box("back_side")->set_value(true);
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_x), "10.00");
    EXPECT_EQ(w->page_details()->cell(0, imposition::col_x), "");
    EXPECT_EQ(w->action_button()->text(), "Create PDF");
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), (QStringList{"a5_manual.pdf Created.", "a5_manual_back.pdf Created."}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString((data / "a5_manual.pdf").string())));
    // Page 2 lies behind page 1: x 162 .. 310 mm on the back.
    const nup_test::image img = nup_test::render(data / "a5_manual_back.pdf", 1);
    const double y = (475 - 115) * pt_per_mm;
    EXPECT_TRUE(nup_test::near(img.at(236 * pt_per_mm, y), nup_test::page_rgb(2)));
    EXPECT_TRUE(nup_test::is_white(img.at(158 * pt_per_mm, y)));
}

TEST_F(manual_window_test, the_manual_button_opens_the_window_and_help_works)
{
    imposition::register_manual_tool();
    EXPECT_TRUE(start::has_tool_button("manual"));
    ASSERT_TRUE(toolkit::has_tool("manual"));
    toolkit::tool_window* w = toolkit::open_tool_window("manual");
    keep(w);
    ASSERT_NE(dynamic_cast<manual*>(w), nullptr);
    EXPECT_TRUE(w->is_open());
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* help = dialogs::open_help_window("help_manual")) {
            title = help->frame()->windowTitle();
            help->close();
        }
    });
    w->help_button_Action();
    EXPECT_EQ(title, "MANUAL IMPOSITION - Help");
}

TEST_F(manual_window_test, filling_all_pages_centres_them_and_the_output_matches)
{
    const QString input = make_input("a5.pdf", 4);
    manual* w = open_loaded(input);
    w->box("auto_fill_pages")->set_value(true);
    EXPECT_TRUE(w->box("centre_page")->value());
    const QRect cell = w->page_details()->visualItemRect(w->page_details()->item(0, 0));
    QTest::mouseClick(w->page_details()->viewport(), Qt::LeftButton, {}, cell.center());
    const std::pair<QString, QString> want[] = {{"12", "447.5"}, {"160", "447.5"}, {"12", "237.5"}, {"160", "237.5"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->page_details()->cell(i, imposition::col_sheet), "1");
        EXPECT_EQ(w->page_details()->cell(i, imposition::col_x), want[i].first);
        EXPECT_EQ(w->page_details()->cell(i, imposition::col_y), want[i].second);
    }
    EXPECT_FALSE(w->box("auto_fill_pages")->value());
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"a5_manual.pdf Created."});
    const auto out = data / "a5_manual.pdf";
    const nup_test::page_info info = nup_test::read_back(out);
    EXPECT_EQ(info.count, 1);
    EXPECT_NEAR(info.media.right - info.media.left, 907.09, 0.02);
    EXPECT_NEAR(info.media.top - info.media.bottom, 1346.46, 0.02);
    // Pages at (34.02, 77.95), (453.54, 77.95), (34.02, 673.23), (453.54, 673.23) points,
    // each 419.53 x 595.28 (the fill starts at the bottom left): each page's colour at its
    // middle, its corner marker at its lower-left corner, white around the group.
    const nup_test::image img = nup_test::render(out, 1);
    const double xs[] = {34.02, 453.54}, ys[] = {77.95, 673.23};
    for (int i = 0; i < 4; ++i) {
        const double x = xs[i % 2] + 419.53 / 2, y = ys[i / 2] + 595.28 / 2;
        EXPECT_TRUE(nup_test::near(img.at(x, y), nup_test::page_rgb(i + 1))) << i;
        EXPECT_TRUE(nup_test::is_black(img.at(xs[i % 2] + 6, ys[i / 2] + 6))) << i;
    }
    EXPECT_TRUE(nup_test::is_white(img.at(28, 400)));
    EXPECT_TRUE(nup_test::is_white(img.at(880, 400)));
    EXPECT_TRUE(nup_test::is_white(img.at(400, 70)));
    EXPECT_TRUE(nup_test::is_white(img.at(400, 1275)));
}

TEST_F(manual_window_test, renumbering_commands_refuse_counts_that_leave_pages_out)
{
    const QString input = make_input("a5.pdf", 8);
    manual* w = open_loaded(input);
    auto pages = [w] {
        QStringList out;
        for (int i = 0; i < w->page_details()->row_count(); ++i)
            out << w->page_details()->cell(i, imposition::col_page);
        return out;
    };
    w->popup("PopupMenu1")->set_list_index(2); // Center Pin, one booklet of 8
    EXPECT_EQ(pages(), (QStringList{"8", "1", "2", "7", "6", "3", "4", "5"}));
    EXPECT_EQ(w->popup("PopupMenu1")->list_index(), 0);
    w->field("every")->set_text("6");
    w->popup("PopupMenu1")->set_list_index(2);
    EXPECT_EQ(answers.messages().last(), "The pages per booklet must be a multiple of 4.");
    w->popup("PopupMenu1")->set_list_index(1);
    EXPECT_EQ(answers.messages().last(), "Please enter rows x columns");
    w->field("every")->set_text("9");
    w->push_button("PushButton4")->push();
    EXPECT_EQ(answers.messages().last(), "The repeat count is larger than the number of rows.");
    EXPECT_EQ(pages(), (QStringList{"8", "1", "2", "7", "6", "3", "4", "5"}));
    w->label("sort_order")->on_mouse_down(1, 1);
    EXPECT_EQ(w->label("sort_order")->text(), "Height Wise");
    w->label("sort_order")->on_mouse_down(1, 1);
    w->label("sort_order")->on_mouse_down(1, 1);
    EXPECT_EQ(w->label("sort_order")->text(), "Page Wise");
    EXPECT_EQ(pages(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(manual_window_test, a_click_in_the_sheet_column_moves_the_page_to_the_sheet_shown)
{
    manual* w = open_loaded(make_input("a5.pdf", 2));
    const QRect cell = w->page_details()->visualItemRect(w->page_details()->item(1, imposition::col_sheet));
    answers.yes_no_answers.push_back(true);
    QTest::mouseClick(w->page_details()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Change sheet number ?"});
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_sheet), "1");
    answers.yes_no_answers.push_back(true);
    QTest::mouseClick(w->page_details()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(answers.texts("yes_no").last(), "Remove from Sheet 1 ?");
    EXPECT_EQ(w->page_details()->cell(1, imposition::col_sheet), "");
}

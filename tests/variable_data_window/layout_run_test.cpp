// End to end offscreen: a field placed by clicking the template view, the print layout
// set from the card by the Template button and "Maximum", the run in the window, and the
// headless run of the same settings file giving the same sheets.
#include "common/screenshots.h"
#include "common/test_support.h"
#include "mm_window_test.h"
#include "run_fixtures.h"
#include "variable_data/settings_file.h"
#include "variable_data/settings_job.h"
#include "variable_data_window/template_viewer.h"
#include "variable_data_window/variable_data_window.h"
#include "window_fixture.h"

#include <QFile>
#include <QTest>

namespace {

class layout_run_test : public mm_window_test {};

TEST_F(layout_run_test, AFieldPlacedByClickingRunsOnTheMaximumGridAsTheHeadlessRunDoes)
{
    vexa_test::temp_dir dir;
    // A card of 2 x 1 inches (50.80 x 25.40 mm).
    const auto [card, card_h] = vd_window::twin_cards(dir, 144, 72);

    ui::timer::time_scale = 0.02;
    auto* w = open<vd::variable_data_window>();
    w->list_box("variable_box")
        ->add_row(vd_test::row({"Text", "", "", "", "0", "", "", "Hi", "DejaVu Sans*Normal", "10", "0 0 0 1", ""}));
    w->select_field_row(0);

    // The template view: the card is 300 x 150 pixels at 150 ppi, shown 320 x 160. With
    // "1 Point" and "Enter X,Y" a click puts the point into the row.
    w->tab_panel("TabPanel1")->set_value(1);
    ASSERT_EQ(w->open_template(card), "");
    ASSERT_TRUE(vd_window::shown(*w));
    w->popup("measure_mode")->set_list_index(1);
    w->popup("measure_mode")->set_list_index(0);
    ASSERT_TRUE(w->check_box("enter_x")->value());
    ASSERT_EQ(w->canvas("pdf_canvas")->size(), QSize(320, 160));
    QTest::mouseClick(w->canvas("pdf_canvas"), Qt::LeftButton, {}, QPoint(80, 80));
    // Picture pixel (75, 75): 36 pt from the left and from the bottom.
    EXPECT_EQ(w->list_box("variable_box")->cell(0, 1), "12.70");
    EXPECT_EQ(w->list_box("variable_box")->cell(0, 2), "12.70");

    // The print layout: an A4 sheet, the card from the Template button, then Maximum.
    w->tab_panel("TabPanel1")->set_value(3);
    w->check_box("layout")->set_value(true);
    w->text_field("sheetx")->set_text("210.00");
    w->text_field("sheety")->set_text("297.00");
    w->text_field("printx")->set_text("200.00");
    w->text_field("printy")->set_text("287.00");
    w->bevel_button("template_button")->on_drop_object({card});
    EXPECT_EQ(w->text_field("cardx")->text(), "50.80");
    EXPECT_EQ(w->text_field("cardy")->text(), "25.40");
    EXPECT_EQ(w->text_field("cols")->text(), "3");
    EXPECT_EQ(w->text_field("rows")->text(), "11");
    EXPECT_EQ(w->text_field("marginl")->text(), "28.80");
    EXPECT_EQ(w->text_field("marginb")->text(), "8.80");
    vexa_test::save_screenshot(w->frame(), "variable_data-layout_run");

    // The run in the window: 40 cards, two sheets.
    w->text_field("pg_qty")->set_text("40");
    core::input_files = {card};
    answers.yes_no_answers.push_back(true); // "Data file not selected. Proceed ?"
    ASSERT_TRUE(w->start_run());
    ASSERT_TRUE(wait_until([&] { return !answers.messages().isEmpty() && !w->run_going(); }, 60000));
    const QString window_out = QString::fromStdString((dir / "window" / "card_variable.pdf").string());
    ASSERT_TRUE(QFile::exists(window_out)) << answers.messages().join('\n').toStdString();

    // The same settings through a file, run headless.
    const QString settings = QString::fromStdString((dir / "settings.txt").string());
    ASSERT_EQ(w->write_script(settings), "");
    const vd::settings_file_text file = vd::read_settings_file(settings);
    ASSERT_EQ(file.error, "");
    vd::job_inputs inputs = w->inputs();
    inputs.template_pdf = card_h;
    vd_test::run_result r;
    const QString headless_out = vd_test::run_checked(
        vd::job_from_settings(vd::settings_from_line(file.parameter_line), inputs), r);
    ASSERT_FALSE(headless_out.isEmpty()) << r.message;
    EXPECT_EQ(vd_test::pdf_text(window_out), vd_test::pdf_text(headless_out));
    for (int page = 1; page <= 2; ++page) {
        const std::vector<vd_test::word_box> a = vd_test::words(window_out, page),
                                             b = vd_test::words(headless_out, page);
        ASSERT_EQ(a.size(), b.size()) << page;
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_NEAR(a[k].x, b[k].x, 0.01);
            EXPECT_NEAR(a[k].y, b[k].y, 0.01);
        }
    }
    // 33 cards on the first sheet, 7 on the second; the first card stands top left, its
    // text where the click put it: 28.80 + 12.70 mm from the left edge, 36 pt above the
    // card's bottom edge (8.80 mm + 10 card heights).
    const std::vector<vd_test::word_box> first = vd_test::words(window_out, 1);
    EXPECT_EQ(first.size(), 33u);
    EXPECT_EQ(vd_test::words(window_out, 2).size(), 7u);
    const double mm = 72 / 25.4;
    double left = 1e9, top = 0;
    for (const vd_test::word_box& b : first) {
        left = std::min(left, b.left);
        top = std::max(top, b.bottom);
    }
    EXPECT_NEAR(left, (28.80 + 12.70) * mm, 1.0);
    EXPECT_NEAR(top, (8.80 + 10 * 25.40) * mm + 36, 3.0); // the word box reaches below the baseline
}

} // namespace

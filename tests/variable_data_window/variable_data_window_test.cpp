// The VARIABLE DATA window offscreen: its layout, settings files saved and loaded, a run
// against the headless run of the same settings, the data tab, adding and duplicating
// fields, clicks on the template view and the print layout's "Maximum".
#include "variable_data_window/variable_data_window.h"

#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_state.h"
#include "dialogs/help_window.h"
#include "run_fixtures.h"
#include "window_fixture.h"
#include "toolkit/tool_registry.h"
#include "ui/check_layout.h"
#include "variable_data/field_model.h"
#include "variable_data/settings_job.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace {

using vd_window::in;
using vd_window::write_bytes;

/// The whole file uncompressed, without the trailer's /ID (its first half follows the
/// output's path).
std::string content_without_id(const QString& pdf)
{
    std::string text = vd_test::page_content(pdf);
    const std::size_t at = text.find("/ID [");
    if (at != std::string::npos)
        text.erase(at, text.find(']', at) - at + 1);
    return text;
}

class variable_data_window_test : public vd_window::fixture {
protected:
    /// The business-card job typed into the window.
    static void enter_job(vd::variable_data_window& w)
    {
        const char* font = "DejaVu Sans*Bold";
        const char* colour = "0 0 0 1,None,.25,100,100,0";
        ui::list_box* box = w.list_box("variable_box");
        for (const vd::field_row& r :
             {vd_test::row({"Text", "10", "-15", "", "0", "", "", "[$number] [Name]", font, "10", colour, ""}),
              vd_test::row({"Text", "10", "40", "", "0", "", "", "@@upper{[City]}", font, "10", colour, ""}),
              vd_test::row({"Text", "-10", "20", "R", "0", "", "", "Total: [Amount] EUR", font, "10", colour, ""})})
            box->add_row(r);
        w.text_field("digits")->set_text("3");
        w.text_field("prefix_text")->set_text("No. ");
        w.check_box("use_as_template")->set_value(true);
        w.check_box("layout")->set_value(true);
        w.text_field("sheetx")->set_text("297");
        w.text_field("sheety")->set_text("210");
        w.text_field("cardx")->set_text("88.19");
        w.text_field("cardy")->set_text("56.44");
        w.text_field("gutterx")->set_text("5");
        w.text_field("guttery")->set_text("5");
        w.popup("reg_mark")->set_list_index(2); // "Cut Marks"
    }
};

TEST_F(variable_data_window_test, OpensWithItsPagesAndASoundLayout)
{
    vd::variable_data_window* w = open_window();
    EXPECT_EQ(w->title(), "Variable Data");
    EXPECT_TRUE(w->build_problems().isEmpty()) << w->build_problems().join('\n').toStdString();
    EXPECT_EQ(ui::check_layout(*w).join('\n').toStdString(), "");
    ui::tab_panel* tabs = w->tab_panel("TabPanel1");
    EXPECT_EQ(tabs->page_count(), 4);
    EXPECT_EQ(tabs->value(), 0);
    EXPECT_FALSE(w->push_button("script_button")->isVisible());
    EXPECT_EQ(w->popup("variable_type")->row_count(), 39);
    EXPECT_EQ(w->popup("variable_type")->row(38), "TOYO");
    EXPECT_EQ(w->popup("variable_type")->text(), "Text");
    EXPECT_EQ(w->text_field("text_col")->text(), "0 0 0 1");
    EXPECT_EQ(w->text_field("pg_no")->text(), "1");
    EXPECT_EQ(w->text_field("multiples")->text(), "1");
    EXPECT_EQ(w->label("unit_label")->text(), "Units : mm");
    EXPECT_TRUE(w->push_button("PushButton12")->isEnabled()); // the SQL window exists
    EXPECT_TRUE(core::open_windows.contains("variable_data"));
    EXPECT_FALSE(w->popup("start")->isEnabled());
}

TEST_F(variable_data_window_test, HelpShowsTheHelpItSharesWithPdfView)
{
    vd::variable_data_window* w = open_window();
    QString title;
    QTimer::singleShot(0, [&] {
        if (dialogs::help_window* help = dialogs::open_help_window("help_variable_data")) {
            title = help->title();
            dialogs::close_help("pdf_view"); // the other window of the pair closes it
        }
    });
    w->push_button("help_button")->push();
    EXPECT_EQ(title, "VARIABLE DATA - Help");
    EXPECT_EQ(dialogs::open_help_window("help_variable_data"), nullptr);
}

TEST_F(variable_data_window_test, TheSqlButtonOpensTheDatabaseExportWindowModally)
{
    vd::variable_data_window* w = open_window();
    QString opened;
    answers.modal_actions.push_back([&](ui::window& dialog) { opened = dialog.title(); });
    w->push_button("PushButton12")->push();
    EXPECT_FALSE(opened.isEmpty());
    EXPECT_EQ(answers.unexpected, QStringList{});
}

TEST_F(variable_data_window_test, ClosingTheWindowCancelsItsRunAndLeavesNoOutput)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    w->list_box("variable_box")->add_row(vd_test::row({"Text", "10", "10", "", "0", "", "", "Card", "", "10"}));
    w->text_field("pg_qty")->set_text("20000");
    w->template_file = vd_test::make_card_pdf(dir / "card.pdf");
    ASSERT_TRUE(w->start_run());
    w->close();
    EXPECT_FALSE(w->run_going());
    EXPECT_FALSE(QFile::exists(in(dir, "card_variable.pdf")));
    EXPECT_FALSE(core::open_windows.contains("variable_data"));
}

TEST_F(variable_data_window_test, TheEndMarkerFollowsTheStartMarker)
{
    vd::variable_data_window* w = open_window();
    for (const auto& [start, end] : {std::pair{"{", "}"}, {"<<", "<<"}, {"%$", "$%"}, {"[", "]"}}) {
        w->text_field("var_start")->set_text(start);
        EXPECT_EQ(w->text_field("var_end")->text(), end) << start;
    }
}

TEST_F(variable_data_window_test, IsRegisteredAsTheVariableDataTool)
{
    const toolkit::tool_entry* entry = toolkit::find_tool("variable_data");
    if (entry == nullptr) {
        vd::register_variable_data_tool();
        entry = toolkit::find_tool("variable_data");
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->caption, "VARIABLE DATA");
    ui::window* w = entry->open();
    keep(w);
    EXPECT_EQ(entry->open(), w); // one instance
}

TEST_F(variable_data_window_test, SaveLoadSaveIsByteIdenticalWithNoDialog)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* first = open_window();
    enter_job(*first);
    first->check_box("cut_stack")->set_value(true);
    first->text_field("pg_set")->set_text("2");
    // A quantity per file the pages-per-set handler would not give.
    first->text_field("qty_per_file")->set_text("36");
    first->check_box("reverse")->set_value(true);
    first->popup("stroke_color_picker")->blockSignals(true);
    first->popup("stroke_color_picker")->setCurrentText("Custom");
    first->popup("stroke_color_picker")->blockSignals(false);
    first->push_button("orient_button")->push();
    ui::list_box* k = first->list_box("konstants");
    k->add_row(QStringList{"Price", "10"});
    k->add_row(QStringList{"Note", "a~b"});
    const QString one = in(dir, "one.txt");
    ASSERT_EQ(first->save_settings_file(one), "");

    vd::variable_data_window* second = open_window();
    ASSERT_EQ(second->load_settings_file(one), "");
    EXPECT_TRUE(answers.calls().empty()); // no dialog, no message
    EXPECT_EQ(second->text_field("qty_per_file")->text(), "36");
    EXPECT_EQ(second->popup("start")->text(), "TR");
    EXPECT_EQ(second->list_box("orientation")->row_count(), 1);
    const QString two = in(dir, "two.txt");
    ASSERT_EQ(second->save_settings_file(two), "");
    EXPECT_EQ(vexa_test::read_file(one.toStdString()), vexa_test::read_file(two.toStdString()));
    EXPECT_EQ(second->crow, 0);
}

TEST_F(variable_data_window_test, LoadIntoAListWithRowsAppendsOnlyTheFieldRows)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    const QString file = in(dir, "job.txt");
    ASSERT_EQ(w->save_settings_file(file), "");
    w->text_field("digits")->set_text("5");
    ASSERT_EQ(w->load_settings_file(file), "");
    EXPECT_EQ(w->list_box("variable_box")->row_count(), 6);
    EXPECT_EQ(w->text_field("digits")->text(), "5");

    write_bytes(in(dir, "bad.txt"), "variable_data \r\nx~1|\r\n");
    EXPECT_EQ(w->load_settings_file(in(dir, "bad.txt")), "Invalid file.");
}

TEST_F(variable_data_window_test, RunGivesTheSamePdfAsTheHeadlessRunOfItsSettingsFile)
{
    vexa_test::temp_dir dir;
    std::filesystem::create_directories(dir / "window");
    std::filesystem::create_directories(dir / "headless");
    const QString card_w = vd_test::make_card_pdf(dir / "window" / "card.pdf", 250, 160);
    const QString card_h = vd_test::make_card_pdf(dir / "headless" / "card.pdf", 250, 160);
    const QString data = in(dir, "people.txt");
    write_bytes(data, "Name\tCity\tAmount\r\nAnn\tPune\t12\r\nBob [VIP]\tDelhi\t7\r\nCy\tGoa\t3\r\n");

    ui::timer::time_scale = 0.02;
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    answers.yes_no_answers.push_back(true); // "... Is this a heading ?"
    ASSERT_EQ(w->select_data(data), "");
    EXPECT_EQ(w->text_field("pg_qty")->text(), "3");
    w->template_file = card_w;
    ASSERT_TRUE(w->start_run());
    EXPECT_FALSE(w->start_run()); // a second press while it runs
    ASSERT_TRUE(wait_until([&] { return !answers.messages().isEmpty(); }, 60000));
    EXPECT_EQ(answers.messages().last().toStdString(), "card_people_variable.pdf created.");
    EXPECT_FALSE(w->progress_bar("progress")->isVisible());
    // The output lies beside the data file; keep it apart from the headless run's.
    const QString window_out = in(dir, "window/result.pdf");
    ASSERT_TRUE(QFile::rename(in(dir, "card_people_variable.pdf"), window_out));

    // The same settings through a file, run headless on the same inputs.
    vd_test::run_result r;
    ASSERT_NO_FATAL_FAILURE(vd_window::run_saved_settings(*w, in(dir, "settings.txt"), card_h, r));

    EXPECT_EQ(vd_test::pdf_text(window_out), vd_test::pdf_text(r.outcome.outputs.first()));
    EXPECT_EQ(content_without_id(window_out), content_without_id(r.outcome.outputs.first()));
    EXPECT_NE(vd_test::pdf_text(window_out).find("Bob [VIP]"), std::string::npos);
}

TEST_F(variable_data_window_test, ASettingsFileReplaysThroughTheScriptDriverToTheSamePdf)
{
    vexa_test::temp_dir dir;
    std::filesystem::create_directories(dir / "window");
    std::filesystem::create_directories(dir / "replay");
    const QString data_w = in(dir, "window/people.txt");
    const QString data_r = in(dir, "replay/people.txt");
    const QByteArray people = "Name\tCity\tAmount\r\nAnn\tPune\t12\r\nBob [VIP]\tDelhi\t7\r\n";
    write_bytes(data_w, people);
    write_bytes(data_r, people);
    const QString card_w = vd_test::make_card_pdf(dir / "window" / "card.pdf", 250, 160);
    const QString card_r = vd_test::make_card_pdf(dir / "replay" / "card.pdf", 250, 160);

    ui::timer::time_scale = 0.02;
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    answers.yes_no_answers.push_back(true);
    ASSERT_EQ(w->select_data(data_w), "");
    w->template_file = card_w;
    ASSERT_TRUE(w->start_run());
    ASSERT_TRUE(wait_until([&] { return !answers.messages().isEmpty(); }, 60000));
    const QString step = in(dir, "step.sts");
    ASSERT_EQ(w->save_settings_file(step), ""); // a settings file is a script of one step

    qputenv("XDG_DATA_HOME", QFile::encodeName(in(dir, "data")));
    qputenv("HOME", QFile::encodeName(in(dir, "home")));
    const auto r = vexa_test::run_command({RUN_SCRIPT, step.toStdString(), card_r.toStdString(), data_r.toStdString()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const QString replayed = in(dir, "replay/card_people_variable.pdf");
    EXPECT_EQ(r.output, "output: " + replayed.toStdString() + "\n");
    ASSERT_TRUE(QFile::exists(replayed));
    EXPECT_FALSE(QFile::exists(in(dir, "replay/error.txt")));
    const QString from_window = in(dir, "window/card_people_variable.pdf");
    EXPECT_EQ(content_without_id(from_window), content_without_id(replayed));
}

TEST_F(variable_data_window_test, AReplayedStepRunsWithNoDialogAndClosesAtTheEnd)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    const QString script = in(dir, "step.sts");
    write_bytes(script, "variable_data\r\nvariable_box~Text\t10\t10\t*\t0\t*\t*\tHello\t*\t10\t*\t*|"
                        "qty_per_file~|konstants~|\r\n");
    core::fin = core::text_file_stream::open_read(script);
    ASSERT_TRUE(core::fin);
    core::fin->read_line();
    core::script_mode = "r";
    core::input_files = {card};
    ui::timer::time_scale = 0.02;
    QPointer<vd::variable_data_window> w = open_window();
    EXPECT_EQ(w->list_box("variable_box")->row_count(), 1);
    const bool closed = wait_until([&] { return !w || w->is_closed(); }, 60000);
    core::script_mode.clear();
    core::fin.reset();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(answers.calls().empty());
    EXPECT_EQ(core::input_files, QStringList{in(dir, "card_variable.pdf")});
    EXPECT_TRUE(QFile::exists(in(dir, "card_variable.pdf")));
    core::input_files.clear();
}

TEST_F(variable_data_window_test, DataFileNotSelectedIsAskedBeforeARun)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    w->template_file = vd_test::make_card_pdf(dir / "card.pdf");
    answers.yes_no_answers.push_back(false);
    EXPECT_FALSE(w->start_run());
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Data file not selected. Proceed ?"});
}

TEST_F(variable_data_window_test, DataTabViewsSortsCorrectsAndSavesRecords)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    const QString data = in(dir, "data.txt");
    // The second record has a field beyond the headings: the grid does not show it.
    write_bytes(data, "Name\tCity\r\nZed [1]\tPune\r\nAmy\tGoa\textra\r\n");
    answers.yes_no_answers.push_back(true);
    ASSERT_EQ(w->select_data(data), "");
    w->view_data();
    ui::list_box* grid = w->list_box("data_list");
    ASSERT_EQ(grid->row_count(), 2);
    EXPECT_EQ(grid->cell(0, 0), "Zed [1]");

    w->text_field("sort_fields")->set_text("1");
    w->sort_data();
    EXPECT_EQ(grid->cell(0, 0), "Amy");

    grid->set_list_index(0);
    EXPECT_EQ(w->text_field("row_number")->text(), "1");
    grid->set_cell(0, 1, "Agra [x]");
    answers.yes_no_answers.push_back(true);
    w->update_record();
    EXPECT_EQ(answers.texts("yes_no").last(), "Update Row 1 ?");
    EXPECT_TRUE(w->records().first().startsWith("Amy\tAgra ((x))\textra")) << w->records().first().toStdString();

    ASSERT_EQ(w->save_data(data), "");
    const std::string saved = vexa_test::read_file(data.toStdString());
    EXPECT_NE(saved.find("Amy\tAgra [x]\textra"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Zed [1]\tPune"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("(("), std::string::npos);
    EXPECT_TRUE(std::filesystem::directory_iterator(dir.path()) != std::filesystem::directory_iterator());

    w->clear_data();
    EXPECT_EQ(grid->row_count(), 0);
    EXPECT_EQ(w->text_field("pg_qty")->text(), "1");
    EXPECT_TRUE(w->records().isEmpty());
}

TEST_F(variable_data_window_test, AddAndDuplicateNeverOverwriteRows)
{
    vd::variable_data_window* w = open_window();
    ui::list_box* box = w->list_box("variable_box");
    w->popup("variable_type")->setCurrentText("Text");
    w->push_button("PushButton1")->push();
    box->set_cell(0, 7, "first");
    w->popup("variable_type")->setCurrentText("Next Page");
    w->push_button("PushButton1")->push();
    w->push_button("PushButton1")->push();
    w->popup("variable_header")->setCurrentText("Text Kern");
    w->push_button("PushButton4")->push();
    ASSERT_EQ(box->row_count(), 4);
    EXPECT_EQ(box->cell(0, 0), "Text");
    EXPECT_EQ(box->cell(0, 7), "first");
    // The page number goes into the Text cell, where the run reads it.
    EXPECT_EQ(box->cell(1, 7), "2");
    EXPECT_EQ(box->cell(2, 7), "3");
    EXPECT_EQ(box->cell(1, 1), "");
    EXPECT_EQ(box->cell(3, 0), "H_Text Kern");
    EXPECT_EQ(w->crow, 3);

    // Switching rows fills the editor from the row without writing into any row.
    const QList<vd::field_row> before = w->field_rows();
    w->select_field_row(0);
    w->select_field_row(3);
    w->select_field_row(1);
    EXPECT_EQ(w->field_rows(), before);

    box->set_cell(0, 1, "10");
    box->set_cell(0, 2, "5");
    w->select_field_row(0);
    w->text_field("xy_step")->set_text("0,10");
    w->duplicate_fields();
    ASSERT_EQ(box->row_count(), 5);
    EXPECT_EQ(box->cell(1, 2), "15");
    EXPECT_EQ(box->cell(1, 7), "first");
    EXPECT_EQ(box->cell(0, 2), "5");
    EXPECT_EQ(w->crow, 1);
}

TEST_F(variable_data_window_test, ClicksOnTheTemplateViewGivePagePointsInTheUnit)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    w->tab_panel("TabPanel1")->set_value(1);
    // An A4 page (crop box 595.28 x 841.89 pt): it fits the canvas by its width.
    const QString a4 = vd_test::make_card_pdf(dir / "a4.pdf", 595.28, 841.89);
    ASSERT_EQ(w->open_template(a4), "");
    EXPECT_NEAR(w->view_scale() * 595.28, 320, 1e-6);
    // The page is shown, rendered at "Resolution" (150 pixels per inch): the card's grey
    // frame, drawn 3 pt inside the crop box, is on it.
    const QImage& page = w->page_picture();
    ASSERT_EQ(page.width(), int(150.0 / 72 * 595.28));
    const double px = 150.0 / 72; // picture pixels per point
    EXPECT_NE(page.pixel(page.width() / 2, int(3.5 * px)), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(page.width() / 2, 40), qRgb(255, 255, 255));
    w->list_box("variable_box")->add_row(vd_test::row({"Text", "", "", "", "0"}));
    w->select_field_row(0);
    w->check_box("enter_x")->set_value(true);
    w->check_box("enter_y")->set_value(true);

    // A click's picture pixel, in the unit: its pixel count converted (2 decimals), then
    // the resolution applied.
    QWidget* canvas = w->canvas("pdf_canvas");
    const double across = double(page.width()) / canvas->width();
    const double down = double(page.height()) / canvas->height();
    auto shown = [](double pixels, double per_inch) {
        return QString::number(std::round(pixels * per_inch / 72 * 100) / 100 / 150 * 72, 'f', 2);
    };
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(160, 226));
    const QString x_mm = shown(160 * across, 25.4);
    const QString y_mm = shown(page.height() - 226 * down, 25.4);
    EXPECT_EQ(w->text_field("px_1")->text(), x_mm);
    EXPECT_EQ(w->text_field("py_1")->text(), y_mm);
    EXPECT_NEAR(x_mm.toDouble(), 160 / w->view_scale() * 25.4 / 72, 0.05);
    EXPECT_EQ(w->list_box("variable_box")->cell(0, 1), x_mm);
    EXPECT_EQ(w->list_box("variable_box")->cell(0, 2), y_mm);

    core::pref_unit = "in";
    // (QTest takes the point 0,0 for the widget's centre.) With "Enter Y" ticked this
    // click is point 2.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(1, 451));
    EXPECT_EQ(w->text_field("px_2")->text(), shown(1 * across, 1));
    EXPECT_EQ(w->text_field("py_2")->text(), shown(page.height() - 451 * down, 1));
}

TEST_F(variable_data_window_test, MaximumFillsTheSheetOrEndsWithAMessage)
{
    struct maximum_case {
        const char* cardx;
        const char* cardy;
        const char* gutter;
        const char* cols;
        const char* rows;
        const char* message;
    };
    const maximum_case cases[] = {
        {"88.19", "56.44", "5", "3", "3", ""},
        {"90", "60", "0", "3", "3", ""},
        {"", "56.44", "5", "1", "1", "Enter the sheet and card sizes."},
        {"300", "56.44", "0", "1", "1", "The card does not fit the sheet."},
    };
    for (const maximum_case& c : cases) {
        vd::variable_data_window* w = open_window();
        w->check_box("layout")->set_value(true);
        w->text_field("sheetx")->set_text("297");
        w->text_field("sheety")->set_text("210");
        w->text_field("cardx")->set_text(c.cardx);
        w->text_field("cardy")->set_text(c.cardy);
        w->text_field("gutterx")->set_text(c.gutter);
        w->text_field("guttery")->set_text(c.gutter);
        const qsizetype before = answers.messages().size();
        w->push_button("max_button")->push();
        EXPECT_EQ(w->text_field("cols")->text(), c.cols) << c.cardx;
        EXPECT_EQ(w->text_field("rows")->text(), c.rows) << c.cardx;
        if (*c.message)
            EXPECT_EQ(answers.messages().value(before), c.message);
        else
            EXPECT_EQ(answers.messages().size(), before);
        w->close();
    }
}

TEST_F(variable_data_window_test, MaximumCentresTheGridOnTheSheet)
{
    vd::variable_data_window* w = open_window();
    w->check_box("layout")->set_value(true);
    w->text_field("sheetx")->set_text("297");
    w->text_field("sheety")->set_text("210");
    w->text_field("cardx")->set_text("90");
    w->text_field("cardy")->set_text("60");
    w->push_button("max_button")->push();
    EXPECT_EQ(w->text_field("marginl")->text(), "13.50");
    EXPECT_EQ(w->text_field("marginb")->text(), "15.00");
    // The hints: the largest gutters with which the grid still fits the print area (the
    // sheet, when no print area is given).
    EXPECT_EQ(w->label("max_x")->text(), "13.50");
    EXPECT_EQ(w->label("max_y")->text(), "15.00");
}

TEST_F(variable_data_window_test, PagesPerSetSetsTheQuantityPerFile)
{
    vd::variable_data_window* w = open_window();
    w->check_box("layout")->set_value(true);
    w->text_field("cols")->set_text("3");
    w->text_field("rows")->set_text("4");
    w->check_box("cut_stack")->set_value(true);
    w->text_field("pg_set")->set_text("2");
    EXPECT_EQ(w->text_field("qty_per_file")->text(), "24");
    w->popup("reg_mark")->setCurrentText("Cut Marks");
    EXPECT_EQ(w->text_field("rm_width")->text(), "2.00");
    EXPECT_EQ(w->text_field("rm_offset")->text(), "1.00");
    w->popup("reg_mark")->setCurrentText("None");
    EXPECT_EQ(w->text_field("rm_width")->text(), "");
}

} // namespace

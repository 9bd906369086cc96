// The IMPOSE LABELS window on the offscreen platform: its start state, presets, mark
// defaults, the list and its total width, the preview, runs (imposed, refused, empty),
// HELP, the start grid's button, and that no script records or replays the tool.
#include "imposition/labels/labels_window.h"

#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/shown_text.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "nup_writer_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "core/length_fields.h"
#include "core/program_state.h"
#include "dialogs/help_window.h"
#include "pdftools/page_view_queue.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"

using imposition::labels;
using namespace nup_test;

namespace {

const rgb red{255, 0, 0};

QString make_label(const std::filesystem::path& file, double w, double h, double r, double g, double b)
{
    engine::pdf_engine pdf;
    pdf.create_document(file);
    pdf.append_page();
    pdf.set_page_width(w);
    pdf.set_page_height(h);
    pdf.set_fill_color({r, g, b});
    pdf.rectangle(0, 0, w, h, engine::paint::fill);
    pdf.close_document();
    return qpath(file);
}

class labels_window_test : public window_test {
protected:
    vexa_test::temp_dir dir;
    QString a, b;

    void SetUp() override
    {
        window_test::SetUp();
        core::reset_program_state();
        core::pref_unit = "mm";
        core::copyright_text = "(c) notice";
        a = make_label(dir / "a.pdf", 141.73, 85.04, 1, 0, 0);  // 50 x 30 mm, red
        b = make_label(dir / "b.pdf", 113.39, 198.43, 0, 0, 1); // 40 x 70 mm, blue
    }

    void TearDown() override
    {
        window_test::TearDown();
        core::fin.reset();
        core::script_file_out.reset();
        core::reset_program_state();
        toolkit::clear_tools();
    }

    labels* open_labels() { return open<labels>(); }

    // The LBL list: A twice, B once, gutters 3 and 5 mm, bottom margin 10 mm.
    labels* lbl_window()
    {
        labels* w = open_labels();
        answers.open_answers.push_back({a, b});
        w->push_button("PushButton4")->push();
        w->file_list()->set_cell(0, labels::repeat_column, "2");
        w->xg()->set_text("3");
        w->yg()->set_text("5");
        w->text_field("bottom_margin")->set_text("10");
        w->row_align()->set_list_index(1);
        return w;
    }

    // The LBL list on a sheet 100 wide, which its row outgrows: the gutter's edit has
    // warned once. Null (with the failure noted) when the list did not come out so.
    labels* row_wider_than_sheet()
    {
        labels* w = lbl_window();
        EXPECT_EQ(w->file_list()->row_count(), 2);
        w->sh_wd()->set_text("100");
        w->xg()->set_text("3.00");
        EXPECT_EQ(answers.messages(), QStringList{warning});
        return w->file_list()->row_count() == 2 && answers.messages() == QStringList{warning} ? w : nullptr;
    }
    const QString warning = "Warning : Total width exceeds sheet width.";

    QString output() const { return QDir(qpath(dir.path())).filePath("a_labels.pdf"); }
};

TEST_F(labels_window_test, opens_laid_out_as_its_table_in_its_start_state)
{
    labels* w = open_labels();
    EXPECT_TRUE(w->build_problems().isEmpty()) << w->build_problems().join('\n').toStdString();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    vexa_test::save_screenshot(w->frame(), "labels_window");
    EXPECT_EQ(w->frame()->windowTitle(), "Impose Labels");
    EXPECT_EQ(w->label("copyright_label")->text(), "(c) notice");
    EXPECT_EQ(w->set_names()->currentText(), "Custom");
    EXPECT_EQ(w->sh_wd()->text(), "320.00");
    EXPECT_EQ(w->sh_ht()->text(), "475.00");
    EXPECT_EQ(w->text_field("bleed")->text(), "0.00");
    EXPECT_EQ(w->row_align()->currentText(), "Top");
    EXPECT_EQ(w->reg_mark()->currentText(), "None");
    EXPECT_EQ(w->rm_align()->currentText(), "Die Top");
    for (const char* empty : {"xg", "yg", "left_margin", "bottom_margin", "rm_width", "rm_height", "rm_offset",
                              "total_width"})
        EXPECT_EQ(w->text_field(empty)->text(), "") << empty;
    EXPECT_FALSE(w->max_button()->isEnabled());
    EXPECT_EQ(w->file_list()->row_count(), 0);
    EXPECT_EQ(w->file_list()->horizontalHeaderItem(0)->text(), "Files to impose");
    EXPECT_EQ(w->file_list()->horizontalHeaderItem(4)->text(), "Rotate");
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(w->unit_label(i)->text(), "mm") << i;
    EXPECT_EQ(w->unit_label(6), nullptr);
    for (const char* hidden : {"progress", "script_button"})
        EXPECT_FALSE(w->find(hidden)->widget()->isVisible()) << hidden;
    EXPECT_EQ(w->action_button()->text(), "Impose Labels");
    // Captions the form writes with "&&" show one ampersand.
    EXPECT_EQ(w->label("Label18")->text(), "X & Y Gutter");
    EXPECT_EQ(w->label("Label15")->text(), "Left & Bottom Margin");
    EXPECT_EQ(w->label("Label19")->text(), "Width & Height");
    // The window's own controls come after the tab's, so the keyboard goes from the tab to
    // HELP.
    QStringList order;
    for (const ui::control_record& r : labels::layout())
        if (r.parent.isEmpty())
            order << r.name;
    EXPECT_EQ(order, (QStringList{"TabPanel1", "help_button", "copyright_label", "script_button", "Timer1"}));
    // The mark's offset is a length field like the others: a zero typed stays as typed.
    w->rm_offset()->set_text("0");
    ASSERT_NE(core::measure::of(w->rm_offset()), nullptr);
    core::measure::of(w->rm_offset())->Event_LostFocus();
    EXPECT_EQ(w->rm_offset()->text(), "0");
}

// Every control of the form is reached through the accessor of its own name, in the
// order the form lists them, each the control of that name and kind.
TEST_F(labels_window_test, each_control_has_an_accessor_of_its_name)
{
    labels* w = open_labels();
    expect_named_controls({
        {w->TabPanel1(), "TabPanel1"},       {w->action_button(), "action_button"},
        {w->progress(), "progress"},         {w->file_list(), "file_list"},
        {w->PushButton1(), "PushButton1"},   {w->PushButton2(), "PushButton2"},
        {w->PushButton3(), "PushButton3"},   {w->PushButton4(), "PushButton4"},
        {w->PushButton5(), "PushButton5"},   {w->total_width(), "total_width"},
        {w->Label1(), "Label1"},             {w->unit_label(0), "unit_label"},
        {w->sh_wd(), "sh_wd"},               {w->Label32(), "Label32"},
        {w->set_names(), "set_names"},       {w->Label33(), "Label33"},
        {w->BevelButton1(), "BevelButton1"}, {w->sh_ht(), "sh_ht"},
        {w->yg(), "yg"},                     {w->bottom_margin(), "bottom_margin"},
        {w->bleed(), "bleed"},               {w->Label28(), "Label28"},
        {w->Label18(), "Label18"},           {w->Label15(), "Label15"},
        {w->left_margin(), "left_margin"},   {w->xg(), "xg"},
        {w->row_align(), "row_align"},       {w->pdf_canvas(), "pdf_canvas"},
        {w->reg_mark(), "reg_mark"},         {w->rm_height(), "rm_height"},
        {w->Label19(), "Label19"},           {w->rm_width(), "rm_width"},
        {w->Label20(), "Label20"},           {w->rm_offset(), "rm_offset"},
        {w->rm_align(), "rm_align"},         {w->Label21(), "Label21"},
        {w->Label34(), "Label34"},           {w->Label35(), "Label35"},
        {w->max_button(), "max_button"},     {w->help_button(), "help_button"},
        {w->copyright_label(), "copyright_label"}, {w->script_button(), "script_button"},
        {w->Timer1(), "Timer1"},
    });
    EXPECT_EQ(w->unit_label(5)->index(), 5);
    EXPECT_EQ(w->Label1()->text(), "Total Width");
    EXPECT_EQ(w->BevelButton1()->text(), "Switch");
    EXPECT_EQ(w->PushButton4()->text(), "Select files to impose");
}

// Tab leads from the file list and its buttons through the fields to "Max", then to HELP
// and the hidden OK.
TEST_F(labels_window_test, tab_leads_through_the_list_the_fields_and_max_then_to_help)
{
    labels* w = open_labels();
    std::vector<QWidget*> order;
    for (const QString& name : QStringLiteral("file_list PushButton1 PushButton2 PushButton3 PushButton4 PushButton5 "
                                              "total_width sh_wd set_names sh_ht yg bottom_margin bleed left_margin "
                                              "xg row_align reg_mark rm_height rm_width rm_offset rm_align max_button "
                                              "help_button script_button")
                                   .split(u' '))
        order.push_back(w->find<QWidget>(name));
    vexa_test::expect_focus_order(order);
}

// The list's columns keep the widths the form gives them: the user cannot drag them.
TEST_F(labels_window_test, the_list_columns_keep_their_widths)
{
    labels* w = open_labels();
    const QHeaderView* header = w->file_list()->horizontalHeader();
    const int widths[] = {257, 50, 65, 65, 46};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(header->sectionResizeMode(c), QHeaderView::Fixed) << c;
    for (const bool with_rows : {false, true}) {
        if (with_rows) {
            answers.open_answers.push_back({a, b});
            w->push_button("PushButton4")->push();
            QCoreApplication::processEvents();
        }
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(header->sectionSize(c), widths[c]) << c << (with_rows ? " with rows" : " empty");
    }
}

// The list's grid is its own thin dotted lines across and down; no cell lines are drawn over them.
TEST_F(labels_window_test, the_list_shows_thin_dotted_grid_lines)
{
    labels* w = open_labels();
    EXPECT_TRUE(w->file_list()->showGrid());
    EXPECT_EQ(w->file_list()->gridStyle(), Qt::DotLine);
    EXPECT_FALSE(static_cast<bool>(w->file_list()->on_cell_background_paint));
}

TEST_F(labels_window_test, the_first_sheet_preset_is_chosen_in_its_own_unit)
{
    core::sheet_names = {"Roll"};
    core::sheet_settings = {"Roll:type:sheet\rRoll:pref_unit:in\rRoll:sh_wd:13\rRoll:sh_ht:20"};
    labels* w = open_labels();
    EXPECT_EQ(w->set_names()->row_count(), 2);
    EXPECT_EQ(w->set_names()->currentText(), "Roll");
    EXPECT_EQ(w->sh_wd()->text(), "330.20");
    EXPECT_EQ(w->sh_ht()->text(), "508.00");
    w->set_names()->set_list_index(0);
    EXPECT_EQ(w->sh_wd()->text(), "320.00");
    w->bevel_button("BevelButton1")->push();
    EXPECT_EQ(w->sh_wd()->text(), "475.00");
    EXPECT_EQ(w->sh_ht()->text(), "320.00");
}

TEST_F(labels_window_test, sheet_preset_names_match_with_their_letter_case)
{
    core::sheet_names = {"A4", "a4"};
    core::sheet_settings = {"A4:sh_wd:210\rA4:sh_ht:297", "a4:sh_wd:300\ra4:sh_ht:400\rA4:sh_ht:999"};
    labels* w = open_labels();
    w->set_names()->set_list_index(2);
    ASSERT_EQ(w->set_names()->currentText(), "a4");
    EXPECT_EQ(w->sh_wd()->text(), "300.00");
    EXPECT_EQ(w->sh_ht()->text(), "400.00") << "a line of another name is passed over";
    w->set_names()->set_list_index(1);
    EXPECT_EQ(w->sh_wd()->text(), "210.00");
    EXPECT_EQ(w->sh_ht()->text(), "297.00");
}

TEST_F(labels_window_test, each_mark_kind_fills_its_sizes_and_random_chooses_cut_marks)
{
    labels* w = open_labels();
    const std::vector<std::pair<int, QStringList>> cases = {
        {1, {"2.00", "2.00", "1.00"}}, {2, {"4.00", "4.00", "2.00"}}, {3, {"4.00", "4.00", "2.00"}},
        {4, {"4.00", "4.00", "2.00"}}, {0, {"", "", ""}}};
    for (const auto& [row, sizes] : cases) {
        w->reg_mark()->set_list_index(row);
        EXPECT_EQ((QStringList{w->rm_width()->text(), w->rm_height()->text(), w->rm_offset()->text()}), sizes) << row;
    }
    w->row_align()->set_list_index(3);
    EXPECT_EQ(w->reg_mark()->currentText(), "Cut Marks");
    EXPECT_EQ(w->rm_width()->text(), "2.00");
    w->row_align()->set_list_index(0);
    EXPECT_EQ(w->reg_mark()->currentText(), "Cut Marks");
}

// The mark's three fields keep the form's 40 pixels: every size the mark menu writes, in
// each unit the program offers, shows whole there (in points a width of 11.34).
TEST_F(labels_window_test, the_mark_sizes_the_window_writes_show_whole_in_its_forty_pixel_fields)
{
    for (const char* unit : {"mm", "in", "cm", "pt"}) {
        core::pref_unit = unit;
        labels* w = open_labels();
        for (ui::text_field* f : {w->rm_width(), w->rm_height(), w->rm_offset()}) {
            EXPECT_EQ(f->width(), 40) << f->name().toStdString();
            EXPECT_EQ(f->record().width, 40) << f->name().toStdString();
        }
        for (int row = 1; row < w->reg_mark()->row_count(); ++row) {
            w->reg_mark()->set_list_index(row);
            for (ui::text_field* f : {w->rm_width(), w->rm_height(), w->rm_offset()})
                EXPECT_TRUE(vexa_test::shows_text_whole(*f))
                    << unit << " " << f->name().toStdString() << " \"" << f->text().toStdString() << "\"";
        }
        // The look tells a cut text.
        w->rm_width()->set_text("1111.34");
        EXPECT_FALSE(vexa_test::shows_text_whole(*w->rm_width()));
        w->close();
        flush();
    }
}

TEST_F(labels_window_test, the_list_measures_its_designs_and_keeps_the_total_width)
{
    labels* w = lbl_window();
    ASSERT_EQ(w->file_list()->row_count(), 2);
    EXPECT_EQ(w->file_list()->cell(0, labels::name_column), "a.pdf");
    EXPECT_EQ(w->file_list()->cell(1, labels::repeat_column), "1");
    EXPECT_EQ(w->file_list()->cell(0, labels::width_column), "50.00");
    EXPECT_EQ(w->file_list()->cell(0, labels::height_column), "30.00");
    EXPECT_EQ(w->file_list()->cell(1, labels::path_column), b);
    EXPECT_EQ(answers.texts("open"), QStringList{"Select PDF files to combine"});
    // The row as the list shows it: a gutter between every two labels (146, not 143).
    w->file_list_CellTextChange(0, labels::repeat_column);
    EXPECT_EQ(w->total_width()->text(), "146.00");
    // Repeat counts as its number in the sum; the label count is cut to whole labels as
    // each row is added: 2.5 x 50 + 2.5 x 40 and three gutters.
    w->file_list()->set_cell(0, labels::repeat_column, "2.5");
    w->file_list()->set_cell(1, labels::repeat_column, "2.5");
    w->file_list_CellTextChange(1, labels::repeat_column);
    EXPECT_EQ(w->total_width()->text(), "234.00");
    w->file_list()->set_cell(0, labels::repeat_column, "2");
    w->file_list()->set_cell(1, labels::repeat_column, "1");
    w->file_list_CellTextChange(1, labels::repeat_column);
    // A quarter turn shows the turned size and counts it; four turns come back.
    const QStringList turns = {"90", "180", "270", ""};
    for (const QString& turn : turns) {
        w->file_list_CellClick(1, labels::rotate_column);
        EXPECT_EQ(w->file_list()->cell(1, labels::rotate_column), turn);
    }
    w->file_list_CellClick(1, labels::rotate_column);
    EXPECT_EQ(w->file_list()->cell(1, labels::width_column), "70.00");
    EXPECT_EQ(w->total_width()->text(), "176.00");
    EXPECT_TRUE(answers.messages().isEmpty());
    // Wider than the sheet: told at once.
    w->sh_wd()->set_text("170");
    w->xg()->set_text("3.00");
    EXPECT_EQ(answers.messages(), QStringList{"Warning : Total width exceeds sheet width."});
    // Moving rows measures the list again (and warns again); "-" removes the current row.
    w->crow = 1;
    w->push_button("PushButton2")->push();
    EXPECT_EQ(w->file_list()->cell(0, labels::name_column), "b.pdf");
    EXPECT_EQ(w->file_list()->cell(0, labels::width_column), "70.00");
    EXPECT_EQ(answers.messages().size(), 2);
    w->push_button("PushButton1")->push();
    EXPECT_EQ(w->file_list()->row_count(), 1);
    EXPECT_EQ(w->file_list()->cell(0, labels::name_column), "a.pdf");
    EXPECT_TRUE(w->max_button()->isEnabled());
    // With one design the gutter leaves the total as the list set it.
    const QString total = w->total_width()->text();
    w->xg()->set_text("40");
    EXPECT_EQ(w->total_width()->text(), total);
    // The last design removed: no label across the row, and no gutter either.
    w->crow = 0;
    w->push_button("PushButton1")->push();
    EXPECT_EQ(w->file_list()->row_count(), 0);
    EXPECT_EQ(w->total_width()->text(), "0.00");
}

// The gutter and the two mark fields measure the row again whenever their caret or
// selection moves, not only when their text changes; once for each new caret place.
TEST_F(labels_window_test, moving_the_caret_in_the_gutter_or_mark_fields_measures_the_row_again)
{
    labels* w = row_wider_than_sheet();
    ASSERT_NE(w, nullptr);
    w->reg_mark()->set_list_index(2); // "Rectangle": the mark fields hold 4.00 and 2.00
    w->frame()->show();
    w->frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->frame()));
    for (ui::text_field* f : {w->xg(), w->rm_width(), w->rm_offset()}) {
        f->setFocus();
        flush(); // the field selects its text as it takes the focus
        ASSERT_TRUE(f->hasFocus());
        const qsizetype told = answers.messages().size();
        f->setCursorPosition(0);
        f->setCursorPosition(0); // no move: nothing again
        f->selectAll();
        EXPECT_EQ(answers.messages().mid(told), (QStringList{warning, warning})) << f->objectName().toStdString();
    }
    // The caret to the end, then a character typed (one change of text and caret): two.
    w->xg()->setFocus();
    flush();
    const qsizetype told = answers.messages().size();
    w->xg()->setCursorPosition(w->xg()->text().size());
    w->xg()->insert("0");
    EXPECT_EQ(w->xg()->text(), "3.000");
    EXPECT_EQ(answers.messages().size(), told + 2);
}

// The mark fields' own handlers are the gutter's under their names: each measures the
// row again and warns as the gutter does.
TEST_F(labels_window_test, the_mark_fields_handlers_measure_the_row_as_the_gutter_does)
{
    labels* w = row_wider_than_sheet();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* name;
        void (labels::*handler)();
    } cases[] = {{"xg_SelChange", &labels::xg_SelChange},
                 {"rm_width_SelChange", &labels::rm_width_SelChange},
                 {"rm_offset_SelChange", &labels::rm_offset_SelChange}};
    for (const auto& c : cases) {
        const qsizetype told = answers.messages().size();
        w->total_width()->set_text({});
        (w->*c.handler)();
        EXPECT_EQ(answers.messages().mid(told), QStringList{warning}) << c.name;
        EXPECT_FALSE(w->total_width()->text().isEmpty()) << c.name;
    }
}

TEST_F(labels_window_test, max_fits_the_one_label_across_and_down)
{
    labels* w = open_labels();
    answers.open_answers.push_back({make_label(dir / "c.pdf", 283.46, 170.08, 0, 1, 0)}); // 100 x 60 mm
    w->push_button("PushButton4")->push();
    // Max follows the list's selection: the button added the row without selecting it.
    EXPECT_FALSE(w->max_button()->isEnabled());
    w->file_list()->set_list_index(0);
    EXPECT_TRUE(w->max_button()->isEnabled());
    w->xg()->set_text("10");
    w->yg()->set_text("5");
    w->max_button()->push();
    EXPECT_EQ(w->file_list()->cell(0, labels::repeat_column), "3");
    EXPECT_EQ(w->total_width()->text(), "320.00");
    EXPECT_EQ(answers.messages().last(), "21 Ups\r7 rows x 3 columns");
    answers.open_answers.push_back({a});
    w->push_button("PushButton4")->push();
    EXPECT_TRUE(w->max_button()->isEnabled()); // until the selection changes
    w->max_button()->push();
    EXPECT_EQ(answers.messages().last(), "Not applicable for more than one PDF");
    w->file_list()->set_list_index(1);
    EXPECT_FALSE(w->max_button()->isEnabled());
}

TEST_F(labels_window_test, a_click_on_a_name_previews_its_page_one)
{
    labels* w = lbl_window();
    w->file_list_CellClick(0, labels::name_column);
    ASSERT_FALSE(w->pdf_page.isNull());
    EXPECT_EQ(w->pdf_page.width(), 141);
    EXPECT_EQ(w->pdf_canvas()->width(), 100);
    EXPECT_EQ(w->pdf_canvas()->height(), 60);
    const QPointF centre = QPointF(w->pdf_canvas()->mapTo(w->frame(), QPoint(0, 0))) +
                           QPointF(w->pdf_canvas()->width() / 2.0, w->pdf_canvas()->height() / 2.0);
    EXPECT_LE((centre - QPointF(120, 352)).manhattanLength(), 1.0);
    EXPECT_EQ(QColor(w->pdf_page.pixel(70, 42)), QColor(255, 0, 0));
    vexa_test::save_screenshot(w->frame(), "labels_window_preview");
    const QImage shown = w->pdf_canvas()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(50, 30)), QColor(255, 0, 0));
    // A tall design fills the box's height.
    w->file_list_CellClick(1, labels::name_column);
    EXPECT_EQ(w->pdf_canvas()->height(), 100);
    EXPECT_EQ(w->pdf_canvas()->width(), 57);
}

// A design read only by repairing it is previewed as repaired, and the user is told so
// once however often it is previewed; the sound design beside it gives no word.
TEST_F(labels_window_test, a_design_read_only_by_repairing_it_is_told_once)
{
    // A red 50 x 30 mm design whose startxref points a few bytes off.
    const std::string red = "1 0 0 rg 0 0 141.73 85.04 re f\n";
    std::ofstream(dir / "damaged.pdf", std::ios::binary) << vexa_test::classic_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 141.73 85.04] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(red.size()) + " >>\nstream\n" + red + "endstream"},
        0, 3);
    labels* w = open_labels();
    answers.open_answers.push_back({b, qpath(dir / "damaged.pdf")});
    w->push_button("PushButton4")->push();
    ASSERT_EQ(w->file_list()->row_count(), 2);
    const qsizetype before = answers.messages().size();
    for (int round = 0; round < 2; ++round) {
        for (int row = 0; row < 2; ++row) {
            w->file_list_CellClick(row, labels::name_column);
            EXPECT_FALSE(w->pdf_page.isNull()) << row;
        }
    }
    EXPECT_EQ(answers.messages().mid(before), QStringList{pdftools::repair_notice::text("damaged.pdf")});
}

TEST_F(labels_window_test, a_run_imposes_the_list_and_empties_it)
{
    labels* w = lbl_window();
    w->file_list_CellClick(0, labels::name_column);
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"2 PDFs imposed in a_labels.pdf"});
    EXPECT_EQ(w->pdf_out, output());
    const page_info info = read_back(output().toStdString());
    EXPECT_EQ(info.count, 1);
    EXPECT_NEAR(info.media.height(), 1332.29, 0.05);
    EXPECT_TRUE(qpdf_clean(output().toStdString()));
    EXPECT_EQ(core::input_files, QStringList{output()});
    EXPECT_EQ(w->file_list()->row_count(), 0);
    EXPECT_EQ(w->total_width()->text(), "");
    EXPECT_TRUE(w->pdf_page.isNull());
    EXPECT_EQ(w->action_button()->text(), "Impose Labels");
    EXPECT_FALSE(w->progress()->isVisible());
}

// The two writers by their own names, outside a run: the list as it stands, the output
// after its first design; the list stays (only a run empties it).
TEST_F(labels_window_test, each_writer_is_reached_by_its_name)
{
    labels* w = lbl_window();
    for (bool (labels::*write)() : {&labels::impose_labels, &labels::impose_labels_random}) {
        QFile::remove(output());
        w->pdf_out.clear();
        ASSERT_TRUE((w->*write)());
        EXPECT_EQ(w->pdf_out, output());
        EXPECT_EQ(read_back(output().toStdString()).count, 1);
        EXPECT_EQ(w->file_list()->row_count(), 2);
    }
}

// "Random" shares the free length out only when the Y gutter is empty: a text without
// a number is a gutter of 0, so the labels touch and the lane is centred.
TEST_F(labels_window_test, a_y_gutter_without_a_number_is_no_empty_gutter)
{
    labels* w = lbl_window();
    w->row_align()->set_list_index(3);
    ASSERT_EQ(w->row_align()->text(), "Random");
    struct gutter_case {
        const char* text;
        std::optional<double> yg;
    };
    for (const gutter_case& c : {gutter_case{"", std::nullopt}, gutter_case{"x", 0.0}, gutter_case{" ", 0.0},
                                 gutter_case{"0", 0.0}, gutter_case{"5", 5.0}}) {
        w->yg()->set_text(c.text);
        EXPECT_EQ(w->settings().yg, c.yg) << '"' << c.text << '"';
    }
}

// A row wider than the sheet is imposed as laid out: centred, it overhangs both side
// edges by 3 mm, and the labels cut there are told as the file is written.
TEST_F(labels_window_test, a_row_wider_than_the_sheet_is_written_overhanging_both_edges_and_told)
{
    labels* w = lbl_window();
    w->sh_wd()->set_text("140");
    const qsizetype told = answers.messages().size();
    w->action_button()->push();
    EXPECT_EQ(answers.messages().mid(told),
              (QStringList{"12 labels lie partly outside the sheet", "2 PDFs imposed in a_labels.pdf"}));
    ASSERT_TRUE(qpdf_clean(output().toStdString()));
    const page_info info = read_back(output().toStdString());
    EXPECT_EQ(info.count, 1);
    EXPECT_NEAR(info.media.width(), 396.85, 0.02);
    EXPECT_NEAR(info.media.height(), 1332.29, 0.05);
    // Across the middle of the first row (70 mm high from 12.5 mm up, the A labels
    // centred in it): A from -3 mm, cut at the left edge; A from 50 mm whole; B from
    // 103 mm to 143 mm, cut at the right edge.
    const double mm = 72 / 25.4;
    const image img = render(output().toStdString(), 1, 72);
    const double y = 12.5 * mm + 35 * mm;
    EXPECT_TRUE(near(img.at(1 * mm, y), {255, 0, 0}));
    EXPECT_TRUE(is_white(img.at(48.5 * mm, y)));
    EXPECT_TRUE(near(img.at(75 * mm, y), {255, 0, 0}));
    EXPECT_TRUE(near(img.at(139 * mm, y), {0, 0, 255}));
    EXPECT_EQ(w->file_list()->row_count(), 0);
}

TEST_F(labels_window_test, a_run_without_designs_is_told_as_failed)
{
    labels* w = open_labels();
    core::input_files = {a}; // what an earlier tool left
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), QStringList{"Unable to impose PDFs"});
    EXPECT_TRUE(core::input_files.isEmpty());
}

// Opened during a paused replay, the window waits with "RESUME"; the run the user then
// starts closes it and ends the pause, whether it wrote the labels or failed (an empty
// list is such a failure).
TEST_F(labels_window_test, a_resumed_run_closes_the_window_and_ends_the_pause_written_or_failed)
{
    for (const bool designs : {true, false}) {
        SCOPED_TRACE(designs ? "with designs" : "with an empty list");
        const qsizetype told = answers.messages().size();
        core::script_mode = "r";
        core::wait_flag = true;
        core::input_files = {b}; // what the replay hands on
        QPointer<labels> w = designs ? lbl_window() : open_labels();
        w->push_button("script_button")->push();
        EXPECT_EQ(w->action_button()->text(), "RESUME");
        EXPECT_EQ(answers.messages().size(), told);
        w->action_button()->push();
        EXPECT_EQ(answers.messages().mid(told),
                  QStringList{designs ? "2 PDFs imposed in a_labels.pdf" : "Unable to impose PDFs"});
        EXPECT_FALSE(core::wait_flag);
        EXPECT_TRUE(w.isNull() || w->is_closed());
        EXPECT_EQ(core::input_files, designs ? QStringList{output()} : QStringList{});
        flush();
    }
}

// The window's own action handler runs the list; it asks for no files.
TEST_F(labels_window_test, the_action_handler_runs_the_list_without_a_file_dialog)
{
    labels* w = open_labels();
    w->action_button_Action();
    EXPECT_TRUE(answers.texts("open").isEmpty());
    EXPECT_EQ(answers.messages(), QStringList{"Unable to impose PDFs"});
}

TEST_F(labels_window_test, help_start_button_and_script_word_open_it)
{
    labels* w = open_labels();
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* help = dialogs::open_help_window("help_labels")) {
            title = help->frame()->windowTitle();
            help->close();
        }
    });
    w->push_button("help_button")->push();
    EXPECT_EQ(title, "LABELS - Help");

    toolkit::clear_tools();
    imposition::register_labels_tool();
    ASSERT_TRUE(start::has_tool_button("labels"));
    QPointer<labels> shown;
    bool listed = false;
    QTimer::singleShot(0, [&] {
        shown = ui::existing_instance<labels>();
        listed = core::open_windows.contains("labels");
        if (shown)
            shown->close();
    });
    start::open_tool("labels"); // returns when the window has closed
    EXPECT_TRUE(listed);
    EXPECT_FALSE(core::open_windows.contains("labels"));
    flush();
    // No script step opens it.
    EXPECT_EQ(toolkit::open_tool_window("labels"), nullptr);
    EXPECT_FALSE(toolkit::step_words().contains("labels"));
}

// A run while a script is recorded writes nothing; opened while a replay reads the script,
// the window reads no line of it.
TEST_F(labels_window_test, a_recording_writes_no_step_and_a_replay_reads_no_line)
{
    const QString script = QDir(qpath(dir.path())).filePath("recorded.sts");
    core::script_mode = "n";
    core::script_file_out = core::text_file_stream::open_write(script);
    labels* w = lbl_window();
    w->action_button()->push();
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    core::script_mode.clear();
    EXPECT_EQ(answers.messages(), QStringList{"2 PDFs imposed in a_labels.pdf"});
    EXPECT_EQ(vexa_test::read_file(script.toStdString()), "");
    EXPECT_EQ(core::input_files, QStringList{output()});
    w->close();
    flush();

    const QString step = QDir(qpath(dir.path())).filePath("step.sts");
    QFile f(step);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("sh_wd~100mm|row_align~1|\r\nnext\r\n");
    f.close();
    core::fin = core::text_file_stream::open_read(step);
    core::script_mode = "r";
    labels* other = open_labels();
    core::script_mode.clear();
    EXPECT_EQ(core::fin->lines_read(), 0);
    EXPECT_EQ(other->sh_wd()->text(), "320.00");
    EXPECT_EQ(other->row_align()->currentText(), "Top");
}

} // namespace

// The OPA & CNC Registration Marks window: its two modes' defaults, the barcode
// table that follows the sheet and margins, the settings line kept as the
// defaults file and the script step, and a run by drop.
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>


#include "common/cell_hairlines.h"
#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "core/program_state.h"
#include "page_tool_fixtures.h"
#include "pagetools/opa_marks/opa_marks_window.h"
#include "ui/check_layout.h"

namespace {

using namespace pagetools_test;

class OpaMarksWindow : public page_tool_test {
protected:
    void SetUp() override
    {
        page_tool_test::SetUp();
        saved_file_ = core::opa_defaults_file;
        saved_unit_ = core::pref_unit;
        core::defaults_file = path("defaults.txt"); // the data folder is the test's folder
        core::pref_unit = "in";
    }
    void TearDown() override
    {
        page_tool_test::TearDown();
        core::opa_defaults_file = saved_file_;
        core::pref_unit = saved_unit_;
    }
    static QStringList column(pagetools::opa_marks* w, int c)
    {
        QStringList out;
        for (int r = 0; r < w->bar_box()->row_count(); ++r)
            out << w->bar_box()->cell(r, c);
        return out;
    }
    QString saved_file_, saved_unit_;
};

TEST_F(OpaMarksWindow, OpensInOpaModeAndSwitchesToCncDefaults)
{
    auto* w = open<pagetools::opa_marks>();
    EXPECT_EQ(ui::check_layout(*w).join('\n').toStdString(), "");
    EXPECT_EQ(w->frame()->windowTitle(), "OPA & CNC Registration Marks");
    EXPECT_EQ(w->action_button()->text(), "Add OPA Marks");
    EXPECT_EQ(core::pref_unit, "in") << "the window works in millimetres without changing the program's unit";
    EXPECT_EQ(w->opa_dia()->text(), "4");
    EXPECT_FALSE(w->bar_code()->value());
    // The box opens unticked as it was laid out, so its controls keep their laid-out state.
    for (QWidget* c : std::initializer_list<QWidget*>{w->sheet_width(), w->sheet_height(), w->batch_string(),
                                                     w->batch_no(), w->bar_box(), w->default_button(),
                                                     w->align_menu()})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    w->bar_code()->set_value(true);
    w->bar_code()->set_value(false);
    EXPECT_FALSE(w->bar_box()->isEnabled()) << "unticking disables them";
    w->bar_code()->set_value(true);
    EXPECT_TRUE(w->bar_box()->isEnabled());
    w->bar_code()->set_value(false);
    EXPECT_EQ(column(w, 0), (QStringList{"X mm", "Y mm", "Width", "Height", "Align", "Rotate"}));
    EXPECT_EQ(column(w, 1), (QStringList{"317", "20", "15", "4", "Left", "90"}));
    EXPECT_EQ(help_title(w, "help_opa"), "ADD OPA - Help");
    // The marks reader's stream filters; both colour menus stand until a mode is chosen,
    // the OPA colours over the CNC ones.
    EXPECT_EQ(core::filter_names, (QStringList{"FlateDecode", "ASCIIHexDecode", "ASCII85Decode"}));
    EXPECT_EQ(w->settings().filter_names, (std::vector<std::string>{"FlateDecode", "ASCIIHexDecode", "ASCII85Decode"}))
        << "the reader takes the list the window leaves";
    EXPECT_TRUE(w->cnc_color()->isVisibleTo(w->frame()));
    EXPECT_TRUE(w->opa_color()->isVisibleTo(w->frame()));

    w->opa_cnc(1)->set_value(true);
    w->opa_cnc_Action(1);
    EXPECT_EQ(w->action_button()->text(), "Add CNC Marks");
    EXPECT_EQ(w->opa_dia()->text(), "5");
    EXPECT_EQ(w->top_margin()->text(), "12.5");
    EXPECT_EQ(w->side_margin()->text(), "5");
    EXPECT_EQ(w->white()->text(), "12.5");
    EXPECT_FALSE(w->bar_code()->isEnabled());
    EXPECT_TRUE(w->cnc_color()->isVisibleTo(w->frame()));
    EXPECT_FALSE(w->opa_color()->isVisibleTo(w->frame()));
    EXPECT_EQ(w->settings().opa, 1);
    core::pref_unit = "cm"; // chosen at the start window while this one is open
    w->close();
    flush();
    EXPECT_EQ(core::pref_unit, "cm") << "closing leaves the program's unit as the user chose it";
}


// The form as the user finds it: SCRIPT shown above the tab, the sheet size on the row under
// Bar Code and above the batch row, the barcode fields' texts and captions at the right of
// their boxes, the two barcodes' values at the right of their cells, the diameter taking
// the keys.
// The page field takes the focus with its whole text selected, by a click as by Tab.
// Every control of the form is reached through a member of its own name.
TEST_F(OpaMarksWindow, EveryControlHasAMemberOfItsName)
{
    auto* w = open<pagetools::opa_marks>();
    pagetools_test::expect_members_named({{"TabPanel1", w->TabPanel1()},     {"Label1", w->Label1()},
                                          {"Label11", w->Label11()},         {"Label3", w->Label3()},
                                          {"Label4", w->Label4()},           {"Label13", w->Label13()},
                                          {"Label5", w->Label5()},           {"Label6", w->Label6()},
                                          {"Label14", w->Label14()},         {"Label15", w->Label15()},
                                          {"PushButton17", w->PushButton17()}, {"Label16", w->Label16()},
                                          {"Label17", w->Label17()},         {"Label18", w->Label18()},
                                          {"Label19", w->Label19()},         {"Label20", w->Label20()},
                                          {"Label21", w->Label21()},         {"Label23", w->Label23()},
                                          {"Label22", w->Label22()},         {"PushButton18", w->PushButton18()}});
    EXPECT_EQ(w->PushButton17()->text(), "Save Default");
    EXPECT_EQ(w->PushButton18()->text(), "Load Default");
    EXPECT_EQ(w->Label22()->text(), "e.g. 1,5-7,10 or Odd or Even or blank for all");
    EXPECT_EQ(w->Label17()->text(), "OPA Diameter");
}

TEST_F(OpaMarksWindow, ThePageFieldSelectsItsTextOnFocus)
{
    auto* w = open<pagetools::opa_marks>();
    vexa_test::expect_focus_selects_all(w->frame(), {w->ex_pages()}, "2-4");
    // The handler of its name does it.
    w->ex_pages()->on_got_focus = nullptr;
    w->ex_pages()->set_text("1,3");
    w->ex_pages()->deselect();
    w->ex_pages_GotFocus();
    EXPECT_EQ(w->ex_pages()->selectedText(), "1,3");
}

TEST_F(OpaMarksWindow, TheFormReadsAsLaidOut)
{
    auto* w = open<pagetools::opa_marks>();
    w->frame()->show();
    flush();
    EXPECT_EQ(ui::check_layout(*w).join('\n').toStdString(), "");
    vexa_test::save_screenshot(w->frame(), "opa_marks_window"); // for the eye, with VEXA_SCREENSHOT_DIR set
    EXPECT_TRUE(w->script_button()->isVisible());
    EXPECT_EQ(w->script_button()->text(), "SCRIPT");
    EXPECT_EQ(w->frame()->focusWidget(), w->opa_dia()) << "the diameter has the focus";

    const auto top = [w](QWidget* c) { return c->mapTo(w->frame(), QPoint()).y(); };
    EXPECT_LT(top(w->bar_code()), top(w->sheet_width()));
    EXPECT_EQ(top(w->sheet_width()), top(w->sheet_height()));
    EXPECT_LT(top(w->sheet_width()), top(w->batch_string()));
    EXPECT_LT(top(w->batch_string()), top(w->bar_box()));
    for (const char* name : {"batch_string", "batch_no", "sheet_width", "sheet_height"})
        EXPECT_TRUE(w->text_field(name)->alignment() & Qt::AlignRight) << name;
    for (const char* name : {"Label18", "Label19", "Label20", "Label21"})
        EXPECT_TRUE(w->label(name)->alignment() & Qt::AlignRight) << name;
    ui::list_box* box = w->bar_box();
    // Where a cell's text is drawn: the parameter names at the left of their cells, the
    // barcodes' values at the right.
    w->bar_code()->set_value(true);
    w->bar_code_Action();
    flush();
    const QImage shown = box->viewport()->grab().toImage();
    const auto text_in_right_half = [&](int row, int column) {
        const QRect cell = box->visualRect(box->model()->index(row, column)).adjusted(3, 3, -2, -2);
        int first = -1;
        for (int x = cell.left(); x <= cell.right() && first < 0; ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (qGray(shown.pixel(x, y)) < 128) {
                    first = x;
                    break;
                }
        return first > cell.center().x();
    };
    EXPECT_FALSE(text_in_right_half(0, 0)) << "X mm";
    EXPECT_TRUE(text_in_right_half(0, 1)) << "317";
    EXPECT_TRUE(text_in_right_half(3, 2)) << "4";
    ASSERT_EQ(box->row_count(), 6);
    EXPECT_TRUE(box->viewport()->rect().contains(box->visualRect(box->model()->index(5, 2))))
        << "the six rows and three columns show whole, with no scroll bar";
    EXPECT_FALSE(box->verticalScrollBar()->isVisible());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(box->horizontalHeader()->sectionResizeMode(c), QHeaderView::Fixed) << "the user sizes no column";
}

TEST_F(OpaMarksWindow, ItsControlsAreMadeInTheFormsOrderAndTabReadsThePage)
{
    auto* w = open<pagetools::opa_marks>();
    const QStringList table = {
        "help_button", "TabPanel1", "action_button", "progress", "pdf_file", "Label1", "Label11", "opa_value",
        "cnc_color", "Label3", "Label4", "white", "Label13", "Label5", "side_margin", "Label6", "Label14",
        "top_margin", "Label15", "PushButton17", "Label16", "opa_dia", "Label17", "opa_cnc", "opa_cnc", "opa_color",
        "bar_code", "Label18", "batch_string", "Label19", "batch_no", "bar_box", "align_menu", "default_button",
        "Label20", "sheet_width", "Label21", "sheet_height", "Label23", "Label22", "ex_pages", "PushButton18",
        "copyright_label", "script_button", "Timer1"};
    EXPECT_EQ(made_in_order(*w), table.join(' ').toStdString());
    // The OPA colours, made after the CNC colours in the same place, lie over them.
    const QWidgetList stacked = w->opa_color()->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_GT(stacked.indexOf(w->opa_color()), stacked.indexOf(w->cnc_color()));
    EXPECT_EQ(w->bar_box()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "the table has no scroll bars";
    vexa_test::expect_focus_order({w->opa_cnc(0), w->opa_cnc(1), w->push_button("PushButton18"),
                                   w->push_button("PushButton17"), w->opa_dia(), w->top_margin(), w->side_margin(),
                                   w->white(), w->cnc_color(), w->opa_color(), w->bar_code(), w->sheet_width(),
                                   w->sheet_height(), w->batch_string(), w->batch_no(), w->bar_box(),
                                   w->default_button(), w->align_menu(), w->ex_pages()});
}

// A click on a parameter name or on an Align cell selects its row, as a click in a list
// does; the Align cell takes the menu's text and opens no editor.
TEST_F(OpaMarksWindow, ClicksInTheBarcodeTableSelectTheirRow)
{
    auto* w = open<pagetools::opa_marks>();
    w->frame()->show();
    w->bar_code()->set_value(true);
    w->bar_code_Action();
    flush();
    ui::list_box* box = w->bar_box();
    const auto click = [box](int row, int column) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(box->model()->index(row, column)).center());
    };
    const auto editing = [box] {
        for (const QLineEdit* editor : box->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return true;
        return false;
    };
    click(2, 0);
    EXPECT_EQ(box->list_index(), 2) << "a parameter name";
    w->align_menu()->set_list_index(2);
    click(4, 1);
    EXPECT_EQ(box->list_index(), 4);
    EXPECT_EQ(box->cell(4, 1), "Right");
    EXPECT_FALSE(editing()) << "no editor opens on Align";
    click(5, 1);
    EXPECT_TRUE(editing()) << "Rotate opens an editor";
    EXPECT_EQ(box->list_index(), 5) << "and its row is selected";
}

// SCRIPT pressed by hand runs the tool on the files already listed and closes the window.
TEST_F(OpaMarksWindow, ScriptByHandRunsOnTheListedFilesAndCloses)
{
    const QString a = make_pdf(path("sheet.pdf"), 1);
    auto* w = open<pagetools::opa_marks>();
    QPointer<pagetools::opa_marks> alive(w);
    core::input_files = QStringList{a};
    w->script_button()->push();
    flush();
    EXPECT_TRUE(QFile::exists(path("sheet_opa.pdf")));
    EXPECT_TRUE(alive.isNull() || alive->is_closed());
}

TEST_F(OpaMarksWindow, BarcodeTableFollowsSheetAndMargins)
{
    auto* w = open<pagetools::opa_marks>();
    w->bar_code()->set_value(true);
    w->bar_code_Action();
    EXPECT_TRUE(w->bar_box()->isEnabled());
    EXPECT_EQ(column(w, 1), (QStringList{"317", "20", "15", "4", "Left", "90"}));
    EXPECT_EQ(column(w, 2), (QStringList{"310.5", "13.5", "15", "4", "Right", "0"}));
    w->sheet_width()->set_text("210");
    EXPECT_EQ(w->bar_box()->cell(0, 1), "207");
    w->side_margin()->set_text("5");
    EXPECT_EQ(w->bar_box()->cell(0, 2), "198.5");
    w->align_menu()->set_list_index(1);
    w->bar_box_CellClick(4, 2);
    EXPECT_EQ(w->bar_box()->cell(4, 2), "Centre");
    EXPECT_EQ(w->settings().bar_box[1][4], "Centre");
    w->default_button_Action();
    EXPECT_EQ(column(w, 2), (QStringList{"310", "13.5", "15", "4", "Right", "0"}));
    w->opa_color()->set_list_index(1);
    EXPECT_EQ(w->opa_value()->text(), "0 1 0 0");
}

// Each barcode field's change reaches the window's handler of its name: the margins and
// the mark size move the barcode table only while "Bar Code" is ticked, the sheet width
// always; the table's cells draw their left and top hairlines through its paint handler.
TEST_F(OpaMarksWindow, TheBarcodeFieldsAndTableAnswerThroughTheirNamedHandlers)
{
    using pagetools::opa_marks;
    auto* w = open<opa_marks>();
    const auto table = [w] { return column(w, 1) + column(w, 2); };
    const struct {
        ui::text_field* field;
        void (opa_marks::*handler)();
        bool unticked_too;
    } cases[] = {
        {w->side_margin(), &opa_marks::side_margin_TextChange, false},
        {w->top_margin(), &opa_marks::top_margin_TextChange, false},
        {w->opa_dia(), &opa_marks::opa_dia_TextChange, false},
        {w->sheet_width(), &opa_marks::sheet_width_TextChange, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->name().toStdString());
        w->bar_code()->set_value(true);
        w->bar_code_Action();
        QStringList before = table();
        c.field->set_text("7"); // the field's own event
        EXPECT_NE(table(), before);
        w->bar_code()->set_value(false);
        w->bar_code_Action();
        c.field->on_text_change = nullptr; // the handler alone, called by name
        c.field->set_text("9");
        before = table();
        (w->*c.handler)();
        EXPECT_EQ(table() != before, c.unticked_too);
    }
    vexa_test::expect_cell_hairlines(w->bar_box()->on_cell_background_paint);
    vexa_test::expect_cell_hairlines([w](QPainter& g, int row, int column, const QRect& cell) {
        return w->bar_box_CellBackgroundPaint(g, row, column, cell);
    });
}

// Either colour menu writes the marks' colour text when its row changes, whichever mode
// shows it: a line that picks the OPA colour row after choosing CNC, and gives no colour
// text of its own, leaves the Scodix tint, as does no row at all; the CNC picker's rows give their CMYK texts.
// Filling the picker as the window opens writes nothing over the laid-out black.
TEST_F(OpaMarksWindow, EachColourMenuWritesTheColourTextInEitherMode)
{
    struct step {
        const char* line;
        int cnc_row; // -1: the CNC picker is left alone
        const char* colour;
    };
    const step steps[] = {
        {"", -1, "0 0 0 1"},
        {"opa_cnc~0|opa_color~1", -1, "0 1 0 0"},
        {"opa_color~-1", -1, "0 1 0 0"},
        {"opa_cnc~1", 3, "0 1 1 0"},
        {"opa_cnc~0|opa_color~1|opa_value~0 0 1 0", -1, "0 0 1 0"},
    };
    for (const step& s : steps) {
        auto* w = open<pagetools::opa_marks>();
        w->apply_settings_record(toolkit::script_record::parse(s.line));
        if (s.cnc_row >= 0)
            w->cnc_color()->set_list_index(s.cnc_row);
        EXPECT_EQ(w->opa_value()->text(), s.colour) << s.line << " / " << s.cnc_row;
        w->close();
        flush();
    }
}

// A line that names the mode already chosen applies no built-in values: what the line
// leaves out stays as it was. A change of mode does apply them.
TEST_F(OpaMarksWindow, TheModeItemAppliesBuiltInValuesOnlyWhenTheModeChanges)
{
    auto* w = open<pagetools::opa_marks>();
    w->top_margin()->set_text("20");
    w->apply_settings_record(toolkit::script_record::parse("opa_cnc~1"));
    EXPECT_TRUE(w->opa_cnc(0)->value());
    EXPECT_EQ(w->top_margin()->text(), "20");
    w->apply_settings_record(toolkit::script_record::parse("opa_cnc~0"));
    EXPECT_TRUE(w->opa_cnc(1)->value());
    EXPECT_EQ(w->opa, 1);
    EXPECT_EQ(w->top_margin()->text(), "12.5");
    EXPECT_EQ(w->action_button()->text(), "Add CNC Marks");
}

// The bar code item is applied as it stands, in either mode: a CNC line that ticks it
// ticks the disabled box (a CNC run still draws no barcodes).
TEST_F(OpaMarksWindow, TheBarCodeItemTicksTheBoxInEitherMode)
{
    auto* w = open<pagetools::opa_marks>();
    w->apply_settings_record(toolkit::script_record::parse("opa_cnc~0|bar_code~1"));
    EXPECT_EQ(w->opa, 1);
    EXPECT_TRUE(w->bar_code()->value());
    EXPECT_FALSE(w->bar_code()->isEnabled());
    EXPECT_FALSE(w->settings().bar_code);
    w->apply_settings_record(toolkit::script_record::parse("bar_code~0"));
    EXPECT_FALSE(w->bar_code()->value());
}

TEST_F(OpaMarksWindow, SavedDefaultsAreOneSettingsLineReadOnOpening)
{
    auto* w = open<pagetools::opa_marks>();
    w->bar_code()->set_value(true);
    w->bar_code_Action();
    w->batch_string()->set_text("Run|7~");
    w->top_margin()->set_text("10");
    w->PushButton17_Action();
    const QString line = QString::fromUtf8(vexa_test::read_file(path("opa_defaults.txt").toStdString()).c_str());
    EXPECT_TRUE(line.startsWith("opa_cnc~1|opa_dia~4|top_margin~10|side_margin~3|white~2|opa_color~0|"
                                "opa_value~0 0 0 1|bar_code~1|sheet_width~320|sheet_height~475|"))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith("bar_box~X mm^317^310.5^Y mm^16.5^10^Width^15^15^Height^4^4^Align^Left^Right^Rotate^90^0\n"))
        << line.toStdString();
    const toolkit::script_record saved = w->settings_record();

    auto* again = open<pagetools::opa_marks>();
    EXPECT_EQ(again->batch_string()->text(), "Run|7~");
    EXPECT_EQ(again->top_margin()->text(), "10");
    EXPECT_TRUE(again->bar_code()->value());
    EXPECT_EQ(again->settings_record().line(), saved.line());
    again->PushButton18_Action();
    EXPECT_EQ(again->top_margin()->text(), "13.5") << "Load Default takes the built-in values";
}

TEST_F(OpaMarksWindow, EachOpeningNamesTheDefaultsFileOfTheDataFolder)
{
    core::opa_defaults_file = path("elsewhere.txt");
    auto* w = open<pagetools::opa_marks>();
    EXPECT_EQ(core::opa_defaults_file, path("opa_defaults.txt"));
    EXPECT_TRUE(QFile::exists(path("opa_defaults.txt"))) << "made empty when missing";
    EXPECT_FALSE(QFile::exists(path("elsewhere.txt")));
    w->close();
    EXPECT_EQ(core::opa_defaults_file, path("opa_defaults.txt")) << "the name stays after closing";
}

// The defaults file's line is taken as stored: a blank that ends the last value stays,
// and a line that starts with a blank names no key in its first item.
TEST_F(OpaMarksWindow, TheDefaultsLineIsReadAsStored)
{
    {
        QFile file(path("opa_defaults.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(" top_margin~10|white~5|batch_string~Run 7 \r\n");
    }
    auto* w = open<pagetools::opa_marks>();
    EXPECT_EQ(w->top_margin()->text(), "13.5");
    EXPECT_EQ(w->white()->text(), "5");
    EXPECT_EQ(w->batch_string()->text(), "Run 7 ");
}

TEST_F(OpaMarksWindow, SavingDefaultsThatCannotBeWrittenKeepsTheSavedOnesAndSaysSo)
{
    auto* w = open<pagetools::opa_marks>();
    w->top_margin()->set_text("10");
    w->PushButton17_Action();
    const std::string saved = vexa_test::read_file(path("opa_defaults.txt").toStdString());
    ASSERT_GT(saved.size(), 64u);

    // A file-size limit refuses the write as a full disk does.
    w->top_margin()->set_text("11");
    vexa_test::with_file_size_limit(64, [&] { w->PushButton17_Action(); });

    EXPECT_EQ(vexa_test::read_file(path("opa_defaults.txt").toStdString()), saved);
    EXPECT_EQ(answers.messages(), QStringList{"The file opa_defaults.txt could not be written."});
}

TEST_F(OpaMarksWindow, ADropMarksTheFilesAndSaysSo)
{
    const QString a = make_pdf(path("report.pdf"), 2);
    auto* w = open<pagetools::opa_marks>();
    w->action_button_DropObject({a});
    EXPECT_EQ(answers.messages(), QStringList{"report_opa.pdf file created."});
    EXPECT_TRUE(qpdf_clean(path("report_opa.pdf")));
    EXPECT_FALSE(QFile::exists(path("report_csv.csv")));
    EXPECT_EQ(w->action_button()->text(), "Add OPA Marks");
    EXPECT_FALSE(w->progress()->isVisible());

    // With bar codes the page differs from the 320 x 475 sheet: the question, and No.
    w->bar_code()->set_value(true);
    w->bar_code_Action();
    answers.yes_no_answers.push_back(false);
    QFile::remove(path("report_opa.pdf"));
    w->action_button_DropObject({a, make_broken(path("bad.pdf"))});
    ASSERT_EQ(answers.texts("yes_no").size(), 1);
    EXPECT_TRUE(answers.texts("yes_no").front().startsWith("PDF page size is 70.56x105.83\rSpecified size is 320x475"));
    EXPECT_FALSE(QFile::exists(path("report_opa.pdf")));
    EXPECT_EQ(answers.messages().back().toStdString(), "Not a standard PDF file.") << "the broken file is told";
}

// The window's write_pdf marks the input being processed with the mode the window stands in.
TEST_F(OpaMarksWindow, WritePdfMarksTheInputBeingProcessedInTheWindowsMode)
{
    const QString a = make_pdf(path("report.pdf"), 2);
    auto* w = open<pagetools::opa_marks>();
    w->pdf_in = a;
    for (const auto& [mode, output] : {std::pair{0, "report_opa.pdf"}, std::pair{1, "report_cnc.pdf"}}) {
        SCOPED_TRACE(output);
        w->opa_cnc(mode)->set_value(true);
        w->opa_cnc_Action(mode);
        toolkit::reporter report;
        const toolkit::write_result r = w->write_pdf(report, {a});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.output, path(output));
        EXPECT_EQ(read_pages(r.output).size(), 2u);
        EXPECT_TRUE(qpdf_clean(r.output));
    }
}

// Two inputs whose names differ only by a second ".pdf" get two outputs: only the final
// ".pdf" is dropped from a name.
TEST_F(OpaMarksWindow, InputsNamedAlikeGiveTheirOwnOutputs)
{
    const QString a = make_pdf(path("a.pdf"), 1);
    const QString b = make_pdf(path("a.pdf.pdf"), 3);
    auto* w = open<pagetools::opa_marks>();
    w->action_button_DropObject({a, b});
    EXPECT_EQ(answers.messages(), QStringList{"2 files marked."});
    EXPECT_EQ(read_pages(path("a_opa.pdf")).size(), 1u);
    EXPECT_EQ(read_pages(path("a.pdf_opa.pdf")).size(), 3u);
}

// A dropped file whose page content does not decode is told by hand, nothing is written for
// it, and the other file of the drop is marked.
TEST_F(OpaMarksWindow, ADroppedFileWhoseContentDoesNotDecodeIsToldAndLeftUnmarked)
{
    const QString good = make_pdf(path("report.pdf"), 2);
    const QString bad = path("damaged.pdf");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(vexa_test::classic_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 300] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
        "<< /Length 10 /Filter /FlateDecode >>\nstream\nnotflate!!\nendstream",
    })));
    file.close();
    auto* w = open<pagetools::opa_marks>();
    w->action_button_DropObject({bad, good});
    EXPECT_TRUE(answers.messages().contains(
        "Unable to open damaged.pdf: it is not a readable PDF file (the content of page 1 is damaged: its compressed "
        "data do not decode)."))
        << answers.messages().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(path("damaged_opa.pdf")));
    EXPECT_TRUE(qpdf_clean(path("report_opa.pdf")));
}

// While a script records, the window stays open: after the run it rests as by hand, the
// bar hidden and no file named, and the step is recorded.
TEST_F(OpaMarksWindow, ARecordedRunLeavesTheWindowAtRest)
{
    const QString a = make_pdf(path("report.pdf"), 2);
    core::script_file_out = core::text_file_stream::open_write(path("rec.sts"));
    core::script_mode = "n";
    auto* w = open<pagetools::opa_marks>();
    w->action_button_DropObject({a, make_pdf(path("second.pdf"), 1)});
    EXPECT_EQ(answers.messages(), QStringList{"2 files marked."});
    EXPECT_EQ(w->action_button()->text(), "Add OPA Marks");
    EXPECT_FALSE(w->progress()->isVisibleTo(w->frame()));
    EXPECT_EQ(w->text_field("pdf_file")->text(), "");
    ASSERT_TRUE(core::script_file_out->close());
    const std::string recorded = vexa_test::read_file(path("rec.sts").toStdString());
    EXPECT_EQ(recorded.rfind("opa_marks\r\n", 0), 0u) << recorded;
}

// A run whose last file fails ends with that file's message and no summary, the earlier
// file's output being there all the same.
TEST_F(OpaMarksWindow, NoSummaryAfterAFailedLastFile)
{
    const QString good = make_pdf(path("report.pdf"), 1);
    auto* w = open<pagetools::opa_marks>();
    w->action_button_DropObject({good, make_broken(path("bad.pdf"))});
    EXPECT_TRUE(QFile::exists(path("report_opa.pdf")));
    EXPECT_EQ(answers.messages(), QStringList{"Not a standard PDF file."});
}

TEST_F(OpaMarksWindow, TheStartButtonAndTheScriptWordOpenTheTool)
{
    expect_start_button_and_script_word_open<pagetools::opa_marks>(pagetools::register_opa_marks_tool, "opa_marks");
}

} // namespace

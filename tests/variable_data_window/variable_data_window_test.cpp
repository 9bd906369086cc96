// The VARIABLE DATA window offscreen: its layout, settings files saved and loaded, a run
// against the headless run of the same settings, the data tab, adding and duplicating
// fields, clicks on the template view and the print layout's "Maximum".
#include "core/color_pickers.h"
#include "core/file_types.h"
#include "core/length_fields.h"
#include "variable_data_window/variable_data_window.h"
#include "variable_data_window/field_editor.h"
#include "variable_data_window/insert_menus.h"

#include "common/focus_chain.h"
#include "common/widened_controls.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/program_random.h"
#include "core/program_state.h"
#include "dialogs/help_window.h"
#include "engine/pdf_engine.h"
#include "engine/picture.h"
#include "pdftools/sql_export/sql_window.h"
#include "run_fixtures.h"
#include "window_fixture.h"
#include "toolkit/tool_registry.h"
#include "ui/check_captions.h"
#include "common/widened_controls.h"
#include "common/screenshots.h"
#include "ui/check_layout.h"
#include "ui/list_columns.h"
#include "variable_data/text_measure.h"
#include "variable_data/field_model.h"
#include "variable_data/settings_job.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <map>
#include <set>
#include <type_traits>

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
    /// A replay of a step with one Text field, its settings line read from the script.
    static void replay_one_text_field(const vexa_test::temp_dir& dir)
    {
        const QString script = in(dir, "step.sts");
        write_bytes(script, "variable_data\r\nvariable_box~Text\t10\t10\t*\t0\t*\t*\tHello\t*\t10\t*\t*|"
                            "qty_per_file~|konstants~|\r\n");
        core::fin = core::text_file_stream::open_read(script);
        ASSERT_TRUE(core::fin);
        core::fin->read_line();
        core::script_mode = "r";
    }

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
    w->frame()->show();
    for (int page = 0; page < 4; ++page) { // for the eye, with VEXA_SCREENSHOT_DIR set
        tabs->set_value(page);
        vexa_test::save_screenshot(w->frame(), QString("variable_data_tab_%1").arg(page + 1));
    }
    tabs->set_value(0);
    EXPECT_FALSE(w->push_button("script_button")->isVisible());
    EXPECT_EQ(w->popup("variable_type")->row_count(), 39);
    EXPECT_EQ(w->popup("variable_type")->row(38), "TOYO");
    EXPECT_EQ(w->popup("variable_type")->text(), "Text");
    // The type menu is made with the 34 first types, showing "Next Page"; the opening adds
    // the marks and "PDF 417" after them and shows "Text".
    const auto& records = vd::variable_data_window::layout_table();
    const auto record_of = [&](const char* name) {
        return std::find_if(records.begin(), records.end(),
                            [&](const ui::control_record& r) { return r.name == QLatin1String(name); });
    };
    const auto kinds = record_of("variable_type");
    ASSERT_NE(kinds, records.end());
    EXPECT_EQ(kinds->rows.join('|').toStdString(), vd::field_type_names().mid(0, 34).join('|').toStdString());
    EXPECT_EQ(kinds->rows.value(kinds->value), "Next Page");
    EXPECT_EQ(w->popup("variable_type")->row(34), "PDF 417");
    // The insert menus are made with their items, their title showing.
    const std::pair<const char*, const QStringList*> menus[] = {
        {"system_variables", &vd::system_variable_menu_items()},
        {"function_names", &vd::function_menu_items()},
        {"text_styles", &vd::text_style_menu_items()}};
    for (const auto& [name, items] : menus) {
        const auto menu = record_of(name);
        ASSERT_NE(menu, records.end()) << name;
        EXPECT_EQ(menu->rows.join('|').toStdString(), items->join('|').toStdString()) << name;
        EXPECT_EQ(menu->value, 0) << name;
        EXPECT_EQ(w->popup(name)->row_count(), items->size()) << name;
    }
    // The run's bar is made shown, at 0 of 100, and the opening hides it.
    const auto bar = record_of("progress");
    ASSERT_NE(bar, records.end());
    EXPECT_TRUE(bar->visible);
    EXPECT_EQ(bar->value, 0);
    EXPECT_EQ(bar->maximum, 100);
    EXPECT_FALSE(w->find("progress")->widget()->isVisibleTo(w->frame()));
    // The colour pickers are made with rows of their own, which attaching them replaces
    // by the pickers' fourteen.
    const QStringList stored_fill = {"Black", "White",   "Red",    "Green",    "Blue",
                                     "Cyan",  "Magenta", "Yellow", "Gradient", "Random"};
    const std::pair<const char*, QStringList> pickers[] = {{"text_color_picker", stored_fill},
                                                           {"stroke_color_picker", stored_fill.mid(0, 8)}};
    for (const auto& [name, stored] : pickers) {
        const auto menu = record_of(name);
        ASSERT_NE(menu, records.end()) << name;
        EXPECT_EQ(menu->rows.join('|').toStdString(), stored.join('|').toStdString()) << name;
        EXPECT_EQ(menu->value, 0) << name;
        EXPECT_EQ(w->popup(name)->row_count(), 14) << name;
        EXPECT_EQ(w->popup(name)->row(13), "Random") << name;
    }
    EXPECT_EQ(w->text_field("text_col")->text(), "0 0 0 1");
    EXPECT_EQ(w->text_field("pg_no")->text(), "1");
    EXPECT_EQ(w->text_field("multiples")->text(), "1");
    EXPECT_EQ(w->label("unit_label")->text(), "Units : mm");
    // The field list is headed for a Text field, the type the menu shows.
    QStringList headings;
    for (int c = 0; c < w->list_box("variable_box")->columnCount(); ++c)
        headings << w->list_box("variable_box")->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{"Type", "X (mm)", "Y (mm)", "Align", "Angle", "Max.Wd", "Leading", "Text",
                                     "Font", "Size", "Color", "If"}));
    EXPECT_TRUE(w->push_button("PushButton12")->isEnabled()); // the SQL window exists
    EXPECT_TRUE(core::open_windows.contains("variable_data"));
    EXPECT_FALSE(w->popup("start")->isEnabled());
}

// "Old" and "Load" reach over the labels "Start" and "Prefix Text" beside them: the two
// buttons lie on top and take a click anywhere on their own area.
TEST_F(variable_data_window_test, TheSettingsButtonsLieAboveTheNumberLabelsTheyReachOver)
{
    vd::variable_data_window* w = open_window();
    w->frame()->show();
    w->tab_panel("TabPanel1")->set_value(0);
    QCoreApplication::processEvents();
    struct reach {
        QWidget* top;
        QWidget* under;
        QPoint at; // in the top one, where the other lies too
    };
    const reach cases[] = {
        {w->check_box("old_script"), w->label("Label23"), {87, 13}},
        {w->load_settings(), w->label("Label20"), {42, 16}},
    };
    for (const reach& c : cases) {
        SCOPED_TRACE(c.top->objectName().toStdString());
        const QPoint in_window = c.top->mapTo(w->frame(), c.at);
        ASSERT_TRUE(c.under->rect().contains(c.under->mapFrom(w->frame(), in_window)));
        QWidget* hit = w->frame()->childAt(in_window);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit == c.top || c.top->isAncestorOf(hit)) << hit->objectName().toStdString();
    }
}

// The font menus offer the program's families with the default font chosen, and the
// four styles the writers know by name: a field set in "BoldItalic" prints bold italic.
TEST_F(variable_data_window_test, TheFontMenusOfferTheDefaultFontAndTheStylesTheRunKnows)
{
    vd::variable_data_window* w = open_window();
    ui::popup_menu* family = w->popup("font_name");
    ui::popup_menu* style = w->popup("font_type");
    EXPECT_EQ(family->text(), core::default_font);
    QStringList styles;
    for (int i = 0; i < style->row_count(); ++i)
        styles << style->row(i);
    EXPECT_EQ(styles, (QStringList{"Normal", "Bold", "Italic", "BoldItalic"}));
    EXPECT_EQ(style->text(), "Normal");
    w->popup("variable_type")->setCurrentText("Text");
    w->push_button("PushButton1")->push();
    style->setCurrentText("BoldItalic");
    const QString cell = w->list_box("variable_box")->cell(0, 8);
    EXPECT_EQ(cell, core::default_font + "*BoldItalic");
    EXPECT_EQ(vd::font_style(cell.section('*', 1)), vd::font_style("BoldItalic"));
    EXPECT_NE(vd::font_style("BoldItalic"), vd::font_style("Normal"));
    w->close();

    // A default font the list does not hold: no family is chosen, at opening or for "+".
    core::default_font = "No Such Family";
    w = open_window();
    EXPECT_EQ(w->popup("font_name")->list_index(), -1);
    w->push_button("PushButton1")->push();
    EXPECT_EQ(w->list_box("variable_box")->cell(0, 8), "*Normal");
    w->close();

    // The menu holds the program's font families in their order, and none when it has none.
    for (const QStringList& families : {QStringList{"Beta", "Alpha"}, QStringList{}}) {
        core::font_names = families;
        core::default_font = "Alpha";
        w = open_window();
        QStringList shown;
        for (int i = 0; i < w->popup("font_name")->row_count(); ++i)
            shown << w->popup("font_name")->row(i);
        EXPECT_EQ(shown, families);
        EXPECT_EQ(w->popup("font_name")->text(), families.isEmpty() ? "" : "Alpha");
        w->close();
    }
}

// Controls as their tables have them: the colour, font and page captions end at their
// fields, the stroke, opacity and gradient numbers stand to the right, the horizontal
// alignment menu shows at opening, the konstants' names have their narrow column, the
// field list's number columns stand 2 pixels in from the right, the zoom slider marks
// its steps, the run button, like the template button, is passed over by the keyboard,
// the data list heads its one column blank, only its columns are the user's to resize
// and it scrolls across to them, and the picked colours' fields stay hidden.
TEST_F(variable_data_window_test, ControlsShowAndTakeFocusAsLaidOut)
{
    vd::variable_data_window* w = open_window();
    for (const char* name : {"Label12", "stroke_label", "Label14", "Label15"})
        EXPECT_TRUE(w->label(name)->alignment() & Qt::AlignRight) << name;
    for (const char* name : {"stroke_width", "fill_opacity", "stroke_opacity", "ang_rad"})
        EXPECT_TRUE(w->text_field(name)->alignment() & Qt::AlignRight) << name;
    // Of the two second alignment menus the horizontal one shows until a row is chosen.
    EXPECT_FALSE(w->popup("vtext_align")->isVisibleTo(w->frame()));
    EXPECT_TRUE(w->popup("htext_align")->isVisibleTo(w->frame()));
    EXPECT_EQ(w->popup("htext_align")->text(), "Left");
    EXPECT_EQ(w->list_box("konstants")->columnWidth(0), 80);
    // The field list's positions, alignment, angle and two parameters stand to the right,
    // 2 pixels in from there; the other columns as the list has them.
    for (int column = 0; column < 12; ++column)
        EXPECT_EQ(ui::list_column_offset(*w->list_box("variable_box"), column), column >= 1 && column <= 6 ? -2 : 0)
            << column;
    EXPECT_EQ(w->slider("zoom")->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(w->slider("fill_opacity_slider")->tickPosition(), QSlider::NoTicks);
    for (const char* name : {"action_button", "pdf_view_button"})
        EXPECT_EQ(w->bevel_button(name)->focusPolicy(), Qt::NoFocus) << name;
    // The data list shows its heading row, one blank heading, until data is read.
    ui::list_box* data = w->list_box("data_list");
    EXPECT_FALSE(data->horizontalHeader()->isHidden());
    ASSERT_EQ(data->columnCount(), 1);
    EXPECT_EQ(data->horizontalHeaderItem(0)->text(), " ");
    // Only the data list's columns can be resized by the user.
    for (const char* name : {"variable_box", "gradient_box", "konstants", "orientation", "data_list"}) {
        const QHeaderView* header = w->list_box(name)->horizontalHeader();
        EXPECT_EQ(header->sectionResizeMode(0), name == std::string("data_list") ? QHeaderView::Interactive
                                                                                : QHeaderView::Fixed)
            << name;
    }
    // Ten fields of 100 pixels run past the data list's width: it scrolls across to them,
    // while the konstants list has no horizontal scroll bar.
    w->frame()->show();
    w->tab_panel("TabPanel1")->set_value(2);
    data->setColumnCount(10);
    data->set_column_widths(QStringList(10, "100").join(','));
    QCoreApplication::processEvents();
    EXPECT_TRUE(data->horizontalScrollBar()->isVisible());
    EXPECT_EQ(w->list_box("konstants")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The field list's If column is as wide as the other columns leave the list.
    w->tab_panel("TabPanel1")->set_value(0);
    QCoreApplication::processEvents();
    ui::list_box* fields = w->list_box("variable_box");
    int others = 0;
    for (int column = 0; column < 11; ++column)
        others += fields->columnWidth(column);
    EXPECT_EQ(fields->columnWidth(11), fields->viewport()->width() - others);
    // The colours the pickers hold are kept out of sight.
    for (const char* name : {"text_col", "stroke_col"})
        EXPECT_FALSE(w->text_field(name)->isVisibleTo(w->frame())) << name;
}

// Tab leads through the data page from the data list to the data file's name, EDIT,
// UPDATE and SAVE under the list among them; from the tab panel's pages it goes on to
// HELP, then to the hidden SCRIPT.
TEST_F(variable_data_window_test, TabLeadsThroughTheDataPageInItsOrderThenToHelp)
{
    vd::variable_data_window* w = open_window();
    const QStringList names = QStringLiteral("data_list view_data_button view_rows data_button in_file_encoding group "
                                             "field_sep PushButton11 PushButton10 PushButton9 read_file_encoding "
                                             "reat_text konstants var_start var_end ignore_linebreak missing_glyph "
                                             "row_number text_sep edit_button BevelButton1 save_button qty_field_name "
                                             "multiples sort_button sort_fields PushButton12 datafile_name")
                                  .split(u' ');
    std::vector<QWidget*> data_page;
    for (const QString& name : names)
        data_page.push_back(w->find<QWidget>(name));
    vexa_test::expect_focus_order(data_page);
    for (const char* name : {"edit_button", "BevelButton1", "save_button"})
        EXPECT_TRUE(w->bevel_button(name)->focusPolicy() & Qt::TabFocus) << name;
    vexa_test::expect_focus_order({w->find<QWidget>("num_start"), w->find<QWidget>("datafile_name"),
                                   w->push_button("help_button"), w->push_button("script_button")});
}

// The opening leaves what it does not set as the window was made: the barcode hint
// stays shown until a field row is chosen, LAYOUT opens unticked with the print layout's
// controls as made (only the start corner and the order wait for LAYOUT), and the zoom
// slider reports its value on release until "LIve Zoom" changes.
TEST_F(variable_data_window_test, TheOpeningLeavesTheControlsItDoesNotSetAsMade)
{
    vd::variable_data_window* w = open_window();
    EXPECT_TRUE(w->label("Label40")->isVisibleTo(w->frame()));
    EXPECT_FALSE(w->check_box("layout")->value());
    struct state_case {
        const char* name;
        bool enabled;
    };
    const state_case cases[] = {{"sheetx", true},        {"cols", true},           {"cardx", true},
                                {"gutterx", true},       {"bleed", true},          {"rm_width", true},
                                {"pg_set", true},        {"reg_mark", true},       {"rm_align", true},
                                {"orient_button", true}, {"max_button", true},     {"template_button", true},
                                {"auto_rotate", true},   {"variable_height", true}, {"orientation", true},
                                {"cut_stack", true},     {"start", false},         {"colrow", false}};
    for (const state_case& c : cases)
        EXPECT_EQ(w->find(QLatin1String(c.name))->widget()->isEnabled(), c.enabled) << c.name;
    ui::slider* zoom = w->slider("zoom");
    EXPECT_FALSE(zoom->hasTracking());
    EXPECT_EQ(zoom->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(w->slider("fill_opacity_slider")->tickPosition(), QSlider::NoTicks);
    w->check_box("live")->set_value(false);
    EXPECT_FALSE(zoom->hasTracking());
    w->check_box("live")->set_value(true);
    EXPECT_TRUE(zoom->hasTracking());
    // LAYOUT ticked and cleared again closes the page as before.
    w->check_box("layout")->set_value(true);
    w->check_box("layout")->set_value(false);
    for (const char* name : {"sheetx", "pg_set", "orient_button", "template_button", "start"})
        EXPECT_FALSE(w->find(QLatin1String(name))->widget()->isEnabled()) << name;
    EXPECT_TRUE(w->check_box("cut_stack")->isEnabled());
}

// The list shows the positions, Align, Angle and the two parameters to the right of
// their cells, the text and the rest to the left.
TEST_F(variable_data_window_test, TheDropButtonsColourTheirCaptionsWhileAFileIsDraggedOver)
{
    vd::variable_data_window* w = open_window();
    for (const char* name : {"action_button", "pdf_view_button"}) {
        SCOPED_TRACE(name);
        ui::bevel_button* b = w->bevel_button(name);
        const auto caption_colour = [b] { return b->palette().color(QPalette::ButtonText); };
        ASSERT_TRUE(b->on_drag_enter && b->on_drag_exit);
        b->on_drag_enter({"/tmp/card.PDF"});
        EXPECT_EQ(caption_colour(), QColor(0, 255, 0));
        b->on_drag_enter({"/tmp/card.png"});
        EXPECT_EQ(caption_colour(), QColor(255, 0, 0));
        b->on_drag_exit();
        EXPECT_EQ(caption_colour(), QColor(Qt::black));
    }
    // The action button reads the text after the path's first dot, the viewer's button
    // the file's extension: a PDF in a folder whose name holds a dot shows red on the first.
    const auto dotted_folder_colour = [w](const char* name) {
        ui::bevel_button* b = w->bevel_button(QLatin1String(name));
        b->on_drag_enter({"/jobs/v1.2/cards.pdf"});
        return b->palette().color(QPalette::ButtonText);
    };
    EXPECT_EQ(dotted_folder_colour("action_button"), QColor(255, 0, 0));
    EXPECT_EQ(dotted_folder_colour("pdf_view_button"), QColor(0, 255, 0));
    ui::bevel_button* run = w->bevel_button("action_button");
    run->on_drag_enter({"/tmp/card.png"});
    run->on_drop_object({});
    EXPECT_EQ(run->palette().color(QPalette::ButtonText), QColor(Qt::black));
}

// The action button's events reach the window's own handlers of the button, which do
// what the events do.
TEST_F(variable_data_window_test, TheActionButtonHandlersAreTheWindowsOwn)
{
    vd::variable_data_window* w = open_window();
    ui::bevel_button* b = w->action_button();
    const auto caption_colour = [b] { return b->palette().color(QPalette::ButtonText); };
    EXPECT_FALSE(w->action_button_DragEnter({"/tmp/card.PDF"}));
    EXPECT_EQ(caption_colour(), QColor(0, 255, 0));
    w->action_button_DragExit();
    EXPECT_EQ(caption_colour(), QColor(Qt::black));
    EXPECT_FALSE(w->action_button_DragEnter({"/tmp/card.txt"}));
    EXPECT_EQ(caption_colour(), QColor(255, 0, 0));
    core::input_files = {QStringLiteral("/tmp/kept.pdf")};
    w->action_button_DropObject({QStringLiteral("/tmp/notes.txt")});
    EXPECT_EQ(caption_colour(), QColor(Qt::black));
    EXPECT_EQ(answers.messages(), QStringList{"Template is not a PDF file."});
    answers.open_answers.push_back({}); // the dialog cancelled
    w->action_button_Action();
    EXPECT_EQ(answers.texts("open"), QStringList{"Select Template PDF file"});
    EXPECT_EQ(core::input_files, QStringList{"/tmp/kept.pdf"});
}

// Any file dragged over the action button is taken: a template that is not a PDF is
// refused by the drop with its message, and every file of a drop reaches the input list.
TEST_F(variable_data_window_test, TheActionButtonTakesEveryDroppedFile)
{
    vd::variable_data_window* w = open_window();
    ui::bevel_button* b = w->bevel_button("action_button");
    const auto drop = [b](const QStringList& files) {
        QColor colour;
        const bool taken = vd_window::drop_files(b, files, [&] { colour = b->palette().color(QPalette::ButtonText); });
        return std::pair{taken, colour};
    };
    core::input_files = {QStringLiteral("/tmp/kept.pdf")};
    EXPECT_EQ(drop({QStringLiteral("/tmp/notes.txt")}), std::pair(true, QColor(255, 0, 0)));
    EXPECT_EQ(answers.messages(), QStringList{"Template is not a PDF file."});
    EXPECT_EQ(core::input_files, QStringList{"/tmp/kept.pdf"});
    // A PDF first takes the text file after it too (the run then finds no template file).
    const QStringList both{QStringLiteral("/tmp/none/card.pdf"), QStringLiteral("/tmp/notes.txt")};
    EXPECT_TRUE(drop(both).first);
    EXPECT_EQ(core::input_files, both);
    EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(Qt::black));
    ASSERT_TRUE(wait_until([&] { return !w->run_going(); }, 60000));
    w->close();
}

TEST_F(variable_data_window_test, TheFieldListShowsItsNumberColumnsToTheRight)
{
    vd::variable_data_window* w = open_window();
    w->frame()->show();
    ui::list_box* box = w->list_box("variable_box");
    box->add_row(vd_test::row({"Text", "1", "2", "L", "0", "5", "4", "a", "Font", "10", "0", "x"}));
    const QImage shot = box->viewport()->grab().toImage();
    // The first and last columns of the cell where its text is drawn dark.
    auto inked = [&](int column) {
        const QRect cell =
            box->visualRect(box->model()->index(0, column)).adjusted(3, 3, -1, -1) & shot.rect().adjusted(0, 0, -3, 0);
        int first = -1, last = -1;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (qGray(shot.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x - cell.left();
                    last = x - cell.left();
                    break;
                }
        return std::pair{first, cell.width() - 1 - last};
    };
    for (int column = 1; column <= 6; ++column) {
        const auto [left, right] = inked(column);
        ASSERT_GE(left, 0) << column;
        EXPECT_LT(right, left) << "column " << column << " shows its text to the right";
    }
    for (const int column : {7, 9, 11}) {
        const auto [left, right] = inked(column);
        ASSERT_GE(left, 0) << column;
        EXPECT_LT(left, right) << "column " << column << " shows its text to the left";
    }
}

/// What the window's checks find wrong with the captions of `list`.
std::string list_caption_problems(vd::variable_data_window& w, ui::list_box& list)
{
    QStringList mine;
    for (const QString& line : ui::check_captions(w))
        if (line.startsWith(ui::describe_control(list)))
            mine << line;
    return mine.join('\n').toStdString();
}

/// The width a column of `list` needs to show `text` whole: the text between the margins
/// the list's style keeps on either side of a cell's text.
int cell_text_needs(const ui::list_box& list, const QString& text)
{
    return int(std::ceil(QFontMetricsF(list.font()).horizontalAdvance(text))) +
           2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
}

// Whatever field is selected, in every unit, each heading of the field list shows whole,
// the condition column's too while the list shows its scroll bar. A column stands at its
// laid-out width while its heading shows whole there, and is widened only while it shows
// a heading that width would cut, by just what that heading needs.
TEST_F(variable_data_window_test, EveryFieldTypesHeadingsShowWholeInTheFieldList)
{
    vd::variable_data_window* w = open_window();
    w->frame()->show();
    ui::list_box* box = w->list_box("variable_box");
    QStringList types = vd::field_type_names();
    types << "Q_Paper" << "Start Text Clip" << "End Text Clip" << "H_Code 128";
    for (const QString& type : types)
        box->add_row(vd_test::row({type.toUtf8().constData(), "10", "10"}));
    QList<int> laid_out;
    for (const QString& width : box->record().column_widths.split(u','))
        laid_out << width.toInt();
    ASSERT_EQ(laid_out.size(), 11);
    const auto heading_problems = [&] { return list_caption_problems(*w, *box); };
    QHeaderView* header = box->horizontalHeader();
    int type_width = laid_out[0];
    for (const QString& type : types)
        type_width = std::max(type_width, cell_text_needs(*box, type));
    for (const char* unit : {"mm", "in", "cm", "pt"}) {
        w->set_unit(QString::fromLatin1(unit));
        for (int row = 0; row < box->row_count(); ++row) {
            // Selected from the list's end first, so that a type which sets no headings
            // follows one that does.
            const int at = box->row_count() - 1 - row;
            w->select_field_row(at);
            QApplication::processEvents();
            SCOPED_TRACE(std::string(unit) + ", " + box->cell(at, 0).toStdString());
            ASSERT_TRUE(box->verticalScrollBar()->isVisible());
            EXPECT_EQ(heading_problems(), "");
            // The type column is as wide as its longest type needs (the test after this one).
            EXPECT_EQ(header->sectionSize(0), type_width);
            for (int column = 1; column < laid_out.size(); ++column) {
                const int width = header->sectionSize(column);
                if (width == laid_out[column])
                    continue;
                if (column == 7 && width < laid_out[column]) {
                    // The Text column gives up just what the condition's heading lacks.
                    header->resizeSection(column, width + 1);
                    EXPECT_NE(heading_problems(), "") << "the Text column is narrower than the condition needs";
                    header->resizeSection(column, width);
                    continue;
                }
                EXPECT_GT(width, laid_out[column]) << "column " << column;
                header->resizeSection(column, width - 1);
                EXPECT_NE(heading_problems(), "") << "column " << column << " is wider than its heading needs";
                header->resizeSection(column, width);
            }
        }
    }
    // A Text field's headings all show whole at the laid-out widths.
    w->select_field_row(int(vd::field_type_names().indexOf("Text")));
    for (int column = 1; column < laid_out.size(); ++column)
        EXPECT_EQ(header->sectionSize(column), laid_out[column]) << column;
}

// The type column shows every type name "+" writes whole, a header field's "H_" included,
// whatever type is selected: it stands at its laid-out width while the types in the list
// show whole there, and is widened to just what the longest of them needs; the
// condition column keeps room for its heading meanwhile.
TEST_F(variable_data_window_test, TheTypeColumnShowsTheTypeNamesWhole)
{
    vd::variable_data_window* w = open_window();
    w->frame()->show();
    ui::list_box* box = w->list_box("variable_box");
    QHeaderView* header = box->horizontalHeader();
    const int laid_out = box->record().column_widths.section(u',', 0, 0).toInt();
    // The cell as the list draws it, and as it is drawn in a column wide enough for any
    // text, cut to the same width: the same pixels unless the text was shortened.
    const auto shown_whole = [&](int row) {
        box->clearSelection();
        box->setCurrentIndex(QModelIndex());
        QApplication::processEvents();
        const QRect cell = box->visualRect(box->model()->index(row, 0));
        const QImage as_shown = box->viewport()->grab(cell).toImage();
        const int width = header->sectionSize(0);
        header->resizeSection(0, 600);
        QApplication::processEvents();
        const QImage wide = box->viewport()->grab(cell).toImage();
        header->resizeSection(0, width);
        QApplication::processEvents();
        return as_shown == wide;
    };
    const auto problems = [&] { return list_caption_problems(*w, *box); };
    // Each type alone in the list ("New" first), then all of them one after the other.
    int widest = laid_out;
    int widened = 0;
    for (const bool alone : {true, false}) {
        for (const char* kind : {"Variable", "Header"}) {
            for (const QString& type : vd::field_type_names()) {
                SCOPED_TRACE(std::string(alone ? "alone, " : "") + kind + ", " + type.toStdString());
                if (alone)
                    w->push_button("PushButton3")->push();
                w->popup("variable_header")->setCurrentText(kind);
                w->popup("variable_type")->setCurrentText(type);
                w->push_button("PushButton1")->push();
                const int row = box->row_count() - 1;
                ASSERT_EQ(vd::field_kind(box->cell(row, 0)), type);
                EXPECT_TRUE(shown_whole(row));
                // The column is as laid out, or just wide enough for the longest type.
                const int needs = cell_text_needs(*box, box->cell(row, 0));
                widest = std::max(alone ? laid_out : widest, needs);
                widened += needs > laid_out;
                EXPECT_EQ(header->sectionSize(0), widest);
                EXPECT_EQ(problems(), "");
            }
        }
    }
    EXPECT_GT(widened, 0) << "some type name needs more than the laid-out width";
    // Every row selected in turn: the column stays as wide as the longest type needs, and
    // every heading, the condition's included, shows whole.
    for (int row = 0; row < box->row_count(); ++row) {
        w->select_field_row(row);
        SCOPED_TRACE(box->cell(row, 0).toStdString());
        EXPECT_EQ(header->sectionSize(0), widest);
        EXPECT_EQ(problems(), "");
    }
    // With the long types gone, the column is back at its laid-out width.
    w->push_button("PushButton3")->push();
    w->popup("variable_header")->setCurrentText("Variable");
    w->popup("variable_type")->setCurrentText("Text");
    w->push_button("PushButton1")->push();
    EXPECT_EQ(header->sectionSize(0), laid_out);
    EXPECT_TRUE(shown_whole(0));
    // A row that comes as it stands (from a settings file) widens it too; "-" narrows it back.
    box->add_row(QStringList{"H_Text Transform"});
    EXPECT_EQ(header->sectionSize(0), cell_text_needs(*box, "H_Text Transform"));
    EXPECT_TRUE(shown_whole(1));
    box->set_list_index(1);
    w->push_button("PushButton2")->push();
    EXPECT_EQ(header->sectionSize(0), laid_out);
}

// The measuring mode's menu shows its rows whole and covers no caption, whatever the
// mode (the result's caption changes with it).
TEST_F(variable_data_window_test, TheMeasuringModeMenuLeavesTheResultCaptionClear)
{
    vd::variable_data_window* w = open_window();
    w->tab_panel("TabPanel1")->set_value(1);
    ui::popup_menu* mode = w->popup("measure_mode");
    for (int m = 0; m < mode->row_count(); ++m) {
        mode->set_list_index(m);
        SCOPED_TRACE(mode->text().toStdString());
        EXPECT_EQ(ui::check_captions(*w).join('\n').toStdString(), "");
    }
    for (int m = 0; m < mode->row_count(); ++m)
        EXPECT_TRUE(mode->shows_whole(m)) << mode->row(m).toStdString();
}

// The two drop notes, each on its own page, stand just wide enough for their sentence at
// 11 points: one pixel narrower on either side, it would be cut.
// The hint under the field list shows whole whatever "+" or a click writes there, beside
// the codes' "S - Font Size, B - Border, G - Gap" too: it reaches to the left by what the
// example "+" writes needs, and ends before the codes' hint.
TEST_F(variable_data_window_test, TheTextHintShowsWholeBesideTheCodesHint)
{
    vd::variable_data_window* w = open_window();
    w->frame()->show();
    ui::list_box* box = w->list_box("variable_box");
    for (const char* type : {"Text", "QR Code", "Image", "PDF Function", "Code 128", "Line"}) {
        SCOPED_TRACE(type);
        w->popup("variable_type")->setCurrentText(type);
        w->push_button("PushButton1")->push();
        for (const char* name : {"text_label", "Label40"})
            EXPECT_EQ(vexa_test::caption_problems(*w, *w->label(name)), "") << "after \"+\": " << name;
        w->select_field_row(box->row_count() - 1);
        for (const char* name : {"text_label", "Label40"})
            EXPECT_EQ(vexa_test::caption_problems(*w, *w->label(name)), "") << "after a click: " << name;
    }
    w->popup("variable_type")->setCurrentText("Text");
    w->push_button("PushButton1")->push();
    ASSERT_EQ(w->label("text_label")->text(), "e.g. ABC ~$fnTimes~$fs12~$ftBold~[Var. Field]");
    vexa_test::expect_widened_by_no_more(*w, {{"text_label", ui::no_index, {401, 291, 241, 16}, nullptr}});
}

TEST_F(variable_data_window_test, TheDropNotesAreWidenedOnlyByWhatTheirSentenceNeeds)
{
    vd::variable_data_window* w = open_window();
    const std::pair<int, vexa_test::widened_control> notes[] = {
        {0, {"Label11", ui::no_index, {250, 530, 400, 20}, nullptr}},
        {1, {"Label28", ui::no_index, {432, 225, 400, 20}, nullptr}},
    };
    for (const auto& [page, note] : notes) {
        w->tab_panel("TabPanel1")->set_value(page);
        vexa_test::expect_widened_by_no_more(*w, {note});
    }
}

TEST(variable_data_layout, EveryControlHasItsCaptionAndPlace)
{
    struct placed {
        const char* name;
        const char* caption; // nullptr: a menu, list or picture, or a text set on opening
        int left, top, width, height;
    };
    const placed table[] = {
        {"help_button", "HELP", 785, 20, 50, 19},
        {"copyright_label", nullptr, 705, 560, 141, 20},
        {"script_button", "SCRIPT", 50, 10, 80, 20},
        {"TabPanel1", nullptr, 50, 29, 800, 519},
        {"pdf_canvas", nullptr, 60, 67, 320, 460},
        {"Label21", "Settings", 56, 67, 163, 20},
        {"old_script", "Old", 173, 67, 100, 20},
        {"PushButton3", "New", 59, 87, 50, 20},
        {"save_settings", "Save", 119, 87, 50, 20},
        {"load_settings", "Load", 173, 87, 50, 20},
        {"variable_header", nullptr, 56, 136, 119, 20},
        {"PushButton4", "++", 187, 137, 37, 20},
        {"xy_step", "0,0", 225, 136, 53, 20},
        {"variable_type", nullptr, 56, 161, 119, 20},
        {"PushButton1", "+", 187, 162, 37, 20},
        {"UpDownArrows1", nullptr, 225, 161, 13, 23},
        {"PushButton2", "-", 241, 162, 37, 20},
        {"mtext_align", nullptr, 285, 162, 80, 20},
        {"vtext_align", nullptr, 370, 162, 80, 20},
        {"htext_align", nullptr, 370, 162, 80, 20},
        {"system_variables", nullptr, 698, 114, 141, 20},
        {"text_styles", nullptr, 698, 137, 141, 20},
        {"field_names", nullptr, 461, 162, 154, 20},
        {"Label44", "Functions", 629, 162, 69, 20},
        {"function_names", nullptr, 698, 160, 141, 20},
        {"variable_box", nullptr, 50, 185, 799, 107}, // out to the panel's left edge
        {"Label35", "Blank-centre, Negative-distance from right/top", 139, 291, 261, 16},
        // 60 pixels to the left and 106 wider: the example "+" writes there needs 241.
        {"text_label", "e.g. a.pdf or a.pdf(page)", 401, 291, 241, 16},
        {"Label40", "S - Font Size, B - Border, G - Gap", 644, 291, 173, 16},
        {"Label14", "Font", 491, 311, 32, 20},
        {"font_name", nullptr, 528, 311, 173, 20},
        {"font_type", nullptr, 714, 310, 101, 20},
        {"Label12", "Text Color", 56, 311, 76, 20},
        {"text_color_picker", nullptr, 137, 311, 97, 20},
        {"stroke_label", "Stroke Color", 238, 311, 95, 20},
        {"stroke_color_picker", nullptr, 339, 311, 97, 20},
        {"stroke_width", ".25", 439, 311, 43, 22},
        {"over_print", "Over Print", 71, 339, 100, 20},
        {"text_col", "0 0 0 1", 752, 415, 80, 22},
        {"stroke_col", "0 0 0 1", 660, 415, 80, 22},
        {"Label27", "Text & Stroke Opacity", 698, 335, 142, 20},
        {"fill_opacity_slider", nullptr, 714, 359, 81, 23},
        {"fill_opacity", "100", 802, 359, 38, 22},
        {"stroke_opacity_slider", nullptr, 714, 385, 81, 23},
        {"stroke_opacity", "100", 802, 385, 38, 22},
        {"Label36", "Gradient", 58, 367, 58, 20},
        {"PushButton7", "C", 121, 367, 30, 20},
        {"gr_add", "+", 164, 367, 30, 20},
        {"gr_del", "-", 206, 367, 30, 20},
        {"gradient_box", nullptr, 56, 392, 183, 90},
        {"linear", "Linear", 72, 485, 70, 20},
        {"Radial", "Radial", 142, 485, 70, 20},
        {"ang_rad_label", "Angle", 75, 506, 43, 20},
        {"ang_rad", "0", 116, 506, 53, 22},
        {"ang_menu", nullptr, 116, 506, 52, 20},
        {"Label23", "Start", 238, 74, 68, 20},
        {"num_start", "1", 313, 73, 100, 22},
        {"Label22", "Min. Digits", 413, 74, 70, 20},
        {"digits", "1", 485, 72, 40, 22},
        {"Label37", "Skip", 533, 73, 32, 20},
        {"skip", "1", 570, 73, 36, 22},
        {"of_pages", "of pages", 619, 74, 77, 20},
        {"Label20", "Prefix Text", 206, 100, 100, 20},
        {"prefix_text", nullptr, 313, 99, 100, 22},
        {"Label19", "Suffix Text", 413, 99, 70, 20},
        {"suffix_text", nullptr, 485, 99, 100, 22},
        {"number_selected", "Number only selected pages", 313, 125, 209, 20},
        {"save_number", "Save Number", 526, 125, 109, 20},
        {"use_as_template", "Use selected page as Template", 288, 347, 218, 20},
        {"place_template", "Place Template", 504, 347, 118, 20},
        {"Label15", "Pages", 249, 371, 43, 20},
        {"pg_no", "", 297, 371, 325, 22}, // the opening puts "1" there
        {"pg_label", "e.g. All or Even or Odd or 1,5-10,12 etc.", 352, 394, 203, 20},
        {"Label1", "Data Filter", 247, 420, 100, 20},
        {"filter", nullptr, 349, 420, 237, 22},
        {"qty_label", "Qty", 650, 450, 70, 20},
        {"pg_qty", "1", 730, 450, 70, 22},
        {"qty_label1", "Qty / File", 650, 480, 70, 20},
        {"qty_per_file", nullptr, 730, 480, 70, 22},
        {"reverse", "Back", 730, 510, 60, 20},
        {"action_button", "Variable Data", 252, 449, 396, 78},
        {"progress", nullptr, 263, 502, 374, 20},
        // Kept inside the tab panel: three pixels higher than first drawn.
        // The two drop notes are two pixels wider than their buttons on either side, what
        // their sentence needs.
        {"Label11", "Drop pdf files into the above button or Click the button to select pdf files", 250, 530, 400, 20},
        {"pdf_view_button", "Select PDF", 434, 143, 396, 78},
        {"Label28", "Drop pdf files into the above button or Click the button to select pdf files", 432, 225, 400, 20},
        {"Label2", "PDF Filename", 477, 119, 100, 20},
        {"pdf_file1", nullptr, 589, 118, 170, 22},
        {"first_button", "<<", 591, 258, 40, 20},
        {"Prev_button", "<", 639, 256, 40, 20},
        {"page_field", "1", 688, 257, 40, 22},
        {"next_button", ">", 737, 258, 40, 20},
        {"last_button", ">>", 782, 256, 40, 20},
        {"go_button", "GO", 688, 285, 40, 20},
        {"Label13", "Resolution", 453, 259, 68, 20},
        {"view_res", "150", 525, 257, 38, 22},
        {"live", "LIve Zoom", 453, 293, 100, 20},
        {"zoom", nullptr, 410, 322, 171, 23},
        {"unit_label", "Units : mm", 669, 317, 134, 20},
        {"anchor", nullptr, 410, 390, 120, 20},
        {"hor", nullptr, 60, 529, 320, 15},
        {"ver", nullptr, 385, 67, 15, 460},
        {"Label38", "X", 665, 338, 60, 20},
        {"Label39", "Y", 737, 338, 60, 20},
        {"Label7", "Paper Size", 590, 360, 67, 20},
        {"px_0", nullptr, 665, 360, 60, 22},
        {"py_0", nullptr, 740, 360, 60, 22},
        {"p1_label", "Point 1", 542, 390, 115, 20},
        {"px_1", nullptr, 665, 390, 60, 22},
        {"py_1", nullptr, 740, 390, 60, 22},
        {"p2_label", "Point 2", 542, 420, 115, 20},
        {"px_2", nullptr, 665, 420, 60, 22},
        {"py_2", nullptr, 740, 420, 60, 22},
        {"Label6", "Distance", 542, 450, 116, 20},
        {"px_3", nullptr, 665, 450, 60, 22},
        {"py_3", nullptr, 740, 450, 60, 22},
        {"clear_button", "C", 807, 450, 35, 20},
        {"measure_mode", nullptr, 410, 420, 164, 20},
        {"enter_x", "Enter X", 410, 475, 120, 20},
        {"enter_y", "Enter Y", 410, 495, 120, 20},
        {"enter_a", "Enter Angle", 410, 515, 120, 20},
        {"PushButton8", "Button", 688, 482, 80, 20},
        {"copy_color", "Copy Color", 410, 361, 95, 20},
        {"copied_color", nullptr, 505, 360, 20, 20},
        {"PushButton12", "SQL", 70, 92, 65, 20},
        {"data_button", "Select Data File", 140, 92, 120, 20},
        {"encoding_label", "Encoding", 70, 67, 62, 20},
        {"in_file_encoding", nullptr, 140, 67, 120, 20},
        {"Label56", "Field Separator", 282, 67, 105, 20},
        {"field_sep", nullptr, 397, 67, 50, 22},
        {"Label62", "Text Separator", 449, 68, 105, 20},
        {"text_sep", nullptr, 564, 68, 50, 22},
        {"datafile", "Data File", 70, 117, 62, 20},
        {"datafile_name", "None", 140, 117, 307, 22},
        {"Label57", "Data Rows", 476, 92, 75, 20},
        {"view_rows", nullptr, 563, 92, 173, 22},
        {"view_data_button", "View Data", 748, 92, 80, 20},
        {"data_list", nullptr, 70, 141, 760, 202},
        {"Label61", "Row Number : ", 65, 355, 91, 20},
        {"row_number", nullptr, 160, 355, 80, 22},
        {"edit_button", "EDIT", 260, 355, 60, 22},
        {"BevelButton1", "UPDATE", 330, 355, 60, 22},
        {"save_button", "SAVE", 400, 355, 60, 22},
        {"sort_fields", nullptr, 656, 67, 80, 22},
        {"sort_button", "Sort", 748, 68, 80, 20},
        {"Label41", "Group by", 282, 91, 105, 20},
        {"group", "1", 397, 91, 50, 22},
        {"field_label", "Qty Field", 508, 355, 59, 20},
        {"qty_field_name", nullptr, 579, 355, 105, 22},
        {"multiples_label", "Multiples of", 693, 355, 74, 20},
        {"multiples", "", 776, 355, 54, 22}, // the opening puts "1" there
        {"Label48", "konstants", 70, 377, 100, 20},
        {"konstants", nullptr, 70, 399, 455, 107},
        {"PushButton9", "+", 532, 415, 40, 20},
        {"PushButton10", "-", 532, 447, 40, 20},
        {"PushButton11", "C", 532, 479, 40, 20},
        {"reat_text", "Read text from file", 71, 514, 135, 20},
        {"read_file_encoding", nullptr, 213, 514, 120, 20},
        {"Label53", "Variable Marker", 608, 405, 103, 20},
        {"var_start", "[", 714, 405, 40, 22},
        {"Label54", "End", 759, 405, 24, 20},
        {"var_end", "]", 790, 405, 40, 22},
        {"ignore_linebreak", "Ignore Line Breaks", 615, 447, 144, 20},
        {"Label55", "Missing Glyph", 606, 484, 103, 20},
        {"missing_glyph", "?", 719, 484, 28, 22},
        {"layout", "LAYOUT", 296, 104, 77, 20},
        {"set_names", nullptr, 456, 104, 140, 20},
        {"variable_height", "Variable Height", 646, 126, 119, 20},
        {"template_button", "Template", 646, 190, 100, 63},
        {"Label24", "Sheet Size", 328, 135, 71, 20},
        {"Label4", "Print Size", 488, 136, 71, 20},
        {"auto_rotate", "Auto Rotate", 190, 157, 100, 20},
        {"sheetx", nullptr, 296, 157, 60, 22},
        {"sheety", nullptr, 376, 157, 60, 22},
        {"printx", nullptr, 456, 157, 60, 22},
        {"printy", nullptr, 536, 157, 60, 22},
        {"lunits1", "mm", 608, 157, 34, 20},
        {"switch_button", "Switch", 646, 157, 100, 20},
        {"Label5", "Columns", 296, 190, 60, 20},
        {"Label42", "Rows", 376, 190, 60, 20},
        {"Label8", "X", 456, 190, 60, 20},
        {"Label9", "Y", 536, 190, 60, 20},
        {"max_button", "Maximum", 190, 209, 80, 20},
        {"cols", "1", 296, 211, 60, 22},
        {"rows", "1", 376, 211, 60, 22},
        {"cardx", nullptr, 456, 211, 60, 22},
        {"cardy", nullptr, 536, 211, 60, 22},
        {"lunits2", "mm", 608, 211, 34, 20},
        {"Label10", "Gutter X", 296, 245, 60, 20},
        {"Label29", "Gutter Y", 376, 245, 60, 20},
        {"Label30", "Margin L", 456, 245, 60, 20},
        {"Label31", "Margin B", 536, 245, 60, 20},
        {"gutterx", nullptr, 296, 267, 60, 22},
        {"guttery", nullptr, 376, 267, 60, 22},
        {"marginl", nullptr, 456, 267, 60, 22},
        {"marginb", nullptr, 536, 267, 60, 22},
        {"centrebutton", "<>", 608, 267, 34, 20},
        {"max_x", nullptr, 296, 284, 60, 20},
        {"max_y", nullptr, 376, 284, 60, 20},
        {"Label52", "Bleed", 296, 308, 60, 20},
        {"bleed", nullptr, 296, 330, 60, 22},
        {"cut_stack", "Cut && Stack", 409, 330, 100, 20},
        {"card_label", "Pages / Set", 511, 330, 77, 20},
        {"pg_set", nullptr, 594, 330, 48, 22},
        {"card_label1", "Blank for all pages", 563, 357, 121, 20},
        {"Label43", "Start", 296, 385, 33, 20},
        {"start", nullptr, 340, 385, 46, 20},
        {"colrow", nullptr, 396, 385, 110, 20},
        {"Label51", "Registration Mark", 87, 442, 118, 20},
        {"reg_mark", nullptr, 224, 442, 98, 20},
        {"Label49", "Width & Height", 332, 442, 96, 20},
        {"rm_width", nullptr, 440, 442, 41, 22},
        {"rm_height", nullptr, 491, 442, 41, 22},
        {"lunits3", "mm", 543, 442, 34, 20},
        {"Label50", "Offset", 581, 442, 50, 20},
        {"rm_offset", nullptr, 635, 442, 41, 22},
        {"rm_align", nullptr, 685, 442, 128, 20},
        {"Label59", "Stroke", 332, 474, 96, 20},
        {"rm_stroke", "1", 440, 474, 41, 22},
        {"Label60", "Pts.", 488, 474, 29, 20},
        {"orient_button", "Orientation", 70, 94, 95, 20},
        {"orientation", nullptr, 70, 126, 108, 187},
    };
    std::map<QString, const ui::control_record*> records;
    for (const ui::control_record& r : vd::variable_data_window::layout_table())
        records.emplace(r.name, &r);
    for (const placed& p : table) {
        SCOPED_TRACE(p.name);
        const auto it = records.find(QString::fromLatin1(p.name));
        ASSERT_NE(it, records.end());
        const ui::control_record& r = *it->second;
        EXPECT_EQ(QRect(r.left, r.top, r.width, r.height), QRect(p.left, p.top, p.width, p.height));
        if (p.caption != nullptr) {
            EXPECT_EQ(r.text, QString::fromUtf8(p.caption));
        }
    }
    // Seven notes are drawn in a size of their own, in the form's points.
    const std::pair<const char*, int> notes[] = {{"Label11", 11}, {"Label28", 11},   {"pg_label", 10},   {"Label35", 10},
                                                 {"Label40", 10}, {"text_label", 10}, {"card_label1", 9}};
    for (const auto& [name, size] : notes) {
        ASSERT_TRUE(records.count(name)) << name;
        EXPECT_TRUE(records.at(name)->form_points) << name;
        EXPECT_EQ(records.at(name)->font_size, size) << name;
    }
    // The kind menu, the row buttons and the field list's headings.
    EXPECT_EQ(records.at("variable_header")->rows, (QStringList{"Variable", "Header"}));
    EXPECT_EQ(records.at("variable_box")->text,
              "Type\tX (mm)\tY (mm)\tAlign\tAngle\tKern\tLeading\tText\tFont\tsize\tColor\tIf");
    EXPECT_EQ(records.at("variable_box")->column_widths, "80,60,60,40,55,55,55,180,35,50,65");
    EXPECT_EQ(records.count("PushButton5"), 0);
    // The SQL button is made ready to open the database export window.
    EXPECT_TRUE(records.at("PushButton12")->enabled);
}

TEST(variable_data_numbering, TheDigitCountFollowsTheStartNumber)
{
    struct digits_case {
        const char* start;
        const char* digits;
        const char* after;
    };
    const digits_case cases[] = {
        {"", "3", ""},          {"1", "", "1"},           {"12345", "4", "5"},      {"1234567890", "10", "10"},
        {"12345678901", "10", "11"}, {"123", "11", "11"}, {"7", "R", "1"},          {"", "R", ""},
        {"Data", "2", "2"},     {"data", "", ""},          {"12", "r", "2"},
    };
    for (const digits_case& c : cases)
        EXPECT_EQ(vd::digits_for_start(c.start, c.digits), c.after) << c.start << " with " << c.digits;
    const std::pair<const char*, const char*> pages[] = {{"a", "All"},   {"O", "Odd"},         {"e", "Even"},
                                                         {"A", "All"},   {"All", "All"},       {"ab", "ab"},
                                                         {"1,5-10,12", "1,5-10,12"}, {"", ""}};
    for (const auto& [typed, shown] : pages)
        EXPECT_EQ(vd::expanded_page_choice(typed), shown) << typed;
}

TEST_F(variable_data_window_test, TypingTheStartNumberAndThePagesKeepsTheirFieldsInStep)
{
    vd::variable_data_window* w = open_window();
    ui::text_field* start = w->text_field("num_start");
    ui::text_field* digits = w->text_field("digits");
    start->set_text(QString());
    EXPECT_EQ(digits->text(), "");
    QStringList seen;
    for (const QString typed : {"1", "12", "123", "1234", "12345"}) {
        start->set_text(typed);
        seen << digits->text();
    }
    EXPECT_EQ(seen, (QStringList{"1", "2", "3", "4", "5"}));
    start->set_text("12");
    EXPECT_EQ(digits->text(), "5"); // shortening never lowers it
    w->text_field("pg_no")->set_text("e");
    EXPECT_EQ(w->text_field("pg_no")->text(), "Even");
    w->text_field("pg_no")->set_text("a");
    EXPECT_EQ(w->text_field("pg_no")->text(), "All");
}

TEST_F(variable_data_window_test, TheStartNumberTakesAtMostThirteenDigitsAsTyped)
{
    vd::variable_data_window* w = open_window();
    ui::text_field* start = w->text_field("num_start");
    const std::pair<const char*, const char*> typed[] = {
        {"12a3-4.5 6", "123456"}, {"12345678901234567", "1234567890123"}, {"abc", ""}, {"007", "007"}};
    for (const auto& [keys, shown] : typed) {
        start->setFocus();
        start->selectAll();
        QTest::keyClick(start, Qt::Key_Delete);
        QTest::keyClicks(start, keys);
        EXPECT_EQ(start->text(), shown) << keys;
    }
    // Code may still put a text there, as a settings line does.
    start->set_text("Data");
    EXPECT_EQ(start->text(), "Data");
}

TEST_F(variable_data_window_test, NewEmptiesTheJobAndReturnsThePagesToTheirDefaults)
{
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    w->list_box("konstants")->add_row(QStringList{"VAT", "18"});
    w->popup("variable_type")->setCurrentText("Line");
    w->list_box("variable_box")->set_headings("Type\tA\tB\tC\tD\tE\tF\tG\tH\tI\tJ\tK");
    w->text_field("qty_per_file")->set_text("10");
    w->check_box("use_as_template")->set_value(false);
    w->text_field("qty_field_name")->set_text("Qty");
    w->text_field("multiples")->set_text("5");
    w->text_field("sort_fields")->set_text("1");
    w->text_field("group")->set_text("2");
    w->popup("rm_align")->set_list_index(2);
    w->push_button("PushButton3")->push();

    EXPECT_EQ(w->list_box("variable_box")->row_count(), 0);
    EXPECT_EQ(w->list_box("konstants")->row_count(), 0);
    QStringList headings;
    for (int c = 0; c < w->list_box("variable_box")->columnCount(); ++c)
        headings << w->list_box("variable_box")->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, vd::new_headings("mm"));
    EXPECT_EQ(w->popup("variable_type")->text(), "Text");
    EXPECT_EQ(w->text_field("qty_per_file")->text(), "");
    EXPECT_TRUE(w->check_box("use_as_template")->value());
    EXPECT_EQ(w->text_field("pg_no")->text(), "1");
    EXPECT_EQ(w->text_field("qty_field_name")->text(), "");
    EXPECT_EQ(w->text_field("sort_fields")->text(), "");
    EXPECT_EQ(w->text_field("multiples")->text(), "1");
    EXPECT_EQ(w->text_field("group")->text(), "1");
    EXPECT_FALSE(w->check_box("layout")->value());
    for (const char* name : {"sheetx", "sheety", "cardx", "cardy", "gutterx", "guttery"})
        EXPECT_EQ(w->text_field(name)->text(), "") << name;
    EXPECT_EQ(w->popup("reg_mark")->text(), "None");
    EXPECT_EQ(w->popup("rm_align")->text(), "Die Top");
    // The page fields count from 2 again.
    w->popup("variable_type")->setCurrentText("Next Page");
    w->push_button("PushButton1")->push();
    EXPECT_EQ(w->list_box("variable_box")->cell(0, 7), "2");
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
    ui::window* shown = nullptr;
    answers.modal_actions.push_back([&](ui::window& dialog) {
        opened = dialog.title();
        shown = &dialog;
        EXPECT_EQ(&dialog, pdftools::get_sql_instance()); // the window's one instance
    });
    w->push_button("PushButton12")->push();
    EXPECT_FALSE(opened.isEmpty());
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(answers.unexpected, QStringList{});
}

// Closing puts back the preferred unit found at opening, whatever changed it meanwhile,
// also when none was set then.
TEST_F(variable_data_window_test, ClosingPutsBackTheUnitFoundAtOpening)
{
    for (const char* found : {"mm", ""}) {
        SCOPED_TRACE(found);
        core::pref_unit = found;
        vd::variable_data_window* w = open_window();
        core::pref_unit = "in";
        w->close();
        EXPECT_EQ(core::pref_unit, found);
    }
}

TEST_F(variable_data_window_test, ClosingTheWindowCancelsItsRunAndLeavesNoOutput)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    w->list_box("variable_box")->add_row(vd_test::row({"Text", "10", "10", "", "0", "", "", "Card", "", "10"}));
    w->text_field("pg_qty")->set_text("20000");
    core::input_files = {vd_test::make_card_pdf(dir / "card.pdf")};
    ASSERT_TRUE(w->start_run());
    w->close();
    EXPECT_FALSE(w->run_going());
    EXPECT_FALSE(QFile::exists(in(dir, "card_variable.pdf")));
    EXPECT_FALSE(core::open_windows.contains("variable_data"));
}

// How a settings line's values reach the controls: checks read as a whole number 1 or
// the text "1", menus by the number the value begins with, the fill picker not at all;
// the last field row is highlighted while the current row stays as it was.
TEST_F(variable_data_window_test, SettingsValuesAreReadByTheirKind)
{
    vd::variable_data_window* w = open_window();
    const struct {
        const char* item;
        const char* control;
        QString expected;
    } cases[] = {
        {"of_pages~01|", "of_pages", "1"},     {"of_pages~1x|", "of_pages", "1"},
        {"of_pages~true|", "of_pages", "0"},   {"of_pages~|", "of_pages", "0"},
        {"colrow~1x|", "colrow", "1"},         {"colrow~abc|", "colrow", "0"},
        {"reg_mark~2.9|", "reg_mark", "2"},    {"text_color_picker~3|", "text_color_picker", "None"},
    };
    for (const auto& c : cases) {
        w->apply_settings(QString::fromLatin1(c.item));
        ui::control* control = w->find(QString::fromLatin1(c.control));
        QString got;
        if (auto* b = dynamic_cast<ui::check_box*>(control))
            got = b->value() ? "1" : "0";
        else if (auto* m = dynamic_cast<ui::popup_menu*>(control))
            got = QString(c.control) == "text_color_picker" ? m->text() : QString::number(m->list_index());
        EXPECT_EQ(got, c.expected) << c.item;
    }
    w->apply_settings("variable_box~Text\t1\t2\t*\t*\t*\t*\ta#Text\t1\t2\t*\t*\t*\t*\tb|");
    EXPECT_EQ(w->list_box("variable_box")->list_index(), 1);
    EXPECT_EQ(w->crow, -1);
}

// A loaded colour picker row acts as the user's choice: its colour reaches the colour
// text, "Custom" asks for the colour as choosing it by hand does (a replay asks nothing),
// and a colour text item after it has the last word.
TEST_F(variable_data_window_test, ALoadedColourPickerRowActsAsTheUsersChoice)
{
    vd::variable_data_window* w = open_window();
    core::color_picker* p = core::color_picker::of(w->popup("stroke_color_picker"));
    const int red = int(p->cname.indexOf("Red")), custom = int(p->cname.indexOf("Custom"));
    const struct {
        QString line;
        const char* field;
        const char* expected;
    } cases[] = {
        {QString("stroke_color_picker~%1|").arg(red), "stroke_col", "0 1 1 0"},
        {"stroke_color_picker~linear gradient|", "stroke_col", "Gradient"},
        {"text_col~0 1 0 0|text_color_picker~3|", "text_col", "None"},
        {QString("stroke_color_picker~%1|stroke_col~0 0 1 0|").arg(red), "stroke_col", "0 0 1 0"},
    };
    for (const auto& c : cases) {
        w->apply_settings(c.line);
        EXPECT_EQ(w->text_field(c.field)->text(), c.expected) << c.line.toStdString();
    }
    int asked = 0;
    answers.modal_actions.push_back([&](ui::window& dialog) {
        ++asked;
        dialog.close();
    });
    w->apply_settings(QString("stroke_color_picker~%1|stroke_col~0 1 0 0|").arg(custom));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w->popup("stroke_color_picker")->text(), "Custom");
    EXPECT_EQ(w->text_field("stroke_col")->text(), "0 1 0 0");
    w->apply_settings(QString("stroke_color_picker~%1|").arg(red));
    core::script_mode = "r";
    w->apply_settings(QString("stroke_color_picker~%1|stroke_col~0 0 1 0|").arg(custom));
    core::script_mode.clear();
    EXPECT_EQ(asked, 1) << "no dialog in a replay";
    EXPECT_EQ(w->text_field("stroke_col")->text(), "0 0 1 0");
}

TEST_F(variable_data_window_test, TheEndMarkerFollowsTheStartMarker)
{
    vd::variable_data_window* w = open_window();
    for (const auto& [start, end] : {std::pair{"{", "}"}, {"<<", "<<"}, {"%$", "$%"}, {"", ""}, {"[", "]"}}) {
        w->text_field("var_start")->set_text(start);
        EXPECT_EQ(w->text_field("var_end")->text(), end) << start;
        EXPECT_EQ(w->label("text_label")->text(), QStringLiteral("ABC ") + start + "Var. Field" + end);
        EXPECT_EQ(w->v_start, start);
        EXPECT_EQ(w->v_end, end);
    }
    // Another end marker stays until the start field is entered again.
    w->text_field("var_start")->set_text("{");
    w->text_field("var_end")->set_text("}}");
    EXPECT_EQ(w->label("text_label")->text(), "ABC {Var. Field}}");
    EXPECT_EQ(w->v_end, "}}");
    w->text_field("var_start")->on_got_focus();
    EXPECT_EQ(w->text_field("var_end")->text(), "}");
    EXPECT_EQ(w->label("text_label")->text(), "ABC {Var. Field}");
    w->text_field("var_end")->set_text(")");
    w->var_start_SelChange(); // the handler the field's changes reach
    EXPECT_EQ(w->text_field("var_end")->text(), "}");
    w->var_end_SelChange();
    EXPECT_EQ(w->label("text_label")->text(), "ABC {Var. Field}");
    // The two markers and the missing-glyph text take the focus with their text selected.
    for (const char* name : {"var_start", "var_end", "missing_glyph"}) {
        ui::text_field* f = w->text_field(name);
        f->deselect();
        if (f->on_got_focus)
            f->on_got_focus();
        EXPECT_EQ(f->selectedText(), f->text()) << name;
    }
}

// The two markers and the missing-glyph text are texts, not lengths: a marker or a
// replacement that looks like a number or a length ("1", "12mm", "5") is printed and
// matched as typed, never rewritten as "1.00" or converted into the window's unit.
TEST_F(variable_data_window_test, TheMarkerAndMissingGlyphFieldsKeepWhatIsTyped)
{
    vd::variable_data_window* w = open_window();
    for (const char* name : {"var_start", "var_end", "missing_glyph"}) {
        ui::text_field* f = w->text_field(name);
        EXPECT_EQ(core::measure::of(f), nullptr) << name;
        for (const char* text : {"1", "12mm", "2cm", "5", "<<"}) {
            f->set_text(text);
            if (f->on_lost_focus)
                f->on_lost_focus();
            EXPECT_EQ(f->text(), text) << name;
        }
    }
    w->text_field("var_start")->set_text("12mm");
    EXPECT_EQ(w->v_start, "12mm");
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

// Each control has an accessor named as the control, typed as its class, that looks it
// up afresh; the lines of a set are reached by index and give nothing past the last.
TEST_F(variable_data_window_test, TheControlsAreReachedByAccessorsNamedAsThem)
{
    vd::variable_data_window* w = open_window();
    const std::vector<std::pair<const char*, ui::control*>> cases = {
        {"copyright_label", w->copyright_label()},
        {"filter", w->filter()},
        {"help_button", w->help_button()},
        {"variable_type", w->variable_type()},
        {"layout", w->layout()},
        {"rows", w->rows()},
        {"cardx", w->cardx()},
        {"rm_height", w->rm_height()},
        {"action_button", w->action_button()},
        {"variable_box", w->variable_box()},
        {"zoom", w->zoom()},
        {"pg_no", w->pg_no()},
        {"text_color_picker", w->text_color_picker()},
        {"pdf_canvas", w->pdf_canvas()},
        {"Canvas1", w->Canvas1()},
        {"PushButton8", w->PushButton8()},
        {"hor", w->hor()},
        {"Timer1", w->Timer1()},
        {"thread_timer", w->thread_timer()},
        {"TabPanel1", w->TabPanel1()},
        {"progress", w->progress()},
        {"UpDownArrows1", w->UpDownArrows1()},
        {"copied_color", w->copied_color()},
        {"start", w->start()},
        {"group", w->group()},
    };
    for (const auto& [name, c] : cases) {
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c, w->find(name)) << name;
    }
    EXPECT_NE(w->Timer1(), w->thread_timer());
    static_assert(std::is_same_v<decltype(w->copyright_label()), ui::label*>);
    static_assert(std::is_same_v<decltype(w->thread_timer()), ui::timer*>);
    std::set<ui::line*> lines;
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(w->box_line(i), nullptr) << i;
        lines.insert(w->box_line(i));
        lines.insert(w->frame(i));
    }
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_EQ(w->box_line(4), nullptr);
    EXPECT_EQ(w->frame(4), nullptr);
    // Made in this order: box_line 3 to 0, then frame 0 to 3.
    const QObjectList siblings = w->box_line(3)->parent()->children();
    const QList<ui::line*> made = {w->box_line(3), w->box_line(2), w->box_line(1), w->box_line(0),
                                   w->find<ui::line>("frame", 0), w->find<ui::line>("frame", 1),
                                   w->find<ui::line>("frame", 2), w->find<ui::line>("frame", 3)};
    for (qsizetype k = 1; k < made.size(); ++k)
        EXPECT_LT(siblings.indexOf(made[k - 1]), siblings.indexOf(made[k])) << k;
    EXPECT_FALSE(w->create_variable().running());
}

// The window has two canvases: the template page and `Canvas1`, a transparent square in
// the window's top-right corner, clear of every other control, that takes no focus, has
// no handler and draws nothing.
TEST_F(variable_data_window_test, CanvasOneIsAnEmptyTransparentCanvasOfTheWindow)
{
    QStringList canvases;
    for (const ui::control_record& r : vd::variable_data_window::layout_table())
        if (r.kind == ui::kind::canvas)
            canvases << r.name;
    EXPECT_EQ(canvases.join(' ').toStdString(), "Canvas1 pdf_canvas");
    vd::variable_data_window* w = open_window();
    w->frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->frame()));
    ui::canvas* c = w->Canvas1();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, w->pdf_canvas());
    EXPECT_EQ(c->parentWidget(), w->frame());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(c->autoFillBackground());
    EXPECT_FALSE(c->on_paint || c->on_mouse_down || c->on_mouse_drag || c->on_mouse_up || c->on_mouse_move ||
                 c->on_drop_object);
    const QRect place = c->geometry();
    EXPECT_EQ(place.size(), QSize(50, 50));
    EXPECT_TRUE(w->frame()->rect().contains(place));
    for (QWidget* other : w->frame()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != c && other->isVisible() && !other->isWindow())
            EXPECT_FALSE(other->geometry().intersects(place)) << other->objectName().toStdString();
    // What shows through it is the window itself: the same as with the canvas hidden.
    const QImage through = w->frame()->grab(place).toImage();
    c->hide();
    EXPECT_EQ(w->frame()->grab(place).toImage(), through);
}

TEST_F(variable_data_window_test, SaveLoadSaveIsByteIdenticalAskingOnlyForTheCustomColour)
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
    ASSERT_EQ(first->write_script(one), "");

    vd::variable_data_window* second = open_window();
    // The stored "Custom" stroke row asks for its colour as choosing it by hand does, and
    // the stored colour text after it has the last word; nothing else is asked or told.
    answers.modal_actions.push_back([](ui::window& dialog) { dialog.close(); });
    ASSERT_EQ(second->load_settings_file(one), "");
    EXPECT_EQ(answers.texts("modal"), QStringList{"CMYK Color Values"});
    EXPECT_EQ(answers.calls().size(), 1u);
    EXPECT_EQ(second->text_field("qty_per_file")->text(), "36");
    EXPECT_EQ(second->popup("start")->text(), "TR");
    EXPECT_EQ(second->list_box("orientation")->row_count(), 1);
    const QString two = in(dir, "two.txt");
    ASSERT_EQ(second->write_script(two), "");
    // The fill picker is not read back (the fill is "text_col"): it shows "None".
    EXPECT_EQ(second->popup("text_color_picker")->text(), "None");
    std::string expected = vexa_test::read_file(one.toStdString());
    const std::string fill_picker = "|text_color_picker~1|";
    ASSERT_NE(expected.find(fill_picker), std::string::npos);
    expected.replace(expected.find(fill_picker), fill_picker.size(), "|text_color_picker~0|");
    EXPECT_EQ(expected, vexa_test::read_file(two.toStdString()));
    EXPECT_EQ(second->crow, 0);
}

TEST_F(variable_data_window_test, LoadIntoAListWithRowsAppendsOnlyTheFieldRows)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    const QString file = in(dir, "job.txt");
    // "Save" and "Load" reach the window's handlers of their names, through their dialogs.
    answers.save_answers.push_back(file);
    w->save_settings_Action();
    EXPECT_EQ(answers.calls().back().request.default_name, "variable_data.txt");
    w->text_field("digits")->set_text("5");
    answers.open_answers.push_back({file});
    w->load_settings_Action();
    EXPECT_EQ(w->list_box("variable_box")->row_count(), 6);
    EXPECT_EQ(w->text_field("digits")->text(), "5");

    write_bytes(in(dir, "bad.txt"), "variable_data \r\nx~1|\r\n");
    EXPECT_EQ(w->load_settings_file(in(dir, "bad.txt")), "Invalid file.");
}

// A value of a hand-written file that holds a "~" ends there, as the format reads it: what
// follows in that item is not read, and "Load" says so once the rest is loaded. An item
// the chosen reader does not take is not told.
TEST_F(variable_data_window_test, LoadTellsAValueThatASecondTildeCutShort)
{
    const QString cut_fields = QStringLiteral("The settings file could not be read whole: the value of "
                                              "\"variable_box\" ends at its second \"~\" and what follows it "
                                              "was not read.");
    struct load_case {
        const char* name;
        bool old_layout;
        int rows_before;
        QString line;
        int rows_after;
        const char* digits; // the field "digits" after the load
        int cut_row;        // the row the "~" stands in, -1: none
        QString message;
    };
    const QString cells = QStringLiteral("\t10\t10\t*\t0\t*\t*\t");
    const QString rows = "variable_box~Text" + cells + "One#Text" + cells + "AB~pCD#Text" + cells + "Three";
    const QString old_rows = QStringLiteral("variable_box~Text^10^10^*^*^*^*^One#Text^10^10^*^*^*^*^AB~pCD#"
                                            "Text^10^10^*^*^*^*^Three");
    const load_case cases[] = {
        {"into an empty list", false, 0, rows + "|digits~4|", 2, "4", 1, cut_fields},
        {"appended to a list with a row", false, 1, rows + "|digits~4|", 3, "", 2, cut_fields},
        {"an older file", true, 1, old_rows + "|digits~4|", 2, "4", 1, cut_fields},
        {"two values", false, 0, rows + "|digits~4~0|", 2, "4", 1,
         "The settings file could not be read whole: the values of \"variable_box\", \"digits\" end at their "
         "second \"~\" and what follows them was not read."},
        {"an item the appending reader passes over", false, 1, "variable_box~Text" + cells + "One|digits~4~0|", 2,
         "", -1, ""},
        {"a file read whole", false, 0, "variable_box~Text" + cells + "One|digits~4|", 1, "4", -1, ""},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const QString file = in(dir, "job.txt");
        write_bytes(file, ("variable_data\r\n" + c.line + "\r\n").toUtf8());
        vd::variable_data_window* w = open_window();
        w->text_field("digits")->set_text(QString());
        w->check_box("old_script")->set_value(c.old_layout);
        for (int r = 0; r < c.rows_before; ++r)
            w->list_box("variable_box")->add_row(vd_test::row({"Text", "5", "5"}));
        const qsizetype shown = answers.messages().size();
        answers.open_answers.push_back({file});
        w->push_button("load_settings")->push();
        EXPECT_EQ(answers.messages().mid(shown).join('\n').toStdString(), c.message.toStdString());
        ui::list_box* box = w->list_box("variable_box");
        EXPECT_EQ(box->row_count(), c.rows_after);
        EXPECT_EQ(w->text_field("digits")->text().toStdString(), c.digits);
        // The row the "~" stands in keeps what comes before it.
        if (c.cut_row >= 0)
            EXPECT_EQ(box->cell(c.cut_row, 7), "AB");
        w->close();
    }
}

// A first line "variable_data" followed by a line of which no item is a setting (plain
// words, or bytes of no text at all) is refused and changes nothing; a line of settings
// with items that are none loads the settings and names what it passed over.
TEST_F(variable_data_window_test, LoadRefusesALineOfNoSettingAndTellsItemsThatAreNone)
{
    QByteArray noise;
    std::uint32_t seed = 7;
    while (noise.size() < 3000) {
        seed = seed * 1664525u + 1013904223u;
        const char c = static_cast<char>(seed >> 24);
        if (c != '\r' && c != '\n') // one line of them
            noise += c;
    }
    const QString refused = QStringLiteral("The settings file job.txt is damaged: its second line holds no setting. "
                                           "Nothing was changed.");
    struct load_case {
        const char* name;
        QByteArray line;
        const char* digits; // the field "digits" after the load ("9" before it)
        QString message;
    };
    const load_case cases[] = {
        {"words", "Name Title Phone", "9", refused},
        {"random bytes", noise, "9", refused},
        {"items of no setting", "colour~red|size~10|", "9", refused},
        {"a setting among items that are none", "digits~4|bogus line|colour~red|", "4",
         "The settings file could not be read whole: \"bogus line\", \"colour\" are no settings."},
        {"nothing after the first line", "", "9", ""},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::temp_dir dir;
        const QString file = in(dir, "job.txt");
        write_bytes(file, "variable_data\r\n" + c.line + "\r\n");
        vd::variable_data_window* w = open_window();
        w->text_field("digits")->set_text("9");
        const qsizetype shown = answers.messages().size();
        answers.open_answers.push_back({file});
        w->push_button("load_settings")->push();
        EXPECT_EQ(answers.messages().mid(shown).join('\n').toStdString(), c.message.toStdString());
        EXPECT_EQ(w->text_field("digits")->text().toStdString(), c.digits);
        EXPECT_EQ(w->list_box("variable_box")->row_count(), 0);
        w->close();
    }
}

TEST_F(variable_data_window_test, SaveAndLoadDialogsOfferTextFilesWithoutATitle)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    const QString file = in(dir, "job.txt");
    answers.save_answers.push_back(file);
    w->push_button("save_settings")->push();
    w->list_box("variable_box")->delete_all_rows();
    answers.open_answers.push_back({file});
    w->push_button("load_settings")->push();
    EXPECT_EQ(answers.messages(), QStringList{});
    EXPECT_EQ(w->list_box("variable_box")->row_count(), 3);
    ASSERT_EQ(answers.calls().size(), 2u);
    for (const auto& c : answers.calls()) {
        EXPECT_EQ(c.request.title, "") << c.kind.toStdString();
        ASSERT_EQ(c.request.types.size(), 1u);
        EXPECT_EQ(c.request.types[0].extensions, core::dialog_types(core::text_file_type().name)[0].extensions);
    }
    EXPECT_EQ(answers.calls()[0].kind, "save");
    EXPECT_EQ(answers.calls()[0].request.default_name, "variable_data.txt");
    EXPECT_EQ(answers.calls()[1].kind, "open");
}

TEST_F(variable_data_window_test, RunGivesTheSamePdfAsTheHeadlessRunOfItsSettingsFile)
{
    vexa_test::temp_dir dir;
    const auto [card_w, card_h] = vd_window::twin_cards(dir, 250, 160);
    const QString data = in(dir, "people.txt");
    write_bytes(data, "Name\tCity\tAmount\r\nAnn\tPune\t12\r\nBob [VIP]\tDelhi\t7\r\nCy\tGoa\t3\r\n");

    ui::timer::time_scale = 0.02;
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    answers.yes_no_answers.push_back(true); // "... Is this a heading ?"
    ASSERT_EQ(w->select_data(data), "");
    EXPECT_EQ(w->text_field("pg_qty")->text(), "3");
    core::input_files = {card_w};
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

// The end of a run: the bar shows the final count before the message is shown, then goes
// back to 0 and hides.
TEST_F(variable_data_window_test, AtTheEndTheBarShowsTheFinalCountBeforeTheMessage)
{
    watching_services watch;
    watch.on_unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    ui::services_scope use(watch);
    vexa_test::temp_dir dir;
    const QString data = in(dir, "people.txt");
    write_bytes(data, "Name\tCity\tAmount\r\nAnn\tPune\t12\r\nBob\tDelhi\t7\r\nCy\tGoa\t3\r\n");
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    watch.yes_no_answers.push_back(true); // "... Is this a heading ?"
    ASSERT_EQ(w->select_data(data), "");
    ASSERT_EQ(w->text_field("pg_qty")->text(), "3");
    ui::progress_bar* bar = w->progress_bar("progress");
    int shown = -1;
    bool visible = false;
    watch.before_message = [&] {
        shown = bar->value();
        visible = bar->isVisible();
    };
    core::input_files = {vd_test::make_card_pdf(dir / "card.pdf")};
    ASSERT_TRUE(w->start_run());
    ASSERT_TRUE(wait_until([&] { return !watch.messages().isEmpty(); }, 60000));
    EXPECT_EQ(watch.messages().last().toStdString(), "card_people_variable.pdf created.");
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->value(), 0);
}

// The progress bar counts to the quantity as typed, whatever number of items the run makes.
TEST_F(variable_data_window_test, TheBarCountsToTheQuantityAsTyped)
{
    const std::pair<const char*, int> cases[] = {{"", 0}, {"0", 0}, {"3.9", 3}, {"2", 2}};
    for (const auto& [quantity, maximum] : cases) {
        vexa_test::temp_dir dir;
        vd::variable_data_window* w = open_window();
        w->list_box("variable_box")->add_row(vd_test::row({"Text", "10", "10", "", "0", "", "", "Hello"}));
        w->text_field("pg_qty")->set_text(QLatin1String(quantity));
        core::input_files = {vd_test::make_card_pdf(dir / "card.pdf", 250, 160)};
        ASSERT_TRUE(w->start_run()) << quantity;
        EXPECT_EQ(w->progress_bar("progress")->maximum(), maximum) << quantity;
        ASSERT_TRUE(wait_until([&] { return !w->run_going(); }, 60000));
        w->close();
    }
}

// With a page as the template the run takes the quantity as typed: none is refused.
TEST_F(variable_data_window_test, AnEmptyQuantityWithAPageAsTemplateIsRefused)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    w->check_box("use_as_template")->set_value(true);
    w->list_box("variable_box")->add_row(vd_test::row({"Text", "10", "10", "", "0", "", "", "Hello"}));
    w->text_field("pg_qty")->set_text(QString());
    core::input_files = {vd_test::make_card_pdf(dir / "card.pdf", 250, 160)};
    ASSERT_TRUE(w->start_run());
    ASSERT_TRUE(wait_until([&] { return !answers.messages().isEmpty() && !w->run_going(); }, 60000));
    EXPECT_EQ(answers.messages(), QStringList{"Quantity not specified."});
    EXPECT_FALSE(QFileInfo::exists(in(dir, "card_variable.pdf")));
    // The refusal's box closed, the bar is back at 0 and hidden.
    EXPECT_FALSE(w->progress_bar("progress")->isVisible());
    EXPECT_EQ(w->progress_bar("progress")->value(), 0);
}

// With no field and no print layout the run still places the template: one page per item.
TEST_F(variable_data_window_test, ARunWithNoFieldAndNoLayoutWritesTheTemplatesPages)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160, 2);
    vd::variable_data_window* w = open_window();
    w->check_box("use_as_template")->set_value(false);
    w->text_field("pg_qty")->set_text("2");
    core::input_files = {card};
    ASSERT_TRUE(w->start_run());
    ASSERT_TRUE(wait_until([&] { return !answers.messages().isEmpty() && !w->run_going(); }, 60000));
    EXPECT_EQ(answers.messages(), QStringList{"card_variable.pdf created."});
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(std::filesystem::path(in(dir, "card_variable.pdf").toStdString())), 0);
    EXPECT_EQ(pdf.in_page_count(), 2);
}

// A picture no decoder knows by its data (a Targa file), which the engine would not place,
// is checked before it is placed: it is an error of the log, which the run's own message
// tells, and no message of its own stops the run.
TEST_F(variable_data_window_test, APictureNoDecoderKnowsIsAnErrorOfTheLogTheRunsMessageTells)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    engine::raster pixels;
    pixels.width = pixels.height = 4;
    pixels.channels = 3;
    pixels.pixels.assign(4 * 4 * 3, 200);
    engine::picture tga;
    ASSERT_TRUE(tga.from_raster(pixels));
    ASSERT_TRUE(tga.write(dir / "photo.tga"));
    vd::variable_data_window* w = open_window();
    w->list_box("variable_box")->add_row(
        vd_test::row({"Image", "10", "10", "LB", "0", "20", "20", "photo.tga", "", "0", "None,None,1,100,100,0", ""}));
    core::input_files = {card};
    ASSERT_TRUE(w->start_run());
    ASSERT_TRUE(wait_until([&] { return !answers.messages().isEmpty() && !w->run_going(); }, 60000));
    EXPECT_EQ(answers.messages(),
              QStringList({"card_variable.pdf created with 1 errors. Please check error.txt for details."}));
    EXPECT_EQ(vexa_test::read_file(dir / "error.txt").rfind("Card 1 Line 1 : Failed to import image : photo.tga: ", 0), 0u);
}

// The files picked in the run button's dialog, or dropped on it, become the run's input
// files in their order; the run takes its template from the first.
TEST_F(variable_data_window_test, TheChosenOrDroppedFilesAreTheInputFilesTheFirstTheTemplate)
{
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "chosen");
        vexa_test::temp_dir dir;
        const QString first = vd_test::make_card_pdf(dir / "first.pdf", 250, 160);
        const QString second = vd_test::make_card_pdf(dir / "second.pdf", 300, 200);
        const QString notes = in(dir, "notes.txt");
        write_bytes(notes, "x");
        const QStringList files{first, second, notes};
        core::input_files = {in(dir, "earlier.pdf")};
        vd::variable_data_window* w = open_window();
        w->list_box("variable_box")->add_row(
            vd_test::row({"Text", "10", "10", "", "0", "", "", "Hello", "DejaVu Sans", "12", "0 0 0 1,None,1,100,100,0"}));
        if (dropped) {
            w->bevel_button("action_button")->on_drop_object(files);
        } else {
            answers.open_answers.push_back(files);
            w->bevel_button("action_button")->push();
        }
        EXPECT_EQ(core::input_files, files);
        ASSERT_TRUE(wait_until([&] { return !answers.messages().isEmpty() && !w->run_going(); }, 60000));
        EXPECT_EQ(answers.messages().last(), "first_variable.pdf created.");
        EXPECT_FALSE(QFile::exists(in(dir, "second_variable.pdf")));
        w->close();
    }
}

TEST_F(variable_data_window_test, EveryKindAddedClickedIntoPlaceAndRunGivesTheHeadlessPdf)
{
    vexa_test::temp_dir dir;
    // A card of 2 x 1 inches: 300 x 150 pixels at 150 ppi, shown 320 x 160.
    const auto [card_w, card_h] = vd_window::twin_cards(dir, 144, 72);

    ui::timer::time_scale = 0.02;
    vd::variable_data_window* w = open_window();
    w->tab_panel("TabPanel1")->set_value(1);
    answers.open_answers.push_back({card_w});
    w->bevel_button("pdf_view_button")->push();
    ASSERT_TRUE(vd_window::shown(*w));
    EXPECT_TRUE(core::input_files.isEmpty()); // viewing a template chooses no run input

    // "+" for every kind the type menu offers, one after the other.
    ui::popup_menu* kinds = w->popup("variable_type");
    ui::list_box* box = w->list_box("variable_box");
    w->tab_panel("TabPanel1")->set_value(0);
    for (int k = 0; k < kinds->row_count(); ++k) {
        kinds->set_list_index(k);
        w->push_button("PushButton1")->push();
    }
    ASSERT_EQ(box->row_count(), kinds->row_count());
    for (int k = 0; k < kinds->row_count(); ++k)
        EXPECT_EQ(box->cell(k, 0), kinds->row(k));
    // A PDF Function field names its source file, which must be beside the template.
    box->set_cell(kinds->findText("PDF Function"), 7, "card.pdf");

    // "++" copies the Text field one step of "0,10" up, last in the list.
    const int text_row = kinds->findText("Text");
    const int copy = kinds->row_count();
    box->set_cell(text_row, 1, "10");
    box->set_cell(text_row, 2, "5");
    box->set_cell(text_row, 7, "Hello");
    w->select_field_row(text_row);
    w->text_field("xy_step")->set_text("0,10");
    w->push_button("PushButton4")->push();
    ASSERT_EQ(box->row_count(), kinds->row_count() + 1);
    EXPECT_EQ(box->cell(copy, 2), "15");
    EXPECT_EQ(box->cell(copy, 7), "Hello");
    EXPECT_EQ(w->crow, copy);

    // A click on the view puts the copy where the click lands: picture pixel (75, 75),
    // 36 pt from the left and from the bottom, in millimetres.
    w->tab_panel("TabPanel1")->set_value(1);
    w->popup("measure_mode")->set_list_index(1);
    w->popup("measure_mode")->set_list_index(0);
    ASSERT_TRUE(w->check_box("enter_x")->value());
    ASSERT_EQ(w->canvas("pdf_canvas")->size(), QSize(320, 160));
    QTest::mouseClick(w->canvas("pdf_canvas"), Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_EQ(box->cell(copy, 1), "12.70");
    EXPECT_EQ(box->cell(copy, 2), "12.70");
    EXPECT_EQ(box->cell(text_row, 1), "10"); // the source stays

    // A card layout takes no page fields: "-" removes the selected ones.
    box->clearSelection();
    for (const char* page_kind : {"Next Page", "Add Pages"})
        box->selectionModel()->select(box->model()->index(kinds->findText(page_kind), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->push_button("PushButton2")->push();
    ASSERT_EQ(box->row_count(), kinds->row_count() - 1);
    EXPECT_EQ(box->cell(0, 0), "Variable");

    // The print layout from "Maximum".
    w->tab_panel("TabPanel1")->set_value(3);
    w->check_box("layout")->set_value(true);
    for (const auto& [name, value] : {std::pair{"sheetx", "210.00"}, std::pair{"sheety", "297.00"},
                                      std::pair{"printx", "200.00"}, std::pair{"printy", "287.00"},
                                      std::pair{"cardx", "50.80"}, std::pair{"cardy", "25.40"},
                                      std::pair{"gutterx", "2.00"}, std::pair{"guttery", "2.00"}})
        w->text_field(QLatin1String(name))->set_text(QLatin1String(value));
    w->push_button("max_button")->push();
    EXPECT_EQ(w->text_field("cols")->text(), "3");
    EXPECT_EQ(w->text_field("rows")->text(), "10");

    // The run, with its progress inside the button.
    w->text_field("pg_qty")->set_text("4");
    answers.yes_no_answers.push_back(true); // "Data file not selected. Proceed ?"
    w->tab_panel("TabPanel1")->set_value(0);
    core::input_files = {card_w};
    // The run draws its random values from a seed the program's randomizer gives it; the
    // headless run below takes the same seed.
    core::app().randomizer = std::make_shared<core::random_source>(7);
    core::random_source same(7);
    const std::uint64_t seed = core::next_seed(same);
    ASSERT_TRUE(w->start_run());
    EXPECT_TRUE(w->progress_bar("progress")->isVisible());
    EXPECT_EQ(w->progress_bar("progress")->maximum(), 4);
    ASSERT_TRUE(wait_until([&] { return !answers.messages().isEmpty() && !w->run_going(); }, 60000));
    EXPECT_FALSE(w->progress_bar("progress")->isVisible());
    const QString window_out = in(dir, "window/card_variable.pdf");
    ASSERT_TRUE(QFile::exists(window_out)) << answers.messages().join('\n').toStdString();

    vd_test::run_result r;
    ASSERT_NO_FATAL_FAILURE(vd_window::run_saved_settings(*w, in(dir, "settings.txt"), card_h, r, seed));
    EXPECT_EQ(vd_test::pdf_text(window_out), vd_test::pdf_text(r.outcome.outputs.first()));
    EXPECT_EQ(content_without_id(window_out), content_without_id(r.outcome.outputs.first()));
    EXPECT_NE(vd_test::pdf_text(window_out).find("Hello"), std::string::npos);
}

// A replayed step names no data file: the job run from the window without one and its
// settings file replayed give the same PDF, both after the same question.
TEST_F(variable_data_window_test, ASettingsFileReplaysThroughTheScriptDriverToTheSamePdf)
{
    vexa_test::temp_dir dir;
    std::filesystem::create_directories(dir / "window");
    std::filesystem::create_directories(dir / "replay");
    const QString card_w = vd_test::make_card_pdf(dir / "window" / "card.pdf", 250, 160);
    const QString card_r = vd_test::make_card_pdf(dir / "replay" / "card.pdf", 250, 160);

    ui::timer::time_scale = 0.02;
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    answers.yes_no_answers.push_back(true); // "Data file not selected. Proceed ?"
    core::input_files = {card_w};
    ASSERT_TRUE(w->start_run());
    ASSERT_TRUE(wait_until([&] { return !answers.messages().isEmpty(); }, 60000));
    const QString step = in(dir, "step.sts");
    ASSERT_EQ(w->write_script(step), ""); // a settings file is a script of one step

    qputenv("XDG_DATA_HOME", QFile::encodeName(in(dir, "data")));
    qputenv("HOME", QFile::encodeName(in(dir, "home")));
    const auto r = vexa_test::run_command({RUN_SCRIPT, "--yes", step.toStdString(), card_r.toStdString()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const QString replayed = in(dir, "replay/card_variable.pdf");
    EXPECT_EQ(r.output, "question: Data file not selected. Proceed ? Yes\noutput: " + replayed.toStdString() + "\n");
    ASSERT_TRUE(QFile::exists(replayed));
    EXPECT_FALSE(QFile::exists(in(dir, "replay/error.txt")));
    const QString from_window = in(dir, "window/card_variable.pdf");
    EXPECT_EQ(content_without_id(from_window), content_without_id(replayed));
}

TEST_F(variable_data_window_test, AReplayedStepRunsWithNoDialogAndClosesAtTheEnd)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    ASSERT_NO_FATAL_FAILURE(replay_one_text_field(dir));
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

TEST_F(variable_data_window_test, APausedReplayRunsFromResumeWithNoFileDialog)
{
    vexa_test::temp_dir dir;
    const QString card = vd_test::make_card_pdf(dir / "card.pdf", 250, 160);
    ASSERT_NO_FATAL_FAILURE(replay_one_text_field(dir));
    core::wait_flag = true;
    core::input_files = {card};
    ui::timer::time_scale = 0.02;
    vd::variable_data_window* w = open_window();
    ui::bevel_button* run = w->bevel_button("action_button");
    const bool paused = wait_until([&] { return run->text() == QLatin1String("RESUME"); }, 10000);
    EXPECT_TRUE(paused);
    EXPECT_FALSE(w->run_going());
    answers.yes_no_answers.push_back(true); // "Data file not selected. Proceed ?": the user is there
    run->push();
    const bool ended = wait_until([&] { return !answers.messages().isEmpty() && !w->run_going(); }, 60000);
    core::script_mode.clear();
    core::wait_flag = false;
    core::fin.reset();
    core::input_files.clear();
    ASSERT_TRUE(ended);
    EXPECT_EQ(answers.texts("open"), QStringList{});
    EXPECT_TRUE(QFile::exists(in(dir, "card_variable.pdf")));
    EXPECT_FALSE(w->is_closed()); // the user closes it
}

TEST_F(variable_data_window_test, TheRunButtonAsksForTheTemplate)
{
    vd::variable_data_window* w = open_window();
    answers.open_answers.push_back({});
    w->bevel_button("action_button")->push();
    ASSERT_EQ(answers.calls().size(), 1u);
    EXPECT_EQ(answers.calls()[0].text, "Select Template PDF file");
    EXPECT_TRUE(answers.calls()[0].request.multiple);
    // PDF files only, of the program's PDF type.
    const ui::file_request& asked = answers.calls()[0].request;
    ASSERT_EQ(asked.types.size(), 1u);
    EXPECT_EQ(asked.types[0].name, core::pdf_file_type().name);
    EXPECT_FALSE(w->run_going());
}

TEST_F(variable_data_window_test, DataFileNotSelectedIsAskedBeforeARun)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    enter_job(*w);
    core::input_files = {vd_test::make_card_pdf(dir / "card.pdf")};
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
    w->view_data_button_Action();
    ui::list_box* grid = w->list_box("data_list");
    ASSERT_EQ(grid->row_count(), 2);
    // The fields as the records hold them: the brackets stand as "((" and "))".
    EXPECT_EQ(grid->cell(0, 0), "Zed ((1))");
    EXPECT_EQ(w->drow, (std::vector<int>{1, 2}));
    // The tab's events reach the window's handlers of the same names.
    EXPECT_FALSE(w->data_list_CellClick(1, 0)); // the list goes on with the click
    EXPECT_EQ(w->text_field("row_number")->text(), "2");
    w->text_field("row_number")->set_text("1");
    w->row_number_TextChange();
    EXPECT_EQ(grid->list_index(), 0);
    w->edit_button_Action();
    EXPECT_EQ(w->edit_button()->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    w->edit_button_Action();
    EXPECT_EQ(w->edit_button()->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    w->text_field("field_sep")->set_text(",");
    w->field_sep_TextChange();
    EXPECT_EQ(w->text_field("text_sep")->text(), "\"");
    w->text_field("field_sep")->set_text("");
    w->text_field("multiples")->set_text("5");
    w->qty_field_name_TextChange();
    EXPECT_EQ(w->text_field("multiples")->text(), "1");
    EXPECT_FALSE(w->datafile_MouseDown(0, 0));
    EXPECT_EQ(answers.messages().last(), QStringLiteral("Data File Path :\r") + data);

    w->text_field("sort_fields")->set_text("1");
    w->sort_button_Action();
    EXPECT_EQ(grid->cell(0, 0), "Amy");
    // The sort key is the records' last field; the grid keeps the menu's columns.
    EXPECT_EQ(w->heading().last(), "sort_column");
    EXPECT_EQ(grid->columnCount(), 2);

    grid->on_cell_click(0, 0, 0, 0);
    EXPECT_EQ(w->text_field("row_number")->text(), "1");
    grid->set_cell(0, 1, "Agra [x]");
    answers.yes_no_answers.push_back(true);
    w->BevelButton1_Action();
    EXPECT_EQ(answers.texts("yes_no").last(), "Update Row 1 ?");
    EXPECT_TRUE(w->records().first().startsWith("Amy\tAgra ((x))\textra")) << w->records().first().toStdString();

    ASSERT_EQ(w->save_data(data), "");
    const std::string saved = vexa_test::read_file(data.toStdString());
    // Written as held: "((" and "))" where the data file had brackets.
    EXPECT_NE(saved.find("Amy\tAgra ((x))\textra"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Zed ((1))\tPune"), std::string::npos) << saved;
    EXPECT_EQ(saved.find('['), std::string::npos) << saved;
    EXPECT_TRUE(std::filesystem::directory_iterator(dir.path()) != std::filesystem::directory_iterator());

    w->clear_data();
    EXPECT_EQ(grid->row_count(), 0);
    EXPECT_EQ(w->text_field("pg_qty")->text(), "1");
    EXPECT_TRUE(w->records().isEmpty());
}

// The quantity follows the records read only for a job that uses a page as its template,
// and a file that holds no record leaves it as it was.
TEST_F(variable_data_window_test, ReadingDataSetsTheQuantityOnlyForATemplatePageAndOnlyFromRecords)
{
    vexa_test::temp_dir dir;
    const QString three = in(dir, "three.txt"), heading_only = in(dir, "heading.txt");
    write_bytes(three, "Name\r\nAnn\r\nBob\r\nCy\r\n");
    write_bytes(heading_only, "Name\r\n");
    struct read_case {
        const QString* file;
        bool template_page;
        const char* quantity;
    };
    for (const read_case& c : {read_case{&three, true, "3"}, read_case{&three, false, "7"},
                               read_case{&heading_only, true, "7"}}) {
        SCOPED_TRACE(c.file->toStdString() + (c.template_page ? " as a template page" : " from the pages"));
        vd::variable_data_window* w = open_window();
        w->check_box("use_as_template")->set_value(c.template_page);
        w->text_field("pg_qty")->set_text("7");
        answers.yes_no_answers.push_back(true); // "... Is this a heading ?"
        ASSERT_EQ(w->select_data(*c.file), "");
        EXPECT_EQ(w->text_field("pg_qty")->text(), c.quantity);
        w->close();
    }
}

// UPDATE writes every column of the grid back: a record with fewer fields than the grid
// has columns gains empty fields at its end.
TEST_F(variable_data_window_test, UpdateFillsAShortRecordToTheGridsColumns)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    const QString data = in(dir, "data.txt");
    write_bytes(data, "Name\tCity\tZip\r\nCy\r\n");
    answers.yes_no_answers.push_back(true);
    ASSERT_EQ(w->select_data(data), "");
    w->view_data_button_Action();
    ui::list_box* grid = w->list_box("data_list");
    ASSERT_EQ(grid->row_count(), 1);
    grid->on_cell_click(0, 0, 0, 0);
    answers.yes_no_answers.push_back(true);
    w->bevel_button("BevelButton1")->push();
    EXPECT_EQ(w->records().value(0), "Cy\t\t");
}

// Which reader runs: the select button groups lines for any group text but "1"; an
// encoding change reads with the plain reader, whose group text only counts lines.
TEST_F(variable_data_window_test, TheEncodingMenuReadsWithThePlainReaderWhateverTheGroupText)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    const QString data = in(dir, "data.txt");
    write_bytes(data, "a\r\nb\r\n\r\nc\r\nd\r\n");
    w->text_field("group")->set_text("2*");
    // With the dialog cancelled nothing is read and the row list is emptied.
    w->text_field("view_rows")->set_text("1-9");
    answers.open_answers.push_back({});
    w->popup("in_file_encoding")->set_list_index(3);
    EXPECT_TRUE(w->records().isEmpty());
    EXPECT_EQ(w->text_field("view_rows")->text(), "");
    EXPECT_FALSE(w->popup("field_names")->isEnabled());
    answers.open_answers.push_back({data});
    answers.yes_no_answers.push_back(false);
    w->popup("in_file_encoding")->set_list_index(4);
    EXPECT_EQ(answers.messages(), QStringList{});
    EXPECT_EQ(w->records().to_list(), (QStringList{"a\tb", "", "c\td"}));
    EXPECT_EQ(w->text_field("view_rows")->text(), "1-3");
    EXPECT_EQ(w->list_box("data_list")->row_count(), 3);
    EXPECT_EQ(w->list_box("data_list")->columnWidth(0), 100);
    // The open dialog offers text files.
    const auto calls = answers.calls();
    const auto open = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.kind == "open"; });
    ASSERT_NE(open, calls.end());
    ASSERT_EQ(open->request.types.size(), 1u);
    EXPECT_EQ(open->request.types[0].extensions, core::dialog_types(core::text_file_type().name)[0].extensions);
    EXPECT_TRUE(open->request.title.isEmpty()) << open->request.title.toStdString(); // the platform's own dialog
}

TEST_F(variable_data_window_test, TheSelectButtonChecksTheGroupTextAndKeepsAFileWhoseFieldNameIsMissing)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    ui::push_button* choose = w->push_button("data_button");
    for (const char* group : {"2**", "2**1", "*3", "3*"}) {
        w->text_field("group")->set_text(group);
        choose->push();
        EXPECT_EQ(answers.messages().value(answers.messages().size() - 1), "Invalid group info") << group;
    }
    EXPECT_EQ(answers.messages().size(), 4);
    EXPECT_EQ(answers.texts("open").size(), 0);
    const QString data = in(dir, "data.txt");
    write_bytes(data, "Order\tItem\r\nA1\tPen\r\nA1\tInk\r\n");
    w->text_field("group")->set_text("2*Ordr");
    answers.open_answers.push_back({data});
    answers.yes_no_answers.push_back(true);
    choose->push();
    EXPECT_EQ(answers.messages().last(), "Invalid field name");
    EXPECT_EQ(w->text_field("datafile_name")->text(), "data.txt");
    EXPECT_EQ(choose->text(), "Select Data File");
    EXPECT_TRUE(w->records().isEmpty());
    // Corrected, the same file is read again without a dialog.
    w->text_field("group")->set_text("2*Order");
    answers.yes_no_answers.push_back(true);
    choose->push();
    EXPECT_EQ(answers.texts("open").size(), 1);
    EXPECT_EQ(w->records().to_list(), QStringList{"A1\tPen\tA1\tInk"});
    EXPECT_EQ(choose->text(), "Clear Data File");
    // Cleared and chosen again with the dialog cancelled: no records and no names.
    choose->push();
    w->text_field("group")->set_text("1");
    answers.open_answers.push_back({});
    choose->push();
    EXPECT_TRUE(w->records().isEmpty());
    EXPECT_FALSE(w->popup("field_names")->isEnabled());
    EXPECT_EQ(choose->text(), "Select Data File");
    // An empty file answered No: no record, and the menu is enabled with its prompt alone.
    const QString empty = in(dir, "empty.txt");
    write_bytes(empty, "");
    answers.open_answers.push_back({empty});
    answers.yes_no_answers.push_back(false);
    choose->push();
    EXPECT_TRUE(w->popup("field_names")->isEnabled());
    EXPECT_EQ(w->popup("field_names")->row_count(), 1);
    EXPECT_EQ(w->popup("field_names")->row(0), "Select Field");
    EXPECT_EQ(choose->text(), "Clear Data File");
}

// The chosen file's name is shown before its first line is put to the user as a heading.
TEST_F(variable_data_window_test, TheFileNameIsShownBeforeTheHeadingQuestion)
{
    watching_services watch;
    watch.on_unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    ui::services_scope use(watch);
    vexa_test::temp_dir dir;
    const QString data = in(dir, "data.txt");
    write_bytes(data, "Name\tCity\r\nAnn\tPune\r\n");
    vd::variable_data_window* w = open_window();
    ui::push_button* choose = w->push_button("data_button");
    QString shown;
    watch.before_question = [&] { shown = w->text_field("datafile_name")->text(); };
    for (const char* group : {"1", "2"}) {
        w->text_field("group")->set_text(group);
        shown.clear();
        watch.open_answers.push_back({data});
        watch.yes_no_answers.push_back(true);
        choose->push();
        EXPECT_EQ(shown, "data.txt") << group;
        choose->push(); // Clear Data File
        ASSERT_EQ(w->text_field("datafile_name")->text(), "None");
    }
}

TEST_F(variable_data_window_test, DataTabButtonsChooseEditUpdateSaveAndClear)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    w->tab_panel("TabPanel1")->set_value(2);
    const QString data = in(dir, "data.txt");
    write_bytes(data, "Name\tCity\r\nAnn\tPune\r\nBob [b]\tGoa\textra\r\nCy\tDelhi\r\n");
    ui::push_button* choose = w->push_button("data_button");
    EXPECT_EQ(choose->text(), "Select Data File");
    EXPECT_EQ(w->text_field("datafile_name")->text(), "None");

    // A group text with an empty side is refused before any dialog.
    w->text_field("group")->set_text("2*");
    choose->push();
    EXPECT_EQ(answers.messages(), QStringList{"Invalid group info"});
    EXPECT_EQ(answers.texts("open"), QStringList{});
    w->text_field("group")->set_text("1");

    answers.open_answers.push_back({data});
    answers.yes_no_answers.push_back(true); // the first line is the heading
    choose->push();
    EXPECT_EQ(choose->text(), "Clear Data File");
    EXPECT_EQ(w->text_field("datafile_name")->text(), "data.txt");
    EXPECT_EQ(w->text_field("view_rows")->text(), "1-3");
    w->text_field("view_rows")->set_text("3,1,3");
    w->push_button("view_data_button")->push();
    ui::list_box* grid = w->list_box("data_list");
    ASSERT_EQ(grid->row_count(), 3);

    // A click selects the clicked row and names its record; a typed number selects the
    // first row that shows it.
    grid->on_cell_click(2, 1, 0, 0);
    EXPECT_EQ(grid->list_index(), 2);
    EXPECT_EQ(w->text_field("row_number")->text(), "3");
    w->text_field("row_number")->set_text("1");
    EXPECT_EQ(grid->list_index(), 1);
    w->text_field("row_number")->set_text("2"); // no row shows record 2
    EXPECT_EQ(grid->list_index(), -1);
    // Typing the clicked row's record selects the first row that shows it; UPDATE still
    // writes back the row clicked.
    grid->on_cell_click(2, 1, 0, 0);
    EXPECT_EQ(grid->list_index(), 2);
    w->text_field("row_number")->set_text("");
    w->text_field("row_number")->set_text("3");
    EXPECT_EQ(grid->list_index(), 0);
    grid->set_cell(2, 1, "Simla");
    answers.yes_no_answers.push_back(true);
    w->bevel_button("BevelButton1")->push();
    EXPECT_EQ(w->records().value(2), "Cy\tSimla");

    // With edit mode off a click only selects; EDIT turns it on and a click opens the cell.
    auto editing = [grid] {
        for (const QLineEdit* e : grid->findChildren<QLineEdit*>())
            if (e->isVisible())
                return true;
        return false;
    };
    grid->on_cell_click(1, 0, 0, 0);
    EXPECT_FALSE(editing());
    w->bevel_button("edit_button")->push();
    EXPECT_EQ(w->bevel_button("edit_button")->text(), "EDIT");
    EXPECT_EQ(w->bevel_button("edit_button")->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    // A click of the mouse itself: the list also takes the click and the cell stays open.
    vd_window::click_list_cell(grid, 1, 0);
    EXPECT_TRUE(editing());
    EXPECT_EQ(grid->list_index(), 1);
    EXPECT_EQ(w->text_field("row_number")->text(), "1");
    // Another cell, while one is open: that one opens in its place.
    vd_window::click_list_cell(grid, 0, 1);
    EXPECT_TRUE(editing());
    EXPECT_EQ(grid->list_index(), 0);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(w->text_field("row_number")->text(), "3");
    vd_window::click_list_cell(grid, 1, 0); // back to record 1
    w->bevel_button("edit_button")->push();
    EXPECT_EQ(w->bevel_button("edit_button")->palette().color(QPalette::ButtonText), QColor(0, 0, 0));

    // UPDATE writes the row back into the record "Row Number" names.
    grid->set_cell(1, 1, "Agra");
    answers.yes_no_answers.push_back(false);
    w->bevel_button("BevelButton1")->push();
    EXPECT_EQ(w->records().value(0), "Ann\tPune");
    answers.yes_no_answers.push_back(true);
    w->bevel_button("BevelButton1")->push();
    EXPECT_EQ(answers.texts("yes_no").last(), "Update Row 1 ?");
    EXPECT_EQ(w->records().value(0), "Ann\tAgra");

    // SAVE asks where, and writes the heading and every record as held.
    const QString copy = in(dir, "copy.txt");
    answers.save_answers.push_back(copy);
    w->bevel_button("save_button")->push();
    QStringList offered;
    for (const ui::scripted_services::call& c : answers.calls())
        if (c.kind == QLatin1String("save")) {
            offered << c.request.default_name;
            EXPECT_TRUE(c.request.title.isEmpty()) << c.request.title.toStdString(); // the platform's own dialog
        }
    EXPECT_EQ(offered, QStringList{"Untitled.txt"});
    EXPECT_EQ(answers.messages().last(), "copy.txt created.");
    const std::string saved = vexa_test::read_file(copy.toStdString());
    EXPECT_EQ(saved.substr(0, 9), "Name\tCity");
    EXPECT_NE(saved.find("Bob ((b))\tGoa\textra"), std::string::npos) << saved;

    // The separator field, the quantity field.
    w->text_field("field_sep")->set_text(",");
    EXPECT_EQ(w->text_field("text_sep")->text(), "\"");
    EXPECT_TRUE(w->text_field("text_sep")->isEnabled());
    w->text_field("field_sep")->set_text(";");
    EXPECT_EQ(w->text_field("text_sep")->text(), "");
    EXPECT_FALSE(w->text_field("text_sep")->isEnabled());
    w->text_field("multiples")->set_text("4");
    w->text_field("qty_field_name")->set_text("Q");
    EXPECT_EQ(w->text_field("multiples")->text(), "1");

    // Another encoding reads the file again and shows every record.
    EXPECT_EQ(w->label("datafile")->on_mouse_down(0, 0), false);
    EXPECT_EQ(answers.messages().last(), "Data File Path :\r" + data);
    answers.yes_no_answers.push_back(true); // the heading question again
    w->popup("in_file_encoding")->setCurrentText("WindowsLatin1");
    EXPECT_EQ(answers.texts("open").size(), 1); // only the first choice
    EXPECT_EQ(grid->row_count(), 3);
    EXPECT_EQ(w->text_field("view_rows")->text(), "1-3");

    // The same button clears the data file.
    w->text_field("group")->set_text("2");
    choose->push();
    EXPECT_EQ(choose->text(), "Select Data File");
    EXPECT_EQ(w->text_field("datafile_name")->text(), "None");
    EXPECT_EQ(w->text_field("group")->text(), "1");
    EXPECT_EQ(w->text_field("pg_qty")->text(), "1");
    EXPECT_EQ(grid->row_count(), 0);
    EXPECT_TRUE(w->records().isEmpty());
    EXPECT_EQ(w->heading(), (QStringList{"Name", "City"})); // kept until another file is read
    EXPECT_FALSE(w->popup("field_names")->isEnabled());
    // With no file chosen another encoding asks for one.
    const qsizetype messages = answers.messages().size();
    w->label("datafile")->on_mouse_down(0, 0);
    EXPECT_EQ(answers.messages().size(), messages);
    answers.open_answers.push_back({});
    w->popup("in_file_encoding")->setCurrentText("UTF8");
    EXPECT_EQ(answers.texts("open").size(), 2);
    EXPECT_EQ(w->text_field("datafile_name")->text(), "None");
    EXPECT_EQ(answers.unexpected, QStringList{});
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
    w->popup("variable_header")->setCurrentText("Header");
    w->popup("variable_type")->setCurrentText("Text Kern");
    w->push_button("PushButton1")->push();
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
    w->push_button("PushButton4")->push(); // "++"
    ASSERT_EQ(box->row_count(), 5);
    EXPECT_EQ(box->cell(4, 2), "15"); // the copy goes last
    EXPECT_EQ(box->cell(4, 7), "first");
    EXPECT_EQ(box->cell(0, 2), "5");
    EXPECT_EQ(box->cell(1, 0), "Next Page");
    EXPECT_EQ(w->crow, 4);
}

TEST_F(variable_data_window_test, ClicksOnTheTemplateViewGivePagePointsInTheUnit)
{
    vexa_test::temp_dir dir;
    vd::variable_data_window* w = open_window();
    w->tab_panel("TabPanel1")->set_value(1);
    // An A4 page (crop box 595.28 x 841.89 pt): it fits the canvas by its width.
    const QString a4 = vd_test::make_card_pdf(dir / "a4.pdf", 595.28, 841.89);
    ASSERT_EQ(w->open_template(a4), "");
    ASSERT_TRUE(vd_window::shown(*w));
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

TEST_F(variable_data_window_test, MaximumCountsWhatFitsWithoutAMessage)
{
    struct maximum_case {
        const char* printx;
        const char* cardx;
        const char* cardy;
        const char* gutter;
        const char* cols;
        const char* rows;
        const char* marginl;
        const char* max_x;
    };
    // Empty fields count as 0; what does not fit gives 0 columns or rows.
    const maximum_case cases[] = {
        {"297", "90", "55", "5", "3", "3", "8.50", "13.50"},      {"297", "90", "60", "0", "3", "3", "13.50", "13.50"},
        {"297", "", "56.44", "5", "60", "3", "1.00", "5.03"},     {"297", "", "", "0", "0", "0", "148.50", "0.00"},
        {"297", "300", "56.44", "0", "0", "3", "148.50", "0.00"}, {"", "90", "60", "0", "0", "3", "148.50", "0.00"},
    };
    for (const maximum_case& c : cases) {
        vd::variable_data_window* w = open_window();
        w->check_box("layout")->set_value(true);
        w->text_field("sheetx")->set_text("297");
        w->text_field("sheety")->set_text("210");
        w->text_field("printx")->set_text(c.printx);
        w->text_field("printy")->set_text("210");
        w->text_field("cardx")->set_text(c.cardx);
        w->text_field("cardy")->set_text(c.cardy);
        w->text_field("gutterx")->set_text(c.gutter);
        w->text_field("guttery")->set_text(c.gutter);
        const qsizetype before = answers.messages().size();
        w->push_button("max_button")->push();
        EXPECT_EQ(w->text_field("cols")->text(), c.cols) << c.cardx;
        EXPECT_EQ(w->text_field("rows")->text(), c.rows) << c.cardx;
        EXPECT_EQ(w->text_field("marginl")->text(), c.marginl) << c.cardx;
        EXPECT_EQ(w->label("max_x")->text(), c.max_x) << c.cardx;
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
    w->text_field("printx")->set_text("287");
    w->text_field("printy")->set_text("200");
    w->text_field("cardx")->set_text("90");
    w->text_field("cardy")->set_text("60");
    w->push_button("max_button")->push();
    EXPECT_EQ(w->text_field("marginl")->text(), "13.50");
    EXPECT_EQ(w->text_field("marginb")->text(), "15.00");
    // The hints: the largest gutters with which the grid still fits the print area.
    EXPECT_EQ(w->label("max_x")->text(), "8.50");
    EXPECT_EQ(w->label("max_y")->text(), "10.00");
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

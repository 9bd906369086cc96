// Every window of the program, as it opens: each caption the user reads fits its
// control at the window's font and shows its ampersands as the layout rules say
// (ui::check_captions), and each control lies where its table puts it
// (ui::check_layout); tools that hide the replay's OK button (all but OPA) hide it.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QPointer>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

#include "app/all_tools.h"
#include "app_window_test.h"
#include "common/screenshots.h"
#include "common/shown_text.h"
#include "album_window/album_defaults_window.h"
#include "album_window/album_name_dialog.h"
#include "album_window/page_description_dialog.h"
#include "core/cmyk_values.h"
#include "core/length_fields.h"
#include "dialogs/defaults_window.h"
#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"
#include "dialogs/input_dialogs.h"
#include "pdftools/pdf_view_window.h"
#include "pdftools/sql_export/sql_window.h"
#include "start/main_menu.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"
#include "ui/check_captions.h"
#include "ui/check_layout.h"

namespace {

class CaptionFit : public app_window_test {
protected:
    void SetUp() override
    {
        app_window_test::SetUp();
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.path().string()));
        core::start_program();
        toolkit::clear_tools();
        register_all_tools();
    }
    void TearDown() override
    {
        app_window_test::TearDown();
        toolkit::clear_tools();
        qunsetenv("XDG_DATA_HOME");
    }

    // A caption whose advance is a pixel wider than its label, check box or radio button
    // may still show whole: the ink of its last letter ends short of its advance. Such a complaint about
    // the width alone is judged on screen.
    static bool width_shown_whole(ui::window& w, const QString& line)
    {
        static const QRegularExpression sizes(QStringLiteral(" needs (\\d+) x (\\d+) pixels, has (\\d+) x (\\d+)$"));
        const QRegularExpressionMatch m = sizes.match(line);
        if (!m.hasMatch() || m.captured(2).toInt() > m.captured(4).toInt())
            return false;
        for (ui::control* c : w.controls()) {
            if (!line.startsWith(ui::describe_control(*c) + ":"))
                continue;
            QWidget* widget = c->widget();
            const auto* label = qobject_cast<const QLabel*>(widget);
            const bool shown_as_text = (label != nullptr && !label->wordWrap()) || qobject_cast<QCheckBox*>(widget) ||
                                       qobject_cast<QRadioButton*>(widget);
            return shown_as_text && vexa_test::shows_caption_whole(*widget);
        }
        return false;
    }

    // The problems of one window, each line led by its title.
    static QStringList problems_of(ui::window& w)
    {
        QStringList problems = ui::check_layout(w);
        for (const QString& line : ui::check_captions(w))
            if (!width_shown_whole(w, line))
                problems << line;
        for (QString& line : problems)
            line.prepend(w.frame()->windowTitle() + ": ");
        return problems;
    }

    // Opens each tool of the start window's grid in turn, hands it to `look` and
    // closes it again.
    void for_each_tool(const std::function<void(const QString& tool, ui::window& w)>& look)
    {
        for (const start::tool_button& b : start::tool_buttons()) {
            const toolkit::tool_entry* entry = toolkit::find_tool(b.tool);
            ASSERT_NE(entry, nullptr) << b.tool.toStdString();
            QPointer<ui::window> w = entry->open();
            ASSERT_FALSE(w.isNull()) << b.tool.toStdString();
            keep(w);
            look(b.tool, *w);
            w->close();
            flush();
        }
    }
};

// Screenshots of a window for people to look at, one of each page of each tab panel,
// named after the window's title (only when screenshots are on). The pages are turned
// without running the panels' handlers and turned back afterwards.
void shoot(ui::window& w)
{
    if (vexa_test::screenshot_dir().isEmpty())
        return;
    QString name = w.frame()->windowTitle().simplified();
    name.replace(' ', '_');
    if (name.isEmpty())
        name = "untitled";
    std::vector<ui::tab_panel*> panels;
    for (ui::control* c : w.controls())
        if (auto* p = dynamic_cast<ui::tab_panel*>(c))
            panels.push_back(p);
    if (panels.empty()) {
        vexa_test::save_screenshot(w.frame(), "window-" + name);
        return;
    }
    for (ui::tab_panel* panel : panels) {
        const int shown = panel->value();
        const auto handler = std::exchange(panel->on_change, nullptr);
        for (int page = 0; page < panel->page_count(); ++page) {
            panel->set_value(page);
            vexa_test::save_screenshot(w.frame(), QString("window-%1-%2-%3").arg(name, panel->name()).arg(page + 1));
        }
        panel->set_value(shown);
        panel->on_change = handler;
    }
}

struct dialog_case {
    const char* name;
    std::function<ui::window*()> make;
};

TEST_F(CaptionFit, EveryCaptionOfEveryWindowFitsAndShowsItsAmpersands)
{
    QStringList problems;
    // The start window and every tool of its grid.
    start::main_menu* start_window = start::main_menu_instance();
    keep(start_window);
    answers.yes_no_answers.push_back(false); // "Save Preferences ?" as a first start closes
    ASSERT_TRUE(wait_until([&] { return start_window->engine_ready(); }));
    problems << problems_of(*start_window);
    shoot(*start_window);
    for_each_tool([&](const QString&, ui::window& w) {
        problems << problems_of(w);
        shoot(w);
        // OPA's, Scale Pages' and Folded Signatures' forms show their SCRIPT button: pressed
        // by hand, it runs the tool on the files already listed and closes the window.
        if (auto* ok = w.find<ui::push_button>("script_button"))
            if (ok->isVisible() && w.frame()->windowTitle() != "OPA & CNC Registration Marks" &&
                w.frame()->windowTitle() != "Scale Pages" && w.frame()->windowTitle() != "Folded Signatures")
                problems << w.frame()->windowTitle() + ": shows the replay's " + ok->text() + " button";
    });
    // The windows the tools open for their questions and settings.
    const std::vector<dialog_case> dialogs = {
        {"album name", [] { return new album_ui::get_album_name("3", "4"); }},
        {"page description", [] { return new album_ui::get_album_desc(); }},
        {"album defaults", [] { return new album_ui::album_defaults(); }},
        {"jpeg to pdf", [] { return toolkit::find_tool("jpeg_pdf")->open(); }},
        {"pdf view", [] { return pdftools::pdf_view_instance(); }},
        {"sql to tsv", [] { return new pdftools::get_sql(); }},
        {"cmyk values", [] { return new core::cmyk_values(); }},
        {"input", [] { return new dialogs::get_input(); }},
        {"variables", [] { return new dialogs::get_variables(); }},
        {"user input", [] { return new dialogs::get_user_input(); }},
    };
    for (const dialog_case& d : dialogs) {
        QPointer<ui::window> w = d.make();
        ASSERT_FALSE(w.isNull()) << d.name;
        keep(w);
        if (!w->is_open())
            w->open();
        problems << problems_of(*w);
        shoot(*w);
        w->close();
        flush();
    }
    for (const dialogs::help_entry& entry : dialogs::help_catalogue()) {
        auto* w = new dialogs::help_window(entry);
        keep(w);
        w->open();
        problems << problems_of(*w);
        w->close();
        flush();
    }
    problems.removeDuplicates();
    EXPECT_EQ(problems.join('\n').toStdString(), "");
}

// The longest length each field is to show whole, in the window's unit. Every length
// field shows two whole digits and its sign if it takes one (a mark, a margin or an
// offset in points); the sides of a sheet, a plate or a page show four (a metre in
// millimetres); BLANK PDF takes a side up to 14400 pt, and shows it in points whole.
// The label mark's fields keep their form's width, where the longest sizes the window
// writes show whole on screen (4 mm and 2 mm in points); RESIZE's mark length shows a
// length of two whole digits whole on screen; so do the fields named below.
struct longest_length {
    const char* tool; // nullptr: every window
    const char* field;
    const char* text;
    bool on_screen = false; // judged by the field as drawn, not by the text's advance
};

const std::vector<longest_length>& longest_lengths()
{
    static const std::vector<longest_length> table = {
        {nullptr, "sh_wd", "1000.00"},       {nullptr, "sh_ht", "1000.00"},
        {nullptr, "prt_wd", "1000.00"},      {nullptr, "prt_ht", "1000.00"},
        {nullptr, "pl_wd", "1000.00"},       {nullptr, "pl_ht", "1000.00"},
        {nullptr, "sheetx", "1000.00"},      {nullptr, "sheety", "1000.00"},
        {nullptr, "printx", "1000.00"},      {nullptr, "printy", "1000.00"},
        {nullptr, "sheet_width", "1000.00"}, {nullptr, "sheet_height", "1000.00"},
        {nullptr, "p_width", "1000.00"},     {nullptr, "p_height", "1000.00"},
        {nullptr, "s_width", "1000.00"},     {nullptr, "s_height", "1000.00"},
        {"blank_pdf", "page_width", "14400.00"}, {"blank_pdf", "page_height", "14400.00"},
        {"labels", "rm_width", "11.34", true}, {"labels", "rm_height", "11.34", true},
        {"labels", "rm_offset", "5.67", true},
        {"resize", "cut_mark_length", "14.17", true}, // a 5 mm mark in points
        // The mark fields of GANG and SINGLE COPY and the centre-pin extra space keep their
        // forms' widths, where the lengths their windows write show whole on screen: 3 mm in
        // points as the register-mark offset, and two digits in the others (20 mm in points
        // as an L-mark length; a spine of 0 or less draws no marks).
        {"gang", "r_offset", "8.50", true},           {"single_copy", "r_offset", "8.50", true},
        {"gang", "opa_dia", "99.99", true},           {"single_copy", "opa_dia", "99.99", true},
        {"gang", "s_margin", "99.99", true},          {"single_copy", "s_margin", "99.99", true},
        {"gang", "t_margin", "99.99", true},          {"single_copy", "t_margin", "99.99", true},
        {"gang", "w_margin", "99.99", true},          {"single_copy", "w_margin", "99.99", true},
        {"single_copy", "spine", "99.99", true},      {"centre_pin", "extra", "99.99", true},
        // MULTIPLE COPIES keeps its form's widths for the same fields, on the same terms.
        {"ups", "r_offset", "8.50", true},            {"ups", "spine", "99.99", true},
        {"ups", "opa_dia", "99.99", true},            {"ups", "s_margin", "99.99", true},
        {"ups", "t_margin", "99.99", true},           {"ups", "w_margin", "99.99", true},
    };
    return table;
}

longest_length longest_of(const QString& tool, ui::control& c, const core::measure& behaviour)
{
    for (const longest_length& l : longest_lengths())
        if ((l.tool == nullptr || tool == QLatin1String(l.tool)) && c.name() == QLatin1String(l.field))
            return l;
    return {nullptr, nullptr, dynamic_cast<const core::measure_n*>(&behaviour) != nullptr ? "-99.99" : "99.99"};
}

TEST_F(CaptionFit, EveryLengthFieldShowsItsLongestLengthWhole)
{
    QStringList problems;
    int checked = 0;
    for_each_tool([&](const QString& tool, ui::window& w) {
        for (ui::control* c : w.controls()) {
            auto* field = dynamic_cast<ui::text_field*>(c);
            const core::measure* behaviour = core::measure::of(field);
            if (behaviour == nullptr || field->isHidden())
                continue;
            ++checked;
            const longest_length l = longest_of(tool, *c, *behaviour);
            const QString longest = QString::fromLatin1(l.text);
            if (l.on_screen) {
                const QString before = field->text();
                field->set_text(longest);
                if (!vexa_test::shows_text_whole(*field))
                    problems << QString("%1: %2: \"%3\" is cut on screen")
                                    .arg(w.frame()->windowTitle(), ui::describe_control(*c), longest);
                field->set_text(before);
                continue;
            }
            const int needed = field->fontMetrics().horizontalAdvance(longest);
            const int room = field->text_room();
            if (needed > room)
                problems << QString("%1: %2: \"%3\" needs %4 pixels, has %5")
                                .arg(w.frame()->windowTitle(), ui::describe_control(*c), longest)
                                .arg(needed)
                                .arg(room);
        }
    });
    EXPECT_GT(checked, 100);
    EXPECT_EQ(problems.join('\n').toStdString(), "");
}

// Captions a handler puts in place of the table's, as the windows' handlers write
// them: each fits its label and runs into nothing beside it.
struct changing_caption {
    const char* tool;
    const char* label;
    QStringList texts;
};

TEST_F(CaptionFit, EveryCaptionAHandlerShowsFitsItsLabel)
{
    const std::vector<changing_caption> table = {
        {"shapes", "Label18", {"Origin X", "Circle Centre X", "Oval Centre X", "Triangle Centre X"}},
        {"shapes", "type_def1", {"End Point X", "Width", "Circle Radius", "Oval Wd.", "Triangle Base", "Length"}},
        {"shapes", "type_def2", {"Y", "Ht", "mm", "Ht."}},
        {"centre_pin", "Label13", {"SADDLE STITCH", "SECTION SEWED"}},
        {"centre_pin", "Label23", {"section before last", "sections before last"}},
        {"gang", "Label45", {"sheet", "sheets"}},
        {"gang", "opalabel4", {"OPA Dia", "Mark Length"}},
        {"single_copy", "Label45", {"sheet", "sheets"}},
        {"image_pdf", "opalabel6", {"OPA Diameter", "L Mark Length", "PLUS Mark Len"}},
        {"image_pdf", "opalabel1", {"Side Margin"}},
        {"image_pdf", "opalabel2", {"Top & Bottom Margin"}},
        {"image_pdf", "opalabel3", {"White Margin", "Line Thickness"}},
        {"image_pdf", "Label38", {"Page", "Pages"}},
        {"script", "no_files_label", {"file at at time", "files at a time"}},
        {"variable_data", "Label12", {"Background", "Text Color"}},
        {"variable_data", "stroke_label", {"Barcode Color", "Stroke Color"}},
        {"variable_data", "ang_rad_label", {"Radius", "Angle"}},
    };
    QStringList problems;
    for_each_tool([&](const QString& tool, ui::window& w) {
        for (const changing_caption& c : table) {
            if (tool != QLatin1String(c.tool))
                continue;
            auto* label = w.find<ui::label>(c.label);
            if (label == nullptr) {
                problems << tool + ": no label " + c.label;
                continue;
            }
            const QString before = label->text();
            for (const QString& text : c.texts) {
                label->setText(text);
                for (const QString& line : ui::check_captions(w))
                    if (line.startsWith(ui::describe_control(*label)))
                        problems << w.frame()->windowTitle() + ": " + line;
            }
            label->setText(before);
        }
    });
    problems.removeDuplicates();
    EXPECT_EQ(problems.join('\n').toStdString(), "");
}

// Every row of every menu shows whole once chosen, but for the menus that insert a
// formula or a style code into a text: their rows are longer than the menu's place and
// show whole in the open list and, once chosen, in the menu's tooltip.
TEST_F(CaptionFit, EveryPopupRowShowsWholeOnceChosen)
{
    const QStringList inserting = {"text_styles", "function_names"};
    QStringList problems;
    int cut_inserts = 0;
    for_each_tool([&](const QString&, ui::window& w) {
        for (ui::control* c : w.controls()) {
            auto* menu = dynamic_cast<ui::popup_menu*>(c);
            if (menu == nullptr || menu->isHidden())
                continue;
            for (int row = 0; row < menu->row_count(); ++row) {
                if (menu->shows_whole(row))
                    continue;
                if (inserting.contains(c->name())) {
                    ++cut_inserts;
                    continue;
                }
                problems << QString("%1: %2: \"%3\" needs %4 pixels, has %5")
                                .arg(w.frame()->windowTitle(), ui::describe_control(*c), menu->row(row))
                                .arg(menu->fontMetrics().horizontalAdvance(menu->row(row)))
                                .arg(menu->text_room());
            }
        }
    });
    EXPECT_GT(cut_inserts, 0) << "the inserting menus are looked at";
    EXPECT_EQ(problems.join('\n').toStdString(), "");
}

} // namespace

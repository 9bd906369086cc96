// The DEFAULTS window: presets added, ordered, deleted, saved, exported and
// imported, the unit switch, and closing with unsaved changes.
#include <QFile>
#include <gtest/gtest.h>

#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/test_support.h"
#include "common/window_test.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "dialogs/defaults_file.h"
#include "dialogs/defaults_window.h"
#include "engine/fonts.h"

namespace {

class DefaultsWindow : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        core::start_program();
        core::unit_names = {"mm", "in", "cm", "pt"};
        core::pref_unit = "mm";
        core::font_names = {"Zapf", "Helvetica", "Arial"};
        core::style_names = {"Normal", "Bold", "Italic", "BoldItalic"};
        core::default_font = "Helvetica";
        core::defaults_file = path("defaults.txt");
    }
    void TearDown() override
    {
        window_test::TearDown();
        core::reset_program_state();
    }
    QString path(const std::string& name) const { return QString::fromStdString((dir / name).string()); }

    dialogs::defaults* open_window()
    {
        core::open_windows << "defaults";
        return open<dialogs::defaults>();
    }
    // Chooses a standard size and confirms it.
    void add_standard(dialogs::defaults* w, int row)
    {
        answers.yes_no_answers.push_back(true);
        w->standard_sizes()->set_list_index(row);
    }
    static QStringList rows(ui::list_box* list)
    {
        QStringList out;
        for (int i = 0; i < list->row_count(); ++i)
            out << list->cell(i, 0);
        return out;
    }

    vexa_test::temp_dir dir;
};

TEST_F(DefaultsWindow, OpensWithItsLayoutAndRestoresTheUnit)
{
    auto* w = open_window();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    EXPECT_EQ(w->frame()->windowTitle(), "DEFAULTS");
    EXPECT_FALSE(w->save_button()->isEnabled());
    EXPECT_EQ(w->font_menu()->text(), "Helvetica");
    EXPECT_EQ(w->style_menu()->text(), "Normal");
    EXPECT_EQ(w->font_size()->text(), "10");
    EXPECT_EQ(w->unit()->row_count(), 4);
    EXPECT_NE(w->unit_label(5), nullptr);
    EXPECT_EQ(w->unit_label(6), nullptr);
    EXPECT_TRUE(w->cut_mark_color()->isHidden());

    // Lengths follow the unit, two decimals each time.
    w->sh_wd()->set_text("320.00");
    w->unit()->set_list_index(1);
    EXPECT_EQ(w->sh_wd()->text(), "12.60");
    EXPECT_EQ(w->unit_label(3)->text(), "in");
    EXPECT_EQ(core::pref_unit, "in");
    w->unit()->set_list_index(0);
    EXPECT_EQ(w->sh_wd()->text(), "320.04");
    w->unit()->set_list_index(2);
    w->close();
    EXPECT_EQ(core::pref_unit, "mm");
    EXPECT_TRUE(core::open_windows.isEmpty());
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// Every label of the form is reached through a member of its own name.
TEST_F(DefaultsWindow, EveryLabelHasAMemberOfItsName)
{
    auto* w = open_window();
    const std::vector<std::pair<const char*, ui::label*>> labels = {
        {"Label23", w->Label23()}, {"Label24", w->Label24()}, {"Label26", w->Label26()},
        {"Label28", w->Label28()}, {"Label30", w->Label30()}, {"Label32", w->Label32()},
        {"Label1", w->Label1()},   {"Label3", w->Label3()},   {"xlabel", w->xlabel()},
        {"xlabel2", w->xlabel2()}, {"Label33", w->Label33()}, {"xlabel1", w->xlabel1()},
        {"Label5", w->Label5()},   {"Label6", w->Label6()},   {"Label7", w->Label7()},
        {"Label2", w->Label2()}};
    for (const auto& [name, label] : labels) {
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->objectName(), name);
    }
    EXPECT_EQ(w->Label23()->text(), "Cut Mark Color");
    EXPECT_EQ(w->Label33()->text(), "Plate Size");
}

// Tab leads through the page from the sheet size to the font size and "Switch", the hidden
// cut mark colour in its place after the bleed offset, then to HELP.
TEST_F(DefaultsWindow, TabLeadsThroughThePageThenToHelp)
{
    dialogs::defaults* w = open_window();
    std::vector<QWidget*> order;
    for (const QString& name :
         QStringLiteral("sh_wd sh_ht prt_wd prt_ht bleed bleed_length bleed_offset cut_mark_color set_name paper_names "
                        "add_button cut_color_picker unit del_paper standard_sizes pl_wd pl_ht pl_o pl_g plate_names "
                        "del_plate font_menu style_menu font_size PushButton4 help_button")
             .split(u' '))
        order.push_back(w->find<QWidget>(name));
    vexa_test::expect_focus_order(order);
    EXPECT_FALSE(w->cut_mark_color()->isVisibleTo(w->frame())) << "passed over while hidden";
}

TEST_F(DefaultsWindow, TheFontMenuSelectsTheDefaultFontOrElseItsFirstRow)
{
    struct probe {
        const char* stored;
        const char* shown;
    };
    // Only a family of exactly the stored name is the default font's row; otherwise the
    // first row is shown and becomes the default font, while the file keeps the old name
    // until a later save.
    for (const probe& p : {probe{"Helvetica", "Helvetica"}, probe{"Arial", "Arial"},
                           probe{"helvetica", "Zapf"}, probe{"No Such Family 7", "Zapf"}, probe{"", "Zapf"}}) {
        SCOPED_TRACE(p.stored);
        core::default_font = p.stored;
        auto* w = open_window();
        EXPECT_EQ(w->font_menu()->text(), p.shown);
        EXPECT_EQ(core::default_font, p.shown);
        EXPECT_FALSE(w->save_button()->isEnabled());
        w->close();
    }
    EXPECT_FALSE(QFile::exists(path("defaults.txt")));
}

TEST_F(DefaultsWindow, ExportOffersTheTextFileType)
{
    auto* w = open_window();
    answers.save_answers.push_back({});
    w->export_button()->push();
    ASSERT_FALSE(answers.calls().empty());
    EXPECT_EQ(answers.calls().back().kind, "save");
    EXPECT_EQ(ui::dialog_filter(answers.calls().back().request.types),
              ui::dialog_filter(core::dialog_types(core::text_file_type().name)));
    EXPECT_TRUE(ui::dialog_filter(answers.calls().back().request.types).startsWith("text/plain ("));
}

TEST_F(DefaultsWindow, PresetsAddedOrderedDeletedAndSavedSurviveARestart)
{
    auto* w = open_window();
    add_standard(w, 2); // A4
    add_standard(w, 3); // A3
    add_standard(w, 1); // A5
    EXPECT_EQ(rows(w->paper_names()), (QStringList{"A4", "A3", "A5"}));
    EXPECT_EQ(w->set_name()->text(), "A5");
    EXPECT_EQ(w->standard_sizes()->list_index(), 0);
    EXPECT_TRUE(core::sheet_settings[0].contains("A4:sh_wd:210.00\rA4:sh_ht:297.00"));
    EXPECT_TRUE(w->save_button()->isEnabled());
    EXPECT_FALSE(w->UpDownArrows1()->isEnabled()); // until the next save

    // A plate preset: typing a plate width empties and disables the sheet fields.
    w->set_name()->set_text("B1 plate");
    w->pl_wd()->set_text("1030");
    EXPECT_FALSE(w->sh_wd()->isEnabled());
    EXPECT_EQ(w->sh_wd()->text(), "");
    w->pl_ht()->set_text("790");
    w->add_button()->push();
    EXPECT_EQ(rows(w->plate_names()), QStringList{"B1 plate"});
    EXPECT_EQ(core::plate_settings.first().split('\r').first(), "B1 plate:type:plate");

    // Save, then the paper arrows work again: move A5 to the top.
    w->save_button()->push();
    EXPECT_FALSE(w->save_button()->isEnabled());
    w->paper_names()->set_list_index(2);
    w->UpDownArrows1_Up();
    w->UpDownArrows1_Up();
    w->UpDownArrows1_Up(); // the top row moves no further
    EXPECT_EQ(rows(w->paper_names()), (QStringList{"A5", "A4", "A3"}));
    EXPECT_EQ(core::sheet_names, (QStringList{"A5", "A4", "A3"}));
    EXPECT_TRUE(core::sheet_settings[0].startsWith("A5:type:sheet"));
    EXPECT_EQ(w->paper_names()->list_index(), 0);

    // Delete A4 (asked first).
    w->paper_names()->set_list_index(1);
    answers.yes_no_answers.push_back(true);
    w->del_paper()->push();
    EXPECT_EQ(answers.texts("yes_no").last(), "Delete A4 ?");
    EXPECT_EQ(core::sheet_names, (QStringList{"A5", "A3"}));
    EXPECT_EQ(w->paper_names()->list_index(), 0);
    EXPECT_EQ(w->set_name()->text(), "A5");
    w->save_button()->push();
    w->close();
    flush();

    // A new start reads the same lists.
    const QStringList sheets = core::sheet_settings, plates = core::plate_settings;
    core::sheet_names.clear();
    core::sheet_settings.clear();
    core::plate_names.clear();
    core::plate_settings.clear();
    dialogs::load_defaults_file();
    EXPECT_EQ(core::sheet_names, (QStringList{"A5", "A3"}));
    EXPECT_EQ(core::sheet_settings, sheets);
    EXPECT_EQ(core::plate_names, QStringList{"B1 plate"});
    EXPECT_EQ(core::plate_settings, plates);

    // And the window shows them when it opens again.
    auto* again = open_window();
    EXPECT_EQ(rows(again->paper_names()), (QStringList{"A5", "A3"}));
    EXPECT_EQ(rows(again->plate_names()), QStringList{"B1 plate"});
    EXPECT_EQ(again->sh_wd()->text(), "148.50");
    EXPECT_FALSE(again->save_button()->isEnabled());
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(DefaultsWindow, ReplaceIsAskedAndBadNamesAreRefused)
{
    auto* w = open_window();
    add_standard(w, 2);
    const QString stored = core::sheet_settings.first();
    w->sh_wd()->set_text("200.00");
    answers.yes_no_answers.push_back(false);
    w->add_button()->push();
    EXPECT_EQ(answers.texts("yes_no").last(), "Replace existing A4 ?");
    EXPECT_EQ(core::sheet_settings.first(), stored);
    answers.yes_no_answers.push_back(true);
    w->add_button()->push();
    EXPECT_TRUE(core::sheet_settings.first().contains("A4:sh_wd:200.00"));
    EXPECT_EQ(core::sheet_names.size(), 1);

    // Names the file could not carry.
    w->set_name()->set_text("a:b");
    w->add_button()->push();
    w->set_name()->set_text("");
    w->add_button()->push();
    EXPECT_EQ(answers.messages(), (QStringList{"A Name may not contain \":\".", "Please enter a Name."}));
    EXPECT_EQ(core::sheet_names.size(), 1);

    // Only an empty name is refused: one of blanks is stored as typed.
    w->set_name()->set_text("  ");
    w->add_button()->push();
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(core::sheet_names, (QStringList{"A4", "  "}));
    EXPECT_TRUE(core::sheet_settings.last().startsWith("  :type:sheet"));
}

TEST_F(DefaultsWindow, ExportAndImport)
{
    auto* w = open_window();
    add_standard(w, 2);
    add_standard(w, 4); // 19x26
    answers.save_answers.push_back(path("exported.txt"));
    w->export_button()->push();
    EXPECT_EQ(answers.messages().last(), "Defaults saved as exported.txt");
    EXPECT_TRUE(vexa_test::read_file(dir / "exported.txt").starts_with("Vexa PDF PRO Defaults\r\ndefault_font~"));

    // A file of another kind changes nothing.
    QFile plain(path("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("default_font~Arial,Normal,10\r\n");
    plain.close();
    answers.open_answers.push_back({path("plain.txt")});
    w->import_button()->push();
    EXPECT_EQ(answers.messages().last(), "Invalid Default File");
    EXPECT_EQ(core::sheet_names, (QStringList{"A4", "19x26"}));

    // Clear everything, then import the exported presets back.
    answers.yes_no_answers.push_back(true);
    w->clear_button()->push();
    EXPECT_TRUE(core::sheet_names.isEmpty());
    EXPECT_EQ(w->paper_names()->row_count(), 0);
    EXPECT_EQ(vexa_test::read_file(dir / "defaults.txt"), "");
    answers.open_answers.push_back({path("exported.txt")});
    w->import_button()->push();
    EXPECT_EQ(answers.messages().last(), "Defaults imported.\rClick the Save Defaults Button to confirm.");
    EXPECT_EQ(core::sheet_names, (QStringList{"A4", "19x26"}));
    EXPECT_EQ(rows(w->paper_names()), (QStringList{"A4", "19x26"}));
    EXPECT_TRUE(w->save_button()->isEnabled());
    w->save_button()->push();
    EXPECT_TRUE(vexa_test::read_file(dir / "defaults.txt").find("19x26:prt_ht:455.00") != std::string::npos);
    // The imported presets are what the next start reads.
    const QStringList sheets = core::sheet_settings;
    core::sheet_names.clear();
    core::sheet_settings.clear();
    dialogs::load_defaults_file();
    EXPECT_EQ(core::sheet_names, (QStringList{"A4", "19x26"}));
    EXPECT_EQ(core::sheet_settings, sheets);
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(DefaultsWindow, ClosingWithUnsavedChangesAsks)
{
    auto* w = open_window();
    w->font_size()->set_text("12");
    EXPECT_DOUBLE_EQ(core::default_font_size, 12);
    EXPECT_TRUE(w->save_button()->isEnabled());
    answers.yes_no_answers.push_back(false);
    w->frame()->close();
    EXPECT_EQ(answers.texts("yes_no"), QStringList{"Quit without saving changes ?"});
    EXPECT_TRUE(w->is_open());
    EXPECT_EQ(core::open_windows, QStringList{"defaults"});
    answers.yes_no_answers.push_back(true);
    w->frame()->close();
    EXPECT_TRUE(w->is_closed());
    EXPECT_TRUE(core::open_windows.isEmpty());
    EXPECT_FALSE(QFile::exists(core::defaults_file)); // nothing was saved
}

TEST_F(DefaultsWindow, PlateListOrderAndSwitch)
{
    auto* w = open_window();
    for (const char* name : {"P1", "P2", "P3"}) {
        w->set_name()->set_text(name);
        w->pl_wd()->set_text("100");
        w->add_button()->push();
    }
    w->plate_names()->set_list_index(2);
    w->UpDownArrows2_Up();
    EXPECT_EQ(core::plate_names, (QStringList{"P1", "P3", "P2"}));
    w->UpDownArrows2_Down();
    w->UpDownArrows2_Down(); // last row: nothing
    EXPECT_EQ(core::plate_names, (QStringList{"P1", "P2", "P3"}));
    EXPECT_TRUE(core::plate_settings[2].startsWith("P3:"));
    answers.yes_no_answers.push_back(true);
    w->plate_names()->set_list_index(1);
    w->del_plate()->push();
    EXPECT_EQ(core::plate_names, (QStringList{"P1", "P3"}));
    EXPECT_EQ(w->set_name()->text(), "P1");
    // The plate list's selection handler, called by name, shows the selected plate.
    w->plate_names()->on_change = nullptr;
    w->plate_names()->set_list_index(1);
    w->plate_names_Change(w->plate_names());
    EXPECT_EQ(w->set_name()->text(), "P3");

    // Switch swaps the sheet and print sizes and marks nothing unsaved.
    w->set_name()->set_text("new");
    w->save_button()->push();
    w->sh_wd()->set_text("320.00");
    w->sh_ht()->set_text("475.00");
    w->PushButton4()->push();
    EXPECT_EQ(w->sh_wd()->text(), "475.00");
    EXPECT_EQ(w->sh_ht()->text(), "320.00");
    EXPECT_FALSE(w->save_button()->isEnabled());
}

TEST_F(DefaultsWindow, Screenshot)
{
    auto* w = open_window();
    add_standard(w, 2);
    w->paper_names()->set_list_index(0);
    vexa_test::save_screenshot(w->frame(), "defaults_window");
    answers.yes_no_answers.push_back(true); // quit without saving
    w->frame()->close();
}

} // namespace

// Opening shows the first preset, then fills the unit menu and chooses the
// preferred unit, which converts what the form shows into it.
TEST_F(DefaultsWindow, OpeningShowsTheFirstPresetInThePreferredUnit)
{
    struct row {
        const char* pref;
        const char* file; // presets after the font line; empty: none
        const char* unit; // the menu's unit once open
        const char* field;
        const char* shown;
    };
    const row cases[] = {
        // A first preset in millimetres is converted into the preferred inches.
        {"in", "A:type:sheet\nA:pref_unit:mm\nA:sh_wd:210.00", "in", "sh_wd", "8.27"},
        // A first preset in points has its row in the menu and keeps its numbers.
        {"mm", "P:type:sheet\nP:pref_unit:pt\nP:sh_wd:595.28", "pt", "sh_wd", "595.28"},
        {"mm", "I:type:sheet\nI:pref_unit:in\nI:sh_wd:8.27", "in", "sh_wd", "8.27"},
        // Only a plate preset, in millimetres: shown, then converted into inches.
        {"in", "Q:type:plate\nQ:pref_unit:mm\nQ:pl_wd:500", "in", "pl_wd", "19.69"},
        // No preset: the new form's 1 mm cut-mark length stays 1 mm, in inches.
        {"in", "", "in", "bleed_length", "0.04"},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(std::string(c.pref) + " / " + c.file);
        QFile f(core::defaults_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((QString("default_font~Helvetica,Normal,10\n") + c.file).toUtf8());
        f.close();
        core::pref_unit = c.pref;
        auto* w = open_window();
        EXPECT_EQ(w->unit()->text(), c.unit);
        EXPECT_EQ(w->unit_label(0)->text(), c.unit);
        EXPECT_EQ(w->unit_label(5)->text(), c.unit);
        EXPECT_EQ(core::pref_unit, c.unit);
        EXPECT_EQ(w->unit()->row_count(), 4);
        EXPECT_EQ(w->find<ui::text_field>(c.field)->text(), c.shown);
        EXPECT_FALSE(w->save_button()->isEnabled());
        w->close();
        EXPECT_EQ(core::pref_unit, c.pref);
    }
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// Keys and unit names of a record are compared as names are, letter case aside.
TEST_F(DefaultsWindow, RecordKeysAndUnitsIgnoreLetterCase)
{
    QFile f(core::defaults_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("default_font~Helvetica,Normal,10\nA:TYPE:sheet\nA:Pref_Unit:IN\nA:SH_WD:12.5\na:bleed_offset:-1\nA:Cut_Mark_Color:Red");
    f.close();
    auto* w = open_window();
    EXPECT_EQ(w->set_name()->text(), "A");
    EXPECT_EQ(w->unit()->text(), "in");
    EXPECT_EQ(w->sh_wd()->text(), "12.50");
    EXPECT_EQ(w->bleed_offset()->text(), "-1.00");
    EXPECT_EQ(w->cut_color_picker()->text(), "Red");
}

// A stored unit that is no unit name leaves the unit menu without a row; the labels and
// the preferred unit keep the unit they showed, and the lengths are shown as stored.
TEST_F(DefaultsWindow, AnUnknownStoredUnitLeavesTheMenuWithoutARow)
{
    QFile f(core::defaults_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("default_font~Helvetica,Normal,10\nA:type:sheet\nA:pref_unit:mm\nA:sh_wd:210\n"
            "B:type:sheet\nB:pref_unit:yd\nB:sh_wd:12.5");
    f.close();
    core::pref_unit = "in";
    auto* w = open_window();
    w->paper_names()->set_list_index(1);
    EXPECT_EQ(w->set_name()->text(), "B");
    EXPECT_EQ(w->unit()->list_index(), -1);
    EXPECT_EQ(w->unit_label(0)->text(), "in");
    EXPECT_EQ(core::pref_unit, "in");
    EXPECT_EQ(w->sh_wd()->text(), "12.50");
}

// A standard size is filed in the preferred unit, the menu moving to that unit first; a
// name already filed is asked about and, on No, kept as it was.
TEST_F(DefaultsWindow, StandardSizesAreFiledInThePreferredUnit)
{
    struct size_case {
        const char* unit;
        int row;
        const char* name;
        QStringList values; // sh_wd sh_ht prt_wd prt_ht bleed bleed_length bleed_offset
    };
    const size_case cases[] = {
        {"mm", 2, "A4", {"210.00", "297.00", "210.00", "297.00", "0.00", "1.00", "1.00"}},
        {"in", 2, "A4", {"8.27", "11.69", "8.27", "11.69", "0.00", "0.04", "0.04"}},
        {"in", 4, "19x26", {"25.98", "18.90", "25.00", "17.91", "0.00", "0.04", "1.00"}},
        {"pt", 2, "A4", {"595.28", "841.89", "595.28", "841.89", "0.00", "2.83", "2.83"}},
    };
    const QStringList keys = {"sh_wd", "sh_ht", "prt_wd", "prt_ht", "bleed", "bleed_length", "bleed_offset"};
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.name);
        core::sheet_names.clear();
        core::sheet_settings.clear();
        core::pref_unit = "mm";
        auto* w = open_window();
        core::pref_unit = c.unit; // changed by another window while this one shows mm
        add_standard(w, c.row);
        EXPECT_EQ(w->unit()->text(), c.unit);
        EXPECT_EQ(w->standard_sizes()->list_index(), 0);
        ASSERT_EQ(core::sheet_names, QStringList{c.name});
        const QStringList stored = core::sheet_settings.first().split('\r');
        for (int k = 0; k < keys.size(); ++k)
            EXPECT_TRUE(stored.contains(QString(c.name) + ":" + keys[k] + ":" + c.values[k]))
                << keys[k].toStdString() << " in " << core::sheet_settings.first().toStdString();
        EXPECT_EQ(rows(w->paper_names()), QStringList{c.name});
        EXPECT_EQ(w->paper_names()->list_index(), 0);
        EXPECT_EQ(w->set_name()->text(), c.name);
        EXPECT_EQ(w->sh_wd()->text(), c.values[0]);
        w->close();
    }

    // Choosing it again asks before replacing; No keeps the stored preset.
    core::pref_unit = "mm";
    auto* w = open_window();
    add_standard(w, 2);
    const QString kept = core::sheet_settings.first();
    w->sh_wd()->set_text("1.00");
    answers.yes_no_answers.push_back(true); // add it
    answers.yes_no_answers.push_back(false); // but do not replace it
    w->standard_sizes()->set_list_index(2);
    EXPECT_EQ(answers.texts("yes_no").mid(answers.texts("yes_no").size() - 2),
              (QStringList{"Are you sure you want to add standard size : A4 ?", "Replace existing A4 ?"}));
    EXPECT_EQ(core::sheet_settings, QStringList{kept});
    EXPECT_EQ(w->paper_names()->list_index(), 0);
    // No to the first question changes nothing, and the menu keeps the row.
    answers.yes_no_answers.push_back(false);
    w->standard_sizes()->set_list_index(3);
    EXPECT_EQ(w->standard_sizes()->list_index(), 3);
    EXPECT_EQ(core::sheet_names, QStringList{"A4"});
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// Text in any plate field empties and disables the sheet fields; emptying the last one
// brings back the built-in sheet values. A plate length typed with in, mm or cm is
// converted into the window's unit.
// Each plate field's text change reaches the window's handler of its name, all four the
// one body working on the field that changed; the cut mark colour's focus reaches its
// handler, which selects the whole text.
TEST_F(DefaultsWindow, PlateFieldsAndTheCutMarkColourAnswerThroughTheirNamedHandlers)
{
    auto* w = open_window();
    using handler = void (dialogs::defaults::*)(ui::text_field*);
    const std::pair<ui::text_field*, handler> plate[] = {
        {w->pl_wd(), &dialogs::defaults::pl_wd_TextChange},
        {w->pl_ht(), &dialogs::defaults::pl_ht_TextChange},
        {w->pl_o(), &dialogs::defaults::pl_o_TextChange},
        {w->pl_g(), &dialogs::defaults::pl_g_TextChange},
    };
    for (const auto& [field, member] : plate) {
        const std::string name = field->name().toStdString();
        // Through the field's own change: a typed unit is converted, the sheet emptied.
        field->set_text("25.4mm");
        EXPECT_EQ(field->text(), "25.40") << name;
        EXPECT_FALSE(w->sh_wd()->isEnabled()) << name;
        field->set_text("");
        EXPECT_TRUE(w->sh_wd()->isEnabled()) << name;
        // Called by name on its field alone.
        field->on_text_change = nullptr;
        field->set_text("1cm");
        (w->*member)(field);
        EXPECT_EQ(field->text(), "10.00") << name;
        EXPECT_FALSE(w->sh_wd()->isEnabled()) << name;
        field->set_text("");
        (w->*member)(field);
        EXPECT_TRUE(w->sh_wd()->isEnabled()) << name;
    }
    ui::text_field* colour = w->cut_mark_color();
    colour->set_text("0 0 0 1");
    colour->deselect();
    colour->on_got_focus(); // its own focus event
    EXPECT_EQ(colour->selectedText(), "0 0 0 1");
    colour->deselect();
    colour->on_got_focus = nullptr; // the handler alone, called by name
    w->cut_mark_color_GotFocus();
    EXPECT_EQ(colour->selectedText(), "0 0 0 1");
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

TEST_F(DefaultsWindow, PlateFieldsSwitchTheFormBetweenPlateAndSheet)
{
    auto* w = open_window();
    const auto sheet = [w] {
        return QStringList{w->sh_wd()->text(),  w->sh_ht()->text(), w->prt_wd()->text(),
                           w->prt_ht()->text(), w->bleed()->text(), w->bleed_length()->text(),
                           w->bleed_offset()->text()};
    };
    w->pl_o()->set_text("2");
    EXPECT_EQ(sheet(), QStringList(7, QString()));
    EXPECT_FALSE(w->sh_wd()->isEnabled());
    EXPECT_FALSE(w->bleed_offset()->isEnabled());
    EXPECT_FALSE(w->cut_color_picker()->isEnabled());
    EXPECT_EQ(w->cut_mark_color()->text(), "None");
    w->pl_o()->set_text("");
    EXPECT_EQ(sheet(), (QStringList{"320.00", "475.00", "315.00", "450.00", "0.00", "1.00", "1.00"}));
    EXPECT_TRUE(w->sh_wd()->isEnabled());
    EXPECT_TRUE(w->cut_color_picker()->isEnabled());
    EXPECT_EQ(w->cut_color_picker()->text(), "Black");
    EXPECT_EQ(w->cut_mark_color()->text(), "0 0 0 1");

    w->unit()->set_list_index(1); // in
    const std::pair<const char*, const char*> typed[] = {
        {"210mm", "8.27"}, {"300pt", "300pt"}, {"12.5", "12.5"}, {"2.54cm", "1.00"}};
    for (const auto& [text, shown] : typed) {
        w->pl_wd()->set_text(text);
        EXPECT_EQ(w->pl_wd()->text(), shown) << text;
    }
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

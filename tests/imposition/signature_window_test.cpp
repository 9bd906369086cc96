// The "Folded Signatures" window: its start state, the template handlers, the template
// file and join list, the gap handler, a run, and a recorded step replayed by the script
// runner to the same pixels.
#include "ups_test_util.h"

#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "dialogs/input_dialogs.h"
#include "dialogs/help_window.h"
#include "engine/fonts.h"
#include "imposition/signature/signature_plan.h"
#include "imposition/signature/signature_templates.h"
#include "imposition/signature/signature_window.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"
#include "toolkit/tool_window.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using imposition::signature;
using namespace nup_test;

namespace {

class signature_window_test : public ups_test::ups_window_test {
protected:
    vexa_test::temp_dir files;

    void SetUp() override
    {
        ups_window_test::SetUp();
        core::register_file_types();
    }
    signature* open_signature() { return open<signature>(); }
    // The window opened by a replayed step whose parameter line is `line`, with no input
    // files (its timer then runs nothing).
    signature* open_replaying(const QString& line)
    {
        if (!open_step(line))
            return nullptr;
        core::script_mode = "r";
        core::input_files.clear();
        signature* w = open_signature();
        core::script_mode.clear();
        core::fin.reset();
        return w;
    }
    // A step file holding the parameter line `line`, opened as the replay's `fin`.
    bool open_step(const QString& line)
    {
        const QString step = path("replayed.sts");
        QFile f(step);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write((line + "\r\n").toUtf8());
        f.close();
        core::fin = core::text_file_stream::open_read(step);
        return true;
    }
    QString path(const std::string& name) const { return qpath(files / name); }
    static QString read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<unreadable>");
    }
};

QString text_of(signature* w, const char* name)
{
    return w->field(name)->text();
}

} // namespace

TEST_F(signature_window_test, is_laid_out_as_its_table_and_opens_in_its_start_state)
{
    signature* w = open_signature();
    EXPECT_TRUE(w->build_problems().isEmpty()) << w->build_problems().join('\n').toStdString();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    vexa_test::save_screenshot(w->frame(), "signature_window");
    EXPECT_EQ(w->frame()->windowTitle(), "Folded Signatures");
    EXPECT_EQ(w->signature_type()->row_count(), 25);
    EXPECT_EQ(w->signature_type()->text(), "8 Portrait");
    const std::pair<const char*, const char*> fields[] = {{"sides", "2"},
                                                          {"rows", "2"},
                                                          {"columns", "2"},
                                                          {"sec_pages", "8"},
                                                          {"h_gap", "0"},
                                                          {"v_gap", "0"},
                                                          {"r_offset", "3.00"},
                                                          {"sec_width", "3.00,12.00,F"},
                                                          {"sh_wd", ""},
                                                          {"sh_ht", ""},
                                                          {"job_desc_size", "6"},
                                                          {"plate_desc_size", "36"},
                                                          {"bleed_length", "1.00"},
                                                          {"bleed_offset", "1.00"},
                                                          {"cut_mark_color", "0 0 0 1"},
                                                          {"sec_color", "None"}};
    for (const auto& [name, value] : fields)
        EXPECT_EQ(text_of(w, name), value) << name;
    EXPECT_EQ(text_of(w, "job_desc"), "[filename] Plate : [pagefb]");
    EXPECT_EQ(w->custom()->text(), "1R270 4R90 8R270 5R90\n3R270 2R90 6R270 7R90");
    EXPECT_TRUE(w->rotatepage);
    EXPECT_EQ(w->menu("set_names")->text(), "None");
    EXPECT_EQ(w->menu("plate_names")->text(), "None");
    EXPECT_EQ(w->menu("sec_color_picker")->text(), "None");
    EXPECT_EQ(w->menu("cut_color_picker")->text(), "Black");
    EXPECT_FALSE(w->field("sh_wd")->isEnabled());
    for (const char* on : {"cut_marks", "inner"})
        EXPECT_TRUE(w->box(on)->value()) << on;
    for (const char* off :
         {"pageno", "draw_sheet", "r_mark", "top_strip", "side_lay", "align_gripper", "last_section", "add_blanks"})
        EXPECT_FALSE(w->box(off)->value()) << off;
    EXPECT_FALSE(w->box("side_lay")->isEnabled());
    EXPECT_TRUE(w->field("sides")->isReadOnly());
    EXPECT_FALSE(w->custom()->isVisible());
    EXPECT_TRUE(w->push_button("join_button")->isVisible());
    // The hidden "template" area holds the library text, line for line.
    const QStringList library = imposition::signature_library_text().split("\r\n", Qt::SkipEmptyParts);
    const auto* library_area = w->find<ui::text_area>("template");
    ASSERT_NE(library_area, nullptr);
    EXPECT_EQ(library_area->text().split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts), library);
    EXPECT_EQ(library.size(), 114);
    EXPECT_TRUE(w->push_button("script_button")->isVisible());
    EXPECT_EQ(w->push_button("script_button")->text(), "SCRIPT");
    EXPECT_FALSE(w->push_button("load_from")->isEnabled());

    // What the window hands the writer.
    const imposition::signature_settings s = w->settings();
    EXPECT_EQ(s.signature_type, 1);
    EXPECT_FALSE(s.sh_wd);
    EXPECT_NEAR(*s.bleed_length, 2.83, 1e-9);
    EXPECT_NEAR(*s.r_offset, 8.5, 1e-9);
    EXPECT_EQ(s.sec_color, "None");
}

TEST_F(signature_window_test, templates_custom_and_the_hint)
{
    signature* w = open_signature();
    EXPECT_EQ(w->sheet, 2);                 // "8 Portrait", chosen at opening
    w->signature_type()->set_list_index(2); // "8 Landscape"
    EXPECT_FALSE(w->rotatepage);
    EXPECT_EQ(w->custom()->text(), "8 1 5R180 4R180\n2 7 3R180 6R180");
    for (const auto& [row, sides] : {std::pair{11, 6}, std::pair{21, 1}, std::pair{2, 2}}) {
        w->signature_type()->set_list_index(row);
        EXPECT_EQ(w->sheet, sides) << row;
        EXPECT_EQ(w->custom()->text().count(u'\n'), sides - 1) << row;
    }
    w->signature_type()->set_list_index(0); // "Custom" empties the template
    for (const char* name : {"sides", "rows", "columns", "sec_pages"})
        EXPECT_EQ(text_of(w, name), "") << name;
    EXPECT_EQ(w->custom()->text(), "");
    EXPECT_FALSE(w->field("sides")->isReadOnly());
    EXPECT_TRUE(w->push_button("load_from")->isEnabled());
    EXPECT_EQ(w->frame()->focusWidget(), w->field("sides")) << "the custom template is typed from its sides on";
    w->field("sides")->set_text("3");
    w->field("rows")->set_text("2");
    w->field("columns")->set_text("2");
    EXPECT_EQ(w->label("page_order_help_label")->text(), "3 lines with 4 entries each separated by space");
    w->field("sides")->set_text("1");
    EXPECT_EQ(w->label("page_order_help_label")->text(), "1 line with 4 entries each separated by space");
    EXPECT_EQ(w->label("page_order_help_label")->font().pointSize(), 9) << "the hint is in 9 points";

    w->signature_type()->set_list_index(5); // "16 Portrait", then kept for editing
    w->push_button("copy_to_custom")->click();
    EXPECT_EQ(w->signature_type()->list_index(), 0);
    EXPECT_EQ(text_of(w, "sec_pages"), "16");
    EXPECT_TRUE(w->custom()->text().startsWith("4 13 16 1"));
    EXPECT_EQ(w->label("page_order_help_label")->text(), "One line per side") << "until a number is edited";
    w->field("sec_pages")->set_text("32");
    EXPECT_EQ(w->label("page_order_help_label")->text(), "2 lines with 8 entries each separated by space");

    // No row chosen (a replayed row past the menu's end): the controls as for a library
    // template, their values left as they are.
    w->signature_type()->set_list_index(-1);
    EXPECT_TRUE(w->field("sides")->isReadOnly());
    EXPECT_TRUE(w->custom()->isReadOnly());
    EXPECT_FALSE(w->custom()->isVisible());
    EXPECT_TRUE(w->push_button("copy_to_custom")->isVisible());
    EXPECT_FALSE(w->push_button("load_from")->isEnabled());
    EXPECT_EQ(text_of(w, "sec_pages"), "32");
}

// The template numbers, the odd-section and gap fields and the section-mark size lie
// outside the Tab order, also while a custom template makes them editable, yet a click
// still lets the user type into them.
TEST_F(signature_window_test, tab_passes_the_template_and_gap_fields_by)
{
    signature* w = open_signature();
    w->signature_type()->set_list_index(0); // "Custom": the numbers become editable
    std::vector<QWidget*> skipped;
    for (const char* name : {"sides", "rows", "columns", "sec_pages", "h_gap", "v_gap", "odd_section", "sec_width"})
        skipped.push_back(w->field(name));
    vexa_test::expect_tab_passes_by(w->field("bleed"), skipped);
    vexa_test::expect_click_focuses(skipped);
}

TEST_F(signature_window_test, a_gap_sets_the_job_text_size)
{
    signature* w = open_signature();
    const std::pair<const char*, const char*> rows[] = {{"4", "5"}, {"3", "4"}, {"1", "2"},   {"0.5", "1"},
                                                        {"0", "6"}, {"", "6"},  {"5mm", "6"}, {"12pt", "5"}};
    for (const auto& [gap, size] : rows) {
        w->field("h_gap")->set_text(gap);
        EXPECT_EQ(text_of(w, "job_desc_size"), size) << gap;
    }
    EXPECT_EQ(text_of(w, "h_gap"), "4.23"); // 12 points shown in millimetres
    w->field("v_gap")->set_text("5mm");
    EXPECT_EQ(text_of(w, "v_gap"), "5.00");
}

// The sheet, gap, colour and description handlers answer under their own names, each
// doing its work when called as the event calls it.
TEST_F(signature_window_test, the_settings_handlers_answer_under_their_own_names)
{
    signature* w = open_signature();
    const QString saved_desc_file = core::plate_desc_file;
    const auto restore = qScopeGuard([&] { core::plate_desc_file = saved_desc_file; });
    core::plate_desc_file = path("no/such/plate_desc.txt");
    w->menu("set_names")->set_list_index(0); // "Custom": the sheet fields enabled
    const struct {
        const char* handler;
        std::function<void()> before; // puts the result field out of step
        std::function<void()> call;
        const char* field;
        QString expected;
    } cases[] = {
        {"h_gap_TextChange", [w] { w->field("h_gap")->set_text("4"), w->field("job_desc_size")->set_text("99"); },
         [w] { w->h_gap_TextChange(); }, "job_desc_size", "5"},
        {"v_gap_TextChange", [w] { w->field("v_gap")->set_text("1"), w->field("job_desc_size")->set_text("99"); },
         [w] { w->v_gap_TextChange(); }, "job_desc_size", "2"},
        {"sh_wd_SelChange", [w] { w->field("sh_wd")->set_text("300.00"), w->field("prt_wd")->set_text("1"); },
         [w] { w->sh_wd_SelChange(); }, "prt_wd", "300.00"},
        {"sh_ht_SelChange", [w] { w->field("sh_ht")->set_text("400.00"), w->field("prt_ht")->set_text("1"); },
         [w] { w->sh_ht_SelChange(); }, "prt_ht", "400.00"},
        {"cut_color_picker_Change", [w] { w->field("cut_mark_color")->set_text("x"); },
         [w] { w->cut_color_picker_Change(); }, "cut_mark_color", "0 0 0 1"},
        {"sec_color_picker_Change", [w] { w->field("sec_color")->set_text("x"); },
         [w] { w->sec_color_picker_Change(); }, "sec_color", "None"},
    };
    for (const auto& c : cases) {
        c.before();
        c.call();
        EXPECT_EQ(text_of(w, c.field), c.expected) << c.handler;
    }

    // "Job" edits the job text; "Plate" does nothing while no plate is chosen.
    w->field("job_desc")->set_text("old");
    answers.modal_actions.push_back([](ui::window& d) {
        auto& input = dynamic_cast<dialogs::get_input&>(d);
        input.TextArea1()->set_text("new job");
        input.PushButton1()->push();
    });
    EXPECT_FALSE(w->Label38_MouseDown());
    EXPECT_EQ(text_of(w, "job_desc"), "new job");
    const qsizetype modals = answers.texts("modal").size();
    EXPECT_FALSE(w->Label37_MouseDown());
    EXPECT_EQ(answers.texts("modal").size(), modals);
    w->PushButton7_Action();
    w->PushButton6_Action();
    EXPECT_EQ(answers.messages(), (QStringList{"Saved description not available.", "Unable to save description."}));
}

// The five template fields answer through their own named handlers, one body that writes
// the page-order hint, called by name and reached by the field's change alike; the
// registration-mark and colour-strip boxes' handlers change nothing.
TEST_F(signature_window_test, the_template_fields_answer_through_their_named_handlers)
{
    signature* w = open_signature();
    w->signature_type()->set_list_index(0); // "Custom": the fields editable
    for (const auto& [name, text] : {std::pair{"sides", "3"}, std::pair{"rows", "2"}, std::pair{"columns", "2"}})
        w->field(name)->set_text(text);
    const QString hint = "3 lines with 4 entries each separated by space";
    const struct {
        const char* field;
        void (signature::*handler)();
        const char* text;
        QString emptied; // the hint once the field is emptied
    } rows[] = {{"columns", &signature::columns_TextChange, "2", "One line per side"},
                {"rows", &signature::rows_TextChange, "2", "One line per side"},
                {"sides", &signature::sides_TextChange, "3", "One line per side"},
                {"sec_pages", &signature::sec_pages_TextChange, "12", hint},
                {"odd_section", &signature::odd_section_TextChange, "4", hint}};
    ui::label* help = w->label("page_order_help_label");
    for (const auto& r : rows) {
        ui::text_field* field = w->field(r.field);
        const std::function<void()> wired = field->on_text_change;
        field->on_text_change = nullptr; // the handler alone, called by name
        field->set_text("");
        help->set_text("x");
        (w->*r.handler)();
        EXPECT_EQ(help->text(), r.emptied) << r.field << " by name";
        field->on_text_change = wired;
        help->set_text("x");
        field->set_text(r.text);
        EXPECT_EQ(help->text(), hint) << r.field << " by its change";
    }
    w->box("r_mark")->set_value(true);
    w->box("top_strip")->set_value(true);
    w->r_mark_Action();
    w->top_strip_Action();
    EXPECT_TRUE(w->box("r_mark")->value() && w->box("top_strip")->value());
    EXPECT_EQ(help->text(), hint);
}

// The unit menu has load_units put the seven sheet lengths and the unit labels into the
// chosen unit and make it the preferred unit; the menu then rests on its prompt. The
// lengths are taken in the unit the labels named.
TEST_F(signature_window_test, load_units_puts_the_lengths_into_the_chosen_unit)
{
    signature* w = open_signature();
    w->menu("set_names")->set_list_index(0); // "Custom"
    ASSERT_EQ(core::pref_unit, "mm");
    w->menu("unit")->set_list_index(2); // "in"
    EXPECT_EQ(w->menu("unit")->list_index(), 0);
    EXPECT_EQ(core::pref_unit, "in");
    EXPECT_EQ(w->start_unit, "mm"); // put back when the window closes
    EXPECT_EQ(text_of(w, "sh_wd"), "12.60");
    EXPECT_EQ(text_of(w, "sh_ht"), "18.70");
    EXPECT_EQ(text_of(w, "bleed_length"), "0.04");
    for (ui::label* l : w->members<ui::label>("unit_label"))
        EXPECT_EQ(l->text(), "in");

    w->menu("unit")->on_change = nullptr;
    w->menu("unit")->set_list_index(1); // "mm"
    w->load_units();
    EXPECT_EQ(core::pref_unit, "mm");
    EXPECT_EQ(text_of(w, "bleed_length"), "1.02");
    EXPECT_EQ(text_of(w, "sh_wd"), "320.04");
    for (ui::label* l : w->members<ui::label>("unit_label"))
        EXPECT_EQ(l->text(), "mm");
    w->close();
}

TEST_F(signature_window_test, template_file_saves_and_loads_the_custom_template)
{
    signature* w = open_signature();
    const QString file = path("custom_signature.txt");
    answers.save_answers.push_back(file);
    w->push_button("save_as")->click();
    EXPECT_EQ(read(file), "name~custom_signature\r\n2 2 2 8 0 0 0\r\n1R270 4R90 8R270 5R90\r3R270 2R90 6R270 7R90\r\n");

    w->signature_type()->set_list_index(0);
    answers.open_answers.push_back({file});
    w->push_button("load_from")->click();
    const std::pair<const char*, const char*> fields[] = {{"sides", "2"},     {"rows", "2"},  {"columns", "2"},
                                                          {"sec_pages", "8"}, {"h_gap", "0"}, {"v_gap", "0"}};
    for (const auto& [name, value] : fields)
        EXPECT_EQ(text_of(w, name), value) << name;
    EXPECT_EQ(w->custom()->text(), "1R270 4R90 8R270 5R90\n3R270 2R90 6R270 7R90"); // shown one line per side
    EXPECT_FALSE(w->box("align_gripper")->value());

    // A typed template: blanks before R are dropped; an empty page count is rows x cols.
    w->field("sec_pages")->set_text("");
    w->custom()->set_text(" 1 r90  2R90\r\n\r\n3R270 4R270");
    w->field("rows")->set_text("1");
    answers.save_answers.push_back(path("mine.v2.txt"));
    w->push_button("save_as")->click();
    EXPECT_EQ(text_of(w, "sec_pages"), "2");
    EXPECT_EQ(read(path("mine.v2.txt")), "name~mine\r\n2 1 2 2 0 0 0\r\n1R90 2R90\r3R270 4R270\r\n");
    // A product too large for a 64-bit count is still written as its whole number.
    w->field("sec_pages")->set_text("");
    w->field("rows")->set_text("10000000000");
    w->field("columns")->set_text("10000000000");
    EXPECT_EQ(w->label("page_order_help_label")->text(),
              "2 lines with 100000000000000000000 entries each separated by space");
    answers.save_answers.push_back(path("big.txt"));
    w->push_button("save_as")->click();
    EXPECT_EQ(text_of(w, "sec_pages"), "100000000000000000000");
    // The two dialogs' titles.
    EXPECT_EQ(answers.texts("save"),
              QStringList({"Save Signature Template", "Save Signature Template", "Save Signature Template"}));
    EXPECT_EQ(answers.texts("open"), QStringList{"Load Signature Template"});
    const auto opened = std::find_if(answers.calls().begin(), answers.calls().end(),
                                     [](const ui::scripted_services::call& c) { return c.kind == "open"; });
    ASSERT_NE(opened, answers.calls().end());
    EXPECT_EQ(opened->request.action_caption, "Load"); // the open dialog's button
}

// Each file dialog of the window asks in its own words: its title, its prompt, its button,
// the name it offers, starting on the Desktop with text files offered.
TEST_F(signature_window_test, file_dialogs_ask_for_the_template_in_their_own_words)
{
    signature* w = open_signature();
    w->signature_type()->set_list_index(0); // "Custom": "Load from" is enabled
    const struct {
        const char* button;
        const char* kind;
        const char* title;
        const char* prompt;
        const char* caption;
        const char* name;
    } rows[] = {
        {"save_as", "save", "Save Signature Template", "Save Signature Template file as", "Save",
         "custom_signature.txt"},
        {"load_from", "open", "Load Signature Template", "Load Signature Template from", "Load", ""},
        {"join_button", "save", "", "", "", "Custom_join.txt"}, // the system's dialog as it comes
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        const std::size_t before = answers.calls().size();
        (row.kind == QStringLiteral("save") ? answers.save_answers.push_back({}) : answers.open_answers.push_back({}));
        w->push_button(row.button)->click();
        ASSERT_EQ(answers.calls().size(), before + 1);
        const ui::scripted_services::call& asked = answers.calls().back();
        EXPECT_EQ(asked.kind, row.kind);
        EXPECT_EQ(asked.request.title, row.title);
        EXPECT_EQ(asked.request.prompt, row.prompt);
        EXPECT_EQ(asked.request.action_caption, row.caption);
        EXPECT_EQ(asked.request.default_name, row.name);
        EXPECT_EQ(asked.request.start_folder, ""); // the Desktop
        EXPECT_EQ(ui::dialog_filter(asked.request.types),
                  ui::dialog_filter(core::dialog_types(core::text_file_type().name)));
    }
    EXPECT_EQ(answers.messages(), QStringList{});
}

TEST_F(signature_window_test, join_list_in_the_join_tools_form)
{
    signature* w = open_signature();
    answers.save_answers.push_back(path("8 Portrait_join.txt"));
    w->push_button("join_button")->click();
    EXPECT_EQ(read(path("8 Portrait_join.txt")), "1R270,4R90,^,8R270,5R90;3R270,2R90,^,6R270,7R90...");
    bool offered = false;
    for (const auto& call : answers.calls())
        if (call.kind == "save" && call.request.default_name == "8 Portrait_join.txt")
            offered = true;
    EXPECT_TRUE(offered) << "the join list's name is offered";
}

// The counts that the join list is made of are bounded; a count beyond the bound is refused
// by its caption, no file is asked for and none is written, never a shorter list than asked.
TEST_F(signature_window_test, join_list_refuses_counts_beyond_its_bound_by_name)
{
    signature* w = open_signature();
    w->signature_type()->set_list_index(0); // "Custom": the counts can be typed
    const struct {
        const char* sides;
        const char* rows;
        const char* columns;
        const char* message; // empty: the list is written
        QString list;
    } rows[] = {
        {"10000.9", "1", "1", "", "1" + QString(";").repeated(9999) + "..."}, // the whole part, at the bound
        {"10001", "1", "1", "Sides must be at most 10000 for a join list.", ""},
        {"1", "10001", "1", "Rows must be at most 10000 for a join list.", ""},
        {"1", "1", "123456789012345678901234567890", "Cols must be at most 10000 for a join list.", ""},
        {"100", "100", "101", "Sides times Rows times Cols must be at most 1000000 for a join list.", ""},
        {"1001", "1000", "0", "Sides times Rows times Cols must be at most 1000000 for a join list.", ""},
        {"-5", "10000", "10000", "Sides times Rows times Cols must be at most 1000000 for a join list.", ""},
        {"-5", "1", "2", "", "..."},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sides + std::string(" ") + row.rows + " " + row.columns);
        w->field("sides")->set_text(row.sides);
        w->field("rows")->set_text(row.rows);
        w->field("columns")->set_text(row.columns);
        w->custom()->set_text("1 2");
        const QString file = path("list" + std::to_string(++n) + "_join.txt");
        answers.save_answers.push_back(file);
        const std::size_t before = answers.calls().size();
        w->push_button("join_button")->click();
        QStringList told;
        for (std::size_t i = before; i < answers.calls().size(); ++i)
            if (answers.calls()[i].kind == "message")
                told << answers.calls()[i].text;
        if (*row.message) {
            EXPECT_EQ(told, QStringList{row.message});
            EXPECT_FALSE(QFile::exists(file));
            ASSERT_EQ(answers.save_answers.size(), 1u) << "no file is asked for";
            answers.save_answers.clear();
            EXPECT_EQ(answers.calls().size(), before + 1); // the message only
        } else {
            EXPECT_EQ(told, QStringList{});
            EXPECT_EQ(read(file), row.list);
        }
    }
}

const QString inner_marks_left_out = "Inner cut marks left out on 16 page edges: the gap and bleed there are "
                                     "narrower than the marks' offset and length.";

TEST_F(signature_window_test, a_run_imposes_and_tells_the_output)
{
    signature* w = open_signature();
    const auto in = make_a5_input(files / "book.pdf", 8);
    core::input_files = {qpath(in)};
    w->do_action();
    // The window's built-in templates lay the pages edge to edge with no bleed: the inner
    // marks it asks for would print on the neighbouring pages, and the user is told.
    EXPECT_EQ(answers.messages(), (QStringList{inner_marks_left_out, "Imposed file book_signature.pdf created."}));
    EXPECT_EQ(read_back(files / "book_signature.pdf").count, 2);

    // The action button reads "Reading PDF" as the run takes a file up, then the writer's
    // stages, and the tool's own caption again afterwards.
    {
        caption_log log(w->action_button());
        answers.open_answers.push_back({qpath(in)});
        w->action_button()->push();
        EXPECT_EQ(log.captions(), "Reading PDF | Reading page sizes. | Laying out pages. | Wrting Imposed PDF | "
                                  "Impose Folded Signatures");
    }
    // While a script records, the run that wrote its last file leaves the writer's last
    // stage on the button; a failed one puts the tool's caption back.
    {
        core::script_file_out = core::text_file_stream::open_write(qpath(files / "rec.sts"));
        core::script_mode = "n";
        caption_log log(w->action_button());
        core::input_files = {qpath(in)};
        w->do_action();
        EXPECT_EQ(log.captions(), "Reading PDF | Reading page sizes. | Laying out pages. | Wrting Imposed PDF");
        core::input_files = {qpath(files / "missing.pdf")};
        w->do_action();
        EXPECT_EQ(w->action_button()->text(), "Impose Folded Signatures");
        core::script_mode.clear();
        ASSERT_TRUE(core::script_file_out->close());
        core::script_file_out.reset();
        core::input_files = {qpath(in)};
    }

    // A half-filled sheet size is refused before anything is written.
    w->menu("set_names")->set_list_index(0); // "Custom": 320 x 475 and its own print area
    EXPECT_EQ(text_of(w, "sh_ht"), "475.00");
    EXPECT_EQ(text_of(w, "prt_wd"), "315.00");
    w->field("sh_ht")->set_text("");
    w->do_action();
    EXPECT_EQ(answers.messages().last(), "Please specify Sheet size");

    // Both sizes emptied under a preset other than "None": a sheet of no size, refused by the
    // writer; "None" sizes the sheet from the grid.
    w->field("sh_wd")->set_text("");
    w->menu("set_names")->set_list_index(0);
    ASSERT_EQ(w->menu("set_names")->text(), "Custom");
    w->do_action();
    EXPECT_EQ(answers.messages().last(), "Sheet size is small.");
    // An empty page count is filled in with Rows x Cols, also by a run that fails later.
    w->signature_type()->set_list_index(18);
    ASSERT_EQ(w->signature_type()->text(), "4 Landscape");
    w->field("sec_pages")->set_text("");
    w->do_action();
    EXPECT_EQ(answers.messages().last(), "Sheet size is small.");
    EXPECT_EQ(text_of(w, "sec_pages"), "4");
    w->signature_type()->set_list_index(1);
    w->menu("set_names")->set_list_index(w->menu("set_names")->row_count() - 1);
    w->do_action();
    EXPECT_EQ(answers.messages().last(), "Imposed file book_signature.pdf created.");
}

// The writer by its own name, outside a run: the window's settings as they stand, the
// output beside the input.
// Every control of the window is reached through an accessor of its own name, each the
// control of that name; the four unit labels by their index.
TEST_F(signature_window_test, every_control_has_an_accessor_of_its_name)
{
    signature* w = open_signature();
    nup_test::expect_named_controls({
        {w->action_button(), "action_button"},
        {w->progress(), "progress"},
        {w->signature_type(), "signature_type"},
        {w->custom(), "custom"},
        {w->TabPanel1(), "TabPanel1"},
        {w->pdf_file(), "pdf_file"},
        {w->Label1(), "Label1"},
        {w->Label11(), "Label11"},
        {w->cut_marks(), "cut_marks"},
        {w->columns(), "columns"},
        {w->Label19(), "Label19"},
        {w->rows(), "rows"},
        {w->Label20(), "Label20"},
        {w->inner(), "inner"},
        {w->sides(), "sides"},
        {w->Label21(), "Label21"},
        {w->save_as(), "save_as"},
        {w->load_from(), "load_from"},
        {w->page_order_help_label(), "page_order_help_label"},
        {w->template_(), "template"},
        {w->pageno(), "pageno"},
        {w->h_gap(), "h_gap"},
        {w->v_gap(), "v_gap"},
        {w->Label31(), "Label31"},
        {w->Label33(), "Label33"},
        {w->plate_desc(), "plate_desc"},
        {w->job_desc(), "job_desc"},
        {w->Label37(), "Label37"},
        {w->Label38(), "Label38"},
        {w->r_mark(), "r_mark"},
        {w->job_desc_size(), "job_desc_size"},
        {w->plate_desc_size(), "plate_desc_size"},
        {w->top_strip(), "top_strip"},
        {w->PushButton6(), "PushButton6"},
        {w->PushButton7(), "PushButton7"},
        {w->side_lay(), "side_lay"},
        {w->bleed(), "bleed"},
        {w->bleed_length(), "bleed_length"},
        {w->bleed_offset(), "bleed_offset"},
        {w->cut_mark_color(), "cut_mark_color"},
        {w->prt_ht(), "prt_ht"},
        {w->prt_wd(), "prt_wd"},
        {w->Label30(), "Label30"},
        {w->sh_ht(), "sh_ht"},
        {w->sh_wd(), "sh_wd"},
        {w->Label39(), "Label39"},
        {w->set_names(), "set_names"},
        {w->unit(), "unit"},
        {w->Label2(), "Label2"},
        {w->cut_color_picker(), "cut_color_picker"},
        {w->BevelButton1(), "BevelButton1"},
        {w->plate_names(), "plate_names"},
        {w->plate_label(), "plate_label"},
        {w->Label26(), "Label26"},
        {w->Label24(), "Label24"},
        {w->Label34(), "Label34"},
        {w->Label36(), "Label36"},
        {w->Label28(), "Label28"},
        {w->Label23(), "Label23"},
        {w->page_order_label(), "page_order_label"},
        {w->draw_sheet(), "draw_sheet"},
        {w->sec_color(), "sec_color"},
        {w->sec_color_picker(), "sec_color_picker"},
        {w->Label40(), "Label40"},
        {w->r_offset(), "r_offset"},
        {w->sec_pages(), "sec_pages"},
        {w->Label41(), "Label41"},
        {w->last_section(), "last_section"},
        {w->add_blanks(), "add_blanks"},
        {w->join_button(), "join_button"},
        {w->align_gripper(), "align_gripper"},
        {w->odd_section(), "odd_section"},
        {w->Label42(), "Label42"},
        {w->Label43(), "Label43"},
        {w->sec_width(), "sec_width"},
        {w->Label44(), "Label44"},
        {w->copy_to_custom(), "copy_to_custom"},
        {w->help_button(), "help_button"},
        {w->copyright_label(), "copyright_label"},
        {w->Timer1(), "Timer1"},
        {w->script_button(), "script_button"},
    });
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(w->unit_label(i), nullptr) << i;
        EXPECT_EQ(w->unit_label(i)->name(), "unit_label");
        EXPECT_EQ(w->unit_label(i)->index(), i);
    }
    EXPECT_EQ(w->unit_label(4), nullptr);
}

TEST_F(signature_window_test, the_writer_is_reached_by_its_name)
{
    signature* w = open_signature();
    w->pdf_in = qpath(make_a5_input(files / "book.pdf", 8));
    ASSERT_TRUE(w->write_pdf());
    EXPECT_EQ(w->pdf_out, qpath(files / "book_signature.pdf"));
    EXPECT_EQ(read_back(files / "book_signature.pdf").count, 2);
}

// SCRIPT pressed by hand: nothing with no input files; with files it imposes them and
// closes the window.
TEST_F(signature_window_test, script_pressed_by_hand_runs_on_the_input_files_and_closes)
{
    QPointer<signature> w = open_signature();
    core::input_files.clear();
    w->push_button("script_button")->push();
    EXPECT_FALSE(w->is_closed());
    EXPECT_TRUE(answers.messages().isEmpty());
    core::input_files = {qpath(make_a5_input(files / "book.pdf", 8))};
    w->push_button("script_button")->push();
    EXPECT_EQ(answers.messages(), (QStringList{inner_marks_left_out, "Imposed file book_signature.pdf created."}));
    EXPECT_TRUE(w.isNull() || w->is_closed());
}

TEST_F(signature_window_test, the_start_button_and_help_open)
{
    toolkit::clear_tools();
    imposition::register_signature_tool();
    EXPECT_TRUE(start::has_tool_button("signature"));
    toolkit::tool_window* w = toolkit::open_tool_window("signature");
    keep(w);
    ASSERT_NE(dynamic_cast<signature*>(w), nullptr);
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* help = dialogs::open_help_window("help_signature")) {
            title = help->frame()->windowTitle();
            help->close();
        }
    });
    w->help_button_Action();
    EXPECT_EQ(title, "SiGNATURE - Help");
}

// A step recorded from the window and replayed by the script runner gives the same
// pixels as the run made by hand with the same settings.
TEST_F(signature_window_test, a_recorded_step_replays_to_the_same_pixels)
{
    core::default_font = QString::fromStdString(engine::default_font_family()); // as start-up chooses it
    signature* w = open_signature();
    w->signature_type()->set_list_index(2);  // "8 Landscape"
    w->menu("set_names")->set_list_index(0); // "Custom": 320 x 475 mm
    w->menu("sec_color_picker")->set_list_index(1);
    w->box("pageno")->set_value(true);
    w->box("draw_sheet")->set_value(true);
    w->field("job_desc")->set_text("JOB [filename] [pagefb] [section]");
    w->field("odd_section")->set_text("L");
    const toolkit::script_record record = toolkit::record_from_controls(*w, imposition::signature_table(),
                                                                        core::pref_unit);
    EXPECT_EQ(record.items().size(), 38);
    EXPECT_EQ(record.value("signature_type").value_or(""), "2");
    EXPECT_EQ(record.value("sh_wd").value_or(""), "320.00mm");

    const auto in = make_a5_input(files / "book.pdf", 10);
    core::input_files = {qpath(in)};
    w->do_action();
    ASSERT_EQ(answers.messages(),
              (QStringList{"Warning : 2 pages in Section number 2", inner_marks_left_out,
                           "Imposed file book_signature.pdf created."}));
    const auto by_hand = files / "by_hand.pdf";
    std::filesystem::rename(files / "book_signature.pdf", by_hand);

    vexa_test::temp_dir home;
    QFile script(path("signature.sts"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("signature\r\n" + record.line() + "\r\n").toUtf8());
    script.close();
    const std::string data_env = "XDG_DATA_HOME=" + (home / "data").string(), home_env = "HOME=" + home.path().string();
    const auto r = vexa_test::run_command(
        {"env", data_env, home_env, RUN_SCRIPT, path("signature.sts").toStdString(), in.string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("warning: Warning : 2 pages in Section number 2\n"), std::string::npos) << r.output;
    const auto replayed = files / "book_signature.pdf";
    ASSERT_TRUE(std::filesystem::exists(replayed)) << r.output;
    EXPECT_TRUE(qpdf_clean(replayed));
    const page_info a = read_back(by_hand), b = read_back(replayed);
    ASSERT_EQ(a.count, 2); // one section of 8; the 2 pages left over are laid aside
    ASSERT_EQ(b.count, a.count);
    for (int page = 1; page <= a.count; ++page) {
        const image x = render(by_hand, page, 50), y = render(replayed, page, 50);
        ASSERT_GT(x.width, 0);
        EXPECT_EQ(x.width, y.width);
        EXPECT_EQ(x.height, y.height);
        EXPECT_TRUE(x.data == y.data) << "page " << page << " differs";
    }
    EXPECT_NE(page_text(replayed, 1).find("JOB book.pdf 1 Front 1"), std::string::npos);

    // "Last" imposes the pages laid aside by the run made in this program.
    w->box("last_section")->set_value(true);
    w->do_action();
    EXPECT_EQ(answers.messages().last(), "Imposed file book_last_signature.pdf created.");
    const auto last = files / "book_last_signature.pdf";
    EXPECT_EQ(read_back(last).count, 2);
    const image side1 = render(last, 1, 36);
    // "8 Landscape" side 1, bottom row: section pages 8 and 1 -> only page 9 exists.
    EXPECT_TRUE(near(side1.at(907.09 / 2 + 419.53 / 2, 1346.46 / 2 - 595.28 / 2), page_rgb(9)));
}

TEST_F(signature_window_test, a_plate_switches_its_marks_on)
{
    core::plate_names = {"GTO"};
    core::plate_settings = {
        preset("GTO", {"type", "plate", "pref_unit", "cm", "pl_wd", "40", "pl_ht", "56", "pl_o", "2", "pl_g", "1"})};
    signature* w = open_signature();
    EXPECT_FALSE(w->field("plate_desc")->isEnabled());
    w->menu("plate_names")->set_list_index(1);
    EXPECT_EQ(w->label("plate_label")->text(), "400.00x560.00");
    for (const char* on : {"r_mark", "side_lay", "align_gripper"})
        EXPECT_TRUE(w->box(on)->value()) << on;
    EXPECT_TRUE(w->field("plate_desc")->isEnabled());
    const imposition::signature_settings s = w->settings();
    EXPECT_EQ(s.plate_names, 1);
    EXPECT_DOUBLE_EQ(s.pl_x, 400);
    EXPECT_DOUBLE_EQ(s.pl_g, 10);
    w->field("plate_desc")->set_text("PLATE");
    w->menu("plate_names")->set_list_index(0);
    EXPECT_EQ(text_of(w, "plate_desc"), "");
    EXPECT_FALSE(w->box("side_lay")->value());
    EXPECT_FALSE(w->box("side_lay")->isEnabled());
    EXPECT_TRUE(w->box("r_mark")->value()) << "None keeps the registration mark as it was";
}

// A plate preset sets only the lengths its lines give, and the caption only with a
// height; "None" clears the caption and keeps the lengths.
TEST_F(signature_window_test, a_plate_preset_sets_only_what_its_lines_give)
{
    core::pref_unit = "in";
    core::plate_names = {"Big", "Wide", "Turned"};
    core::plate_settings = {
        preset("Big", {"pref_unit", "mm", "pl_wd", "520", "pl_ht", "400", "pl_o", "25.4", "pl_g", "12.7"}),
        preset("Wide", {"type", "plate", "pref_unit", "in", "pl_wd", "30"}),
        preset("Turned", {"pl_ht", "20", "pl_wd", "10"})};
    signature* w = open_signature();
    struct chosen {
        int row;
        const char* caption;
        double pl_x, pl_y, pl_o, pl_g;
    };
    const chosen steps[] = {{1, "20.47x15.75", 20.47, 15.75, 1, 0.5},
                            {2, "20.47x15.75", 30, 15.75, 1, 0.5}, // no height: the caption stays
                            {3, "x20.00", 10, 20, 1, 0.5},         // the width read after the height
                            {0, "", 10, 20, 1, 0.5}};
    for (const chosen& c : steps) {
        w->menu("plate_names")->set_list_index(c.row);
        EXPECT_EQ(w->label("plate_label")->text(), c.caption) << c.row;
        const imposition::signature_settings s = w->settings();
        EXPECT_DOUBLE_EQ(s.pl_x, c.pl_x) << c.row;
        EXPECT_DOUBLE_EQ(s.pl_y, c.pl_y) << c.row;
        EXPECT_DOUBLE_EQ(s.pl_o, c.pl_o) << c.row;
        EXPECT_DOUBLE_EQ(s.pl_g, c.pl_g) << c.row;
    }
}

// A sheet sized from the grid ("None") takes the numbers typed in Cols and Rows as
// typed, a fraction included; the grid itself holds whole cells.
TEST_F(signature_window_test, a_sheet_from_the_grid_takes_the_typed_counts)
{
    signature* w = open_signature();
    ASSERT_EQ(w->menu("set_names")->text(), "None");
    w->signature_type()->set_list_index(0);
    w->field("sides")->set_text("1");
    w->field("rows")->set_text("1.5");
    w->field("columns")->set_text("2.5");
    w->field("sec_pages")->set_text("2");
    w->custom()->set_text("1 2");
    w->box("cut_marks")->set_value(false);
    imposition::signature_plan p;
    QString error;
    const std::vector<toolkit::page_size> pages(2, toolkit::page_size{100, 200, 0});
    ASSERT_TRUE(imposition::plan_signature(w->settings(), pages, std::nullopt, p, error)) << error.toStdString();
    EXPECT_EQ(p.ocol, 2);
    EXPECT_EQ(p.orow, 1);
    EXPECT_DOUBLE_EQ(p.osx, 250);
    EXPECT_DOUBLE_EQ(p.osy, 300);
    EXPECT_DOUBLE_EQ(p.plm, 25);
    EXPECT_DOUBLE_EQ(p.pbm, 50);
}

// Controls -> record -> settings gives what controls -> settings gives.
TEST_F(signature_window_test, the_record_reads_back_as_the_controls)
{
    signature* w = open_signature();
    w->signature_type()->set_list_index(0);
    w->field("sides")->set_text("1");
    w->field("rows")->set_text("1");
    w->field("columns")->set_text("2");
    w->custom()->set_text("1 2R180");
    w->menu("set_names")->set_list_index(0);
    w->field("bleed")->set_text("3");
    w->field("bleed_offset")->set_text("-1");
    w->field("v_gap")->set_text("4");
    w->field("odd_section")->set_text("M");
    w->box("pageno")->set_value(true);
    const toolkit::script_record record = toolkit::record_from_controls(*w, imposition::signature_table(),
                                                                        core::pref_unit);
    imposition::signature_settings from_record = w->settings();
    from_record.sh_wd.reset();
    from_record.custom.clear();
    from_record.pageno = false;
    toolkit::settings_from_record(imposition::signature_table(), record, from_record, core::pref_unit);
    EXPECT_TRUE(from_record == w->settings());
    EXPECT_EQ(record.value("bleed_offset").value_or(""), "-1mm"); // recorded with its unit
}

// The recorded page order keeps its lines on the step's line, each line end (CR LF, CR
// or LF) as one "^", and reads back one line per side.
TEST_F(signature_window_test, the_recorded_page_order_joins_its_lines_with_carets)
{
    signature* w = open_signature();
    w->signature_type()->set_list_index(0);
    w->custom()->set_text("1R270 4R90\r\n8R270 5R90\r3R270 2R90\n");
    const QString out = path("recorded.sts");
    core::script_file_out = core::text_file_stream::open_write(out);
    w->write_script();
    ASSERT_TRUE(core::script_file_out->close());
    core::script_file_out.reset();
    const QString line = read(out).split("\r\n").value(1);
    EXPECT_TRUE(line.contains("|custom~1R270 4R90^8R270 5R90^3R270 2R90^|")) << line.toStdString();

    w->close();
    flush();

    signature* replayed = open_replaying(line);
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(core::split_lines(replayed->custom()->text()),
              QStringList({"1R270 4R90", "8R270 5R90", "3R270 2R90", ""}));
}

// A step as older scripts wrote it: the section marks under the key "section" (and the
// page order's lines joined by "^", as a recording writes them).
TEST_F(signature_window_test, an_older_record_replays)
{
    const auto in = make_input(files / "old.pdf", std::vector<page_def>(4, page_def{100, 140, 0}));
    vexa_test::temp_dir home;
    QFile script(path("old.sts"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("signature\r\nsignature_type~0|sides~2|rows~1|columns~2|sec_pages~4|custom~4 1^2 3|"
                 "cut_marks~0|section~0|job_desc~|\r\n");
    script.close();
    const std::string data_env = "XDG_DATA_HOME=" + (home / "data").string(), home_env = "HOME=" + home.path().string();
    const auto r =
        vexa_test::run_command({"env", data_env, home_env, RUN_SCRIPT, path("old.sts").toStdString(), in.string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const auto out = files / "old_signature.pdf";
    const page_info info = read_back(out);
    ASSERT_EQ(info.count, 2);
    EXPECT_NEAR(info.media.width(), 200, 0.01);
    const image back = render(out, 2, 72);
    EXPECT_TRUE(near(back.at(50, 70), page_rgb(2)));
    EXPECT_TRUE(near(back.at(150, 70), page_rgb(3)));
}

// "None" leaves both sheet fields empty and disabled, also when emptying a field clears a
// selection in it; emptying both by hand still brings the built-in sheet back.
TEST_F(signature_window_test, none_empties_the_sheet_whatever_is_selected)
{
    core::sheet_names = {"A2"};
    core::sheet_settings = {preset("A2", {"type", "sheet", "pref_unit", "mm", "sh_wd", "420", "sh_ht", "594"})};
    signature* w = open_signature();
    w->menu("set_names")->set_list_index(1);
    w->field("sh_ht")->selectAll();
    w->menu("set_names")->set_list_index(2);
    EXPECT_EQ(w->menu("set_names")->text(), "None");
    for (const char* name : {"sh_wd", "sh_ht"}) {
        EXPECT_EQ(text_of(w, name), "") << name;
        EXPECT_FALSE(w->field(name)->isEnabled()) << name;
    }
    w->menu("set_names")->set_list_index(1);
    for (const char* name : {"sh_wd", "sh_ht"}) {
        w->field(name)->selectAll();
        w->field(name)->del();
    }
    EXPECT_EQ(w->menu("set_names")->text(), "Custom");
    EXPECT_EQ(text_of(w, "sh_wd"), "320.00");
    EXPECT_EQ(text_of(w, "prt_ht"), "475.00");
}

// The built-in sheet "Custom" prints 315 x 450 mm on its 320 x 475 mm sheet, shown in the
// preferred unit, with 1 mm cut marks in black and no bleed.
TEST_F(signature_window_test, custom_is_the_built_in_sheet_in_the_preferred_unit)
{
    const struct {
        const char* unit;
        QStringList texts; // sh_wd, sh_ht, prt_wd, prt_ht, bleed, bleed_length, bleed_offset
    } rows[] = {{"mm", {"320.00", "475.00", "315.00", "450.00", "0.00", "1.00", "1.00"}},
                {"in", {"12.60", "18.70", "12.40", "17.72", "0.00", "0.04", "0.04"}},
                {"cm", {"32.00", "47.50", "31.50", "45.00", "0.00", "0.10", "0.10"}}};
    for (const auto& r : rows) {
        core::pref_unit = r.unit;
        signature* w = open_signature();
        w->menu("cut_color_picker")->set_list_index(2); // "White"
        w->menu("set_names")->set_list_index(0);
        ASSERT_EQ(w->menu("set_names")->text(), "Custom");
        const char* names[] = {"sh_wd", "sh_ht", "prt_wd", "prt_ht", "bleed", "bleed_length", "bleed_offset"};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(text_of(w, names[i]), r.texts[i]) << r.unit << " " << names[i];
        EXPECT_EQ(w->menu("cut_color_picker")->text(), "Black") << r.unit;
        w->close();
        QCoreApplication::processEvents();
    }
    core::pref_unit = "mm";
}

// "Switch" turns the sheet and the print area, each as it stands.
TEST_F(signature_window_test, switch_turns_the_sheet_and_the_print_area)
{
    signature* w = open_signature();
    w->menu("set_names")->set_list_index(0); // "Custom": 320 x 475, printing 315 x 450
    w->bevel_button("BevelButton1")->click();
    EXPECT_EQ(text_of(w, "sh_wd"), "475.00");
    EXPECT_EQ(text_of(w, "sh_ht"), "320.00");
    EXPECT_EQ(text_of(w, "prt_wd"), "450.00");
    EXPECT_EQ(text_of(w, "prt_ht"), "315.00");
    EXPECT_EQ(w->field("sh_wd")->selectedText(), "475.00");
}

// A sheet preset's print area is shown as the preset gives it, though choosing the preset
// selects the sheet width; the print area follows the sheet only when the user edits it.
TEST_F(signature_window_test, a_sheet_preset_keeps_its_own_print_area)
{
    core::sheet_names = {"SRA2"};
    core::sheet_settings = {preset("SRA2", {"type", "sheet", "pref_unit", "mm", "sh_wd", "450", "sh_ht", "640",
                                            "prt_wd", "430", "prt_ht", "620"})};
    signature* w = open_signature();
    w->menu("set_names")->set_list_index(1);
    ASSERT_EQ(w->menu("set_names")->text(), "SRA2");
    EXPECT_EQ(text_of(w, "sh_wd"), "450.00");
    EXPECT_EQ(text_of(w, "prt_wd"), "430.00");
    EXPECT_EQ(text_of(w, "prt_ht"), "620.00");
    EXPECT_EQ(w->field("sh_wd")->selectedText(), "450.00");
    w->field("sh_wd")->set_text("460.00");
    w->field("sh_wd")->selectAll();
    EXPECT_EQ(text_of(w, "prt_wd"), "460.00");
}

// Of presets "A4" and "a4" each row loads its own, and keys match exactly; "custom" and
// "none" are presets too.
TEST_F(signature_window_test, preset_names_and_keys_match_with_their_letter_case)
{
    core::sheet_names = {"A4", "a4", "custom", "none"};
    core::sheet_settings = {preset("A4", {"sh_wd", "210", "sh_ht", "297"}),
                            preset("a4", {"sh_wd", "300", "sh_ht", "400", "SH_HT", "999"}),
                            preset("custom", {"sh_wd", "100", "sh_ht", "200"}),
                            preset("none", {"sh_wd", "50", "sh_ht", "60"})};
    use_letter_case_plate_presets();
    signature* w = open_signature();
    const struct {
        int row;
        const char* width;
        const char* height;
    } sheets[] = {{2, "300.00", "400.00"}, {1, "210.00", "297.00"}, {3, "100.00", "200.00"}, {4, "50.00", "60.00"}};
    for (const auto& c : sheets) {
        w->menu("set_names")->set_list_index(c.row);
        EXPECT_EQ(text_of(w, "sh_wd"), c.width) << c.row;
        EXPECT_EQ(text_of(w, "sh_ht"), c.height) << c.row;
        EXPECT_TRUE(w->field("sh_wd")->isEnabled()) << c.row;
    }
    const struct {
        int row;
        const char* caption;
    } plates[] = {{2, "300.00x400.00"}, {1, "700.00x1000.00"}, {3, "100.00x200.00"}};
    for (const auto& c : plates) {
        w->menu("plate_names")->set_list_index(c.row);
        EXPECT_EQ(w->label("plate_label")->text(), c.caption) << c.row;
    }
    EXPECT_TRUE(w->box("side_lay")->value());
    EXPECT_TRUE(w->field("plate_desc")->isEnabled());
    EXPECT_DOUBLE_EQ(w->settings().pl_y, 200);
}

// A replayed line applies each item as it stands: a key alone gives an empty value, a row
// is the whole part of the value's leading number, "section" is the section-mark text,
// and a name in braces takes the script variable's value.
TEST_F(signature_window_test, a_replayed_line_applies_each_item_as_it_stands)
{
    core::script_var_names = {"order"};
    core::script_var_values = {"1 2^3 4"};
    const struct {
        const char* line;
        std::function<void(signature*)> check;
    } cases[] = {
        {"inner", [](signature* w) { EXPECT_FALSE(w->box("inner")->value()); }},
        {"rows", [](signature* w) { EXPECT_EQ(text_of(w, "rows"), ""); }},
        {"set_names",
         [](signature* w) {
        EXPECT_EQ(w->menu("set_names")->list_index(), 0);
        EXPECT_EQ(text_of(w, "sh_wd"), "320.00");
         }},
        {"signature_type~2.9|", [](signature* w) { EXPECT_EQ(w->signature_type()->text(), "8 Landscape"); }},
        {"signature_type~-1", [](signature* w) { EXPECT_EQ(w->signature_type()->list_index(), -1); }},
        {"signature_type~x", [](signature* w) { EXPECT_EQ(w->signature_type()->text(), "Custom"); }},
        {"sec_width~1,2|section~3,4,F", [](signature* w) { EXPECT_EQ(text_of(w, "sec_width"), "3,4,F"); }},
        {"section~3,4|SEC_WIDTH~1,2", [](signature* w) { EXPECT_EQ(text_of(w, "sec_width"), "1,2"); }},
        {"job_desc~a|job_desc~b", [](signature* w) { EXPECT_EQ(text_of(w, "job_desc"), "b"); }},
        {"pageno~1|cut_marks~0", [](signature* w) {
        EXPECT_TRUE(w->box("pageno")->value());
        EXPECT_FALSE(w->box("cut_marks")->value());
         }},
        {"signature_type~0|custom~{order}",
         [](signature* w) { EXPECT_EQ(core::split_lines(w->custom()->text()), QStringList({"1 2", "3 4"})); }},
        {"job_desc~{nothing}x", [](signature* w) { EXPECT_EQ(text_of(w, "job_desc"), "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        signature* w = open_replaying(c.line);
        ASSERT_NE(w, nullptr);
        c.check(w);
        w->close();
        flush();
    }
    core::script_var_names.clear();
    core::script_var_values.clear();
}

// The pages a run lays aside belong to the window that ran it: "Last" in a window opened
// afresh has nothing to impose.
TEST_F(signature_window_test, a_window_opened_afresh_has_no_odd_section_laid_aside)
{
    const auto in = make_a5_input(files / "book.pdf", 10);
    QPointer<signature> first = open_signature();
    first->signature_type()->set_list_index(2); // "8 Landscape": 2 pages laid aside
    core::input_files = {qpath(in)};
    first->do_action();
    ASSERT_TRUE(answers.messages().contains("Imposed file book_signature.pdf created."))
        << answers.messages().join("\n").toStdString();
    first->box("last_section")->set_value(true);
    first->do_action();
    ASSERT_EQ(answers.messages().last(), "Imposed file book_last_signature.pdf created.");
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    signature* again = open_signature();
    again->signature_type()->set_list_index(2);
    again->box("last_section")->set_value(true);
    core::input_files = {qpath(in)};
    again->do_action();
    EXPECT_TRUE(answers.messages().last().startsWith("No odd section of this file has been laid aside yet"))
        << answers.messages().last().toStdString();
}

// A paused replayed step whose record names a plate preset that "defaults.txt" no longer
// holds: the user is told when RESUME shows; RESUME refuses while the plate menu still
// holds what the replay left there, and runs once the user has chosen a plate by hand.
TEST_F(signature_window_test, a_paused_step_with_a_missing_preset_runs_once_the_user_chooses_one)
{
    core::plate_names = {"GTO"};
    core::plate_settings = {
        preset("GTO", {"type", "plate", "pref_unit", "cm", "pl_wd", "40", "pl_ht", "56", "pl_o", "2", "pl_g", "1"})};
    const QString told = "The step names a menu row that does not exist: plate_names~5 (a sheet or plate preset "
                         "missing from defaults.txt, say). Choose that setting, then press RESUME.";
    const QString book = qpath(make_a5_input(files / "book.pdf", 8));
    const QString output = qpath(files / "book_signature.pdf");
    toolkit::last_step_failure() = {};
    toolkit::step_warnings().clear();

    ASSERT_TRUE(open_step("plate_names~5|"));
    core::script_mode = "r";
    core::wait_flag = true;
    core::input_files = {book};
    const auto leave = qScopeGuard([] {
        core::script_mode.clear();
        core::wait_flag = false;
        core::fin.reset();
    });
    QPointer<signature> w = open_signature();
    QCoreApplication::processEvents(); // the replay's timer presses OK
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->action_button()->text(), "RESUME");
    EXPECT_EQ(answers.messages(), QStringList{told});

    // Another setting changed, the plate menu as the replay left it: refused, and the
    // window still waits for the user.
    w->box("pageno")->set_value(true);
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), (QStringList{told, told}));
    EXPECT_FALSE(QFile::exists(output));
    ASSERT_FALSE(w.isNull());
    EXPECT_FALSE(w->is_closed());
    EXPECT_TRUE(core::wait_flag);
    EXPECT_FALSE(toolkit::last_step_failure().failed);

    // The user chooses the plate by hand: RESUME imposes with it and closes the window.
    ui::popup_menu* plate = w->menu("plate_names");
    QTest::keyClick(plate, Qt::Key_Down);
    ASSERT_EQ(plate->text(), "GTO");
    w->action_button()->push();
    EXPECT_EQ(answers.messages(), (QStringList{told, told}));
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_TRUE(w.isNull() || w->is_closed());
    EXPECT_FALSE(core::wait_flag);
    EXPECT_EQ(core::input_files, QStringList{output});
    EXPECT_FALSE(toolkit::last_step_failure().failed);
    toolkit::step_warnings().clear();
}

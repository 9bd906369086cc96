// The gang window: its form and start state, its handlers, a run through it with its
// messages, its record, and the GANG button that opens it.
#include "ups_test_util.h"

#include "common/focus_chain.h"
#include "common/screenshots.h"
#include "common/widened_controls.h"
#include <QFile>
#include <QRect>
#include <QTimer>

#include <limits>

#include "imposition/gang/gang_window.h"
#include "core/length_fields.h"
#include "ui/check_captions.h"
#include "dialogs/defaults_file.h"
#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"

using imposition::gang;
using ups_test::ups_window_test;

namespace {

class gang_window_test : public ups_window_test {
protected:
    gang* open_gang() { return open<gang>(); }
    QString input(const char* name) { return QString::fromStdString((data / name).string()); }
    // Sheet 1000 x 700 pt, print area 900 x 620 pt, gutters 10 pt, no cut marks.
    static void g1_sheet(gang* w)
    {
        const std::pair<const char*, const char*> texts[] = {{"sh_wd", "1000pt"}, {"sh_ht", "700pt"},
                                                             {"prt_wd", "900pt"}, {"prt_ht", "620pt"},
                                                             {"xg", "10pt"},      {"yg", "10pt"}};
        for (const auto& [name, text] : texts)
            w->field(name)->set_text(text);
        w->box("cut_marks")->set_value(false);
    }
};

} // namespace

TEST_F(gang_window_test, is_laid_out_as_its_table_and_opens_in_its_start_state)
{
    gang* w = open_gang();
    EXPECT_TRUE(w->build_problems().isEmpty()) << w->build_problems().join('\n').toStdString();
    EXPECT_EQ(ui::check_layout(*w).join("\n").toStdString(), "");
    vexa_test::save_screenshot(w->frame(), "gang_window");
    EXPECT_EQ(w->frame()->windowTitle(), "Impose Gang Printing");
    // Placed as the form's table gives them.
    struct place {
        const char* name;
        QRect rect;
    };
    for (const place& p : {place{"action_button", {243, 451, 396, 78}}, place{"Label13", {752, 229, 43, 20}},
                           place{"bottom_margin", {684, 229, 60, 22}}, place{"job_desc", {487, 299, 315, 22}},
                           place{"PushButton7", {765, 372, 80, 20}}, place{"width_wise", {455, 372, 96, 20}}}) {
        const ui::control* c = w->find(p.name);
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(QRect(c->record().left, c->record().top, c->record().width, c->record().height), p.rect) << p.name;
    }
    EXPECT_EQ(w->label("Label13")->text(), "Bottom");
    // Alignment, size and colour of the captions.
    struct look {
        const char* name;
        int index;
        ui::align alignment;
        int font_size;
        QColor color;
    };
    for (const look& l : {look{"unit_label", 0, ui::align::centre, 0, {}}, look{"unit_label", 5, ui::align::centre, 0, {}},
                          look{"unit_label", 10, ui::align::centre, 0, {}}, look{"unit_label", 6, ui::align::left, 0, {}},
                          look{"unit_label", 9, ui::align::left, 0, {}}, look{"unit_label", 11, ui::align::left, 0, {}},
                          look{"Label19", -1, ui::align::left, 0, {}}, look{"Label21", -1, ui::align::centre, 10, {}},
                          look{"Label12", -1, ui::align::centre, 10, {}}, look{"Label40", -1, ui::align::right, 0, {0, 138, 57}},
                          look{"Label39", -1, ui::align::right, 0, {0, 121, 54}}, look{"r_offset", -1, ui::align::left, 0, {}},
                          look{"xg", -1, ui::align::right, 0, {}}, look{"Label36", -1, ui::align::right, 0, {}}}) {
        const ui::control* c = l.index < 0 ? w->find(l.name) : w->find(l.name, l.index);
        ASSERT_NE(c, nullptr) << l.name << l.index;
        EXPECT_EQ(c->record().alignment, l.alignment) << l.name << l.index;
        EXPECT_EQ(c->record().font_size, l.font_size) << l.name << l.index;
        EXPECT_EQ(c->record().text_color, l.color) << l.name << l.index;
    }
    EXPECT_EQ(w->action_button()->text(), "Impose Gang Printing");
    EXPECT_EQ(w->set_names()->text(), "Custom");
    EXPECT_EQ(w->plate_names()->text(), "None");
    const std::pair<const char*, const char*> texts[] = {{"sh_wd", "320.00"},
                                                         {"sh_ht", "475.00"},
                                                         {"prt_wd", "315.00"},
                                                         {"prt_ht", "450.00"},
                                                         {"r_offset", "3.00"},
                                                         {"opa_dia", "4.00"},
                                                         {"s_margin", "3.00"},
                                                         {"t_margin", "12.50"},
                                                         {"w_margin", "2.00"},
                                                         {"xg", ""},
                                                         {"yg", ""},
                                                         {"job_desc", ""},
                                                         {"plate_desc", ""},
                                                         {"plate_desc_size", "36"},
                                                         {"job_desc_size", "10"},
                                                         {"cut_mark_color", "0 0 0 1"},
                                                         {"job_color", "None"}};
    for (const auto& [name, text] : texts)
        EXPECT_EQ(w->field(name)->text(), text) << name;
    for (const char* on : {"height_wise", "duplex", "cut_marks"})
        EXPECT_TRUE(w->box(on)->value()) << on;
    for (const char* off : {"width_wise", "reverse", "r_mark", "side_lay", "sheet_outline", "opa", "lmark"})
        EXPECT_FALSE(w->box(off)->value()) << off;
    EXPECT_FALSE(w->box("side_lay")->isEnabled());
    EXPECT_FALSE(w->field("plate_desc")->isEnabled());
    EXPECT_EQ(w->menu("job_color_picker")->text(), "None");
    EXPECT_FALSE(w->progress()->isVisible());
}

// The few controls that stand wider than the form's size, each by just what its caption
// or longest value needs at the form's fonts: one pixel narrower, it would be cut. The drop
// note stands two rows lower, where its line clears the action button's lower edge.
TEST_F(gang_window_test, widens_only_the_controls_whose_text_needs_it_and_by_no_more)
{
    gang* w = open_gang();
    vexa_test::expect_widened_by_no_more(*w, {
                                                 {"Label11", ui::no_index, {246, 526, 400, 20}, nullptr},
                                                 {"sheet_outline", ui::no_index, {60, 330, 104, 20}, nullptr},
                                             });
    // One row higher, the note's line runs into the button.
    QWidget* note = w->label("Label11");
    const QRect at = note->geometry();
    note->move(at.x(), at.y() - 1);
    EXPECT_NE(vexa_test::caption_problems(*w, *w->find("Label11")), "");
    note->setGeometry(at);
}

// "Bottom" stands at the form's width, where it shows whole on screen.
TEST_F(gang_window_test, the_bottom_margin_caption_shows_whole_at_the_forms_width)
{
    vexa_test::expect_caption_at_form_size(*open_gang(), "Label13", {752, 229, 43, 20});
}

// The side register offset and the OPA fields stand at the form's sizes: every length the
// window writes into them, opened in each unit, shows whole there on screen.
TEST_F(gang_window_test, the_mark_fields_show_the_lengths_the_window_writes_at_the_forms_size)
{
    for (const char* unit : {"mm", "in", "cm", "pt"}) {
        core::pref_unit = unit;
        gang* w = open_gang();
        vexa_test::expect_form_size_showing_its_text(*w,
                                                     {{"r_offset", {648, 275, 37, 22}},
                                                      {"opa_dia", {155, 422, 40, 22}},
                                                      {"s_margin", {154, 448, 40, 22}},
                                                      {"t_margin", {155, 473, 40, 22}},
                                                      {"w_margin", {155, 498, 40, 22}}},
                                                     QString("opened in ") + unit);
        const ui::control* label = w->find("unit_label", 11);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(QRect(label->record().left, label->record().top, label->record().width, label->record().height),
                  QRect(690, 275, 31, 20));
        w->close();
    }
}

// The side register offset edits as a plain length field: a zero or a word stays as typed
// when the field loses the focus; a negative offset keeps its sign for the run.
TEST_F(gang_window_test, the_side_register_offset_edits_as_a_plain_length_field)
{
    core::pref_unit = "mm";
    gang* w = open_gang();
    ui::text_field* offset = w->field("r_offset");
    core::measure* behaviour = core::measure::of(offset);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(dynamic_cast<core::measure_n*>(behaviour), nullptr);
    const std::pair<const char*, const char*> cases[] = {{"0", "0"}, {"x", "x"}, {"-2", "-2.00"}, {"3.456", "3.46"}};
    for (const auto& [typed, shown] : cases) {
        offset->set_text(typed);
        behaviour->Event_LostFocus();
        EXPECT_EQ(offset->text(), shown) << typed;
    }
    offset->set_text("-2");
    ASSERT_TRUE(w->settings().r_offset.has_value());
    EXPECT_LT(*w->settings().r_offset, 0);
    // The bleed offset stays a signed length field.
    EXPECT_NE(dynamic_cast<core::measure_n*>(core::measure::of(w->field("bleed_offset"))), nullptr);
}

// Every text field takes a text of any length: a long job line or manual layout, typed or
// replayed, is kept whole.
TEST_F(gang_window_test, its_text_fields_take_texts_of_any_length)
{
    gang* w = open_gang();
    int fields = 0;
    for (const ui::control_record& r : gang::layout()) {
        if (r.kind != ui::kind::text_field)
            continue;
        ++fields;
        EXPECT_EQ(w->field(r.name)->maxLength(), std::numeric_limits<int>::max()) << r.name.toStdString();
    }
    EXPECT_EQ(fields, 31);
    const QString long_text = QString("[filename] ").repeated(4000); // 44,000 characters
    for (const char* name : {"job_desc", "plate_desc", "layout"}) {
        w->field(name)->set_text(long_text);
        EXPECT_EQ(w->field(name)->text().size(), long_text.size()) << name;
    }
}

// The controls are made in the form's order, four batches one after another, which is
// also the order they are drawn in: where two overlap, the one made later lies on top
// (the margin fields over the strip of their "Leave blank to centre" note).
TEST_F(gang_window_test, makes_its_controls_in_the_forms_order)
{
    gang* w = open_gang();
    const QString order =
        "TabPanel1 action_button progress pdf_file Label1 Label11 Label12 Label13 bottom_margin unit_label5 "
        "left_margin Label15 Label16 yg unit_label4 xg Label18 centre_page columns Label19 rows Label20 Label21 "
        "cut_mark_color Label23 Label24 bleed_offset unit_label3 bleed_length Label28 "
        "unit_label2 bleed Label30 unit_label1 prt_ht prt_wd Label32 unit_label0 sh_ht sh_wd Label34 inner Label35 "
        "set_names Label2 cut_color_picker BevelButton1 cut_marks unit height_wise auto layout Label36 fold_h fold_v "
        "Label37 Label38 plate_desc job_desc "
        "Label39 Label40 equal_margins plate_desc_size job_desc_size Label41 plate_names plate_label top_strip "
        "Label42 PushButton7 PushButton6 side_lay sheet_centre sheet_outline job_color job_color_picker Label43 "
        "scale_x scale_y Label44 unit_label10 percent no_pg fit_page Label45 opa s_margin t_margin opalabel1 "
        "opalabel2 unit_label6 unit_label7 w_margin opalabel3 unit_label8 lmark opa_dia opalabel4 unit_label9 "
        "fit_to_page unit_label11 r_mark r_offset width_wise reverse auto_rotate cut_stack repeat page_wise duplex "
        "back help_button copyright_label Timer1 script_button";
    EXPECT_EQ(ups_test::made_in_order(*w), order.toStdString());
    EXPECT_TRUE(ups_test::takes_clicks_along_its_lower_edge(w->field("bottom_margin")));
}

// Tab leads through the entry fields from the sheet size down to the margins, the rows,
// columns and scales between the bleed offset and the gutters.
TEST_F(gang_window_test, tab_leads_through_the_entry_fields_in_their_order)
{
    gang* w = open_gang();
    std::vector<QWidget*> order;
    for (const QString& name : QStringLiteral("sh_wd sh_ht prt_wd prt_ht bleed fold_h fold_v bleed_length bleed_offset "
                                              "rows columns scale_x scale_y xg yg left_margin bottom_margin")
                                   .split(u' '))
        order.push_back(w->find<QWidget>(name));
    vexa_test::expect_focus_order(order);
}

TEST_F(gang_window_test, the_packing_boxes_exclude_each_other_and_a_plate_ticks_its_marks)
{
    core::plate_names = {"Big"};
    core::plate_settings = {
        preset("Big", {"pref_unit", "mm", "pl_wd", "400", "pl_ht", "300", "pl_o", "40", "pl_g", "10"})};
    gang* w = open_gang();
    w->box("width_wise")->set_value(true);
    EXPECT_FALSE(w->box("height_wise")->value());
    w->box("height_wise")->set_value(true);
    EXPECT_FALSE(w->box("width_wise")->value());

    w->plate_names()->set_list_index(1);
    for (const char* on : {"r_mark", "side_lay", "sheet_outline"})
        EXPECT_TRUE(w->box(on)->value()) << on;
    EXPECT_TRUE(w->field("plate_desc")->isEnabled());
    EXPECT_EQ(w->settings().pl_x, 400);
    EXPECT_EQ(w->settings().pl_g, 10);
    w->field("plate_desc")->set_text("P");
    w->plate_names()->set_list_index(0);
    EXPECT_EQ(w->field("plate_desc")->text(), "");
    EXPECT_FALSE(w->box("side_lay")->value());
}

// A plate named "none" is a plate like any other: only the row "None" chooses none.
TEST_F(gang_window_test, plate_presets_and_their_keys_match_with_their_letter_case)
{
    use_letter_case_plate_presets();
    gang* w = open_gang();
    const struct {
        int row;
        const char* label;
        double pl_y;
    } cases[] = {{2, "300.00x400.00", 400}, {1, "700.00x1000.00", 1000}, {3, "100.00x200.00", 200}};
    for (const auto& c : cases) {
        w->plate_names()->set_list_index(c.row);
        EXPECT_EQ(w->label("plate_label")->text(), c.label) << c.row;
        EXPECT_EQ(w->settings().pl_y, c.pl_y) << c.row;
        EXPECT_TRUE(w->field("plate_desc")->isEnabled()) << c.row;
        EXPECT_TRUE(w->field("plate_desc_size")->isEnabled()) << c.row;
        for (const char* on : {"side_lay", "sheet_outline", "r_mark"}) {
            EXPECT_TRUE(w->box(on)->value()) << c.row << " " << on;
            EXPECT_TRUE(w->box(on)->isEnabled()) << c.row << " " << on;
        }
    }
    // "Load Desc." fills the plate line too, as for any plate.
    QFile saved(core::plate_desc_file);
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("J|P");
    saved.close();
    w->push_button("PushButton7")->push();
    EXPECT_EQ(w->field("job_desc")->text(), "J");
    EXPECT_EQ(w->field("plate_desc")->text(), "P");
}

// The description labels answer through their own named handlers; the job text's change
// and the colour strip's box are handled and change nothing.
TEST_F(gang_window_test, the_description_labels_answer_through_their_named_handlers)
{
    gang* w = open_gang();
    expect_description_labels(w, &gang::Label39_MouseDown, &gang::Label40_MouseDown);
    w->box("top_strip")->set_value(true);
    w->top_strip_Action();
    w->job_desc_TextChange();
    EXPECT_TRUE(w->box("top_strip")->value());
    EXPECT_EQ(w->field("job_desc")->text(), "by the press");
}

// "Save Desc." and "Load Desc." answer through their own named handlers, and the
// columns field through its own, the same body as the rows field's.
TEST_F(gang_window_test, the_description_buttons_and_the_columns_answer_through_their_named_handlers)
{
    gang* w = open_gang();
    expect_description_buttons(w, &gang::PushButton6_Action, &gang::PushButton7_Action);
    expect_named_handlers<gang>(w, {columns_row(w)});
}

TEST_F(gang_window_test, a_plate_preset_sets_only_what_its_lines_give)
{
    core::pref_unit = "mm";
    use_partial_plate_presets();
    expect_partial_plate_presets_kept(open_gang());
}

TEST_F(gang_window_test, the_layout_options_keep_each_other_consistent)
{
    gang* w = open_gang();
    // The manual layout field, under its caption.
    ASSERT_NE(w->find<ui::text_field>("layout"), nullptr);
    EXPECT_TRUE(w->field("layout")->isVisibleTo(w->frame()));
    EXPECT_EQ(w->label("Label36")->text(), "Manual Layout");

    // Fit to page, fit to a number of sheets and the sheet count.
    w->field("rows")->set_text("2");
    w->field("columns")->set_text("3");
    w->box("auto")->set_value(true);
    for (const char* name : {"sh_wd", "sh_ht", "prt_wd", "prt_ht"}) {
        EXPECT_EQ(w->field(name)->text(), "Auto") << name;
        EXPECT_FALSE(w->field(name)->isEnabled()) << name;
    }
    w->box("fit_to_page")->set_value(true);
    EXPECT_FALSE(w->box("auto")->value());
    for (const char* name : {"sh_wd", "sh_ht", "prt_wd", "prt_ht"})
        EXPECT_TRUE(w->field(name)->isEnabled()) << name;
    w->box("fit_page")->set_value(true);
    EXPECT_EQ(w->field("no_pg")->text(), "") << "rows and columns are set";
    w->field("rows")->set_text("");
    w->field("columns")->set_text("");
    w->box("fit_page")->set_value(false);
    w->box("duplex")->set_value(true);
    w->box("cut_stack")->set_value(true);
    w->box("fit_page")->set_value(true);
    EXPECT_EQ(w->field("no_pg")->text(), "1");
    EXPECT_FALSE(w->box("duplex")->value());
    EXPECT_FALSE(w->box("cut_stack")->value());
    EXPECT_EQ(w->label("Label45")->text(), "sheet");
    for (const auto& [count, sheets] : std::vector<std::pair<const char*, const char*>>{
             {"3", "sheets"}, {"3.9", "sheets"}, {"2", "sheets"}, {"-3", "sheets"}, {"1", "sheet"}}) {
        w->box("duplex")->set_value(true);
        w->field("no_pg")->set_text(count);
        const bool odd = QString(count) == "3" || QString(count) == "3.9" || QString(count) == "1";
        EXPECT_EQ(w->box("duplex")->value(), !odd) << count;
        EXPECT_EQ(w->label("Label45")->text(), sheets) << count;
    }
    w->box("fit_page")->set_value(false);
    EXPECT_EQ(w->field("no_pg")->text(), "");

    // Equal margins and centred pages empty and lock the gutters and margins.
    for (const char* name : {"xg", "yg", "left_margin", "bottom_margin"})
        w->field(name)->set_text("5");
    w->box("equal_margins")->set_value(true);
    for (const char* name : {"xg", "yg", "left_margin", "bottom_margin"}) {
        EXPECT_EQ(w->field(name)->text(), "") << name;
        EXPECT_FALSE(w->field(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(w->box("inner")->value());
    w->box("centre_page")->set_value(true);
    EXPECT_FALSE(w->box("equal_margins")->value());
    EXPECT_TRUE(w->box("inner")->value());
    EXPECT_TRUE(w->box("sheet_centre")->value());
    w->box("centre_page")->set_value(false);
    EXPECT_FALSE(w->box("inner")->value());
    EXPECT_FALSE(w->box("sheet_centre")->value());
    EXPECT_TRUE(w->box("sheet_centre")->isVisibleTo(w->frame()));
    for (const char* name : {"xg", "yg", "left_margin", "bottom_margin"})
        EXPECT_TRUE(w->field(name)->isEnabled()) << name;
    w->field("left_margin")->set_text("4");
    w->box("equal_margins")->set_value(true);
    w->box("equal_margins")->set_value(false);
    EXPECT_FALSE(w->box("inner")->value());
    EXPECT_TRUE(w->field("xg")->isEnabled());

    // A manual layout ticks and locks the inner cut marks while there are cut marks.
    w->box("cut_marks")->set_value(true);
    w->field("layout")->set_text("2x3");
    EXPECT_TRUE(w->box("inner")->value());
    EXPECT_FALSE(w->box("inner")->isEnabled());
    w->field("layout")->set_text("");
    EXPECT_FALSE(w->box("inner")->value());
    EXPECT_TRUE(w->box("inner")->isEnabled());
    w->box("cut_marks")->set_value(false);
    w->field("layout")->set_text("2x3");
    EXPECT_FALSE(w->box("inner")->value());
    EXPECT_FALSE(w->box("inner")->isEnabled());
    w->box("cut_marks")->set_value(true);
    EXPECT_TRUE(w->box("inner")->value()) << "the cut marks' own rule";
    EXPECT_FALSE(w->box("inner")->isEnabled());

    // The scale is a percentage or a length.
    w->box("percent")->set_value(true);
    EXPECT_EQ(w->unit_label(10)->text(), "%");
    w->box("percent")->set_value(false);
    EXPECT_EQ(w->unit_label(10)->text(), core::pref_unit);
}

TEST_F(gang_window_test, a_run_gangs_each_file_and_tells_what_it_made_or_refused)
{
    using nup_test::make_input;
    make_input(data / "a.pdf", {{300, 150}, {300, 150}, {250, 200}, {250, 200}});
    make_input(data / "b.pdf", {{300, 150}, {300, 150}, {250, 200}});
    gang* w = open_gang();
    g1_sheet(w);
    core::input_files = {input("a.pdf")};
    w->do_action();
    EXPECT_TRUE(QFile::exists(input("a_gang_ht.pdf")));
    // The run's page tables stay in the window: a placeholder, then page i at index i.
    EXPECT_EQ(w->p_w, (std::vector<double>{0, 300, 300, 250, 250}));
    EXPECT_EQ(w->p_h, (std::vector<double>{0, 150, 150, 200, 200}));
    EXPECT_EQ(w->p_r, (std::vector<double>{0, 0, 0, 0, 0}));
    core::input_files = {input("b.pdf"), input("a.pdf")};
    w->do_action();
    EXPECT_FALSE(QFile::exists(input("b_gang_ht.pdf")));
    core::input_files = {input("a.pdf"), input("b.pdf")};
    w->do_action();
    EXPECT_FALSE(QFile::exists(input("b_gang_ht.pdf")));
    // The window names the file it ganged last and the output that run was to write.
    EXPECT_EQ(w->pdf_in, input("b.pdf"));
    EXPECT_EQ(w->pdf_out, input("b_gang_ht.pdf"));
    // Without rows and columns the automatic sheet size cannot even be ticked; with them
    // a gang run still refuses it.
    w->box("auto")->set_value(true);
    EXPECT_FALSE(w->box("auto")->value());
    w->field("rows")->set_text("2");
    w->field("columns")->set_text("2");
    w->box("auto")->set_value(true);
    w->do_action();
    // A run whose last file failed ends with that file's refusal: no summary of the
    // files before it.
    EXPECT_EQ(answers.messages(),
              (QStringList{"Imposed PDF a_gang_ht.pdf created.", "Page count is not even.",
                           "Imposed PDF a_gang_ht.pdf created.", "Page count is not even.",
                           "Rows and Columns should be more than 0",
                           "Auto Sheet Size cannot be used for gang printing. Please untick it and specify Sheet size "
                           "and Print area"}));
    EXPECT_EQ(w->action_button()->text(), "Impose Gang Printing");
    EXPECT_FALSE(w->progress()->isVisible());
}

TEST_F(gang_window_test, its_record_holds_every_setting_and_reads_back_the_same)
{
    gang* w = open_gang();
    g1_sheet(w);
    w->box("width_wise")->set_value(true);
    w->box("reverse")->set_value(true);
    w->field("job_desc")->set_text("JOB [page] | ~");
    w->box("opa")->set_value(true);
    toolkit::script_record record;
    w->write_script_record(record);
    const QList<toolkit::record_item>& items = record.items();
    ASSERT_EQ(items.size(), 56);
    EXPECT_EQ(items.front().key, "plate_names");
    EXPECT_EQ(items[53].key, "sheet_outline");
    EXPECT_EQ(items[54].key, "opa_dia");
    EXPECT_EQ(items[55].key, "sheet_centre");
    EXPECT_EQ(record.value("sh_wd"), "352.78mm");

    imposition::gang_settings replayed;
    replayed.unit = core::pref_unit;
    toolkit::settings_from_record(imposition::gang_table(), toolkit::script_record::parse(record.line()), replayed,
                                  replayed.unit);
    EXPECT_TRUE(replayed == w->settings());

    gang* again = open_gang();
    again->read_script_record(toolkit::script_record::parse(record.line()));
    EXPECT_TRUE(again->settings() == w->settings());
    EXPECT_FALSE(again->box("page_wise")->value());

    // "page_wise" is no key of the step: a hand-written item leaves the hidden box as it is.
    EXPECT_FALSE(record.value("page_wise").has_value());
    again->read_script_record(toolkit::script_record::parse(record.line(w->tool().record_end) + "page_wise~1|"));
    EXPECT_FALSE(again->box("page_wise")->value());
    EXPECT_FALSE(again->box("page_wise")->isVisible());
}

// A replayed "Auto Sheet Size" stands before the rows and columns it needs: it is applied
// after them, with nothing told while the line applies. Counts above 0 carry the tick, which
// the run then refuses (a gang run places its pages on the sheet typed); counts that cannot
// carry it refuse the step, when it runs, with the message a user's tick gets. Either way
// the message shown is the step's refusal: nothing is written.
TEST_F(gang_window_test, a_replayed_auto_sheet_size_is_applied_after_rows_and_columns_and_refuses_the_step)
{
    const struct {
        const char* line;
        bool ticked;
        const char* refusal;
    } cases[] = {
        {"set_names~0|auto~1|sh_wd~400mm|sh_ht~300mm|prt_wd~390mm|prt_ht~290mm|rows~2|columns~3", true,
         "Auto Sheet Size cannot be used for gang printing. Please untick it and specify Sheet size and Print area"},
        {"set_names~0|auto~1|sh_wd~400mm|sh_ht~300mm|prt_wd~390mm|prt_ht~290mm|rows~|columns~", false,
         "Rows and Columns should be more than 0"},
    };
    nup_test::make_input(data / "a.pdf", {{300, 150}, {300, 150}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const qsizetype told = answers.messages().size();
        gang* w = open_gang();
        w->read_script_record(toolkit::script_record::parse(c.line));
        EXPECT_EQ(answers.messages().size(), told) << answers.messages().join(" / ").toStdString();
        EXPECT_EQ(w->box("auto")->value(), c.ticked);
        EXPECT_EQ(w->field("rows")->text(), c.ticked ? "2" : "");
        core::input_files = {input("a.pdf")};
        w->do_action();
        EXPECT_EQ(answers.messages().mid(told), QStringList{c.refusal});
        EXPECT_TRUE(w->last_run_failed());
        EXPECT_FALSE(QFile::exists(input("a_gang_ht.pdf")));
        w->close();
    }
}

// By hand the tick that lacks its counts is refused at once, as before; the run that follows
// works on the sheet typed.
TEST_F(gang_window_test, a_user_tick_without_rows_and_columns_is_refused_at_once)
{
    gang* w = open_gang();
    w->set_names()->set_list_index(0); // "Custom": the box may be ticked
    w->box("auto")->set_value(true);
    EXPECT_EQ(answers.messages(), QStringList{"Rows and Columns should be more than 0"});
    EXPECT_FALSE(w->box("auto")->value());
}

TEST_F(gang_window_test, the_gang_button_and_a_script_step_open_the_window)
{
    imposition::register_gang_tool();
    EXPECT_TRUE(start::has_tool_button("gang"));
    ASSERT_TRUE(toolkit::has_tool("gang"));
    toolkit::tool_window* w = toolkit::open_tool_window("gang");
    keep(w);
    ASSERT_NE(dynamic_cast<gang*>(w), nullptr);
    EXPECT_TRUE(w->is_open());

    // HELP shows the help window the gang tool shares with the single-copy tool.
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* help = dialogs::open_help_window("help_single")) {
            title = help->frame()->windowTitle();
            help->close();
        }
    });
    w->help_button_Action(); // returns when the help window has closed
    EXPECT_EQ(title, "SINGLE COPY - Help");
    EXPECT_EQ(dialogs::help_for_tool("gang")->name, "help_single");
}

// Sheet and plate presets come from "defaults.txt" as start-up reads it.
TEST_F(gang_window_test, presets_load_through_the_defaults_file)
{
    core::defaults_file = QString::fromStdString((data / "defaults.txt").string());
    {
        QFile f(core::defaults_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("default_font~Helvetica,Normal,10\r\n"
                "SRA3:type:sheet\rSRA3:pref_unit:mm\rSRA3:pl_wd:\rSRA3:pl_ht:\rSRA3:pl_o:\rSRA3:pl_g:\r"
                "SRA3:sh_wd:320\rSRA3:sh_ht:450\rSRA3:prt_wd:310\rSRA3:prt_ht:440\rSRA3:bleed:3\r"
                "SRA3:bleed_length:2\rSRA3:bleed_offset:1\rSRA3:cut_mark_color:Cyan\r\n"
                "GTO:type:plate\rGTO:pref_unit:cm\rGTO:pl_wd:40\rGTO:pl_ht:56\rGTO:pl_o:2\rGTO:pl_g:1\r"
                "GTO:sh_wd:\rGTO:sh_ht:\rGTO:prt_wd:\rGTO:prt_ht:\rGTO:bleed:\rGTO:bleed_length:\r"
                "GTO:bleed_offset:\rGTO:cut_mark_color:\r\n");
    }
    dialogs::load_defaults_file();
    gang* w = open_gang();
    EXPECT_EQ(w->set_names()->text(), "SRA3");
    EXPECT_EQ(w->field("prt_ht")->text(), "440.00");
    EXPECT_EQ(w->field("bleed")->text(), "3.00");
    EXPECT_EQ(w->field("cut_mark_color")->text(), "1 0 0 0");
    EXPECT_FALSE(w->box("auto")->isEnabled());
    w->plate_names()->set_list_index(1);
    EXPECT_EQ(w->label("plate_label")->text(), "400.00x560.00");
    EXPECT_EQ(w->settings().pl_g, 10);
    w->set_names()->set_list_index(0);
    EXPECT_EQ(w->field("prt_wd")->text(), "315.00");
    EXPECT_TRUE(w->box("auto")->isEnabled());
    // "Custom" chosen over an automatic size: emptying the rows clears it, which moves the
    // menu on to the first preset, and the preset's rule then holds.
    w->set_names()->set_list_index(1);
    w->field("rows")->set_text("2");
    w->field("columns")->set_text("3");
    w->box("auto")->set_value(true);
    ASSERT_EQ(w->field("sh_wd")->text(), "Auto");
    w->set_names()->set_list_index(0);
    EXPECT_EQ(w->set_names()->text(), "SRA3");
    EXPECT_EQ(w->field("prt_ht")->text(), "440.00");
    EXPECT_FALSE(w->box("auto")->value());
    EXPECT_FALSE(w->box("auto")->isEnabled());
}

TEST_F(gang_window_test, lengths_follow_the_unit_and_a_replayed_unit_converts_them)
{
    core::pref_unit = "in";
    gang* w = open_gang();
    EXPECT_EQ(w->field("sh_wd")->text(), "12.60");
    EXPECT_EQ(w->field("prt_wd")->text(), "12.40");
    EXPECT_EQ(w->field("opa_dia")->text(), "0.16");
    EXPECT_EQ(w->unit_label(11)->text(), "in");
    const double sheet = *w->settings().sh_wd;

    w->menu("unit")->set_list_index(1); // "mm"
    EXPECT_EQ(w->menu("unit")->list_index(), 0) << "the menu rests on its first row";
    EXPECT_EQ(core::pref_unit, "mm");
    EXPECT_EQ(w->field("sh_wd")->text(), "320.04");
    EXPECT_EQ(w->unit_label(0)->text(), "mm");
    EXPECT_NEAR(*w->settings().sh_wd, sheet, 0.02) << "the sheet keeps its size";
}

// The unit menu comes back to "Change Units to" whatever row it is set to, no row at all
// included, and only a unit row switches the unit.
TEST_F(gang_window_test, the_unit_menu_always_rests_on_its_first_row)
{
    core::pref_unit = "mm";
    gang* w = open_gang();
    struct step {
        int row;
        const char* unit;
    };
    for (const step& s : {step{-1, "mm"}, step{2, "in"}, step{0, "in"}, step{-1, "in"}, step{3, "cm"}}) {
        w->menu("unit")->set_list_index(s.row);
        EXPECT_EQ(w->menu("unit")->list_index(), 0) << s.row;
        EXPECT_EQ(w->unit_label(0)->text(), s.unit) << s.row;
    }
}

// "OPA" and "L Marks" exclude each other; the white margin is 2 mm in the unit in force
// for OPA dots and empty and locked for L marks.
TEST_F(gang_window_test, opa_and_l_marks_share_their_fields)
{
    struct mark_case {
        const char* unit;
        const char* white;
    };
    for (const mark_case& c : {mark_case{"mm", "2.00"}, mark_case{"in", "0.08"}, mark_case{"cm", "0.20"}}) {
        SCOPED_TRACE(c.unit);
        core::pref_unit = c.unit;
        gang* w = open_gang();
        w->box("lmark")->set_value(true);
        EXPECT_EQ(w->label("opalabel4")->text(), "Mark Length");
        EXPECT_EQ(w->field("w_margin")->text(), "");
        EXPECT_FALSE(w->field("w_margin")->isEnabled());
        w->box("opa")->set_value(true);
        EXPECT_FALSE(w->box("lmark")->value());
        EXPECT_EQ(w->label("opalabel4")->text(), "OPA Dia");
        EXPECT_EQ(w->field("w_margin")->text(), c.white);
        EXPECT_TRUE(w->field("w_margin")->isEnabled());
        w->field("w_margin")->set_text("5");
        w->box("opa")->set_value(false);
        EXPECT_EQ(w->field("w_margin")->text(), "5") << "unticking OPA changes only the caption";
        w->box("lmark")->set_value(true);
        w->box("lmark")->set_value(false);
        EXPECT_EQ(w->field("w_margin")->text(), c.white);
        EXPECT_TRUE(w->field("w_margin")->isEnabled());
        w->close();
        flush();
    }
}

// The unit menu is moved only by a replay; the lengths it converts are written with two
// decimals there as well.
TEST_F(gang_window_test, a_replayed_unit_switch_writes_two_decimals)
{
    core::pref_unit = "mm";
    gang* w = open_gang();
    w->field("sh_wd")->set_text("320");
    w->field("left_margin")->set_text("");
    core::script_mode = "r";
    w->menu("unit")->set_list_index(2); // "in"
    core::script_mode = "n";
    EXPECT_EQ(w->field("sh_wd")->text(), "12.60");
    EXPECT_EQ(w->field("left_margin")->text(), "");
}

// A unit switch re-expresses the chosen plate's lengths in the new unit with two
// decimals, as every length of the window; a second switch rounds again.
TEST_F(gang_window_test, a_unit_switch_rounds_the_plate_lengths_to_two_decimals)
{
    core::pref_unit = "mm";
    core::plate_names = {"Big"};
    core::plate_settings = {
        preset("Big", {"pref_unit", "mm", "pl_wd", "1030", "pl_ht", "800", "pl_o", "40", "pl_g", "10"})};
    gang* w = open_gang();
    w->plate_names()->set_list_index(1);
    w->menu("unit")->set_list_index(2); // "in"
    const struct {
        double imposition::gang_settings::*value;
        double in_inches, back_in_mm;
    } rows[] = {
        {&imposition::gang_settings::pl_x, 40.55, 1029.97},
        {&imposition::gang_settings::pl_y, 31.50, 800.10},
        {&imposition::gang_settings::pl_o, 1.57, 39.88},
        {&imposition::gang_settings::pl_g, 0.39, 9.91},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(w->settings().*row.value, row.in_inches);
    w->menu("unit")->set_list_index(1); // "mm"
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(w->settings().*row.value, row.back_in_mm);
}

TEST_F(gang_window_test, recording_hands_outputs_on_and_writes_one_step)
{
    using nup_test::make_input;
    make_input(data / "a.pdf", {{300, 150}, {300, 150}});
    make_input(data / "b.pdf", {{250, 200}, {250, 200}});
    const QString script = input("rec.sts");
    core::script_file_out = core::text_file_stream::open_write(script);
    core::script_mode = "n";
    gang* w = open_gang();
    g1_sheet(w);
    core::input_files = {input("a.pdf"), input("b.pdf")};
    w->do_action();
    EXPECT_EQ(core::input_files, (QStringList{input("a_gang_ht.pdf"), input("b_gang_ht.pdf")}));
    EXPECT_EQ(answers.messages(), QStringList{"2 files imposed for gang printing."});
    ASSERT_TRUE(core::script_file_out->close());
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "gang");
    EXPECT_TRUE(lines[1].startsWith("plate_names~0|set_names~0|unit~0|auto~0|sh_wd~352.78mm|"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("|side_lay~0|sheet_outline~0|opa_dia~4.00mm|sheet_centre~0|"))
        << lines[1].toStdString();
}

TEST_F(gang_window_test, a_click_or_a_drop_takes_the_files_before_the_sheet_is_checked)
{
    using nup_test::make_input;
    make_input(data / "a.pdf", {{300, 150}, {300, 150}});
    make_input(data / "b.pdf", {{300, 150}, {300, 150}});
    gang* w = open_gang();
    w->field("sh_wd")->set_text(QString());
    // The click shows the dialog whatever the sheet holds; the run then refuses the sheet
    // and the chosen files stay in the list.
    core::input_files = {input("b.pdf")};
    answers.open_answers.push_back({input("a.pdf")});
    w->action_button()->push();
    EXPECT_EQ(answers.texts("open"), QStringList{"Select PDF files to be imposed for Gang Printing"});
    EXPECT_EQ(core::input_files, QStringList{input("a.pdf")});
    // A drop is taken the same way.
    w->action_button()->on_drop_object({input("b.pdf")});
    EXPECT_EQ(core::input_files, QStringList{input("b.pdf")});
    EXPECT_EQ(answers.messages(), (QStringList{"Please specify Sheet size and Print area",
                                               "Please specify Sheet size and Print area"}));
    EXPECT_FALSE(QFile::exists(input("a_gang_ht.pdf")));
    EXPECT_FALSE(QFile::exists(input("b_gang_ht.pdf")));
}

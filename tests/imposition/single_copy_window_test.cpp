// The single-copy window: its form and start state, its interlocks (as a table), the
// sheet checks before a run, runs through it with their summaries, its record read back
// by a fresh window, the unit switch, and the SINGLE COPY button that opens it.
#include "ups_test_util.h"
#include "common/widened_controls.h"

#include "common/focus_chain.h"
#include "common/screenshots.h"
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QTimer>

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "dialogs/help_texts.h"
#include "dialogs/help_window.h"
#include "engine/fonts.h"
#include "imposition/single_copy/single_copy_window.h"
#include "start/tool_grid.h"
#include "toolkit/tool_registry.h"
#include "tools/rendered_pages.h"

#include <array>
#include <fstream>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

using imposition::single_copy;
using ups_test::ups_window_test;

namespace {

constexpr double a6_w = 297.64, a6_h = 419.53;

class single_copy_window_test : public ups_window_test {
protected:
    single_copy* open_window() { return open<single_copy>(); }
    QString input(const char* name) { return QString::fromStdString((data / name).string()); }
    void make_a6(const char* name, int pages)
    {
        nup_test::make_input(data / name,
                             std::vector<nup_test::page_def>(static_cast<std::size_t>(pages), {a6_w, a6_h, 0}));
    }
    // The SC-1 sheet: 220 x 310 mm, print area 215 x 305 mm, duplex, Repeat Off.
    static void sc1_sheet(single_copy* w)
    {
        const std::pair<const char*, const char*> texts[] = {
            {"sh_wd", "220"}, {"sh_ht", "310"}, {"prt_wd", "215"}, {"prt_ht", "305"}};
        for (const auto& [name, text] : texts)
            w->field(name)->set_text(text);
    }
};

// What a control shows after a step: ticked (boxes) or text (fields, labels), enabled
// and visible; an unset optional is not checked.
struct control_state {
    const char* name;
    std::optional<bool> ticked = std::nullopt;
    std::optional<QString> text = std::nullopt;
    std::optional<bool> enabled = std::nullopt;
    std::optional<bool> visible = std::nullopt;
};

void expect_states(single_copy* w, const std::vector<control_state>& states, const std::string& step)
{
    for (const control_state& c : states) {
        QWidget* widget = nullptr;
        if (auto* b = w->find<ui::check_box>(c.name)) {
            widget = b;
            if (c.ticked) {
                EXPECT_EQ(b->value(), *c.ticked) << step << ": " << c.name << " ticked";
            }
            if (c.text) {
                EXPECT_EQ(b->text(), *c.text) << step << ": " << c.name << " caption";
            }
        } else if (auto* f = w->find<ui::text_field>(c.name)) {
            widget = f;
            if (c.text) {
                EXPECT_EQ(f->text(), *c.text) << step << ": " << c.name;
            }
        } else if (auto* l = w->find<ui::label>(c.name)) {
            widget = l;
            if (c.text) {
                EXPECT_EQ(l->text(), *c.text) << step << ": " << c.name;
            }
        } else if (auto* p = w->find<ui::push_button>(c.name)) {
            widget = p;
        }
        ASSERT_NE(widget, nullptr) << c.name;
        if (c.enabled) {
            EXPECT_EQ(widget->isEnabled(), *c.enabled) << step << ": " << c.name << " enabled";
        }
        if (c.visible) {
            EXPECT_EQ(!widget->isHidden(), *c.visible) << step << ": " << c.name << " visible";
        }
    }
}

} // namespace

TEST_F(single_copy_window_test, is_laid_out_as_its_table_and_opens_in_its_start_state)
{
    single_copy* w = open_window();
    EXPECT_TRUE(w->build_problems().isEmpty()) << w->build_problems().join('\n').toStdString();
    EXPECT_EQ(ui::check_layout(*w).join("\n").toStdString(), "");
    EXPECT_EQ(w->frame()->windowTitle(), "Impose Single Copy");
    vexa_test::save_screenshot(w->frame(), "single_copy_window");
    EXPECT_EQ(w->action_button()->text(), "Impose Single Copy");
    EXPECT_EQ(w->menu("set_names")->text(), "Custom");
    EXPECT_EQ(w->menu("plate_names")->text(), "None");
    EXPECT_EQ(w->menu("repeat")->text(), "Repeat Off");
    EXPECT_EQ(w->menu("job_color_picker")->text(), "None");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(w->unit_label(i)->text(), "mm") << i;
    EXPECT_EQ(w->unit_label(12), nullptr);
    // The unit labels after the OPA fields and the register-mark offset stand where the
    // form puts them.
    const std::pair<int, QPoint> unit_places[] = {{9, {201, 423}}, {6, {200, 449}}, {7, {200, 473}},
                                                  {8, {200, 498}}, {11, {690, 275}}};
    for (const auto& [index, at] : unit_places) {
        const ui::control_record& r = w->find("unit_label", index)->record();
        EXPECT_EQ(QPoint(r.left, r.top), at) << index;
    }
    expect_states(w,
                  {{"sh_wd", {}, "320.00"},
                   {"sh_ht", {}, "475.00"},
                   {"prt_wd", {}, "315.00"}, // this tool's own Custom sheet
                   {"prt_ht", {}, "450.00"},
                   {"bleed_length", {}, "1.00"},
                   {"r_offset", {}, "3.00"},
                   {"opa_dia", {}, "4.00"},
                   {"s_margin", {}, "3.00"},
                   {"t_margin", {}, "12.50"},
                   {"w_margin", {}, "2.00"},
                   {"xg", {}, ""},
                   {"rows", {}, ""},
                   {"fold_h", {}, "0"},
                   {"cut_mark_color", {}, "0 0 0 1", {}, false},
                   {"pages_per_stack", {}, "", {}, false},
                   {"duplex", true},
                   {"cut_stack", true, "Cut && Stack"},
                   {"cut_marks", true},
                   {"place_template", true, {}, {}, true},
                   {"auto_rotate", true, "Auto Rotate"},
                   {"auto", false, {}, true, false}, // the Custom sheet allows it
                   {"r_mark", false},
                   {"side_lay", false, {}, false},
                   {"align_gripper", false, {}, false},
                   {"plate_desc", {}, "", false},
                   {"sheet_centre", false, {}, {}, true},
                   {"PushButton6", {}, {}, {}, false}},
                  "opened");
    EXPECT_FALSE(w->progress()->isVisible());
}

// The controls are made in the form's order, five batches one after another, which is
// also the order they are drawn in: where two overlap, the one made later lies on top
// (the margin fields over the strip of their "Leave blank to centre" note).
TEST_F(single_copy_window_test, makes_its_controls_in_the_forms_order)
{
    single_copy* w = open_window();
    const QString order =
        "TabPanel1 action_button progress pdf_file Label1 Label11 auto_rotate Label12 Label13 bottom_margin "
        "unit_label5 left_margin Label15 Label16 yg unit_label4 xg Label18 columns Label19 rows Label20 Label21 "
        "cut_mark_color Label23 Label24 bleed_offset unit_label3 bleed_length Label28 "
        "unit_label2 bleed Label30 unit_label1 prt_ht prt_wd Label32 unit_label0 sh_ht sh_wd Label34 duplex inner "
        "Label35 set_names Label2 cut_color_picker BevelButton1 cut_marks unit cut_stack auto layout Label36 fold_h "
        "fold_v Label37 Label38 plate_desc "
        "job_desc Label39 Label40 equal_margins plate_desc_size job_desc_size Label41 plate_names plate_label "
        "top_strip Label42 PushButton7 PushButton6 side_lay sheet_centre sheet_outline job_color job_color_picker "
        "Label43 scale_x scale_y Label44 unit_label10 percent no_pg fit_page Label45 flip_back s_margin t_margin "
        "opalabel1 opalabel2 unit_label6 unit_label7 w_margin opalabel3 unit_label8 opa_dia opalabel4 unit_label9 "
        "fit_to_page unit_label11 r_mark r_offset pages_per_stack repeat circle lmark toyo spine Label46 "
        "place_template top_down rotate_alternate c_hor Label47 c_ver head_to_head align_gripper ext_bleed "
        "rect job_location help_button copyright_label Timer1 script_button";
    EXPECT_EQ(w->controls().size(), 125u);
    EXPECT_EQ(ups_test::made_in_order(*w), order.toStdString());
    for (const char* name : {"left_margin", "bottom_margin"})
        EXPECT_TRUE(ups_test::takes_clicks_along_its_lower_edge(w->field(name))) << name;
}

// The controls that stand wider than the form's size, each by just what its caption needs:
// one pixel narrower, it would be cut. The drop note stands two pixels wider than the
// action button on either side.
TEST_F(single_copy_window_test, widens_only_the_controls_whose_text_needs_it_and_by_no_more)
{
    vexa_test::expect_widened_by_no_more(*open_window(), {
                                                             {"sheet_outline", ui::no_index, {60, 330, 104, 20}, nullptr},
                                                             {"Label42", ui::no_index, {501, 350, 303, 20}, nullptr},
                                                             {"Label11", ui::no_index, {246, 524, 400, 20}, nullptr},
                                                         });
}

// "Bottom" stands at the form's width, where it shows whole on screen.
TEST_F(single_copy_window_test, the_bottom_margin_caption_shows_whole_at_the_forms_width)
{
    vexa_test::expect_caption_at_form_size(*open_window(), "Label13", {752, 229, 43, 20});
}

// The spine, the register-mark offset and the OPA fields stand at the form's sizes: every
// length the window writes into them, opened in each unit and for each kind of OPA mark,
// and a spine of 10 as typed, show whole there on screen.
TEST_F(single_copy_window_test, the_mark_fields_show_the_lengths_the_window_writes_at_the_forms_size)
{
    const std::vector<vexa_test::form_sized_field> opa_fields = {{"opa_dia", {155, 422, 40, 22}},
                                                                 {"s_margin", {154, 448, 40, 22}},
                                                                 {"t_margin", {155, 473, 40, 22}},
                                                                 {"w_margin", {155, 498, 40, 22}}};
    for (const char* unit : {"mm", "in", "cm", "pt"}) {
        core::pref_unit = unit;
        single_copy* w = open_window();
        vexa_test::expect_form_size_showing_its_text(
            *w, {{"r_offset", {648, 275, 37, 22}}, {"spine", {406, 240, 40, 22}}}, QString("opened in ") + unit);
        vexa_test::expect_form_size_showing_its_text(*w, opa_fields, QString("opened in ") + unit);
        vexa_test::expect_each_opa_kind_at_form_size(*w, opa_fields, unit);
        vexa_test::type_length(*w, "spine", "10");
        vexa_test::expect_form_size_showing_its_text(*w, {{"spine", {406, 240, 40, 22}}}, QString("typed in ") + unit);
        w->close();
    }
}

// Each row starts from a freshly opened window, makes its changes in order (as the user
// or a replayed line would) and checks what the handlers left.
TEST_F(single_copy_window_test, every_control_on_the_tab_stands_clear_of_its_border)
{
    single_copy* w = open_window();
    auto* panel = w->find<ui::tab_panel>("TabPanel1");
    ASSERT_TRUE(panel);
    // The pane's frame is drawn along the panel's edges: a control covers it only where
    // the form places it out to the panel's edge, and never reaches past that.
    const int frame = std::max(2, panel->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1);
    const QRect clear = panel->rect().adjusted(frame, frame, -frame, -frame);
    QStringList on_border;
    for (ui::control* c : w->controls()) {
        if (c->record().parent != "TabPanel1" || !c->widget())
            continue;
        const QRect room = c->record().on_panel_edge ? panel->rect() : clear;
        if (!room.contains(c->widget()->geometry()))
            on_border << c->name();
    }
    EXPECT_EQ(on_border.join(' ').toStdString(), "");
    // The description row stands where the form puts it, out to the panel's edge.
    const struct {
        const char* name;
        QRect place;
    } places[] = {
        {"job_location", {684, 301, 114, 20}},   {"job_desc_size", {805, 299, 40, 22}},
        {"plate_desc", {487, 324, 315, 22}},     {"plate_desc_size", {805, 324, 40, 22}},
        {"PushButton6", {765, 372, 80, 20}},     {"PushButton7", {765, 396, 80, 20}},
    };
    for (const auto& p : places) {
        QWidget* c = w->find<QWidget>(p.name);
        ASSERT_TRUE(c) << p.name;
        EXPECT_EQ(QRect(c->mapTo(w->frame(), QPoint(0, 0)), c->size()), p.place) << p.name;
    }
}

// On the page Tab starts at the sheet width and runs through the sheet, fold and cut-mark
// fields and the grid of copies; the fitting, centring and turning boxes come later, in
// their own order, among the other controls.
TEST_F(single_copy_window_test, tab_runs_from_the_sheet_fields_through_the_grid_of_copies)
{
    single_copy* w = open_window();
    const auto widgets = [w](std::initializer_list<const char*> names) {
        std::vector<QWidget*> found;
        for (const char* name : names)
            found.push_back(w->find<QWidget>(name));
        return found;
    };
    EXPECT_EQ(vexa_test::tab_from(w->find<ui::tab_panel>("TabPanel1")->page(1)), w->field("sh_wd"));
    vexa_test::expect_focus_order(
        widgets({"sh_wd", "sh_ht", "prt_wd", "prt_ht", "bleed", "fold_h", "fold_v", "bleed_length", "bleed_offset",
                 "rows", "columns", "scale_x", "scale_y", "xg", "yg", "left_margin", "bottom_margin"}));
    vexa_test::expect_focus_order(
        widgets({"bottom_margin", "auto_rotate", "equal_margins", "percent", "no_pg", "fit_page", "fit_to_page",
                 "spine", "top_down", "rotate_alternate", "c_hor", "c_ver", "head_to_head"}));
}

TEST_F(single_copy_window_test, interlocks_keep_the_options_consistent)
{
    struct step {
        const char* name;
        std::function<void(single_copy*)> act;
        std::vector<control_state> want;
    };
    const auto tick = [](const char* name, bool on = true) {
        return [=](single_copy* w) { w->box(name)->set_value(on); };
    };
    const auto type = [](std::vector<std::pair<const char*, const char*>> texts) {
        return [=](single_copy* w) {
            for (const auto& [name, text] : texts)
                w->field(name)->set_text(text);
        };
    };
    const step steps[] =
        {
            {"a row count turns Auto Rotate into Rotate",
             type({{"rows", "3"}}),
             {{"auto_rotate", false, "Rotate"}, {"auto", false, {}, false}}},
            {"a blank counts as text", type({{"rows", " "}}), {{"auto_rotate", false, "Rotate"}}},
            {"both counts allow the automatic sheet",
             type({{"rows", "2"}, {"columns", "3"}}),
             {{"auto", false, {}, true}}},
            {"counts emptied again", type({{"rows", "2"}, {"rows", ""}}), {{"auto_rotate", true, "Auto Rotate"}}},
            {"the automatic sheet writes Auto",
             [](single_copy* w) {
        w->field("rows")->set_text("2");
        w->field("columns")->set_text("3");
        w->box("fit_page")->set_value(true);
        w->box("auto")->set_value(true);
             },
             {{"sh_wd", {}, "Auto", false}, {"prt_ht", {}, "Auto", false}, {"fit_page", false}, {"no_pg", {}, ""}}},
            {"unticked, the sheet fields open with Auto still in them",
             [](single_copy* w) {
        w->field("rows")->set_text("2");
        w->field("columns")->set_text("3");
        w->box("auto")->set_value(true);
        w->box("auto")->set_value(false);
             },
             {{"sh_wd", {}, "Auto", true}}},
               {"Fit to one sheet",
                tick("fit_page"),
                {{"no_pg", {}, "1"}, {"Label45", {}, "sheet"}, {"duplex", false}, {"cut_stack", false}}},
               {"Fit to with counts leaves the sheets alone",
                [](single_copy* w) {
        w->field("rows")->set_text("2");
        w->box("fit_page")->set_value(true);
                },
                {{"no_pg", {}, ""}, {"duplex", true}}},
        {"an odd number of sheets",
         type({{"no_pg", "3.9"}}),
         {{"Label45", {}, "sheets"}, {"duplex", false}, {"cut_stack", false}, {"pages_per_stack", {}, "", false}}},
        // The word follows every change of the text; only a positive odd number unticks.
        {"an even number of sheets keeps the ticks", type({{"no_pg", "2"}}),
         {{"Label45", {}, "sheets"}, {"duplex", true}}},
        {"two after one sheet reads sheets", type({{"no_pg", "1"}, {"no_pg", "2"}}), {{"Label45", {}, "sheets"}}},
        {"four after one sheet reads sheets and keeps the ticks cleared by one",
         type({{"no_pg", "1"}, {"no_pg", "4"}}),
         {{"Label45", {}, "sheets"}, {"duplex", false}, {"cut_stack", false}}},
        {"even, nought and no number after three read sheets",
         type({{"no_pg", "3"}, {"no_pg", "4"}, {"no_pg", "0"}, {"no_pg", "x"}, {"no_pg", ""}}),
         {{"Label45", {}, "sheets"}}},
        {"one after three reads sheet", type({{"no_pg", "3"}, {"no_pg", "1"}}), {{"Label45", {}, "sheet"}}},
        {"one point nought unticks but reads sheets", type({{"no_pg", "1.0"}}),
         {{"Label45", {}, "sheets"}, {"duplex", false}, {"cut_stack", false}}},
        {"emptied after one sheet reads sheets", type({{"no_pg", "1"}, {"no_pg", ""}}),
         {{"Label45", {}, "sheets"}}},
        {"minus three after three reads sheets", type({{"no_pg", "3"}, {"no_pg", "-3"}}),
         {{"Label45", {}, "sheets"}}},
        {"minus three reads sheets and unticks nothing", type({{"no_pg", "-3"}}),
         {{"Label45", {}, "sheets"}, {"duplex", true}, {"cut_stack", true}}},
        {"Fit to Page unticks the automatic sheet", tick("fit_to_page"), {{"auto", false}}},
        {"without duplex no flip back",
         [](single_copy* w) {
        w->box("flip_back")->set_value(true);
        w->box("duplex")->set_value(false);
         },
         {{"flip_back", false, {}, false}, {"cut_stack", true, {}, true}}},
        {"duplex again ticks cut and stack",
         [](single_copy* w) {
        w->box("duplex")->set_value(false);
        w->box("cut_stack")->set_value(false);
        w->box("duplex")->set_value(true);
         },
         {{"flip_back", false, {}, true}, {"cut_stack", true, {}, true}, {"pages_per_stack", {}, {}, true}}},
        {"cut and stack off empties the stack size",
         [](single_copy* w) {
        w->field("pages_per_stack")->set_text("4");
        w->box("cut_stack")->set_value(false);
         },
         {{"pages_per_stack", {}, "", false}}},
        {"a manual layout marks every side", type({{"layout", "x"}}), {{"inner", true, {}, false}}},
        {"its layout emptied", type({{"layout", "x"}, {"layout", ""}}), {{"inner", false, {}, true}}},
        {"no cut marks, no inner marks",
         [](single_copy* w) {
        w->box("inner")->set_value(true);
        w->box("cut_marks")->set_value(false);
         },
         {{"inner", false, {}, false}}},
        {"cut marks again only enable inner",
         [](single_copy* w) {
        w->box("cut_marks")->set_value(false);
        w->box("cut_marks")->set_value(true);
         },
         {{"inner", false, {}, true}}},
        {"centring takes the gutters and margins",
         [](single_copy* w) {
        w->field("xg")->set_text("5");
        w->field("left_margin")->set_text("7");
        w->box("c_hor")->set_value(true);
         },
         {{"xg", {}, "", false},
          {"left_margin", {}, "", false},
          {"inner", true},
          {"sheet_centre", true, {}, {}, true},
          {"equal_margins", false}}},
        {"centring off keeps the margins",
         [](single_copy* w) {
        w->box("c_ver")->set_value(true);
        w->field("left_margin")->setEnabled(true);
        w->box("c_ver")->set_value(false);
         },
         {{"left_margin", {}, "", true}, {"inner", false}, {"sheet_centre", false, {}, {}, false}}},
        {"equal margins after centring",
         [](single_copy* w) {
        w->box("c_hor")->set_value(true);
        w->box("equal_margins")->set_value(true);
         },
         {{"c_hor", false}, {"xg", {}, "", true}, {"inner", false}, {"sheet_centre", false, {}, {}, false}}},
        {"centring after equal margins",
         [](single_copy* w) {
        w->box("equal_margins")->set_value(true);
        w->box("c_hor")->set_value(true);
         },
         {{"equal_margins", false}, {"xg", {}, "", true}, {"inner", false}, {"sheet_centre", true, {}, {}, true}}},
        {"Centre Page ticks both, then unticks both",
         [](single_copy* w) {
        w->box("c_hor")->set_value(true);
        w->label("Label47")->on_mouse_down(0, 0);
         },
         {{"c_hor", true}, {"c_ver", true}}},
        {"Centre Page twice",
         [](single_copy* w) {
        w->label("Label47")->on_mouse_down(0, 0);
        w->label("Label47")->on_mouse_down(0, 0);
         },
         {{"c_hor", false}, {"c_ver", false}, {"xg", {}, {}, true}}},
        {"per cent scales", tick("percent"), {{"percent", false}}}, // unticked again below
        {"OPA circle",
         tick("circle"),
         {{"opalabel4", {}, "Circle Dia"}, {"opa_dia", {}, "4.00"}, {"place_template", true, {}, {}, true}}},
        {"OPA rectangles count their marks",
         tick("rect"),
         {{"opalabel1", {}, "Hor."}, {"s_margin", {}, "4.00"}, {"t_margin", {}, "4.00"}, {"opa_dia", {}, "3.00"}}},
        {"L marks replace the circle",
         [](single_copy* w) {
        w->box("circle")->set_value(true);
        w->box("lmark")->set_value(true);
         },
         {{"circle", false},
          {"opalabel3", {}, "Thickness"},
          {"w_margin", {}, "0.80", true},
          {"opa_dia", {}, "20.00"},
          {"place_template", true, {}, {}, true}}},
        {"Toyo defaults", tick("toyo"), {{"s_margin", {}, "5.00"}, {"w_margin", {}, "1.00"}}},
        {"a kind unticked hides Place Template and keeps the values",
         [](single_copy* w) {
        w->box("lmark")->set_value(true);
        w->box("place_template")->set_value(false);
        w->box("lmark")->set_value(false);
         },
         {{"place_template", true, {}, {}, false}, {"opa_dia", {}, "20.00"}, {"opalabel4", {}, "Mark Length"}}},
        {"Switch exchanges widths and heights",
         [](single_copy* w) { w->BevelButton1_Action(); },
         {{"sh_wd", {}, "475.00"}, {"sh_ht", {}, "320.00"}, {"prt_wd", {}, "450.00"}, {"prt_ht", {}, "315.00"}}},
        {"the cut-mark colour follows its menu",
         [](single_copy* w) { core::color_picker::of(w->menu("cut_color_picker"))->set_color("Red"); },
         {{"cut_mark_color", {}, "0 1 1 0"}}},
        {"the job colour follows its menu",
         [](single_copy* w) { core::color_picker::of(w->menu("job_color_picker"))->set_color("Black"); },
         {{"job_color", {}, "0 0 0 1"}}},
        };
    for (const step& s : steps) {
        single_copy* w = open_window();
        s.act(w);
        if (QLatin1String(s.name) == QLatin1String("per cent scales")) {
            EXPECT_EQ(w->unit_label(10)->text(), "%");
            EXPECT_EQ(w->unit_label(4)->text(), "mm");
            w->box("percent")->set_value(false);
            EXPECT_EQ(w->unit_label(10)->text(), "mm");
        } else if (QLatin1String(s.name) == QLatin1String("OPA rectangles count their marks")) {
            EXPECT_EQ(w->unit_label(6)->text(), " ");
        }
        expect_states(w, s.want, s.name);
        w->close();
        flush();
    }
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
}

// The OPA mark boxes and the description labels answer through their own named handlers;
// the colour strip's box and the job text's change are handled and change nothing.
TEST_F(single_copy_window_test, marks_and_descriptions_answer_through_their_named_handlers)
{
    single_copy* w = open_window();
    expect_mark_kinds<single_copy>(w,
                                   {{"circle", &single_copy::circle_Action, "rect", "Side Margin", "3.00", "mm"},
                                    {"lmark", &single_copy::lmark_Action, "circle", "Side Margin", "3.00", "mm"},
                                    {"toyo", &single_copy::toyo_Action, "lmark", "Side Margin", "5.00", "mm"},
                                    {"rect", &single_copy::rect_Action, "toyo", "Hor.", "4.00", " "}},
                                   6);
    expect_description_labels(w, &single_copy::Label39_MouseDown, &single_copy::Label40_MouseDown);
    w->box("top_strip")->set_value(true);
    w->top_strip_Action();
    w->job_desc_TextChange();
    EXPECT_TRUE(w->box("top_strip")->value());
    EXPECT_EQ(w->field("job_desc")->text(), "by the press");
    EXPECT_EQ(w->label("opalabel1")->text(), "Hor.");
}

// "Save Desc." and "Load Desc." answer through their own named handlers, and the
// columns field and the vertical centring box through theirs, the bodies of the rows
// field and of the horizontal centring box; the action button's handlers check the sizes.
TEST_F(single_copy_window_test, the_description_buttons_and_the_paired_controls_answer_through_their_named_handlers)
{
    single_copy* w = open_window();
    expect_description_buttons(w, &single_copy::PushButton6_Action, &single_copy::PushButton7_Action);
    expect_named_handlers<single_copy>(
        w, {columns_row(w),
            {"c_ver", [&](bool second) { w->box("c_ver")->set_value(second); },
             [&] { w->box("c_ver")->on_action = nullptr; }, &single_copy::c_ver_Action,
             [w] { return QString("%1 %2").arg(w->box("inner")->value()).arg(w->box("sheet_centre")->value()); }}});
    // The action button's own handlers ask for the sizes, called by name as by the button.
    w->field("prt_ht")->set_text("0");
    w->action_button_Action();
    w->action_button_DropObject({"a.pdf"});
    EXPECT_EQ(answers.messages(), (QStringList(2, "Please specify Sheet size and Print area")));
    EXPECT_TRUE(answers.texts("open").isEmpty());
}

TEST_F(single_copy_window_test, the_automatic_sheet_needs_both_counts)
{
    single_copy* w = open_window();
    w->field("rows")->set_text("2");
    w->field("columns")->set_text("0");
    w->box("auto")->set_value(true);
    EXPECT_FALSE(w->box("auto")->value());
    EXPECT_EQ(w->field("sh_wd")->text(), "320.00");
    EXPECT_EQ(answers.messages(), QStringList{"Rows and Columns should be more than 0"});

    // Replayed: counts later in the line are found; counts that never stand are told once.
    single_copy* replayed = open_window();
    replayed->read_script_record(toolkit::script_record::parse("auto~1|rows~2|columns~3|"));
    EXPECT_TRUE(replayed->box("auto")->value());
    EXPECT_EQ(answers.messages().size(), 1);
    single_copy* refused = open_window();
    refused->read_script_record(toolkit::script_record::parse("auto~1|rows~2|columns~0|"));
    EXPECT_FALSE(refused->box("auto")->value());
    EXPECT_EQ(answers.messages(),
              QStringList(2, "Rows and Columns should be more than 0"));
}

TEST_F(single_copy_window_test, a_run_is_refused_without_a_usable_sheet)
{
    make_a6("a.pdf", 4);
    struct row {
        std::vector<std::pair<const char*, const char*>> texts;
        bool automatic;
        const char* message;
    };
    const row rows[] = {
        {{{"prt_ht", ""}}, false, "Please specify Sheet size and Print area"},
        {{{"sh_wd", "abc"}}, false, "Please specify Sheet size and Print area"},
        {{{"prt_wd", "320.01"}}, false, "Improper Print area"},
        {{{"prt_ht", "475.01"}}, false, "Improper Print area"},
        {{{"rows", "2"}, {"columns", "2"}, {"sh_wd", ""}, {"prt_wd", ""}}, true, nullptr},
        {{{"rows", "2"}, {"columns", "2"}}, true, "Auto Page Size requires both rows and columns to be specified."},
    };
    for (const row& r : rows) {
        single_copy* w = open_window();
        for (const auto& [name, text] : r.texts)
            w->field(name)->set_text(text);
        if (r.automatic) {
            w->box("auto")->set_value(true);
            ASSERT_TRUE(w->box("auto")->value());
            if (r.message != nullptr)
                w->field("columns")->set_text("0"); // the run reads the count again
        }
        EXPECT_EQ(w->sheet_problem(), r.message ? QString(r.message) : QString()) << r.texts.front().first;
        w->close();
        flush();
    }
    // A print area as large as the sheet passes; the run itself refuses with the message.
    single_copy* w = open_window();
    w->field("prt_wd")->set_text("320");
    w->field("prt_ht")->set_text("475");
    EXPECT_EQ(w->sheet_problem(), QString());
    w->field("prt_ht")->set_text("0");
    core::input_files = {input("a.pdf")};
    w->do_action();
    EXPECT_EQ(answers.messages(), QStringList{"Please specify Sheet size and Print area"});
    EXPECT_FALSE(QFile::exists(input("a_single.pdf")));
    EXPECT_EQ(core::input_files, QStringList{input("a.pdf")});
}

TEST_F(single_copy_window_test, runs_tell_what_they_made)
{
    make_a6("a.pdf", 16);
    make_a6("b.pdf", 16);
    make_a6("c.pdf", 14);
    single_copy* w = open_window();
    sc1_sheet(w);
    // The progress bar never comes into view, during a run no more than after it.
    struct show_count : QObject {
        int shown = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show || e->type() == QEvent::ShowToParent)
                ++shown;
            return false;
        }
    } shows;
    w->progress()->installEventFilter(&shows);
    core::input_files = {input("a.pdf")};
    w->do_action();
    EXPECT_TRUE(QFile::exists(input("a_single.pdf")));
    EXPECT_EQ(shows.shown, 0);
    w->progress()->removeEventFilter(&shows);
    core::input_files = {input("a.pdf"), input("b.pdf")};
    w->do_action();
    // 14 pages ask for 2 blank pages; "No" writes nothing and tells nothing more.
    answers.yes_no_answers.push_back(false);
    core::input_files = {input("c.pdf")};
    w->do_action();
    EXPECT_FALSE(QFile::exists(input("c_single.pdf")));
    // The last file failing: no summary, even though the first was written.
    answers.yes_no_answers.push_back(false);
    core::input_files = {input("b.pdf"), input("c.pdf")};
    w->do_action();
    EXPECT_EQ(answers.messages(),
              (QStringList{"Imposed PDF a_single.pdf created.", "2 files imposed for single copy."}));
    EXPECT_EQ(answers.texts("yes_no"),
              (QStringList{"Add 2 pages at end and proceed ?", "Add 2 pages at end and proceed ?"}));
    EXPECT_EQ(w->action_button()->text(), "Impose Single Copy");
    EXPECT_FALSE(w->progress()->isVisible());
    EXPECT_EQ(w->field("pdf_file")->text(), "");
}

// The writer by its own name, outside a run: the window's settings as they stand, the
// output beside the input, or with a stack size the folder and its count of stack files.
TEST_F(single_copy_window_test, the_writer_is_reached_by_its_name)
{
    make_a6("x.pdf", 12);
    single_copy* w = open_window();
    sc1_sheet(w);
    w->box("duplex")->set_value(false);
    w->pdf_in = input("x.pdf");
    ASSERT_TRUE(w->write_pdf());
    EXPECT_EQ(w->pdf_out, input("x_single.pdf"));
    EXPECT_EQ(nup_test::read_back(data / "x_single.pdf").count, 3);
    EXPECT_EQ(w->nf, "");
    EXPECT_EQ(w->file_count, 1);
    // The page table: a filler, then page i at index i, as shown.
    std::vector<int> pages{0};
    for (int i = 1; i <= 12; ++i)
        pages.push_back(i);
    EXPECT_EQ(w->p_p, pages);
    ASSERT_EQ(w->p_w.size(), 13U);
    ASSERT_EQ(w->p_h.size(), 13U);
    ASSERT_EQ(w->p_r.size(), 13U);
    EXPECT_DOUBLE_EQ(w->p_w[0], 0.0);
    EXPECT_NEAR(w->p_w[12], 297.64, 0.01);
    EXPECT_NEAR(w->p_h[12], 419.53, 0.01);
    EXPECT_DOUBLE_EQ(w->p_r[12], 0.0);
    w->field("pages_per_stack")->set_text("2");
    ASSERT_TRUE(w->write_pdf());
    EXPECT_EQ(w->nf, input("Variable Pages from x"));
    EXPECT_EQ(w->file_count, 2);
    EXPECT_EQ(w->pdf_out, QDir(input("Variable Pages from x")).filePath("x_2.pdf"));
    w->field("pages_per_stack")->set_text("");
    ASSERT_TRUE(w->write_pdf());
    EXPECT_EQ(w->nf, "") << "each call names its own folder, or none";
}

TEST_F(single_copy_window_test, a_run_by_hand_tells_of_copies_under_the_side_lay_marks)
{
    // An automatic sheet hugs its two copies a side: the gauges, 4 mm in, lie over both
    // on the front and on the back.
    make_a6("a.pdf", 4);
    single_copy* w = open_window();
    w->field("columns")->set_text("2");
    w->field("rows")->set_text("1");
    w->box("auto")->set_value(true);
    w->box("side_lay")->set_value(true);
    core::input_files = {input("a.pdf")};
    w->do_action();
    EXPECT_TRUE(QFile::exists(input("a_single.pdf")));
    EXPECT_EQ(answers.messages(),
              (QStringList{"The side-lay marks lie over 4 copies", "Imposed PDF a_single.pdf created."}));
}

TEST_F(single_copy_window_test, a_run_by_hand_tells_of_opa_marks_and_colour_boxes_over_its_copies)
{
    const struct {
        const char* name;
        int pages;
        std::function<void(single_copy*)> set;
        QStringList told;
    } cases[] = {
        // Circle marks in the corners of an automatic sheet that hugs two by two copies:
        // the four copies of the front and the four of the back lie under them.
        {"OPA marks", 8,
         [](single_copy* w) {
             w->field("columns")->set_text("2");
             w->field("rows")->set_text("2");
             w->box("auto")->set_value(true);
             w->box("circle")->set_value(true);
         },
         {"The OPA marks lie over 8 copies"}},
        // A plate line with no plate chosen on a sheet for one copy a side, the copy 3 mm
        // above the sheet's foot: the boxes are left out, and the line stands off the page.
        {"colour boxes", 2,
         [](single_copy* w) {
             w->field("sh_wd")->set_text("110");
             w->field("sh_ht")->set_text("160");
             w->field("prt_wd")->set_text("108");
             w->field("prt_ht")->set_text("155");
             w->field("bottom_margin")->set_text("3");
             w->field("plate_desc")->set_text("PLATE");
         },
         {"The colour patches are left out where they would cover pages at the sheet's foot: choose a plate, or a "
          "larger bottom margin.",
          "The plate description does not print on 2 sheets: it stands below the sheet, off the page. Choose a plate "
          "with room below the sheet."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_a6("a.pdf", c.pages);
        single_copy* w = open_window();
        c.set(w);
        core::input_files = {input("a.pdf")};
        const qsizetype before = answers.messages().size();
        w->do_action();
        EXPECT_TRUE(QFile::exists(input("a_single.pdf")));
        EXPECT_EQ(answers.messages().mid(before), c.told + QStringList{"Imposed PDF a_single.pdf created."});
        QFile::remove(input("a_single.pdf"));
        w->close();
        flush();
    }
}

TEST_F(single_copy_window_test, a_stack_size_writes_a_folder_of_stack_files)
{
    make_a6("x.pdf", 12);
    single_copy* w = open_window();
    sc1_sheet(w);
    w->box("duplex")->set_value(false);
    w->field("pages_per_stack")->set_text("2");
    core::input_files = {input("x.pdf")};
    w->do_action();
    EXPECT_EQ(answers.messages(), QStringList{"Folder Variable Pages from x created with 2 PDFs."});
    const QDir folder(input("Variable Pages from x"));
    EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{"x_1.pdf", "x_2.pdf"}));
}

// By hand, a stack folder that cannot be deleted is told twice, the item that resisted and
// then the folder, and nothing is written.
TEST_F(single_copy_window_test, a_stack_folder_that_cannot_be_deleted_is_told)
{
    make_a6("x.pdf", 12);
    const QString folder = input("Variable Pages from x");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string locked = (QDir(folder).filePath("locked.txt")).toStdString();
    std::ofstream(locked) << "mine";
    if (vexa_test::run_command({"chattr", "+i", locked}).exit_code != 0)
        GTEST_SKIP() << "no file can be made undeletable here";
    struct unlock {
        std::string path;
        ~unlock() { vexa_test::run_command({"chattr", "-i", path}); }
    } unlocking{locked};
    single_copy* w = open_window();
    sc1_sheet(w);
    w->box("duplex")->set_value(false);
    w->field("pages_per_stack")->set_text("2");
    answers.yes_no_answers.push_back(true);
    core::input_files = {input("x.pdf")};
    w->do_action();
    EXPECT_EQ(answers.messages(), (QStringList{"Aborting process. Unable to delete locked.txt",
                                               "Unable to delete " + QDir::toNativeSeparators(folder)}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"locked.txt"});
}

// A replayed step whose stack folder is there asks before it replaces it, as by hand:
// "No" ends the step and leaves the folder as it was, "Yes" writes the stack files.
TEST_F(single_copy_window_test, a_replayed_step_asks_before_it_replaces_its_stack_folder)
{
    make_a6("x.pdf", 12);
    single_copy* w = open_window();
    sc1_sheet(w);
    w->box("duplex")->set_value(false);
    w->field("pages_per_stack")->set_text("2");
    toolkit::script_record record;
    w->write_script_record(record);
    const QString folder = input("Variable Pages from x");
    ASSERT_TRUE(QDir().mkpath(folder));

    vexa_test::temp_dir home;
    QFile script(input("stacks.sts"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("single_copy\r\n" + record.line() + "\r\n").toUtf8());
    script.close();
    const std::string data_env = "XDG_DATA_HOME=" + (home / "data").string(), home_env = "HOME=" + home.path().string();
    const std::string question = "question: Over write " + QDir::toNativeSeparators(folder).toStdString() + " ?";
    for (const bool yes : {false, true}) {
        std::vector<std::string> argv{"env", data_env, home_env, RUN_SCRIPT};
        if (yes)
            argv.push_back("--yes");
        argv.push_back(input("stacks.sts").toStdString());
        argv.push_back(input("x.pdf").toStdString());
        const auto r = vexa_test::run_command(argv);
        EXPECT_NE(r.output.find(question + (yes ? " Yes" : " No")), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("already exists"), std::string::npos) << r.output;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files),
                  yes ? (QStringList{"x_1.pdf", "x_2.pdf"}) : QStringList{})
            << r.output;
    }
}

TEST_F(single_copy_window_test, its_record_holds_67_items_and_a_fresh_window_reads_it_back)
{
    core::plate_names = {"Big"};
    core::plate_settings = {
        preset("Big", {"pref_unit", "mm", "pl_wd", "400", "pl_ht", "300", "pl_o", "40", "pl_g", "10"})};
    single_copy* w = open_window();
    sc1_sheet(w);
    w->menu("plate_names")->set_list_index(1);
    w->field("plate_desc")->set_text("PLATE [page] | ~");
    w->field("job_desc")->set_text("JOB [pagefb]");
    w->menu("repeat")->set_list_index(3);
    w->box("c_hor")->set_value(true);
    w->box("rect")->set_value(true);
    w->field("s_margin")->set_text("6");
    w->field("rows")->set_text("2");
    w->field("columns")->set_text("2");
    w->box("auto")->set_value(true);
    w->box("duplex")->set_value(false);
    w->field("pages_per_stack")->set_text("3");
    w->field("no_pg")->set_text("4");
    w->box("fit_page")->set_value(true); // with counts, the sheet count stays as typed
    w->field("layout")->set_text("manual");
    core::color_picker::of(w->menu("job_color_picker"))->set_color("Cyan");
    toolkit::script_record record;
    w->write_script_record(record);
    const QList<toolkit::record_item>& items = record.items();
    ASSERT_EQ(items.size(), 67);
    EXPECT_EQ(items.front().key, "plate_names");
    // "Cut & Stack" stands before its stack size, so a replay clears or opens the field
    // before it puts the recorded size back.
    EXPECT_EQ(items[24].key, "cut_stack");
    EXPECT_EQ(items[25].key, "pages_per_stack");
    EXPECT_EQ(items[47].key, "duplex");
    EXPECT_EQ(items[48].key, "cut_marks");
    EXPECT_EQ(items.back().key, "layout");
    EXPECT_EQ(record.value("sh_wd"), "Auto");
    EXPECT_EQ(record.value("bleed_length"), "1.00mm");
    EXPECT_TRUE(record.line(w->tool().record_end).endsWith("|")) << record.line().toStdString();

    single_copy* again = open_window();
    again->read_script_record(toolkit::script_record::parse(record.line()));
    // Every setting comes back but the manual layout, which a replay does not read.
    imposition::single_copy_form recorded = w->form();
    recorded.layout.clear();
    EXPECT_TRUE(again->form() == recorded);
    EXPECT_EQ(again->field("layout")->text(), "");
    again->read_script_record(toolkit::script_record::parse("LAYOUT~manual|"));
    EXPECT_EQ(again->field("layout")->text(), "");
    for (const char* name : {"auto", "c_hor", "rect", "fit_page", "inner", "sheet_centre", "side_lay"})
        EXPECT_EQ(again->box(name)->value(), w->box(name)->value()) << name;
    EXPECT_EQ(again->field("plate_desc")->text(), "PLATE [page] | ~");
    EXPECT_EQ(again->field("pages_per_stack")->text(), "3");
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();

    // A headless step reads the same settings.
    imposition::single_copy_form headless;
    headless.unit = core::pref_unit;
    toolkit::settings_from_record(imposition::single_copy_table(), toolkit::script_record::parse(record.line()),
                                  headless, headless.unit);
    imposition::single_copy_form shown = w->form();
    headless.default_font = shown.default_font;
    headless.tolerance = shown.tolerance;
    headless.pl_x = shown.pl_x;
    headless.pl_y = shown.pl_y;
    headless.pl_o = shown.pl_o;
    headless.pl_g = shown.pl_g;
    EXPECT_TRUE(headless == shown);
}

// Rectangle counts are no lengths: a step recorded in millimetres and replayed in inches
// draws as many marks.
TEST_F(single_copy_window_test, rectangle_counts_are_recorded_without_a_unit)
{
    single_copy* w = open_window();
    w->box("rect")->set_value(true);
    w->field("s_margin")->set_text("6");
    toolkit::script_record record;
    w->write_script_record(record);
    EXPECT_EQ(record.value("s_margin"), "6");
    EXPECT_EQ(record.value("t_margin"), "4.00");
    EXPECT_EQ(record.value("opa_dia"), "3.00mm");
    core::pref_unit = "in";
    single_copy* again = open_window();
    again->read_script_record(toolkit::script_record::parse(record.line()));
    const imposition::single_copy_settings s = imposition::writer_settings(again->form(), true);
    EXPECT_EQ(s.opa_across, 6);
    EXPECT_EQ(s.opa_up, 4);
}

TEST_F(single_copy_window_test, a_unit_switch_keeps_every_length_its_size)
{
    // The menu's handler has the window's own member do the switch.
    static_assert(std::is_same_v<decltype(&single_copy::load_units), void (single_copy::*)()>);
    core::plate_names = {"Big"};
    core::plate_settings = {preset("Big", {"pref_unit", "mm", "pl_wd", "320", "pl_ht", "450"})};
    single_copy* w = open_window();
    w->menu("plate_names")->set_list_index(1);
    w->field("bleed_offset")->set_text("-1");
    w->field("xg")->set_text("5,8");
    w->box("percent")->set_value(true);
    const imposition::single_copy_settings before = imposition::writer_settings(w->form(), false);
    w->menu("unit")->set_list_index(2); // "in"
    EXPECT_EQ(w->menu("unit")->list_index(), 0) << "the menu rests on its prompt";
    EXPECT_EQ(core::pref_unit, "in");
    expect_states(w,
                  {{"sh_wd", {}, "12.60"},
                   {"bleed_offset", {}, "-0.04"},
                   {"left_margin", {}, ""},
                   {"xg", {}, "0.20,0.31"},
                   {"r_offset", {}, "0.12"}},
                  "in");
    // Every unit label shows the new unit, the one beside the scales (which read "%")
    // as well.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(w->unit_label(i)->text(), "in") << i;
    const imposition::single_copy_settings after = imposition::writer_settings(w->form(), false);
    EXPECT_NEAR(after.geometry.sheet_w, before.geometry.sheet_w, 0.5);
    EXPECT_NEAR(after.pl_y, before.pl_y, 0.5);
    EXPECT_NEAR(after.r_offset, before.r_offset, 0.5);
    EXPECT_NEAR(after.geometry.xg[1], before.geometry.xg[1], 0.5);
    // The plate is held to two decimals of each unit, as the sheet fields are: after the
    // switch back it is as large as the sheet that was as large as it.
    const std::pair<const char*, std::array<double, 2>> plates[] = {{"in", {12.6, 17.72}}, {"mm", {320.04, 450.09}}};
    for (const auto& [unit, size] : plates) {
        w->menu("unit")->set_list_index(unit == std::string_view("in") ? 2 : 1);
        EXPECT_DOUBLE_EQ(w->form().pl_x, size[0]) << unit;
        EXPECT_DOUBLE_EQ(w->form().pl_y, size[1]) << unit;
    }
    EXPECT_EQ(w->field("sh_wd")->text(), "320.04");
}

TEST_F(single_copy_window_test, the_single_copy_button_and_a_script_step_open_the_window)
{
    imposition::register_single_copy_tool();
    EXPECT_TRUE(start::has_tool_button("single_copy"));
    ASSERT_TRUE(toolkit::has_tool("single_copy"));
    toolkit::tool_window* w = toolkit::open_tool_window("single_copy");
    keep(w);
    ASSERT_NE(dynamic_cast<single_copy*>(w), nullptr);
    EXPECT_TRUE(w->is_open());

    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* help = dialogs::open_help_window("help_single")) {
            title = help->frame()->windowTitle();
            help->close();
        }
    });
    w->help_button_Action(); // returns when the help window has closed
    EXPECT_EQ(title, "SINGLE COPY - Help");
    EXPECT_EQ(dialogs::help_for_tool("single_copy")->name, "help_single");
    EXPECT_EQ(dialogs::help_for_tool("gang")->name, "help_single");
}

// A step recorded from the window, replayed through the script runner, draws the same
// sheets pixel for pixel as the window's own run.
TEST_F(single_copy_window_test, a_recorded_step_replays_to_the_same_pixels)
{
    core::default_font = QString::fromStdString(engine::default_font_family()); // as start-up chooses it
    make_a6("book.pdf", 8);
    single_copy* w = open_window();
    sc1_sheet(w);
    w->field("rows")->set_text("2");
    w->field("columns")->set_text("2");
    w->field("yg")->set_text("3");
    w->box("inner")->set_value(true);
    w->box("r_mark")->set_value(true);
    w->box("top_strip")->set_value(true);
    w->box("circle")->set_value(true);
    w->box("flip_back")->set_value(true);
    w->field("job_desc")->set_text("[filename] [pagefb] [pageof]");
    core::color_picker::of(w->menu("job_color_picker"))->set_color("Cyan");
    core::color_picker::of(w->menu("cut_color_picker"))->set_color("Red");
    toolkit::script_record record;
    w->write_script_record(record);
    ASSERT_EQ(record.items().size(), 67);

    core::input_files = {input("book.pdf")};
    w->do_action();
    ASSERT_EQ(answers.messages(), QStringList{"Imposed PDF book_single.pdf created."});
    const QString by_hand = input("by_hand.pdf");
    ASSERT_TRUE(QFile::rename(input("book_single.pdf"), by_hand));

    vexa_test::temp_dir home;
    QFile script(input("single.sts"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("single_copy\r\n" + record.line() + "\r\n").toUtf8());
    script.close();
    const std::string data_env = "XDG_DATA_HOME=" + (home / "data").string(), home_env = "HOME=" + home.path().string();
    const auto r = vexa_test::run_command(
        {"env", data_env, home_env, RUN_SCRIPT, input("single.sts").toStdString(), input("book.pdf").toStdString()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "output: " + input("book_single.pdf").toStdString() + "\n");
    const QString replayed = input("book_single.pdf");
    ASSERT_TRUE(QFile::exists(replayed)) << r.output;
    EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", replayed.toStdString()}).exit_code, 0);
    QDir().mkpath(input("a"));
    QDir().mkpath(input("b"));
    const std::string want = tools_test::render(by_hand, input("a/page"));
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(want == tools_test::render(replayed, input("b/page"))) << "the replay draws the same pixels";
}

TEST_F(single_copy_window_test, a_run_fitted_to_sheets_shows_the_scale_it_used)
{
    make_a6("a.pdf", 16);
    single_copy* w = open_window();
    sc1_sheet(w);
    w->box("fit_page")->set_value(true);
    EXPECT_FALSE(w->box("duplex")->value()) << "one sheet has no back";
    w->field("no_pg")->set_text("2"); // two sheets, both sides: 4 pages a side
    w->box("duplex")->set_value(true);
    core::input_files = {input("a.pdf")};
    w->do_action();
    ASSERT_EQ(answers.messages(), QStringList{"Imposed PDF a_single.pdf created."});
    EXPECT_TRUE(w->box("percent")->value());
    EXPECT_EQ(w->unit_label(10)->text(), "%");
    const int percent = w->field("scale_x")->text().toInt();
    EXPECT_GT(percent, 0);
    const imposition::single_copy_grid grid = imposition::plan_grid(
        a6_w, a6_h, 16, imposition::writer_settings(w->form(), false).geometry);
    ASSERT_TRUE(grid.written_percent.has_value());
    EXPECT_EQ(percent, *grid.written_percent) << "the scale the plan chose for four pages a side";
    EXPECT_EQ(nup_test::read_back(data / "a_single.pdf").count, 4);
}

TEST_F(single_copy_window_test, the_scale_a_sheet_count_chose_stays_shown_when_a_later_check_stops_the_run)
{
    // 15 pages on 2 sheets, both sides: the scale is chosen, then the blank cells of
    // Repeat Off are declined, or Page Wise refuses a job larger than one sheet.
    make_a6("a.pdf", 15);
    // The repeat menu's row, and what is told ("": the question answered No).
    const std::pair<int, QString> rows[] = {{0, ""}, {2, "Invalid Repeat option"}};
    for (const auto& [repeat, told_now] : rows) {
        SCOPED_TRACE(repeat);
        const qsizetype told = answers.messages().size();
        single_copy* w = open_window();
        sc1_sheet(w);
        w->field("scale_x")->set_text("");
        w->box("percent")->set_value(false);
        w->box("fit_page")->set_value(true);
        w->field("no_pg")->set_text("2");
        w->box("duplex")->set_value(true);
        w->menu("repeat")->set_list_index(repeat);
        if (told_now.isEmpty())
            answers.yes_no_answers.push_back(false);
        core::input_files = {input("a.pdf")};
        w->do_action();
        EXPECT_EQ(answers.messages().mid(told), told_now.isEmpty() ? QStringList() : QStringList{told_now});
        EXPECT_FALSE(QFile::exists(input("a_single.pdf")));
        const imposition::single_copy_grid grid = imposition::plan_grid(
            a6_w, a6_h, 15, imposition::writer_settings(w->form(), false).geometry);
        ASSERT_TRUE(grid.written_percent.has_value());
        EXPECT_EQ(w->field("scale_x")->text(), QString::number(*grid.written_percent));
        EXPECT_TRUE(w->box("percent")->value());
        w->close();
    }
}

TEST_F(single_copy_window_test, a_plate_preset_sets_only_what_its_lines_give)
{
    use_partial_plate_presets();
    expect_partial_plate_presets_kept(open_window(), [](single_copy* w) { return w->form(); });
}

TEST_F(single_copy_window_test, presets_fill_the_sheet_and_a_plate_switches_its_marks)
{
    core::sheet_names = {"A", "B"};
    core::sheet_settings = {preset("A", {"pref_unit", "in", "sh_wd", "12.6", "sh_ht", "18", "prt_wd", "12", "prt_ht",
                                         "17", "left_margin", "", "cut_mark_color", "Red"}),
                            preset("B", {"sh_wd", "320", "sh_ht", "450", "prt_wd", "300", "prt_ht", "440"})};
    core::plate_names = {"Big"};
    core::plate_settings = {
        preset("Big", {"pref_unit", "mm", "pl_wd", "520", "pl_ht", "400", "pl_o", "40", "pl_g", "10"})};
    single_copy* w = open_window();
    EXPECT_EQ(w->menu("set_names")->text(), "A");
    expect_states(w,
                  {{"sh_wd", {}, "320.04"},
                   {"prt_ht", {}, "431.80"},
                   {"cut_mark_color", {}, "0 1 1 0"},
                   {"auto", false, {}, false}},
                  "preset A");
    w->field("rows")->set_text("2");
    w->menu("set_names")->set_list_index(2);
    expect_states(w, {{"sh_wd", {}, "320.00"}, {"prt_wd", {}, "300.00"}, {"rows", {}, ""}}, "preset B");
    w->menu("set_names")->set_list_index(0);
    expect_states(w, {{"prt_wd", {}, "315.00"}, {"auto", false, {}, true}}, "Custom");

    w->menu("plate_names")->set_list_index(1);
    expect_states(w,
                  {{"plate_label", {}, "520.00x400.00"},
                   {"r_mark", true},
                   {"side_lay", true, {}, true},
                   {"sheet_outline", true, {}, true},
                   {"align_gripper", true, {}, true},
                   {"plate_desc", {}, {}, true}},
                  "plate");
    EXPECT_EQ(w->form().pl_g, 10);
    w->field("plate_desc")->set_text("P");
    w->menu("plate_names")->set_list_index(0);
    expect_states(w,
                  {{"plate_label", {}, ""},
                   {"plate_desc", {}, "", false},
                   {"r_mark", true},
                   {"side_lay", false, {}, false},
                   {"align_gripper", false, {}, false},
                   {"auto_rotate", true, {}, true}},
                  "no plate");
}

// The pickers open on "None": a sheet preset that names no colour leaves the colour texts
// at "None", as their pickers show.
TEST_F(single_copy_window_test, colour_texts_follow_their_pickers_from_the_opening)
{
    core::sheet_names = {"A"};
    core::sheet_settings = {preset("A", {"sh_wd", "320", "sh_ht", "450", "prt_wd", "300", "prt_ht", "440"})};
    single_copy* w = open_window();
    EXPECT_EQ(w->menu("cut_color_picker")->text(), "None");
    expect_states(w, {{"cut_mark_color", {}, "None"}, {"job_color", {}, "None"}}, "opened on preset A");
}

// Of presets "A4" and "a4" each row loads its own; "custom" and "none" are presets too.
TEST_F(single_copy_window_test, preset_names_and_keys_match_with_their_letter_case)
{
    core::sheet_names = {"A4", "a4", "custom"};
    core::sheet_settings = {preset("A4", {"sh_wd", "210", "sh_ht", "297"}),
                            preset("a4", {"sh_wd", "300", "sh_ht", "400", "SH_HT", "999"}),
                            preset("custom", {"sh_wd", "100", "sh_ht", "200"})};
    use_letter_case_plate_presets();
    single_copy* w = open_window();
    const struct {
        const char* menu;
        int row;
        std::vector<control_state> expected;
    } cases[] = {
        {"set_names", 2, {{"sh_wd", {}, "300.00"}, {"sh_ht", {}, "400.00"}}},
        {"set_names", 1, {{"sh_wd", {}, "210.00"}, {"sh_ht", {}, "297.00"}}},
        {"set_names", 3, {{"sh_wd", {}, "100.00"}, {"sh_ht", {}, "200.00"}, {"auto", false, {}, false}}},
        {"plate_names", 2, {{"plate_label", {}, "300.00x400.00"}}},
        {"plate_names", 1, {{"plate_label", {}, "700.00x1000.00"}}},
        {"plate_names", 3, {{"plate_label", {}, "100.00x200.00"}, {"side_lay", true, {}, true}}},
    };
    for (const auto& c : cases) {
        w->menu(c.menu)->set_list_index(c.row);
        expect_states(w, c.expected, w->menu(c.menu)->text().toStdString());
    }
    EXPECT_EQ(w->form().pl_y, 200);
    // "Load Desc." fills the plate line too, as for any plate.
    QFile saved(core::plate_desc_file);
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("J|P");
    saved.close();
    w->push_button("PushButton7")->push();
    expect_states(w, {{"job_desc", {}, "J"}, {"plate_desc", {}, "P"}}, "loaded on plate none");

    // A replay reads the plate finer, but its label shows two decimals all the same.
    core::plate_settings[0] = preset("B1", {"pref_unit", "in", "pl_wd", "28.1", "pl_ht", "40.3"});
    core::pref_unit = "cm";
    core::script_mode = "r";
    w->menu("plate_names")->set_list_index(1);
    core::script_mode.clear();
    expect_states(w, {{"plate_label", {}, "71.37x102.36"}}, "B1 replayed");
}

TEST_F(single_copy_window_test, recording_hands_outputs_on_and_writes_one_step)
{
    make_a6("a.pdf", 16);
    make_a6("b.pdf", 16);
    const QString script = input("rec.sts");
    core::script_file_out = core::text_file_stream::open_write(script);
    core::script_mode = "n";
    single_copy* w = open_window();
    sc1_sheet(w);
    core::input_files = {input("a.pdf"), input("b.pdf")};
    w->do_action();
    EXPECT_EQ(core::input_files, (QStringList{input("a_single.pdf"), input("b_single.pdf")}));
    EXPECT_EQ(answers.messages(), QStringList{"2 files imposed for single copy."});
    ASSERT_TRUE(core::script_file_out->close());
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "single_copy");
    EXPECT_TRUE(lines[1].startsWith("plate_names~0|set_names~0|unit~0|auto~0|sh_wd~220mm|")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("|align_gripper~0|layout~|")) << lines[1].toStdString();
    EXPECT_EQ(lines[1].count('|'), 67);
}

// A click or a drop asks for the sheet and print sizes only; the other sheet checks come
// once the files are chosen. A drop that is refused still ends the drag's colour.
TEST_F(single_copy_window_test, a_click_or_a_drop_asks_only_for_the_sizes)
{
    make_a6("a.pdf", 4);
    single_copy* w = open_window();
    EXPECT_EQ(core::pdf_delimiters, core::pdf_delimiter_text());

    // No print height: the drop is refused, and the caption is black again.
    w->field("prt_ht")->set_text("0");
    EXPECT_FALSE(w->action_button_DragEnter({input("a.pdf")}));
    EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(0, 255, 0));
    w->action_button()->on_drop_object({input("a.pdf")});
    EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    EXPECT_EQ(answers.messages(), QStringList{"Please specify Sheet size and Print area"});
    EXPECT_TRUE(answers.texts("open").isEmpty());

    // A print area wider than the sheet: the click opens the dialog, and the run refuses
    // the chosen file.
    w->field("prt_ht")->set_text("450");
    w->field("prt_wd")->set_text("330");
    core::input_files.clear();
    answers.open_answers.push_back({input("a.pdf")});
    w->action_button()->push();
    EXPECT_EQ(answers.texts("open"), QStringList{"Select PDF files to be imposed for Single Copy"});
    EXPECT_EQ(answers.messages(), (QStringList{"Please specify Sheet size and Print area", "Improper Print area"}));
    EXPECT_FALSE(QFile::exists(input("a_single.pdf")));
}

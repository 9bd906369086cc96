/*
 * Drives the n-up window through its controls and handlers and reads back the texts, ticks,
 * visibility and enabled states they leave. Presets and the preferred unit go into core globals
 * before a window opens, because it fills itself from them while opening; later changes go through
 * the controls. Handlers raise one another, so the checks look at end states and the order of the
 * steps within a test matters. Messages and file dialogs are caught by the fixture's `answers`,
 * where a dialog's reply must be queued before the press that opens it.
 */
#include "ups_test_util.h"

#include "common/screenshots.h"
#include "common/widened_controls.h"
#include <QFile>

#include "core/color_pickers.h"
#include "dialogs/defaults_file.h"
#include "start/tool_grid.h"

using imposition::ups;
using ups_test::ups_window_test;

namespace {

// Gives the text exactly as shown, so the comparisons pin the decimals too: "320.00" and "320" are
// different results.
QString text_of(ups* w, const char* name)
{
    return w->field(name)->text();
}

} // namespace

TEST_F(ups_window_test, is_laid_out_as_its_table_and_opens_in_its_start_state)
{
    ups* w = open_ups();
    EXPECT_TRUE(w->build_problems().isEmpty()) << w->build_problems().join('\n').toStdString();
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    vexa_test::save_screenshot(w->frame(), "ups_window");
    EXPECT_EQ(w->frame()->windowTitle(), "MULTIPLE COPIES");
    EXPECT_EQ(w->label("copyright_label")->text(), "(c) notice");
    // With no presets set, both menus stand on their built-in row 0. When sheet presets exist the
    // window opens on the first of them instead.
    EXPECT_EQ(w->set_names()->text(), "Custom");
    EXPECT_EQ(w->plate_names()->text(), "None");
    // These start values also appear in the record test's expected line, so a changed default has
    // to be changed in both places.
    EXPECT_EQ(text_of(w, "sh_wd"), "320.00");
    EXPECT_EQ(text_of(w, "sh_ht"), "475.00");
    EXPECT_EQ(text_of(w, "prt_wd"), "310.00");
    EXPECT_EQ(text_of(w, "prt_ht"), "450.00");
    EXPECT_EQ(text_of(w, "bleed_length"), "1.00");
    EXPECT_EQ(text_of(w, "cut_mark_color"), "0 0 0 1");
    EXPECT_EQ(w->menu("cut_color_picker")->text(), "Black");
    EXPECT_EQ(w->menu("job_color_picker")->text(), "None");
    EXPECT_EQ(text_of(w, "job_color"), "None");
    EXPECT_EQ(w->menu("job_color_picker")->row_count(), 14);
    const std::pair<const char*, const char*> lengths[] = {
        {"r_offset", "3.00"}, {"opa_dia", "4.00"}, {"s_margin", "3.00"}, {"t_margin", "12.50"}, {"w_margin", "2.00"}};
    for (const auto& [name, value] : lengths)
        EXPECT_EQ(text_of(w, name), value) << name;
    for (const char* empty : {"rows", "columns", "xg", "yg", "left_margin", "bottom_margin", "cg"})
        EXPECT_EQ(text_of(w, empty), "") << empty;
    for (const char* on : {"place_template", "duplex", "auto_rotate", "cut_marks"})
        EXPECT_TRUE(w->box(on)->value()) << on;
    for (const char* off : {"r_mark", "circle", "rect", "lmark", "toyo", "mixed", "side_lay", "sheet_outline",
                            "align_gripper", "fill_blanks"})
        EXPECT_FALSE(w->box(off)->value()) << off;
    // A hidden control still holds its value: cut_mark_color is read above, and the unit menu is
    // worked by other tests while out of sight.
    for (const char* hidden : {"sheet_centre", "fill_blanks", "cg", "cg_label", "progress", "script_button", "unit",
                               "Label2", "cut_mark_color", "job_color"})
        EXPECT_FALSE(w->find(hidden)->widget()->isVisible()) << hidden;
    EXPECT_FALSE(w->plate_desc()->isEnabled());
    // The box starts enabled although rows and columns are empty. Typing into a count is what
    // makes the window decide again, and one count alone then disables it.
    EXPECT_TRUE(w->auto_()->isEnabled());
    EXPECT_EQ(w->box("turn")->text(), "Work && Turn"); // shown with one ampersand
    // The unit labels share one name and are told apart by index. Index 11 is the last, so asking
    // for 12 gives null.
    EXPECT_EQ(w->unit_label(11)->text(), "mm");
    EXPECT_EQ(w->unit_label(12), nullptr);
}

// The few controls that stand wider than the form's size, each by just what its caption
// or longest value needs at the form's fonts; the unit labels after the OPA fields and
// the side register offset stay at the form's places.
// Every control of the form is reached through an accessor of its own name, each the
// control of that name.
TEST_F(ups_window_test, the_controls_have_accessors_of_their_names)
{
    ups* w = open_ups();
    nup_test::expect_named_controls({
        {w->flexible_height(), "flexible_height"}, {w->c_hor(), "c_hor"},
        {w->c_ver(), "c_ver"},                     {w->equal_margins(), "equal_margins"},
        {w->fit_page(), "fit_page"},               {w->percent(), "percent"},
        {w->sheet_centre(), "sheet_centre"},       {w->sheet_outline(), "sheet_outline"},
        {w->side_lay(), "side_lay"},               {w->align_gripper(), "align_gripper"},
        {w->r_mark(), "r_mark"},                   {w->top_strip(), "top_strip"},
        {w->flip_back(), "flip_back"},             {w->head(), "head"},
        {w->rotate_alternate(), "rotate_alternate"}, {w->mixed(), "mixed"},
        {w->duplex(), "duplex"},                   {w->auto_rotate(), "auto_rotate"},
        {w->cut_marks(), "cut_marks"},             {w->turn(), "turn"},
        {w->tumble(), "tumble"},                   {w->fill_blanks(), "fill_blanks"},
        {w->toyo(), "toyo"},                       {w->rect(), "rect"},
        {w->lmark(), "lmark"},                     {w->circle(), "circle"},
        {w->place_template(), "place_template"},   {w->bleed(), "bleed"},
        {w->bleed_length(), "bleed_length"},       {w->bleed_offset(), "bleed_offset"},
        {w->scale_x(), "scale_x"},                 {w->scale_y(), "scale_y"},
        {w->xg(), "xg"},                           {w->yg(), "yg"},
        {w->left_margin(), "left_margin"},         {w->bottom_margin(), "bottom_margin"},
        {w->job_color(), "job_color"},             {w->cut_mark_color(), "cut_mark_color"},
        {w->r_offset(), "r_offset"},               {w->job_desc_size(), "job_desc_size"},
        {w->plate_desc_size(), "plate_desc_size"}, {w->cg(), "cg"},
        {w->cut_color_picker(), "cut_color_picker"}, {w->job_color_picker(), "job_color_picker"},
        {w->job_location(), "job_location"},       {w->cg_label(), "cg_label"},
        {w->BevelButton1(), "BevelButton1"},
        // The rest of the form, labels, buttons, the tab and the timer included.
        {w->help_button(), "help_button"},
        {w->copyright_label(), "copyright_label"},
        {w->Timer1(), "Timer1"},
        {w->script_button(), "script_button"},
        {w->TabPanel1(), "TabPanel1"},
        {w->Label1(), "Label1"},
        {w->Label11(), "Label11"},
        {w->Label12(), "Label12"},
        {w->Label13(), "Label13"},
        {w->Label15(), "Label15"},
        {w->Label16(), "Label16"},
        {w->Label18(), "Label18"},
        {w->Label19(), "Label19"},
        {w->Label20(), "Label20"},
        {w->Label21(), "Label21"},
        {w->Label23(), "Label23"},
        {w->Label24(), "Label24"},
        {w->Label26(), "Label26"},
        {w->Label28(), "Label28"},
        {w->Label30(), "Label30"},
        {w->Label32(), "Label32"},
        {w->inner(), "inner"},
        {w->Label33(), "Label33"},
        {w->Label2(), "Label2"},
        {w->fold_h(), "fold_h"},
        {w->fold_v(), "fold_v"},
        {w->Label34(), "Label34"},
        {w->Label35(), "Label35"},
        {w->Label36(), "Label36"},
        {w->Label37(), "Label37"},
        {w->Label38(), "Label38"},
        {w->Label39(), "Label39"},
        {w->s_margin(), "s_margin"},
        {w->t_margin(), "t_margin"},
        {w->opalabel1(), "opalabel1"},
        {w->opalabel2(), "opalabel2"},
        {w->w_margin(), "w_margin"},
        {w->opalabel3(), "opalabel3"},
        {w->PushButton6(), "PushButton6"},
        {w->PushButton7(), "PushButton7"},
        {w->Label40(), "Label40"},
        {w->Label42(), "Label42"},
        {w->opa_dia(), "opa_dia"},
        {w->opalabel4(), "opalabel4"},
        {w->spine(), "spine"},
        {w->Label43(), "Label43"},
        {w->Label41(), "Label41"},
    });
    // The accessors return typed controls, so a caption or a tick can be read without a look-up by
    // name.
    EXPECT_EQ(w->BevelButton1()->text(), "Switch");
    EXPECT_TRUE(w->duplex()->value());
}

TEST_F(ups_window_test, widens_only_the_controls_whose_text_needs_it_and_by_no_more)
{
    ups* w = open_ups();
    // A row holds the control's name, its index and a rectangle given as left, top, width and
    // height. Controls with a name of their own use no_index, while the unit labels need their
    // number.
    vexa_test::expect_widened_by_no_more(*w, {
                                                 {"sheet_outline", ui::no_index, {60, 335, 104, 20}, nullptr},
                                                 {"Label39", ui::no_index, {518, 306, 254, 20}, nullptr},
                                                 {"Label11", ui::no_index, {250, 533, 400, 20}, nullptr},
                                                 {"unit_label", 7, {195, 443, 31, 20}, nullptr},
                                                 {"unit_label", 8, {195, 467, 31, 20}, nullptr},
                                                 {"unit_label", 9, {195, 492, 31, 20}, nullptr},
                                                 {"unit_label", 10, {195, 417, 31, 20}, nullptr},
                                                 {"unit_label", 11, {687, 260, 31, 20}, nullptr},
                                             });
}

// The spine, the side register offset and the OPA fields stand at the form's sizes: every
// length the window writes into them, opened in each unit, for each kind of OPA mark and
// after a change of unit, and a spine of 10 as typed, show whole there on screen.
TEST_F(ups_window_test, the_mark_fields_show_the_lengths_the_window_writes_at_the_forms_size)
{
    // The OPA fields and the side fields are kept in separate lists because the spine opens empty:
    // the side list can be checked as a whole only after a spine has been typed.
    const std::vector<vexa_test::form_sized_field> opa_fields = {{"opa_dia", {150, 416, 40, 22}},
                                                                 {"s_margin", {150, 442, 40, 22}},
                                                                 {"t_margin", {150, 467, 40, 22}},
                                                                 {"w_margin", {150, 492, 40, 22}}};
    const std::vector<vexa_test::form_sized_field> side_fields = {{"r_offset", {646, 260, 37, 22}},
                                                                  {"spine", {407, 246, 40, 22}}};
    for (const char* unit : {"mm", "in", "cm", "pt"}) {
        // Set before opening, since the window converts its start lengths into the preferred unit
        // as it opens.
        core::pref_unit = unit;
        ups* w = open_ups();
        // The spine opens empty.
        vexa_test::expect_form_size_showing_its_text(*w, {side_fields.front()}, QString("opened in ") + unit);
        vexa_test::expect_form_size_showing_its_text(*w, opa_fields, QString("opened in ") + unit);
        // Each kind of mark brings its own defaults, so the fields are looked at again for each
        // kind and not just as opened.
        vexa_test::expect_each_opa_kind_at_form_size(*w, opa_fields, unit);
        vexa_test::type_length(*w, "spine", "10");
        vexa_test::expect_form_size_showing_its_text(*w, side_fields, QString("typed in ") + unit);
        // A replayed unit converts the marks' lengths and the spine too: from millimetres,
        // with the spine of 10 mm, into each unit of the menu in turn.
        w->box("lmark")->set_value(true);
        // Rows 2, 3 and 1 are "in", "cm" and "mm". Starting from millimetres and ending on them
        // makes each of the three turns a real conversion.
        for (const int row : {2, 3, 1}) {
            // Only the pass that opened in millimetres goes through the conversions; in the other
            // units the loop ends on its first turn.
            if (QLatin1String(unit) != "mm")
                break;
            w->unit()->set_list_index(row);
            // Read after the menu has acted, so the failure text names the unit converted into.
            // The next pass sets core::pref_unit afresh, so the change does not carry over.
            const QString how = "L marks converted into " + core::pref_unit;
            vexa_test::expect_form_size_showing_its_text(*w, side_fields, how);
            vexa_test::expect_form_size_showing_its_text(*w, opa_fields, how);
        }
        w->close();
    }
}

TEST_F(ups_window_test, opens_in_inches_with_its_lengths_converted)
{
    core::pref_unit = "in";
    ups* w = open_ups();
    // The start lengths are the millimetre defaults divided by 25.4 and rounded to two decimals:
    // 320 / 25.4 = 12.598 shows as "12.60" and 3 / 25.4 = 0.118 as "0.12".
    const std::pair<const char*, const char*> lengths[] = {
        {"r_offset", "0.12"}, {"opa_dia", "0.16"},     {"s_margin", "0.12"}, {"t_margin", "0.49"},
        {"w_margin", "0.08"}, {"sh_wd", "12.60"},      {"sh_ht", "18.70"},   {"prt_wd", "12.20"},
        {"prt_ht", "17.72"},  {"bleed_length", "0.04"}};
    for (const auto& [name, value] : lengths)
        EXPECT_EQ(text_of(w, name), value) << name;
    // Gathers the labels by their shared name, so a label added later is covered without a change
    // here.
    for (ui::label* l : w->members<ui::label>("unit_label"))
        EXPECT_EQ(l->text(), "in");
}

TEST_F(ups_window_test, sheet_and_plate_presets_fill_the_window)
{
    // Names and settings are parallel lists: the entry at one position in the first belongs to the
    // entry at the same position in the second, so both must change together.
    core::sheet_names = {"A3 Plus", "SRA3"};
    core::sheet_settings = {
        preset("A3 Plus", {"type",          "sheet", "pref_unit",      "in", "sh_wd", "10",  "sh_ht",       "20",
                           "prt_wd",        "9",     "prt_ht",         "19", "bleed", "0.5", "left_margin", "",
                           "bottom_margin", "1",     "cut_mark_color", "Red"}),
        preset("SRA3", {"type", "sheet", "pref_unit", "mm", "sh_wd", "320", "sh_ht", "450"})};
    core::plate_names = {"SM52"};
    core::plate_settings = {preset(
        "SM52", {"type", "plate", "pref_unit", "mm", "pl_wd", "1030", "pl_ht", "790", "pl_o", "20", "pl_g", "10"})};
    ups* w = open_ups();

    // The first sheet preset is chosen and applied on opening, without any action on the menu.
    EXPECT_EQ(w->set_names()->text(), "A3 Plus");
    // The preset gives its lengths in its own unit, inches, and the window shows millimetres: 10 x
    // 25.4 = 254.00, and the bleed of 0.5 becomes 12.70.
    EXPECT_EQ(text_of(w, "sh_wd"), "254.00");
    EXPECT_EQ(text_of(w, "sh_ht"), "508.00");
    EXPECT_EQ(text_of(w, "bleed"), "12.70");
    EXPECT_EQ(text_of(w, "bottom_margin"), "25.40");
    // A preset names its colour, while the field holds the four colour values, so "Red" arrives as
    // "0 1 1 0".
    EXPECT_EQ(text_of(w, "cut_mark_color"), "0 1 1 0");
    // A sheet preset fixes the size, so automatic sizing is shut off until "Custom" is chosen
    // again.
    EXPECT_FALSE(w->auto_()->isEnabled());

    w->set_names()->set_list_index(0); // Custom
    // "Custom" does more than free the fields: it puts the start sizes back and empties the margin
    // that the preset had filled.
    EXPECT_EQ(text_of(w, "sh_wd"), "320.00");
    EXPECT_EQ(text_of(w, "bottom_margin"), "");
    EXPECT_TRUE(w->auto_()->isEnabled());
    EXPECT_FALSE(w->auto_()->value());

    w->plate_names()->set_list_index(1);
    EXPECT_EQ(w->plate_label()->text(), "1030.00x790.00");
    vexa_test::save_screenshot(w->frame(), "ups_window_plate");
    // Choosing a plate opens its description for typing and ticks four boxes that were off at the
    // start.
    EXPECT_TRUE(w->plate_desc()->isEnabled());
    for (const char* on : {"r_mark", "side_lay", "sheet_outline", "align_gripper"})
        EXPECT_TRUE(w->box(on)->value()) << on;
    // The settings carry the chosen plate row and the plate lengths as numbers: pl_x is the
    // preset's pl_wd, and pl_g comes from the line of the same name.
    const imposition::nup_settings s = w->settings();
    EXPECT_EQ(s.plate_names, 1);
    EXPECT_DOUBLE_EQ(s.pl_x, 1030);
    EXPECT_DOUBLE_EQ(s.pl_g, 10);

    // The text is typed while a plate is chosen so that the clearing by "None" can be seen.
    w->plate_desc()->set_text("Plate A");
    w->plate_names()->set_list_index(0);
    EXPECT_EQ(w->plate_label()->text(), "");
    EXPECT_EQ(w->plate_desc()->text(), "");
    // "None" does not undo everything the plate did: the tick of r_mark stays, while side_lay is
    // unticked and disabled.
    EXPECT_TRUE(w->box("r_mark")->value());
    EXPECT_FALSE(w->box("side_lay")->value());
    EXPECT_FALSE(w->box("side_lay")->isEnabled());
    EXPECT_EQ(w->settings().plate_names, 0);
}

TEST_F(ups_window_test, a_plate_preset_sets_only_what_its_lines_give)
{
    use_partial_plate_presets();
    // The helper picks plate rows 1 to 3 by number, so the presets must be in place before this
    // window opens. Among its checks, a width of 50 cm has to read as 500 mm.
    expect_partial_plate_presets_kept(open_ups());
}

TEST_F(ups_window_test, a_preset_removed_while_the_window_is_open_leaves_it_unchanged)
{
    core::sheet_names = {"Gone"};
    core::sheet_settings = {preset("Gone", {"type", "sheet", "pref_unit", "mm", "sh_wd", "500"})};
    ups* w = open_ups();
    EXPECT_EQ(text_of(w, "sh_wd"), "500.00");
    // Moving to "Custom" first brings back 320.00, which makes it visible whether the later choice
    // changes anything.
    w->set_names()->set_list_index(0);
    // The menu was filled when the window opened, so it still offers row 1 after the lists behind
    // it are emptied.
    core::sheet_names.clear();
    core::sheet_settings.clear();
    // The row can be chosen but has no settings to apply any more. The width therefore stays at
    // 320.00 and does not return to the preset's 500.00.
    w->set_names()->set_list_index(1);
    EXPECT_EQ(text_of(w, "sh_wd"), "320.00");
}

TEST_F(ups_window_test, rows_and_columns_drive_rotation_auto_size_and_fit_to_page)
{
    ups* w = open_ups();
    ui::check_box* rotate = w->box("auto_rotate");
    ui::check_box* fit = w->box("fit_page");
    fit->set_value(true);
    w->rows()->set_text("3");
    // Giving a count ends automatic rotation: the box loses its tick and its caption changes to
    // "Rotate", leaving the turn to the user.
    EXPECT_FALSE(rotate->value());
    EXPECT_EQ(rotate->text(), "Rotate");
    // Automatic sheet size needs both counts, and columns is still empty here.
    EXPECT_FALSE(w->auto_()->isEnabled());
    EXPECT_TRUE(fit->value());
    w->columns()->set_text("4");
    EXPECT_TRUE(w->auto_()->isEnabled());
    EXPECT_TRUE(fit->value()); // only a change of rows clears it
    w->rows()->set_text("5");
    // The earlier change of rows to 3 came while columns was empty and left this tick standing.
    // With both counts filled, the change from 4 columns and 3 rows to 5 rows clears it.
    EXPECT_FALSE(fit->value());

    w->auto_()->set_value(true);
    for (const char* name : {"sh_wd", "sh_ht", "prt_wd", "prt_ht"}) {
        // The word "Auto" takes the place of all four sizes, and the fields are locked so that it
        // cannot be typed over while the box is ticked.
        EXPECT_EQ(text_of(w, name), "Auto") << name;
        EXPECT_FALSE(w->field(name)->isEnabled()) << name;
    }
    // Fitting to the page and automatic sheet size exclude each other, so this tick takes the
    // other one off.
    fit->set_value(true);
    EXPECT_FALSE(w->auto_()->value());
    EXPECT_TRUE(w->sh_wd()->isEnabled());
    // The fields open again but keep the word "Auto". The old size does not come back by itself; a
    // new one has to be typed or chosen.
    EXPECT_EQ(text_of(w, "sh_wd"), "Auto");

    w->rows()->set_text("");
    w->columns()->set_text("");
    // Only when both counts are empty again does the rotation box return to its automatic state
    // and caption.
    EXPECT_TRUE(rotate->value());
    EXPECT_EQ(rotate->text(), "Auto Rotate");
    EXPECT_FALSE(w->auto_()->isEnabled());

    w->rows()->set_text("0");
    w->columns()->set_text("4");
    // A count of 0 is filled in but useless for working out a sheet. The handler answers the tick
    // with a message and takes it back.
    w->auto_()->set_value(true);
    EXPECT_EQ(answers.messages(), QStringList{"Rows and Columns should be more than 0"});
    EXPECT_FALSE(w->auto_()->value());
}

TEST_F(ups_window_test, switch_turns_the_sheet_and_print_area)
{
    ups* w = open_ups();
    // One press exchanges width and height in both pairs: 320 x 475 becomes 475 x 320 and 310 x
    // 450 becomes 450 x 310. A second press returns to the start.
    w->bevel_button("BevelButton1")->push();
    EXPECT_EQ(text_of(w, "sh_wd"), "475.00");
    EXPECT_EQ(text_of(w, "sh_ht"), "320.00");
    EXPECT_EQ(text_of(w, "prt_wd"), "450.00");
    EXPECT_EQ(text_of(w, "prt_ht"), "310.00");
    w->bevel_button("BevelButton1")->push();
    EXPECT_EQ(text_of(w, "sh_wd"), "320.00");
}

// The end states of the placement boxes, however the handlers raise one another.
TEST_F(ups_window_test, placement_modes_reach_their_end_states)
{
    ups* w = open_ups();
    auto ticked = [w](const char* n) { return w->box(n)->value(); };
    // True only if each of the four position fields is both disabled and empty; a single field
    // that is open or still holds text makes it false.
    auto fields_locked = [w] {
        for (const char* n : {"xg", "yg", "left_margin", "bottom_margin"})
            if (w->field(n)->isEnabled() || !w->field(n)->text().isEmpty())
                return false;
        return true;
    };

    w->box("c_hor")->set_value(true);
    w->box("c_ver")->set_value(true);
    // Ticked last on purpose: equal margins must push out both centring boxes that were set just
    // before it.
    w->box("equal_margins")->set_value(true);
    EXPECT_TRUE(ticked("equal_margins"));
    EXPECT_FALSE(ticked("c_hor"));
    EXPECT_FALSE(ticked("c_ver"));
    EXPECT_TRUE(fields_locked());
    // "inner" follows whichever mode locks the fields, but sheet_centre belongs to centring alone
    // and is hidden under equal margins.
    EXPECT_TRUE(ticked("inner"));
    EXPECT_FALSE(ticked("sheet_centre"));
    EXPECT_FALSE(w->box("sheet_centre")->isVisible());

    // The same exclusion seen from the other side. The fields stay locked throughout, because one
    // locking mode gives way directly to another.
    w->box("c_hor")->set_value(true);
    EXPECT_FALSE(ticked("equal_margins"));
    EXPECT_TRUE(fields_locked());
    EXPECT_TRUE(ticked("inner"));
    EXPECT_TRUE(ticked("sheet_centre"));
    EXPECT_TRUE(w->box("sheet_centre")->isVisible());
    w->c_ver_Action(); // the body both boxes share: the centred state stands
    EXPECT_TRUE(fields_locked());
    EXPECT_TRUE(ticked("sheet_centre"));

    w->label("Label41")->on_mouse_down(1, 1); // one ticked: both ticked
    EXPECT_TRUE(ticked("c_hor") && ticked("c_ver"));
    w->label("Label41")->on_mouse_down(1, 1); // both ticked: both off
    EXPECT_FALSE(ticked("c_hor") || ticked("c_ver"));
    // With neither centring box ticked nothing holds the fields any longer, so they open and the
    // boxes that came with centring go back.
    EXPECT_TRUE(w->field("xg")->isEnabled());
    EXPECT_FALSE(ticked("inner"));
    EXPECT_FALSE(w->box("sheet_centre")->isVisible());

    // Typed without decimals so that the copy can be recognised: flexible height puts the sheet
    // width into the print width as it stands, "300" and not "300.00".
    w->sh_wd()->set_text("300");
    w->box("flexible_height")->set_value(true);
    EXPECT_EQ(text_of(w, "prt_wd"), "300");
    EXPECT_EQ(text_of(w, "yg"), "3.00");
    EXPECT_EQ(text_of(w, "bottom_margin"), "-0.50");
    // Flexible height also ends two-sided printing: the duplex tick set at the start is gone and
    // flip_back cannot be chosen.
    EXPECT_FALSE(ticked("duplex"));
    EXPECT_FALSE(w->box("flip_back")->isEnabled());

    w->box("percent")->set_value(true);
    // The label beside the scale switches between the percent sign and the window's unit, so
    // unticking has to bring "mm" back and not leave it blank.
    EXPECT_EQ(w->unit_label(6)->text(), "%");
    w->box("percent")->set_value(false);
    EXPECT_EQ(w->unit_label(6)->text(), "mm");
}

TEST_F(ups_window_test, printing_modes_exclude_each_other)
{
    ups* w = open_ups();
    auto ticked = [w](const char* n) { return w->box(n)->value(); };
    auto enabled = [w](const char* n) { return w->box(n)->isEnabled(); };

    // Work and turn needs both sides, so duplex is ticked and locked, whereas head is ticked but
    // may still be changed.
    w->box("turn")->set_value(true);
    EXPECT_EQ(ui::check_layout(*w).join('\n'), "");
    vexa_test::save_screenshot(w->frame(), "ups_window_turn");
    EXPECT_TRUE(ticked("head") && enabled("head"));
    EXPECT_TRUE(ticked("duplex") && !enabled("duplex"));
    EXPECT_TRUE(ticked("sheet_centre") && w->box("sheet_centre")->isVisible());
    EXPECT_TRUE(w->field("cg")->isVisible());
    // Mixed cannot be combined with turning, so it is disabled until the mode ends.
    EXPECT_FALSE(enabled("mixed"));

    // Turn and tumble replace each other without an untick in between. Under tumble, head is both
    // unticked and disabled, the opposite of its state under turn.
    w->box("tumble")->set_value(true);
    EXPECT_FALSE(ticked("turn"));
    EXPECT_FALSE(ticked("head") || enabled("head"));

    w->box("tumble")->set_value(false);
    // Leaving the mode gives back what it had taken: auto_rotate is ticked and open, and the gap
    // field is hidden again.
    EXPECT_TRUE(ticked("auto_rotate") && enabled("auto_rotate"));
    EXPECT_TRUE(enabled("mixed") && enabled("duplex"));
    EXPECT_FALSE(w->field("cg")->isVisible());

    w->box("mixed")->set_value(true);
    for (const char* n : {"turn", "tumble", "auto_rotate", "head"})
        EXPECT_FALSE(ticked(n) || enabled(n)) << n;
    // Ending mixed opens the boxes it had shut off, but of those read here only auto_rotate gets
    // its tick back; turn and head are merely free to be chosen.
    w->box("mixed")->set_value(false);
    EXPECT_TRUE(ticked("auto_rotate") && enabled("turn") && enabled("head"));
}

TEST_F(ups_window_test, mark_types_set_their_captions_and_defaults)
{
    ups* w = open_ups();
    w->box("circle")->set_value(true);
    // The mark types exclude one another, so this tick removes the circle's. It also renames the
    // fields and loads the new type's own sizes.
    w->box("lmark")->set_value(true);
    EXPECT_FALSE(w->box("circle")->value());
    EXPECT_EQ(w->label("opalabel4")->text(), "Mark Length");
    EXPECT_EQ(w->label("opalabel3")->text(), "Thickness");
    EXPECT_EQ(text_of(w, "opa_dia"), "20.00");
    EXPECT_EQ(text_of(w, "w_margin"), "0.80");
    EXPECT_TRUE(w->box("place_template")->isVisible());

    w->box("rect")->set_value(true);
    // Rectangle marks use this field for a number of marks, so it shows "4" without decimals and
    // the unit label beside it is blank.
    EXPECT_EQ(text_of(w, "s_margin"), "4");
    EXPECT_EQ(text_of(w, "t_margin"), "4");
    EXPECT_EQ(w->unit_label(7)->text(), "");
    // Unticked by hand first, to show that leaving the mark type sets the template box back to
    // ticked while hiding it.
    w->box("place_template")->set_value(false);
    w->box("rect")->set_value(false);
    EXPECT_TRUE(w->box("place_template")->value());
    EXPECT_FALSE(w->box("place_template")->isVisible());
    // Unticking a mark type does not restore the earlier margins; the count stays until another
    // type or the user writes over it.
    EXPECT_EQ(text_of(w, "s_margin"), "4");

    w->box("inner")->set_value(true);
    // Inner marks depend on cut marks, so switching the latter off takes the former with it.
    w->box("cut_marks")->set_value(false);
    EXPECT_FALSE(w->box("inner")->value());

    // These two rows have no set of four colour values, so the field receives their names as
    // words, unlike "Black" with its "0 0 0 1".
    for (const auto& [row, value] : {std::pair{"Gradient", "Gradient"}, std::pair{"None", "None"}}) {
        core::color_picker::of(w->menu("cut_color_picker"))->set_color(row);
        EXPECT_EQ(text_of(w, "cut_mark_color"), value);
    }
}

// Each mark-type box answers through its own named handler; the colour strip's handler
// changes nothing.
TEST_F(ups_window_test, mark_type_boxes_answer_through_their_named_handlers)
{
    ups* w = open_ups();
    // Each row names the type ticked before it, and those names run through all four types, so
    // each type is also seen giving way once. The closing 7 is the index of the unit label beside
    // s_margin, which is blank only for "rect".
    expect_mark_kinds<ups>(w,
                           {{"circle", &ups::circle_Action, "rect", "Side Margin", "3.00", "mm"},
                            {"lmark", &ups::lmark_Action, "circle", "Side Margin", "3.00", "mm"},
                            {"toyo", &ups::toyo_Action, "lmark", "Side Margin", "5.00", "mm"},
                            {"rect", &ups::rect_Action, "toyo", "Hor. Marks", "4", ""}},
                           7);
    // The handler runs twice here, once through the tick and once by name. The mark caption must
    // still read "Size", where the L marks would have put "Mark Length".
    w->box("top_strip")->set_value(true);
    w->top_strip_Action();
    EXPECT_TRUE(w->box("top_strip")->value());
    EXPECT_EQ(w->label("opalabel4")->text(), "Size");
}

TEST_F(ups_window_test, a_unit_change_converts_the_lengths_and_the_preferred_unit)
{
    ups* w = open_ups();
    // An empty length has nothing to convert and must stay empty, not turn into "0.00".
    w->field("left_margin")->set_text("");
    w->field("xg")->set_text("5");
    w->unit()->set_list_index(2); // "in"
    // The menu acts as a command: it converts at once and returns to row 0, so the unit now in
    // force is read from core::pref_unit and not from the menu's row.
    EXPECT_EQ(w->unit()->list_index(), 0);
    EXPECT_EQ(core::pref_unit, "in");
    EXPECT_EQ(text_of(w, "sh_wd"), "12.60");
    // 5 / 25.4 = 0.197, shown as "0.20".
    EXPECT_EQ(text_of(w, "xg"), "0.20");
    EXPECT_EQ(text_of(w, "left_margin"), "");
    EXPECT_EQ(text_of(w, "opa_dia"), "0.16"); // the mark sizes follow the unit too
    EXPECT_EQ(w->unit_label(7)->text(), "in");
    w->unit()->set_list_index(1); // back to "mm": rounding shows
    // The conversion starts from the text shown and not from the first value: 12.60 x 25.4 =
    // 320.04.
    EXPECT_EQ(text_of(w, "sh_wd"), "320.04");
    // A unit typed after the number overrides the window's own: 72 points are one inch, which is
    // 25.40 mm.
    w->sh_wd()->set_text("72pt"); // points typed in a length field convert like the others
    EXPECT_EQ(text_of(w, "sh_wd"), "25.40");
    // Every unit label shows the unit chosen, also beside counts and percentages.
    w->box("rect")->set_value(true);
    w->box("percent")->set_value(true);
    w->unit()->set_list_index(3); // "cm"
    // Just before the change label 6 showed the percent sign and label 7 was blank, so these
    // labels are the ones that would betray a partial update.
    for (int i : {6, 7, 8})
        EXPECT_EQ(w->unit_label(i)->text(), "cm") << i;
    EXPECT_EQ(text_of(w, "s_margin"), "4"); // a count stays a count
    w->box("rect")->set_value(false);
    w->box("percent")->set_value(false);
}

TEST_F(ups_window_test, the_sheet_check_comes_before_any_dialog)
{
    ups* w = open_ups();
    w->prt_ht()->set_text("");
    // A list from an earlier choice: a refused press or drop must leave it as it was, so it serves
    // as the marker for the checks below.
    core::input_files = {"/tmp/keep.pdf"};
    w->action_button()->push();
    // A drop brings its files with it and needs no dialog, yet it has to pass the same check,
    // hence the second copy of the message.
    w->action_button()->on_drop_object({"/tmp/a.pdf"});
    EXPECT_EQ(answers.messages(),
              (QStringList{"Please specify Sheet size and Print area", "Please specify Sheet size and Print area"}));
    EXPECT_EQ(core::input_files, QStringList{"/tmp/keep.pdf"});

    w->prt_ht()->set_text("450");
    // The empty reply stands for a dialog left without a choice. It must be queued first, because
    // the push opens the dialog at once.
    answers.open_answers.push_back({});
    w->action_button()->push();
    ASSERT_EQ(answers.texts("open"), QStringList{"Select PDF files to be modified"});
    // Passing the check is not enough to replace the list; that takes files actually chosen.
    EXPECT_EQ(core::input_files, QStringList{"/tmp/keep.pdf"});
}

// The button's own handlers hold the check, however they are reached; a drop that
// fails it still turns the caption back to black.
TEST_F(ups_window_test, the_button_handlers_check_the_sheet_themselves)
{
    ups* w = open_ups();
    // The word alone is no size: with the automatic box unticked, "Auto" in the width fails the
    // check just as an empty field does.
    w->sh_wd()->set_text("Auto");
    core::input_files = {"/tmp/keep.pdf"};
    w->action_button_DragEnter({"/tmp/a.pdf"});
    w->action_button_DropObject({"/tmp/a.pdf"});
    EXPECT_EQ(w->action_button()->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    // The flag is program-wide, so it is raised only around this direct call. The check must
    // answer even while it is set.
    core::wait_flag = true;
    w->action_button_Action();
    core::wait_flag = false;
    // Three handlers were called but two messages are expected, one for the drop and one for the
    // press; dragging over the button only changes its look.
    EXPECT_EQ(answers.messages(),
              (QStringList{"Please specify Sheet size and Print area", "Please specify Sheet size and Print area"}));
    EXPECT_TRUE(answers.texts("open").isEmpty());
    EXPECT_EQ(core::input_files, QStringList{"/tmp/keep.pdf"});
}

TEST_F(ups_window_test, scripts_open_the_window_by_its_word)
{
    // Registration comes before the look-ups by word, which are what a script uses to reach the
    // window.
    imposition::register_nup_tool();
    EXPECT_TRUE(start::has_tool_button("ups"));
    ASSERT_TRUE(toolkit::has_tool("ups"));
    toolkit::tool_window* w = toolkit::open_tool_window("ups");
    // This window was opened by the toolkit and not through the fixture's own open function, so it
    // is handed to the fixture here.
    keep(w);
    // The toolkit returns the general window type; the cast proves that the word led to this
    // window and not to another tool's.
    ASSERT_NE(dynamic_cast<ups*>(w), nullptr);
    EXPECT_TRUE(w->is_open());
    EXPECT_EQ(toolkit::open_tool_window("ups"), w); // one window at a time
}

// The presets come from "defaults.txt" as start-up reads it, and a preset saved
// there shows in the next window.
TEST_F(ups_window_test, presets_load_and_save_through_the_defaults_file)
{
    // The path points into the test's own data folder and must be set before the loading and
    // saving below, which both use it.
    core::defaults_file = QString::fromStdString((data / "defaults.txt").string());
    {
        // The inner block closes the file at its end, so the whole text is on disk before it is
        // loaded.
        QFile f(core::defaults_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A preset fills one line ended by CR LF, while the entries inside it are parted by a lone
        // CR, so a reader must not take a CR by itself for the end of a line. Each preset lists
        // the keys of both kinds and leaves the other kind's values empty; its "type" entry
        // decides which menu it joins.
        f.write("default_font~Helvetica,Normal,10\r\n"
                "SRA3:type:sheet\rSRA3:pref_unit:mm\rSRA3:pl_wd:\rSRA3:pl_ht:\rSRA3:pl_o:\rSRA3:pl_g:\r"
                "SRA3:sh_wd:320\rSRA3:sh_ht:450\rSRA3:prt_wd:310\rSRA3:prt_ht:440\rSRA3:bleed:3\r"
                "SRA3:bleed_length:2\rSRA3:bleed_offset:1\rSRA3:cut_mark_color:Cyan\r\n"
                "GTO:type:plate\rGTO:pref_unit:cm\rGTO:pl_wd:40\rGTO:pl_ht:56\rGTO:pl_o:2\rGTO:pl_g:1\r"
                "GTO:sh_wd:\rGTO:sh_ht:\rGTO:prt_wd:\rGTO:prt_ht:\rGTO:bleed:\rGTO:bleed_length:\r"
                "GTO:bleed_offset:\rGTO:cut_mark_color:\r\n");
    }
    dialogs::load_defaults_file();
    ups* w = open_ups();
    EXPECT_EQ(w->set_names()->text(), "SRA3");
    EXPECT_EQ(w->field("prt_ht")->text(), "440.00");
    // The preset's values replace the start ones, here a bleed of 0.00, and its colour name is
    // turned into the four values checked next.
    EXPECT_EQ(w->field("bleed")->text(), "3.00");
    EXPECT_EQ(w->field("cut_mark_color")->text(), "1 0 0 0");
    // "GTO" comes second in the file but is row 1 here, since sheets and plates are sorted into
    // separate menus after "None".
    w->plate_names()->set_list_index(1);
    // The plate is given in centimetres and shown in the window's millimetres: 40 becomes 400.00
    // and 56 becomes 560.00.
    EXPECT_EQ(w->plate_label()->text(), "400.00x560.00");
    w->close();
    flush();

    core::sheet_names << "B2";
    core::sheet_settings << preset("B2", {"type", "sheet", "pref_unit", "mm", "sh_wd", "500", "sh_ht", "707"});
    // The text is built from the lists in memory, so the new preset has to be added to both of
    // them before this call.
    ASSERT_TRUE(dialogs::write_text_file(core::defaults_file, dialogs::defaults_text(false)));
    // Emptying the lists leaves the file as the only place "B2" can come back from.
    core::sheet_names.clear();
    core::sheet_settings.clear();
    dialogs::load_defaults_file();
    ups* again = open_ups();
    // The three rows are "Custom", "SRA3" and "B2", so the saved preset is row 2. The count is
    // asserted first because the next step picks that row by number.
    ASSERT_EQ(again->set_names()->row_count(), 3);
    again->set_names()->set_list_index(2);
    EXPECT_EQ(again->set_names()->text(), "B2");
    EXPECT_EQ(again->sh_wd()->text(), "500.00");
}

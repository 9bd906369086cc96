// The handlers that keep the n-up window's settings consistent: the grid and
// automatic sheet size, placement (equal margins, centring, flexible height,
// scale), presets and units, printing modes and mark options.
#include "imposition/nup/ups_window.h"

#include "imposition/common/tool_form.h"

#include "core/color_pickers.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/nup/nup_presets.h"
#include "imposition/nup/nup_units.h"

namespace imposition {

namespace {

// Auto Sheet Size writes "Auto" into these four and disables them; unticking it enables them
// again.
const char* const size_fields[] = {"sh_wd", "sh_ht", "prt_wd", "prt_ht"};
// The gutters and margins, which equal margins and centring take over. set_centred_state() empties
// and disables them together.
const char* const placement_fields[] = {"xg", "yg", "left_margin", "bottom_margin"};

} // namespace

// ---- grid, automatic sheet size, fit to page, switch ------------------------------------------

namespace {

// Shared by the rows and columns handlers. "Filled" here means the text is not empty, so a typed 0
// counts as filled; auto_Action() makes the stricter test that both numbers are above 0.
void grid_changed(ups& w, bool rows_changed)
{
    const bool rows_filled = !w.rows()->text().isEmpty();
    const bool columns_filled = !w.columns()->text().isEmpty();
    ui::check_box* rotate = w.box("auto_rotate");
    if (rows_filled || columns_filled) {
        // One count is enough to turn the automatic choice into a plain "Rotate" that starts
        // unticked. When both counts are empty again the box goes back to a ticked "Auto Rotate".
        rotate->set_value(false);
        rotate->setText("Rotate");
    } else {
        rotate->set_value(true);
        rotate->setText("Auto Rotate");
    }
    if (rows_filled && columns_filled) {
        w.auto_()->setEnabled(true);
    } else {
        // The box is unticked before it is disabled, so auto_Action() runs and gives the sheet and
        // print size fields back to the user.
        w.auto_()->set_value(false);
        w.auto_()->setEnabled(false);
    }
    if (rows_changed) {
        const double r = core::number_value(w.rows()->text());
        const double c = core::number_value(w.columns()->text());
        // 3 rows by 2 columns, or 0 by 0, unticks Fit Page; 3 by 0 leaves it as it is. An edit of
        // the columns never gets here.
        if ((r > 0 && c > 0) || (r == 0 && c == 0))
            w.box("fit_page")->set_value(false);
    }
}

} // namespace

void ups::rows_TextChange()
{
    grid_changed(*this, true);
}

void ups::columns_TextChange()
{
    grid_changed(*this, false);
}

void ups::auto_Action()
{
    // Unticking enables the size fields but leaves their text alone.
    if (!auto_()->value()) {
        for (const char* name : size_fields)
            field(name)->setEnabled(true);
        return;
    }
    if (core::number_value(rows()->text()) > 0 && core::number_value(columns()->text()) > 0) {
        for (const char* name : size_fields)
            field(name)->set_text("Auto");
        for (const char* name : size_fields)
            field(name)->setEnabled(false);
        // Auto Sheet Size and Fit Page exclude each other: each unticks the other when ticked.
        // Their handlers do not loop, because fit_page_Action() does nothing on an untick.
        box("fit_page")->set_value(false);
        return;
    }
    // While a script step is applied the box may be set before the counts that follow it in the
    // line, so no message is shown; read_record() warns afterwards if the box ended unticked.
    if (!applying_record_)
        ui::message("Rows and Columns should be more than 0");
    // This runs the handler again through its first branch, which leaves the size fields enabled.
    auto_()->set_value(false);
}

void ups::fit_page_Action()
{
    if (box("fit_page")->value())
        auto_()->set_value(false);
}

void ups::BevelButton1_Action()
{
    do_switch();
}

// Swaps width and height for both the sheet and the print area: 700 by 1000 becomes 1000 by 700.
// The texts themselves are exchanged, so whatever was typed, unit included, moves over
// unconverted.
void ups::do_switch()
{
    const QString sheet_width = sh_wd()->text();
    sh_wd()->set_text(sh_ht()->text());
    sh_ht()->set_text(sheet_width);
    const QString print_width = prt_wd()->text();
    prt_wd()->set_text(prt_ht()->text());
    prt_ht()->set_text(print_width);
    sh_wd()->focus_and_select();
}

// ---- placement ----------------------------------------------------------------------------------
// The box the user changed last decides the placement mode. While a placement
// handler sets the other boxes their own placement handlers stay quiet, and the
// handler puts the whole state of its mode in place itself.

void ups::set_centred_state(bool centred)
{
    // Equal margins and centring share this state: the four placement fields are emptied before
    // they are locked, so no old gutter or margin stays behind in a disabled field.
    if (centred) {
        for (const char* name : placement_fields)
            field(name)->set_text(QString());
        for (const char* name : placement_fields)
            field(name)->setEnabled(false);
        box("inner")->set_value(true);
    } else {
        // Leaving the state empties the two gutters but not the margins, so margin text present
        // when the boxes were already off is kept.
        field("xg")->set_text(QString());
        field("yg")->set_text(QString());
        for (const char* name : placement_fields)
            field(name)->setEnabled(true);
        box("inner")->set_value(false);
    }
}

void ups::equal_margins_Action()
{
    // Setting the other placement boxes below runs their handlers too; placing_ makes those return
    // at once, so they cannot undo the state being built here.
    if (placing_)
        return;
    placing_ = true;
    if (box("equal_margins")->value()) {
        // Read before the two boxes are cleared, since afterwards the answer would be lost.
        const bool was_centred = box("c_hor")->value() || box("c_ver")->value();
        box("c_hor")->set_value(false);
        box("c_ver")->set_value(false);
        set_centred_state(true);
        // sheet_centre is hidden only if centring was on. Work and turn or work and tumble may be
        // showing it for their own use, and then it must stay.
        if (was_centred) {
            box("sheet_centre")->set_value(false);
            box("sheet_centre")->setVisible(false);
        }
    } else {
        set_centred_state(false);
    }
    placing_ = false;
}

void ups::c_hor_Action()
{
    if (placing_)
        return;
    placing_ = true;
    // Both boxes are tested whichever one changed. With both ticked, unticking c_ver still finds
    // c_hor ticked, so the window stays centred; the state ends when the second box is cleared.
    if (box("c_hor")->value() || box("c_ver")->value()) {
        box("equal_margins")->set_value(false);
        set_centred_state(true);
        box("sheet_centre")->set_value(true);
        box("sheet_centre")->setVisible(true);
    } else {
        set_centred_state(false);
        box("sheet_centre")->set_value(false);
        box("sheet_centre")->setVisible(false);
    }
    placing_ = false;
}

bool ups::Label41_MouseDown()
{
    // Taken once before either box changes, so both get the same value: both ticked become
    // unticked, while none or one ticked becomes both.
    const bool both = box("c_hor")->value() && box("c_ver")->value();
    box("c_hor")->set_value(!both);
    box("c_ver")->set_value(!both);
    return false;
}

void ups::flexible_height_Action()
{
    // Ticking sets the fields once; unticking restores nothing, so the copied print size and the
    // fixed gutter and margin stay until changed.
    if (!box("flexible_height")->value())
        return;
    prt_wd()->set_text(sh_wd()->text());
    prt_ht()->set_text(sh_ht()->text());
    field("yg")->set_text(core::convert_measure_text("3mm"));
    field("bottom_margin")->set_text(core::convert_measure_text("-0.5mm"));
    box("duplex")->set_value(false);
    box("auto_rotate")->set_value(false);
}

// unit_label 6 shows "%" while the box is ticked and the preferred unit otherwise. No field is
// converted here.
void ups::percent_Action()
{
    unit_label(6)->set_text(box("percent")->value() ? QString("%") : core::pref_unit);
}

// ---- presets and units ---------------------------------------------------------------------------

void ups::init_defaults()
{
    // Row 0 of each menu is a fixed entry, "Custom" or "None", with the program's presets after
    // it. plate_chosen() relies on this when it takes any row above 0 as a plate.
    set_names()->delete_all_rows();
    set_names()->add_row("Custom");
    plate_names()->delete_all_rows();
    plate_names()->add_row("None");
    for (const QString& name : std::as_const(core::sheet_names))
        set_names()->add_row(name);
    for (const QString& name : std::as_const(core::plate_names))
        plate_names()->add_row(name);
    // Starts on the first sheet preset when there is one, else on "Custom".
    set_names()->set_list_index(set_names()->row_count() > 1 ? 1 : 0);
    plate_names()->set_list_index(0);
}

// Fills the fields from a preset or the custom values. Each item's key is used as the name of a
// text field, so a new preset key needs a field of that name, apart from the cut mark colour,
// which goes through its menu.
void ups::load_defaults(const QString& set_name)
{
    QList<preset_item> values;
    if (set_name.compare("Custom", Qt::CaseInsensitive) == 0) {
        values = custom_sheet_values();
    } else {
        const auto setting = find_preset(core::sheet_names, core::sheet_settings, set_name);
        if (!setting)
            return; // removed since the menu was filled: the window stays as it is
        values = sheet_preset_values(*setting, set_name);
    }
    for (const preset_item& item : std::as_const(values)) {
        if (item.key == "cut_mark_color")
            core::color_picker::of(menu("cut_color_picker"))->set_color(item.value);
        else
            field(item.key)->set_text(item.value);
    }
    // The grid starts empty after a preset. Emptying both counts runs grid_changed(), which
    // unticks and disables Auto Sheet Size and brings back "Auto Rotate".
    columns()->set_text(QString());
    rows()->set_text(QString());
    sh_wd()->focus_and_select();
}

void ups::load_plate(const QString& name)
{
    if (name.compare("None", Qt::CaseInsensitive) == 0) {
        plate_label()->set_text(QString());
        return;
    }
    // The plate's values stay in plate_, and settings() later takes them through plate_.now();
    // here just the caption is shown, if apply() reports one.
    if (plate_.apply(name, name).caption)
        plate_label()->set_text(plate_.values.caption);
}

void ups::load_units()
{
    // The old unit is known from the label's text, so it must be read before the loop below
    // overwrites the labels.
    const QString old_unit = unit_label(0)->text();
    const QString new_unit = unit()->text();
    for (ui::label* l : members<ui::label>("unit_label"))
        l->set_text(new_unit);
    // Switched before the fields are converted: the conversion calls below are given just the old
    // unit.
    core::pref_unit = new_unit;
    for (const char* name : {"sh_wd", "sh_ht", "prt_wd", "prt_ht", "left_margin", "bottom_margin", "bleed",
                             "bleed_length", "bleed_offset", "xg", "yg"}) {
        ui::text_field* f = field(name);
        // An empty margin is left empty; the other fields in this list are passed to the
        // conversion even when empty.
        if (f->text().isEmpty() && (QLatin1String(name) == "left_margin" || QLatin1String(name) == "bottom_margin"))
            continue;
        f->set_text(length_in_new_unit(f->text(), old_unit));
    }
    // The mark sizes, offsets, centre gap and spine are lengths in the window's
    // unit too: they follow it (the Rectangle marks' counts stay counts).
    const bool counts = box("rect")->value();
    for (const char* name : {"opa_dia", "s_margin", "t_margin", "w_margin", "r_offset", "cg", "spine"}) {
        // With Rectangle ticked these two hold numbers of marks. Converted from mm to inches, 4
        // marks would become about 0.16.
        if (counts && (QLatin1String(name) == "s_margin" || QLatin1String(name) == "t_margin"))
            continue;
        field(name)->set_text(number_in_new_unit(field(name)->text(), old_unit));
    }
}

void ups::set_names_Change()
{
    if (set_names()->list_index() < 0)
        return;
    const QString name = set_names()->text();
    load_defaults(name);
    if (name.compare("Custom", Qt::CaseInsensitive) == 0) {
        // Must follow load_defaults(): emptying the counts there can disable this box through
        // grid_changed(), and "Custom" is meant to leave it available.
        auto_()->setEnabled(true);
    } else {
        auto_()->set_value(false);
        auto_()->setEnabled(false);
    }
}

void ups::unit_Change()
{
    // Row 0 is the menu's resting row. Going back to it below runs this handler again, and this
    // test stops that second run before it converts anything.
    if (unit()->list_index() <= 0)
        return;
    load_units();
    unit()->set_list_index(0);
}

void ups::plate_names_Change()
{
    const char* const plate_marks[] = {"side_lay", "sheet_outline", "align_gripper"};
    // Without a plate its description and its marks are unticked or emptied, then disabled, so no
    // plate option remains set behind a locked control.
    if (plate_names()->text().compare("None", Qt::CaseInsensitive) == 0) {
        plate_label()->set_text(QString());
        plate_desc()->set_text(QString());
        plate_desc()->setEnabled(false);
        field("plate_desc_size")->setEnabled(false);
        for (const char* name : plate_marks) {
            box(name)->set_value(false);
            box(name)->setEnabled(false);
        }
        return;
    }
    if (plate_names()->list_index() >= 0)
        load_plate(plate_names()->text());
    // Choosing a plate also ticks r_mark, which stays available and is not unticked when the plate
    // goes back to "None".
    box("r_mark")->set_value(true);
    plate_desc()->setEnabled(true);
    field("plate_desc_size")->setEnabled(true);
    for (const char* name : plate_marks) {
        box(name)->set_value(true);
        box(name)->setEnabled(true);
    }
}

// ---- printing modes -------------------------------------------------------------------------------

void ups::mixed_Action()
{
    if (box("mixed")->value()) {
        // The order matters: unticking turn or tumble runs two_sided_off(), which ticks
        // auto_rotate and enables head. Those two come later in the list, so they still end
        // unticked and disabled.
        for (const char* name : {"turn", "tumble", "auto_rotate", "head"}) {
            box(name)->set_value(false);
            box(name)->setEnabled(false);
        }
        return;
    }
    // When head is ticked, as when ticking it is what cleared mixed, these three boxes are left as
    // they are.
    if (!box("head")->value()) {
        box("turn")->setEnabled(true);
        box("tumble")->setEnabled(true);
        box("auto_rotate")->setEnabled(true);
        box("auto_rotate")->set_value(true);
    }
    // While work and turn or work and tumble is on, two_sided_on() decides whether head is
    // available.
    if (!box("turn")->value() && !box("tumble")->value())
        box("head")->setEnabled(true);
}

namespace {

bool plate_chosen(ups& w)
{
    return w.plate_names()->list_index() > 0;
}

// Work and turn or work and tumble ticked: `turn` tells which.
void two_sided_on(ups& w, bool turn)
{
    // Centring goes first because its handler unticks and hides sheet_centre, which is ticked and
    // shown further down.
    w.box("c_hor")->set_value(false);
    w.box("c_ver")->set_value(false);
    // Unticking mixed runs mixed_Action(), which may change auto_rotate and head, so both are set
    // after it.
    w.box("mixed")->set_value(false);
    w.box("mixed")->setEnabled(false);
    w.box("auto_rotate")->set_value(true);
    w.box("auto_rotate")->setEnabled(true);
    // Work and turn ticks head and lets the user change it; work and tumble unticks and locks it.
    w.box("head")->set_value(turn);
    w.box("head")->setEnabled(turn);
    // The other mode's handler runs two_sided_off(), which returns at its first test because this
    // mode's box is already ticked.
    w.box(turn ? "tumble" : "turn")->set_value(false);
    w.box("sheet_centre")->set_value(true);
    w.box("sheet_centre")->setVisible(true);
    w.box("fill_blanks")->setVisible(true);
    w.box("fill_blanks")->set_value(false);
    w.label("cg_label")->setVisible(true);
    w.field("cg")->set_text(QString());
    w.field("cg")->setVisible(true);
    // Both modes need two sides, so duplex is ticked and locked until the mode ends.
    w.box("duplex")->set_value(true);
    w.box("duplex")->setEnabled(false);
    if (!turn && plate_chosen(w)) {
        w.box("align_gripper")->set_value(false);
        w.box("align_gripper")->setEnabled(false);
    }
}

void two_sided_off(ups& w, bool turn)
{
    // When one mode replaces the other, two_sided_on() is setting up the new one; going on would
    // hide sheet_centre and the cg field while that mode uses them.
    if (w.box(turn ? "tumble" : "turn")->value())
        return;
    w.box("auto_rotate")->setEnabled(true);
    w.box("auto_rotate")->set_value(true);
    w.box("head")->setEnabled(true);
    w.box("mixed")->setEnabled(true);
    w.box("sheet_centre")->set_value(false);
    w.box("sheet_centre")->setVisible(false);
    w.box("fill_blanks")->set_value(false);
    w.box("fill_blanks")->setVisible(false);
    w.label("cg_label")->setVisible(false);
    w.field("cg")->set_text(QString());
    w.field("cg")->setVisible(false);
    w.box("duplex")->set_value(true);
    w.box("duplex")->setEnabled(true);
    // Ending work and tumble makes align_gripper available again but leaves it unticked, although
    // choosing a plate had ticked it.
    if (!turn && plate_chosen(w)) {
        w.box("align_gripper")->set_value(false);
        w.box("align_gripper")->setEnabled(true);
    }
}

} // namespace

void ups::turn_Action()
{
    if (box("turn")->value())
        two_sided_on(*this, true);
    else
        two_sided_off(*this, true);
}

void ups::tumble_Action()
{
    if (box("tumble")->value())
        two_sided_on(*this, false);
    else
        two_sided_off(*this, false);
}

// Head and mixed exclude each other: ticking head clears and locks mixed. Unticking it frees mixed
// only when neither turn nor tumble is on, and frees those two only when mixed is off.
void ups::head_Action()
{
    if (box("head")->value()) {
        box("mixed")->set_value(false);
        box("mixed")->setEnabled(false);
        return;
    }
    if (!box("mixed")->value()) {
        box("turn")->setEnabled(true);
        box("tumble")->setEnabled(true);
    }
    if (!box("turn")->value() && !box("tumble")->value())
        box("mixed")->setEnabled(true);
}

void ups::duplex_Action()
{
    if (box("duplex")->value()) {
        box("flip_back")->setEnabled(true);
    } else {
        // Cleared before it is locked, so a single-sided job does not keep a flipped back setting.
        box("flip_back")->set_value(false);
        box("flip_back")->setEnabled(false);
    }
}

// ---- mark options ---------------------------------------------------------------------------------

namespace {

// One row per mark type. Captions and defaults are matched by position with the two arrays in
// mark_type_changed(), so entry 0 belongs to opalabel4 and opa_dia; a change of order must be made
// in both places.
struct mark_type {
    const char* box;
    const char* captions[4]; // opalabel4, opalabel1, opalabel2, opalabel3
    const char* defaults[4]; // opa_dia, s_margin, t_margin, w_margin
    bool counts;             // s_margin and t_margin are numbers of marks
    const char* unticks[3];  // the other types, in the order this one unticks them
};

// A further type needs a row here, a handler passing its box name, and a place in the other rows'
// untick lists, which now have room for three names.
const mark_type mark_types[] = {
    {"circle",
     {"Circle Dia", "Side Margin", "Top Margin", "White Margin"},
     {"4mm", "3mm", "12.5mm", "2mm"},
     false,
     {"rect", "lmark", "toyo"}},
    {"lmark",
     {"Mark Length", "Side Margin", "Top Margin", "Thickness"},
     {"20mm", "3mm", "13mm", ".8mm"},
     false,
     {"circle", "rect", "toyo"}},
    {"toyo",
     {"Mark Length", "Side Margin", "Top Margin", "Thickness"},
     {"20mm", "5mm", "13mm", "1mm"},
     false,
     {"circle", "lmark", "rect"}},
    {"rect",
     {"Size", "Hor. Marks", "Ver. Marks", "White Margin"},
     {"3mm", "4", "4", "2mm"},
     true,
     {"circle", "lmark", "toyo"}},
};

} // namespace

void ups::circle_Action() { mark_type_changed("circle"); }
void ups::lmark_Action() { mark_type_changed("lmark"); }
void ups::toyo_Action() { mark_type_changed("toyo"); }
void ups::rect_Action() { mark_type_changed("rect"); }
void ups::top_strip_Action() {}

void ups::mark_type_changed(const QString& box_name)
{
    ui::check_box* place = box("place_template");
    // Ticked and hidden for every change, so it stays hidden if the box was unticked and the
    // handler returns below.
    place->set_value(true);
    place->setVisible(false);
    if (!box(box_name)->value())
        return;
    // The name passed in must be one in mark_types; the four handlers above pass exactly those.
    const mark_type* type = nullptr;
    for (const mark_type& t : mark_types)
        if (box_name == QLatin1String(t.box))
            type = &t;
    // Each box cleared here runs this same function for its own type. That inner run finds its box
    // unticked, hides place_template and returns before touching captions or fields.
    for (const char* other : type->unticks)
        box(other)->set_value(false);
    const char* const captions[] = {"opalabel4", "opalabel1", "opalabel2", "opalabel3"};
    const char* const fields[] = {"opa_dia", "s_margin", "t_margin", "w_margin"};
    for (int i = 0; i < 4; ++i)
        label(captions[i])->set_text(type->captions[i]);
    // Counts have no unit, so for Rectangle these two labels are blank; the other types show the
    // preferred unit.
    unit_label(7)->set_text(type->counts ? QString() : core::pref_unit);
    unit_label(8)->set_text(type->counts ? QString() : core::pref_unit);
    for (int i = 0; i < 4; ++i) {
        const QString value = type->defaults[i];
        // "12.5mm" is converted to a measure text, while Rectangle's "4" has no "mm" ending and is
        // written as it stands.
        field(fields[i])->set_text(value.endsWith("mm") ? core::convert_measure_text(value) : value);
    }
    // Repeated at the end because the handlers of the boxes unticked above may have hidden
    // place_template again.
    place->set_value(true);
    place->setVisible(true);
}

void ups::cut_marks_Action()
{
    // The inner marks go with the cut marks; ticking cut_marks again does not bring inner back.
    if (!box("cut_marks")->value())
        box("inner")->set_value(false);
}

// Passes the menu's choice on to the cut_mark_color text. open_tool() calls it directly as well,
// since the menu took its first value before this handler was hooked.
void ups::cut_color_picker_Change()
{
    form::color_picker_changed(menu("cut_color_picker"), field("cut_mark_color"));
}

void ups::job_color_picker_Change()
{
    form::color_picker_changed(menu("job_color_picker"), field("job_color"));
}

} // namespace imposition

// The gang window's construction, opening, handlers and script record.
#include "imposition/gang/gang_window.h"

#include <cmath>
#include <limits>
#include <optional>

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/common/form_record.h"
#include "imposition/common/form_wiring.h"
#include "imposition/common/tool_form.h"
#include "imposition/nup/nup_presets.h"
#include "imposition/nup/nup_units.h"
#include "ui/focus_order.h"

namespace imposition {

gang::gang()
    : toolkit::tool_window({.word = "gang",
                            .open_dialog_title = "Select PDF files to be imposed for Gang Printing",
                            .progress_bar = "progress",
                            .current_file = "pdf_file",
                            .record_end = toolkit::line_end::bar})
{
    build({.title = "Impose Gang Printing", .width = 900, .height = 600}, layout());
}

void gang::wire()
{
    tool_window::wire();
    // The side register offset keeps its sign for the run but edits as a plain length field.
    form::attach_field_classes(*this, gang_table(), {"r_offset"});
    descriptions_ = form::make_descriptions(*this, Qt::CaseSensitive); // a plate "none" is a plate
    push_button("PushButton6")->on_action = [this] { PushButton6_Action(); };
    push_button("PushButton7")->on_action = [this] { PushButton7_Action(); };
    label("Label39")->on_mouse_down = [this](int, int) { return Label39_MouseDown(); };
    label("Label40")->on_mouse_down = [this](int, int) { return Label40_MouseDown(); };
    field("job_desc")->on_text_change = [this] { job_desc_TextChange(); };
    box("top_strip")->on_action = [this] { top_strip_Action(); };
    box("height_wise")->on_action = [this] { height_wise_Action(); };
    box("width_wise")->on_action = [this] { width_wise_Action(); };
    box("centre_page")->on_action = [this] { centre_page_Action(); };
    box("auto")->on_action = [this] { auto_Action(); };
    field("rows")->on_text_change = [this] { rows_TextChange(); };
    field("columns")->on_text_change = [this] { columns_TextChange(); };
    bevel_button("BevelButton1")->on_action = [this] { BevelButton1_Action(); };
    box("cut_marks")->on_action = [this] { cut_marks_Action(); };
    box("opa")->on_action = [this] { opa_Action(); };
    box("lmark")->on_action = [this] { lmark_Action(); };
    box("fit_to_page")->on_action = [this] { fit_to_page_Action(); };
    box("fit_page")->on_action = [this] { fit_page_Action(); };
    field("no_pg")->on_text_change = [this] { no_pg_TextChange(); };
    box("equal_margins")->on_action = [this] { equal_margins_Action(); };
    field("layout")->on_text_change = [this] { layout_TextChange(); };
    box("percent")->on_action = [this] { percent_Action(); };
    set_names()->on_change = [this] { set_names_Change(); };
    plate_names()->on_change = [this] { plate_names_Change(); };
    menu("unit")->on_change = [this] { unit_Change(); };
    menu("cut_color_picker")->on_change = [this] { cut_color_picker_Change(); };
    menu("job_color_picker")->on_change = [this] { job_color_picker_Change(); };
    // Tab goes through the entry fields from the sheet size down to the margins, the rows,
    // columns and scales (when shown) between the bleed offset and the gutters.
    std::vector<QWidget*> entry_fields;
    for (const char* name : {"sh_wd", "sh_ht", "prt_wd", "prt_ht", "bleed", "fold_h", "fold_v", "bleed_length",
                             "bleed_offset", "rows", "columns", "scale_x", "scale_y", "xg", "yg", "left_margin",
                             "bottom_margin"})
        entry_fields.push_back(field(name));
    ui::set_focus_order(entry_fields);
}

void gang::open_tool()
{
    // The unit menu switches the preferred unit while the window is open; the one the
    // user chose is put back when it closes.
    start_unit = core::pref_unit;
    // The colour menus opened on "None" before their handlers were hooked: the hidden
    // colour texts take it now, as the menus' own opening gives it them.
    cut_color_picker_Change();
    job_color_picker_Change();
    label("copyright_label")->set_text(core::copyright_text);
    for (const char* name : {"xg", "yg", "left_margin", "bottom_margin", "rows", "columns"})
        field(name)->set_text(QString());
    box("repeat")->set_value(false);
    field("fold_h")->set_text("0");
    field("fold_v")->set_text("0");
    field("r_offset")->set_text("3mm");
    field("opa_dia")->set_text("4mm");
    field("s_margin")->set_text("3mm");
    field("t_margin")->set_text("12.5mm");
    field("w_margin")->set_text("2mm");
    box("r_mark")->set_value(false);
    init_defaults();
    box("duplex")->set_value(true);
    box("sheet_centre")->setVisible(false);
    progress()->setVisible(false);
    core::color_picker::of(menu("job_color_picker"))->set_color("None");
    for (ui::label* l : members<ui::label>("unit_label"))
        l->set_text(core::pref_unit);
}

void gang::close_tool()
{
    if (!start_unit.isEmpty())
        core::pref_unit = start_unit;
}

void gang::file_done()
{
    show_ready();
    progress()->set_value(0);
    progress()->setVisible(false);
}

// ---- packing -------------------------------------------------------------------------

void gang::height_wise_Action()
{
    if (box("height_wise")->value())
        box("width_wise")->set_value(false);
}

void gang::width_wise_Action()
{
    if (box("width_wise")->value())
        box("height_wise")->set_value(false);
}

namespace {

constexpr const char* gutters_and_margins[] = {"xg", "yg", "left_margin", "bottom_margin"};
constexpr const char* sheet_fields[] = {"sh_wd", "sh_ht", "prt_wd", "prt_ht"};

} // namespace

// Centring each page and equal margins leave no room for typed gutters and margins, and
// exclude each other; each step may run the other box's handler before the next.
void gang::centre_page_Action()
{
    const bool on = box("centre_page")->value();
    lock_gutters_and_margins(on);
    if (on)
        box("equal_margins")->set_value(false);
    box("sheet_centre")->set_value(on);
    box("sheet_centre")->setVisible(true);
    if (on)
        box("inner")->set_value(true);
}

void gang::equal_margins_Action()
{
    const bool on = box("equal_margins")->value();
    lock_gutters_and_margins(on);
    if (on)
        box("centre_page")->set_value(false);
}

// Ticked: the gutters and margins emptied and locked, inner cut marks on. Cleared: the
// gutters emptied (the margins keep their text), all four open again, no inner marks.
void gang::lock_gutters_and_margins(bool lock)
{
    for (const char* name : gutters_and_margins)
        if (lock || QLatin1String(name) == QLatin1String("xg") || QLatin1String(name) == QLatin1String("yg"))
            field(name)->set_text(QString());
    for (const char* name : gutters_and_margins)
        field(name)->setEnabled(!lock);
    box("inner")->set_value(lock);
}

void gang::fit_to_page_Action()
{
    if (box("fit_to_page")->value())
        box("auto")->set_value(false);
}

void gang::fit_page_Action()
{
    if (box("fit_page")->value()) {
        box("auto")->set_value(false);
        if (field("rows")->text().isEmpty() && field("columns")->text().isEmpty())
            field("no_pg")->set_text("1");
    } else {
        field("no_pg")->set_text(QString());
    }
}

// An odd sheet count prints one side: no duplex, no cut and stack.
void gang::no_pg_TextChange()
{
    const double count = std::trunc(core::number_value(field("no_pg")->text()));
    if (std::fmod(count, 2.0) != 1.0)
        return;
    box("duplex")->set_value(false);
    box("cut_stack")->set_value(false);
    label("Label45")->set_text(field("no_pg")->text() == QLatin1String("1") ? "sheet" : "sheets");
}

// A manual layout marks the inner cuts, as long as there are cut marks at all.
void gang::layout_TextChange()
{
    const bool cuts = box("cut_marks")->value();
    const bool manual = !field("layout")->text().isEmpty();
    box("inner")->set_value(cuts && manual);
    box("inner")->setEnabled(cuts && !manual);
}

// The scale is a percentage or a length: the label between its two fields says which.
void gang::percent_Action()
{
    unit_label(10)->set_text(box("percent")->value() ? QStringLiteral("%") : core::pref_unit);
}

// The automatic sheet size needs rows and columns, which only a replay can give this
// window (the fields are hidden); a gang run refuses it in any case.
void gang::rows_TextChange()
{
    const bool none = field("rows")->text().isEmpty() && field("columns")->text().isEmpty();
    box("auto_rotate")->set_value(none);
    box("auto_rotate")->setText(none ? "Auto Rotate" : "Rotate");
    if (!field("rows")->text().isEmpty() && !field("columns")->text().isEmpty()) {
        box("auto")->setEnabled(true);
    } else {
        box("auto")->set_value(false);
        box("auto")->setEnabled(false);
    }
}

void gang::auto_Action()
{
    // A tick made after a replayed step's, by the user of a paused step, is theirs.
    if (!applying_record_)
        replay_refusal_.clear();
    if (box("auto")->value()) {
        if (core::number_value(field("rows")->text()) <= 0 || core::number_value(field("columns")->text()) <= 0) {
            if (applying_record_)
                replay_refusal_ = QStringLiteral("Rows and Columns should be more than 0");
            else
                ui::message("Rows and Columns should be more than 0");
            box("auto")->set_value(false);
            return;
        }
        for (const char* name : sheet_fields)
            field(name)->set_text("Auto");
        for (const char* name : sheet_fields)
            field(name)->setEnabled(false);
        box("fit_page")->set_value(false);
        return;
    }
    // Cleared: a sheet preset puts real sizes back in place of "Auto".
    if (set_names()->text().compare("Custom", Qt::CaseInsensitive) == 0)
        set_names()->set_list_index(set_names()->row_count() > 1 ? 1 : 0);
    for (const char* name : sheet_fields)
        field(name)->setEnabled(true);
}

void gang::BevelButton1_Action()
{
    form::switch_sheet_sides(*this);
}

void gang::cut_marks_Action()
{
    // Gang cut marks always mark every side of a page; "Inner" is kept for the record.
    // A manual layout always gets inner cut marks.
    if (!box("cut_marks")->value()) {
        box("inner")->set_value(false);
        box("inner")->setEnabled(false);
    } else if (!field("layout")->text().isEmpty()) {
        box("inner")->set_value(true);
        box("inner")->setEnabled(false);
    } else {
        box("inner")->setEnabled(true);
    }
}

// OPA dots and L marks exclude each other; the L marks' length is the dot diameter's field.
void gang::opa_Action()
{
    if (box("opa")->value()) {
        box("lmark")->set_value(false);
        field("w_margin")->set_text("2mm");
        field("w_margin")->setEnabled(true);
    }
    label("opalabel4")->set_text("OPA Dia");
}

void gang::lmark_Action()
{
    if (box("lmark")->value()) {
        box("opa")->set_value(false);
        label("opalabel4")->set_text("Mark Length");
        field("w_margin")->set_text(QString());
        field("w_margin")->setEnabled(false);
    } else {
        label("opalabel4")->set_text("OPA Dia");
        field("w_margin")->set_text("2mm");
        field("w_margin")->setEnabled(true);
    }
}

// ---- presets, plates and units ---------------------------------------------------------

void gang::init_defaults()
{
    set_names()->delete_all_rows();
    set_names()->add_row("Custom");
    plate_names()->delete_all_rows();
    plate_names()->add_row("None");
    for (const QString& name : std::as_const(core::sheet_names))
        set_names()->add_row(name);
    for (const QString& name : std::as_const(core::plate_names))
        plate_names()->add_row(name);
    plate_names()->set_list_index(0);
    set_names()->set_list_index(set_names()->row_count() > 1 ? 1 : 0);
}

void gang::load_defaults(const QString& set_name)
{
    QList<preset_item> values;
    if (set_name.compare("Custom", Qt::CaseInsensitive) == 0) {
        values = {{"sh_wd", "320.00mm"},      {"sh_ht", "475.00mm"},      {"prt_wd", "315.00mm"},
                  {"left_margin", ""},        {"bottom_margin", ""},      {"prt_ht", "450.00mm"},
                  {"bleed", "0.00"},          {"bleed_length", "1.00mm"}, {"bleed_offset", "1.00mm"},
                  {"cut_mark_color", "Black"}};
    } else {
        const auto setting = find_preset(core::sheet_names, core::sheet_settings, set_name);
        if (!setting)
            return; // removed since the menu was filled: the window stays as it is
        values = sheet_preset_values(*setting, set_name);
    }
    for (const preset_item& item : std::as_const(values)) {
        if (item.key == "cut_mark_color")
            core::color_picker::of(menu("cut_color_picker"))->set_color(item.value);
        else if (ui::text_field* f = field(item.key))
            f->set_text(item.value);
    }
    field("columns")->set_text(QString());
    field("rows")->set_text(QString());
    field("sh_wd")->focus_and_select();
}

void gang::set_names_Change()
{
    if (set_names()->list_index() < 0)
        return;
    load_defaults(set_names()->text());
    // Read again: emptying rows and columns may have moved the menu to a named preset.
    const bool custom = set_names()->text().compare("Custom", Qt::CaseInsensitive) == 0;
    if (!custom)
        box("auto")->set_value(false);
    box("auto")->setEnabled(custom);
}

void gang::load_plate(const QString& name)
{
    if (name == QStringLiteral("None")) {
        label("plate_label")->set_text(QString());
        return;
    }
    if (plate_.apply(name, plate_names()->text(), Qt::CaseSensitive).caption)
        label("plate_label")->set_text(plate_.values.caption);
}

// Only the row "None" chooses no plate: a plate preset named "none" is a plate.
void gang::plate_names_Change()
{
    const bool none = plate_names()->text() == u"None";
    if (none) {
        label("plate_label")->set_text(QString());
        field("plate_desc")->set_text(QString());
    } else {
        if (plate_names()->list_index() >= 0)
            load_plate(plate_names()->text());
        box("r_mark")->set_value(true);
    }
    field("plate_desc")->setEnabled(!none);
    field("plate_desc_size")->setEnabled(!none);
    for (const char* name : {"side_lay", "sheet_outline"}) {
        box(name)->set_value(!none);
        box(name)->setEnabled(!none);
    }
    box("auto_rotate")->set_value(true);
    box("auto_rotate")->setEnabled(true);
}

void gang::load_units()
{
    const QString old_unit = unit_label(0)->text();
    const QString new_unit = menu("unit")->text();
    for (ui::label* l : members<ui::label>("unit_label"))
        l->set_text(new_unit);
    core::pref_unit = new_unit;
    // The plate's lengths are re-expressed in the new unit, two decimals, like the fields.
    plate_.values = plate_.now();
    plate_.unit = new_unit;
    for (const char* name : {"sh_wd", "sh_ht", "prt_wd", "prt_ht", "bleed", "bleed_length", "bleed_offset", "xg", "yg",
                             "left_margin", "bottom_margin"})
    {
        // Two decimals in the new unit, in a replay too (the menu only moves there).
        const QString text = field(name)->text();
        field(name)->set_text(text.isEmpty() ? text : core::convert_measure_text(text + old_unit));
    }
    for (const char* name : {"opa_dia", "s_margin", "t_margin", "w_margin", "r_offset"})
        field(name)->set_text(number_in_new_unit(field(name)->text(), old_unit));
}

void gang::unit_Change()
{
    // The menu always comes back to its first row ("Change Units to"), also from no row
    // at all; that row itself switches nothing.
    if (menu("unit")->list_index() >= 1)
        load_units();
    menu("unit")->set_list_index(0);
}

void gang::cut_color_picker_Change()
{
    form::color_picker_changed(menu("cut_color_picker"), field("cut_mark_color"));
}

void gang::job_color_picker_Change()
{
    form::color_picker_changed(menu("job_color_picker"), field("job_color"));
}

bool gang::Label39_MouseDown()
{
    return descriptions_->edit_plate();
}

bool gang::Label40_MouseDown()
{
    return descriptions_->edit_job();
}

void gang::PushButton6_Action()
{
    descriptions_->save();
}

void gang::PushButton7_Action()
{
    descriptions_->load();
}

void gang::job_desc_TextChange() {}
void gang::top_strip_Action() {}

// ---- settings and the script record ----------------------------------------------------

gang_settings gang::settings() const
{
    return form::read_form(*this, gang_table(), plate_);
}

void gang::write_record(toolkit::script_record& record) const
{
    form::add_control_items(*this, gang_table(), record, core::pref_unit);
}

// A ticked "Auto Sheet Size" stands in the line before the rows and columns it needs,
// which a freshly opened window holds empty: it is applied after the rest of the line, with
// no message while the line applies. A tick the step's counts carry is refused by the run
// (a gang run places its pages on the sheet typed); one they cannot carry refuses the step
// with the message a user's tick gets, when the step runs. An unticked box stays where
// it stands, so that the sheet preset it may select comes before the sizes.
void gang::read_record(const toolkit::script_record& record)
{
    replay_refusal_.clear();
    std::optional<QString> ticked; // the last "auto" item, when it ticks the box
    toolkit::script_record rest;
    for (const toolkit::record_item& item : record.items()) {
        if (item.key.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0)
            ticked = core::true_false(item.value) ? std::optional<QString>(item.value) : std::nullopt;
        else
            rest.add(item.key, item.value);
    }
    applying_record_ = true;
    if (!ticked) {
        form::apply_record_twice(*this, gang_table(), record, {QStringLiteral("auto")});
    } else {
        form::apply_record_twice(*this, gang_table(), rest);
        toolkit::script_record tick;
        tick.add(QStringLiteral("auto"), *ticked);
        toolkit::apply_to_controls(*this, gang_table(), tick);
    }
    applying_record_ = false;
}

} // namespace imposition

// The single-copy window's construction, opening, handlers and script record.
#include "imposition/single_copy/single_copy_window.h"

#include <QColor>

#include "core/color_pickers.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/common/form_record.h"
#include "imposition/common/form_wiring.h"
#include "imposition/common/tool_form.h"
#include "imposition/nup/nup_presets.h"
#include "imposition/nup/nup_units.h"
#include "ui/focus_order.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace imposition {

namespace {

// The gutter and margin fields that centring and equal margins take over.
constexpr const char* spacing_fields[] = {"xg", "yg", "left_margin", "bottom_margin"};
constexpr const char* sheet_fields[] = {"sh_wd", "sh_ht", "prt_wd", "prt_ht"};

// What ticking an OPA mark kind puts into the four mark fields: their captions, the unit
// shown beside the side and top fields (empty: the preferred unit), and their defaults.
struct opa_kind_defaults {
    const char* kind;
    const char* captions[4]; // opalabel4, opalabel1, opalabel2, opalabel3
    const char* unit;        // nullptr: the preferred unit
    const char* values[4];   // opa_dia, s_margin, t_margin, w_margin
    const char* unticks[3];  // the other kinds, in the order this one unticks them
};

constexpr opa_kind_defaults opa_kinds[] = {
    {"circle",
     {"Circle Dia", "Side Margin", "Top Margin", "White Margin"},
     nullptr,
     {"4mm", "3mm", "12.5mm", "2mm"},
     {"lmark", "toyo", "rect"}},
    {"lmark",
     {"Mark Length", "Side Margin", "Top Margin", "Thickness"},
     nullptr,
     {"20mm", "3mm", "13mm", ".8mm"},
     {"toyo", "circle", "rect"}},
    {"toyo",
     {"Mark Length", "Side Margin", "Top Margin", "Thickness"},
     nullptr,
     {"20mm", "5mm", "13mm", "1mm"},
     {"lmark", "circle", "rect"}},
    // Rectangles are counted across and up: those two fields hold plain numbers.
    {"rect", {"Size", "Hor.", "Ver.", "White Margin"}, " ", {"3mm", "4", "4", "2mm"}, {"lmark", "circle", "toyo"}},
};

// The Tab order of the page: the sheet, fold and cut-mark fields and the grid of copies
// first, then the other controls of the page.
constexpr const char* tab_order =
    "sh_wd sh_ht prt_wd prt_ht bleed fold_h fold_v bleed_length bleed_offset rows columns scale_x scale_y xg yg "
    "left_margin bottom_margin "
    "pdf_file auto_rotate cut_mark_color duplex inner set_names cut_color_picker cut_marks unit cut_stack auto "
    "layout plate_desc job_desc equal_margins plate_desc_size job_desc_size plate_names top_strip PushButton7 "
    "PushButton6 side_lay sheet_centre sheet_outline job_color job_color_picker percent no_pg fit_page flip_back "
    "s_margin t_margin w_margin opa_dia fit_to_page r_mark r_offset pages_per_stack repeat circle lmark toyo spine "
    "place_template top_down rotate_alternate c_hor c_ver head_to_head align_gripper ext_bleed rect job_location";

bool filled(const QString& text)
{
    return !text.isEmpty();
}

} // namespace

single_copy::single_copy()
    : toolkit::tool_window({.word = "single_copy",
                            .open_dialog_title = "Select PDF files to be imposed for Single Copy",
                            // The window keeps its progress bar out of view: a run only
                            // resets it (file_done).
                            .current_file = "pdf_file",
                            .record_end = toolkit::line_end::bar})
{
    build({.title = "Impose Single Copy", .width = 900, .height = 600}, layout());
    std::vector<QWidget*> order;
    for (const QString& name : QString(tab_order).split(u' '))
        order.push_back(find<QWidget>(name));
    ui::set_focus_order(order);
}

void single_copy::wire()
{
    tool_window::wire();
    form::attach_field_classes(*this, single_copy_table());
    descriptions_ = form::make_descriptions(*this, Qt::CaseSensitive); // a plate "none" is a plate
    push_button("PushButton6")->on_action = [this] { PushButton6_Action(); };
    push_button("PushButton7")->on_action = [this] { PushButton7_Action(); };
    action_button()->on_action = [this] { action_button_Action(); };
    action_button()->on_drop_object = [this](const QStringList& files) { action_button_DropObject(files); };
    field("rows")->on_text_change = [this] { rows_TextChange(); };
    field("columns")->on_text_change = [this] { columns_TextChange(); };
    box("auto")->on_action = [this] { auto_Action(); };
    box("fit_page")->on_action = [this] { fit_page_Action(); };
    box("fit_to_page")->on_action = [this] { fit_to_page_Action(); };
    field("no_pg")->on_text_change = [this] { no_pg_TextChange(); };
    box("duplex")->on_action = [this] { duplex_Action(); };
    box("cut_stack")->on_action = [this] { cut_stack_Action(); };
    field("layout")->on_text_change = [this] { layout_TextChange(); };
    box("cut_marks")->on_action = [this] { cut_marks_Action(); };
    box("equal_margins")->on_action = [this] { equal_margins_Action(); };
    box("c_hor")->on_action = [this] { c_hor_Action(); };
    box("c_ver")->on_action = [this] { c_ver_Action(); };
    label("Label47")->on_mouse_down = [this](int, int) { return Label47_MouseDown(); };
    box("percent")->on_action = [this] { percent_Action(); };
    box("circle")->on_action = [this] { circle_Action(); };
    box("lmark")->on_action = [this] { lmark_Action(); };
    box("toyo")->on_action = [this] { toyo_Action(); };
    box("rect")->on_action = [this] { rect_Action(); };
    label("Label39")->on_mouse_down = [this](int, int) { return Label39_MouseDown(); };
    label("Label40")->on_mouse_down = [this](int, int) { return Label40_MouseDown(); };
    box("top_strip")->on_action = [this] { top_strip_Action(); };
    field("job_desc")->on_text_change = [this] { job_desc_TextChange(); };
    bevel_button("BevelButton1")->on_action = [this] { BevelButton1_Action(); };
    menu("set_names")->on_change = [this] { set_names_Change(); };
    menu("plate_names")->on_change = [this] { plate_names_Change(); };
    menu("unit")->on_change = [this] { unit_Change(); };
    menu("cut_color_picker")->on_change = [this] { cut_color_picker_Change(); };
    menu("job_color_picker")->on_change = [this] { job_color_picker_Change(); };
}

void single_copy::open_tool()
{
    // The unit menu switches the preferred unit while the window is open; the one the
    // user chose is put back when it closes.
    start_unit = core::pref_unit;
    // Each colour text follows its picker from the start: a picker opens on "None", so a
    // sheet preset that names no cut-mark colour leaves "None" (no marks), not black.
    cut_color_picker_Change();
    job_color_picker_Change();
    label("copyright_label")->set_text(core::copyright_text);
    core::pdf_delimiters = core::pdf_delimiter_text();
    for (const char* name : {"rows", "columns", "xg", "yg", "left_margin", "bottom_margin"})
        field(name)->set_text(QString());
    menu("repeat")->set_list_index(0);
    box("duplex")->set_value(true);
    field("fold_h")->set_text("0");
    field("fold_v")->set_text("0");
    box("r_mark")->set_value(false);
    field("r_offset")->set_text("3mm");
    for (const char* name : {"lmark", "toyo", "circle", "rect"})
        box(name)->set_value(false);
    field("opa_dia")->set_text("4mm");
    field("s_margin")->set_text("3mm");
    field("t_margin")->set_text("12.5mm");
    field("w_margin")->set_text("2mm");
    box("place_template")->set_value(true);
    init_defaults();
    progress()->setVisible(false);
    core::color_picker::of(menu("job_color_picker"))->set_color("None");
    for (ui::label* l : members<ui::label>("unit_label"))
        l->set_text(core::pref_unit);
}

void single_copy::close_tool()
{
    if (!start_unit.isEmpty())
        core::pref_unit = start_unit;
}

void single_copy::file_done()
{
    show_ready();
    progress()->set_value(0);
    progress()->setVisible(false);
}

// ---- grid: rows and columns, fitting, centring, scale ---------------------------------

// Counts given turn "Auto Rotate" into "Rotate" (the copies placed turned when ticked);
// the automatic sheet size needs both counts.
void single_copy::rows_TextChange()
{
    const bool rows = filled(field("rows")->text()), columns = filled(field("columns")->text());
    box("auto_rotate")->set_value(!rows && !columns);
    box("auto_rotate")->setText(rows || columns ? "Rotate" : "Auto Rotate");
    if (rows && columns) {
        box("auto")->setEnabled(true);
    } else {
        box("auto")->set_value(false);
        box("auto")->setEnabled(false);
    }
}

void single_copy::auto_Action()
{
    const bool on = box("auto")->value();
    if (on && (core::number_value(field("rows")->text()) <= 0 || core::number_value(field("columns")->text()) <= 0)) {
        // A replay's first pass meets counts that stand later in its line: the second
        // pass tells what still stands refused.
        if (!applying_record_)
            ui::message("Rows and Columns should be more than 0");
        box("auto")->set_value(false);
        return;
    }
    for (const char* name : sheet_fields) {
        if (on)
            field(name)->set_text("Auto");
        field(name)->setEnabled(!on);
    }
    if (on)
        box("fit_page")->set_value(false);
}

void single_copy::fit_page_Action()
{
    if (!box("fit_page")->value()) {
        field("no_pg")->set_text(QString());
        return;
    }
    box("auto")->set_value(false);
    if (!filled(field("rows")->text()) && !filled(field("columns")->text()))
        field("no_pg")->set_text("1");
}

void single_copy::fit_to_page_Action()
{
    if (box("fit_to_page")->value())
        box("auto")->set_value(false);
}

// An odd number of sheets (fraction dropped) cannot be printed both sides nor cut and
// stacked. The word after the field follows every change: "sheet" for exactly "1",
// "sheets" for any other text, so "1" then "2" reads "sheets".
void single_copy::no_pg_TextChange()
{
    const QString text = field("no_pg")->text();
    if (std::fmod(std::trunc(core::number_value(text)), 2.0) == 1.0) {
        box("duplex")->set_value(false);
        box("cut_stack")->set_value(false);
    }
    label("Label45")->set_text(text == "1" ? "sheet" : "sheets");
}

void single_copy::duplex_Action()
{
    const bool on = box("duplex")->value();
    box("flip_back")->set_value(false);
    box("flip_back")->setEnabled(on);
    if (on)
        box("cut_stack")->set_value(true);
    box("cut_stack")->setEnabled(true);
}

void single_copy::cut_stack_Action()
{
    const bool on = box("cut_stack")->value();
    if (!on)
        field("pages_per_stack")->set_text(QString());
    field("pages_per_stack")->setEnabled(on);
}

void single_copy::lock_spacing(bool locked)
{
    for (const char* name : spacing_fields) {
        // Opened again, the margins keep what they held; the gutters start afresh.
        if (locked || !std::string_view(name).ends_with("margin"))
            field(name)->set_text(QString());
        field(name)->setEnabled(!locked);
    }
}

void single_copy::equal_margins_Action()
{
    const bool on = box("equal_margins")->value();
    lock_spacing(on);
    box("inner")->set_value(on);
    if (on) {
        box("c_hor")->set_value(false);
        box("c_ver")->set_value(false);
    }
}

void single_copy::c_hor_Action()
{
    const bool on = box("c_hor")->value() || box("c_ver")->value();
    lock_spacing(on);
    box("inner")->set_value(on);
    box("sheet_centre")->set_value(on);
    box("sheet_centre")->setVisible(on);
    if (on)
        box("equal_margins")->set_value(false);
}

bool single_copy::Label47_MouseDown()
{
    const bool both = box("c_hor")->value() && box("c_ver")->value();
    box("c_hor")->set_value(!both);
    box("c_ver")->set_value(!both);
    return false;
}

void single_copy::percent_Action()
{
    unit_label(10)->set_text(box("percent")->value() ? QString("%") : core::pref_unit);
}

// ---- marks -----------------------------------------------------------------------------

// A manual layout marks every side of every cell.
void single_copy::cut_marks_Action()
{
    if (!box("cut_marks")->value()) {
        box("inner")->set_value(false);
        box("inner")->setEnabled(false);
    } else if (filled(field("layout")->text())) {
        box("inner")->set_value(true);
        box("inner")->setEnabled(false);
    } else {
        box("inner")->setEnabled(true);
    }
}

void single_copy::layout_TextChange()
{
    const bool marks = box("cut_marks")->value(), manual = filled(field("layout")->text());
    box("inner")->set_value(marks && manual);
    box("inner")->setEnabled(marks && !manual);
}

// The four OPA kinds exclude one another; ticking one fills the mark fields with its
// defaults. "Place Template" is on view only while a kind is chosen.
void single_copy::circle_Action() { opa_kind_changed("circle"); }
void single_copy::lmark_Action() { opa_kind_changed("lmark"); }
void single_copy::toyo_Action() { opa_kind_changed("toyo"); }
void single_copy::rect_Action() { opa_kind_changed("rect"); }

void single_copy::opa_kind_changed(const QString& kind)
{
    box("place_template")->set_value(true);
    box("place_template")->setVisible(false);
    if (!box(kind)->value())
        return;
    const opa_kind_defaults* k = std::find_if(std::begin(opa_kinds), std::end(opa_kinds),
                                              [&](const opa_kind_defaults& d) { return kind == d.kind; });
    for (const char* other : k->unticks)
        box(other)->set_value(false);
    const char* labels[] = {"opalabel4", "opalabel1", "opalabel2", "opalabel3"};
    const char* fields[] = {"opa_dia", "s_margin", "t_margin", "w_margin"};
    for (int i = 0; i < 4; ++i)
        label(labels[i])->set_text(k->captions[i]);
    const QString unit = k->unit ? QString(k->unit) : core::pref_unit;
    unit_label(6)->set_text(unit);
    unit_label(7)->set_text(unit);
    for (int i = 0; i < 4; ++i)
        field(fields[i])->set_text(core::convert_measure_text(k->values[i]));
    field("w_margin")->setEnabled(true);
    box("place_template")->set_value(true);
    box("place_template")->setVisible(true);
}

bool single_copy::Label39_MouseDown()
{
    return descriptions_->edit_plate();
}

bool single_copy::Label40_MouseDown()
{
    return descriptions_->edit_job();
}

// A click or a drop asks only for the sheet and print sizes; the run checks the rest once
// the files are chosen.
bool single_copy::sheet_sizes_given() const
{
    const QString problem = sheet_size_missing();
    if (!problem.isEmpty())
        ui::message(problem);
    return problem.isEmpty();
}

void single_copy::action_button_Action()
{
    if (sheet_sizes_given())
        tool_window::action_button_Action();
}

void single_copy::action_button_DropObject(const QStringList& files)
{
    // The drag is over whether or not the files are taken.
    action_button()->set_text_color(QColor(0, 0, 0));
    if (sheet_sizes_given())
        tool_window::action_button_DropObject(files);
}

void single_copy::PushButton6_Action()
{
    descriptions_->save();
}

void single_copy::PushButton7_Action()
{
    descriptions_->load();
}

void single_copy::top_strip_Action() {}

void single_copy::job_desc_TextChange()
{
    top_strip_Action();
}

void single_copy::cut_color_picker_Change()
{
    form::color_picker_changed(menu("cut_color_picker"), field("cut_mark_color"));
}

void single_copy::job_color_picker_Change()
{
    form::color_picker_changed(menu("job_color_picker"), field("job_color"));
}

// ---- sheet, presets, plates and units ----------------------------------------------------

void single_copy::BevelButton1_Action()
{
    form::switch_sheet_sides(*this);
}

void single_copy::init_defaults()
{
    ui::popup_menu* sets = menu("set_names");
    ui::popup_menu* plates = menu("plate_names");
    sets->delete_all_rows();
    sets->add_row("Custom");
    plates->delete_all_rows();
    plates->add_row("None");
    for (const QString& name : std::as_const(core::sheet_names))
        sets->add_row(name);
    for (const QString& name : std::as_const(core::plate_names))
        plates->add_row(name);
    plates->set_list_index(0);
    sets->set_list_index(sets->row_count() > 1 ? 1 : 0);
}

void single_copy::load_defaults(const QString& set_name)
{
    // Names and keys match exactly, so of presets "A4" and "a4" each row loads its own.
    std::optional<QList<preset_item>> values;
    if (set_name == u"Custom") {
        values = custom_sheet_values(custom_print::wide);
    } else if (const auto setting = find_preset(core::sheet_names, core::sheet_settings, set_name, Qt::CaseSensitive)) {
        values = sheet_preset_values(*setting, set_name, {}, Qt::CaseSensitive);
    }
    if (values)
        apply_sheet_values(*this, *values);
    field("columns")->set_text(QString());
    field("rows")->set_text(QString());
    field("sh_wd")->focus_and_select();
}

void single_copy::set_names_Change()
{
    if (menu("set_names")->list_index() < 0)
        return;
    const QString name = menu("set_names")->text();
    load_defaults(name);
    const bool custom = name == u"Custom";
    if (!custom)
        box("auto")->set_value(false);
    box("auto")->setEnabled(custom);
}

// As with the sheet presets, names and keys match exactly: of plates "B1" and "b1" each row
// loads its own, and a plate named "none" is a plate.
void single_copy::load_plate(const QString& name)
{
    if (plate_.apply(name, menu("plate_names")->text(), Qt::CaseSensitive).caption)
        label("plate_label")->set_text(plate_.values.caption);
}

void single_copy::plate_names_Change()
{
    ui::popup_menu* plates = menu("plate_names");
    const bool none = plates->text() == u"None";
    if (none) {
        label("plate_label")->set_text(QString());
        field("plate_desc")->set_text(QString());
    } else {
        if (plates->list_index() >= 0)
            load_plate(plates->text());
        box("r_mark")->set_value(true);
    }
    field("plate_desc")->setEnabled(!none);
    field("plate_desc_size")->setEnabled(!none);
    for (const char* name : {"side_lay", "sheet_outline", "align_gripper"}) {
        box(name)->set_value(!none);
        box(name)->setEnabled(!none);
    }
    box("auto_rotate")->set_value(true);
    box("auto_rotate")->setEnabled(true);
}

void single_copy::unit_Change()
{
    if (menu("unit")->list_index() <= 0)
        return;
    load_units();
    menu("unit")->set_list_index(0);
}

// Every length of the window keeps its size in the new unit: the mark lengths and the
// spine as well as the sheet, so that a run reads the same sheet after the switch. The
// plate, like the sheet fields, is held to two decimals of the new unit, so a plate as
// large as the sheet still takes it after a switch and back.
void single_copy::load_units()
{
    const QString old_unit = core::pref_unit;
    const QString new_unit = menu("unit")->text();
    for (ui::label* l : members<ui::label>("unit_label"))
        l->set_text(new_unit);
    plate_values plate = plate_.now();
    core::pref_unit = new_unit;
    for (double* length : {&plate.pl_x, &plate.pl_y, &plate.pl_o, &plate.pl_g})
        *length = form::plate_length_now(*length, old_unit);
    plate_.values = plate;
    plate_.unit = new_unit;
    for (const char* name : {"sh_wd", "sh_ht", "prt_wd", "prt_ht", "left_margin", "bottom_margin", "bleed",
                             "bleed_length", "bleed_offset"})
        if (filled(field(name)->text()))
            field(name)->set_text(length_in_new_unit(field(name)->text(), old_unit));
    // A gutter field may hold one gutter a gap.
    for (const char* name : {"xg", "yg"}) {
        QStringList gutters = field(name)->text().split(',');
        for (QString& g : gutters)
            g = number_in_new_unit(g, old_unit);
        field(name)->set_text(gutters.join(','));
    }
    const bool counts = box("rect")->value();
    for (const char* name : {"r_offset", "opa_dia", "s_margin", "t_margin", "w_margin", "spine"})
        if (!counts || (QLatin1String(name) != "s_margin" && QLatin1String(name) != "t_margin"))
            field(name)->set_text(number_in_new_unit(field(name)->text(), old_unit));
}

// ---- settings and the script record ----------------------------------------------------

single_copy_form single_copy::form() const
{
    single_copy_form f = form::read_form(*this, single_copy_table(), plate_);
    f.tolerance = core::tolerance;
    return f;
}

void single_copy::write_record(toolkit::script_record& record) const
{
    // With "Rectangle" the mark counts go in as they stand ("6" in another unit would come
    // back as 0.24 inches, no marks).
    const toolkit::script_record items = form::record_with_mark_counts(*this, single_copy_table(), core::pref_unit);
    for (const toolkit::record_item& item : items.items())
        record.add(item.key, item.value);
}

// Applied twice (form::apply_record_twice), so that "Auto Sheet Size" also finds the
// counts it needs, which stand later in the line. The manual layout is recorded but not
// read back: a replayed step keeps the layout the window opened with.
void single_copy::read_record(const toolkit::script_record& record)
{
    toolkit::script_record applied;
    for (const toolkit::record_item& item : record.items())
        if (item.key.compare("layout", Qt::CaseInsensitive) != 0)
            applied.add(item.key, item.value);
    applying_record_ = true;
    form::apply_record_twice(*this, single_copy_table(), applied, {}, [this] { applying_record_ = false; });
    applying_record_ = false;
}

} // namespace imposition

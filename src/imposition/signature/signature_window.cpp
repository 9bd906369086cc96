// The signature window's construction, opening and closing, handlers and script record.
#include "imposition/signature/signature_window.h"

#include "imposition/common/tool_form.h"

#include "core/color_pickers.h"
#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/saved_file.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "imposition/nup/nup_presets.h"
#include "imposition/nup/nup_units.h"
#include "imposition/signature/signature_templates.h"
#include "toolkit/length_controls.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace imposition {

namespace {

// The whole number a text begins with, its fraction cut off (0 for none).
std::int64_t whole_number(const QString& text)
{
    const double n = std::trunc(core::number_value(text));
    return std::isfinite(n) ? static_cast<std::int64_t>(std::clamp(n, -9.0e18, 9.0e18)) : 0;
}

// Writes `text` through a temporary file renamed over `path`: a failure keeps the old file.
bool save_text(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return core::commit_saved(file);
}

QString whole_number_text(double v)
{
    // A whole value is written with all its digits, also beyond a 64-bit count.
    if (v == 0)
        return QStringLiteral("0");
    return v == std::floor(v) ? QString::number(v, 'f', 0) : QString::number(v);
}

} // namespace

signature::signature()
    : toolkit::tool_window({.word = "signature",
                            .open_dialog_title = "Select PDF files to be modified",
                            .progress_bar = "progress",
                            .current_file = "pdf_file",
                            .record_end = toolkit::line_end::bar})
{
    build({.title = "Folded Signatures", .width = 900, .height = 600}, layout());
}

void signature::wire()
{
    tool_window::wire();
    // The section gaps convert a typed unit in their own handler.
    toolkit::attach_length_fields(*this, signature_table(), [](const char* control) {
        return QString::fromLatin1(control).endsWith(QStringLiteral("_gap"));
    });
    core::color_picker::attach(menu("cut_color_picker"));
    core::color_picker::attach(menu("sec_color_picker"));
    descriptions_ = std::make_unique<description_panel>(field("job_desc"), field("plate_desc"), [this] {
        return menu("plate_names")->text() != u"None";
    });

    signature_type()->on_change = [this] { signature_type_Change(); };
    field("columns")->on_text_change = [this] { columns_TextChange(); };
    field("rows")->on_text_change = [this] { rows_TextChange(); };
    field("sides")->on_text_change = [this] { sides_TextChange(); };
    field("sec_pages")->on_text_change = [this] { sec_pages_TextChange(); };
    field("odd_section")->on_text_change = [this] { odd_section_TextChange(); };
    field("h_gap")->on_text_change = [this] { h_gap_TextChange(); };
    field("v_gap")->on_text_change = [this] { v_gap_TextChange(); };
    push_button("copy_to_custom")->on_action = [this] { copy_to_custom_Action(); };
    push_button("save_as")->on_action = [this] { save_as_Action(); };
    push_button("load_from")->on_action = [this] { load_from_Action(); };
    push_button("join_button")->on_action = [this] { join_button_Action(); };
    menu("set_names")->on_change = [this] { set_names_Change(); };
    menu("plate_names")->on_change = [this] { plate_names_Change(); };
    menu("unit")->on_change = [this] { unit_Change(); };
    field("sh_wd")->on_sel_change = [this] { sh_wd_SelChange(); };
    field("sh_ht")->on_sel_change = [this] { sh_ht_SelChange(); };
    bevel_button("BevelButton1")->on_action = [this] { BevelButton1_Action(); };
    menu("cut_color_picker")->on_change = [this] { cut_color_picker_Change(); };
    menu("sec_color_picker")->on_change = [this] { sec_color_picker_Change(); };
    label("Label37")->on_mouse_down = [this](int, int) { return Label37_MouseDown(); };
    label("Label38")->on_mouse_down = [this](int, int) { return Label38_MouseDown(); };
    push_button("PushButton6")->on_action = [this] { PushButton6_Action(); };
    push_button("PushButton7")->on_action = [this] { PushButton7_Action(); };
    box("r_mark")->on_action = [this] { r_mark_Action(); };
    box("top_strip")->on_action = [this] { top_strip_Action(); };
}

void signature::open_tool()
{
    label("copyright_label")->set_text(core::copyright_text);
    field("rows")->set_text(QString());
    field("columns")->set_text(QString());
    progress()->setVisible(false);
    // The colours shown and the ones the writer reads agree: the cut marks' "0 0 0 1" is
    // Black; the section marks' "None" strokes no collating bars.
    core::color_picker::of(menu("cut_color_picker"))->set_color("Black");
    core::color_picker::of(menu("sec_color_picker"))->set_color("None");
    form::color_picker_changed(menu("sec_color_picker"), field("sec_color"));
    field("r_offset")->set_text(core::convert_measure_text("3mm"));
    start_unit = core::pref_unit;
    init_defaults();
    field("sec_width")->set_text(core::convert_measure_text("3mm") + "," + core::convert_measure_text("12mm") + ",F");
    load_signature_template();
    for (ui::label* l : members<ui::label>("unit_label"))
        l->set_text(core::pref_unit);
    push_button("join_button")->setVisible(true);
    field("job_desc")->setPlaceholderText("[filename], [page], [pageof], [pagefb], [section], [date] for substitution");
    field("plate_desc")->setPlaceholderText("[filename], [page], [pageof], [pagefb], [section], [date]");
}

void signature::close_tool()
{
    if (!start_unit.isEmpty())
        core::pref_unit = start_unit;
}

// ---- the template ----------------------------------------------------------------------

void signature::load_signature_template()
{
    // The hidden text area holds the library as its text, one line per record line.
    find<ui::text_area>("template")->set_text(signature_library_text());
    sig_template = core::split_lines(find<ui::text_area>("template")->text());
    signature_type()->delete_all_rows();
    for (const QString& row : signature_menu_rows())
        signature_type()->add_row(row);
    if (const auto first = library_template(1))
        sheet = whole_number(first->header.section(u' ', 0, 0));
    signature_type()->set_list_index(1);
}

void signature::set_template_editable(bool editable)
{
    for (const char* name : {"sides", "rows", "columns"})
        field(name)->setReadOnly(!editable);
    field("sec_pages")->setReadOnly(false);
    custom()->setReadOnly(!editable);
    custom()->setVisible(editable);
    push_button("copy_to_custom")->setVisible(!editable);
    push_button("load_from")->setEnabled(editable);
    push_button("save_as")->setEnabled(true);
    label("page_order_label")->setVisible(editable);
    label("page_order_help_label")->setVisible(editable);
}

void signature::signature_type_Change()
{
    const int row = signature_type()->list_index();
    if (row != 0) {
        // A library template, or no row at all: the template controls as for a library
        // template, filled only when a template is chosen.
        copy_template = false;
        set_template_editable(false);
        if (row < 0)
            return;
        const auto t = template_in_lines(sig_template, signature_type()->text());
        if (!t)
            return;
        const QStringList h = t->header.split(u' ');
        const char* const fields[6] = {"sides", "rows", "columns", "sec_pages", "h_gap", "v_gap"};
        for (int i = 0; i < 6; ++i)
            field(fields[i])->set_text(h.value(i));
        box("align_gripper")->set_value(core::true_false(h.value(6)));
        // The page order is as many lines after the header as the template has sides.
        sheet = whole_number(field("sides")->text());
        custom()->set_text(t->sides.mid(0, std::max<qsizetype>(0, sheet)).join(u'\n'));
        rotatepage = template_turns_quarter(custom()->text());
        return;
    }
    if (!copy_template) {
        for (const char* name : {"sides", "rows", "columns", "sec_pages"})
            field(name)->set_text(QString());
        custom()->set_text(QString());
    }
    set_template_editable(true);
    field("sides")->setFocus(Qt::OtherFocusReason);
    // A copied template keeps this hint until one of its numbers is edited.
    label("page_order_help_label")->set_text("One line per side");
}

void signature::columns_TextChange()
{
    const QString sides = field("sides")->text(), rows = field("rows")->text(), columns = field("columns")->text();
    if (sides.isEmpty() || rows.isEmpty() || columns.isEmpty()) {
        label("page_order_help_label")->set_text("One line per side");
        return;
    }
    const double cells = core::number_value(rows) * core::number_value(columns);
    label("page_order_help_label")
        ->set_text(sides + (core::number_value(sides) > 1 ? " lines with " : " line with ") + whole_number_text(cells) +
                   " entries each separated by space");
}

void signature::rows_TextChange() { columns_TextChange(); }
void signature::sides_TextChange() { columns_TextChange(); }
void signature::sec_pages_TextChange() { columns_TextChange(); }
void signature::odd_section_TextChange() { columns_TextChange(); }
void signature::r_mark_Action() {}
void signature::top_strip_Action() {}

void signature::h_gap_TextChange()
{
    gap_changed(field("h_gap"));
}

void signature::v_gap_TextChange()
{
    gap_changed(field("v_gap"));
}

void signature::gap_changed(ui::text_field* gap)
{
    const QString text = gap->text();
    // A gap typed with a unit, points included, is shown in the preferred unit.
    const QString tail = text.right(2).toLower();
    if (tail.contains("in") || tail.contains("mm") || tail.contains("cm") || tail.contains("pt")) {
        gap->set_text(core::convert_typed_length(text));
        return; // the change of text runs this handler again with the converted length
    }
    const double g = core::number_value(text);
    if (!(g > 0)) {
        field("job_desc_size")->set_text("6");
        return;
    }
    const double p = core::number_value(core::to_points_text(g));
    const double s = std::ceil(p / 2 * 0.75);
    field("job_desc_size")->set_text(s < 6 ? QString::number(static_cast<qint64>(s)) : QStringLiteral("6"));
}

void signature::copy_to_custom_Action()
{
    copy_template = true;
    signature_type()->set_list_index(0);
}

void signature::save_as_Action()
{
    const QString path = ui::save_file({.title = "Save Signature Template",
                                        .prompt = "Save Signature Template file as",
                                        .types = core::text_save_types(),
                                        .default_name = "custom_signature.txt",
                                        .action_caption = "Save"});
    if (path.isEmpty())
        return;
    if (field("sec_pages")->text().isEmpty())
        field("sec_pages")
            ->set_text(whole_number_text(core::number_value(field("rows")->text()) *
                                         core::number_value(field("columns")->text())));
    QStringList header;
    for (const char* name : {"sides", "rows", "columns", "sec_pages", "h_gap", "v_gap"})
        header << field(name)->text();
    header << core::one_zero(box("align_gripper")->value());
    const QString name = QFileInfo(path).fileName().section(u'.', 0, 0);
    if (!save_text(path, template_file_text(name, header.join(u' '), custom()->text())))
        ui::message("Unable to save " + QFileInfo(path).fileName() + ".");
}

void signature::load_from_Action()
{
    const QStringList chosen = ui::open_files({.title = "Load Signature Template",
                                               .prompt = "Load Signature Template from",
                                               .types = core::dialog_types(core::text_file_type().name),
                                               .action_caption = "Load"});
    if (chosen.isEmpty())
        return;
    QFile file(chosen.first());
    if (!file.open(QIODevice::ReadOnly)) {
        ui::message("Unable to read " + QFileInfo(chosen.first()).fileName() + ".");
        return;
    }
    const auto t = read_template_file(QString::fromUtf8(file.readAll()));
    const QStringList h = t ? t->header.split(u' ') : QStringList();
    const char* const fields[6] = {"sides", "rows", "columns", "sec_pages", "h_gap", "v_gap"};
    for (int i = 0; i < 6; ++i)
        field(fields[i])->set_text(h.value(i));
    box("align_gripper")->set_value(h.value(6) == "1");
    custom()->set_text(t ? t->sides.join(u'\r') : QString());
}

void signature::join_button_Action()
{
    // The counts are bounded so that the list fits in memory: a count beyond the bound is
    // refused by name rather than written as a smaller list than was asked for.
    constexpr int most_count = 10000;
    constexpr int most_places = 1000000;
    const struct {
        const char* name;
        const char* caption;
    } counts[] = {{"sides", "Sides"}, {"rows", "Rows"}, {"columns", "Cols"}};
    int value[3] = {};
    double places = 1;
    for (int i = 0; i < 3; ++i) {
        const double count = std::floor(core::number_value(field(counts[i].name)->text()));
        if (count > most_count) {
            ui::message(QStringLiteral("%1 must be at most %2 for a join list.")
                            .arg(QLatin1String(counts[i].caption))
                            .arg(most_count));
            return;
        }
        value[i] = static_cast<int>(std::max(count, 0.0));
        places *= std::max(value[i], 1);
    }
    if (places > most_places) {
        ui::message(QStringLiteral("Sides times Rows times Cols must be at most %1 for a join list.").arg(most_places));
        return;
    }
    const QString path =
        ui::save_file({.types = core::text_save_types(), .default_name = signature_type()->text() + "_join.txt"});
    if (path.isEmpty())
        return;
    const QString list = template_join_list(value[0], value[1], value[2], custom()->text());
    if (!save_text(path, list))
        ui::message("Unable to save " + QFileInfo(path).fileName() + ".");
}

// ---- sheet, plate and unit --------------------------------------------------------------

void signature::init_defaults()
{
    menu("set_names")->delete_all_rows();
    menu("set_names")->add_row("Custom");
    for (const QString& name : std::as_const(core::sheet_names))
        menu("set_names")->add_row(name);
    menu("set_names")->add_row("None");
    menu("plate_names")->delete_all_rows();
    menu("plate_names")->add_row("None");
    for (const QString& name : std::as_const(core::plate_names))
        menu("plate_names")->add_row(name);
    menu("set_names")->set_list_index(menu("set_names")->row_count() - 1);
    set_names_Change(); // also when "None" was already the row shown
    menu("plate_names")->set_list_index(0);
    plate_names_Change();
}

// Preset names, "Custom", "None" and the preset keys match exactly: of presets "A4" and
// "a4" each row loads its own, and a preset named "none" is a preset.
void signature::load_defaults(const QString& set_name)
{
    // The preset's print area stands as the preset gives it: selecting the sheet width
    // for the user is no edit of the sheet.
    const QScopedValueRollback applying(sheet_by_code_, true);
    if (set_name == u"Custom")
        apply_sheet_values(*this, custom_sheet_values(custom_print::wide));
    else if (!apply_sheet_preset(*this, set_name, Qt::CaseSensitive))
        return; // removed since the menu was filled: the window stays as it is
    field("sh_wd")->focus_and_select();
}

void signature::load_plate(const QString& name)
{
    if (plate_.apply(name, menu("plate_names")->text(), Qt::CaseSensitive).caption)
        label("plate_label")->set_text(plate_.values.caption);
}

void signature::set_names_Change()
{
    if (menu("set_names")->list_index() < 0)
        return;
    const QString name = menu("set_names")->text();
    if (name == u"None") {
        // Emptying a field clears any selection in it: that is no edit of the sheet, and
        // must not bring the built-in sheet back.
        const QScopedValueRollback clearing(sheet_by_code_, true);
        for (const char* f : {"sh_wd", "sh_ht"}) {
            field(f)->set_text(QString());
            field(f)->setEnabled(false);
        }
        return;
    }
    load_defaults(name);
    field("sh_wd")->setEnabled(true);
    field("sh_ht")->setEnabled(true);
}

void signature::plate_names_Change()
{
    if (menu("plate_names")->text() == u"None") {
        label("plate_label")->set_text(QString());
        field("plate_desc")->set_text(QString());
        field("plate_desc")->setEnabled(false);
        field("plate_desc_size")->setEnabled(false);
        for (const char* name : {"side_lay", "align_gripper"}) {
            box(name)->set_value(false);
            box(name)->setEnabled(false);
        }
        return;
    }
    if (menu("plate_names")->list_index() >= 0)
        load_plate(menu("plate_names")->text());
    box("r_mark")->set_value(true);
    field("plate_desc")->setEnabled(true);
    field("plate_desc_size")->setEnabled(true);
    for (const char* name : {"side_lay", "align_gripper"}) {
        box(name)->set_value(true);
        box(name)->setEnabled(true);
    }
}

void signature::sh_wd_SelChange()
{
    sheet_changed(true);
}

void signature::sh_ht_SelChange()
{
    sheet_changed(false);
}

void signature::sheet_changed(bool width)
{
    if (sheet_by_code_)
        return;
    if (field("sh_wd")->text().isEmpty() && field("sh_ht")->text().isEmpty() && menu("set_names")->list_index() != 0)
        menu("set_names")->set_list_index(0);
    if (width)
        field("prt_wd")->set_text(field("sh_wd")->text());
    else
        field("prt_ht")->set_text(field("sh_ht")->text());
}

void signature::BevelButton1_Action()
{
    // Both sizes are turned as they stand: the swapped sheet is no edit the print area follows.
    const QScopedValueRollback switching(sheet_by_code_, true);
    for (const auto& [a, b] : {std::pair{"sh_wd", "sh_ht"}, std::pair{"prt_wd", "prt_ht"}}) {
        const QString t = field(a)->text();
        field(a)->set_text(field(b)->text());
        field(b)->set_text(t);
    }
    field("sh_wd")->focus_and_select();
}

void signature::cut_color_picker_Change()
{
    form::color_picker_changed(menu("cut_color_picker"), field("cut_mark_color"));
}

void signature::sec_color_picker_Change()
{
    form::color_picker_changed(menu("sec_color_picker"), field("sec_color"));
}

bool signature::Label37_MouseDown()
{
    return descriptions_->edit_plate();
}

bool signature::Label38_MouseDown()
{
    return descriptions_->edit_job();
}

void signature::PushButton6_Action()
{
    descriptions_->save();
}

void signature::PushButton7_Action()
{
    descriptions_->load();
}

void signature::unit_Change()
{
    if (menu("unit")->list_index() <= 0)
        return;
    load_units();
    menu("unit")->set_list_index(0);
}

void signature::load_units()
{
    // The unit the lengths are in is the one their labels name.
    const std::vector<ui::label*> labels = members<ui::label>("unit_label");
    const QString old_unit = labels.empty() ? core::pref_unit : labels.front()->text();
    const QString new_unit = menu("unit")->text();
    for (ui::label* l : labels)
        l->set_text(new_unit);
    core::pref_unit = new_unit;
    for (const char* name : {"sh_wd", "sh_ht", "prt_wd", "prt_ht", "bleed", "bleed_length", "bleed_offset"})
        field(name)->set_text(length_in_new_unit(field(name)->text(), old_unit));
}

// ---- settings and the script record -------------------------------------------------------

signature_settings signature::settings() const
{
    signature_settings s;
    s.unit = core::pref_unit;
    s.tolerance = core::tolerance;
    if (!core::default_font.isEmpty())
        s.default_font = core::default_font;
    toolkit::read_controls(*this, signature_table(), s, s.unit);
    // Only the sheet preset "None" sizes the sheet from the grid; any other preset takes
    // the size fields, an empty one as 0.
    if (menu("set_names")->text() == u"None") {
        s.sh_wd.reset();
        s.sh_ht.reset();
    } else {
        s.sh_wd = s.sh_wd.value_or(0);
        s.sh_ht = s.sh_ht.value_or(0);
    }
    const plate_values plate = plate_.now();
    s.pl_x = plate.pl_x;
    s.pl_y = plate.pl_y;
    s.pl_o = plate.pl_o;
    s.pl_g = plate.pl_g;
    return s;
}

namespace {

// The section-mark sizes ("3.00,12.00,F") with their unit, so that a replay under any
// unit reads the same sizes. The field reads "in", "mm" and "cm" only, so a size in
// points goes as millimetres.
QString recorded_section_marks(const QString& text, const QString& unit)
{
    QStringList items = text.split(u',');
    for (qsizetype i = 0; i < items.size() && i < 2; ++i) {
        if (unit.compare(QLatin1String("pt"), Qt::CaseInsensitive) != 0) {
            items[i] = toolkit::recorded_length(items[i], unit);
        } else if (const auto points = toolkit::parse_number(items[i]);
                   points && toolkit::recorded_length(items[i], unit) != items[i]) {
            items[i] = core::fixed_decimal_text(*points / 72.0 * 25.4, 6) + "mm";
        }
    }
    return items.join(u',');
}

} // namespace

// The page order keeps its lines on the step's one line: each line end becomes "^".
void signature::write_record(toolkit::script_record& record) const
{
    const toolkit::script_record items = toolkit::record_from_controls(*this, signature_table(), core::pref_unit);
    for (const toolkit::record_item& item : items.items()) {
        if (item.key == QLatin1String("sec_width"))
            record.add(item.key, recorded_section_marks(item.value, core::pref_unit));
        else if (item.key == QLatin1String("custom"))
            record.add(item.key, core::normalize_line_ends(item.value).replace(u'\n', u'^'));
        else
            record.add(item.key, item.value);
    }
}

// The items in the line's order, each running its control's handler as a user's change
// would: the template row fills the template fields, and the recorded fields after it
// put their own values back. "section" is an older key of the section-mark text, and a
// "^" in the page order ends a line.
void signature::read_record(const toolkit::script_record& record)
{
    toolkit::script_record line;
    for (const toolkit::record_item& item : record.items()) {
        if (item.key.compare("section", Qt::CaseInsensitive) == 0)
            line.add("sec_width", item.value);
        else if (item.key.compare("custom", Qt::CaseInsensitive) == 0)
            line.add(item.key, QString(item.value).replace(u'^', u'\r'));
        else
            line.add(item.key, item.value);
    }
    toolkit::apply_to_controls(*this, signature_table(), line);
}

} // namespace imposition

#include "album_window/album_defaults_window.h"

#include "album_window/album_defaults.h"
#include "album_window/album_window.h"
#include "album_window/page_description_dialog.h"
#include "core/file_types.h"
#include "core/length_fields.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "dialogs/defaults_file.h"
#include "dialogs/help_window.h"
#include "ui/list_columns.h"

#include <QFileInfo>
#include <QItemSelectionModel>

#include <algorithm>
#include <cmath>
#include <optional>

namespace album_ui {

namespace {

using ui::align;
using ui::kind;
using ui::record;

// The items of a format record after its first ("type" "format"), in their order, and
// how a stored value is shown when a format is loaded.
enum class field_kind { unit, text, row, tick };
enum class shown_as { typed, length, signed_length, whole };
struct format_item {
    const char* key;
    field_kind kind;
    const char* fresh; // the value of a new format
    shown_as shown = shown_as::typed;
};
const format_item format_items[] = {
    {"pref_unit", field_kind::unit, ""},
    {"sh_wd", field_kind::text, "", shown_as::length},
    {"sh_ht", field_kind::text, "", shown_as::length},
    {"alb_wd", field_kind::text, "", shown_as::length},
    {"alb_ht", field_kind::text, "", shown_as::length},
    {"hor_ver", field_kind::row, "0"},
    {"bind_margin", field_kind::text, "", shown_as::length},
    {"extend_image", field_kind::text, "", shown_as::length},
    {"font_size", field_kind::text, "10"},
    {"in_binding", field_kind::tick, "0"},
    {"left_margin", field_kind::text, "", shown_as::signed_length},
    {"top_margin", field_kind::text, "", shown_as::signed_length},
    {"centre_image", field_kind::tick, "0"},
    {"min_res", field_kind::text, "150", shown_as::whole},
    {"cut_marks", field_kind::tick, "1"},
};

// A stored value as its field shows it: sizes with two decimals and no sign, margins with
// their sign, the resolution whole; an empty value leaves the field empty.
QString shown_value(const QString& value, shown_as shown)
{
    if (value.isEmpty() || shown == shown_as::typed)
        return value;
    const double n = core::number_value(value);
    switch (shown) {
    case shown_as::length: return core::fixed_decimal_text(std::abs(n), 2);
    case shown_as::signed_length: return core::fixed_decimal_text(n, 2);
    case shown_as::whole: return core::fixed_decimal_text(std::abs(n), 0);
    case shown_as::typed: break;
    }
    return value;
}

const char* const length_fields[] = {"sh_wd", "sh_ht", "alb_wd", "alb_ht", "bind_margin", "extend_image"};

const QStringList units = {"mm", "in", "cm", "pt"};

ui::control_record on_page(ui::control_record r)
{
    return r.inside("TabPanel1", 1);
}

ui::control_record caption(const QString& name, int l, int t, int w, const QString& text)
{
    return on_page(record(kind::label, name, l, t, w, 20).caption(text).align(align::right));
}

ui::control_record field(const QString& name, int l, int t, int w, const QString& text = {})
{
    return on_page(record(kind::text_field, name, l, t, w, 22).caption(text).align(align::right));
}

// The unit beside a pair of lengths is centred in its place; beside a single length it
// follows the field.
ui::control_record unit_caption(int index, int l, int t, align a = align::centre)
{
    return on_page(record(kind::label, "unit_label", l, t, 30, 20).caption("mm").member(index).align(a));
}

// The controls are made in this order, which is also the keyboard's way through the page.
std::vector<ui::control_record> created_in_order(std::vector<ui::control_record> rows)
{
    static const std::vector<std::pair<QString, int>> order = {
        {"help_button", ui::no_index}, {"Label2", ui::no_index},       {"TabPanel1", ui::no_index},
        {"unit_label", 2},             {"bind_margin", ui::no_index},  {"Label28", ui::no_index},
        {"unit_label", 1},             {"alb_ht", ui::no_index},       {"alb_wd", ui::no_index},
        {"Label30", ui::no_index},     {"unit_label", 0},              {"sh_ht", ui::no_index},
        {"sh_wd", ui::no_index},       {"Label32", ui::no_index},      {"save_button", ui::no_index},
        {"Label1", ui::no_index},      {"set_name", ui::no_index},     {"Label3", ui::no_index},
        {"xlabel", ui::no_index},      {"xlabel2", ui::no_index},      {"set_names", ui::no_index},
        {"UpDownArrows1", ui::no_index}, {"add_button", ui::no_index}, {"unit", ui::no_index},
        {"del_button", ui::no_index},  {"clear_button", ui::no_index}, {"in_binding", ui::no_index},
        {"extend_image", ui::no_index}, {"unit_label", 3},             {"Label29", ui::no_index},
        {"unit_label", 4},             {"left_margin", ui::no_index},  {"Label26", ui::no_index},
        {"min_res", ui::no_index},     {"res_label", ui::no_index},    {"Label27", ui::no_index},
        {"desc", ui::no_index},        {"Label14", ui::no_index},      {"Label13", ui::no_index},
        {"hor_ver", ui::no_index},     {"font_size", ui::no_index},    {"Label33", ui::no_index},
        {"cut_marks", ui::no_index},   {"top_margin", ui::no_index},   {"centre_image", ui::no_index},
        {"save_button1", ui::no_index}, {"save_button2", ui::no_index}, {"Label15", ui::no_index},
    };
    const auto place = [](const ui::control_record& r) {
        const auto at = std::find(order.begin(), order.end(), std::pair{r.name, r.index});
        return at - order.begin();
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ui::control_record& a, const ui::control_record& b) { return place(a) < place(b); });
    return rows;
}

// The damaged file is not written over: the company defaults it holds would be lost.
const char* const damaged_file_kept =
    "album_format.txt cannot be read, so nothing is saved into it: the company defaults it holds would be lost.";

// A name a record can hold: none of the characters that separate its parts (it may be empty).
bool fits_record(const QString& name)
{
    for (const QChar c : {QChar('*'), QChar('~'), QChar(':'), QChar('^'), QChar('\r'), QChar('\n')})
        if (name.contains(c))
            return false;
    return true;
}

// Takes the formats out of the template tables, leaving the album templates.
void drop_formats()
{
    for (qsizetype i = core::album_format_settings.size() - 1; i >= 0; --i)
        if (is_album_format(core::album_format_settings[i])) {
            core::album_format_settings.removeAt(i);
            core::album_format_names.removeAt(i);
        }
}

} // namespace

format_line split_format_line(const QString& line)
{
    format_line out;
    const qsizetype colon = line.indexOf(':'), star = line.indexOf('*');
    const qsizetype first = colon < 0 ? star : star < 0 ? colon : std::min(colon, star);
    if (first < 0) {
        out.name = line;
        return out;
    }
    const QChar sep = line[first];
    out.name = line.left(first);
    out.parts = 2;
    const qsizetype second = line.indexOf(sep, first + 1);
    if (second < 0) {
        out.key = line.mid(first + 1);
        return out;
    }
    out.parts = 3;
    out.key = line.mid(first + 1, second - first - 1);
    out.value = line.mid(second + 1);
    return out;
}

QString in_format_form(const QString& record)
{
    QStringList lines;
    for (const QString& line : record.split('\r')) {
        const format_line l = split_format_line(line);
        lines << (l.parts < 3 ? line : l.name + ':' + l.key + ':' + l.value);
    }
    return lines.join('\r');
}

bool is_album_format(const QString& record)
{
    const format_line first = split_format_line(record.section('\r', 0, 0));
    return first.key.compare("type", Qt::CaseInsensitive) == 0 &&
           first.value.compare("format", Qt::CaseInsensitive) == 0;
}

QString album_defaults_text(const QString& desc, const QStringList& formats)
{
    QString text = "Desc~" + escape_value(desc) + "\r\n";
    for (const QString& f : formats)
        text += f + "\r\n";
    return text;
}

album_defaults* album_defaults_instance()
{
    return ui::instance<album_defaults>();
}

album_defaults::album_defaults()
{
    build({.title = "ALBUM DEFAULTS", .width = 900, .height = 600}, layout());
}

const std::vector<ui::control_record>& album_defaults::layout()
{
    static const std::vector<ui::control_record> rows = created_in_order({
        record(kind::push_button, "help_button", 785, 19, 50, 20).caption("HELP"),
        record(kind::label, "Label2", 546, 560, 300, 20)
            .caption("Formats are saved with the album templates.")
            .align(align::right),
        record(kind::tab_panel, "TabPanel1", 46, 23, 800, 525).items({"ALBUM DEFAULTS"}).selected(0),
        // The description band.
        on_page(record(kind::label, "Label15", 66, 66, 90, 20)
                    .caption("Description")
                    .color(QColor(0, 167, 0))
                    .align(align::right)),
        on_page(record(kind::text_field, "desc", 162, 65, 600, 22)
                    .caption("Order No. {Order No.} Dt. [date]^[album] [filename]^Page : [r][page][k]")),
        on_page(record(kind::label, "Label13", 162, 90, 670, 18)
                    .caption("[filename], [album], [page], [pageof], [date], [var], [r], [g], [b], [c], [m], [y], "
                             "[k], [w] for auto substitution")
                    .form_font(12)),
        on_page(record(kind::label, "Label14", 162, 108, 600, 18)
                    .caption("{variable name} for user input substitution")
                    .form_font(12)),
        // The list of formats, headed by Import and Export level with the "Units" row.
        on_page(record(kind::bevel_button, "save_button1", 66, 170, 120, 20).caption("Import Defaults").no_focus()),
        on_page(record(kind::bevel_button, "save_button2", 196, 170, 120, 20).caption("Export Defaults").no_focus()),
        on_page(record(kind::list_box, "set_names", 66, 200, 250, 242).caption("Album Format Names").columns(1)),
        on_page(record(kind::up_down_arrows, "UpDownArrows1", 322, 200, 13, 23)),
        on_page(record(kind::push_button, "del_button", 66, 450, 250, 20).caption("Delete Size")),
        on_page(record(kind::bevel_button, "clear_button", 66, 490, 250, 40).caption("Clear Defaults").no_focus()),
        // The fields of one format.
        caption("Label1", 380, 141, 120, "Name"),
        on_page(record(kind::text_field, "set_name", 510, 140, 160, 22)),
        caption("Label3", 380, 171, 120, "Units"),
        on_page(record(kind::popup_menu, "unit", 510, 170, 160, 20).items(units).selected(0)),
        caption("Label32", 380, 201, 120, "Sheet Size"),
        field("sh_wd", 510, 200, 70, "320.00"),
        on_page(record(kind::label, "xlabel", 580, 201, 20, 20).caption("x").align(align::centre)),
        field("sh_ht", 600, 200, 70, "475.00"),
        unit_caption(0, 672, 201),
        caption("Label30", 380, 231, 120, "Album Size"),
        field("alb_wd", 510, 230, 70, "315.00"),
        on_page(record(kind::label, "xlabel2", 580, 231, 20, 20).caption("x").align(align::centre)),
        field("alb_ht", 600, 230, 70, "450.00"),
        unit_caption(1, 672, 231),
        on_page(record(kind::popup_menu, "hor_ver", 706, 230, 60, 20).items({"Hor", "Ver"}).selected(0)),
        caption("Label28", 380, 261, 120, "Binding Margin"),
        field("bind_margin", 510, 260, 70, "0.00"),
        unit_caption(2, 582, 261, align::left),
        caption("Label29", 380, 291, 120, "Extend Image"),
        field("extend_image", 510, 290, 70, "0.00"),
        unit_caption(3, 582, 291, align::left),
        caption("Label33", 380, 321, 120, "Desc. Point Size"),
        field("font_size", 510, 320, 50, "10"),
        on_page(record(kind::check_box, "in_binding", 570, 321, 200, 20).caption("Desc. in Binding Margin")),
        caption("Label26", 380, 351, 120, "Left && Top Margins"),
        field("left_margin", 510, 350, 70),
        unit_caption(4, 582, 351),
        field("top_margin", 614, 350, 70),
        on_page(record(kind::check_box, "centre_image", 694, 351, 120, 20).caption("Centre Image")),
        caption("Label27", 380, 381, 120, "Min. Resolution"),
        field("min_res", 510, 380, 70, "150"),
        on_page(record(kind::label, "res_label", 582, 381, 30, 20).caption("dpi")),
        on_page(record(kind::check_box, "cut_marks", 694, 381, 100, 20).caption("Cut Marks").ticked(true)),
        on_page(record(kind::push_button, "add_button", 510, 450, 250, 20).caption("Add/Update Setting")),
        on_page(record(kind::bevel_button, "save_button", 510, 490, 250, 40).caption("Save Defaults").no_focus()),
    });
    return rows;
}

void album_defaults::wire()
{
    ui::attach_menu_bar(frame()); // the program's Edit menu, as on the album windows
    push_button("help_button")->on_action = [this] { help_button_Action(); };
    bevel_button("save_button")->on_action = [this] { save_button_Action(); };
    bevel_button("save_button1")->on_action = [this] { save_button1_Action(); };
    bevel_button("save_button2")->on_action = [this] { save_button2_Action(); };
    bevel_button("clear_button")->on_action = [this] { clear_button_Action(); };
    push_button("add_button")->on_action = [this] { add_button_Action(); };
    push_button("del_button")->on_action = [this] { del_button_Action(); };
    up_down("UpDownArrows1")->on_up = [this] { UpDownArrows1_Up(); };
    up_down("UpDownArrows1")->on_down = [this] { UpDownArrows1_Down(); };
    text_field("set_name")->on_text_change = [this] { set_name_TextChange(); };
    text_field("desc")->on_text_change = [this] { desc_TextChange(); };
    list_box("set_names")->on_cell_text_paint = [this](QPainter& p, int row, int column, const QRect& cell) {
        return set_names_CellTextPaint(p, row, column, cell);
    };
    list_box("set_names")->on_change = [this] { set_names_Change(); };
    attach_length_fields();
    popup("unit")->on_change = [this] { unit_Change(); };
    text_field("left_margin")->on_text_change = [this] { left_margin_TextChange(); };
    text_field("top_margin")->on_text_change = [this] { top_margin_TextChange(); };
    text_field("font_size")->on_text_change = [this] { font_size_TextChange(); };
    text_field("min_res")->on_text_change = [this] { min_res_TextChange(); };
    label("Label15")->on_mouse_down = [this](int, int) { return Label15_MouseDown(); };
}

void album_defaults::help_button_Action()
{
    // HELP shows the window's own help on album formats, which closes with the window.
    dialogs::show_help(QStringLiteral("album_defaults"));
}

void album_defaults::UpDownArrows1_Up()
{
    move_format(-1);
}

void album_defaults::UpDownArrows1_Down()
{
    move_format(1);
}

bool album_defaults::set_names_CellTextPaint(QPainter& p, int, int, const QRect& cell)
{
    return ui::paint_cell_hairlines(p, cell);
}

void album_defaults::set_names_Change()
{
    const int row = list_box("set_names")->list_index();
    if (row >= 0)
        text_field("set_name")->set_text(list_box("set_names")->cell(row, 0));
}

void album_defaults::desc_TextChange()
{
    bevel_button("save_button")->setEnabled(true);
}

// The sizes and margins are length fields in the window's unit: a length typed with a
// unit becomes that unit, the whole text is selected when the field takes the focus, and
// a number shows two decimals once the field is left.
void album_defaults::attach_length_fields()
{
    for (const char* name : length_fields)
        core::measure::attach(text_field(name), unit_text());
}

void album_defaults::unit_Change()
{
    load_units();
}

void album_defaults::load_units()
{
    for (auto* l : members<ui::label>("unit_label"))
        l->set_text(unit_text());
    attach_length_fields();
    // The numbers stay as typed and count in the chosen unit, which every window uses
    // while this one is open; closing puts the unit found at opening back.
    core::pref_unit = unit_text();
}

// The margins, the point size and the resolution take "in", "mm" and "cm" (not "pt") and
// give the number in the window's unit.
void album_defaults::convert_typed_unit(const char* name)
{
    ui::text_field* f = text_field(name);
    const QString suffix = f->text().right(2).toLower();
    if (suffix == "in" || suffix == "mm" || suffix == "cm")
        f->set_text(core::convert_measure_text_decimals(f->text(), 2, unit_text()));
}

void album_defaults::left_margin_TextChange()
{
    convert_typed_unit("left_margin");
}

void album_defaults::top_margin_TextChange()
{
    convert_typed_unit("top_margin");
}

void album_defaults::font_size_TextChange()
{
    convert_typed_unit("font_size");
}

void album_defaults::min_res_TextChange()
{
    convert_typed_unit("min_res");
}

bool album_defaults::Label15_MouseDown()
{
    core::input_text = text_field("desc")->text();
    ui::run_modal(*get_album_desc_instance());
    text_field("desc")->set_text(core::input_text);
    return false;
}

void album_defaults::Event_Open()
{
    start_unit = core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
    read_defaults();
    popup("unit")->set_list_index(std::max<int>(0, static_cast<int>(units.indexOf(start_unit))));
    show_formats();
    bevel_button("save_button")->setEnabled(false);
}

void album_defaults::read_defaults()
{
    // The file as it stands: the formats and templates into the tables, its description.
    if (const std::optional<album_format_content> content = album_format_on_disk()) {
        core::album_format_names = content->template_names;
        core::album_format_settings = content->template_settings;
        for (QString& record : core::album_format_settings)
            if (is_album_format(record))
                record = in_format_form(record);
        if (content->company.desc)
            text_field("desc")->set_text(*content->company.desc);
    } else {
        ui::message(unreadable_album_defaults);
    }
}

bool album_defaults::Event_CancelClose()
{
    return bevel_button("save_button")->isEnabled() && !ui::ask_yes_no("Quit without saving changes ?");
}

void album_defaults::Event_Close()
{
    core::pref_unit = start_unit;
    core::open_windows.removeOne(QStringLiteral("album_defaults"));
    dialogs::close_help(QStringLiteral("album_defaults"));
    // Open album windows offer the templates and formats as the file now holds them.
    if (const std::optional<album_format_content> content = album_format_on_disk()) {
        core::album_format_names = content->template_names;
        core::album_format_settings = content->template_settings;
    }
    if (auto* w = ui::existing_instance<image_pdf>())
        w->show_template_picker();
    // The JPEG-only album window comes up with the formats as saved: an open one offers
    // them in its picker (its own unsaved company fields stay), a new one reads the file.
    if (auto* w = ui::existing_instance<jpeg_pdf>())
        w->show_template_picker();
    else
        jpeg_pdf_instance();
}

QString album_defaults::unit_text() const
{
    return popup("unit")->text().isEmpty() ? QStringLiteral("mm") : popup("unit")->text();
}

int album_defaults::format_index(const QString& name) const
{
    for (qsizetype i = 0; i < core::album_format_names.size(); ++i)
        if (core::album_format_names[i].compare(name, Qt::CaseInsensitive) == 0 &&
            is_album_format(core::album_format_settings.value(i)))
            return static_cast<int>(i);
    return -1;
}

QStringList album_defaults::format_names() const
{
    QStringList out;
    for (qsizetype i = 0; i < core::album_format_names.size(); ++i)
        if (is_album_format(core::album_format_settings.value(i)))
            out << core::album_format_names[i];
    return out;
}

void album_defaults::show_formats()
{
    auto* list = list_box("set_names");
    list->delete_all_rows();
    for (const QString& name : format_names())
        list->add_row(name);
    if (list->row_count() > 0) {
        list->set_list_index(0);
    } else {
        load_defaults({});
    }
}

QString album_defaults::record_from_fields() const
{
    const QString name = text_field("set_name")->text();
    QStringList lines = {name + ":type:format"};
    for (const format_item& item : format_items) {
        QString value;
        switch (item.kind) {
        case field_kind::unit: value = unit_text(); break;
        case field_kind::text: value = text_field(item.key)->text(); break;
        case field_kind::row: value = QString::number(popup(item.key)->list_index()); break;
        case field_kind::tick: value = core::one_zero(check_box(item.key)->value()); break;
        }
        lines << name + ":" + item.key + ":" + value;
    }
    return lines.join('\r');
}

void album_defaults::load_defaults(const QString& name)
{
    const int at = format_index(name);
    if (name.isEmpty() || at < 0) {
        // No format: the name field is emptied (which shows a new format) and the fields
        // take a new format's values.
        if (name.isEmpty())
            text_field("set_name")->set_text({});
        load_new();
        focus_sheet_width();
        return;
    }
    // Only the lines of the format whose row is selected are applied: a stored name typed
    // while another row (or none) is selected leaves the fields as they are.
    auto* list = list_box("set_names");
    const QString selected = list->list_index() < 0 ? QString() : list->cell(list->list_index(), 0);
    // Lengths are shown in the unit stored with the format, which its unit line selects.
    for (const QString& line : core::album_format_settings[at].split('\r')) {
        const format_line parts = split_format_line(line);
        // A line without a value field sets its control to the empty value.
        if (parts.parts < 2 || parts.name.compare(selected, Qt::CaseInsensitive) != 0)
            continue;
        const QString& key = parts.key;
        // The value ends at a further ":".
        const QString value = parts.value.section(':', 0, 0);
        for (const format_item& item : format_items) {
            if (key.compare(item.key, Qt::CaseInsensitive) != 0)
                continue;
            switch (item.kind) {
            case field_kind::unit:
                // Units match in any letter case; the menu's rows are lower case. An empty
                // unit or one the menu lacks leaves it without a row.
                popup("unit")->set_list_index(static_cast<int>(units.indexOf(value.toLower())));
                break;
            case field_kind::text: text_field(item.key)->set_text(shown_value(value, item.shown)); break;
            case field_kind::row: {
                // The stored row, its decimals dropped; -1 leaves no row chosen.
                const int row = static_cast<int>(std::trunc(core::number_value(value)));
                if (row >= -1 && row < popup(item.key)->row_count())
                    popup(item.key)->set_list_index(row);
                break;
            }
            case field_kind::tick: check_box(item.key)->set_value(core::true_false(value)); break;
            }
        }
    }
    focus_sheet_width();
}

void album_defaults::focus_sheet_width()
{
    // The sheet width is ready to be typed over.
    ui::text_field* width = text_field("sh_wd");
    width->selectAll();
    width->setFocus();
}

void album_defaults::load_new()
{
    popup("unit")->set_list_index(std::max<int>(0, static_cast<int>(units.indexOf(start_unit))));
    clear_fields();
}

void album_defaults::clear_fields()
{
    for (const format_item& item : format_items)
        switch (item.kind) {
        case field_kind::unit: break;
        case field_kind::text: text_field(item.key)->set_text(item.fresh); break;
        case field_kind::row: popup(item.key)->set_list_index(QString(item.fresh).toInt()); break;
        case field_kind::tick: check_box(item.key)->set_value(QString(item.fresh) == "1"); break;
        }
}

void album_defaults::set_name_TextChange()
{
    const QString name = text_field("set_name")->text();
    if (format_index(name) >= 0)
        load_defaults(name);
    else
        load_new();
}

void album_defaults::add_button_Action()
{
    const QString name = text_field("set_name")->text();
    if (!fits_record(name)) {
        ui::message("Name: a format needs a name without \"*\", \"~\", \":\", \"^\" or a line break.");
        return;
    }
    if (format_index(name) >= 0 && !ui::ask_yes_no("Replace existing " + name + " defaults ?"))
        return;
    add_setting();
    bevel_button("save_button")->setEnabled(true);
}

void album_defaults::add_setting()
{
    const QString name = text_field("set_name")->text();
    if (const int at = format_index(name); at >= 0) {
        core::album_format_settings[at] = record_from_fields();
        return;
    }
    core::album_format_names << name;
    core::album_format_settings << record_from_fields();
    list_box("set_names")->add_row(name);
}

void album_defaults::del_button_Action()
{
    const QString name = text_field("set_name")->text();
    if (!ui::ask_yes_no("Delete default " + name + " ?"))
        return;
    const int at = format_index(name);
    if (at >= 0) {
        core::album_format_names.removeAt(at);
        core::album_format_settings.removeAt(at);
    }
    auto* list = list_box("set_names");
    for (int r = 0; r < list->row_count(); ++r)
        if (list->cell(r, 0).compare(name, Qt::CaseInsensitive) == 0) {
            // No other format is chosen in its place (the list would move its current row
            // on to the next one): the name field keeps the deleted name.
            if (list->currentRow() == r)
                list->selectionModel()->clear();
            list->remove_row(r);
            break;
        }
    clear_fields();
    bevel_button("save_button")->setEnabled(true);
}

void album_defaults::move_format(int step)
{
    auto* list = list_box("set_names");
    const int row = list->list_index();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= list->row_count())
        return;
    const int a = format_index(list->cell(row, 0));
    const int b = format_index(list->cell(other, 0));
    if (a < 0 || b < 0)
        return;
    // The two formats change places in the tables; templates between them stay.
    core::album_format_names.swapItemsAt(a, b);
    core::album_format_settings.swapItemsAt(a, b);
    const QString kept = list->cell(other, 0);
    list->set_cell(other, 0, list->cell(row, 0));
    list->set_cell(row, 0, kept);
    list->set_list_index(other);
    bevel_button("save_button")->setEnabled(true);
}

void album_defaults::clear_button_Action()
{
    if (!ui::ask_yes_no("Clear all Defaults sizes ?"))
        return;
    // Only the formats go: the company defaults and the album templates stay in the file.
    drop_formats();
    // The description on screen reaches the file only with "Save Defaults".
    save_defaults(false);
    list_box("set_names")->delete_all_rows();
    text_field("set_name")->set_text({});
    load_new();
}

bool album_defaults::save_defaults(bool with_description)
{
    // The company records stay as the file holds them; the description is this window's
    // once it is saved.
    const std::optional<album_format_content> content = album_format_on_disk();
    if (!content) {
        ui::message(damaged_file_kept);
        return false;
    }
    company_defaults company = content->company;
    if (with_description)
        company.desc = text_field("desc")->text();
    // Clearing adds no record the file did not hold: an empty one would read as set.
    if (core::album_format_file.isEmpty() ||
        !dialogs::write_text_file(core::album_format_file,
                                  album_format_text(company, core::album_format_settings, with_description))) {
        ui::message("Unable to save the album defaults in album_format.txt.");
        return false;
    }
    return true;
}

void album_defaults::save_button_Action()
{
    if (save_defaults())
        bevel_button("save_button")->setEnabled(false);
}

void album_defaults::save_button2_Action()
{
    const QString path = ui::save_file({.title = "Export Defaults",
                                        .types = core::dialog_types(core::template_file_type().name),
                                        .default_name = "album_defaults.txt"});
    if (path.isEmpty())
        return;
    QStringList formats;
    for (const QString& r : core::album_format_settings)
        if (is_album_format(r))
            formats << r;
    if (!dialogs::write_text_file(path, album_defaults_text(text_field("desc")->text(), formats)))
        ui::message("Unable to export the album defaults to " + QFileInfo(path).fileName() + ".");
}

void album_defaults::save_button1_Action()
{
    const QStringList chosen =
        ui::open_files({.title = "Import Defaults", .types = core::dialog_types(core::text_file_type().name)});
    if (chosen.isEmpty())
        return;
    QStringList lines;
    if (!dialogs::read_text_lines(chosen.first(), lines)) {
        ui::message("Unable to read " + QFileInfo(chosen.first()).fileName() + ". Nothing was imported.");
        return;
    }
    const album_format_content content = parse_album_format(lines);
    // The imported formats replace this window's; the album templates stay.
    drop_formats();
    for (qsizetype i = 0; i < content.template_settings.size(); ++i)
        if (is_album_format(content.template_settings[i])) {
            core::album_format_names << content.template_names[i];
            core::album_format_settings << in_format_form(content.template_settings[i]);
        }
    if (content.company.desc)
        text_field("desc")->set_text(*content.company.desc);
    show_formats();
    bevel_button("save_button")->setEnabled(true);
}

} // namespace album_ui

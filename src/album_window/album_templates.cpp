#include "album_window/album_templates.h"

#include "album_window/album_window.h"
#include "core/program_state.h"
#include "core/script_values.h"
#include "core/text_helpers.h"
#include "core/units.h"

#include <QFileInfo>
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <cmath>

namespace album_ui {

namespace {

using v = template_value;

// The number a value starts with ("2.9.5" starts with 2.9), cut toward zero; 0 when it
// starts with none.
int leading_whole(const QString& text)
{
    const double whole = std::trunc(core::number_value(text));
    return static_cast<int>(std::clamp(whole, double(INT_MIN), double(INT_MAX)));
}

const char* const unable_to_save = "Unable to save the album templates to album_format.txt. The file is unchanged.";

QString unit_word()
{
    return core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
}

} // namespace

const std::vector<template_key>& template_keys()
{
    static const std::vector<template_key> keys = {
        {"output", "output", v::number},
        {"output_folder_name", "output_folder_name", v::text},
        {"print_folder_name", "print_folder_name", v::text},
        {"sh_wd", "sh_wd", v::length},
        {"sh_ht", "sh_ht", v::length},
        {"alb_wd", "alb_wd", v::length},
        {"alb_ht", "alb_ht", v::length},
        {"check_size", "check_size", v::flag},
        {"trans", "trans", v::flag},
        {"blanks", "blanks", v::row_index},
        {"min_res", "min_res", v::text},
        {"quality", "max_res", v::max_res},
        {"jpeg_quality", "max_quality", v::jpeg_quality},
        {"render", "render", v::row_index},
        {"even_start", "even_start", v::flag},
        {"fill_color_picker", "fill_color_picker", v::row_index},
        {"split_jpeg", "split_jpeg", v::flag},
        {"hor_ver", "hor_ver", v::row_index},
        {"save_split", "save_split", v::flag},
        {"combine_jpegs", "combine_jpegs", v::flag},
        {"desc", "desc", v::text},
        {"font_name", "font_name", v::row_text},
        {"font_type", "font_type", v::row_text},
        {"font_size", "font_size", v::text},
        {"desc_margin", "desc_margin", v::length},
        {"bind_margin", "bind_margin", v::length},
        {"extend_image", "extend_image", v::length},
        {"left_margin", "left_margin", v::length},
        {"top_margin", "top_margin", v::length},
        {"centre_image", "centre_image", v::flag},
        {"desc_loc", "desc_loc", v::row_index},
        {"sheet_outline", "sheet_outline", v::flag},
        {"head", "head", v::flag},
        {"row_col", "row_col", v::row_index},
        {"centre_page", "centre_page", v::flag},
        {"cut_stack", "cut_stack", v::flag},
        {"duplex", "duplex", v::flag},
        {"one_side", "one_side", v::flag},
        {"gutter_x", "gutter_x", v::length},
        {"gutter_y", "gutter_y", v::length},
        {"rows", "rows", v::text},
        {"columns", "columns", v::text},
        {"fit_page", "fit_page", v::text},
        {"repeat_pages", "repeat_pages", v::flag},
        {"cut_marks", "cut_marks", v::flag},
        {"centre_mark", "centre_mark", v::flag},
        {"empty", "empty", v::flag},
        {"top_down", "top_down", v::flag},
        {"running", "running", v::flag},
        {"separate_substrate", "separate_substrate", v::flag},
        {"separate_lamination", "separate_lamination", v::flag},
        {"default_file_front", "default_file_front", v::path},
        {"default_file_back", "default_file_back", v::path},
        {"dp_textf", "dp_textf", v::text},
        {"dp_sizef", "dp_sizef", v::text},
        {"dp_textb", "dp_textb", v::text},
        {"dp_sizeb", "dp_sizeb", v::text},
        {"bc_w", "bc_w", v::length},
        {"bc_h", "bc_h", v::length},
        {"bc_s", "bc_s", v::length},
    };
    return keys;
}

QString escape_template_value(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value)
        switch (c.unicode()) {
        case '~': out += QLatin1String("~t"); break;
        case '*': out += QLatin1String("~s"); break;
        case '\r': out += QLatin1String("~r"); break;
        case '\n': out += QLatin1String("~n"); break;
        default: out += c;
        }
    return out;
}

QString unescape_template_value(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar next = i + 1 < raw.size() ? raw[i + 1] : QChar();
        if (raw[i] != '~' || QStringLiteral("tsrn").indexOf(next) < 0) {
            out += raw[i]; // a "~" written by an older version stands for itself
            continue;
        }
        out += next == 't' ? QChar('~') : next == 's' ? QChar('*') : next == 'r' ? QChar('\r') : QChar('\n');
        ++i;
    }
    return out;
}

QString template_name_problem(const QString& name)
{
    for (const QChar c : {QChar('*'), QChar('~'), QChar(':'), QChar('\r'), QChar('\n')})
        if (name.contains(c))
            return QStringLiteral("Template Name may not contain \"*\", \"~\", \":\" or a line break.");
    return {};
}

template_line split_template_line(const QString& text)
{
    template_line out;
    // A line of an album format, "name:key:value", reads as the template line it names.
    const QString line = !text.contains('*') && text.contains(':') ? QString(text).replace(':', '*') : text;
    const qsizetype first = line.indexOf('*');
    if (first < 0) {
        out.name = line;
        return out;
    }
    out.name = line.left(first);
    const qsizetype second = line.indexOf('*', first + 1);
    if (second < 0) {
        out.key = line.mid(first + 1);
        return out;
    }
    out.key = line.mid(first + 1, second - first - 1);
    // The value runs to the end of the line: a "*" in it is escaped, and one written
    // unescaped by an older version is kept rather than cutting the text short.
    out.value = unescape_template_value(line.mid(second + 1));
    return out;
}

int find_template(const QString& name)
{
    for (int i = 0; i < core::album_format_names.size(); ++i)
        if (core::album_format_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString damaged_templates_message(int line)
{
    return QStringList{"The album templates in album_format.txt cannot be read (line " + QString::number(line) +
                           ").",
                       "The album settings start from their defaults; the file is left as it is until you save a "
                       "template."}
        .join(' ');
}

namespace {

// Writes the store to the file with the company defaults the window shows (Save of the
// DEFAULTS tab is then disabled); when it cannot, the store goes back to what the file
// still holds and the user is told.
bool save_or_put_back(album_window& w, const QStringList& names, const QStringList& settings)
{
    if (w.save_all_defaults(unable_to_save))
        return true;
    core::album_format_names = names;
    core::album_format_settings = settings;
    return false;
}

} // namespace

// ---- the window's template handlers ------------------------------------------------------

void album_window::wire_templates()
{
    popup("set_names")->on_change = [this] { set_names_Change(); };
    push_button("PushButton5")->on_action = [this] { PushButton5_Action(); };
    push_button("save_template")->on_action = [this] { save_template_Action(); };
    push_button("delete_template")->on_action = [this] { delete_template_Action(); };
    // "Save / Replace Template" is the window's cancel button: Escape presses it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), frame());
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, frame(),
                     [this] { dispatch([this] { push_button("save_template")->push(); }); });
}

void album_window::show_template_picker()
{
    auto* picker = popup("set_names");
    const QSignalBlocker quiet(picker);
    picker->delete_all_rows();
    picker->add_row("Album Format"); // no template: a new album
    for (const QString& name : core::album_format_names)
        picker->add_row(name);
    picker->set_list_index(0);
    template_row_ = 0;
}

void album_window::PushButton5_Action()
{
    auto* picker = popup("set_names");
    if (picker->list_index() == 0)
        set_names_Change(); // a new album also when no template is chosen
    else
        picker->set_list_index(0);
}

void album_window::set_names_Change()
{
    auto* picker = popup("set_names");
    // The run works on its own copy, but the list it was made from stays until it ends.
    if (album_running()) {
        const QSignalBlocker quiet(picker);
        picker->set_list_index(template_row_);
        ui::message(run_going_on);
        return;
    }
    template_row_ = picker->list_index();
    // The sizes kept for "Fit in" belong to the album left: emptying or setting "Fit in"
    // below must not bring them back into the new one.
    scale_change = false;
    // The list is emptied; an empty one is left alone, so a window opening for a replay
    // keeps the batch it is given.
    if (list_box("file_list")->row_count() > 0)
        set_rows({});
    pdf_pages_saved.clear();
    if (picker->list_index() == 0) {
        load_new();
        text_field("sh_wd")->setFocus();
        text_field("select_pages")->set_text("All");
        popup("blanks")->set_list_index(0);
        text_field("new_set")->set_text({});
    } else {
        load_defaults(picker->text());
        text_field("select_pages")->set_text("All");
        text_field("new_set")->set_text(picker->text());
    }
}

void album_window::load_new()
{
    radio_button("output", 0)->set_value(true);
    text_field("print_folder_name")->set_text({});
    for (const char* name : {"sh_wd", "sh_ht", "alb_wd", "alb_ht", "bind_margin", "extend_image"})
        text_field(name)->set_text({});
    text_field("font_size")->set_text("10");
    popup("desc_loc")->set_list_index(0);
    text_field("left_margin")->set_text({});
    text_field("top_margin")->set_text({});
    check_box("centre_image")->set_value(false);
    popup("render")->set_list_index(0);
    text_field("min_res")->set_text("150");
    text_field("max_res")->set_text("200");
    text_field("max_quality")->set_text(QString::number(default_quality));
    check_box("save_split")->set_value(false);
    check_box("cut_marks")->set_value(true);
    text_field("desc")->set_text({});
    text_field("fit_page")->set_text({});
    for (const char* name : {"rows", "columns", "gutter_x", "gutter_y"})
        text_field(name)->set_text({});
    check_box("duplex")->set_value(true);
    for (const char* name : {"centre_page", "head", "sheet_outline"})
        check_box(name)->set_value(false);
    radio_button("opa_cnc", 0)->set_value(true);
    list_box("var_list")->delete_all_rows();
    text_field("sh_wd")->selectAll();
}

QString album_window::template_record(const QString& name) const
{
    QStringList lines = {name + "*type_format"};
    for (const template_key& k : template_keys()) {
        QString value;
        switch (k.kind) {
        case v::number: value = QString::number(m_output); break; // the output choice last pressed
        case v::text:
        case v::max_res:
        case v::jpeg_quality: value = text_field(k.control)->text(); break;
        case v::length: value = text_field(k.control)->text() + unit_word(); break;
        case v::flag: value = core::one_zero(check_box(k.control)->value()); break;
        case v::row_index: value = QString::number(popup(k.control)->list_index()); break;
        case v::row_text: value = popup(k.control)->text(); break;
        case v::path:
            value = QString(k.key) == "default_file_front" ? core::default_front_image : core::default_back_image;
            break;
        }
        lines << name + '*' + k.key + '*' + escape_template_value(value);
    }
    return lines.join('\r');
}

void album_window::load_defaults(const QString& name)
{
    // An empty name starts a new album; either way the sheet width ends up ready to type.
    const int at = name.isEmpty() ? -1 : find_template(name);
    const QStringList lines = at < 0 ? QStringList() // another name applies nothing
                                     : core::album_format_settings[at].split(QRegularExpression("\r\n|\r|\n"));
    if (name.isEmpty())
        load_new();
    for (const QString& line : lines) {
        // A line's name is the text before its first "*": the "name:key:value" lines of an
        // album format name no template line and apply nothing.
        if (!line.contains('*'))
            continue;
        const template_line l = split_template_line(line);
        if (l.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const auto k = std::find_if(template_keys().begin(), template_keys().end(), [&](const template_key& t) {
            return l.key.compare(t.key, Qt::CaseInsensitive) == 0;
        });
        if (k == template_keys().end())
            continue; // "type_format", or a key this version does not know
        const QString& value = l.value;
        switch (k->kind) {
        case v::number: {
            const int index = leading_whole(value);
            radio_button(k->control, index >= 0 && index < 3 ? index : 0)->set_value(true);
            break;
        }
        case v::text: text_field(k->control)->set_text(value); break;
        case v::max_res: text_field(k->control)->set_text(value.isEmpty() ? QStringLiteral("200") : value); break;
        case v::jpeg_quality: text_field(k->control)->set_text(value.isEmpty() ? QString::number(default_quality) : value); break;
        case v::length:
            text_field(k->control)->set_text(value.isEmpty() ? QString() : core::convert_measure_text(value));
            break;
        case v::flag: check_box(k->control)->set_value(!value.isEmpty() && core::true_false(value)); break;
        case v::row_index: {
            auto* menu = popup(k->control);
            const int index = value.isEmpty() ? 0 : leading_whole(value);
            if (index >= -1 && index < menu->row_count())
                menu->set_list_index(index);
            break;
        }
        case v::row_text: {
            auto* menu = popup(k->control);
            if (menu->row_count() == 0)
                break;
            const auto row_of = [&](const QString& text) {
                for (int r = 0; r < menu->row_count(); ++r)
                    if (menu->row(r).compare(text, Qt::CaseInsensitive) == 0)
                        return r;
                return -1;
            };
            int row = row_of(value);
            if (row < 0 && QString(k->key) == "font_name")
                row = row_of(core::default_font);
            const int target = row < 0 ? menu->row_count() - 1 : row;
            // The rows are tried from the top, each becoming the chosen one: the menu's
            // change handler runs for the row found also when the menu showed it already
            // (a font chosen becomes the program's default font again).
            if (target > 0 && menu->list_index() == target) {
                const QSignalBlocker quiet(menu);
                menu->set_list_index(target - 1);
            }
            menu->set_list_index(target);
            break;
        }
        case v::path: {
            if (value.isEmpty())
                break; // the default page set now stays
            QString& image = QString(k->key) == "default_file_front" ? core::default_front_image
                                                                     : core::default_back_image;
            image = QFileInfo::exists(value) ? value : QString();
            break;
        }
        }
    }
    text_field("sh_wd")->setFocus();
    text_field("sh_wd")->selectAll();
}

void album_window::save_template_Action()
{
    const QString name = text_field("new_set")->text();
    if (name.isEmpty()) {
        ui::message("Please enter name of template to be added/updated.");
        return;
    }
    if (const QString problem = template_name_problem(name); !problem.isEmpty()) {
        ui::message(problem);
        return;
    }
    const QString record = template_record(name);
    const int at = find_template(name);
    const QStringList names_before = core::album_format_names, settings_before = core::album_format_settings;
    QString done;
    if (at < 0) {
        core::album_format_names << name;
        core::album_format_settings << record;
        done = "Template : " + name + " added.";
    } else {
        if (!ui::ask_yes_no("Replace template : " + name)) {
            // The store stays as it is, and the file is written from it all the same.
            save_or_put_back(*this, names_before, settings_before);
            return;
        }
        core::album_format_settings[at] = record;
        done = "Template : " + name + " updated.";
    }
    if (!save_or_put_back(*this, names_before, settings_before))
        return;
    if (at < 0) {
        const QSignalBlocker quiet(popup("set_names"));
        popup("set_names")->add_row(name);
    }
    ui::message(done);
}

void album_window::delete_template_Action()
{
    const QString name = text_field("new_set")->text();
    if (name.isEmpty()) {
        ui::message("Please enter name of template to be deleted.");
        return;
    }
    const QStringList names_before = core::album_format_names, settings_before = core::album_format_settings;
    QString done;
    if (name.compare("All", Qt::CaseInsensitive) == 0) {
        if (!ui::ask_yes_no("Delete all templates ?"))
            return;
        core::album_format_names.clear();
        core::album_format_settings.clear();
        done = "All templates deleted.";
    } else {
        const int at = find_template(name);
        if (at < 0) {
            ui::message("Template : " + name + ", does not exist.");
            return;
        }
        // No leaves the store, the file and the album as they are.
        if (!ui::ask_yes_no("Delete default " + name + " ?"))
            return;
        core::album_format_settings.removeAt(at);
        core::album_format_names.removeAt(at);
        done = "Template : " + name + ", deleted.";
    }
    if (!save_or_put_back(*this, names_before, settings_before))
        return;
    ui::message(done);
    // The picker's first row starts a new album; the file is then read again, so the
    // company defaults apply over the new album's settings as when the window opens.
    set_names_Change();
    read_defaults();
}

} // namespace album_ui

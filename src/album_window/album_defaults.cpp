#include "album_window/album_defaults.h"

#include "album_window/album_default_pages.h"
#include "album_window/album_defaults_window.h"
#include "album_window/album_templates.h"
#include "album_window/album_window.h"
#include "core/file_types.h"
#include "core/program_state.h"
#include "core/text_helpers.h"
#include "core/units.h"
#include "dialogs/defaults_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <functional>

namespace album_ui {

namespace {

using field = std::optional<QString> company_defaults::*;

struct company_key {
    const char* key;
    field member;
};

// The records of the album defaults file, in the order written.
const company_key file_keys[] = {
    {"co_name", &company_defaults::co_name},
    {"logo_file", &company_defaults::logo_file},
    {"default_file_front", &company_defaults::default_file_front},
    {"dp_textf", &company_defaults::dp_textf},
    {"dp_sizef", &company_defaults::dp_sizef},
    {"default_file_back", &company_defaults::default_file_back},
    {"dp_textb", &company_defaults::dp_textb},
    {"dp_sizeb", &company_defaults::dp_sizeb},
    {"bc_w", &company_defaults::bc_w},
    {"bc_h", &company_defaults::bc_h},
    {"bc_s", &company_defaults::bc_s},
    {"Desc", &company_defaults::desc},
    {"substrate", &company_defaults::substrate},
    {"lamination", &company_defaults::lamination},
};

// The records of an exported file, in the order written.
const company_key export_keys[] = {
    {"co_name", &company_defaults::co_name},     {"dp_textf", &company_defaults::dp_textf},
    {"dp_sizef", &company_defaults::dp_sizef},   {"dp_textb", &company_defaults::dp_textb},
    {"dp_sizeb", &company_defaults::dp_sizeb},   {"bc_w", &company_defaults::bc_w},
    {"bc_h", &company_defaults::bc_h},           {"bc_s", &company_defaults::bc_s},
    {"substrate", &company_defaults::substrate}, {"lamination", &company_defaults::lamination},
    {"Desc", &company_defaults::desc},
};

QString records_text(const company_defaults& company, const auto& keys, const QStringList& template_settings,
                     bool missing_written = true)
{
    QString text;
    for (const company_key& k : keys)
        if (missing_written || company.*k.member)
            text += QString(k.key) + "~" + escape_value((company.*k.member).value_or(QString())) + "\r\n";
    for (const QString& record : template_settings)
        text += record + "\r\n";
    return text;
}

QString unit_name()
{
    return core::pref_unit.isEmpty() ? QStringLiteral("mm") : core::pref_unit;
}

QStringList rows_of(const ui::list_box* list)
{
    QStringList out;
    for (int r = 0; r < list->row_count(); ++r)
        out << list->cell(r, 0);
    return out;
}

// A PAGE INFO picker offers the names of a saved list, the first chosen (or none).
void show_picker(album_window& w, const char* picker_name, const QStringList& names, bool choose_first = true)
{
    auto* picker = w.popup(picker_name);
    picker->delete_all_rows();
    for (const QString& name : names)
        picker->add_row(name);
    picker->set_list_index(names.isEmpty() || !choose_first ? -1 : 0);
}

// A list and its PAGE INFO picker hold the names given, the picker's first chosen.
void show_names(album_window& w, const char* list_name, const char* picker_name, const QStringList& names)
{
    auto* list = w.list_box(list_name);
    list->delete_all_rows();
    for (const QString& name : names)
        list->add_row(name);
    show_picker(w, picker_name, names);
}

void enable_save(album_window& w)
{
    w.push_button("save_button")->setEnabled(true);
}

// A length of the file in the preferred unit; an empty value empties the field.
QString stored_length(const QString& value)
{
    return value.isEmpty() ? QString() : core::convert_measure_text(value);
}

// A name holding "^" would come back as two: it is refused, naming its list.
bool list_names_fit(const album_window& w)
{
    for (const auto& [list, caption] :
         {std::pair{"substrate_list", "Substrate Type"}, std::pair{"lamination_list", "Lamination Type"}})
        for (const QString& name : rows_of(w.list_box(list)))
            if (name.contains('^')) {
                ui::message(refused_list_name(caption, name));
                return false;
            }
    return true;
}

} // namespace

QString escape_value(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == '~')
            out += "~t";
        else if (c == '\r')
            out += "~r";
        else if (c == '\n')
            out += "~n";
        else
            out += c;
    }
    return out;
}

QString unescape_value(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '~' && i + 1 < raw.size()) {
            const QChar next = raw[i + 1];
            if (next == 't' || next == 'r' || next == 'n') {
                out += next == 't' ? QChar('~') : next == 'r' ? QChar('\r') : QChar('\n');
                ++i;
                continue;
            }
        }
        // A "~" of a file written without escapes stays as it stood.
        out += raw[i];
    }
    return out;
}

bool read_album_format_lines(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Text of the program's own is UTF-8 without NUL characters; anything else is damage.
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return false;
    lines = core::split_lines(text);
    return true;
}

std::optional<album_format_content> album_format_on_disk()
{
    QStringList lines;
    if (!core::album_format_file.isEmpty() && QFileInfo::exists(core::album_format_file) &&
        !read_album_format_lines(core::album_format_file, lines))
        return std::nullopt;
    return parse_album_format(lines);
}

void take_templates(const album_format_content& content)
{
    core::album_format_names.clear();
    core::album_format_settings.clear();
    if (content.damaged_line > 0) {
        // The templates start from none; the file stays as it is until a save.
        ui::message(damaged_templates_message(content.damaged_line));
        return;
    }
    core::album_format_names = content.template_names;
    core::album_format_settings = content.template_settings;
}

album_format_content parse_album_format(const QStringList& lines, bool imported)
{
    album_format_content out;
    QString collecting_name, collecting;
    bool collecting_any = false;
    const auto finish_template = [&] {
        if (collecting_any)
            out.template_settings << collecting;
        collecting_any = false;
    };
    for (int number = 1; number <= lines.size(); ++number) {
        const QString& raw_line = lines[number - 1];
        if (raw_line.trimmed().isEmpty())
            continue;
        const qsizetype tilde = raw_line.indexOf('~');
        const QString key = tilde < 0 ? raw_line : raw_line.left(tilde);
        const QString value = tilde < 0 ? QString() : unescape_value(raw_line.mid(tilde + 1));
        const auto is = [&](const char* k) { return key.compare(k, Qt::CaseInsensitive) == 0; };

        if (is("default_file") || (!imported && (is("dp_text") || is("dp_text_size"))))
            continue;
        if (imported && (is("logo_file") || is("default_file_front") || is("default_file_back")))
            continue;
        if (imported && is("dp_text")) {
            out.company.dp_textf = value;
            continue;
        }
        if (imported && is("dp_text_size")) {
            out.company.dp_sizef = value;
            continue;
        }
        bool company = false;
        for (const company_key& k : file_keys)
            if (is(k.key)) {
                out.company.*k.member = value;
                company = true;
                break;
            }
        if (company)
            continue;
        // Any other line is a template line. The one-line form separates its items by ":".
        QString line = raw_line;
        if (!imported && !line.contains('*') && line.contains(':'))
            line.replace(':', '*');
        const QString name = line.contains('*') ? line.left(line.indexOf('*')) : line;
        if (!collecting_any || name.compare(collecting_name, Qt::CaseInsensitive) != 0) {
            finish_template();
            out.template_names << name;
            collecting_name = name;
            collecting = line;
            collecting_any = true;
        } else {
            collecting += '\r' + line;
        }
    }
    finish_template();
    return out;
}

QString album_format_text(const company_defaults& company, const QStringList& template_settings,
                          bool missing_written)
{
    return records_text(company, file_keys, template_settings, missing_written);
}

QString company_export_text(const company_defaults& company, const QStringList& template_settings)
{
    return records_text(company, export_keys, template_settings);
}

QStringList list_names(const QString& value)
{
    QStringList out;
    if (value.isEmpty())
        return out;
    for (const QString& name : value.split('^')) {
        if (name.isEmpty())
            break;
        out << name.trimmed();
    }
    return out;
}

QString refused_list_name(const QString& list_caption, const QString& name)
{
    return list_caption + ": the name \"" + name +
           "\" holds \"^\", which separates the names in the album defaults. Change the name before saving.";
}

// ---- the window side -------------------------------------------------------------------

company_defaults company_from_window(const album_window& w)
{
    company_defaults c;
    c.co_name = w.text_field("co_name")->text();
    c.logo_file = QString(); // the logo is never kept (its controls are not shown)
    c.default_file_front = core::default_front_image;
    c.dp_textf = w.text_field("dp_textf")->text();
    c.dp_sizef = w.text_field("dp_sizef")->text();
    c.default_file_back = core::default_back_image;
    c.dp_textb = w.text_field("dp_textb")->text();
    c.dp_sizeb = w.text_field("dp_sizeb")->text();
    c.bc_w = w.text_field("bc_w")->text() + unit_name();
    c.bc_h = w.text_field("bc_h")->text() + unit_name();
    c.bc_s = w.text_field("bc_s")->text() + unit_name();
    c.desc = w.text_field("desc")->text();
    // Empty rows are left out: the file's list would end at the first of them.
    QStringList substrates, laminations;
    for (const QString& name : rows_of(w.list_box("substrate_list")))
        if (!name.trimmed().isEmpty())
            substrates << name;
    for (const QString& name : rows_of(w.list_box("lamination_list")))
        if (!name.trimmed().isEmpty())
            laminations << name;
    c.substrate = substrates.join('^');
    c.lamination = laminations.join('^');
    return c;
}

void apply_company(album_window& w, const company_defaults& c)
{
    if (c.co_name)
        w.text_field("co_name")->set_text(*c.co_name);
    // The logo's record names the logo file, or none (as Save writes it): a file that
    // is gone is no logo either.
    if (c.logo_file) {
        core::album_logo_file = !c.logo_file->isEmpty() && QFileInfo::exists(*c.logo_file) ? *c.logo_file : QString();
        w.logo_picture = core::album_logo_file.isEmpty() ? QImage() : QImage(core::album_logo_file);
    }
    for (const auto& [member, reference] :
         {std::pair{&company_defaults::default_file_front, &core::default_front_image},
          std::pair{&company_defaults::default_file_back, &core::default_back_image}})
        if (const std::optional<QString>& path = c.*member; path && !path->isEmpty())
            *reference = QFileInfo::exists(*path) ? *path : QString();
    for (const char* preview : {"default_canvas_front", "default_canvas_back"})
        w.canvas(preview)->refresh();
    if (c.dp_textf)
        w.text_field("dp_textf")->set_text(*c.dp_textf);
    if (c.dp_sizef)
        w.text_field("dp_sizef")->set_text(*c.dp_sizef);
    if (c.dp_textb)
        w.text_field("dp_textb")->set_text(*c.dp_textb);
    if (c.dp_sizeb)
        w.text_field("dp_sizeb")->set_text(*c.dp_sizeb);
    if (c.bc_w)
        w.text_field("bc_w")->set_text(stored_length(*c.bc_w));
    if (c.bc_h)
        w.text_field("bc_h")->set_text(stored_length(*c.bc_h));
    if (c.bc_s)
        w.text_field("bc_s")->set_text(stored_length(*c.bc_s));
    if (c.desc) {
        w.default_desc = *c.desc;
        w.text_field("desc")->set_text(w.default_desc);
    }
    if (c.substrate)
        show_names(w, "substrate_list", "substrate_picker", list_names(*c.substrate));
    if (c.lamination)
        show_names(w, "lamination_list", "lamination_picker", list_names(*c.lamination));
}

void album_window::read_defaults()
{
    album_window& w = *this;
    if (const std::optional<album_format_content> content = album_format_on_disk()) {
        apply_company(w, content->company);
        take_templates(*content);
    } else {
        // The file stays as it is until the user saves.
        core::album_format_names.clear();
        core::album_format_settings.clear();
        ui::message(unreadable_album_defaults);
    }
    w.show_template_picker();
    w.push_button("save_button")->setEnabled(false);
}

bool album_window::save_all_defaults(const QString& unable)
{
    album_window& w = *this;
    if (!list_names_fit(w))
        return false;
    const company_defaults c = company_from_window(w);
    if (core::album_format_file.isEmpty() ||
        !dialogs::write_text_file(core::album_format_file,
                                  album_format_text(c, core::album_format_settings))) {
        ui::message(unable);
        return false;
    }
    // The pickers offer the lists' rows as they stand, the first chosen; the file is
    // trimmed and ends its lists at an empty name only when it is read again.
    show_picker(w, "substrate_picker", rows_of(w.list_box("substrate_list")));
    show_picker(w, "lamination_picker", rows_of(w.list_box("lamination_list")));
    w.take_paper_lists();
    w.push_button("save_button")->setEnabled(false);
    return true;
}

bool export_company_defaults(album_window& w)
{
    if (!list_names_fit(w))
        return false;
    const QString path = ui::save_file(
        {.title = "Export company defaults",
         .types = core::dialog_types(core::text_file_type().name),
         .default_name = "defaults.txt"});
    if (path.isEmpty())
        return false;
    if (!dialogs::write_text_file(path, company_export_text(company_from_window(w), core::album_format_settings))) {
        ui::message("Unable to export the company defaults to " + QFileInfo(path).fileName() + ".");
        return false;
    }
    // The pickers offer the lists' rows as they stand, none of them chosen.
    show_picker(w, "substrate_picker", rows_of(w.list_box("substrate_list")), false);
    show_picker(w, "lamination_picker", rows_of(w.list_box("lamination_list")), false);
    return true;
}

bool import_company_defaults(album_window& w)
{
    const QStringList chosen = ui::open_files(
        {.title = "Import company defaults", .types = core::dialog_types(core::text_file_type().name)});
    if (chosen.isEmpty())
        return false;
    QStringList lines;
    if (!dialogs::read_text_lines(chosen.first(), lines)) {
        ui::message("Unable to read " + QFileInfo(chosen.first()).fileName() + ". Nothing was imported.");
        return false;
    }
    const album_format_content content = parse_album_format(lines, true);
    // The templates are always replaced, also by a file that holds none; the picker's
    // first row then starts a new album. The company defaults are applied after that
    // reset, which would empty the imported description.
    core::album_format_names = content.template_names;
    core::album_format_settings = content.template_settings;
    w.show_template_picker();
    w.set_names_Change();
    apply_company(w, content.company);
    // A list the file does not hold keeps the names taken before, as its picker does.
    w.take_paper_lists(content.company.substrate.has_value(), content.company.lamination.has_value());
    // Nothing is written: the imported defaults reach the file when the user saves.
    enable_save(w);
    return true;
}

void wire_defaults_tab(album_window& w)
{
    w.push_button("save_button")->on_action = [&w] { w.save_button_Action(); };
    w.push_button("export_button")->on_action = [&w] { w.export_button_Action(); };
    w.push_button("import_button")->on_action = [&w] { w.import_button_Action(); };
    w.text_field("co_name")->on_text_change = [&w] { w.co_name_TextChange(); };
    w.text_field("dp_textf")->on_text_change = [&w] { w.dp_textf_TextChange(); };
    w.text_field("dp_textb")->on_text_change = [&w] { w.dp_textb_TextChange(); };
    using size_handler = void (album_window::*)(ui::text_field*);
    for (const auto& [name, member] : {std::pair<const char*, size_handler>{"bc_w", &album_window::bc_w_TextChange},
                                       {"bc_h", &album_window::bc_h_TextChange},
                                       {"bc_s", &album_window::bc_s_TextChange}}) {
        ui::text_field* f = w.text_field(name);
        f->on_text_change = [&w, f, member] { (w.*member)(f); };
    }
    w.push_button("logo_image")->on_action = [&w] { w.logo_image_Action(); };
    w.canvas("logo_canvas")->on_paint = [&w](QPainter& p) { w.logo_canvas_Paint(p); };
    wire_default_pages(w);
    w.push_button("PushButton11")->on_action = [&w] { w.PushButton11_Action(); };
    w.push_button("PushButton12")->on_action = [&w] { w.PushButton12_Action(); };
    w.push_button("PushButton15")->on_action = [&w] { w.PushButton15_Action(); };
    w.up_down("UpDownArrows2")->on_up = [&w] { w.UpDownArrows2_Up(); };
    w.up_down("UpDownArrows2")->on_down = [&w] { w.UpDownArrows2_Down(); };
    w.push_button("PushButton13")->on_action = [&w] { w.PushButton13_Action(); };
    w.push_button("PushButton14")->on_action = [&w] { w.PushButton14_Action(); };
    w.push_button("PushButton16")->on_action = [&w] { w.PushButton16_Action(); };
    w.up_down("UpDownArrows3")->on_up = [&w] { w.UpDownArrows3_Up(); };
    w.up_down("UpDownArrows3")->on_down = [&w] { w.UpDownArrows3_Down(); };
    // A name typed into either list is a change as well.
    for (const char* name : {"substrate_list", "lamination_list"})
        w.list_box(name)->on_cell_text_change = [&w](int, int) { enable_save(w); };
}

void album_window::co_name_TextChange()
{
    enable_save(*this);
}

void album_window::dp_textf_TextChange()
{
    enable_save(*this);
}

// Points convert too: "5pt" kept as typed would be read, and stored, as 5 of the preferred
// unit.
void album_window::bc_w_TextChange(ui::text_field* field)
{
    const QString text = field->text();
    if (text.size() >= 2 && core::is_unit_word(text.right(2))) {
        field->set_text(core::convert_measure_text(text)); // runs this handler once more
        return;
    }
    enable_save(*this);
}

void album_window::export_button_Action()
{
    export_company_defaults(*this);
}

void album_window::import_button_Action()
{
    import_company_defaults(*this);
}

// The company logo, whose controls are laid out hidden.
void album_window::logo_image_Action()
{
    core::album_logo_file = ui::open_files({.types = core::dialog_types(core::jpeg_file_type().name)}).value(0);
    canvas("logo_canvas")->refresh();
    enable_save(*this);
}

void album_window::logo_canvas_Paint(QPainter& p)
{
    // The file is opened again at each paint.
    logo_picture = core::album_logo_file.isEmpty() ? QImage() : QImage(core::album_logo_file);
    const QImage& logo = logo_picture;
    if (logo.isNull())
        return;
    const double h = 100.0 / logo.width() * logo.height();
    if (ui::canvas* c = canvas("logo_canvas"); c->height() != static_cast<int>(h))
        c->resize(100, static_cast<int>(h));
    p.drawImage(QRectF(0, 0, 100, h), logo);
}

// ---- the substrate and lamination lists ------------------------------------------------

void album_window::name_list_add(const char* list_name)
{
    ui::list_box* list = list_box(list_name);
    list->add_row(QString());
    // The name is typed into the new row; the row selected stays selected.
    list->editItem(list->item(list->row_count() - 1, 0));
    enable_save(*this);
}

namespace {

// The selected row of a name list handed to `act`, then Save enabled; nothing without a
// selected row.
void at_selected_name(album_window& w, const char* list_name, const std::function<void(ui::list_box*, int)>& act)
{
    ui::list_box* list = w.list_box(list_name);
    if (const int row = list->list_index(); row >= 0) {
        act(list, row);
        enable_save(w);
    }
}

} // namespace

void album_window::name_list_remove(const char* list_name)
{
    at_selected_name(*this, list_name, [](ui::list_box* list, int row) { list->remove_row(row); });
}

void album_window::name_list_edit(const char* list_name)
{
    at_selected_name(*this, list_name, [](ui::list_box* list, int row) { list->edit_cell(row, 0); });
}

void album_window::name_list_move(const char* list_name, int step)
{
    ui::list_box* list = list_box(list_name);
    const int row = list->list_index();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= list->row_count())
        return;
    const QString kept = list->cell(other, 0);
    list->set_cell(other, 0, list->cell(row, 0));
    list->set_cell(row, 0, kept);
    list->set_list_index(other);
    enable_save(*this);
}

} // namespace album_ui

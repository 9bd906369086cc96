/*
 * Reads and writes the text file that keeps the default font and the sheet and plate presets, and
 * moves its contents to and from the program-wide values in core. Loading goes from
 * read_text_lines through parse_defaults, which fills a separate structure without touching those
 * values, to apply_defaults, which copies it over them. Saving takes the text from defaults_text
 * and hands it to write_text_file. Names and settings are parallel lists: the entry at one index
 * in both belongs to the same preset.
 */
#include "dialogs/defaults_file.h"

#include <QFile>
#include <QSaveFile>

#include "core/program_state.h"
#include "core/saved_file.h"
#include "core/text_helpers.h"
#include "ui/services.h"

namespace dialogs {

const QStringList& preset_keys()
{
    static const QStringList keys = {"type",  "pref_unit",    "pl_wd",        "pl_ht",         "pl_o",
                                     "pl_g",  "sh_wd",        "sh_ht",        "prt_wd",        "prt_ht",
                                     "bleed", "bleed_length", "bleed_offset", "cut_mark_color"};
    return keys;
}

namespace {

bool same_text(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void read_font_line(const QString& line, defaults_content& c)
{
    // For "default_font~F,S,10" this leaves "F,S,10", which is then cut at the commas. A part that
    // is absent comes out as empty text.
    const QString fields = line.section('~', 1, 1);
    c.has_font_line = true;
    c.font = fields.section(',', 0, 0);
    c.style = fields.section(',', 1, 1);
    c.size = core::number_value(fields.section(',', 2, 2));
}

} // namespace

defaults_content parse_defaults(const QStringList& lines)
{
    defaults_content c;
    qsizetype first = 0;
    if (!lines.isEmpty() && lines.first().contains("default_font~", Qt::CaseInsensitive)) {
        read_font_line(lines.first(), c);
        first = 1;
    }
    QString record, name;
    bool sheet = false, open = false, has_type = false;
    auto finish = [&] {
        // finish() runs before every new record and once at the end, so it must do nothing when no
        // record has been started.
        if (!open)
            return;
        (sheet ? c.sheet_settings : c.plate_settings).append(record);
        open = false;
    };
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        const QString line_name = line.section(':', 0, 0);
        const bool type_line = line.section(':', 1, 1).compare("type", Qt::CaseInsensitive) == 0;
        // Neighbouring lines with the same name form one record, until a second "type" line begins
        // another preset of that name. The lines "A:type:sheet", "A:bleed:3", "B:type:plate" give
        // a sheet A with two lines joined by CR and a plate B with one.
        if (open && same_text(line_name, name) && !(type_line && has_type)) {
            record += '\r' + line;
            has_type = has_type || type_line;
            continue;
        }
        finish();
        // The third field of a record's first line decides its list, and anything but "sheet"
        // counts as a plate. The name is added now and the record in finish(), so `sheet` must not
        // change in between or the two lists would no longer match.
        sheet = same_text(line.section(':', 2, 2), "sheet");
        (sheet ? c.sheet_names : c.plate_names).append(line_name);
        record = line;
        name = line_name;
        open = true;
        has_type = type_line;
    }
    // No further line follows to close the last record; without this call its name would be listed
    // with no settings.
    finish();
    return c;
}

QString font_line(const QString& font, const QString& style, double size)
{
    return "default_font~" + font + "," + style + "," + core::short_number_text(size);
}

QString defaults_text(bool heading)
{
    QString text;
    if (heading)
        text += QString(export_heading) + "\r\n";
    text += font_line(core::default_font, core::default_font_style, core::default_font_size) + "\r\n";
    for (const QString& r : core::sheet_settings)
        text += r + "\r\n";
    for (const QString& r : core::plate_settings)
        text += r + "\r\n";
    return text;
}

bool write_text_file(const QString& path, const QString& text)
{
    // QSaveFile writes to a temporary file, so the existing file keeps its contents until the
    // commit.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.toUtf8());
    return core::commit_saved(out);
}

bool read_text_lines(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    lines = core::split_lines(text);
    // A file that ends with its line end has no line after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

void apply_defaults(const defaults_content& content)
{
    // Without a font line the current font values stay as they are, while the four lists are
    // replaced even by empty ones.
    if (content.has_font_line) {
        core::default_font = content.font;
        core::default_font_style = content.style;
        core::default_font_size = content.size;
    }
    core::sheet_names = content.sheet_names;
    core::sheet_settings = content.sheet_settings;
    core::plate_names = content.plate_names;
    core::plate_settings = content.plate_settings;
}

void load_defaults_file()
{
    // Cleared before the file is looked for, so a missing or unreadable file leaves no presets
    // from an earlier load. The font is reset only after a successful read and otherwise keeps its
    // values.
    core::sheet_names.clear();
    core::sheet_settings.clear();
    core::plate_names.clear();
    core::plate_settings.clear();
    if (core::defaults_file.isEmpty() || !QFile::exists(core::defaults_file))
        return;
    QStringList lines;
    if (!read_text_lines(core::defaults_file, lines)) {
        ui::message("Unable to open defaults folder");
        return;
    }
    // These values remain when the file has no font line: empty font and style, size 10.
    core::default_font.clear();
    core::default_font_style.clear();
    core::default_font_size = 10;
    apply_defaults(parse_defaults(lines));
}

} // namespace dialogs

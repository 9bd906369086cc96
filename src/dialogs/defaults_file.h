#pragma once
// "defaults.txt": the default font and the named paper (sheet) and plate presets.
//
//   default_font~Helvetica,Normal,10
//   A4:type:sheet<CR>A4:pref_unit:mm<CR>A4:pl_wd:<CR> ... A4:cut_mark_color:Black<CR LF>
//   ... every sheet preset, then every plate preset, each ended by CR LF
//
// A preset record is 14 item lines "name:key:value" joined by a lone CR, held
// whole in core::sheet_settings / core::plate_settings beside its name in
// core::sheet_names / core::plate_names. An exported file is the same text after
// the heading line "Vexa PDF PRO Defaults".
//
// Reading groups consecutive lines of one name (letter case ignored) into one
// preset whose kind ("sheet" or else plate) its first line decides. A second
// "type" line starts a new preset, so a plate preset that follows a sheet preset
// of the same name stays a preset of its own. Blank lines are passed over.
#include <QString>
#include <QStringList>

namespace dialogs {

/// The 14 keys of a preset record, in their order.
const QStringList& preset_keys();

/// What a defaults file holds.
struct defaults_content {
    bool has_font_line = false;
    QString font;
    QString style;
    double size = 10;
    QStringList sheet_names, sheet_settings, plate_names, plate_settings;
};

/// Reads the lines of a defaults file (line ends already split off). The first
/// line is the font line when it contains "default_font~" (letter case ignored);
/// otherwise it is read as a preset line.
defaults_content parse_defaults(const QStringList& lines);

/// The font line "default_font~font,style,size".
QString font_line(const QString& font, const QString& style, double size);

/// The whole text of the defaults file from the program-wide values (each line
/// ended by CR LF); with `heading` the export heading comes first.
QString defaults_text(bool heading);

/// Writes text through a temporary file renamed over the target: a failure
/// leaves the old file untouched. False on failure.
bool write_text_file(const QString& path, const QString& text);

/// The lines of a text file, split at CR LF, CR or LF; false when it cannot be read.
bool read_text_lines(const QString& path, QStringList& lines);

/// Puts a file's content into the program-wide lists (which it replaces) and,
/// when the file has a font line, into the default font values.
void apply_defaults(const defaults_content& content);

/// The start-up reader: when "defaults.txt" exists, the font values (empty, empty
/// and 10 before the font line is read) and the preset lists come from it; an
/// existing file that cannot be read shows "Unable to open defaults folder".
void load_defaults_file();

/// The heading line of an exported defaults file.
inline const char* const export_heading = "Vexa PDF PRO Defaults";

} // namespace dialogs

#pragma once
// The company defaults of the album windows (the DEFAULTS tab) and their file,
// "album_format.txt" in the data folder, which also holds the album templates:
//
//   co_name~Smith Prints
//   logo_file~
//   default_file_front~/data/default_jpegs/front.jpg
//   dp_textf~Order No. [order]^[m][co_name]|line 1^^^^^^^
//   dp_sizef~12
//   default_file_back~
//   dp_textb~...
//   dp_sizeb~12
//   bc_w~30.00mm                (lengths carry the unit they were saved in)
//   bc_h~10.00mm
//   bc_s~25.00mm
//   Desc~<nine texts joined by "^">
//   substrate~Gloss^Matt^Transparent
//   lamination~None^Matt
//   <the template records, each ended by CR LF; their lines joined by a lone CR>
//
// Every line ends with CR LF. A value is the rest of its line after the first "~", with
// its own "~" and line breaks written as "~t", "~r" and "~n" (the script record's
// escapes), so any text comes back as typed; files written without escapes read as
// before. Any line whose key is no company key is a template line: consecutive lines
// of one template name (the text before the first "*", letter case ignored) form one
// record. The file is always written whole, through a temporary file and a rename.
//
// The exported company defaults ("defaults.txt" by default) are the same records without
// the logo and the default pages, then the templates. An import takes that file or the
// album defaults file itself.
#include <QString>
#include <QStringList>

#include <optional>

namespace album_ui {

class album_window;

/// The company records of a file; a record the file lacks is empty (nullopt).
struct company_defaults {
    std::optional<QString> co_name, logo_file, default_file_front, dp_textf, dp_sizef, default_file_back, dp_textb,
        dp_sizeb, bc_w, bc_h, bc_s, desc, substrate, lamination;
};

struct album_format_content {
    company_defaults company;
    QStringList template_names;      // in file order
    QStringList template_settings;   // each template's lines joined by a lone CR
    int damaged_line = 0;            // 1 when the file cannot be read at all; 0: read
};

/// A value as written into a line, and read back from one.
QString escape_value(const QString& value);
QString unescape_value(const QString& raw);

/// The lines of an album defaults file as read; false when it cannot be read or is no
/// UTF-8 text (a damaged file).
bool read_album_format_lines(const QString& path, QStringList& lines);

/// Said when the album defaults file at opening cannot be read.
inline constexpr const char* unreadable_album_defaults =
    "The album defaults in album_format.txt cannot be read. The window opens with its own defaults; the file is "
    "kept as it is until the album defaults or an album template are saved.";

/// The lines of an album defaults file (`imported` false) or of an imported company
/// defaults file (`imported` true: the logo and default page records are passed over,
/// and the older keys "dp_text" and "dp_text_size" stand for the front text and size;
/// the one-line template form with ":" is the album defaults file's alone).
/// Blank lines are passed over.
album_format_content parse_album_format(const QStringList& lines, bool imported = false);

/// "album_format.txt" as it stands: empty when there is none, nothing when it cannot be
/// read (it is then never written over).
std::optional<album_format_content> album_format_on_disk();
/// Puts the templates of `content` into the program-wide store, or, when the file is
/// unreadable, says so and leaves the store empty.
void take_templates(const album_format_content& content);

/// The whole album defaults file: the fourteen company records (a missing one written
/// empty, or left out with `missing_written` false), then every template record.
QString album_format_text(const company_defaults& company, const QStringList& template_settings,
                          bool missing_written = true);
/// The whole exported file: eleven company records, then every template record.
QString company_export_text(const company_defaults& company, const QStringList& template_settings);

/// The names of a list record: split at "^", each trimmed, ending at the first empty one.
QStringList list_names(const QString& value);

// ---- the window side -------------------------------------------------------------------

/// The company values as the window holds them now (lengths with the preferred unit).
company_defaults company_from_window(const album_window& w);
/// Puts the records a file holds into the window; the records it lacks leave their
/// fields. Lengths are converted from the unit they were saved in.
void apply_company(album_window& w, const company_defaults& company);
/// "Export" and "Import".
bool export_company_defaults(album_window& w);
bool import_company_defaults(album_window& w);

/// Hooks the DEFAULTS tab: Save, Export, Import, the list buttons and the changes that
/// enable Save.
void wire_defaults_tab(album_window& w);

/// The text refused in a list name, and the message that names the list.
QString refused_list_name(const QString& list_caption, const QString& name);

} // namespace album_ui

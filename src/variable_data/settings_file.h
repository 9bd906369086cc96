#pragma once
// The variable-data settings file: line 1 "variable_data", line 2 the parameter line
// of items key "~" value "|" (the same line is a "variable_data" script step).
// Field rows are joined by "#" with their cells joined by TAB, an empty cell written
// "*"; konstants are name "^" value rows joined by "#"; the orientation is the Angle
// cells joined by "#". The older layout joined field cells by "^".
#include <QList>
#include <QString>
#include <QStringList>

namespace vd {

inline constexpr int field_columns = 12;

/// Column names of a field row, for messages.
const QStringList& field_column_names();

struct konstant_row {
    QString name;
    QString value;
    bool operator==(const konstant_row&) const = default;
};

/// A job's settings as the window holds them when it saves or loads.
struct settings_data {
    QList<QStringList> variable_box;           // field rows of field_columns cells
    QList<std::pair<QString, QString>> values; // the other items, key and text as shown
    QStringList orientation;                   // the Angle cells
    QList<konstant_row> konstants;

    /// The value of a key (ignoring case), empty when absent; set replaces or appends.
    QString value(const QString& key) const;
    void set(const QString& key, const QString& text);
};

/// The item keys of the current layout in writing order. Appended to the layout's own:
/// "pref_unit", the unit the lengths were written in.
const QStringList& settings_keys();
/// The keys the readers know: the current layout's plus "stroke_opacity", "data_heading",
/// the data tab's "in_file_encoding", "field_sep" and "text_sep" and the run's "filter",
/// "number_selected" and "save_number", which no line written now carries.
bool is_settings_key(const QString& key);
/// The keys of the older layout.
bool is_old_settings_key(const QString& key);

struct parameter_line {
    QString line;
    QString error; // a value the format cannot carry, naming its row and column
};

/// The parameter line for the settings, or an error when a value holds a character
/// that the line cannot carry (it would read back as other rows, cells or texts).
parameter_line settings_parameter_line(const settings_data& settings);

/// Writes the two lines to a temporary file beside `path` and renames it over `path`.
/// Returns an error text (the file is then unchanged), or the empty text.
QString write_settings_file(const QString& path, const settings_data& settings);

struct settings_item {
    QString key;
    QString value;
    bool cut = false; // a second "~" ended the value: the item's text from it on is not read
};

/// The items of a parameter line in line order (the empty item after the last "|"
/// included only when it is not empty). A value runs from the item's first "~" to its
/// second, or to the item's end.
QList<settings_item> parse_parameter_line(const QString& line);

QList<QStringList> decode_field_rows(const QString& value);
QList<QStringList> decode_old_field_rows(const QString& value);
QList<konstant_row> decode_konstants(const QString& value);
QStringList decode_orientation(const QString& value);

struct settings_file_text {
    QString error; // "Invalid file." or "Unable to read <name>"
    QString parameter_line;
};

/// Reads a settings file: its first line must be "variable_data" (any letter case).
settings_file_text read_settings_file(const QString& path);

/// The settings a parameter line holds, items applied in line order (a repeated key
/// again, unknown keys passed over). With old_layout the field rows are read in the
/// older layout and only its keys are taken.
settings_data settings_from_line(const QString& line, bool old_layout = false);

/// The field rows of every "variable_box" item of a current-layout line, in order.
QList<QStringList> appended_field_rows(const QString& line);

} // namespace vd
